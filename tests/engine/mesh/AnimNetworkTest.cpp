#include <string>

#include "engine/world/Entities.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/mesh/SkinnedMeshFixture.h"

namespace
{

std::u16string sBoxText;
int ZTCaptureBox(const ZChar* inText, const ZChar*, uint32)
{
  sBoxText = inText;
  return 0;
}
}  // namespace

// Networks over a four-bone mesh (0 the root, 1 and 3 its children, 2 below 1) and a set whose
// animations are added per test.
class ZTAnimNetworkTest : public ZTSkinnedMeshTest
{
protected:
  void SetUp() override
  {
    ZTSkinnedMeshTest::SetUp();
    mMesh = MakeMesh({-1, 0, 1, 0});
    mDonk = MakeDonk(mMesh);
    mSet = Make<ZO3DAnimSet>();
    mNetwork = Make<ZO3DAnimNetwork>();
    mNetwork->m3DAnimSet = mSet;
    mNetwork->mMainNode = Add<ZO3DAnimNetworkNodeMain>();
    gFrameDeltaTime = 0.0f;
  }

  // An animation of the duration whose channels are (bone, rotation, translation x) held still.
  ZC3DAnim& AddAnim(const ZChar* inName, float inDuration, std::initializer_list<int32> inBones = {})
  {
    ZC3DAnim anim{};
    anim.mID = ZUID(inName);
    anim.mDuration = inDuration;
    for (int32 bone : inBones)
    {
      ZC3DAnimChannel channel{};
      channel.mBoneIndex = bone;
      channel.mBoneRotationSamples.Append(kQuarterZ);
      channel.mBoneTranslationSamples.Append(ZCVector3(2.0f, 0.0f, 0.0f));
      channel.mSecondsPerSample = 1.0f;
      anim.mChannels.Append(channel);
    }
    mSet->mAnimations.Append(anim);
    return mSet->mAnimations[mSet->mAnimations.GetLength() - 1];
  }

  template <class T>
  T* Add()
  {
    T* node = ZFCreateObjectOfClass<T>(ZUID(), mNetwork);
    mNetwork->mAllNodes.Append(node);
    return node;
  }
  ZO3DAnimNetworkNodePlayer* AddPlayer(const ZChar* inAnim, float inRate)
  {
    ZO3DAnimNetworkNodePlayer* player = Add<ZO3DAnimNetworkNodePlayer>();
    player->mAnimID = ZUID(inAnim);
    player->mAnimRate = inRate;
    return player;
  }
  // Child on the parent's input pin, and the parent on the child's output.
  static void Link(ZO3DAnimNetworkNode* inParent, int32 inPin, ZO3DAnimNetworkNode* inChild)
  {
    while (inParent->mInputs.GetLength() <= inPin)
      inParent->mInputs.Append(ZCEditNetworkNodeIO());
    ZCEditNetworkNodeIOConnection down;
    down.mConnectedToNode = inChild;
    down.mConnectedToNodeIndex = 0;
    inParent->mInputs[inPin].mConnections.Append(down);
    ZCEditNetworkNodeIO output{};
    ZCEditNetworkNodeIOConnection up;
    up.mConnectedToNode = inParent;
    up.mConnectedToNodeIndex = inPin;
    output.mConnections.Append(up);
    inChild->mOutputs.Append(output);
  }
  // A blend of the kind under the main node with the two children.
  template <class T>
  T* AddBlend(ZO3DAnimNetworkNode* inA, ZO3DAnimNetworkNode* inB, float inAlpha)
  {
    T* blend = Add<T>();
    blend->mAlpha = inAlpha;
    Link(mNetwork->mMainNode, 0, blend);
    Link(blend, 0, inA);
    Link(blend, 1, inB);
    return blend;
  }
  void Frame(float inSeconds)
  {
    gFrameDeltaTime = inSeconds;
    mNetwork->Evaluate();
  }
  ZCVector3 BoneTranslation(int32 inBone) const { return mDonk->mParentSpaceBoneTransforms[inBone].GetTranslation(); }

