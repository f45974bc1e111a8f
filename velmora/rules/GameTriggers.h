// The game's script triggers: one class per game event designers script against. Each is fired
// by the code of its event through ZCStrudelEnvironment::FireTriggersOfClass in the universe's
// environment (ZFFireGameTriggers below). Most player events fire in tutorial games only.
// Nothing fires ZOSTPlayerEnterExitWormhole, ZOSTPlayerRespawnsFromEscapePod or
// ZOSTPlayerInBreakApartMode: designers may place them, but they never fire.
//
// Fired now: the capture volume's two, ZOSTPlayerShotDownShip (the avatar logic's kill credit),
// ZOSTPlayerDies (a ship's death in a tutorial), ZOSTShipSpawned (the local pilot's new ship),
// ZOSTPlayerBoosted with the two formation triggers (the pilot's controls), and in a tutorial
// ZOSTPlayerGotSpecialPickup and ZOSTPlayerUsedSpecialPickup (the special powerups) and
// ZOSTPlayerGetsCommonPickup (a ship's permanent powerups), and the three wormhole phases on a
// wormhole trigger's own list (WormholeTrigger.cpp), and ZOSTShipEnteredWormhole and
// ZOSTShipExitedWormhole in the current state of a bot's AI state machine (the bot brain),
// ZOSTFlagCaptured (the capture-the-flag depots), ZOSTPlayerSpawn and survival's ZOSTPlayerDies
// (the survival logic), and ZOSTPlayerOpenedSectorMap (the pilot's map key).
#pragma once

#include "engine/script/Strudel.h"
#include "foundation/object/Reflection.h"

// The triggers that declare nothing of their own and keep the base Trigger.
#define ZREFL_GAME_PLAIN_TRIGGER(Name)  \
  class Name : public ZOStrudelTrigger  \
  {                                     \
  public:                               \
    ZREFL_REFLECTED_CLASS(Name)         \
  };

ZREFL_GAME_PLAIN_TRIGGER(ZOSTPlayerBoosted)
ZREFL_GAME_PLAIN_TRIGGER(ZOSTPlayerDies)
ZREFL_GAME_PLAIN_TRIGGER(ZOSTPlayerGetsCommonPickup)
ZREFL_GAME_PLAIN_TRIGGER(ZOSTPlayerGotSpecialPickup)
ZREFL_GAME_PLAIN_TRIGGER(ZOSTPlayerInBreakApartMode)
ZREFL_GAME_PLAIN_TRIGGER(ZOSTPlayerJoinedFormation)
ZREFL_GAME_PLAIN_TRIGGER(ZOSTPlayerLeftFormation)
ZREFL_GAME_PLAIN_TRIGGER(ZOSTPlayerOpenedSectorMap)
ZREFL_GAME_PLAIN_TRIGGER(ZOSTPlayerRespawnsFromEscapePod)
ZREFL_GAME_PLAIN_TRIGGER(ZOSTPlayerShotDownShip)
ZREFL_GAME_PLAIN_TRIGGER(ZOSTPlayerSpawn)
ZREFL_GAME_PLAIN_TRIGGER(ZOSTShipSpawned)
ZREFL_GAME_PLAIN_TRIGGER(ZOSTWormholeClosed)
ZREFL_GAME_PLAIN_TRIGGER(ZOSTWormholeOpened)
ZREFL_GAME_PLAIN_TRIGGER(ZOSTWormholeWarmingUp)
#undef ZREFL_GAME_PLAIN_TRIGGER

#define ZOSTFLAGCAPTURED_MEMBERS(X)
// The triggerer is the ship that brought the flag: its faction goes to "FactionScoring" first.
class ZOSTFlagCaptured : public ZOStrudelTrigger
{
public:
  void Trigger(ZCStrudelEnvironment* ioEnvironment, ZOObject* inOwner, ZOObject* inTriggerer,
               const ZUArray<int32>* inOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSTFlagCaptured)
};

#define ZOSTPLAYERUSEDSPECIALPICKUP_MEMBERS(X)
// The triggerer (the powerup used) goes to "PickupUsed" first.
class ZOSTPlayerUsedSpecialPickup : public ZOStrudelTrigger
{
public:
  void Trigger(ZCStrudelEnvironment* ioEnvironment, ZOObject* inOwner, ZOObject* inTriggerer,
               const ZUArray<int32>* inOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSTPlayerUsedSpecialPickup)
};

// mFactionsThatTrigger: 1 or 2 fire only for that faction, any other value for every faction.
#define ZOSTPOINTCAPTURED_MEMBERS(X) X(Member, ZPInt, mFactionsThatTrigger, ZREFL_PRIM(Int), 0x0)
// Filters on the volume's mFaction (the faction that took it).
class ZOSTPointCaptured : public ZOStrudelTrigger
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSTPOINTCAPTURED_MEMBERS)
  void Trigger(ZCStrudelEnvironment* ioEnvironment, ZOObject* inOwner, ZOObject* inTriggerer,
               const ZUArray<int32>* inOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSTPointCaptured)
};

#define ZOSTPOINTLOST_MEMBERS(X) X(Member, ZPInt, mFactionsThatTrigger, ZREFL_PRIM(Int), 0x0)
// Filters on the volume's mPreviousFaction (the faction that lost it).
class ZOSTPointLost : public ZOStrudelTrigger
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSTPOINTLOST_MEMBERS)
  void Trigger(ZCStrudelEnvironment* ioEnvironment, ZOObject* inOwner, ZOObject* inTriggerer,
               const ZUArray<int32>* inOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSTPointLost)
};

#define ZOSTPLAYERENTEREXITWORMHOLE_MEMBERS(X) X(Member, ZPBool, mEntering, ZREFL_PRIM(Bool), 0x0)
class ZOSTPlayerEnterExitWormhole : public ZOStrudelTrigger
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSTPLAYERENTEREXITWORMHOLE_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZOSTPlayerEnterExitWormhole)
};

#define ZOSTSHIPENTEREDWORMHOLE_MEMBERS(X)
class ZOSTShipEnteredWormhole : public ZOStrudelTrigger
{
public:
  void GetDisplayName(ZUString& outName) const override { outName = u"Trigger: Ship Entered Wormhole"; }
  ZREFL_REFLECTED_CLASS(ZOSTShipEnteredWormhole)
};

#define ZOSTSHIPEXITEDWORMHOLE_MEMBERS(X)
class ZOSTShipExitedWormhole : public ZOStrudelTrigger
{
public:
  void GetDisplayName(ZUString& outName) const override { outName = u"Trigger: Ship Exited Wormhole"; }
  ZREFL_REFLECTED_CLASS(ZOSTShipExitedWormhole)
};

// Fires the triggers of inClass among inPieces in the universe's environment with output 0 (or,
// with inAllOutputs, every output). Nothing without a universe or class.
void ZFFireGameTriggers(const ZUArray<ZOStrudelPiece*>& inPieces, ZOClass* inClass, ZOObject* inOwner,
                        ZOObject* inTriggerer, bool inAllOutputs = false);
// The script pieces of the last sector of the universe (null when there is none).
const ZUArray<ZOStrudelPiece*>* ZFGetLastSectorScripts();
