/*
 * Leads a bot script operation from its script environment to what it acts on: the avatar is
 * looked up first, and the ship and the brain are reached through it. Nothing is cached, so each
 * call follows the chain again and sees the bot's present ship. Pin helpers go through one search
 * for a linked pin by name, which lets operations leave pins unconnected without checking for it
 * themselves.
 */
#include "velmora/bots/SkirmishShipAI.h"

#include "engine/script/EditNetworkNode.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/ships/SkirmishShip.h"

ZREFL_DEFINE_CLASS(ZOSOSkirmishGetAllBots, ZOSOSKIRMISHGETALLBOTS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishShipShouldPickupPowerup, ZOSOSKIRMISHSHIPSHOULDPICKUPPOWERUP_MEMBERS)

SkirmishAvatar* ZFGetSkirmishAvatar(ZCStrudelEnvironment* inEnvironment)
{
  ZOAvatar* avatar = ZFGetAIAvatar(inEnvironment);
  // A missing avatar and one of another class both become null here, so the single assertion below
  // covers the two cases.
  SkirmishAvatar* outAvatar = avatar && avatar->IsOfClass(SkirmishAvatar::sClass) ? static_cast<SkirmishAvatar*>(avatar) : nullptr;
  if (!outAvatar)
    ZFAssertFailed("outAvatar", __FILE__, __LINE__);
  return outAvatar;
}

SkirmishShip* ZFGetSkirmishShip(ZCStrudelEnvironment* inEnvironment)
{
  ZOAvatar* avatar = ZFGetAIAvatar(inEnvironment);
  ZEEntity* entity = avatar ? avatar->mMainEntity : nullptr;
  // Leaves before the class test, so a bot without a ship never reaches the assertion.
  if (!entity)
    return nullptr;
  if (!entity->IsOfClass(SkirmishShip::sClass))
  {
    ZFAssertFailed("outShip", __FILE__, __LINE__);
    return nullptr;
  }
  return static_cast<SkirmishShip*>(entity);
}

bool ZFIsCloakedShip(ZEEntity* inEntity)
{
  SkirmishShip* ship = ZFBotAs<SkirmishShip>(inEntity);
  return ship && ship->mIsCloaked;
}

SkirmishLocalAIBrain* ZFGetBotBrain(ZCStrudelEnvironment* inEnvironment)
{
  return ZFGetSkirmishLocalAIBrain(ZFGetAIAvatar(inEnvironment));
}

void ZFFireOutput(ZOStrudelOperation* inOperation, const ZChar* inName, ZUArray<int32>* ioOutputs)
{
  // A caller that passes no output list gets no output fired.
  if (ioOutputs)
    inOperation->GetOutputIndices(inName, *ioOutputs);
}

ZOObject* ZFReadObjectPin(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, const ZChar* inName)
{
  ZOObject* object = nullptr;
  if (ZCEditNetworkVariableIO* pin = ZFGetLinkedPin(inOperation, inName))
    pin->GetObject(inEnvironment, object);
  return object;
}

void ZFWriteObjectPin(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, const ZChar* inName,
                      ZOObject* inValue)
{
  if (ZCEditNetworkVariableIO* pin = ZFGetLinkedPin(inOperation, inName))
    pin->SetObject(inEnvironment, inValue);
}

void ZFWriteIntPin(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment, const ZChar* inName,
                   int32 inValue)
{
  if (ZCEditNetworkVariableIO* pin = ZFGetLinkedPin(inOperation, inName))
    pin->SetInt(inEnvironment, inValue);
}
