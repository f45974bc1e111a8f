// The node classes every particle graph shares: the unit nodes that stand for a unit (with the
// rules for what may connect to their inputs) and the operator-node family bases, with the
// protocol by which operator nodes pack their parameters into the unit's baked block. A block
// starts with fixed words; a node's record goes wherever the write cursor stands and the node
// leaves the record's byte offset in its kind's header word.
#pragma once

#include "engine/particles/NoiseSpec.h"
#include "engine/particles/PackedUserFunction.h"
#include "engine/script/EditNetworkNode.h"

#include <cstddef>

class ZUParticleUnitDataBase;
class ZUShaftParticleUnitData;
class ZOShaftParticleUnit;
class ZOVisibleDonk;

// Header words of a unit's baked block: one 32-bit byte offset per node kind, 0 when absent.
// Bytes 364 and 388 belong to no node.
enum EParticleBlockWord : uint32
{
  EPBW_Size = 332,
  EPBW_FrameIndex = 336,
  EPBW_SpawnAtOffset = 340,
  EPBW_SpawnInSphere = 344,
  EPBW_Velocity = 348,
  EPBW_RotationAndRate = 352,
  EPBW_Color = 356,
  EPBW_NoisyNozzle = 360,
  EPBW_ColorByFunction = 368,
  EPBW_FrameIndexByFunction = 372,
  EPBW_SizeByFunction = 376,
  EPBW_VelocityByFunction = 380,
  EPBW_FrameIndexByLoop = 384,
  // Where the first record may go.
  EPBW_FirstRecord = 388,
};

// Per-particle data a node asks the unit to reserve.
enum EParticleDataFlag : uint32
{
  EPDF_Velocity = 0x1,
  EPDF_RotationRate = 0x2,
  EPDF_VelocityByFunction = 0x4,
  EPDF_InitialSize = 0x8,
  EPDF_PerlinNoiseFactor = 0x20,
  EPDF_PhrictionFactor = 0x40,
};

// The bytes the set bits reserve after the fixed part of a particle record.
uint32 ZFGetParticleDataSize(uint32 inFlags);

#define ZOPARTICLENODEBASE_MEMBERS(X)

class ZOParticleNodeBase : public ZOEditNetworkNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPARTICLENODEBASE_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZOParticleNodeBase)
};

// The unit this node edits, held by its nearest base.
#define ZOPARTICLEUNITBASENODE_MEMBERS(X) X(Member, ZOObject*, mParticleUnit, ZREFL_CLASS(ZOObject), 0x0)

class ZOParticleUnitBaseNode : public ZOParticleNodeBase
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPARTICLEUNITBASENODE_MEMBERS)

  ZOParticleUnitBaseNode() : mParticleUnit(nullptr) {}

  // The class of the unit kind this node stands for; every unit node kind names one.
  virtual ZOClass* GetUnitClass() const;
  virtual ZPBool CanConnectInput(int32 inIndex, ZOEditNetworkNode* inNode) const;

  ZREFL_REFLECTED_CLASS(ZOParticleUnitBaseNode)
};

#define ZOPARTICLEUNITNODE_MEMBERS(X)

class ZOParticleUnitNode : public ZOParticleUnitBaseNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPARTICLEUNITNODE_MEMBERS)

  void GetNodeColor(ZCByteColor& outColor) const override;
  void GetDisplayName(ZUString& outName) const override;
  ZOClass* GetUnitClass() const override;
  // Input 0 takes init nodes, input 1 update nodes.
  ZPBool CanConnectInput(int32 inIndex, ZOEditNetworkNode* inNode) const override;

  ZREFL_REFLECTED_CLASS(ZOParticleUnitNode)
};

#define ZOSPRITEFILMSTRIPPARTICLEUNITNODE_MEMBERS(X)

