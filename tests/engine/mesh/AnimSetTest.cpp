/*
 * Checks how animation channels are sampled and summed, how sets find their animations, and what
 * happens to users of a set when its contents change. Channels built by hand are read at chosen
 * times as a quaternion with a translation, as a matrix, or into a weighted accumulator, and these
 * must agree with each other or with worked values. The later tests turn on donks and network
 * players holding plain pointers to elements of a set's mAnimations: a removal has to stop the
 * donks, and an added animation is picked up only after a rebind.
 */
#include "tests/engine/mesh/SkinnedMeshFixture.h"

namespace
{

// The two sample lists may differ in length or be empty, which is how the tests get channels with
// missing translations or rotations.
ZC3DAnimChannel Channel(int32 inBone, std::initializer_list<ZCQuat> inRotations,
                        std::initializer_list<ZCVector3> inTranslations, float inSecondsPerSample)
{
  ZC3DAnimChannel channel{};
  channel.mBoneIndex = inBone;
  for (const ZCQuat& q : inRotations)
    channel.mBoneRotationSamples.Append(q);
  for (const ZCVector3& t : inTranslations)
    channel.mBoneTranslationSamples.Append(t);
  channel.mSecondsPerSample = inSecondsPerSample;
  return channel;
}

// Compares component by component, so q and -q differ here although they are the same rotation;
// the sign checks below rely on that.
void ExpectQuat(const ZCQuat& inQ, float inX, float inY, float inZ, float inW)
{
  EXPECT_NEAR(inQ.mX, inX, 1e-4f);
  EXPECT_NEAR(inQ.mY, inY, 1e-4f);
  EXPECT_NEAR(inQ.mZ, inZ, 1e-4f);
  EXPECT_NEAR(inQ.mW, inW, 1e-4f);
}
}  // namespace

// Where a time falls among the samples: between two it interpolates; at or past the last it is
// the last exactly, with no blend back to the first; translation only where samples exist.
TEST_F(ZTSkinnedMeshTest, ChannelSamplePositions)
{
  const ZC3DAnimChannel full =
      Channel(0, {kIdentity, kQuarterZ, kIdentity}, {ZCVector3(0, 0, 0), ZCVector3(2, 0, 0), ZCVector3(4, 0, 0)}, 0.5f);
  const ZC3DAnimChannel rotationsOnly = Channel(0, {kIdentity, kQuarterZ}, {}, 0.5f);
  // The second key is -kQuarterZ. Halfway, a plain lerp from (0, 0, 0, 1) gives (0, 0, -0.354,
  // 0.146), which normalizes to (0, 0, -c, s): a 135-degree turn, where the short way is 45.
  const ZC3DAnimChannel flipped = Channel(0, {kIdentity, kQuarterZFlipped}, {}, 1.0f);
  // With zero seconds per sample, time can't be turned into an index, so 3.0 s still reads the
  // first sample and not the last.
  const ZC3DAnimChannel noPeriod = Channel(0, {kQuarterZ, kIdentity}, {ZCVector3(1, 0, 0), ZCVector3(9, 0, 0)}, 0.0f);
  // At 2.5 s the rotation holds its last sample, index 2. No translation has that index, so none
  // is reported, and the one at index 0 isn't stretched to cover it.
  const ZC3DAnimChannel shortTranslations = Channel(0, {kIdentity, kIdentity, kQuarterZ}, {ZCVector3(1, 0, 0)}, 1.0f);
  struct Case
  {
    const char* mName;
    const ZC3DAnimChannel* mChannel;
    float mTime;
    ZCQuat mRotation;
    bool mHasTranslation;
    float mTranslationX;
  };
  const float s = 0.38268343f;  // sin 22.5 degrees
  // The cosine of the same angle: (0, 0, s, c) turns 45 degrees about Z, halfway from kIdentity to
  // kQuarterZ.
  const float c = 0.92387953f;
  const Case cases[] = {
      {"first sample", &full, 0.0f, kIdentity, true, 0.0f},
      {"half way", &full, 0.25f, ZCQuat(0, 0, s, c), true, 1.0f},
      {"last sample", &full, 1.0f, kIdentity, true, 4.0f},
      {"past the end: no blend to sample 0", &full, 1.4f, kIdentity, true, 4.0f},
      {"no translation samples", &rotationsOnly, 0.25f, ZCQuat(0, 0, s, c), false, 0.0f},
      // Without a sign check the lerp goes the long way round.
      {"opposite hemispheres", &flipped, 0.5f, ZCQuat(0, 0, -c, s), false, 0.0f},
      {"no period reads sample 0", &noPeriod, 3.0f, kQuarterZ, true, 1.0f},
      {"translations shorter than rotations", &shortTranslations, 2.5f, kQuarterZ, false, 0.0f},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.mName);
    ZCQuat q;
    ZCVector3 t(0, 0, 0);
    bool hasTranslation = false;
    ASSERT_TRUE(test.mChannel->GetSample(test.mTime, q, t, hasTranslation));
    ExpectQuat(q, test.mRotation.mX, test.mRotation.mY, test.mRotation.mZ, test.mRotation.mW);
    EXPECT_EQ(hasTranslation, test.mHasTranslation);
    if (test.mHasTranslation)
    {
      EXPECT_NEAR(t.mX, test.mTranslationX, 1e-5f);
    }

    // The matrix form carries the same rotation and the translation (0 without one).
    ZCMatrix m;
    test.mChannel->Sample(test.mTime, m);
    ZCMatrix expected;
    // Built from the q and t just returned, so the two ways of sampling are held against each
    // other, while the table ties q to known values.
    expected.SetFromQuatAndTranslation(q, test.mHasTranslation ? t : ZCVector3(0, 0, 0));
    EXPECT_TRUE(m.IsAlmostEqual(expected, 1e-5f));
  }

  // A channel without rotation samples gives nothing to sample.
  const ZC3DAnimChannel empty = Channel(0, {}, {ZCVector3(1, 0, 0)}, 1.0f);
  ZCQuat q;
  ZCVector3 t;
  bool hasTranslation = true;
  EXPECT_FALSE(empty.GetSample(0.0f, q, t, hasTranslation));
  ZCBoneBlendAccumulator accumulator{};
  // The weight of 1 isn't counted either; otherwise a later division by the summed weight would
  // include a sample that never came.
  empty.AccumulateSample(0.0f, 1.0f, accumulator);
  EXPECT_EQ(accumulator.mWeight, 0.0f);
}

