// The bot operations that move a ship relative to one other entity: fleeing, holding a capture
// point or an assault target, escorting a friendly ship, chasing a predicted position, telling
// whether the ship closes on a target, and switching the primary fire. They steer through the
// spotter's MoveInDirection and the navigation interactor's paths, on the authority only.
//
// Settings a designer got wrong (a wander speed outside 0 to 1, an assault target without a
// radius for bots) show a box and stop the program; everything else a script can hand them
// (empty pins, pins of another class, a bot between ships, missing components) ends the
// operation without effect.
#pragma once

#include "velmora/bots/SkirmishShipAI.h"

class ZEEntity;
class ZOAICSpotter;
class ZOAICSkirmishShipNavMeshInteractor;

// Flee straight away from "Target" at full speed, avoiding obstacles.
#define ZOSAIBOMBERFLEE_MEMBERS(X)
class ZOSAIBomberFlee : public ZOStrudelOperation
{
public:
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Bomber Flee"); }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSAIBomberFlee)
};

// Hold "DefendTarget": engage an "AttackTarget" that comes within the tether, orbit a capture
// volume from inside it, or circle any other (assault) target. mWanderRadius and
// mShouldAvoidObstacles are carried for the data but not read here.
#define ZOSAISKIRMISHSHIPDEFENDCAPTUREPOINT_MEMBERS(X)          \
  X(Member, ZPFloat, mTetherFromTarget, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mWanderRadius, ZREFL_PRIM(Float), 0x0)     \
  X(Member, ZPFloat, mWanderSpeed, ZREFL_PRIM(Float), 0x0)      \
  X(Member, ZPBool, mShouldAvoidObstacles, ZREFL_PRIM(Bool), 0x0)
class ZOSAISkirmishShipDefendCapturePoint : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSAISKIRMISHSHIPDEFENDCAPTUREPOINT_MEMBERS)

  void GetNodeColor(ZCByteColor& outColor) const override { outColor = kBotOperationGreen; }
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Skirmish Ship Capture Point Defend"); }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;

  // Virtual operations, in slot order after DoTheStrudel.
  // Orbits an assault target (inOffset: target minus ship) while the way round is clear, else
  // paths to it; a target of another class is left alone.
  virtual void DefendAroundEntity(SkirmishShip* inShip, ZEEntity* inTarget, const ZCVector3& inOffset,
                                  ZOAICSpotter* inSpotter, ZOAICSkirmishShipNavMeshInteractor* inInteractor);

  ZREFL_REFLECTED_CLASS(ZOSAISkirmishShipDefendCapturePoint)
};

// Escort "DefendTarget", slowing near it, and fire "PursueAttacker" when an "AttackTarget" comes
// within the tether (without steering: the script pursues).
#define ZOSAISKIRMISHSHIPDEFENDTARGETENTITY_MEMBERS(X)          \
  X(Member, ZPFloat, mTetherFromTarget, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZPFloat, mWanderRadius, ZREFL_PRIM(Float), 0x0)     \
  X(Member, ZPFloat, mWanderSpeed, ZREFL_PRIM(Float), 0x0)      \
  X(Member, ZPBool, mShouldAvoidObstacles, ZREFL_PRIM(Bool), 0x0)
class ZOSAISkirmishShipDefendTargetEntity : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSAISKIRMISHSHIPDEFENDTARGETENTITY_MEMBERS)

  void GetNodeColor(ZCByteColor& outColor) const override { outColor = kBotOperationGreen; }
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Skirmish Ship Defend Target Entity"); }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSAISkirmishShipDefendTargetEntity)
};

// Keep a support ship beside "DefendTarget", boosting with it.
#define ZOSAISKIRMISHSUPPORTSHIPDEFENDTARGET_MEMBERS(X)
class ZOSAISkirmishSupportShipDefendTarget : public ZOStrudelOperation
{
public:
  void GetNodeColor(ZCByteColor& outColor) const override { outColor = kBotOperationGreen; }
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Skirmish Support Ship Defend Target"); }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSAISkirmishSupportShipDefendTarget)
};

// "Towards" when the own ship moves toward the uncloaked ship "Target", else "Away".
#define ZOSOARESHIPSCLOSING_MEMBERS(X)
class ZOSOAreShipsClosing : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOAreShipsClosing)
};

// Steer at full speed to where "Entity" will be when the ship could reach it.
#define ZOSOMOVETOSHIPPROJECTEDPOSTION_MEMBERS(X) X(Member, ZPBool, mShouldAvoidObstacles, ZREFL_PRIM(Bool), 0x0)
class ZOSOMoveToShipProjectedPostion : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOMOVETOSHIPPROJECTEDPOSTION_MEMBERS)

  void GetDisplayName(ZUString& outName) const override
  {
    outName = ZUString(u"Move To Skirmish Ship Adjusting for Velocity");
  }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOMoveToShipProjectedPostion)
};

// The bot's primary fire := mShooting.
#define ZOSOTOGGLESHOOTING_MEMBERS(X) X(Member, ZPBool, mShooting, ZREFL_PRIM(Bool), 0x0)
class ZOSOToggleShooting : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOTOGGLESHOOTING_MEMBERS)

  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Toggle Shooting"); }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOToggleShooting)
};
