/*
 * Implements the edit-network nodes that describe a particle unit and carries their settings to
 * the particles by two routes. Unit nodes name the unit class to use and decide which operator
 * nodes fit each input. For the baked route, BakeParameters goes through ReserveRecord twice: with
 * a null block to add up sizes, then with a real block to write records and their offsets in the
 * header. For the per-particle route, InitParticle and UpdateParticle evaluate the node's
 * functions straight from the unit data and write into the particle's memory, at offsets that the
 * unit holds.
 */
#include "engine/particles/ParticleNodes.h"

#include "engine/mesh/DonkOwner.h"
#include "engine/mesh/Donks.h"
#include "engine/particles/ParticleFlowControl.h"
#include "engine/particles/ParticleSprite.h"
#include "engine/particles/PhysicsFluidParticles.h"
#include "engine/particles/Particles.h"
#include "engine/physics/Octree.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/Random.h"
#include "foundation/math/IntersectionTests.h"

#include <cmath>

#include <cstring>
#include <utility>

ZREFL_DEFINE_CLASS(ZOParticleNodeBase, ZOPARTICLENODEBASE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOParticleUnitBaseNode, ZOPARTICLEUNITBASENODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOParticleUnitNode, ZOPARTICLEUNITNODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSpriteFilmStripParticleUnitNode, ZOSPRITEFILMSTRIPPARTICLEUNITNODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOParticleFlowControlUnitNode, ZOPARTICLEFLOWCONTROLUNITNODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPhysicsEngineFluidParticleUnitNode, ZOPHYSICSENGINEFLUIDPARTICLEUNITNODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOShaftParticleUnitNode, ZOSHAFTPARTICLEUNITNODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZODynamicShaftParticleUnitNode, ZODYNAMICSHAFTPARTICLEUNITNODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOParticleNode, ZOPARTICLENODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOParticleInitNode, ZOPARTICLEINITNODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOParticleUpdateNode, ZOPARTICLEUPDATENODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOShaftParticleHolderInitNode, ZOSHAFTPARTICLEHOLDERINITNODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOShaftParticleHolderUpdateNode, ZOSHAFTPARTICLEHOLDERUPDATENODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOShaftParticlePointInitNode, ZOSHAFTPARTICLEPOINTINITNODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOShaftParticlePointUpdateNode, ZOSHAFTPARTICLEPOINTUPDATENODE_MEMBERS)

namespace
{
const ZCByteColor kUnitColor = {127, 200, 200, 255};
const ZCByteColor kFlowUnitColor = {100, 100, 230, 255};
const ZCByteColor kInitColor = {127, 200, 127, 255};
const ZCByteColor kUpdateColor = {127, 127, 200, 255};

// A null node or a null class gives false, so an empty connector or a class that is not registered
// refuses the connection instead of being dereferenced.
bool DerivesFrom(const ZOEditNetworkNode* inNode, const ZOClass* inClass)
{
  return inNode && inClass && inNode->IsOfClass(inClass);
}

// A holder update node whose dynamic flag is as asked.
bool IsHolderUpdate(const ZOEditNetworkNode* inNode, bool inDynamic)
{
  // This test has to come before the cast below, because a static_cast does no checking of its own
  // and would read mIsDynamic from an unrelated node.
  if (!DerivesFrom(inNode, ZOShaftParticleHolderUpdateNode::sClass))
    return false;
  return (static_cast<const ZOShaftParticleHolderUpdateNode*>(inNode)->mIsDynamic != 0) == inDynamic;
}
}  // namespace

// Adds up the bytes of the optional per-particle fields that the flags ask for. Velocity with
// rotation rate gives 12 + 4 = 16, the five fields together give 36, and no flags give 0. A bit
// without a row in the table adds nothing.
uint32 ZFGetParticleDataSize(uint32 inFlags)
{
  // Bit 4 (velocity by function) needs no field of its own.
  struct Field
  {
    uint32 mFlag;
    uint32 mSize;
  };
  // A new optional field needs its row here. Without one the size comes out short, and writes
  // through that field's offset would land outside the bytes counted for it.
  static const Field kFields[] = {{EPDF_Velocity, 12}, {EPDF_RotationRate, 4}, {EPDF_InitialSize, 12},
                                  {EPDF_PerlinNoiseFactor, 4}, {EPDF_PhrictionFactor, 4}};
  uint32 size = 0;
  for (const Field& field : kFields)
    if (inFlags & field.mFlag)
      size += field.mSize;
  return size;
}

// ---------------------------------------------------------------------------------------------
// Unit nodes.
// ---------------------------------------------------------------------------------------------

ZOClass* ZOParticleUnitBaseNode::GetUnitClass() const
{
  // A concrete unit node has to override this. Reaching the base is a programming error, and where
  // the assert does not stop the program the caller receives null.
  ZFAssert(false);
  return nullptr;
}

// Refuses whatever is offered, so a unit node accepts only what its own override lets in.
ZPBool ZOParticleUnitBaseNode::CanConnectInput(int32, ZOEditNetworkNode*) const
{
  return 0;
}

void ZOParticleUnitNode::GetNodeColor(ZCByteColor& outColor) const
{
  outColor = kUnitColor;
}

void ZOParticleUnitNode::GetDisplayName(ZUString& outName) const
{
  outName = ZUString(u"A Sprite Unit");
}

ZOClass* ZOParticleUnitNode::GetUnitClass() const
{
  // The class is looked up at run time by its reflected name, as in the other unit nodes. Renaming
  // a unit class means changing the string too, since the compiler cannot notice a mismatch.
  return ZFFindClass(u"Engine.ZOParticleUnit");
}

