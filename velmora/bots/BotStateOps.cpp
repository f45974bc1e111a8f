/*
 * Script operations that let a bot's script branch on the bot's situation and act on it. Each run
 * starts from the script environment: most operations fetch the bot's ship or its brain from there
 * and return at once when it is missing, which leaves pins and outputs untouched. Results go back
 * either as an object written to a named pin or as one fired output, whose name must match the one
 * the script links to. The operations call nothing of one another; what they share is the state
 * kept on the ship and the brain, such as the wormhole the ship is touching.
 */
#include "velmora/bots/BotStateOps.h"

#include "engine/world/Universe.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/rules/OtherModes.h"
#include "velmora/rules/SkirmishCapturePointGameLogic.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/rules/WormholeOperations.h"
#include "velmora/rules/WormholeTrigger.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"

ZREFL_DEFINE_CLASS(ZOSOGetNearestRespawnObject, ZOSOGETNEARESTRESPAWNOBJECT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOCanRespawn, ZOSOCANRESPAWN_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSORespawnSkirmishShip, ZOSORESPAWNSKIRMISHSHIP_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGrabAIState, ZOSOGRABAISTATE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGrabGameType, ZOSOGRABGAMETYPE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOShipTryToEnterWormhole, ZOSOSHIPTRYTOENTERWORMHOLE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOShipIsAtWormholeEnterance, ZOSOSHIPISATWORMHOLEENTERANCE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOShipWormholeRoll, ZOSOSHIPWORMHOLEROLL_MEMBERS)

namespace
{
bool IsStateEntityDestroyed(const ZOObject* inObject)
{
  return (inObject->mFlags & EOF_IsDestroyed) != 0;
}

// Whether inEntity is a respawn place for a ship of inAvatar.
bool IsRespawnPlace(ZEEntity* inEntity, ZOAvatar* inAvatar, bool inConsiderFlagships)
{
  // A destroyed entity is looked at no further than its flags.
  if (!inEntity || IsStateEntityDestroyed(inEntity))
    return false;
  // Triggers are matched by equal faction, so the flagship setting has no influence on them. The
  // flagship test below asks the avatars whether they are friendly instead.
  if (inEntity->IsOfClass(RespawnTrigger::sClass))
    return static_cast<RespawnTrigger*>(inEntity)->mFaction == inAvatar->mFaction;
  // The bot's own flagship counts as well.
  return inConsiderFlagships && inEntity->IsOfClass(SkirmishFlagShip::sClass) && inEntity->mAvatar &&
         inEntity->mAvatar->IsFriendly(inAvatar);
}
}  // namespace

// Walks over every entity in the world on each run, so the cost grows with the size of the level.
// A ship without an avatar has no faction to compare and leaves the pin as it was.
void ZOSOGetNearestRespawnObject::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  SkirmishShip* ship = ZFGetSkirmishShip(ioEnvironment);
  if (!ship || !ship->mAvatar)
    return;
  ZEEntity* nearest = nullptr;
  float nearestDistanceSquared = 0.0f;
  for (ZUEntityIterator it(ZEEntity::sClass); it.IsValid(); it.Next())
  {
    ZEEntity* entity = it.GetCurrent();
    if (!IsRespawnPlace(entity, ship->mAvatar, mShouldConsiderFlagships != 0))
      continue;
    const float distanceSquared = (entity->mLocation - ship->mLocation).GetLengthSquared();
    // The test for an empty nearest lets the first match in, so the starting distance of 0 is
    // never compared. Squared distances order the same way as real ones, and equal distances keep
    // the entity found first.
    if (!nearest || distanceSquared < nearestDistanceSquared)
    {
      nearest = entity;
      nearestDistanceSquared = distanceSquared;
    }
  }
  // Written even when nothing matched: the pin then holds null, not the result of an earlier run.
  ZFWriteObjectPin(this, ioEnvironment, u"RespawnObject", nearest);
}

void ZOSOCanRespawn::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  SkirmishShip* ship = ZFGetSkirmishShip(ioEnvironment);
  if (!ship)
    return;
  // The class test has to come first, because only an escape pod has the trigger member that the
  // cast reaches. Any other ship ends up at CANNOT.
  const bool inTrigger = ship->IsOfClass(EscapePod::sClass) && static_cast<EscapePod*>(ship)->mCurrentRespawnTrigger;
  ZFFireOutput(this, inTrigger ? u"CAN" : u"CANNOT", ioOutputs);
}

