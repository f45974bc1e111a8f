// The game's script operations on one player, ship or object: HUD messages, visibility, ship
// abilities, ship templates and the closing of the ship selection, capture-volume locks, flag
// depots, recharge rates, special powerups, the Morvath scenario, and the retired operations
// that only warn. They follow the conventions of GameOperations.h.
#pragma once

#include "engine/script/Strudel.h"

class SkirmishShip;
class SkirmishLocalHumanBrain;

// The ship kind last chosen through ZOSOSetShipTemplate lives in gLastSelectedShipIndex
// (engine/ui/VectorGraphicsHost.h): 0 fighter, 1 bomber, 2 flagship, 3 support, 4 frigate.

// A HUD message ("Message", else mMessage; "Sound", else mSound) to the players of faction
// mFaction (0: every team); local only reaches this machine's humans directly.
#define ZOSOSETFACTIONMESSAGE_MEMBERS(X) \
  X(Member, ZPInt, mFaction, ZREFL_PRIM(Int), 0x0)          \
  X(Member, ZUString, mMessage, ZREFL_PRIM(String), 0x0)    \
  X(Member, ZOObject*, mSound, ZREFL_CLASS(ZOObject), 0x0)  \
  X(Member, ZPInt, mPriority, ZREFL_PRIM(Int), 0x0)         \
  X(Member, ZPBool, mLocalOnly, ZREFL_PRIM(Bool), 0x0)     
class ZOSOSetFactionMessage : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETFACTIONMESSAGE_MEMBERS)
  ZOSOSetFactionMessage() : mFaction(0), mSound(nullptr), mPriority(0), mLocalOnly(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetFactionMessage)
};

// The localised text of "Message" to the human pilot of "TargetShip" on this machine.
#define ZOSOSETPLAYERMESSAGE_MEMBERS(X)
class ZOSOSetPlayerMessage : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetPlayerMessage)
};

// "Target" hidden or shown by mIsInvisible (replicated from the host).
#define ZOSOSETENTITYVISIBILITY_MEMBERS(X) \
  X(Member, ZPBool, mIsInvisible, ZREFL_PRIM(Bool), 0x0) 
class ZOSOSetEntityVisibility : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETENTITYVISIBILITY_MEMBERS)
  ZOSOSetEntityVisibility() : mIsInvisible(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetEntityVisibility)
};

// Input 1: "TargetShip" leaves formations; any other input is a designer error.
#define ZOSOFORMATIONCONTROL_MEMBERS(X)
class ZOSOFormationControl : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOFormationControl)
};

// Input 1 stops "TargetShip" firing; any other input lets it fire.
#define ZOSOFIRINGCONTROL_MEMBERS(X)
class ZOSOFiringControl : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOFiringControl)
};

// Input 1 switches "TargetShip"'s boost off; any other input on.
#define ZOSOBOOSTCONTROL_MEMBERS(X)
class ZOSOBoostControl : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOBoostControl)
};

// Input 1 stops "TargetShip" moving; any other input lets it move.
#define ZOSOFLYINGCONTROL_MEMBERS(X)
class ZOSOFlyingControl : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOFlyingControl)
};

// Input 1 stops "TargetShip" grabbing pickups; any other input lets it.
#define ZOSOSPECIALPICKUPCONTROL_MEMBERS(X)
class ZOSOSpecialPickupControl : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSpecialPickupControl)
};

// Input 1 stops "TargetShip" ejecting; any other input lets it.
#define ZOSOEJECTCONTROL_MEMBERS(X)
class ZOSOEjectControl : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOEjectControl)
};

// The pilot brain "Target" chooses the ship template "Template".
#define ZOSOSETSHIPTEMPLATE_MEMBERS(X)
class ZOSOSetShipTemplate : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetShipTemplate)
};

// The ship template named by the path "InTemplate" to "OutObject".
#define ZOSOLOADSKIRMISHSHIP_MEMBERS(X)
class ZOSOLoadSkirmishShip : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOLoadSkirmishShip)
};