// The index is the position of the connector: 0 takes an init node and 1 an update node.
// Reordering a unit's inputs without changing this switch would let the wrong kind of node in.
ZPBool ZOParticleUnitNode::CanConnectInput(int32 inIndex, ZOEditNetworkNode* inNode) const
{
  switch (inIndex)
  {
    case 0:
      return DerivesFrom(inNode, ZOParticleInitNode::sClass);
    case 1:
      return DerivesFrom(inNode, ZOParticleUpdateNode::sClass);
    default:
      return 0;
  }
}

void ZOSpriteFilmStripParticleUnitNode::GetDisplayName(ZUString& outName) const
{
  outName = ZUString(u"A Sprite Film Strip Unit");
}

ZOClass* ZOSpriteFilmStripParticleUnitNode::GetUnitClass() const
{
  return ZFFindClass(u"Engine.ZOSpriteFilmStripParticleUnit");
}

void ZOParticleFlowControlUnitNode::GetNodeColor(ZCByteColor& outColor) const
{
  outColor = kFlowUnitColor;
}

void ZOParticleFlowControlUnitNode::GetDisplayName(ZUString& outName) const
{
  outName = ZUString(u"A Sprite Unit With Flow Control");
}

ZOClass* ZOParticleFlowControlUnitNode::GetUnitClass() const
{
  return ZFFindClass(u"Engine.ZOParticleFlowControlUnit");
}

void ZOPhysicsEngineFluidParticleUnitNode::GetDisplayName(ZUString& outName) const
{
  outName = ZUString(u"A Physics Engine Fluid Sprite Unit");
}

ZOClass* ZOPhysicsEngineFluidParticleUnitNode::GetUnitClass() const
{
  return ZFFindClass(u"Engine.ZOPhysicsEngineFluidParticleUnit");
}

void ZOShaftParticleUnitNode::GetNodeColor(ZCByteColor& outColor) const
{
  outColor = kUnitColor;
}

void ZOShaftParticleUnitNode::GetDisplayName(ZUString& outName) const
{
  outName = ZUString(u"A Shaft Unit");
}

ZOClass* ZOShaftParticleUnitNode::GetUnitClass() const
{
  return ZFFindClass(u"Engine.ZOShaftParticleUnit");
}

// Takes four inputs in a fixed order: holder init, point init, holder update, point update.
ZPBool ZOShaftParticleUnitNode::CanConnectInput(int32 inIndex, ZOEditNetworkNode* inNode) const
{
  switch (inIndex)
  {
    case 0:
      return DerivesFrom(inNode, ZOShaftParticleHolderInitNode::sClass);
    case 1:
      return DerivesFrom(inNode, ZOShaftParticlePointInitNode::sClass);
    case 2:
      // Only a holder update node with its dynamic flag off fits here. One with the flag on
      // belongs to input 0 of the dynamic shaft unit.
      return IsHolderUpdate(inNode, false);
    case 3:
      return DerivesFrom(inNode, ZOShaftParticlePointUpdateNode::sClass);
    default:
      return 0;
  }
}

void ZODynamicShaftParticleUnitNode::GetNodeColor(ZCByteColor& outColor) const
{
  outColor = kUnitColor;
}

void ZODynamicShaftParticleUnitNode::GetDisplayName(ZUString& outName) const
{
  outName = ZUString(u"A Dynamic Shaft Unit");
}

ZOClass* ZODynamicShaftParticleUnitNode::GetUnitClass() const
{
  return ZFFindClass(u"Engine.ZODynamicShaftParticleUnit");
}