void ZOSORespawnSkirmishShip::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  if (SkirmishLocalAIBrain* brain = ZFGetBotBrain(ioEnvironment))
    brain->RespawnBot();
}

void ZOSOGrabAIState::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  SkirmishLocalAIBrain* brain = ZFGetBotBrain(ioEnvironment);
  if (!brain)
    return;
  // Stays in place for every state the switch does not list, so a newly added state reports Idle
  // until it gets a case here.
  const ZChar* output = u"Idle";
  switch (brain->mCurrentState)
  {
    case ESBS_AttackTarget: output = u"AttackTarget"; break;
    case ESBS_DefendTarget: output = u"DefendTarget"; break;
    case ESBS_Wander: output = u"Wander"; break;
    case ESBS_Decoy: output = u"Decoy"; break;
    case ESBS_PlayerAttack: output = u"PlayerAttack"; break;
    case ESBS_PlatformAttack: output = u"PlatformAttack"; break;
    case ESBS_HubAttack: output = u"HubAttack"; break;
    default: break;
  }
  ZFFireOutput(this, output, ioOutputs);
}

// Needs neither bot nor ship, so one output fires on each run. Without a game logic the class is
// null and the answer is Deathmatch.
void ZOSOGrabGameType::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>* ioOutputs)
{
  // The class itself, not its family: the assault logic is built on the capture-point one and
  // still plays as a deathmatch here.
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  const ZOClass* logicClass = logic ? logic->mClass : nullptr;
  const ZChar* output = logicClass && logicClass == SkirmishCapturePointGameLogic::sClass     ? u"CapturePoint"
                        : logicClass && logicClass == SkirmishStationDefenseGameLogic::sClass ? u"StationDefense"
                                                                                              : u"Deathmatch";
  ZFFireOutput(this, output, ioOutputs);
}

void ZOSOShipTryToEnterWormhole::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  SkirmishShip* ship = ZFGetSkirmishShip(ioEnvironment);
  if (!ship)
    return;
  ZEEntity* wormhole = ship->mCurrentCollidingWormhole;
  // The touched entity is held as a plain entity pointer, so null, the destroyed flag and the
  // class are checked in this order before the cast.
  WormholeTrigger* trigger = wormhole && !IsStateEntityDestroyed(wormhole) && wormhole->IsOfClass(WormholeTrigger::sClass)
                                 ? static_cast<WormholeTrigger*>(wormhole)
                                 : nullptr;
  SkirmishAvatar* avatar = ship->mAvatar && ship->mAvatar->IsOfClass(SkirmishAvatar::sClass)
                               ? static_cast<SkirmishAvatar*>(ship->mAvatar)
                               : nullptr;
  // The trigger's own entry check comes last, since it can only be asked once a live trigger is
  // known. Any failed condition fires FAILURE, while a bot without a ship fires nothing.
  if (!trigger || !avatar || !avatar->mSkirmishAvatarLogic || !trigger->CanShipEnter(ship))
  {
    ZFFireOutput(this, u"FAILURE", ioOutputs);
    return;
  }
  avatar->mSkirmishAvatarLogic->TryToEnterWormhole();
  // Tells that the attempt was made; no result of the attempt is looked at.
  ZFFireOutput(this, u"SUCCESS", ioOutputs);
}

void ZOSOShipIsAtWormholeEnterance::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  // Only tests that a wormhole is recorded on the ship. The operation that enters one checks more,
  // so TRUE here can still be followed by FAILURE there.
  if (SkirmishShip* ship = ZFGetSkirmishShip(ioEnvironment))
    ZFFireOutput(this, ship->mCurrentCollidingWormhole ? u"TRUE" : u"FALSE", ioOutputs);
}

void ZOSOShipWormholeRoll::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  SkirmishShip* ship = ZFGetSkirmishShip(ioEnvironment);
  if (!ship)
    return;
  // Sets a velocity that stays on the ship until it is written again, so stopping the roll takes
  // another run with a value other than 1 or 2. With a maximum of 90, a setting of 1 gives -90, 2
  // gives 90 and 0 gives 0.
  ship->mWormholeRollVelocity = mDesiredRoll == 1   ? -ship->mMaxWormholeRollSpeed
                                : mDesiredRoll == 2 ? ship->mMaxWormholeRollSpeed
                                                    : 0.0f;
}