  ZOSkinnedMesh* mMesh = nullptr;
  ZOSkinnedMeshDonk* mDonk = nullptr;
  ZO3DAnimSet* mSet = nullptr;
  ZO3DAnimNetwork* mNetwork = nullptr;
};

// Bones reached by a player take its sample (translation: sum / weight + reference); empty
// channels take the reference rotation when asked; the rest copy the reference pose.
TEST_F(ZTAnimNetworkTest, EvaluatePosesEveryBone)
{
  ZC3DAnim& anim = AddAnim(u"Pose", 2.0f, {1});
  anim.mEmptyChannels.Append(2);
  ZO3DAnimNetworkNodePlayer* player = AddPlayer(u"Pose", 1.0f);
  Link(mNetwork->mMainNode, 0, player);
  mMesh->mBones[2].mReferenceParentSpaceTransform.SetFromTranslation(ZCVector3(7.0f, 0.0f, 0.0f));
  mMesh->mBones[3].mReferenceParentSpaceTransform.SetFromTranslation(ZCVector3(5.0f, 0.0f, 0.0f));

  mNetwork->Bind(mDonk);
  EXPECT_EQ(mNetwork->mTempSpaceSize, 4 * 32);
  ASSERT_EQ(mNetwork->mLeafNodes.GetLength(), 1);
  EXPECT_EQ(player->mAnimPtr, &anim);

  for (int32 fill = 0; fill < 2; ++fill)
  {
    SCOPED_TRACE(fill);
    player->mShouldFillEmptyChannelsWithRefPos = fill;
    Frame(0.1f);
    EXPECT_EQ(player->mFinalWeight, 1.0f);
    ZCMatrix expected;
    expected.SetFromQuatAndTranslation(kQuarterZ, ZCVector3(3.0f, 0.0f, 0.0f));
    EXPECT_TRUE(mDonk->mParentSpaceBoneTransforms[1].IsAlmostEqual(expected, 1e-5f));
    EXPECT_NEAR(BoneTranslation(2).mX, fill ? 1.0f : 7.0f, 1e-6f);
    EXPECT_NEAR(BoneTranslation(3).mX, 5.0f, 1e-6f);
  }
}

// Alpha 0 never updates B and alpha 1 never A: their players keep weight 0 and their time.
TEST_F(ZTAnimNetworkTest, BlendSplitsTheWeightByAlpha)
{
  AddAnim(u"A", 10.0f, {1});
  AddAnim(u"B", 10.0f, {3});
  struct Case
  {
    float mAlpha;
    float mWeightA, mWeightB;
    float mPosA, mPosB;
  };
  const Case cases[] = {{0.0f, 1.0f, 0.0f, 0.5f, 0.0f}, {1.0f, 0.0f, 1.0f, 0.0f, 0.5f}, {0.25f, 0.75f, 0.25f, 0.5f, 0.5f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mAlpha);
    mNetwork->mAllNodes.Clear();
    mNetwork->mMainNode = Add<ZO3DAnimNetworkNodeMain>();
    ZO3DAnimNetworkNodePlayer* a = AddPlayer(u"A", 1.0f);
    ZO3DAnimNetworkNodePlayer* b = AddPlayer(u"B", 1.0f);
    AddBlend<ZO3DAnimNetworkNodeBlend>(a, b, c.mAlpha);
    mNetwork->Bind(mDonk);
    Frame(0.5f);
    EXPECT_EQ(a->mFinalWeight, c.mWeightA);
    EXPECT_EQ(b->mFinalWeight, c.mWeightB);
    EXPECT_EQ(a->mAnimPos, c.mPosA);
    EXPECT_EQ(b->mAnimPos, c.mPosB);
  }

  // A blend with one input linked passes nothing down.
  mNetwork->mAllNodes.Clear();
  mNetwork->mMainNode = Add<ZO3DAnimNetworkNodeMain>();
  ZO3DAnimNetworkNodeBlend* half = Add<ZO3DAnimNetworkNodeBlend>();
  ZO3DAnimNetworkNodePlayer* lone = AddPlayer(u"A", 1.0f);
  Link(mNetwork->mMainNode, 0, half);
  Link(half, 0, lone);
  mNetwork->Bind(mDonk);
  Frame(0.5f);
  EXPECT_EQ(half->A(), nullptr);
  EXPECT_EQ(lone->mFinalWeight, 0.0f);
  EXPECT_TRUE(mDonk->mParentSpaceBoneTransforms[1].IsAlmostEqual(mMesh->mBones[1].mReferenceParentSpaceTransform, 0.0f));
}