// The numbering differs from the plain shaft unit: there are no init inputs, so the holder update
// sits at 0 and the point update at 1. The holder update must have its dynamic flag on.
ZPBool ZODynamicShaftParticleUnitNode::CanConnectInput(int32 inIndex, ZOEditNetworkNode* inNode) const
{
  switch (inIndex)
  {
    case 0:
      return IsHolderUpdate(inNode, true);
    case 1:
      return DerivesFrom(inNode, ZOShaftParticlePointUpdateNode::sClass);
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Operator nodes.
// ---------------------------------------------------------------------------------------------

void ZOParticleNode::GetDisplayName(ZUString& outName) const
{
  // Without a class the name stays empty, which the length test below turns into an empty display
  // name.
  ZUString name;
  if (mClass)
    name = mClass->mID.ToString();
  // Drops the first five characters, the family prefix, so ZOPINSize shows as Size. The length
  // test keeps the pointer from stepping past the end of a shorter name, and a name of exactly
  // five characters gives an empty string.
  outName = name.GetStringLength() <= 5 ? ZUString() : ZUString(name.GetCString() + 5);
}

uint32 ZOParticleNode::GetRequiredDataFlags() const
{
  return 0;
}

// Leaves the cursor where it was, so a node without an override takes no room in the sizing pass
// or in the writing pass.
void ZOParticleNode::BakeParameters(uint8*, uint32, uint32&)
{
}

// A plain operator node links to nothing. Each family below overrides this to accept its own kind,
// so init and update nodes form separate chains.
ZPBool ZOParticleNode::CanConnectTo(ZOEditNetworkNode*) const
{
  return 0;
}

// Claims inRecordSize bytes at the cursor and returns where to write them, or null when there is
// nothing to write. A null result is normal while sizing, so callers must test it before they fill
// the record.
uint8* ZOParticleNode::ReserveRecord(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor, uint32 inRecordSize,
                                     EParticleBlockWord inHeaderWord)
{
  // In the sizing pass only the cursor moves. It is not checked against inBlockSize, as there is
  // no block to fit into.
  if (!inBlock)
  {
    ioCursor += inRecordSize;
    return nullptr;
  }
  // The block is the unit's own, sized by the sizing pass: a record past its end is a fault of
  // the node's two passes disagreeing.
  const bool fits = ioCursor >= EPBW_FirstRecord && ioCursor <= inBlockSize && inRecordSize <= inBlockSize - ioCursor;
  // The cursor is compared with the size before the subtraction, which is unsigned and would wrap
  // to a huge number for a cursor past the end. In a 256-byte block with the cursor at 200, a
  // 56-byte record just fits and a 57-byte one does not, given that 200 is not below
  // EPBW_FirstRecord.
  ZFAssert(ioCursor >= EPBW_FirstRecord && ioCursor <= inBlockSize && inRecordSize <= inBlockSize - ioCursor);
  // A record that does not fit leaves both the cursor and its header word as they were.
  if (!fits)
    return nullptr;
  const uint32 offset = ioCursor;
  // The header word is addressed in bytes and receives the record's distance from the start of the
  // block. An offset, unlike a pointer, still holds if the block is copied elsewhere, and memcpy
  // puts no alignment demand on the destination.
  std::memcpy(inBlock + inHeaderWord, &offset, sizeof(offset));
  ioCursor += inRecordSize;
  return inBlock + offset;
}

void ZOParticleInitNode::GetNodeColor(ZCByteColor& outColor) const
{
  outColor = kInitColor;
}

ZPBool ZOParticleInitNode::CanConnectTo(ZOEditNetworkNode* inNode) const
{
  return DerivesFrom(inNode, ZOParticleInitNode::sClass);
}

// Does nothing by default, so a node without an override leaves the particle as it found it.
void ZOParticleInitNode::InitParticle(ZUParticleUnitDataBase*, uint8*) const
{
}

void ZOParticleUpdateNode::GetNodeColor(ZCByteColor& outColor) const
{
  outColor = kUpdateColor;
}

ZPBool ZOParticleUpdateNode::CanConnectTo(ZOEditNetworkNode* inNode) const
{
  return DerivesFrom(inNode, ZOParticleUpdateNode::sClass);
}

void ZOParticleUpdateNode::UpdateParticle(ZUParticleUnitDataBase*, uint8*) const
{
}

ZPBool ZOShaftParticleHolderInitNode::CanConnectTo(ZOEditNetworkNode* inNode) const
{
  return DerivesFrom(inNode, ZOShaftParticleHolderInitNode::sClass);
}

void ZOShaftParticleHolderInitNode::Apply(ZUShaftParticleUnitData*) const
{
}

// A node that does not override this reports a radius of 0, and the arguments go unread. The other
// shaft node families have the same default.
float ZOShaftParticleHolderInitNode::GetBoundingRadius(const ZOShaftParticleUnit*, const ZOVisibleDonk*,
                                                       const ZUArray<ZCUserFunctionParam>*) const
{
  return 0.0f;
}

ZPBool ZOShaftParticleHolderUpdateNode::CanConnectTo(ZOEditNetworkNode* inNode) const
{
  return DerivesFrom(inNode, ZOShaftParticleHolderUpdateNode::sClass);
}

void ZOShaftParticleHolderUpdateNode::Apply(ZUShaftParticleUnitData*) const
{
}

float ZOShaftParticleHolderUpdateNode::GetBoundingRadius(const ZOShaftParticleUnit*, const ZOVisibleDonk*,
                                                         const ZUArray<ZCUserFunctionParam>*) const
{
  return 0.0f;
}

ZPBool ZOShaftParticlePointInitNode::CanConnectTo(ZOEditNetworkNode* inNode) const
{
  return DerivesFrom(inNode, ZOShaftParticlePointInitNode::sClass);
}

void ZOShaftParticlePointInitNode::Apply(ZUShaftParticleUnitData*) const
{
}

float ZOShaftParticlePointInitNode::GetBoundingRadius(const ZOShaftParticleUnit*, const ZOVisibleDonk*,
                                                      const ZUArray<ZCUserFunctionParam>*) const
{
  return 0.0f;
}

ZPBool ZOShaftParticlePointUpdateNode::CanConnectTo(ZOEditNetworkNode* inNode) const
{
  return DerivesFrom(inNode, ZOShaftParticlePointUpdateNode::sClass);
}

void ZOShaftParticlePointUpdateNode::Apply(ZUShaftParticleUnitData*) const
{
}

float ZOShaftParticlePointUpdateNode::GetBoundingRadius(const ZOShaftParticleUnit*, const ZOVisibleDonk*,
                                                        const ZUArray<ZCUserFunctionParam>*) const
{
  return 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Init and update nodes.
// ---------------------------------------------------------------------------------------------

ZREFL_DEFINE_CLASS(ZOPINSize, ZOPINSIZE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPINFrameIndex, ZOPINFRAMEINDEX_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPINSpawnAtOffset, ZOPINSPAWNATOFFSET_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPINSpawnInSphere, ZOPINSPAWNINSPHERE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPINVelocity, ZOPINVELOCITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPINRotationAndRate, ZOPINROTATIONANDRATE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPINColor, ZOPINCOLOR_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPUNNoisyNozzle, ZOPUNNOISYNOZZLE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPUNColorByFunction, ZOPUNCOLORBYFUNCTION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPUNFrameIndexByFunction, ZOPUNFRAMEINDEXBYFUNCTION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPUNSizeByFunction, ZOPUNSIZEBYFUNCTION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPUNVelocityByFunction, ZOPUNVELOCITYBYFUNCTION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPUNFrameIndexByLoop, ZOPUNFRAMEINDEXBYLOOP_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPUNPositionByVelocity, ZOPUNPOSITIONBYVELOCITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPUNRotationByRate, ZOPUNROTATIONBYRATE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOPUNVelocityByCollision, ZOPUNVELOCITYBYCOLLISION_MEMBERS)

// The node is a reflected class, not standard layout, but its members are plain 32-bit words.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(ZOPUNNoisyNozzle, mDoClampNormalize) + sizeof(ZPBool) - offsetof(ZOPUNNoisyNozzle, mAccentuateNoise) ==
                  ZOPUNNoisyNozzle::kPackedSize,
              "the nozzle's members lie back to back");
#pragma GCC diagnostic pop
// The noise spec lies inside the copied span of members. A change in its size would shift the
// clamp level, the scroll speed and the normalise flag that follow it.
static_assert(sizeof(ZCNoiseSpec) == 100, "the nozzle's noise is 100 bytes");


namespace
{
// A record of fixed part TRecord holding one packed function at its start, keys behind the
// fixed part; inFill writes the members after the function.
template <class TRecord, class TValue, class TFill>
void BakeOneFunction(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor, EParticleBlockWord inWord,
                     const ZCUserFunction<TValue>& inFunction, TFill inFill)
{
  // The key count comes from the same curve in both passes. Editing the curve between sizing and
  // writing would make the two sizes disagree.
  const uint32 keys = uint32(inFunction.mCurveInterpolator.mCurveData.GetLength()) *
                      uint32(sizeof(ZCInterpolationPoint<TValue>));
  uint8* record = ZOParticleNode::ReserveRecord(inBlock, inBlockSize, ioCursor, uint32(sizeof(TRecord)) + keys, inWord);
  // Covers the sizing pass as well as a record that did not fit; inFill is not called in either
  // case.
  if (!record)
    return;
  TRecord* fixed = reinterpret_cast<TRecord*>(record);
  uint8* keyCursor = record + sizeof(TRecord);
  // The cast is valid only while the packed function is the first member of TRecord. Its keys go
  // to keyCursor, which starts right behind the fixed part, where the reserved size made room for
  // them.
  reinterpret_cast<ZCPackedUserFunction<TValue>*>(record)->PackInto(inFunction, keyCursor);
  inFill(*fixed);
}
}  // namespace

void ZOPINSize::BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor)
{
  BakeOneFunction<ZCPackedVectorRecord>(inBlock, inBlockSize, ioCursor, EPBW_Size, mSize, [](ZCPackedVectorRecord&) {});
}

void ZOPINFrameIndex::BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor)
{
  BakeOneFunction<ZCPackedFloatRecord>(inBlock, inBlockSize, ioCursor, EPBW_FrameIndex, mFrameIndex,
                                       [](ZCPackedFloatRecord&) {});
}

