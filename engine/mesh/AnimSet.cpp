/*
 * Samples keyframed bone channels and manages the sets that own the animations. GetSample turns a
 * time into two sample indices and a fraction; Sample makes a matrix of the result, while
 * AccumulateSample adds it, weighted, to a bone's running blend. Sets store their animations by
 * value and donks keep raw pointers to them, so a removal goes through OnMemberVarChanged, which
 * clears the playback state of the donks using that set. RebindUsers is the separate step for
 * animation networks.
 */
#include "engine/mesh/AnimSet.h"

#include "engine/mesh/AnimNetwork.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/WideText.h"
#include "foundation/object/ObjectIterators.h"

ZREFL_DEFINE_RECORD(ZCAnimEvent, ZCANIMEVENT_MEMBERS)
ZREFL_DEFINE_RECORD(ZCAnimEventTrack, ZCANIMEVENTTRACK_MEMBERS)
ZREFL_DEFINE_RECORD(ZCBaseAnim, ZCBASEANIM_MEMBERS)
ZREFL_DEFINE_RECORD(ZC3DAnimChannel, ZC3DANIMCHANNEL_MEMBERS)
ZREFL_DEFINE_RECORD(ZC3DAnim, ZC3DANIM_MEMBERS)
ZREFL_DEFINE_RECORD(ZCBlendShapeAnimChannel, ZCBLENDSHAPEANIMCHANNEL_MEMBERS)
ZREFL_DEFINE_RECORD(ZCBlendShapeAnim, ZCBLENDSHAPEANIM_MEMBERS)
ZREFL_DEFINE_CLASS(ZOBaseAnimSet, ZOBASEANIMSET_MEMBERS)
ZREFL_DEFINE_CLASS(ZO3DAnimSet, ZO3DANIMSET_MEMBERS)
ZREFL_DEFINE_CLASS(ZOBlendShapeAnimSet, ZOBLENDSHAPEANIMSET_MEMBERS)

// ---------------------------------------------------------------------------------------------
// Channels.

bool ZC3DAnimChannel::GetSample(float inTime, ZCQuat& outRotation, ZCVector3& outTranslation,
                                bool& outHasTranslation) const
{
  outHasTranslation = false;
  const int32 n = mBoneRotationSamples.GetLength();
  if (n <= 0)
    return false;
  const float period = mSecondsPerSample;
  // These defaults hold the last sample once the time reaches it: f stays 0, so j = 0 is just a
  // valid index and not a blend back to the start.
  int32 i = n - 1;
  int32 j = 0;
  float f = 0.0f;
  // A non-positive period cannot place the time: the first sample stands.
  const int32 k = period > 0.0f ? ZFFloatToInt(inTime / period) : 0;
  if (period <= 0.0f)
  {
    i = 0;
  }
  else if (k >= 0 && k < n - 1)
  {
    i = k;
    j = k + 1;
    // With a period of 0.5 and at least three samples, time 0.75 gives k = 1 and f = (0.75 - 0.5)
    // / 0.5 = 0.5, halfway between samples 1 and 2.
    f = (inTime - float(k) * period) / period;
  }
  else if (k < 0)
  {
    // Before the start (or a time too large for an integer): the first sample.
    i = (inTime < 0.0f) ? 0 : n - 1;
  }
  ZFLerpQuat(outRotation, f, mBoneRotationSamples[i], mBoneRotationSamples[j]);
  const int32 translationCount = mBoneTranslationSamples.GetLength();
  // Translations may be fewer than rotations. Unless both indices fit, outTranslation stays
  // unwritten, so callers must check outHasTranslation first.
  if (j < translationCount && i < translationCount)
  {
    const ZCVector3& a = mBoneTranslationSamples[i];
    outTranslation = a + (mBoneTranslationSamples[j] - a) * f;
    outHasTranslation = true;
  }
  return true;
}