class ZOSpriteFilmStripParticleUnitNode : public ZOParticleUnitNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSPRITEFILMSTRIPPARTICLEUNITNODE_MEMBERS)

  void GetDisplayName(ZUString& outName) const override;
  ZOClass* GetUnitClass() const override;

  ZREFL_REFLECTED_CLASS(ZOSpriteFilmStripParticleUnitNode)
};

#define ZOPARTICLEFLOWCONTROLUNITNODE_MEMBERS(X)

class ZOParticleFlowControlUnitNode : public ZOParticleUnitNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPARTICLEFLOWCONTROLUNITNODE_MEMBERS)

  void GetNodeColor(ZCByteColor& outColor) const override;
  void GetDisplayName(ZUString& outName) const override;
  ZOClass* GetUnitClass() const override;

  ZREFL_REFLECTED_CLASS(ZOParticleFlowControlUnitNode)
};

#define ZOPHYSICSENGINEFLUIDPARTICLEUNITNODE_MEMBERS(X)

class ZOPhysicsEngineFluidParticleUnitNode : public ZOParticleUnitNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPHYSICSENGINEFLUIDPARTICLEUNITNODE_MEMBERS)

  void GetDisplayName(ZUString& outName) const override;
  ZOClass* GetUnitClass() const override;

  ZREFL_REFLECTED_CLASS(ZOPhysicsEngineFluidParticleUnitNode)
};

#define ZOSHAFTPARTICLEUNITNODE_MEMBERS(X)

class ZOShaftParticleUnitNode : public ZOParticleUnitBaseNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSHAFTPARTICLEUNITNODE_MEMBERS)

  void GetNodeColor(ZCByteColor& outColor) const override;
  void GetDisplayName(ZUString& outName) const override;
  ZOClass* GetUnitClass() const override;
  // Holder init, point init, static holder update, point update.
  ZPBool CanConnectInput(int32 inIndex, ZOEditNetworkNode* inNode) const override;

  ZREFL_REFLECTED_CLASS(ZOShaftParticleUnitNode)
};

#define ZODYNAMICSHAFTPARTICLEUNITNODE_MEMBERS(X)

class ZODynamicShaftParticleUnitNode : public ZOShaftParticleUnitNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZODYNAMICSHAFTPARTICLEUNITNODE_MEMBERS)

  void GetNodeColor(ZCByteColor& outColor) const override;
  void GetDisplayName(ZUString& outName) const override;
  ZOClass* GetUnitClass() const override;
  // Dynamic holder update, point update.
  ZPBool CanConnectInput(int32 inIndex, ZOEditNetworkNode* inNode) const override;

  ZREFL_REFLECTED_CLASS(ZODynamicShaftParticleUnitNode)
};

#define ZOPARTICLENODE_MEMBERS(X)

// Base of every operator node.
class ZOParticleNode : public ZOParticleNodeBase
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPARTICLENODE_MEMBERS)

  // The class name without its five-letter family prefix (ZOPINColor shows Color).
  void GetDisplayName(ZUString& outName) const override;
  virtual uint32 GetRequiredDataFlags() const;
  // Sizing pass (null inBlock): adds the record's size to ioCursor. Packing pass: writes the
  // record at byte ioCursor of the inBlockSize-byte block, leaves its offset in the kind's
  // header word and moves ioCursor past it.
  virtual void BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor);
  // May inNode connect to this node: it must be of this node's family.
  virtual ZPBool CanConnectTo(ZOEditNetworkNode* inNode) const;

  ZREFL_REFLECTED_CLASS(ZOParticleNode)

public:
  // The baking step every record shares: in the sizing pass adds inRecordSize and answers null;
  // in the packing pass checks that the record and the header word lie inside the block, stores
  // the offset, advances and answers where to write.
  static uint8* ReserveRecord(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor, uint32 inRecordSize,
                              EParticleBlockWord inHeaderWord);
};