void ZOPINSpawnAtOffset::BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor)
{
  BakeOneFunction<ZCPackedVectorRecord>(inBlock, inBlockSize, ioCursor, EPBW_SpawnAtOffset, mOffset,
                                        [](ZCPackedVectorRecord&) {});
}

void ZOPINSpawnInSphere::BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor)
{
  BakeOneFunction<ZCPackedFloatRecord>(inBlock, inBlockSize, ioCursor, EPBW_SpawnInSphere, mRadius,
                                       [](ZCPackedFloatRecord&) {});
}

void ZOPINVelocity::BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor)
{
  // The record holds the function first; the orientation flag and the inherit amount are filled in
  // afterwards, and only when there is a real record to write to.
  BakeOneFunction<ZCPackedVelocityRecord>(inBlock, inBlockSize, ioCursor, EPBW_Velocity, mVelocity,
                                          [this](ZCPackedVelocityRecord& outRecord) {
                                            outRecord.mUseLocalOrientation = mUseLocalOrientation;
                                            outRecord.mInheritOwnerVelocityAmt = mInheritOwnerVelocityAmt;
                                          });
}

void ZOPINRotationAndRate::BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor)
{
  const uint32 keySize = uint32(sizeof(ZCInterpolationPoint<float>));
  // Two curves share one key area, so their counts are added before multiplying: three rotation
  // keys and two rate keys reserve room for five points.
  const uint32 keys = uint32(mRotation.mCurveInterpolator.mCurveData.GetLength() +
                             mRotationRate.mCurveInterpolator.mCurveData.GetLength()) *
                      keySize;
  uint8* record = ReserveRecord(inBlock, inBlockSize, ioCursor, uint32(sizeof(ZCPackedRotationAndRateRecord)) + keys,
                                EPBW_RotationAndRate);
  if (!record)
    return;
  ZCPackedRotationAndRateRecord* fixed = reinterpret_cast<ZCPackedRotationAndRateRecord*>(record);
  uint8* keyCursor = record + sizeof(ZCPackedRotationAndRateRecord);
  // One cursor serves both calls, so the rotation's keys come first and the rate's keys follow
  // them. Swapping the calls would swap the two in the block.
  fixed->mRotation.PackInto(mRotation, keyCursor);
  fixed->mRotationRate.PackInto(mRotationRate, keyCursor);
  fixed->mIncrementalRotation = mIncrementalRotation;
}

void ZOPINColor::BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor)
{
  BakeOneFunction<ZCPackedColorRecord>(inBlock, inBlockSize, ioCursor, EPBW_Color, mColor, [](ZCPackedColorRecord&) {});
}

void ZOPUNNoisyNozzle::GetNodeColor(ZCByteColor& outColor) const
{
  outColor = ZCByteColor{0, 20, 200, 255};
}

void ZOPUNNoisyNozzle::BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor)
{
  // Copies the span of members that starts at mAccentuateNoise in one go. This depends on the
  // members being declared in the order of ZCPackedNoisyNozzleRecord with nothing between them, so
  // a member added or moved there must be matched in the record.
  if (uint8* record = ReserveRecord(inBlock, inBlockSize, ioCursor, kPackedSize, EPBW_NoisyNozzle))
    std::memcpy(record, &mAccentuateNoise, kPackedSize);
}

void ZOPUNColorByFunction::BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor)
{
  BakeOneFunction<ZCPackedColorByFunctionRecord>(inBlock, inBlockSize, ioCursor, EPBW_ColorByFunction, mColor,
                                                 [this](ZCPackedColorByFunctionRecord& outRecord) {
                                                   outRecord.mShouldMultByOriginal = mShouldMultByOriginal;
                                                 });
}