void ZC3DAnimChannel::Sample(float inTime, ZCMatrix& outMatrix) const
{
  ZCQuat rotation;
  ZCVector3 translation(0.0f, 0.0f, 0.0f);
  bool hasTranslation = false;
  if (!GetSample(inTime, rotation, translation, hasTranslation))
  {
    outMatrix.SetIdentity();
    return;
  }
  outMatrix.SetFromQuatAndTranslation(rotation, hasTranslation ? translation : ZCVector3(0.0f, 0.0f, 0.0f));
}

// The sums are left unnormalised, and mWeight records the total weight for whoever resolves them.
// A channel without rotation samples leaves the accumulator untouched, adding no weight.
void ZC3DAnimChannel::AccumulateSample(float inTime, float inWeight, ZCBoneBlendAccumulator& ioAccumulator) const
{
  ZCQuat rotation;
  ZCVector3 translation;
  bool hasTranslation = false;
  if (!GetSample(inTime, rotation, translation, hasTranslation))
    return;
  const ZCQuat weighted = rotation * inWeight;
  // q and -q are the same rotation, so the sample is flipped into the hemisphere of the sum.
  // Otherwise a sum of (0, 0, 0, 0.5) and a sample of (0, 0, 0, -0.5) would cancel to zero instead
  // of reaching length 1.
  if (ioAccumulator.mRotation.Dot(weighted) < 0.0f)
    ioAccumulator.mRotation = ioAccumulator.mRotation - weighted;
  else
    ioAccumulator.mRotation = ioAccumulator.mRotation + weighted;
  if (hasTranslation)
    ioAccumulator.mTranslation += translation * inWeight;
  ioAccumulator.mWeight += inWeight;
}

// Maps bone index to channel index; if two channels name one bone, the later wins. Entry 0 means
// either channel 0 or no channel: for three bones and channels on bones 2 and 0, a new map is 1,
// 0, 0, where bone 1 has no channel. Compare the channel's mBoneIndex to tell them apart.
void ZC3DAnim::BuildReverseChannelMap(int32 inBoneCount)
{
  if (mReverseChannelMap.GetLength() < inBoneCount)
  {
    const int32 old = mReverseChannelMap.GetLength();
    mReverseChannelMap.InsertZeroed(old, inBoneCount - old);
    for (int32 i = 0; i < old; ++i)
      mReverseChannelMap[i] = 0;
  }
  for (int32 c = 0; c < mChannels.GetLength(); ++c)
  {
    const int32 bone = mChannels[c].mBoneIndex;
    if (mReverseChannelMap.IsValidIndex(bone))
      mReverseChannelMap[bone] = c;
  }
}

// On a miss outIndex is not written. The result points into mChannels, so don't keep it across
// changes to that array.
ZCBlendShapeAnimChannel* ZCBlendShapeAnim::FindChannel(const ZUID& inBlendShapeID, int32* outIndex)
{
  for (int32 i = 0; i < mChannels.GetLength(); ++i)
  {
    if (mChannels[i].mBlendShapeID == inBlendShapeID)
    {
      if (outIndex)
        *outIndex = i;
      return &mChannels[i];
    }
  }
  return nullptr;
}

// An ID already present is left as it is, including its old blend shape index.
void ZCBlendShapeAnim::AddChannel(const ZUID& inBlendShapeID, int32 inBlendShapeIndex)
{
  if (FindChannel(inBlendShapeID))
    return;
  ZCBlendShapeAnimChannel channel;
  channel.mBlendShapeID = inBlendShapeID;
  channel.mBlendShapeIndex = inBlendShapeIndex;
  mChannels.Append(channel);
}

// ---------------------------------------------------------------------------------------------
// Sets.

ZCBaseAnim* ZOBaseAnimSet::FindAnimation(const ZUID& inID)
{
  const int32 count = GetAnimationCount();
  for (int32 i = 0; i < count; ++i)
  {
    ZCBaseAnim* anim = GetAnimation(i);
    if (anim && anim->mID == inID)
      return anim;
  }
  return nullptr;
}

