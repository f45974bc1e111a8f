// Bot script operations that pick something to go for and write it to a variable pin (the nearest
// spotted enemy, the defend target, a capture point, a weighted priority target, a station, a
// turret, a pickup, a ship for a support ship to heal, the nearest entity of some classes), and
// the two tests that tell whether a target may be attacked or healed right now.
//
// Every distance is a squared distance between locations; every best search starts at 1e37 and
// takes a candidate only when strictly better, so the first of equals (list order) wins.
#pragma once

#include "velmora/bots/SkirmishShipAI.h"

class ZEBaseInventoryObjectDepot;
class SkirmishAvatar;

// Whether the depot may be gone for: active, not destroyed, and off the navigation mesh or on an
// open face of the primary mesh.
bool ZFIsDepotReachable(ZEBaseInventoryObjectDepot* inDepot);
// How little a bot wants the depot: a random draw for what it lacks, 999999 for the rest, never
// below 0.1.
float ZFGetDepotWeight(ZEBaseInventoryObjectDepot* inDepot, SkirmishAvatar* inAvatar, SkirmishShip* inShip);

#define ZBOT_TARGET_OPERATION(Class, Name)                                                                   \
public:                                                                                                      \
  void GetDisplayName(ZUString& outName) const override                                                      \
  {                                                                                                          \
    outName = ZUString(Name);                                                                                \
  }                                                                                                          \
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override; \
  ZREFL_REFLECTED_CLASS(Class)

#define ZOSOSKIRMISHGETSPOTTEDENEMY_MEMBERS(X)
class ZOSOSkirmishGetSpottedEnemy : public ZOStrudelOperation
{
public:
  void GetNodeColor(ZCByteColor& outColor) const override { outColor = kBotOperationGreen; }
  ZBOT_TARGET_OPERATION(ZOSOSkirmishGetSpottedEnemy, u"Get Spotted Enemy")
};

#define ZOSOSKIRMISHSHIPGETCURRENTDEFENSETARGET_MEMBERS(X)
class ZOSOSkirmishShipGetCurrentDefenseTarget : public ZOStrudelOperation
{
  ZBOT_TARGET_OPERATION(ZOSOSkirmishShipGetCurrentDefenseTarget, u"Get Defense Target")
};

// mShouldAttackPoints: points to take (set) or points to hold.
#define ZOSOSKIRMISHSHIPGETBESTCAPTUREPOINT_MEMBERS(X) \
  X(Member, ZPBool, mShouldAttackPoints, ZREFL_PRIM(Bool), 0x0)
class ZOSOSkirmishShipGetBestCapturePoint : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSKIRMISHSHIPGETBESTCAPTUREPOINT_MEMBERS)
  ZBOT_TARGET_OPERATION(ZOSOSkirmishShipGetBestCapturePoint, u"Get Spotted Capture Point")
};

// mPriority: 0 ships, 1 single-player hubs, 2 turrets are preferred; other values prefer nothing.
#define ZOSOSKIRMISHSHIPGETBESTPRIORITYTARGET_MEMBERS(X) X(Member, ZPInt, mPriority, ZREFL_PRIM(Int), 0x0)
class ZOSOSkirmishShipGetBestPriorityTarget : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSKIRMISHSHIPGETBESTPRIORITYTARGET_MEMBERS)
  ZBOT_TARGET_OPERATION(ZOSOSkirmishShipGetBestPriorityTarget, u"Get Best Priority Target")
};

#define ZOSOSKIRMISHSHIPGETBESTSTATION_MEMBERS(X)
class ZOSOSkirmishShipGetBestStation : public ZOStrudelOperation
{
  ZBOT_TARGET_OPERATION(ZOSOSkirmishShipGetBestStation, u"Get Best Station")
};

#define ZOSOSKIRMISHSHIPGETBESTTURRET_MEMBERS(X)
class ZOSOSkirmishShipGetBestTurret : public ZOStrudelOperation
{
  ZBOT_TARGET_OPERATION(ZOSOSkirmishShipGetBestTurret, u"Get Best Turret")
};

// mPriority is kept with the templates; the body does not read it.
#define ZOSOSKIRMISHSHIPGETBESTPICKUP_MEMBERS(X) X(Member, ZPInt, mPriority, ZREFL_PRIM(Int), 0x0)
class ZOSOSkirmishShipGetBestPickup : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSKIRMISHSHIPGETBESTPICKUP_MEMBERS)
  ZBOT_TARGET_OPERATION(ZOSOSkirmishShipGetBestPickup, u"Get Best pickup for hp / energy")
};

#define ZOSOSKIRMISHSUPPORTSHIPGETBESTTARGET_MEMBERS(X)
class ZOSOSkirmishSupportShipGetBestTarget : public ZOStrudelOperation
{
  ZBOT_TARGET_OPERATION(ZOSOSkirmishSupportShipGetBestTarget, u"Get Best Target For Support")
};

#define ZOSOSKIRMISHISENTITYATTACKABLE_MEMBERS(X)
class ZOSOSkirmishIsEntityAttackable : public ZOStrudelOperation
{
  ZBOT_TARGET_OPERATION(ZOSOSkirmishIsEntityAttackable, u"Is Entity Attackable")
};

#define ZOSOSKIRMISHISENTITYHEALABLE_MEMBERS(X)
class ZOSOSkirmishIsEntityHealable : public ZOStrudelOperation
{
  ZBOT_TARGET_OPERATION(ZOSOSkirmishIsEntityHealable, u"Is Entity Healable")
};

// mClassesToMatch: an entity matches when it is of any of them. mFactionRelation: 0 any faction,
// 1 the own avatar's, 2 another; other values match nothing.
#define ZOSOGETNEARESTENTITYOFCLASS_MEMBERS(X)                             \
  X(Member, ZUArray<ZOClass*>, mClassesToMatch, ZREFL_CLASS(ZOClass), 0x0) \
  X(Member, ZPInt, mFactionRelation, ZREFL_PRIM(Int), 0x0)
class ZOSOGetNearestEntityOfClass : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOGETNEARESTENTITYOFCLASS_MEMBERS)
  // Whether inEntity passes the classes and the relation to inOwnFaction (null: no own avatar).
  bool Matches(ZEEntity* inEntity, const int32* inOwnFaction) const;
  ZBOT_TARGET_OPERATION(ZOSOGetNearestEntityOfClass, u"Get Nearest Entity Of Class")
};
