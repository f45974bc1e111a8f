#include "engine/particles/ParticleNodes.h"

#include "foundation/core/GlobalFunctions.h"

#include <cstring>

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

bool DerivesFrom(const ZOEditNetworkNode* inNode, const ZOClass* inClass)
{
  return inNode && inClass && inNode->IsOfClass(inClass);
}

// A holder update node whose dynamic flag is as asked.
bool IsHolderUpdate(const ZOEditNetworkNode* inNode, bool inDynamic)
{
  if (!DerivesFrom(inNode, ZOShaftParticleHolderUpdateNode::sClass))
    return false;
  return (static_cast<const ZOShaftParticleHolderUpdateNode*>(inNode)->mIsDynamic != 0) == inDynamic;
}
}  // namespace

uint32 ZFGetParticleDataSize(uint32 inFlags)
{
  // Bit 4 (velocity by function) needs no field of its own.
  struct Field
  {
    uint32 mFlag;
    uint32 mSize;
  };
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
  ZFAssert(false);
  return nullptr;
}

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
  return ZFFindClass(u"Engine.ZOParticleUnit");
}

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

ZPBool ZOShaftParticleUnitNode::CanConnectInput(int32 inIndex, ZOEditNetworkNode* inNode) const
{
  switch (inIndex)
  {
    case 0:
      return DerivesFrom(inNode, ZOShaftParticleHolderInitNode::sClass);
    case 1:
      return DerivesFrom(inNode, ZOShaftParticlePointInitNode::sClass);
    case 2:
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
  ZUString name;
  if (mClass)
    name = mClass->mID.ToString();
  outName = name.GetStringLength() <= 5 ? ZUString() : ZUString(name.GetCString() + 5);
}

uint32 ZOParticleNode::GetRequiredDataFlags() const
{
  return 0;
}

void ZOParticleNode::BakeParameters(uint8*, uint32, uint32&)
{
}

ZPBool ZOParticleNode::CanConnectTo(ZOEditNetworkNode*) const
{
  return 0;
}

uint8* ZOParticleNode::ReserveRecord(uint8* inBlock, uint32 inBlockSize, uint32& ioCursor, uint32 inRecordSize,
                                     EParticleBlockWord inHeaderWord)
{
  if (!inBlock)
  {
    ioCursor += inRecordSize;
    return nullptr;
  }
  // The block is the unit's own, sized by the sizing pass: a record past its end is a fault of
  // the node's two passes disagreeing.
  const bool fits = ioCursor >= EPBW_FirstRecord && ioCursor <= inBlockSize && inRecordSize <= inBlockSize - ioCursor;
  ZFAssert(ioCursor >= EPBW_FirstRecord && ioCursor <= inBlockSize && inRecordSize <= inBlockSize - ioCursor);
  if (!fits)
    return nullptr;
  const uint32 offset = ioCursor;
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

ZPBool ZOShaftParticleHolderUpdateNode::CanConnectTo(ZOEditNetworkNode* inNode) const
{
  return DerivesFrom(inNode, ZOShaftParticleHolderUpdateNode::sClass);
}

void ZOShaftParticleHolderUpdateNode::Apply(ZUShaftParticleUnitData*) const
{
}

ZPBool ZOShaftParticlePointInitNode::CanConnectTo(ZOEditNetworkNode* inNode) const
{
  return DerivesFrom(inNode, ZOShaftParticlePointInitNode::sClass);
}

void ZOShaftParticlePointInitNode::Apply(ZUShaftParticleUnitData*) const
{
}

ZPBool ZOShaftParticlePointUpdateNode::CanConnectTo(ZOEditNetworkNode* inNode) const
{
  return DerivesFrom(inNode, ZOShaftParticlePointUpdateNode::sClass);
}

void ZOShaftParticlePointUpdateNode::Apply(ZUShaftParticleUnitData*) const
{
}
