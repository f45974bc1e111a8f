// The node classes every particle graph shares: the unit nodes that stand for a unit (with the
// rules for what may connect to their inputs) and the operator-node family bases, with the
// protocol by which operator nodes pack their parameters into the unit's baked block. A block
// starts with fixed words; a node's record goes wherever the write cursor stands and the node
// leaves the record's byte offset in its kind's header word.
#pragma once

#include "engine/script/EditNetworkNode.h"

class ZUParticleUnitDataBase;
class ZUShaftParticleUnitData;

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

// The unit this node edits; typed by the nearest base that exists until the unit classes do.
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

protected:
  // The baking step every record shares: in the sizing pass adds inRecordSize and answers null;
  // in the packing pass checks that the record and the header word lie inside the block, stores
  // the offset, advances and answers where to write.
  static uint8* ReserveRecord(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor, uint32 inRecordSize,
                              EParticleBlockWord inHeaderWord);
};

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

// The shaft families: each node acts on a shaft unit's run-time data.
#define ZOSHAFTPARTICLEHOLDERINITNODE_MEMBERS(X)

class ZOShaftParticleHolderInitNode : public ZOParticleNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSHAFTPARTICLEHOLDERINITNODE_MEMBERS)

  ZPBool CanConnectTo(ZOEditNetworkNode* inNode) const override;
  virtual void Apply(ZUShaftParticleUnitData* ioShaftData) const;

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

  ZREFL_REFLECTED_CLASS(ZOShaftParticleHolderUpdateNode)
};

#define ZOSHAFTPARTICLEPOINTINITNODE_MEMBERS(X)

class ZOShaftParticlePointInitNode : public ZOParticleNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSHAFTPARTICLEPOINTINITNODE_MEMBERS)

  ZPBool CanConnectTo(ZOEditNetworkNode* inNode) const override;
  virtual void Apply(ZUShaftParticleUnitData* ioShaftData) const;

  ZREFL_REFLECTED_CLASS(ZOShaftParticlePointInitNode)
};

#define ZOSHAFTPARTICLEPOINTUPDATENODE_MEMBERS(X)

class ZOShaftParticlePointUpdateNode : public ZOParticleNode
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSHAFTPARTICLEPOINTUPDATENODE_MEMBERS)

  ZPBool CanConnectTo(ZOEditNetworkNode* inNode) const override;
  virtual void Apply(ZUShaftParticleUnitData* ioShaftData) const;

  ZREFL_REFLECTED_CLASS(ZOShaftParticlePointUpdateNode)
};
