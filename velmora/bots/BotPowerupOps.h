// The bot operations around special powerups: noticing a depot that hands one out, telling which
// one the ship holds, deciding when to fire it and firing it. A ship holds at most one, the item
// in slot 3 of its inventory; using it always goes through the avatar logic, which takes the item
// out and applies it. They run where the bot's brain runs (the authority).
#pragma once

#include "engine/script/StrudelVariables.h"
#include "velmora/bots/SkirmishShipAI.h"

class SkirmishGambitPowerup;
class SkirmishShip;
class ZOAICSpotter;

// The special powerup inShip holds; null for no ship, an empty slot or another kind of item.
SkirmishGambitPowerup* ZFGetHeldPowerup(SkirmishShip* inShip);

// The first spotted item depot (handing out the item named by "PowerUpToCheckStr", when that is
// set) to "SpottedPowerUpObj"; the integer 0 there when none matches.
#define ZOSOSKIRMISHSHIPGETSPOTTEDPOWERUP_MEMBERS(X)
class ZOSOSkirmishShipGetSpottedPowerup : public ZOStrudelOperation
{
public:
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Get Spotted Powerup"); }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSkirmishShipGetSpottedPowerup)
};

// "TRUE" when the ship holds a powerup (named "PowerupName", when that pin is linked and set).
#define ZOSOSKIRMISHSHIPHASPOWERUP_MEMBERS(X)
class ZOSOSkirmishShipHasPowerup : public ZOStrudelOperation
{
public:
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Does Ship Have A Powerup"); }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSkirmishShipHasPowerup)
};

// Uses the held powerup when the situation suits its kind (the first matching rule decides).
#define ZOSOSKIRMISHSHIPUSEPOWERUPIFABLE_MEMBERS(X)
class ZOSOSkirmishShipUsePowerupIfAble : public ZOStrudelOperation
{
public:
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Use powerup if able"); }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  // Virtual operations, in slot order after DoTheStrudel.
  // Uses the powerup when a spotted enemy (cloaked ships not counted) is closer than inRange.
  virtual void UsePowerupIfEnemyWithin(SkirmishShip* inShip, ZOAICSpotter* inSpotter, float inRange);
  ZREFL_REFLECTED_CLASS(ZOSOSkirmishShipUsePowerupIfAble)
};

// Uses the held powerup, whatever the situation.
#define ZOSOUSECURRENTPOWERUP_MEMBERS(X)
class ZOSOUseCurrentPowerup : public ZOStrudelOperation
{
public:
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Use Current Powerup"); }
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOUseCurrentPowerup)
};

// The held powerup's name as a script value; "none" when the ship holds none.
#define ZOSVGETCURRENTPOWERUPNAME_MEMBERS(X)
class ZOSVGetCurrentPowerupName : public ZOStrudelOutVariable
{
public:
  void GetDisplayName(ZUString& outName) const override { outName = ZUString(u"Get Current Powerup Name"); }
  void GetString(ZCStrudelEnvironment* inEnvironment, ZUString& outValue) override;
  void AppendStrings(ZCStrudelEnvironment* inEnvironment, ZUArray<ZUString>& ioValues) override;
  ZREFL_REFLECTED_CLASS(ZOSVGetCurrentPowerupName)
};