// A syncing blend runs its children on one phase: duration from the mix, 1 s when they report 0;
// a negative-rate player runs the cycle backwards.
TEST_F(ZTAnimNetworkTest, SyncedChildrenShareOnePhase)
{
  AddAnim(u"Walk", 2.0f, {1});
  AddAnim(u"Run", 4.0f, {1});
  AddAnim(u"Still", 0.0f, {1});
  ZO3DAnimNetworkNodePlayer* walk = AddPlayer(u"Walk", 1.0f);
  ZO3DAnimNetworkNodePlayer* run = AddPlayer(u"Run", -1.0f);
  ZO3DAnimNetworkNodeBlend* blend = AddBlend<ZO3DAnimNetworkNodeBlend>(walk, run, 0.5f);
  blend->mShouldSyncChildren = 1;
  mNetwork->Bind(mDonk);
  EXPECT_FLOAT_EQ(blend->mSyncDuration, 3.0f);
  EXPECT_EQ(walk->mSyncSourceNode, blend);

  Frame(0.75f);
  EXPECT_FLOAT_EQ(blend->mAnimPosFraction, 0.25f);
  EXPECT_FLOAT_EQ(walk->mAnimPos, 0.5f);
  EXPECT_FLOAT_EQ(run->mAnimPos, 3.0f);

  // A fraction of exactly 1 stays; past it the cycle wraps and counts.
  Frame(2.25f);
  EXPECT_FLOAT_EQ(blend->mAnimPosFraction, 1.0f);
  EXPECT_EQ(blend->mLoopCount, 0.0f);
  Frame(7.5f);
  EXPECT_FLOAT_EQ(blend->mAnimPosFraction, 0.5f);
  EXPECT_EQ(blend->mLoopCount, 3.0f);
  EXPECT_EQ(walk->mLoopCount, 3.0f);
  EXPECT_EQ(run->mLoopCount, -3.0f);

  // Children of no length: one second per cycle.
  walk->mAnimID = ZUID(u"Still");
  run->mAnimID = ZUID(u"Still");
  mNetwork->Bind(mDonk);
  EXPECT_EQ(blend->mSyncDuration, 1.0f);
  // Alpha 0 takes A's duration alone, alpha 1 B's.
  walk->mAnimID = ZUID(u"Walk");
  run->mAnimID = ZUID(u"Run");
  mNetwork->Bind(mDonk);
  blend->SetAlpha(0.0f);
  EXPECT_EQ(blend->mSyncDuration, 2.0f);
  blend->SetAlpha(1.0f);
  EXPECT_EQ(blend->mSyncDuration, 4.0f);
}