// Uses the same record type as ZOPINFrameIndex but a header word of its own, so a unit can hold an
// initial frame index and one that follows the particle's life.
void ZOPUNFrameIndexByFunction::BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor)
{
  BakeOneFunction<ZCPackedFloatRecord>(inBlock, inBlockSize, ioCursor, EPBW_FrameIndexByFunction, mFrameIndex,
                                       [](ZCPackedFloatRecord&) {});
}

void ZOPUNSizeByFunction::BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor)
{
  BakeOneFunction<ZCPackedVectorByFunctionRecord>(inBlock, inBlockSize, ioCursor, EPBW_SizeByFunction, mSize,
                                                  [this](ZCPackedVectorByFunctionRecord& outRecord) {
                                                    outRecord.mShouldMultByOriginal = mShouldMultByOriginal;
                                                  });
}

void ZOPUNVelocityByFunction::BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor)
{
  BakeOneFunction<ZCPackedVectorByFunctionRecord>(inBlock, inBlockSize, ioCursor, EPBW_VelocityByFunction, mVelocity,
                                                  [this](ZCPackedVectorByFunctionRecord& outRecord) {
                                                    outRecord.mShouldMultByOriginal = mShouldMultByOriginal;
                                                  });
}

void ZOPUNFrameIndexByLoop::BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor)
{
  // There is no curve here, so the record is its fixed part alone and its size does not depend on
  // the settings.
  uint8* record = ReserveRecord(inBlock, inBlockSize, ioCursor, uint32(sizeof(ZCPackedFrameIndexByLoopRecord)),
                                EPBW_FrameIndexByLoop);
  if (!record)
    return;
  ZCPackedFrameIndexByLoopRecord* fixed = reinterpret_cast<ZCPackedFrameIndexByLoopRecord*>(record);
  fixed->mFirstFrame = mFirstFrame;
  fixed->mLastFrame = mLastFrame;
  fixed->mFramesPerSecond = mFramesPerSecond;
}

// Plays the frames from first to last in a loop. With frames 2 to 5 at 10 per second and an age of
// 0.75, the product 7.5 becomes 7, 7 modulo 4 is 3, and the result is frame 5.
float ZOPUNFrameIndexByLoop::GetFrame(int32 inFirstFrame, int32 inLastFrame, float inFramesPerSecond, float inAge)
{
  // A reversed range has no strip to step through, and leaving here also keeps the span below from
  // being zero or negative.
  if (inLastFrame < inFirstFrame)
    return float(inFirstFrame);
  // Both end frames count, hence the 1. The 64-bit arithmetic keeps the span from overflowing when
  // the two frames lie at opposite ends of the int32 range.
  const int64 span = int64(inLastFrame) - int64(inFirstFrame) + 1;
  // The product is truncated toward zero; a negative age counts back into the strip.
  const double frames = std::trunc(double(inFramesPerSecond) * double(inAge));
  // The remainder is taken before the cast, so a large product is brought within the span before
  // it becomes an integer.
  int64 step = int64(std::fmod(frames, double(span)));
  // fmod keeps the sign of its first operand. With frames 2 to 5 at 10 per second, an age of -0.25
  // gives -2, which becomes 2 here and selects frame 4.
  if (step < 0)
    step += span;
  return float(int64(inFirstFrame) + step);
}

namespace
{
// A fluid record is the sprite record's first 64 bytes and its node data: the runtime places,
// ages and collides its particles, so a node writes neither place, flags nor lifetime there.
bool IsFluidData(const ZUParticleUnitDataBase* inData)
{
  // Reads inData without a null test, so callers have to check it first. While the fluid unit's
  // class is not registered, no data counts as fluid.
  return ZOPhysicsEngineFluidParticleUnit::sClass && inData->mUnit &&
         inData->mUnit->IsOfClass(ZOPhysicsEngineFluidParticleUnit::sClass);
}
}  // namespace

// Looks one frame ahead along the particle's velocity and changes that velocity when the path
// meets something. The position is not moved here, so the new velocity takes effect through
// whatever moves the particle next.
void ZOPUNVelocityByCollision::UpdateParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const
{
  // The order of the tests matters: the pointers are checked before IsOfClass and IsFluidData read
  // through them, and the class test is what makes the cast to the sprite unit below valid.
  if (!inUnitData || !ioParticle || !inUnitData->mUnit ||
      !inUnitData->mUnit->IsOfClass(ZOParticleUnitSpriteBase::sClass) || IsFluidData(inUnitData))
    return;
  // Nothing to bounce without a velocity field reserved by another node.
  const int32 velocityOffset = static_cast<ZOParticleUnitSpriteBase*>(inUnitData->mUnit)->mVelocityDataOffset;
  ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree;
  if (velocityOffset <= 0 || !root)
    return;
  ZCSpriteParticle* particle = reinterpret_cast<ZCSpriteParticle*>(ioParticle);
  ZCVector3& velocity = *reinterpret_cast<ZCVector3*>(ioParticle + velocityOffset);
  const ZCVector3 start = particle->mPosition;
  const ZCVector3 end = start + velocity * gFrameDeltaTime;
  ZCHitRecord hit;
  // Cleared first so that mHitDonk reads as null unless the line check fills it in.
  std::memset(static_cast<void*>(&hit), 0, sizeof(hit));
  if (!root->LineCheckAny(inUnitData->mDonk, start, end, 32, hit))
    return;
  const ZCVector3 n = hit.mNormal;
  // Mirrors the velocity about the surface, which needs a normal of unit length. A velocity of (3,
  // 0, -4) against the normal (0, 0, 1) has a dot product of -4 and becomes (3, 0, 4).
  const ZCVector3 reflected = velocity - n * (2.0f * velocity.Dot(n));
  // The owner can be null even after a hit, so both the velocity transfer and the damage below
  // test it.
  ZEEntity* hitOwner = hit.mHitDonk ? hit.mHitDonk->mOwner : nullptr;
  // Values without a case, such as 4, leave the velocity alone, but the damage step after the
  // switch still runs for them.
  switch (mTypeOfVelocityModification)
  {
    case 0:
      // Adds the struck owner's own motion to the bounce: a reflected (3, 0, 4) off an owner
      // moving at (0, 0, 1) leaves at (3, 0, 5).
      velocity = hitOwner ? reflected + ZFGetDonkOwnerVelocity(hitOwner) : reflected;
      break;
    case 1:
    case 3:
      velocity = reflected;
      break;
    case 2:
      velocity = reflected * mDiminishingVelocityScalar;
      break;
    case 5:
      velocity = ZCVector3(0.0f, 0.0f, 0.0f);
      break;
    case 6:
      particle->mLifetime = 0.001f;
      break;
    default:
      break;
  }
  // Damage is dealt once per call that finds a hit, so a particle that keeps hitting the same
  // owner in later frames deals it again.
  if (mDoDamage && hitOwner)
    ZFDealParticleHitDamage(hitOwner, mDamagePerParticle);
}