// What the sphere and velocity init nodes do to one particle: the baked spawn and the nodes'
// own per-particle calls share them. The sphere draws three numbers for the direction, then a
// fourth, then evaluates the radius (inRadius, which may draw too); the position is never
// transformed. The velocity value is added to ioVelocity, turned by the donk and with the
// owner's share when oriented.
ZCVector3 ZFSpawnInSpherePosition(float (*inRadius)(const void*), const void* inContext);
void ZFAddInitialVelocity(ZCVector3& ioVelocity, ZCVector3 inValue, bool inOriented, const ZOVisibleDonk* inDonk,
                          const ZCVector3& inOwnerVelocity, float inInheritAmount);

#define ZOPARTICLEINITNODE_MEMBERS(X)

class ZOParticleInitNode : public ZOParticleNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPARTICLEINITNODE_MEMBERS)

  void GetNodeColor(ZCByteColor& outColor) const override;
  ZPBool CanConnectTo(ZOEditNetworkNode* inNode) const override;
  virtual void InitParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const;

  ZREFL_REFLECTED_CLASS(ZOParticleInitNode)
};

#define ZOPARTICLEUPDATENODE_MEMBERS(X)

class ZOParticleUpdateNode : public ZOParticleNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPARTICLEUPDATENODE_MEMBERS)

  void GetNodeColor(ZCByteColor& outColor) const override;
  ZPBool CanConnectTo(ZOEditNetworkNode* inNode) const override;
  virtual void UpdateParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const;

  ZREFL_REFLECTED_CLASS(ZOParticleUpdateNode)
};

// The shaft families: each node acts on a shaft unit's run-time data. GetBoundingRadius is the
// radius the node's holders can reach around the donk (0 in each base); the unit reports its own
// mBoundingSphereRadius, so only tools ask the nodes.
#define ZOSHAFTPARTICLEHOLDERINITNODE_MEMBERS(X)

class ZOShaftParticleHolderInitNode : public ZOParticleNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSHAFTPARTICLEHOLDERINITNODE_MEMBERS)

  ZPBool CanConnectTo(ZOEditNetworkNode* inNode) const override;
  virtual void Apply(ZUShaftParticleUnitData* ioShaftData) const;
  virtual float GetBoundingRadius(const ZOShaftParticleUnit* inUnit, const ZOVisibleDonk* inDonk,
                                  const ZUArray<ZCUserFunctionParam>* inParams) const;

  ZREFL_REFLECTED_CLASS(ZOShaftParticleHolderInitNode)
};

#define ZOSHAFTPARTICLEHOLDERUPDATENODE_MEMBERS(X)                 \
  X(Member, ZPBool, mMultiplyByOriginal, ZREFL_PRIM(Bool), 0x0) \
  X(Member, ZPBool, mIsDynamic, ZREFL_PRIM(Bool), 0x0)

class ZOShaftParticleHolderUpdateNode : public ZOParticleNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSHAFTPARTICLEHOLDERUPDATENODE_MEMBERS)

  ZOShaftParticleHolderUpdateNode() : mMultiplyByOriginal(0), mIsDynamic(0) {}

  ZPBool CanConnectTo(ZOEditNetworkNode* inNode) const override;
  virtual void Apply(ZUShaftParticleUnitData* ioShaftData) const;
  virtual float GetBoundingRadius(const ZOShaftParticleUnit* inUnit, const ZOVisibleDonk* inDonk,
                                  const ZUArray<ZCUserFunctionParam>* inParams) const;

  ZREFL_REFLECTED_CLASS(ZOShaftParticleHolderUpdateNode)
};

#define ZOSHAFTPARTICLEPOINTINITNODE_MEMBERS(X)

class ZOShaftParticlePointInitNode : public ZOParticleNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSHAFTPARTICLEPOINTINITNODE_MEMBERS)

  ZPBool CanConnectTo(ZOEditNetworkNode* inNode) const override;
  virtual void Apply(ZUShaftParticleUnitData* ioShaftData) const;
  virtual float GetBoundingRadius(const ZOShaftParticleUnit* inUnit, const ZOVisibleDonk* inDonk,
                                  const ZUArray<ZCUserFunctionParam>* inParams) const;

  ZREFL_REFLECTED_CLASS(ZOShaftParticlePointInitNode)
};