// Players without a sync source always loop; a zero length stays at 0, and any number of wraps
// is counted at once.
TEST_F(ZTAnimNetworkTest, PlayerLoopsAndCountsWraps)
{
  AddAnim(u"Two", 2.0f, {1});
  AddAnim(u"Zero", 0.0f, {1});
  struct Case
  {
    const ZChar* mAnim;
    float mRate, mStart, mStep;
    float mPos, mLoops;
  };
  const Case cases[] = {
      {u"Two", 1.0f, 1.8f, 0.5f, 0.3f, 1.0f},
      {u"Two", 1.0f, 0.0f, 2.0f, 0.0f, 1.0f},
      {u"Two", -1.0f, 0.2f, 0.5f, 1.7f, -1.0f},
      {u"Two", 1.0e6f, 0.0f, 0.1f, 0.0f, 50000.0f},
      {u"Zero", 5.0f, 0.0f, 0.5f, 0.0f, 0.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mRate);
    mNetwork->mAllNodes.Clear();
    mNetwork->mMainNode = Add<ZO3DAnimNetworkNodeMain>();
    ZO3DAnimNetworkNodePlayer* player = AddPlayer(c.mAnim, c.mRate);
    Link(mNetwork->mMainNode, 0, player);
    mNetwork->Bind(mDonk);
    player->mAnimPos = c.mStart;
    Frame(c.mStep);
    EXPECT_NEAR(player->mAnimPos, c.mPos, 1e-4f);
    EXPECT_EQ(player->mLoopCount, c.mLoops);
    EXPECT_GE(player->mAnimPos, 0.0f);
  }
}

// Root motion: the root channel's change since the last frame, plus the cycle's gain per wrap.
TEST_F(ZTAnimNetworkTest, RootMotionAddsTheCumulativeTranslationPerWrap)
{
  ZC3DAnim& anim = AddAnim(u"Stride", 2.0f);
  ZC3DAnimChannel root{};
  root.mBoneIndex = 0;
  for (int32 i = 0; i < 3; ++i)
  {
    root.mBoneRotationSamples.Append(kIdentity);
    root.mBoneTranslationSamples.Append(ZCVector3(float(i), 0.0f, 0.0f));
  }
  root.mSecondsPerSample = 1.0f;
  anim.mChannels.Append(root);
  anim.mRootDeltaTransferCumulativeTranslation = ZCVector3(4.0f, 0.0f, 0.0f);
  ZO3DAnimNetworkNodePlayer* player = AddPlayer(u"Stride", 1.0f);
  Link(mNetwork->mMainNode, 0, player);
  mDonk->mRootDeltaTransferType = 1;
  mNetwork->Bind(mDonk);

  const float steps[3] = {0.5f, 1.0f, 1.0f};
  const float totals[3] = {0.5f, 1.5f, 4.5f};
  for (int32 i = 0; i < 3; ++i)
  {
    Frame(steps[i]);
    EXPECT_NEAR(mDonk->mRootDeltaTransferTranslation.mX, totals[i], 1e-5f) << "frame " << i;
  }
  EXPECT_EQ(player->mLoopCount, 0.0f);
  // The root's pose carries the sampled translation on the reference.
  EXPECT_NEAR(BoneTranslation(0).mX, 1.5f, 1e-5f);
}

// Transitions move alpha over the duration, hold for the delay and return to where they began.
TEST_F(ZTAnimNetworkTest, TransitionPhases)
{
  AddAnim(u"A", 10.0f, {1});
  ZO3DAnimNetworkNodeBlend* blend =
      AddBlend<ZO3DAnimNetworkNodeBlend>(AddPlayer(u"A", 1.0f), AddPlayer(u"A", 1.0f), 0.2f);
  mNetwork->Bind(mDonk);
  struct Case
  {
    float mDelay, mReturn;
    std::vector<float> mAlphas;  // after each half-second frame
    std::vector<bool> mRunning;
  };
  const Case cases[] = {
      {0.0f, 0.0f, {0.6f, 1.0f}, {true, false}},
      // Return duration 0 or less means the transition's duration.
      {1.0f, -1.0f, {0.6f, 1.0f, 1.0f, 1.0f, 0.6f, 0.2f}, {true, true, true, true, true, false}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mDelay);
    blend->mAlpha = 0.2f;
    blend->mTransitionTime = 0.0f;
    blend->BeginTransition(1.0f, 1.0f, c.mDelay, c.mReturn, 0);
    EXPECT_EQ(blend->mTransitionTime, 0.0001f);
    for (size_t i = 0; i < c.mAlphas.size(); ++i)
    {
      Frame(0.5f);
      EXPECT_NEAR(blend->mAlpha, c.mAlphas[i], 1e-3f) << "frame " << i;
      EXPECT_EQ(blend->mTransitionTime > 0.0f, c.mRunning[i]) << "frame " << i;
    }
  }

  // A busy transition that may not be interrupted drops a new one; an interruptable one is
  // replaced, returning to the alpha current at the replacement.
  blend->mAlpha = 0.0f;
  blend->BeginTransition(1.0f, 1.0f, 0.0f, 0.0f, 0);
  Frame(0.5f);
  blend->BeginTransition(0.0f, 1.0f, 0.0f, 0.0f, 1);
  EXPECT_EQ(blend->mTargetAlpha, 1.0f);
  blend->mTransitionTime = 0.0f;
  blend->mAlpha = 0.0f;
  blend->BeginTransition(1.0f, 1.0f, 5.0f, 1.0f, 1);
  Frame(0.5f);
  blend->BeginTransition(0.8f, 2.0f, 5.0f, 1.0f, 0);
  EXPECT_EQ(blend->mTargetAlpha, 0.8f);
  EXPECT_NEAR(blend->mPreTransitionAlpha, 0.5f, 1e-3f);
}