// Picks a direction from a point in a cube and then a distance along it. The radius comes through
// a callback that runs after the four random draws, so a radius function that itself draws numbers
// takes them last.
ZCVector3 ZFSpawnInSpherePosition(float (*inRadius)(const void*), const void* inContext)
{
  const float x = ZFRandomUnitFloat() * 2.0f - 1.0f;
  const float y = ZFRandomUnitFloat() * 2.0f - 1.0f;
  const float z = ZFRandomUnitFloat() * 2.0f - 1.0f;
  // The zero vector has no direction to normalise. This path returns before the fourth draw and
  // before the radius is asked for.
  if (x == 0.0f && y == 0.0f && z == 0.0f)
    return ZCVector3(0.0f, 0.0f, 0.0f);
  ZCVector3 d(x, y, z);
  d.Normalize();
  const float u = ZFRandomUnitFloat();
  const float radius = inRadius(inContext);
  // The distance grows linearly with u: a radius of 8 and a u of 0.5 give 4. The points are
  // therefore not spread evenly by volume but gather towards the centre.
  return d * (radius * u);
}

// Adds to the velocity instead of replacing it, so several calls on one particle accumulate.
// inValue is taken by value because the oriented path turns it in place.
void ZFAddInitialVelocity(ZCVector3& ioVelocity, ZCVector3 inValue, bool inOriented, const ZOVisibleDonk* inDonk,
                          const ZCVector3& inOwnerVelocity, float inInheritAmount)
{
  // Without orientation the donk, the owner velocity and the inherit amount are all ignored.
  if (!inOriented)
  {
    ioVelocity = ioVelocity + inValue;
    return;
  }
  // The value is turned by the donk's matrix as a direction. Without a donk it is added unturned,
  // and the owner's share below still applies.
  if (inDonk)
    inValue = inDonk->mObjectToWorld.TransformDirection(inValue);
  ioVelocity = ioVelocity + inValue;
  if (inInheritAmount != 0.0f)
    ioVelocity = ioVelocity + inOwnerVelocity * inInheritAmount;
}

// ---------------------------------------------------------------------------------------------
// One particle at a time, for the units that call the nodes (the physics fluid): each node does
// what the baked path does with its record, reading the unit's data fields and elapsed time.
// ---------------------------------------------------------------------------------------------

namespace
{
// As the baked path evaluates its packed copy: a parameter function without a donk's list is
// its minimum.
template <class T>
T EvaluateForParticle(const ZCUserFunction<T>& inFunction, float inInput, const ZUArray<ZCUserFunctionParam>* inParams)
{
  // Only parameter functions need the list; the other types depend on the input alone and go
  // through Evaluate.
  if (inFunction.mFunctionType == EUFT_Param)
    return inParams ? inFunction.EvaluateWithParams(inInput, *inParams) : inFunction.mMin;
  return inFunction.Evaluate(inInput);
}

// The sprite-family unit data a per-particle call works on; null for any other unit's data.
ZUParticleBaseSpriteUnitData* SpriteDataOf(ZUParticleUnitDataBase* inData)
{
  // The class test is what permits the downcast below. Callers treat a null result as a reason to
  // leave the particle untouched.
  if (!inData || !inData->mUnit || !ZOParticleUnitSpriteBase::sClass ||
      !inData->mUnit->IsOfClass(ZOParticleUnitSpriteBase::sClass))
    return nullptr;
  return static_cast<ZUParticleBaseSpriteUnitData*>(inData);
}

// An unchecked cast, meant for data that SpriteDataOf returned, since that function has already
// verified the unit and its class.
const ZOParticleUnitSpriteBase* SpriteUnitOf(const ZUParticleBaseSpriteUnitData* inData)
{
  return static_cast<const ZOParticleUnitSpriteBase*>(inData->mUnit);
}

template <class T>
T* FieldAt(uint8* ioParticle, int32 inOffset)
{
  // An offset of 0 or less means that the unit reserved no such field. Zero can serve as the mark
  // because it is the start of the particle itself, where no optional field can lie.
  return inOffset > 0 ? reinterpret_cast<T*>(ioParticle + inOffset) : nullptr;
}
}  // namespace

void ZOPINSize::InitParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const
{
  ZUParticleBaseSpriteUnitData* data = SpriteDataOf(inUnitData);
  if (!data || !ioParticle)
    return;
  ZCSpriteParticle* particle = reinterpret_cast<ZCSpriteParticle*>(ioParticle);
  // Init nodes evaluate their functions at the unit's elapsed time, while the by-function update
  // nodes use the particle's own life fraction.
  const ZCVector3 s = EvaluateForParticle(mSize, data->mElapsedTime, data->mUserFunctionParams);
  // Only the first two components are used, as a sprite is flat. The initial size is kept apart so
  // that ZOPUNSizeByFunction can scale from it later.
  particle->mInitialSize = ZCVector2(s.mX, s.mY);
  particle->mSize = particle->mInitialSize;
}