#define ZOSHAFTPARTICLEPOINTUPDATENODE_MEMBERS(X)

class ZOShaftParticlePointUpdateNode : public ZOParticleNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSHAFTPARTICLEPOINTUPDATENODE_MEMBERS)

  ZPBool CanConnectTo(ZOEditNetworkNode* inNode) const override;
  virtual void Apply(ZUShaftParticleUnitData* ioShaftData) const;
  virtual float GetBoundingRadius(const ZOShaftParticleUnit* inUnit, const ZOVisibleDonk* inDonk,
                                  const ZUArray<ZCUserFunctionParam>* inParams) const;

  ZREFL_REFLECTED_CLASS(ZOShaftParticlePointUpdateNode)
};

// ---------------------------------------------------------------------------------------------
// Init nodes: each sets a new particle's starting state. Their records are what the sprite units
// read when they spawn (ParticleSprite.cpp); the key arrays follow each record's fixed part.
// ---------------------------------------------------------------------------------------------

// Packed records: the fixed part of each node kind's record in a baked block.
struct ZCPackedVectorRecord
{
  ZCPackedVector3UserFunction mFunction;
};
struct ZCPackedFloatRecord
{
  ZCPackedFloatUserFunction mFunction;
};
struct ZCPackedVelocityRecord
{
  ZCPackedVector3UserFunction mVelocity;
  int32 mUseLocalOrientation;
  float mInheritOwnerVelocityAmt;
};
struct ZCPackedRotationAndRateRecord
{
  ZCPackedFloatUserFunction mRotation;
  ZCPackedFloatUserFunction mRotationRate;
  float mIncrementalRotation;
};
struct ZCPackedColorRecord
{
  ZCPackedFloatColorUserFunction mColor;
};
struct ZCPackedColorByFunctionRecord
{
  ZCPackedFloatColorUserFunction mColor;
  int32 mShouldMultByOriginal;
};
struct ZCPackedVectorByFunctionRecord
{
  ZCPackedVector3UserFunction mFunction;
  int32 mShouldMultByOriginal;
};
struct ZCPackedFrameIndexByLoopRecord
{
  int32 mFirstFrame;
  int32 mLastFrame;
  float mFramesPerSecond;
};

static_assert(sizeof(ZCPackedVectorRecord) == 56 && sizeof(ZCPackedFloatRecord) == 40, "vector and float records");
static_assert(offsetof(ZCPackedVelocityRecord, mUseLocalOrientation) == 56 &&
                  offsetof(ZCPackedVelocityRecord, mInheritOwnerVelocityAmt) == 60 && sizeof(ZCPackedVelocityRecord) == 64,
              "velocity record");
static_assert(offsetof(ZCPackedRotationAndRateRecord, mRotationRate) == 40 &&
                  offsetof(ZCPackedRotationAndRateRecord, mIncrementalRotation) == 80 &&
                  sizeof(ZCPackedRotationAndRateRecord) == 84,
              "rotation and rate record");
static_assert(sizeof(ZCPackedColorRecord) == 64, "colour record");
static_assert(offsetof(ZCPackedColorByFunctionRecord, mShouldMultByOriginal) == 64 &&
                  sizeof(ZCPackedColorByFunctionRecord) == 68,
              "colour by function record");
static_assert(offsetof(ZCPackedVectorByFunctionRecord, mShouldMultByOriginal) == 56 &&
                  sizeof(ZCPackedVectorByFunctionRecord) == 60,
              "size and velocity by function records");
static_assert(sizeof(ZCPackedFrameIndexByLoopRecord) == 12, "frame index by loop record");

#define ZOPINSIZE_MEMBERS(X) X(Member, ZCZCVector3UserFunction, mSize, ZREFL_RECORD(ZCZCVector3UserFunction), 0x0)