// The ship-selection screen of the pilot brain "Target" closed: its choice is sent.
#define ZOSOSIGNALUICLOSED_MEMBERS(X)
class ZOSOSignalUIClosed : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSignalUIClosed)
};

// Locks the capture volume "VolumeToLock".
#define ZOSOLOCKCAPTUREVOLUME_MEMBERS(X)
class ZOSOLockCaptureVolume : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOLockCaptureVolume)
};

// Unlocks the capture volume "VolumeToUnlock".
#define ZOSOUNLOCKCAPTUREVOLUME_MEMBERS(X)
class ZOSOUnLockCaptureVolume : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOUnLockCaptureVolume)
};

// Activates an inactive flag depot "FlagDepotToToggle", deactivates an active one.
#define ZOSOTOGGLEFLAGINVENTORYOBJECTDEPOT_MEMBERS(X)
class ZOSOToggleFlagInventoryObjectDepot : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOToggleFlagInventoryObjectDepot)
};

// Data only: firing it does nothing.
#define ZOSOSETHACKSHIPSELECTSCREENOFFSET_MEMBERS(X) \
  X(Member, ZPInt, mHackShipSelectScreenOffset, ZREFL_PRIM(Int), 0x0) 
class ZOSOSetHackShipSelectScreenOffset : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETHACKSHIPSELECTSCREENOFFSET_MEMBERS)
  ZOSOSetHackShipSelectScreenOffset() : mHackShipSelectScreenOffset(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetHackShipSelectScreenOffset)
};

// mPowerupToGive to every local player.
#define ZOSOGIVESPECIALPOWERUP_MEMBERS(X) \
  X(Member, ZOObject*, mPowerupToGive, ZREFL_CLASS(ZOObject), 0x0) 
class ZOSOGiveSpecialPowerUp : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOGIVESPECIALPOWERUP_MEMBERS)
  ZOSOGiveSpecialPowerUp() : mPowerupToGive(nullptr) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGiveSpecialPowerUp)
};

// Single player, not survival: the local player's ship becomes much stronger, once per ship.
#define ZOSOMORVATH_MEMBERS(X)
class ZOSOMorvath : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOMorvath)
};

// The ship of the pilot brain "inPlayerBrain" regenerates health at mRechargeRate, or with
// mToggleWithOriginalRate alternately at that and its template's rate.
#define ZOSOSETHEALTHRECHARGERATE_MEMBERS(X) \
  X(Member, ZPFloat, mRechargeRate, ZREFL_PRIM(Float), 0x0)          \
  X(Member, ZPBool, mToggleWithOriginalRate, ZREFL_PRIM(Bool), 0x0) 
class ZOSOSetHealthRechargeRate : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETHEALTHRECHARGERATE_MEMBERS)
  ZOSOSetHealthRechargeRate() : mRechargeRate(0.0f), mToggleWithOriginalRate(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  // The ship of the brain "inPlayerBrain", or null.
  SkirmishShip* GetTargetShip(ZCStrudelEnvironment* ioEnvironment);
  // The template rate when toggling away from mRechargeRate, else mRechargeRate.
  float ChooseRate(float inCurrentRate, float inTemplateRate) const;

protected:
  // The regeneration member this operation sets on a ship.
  virtual float& RateOf(SkirmishShip* inShip) const;
  // Sends the new rate to the ship's avatar logic.
  virtual void SendRate(SkirmishShip* inShip, float inRate) const;
public:
  ZREFL_REFLECTED_CLASS(ZOSOSetHealthRechargeRate)
};

// The same for energy.
#define ZOSOSETENERGYRECHARGERATE_MEMBERS(X)
class ZOSOSetEnergyRechargeRate : public ZOSOSetHealthRechargeRate
{
protected:
  float& RateOf(SkirmishShip* inShip) const override;
  void SendRate(SkirmishShip* inShip, float inRate) const override;

public:
  ZREFL_REFLECTED_CLASS(ZOSOSetEnergyRechargeRate)
};

