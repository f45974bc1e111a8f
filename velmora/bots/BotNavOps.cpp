/*
 * Each operation fetches the bot's navigation interactor, makes one call on it and hands the
 * answer to the script through an output or a pin. The operations keep nothing themselves: the
 * route lives in the interactor, where the two set-path operations plan it, the follow and
 * has-path ones ask whether it still exists, and the clear one drops it. A script therefore sets a
 * path first and then polls. The set-path operations weed out targets that cannot be planned to
 * before calling the interactor, so a refused target leaves the present route alone.
 */
#include "velmora/bots/BotNavOps.h"

#include <cmath>

#include "engine/world/Entities.h"
#include "foundation/core/TextWriter.h"
#include "velmora/bots/ShipSpotters.h"
#include "velmora/ships/SkirmishShip.h"

ZREFL_DEFINE_CLASS(ZOSOSkirmishShipNavMeshSetPathToEntity, ZOSOSKIRMISHSHIPNAVMESHSETPATHTOENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishShipNavMeshSetPathToLocation, ZOSOSKIRMISHSHIPNAVMESHSETPATHTOLOCATION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishShipNavMeshFollowSetPath, ZOSOSKIRMISHSHIPNAVMESHFOLLOWSETPATH_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishShipNavMeshHasPath, ZOSOSKIRMISHSHIPNAVMESHHASPATH_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishShipNavMeshClearPath, ZOSOSKIRMISHSHIPNAVMESHCLEARPATH_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSkirmishShipNavMeshGetBestTargetAnywhere,
                   ZOSOSKIRMISHSHIPNAVMESHGETBESTTARGETANYWHERE_MEMBERS)

namespace
{
// A null result is the caller's cue to stop without firing an output or writing a pin.
ZOAICSkirmishShipNavMeshInteractor* NavInteractorOf(ZOStrudelOperation* inOperation,
                                                    ZCStrudelEnvironment* inEnvironment)
{
  return ZFGetBotComponent<ZOAICSkirmishShipNavMeshInteractor>(inOperation, inEnvironment);
}

// Reads the flag word only, so inObject must not be null; both callers test for that first.
bool IsNavEntityDestroyed(const ZOObject* inObject)
{
  return (inObject->mFlags & EOF_IsDestroyed) != 0;
}

void FireNavSuccessOrFailure(ZOStrudelOperation* inOperation, bool inSuccess, ZUArray<int32>* ioOutputs)
{
  ZFFireOutput(inOperation, inSuccess ? u"Success" : u"Failure", ioOutputs);
}
}  // namespace

void ZOSOSkirmishShipNavMeshSetPathToEntity::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                          ZUArray<int32>* ioOutputs)
{
  ZOAICSkirmishShipNavMeshInteractor* interactor = NavInteractorOf(this, ioEnvironment);
  if (!interactor)
    return;
  // Read as a plain object, not as an entity, so that an empty pin and an object of the wrong
  // class can be told apart: the first ends without an output, the second fires "Failure".
  ZOObject* target = ZFReadObjectPin(this, ioEnvironment, u"Entity");
  if (!target)
  {
    ZFPrintf(gTextWriter, u"ZOSOSkirmishShipNavMeshSetPathToEntity Error: target entity is NULL");
    return;
  }
  // This test has to stay ahead of the static_cast below, which checks nothing itself.
  if (!target->IsOfClass(ZEEntity::sClass))
  {
    ZFPrintf(gTextWriter, u"ZOSOSkirmishShipNavMeshSetPathToEntity Error: target entity is not an entity");
    FireNavSuccessOrFailure(this, false, ioOutputs);
    return;
  }
  // A destroyed entity is only looked at through its flags; a ship in a tube has no place on the
  // mesh. Neither touches the current route.
  ZEEntity* entity = static_cast<ZEEntity*>(target);
  // The order of the tests matters: mSkirmhole is read only once the entity is known not to be
  // destroyed and to be a ship.
  if (IsNavEntityDestroyed(entity) ||
      (entity->IsOfClass(SkirmishShip::sClass) && static_cast<SkirmishShip*>(entity)->mSkirmhole))
  {
    FireNavSuccessOrFailure(this, false, ioOutputs);
    return;
  }
  FireNavSuccessOrFailure(this, interactor->PathToEntity(entity), ioOutputs);
}

void ZOSOSkirmishShipNavMeshSetPathToLocation::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                            ZUArray<int32>* ioOutputs)
{
  ZOAICSkirmishShipNavMeshInteractor* interactor = NavInteractorOf(this, ioEnvironment);
  if (!interactor)
    return;
  // Nothing linked to "Location": the origin.
  ZCVector3 location(0.0f, 0.0f, 0.0f);
  // An unlinked pin leaves (0, 0, 0), which passes the finite test below and is planned to like
  // any other point.
  if (ZCEditNetworkVariableIO* pin = ZFGetLinkedPin(this, u"Location"))
    pin->GetVector3(ioEnvironment, location);
  // A goal that is no point cannot be flown to; the route stays as it was.
  if (!std::isfinite(location.mX) || !std::isfinite(location.mY) || !std::isfinite(location.mZ))
  {
    // One bad coordinate is enough: (10, NaN, 5) ends here, before the target pin is even read.
    FireNavSuccessOrFailure(this, false, ioOutputs);
    return;
  }
  // An object of another class, or a destroyed entity, is no target: the interactor refuses.
  ZEEntity* target = ZFReadEntityPin(this, ioEnvironment, u"TargetEntity");
  // Folding a destroyed entity into null leaves a single refusal case, so the one call below
  // settles the output for good and bad targets alike.
  if (target && IsNavEntityDestroyed(target))
    target = nullptr;
  FireNavSuccessOrFailure(this, interactor->PathToLocationNearEntity(target, location), ioOutputs);
}

void ZOSOSkirmishShipNavMeshFollowSetPath::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                        ZUArray<int32>* ioOutputs)
{
  // Only a poll, it moves nothing. "DestinationReached" means no more than that no route exists,
  // so it also fires when none was ever set or when the route was cleared.
  if (ZOAICSkirmishShipNavMeshInteractor* interactor = NavInteractorOf(this, ioEnvironment))
    ZFFireOutput(this, interactor->HasPath() ? u"StillFollowing" : u"DestinationReached", ioOutputs);
}

void ZOSOSkirmishShipNavMeshHasPath::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                  ZUArray<int32>* ioOutputs)
{
  if (ZOAICSkirmishShipNavMeshInteractor* interactor = NavInteractorOf(this, ioEnvironment))
    ZFFireOutput(this, interactor->HasPath() ? u"True" : u"False", ioOutputs);
}

void ZOSOSkirmishShipNavMeshClearPath::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                    ZUArray<int32>*)
{
  // Fires no output; a follow operation run afterwards answers "DestinationReached".
  if (ZOAICSkirmishShipNavMeshInteractor* interactor = NavInteractorOf(this, ioEnvironment))
    interactor->ClearPath();
}

void ZOSOSkirmishShipNavMeshGetBestTargetAnywhere::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32,
                                                                ZUArray<int32>*)
{
  // Without an interactor the pin is not written, so a target from an earlier run stays there.
  if (ZOAICSkirmishShipNavMeshInteractor* interactor = NavInteractorOf(this, ioEnvironment))
    ZFWriteObjectPin(this, ioEnvironment, u"BestTarget", interactor->GetBestTargetAnywhere());
}