// StartTransition finds the transition by name, clips it to the time left when it asks, and
// restarts the flagged inputs.
TEST_F(ZTAnimNetworkTest, StartTransitionClipsAndRestartsInputs)
{
  AddAnim(u"A", 10.0f, {1});
  ZO3DAnimNetworkNodePlayer* a = AddPlayer(u"A", 1.0f);
  ZO3DAnimNetworkNodePlayer* b = AddPlayer(u"A", 1.0f);
  ZO3DAnimNetworkNodeBlend* blend = AddBlend<ZO3DAnimNetworkNodeBlend>(a, b, 0.0f);
  ZCAnimTransition transition{};
  transition.mID = ZUID(u"Go");
  transition.mDestAlpha = 1.0f;
  transition.mTransitionDuration = 2.0f;
  transition.mIsInterruptable = 0;
  transition.mResetInputOnTransition[1] = 1;
  transition.mTargetNode = blend;
  transition.mClipTransitionToEndOfAnim = 1;
  mNetwork->mTransitions.Append(transition);
  mNetwork->Bind(mDonk);
  a->mAnimPos = 3.0f;
  b->mAnimPos = 3.0f;

  mNetwork->StartTransition(ZUID(u"Stop"), 0.5f);
  EXPECT_EQ(blend->mTransitionTime, 0.0f);
  mNetwork->StartTransition(ZUID(u"Go"), 0.5f);
  EXPECT_EQ(blend->mTransitionDuration, 0.5f);
  EXPECT_EQ(blend->mReturnTransitionDuration, 0.5f);
  EXPECT_EQ(a->mAnimPos, 3.0f);
  EXPECT_EQ(b->mAnimPos, 0.0f);
  // Busy and not interruptable: a second start changes nothing.
  b->mAnimPos = 3.0f;
  mNetwork->StartTransition(ZUID(u"Go"), 5.0f);
  EXPECT_EQ(blend->mTransitionDuration, 0.5f);
  EXPECT_EQ(b->mAnimPos, 3.0f);
}