// Accumulation aligns each weighted sample with the running sum.
TEST_F(ZTSkinnedMeshTest, AccumulateSampleAlignsWithTheSum)
{
  const ZC3DAnimChannel a = Channel(0, {kQuarterZ}, {ZCVector3(2, 0, 0)}, 1.0f);
  const ZC3DAnimChannel b = Channel(0, {kQuarterZFlipped}, {}, 1.0f);
  ZCBoneBlendAccumulator sum{};
  // Starts from all zeros, since an identity rotation would add 1 to mW before the first sample.
  sum.mRotation = ZCQuat(0, 0, 0, 0);
  a.AccumulateSample(0.0f, 0.5f, sum);
  b.AccumulateSample(0.0f, 0.25f, sum);
  // 0.5 of the first plus 0.25 of the second, negated to match it, gives 0.75 * 0.7071 = 0.530.
  // Unaligned, they would partly cancel to 0.25 * 0.7071 = 0.177.
  ExpectQuat(sum.mRotation, 0, 0, 0.75f * 0.70710678f, 0.75f * 0.70710678f);
  EXPECT_NEAR(sum.mTranslation.mX, 1.0f, 1e-6f);
  // The weight grows by b's 0.25 although b has no translation; the translation sum stays at 2 *
  // 0.5 = 1.
  EXPECT_EQ(sum.mWeight, 0.75f);
}

TEST_F(ZTSkinnedMeshTest, ReverseChannelMapLeavesUnusedBonesOnChannelZero)
{
  ZC3DAnim anim{};
  anim.mChannels.Append(Channel(2, {kIdentity}, {}, 1.0f));
  anim.mChannels.Append(Channel(3, {kIdentity}, {}, 1.0f));
  anim.mChannels.Append(Channel(9, {kIdentity}, {}, 1.0f));
  anim.BuildReverseChannelMap(5);
  ASSERT_EQ(anim.mReverseChannelMap.GetLength(), 5);
  // Bone 2 really has channel 0, while bones 0, 1 and 4 have none and read 0 as well, so a 0 has
  // to be checked against the channel's mBoneIndex. Bone 9 lies outside the map of 5 and is left
  // out.
  const int32 expected[5] = {0, 0, 0, 1, 0};
  for (int32 i = 0; i < 5; ++i)
    EXPECT_EQ(anim.mReverseChannelMap[i], expected[i]) << "bone " << i;
}

TEST_F(ZTSkinnedMeshTest, SetLookupsAndBlendShapeChannels)
{
  ZO3DAnimSet* set = Make<ZO3DAnimSet>();
  EXPECT_EQ(set->FindAnimation(ZUID(u"Walk")), nullptr);
  // A failed index lookup also gives 0, even in an empty set; only the pointer lookup tells a miss
  // from the first animation.
  EXPECT_EQ(set->FindAnimationIndex(ZUID(u"Walk")), 0);
  for (const ZChar* name : {u"Idle", u"Walk", u"Walk"})
  {
    ZC3DAnim anim{};
    anim.mID = ZUID(name, 0);
    set->mAnimations.Append(anim);
  }
  EXPECT_EQ(set->FindAnimation(ZUID(u"Walk")), &set->mAnimations[1]);
  // Two elements share this ID, and the first one wins.
  EXPECT_EQ(set->FindAnimationIndex(ZUID(u"Walk")), 1);
  EXPECT_EQ(set->FindAnimationIndex(ZUID(u"Run")), 0);
  EXPECT_EQ(set->GetAnimation(3), nullptr);

  ZCBlendShapeAnim anim{};
  anim.AddChannel(ZUID(u"Smile"), 2);
  anim.AddChannel(ZUID(u"Frown"), 1);
  // Adding an ID again keeps the first entry and its shape index 2; the 7 is dropped.
  anim.AddChannel(ZUID(u"Smile"), 7);
  ASSERT_EQ(anim.mChannels.GetLength(), 2);
  int32 index = -1;
  ZCBlendShapeAnimChannel* channel = anim.FindChannel(ZUID(u"Frown"), &index);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(anim.FindChannel(ZUID(u"Smile"))->mBlendShapeIndex, 2);
  EXPECT_EQ(anim.FindChannel(ZUID(u"Sneer")), nullptr);
}