void ZOPINFrameIndex::InitParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const
{
  ZUParticleBaseSpriteUnitData* data = SpriteDataOf(inUnitData);
  // Only a film strip's record holds a frame index.
  if (!data || !ioParticle || !SpriteUnitOf(data)->IsFilmStrip())
    return;
  *FieldAt<float>(ioParticle, kFilmStripFrameOffset) =
      std::trunc(EvaluateForParticle(mFrameIndex, data->mElapsedTime, data->mUserFunctionParams));
}

void ZOPINSpawnAtOffset::InitParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const
{
  ZUParticleBaseSpriteUnitData* data = SpriteDataOf(inUnitData);
  if (!data || !ioParticle)
    return;
  ZCVector3 p = EvaluateForParticle(mOffset, data->mElapsedTime, data->mUserFunctionParams);
  // With world-space vertices the offset is carried through the donk's full transform; otherwise
  // it stays in the donk's local space.
  if (SpriteUnitOf(data)->mUseWorldSpaceVerts && data->mDonk)
    p = data->mDonk->mObjectToWorld.TransformPoint(p);
  // The position is assigned and not added to, so when several nodes place the same particle the
  // last one called decides.
  if (!IsFluidData(data))
    reinterpret_cast<ZCSpriteParticle*>(ioParticle)->mPosition = p;
}

void ZOPINSpawnInSphere::InitParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const
{
  ZUParticleBaseSpriteUnitData* data = SpriteDataOf(inUnitData);
  if (!data || !ioParticle)
    return;
  // The lambda captures nothing, which lets it convert to the plain function pointer that the
  // helper takes. The node and the unit data travel through the context pointer instead.
  const auto radius = [](const void* inContext) {
    const auto* self = static_cast<const std::pair<const ZOPINSpawnInSphere*, ZUParticleBaseSpriteUnitData*>*>(inContext);
    return EvaluateForParticle(self->first->mRadius, self->second->mElapsedTime, self->second->mUserFunctionParams);
  };
  // Lives on the stack and is read only during the call below. Its type must match the cast inside
  // the lambda exactly, as a void pointer carries no type to check.
  const std::pair<const ZOPINSpawnInSphere*, ZUParticleBaseSpriteUnitData*> context(this, data);
  // The draws happen either way, so the nodes after this one see the same numbers.
  const ZCVector3 p = ZFSpawnInSpherePosition(radius, &context);
  if (!IsFluidData(data))
    reinterpret_cast<ZCSpriteParticle*>(ioParticle)->mPosition = p;
}

void ZOPINVelocity::InitParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const
{
  ZUParticleBaseSpriteUnitData* data = SpriteDataOf(inUnitData);
  ZCVector3* velocity = data && ioParticle ? FieldAt<ZCVector3>(ioParticle, SpriteUnitOf(data)->mVelocityDataOffset) : nullptr;
  if (!velocity)
    return;
  // World-space vertices force the oriented path even when mUseLocalOrientation is off, because
  // the velocity must then be in world space too. As a result the inherited owner velocity also
  // applies in that case.
  ZFAddInitialVelocity(*velocity, EvaluateForParticle(mVelocity, data->mElapsedTime, data->mUserFunctionParams),
                       SpriteUnitOf(data)->mUseWorldSpaceVerts || mUseLocalOrientation, data->mDonk,
                       data->mOwnerVelocity, mInheritOwnerVelocityAmt);
}

void ZOPINRotationAndRate::InitParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const
{
  ZUParticleBaseSpriteUnitData* data = SpriteDataOf(inUnitData);
  if (!data || !ioParticle)
    return;
  const float t = data->mElapsedTime;
  // The rate is stored only if the unit reserved a field for it; the starting angle below is set
  // in either case.
  if (float* rate = FieldAt<float>(ioParticle, SpriteUnitOf(data)->mRotationRateDataOffset))
    *rate = EvaluateForParticle(mRotationRate, t, data->mUserFunctionParams);
  // The accumulator belongs to the unit data, so each particle starts one step further round. From
  // 0 with a step of 0.5, the first gets 0.5 and the second 1.0, each plus its own rotation value.
  // Calling this twice for one particle would skip a step.
  data->mRotationAccumulator += mIncrementalRotation;
  ZCSpriteParticle* particle = reinterpret_cast<ZCSpriteParticle*>(ioParticle);
  particle->mInitialRotation = data->mRotationAccumulator + EvaluateForParticle(mRotation, t, data->mUserFunctionParams);
  particle->mRotation = particle->mInitialRotation;
}

void ZOPUNNoisyNozzle::InitParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const
{
  ZUParticleBaseSpriteUnitData* data = SpriteDataOf(inUnitData);
  if (!data || !ioParticle)
    return;
  // The members from mAccentuateNoise on lie as the baked record does.
  ZCPackedNoisyNozzleRecord record;
  // Rebuilds the baked record from the live members for each particle, so both routes hand
  // ApplyNoisyNozzle the same layout.
  std::memcpy(static_cast<void*>(&record), &mAccentuateNoise, kPackedSize);
  const ZOParticleUnitSpriteBase* unit = SpriteUnitOf(data);
  ZCMatrix donkToWorld;
  // Without a donk the identity matrix makes local and world space coincide.
  if (data->mDonk)
    donkToWorld = data->mDonk->mObjectToWorld;
  else
    donkToWorld.SetIdentity();
  // The local offset is a member of ZOParticleUnit, so other sprite units use a zero offset. The
  // class test guards the cast.
  const ZCVector3 localOffset = ZOParticleUnit::sClass && unit->IsOfClass(ZOParticleUnit::sClass)
                                    ? static_cast<const ZOParticleUnit*>(unit)->mLocalOffsetPosition
                                    : ZCVector3(0.0f, 0.0f, 0.0f);
  // This has to stay the last use of the particle: when the nozzle returns false the particle has
  // been ended and may already be freed. For fluid data the final argument is false, which keeps
  // the nozzle away from fields the record does not have.
  ApplyNoisyNozzle(record, data, reinterpret_cast<ZCSpriteParticle*>(ioParticle), unit->mVelocityDataOffset,
                   unit->mPerlinNoiseDataOffset, unit->mPhrictionDataOffset, data->mSpawnAccumulator, localOffset,
                   donkToWorld, unit->mUseWorldSpaceVerts != 0, unit->mRotationRateDataOffset, !IsFluidData(data));
}