// Retired: firing it, or loading an instance, only warns that DisableRespawnTrigger is deprecated.
#define ZOSODISABLERESPAWNTRIGGER_MEMBERS(X) \
  X(Member, ZOObject*, mRespawnTriggerToDisable, ZREFL_CLASS(ZOObject), 0x0) 
class ZOSODisableRespawnTrigger : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSODISABLERESPAWNTRIGGER_MEMBERS)
  ZOSODisableRespawnTrigger() : mRespawnTriggerToDisable(nullptr) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  void PostLoad() override;
  ZREFL_REFLECTED_CLASS(ZOSODisableRespawnTrigger)
};

// Retired: firing it, or loading an instance, only warns that EnableRespawnTrigger is deprecated.
#define ZOSOENABLERESPAWNTRIGGER_MEMBERS(X) \
  X(Member, ZOObject*, mRespawnTriggerToEnable, ZREFL_CLASS(ZOObject), 0x0) 
class ZOSOEnableRespawnTrigger : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOENABLERESPAWNTRIGGER_MEMBERS)
  ZOSOEnableRespawnTrigger() : mRespawnTriggerToEnable(nullptr) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  void PostLoad() override;
  ZREFL_REFLECTED_CLASS(ZOSOEnableRespawnTrigger)
};

// Retired: firing it, or loading an instance, only warns that DisableSpawnPoint is deprecated.
#define ZOSODISABLESPAWNPOINT_MEMBERS(X) \
  X(Member, ZUArray<ZOObject*>, mGeneratorsToDisable, ZREFL_CLASS(ZOObject), 0x0) 
class ZOSODisableSpawnPoint : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSODISABLESPAWNPOINT_MEMBERS)
  ZOSODisableSpawnPoint() {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  void PostLoad() override;
  ZREFL_REFLECTED_CLASS(ZOSODisableSpawnPoint)
};

// Retired: firing it, or loading an instance, only warns that EnableSpawnPoint is deprecated.
#define ZOSOENABLESPAWNPOINT_MEMBERS(X) \
  X(Member, ZUArray<ZOObject*>, mGeneratorsToEnable, ZREFL_CLASS(ZOObject), 0x0) 
class ZOSOEnableSpawnPoint : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOENABLESPAWNPOINT_MEMBERS)
  ZOSOEnableSpawnPoint() {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  void PostLoad() override;
  ZREFL_REFLECTED_CLASS(ZOSOEnableSpawnPoint)
};

// One powerup kind a spawned bot starts with (data only).
#define ZOSOSKIRMISHSPAWNBOTPLAYERPOWERUP_MEMBERS(X)                     \
  X(Member, ZOObject*, mPowerupTemplate, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, ZPInt, mQuantity, ZREFL_PRIM(Int), 0x0)
struct ZOSOSkirmishSpawnBotPlayerPowerup
{
  ZREFL_DECLARE_MEMBERS(ZOSOSKIRMISHSPAWNBOTPLAYERPOWERUP_MEMBERS)
  ZOSOSkirmishSpawnBotPlayerPowerup() : mPowerupTemplate(nullptr), mQuantity(0) {}
  ZREFL_REFLECTED_RECORD(ZOSOSkirmishSpawnBotPlayerPowerup)
};

// The bodies of ZOSOSetShipTemplate and ZOSOSignalUIClosed for a given pilot (the ship-select
// test aid runs them too).
void ZFSetPilotShipTemplate(SkirmishLocalHumanBrain* ioBrain, ZOObject* inTemplate);
void ZFSignalShipSelectionClosed(SkirmishLocalHumanBrain* ioBrain);
// The kind index a chosen ship template shows as (see gLastSelectedShipIndex).
int32 ZFSelectedShipIndexOf(ZOObject* inTemplate);