class ZOPINSize : public ZOParticleInitNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPINSIZE_MEMBERS)
  void BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor) override;
  void InitParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const override;
  ZREFL_REFLECTED_CLASS(ZOPINSize)
};

#define ZOPINFRAMEINDEX_MEMBERS(X) X(Member, ZCFloatUserFunction, mFrameIndex, ZREFL_RECORD(ZCFloatUserFunction), 0x0)

class ZOPINFrameIndex : public ZOParticleInitNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPINFRAMEINDEX_MEMBERS)
  void BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor) override;
  void InitParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const override;
  ZREFL_REFLECTED_CLASS(ZOPINFrameIndex)
};

#define ZOPINSPAWNATOFFSET_MEMBERS(X) \
  X(Member, ZCZCVector3UserFunction, mOffset, ZREFL_RECORD(ZCZCVector3UserFunction), 0x0)

class ZOPINSpawnAtOffset : public ZOParticleInitNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPINSPAWNATOFFSET_MEMBERS)
  void BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor) override;
  void InitParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const override;
  ZREFL_REFLECTED_CLASS(ZOPINSpawnAtOffset)
};

#define ZOPINSPAWNINSPHERE_MEMBERS(X) X(Member, ZCFloatUserFunction, mRadius, ZREFL_RECORD(ZCFloatUserFunction), 0x0)

class ZOPINSpawnInSphere : public ZOParticleInitNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPINSPAWNINSPHERE_MEMBERS)
  void BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor) override;
  void InitParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const override;
  ZREFL_REFLECTED_CLASS(ZOPINSpawnInSphere)
};

#define ZOPINVELOCITY_MEMBERS(X)                                                              \
  X(Member, ZCZCVector3UserFunction, mVelocity, ZREFL_RECORD(ZCZCVector3UserFunction), 0x0) \
  X(Member, ZPBool, mUseLocalOrientation, ZREFL_PRIM(Bool), 0x0)                            \
  X(Member, float, mInheritOwnerVelocityAmt, ZREFL_PRIM(Float), 0x0)

class ZOPINVelocity : public ZOParticleInitNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPINVELOCITY_MEMBERS)
  ZOPINVelocity() : mUseLocalOrientation(0), mInheritOwnerVelocityAmt(0.0f) {}
  uint32 GetRequiredDataFlags() const override { return EPDF_Velocity; }
  void BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor) override;
  void InitParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const override;
  ZREFL_REFLECTED_CLASS(ZOPINVelocity)
};

#define ZOPINROTATIONANDRATE_MEMBERS(X)                                              \
  X(Member, ZCFloatUserFunction, mRotation, ZREFL_RECORD(ZCFloatUserFunction), 0x0)     \
  X(Member, ZCFloatUserFunction, mRotationRate, ZREFL_RECORD(ZCFloatUserFunction), 0x0) \
  X(Member, float, mIncrementalRotation, ZREFL_PRIM(Float), 0x0)

class ZOPINRotationAndRate : public ZOParticleInitNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPINROTATIONANDRATE_MEMBERS)
  ZOPINRotationAndRate() : mIncrementalRotation(0.0f) {}
  uint32 GetRequiredDataFlags() const override { return EPDF_RotationRate; }
  void BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor) override;
  void InitParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const override;
  ZREFL_REFLECTED_CLASS(ZOPINRotationAndRate)
};

#define ZOPINCOLOR_MEMBERS(X) \
  X(Member, ZCZCFloatColorUserFunction, mColor, ZREFL_RECORD(ZCZCFloatColorUserFunction), 0x0)

class ZOPINColor : public ZOParticleInitNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPINCOLOR_MEMBERS)
  void BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor) override;
  void InitParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const override;
  ZREFL_REFLECTED_CLASS(ZOPINColor)
};