// A miss returns 0, the same as a hit on the first animation; use FindAnimation, which returns
// null, when the difference matters.
int32 ZOBaseAnimSet::FindAnimationIndex(const ZUID& inID)
{
  const int32 count = GetAnimationCount();
  for (int32 i = 0; i < count; ++i)
  {
    ZCBaseAnim* anim = GetAnimation(i);
    if (anim && anim->mID == inID)
      return i;
  }
  return 0;
}

// Changing the array can move or destroy its elements, so the cached mAnimPtr is dropped together
// with the rate and position that belong to it.
void ZO3DAnimSet::OnMemberVarChanged(const ZChar* inPath)
{
  if (inPath && ZFStrCmp(inPath, u"mAnimations") == 0 && ZOSkinnedMeshDonk::sClass)
  {
    for (ZUObjectIterator<ZOSkinnedMeshDonk> it(ZOSkinnedMeshDonk::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
    {
      ZOSkinnedMeshDonk* donk = it.GetCurrent();
      if (donk->m3DAnimSet == this)
      {
        donk->mAnimPtr = nullptr;
        donk->mAnimRate = 0.0f;
        donk->mAnimPos = 0.0f;
      }
    }
  }
  ZOObject::OnMemberVarChanged(inPath);
}

// Binding again makes the players look up their animations by ID. Networks without a donk are
// passed over, since Bind needs one.
void ZO3DAnimSet::RebindUsers()
{
  if (!ZO3DAnimNetwork::sClass)
    return;
  for (ZUObjectIterator<ZO3DAnimNetwork> it(ZO3DAnimNetwork::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
  {
    ZO3DAnimNetwork* network = it.GetCurrent();
    if (network->m3DAnimSet == this && network->mSkinnedMeshDonk)
      network->Bind(network->mSkinnedMeshDonk);
  }
}

void ZO3DAnimSet::RemoveAnimation(ZCBaseAnim* inAnimation)
{
  for (int32 i = 0; i < mAnimations.GetLength(); ++i)
  {
    // Matches by address, not by ID, so a copy of an animation is not found and nothing changes.
    if (static_cast<ZCBaseAnim*>(&mAnimations[i]) == inAnimation)
    {
      mAnimations.RemoveAt(i);
      // Sent after the removal, so that no donk keeps a pointer into the changed array.
      OnMemberVarChanged(u"mAnimations");
      return;
    }
  }
}

// Resets only the blend shape playback fields; a skeletal animation on the same donk keeps
// running.
void ZOBlendShapeAnimSet::OnMemberVarChanged(const ZChar* inPath)
{
  if (inPath && ZFStrCmp(inPath, u"mAnimations") == 0 && ZOSkinnedMeshDonk::sClass)
  {
    for (ZUObjectIterator<ZOSkinnedMeshDonk> it(ZOSkinnedMeshDonk::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
    {
      ZOSkinnedMeshDonk* donk = it.GetCurrent();
      if (donk->mBlendShapeAnimSet == this)
      {
        donk->mBlendShapeAnimPtr = nullptr;
        donk->mBlendShapeAnimRate = 0.0f;
        donk->mBlendShapeAnimPos = 0.0f;
      }
    }
  }
  ZOObject::OnMemberVarChanged(inPath);
}

// As in the 3D set, the argument must point at an element of this set, and it no longer refers to
// that animation afterwards.
void ZOBlendShapeAnimSet::RemoveAnimation(ZCBaseAnim* inAnimation)
{
  for (int32 i = 0; i < mAnimations.GetLength(); ++i)
  {
    if (static_cast<ZCBaseAnim*>(&mAnimations[i]) == inAnimation)
    {
      mAnimations.RemoveAt(i);
      OnMemberVarChanged(u"mAnimations");
      return;
    }
  }
}
