// A 3D animation network as a container stores it: random nodes of every kind, links between any
// of them (cycles, self links, missing inputs), transitions aimed anywhere, and a set whose
// channels may name bones the mesh lacks; bound to a donk, then evaluated over random frames.
// Input: u8 bone count (up to 8), per bone an i8 parent; u8 animation count (up to 3), per
// animation a u8 duration / 8 and a u8 channel count (up to 4), per channel an i8 bone, u8
// rotation and translation counts (up to 3) and a u8 period / 8; u8 node count (up to 12), per
// node a u8 kind, a u8 animation, an i8 rate / 8, an i8 alpha / 64, a u8 flag byte and an i8
// bone for masks; u8 link count (up to 24), per link u8 parent, u8 pin and u8 child; u8
// transition count (up to 3), per transition u8 target, an i8 destination / 64 and three u8
// times / 8; then frames until the input ends: a u8 step / 32 and a u8 transition to start.
// Checked: binding sizes the accumulators to 32 bytes per bone and leaves one pose per bone;
// a player without a sync source stays within its animation.
#include "tests/fuzz/FuzzTarget.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "engine/mesh/SkinnedMeshDonk.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/fuzz/FuzzSkinnedTypes.h"

namespace fuzz_anim_network
{
// Installed as the message box responder at the start of a run and removed at its end; it answers
// 0 whatever the text, so no run waits on a dialog.
int QuietBox(const ZChar*, const ZChar*, uint32)
{
  return 0;
}

// The static flag makes every run after the first return at once. Keep parents ahead of children
// in the class list: each call passes the parent's sClass, as with Blend before the three blends
// derived from it.
void InitOnce()
{
  static bool sDone = false;
  if (sDone)
    return;
  sDone = true;
  ZTFuzzInitOnce();
  ZTInitReflectionOnce();
  ZTEnsureSkinnedMeshDonkTypes();
  ZTEnsureClassType<ZOBaseAnimSet>(u"ZOBaseAnimSet", ZOObject::sClass);
  ZTEnsureClassType<ZO3DAnimSet>(u"ZO3DAnimSet", ZOBaseAnimSet::sClass);
  ZTEnsureClassType<ZO3DAnimNetwork>(u"ZO3DAnimNetwork", ZOObject::sClass);
  ZTEnsureClassType<ZOEditNetworkNode>(u"ZOEditNetworkNode", ZOObject::sClass);
  ZTEnsureClassType<ZO3DAnimNetworkNode>(u"ZO3DAnimNetworkNode", ZOEditNetworkNode::sClass);
  ZTEnsureClassType<ZO3DAnimNetworkNodeMain>(u"ZO3DAnimNetworkNodeMain", ZO3DAnimNetworkNode::sClass);
  ZTEnsureClassType<ZO3DAnimNetworkNodeLeaf>(u"ZO3DAnimNetworkNodeLeaf", ZO3DAnimNetworkNode::sClass);
  ZTEnsureClassType<ZO3DAnimNetworkNodeSyncSource>(u"ZO3DAnimNetworkNodeSyncSource", ZO3DAnimNetworkNode::sClass);
  ZTEnsureClassType<ZO3DAnimNetworkNodePlayer>(u"ZO3DAnimNetworkNodePlayer", ZO3DAnimNetworkNodeLeaf::sClass);
  ZTEnsureClassType<ZO3DAnimNetworkNodeBlend>(u"ZO3DAnimNetworkNodeBlend", ZO3DAnimNetworkNodeSyncSource::sClass);
  ZTEnsureClassType<ZO3DAnimNetworkNodeBlendFromSpeed>(u"ZO3DAnimNetworkNodeBlendFromSpeed",
                                               ZO3DAnimNetworkNodeBlend::sClass);
  ZTEnsureClassType<ZO3DAnimNetworkNodeBlendFromDirection>(u"ZO3DAnimNetworkNodeBlendFromDirection",
                                                   ZO3DAnimNetworkNodeBlend::sClass);
  ZTEnsureClassType<ZO3DAnimNetworkNodeBlendMasked>(u"ZO3DAnimNetworkNodeBlendMasked", ZO3DAnimNetworkNodeBlend::sClass);
  ZTEnsureClassType<ZO3DAnimNetworkNodeBoneMask>(u"ZO3DAnimNetworkNodeBoneMask", ZO3DAnimNetworkNode::sClass);
}

// The bytes are zeroed before the constructor runs. mClass and mLocalContainer are set after it,
// so the constructor cannot overwrite them. The caller owns the result and must end it with
// Delete, as the tail of FuzzAnimNetwork does.
template <class T>
T* Construct(ZOObject* inContainer = nullptr)
{
  void* memory = ZFAlloc(int32(sizeof(T)), 8);
  std::memset(memory, 0, sizeof(T));
  T* object = new (memory) T();
  object->mClass = T::sClass;
  object->mLocalContainer = inContainer;
  return object;
}

// The kind byte is taken mod 10, so any byte gives a node: 27 gives 7, a bone mask, and 9 falls to
// the default, a node of the plain base class. Players hold two of the ten values and so come up
// more often.
ZO3DAnimNetworkNode* MakeNode(ZOObject* inNetwork, uint8_t inKind)
{
  switch (inKind % 10)
  {
    case 0:
      return Construct<ZO3DAnimNetworkNodeMain>(inNetwork);
    case 1:
    case 2:
      return Construct<ZO3DAnimNetworkNodePlayer>(inNetwork);
    case 3:
      return Construct<ZO3DAnimNetworkNodeBlend>(inNetwork);
    case 4:
      return Construct<ZO3DAnimNetworkNodeBlendFromSpeed>(inNetwork);
    case 5:
      return Construct<ZO3DAnimNetworkNodeBlendFromDirection>(inNetwork);
    case 6:
      return Construct<ZO3DAnimNetworkNodeBlendMasked>(inNetwork);
    case 7:
      return Construct<ZO3DAnimNetworkNodeBoneMask>(inNetwork);
    case 8:
      return Construct<ZO3DAnimNetworkNodeSyncSource>(inNetwork);
    default:
      return Construct<ZO3DAnimNetworkNode>(inNetwork);
  }
}

// Records one link at both ends, as an input connection on the parent and an output on the child.
// Inputs grow until the pin exists: pin 3 on a node without inputs appends four, and the lower
// three get no connection here. Repeated links are appended again, and a node linked to itself
// gets both entries.
void Link(ZO3DAnimNetworkNode* inParent, int32 inPin, ZO3DAnimNetworkNode* inChild)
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

// One pool of names for animations, players and transitions. A player may thus ask for an
// animation the set lacks: with one animation stored, FuzzAnimC is not found there.
const ZChar* const kAnimNames[3] = {u"FuzzAnimA", u"FuzzAnimB", u"FuzzAnimC"};

int FuzzAnimNetwork(const uint8_t* inData, size_t inSize)
{
  InitOnce();
  ZFSetMessageBoxResponder(QuietBox);
  // The frame loop overwrites this global, so its value is kept here and put back at the end;
  // otherwise one input's last step would leak into the next run.
  const float savedStep = gFrameDeltaTime;
  ZTFuzzInput input(inData, inSize);

  ZOSkinnedMesh* mesh = Construct<ZOSkinnedMesh>();
  const int32 bones = input.Byte() % 9;
  for (int32 b = 0; b < bones; ++b)
  {
    ZCBone bone{};
    ZCMatrix identity;
    identity.SetIdentity();
    // The parent is any value from -128 to 127, so a bone can name itself, a later bone or one
    // outside the mesh.
    bone.SetFromParent(ZUID(), input.Take<int8_t>(), identity, identity);
    bone.mReferenceParentSpaceRotation = ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
    bone.mReferenceParentSpaceTranslation = ZCVector3(0.0f, 0.0f, 0.0f);
    // All bones after the first share one name, so a lookup by name meets duplicates.
    if (b > 0)
      bone.mID = ZUID(u"FuzzBone");
    mesh->mBones.Append(bone);
  }
  ZO3DAnimSet* set = Construct<ZO3DAnimSet>();
  const int32 anims = input.Byte() % 4;
  for (int32 a = 0; a < anims; ++a)
  {
    ZC3DAnim anim{};
    anim.mID = ZUID(kAnimNames[a]);
    // Ranges from 0 to 31.875, so an animation of zero length is possible.
    anim.mDuration = float(input.Byte()) / 8.0f;
    anim.mEmptyChannels.Append(int16(a));
    anim.mRootDeltaTransferCumulativeTranslation = ZCVector3(1.0f, 0.0f, 0.0f);
    const int32 channels = input.Byte() % 5;
    for (int32 c = 0; c < channels; ++c)
    {
      ZC3DAnimChannel channel{};
      channel.mBoneIndex = input.Take<int8_t>();
      const int32 rotations = input.Byte() % 4;
      const int32 translations = input.Byte() % 4;
      // Both quaternions have unit length, but their dot product is -0.8, so interpolating between
      // neighbours meets the opposite-sign case.
      for (int32 r = 0; r < rotations; ++r)
        channel.mBoneRotationSamples.Append(r % 2 ? ZCQuat(0.0f, 0.0f, 0.6f, 0.8f) : ZCQuat(0.0f, 0.0f, 0.0f, -1.0f));
      for (int32 t = 0; t < translations; ++t)
        channel.mBoneTranslationSamples.Append(ZCVector3(float(t), 1.0f, 0.0f));
      channel.mSecondsPerSample = float(input.Byte()) / 8.0f;
      anim.mChannels.Append(channel);
    }
    set->mAnimations.Append(anim);
  }

  ZO3DAnimNetwork* network = Construct<ZO3DAnimNetwork>();
  network->m3DAnimSet = set;
  std::vector<ZO3DAnimNetworkNode*> nodes;
  const int32 nodeCount = input.Byte() % 13;
  for (int32 n = 0; n < nodeCount; ++n)
  {
    // All six bytes are read for each node, whatever its kind, so changing a kind byte does not
    // shift the meaning of the bytes after it.
    ZO3DAnimNetworkNode* node = MakeNode(network, input.Byte());
    const uint8_t anim = input.Byte();
    const float rate = float(input.Take<int8_t>()) / 8.0f;
    const float alpha = float(input.Take<int8_t>()) / 64.0f;
    const uint8_t flags = input.Byte();
    const int8_t maskBone = input.Take<int8_t>();
    if (node->IsOfClass(ZO3DAnimNetworkNodePlayer::sClass))
    {
      auto* player = static_cast<ZO3DAnimNetworkNodePlayer*>(node);
      player->mAnimID = ZUID(kAnimNames[anim % 3]);
      player->mAnimRate = rate;
      player->mShouldFillEmptyChannelsWithRefPos = flags & 1;
    }
    // These tests are separate rather than chained because the classes nest: a speed blend passes
    // this one and the next, and gets its alpha as well as its speeds.
    if (node->IsOfClass(ZO3DAnimNetworkNodeBlend::sClass))
    {
      auto* blend = static_cast<ZO3DAnimNetworkNodeBlend*>(node);
      blend->mAlpha = alpha;
      blend->mShouldSyncChildren = flags & 1;
    }
    if (node->IsOfClass(ZO3DAnimNetworkNodeBlendFromSpeed::sClass))
    {
      auto* speed = static_cast<ZO3DAnimNetworkNodeBlendFromSpeed*>(node);
      // Both bounds get the same value, so the speed range has zero width, and a negative rate
      // makes both negative.
      speed->mMinSpeedToStartBlend = rate;
      speed->mMaxSpeedToEndBlend = rate;
    }
    if (node->IsOfClass(ZO3DAnimNetworkNodeBlendMasked::sClass))
    {
      auto* masked = static_cast<ZO3DAnimNetworkNodeBlendMasked*>(node);
      // Only the sign of the bone byte counts: negative gives the null ID, anything else the name
      // shared by the bones after the first.
      masked->mBoneIDs.Append(maskBone < 0 ? ZUID() : ZUID(u"FuzzBone"));
      // Bit 0 already drives mShouldSyncChildren, so the type comes from bits 1 and 2: flags 5
      // turns syncing on and gives type 2.
      masked->mBoneMaskType = (flags >> 1) % 4;
    }
    if (node->IsOfClass(ZO3DAnimNetworkNodeBoneMask::sClass))
    {
      auto* mask = static_cast<ZO3DAnimNetworkNodeBoneMask*>(node);
      mask->mBoneIDs.Append(maskBone < 0 ? ZUID() : ZUID(u"FuzzBone"));
      mask->mBoneMaskType = (flags >> 1) % 4;
    }
    // The first main node drawn is kept; later ones stay in the network as plain members. Without
    // any, mMainNode remains null.
    if (!network->mMainNode && node->IsOfClass(ZO3DAnimNetworkNodeMain::sClass))
      network->mMainNode = static_cast<ZO3DAnimNetworkNodeMain*>(node);
    nodes.push_back(node);
    network->mAllNodes.Append(node);
  }
  const int32 links = input.Byte() % 25;
  // The test for an empty list also guards the modulo below against a division by zero.
  for (int32 l = 0; l < links && !nodes.empty(); ++l)
  {
    ZO3DAnimNetworkNode* parent = nodes[input.Byte() % nodes.size()];
    const int32 pin = input.Byte() % 4;
    ZO3DAnimNetworkNode* child = nodes[input.Byte() % nodes.size()];
    Link(parent, pin, child);
  }
  const int32 transitions = input.Byte() % 4;
  for (int32 t = 0; t < transitions; ++t)
  {
    ZCAnimTransition transition{};
    transition.mID = ZUID(kAnimNames[t]);
    const uint8_t target = input.Byte();
    ZO3DAnimNetworkNode* node = nodes.empty() ? nullptr : nodes[target % nodes.size()];
    // A target of another class leaves mTargetNode null, so the transition aims at nothing.
    if (node && node->IsOfClass(ZO3DAnimNetworkNodeBlend::sClass))
      transition.mTargetNode = static_cast<ZO3DAnimNetworkNodeBlend*>(node);
    transition.mDestAlpha = float(input.Take<int8_t>()) / 64.0f;
    transition.mTransitionDuration = float(input.Byte()) / 8.0f;
    transition.mDelayUntilReturn = float(input.Byte()) / 8.0f;
    transition.mReturnTransitionDuration = float(input.Byte()) / 8.0f;
    // The target byte serves twice, as node index and as flags. With four nodes, 10 picks node 2,
    // sets the first input reset and the clip flag, and leaves the other two off.
    transition.mIsInterruptable = target & 1;
    transition.mResetInputOnTransition[0] = target & 2;
    transition.mResetInputOnTransition[1] = target & 4;
    transition.mClipTransitionToEndOfAnim = target & 8;
    network->mTransitions.Append(transition);
  }

  ZOSkinnedMeshDonk* donk = Construct<ZOSkinnedMeshDonk>();
  donk->mSkinnedMesh = mesh;
  donk->mRootDeltaTransferType = 1;
  donk->m3DAnimNetwork = network;
  // Binding comes after all nodes, links and transitions are in place, and before the first
  // Evaluate.
  network->Bind(donk);
  ZT_FUZZ_CHECK(network->mTempSpaceSize == bones * 32);
  int32 frames = 0;
  while (!input.AtEnd() && frames++ < 32)
  {
    gFrameDeltaTime = float(input.Byte()) / 32.0f;
    const uint8_t start = input.Byte();
    // Only bytes 0 to 2 start a transition, and the name may be one the network lacks; any other
    // byte just evaluates the frame.
    if (start < 3)
      network->StartTransition(ZUID(kAnimNames[start]), float(start));
    network->Evaluate();
    ZT_FUZZ_CHECK(donk->mParentSpaceBoneTransforms.GetLength() >= bones);
    for (ZO3DAnimNetworkNode* node : nodes)
    {
      if (!node->IsOfClass(ZO3DAnimNetworkNodePlayer::sClass))
        continue;
      const auto* player = static_cast<ZO3DAnimNetworkNodePlayer*>(node);
      // Players without a resolved animation or with no weight this frame are left out. Both ends
      // of the range are allowed, and a NaN position fails the check.
      if (player->mAnimPtr && !player->mSyncSourceNode && player->mFinalWeight > 0.0f)
        ZT_FUZZ_CHECK(player->mAnimPos >= 0.0f && player->mAnimPos <= player->mAnimPtr->mDuration);
    }
  }

  // The local vector holds each node once, so each is deleted once, whatever the links between
  // them.
  for (ZO3DAnimNetworkNode* node : nodes)
    node->Delete();
  network->Delete();
  // The qualified call runs ZOObject's own Delete, bypassing any override in the donk's class.
  donk->ZOObject::Delete();
  set->Delete();
  mesh->Delete();
  gFrameDeltaTime = savedStep;
  ZFSetMessageBoxResponder(nullptr);
  return 0;
}
}  // namespace fuzz_anim_network

ZT_FUZZ_TARGET(anim_network, fuzz_anim_network::FuzzAnimNetwork)