// The noise-driven nozzle's settings, packed as they lie (its spawn effect is the flow unit's).
#define ZOPUNNOISYNOZZLE_MEMBERS(X)                                   \
  X(Member, ZPBool, mAccentuateNoise, ZREFL_PRIM(Bool), 0x0)          \
  X(Member, ZPBool, mDoTimeToLive, ZREFL_PRIM(Bool), 0x0)             \
  X(Member, ZPBool, mDoVelocity, ZREFL_PRIM(Bool), 0x0)               \
  X(Member, ZPBool, mDoPhriction, ZREFL_PRIM(Bool), 0x0)              \
  X(Member, ZPBool, mDoSpin, ZREFL_PRIM(Bool), 0x0)                   \
  X(Member, ZPBool, mDoScale, ZREFL_PRIM(Bool), 0x0)                  \
  X(Member, ZPBool, mDoAlpha, ZREFL_PRIM(Bool), 0x0)                  \
  X(Member, ZPBool, mDoChaining, ZREFL_PRIM(Bool), 0x0)               \
  X(Member, ZPBool, mAccentuateNoiseFlow, ZREFL_PRIM(Bool), 0x0)      \
  X(Member, ZPBool, mDoTimeToLiveFlow, ZREFL_PRIM(Bool), 0x0)         \
  X(Member, ZPBool, mDoVelocityFlow, ZREFL_PRIM(Bool), 0x0)           \
  X(Member, ZPBool, mDoPhrictionFlow, ZREFL_PRIM(Bool), 0x0)          \
  X(Member, ZPBool, mDoSpinFlow, ZREFL_PRIM(Bool), 0x0)               \
  X(Member, ZPBool, mDoScaleFlow, ZREFL_PRIM(Bool), 0x0)              \
  X(Member, ZPBool, mDoAlphaFlow, ZREFL_PRIM(Bool), 0x0)              \
  X(Member, ZPBool, mDoChainingFlow, ZREFL_PRIM(Bool), 0x0)           \
  X(Member, ZPBool, mAccentuateNoiseASR, ZREFL_PRIM(Bool), 0x0)       \
  X(Member, ZPBool, mDoTimeToLiveASR, ZREFL_PRIM(Bool), 0x0)          \
  X(Member, ZPBool, mDoVelocityASR, ZREFL_PRIM(Bool), 0x0)            \
  X(Member, ZPBool, mDoPhrictionASR, ZREFL_PRIM(Bool), 0x0)           \
  X(Member, ZPBool, mDoSpinASR, ZREFL_PRIM(Bool), 0x0)                \
  X(Member, ZPBool, mDoScaleASR, ZREFL_PRIM(Bool), 0x0)               \
  X(Member, ZPBool, mDoAlphaASR, ZREFL_PRIM(Bool), 0x0)               \
  X(Member, ZPBool, mDoChainingASR, ZREFL_PRIM(Bool), 0x0)            \
  X(Member, float, mVelocity, ZREFL_PRIM(Float), 0x0)                 \
  X(Member, float, mRadius, ZREFL_PRIM(Float), 0x0)                   \
  X(Member, ZPBool, mDoVolume, ZREFL_PRIM(Bool), 0x0)                 \
  X(Member, float, mDisplacementOffset, ZREFL_PRIM(Float), 0x0)       \
  X(Member, int32, mNozzleStyle, ZREFL_PRIM(Int), 0x0)                \
  X(Member, float, mParticleScaleX, ZREFL_PRIM(Float), 0x0)           \
  X(Member, float, mParticleScaleY, ZREFL_PRIM(Float), 0x0)           \
  X(Member, float, mSpinRate, ZREFL_PRIM(Float), 0x0)                 \
  X(Member, float, mColorRed, ZREFL_PRIM(Float), 0x0)                 \
  X(Member, float, mColorGreen, ZREFL_PRIM(Float), 0x0)               \
  X(Member, float, mColorBlue, ZREFL_PRIM(Float), 0x0)                \
  X(Member, float, mColorAlpha, ZREFL_PRIM(Float), 0x0)               \
  X(Member, ZPBool, mDoRandomRotation, ZREFL_PRIM(Bool), 0x0)         \
  X(Member, ZCNoiseSpec, mNoiseSpec, ZREFL_RECORD(ZCNoiseSpec), 0x0)  \
  X(Member, float, mEmissionClampLevel, ZREFL_PRIM(Float), 0x0)       \
  X(Member, float, mNoiseScrollSpeed, ZREFL_PRIM(Float), 0x0)         \
  X(Member, ZPBool, mDoClampNormalize, ZREFL_PRIM(Bool), 0x0)

