/*
 * Poses a skinned mesh by blending animations through a graph of nodes. The network's Bind
 * attaches a donk, binds the nodes, gathers the leaves, sizes one accumulator per bone and sends
 * the starting bone weights and sync source down from the main node; it has to run before
 * Evaluate. Evaluate passes a weight down through Update, where blends split it and players move
 * their positions, then lets the leaves add weighted samples to the shared accumulators and
 * averages those into the donk's parent-space transforms. Sync durations travel the other way,
 * from child to parent. Walks in both directions share one set of file-wide counters, because a
 * stored graph can loop.
 */
#include "engine/mesh/AnimNetwork.h"

#include <cmath>
#include <initializer_list>

#include "engine/mesh/DonkOwner.h"
#include "engine/mesh/SkinnedMesh.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/platform/PlatformFunctions.h"

ZREFL_DEFINE_CLASS(ZO3DAnimNetworkNode, ZO3DANIMNETWORKNODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZO3DAnimNetworkNodeMain, ZO3DANIMNETWORKNODEMAIN_MEMBERS)
ZREFL_DEFINE_CLASS(ZO3DAnimNetworkNodeLeaf, ZO3DANIMNETWORKNODELEAF_MEMBERS)
ZREFL_DEFINE_CLASS(ZO3DAnimNetworkNodeSyncSource, ZO3DANIMNETWORKNODESYNCSOURCE_MEMBERS)
ZREFL_DEFINE_CLASS(ZO3DAnimNetworkNodePlayer, ZO3DANIMNETWORKNODEPLAYER_MEMBERS)
ZREFL_DEFINE_CLASS(ZO3DAnimNetworkNodeBlend, ZO3DANIMNETWORKNODEBLEND_MEMBERS)
ZREFL_DEFINE_CLASS(ZO3DAnimNetworkNodeBlendFromSpeed, ZO3DANIMNETWORKNODEBLENDFROMSPEED_MEMBERS)
ZREFL_DEFINE_CLASS(ZO3DAnimNetworkNodeBlendFromDirection, ZO3DANIMNETWORKNODEBLENDFROMDIRECTION_MEMBERS)
ZREFL_DEFINE_CLASS(ZO3DAnimNetworkNodeBlendMasked, ZO3DANIMNETWORKNODEBLENDMASKED_MEMBERS)
ZREFL_DEFINE_CLASS(ZO3DAnimNetworkNodeBoneMask, ZO3DANIMNETWORKNODEBONEMASK_MEMBERS)
ZREFL_DEFINE_RECORD(ZCAnimTransition, ZCANIMTRANSITION_MEMBERS)
ZREFL_DEFINE_CLASS(ZO3DAnimNetwork, ZO3DANIMNETWORK_MEMBERS)