void ZOPINColor::InitParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const
{
  ZUParticleBaseSpriteUnitData* data = SpriteDataOf(inUnitData);
  if (!data || !ioParticle)
    return;
  ZCSpriteParticle* particle = reinterpret_cast<ZCSpriteParticle*>(ioParticle);
  // The birth colour is stored beside the current one, so that ZOPUNColorByFunction can multiply
  // by it on later updates.
  particle->mInitialColor = EvaluateForParticle(mColor, data->mElapsedTime, data->mUserFunctionParams);
  particle->mColor = particle->mInitialColor;
}

void ZOPUNColorByFunction::UpdateParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const
{
  ZUParticleBaseSpriteUnitData* data = SpriteDataOf(inUnitData);
  if (!data || !ioParticle)
    return;
  ZCSpriteParticle* particle = reinterpret_cast<ZCSpriteParticle*>(ioParticle);
  ZCFloatColor c = EvaluateForParticle(mColor, particle->mLifeFraction, data->mUserFunctionParams);
  // Multiplies by the colour from birth and not by the current one, so repeated updates do not
  // compound. A function value of 0.5 on an initial red of 0.8 gives 0.4 each time.
  if (mShouldMultByOriginal)
  {
    c.mR *= particle->mInitialColor.mR;
    c.mG *= particle->mInitialColor.mG;
    c.mB *= particle->mInitialColor.mB;
    c.mA *= particle->mInitialColor.mA;
  }
  particle->mColor = c;
}

void ZOPUNFrameIndexByFunction::UpdateParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const
{
  ZUParticleBaseSpriteUnitData* data = SpriteDataOf(inUnitData);
  // The film strip test comes before the write because other sprite records have no frame index at
  // that offset.
  if (!data || !ioParticle || !SpriteUnitOf(data)->IsFilmStrip())
    return;
  const float life = reinterpret_cast<ZCSpriteParticle*>(ioParticle)->mLifeFraction;
  *FieldAt<float>(ioParticle, kFilmStripFrameOffset) =
      std::trunc(EvaluateForParticle(mFrameIndex, life, data->mUserFunctionParams));
}

void ZOPUNSizeByFunction::UpdateParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const
{
  ZUParticleBaseSpriteUnitData* data = SpriteDataOf(inUnitData);
  if (!data || !ioParticle)
    return;
  ZCSpriteParticle* particle = reinterpret_cast<ZCSpriteParticle*>(ioParticle);
  // A particle still waiting out its delay is given zero size, which keeps it from showing before
  // its time.
  if (particle->mDelay > 0.0f)
  {
    particle->mSize = ZCVector2(0.0f, 0.0f);
    return;
  }
  const ZCVector3 s = EvaluateForParticle(mSize, particle->mLifeFraction, data->mUserFunctionParams);
  // The flag takes precedence: with it set, the donk's scale is not applied here. Without it the
  // donk's scale is used, or 1 when there is no donk. A function value of (0.5, 2) on an initial
  // size of (8, 4) gives (4, 8).
  const ZCVector2 by = mShouldMultByOriginal ? particle->mInitialSize
                       : data->mDonk        ? ZCVector2(data->mDonk->mScale.mX, data->mDonk->mScale.mY)
                                            : ZCVector2(1.0f, 1.0f);
  particle->mSize = ZCVector2(s.mX * by.mX, s.mY * by.mY);
}

void ZOPUNVelocityByFunction::UpdateParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const
{
  ZUParticleBaseSpriteUnitData* data = SpriteDataOf(inUnitData);
  // A unit that reserved no velocity field yields null here, and the node then does nothing; it
  // does not create the field itself.
  ZCVector3* velocity = data && ioParticle ? FieldAt<ZCVector3>(ioParticle, SpriteUnitOf(data)->mVelocityDataOffset) : nullptr;
  if (!velocity)
    return;
  *velocity = EvaluateForParticle(mVelocity, reinterpret_cast<ZCSpriteParticle*>(ioParticle)->mLifeFraction,
                                  data->mUserFunctionParams);
}

void ZOPUNFrameIndexByLoop::UpdateParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const
{
  ZUParticleBaseSpriteUnitData* data = SpriteDataOf(inUnitData);
  if (!data || !ioParticle || !SpriteUnitOf(data)->IsFilmStrip())
    return;
  const ZCSpriteParticle* particle = reinterpret_cast<const ZCSpriteParticle*>(ioParticle);
  // The age in seconds is recovered from the life fraction: 0.25 of a 4-second life is 1 second.
  // An inverse lifetime of 0 gives age 0, which holds the particle on its first frame.
  const float age = particle->mInverseLifetime == 0.0f ? 0.0f : particle->mLifeFraction * particle->mLifetime;
  *FieldAt<float>(ioParticle, kFilmStripFrameOffset) = GetFrame(mFirstFrame, mLastFrame, mFramesPerSecond, age);
}