class ZOPUNNoisyNozzle : public ZOParticleInitNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPUNNOISYNOZZLE_MEMBERS)
  // The packed copy: every member from mAccentuateNoise to mDoClampNormalize.
  static constexpr uint32 kPackedSize = 260;
  void GetNodeColor(ZCByteColor& outColor) const override;
  uint32 GetRequiredDataFlags() const override
  {
    return EPDF_Velocity | EPDF_RotationRate | EPDF_InitialSize | EPDF_PerlinNoiseFactor | EPDF_PhrictionFactor;
  }
  void BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor) override;
  // The baked spawn's nozzle step on one record; a particle under the clamp is ended as the unit
  // data allows (ZFFreeNewParticle).
  void InitParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const override;
  ZREFL_REFLECTED_CLASS(ZOPUNNoisyNozzle)
};

// ---------------------------------------------------------------------------------------------
// Update nodes: each changes live particles every tick.
// ---------------------------------------------------------------------------------------------

#define ZOPUNCOLORBYFUNCTION_MEMBERS(X)                                                        \
  X(Member, ZCZCFloatColorUserFunction, mColor, ZREFL_RECORD(ZCZCFloatColorUserFunction), 0x0) \
  X(Member, ZPBool, mShouldMultByOriginal, ZREFL_PRIM(Bool), 0x0)

class ZOPUNColorByFunction : public ZOParticleUpdateNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPUNCOLORBYFUNCTION_MEMBERS)
  ZOPUNColorByFunction() : mShouldMultByOriginal(0) {}
  void BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor) override;
  void UpdateParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const override;
  ZREFL_REFLECTED_CLASS(ZOPUNColorByFunction)
};

#define ZOPUNFRAMEINDEXBYFUNCTION_MEMBERS(X) \
  X(Member, ZCFloatUserFunction, mFrameIndex, ZREFL_RECORD(ZCFloatUserFunction), 0x0)

class ZOPUNFrameIndexByFunction : public ZOParticleUpdateNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPUNFRAMEINDEXBYFUNCTION_MEMBERS)
  void BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor) override;
  void UpdateParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const override;
  ZREFL_REFLECTED_CLASS(ZOPUNFrameIndexByFunction)
};

#define ZOPUNSIZEBYFUNCTION_MEMBERS(X)                                                  \
  X(Member, ZCZCVector3UserFunction, mSize, ZREFL_RECORD(ZCZCVector3UserFunction), 0x0) \
  X(Member, ZPBool, mShouldMultByOriginal, ZREFL_PRIM(Bool), 0x0)

class ZOPUNSizeByFunction : public ZOParticleUpdateNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPUNSIZEBYFUNCTION_MEMBERS)
  ZOPUNSizeByFunction() : mShouldMultByOriginal(0) {}
  uint32 GetRequiredDataFlags() const override { return mShouldMultByOriginal ? uint32(EPDF_InitialSize) : 0u; }
  void BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor) override;
  void UpdateParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const override;
  ZREFL_REFLECTED_CLASS(ZOPUNSizeByFunction)
};

#define ZOPUNVELOCITYBYFUNCTION_MEMBERS(X)                                                  \
  X(Member, ZCZCVector3UserFunction, mVelocity, ZREFL_RECORD(ZCZCVector3UserFunction), 0x0) \
  X(Member, ZPBool, mShouldMultByOriginal, ZREFL_PRIM(Bool), 0x0)