namespace
{
// The walk in progress (all network code runs on the main thread): its depth, the nodes it has
// entered, and whether it was cut short. A stored graph may loop, or fan out so that its paths
// multiply; either way the walk gives up as a whole instead of running on.
int32 sAnimNetworkDepth = 0;
int32 sAnimNetworkVisits = 0;
bool sAnimNetworkWalkCut = false;
constexpr int32 kMaxAnimNetworkVisits = 1 << 16;

// One level of a walk for the life of the object; false once the walk is cut.
class ZCAnimNetworkLevel
{
public:
  // Enters the node if the walk still has depth and visits left. The caller must test the object
  // and stop when it is false, since a refused level leaves the counters' protection to that test.
  explicit ZCAnimNetworkLevel(ZO3DAnimNetworkNode* inNode)
  {
    // Depth 0 means this is the outermost call, so the budget starts afresh here. Walks begun
    // inside another one, such as a duration report during Update, share the outer budget.
    if (sAnimNetworkDepth == 0)
    {
      sAnimNetworkVisits = 0;
      sAnimNetworkWalkCut = false;
    }
    // Depth catches loops; the visit count catches graphs that stay shallow but multiply their
    // paths. With two links per level, 17 levels already lead to 131072 paths, beyond the 65536
    // visits allowed.
    if (!sAnimNetworkWalkCut &&
        (sAnimNetworkDepth >= kMaxAnimNetworkDepth || ++sAnimNetworkVisits > kMaxAnimNetworkVisits))
    {
      sAnimNetworkWalkCut = true;
      if (ZO3DAnimNetwork* network = inNode->GetNetwork())
        network->ReportCycle();
    }
    // Once the cut flag is set, siblings still waiting at higher levels are refused too, so the
    // walk unwinds quickly instead of spending the limit again on each branch.
    mEntered = !sAnimNetworkWalkCut;
    if (mEntered)
      ++sAnimNetworkDepth;
  }
  ~ZCAnimNetworkLevel()
  {
    // A refused level did not raise the depth, so it must not lower it; otherwise the count would
    // reach 0 early and reset the budget in mid-walk.
    if (mEntered)
      --sAnimNetworkDepth;
  }
  // A copy would lower the depth a second time for one entry.
  ZCAnimNetworkLevel(const ZCAnimNetworkLevel&) = delete;
  ZCAnimNetworkLevel& operator=(const ZCAnimNetworkLevel&) = delete;
  explicit operator bool() const { return mEntered; }

private:
  bool mEntered;
};

// The mask of a mask node: 1 at the marked bones of the donk's mesh, 0 elsewhere (n entries).
void ComputeBoneMask(const ZOSkinnedMesh* inMesh, const ZUArray<ZUID>& inBoneIDs, int32 inMaskType,
                     ZUArray<float>& outMask)
{
  const int32 n = inMesh ? inMesh->mBones.GetLength() : 0;
  outMask.Clear();
  outMask.InsertZeroed(0, n);
  if (!inMesh)
    return;
  ZUArray<int32> queue;
  for (const ZUID& id : inBoneIDs)
  {
    // IDs the mesh does not know are skipped, so one mask can name bones that some skeletons lack.
    const int32 bone = inMesh->FindBoneIndex(id);
    if (bone < 0)
      continue;
    switch (inMaskType)
    {
      case 0:
      {
        // The bone and its ancestors; a parent loop in stored data ends after n steps.
        int32 index = bone;
        for (int32 steps = 0; index >= 0 && index < n && steps <= n; ++steps)
        {
          outMask[index] = 1.0f;
          index = inMesh->mBones[index].mParentIndex;
        }
        break;
      }
      case 1:
      {
        // The bone and its descendants, breadth first; a bone is queued once.
        outMask[bone] = 1.0f;
        queue.Clear();
        queue.Append(bone);
        // The queue grows while it is read, so its length is tested again on each step. Each
        // queued bone costs one pass over the n bones.
        for (int32 q = 0; q < queue.GetLength(); ++q)
        {
          const int32 parent = queue[q];
          for (int32 i = 0; i < n; ++i)
          {
            // The mask doubles as the visited mark, which also ends parent loops. A bone marked by
            // an earlier ID was queued then, so its descendants are covered and need no second
            // pass.
            if (inMesh->mBones[i].mParentIndex == parent && outMask[i] == 0.0f)
            {
              outMask[i] = 1.0f;
              queue.Append(i);
            }
          }
        }
        break;
      }
      case 2:
        outMask[bone] = 1.0f;
        break;
      default:
        break;
    }
  }
}

// The weights a mask node hands down start from: the parent's, or 1 per bone when it gave none.
void StartWeights(const ZUArray<float>& inParentWeights, int32 inBoneCount, ZUArray<float>& outWeights)
{
  // An empty array means "no restriction", not "weight zero"; players read it the same way when
  // they accumulate.
  if (!inParentWeights.IsEmpty())
  {
    outWeights = inParentWeights;
    return;
  }
  outWeights.Clear();
  for (int32 i = 0; i < inBoneCount; ++i)
    outWeights.Append(1.0f);
}

// Bones past the end of the mask count as unmarked, which matters when the parent's weights cover
// more bones than the mesh has now.
inline float MaskAt(const ZUArray<float>& inMask, int32 inIndex)
{
  return inIndex < inMask.GetLength() ? inMask[inIndex] : 0.0f;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// The node base.

ZO3DAnimNetwork* ZO3DAnimNetworkNode::GetNetwork() const
{
  // Only the direct container is looked at, so a node held by another object has no network and
  // callers must handle null.
  ZOObject* container = mLocalContainer;
  if (container && ZO3DAnimNetwork::sClass && container->IsOfClass(ZO3DAnimNetwork::sClass))
    return static_cast<ZO3DAnimNetwork*>(container);
  return nullptr;
}

// Follows the first connection of the input; further connections on the same input are ignored.
// Returns null for a bad index, an unconnected input or a node of another class.
ZO3DAnimNetworkNode* ZO3DAnimNetworkNode::GetInputNode(int32 inIndex) const
{
  if (!mInputs.IsValidIndex(inIndex) || mInputs[inIndex].mConnections.IsEmpty())
    return nullptr;
  ZOEditNetworkNode* node = mInputs[inIndex].mConnections[0].mConnectedToNode;
  if (!node || !node->IsOfClass(ZO3DAnimNetworkNode::sClass))
    return nullptr;
  return static_cast<ZO3DAnimNetworkNode*>(node);
}

// The Forward methods take no walk level themselves. The methods that call them do, so a node is
// counted once per visit rather than twice.
void ZO3DAnimNetworkNode::ForwardSetAnimPos(float inFraction)
{
  for (int32 i = 0; i < mInputs.GetLength(); ++i)
  {
    if (ZO3DAnimNetworkNode* child = GetInputNode(i))
      child->SetAnimPos(inFraction);
  }
}

void ZO3DAnimNetworkNode::ForwardSetBoneWeights(const ZUArray<float>& inWeights)
{
  for (int32 i = 0; i < mInputs.GetLength(); ++i)
  {
    if (ZO3DAnimNetworkNode* child = GetInputNode(i))
      child->SetBoneWeights(inWeights);
  }
}

void ZO3DAnimNetworkNode::ForwardUpdate(float inWeight)
{
  for (int32 i = 0; i < mInputs.GetLength(); ++i)
  {
    if (ZO3DAnimNetworkNode* child = GetInputNode(i))
      child->Update(inWeight);
  }
}

void ZO3DAnimNetworkNode::ForwardSetSyncSource(ZO3DAnimNetworkNodeSyncSource* inSource)
{
  for (int32 i = 0; i < mInputs.GetLength(); ++i)
  {
    if (ZO3DAnimNetworkNode* child = GetInputNode(i))
      child->SetSyncSource(inSource);
  }
}

// Tells the parents that this node's duration changed, following the first connection of each
// output. The link's index tells the parent which of its inputs the report came from.
void ZO3DAnimNetworkNode::ReportSyncDurationUpward(float inDuration)
{
  ZCAnimNetworkLevel level(this);
  if (!level)
    return;
  for (const ZCEditNetworkNodeIO& output : mOutputs)
  {
    if (output.mConnections.IsEmpty())
      continue;
    const ZCEditNetworkNodeIOConnection& link = output.mConnections[0];
    ZOEditNetworkNode* parent = link.mConnectedToNode;
    if (parent && parent->IsOfClass(ZO3DAnimNetworkNode::sClass))
      static_cast<ZO3DAnimNetworkNode*>(parent)->OnChildSyncDurationChanged(link.mConnectedToNodeIndex, inDuration);
  }
}

void ZO3DAnimNetworkNode::SetAnimPos(float inFraction)
{
  ZCAnimNetworkLevel level(this);
  if (level)
    ForwardSetAnimPos(inFraction);
}

// A plain node has no timing of its own and answers with that of its first input, or 0 when
// nothing is connected or the walk was cut.
float ZO3DAnimNetworkNode::GetSyncDuration()
{
  ZCAnimNetworkLevel level(this);
  ZO3DAnimNetworkNode* child = level ? GetInputNode(0) : nullptr;
  return child ? child->GetSyncDuration() : 0.0f;
}

float ZO3DAnimNetworkNode::GetAnimPosFraction()
{
  ZCAnimNetworkLevel level(this);
  ZO3DAnimNetworkNode* child = level ? GetInputNode(0) : nullptr;
  return child ? child->GetAnimPosFraction() : 0.0f;
}

void ZO3DAnimNetworkNode::SetBoneWeights(const ZUArray<float>& inWeights)
{
  ZCAnimNetworkLevel level(this);
  if (level)
    ForwardSetBoneWeights(inWeights);
}

void ZO3DAnimNetworkNode::Update(float inWeight)
{
  ZCAnimNetworkLevel level(this);
  if (level)
    ForwardUpdate(inWeight);
}

void ZO3DAnimNetworkNode::SetSyncSource(ZO3DAnimNetworkNodeSyncSource* inSource)
{
  ZCAnimNetworkLevel level(this);
  if (level)
    ForwardSetSyncSource(inSource);
}

// A plain node has nothing to recompute and passes the report on. The level is taken in
// ReportSyncDurationUpward, which keeps a loop of outputs from recursing forever.
void ZO3DAnimNetworkNode::OnChildSyncDurationChanged(int32 inInputIndex, float inDuration)
{
  (void)inInputIndex;
  ReportSyncDurationUpward(inDuration);
}

// ---------------------------------------------------------------------------------------------
// Sync sources and players.

void ZO3DAnimNetworkNodeSyncSource::Advance()
{
  // A duration that is zero, negative or not yet set counts as one second, which keeps the
  // division valid.
  const float duration = mSyncDuration > 0.0f ? mSyncDuration : 1.0f;
  mAnimPosFraction += gFrameDeltaTime / duration;
  // The count covers this frame alone; synced players copy it, so a leftover value would repeat
  // root motion for a wrap already handled.
  mLoopCount = 0.0f;
  // A position that became infinite or NaN would stay so on later frames, so the cycle starts
  // over.
  if (!std::isfinite(mAnimPosFraction))
  {
    mAnimPosFraction = 0.0f;
    return;
  }
  if (mAnimPosFraction > 1.0f)
  {
    // Whole cycles at once; a fraction of exactly 1 stays.
    const float wraps = std::ceil(mAnimPosFraction) - 1.0f;
    // For example, 0.9 plus a step of 2.0 gives 2.9: ceil is 3, so 2 wraps are removed and 0.9
    // remains.
    mAnimPosFraction -= wraps;
    mLoopCount = wraps;
    // Rounding in the subtraction can leave the result just above 1; one more wrap brings it back
    // into range.
    if (mAnimPosFraction > 1.0f)
    {
      mAnimPosFraction -= 1.0f;
      mLoopCount += 1.0f;
    }
  }
}

// Looks the clip up by ID in the network's set. Without a network or a set the pointer keeps its
// value, and Update tries again while it is null.
void ZO3DAnimNetworkNodePlayer::Bind()
{
  ZO3DAnimNetwork* network = GetNetwork();
  if (network && network->m3DAnimSet)
    mAnimPtr = static_cast<ZC3DAnim*>(network->m3DAnimSet->FindAnimation(mAnimID));
}

// Takes a fraction of the clip, not seconds: 0.25 on a 2 second clip sets 0.5. Unbound players
// ignore the call.
void ZO3DAnimNetworkNodePlayer::SetAnimPos(float inFraction)
{
  if (mAnimPtr)
    mAnimPos = inFraction * mAnimPtr->mDuration;
}

// Seconds one cycle takes at this player's rate, whichever way it runs: a 2 second clip at rate -2
// takes 1 second. An unbound player answers 1 so that blends have a usable length.
float ZO3DAnimNetworkNodePlayer::GetSyncDuration()
{
  if (!mAnimPtr)
    return 1.0f;
  return std::fabs(mAnimPtr->mDuration / mAnimRate);
}

float ZO3DAnimNetworkNodePlayer::GetAnimPosFraction()
{
  if (!mAnimPtr || mAnimPtr->mDuration == 0.0f)
    return 0.0f;
  return mAnimPos / mAnimPtr->mDuration;
}

// Moves the position by the sync source if there is one, otherwise by the frame time, then stores
// the weight for Accumulate and fires the events passed on the way. No pose is sampled here.
void ZO3DAnimNetworkNodePlayer::Update(float inWeight)
{
  if (!mAnimPtr)
    Bind();
  if (!mAnimPtr)
    return;
  // Kept because FireAnimEvents needs both ends of the step, and the position is overwritten
  // below.
  const float oldPos = mAnimPos;
  const float length = mAnimPtr->mDuration;
  if (mSyncSourceNode)
  {
    const float fraction = mSyncSourceNode->mAnimPosFraction;
    // A source's fraction runs forward, so a player whose rate is not positive mirrors it:
    // fraction 0.25 of a 2 second clip gives position 1.5. Its wraps are negated to match, as each
    // one crosses the clip backwards.
    if (mAnimRate > 0.0f)
    {
      mAnimPos = fraction * length;
      mLoopCount = mSyncSourceNode->mLoopCount;
    }
    else
    {
      mAnimPos = (1.0f - fraction) * length;
      mLoopCount = -mSyncSourceNode->mLoopCount;
    }
  }
  else if (length <= 0.0f)
  {
    // Nothing to play through: the position stays at the start.
    mAnimPos = 0.0f;
  }
  else
  {
    float pos = oldPos + mAnimRate * gFrameDeltaTime;
    if (!std::isfinite(pos))
      pos = 0.0f;
    if (pos >= length || pos < 0.0f)
    {
      // Every wrap at once, however far the rate carried the position.
      float wraps = std::floor(pos / length);
      // With length 2, position 6.5 gives 3 wraps and 0.5; position -0.5 gives -1 wrap and 1.5.
      // The sign of the wraps thus tells the direction.
      pos -= wraps * length;
      // A tiny negative position plus the length can round to the length itself; this moves it to
      // the start and takes back the wrap, keeping the position below the length.
      if (pos >= length)
      {
        pos -= length;
        wraps += 1.0f;
      }
      if (pos < 0.0f)
        pos = 0.0f;
      // Added rather than assigned, so wraps are kept until Accumulate has turned them into root
      // motion.
      mLoopCount += wraps;
    }
    mAnimPos = pos;
  }
  // Evaluate cleared this weight before the walk, so a leaf that the walk does not reach adds
  // nothing to the pose.
  mFinalWeight = inWeight;
  ZO3DAnimNetwork* network = GetNetwork();
  if (network && network->mSkinnedMeshDonk)
    network->mSkinnedMeshDonk->FireAnimEvents(oldPos, mAnimPos, mAnimRate, mAnimPtr);
}

// Adds this player's samples, scaled by its weight, to the network's per-bone sums. Nothing is
// normalized here; Evaluate divides by the summed weight after the leaves have run. The root bone
// takes a separate path because its translation also drives root motion.
void ZO3DAnimNetworkNodePlayer::Accumulate()
{
  const float F = mFinalWeight;
  if (!mAnimPtr || F <= 0.0f)
    return;
  ZO3DAnimNetwork* network = GetNetwork();
  if (!network || !network->mTempTransforms)
    return;
  ZCBoneBlendAccumulator* accumulators = network->mTempTransforms;
  const int32 boneCount = network->mBoneCount;
  const bool hasWeights = !mPerBoneBlendWeights.IsEmpty();

  bool rootAccumulated = false;
  ZCVector3 rootTranslation(0.0f, 0.0f, 0.0f);
  for (const ZC3DAnimChannel& channel : mAnimPtr->mChannels)
  {
    const int32 bone = channel.mBoneIndex;
    // Channels of bones the mesh lacks were reported at binding; they drive nothing.
    if (bone < 0 || bone >= boneCount)
      continue;
    float g = 1.0f;
    if (hasWeights)
    {
      // Bones beyond the given weights get 0, while a missing array leaves g at 1 for each bone.
      g = bone < mPerBoneBlendWeights.GetLength() ? mPerBoneBlendWeights[bone] : 0.0f;
      if (g == 0.0f)
        continue;
    }
    ZCBoneBlendAccumulator& accumulator = accumulators[bone];
    if (bone != 0)
    {
      channel.AccumulateSample(mAnimPos, F * g, accumulator);
      continue;
    }
    // The root is sampled at full weight so its translation can feed root motion.
    ZCQuat rotation;
    ZCVector3 translation(0.0f, 0.0f, 0.0f);
    bool hasTranslation = false;
    if (!channel.GetSample(mAnimPos, rotation, translation, hasTranslation))
      continue;
    const float weight = F * g;
    // A quaternion and its negative are the same rotation. With per-bone weights present, a sample
    // pointing away from the sum is negated first, since adding it as it stands would cancel what
    // is already there.
    if (hasWeights && rotation.Dot(accumulator.mRotation) < 0.0f)
      rotation = -rotation;
    accumulator.mTranslation += translation * weight;
    accumulator.mRotation = accumulator.mRotation + rotation * weight;
    accumulator.mWeight += weight;
    rootAccumulated = true;
    rootTranslation = translation;
  }

  ZOSkinnedMeshDonk* donk = network->mSkinnedMeshDonk;
  if (rootAccumulated && donk && donk->mRootDeltaTransferType > 0)
  {
    // Root motion is the change in root translation since the last accumulated frame. A wrap makes
    // that change jump back, so the clip's cumulative translation is added per loop: going from 90
    // to 10 in a clip that covers 100 gives -80 + 100 = 20.
    ZCVector3 delta = rootTranslation - mLastFrameRootTranslation;
    mLastFrameRootTranslation = rootTranslation;
    if (mLoopCount != 0.0f)
    {
      delta += mAnimPtr->mRootDeltaTransferCumulativeTranslation * mLoopCount;
      mLoopCount = 0.0f;
    }
    // Several players may add to this in one frame, so each contributes its share by weight.
    donk->mRootDeltaTransferTranslation += delta * F;
  }

  const ZOSkinnedMesh* mesh = network->GetMesh();
  if (mShouldFillEmptyChannelsWithRefPos && mesh)
  {
    for (int16 empty : mAnimPtr->mEmptyChannels)
    {
      if (empty < 0 || empty >= boneCount || empty >= mesh->mBones.GetLength())
        continue;
      ZCBoneBlendAccumulator& accumulator = accumulators[empty];
      // Only rotation and weight are added. Accumulated translations are offsets from the
      // reference pose, and Evaluate adds the reference translation itself, so a zero offset is
      // the right contribution here.
      accumulator.mRotation = accumulator.mRotation + mesh->mBones[empty].mReferenceParentSpaceRotation * F;
      accumulator.mWeight += F;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Blends.

void ZO3DAnimNetworkNodeBlend::Bind()
{
  mNodes[0] = GetInputNode(0);
  mNodes[1] = GetInputNode(1);
  // The pair is kept whole or dropped whole, so a half-connected blend counts as having no
  // children.
  if (!mNodes[0] || !mNodes[1])
  {
    mNodes[0] = nullptr;
    mNodes[1] = nullptr;
  }
  // Setting the same alpha again measures the sync duration with the children just found.
  SetAlpha(mAlpha);
  mOldAlpha = mAlpha;
}

// Advances the shared cycle first, because synced players read its fraction during their own
// Update. Then the weight goes to the children, either split by alpha or, when masked, whole.
void ZO3DAnimNetworkNodeBlend::UpdateChildren(float inWeight, bool inMasked)
{
  if (!A() || !B())
    return;
  if (mShouldSyncChildren)
    Advance();
  if (inMasked)
  {
    // The split already sits in the per-bone weights, so both children receive the full weight.
    // The second child can be skipped at alpha 0, but the first still drives the unmarked bones
    // even at alpha 1.
    if (mAlpha > 0.0f)
      B()->Update(inWeight);
    A()->Update(inWeight);
    return;
  }
  // The shares add up to the incoming weight: alpha 0.25 and weight 0.8 give 0.2 and 0.6. A child
  // with no share is not updated, so it neither moves on nor fires events in that frame.
  if (mAlpha > 0.0f)
    B()->Update(mAlpha * inWeight);
  if (mAlpha < 1.0f)
    A()->Update((1.0f - mAlpha) * inWeight);
}

// The transition moves first so that the children are weighted with this frame's alpha.
void ZO3DAnimNetworkNodeBlend::Update(float inWeight)
{
  ZCAnimNetworkLevel level(this);
  if (!level)
    return;
  if (mTransitionTime > 0.0f)
    UpdateTransition();
  UpdateChildren(inWeight, false);
}

// A source handed down from above wins; a syncing blend offers itself only when there is none.
// Nested syncing blends therefore follow the outermost one.
void ZO3DAnimNetworkNodeBlend::SetSyncSource(ZO3DAnimNetworkNodeSyncSource* inSource)
{
  ZCAnimNetworkLevel level(this);
  if (!level)
    return;
  if (mShouldSyncChildren && !inSource)
    inSource = this;
  ForwardSetSyncSource(inSource);
}

// A syncing blend mixes its children's durations, so it recomputes its own through SetAlpha, and
// parents hear of it only if the result changed. A blend that does not sync passes the child's
// report through.
void ZO3DAnimNetworkNodeBlend::OnChildSyncDurationChanged(int32 inInputIndex, float inDuration)
{
  if (!mShouldSyncChildren)
  {
    ZO3DAnimNetworkNode::OnChildSyncDurationChanged(inInputIndex, inDuration);
    return;
  }
  ZCAnimNetworkLevel level(this);
  if (level)
    SetAlpha(mAlpha);
}

// While syncing, the cycle length follows the mix: children of 1 and 2 seconds at alpha 0.25 share
// a cycle of 1.25 seconds. At exactly 0 or 1 only the child in use is asked. Alpha itself is
// stored even if no children are bound.
void ZO3DAnimNetworkNodeBlend::SetAlpha(float inAlpha)
{
  if (A() && B() && mShouldSyncChildren)
  {
    float duration;
    if (inAlpha == 0.0f)
      duration = A()->GetSyncDuration();
    else if (inAlpha == 1.0f)
      duration = B()->GetSyncDuration();
    else
    {
      const float a = A()->GetSyncDuration();
      const float b = B()->GetSyncDuration();
      duration = a + (b - a) * inAlpha;
    }
    SetSyncDuration(duration);
    if (mSyncDuration == 0.0f)
      mSyncDuration = 1.0f;
  }
  mAlpha = inAlpha;
}

// An unchanged duration is not reported, which keeps quiet frames from walking up the graph.
void ZO3DAnimNetworkNodeBlend::SetSyncDuration(float inDuration)
{
  if (inDuration == mSyncDuration)
    return;
  // Stored before reporting, since parents may react during the call and would otherwise meet the
  // old value.
  mSyncDuration = inDuration;
  ReportSyncDurationUpward(inDuration);
}

// Records a move from the current alpha to the target; UpdateTransition does the moving on later
// updates. A call made while the blend is busy is dropped, not queued.
void ZO3DAnimNetworkNodeBlend::BeginTransition(float inDestAlpha, float inDuration, float inDelayUntilReturn,
                                               float inReturnDuration, int32 inIsInterruptable)
{
  if (IsBusy())
    return;
  mPreTransitionAlpha = mAlpha;
  mIsTransitionInterruptable = inIsInterruptable;
  mTargetAlpha = inDestAlpha;
  mTransitionDuration = inDuration;
  mDelayUntilReturn = inDelayUntilReturn;
  // Without a return duration of its own, the way back takes as long as the way out.
  mReturnTransitionDuration = inReturnDuration > 0.0f ? inReturnDuration : inDuration;
  // Update treats a time above 0 as a running transition, so the start must be slightly positive;
  // 0 would leave it idle.
  mTransitionTime = 0.0001f;
}

// Runs through up to three phases on one timer: out, hold, return. Take alpha 0 to 1 in 0.2 s,
// delay 1 s, return in 0.4 s: at 0.1 s alpha is 0.5, from 0.2 to 1.2 s it is 1, at 1.3 s it is
// 0.75, and from 1.6 s it is 0 again.
void ZO3DAnimNetworkNodeBlend::UpdateTransition()
{
  mTransitionTime += gFrameDeltaTime;
  const float t = mTransitionTime;
  const float duration = mTransitionDuration;
  const float pre = mPreTransitionAlpha;
  const float target = mTargetAlpha;
  // A duration of 0 fails this test, so the division below is not reached and alpha goes straight
  // to the target.
  if (duration > t)
  {
    SetAlpha(pre + (t / duration) * (target - pre));
    return;
  }
  // No delay means no return: the target becomes the resting alpha and the timer stops.
  if (mDelayUntilReturn <= 0.0f)
  {
    if (mAlpha != target)
      SetAlpha(target);
    mTransitionTime = 0.0f;
    return;
  }
  const float r = t - (duration + mDelayUntilReturn);
  const float returnDuration = mReturnTransitionDuration;
  if (r <= 0.0f)
  {
    if (mAlpha != target)
      SetAlpha(target);
  }
  else if (r < returnDuration)
  {
    SetAlpha(target + (r / returnDuration) * (pre - target));
  }
  else
  {
    if (mAlpha != pre)
      SetAlpha(pre);
    mTransitionTime = 0.0f;
  }
}

// Sets alpha from the owner's desired horizontal speed before the ordinary blend update. With
// start 100 and end 300, a speed of 150 gives 0.25; speeds outside the range clamp to 0 or 1.
// Without an owner the last alpha stays.
void ZO3DAnimNetworkNodeBlendFromSpeed::Update(float inWeight)
{
  ZO3DAnimNetwork* network = GetNetwork();
  ZOSkinnedMeshDonk* donk = network ? network->mSkinnedMeshDonk : nullptr;
  if (donk && donk->mOwner)
  {
    ZCVector3 velocity = ZFGetDonkOwnerDesiredVelocity(donk->mOwner);
    velocity.mZ = 0.0f;
    const float speed = velocity.GetLength();
    const float range = mMaxSpeedToEndBlend - mMinSpeedToStartBlend;
    // An empty range switches at its speed instead of dividing by zero.
    float alpha = range != 0.0f ? (speed - mMinSpeedToStartBlend) / range
                                : (speed >= mMinSpeedToStartBlend ? 1.0f : 0.0f);
    alpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
    // SetAlpha may query the children and report durations upward, so it is called only on a real
    // change.
    if (alpha != mAlpha)
      SetAlpha(alpha);
  }
  ZO3DAnimNetworkNodeBlend::Update(inWeight);
}

// Needs all four directions or uses none. The pair chosen here is just a starting value; Update
// picks the two that fit the movement.
void ZO3DAnimNetworkNodeBlendFromDirection::Bind()
{
  mLeftNode = GetInputNode(0);
  mForeNode = GetInputNode(1);
  mRightNode = GetInputNode(2);
  mBackNode = GetInputNode(3);
  if (!mLeftNode || !mForeNode || !mRightNode || !mBackNode)
  {
    mLeftNode = nullptr;
    mForeNode = nullptr;
    mRightNode = nullptr;
    mBackNode = nullptr;
  }
  mNodes[0] = mLeftNode;
  mNodes[1] = mForeNode;
}

// Blends one of fore and back with one of left and right by the angle between desired velocity and
// facing. Standing still keeps the last pair and alpha, since a zero vector has no direction to
// normalize.
void ZO3DAnimNetworkNodeBlendFromDirection::Update(float inWeight)
{
  ZO3DAnimNetwork* network = GetNetwork();
  ZOSkinnedMeshDonk* donk = network ? network->mSkinnedMeshDonk : nullptr;
  if (donk && donk->mOwner)
  {
    const ZCVector3 velocity = ZFGetDonkOwnerDesiredVelocity(donk->mOwner);
    if (velocity.mX != 0.0f || velocity.mY != 0.0f)
    {
      ZCVector3 d(velocity.mX, velocity.mY, 0.0f);
      d.Normalize();
      const ZCVector3 f = donk->mObjectToWorld.TransformDirection(ZCVector3(1.0f, 0.0f, 0.0f)).GetNormalized();
      // The sideways part of the movement, measured against the facing turned a quarter in the
      // ground plane. Facing (1, 0) and moving (0.6, -0.8) gives s = 0.8 and c = 0.6, which
      // selects fore and left.
      const float s = d.Dot(ZCVector3(f.mY, -f.mX, 0.0f));
      const float c = d.Dot(f);
      mNodes[0] = c > 0.0f ? mForeNode : mBackNode;
      mNodes[1] = s > 0.0f ? mLeftNode : mRightNode;
      // For unit vectors in the plane s squared and c squared add up to 1, so squaring gives
      // shares that need no scaling: 0.64 for the side and 0.36 for fore in that example.
      const float alpha = s * s;
      if (alpha != mAlpha)
        SetAlpha(alpha);
    }
  }
  ZO3DAnimNetworkNodeBlend::Update(inWeight);
}

// Repeats the plain blend's steps instead of calling it, because the children must be updated in
// masked mode.
void ZO3DAnimNetworkNodeBlendMasked::Update(float inWeight)
{
  ZCAnimNetworkLevel level(this);
  if (!level)
    return;
  if (mTransitionTime > 0.0f)
    UpdateTransition();
  UpdateChildren(inWeight, true);
}

// Alpha is baked into the per-bone weights, so each change has to send new ones down the graph.
// The base call comes first because the weights are computed from the stored alpha.
void ZO3DAnimNetworkNodeBlendMasked::SetAlpha(float inAlpha)
{
  ZO3DAnimNetworkNodeBlend::SetAlpha(inAlpha);
  SetBoneWeights(mParentGivenBoneWeights);
}

void ZO3DAnimNetworkNodeBlendMasked::SetBoneWeights(const ZUArray<float>& inWeights)
{
  ZCAnimNetworkLevel level(this);
  if (!level)
    return;
  // SetAlpha passes the stored array itself, and the test avoids assigning it to itself. The
  // parent's weights are kept unmodified so that later alpha changes start from them again.
  if (&inWeights != &mParentGivenBoneWeights)
    mParentGivenBoneWeights = inWeights;
  ZO3DAnimNetworkNode* a = GetInputNode(0);
  ZO3DAnimNetworkNode* b = GetInputNode(1);
  if (!a || !b)
    return;
  ZO3DAnimNetwork* network = GetNetwork();
  const ZOSkinnedMesh* mesh = network ? network->GetMesh() : nullptr;
  ZUArray<float> weights;
  StartWeights(mParentGivenBoneWeights, mesh ? mesh->mBones.GetLength() : 0, weights);
  ZUArray<float> mask;
  ComputeBoneMask(mesh, mBoneIDs, mBoneMaskType, mask);
  ZUArray<float> weightsA;
  ZUArray<float> weightsB;
  for (int32 i = 0; i < weights.GetLength(); ++i)
  {
    const float m = MaskAt(mask, i);
    // At alpha 0.25 and parent weight 1, a marked bone gets 0.75 and 0.25, an unmarked one 1 and
    // 0. Both cases add up to the parent's weight.
    weightsA.Append(m == 0.0f ? weights[i] : (1.0f - mAlpha) * weights[i]);
    weightsB.Append(mAlpha * weights[i] * m);
  }
  a->SetBoneWeights(weightsA);
  b->SetBoneWeights(weightsB);
}

// Multiplies the parent's weights by the mask and hands the result to the inputs, so nested masks
// intersect. Bones outside the mask end at 0 and are skipped by the players below.
void ZO3DAnimNetworkNodeBoneMask::SetBoneWeights(const ZUArray<float>& inWeights)
{
  ZCAnimNetworkLevel level(this);
  if (!level)
    return;
  if (&inWeights != &mParentGivenBoneWeights)
    mParentGivenBoneWeights = inWeights;
  ZO3DAnimNetwork* network = GetNetwork();
  const ZOSkinnedMesh* mesh = network ? network->GetMesh() : nullptr;
  ZUArray<float> weights;
  StartWeights(mParentGivenBoneWeights, mesh ? mesh->mBones.GetLength() : 0, weights);
  ZUArray<float> mask;
  ComputeBoneMask(mesh, mBoneIDs, mBoneMaskType, mask);
  for (int32 i = 0; i < weights.GetLength(); ++i)
    weights[i] *= MaskAt(mask, i);
  ForwardSetBoneWeights(weights);
}

// ---------------------------------------------------------------------------------------------
// The network.

ZO3DAnimNetwork::~ZO3DAnimNetwork()
{
  ZFFree(mTempTransforms);
  mTempTransforms = nullptr;
}

void ZO3DAnimNetwork::Delete()
{
  // The pointer is cleared after freeing because the destructor frees it as well.
  ZFFree(mTempTransforms);
  mTempTransforms = nullptr;
  mTempSpaceSize = 0;
  ZOObject::Delete();
}

ZOSkinnedMesh* ZO3DAnimNetwork::GetMesh() const
{
  return mSkinnedMeshDonk ? mSkinnedMeshDonk->mSkinnedMesh : nullptr;
}

int32 ZO3DAnimNetwork::GetMeshBoneCount() const
{
  const ZOSkinnedMesh* mesh = GetMesh();
  return mesh ? mesh->mBones.GetLength() : 0;
}

void ZO3DAnimNetwork::ReportCycle()
{
  // The network last reported: a looping graph hits the limit every frame, and the log must
  // not grow with it.
  static const ZO3DAnimNetwork* sReported = nullptr;
  if (sReported == this)
    return;
  sReported = this;
  ZFPrintf(gTextWriter,
           u"Warning: animation network %ls links its nodes in a loop or too many ways; walks stop at %d levels",
           GetFullPath().GetCString(), kMaxAnimNetworkDepth);
}

// May be called again for another donk: the leaf list is rebuilt and the storage follows the new
// bone count. The donk is set before the nodes are bound, because they reach the mesh through it.
void ZO3DAnimNetwork::Bind(ZOSkinnedMeshDonk* inDonk)
{
  mSkinnedMeshDonk = inDonk;
  mLeafNodes.Clear();
  for (ZO3DAnimNetworkNode* node : mAllNodes)
  {
    if (!node || !node->IsOfClass(ZO3DAnimNetworkNode::sClass))
      continue;
    node->Bind();
    // Evaluate casts the entries of this list without checking, so only real leaves may enter it.
    if (node->IsOfClass(ZO3DAnimNetworkNodeLeaf::sClass))
      mLeafNodes.Append(node);
  }
  mBoneCount = GetMeshBoneCount();

  // A set made for a bigger skeleton is reported once; its extra channels are skipped when
  // sampling instead of stopping the program.
  if (m3DAnimSet)
  {
    bool reported = false;
    for (int32 a = 0; a < m3DAnimSet->mAnimations.GetLength() && !reported; ++a)
    {
      for (const ZC3DAnimChannel& channel : m3DAnimSet->mAnimations[a].mChannels)
      {
        if (channel.mBoneIndex >= mBoneCount)
        {
          const ZUString text = ZUString::Format(
              u"Holy cow, you have an anim set with over %d bones on a mesh with %d bones and that doesn't "
                      u"jive.  If I weren't trying to ship voxaran now, this wouldn't cause a crash",
              channel.mBoneIndex, mBoneCount);
          ZFPrintf(gTextWriter, u"%ls", text.GetCString());
          ZFShowMessageBox(text.GetCString(), u"Zarnith Message!", 0);
          reported = true;
          break;
        }
      }
    }
  }

  const int32 size = mBoneCount * int32(sizeof(ZCBoneBlendAccumulator));
  // A copied network keeps the size but never the storage.
  if (size != mTempSpaceSize || (size > 0 && !mTempTransforms))
  {
    mTempSpaceSize = size;
    ZFFree(mTempTransforms);
    mTempTransforms = size > 0 ? static_cast<ZCBoneBlendAccumulator*>(ZFAlloc(size, 8)) : nullptr;
    if (mTempTransforms)
      ZFMemZero(mTempTransforms, size_t(size));
  }

  if (mMainNode && mMainNode->IsOfClass(ZO3DAnimNetworkNode::sClass))
  {
    const ZUArray<float> none;
    // Runs after the node loop so that the walk meets bound nodes. The empty array means full
    // weight on each bone, and the null source lets the topmost syncing blend on each path become
    // the source.
    mMainNode->SetBoneWeights(none);
    mMainNode->SetSyncSource(nullptr);
  }
}

// The order matters: clear leaf weights, walk the graph, clear the sums, accumulate, then pose.
// Leaves are updated and accumulated in separate passes, so a blend can settle its alpha before
// anything is sampled.
void ZO3DAnimNetwork::Evaluate()
{
  // Blends skip children without a share, and such leaves would otherwise still hold the weight of
  // an earlier frame.
  for (ZO3DAnimNetworkNode* leaf : mLeafNodes)
    static_cast<ZO3DAnimNetworkNodeLeaf*>(leaf)->mFinalWeight = 0.0f;
  if (mMainNode)
  {
    if (ZO3DAnimNetworkNode* root = mMainNode->GetInputNode(0))
      root->Update(1.0f);
  }
  if (mTempTransforms && mTempSpaceSize > 0)
    ZFMemZero(mTempTransforms, size_t(mTempSpaceSize));
  for (ZO3DAnimNetworkNode* leaf : mLeafNodes)
    static_cast<ZO3DAnimNetworkNodeLeaf*>(leaf)->Accumulate();

  ZOSkinnedMeshDonk* donk = mSkinnedMeshDonk;
  const ZOSkinnedMesh* mesh = GetMesh();
  if (!donk || !mesh || !mTempTransforms)
    return;
  // The mesh may have lost bones since binding: only bones both still hold are posed.
  const int32 boneCount = mBoneCount < mesh->mBones.GetLength() ? mBoneCount : mesh->mBones.GetLength();
  if (donk->mParentSpaceBoneTransforms.GetLength() < boneCount)
  {
    const int32 old = donk->mParentSpaceBoneTransforms.GetLength();
    donk->mParentSpaceBoneTransforms.InsertZeroed(old, boneCount - old);
  }
  for (int32 i = 0; i < boneCount; ++i)
  {
    const ZCBoneBlendAccumulator& accumulator = mTempTransforms[i];
    const ZCBone& bone = mesh->mBones[i];
    ZCMatrix& out = donk->mParentSpaceBoneTransforms[i];
    if (accumulator.mWeight > 0.0f)
    {
      ZCQuat rotation = accumulator.mRotation;
      // Samples that cancelled out leave no direction: the reference rotation stands.
      if (rotation.Dot(rotation) == 0.0f)
        rotation = bone.mReferenceParentSpaceRotation;
      rotation.Normalize();
      // Translation is a weighted mean: 4 at weight 0.5 and 10 at 0.25 sum to 4.5, and dividing by
      // 0.75 gives 6. Rotation needs no division, since Normalize removes the scale. Weights below
      // 1 therefore still give a full pose, not one pulled towards the reference.
      out.SetFromQuatAndTranslation(rotation, accumulator.mTranslation * (1.0f / accumulator.mWeight) +
                                                  bone.mReferenceParentSpaceTranslation);
    }
    else
    {
      // No leaf touched this bone, so it takes the reference pose instead of keeping last frame's
      // transform.
      out = bone.mReferenceParentSpaceTransform;
    }
  }
}

// Copies the network with its nodes, then redirects node lists, transitions and pin links from
// originals to copies. The result is unbound and needs its own Bind before Evaluate can pose
// anything; null is returned if the network cannot be instantiated.
ZO3DAnimNetwork* ZO3DAnimNetwork::MakePrivateCopy(ZOObject* inContainer)
{
  ZUInstancingMap map(this, 0, 0);
  ZO3DAnimNetwork* copy = DynamicCast<ZO3DAnimNetwork>(Instantiate(&map, inContainer, ZUID()));
  if (!copy)
    return nullptr;
  copy->mSkinnedMeshDonk = nullptr;
  copy->mLeafNodes.Clear();
  // With size and storage empty, the next Bind allocates separate accumulators, so two networks do
  // not share or free one block.
  copy->mTempSpaceSize = 0;
  copy->mTempTransforms = nullptr;

  // Every node of this network is copied into the copy once; a reference to anything else stays.
  auto copyOf = [&](ZOObject* inNode) -> ZOObject* {
    if (!inNode)
      return nullptr;
    ZOObject* made = nullptr;
    // The map is asked first, so a node reached through the list, a transition and several links
    // resolves to the same copy.
    if (map.Get(inNode, made))
      return made;
    if (!inNode->IsOfClass(ZO3DAnimNetworkNode::sClass) || !inNode->IsInContainerTree(this))
      return inNode;
    made = inNode->Instantiate(&map, copy, ZUID());
    return made ? made : inNode;
  };
  for (int32 i = 0; i < copy->mAllNodes.GetLength(); ++i)
    copy->mAllNodes[i] = static_cast<ZO3DAnimNetworkNode*>(copyOf(mAllNodes[i]));
  copy->mMainNode = static_cast<ZO3DAnimNetworkNodeMain*>(copyOf(mMainNode));
  for (int32 i = 0; i < copy->mTransitions.GetLength(); ++i)
    copy->mTransitions[i].mTargetNode = static_cast<ZO3DAnimNetworkNodeBlend*>(copyOf(mTransitions[i].mTargetNode));
  // Links last, once every node has its copy: a node copied early still points at originals.
  ZUArray<ZO3DAnimNetworkNode*> nodes = copy->mAllNodes;
  // The main node may be missing from the list. Working on a separate array adds it here without
  // changing the copy's own node list.
  nodes.AddUnique(copy->mMainNode);
  for (ZO3DAnimNetworkNode* node : nodes)
  {
    // A node that could not be copied is still the original, and its links must stay as they are.
    if (!node || !node->IsInContainerTree(copy))
      continue;
    for (ZUArray<ZCEditNetworkNodeIO>* pins : {&node->mInputs, &node->mOutputs})
      for (ZCEditNetworkNodeIO& pin : *pins)
        for (ZCEditNetworkNodeIOConnection& link : pin.mConnections)
          link.mConnectedToNode = static_cast<ZOEditNetworkNode*>(copyOf(link.mConnectedToNode));
  }
  return copy;
}

// Starts the first transition with this ID on its target blend. An unknown ID does nothing, and a
// busy target drops the request along with its input resets.
void ZO3DAnimNetwork::StartTransition(const ZUID& inID, float inTimeLeft)
{
  for (const ZCAnimTransition& transition : mTransitions)
  {
    if (!(transition.mID == inID))
      continue;
    ZO3DAnimNetworkNodeBlend* target = transition.mTargetNode;
    if (!target || target->IsBusy())
      return;
    float duration = transition.mTransitionDuration;
    // Shortens the blend to fit the time left: 0.5 s with 0.2 s remaining becomes 0.2 s.
    if (transition.mClipTransitionToEndOfAnim && inTimeLeft < duration)
      duration = inTimeLeft;
    target->BeginTransition(transition.mDestAlpha, duration, transition.mDelayUntilReturn,
                            transition.mReturnTransitionDuration, transition.mIsInterruptable);
    for (int32 input = 0; input < 2; ++input)
    {
      if (!transition.mResetInputOnTransition[input])
        continue;
      // Rewinding goes through SetAnimPos, so an input that is itself a blend passes the new
      // position on to the players below it.
      if (ZO3DAnimNetworkNode* node = target->GetInputNode(input))
        node->SetAnimPos(0.0f);
    }
    return;
  }
}