// Removing an element stops every donk that plays from the set; any other address changes nothing.
TEST_F(ZTSkinnedMeshTest, RemoveAnimationStopsTheSetsDonks)
{
  ZOSkinnedMesh* mesh = MakeMesh({-1});
  ZO3DAnimSet* set = Make<ZO3DAnimSet>();
  ZOBlendShapeAnimSet* shapes = Make<ZOBlendShapeAnimSet>();
  for (int32 i = 0; i < 2; ++i)
  {
    set->mAnimations.Append(ZC3DAnim{});
    shapes->mAnimations.Append(ZCBlendShapeAnim{});
  }
  ZOSkinnedMeshDonk* player = MakeDonk(mesh);
  ZOSkinnedMeshDonk* other = MakeDonk(mesh);
  for (ZOSkinnedMeshDonk* donk : {player, other})
  {
    donk->mAnimPtr = &set->mAnimations[1];
    donk->mAnimRate = 1.0f;
    donk->mAnimPos = 0.5f;
    donk->mBlendShapeAnimPtr = &shapes->mAnimations[1];
    donk->mBlendShapeAnimRate = 1.0f;
    donk->mBlendShapeAnimPos = 0.5f;
  }
  // Both donks point into the sets' elements, but only this one names the sets as its own, and
  // that link decides who is stopped.
  player->m3DAnimSet = set;
  player->mBlendShapeAnimSet = shapes;

  ZC3DAnim stranger{};
  // Elements are matched by address: the stranger is as blank as the stored ones and still removes
  // nothing.
  set->RemoveAnimation(&stranger);
  shapes->RemoveAnimation(&stranger);
  EXPECT_EQ(set->mAnimations.GetLength(), 2);
  EXPECT_EQ(player->mAnimPtr, &set->mAnimations[1]);
  EXPECT_EQ(player->mBlendShapeAnimPtr, &shapes->mAnimations[1]);

  // The donk plays element 1, not the one removed, yet it must stop: with one element left, its
  // old pointer no longer leads to its animation.
  set->RemoveAnimation(&set->mAnimations[0]);
  EXPECT_EQ(set->mAnimations.GetLength(), 1);
  EXPECT_EQ(player->mAnimPtr, nullptr);
  EXPECT_EQ(player->mAnimRate, 0.0f);
  EXPECT_EQ(player->mAnimPos, 0.0f);
  // The two kinds of playback stop separately; the blend shapes run on until their own set loses
  // an element.
  EXPECT_NE(player->mBlendShapeAnimPtr, nullptr);
  EXPECT_NE(other->mAnimPtr, nullptr);

  shapes->RemoveAnimation(&shapes->mAnimations[1]);
  EXPECT_EQ(shapes->mAnimations.GetLength(), 1);
  EXPECT_EQ(player->mBlendShapeAnimPtr, nullptr);
  EXPECT_EQ(player->mBlendShapeAnimRate, 0.0f);
  EXPECT_EQ(player->mBlendShapeAnimPos, 0.0f);
  EXPECT_NE(other->mBlendShapeAnimPtr, nullptr);
}

// Networks bound to a donk find their players' animations again; unbound ones are left alone.
TEST_F(ZTSkinnedMeshTest, RebindUsersBindsEachBoundNetworkAgain)
{
  ZOSkinnedMesh* mesh = MakeMesh({-1});
  ZO3DAnimSet* set = Make<ZO3DAnimSet>();
  ZO3DAnimNetwork* bound = Make<ZO3DAnimNetwork>();
  ZO3DAnimNetwork* unbound = Make<ZO3DAnimNetwork>();
  ZO3DAnimNetworkNodePlayer* players[2];
  ZO3DAnimNetwork* networks[2] = {bound, unbound};
  for (int32 i = 0; i < 2; ++i)
  {
    networks[i]->m3DAnimSet = set;
    players[i] = ZFCreateObjectOfClass<ZO3DAnimNetworkNodePlayer>(ZUID(), networks[i]);
    players[i]->mAnimID = ZUID(u"Walk");
    networks[i]->mAllNodes.Append(players[i]);
  }
  // Only this network gets a donk. Its set is still empty, so the player's lookup ends in null.
  bound->Bind(MakeDonk(mesh));
  EXPECT_EQ(players[0]->mAnimPtr, nullptr);

  ZC3DAnim walk{};
  walk.mID = ZUID(u"Walk");
  set->mAnimations.Append(walk);
  set->RebindUsers();
  // The player points at the set's own element, not at the local walk that was appended.
  EXPECT_EQ(players[0]->mAnimPtr, &set->mAnimations[0]);
  EXPECT_EQ(players[1]->mAnimPtr, nullptr);
}
