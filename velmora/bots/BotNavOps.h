// The bot operations that plan, test and drop a route on the sector's primary navigation mesh
// through the bot's ship navigation interactor, and the one that picks the best enemy ship
// anywhere in the sector. Following the route is the bot brain's tick, not theirs. Each needs
// the interactor: without one it logs the missing-component line and does nothing else.
#pragma once

#include "velmora/bots/SkirmishShipAI.h"

// Own display name, the node's default colour, a body.
#define ZBOTNAV_OPERATION(Class, Name)                                                                    \
public:                                                                                                    \
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(Name); }                     \
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override; \
  ZREFL_REFLECTED_CLASS(Class)

// "Entity": the entity to plan to; fires "Success" or "Failure" (nothing for an empty pin).
#define ZOSOSKIRMISHSHIPNAVMESHSETPATHTOENTITY_MEMBERS(X)
class ZOSOSkirmishShipNavMeshSetPathToEntity : public ZOStrudelOperation
{
  ZBOTNAV_OPERATION(ZOSOSkirmishShipNavMeshSetPathToEntity, u"NavMesh: Set Path To Entity")
};

// "Location" near "TargetEntity" (both needed); fires "Success" or "Failure".
#define ZOSOSKIRMISHSHIPNAVMESHSETPATHTOLOCATION_MEMBERS(X)
class ZOSOSkirmishShipNavMeshSetPathToLocation : public ZOStrudelOperation
{
  ZBOTNAV_OPERATION(ZOSOSkirmishShipNavMeshSetPathToLocation, u"NavMesh: Set Path To Location")
};

// Fires "StillFollowing" while there is a route, "DestinationReached" once there is none.
#define ZOSOSKIRMISHSHIPNAVMESHFOLLOWSETPATH_MEMBERS(X)
class ZOSOSkirmishShipNavMeshFollowSetPath : public ZOStrudelOperation
{
  ZBOTNAV_OPERATION(ZOSOSkirmishShipNavMeshFollowSetPath, u"NavMesh: Follow Set Path")
};

// Fires "True" or "False".
#define ZOSOSKIRMISHSHIPNAVMESHHASPATH_MEMBERS(X)
class ZOSOSkirmishShipNavMeshHasPath : public ZOStrudelOperation
{
  ZBOTNAV_OPERATION(ZOSOSkirmishShipNavMeshHasPath, u"NavMesh: Has Set Path?")
};

// Drops the route and the follow state.
#define ZOSOSKIRMISHSHIPNAVMESHCLEARPATH_MEMBERS(X)
class ZOSOSkirmishShipNavMeshClearPath : public ZOStrudelOperation
{
  ZBOTNAV_OPERATION(ZOSOSkirmishShipNavMeshClearPath, u"NavMesh: Clear Set Path")
};

// Writes the interactor's best target anywhere (or none) to "BestTarget".
#define ZOSOSKIRMISHSHIPNAVMESHGETBESTTARGETANYWHERE_MEMBERS(X)
class ZOSOSkirmishShipNavMeshGetBestTargetAnywhere : public ZOStrudelOperation
{
  ZBOTNAV_OPERATION(ZOSOSkirmishShipNavMeshGetBestTargetAnywhere, u"NavMesh: Get Best Target Anywhere")
};

#undef ZBOTNAV_OPERATION
