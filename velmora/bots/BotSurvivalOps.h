// The survival mode's pursuit operations: every enemy wave bot hunts the local player, each ship
// kind in its own way. All but the support ship first let the bot brain fly its detour point
// (SkirmishLocalAIBrain::SteerViaSurvivalFleeGoal). They run on the authority, fire no outputs of
// their own and steer through the bot's spotter (and the support ship's navigation interactor).
//
// Hostile settings never stop the program: a gun level past the end of its table, a target at a
// location that is not a number or a bot without ship, spotter or player leave the steering as it
// was.
#pragma once

#include "engine/script/Strudel.h"
#include "foundation/object/Reflection.h"

// Attack runs: straight at the player while far, then one break to its left or right that lasts
// until the player is far again.
#define ZOSOSKIRMISHSURVIVALFIGHTERFINDANDPURSUETARGET_MEMBERS(X) \
  X(Member, ZPFloat, mDistanceToStartAttackRun, ZREFL_PRIM(Float), 0x0)

class ZOSOSkirmishSurvivalFighterFindAndPursueTarget : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSKIRMISHSURVIVALFIGHTERFINDANDPURSUETARGET_MEMBERS)
  void GetDisplayName(ZUString& outName) const override
  {
    outName = ZUString(u"Survival Fighter- Find And Pursue Target");
  }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSkirmishSurvivalFighterFindAndPursueTarget)
};

// Flies to the nearer of the two points beside the player's course at two thirds of the mine's
// blast radius, boosting while close to it.
#define ZOSOSKIRMISHSURVIVALBOMBERFINDANDPURSUETARGET_MEMBERS(X) \
  X(Member, ZPFloat, mBoostDistance, ZREFL_PRIM(Float), 0x0)

class ZOSOSkirmishSurvivalBomberFindAndPursueTarget : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSKIRMISHSURVIVALBOMBERFINDANDPURSUETARGET_MEMBERS)
  void GetDisplayName(ZUString& outName) const override
  {
    outName = ZUString(u"Survival Bomber- Find And Pursue Target");
  }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSkirmishSurvivalBomberFindAndPursueTarget)
};

// Closes to the missile's reach, then wanders about while charging and fires charged shots with
// a computed lead. mLeashDistance is kept for the data; the body does not read it.
#define ZOSOSKIRMISHSURVIVALFRIGATEFINDANDPURSUETARGET_MEMBERS(X) \
  X(Member, ZPFloat, mLeashDistance, ZREFL_PRIM(Float), 0x0)

class ZOSOSkirmishSurvivalFrigateFindAndPursueTarget : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSKIRMISHSURVIVALFRIGATEFINDANDPURSUETARGET_MEMBERS)
  void GetDisplayName(ZUString& outName) const override
  {
    outName = ZUString(u"Survival Frigate- Find And Pursue Target");
  }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSkirmishSurvivalFrigateFindAndPursueTarget)
};

// Circles the player at a whole-number radius drawn once per life of the bot's ship.
#define ZOSOSKIRMISHSURVIVALFLAGSHIPFINDANDPURSUETARGET_MEMBERS(X) \
  X(Member, ZPFloat, mOrbitDistance, ZREFL_PRIM(Float), 0x0)       \
  X(Member, ZPFloat, mOrbitVariance, ZREFL_PRIM(Float), 0x0)

class ZOSOSkirmishSurvivalFlagshipFindAndPursueTarget : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSKIRMISHSURVIVALFLAGSHIPFINDANDPURSUETARGET_MEMBERS)
  void GetDisplayName(ZUString& outName) const override
  {
    outName = ZUString(u"Survival Flagship- Find And Pursue Target");
  }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSkirmishSurvivalFlagshipFindAndPursueTarget)
};

// Straight at the player.
#define ZOSOSKIRMISHSURVIVALRAMMERFINDANDPURSUETARGET_MEMBERS(X)

class ZOSOSkirmishSurvivalRammerFindAndPursueTarget : public ZOStrudelOperation
{
public:
  void GetDisplayName(ZUString& outName) const override
  {
    outName = ZUString(u"Survival Rammer- Find And Pursue Target");
  }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSkirmishSurvivalRammerFindAndPursueTarget)
};

// Escorts the nearest friendly bot no other support ship follows (distances are gaps between
// hulls); without one it keeps out of the player's reach.
#define ZOSOSKIRMISHSURVIVALSUPPORTFINDANDPURSUETARGET_MEMBERS(X) \
  X(Member, ZPFloat, mMaxRange, ZREFL_PRIM(Float), 0x0)           \
  X(Member, ZPFloat, mMinRange, ZREFL_PRIM(Float), 0x0)           \
  X(Member, ZPFloat, mRangeToFlee, ZREFL_PRIM(Float), 0x0)

class ZOSOSkirmishSurvivalSupportFindAndPursueTarget : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSKIRMISHSURVIVALSUPPORTFINDANDPURSUETARGET_MEMBERS)
  void GetDisplayName(ZUString& outName) const override
  {
    outName = ZUString(u"Survival Support- Find And Pursue Target");
  }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSkirmishSurvivalSupportFindAndPursueTarget)
};