// Mask types: 0 the bone and its ancestors, 1 the bone and its descendants, 2 the bone alone.
TEST_F(ZTAnimNetworkTest, BoneMaskMarksByType)
{
  AddAnim(u"A", 10.0f, {1});
  struct Case
  {
    int32 mBone, mType;
    float mWeights[4];
  };
  const Case cases[] = {
      {1, 0, {1, 1, 0, 0}}, {1, 1, {0, 1, 1, 0}}, {1, 2, {0, 1, 0, 0}}, {0, 1, {1, 1, 1, 1}}, {1, 7, {0, 0, 0, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mType);
    mNetwork->mAllNodes.Clear();
    mNetwork->mMainNode = Add<ZO3DAnimNetworkNodeMain>();
    ZO3DAnimNetworkNodeBoneMask* mask = Add<ZO3DAnimNetworkNodeBoneMask>();
    mask->mBoneIDs.Append(BoneID(c.mBone));
    mask->mBoneIDs.Append(ZUID(u"Nobody"));
    mask->mBoneMaskType = c.mType;
    ZO3DAnimNetworkNodePlayer* player = AddPlayer(u"A", 1.0f);
    Link(mNetwork->mMainNode, 0, mask);
    Link(mask, 0, player);
    mNetwork->Bind(mDonk);
    ASSERT_EQ(player->mPerBoneBlendWeights.GetLength(), 4);
    for (int32 i = 0; i < 4; ++i)
      EXPECT_EQ(player->mPerBoneBlendWeights[i], c.mWeights[i]) << "bone " << i;
  }
}

// A masked blend gives A the unmasked bones whole and (1 - alpha) of the masked ones, B alpha of
// the masked ones; both players are updated with the full weight.
TEST_F(ZTAnimNetworkTest, BlendMaskedSplitsPerBone)
{
  AddAnim(u"Legs", 10.0f, {1, 2});
  AddAnim(u"Wave", 10.0f, {1, 2});
  ZO3DAnimNetworkNodePlayer* a = AddPlayer(u"Legs", 1.0f);
  ZO3DAnimNetworkNodePlayer* b = AddPlayer(u"Wave", 1.0f);
  ZO3DAnimNetworkNodeBlendMasked* blend = AddBlend<ZO3DAnimNetworkNodeBlendMasked>(a, b, 0.25f);
  blend->mBoneIDs.Append(BoneID(2));
  blend->mBoneMaskType = 2;
  mNetwork->Bind(mDonk);
  const float expectedA[4] = {1, 1, 0.75f, 1};
  const float expectedB[4] = {0, 0, 0.25f, 0};
  ASSERT_EQ(a->mPerBoneBlendWeights.GetLength(), 4);
  ASSERT_EQ(b->mPerBoneBlendWeights.GetLength(), 4);
  for (int32 i = 0; i < 4; ++i)
  {
    EXPECT_EQ(a->mPerBoneBlendWeights[i], expectedA[i]) << "bone " << i;
    EXPECT_EQ(b->mPerBoneBlendWeights[i], expectedB[i]) << "bone " << i;
  }
  Frame(0.1f);
  EXPECT_EQ(a->mFinalWeight, 1.0f);
  EXPECT_EQ(b->mFinalWeight, 1.0f);
  // Bone 1 only A reaches; bone 2 both, summing to one.
  EXPECT_NEAR(BoneTranslation(1).mX, 3.0f, 1e-5f);
  EXPECT_NEAR(BoneTranslation(2).mX, 3.0f, 1e-5f);

  // A new alpha hands the weights down again.
  blend->SetAlpha(1.0f);
  EXPECT_EQ(a->mPerBoneBlendWeights[2], 0.0f);
  EXPECT_EQ(b->mPerBoneBlendWeights[2], 1.0f);
}

// Speed picks alpha between the two speeds, clamped; direction picks fore or back and left or
// right, and keeps its choice while the owner wants to stand still.
TEST_F(ZTAnimNetworkTest, BlendsFromTheOwnersDesiredVelocity)
{
  AddAnim(u"A", 10.0f, {1});
  ZEEntity* owner = Make<ZEEntity>();
  mDonk->mOwner = owner;
  ZO3DAnimNetworkNodeBlendFromSpeed* speed =
      AddBlend<ZO3DAnimNetworkNodeBlendFromSpeed>(AddPlayer(u"A", 1.0f), AddPlayer(u"A", 1.0f), 0.0f);
  speed->mMinSpeedToStartBlend = 1.0f;
  speed->mMaxSpeedToEndBlend = 3.0f;
  mNetwork->Bind(mDonk);
  const struct
  {
    ZCVector3 mVelocity;
    float mAlpha;
  } speeds[] = {{ZCVector3(0, 0, 9), 0.0f}, {ZCVector3(0, 2, 0), 0.5f}, {ZCVector3(10, 0, 0), 1.0f}};
  for (const auto& s : speeds)
  {
    owner->mDesiredVelocity = s.mVelocity;
    Frame(0.1f);
    EXPECT_NEAR(speed->mAlpha, s.mAlpha, 1e-6f);
  }

  mNetwork->mAllNodes.Clear();
  mNetwork->mMainNode = Add<ZO3DAnimNetworkNodeMain>();
  ZO3DAnimNetworkNodePlayer* nodes[4];
  for (ZO3DAnimNetworkNodePlayer*& node : nodes)
    node = AddPlayer(u"A", 1.0f);
  ZO3DAnimNetworkNodeBlendFromDirection* direction =
      AddBlend<ZO3DAnimNetworkNodeBlendFromDirection>(nodes[0], nodes[1], 0.0f);
  Link(direction, 2, nodes[2]);
  Link(direction, 3, nodes[3]);
  mNetwork->Bind(mDonk);
  EXPECT_EQ(direction->A(), nodes[0]);
  EXPECT_EQ(direction->B(), nodes[1]);
  const struct
  {
    ZCVector3 mVelocity;
    int32 mA, mB;  // fore 1, back 3; left 0, right 2
    float mAlpha;
  } directions[] = {{ZCVector3(1, 1, 0), 1, 2, 0.5f}, {ZCVector3(0, 0, 4), 1, 2, 0.5f}, {ZCVector3(-1, -3, 0), 3, 0, 0.9f}};
  for (const auto& d : directions)
  {
    owner->mDesiredVelocity = d.mVelocity;
    Frame(0.1f);
    EXPECT_EQ(direction->A(), nodes[d.mA]);
    EXPECT_EQ(direction->B(), nodes[d.mB]);
    EXPECT_NEAR(direction->mAlpha, d.mAlpha, 1e-5f);
  }
}

// A set made for more bones than the mesh has is shown once, verbatim, and its extra channels are
// skipped instead of stopping the program.
TEST_F(ZTAnimNetworkTest, OversizedSetIsReportedAndSkipped)
{
  AddAnim(u"Big", 2.0f, {1, 9});
  ZO3DAnimNetworkNodePlayer* player = AddPlayer(u"Big", 1.0f);
  Link(mNetwork->mMainNode, 0, player);
  sBoxText.clear();
  ZFSetMessageBoxResponder(ZTCaptureBox);
  mNetwork->Bind(mDonk);
  ZFSetMessageBoxResponder(nullptr);
  EXPECT_EQ(sBoxText, std::u16string(u"Holy cow, you have an anim set with over 9 bones on a mesh with 4 bones and that "
                                     u"doesn't jive.  If I weren't trying to ship voxaran now, this wouldn't cause a crash"));
  Frame(0.1f);
  EXPECT_NEAR(BoneTranslation(1).mX, 3.0f, 1e-5f);
}

// A graph that links back on itself, fanning out, gives up its walks and says so once.
TEST_F(ZTAnimNetworkTest, CycleStopsAndLogsOnce)
{
  AddAnim(u"A", 2.0f, {1});
  ZO3DAnimNetworkNodeBoneMask* mask = Add<ZO3DAnimNetworkNodeBoneMask>();
  ZO3DAnimNetworkNodeBlend* blend = AddBlend<ZO3DAnimNetworkNodeBlend>(mask, AddPlayer(u"A", 1.0f), 0.5f);
  blend->mShouldSyncChildren = 1;
  // Two links back: the paths double at every level until the walk gives up.
  Link(mask, 0, blend);
  Link(mask, 1, blend);
  ZTestLogCapture log;
  mNetwork->Bind(mDonk);
  Frame(0.1f);
  mNetwork->StartTransition(ZUID(u"None"), 0.0f);
  blend->SetAnimPos(0.5f);
  Frame(0.1f);
  int32 reports = 0;
  for (const std::u16string& line : log.Lines())
    reports += line.find(u"in a loop") != std::u16string::npos ? 1 : 0;
  EXPECT_EQ(reports, 1);
}
