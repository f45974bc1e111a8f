// Small bot operations: branches on the bot brain's state and on the game type, the nearest
// place to respawn and the respawn itself, and the ship at a wormhole's mouth (entering it,
// rolling inside it). Those that need the ship end without effect or output while the bot has
// none.
#pragma once

#include "velmora/bots/SkirmishShipAI.h"

// Own display name, the node's default colour, a body.
#define ZBOTSTATE_OPERATION(Class, Name)                                                                  \
public:                                                                                                    \
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(Name); }                     \
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override; \
  ZREFL_REFLECTED_CLASS(Class)

// Writes to "RespawnObject" the nearest friendly respawn trigger (or, when
// mShouldConsiderFlagships, friendly flagship still flying); none when there is none.
#define ZOSOGETNEARESTRESPAWNOBJECT_MEMBERS(X) X(Member, ZPBool, mShouldConsiderFlagships, ZREFL_PRIM(Bool), 0x0)
class ZOSOGetNearestRespawnObject : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOGETNEARESTRESPAWNOBJECT_MEMBERS)
  ZBOTSTATE_OPERATION(ZOSOGetNearestRespawnObject, u"Get Nearest Respawn Object")
};

// "CAN" for an escape pod inside a respawn trigger, else "CANNOT".
#define ZOSOCANRESPAWN_MEMBERS(X)
class ZOSOCanRespawn : public ZOStrudelOperation
{
  ZBOTSTATE_OPERATION(ZOSOCanRespawn, u"Can Respawn?")
};

// The bot brain respawns its ship; the brain chooses the template, mTemplateToUse is not read.
#define ZOSORESPAWNSKIRMISHSHIP_MEMBERS(X) X(Member, ZOObject*, mTemplateToUse, ZREFL_CLASS(ZOObject), 0x0)
class ZOSORespawnSkirmishShip : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSORESPAWNSKIRMISHSHIP_MEMBERS)
  ZBOTSTATE_OPERATION(ZOSORespawnSkirmishShip, u"Respawn Skirmish Ship")
};

// Fires the output named after the bot brain's state ("Idle" for the states without one).
#define ZOSOGRABAISTATE_MEMBERS(X)
class ZOSOGrabAIState : public ZOStrudelOperation
{
  ZBOTSTATE_OPERATION(ZOSOGrabAIState, u"Grab AI State")
};

// "CapturePoint", "StationDefense" or "Deathmatch", by the game logic's own class.
#define ZOSOGRABGAMETYPE_MEMBERS(X)
class ZOSOGrabGameType : public ZOStrudelOperation
{
  ZBOTSTATE_OPERATION(ZOSOGrabGameType, u"Grab Game Type")
};

// At a wormhole trigger that lets the ship in: the avatar logic tries to enter, "SUCCESS";
// otherwise "FAILURE".
#define ZOSOSHIPTRYTOENTERWORMHOLE_MEMBERS(X)
class ZOSOShipTryToEnterWormhole : public ZOStrudelOperation
{
  ZBOTSTATE_OPERATION(ZOSOShipTryToEnterWormhole, u"Try To Enter Wormhole")
};

// "TRUE" while the ship touches a wormhole trigger, else "FALSE".
#define ZOSOSHIPISATWORMHOLEENTERANCE_MEMBERS(X)
class ZOSOShipIsAtWormholeEnterance : public ZOStrudelOperation
{
  ZBOTSTATE_OPERATION(ZOSOShipIsAtWormholeEnterance, u"Is At Wormhole Enterance")
};

// mDesiredRoll 1 rolls one way at full roll speed, 2 the other way, anything else not at all.
#define ZOSOSHIPWORMHOLEROLL_MEMBERS(X) X(Member, ZPInt, mDesiredRoll, ZREFL_PRIM(Int), 0x0)
class ZOSOShipWormholeRoll : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSHIPWORMHOLEROLL_MEMBERS)
  ZBOTSTATE_OPERATION(ZOSOShipWormholeRoll, u"Wormhole Roll")
};

#undef ZBOTSTATE_OPERATION