class ZOPUNVelocityByFunction : public ZOParticleUpdateNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPUNVELOCITYBYFUNCTION_MEMBERS)
  ZOPUNVelocityByFunction() : mShouldMultByOriginal(0) {}
  uint32 GetRequiredDataFlags() const override
  {
    return mShouldMultByOriginal ? uint32(EPDF_Velocity | EPDF_VelocityByFunction) : uint32(EPDF_Velocity);
  }
  void BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor) override;
  void UpdateParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const override;
  ZREFL_REFLECTED_CLASS(ZOPUNVelocityByFunction)
};

#define ZOPUNFRAMEINDEXBYLOOP_MEMBERS(X)                  \
  X(Member, int32, mFirstFrame, ZREFL_PRIM(Int), 0x0)     \
  X(Member, int32, mLastFrame, ZREFL_PRIM(Int), 0x0)      \
  X(Member, float, mFramesPerSecond, ZREFL_PRIM(Float), 0x0)

class ZOPUNFrameIndexByLoop : public ZOParticleUpdateNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPUNFRAMEINDEXBYLOOP_MEMBERS)
  ZOPUNFrameIndexByLoop() : mFirstFrame(0), mLastFrame(0), mFramesPerSecond(0.0f) {}
  void BakeParameters(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor) override;
  // The frame shown at that age (F when the last frame lies below the first).
  static float GetFrame(int32 inFirstFrame, int32 inLastFrame, float inFramesPerSecond, float inAge);
  void UpdateParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const override;
  ZREFL_REFLECTED_CLASS(ZOPUNFrameIndexByLoop)
};

#define ZOPUNPOSITIONBYVELOCITY_MEMBERS(X)

class ZOPUNPositionByVelocity : public ZOParticleUpdateNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPUNPOSITIONBYVELOCITY_MEMBERS)
  uint32 GetRequiredDataFlags() const override { return EPDF_Velocity; }
  ZREFL_REFLECTED_CLASS(ZOPUNPositionByVelocity)
};

#define ZOPUNROTATIONBYRATE_MEMBERS(X)

class ZOPUNRotationByRate : public ZOParticleUpdateNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPUNROTATIONBYRATE_MEMBERS)
  uint32 GetRequiredDataFlags() const override { return EPDF_RotationRate; }
  ZREFL_REFLECTED_CLASS(ZOPUNRotationByRate)
};

#define ZOPUNVELOCITYBYCOLLISION_MEMBERS(X)                               \
  X(Member, int32, mTypeOfVelocityModification, ZREFL_PRIM(Int), 0x0)    \
  X(Member, ZPBool, mDoDamage, ZREFL_PRIM(Bool), 0x0)                     \
  X(Member, float, mDamagePerParticle, ZREFL_PRIM(Float), 0x0)            \
  X(Member, float, mDiminishingVelocityScalar, ZREFL_PRIM(Float), 0x0)

// Bounces particles off movement-blocking donks. Only units that call UpdateParticle use it; a
// unit without a velocity field is left alone, and damage is dealt only by the authority.
class ZOPUNVelocityByCollision : public ZOParticleUpdateNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPUNVELOCITYBYCOLLISION_MEMBERS)
  ZOPUNVelocityByCollision()
      : mTypeOfVelocityModification(0), mDoDamage(0), mDamagePerParticle(0.0f), mDiminishingVelocityScalar(0.0f)
  {
  }
  void UpdateParticle(ZUParticleUnitDataBase* inUnitData, uint8* ioParticle) const override;
  ZREFL_REFLECTED_CLASS(ZOPUNVelocityByCollision)
};

// The damage of a particle hit, dealt to the hit donk's owning entity with no instigator. The
// world defines it (entities live there) and deals it only where this machine is the authority:
// a client would stop on the damage's authority assertion.
class ZEEntity;
void ZFDealParticleHitDamage(ZEEntity* inOwner, float inDamage);
