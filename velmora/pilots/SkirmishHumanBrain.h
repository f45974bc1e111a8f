// The game's pilot brains and their remote face.
//
// SkirmishPlayerBrain is the base of every skirmish player's brain (the human pilot's here, the
// bot's later): the ship chosen for the next spawn, the respawn countdown and six hooks of a
// life. SkirmishLocalHumanBrain is the human pilot on the pilot's own machine: its controls
// (PilotControls.cpp), its life, camera and listener (SkirmishHumanBrain.cpp). The interfaces
// are what the authority may call on a pilot; the host holds a proxy for every remote pilot,
// whose operation packs its arguments into the function's parameter block and sends the call
// to the pilot's machine (kind 11 on its channel); nothing runs there and no answer comes back,
// so it answers the block's zero result.
#pragma once

#include <vector>

#include "engine/render/RenderView.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/LocalBrainProxy.h"
#include "foundation/object/Reflection.h"
#include "velmora/maps/MiniMap.h"
#include "velmora/maps/UniverseMap.h"
#include "velmora/pilots/PilotParamBlocks.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"

// The human brain interface's functions in table order (indices 4 to 18, after the four of the
// engine's local brain); the brain and its proxy bind this one list.
#define SKIRMISHLOCALHUMANBRAININTERFACE_FUNCTIONS(F) \
  F(ToggleShipControls)                               \
  F(EnteredWormhole)                                  \
  F(HandlePowerupReceived)                            \
  F(HandleRandomPickupReceived)                       \
  F(HandleUmbriteDroppedOff)                          \
  F(ResetDamageFlash)                                 \
  F(ClearPlayerMessage)                               \
  F(SetWarpView)                                      \
  F(WasKilledByCaptureVolume)                         \
  F(SetPlayerMessage)                                 \
  F(SetPlayerMessageWithString)                       \
  F(SetFactionMessage)                                \
  F(HandleKilledAnEntity)                             \
  F(HandleAssistKillAnEntity)                         \
  F(HandleKilledBy)

// The operations with their arguments, in slot order: (name, parameters, the block filled from them).
#define SKIRMISHLOCALHUMANBRAININTERFACE_OPERATIONS(OP)                                                      \
  OP(ToggleShipControls, (ZPInt inDesiredControlState),                                                      \
     { block.inDesiredControlState = inDesiredControlState; })                                               \
  OP(EnteredWormhole, (ZPBool iEntered), { block.iEntered = iEntered; })                                     \
  OP(HandlePowerupReceived, (ZOObject * inGambitPowerup), { block.inGambitPowerup = inGambitPowerup; })      \
  OP(HandleRandomPickupReceived, (ZOObject * inPermaPowerup, ZPInt inNewPickupCount), {                      \
    block.inPermaPowerup = inPermaPowerup;                                                                   \
    block.inNewPickupCount = inNewPickupCount;                                                               \
  })                                                                                                         \
  OP(HandleUmbriteDroppedOff, (ZEEntity * inDropDepot), { block.inDropDepot = inDropDepot; })                \
  OP(ResetDamageFlash, (), {})                                                                               \
  OP(ClearPlayerMessage, (), {})                                                                             \
  OP(SetWarpView, (const ZCVector3& inLookLocation), { block.inLookLocation = inLookLocation; })             \
  OP(WasKilledByCaptureVolume, (), {})                                                                       \
  OP(SetPlayerMessage, (ZPInt inCode), { block.inCode = inCode; })                                           \
  OP(SetPlayerMessageWithString, (const ZUString& inString), { block.inString = inString; })                 \
  OP(SetFactionMessage, (const ZUString& inString, ZOObject* inSound, ZPInt inPriority), {                   \
    block.inString = inString;                                                                               \
    block.inSound = inSound;                                                                                 \
    block.inPriority = inPriority;                                                                           \
  })                                                                                                         \
  OP(HandleKilledAnEntity,                                                                                   \
     (ZEEntity * inEntityKilled, ZOAvatar * inKilledAvatar, ZPInt inKilledShipType, ZPInt inKillerShipType), \
     {                                                                                                       \
       block.inEntityKilled = inEntityKilled;                                                                \
       block.inKilledAvatar = inKilledAvatar;                                                                \
       block.inKilledShipType = inKilledShipType;                                                            \
       block.inKillerShipType = inKillerShipType;                                                            \
     })                                                                                                      \
  OP(HandleAssistKillAnEntity, (ZOAvatar * inAssistedAvatar),                                                \
     { block.inAssistedAvatar = inAssistedAvatar; })                                                         \
  OP(HandleKilledBy, (ZOAvatar * inKillerAvatar, ZPInt inKillerShipType, ZPInt inMyOldShipType), {           \
    block.inKillerAvatar = inKillerAvatar;                                                                   \
    block.inKillerShipType = inKillerShipType;                                                               \
    block.inMyOldShipType = inMyOldShipType;                                                                 \
  })

// GetInterfaceOwner and an operation that does nothing; no function of its own.
class SkirmishPlayerBrainInterface
{
public:
  virtual ZOObject* GetInterfaceOwner() = 0;
  virtual void InterfaceNoOp() {}

  ZREFL_REFLECTED_INTERFACE(SkirmishPlayerBrainInterface)
};

// Slots: GetInterfaceOwner, an operation that does nothing, then the 15 functions.
class SkirmishLocalHumanBrainInterface
{
public:
  virtual ZOObject* GetInterfaceOwner() = 0;
  virtual void InterfaceNoOp() {}
  SKIRMISHLOCALHUMANBRAININTERFACE_OPERATIONS(ZREFL_DECLARE_ABSTRACT_OPERATION)

  ZREFL_REFLECTED_INTERFACE(SkirmishLocalHumanBrainInterface)
};

// No data of their own; the interface bases are listed so that their function tables are found
// and restored like the engine proxy's.
#define SKIRMISHPLAYERBRAINPROXY_MEMBERS(X)     X(Interface, SkirmishPlayerBrainInterface, 0x1)
#define SKIRMISHLOCALHUMANBRAINPROXY_MEMBERS(X) X(Interface, SkirmishLocalHumanBrainInterface, 0x1)

class SkirmishPlayerBrainProxy : public ZOLocalBrainProxy, public SkirmishPlayerBrainInterface
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHPLAYERBRAINPROXY_MEMBERS)

  SkirmishPlayerBrainProxy() = default;

  ZOObject* GetInterfaceOwner() override { return this; }
  void InterfaceNoOp() override {}

  ZREFL_REFLECTED_CLASS(SkirmishPlayerBrainProxy)
};

class SkirmishLocalHumanBrainProxy : public SkirmishPlayerBrainProxy, public SkirmishLocalHumanBrainInterface
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHLOCALHUMANBRAINPROXY_MEMBERS)

  SkirmishLocalHumanBrainProxy() = default;

  // Every interface answers with the proxy itself.
  ZOObject* GetInterfaceOwner() override { return this; }
  void InterfaceNoOp() override {}
  // Stubs: each sends its call and answers the block's result (0).
  SKIRMISHLOCALHUMANBRAININTERFACE_OPERATIONS(ZREFL_DECLARE_STUB_OPERATION)

  ZREFL_REFLECTED_CLASS(SkirmishLocalHumanBrainProxy)
};

// ---- The pilot's records ----

class ZORigidMesh;
class ZEEntity;
class ZOUIScreen;
class ZUVGSpriteInstanceData;
class SkirmishShip;
class ZUVGSpriteInstanceData;

// Nine input codes, 0 meaning unbound, in mapping order.
#define SKIRMISHKEYMAPPING_MEMBERS(X)                      \
  X(Member, ZPInt, mPrimaryShot, ZREFL_PRIM(Int), 0x0)     \
  X(Member, ZPInt, mSecondaryShot, ZREFL_PRIM(Int), 0x0)   \
  X(Member, ZPInt, mUp, ZREFL_PRIM(Int), 0x0)              \
  X(Member, ZPInt, mLeft, ZREFL_PRIM(Int), 0x0)            \
  X(Member, ZPInt, mRight, ZREFL_PRIM(Int), 0x0)           \
  X(Member, ZPInt, mDown, ZREFL_PRIM(Int), 0x0)            \
  X(Member, ZPInt, mBoost, ZREFL_PRIM(Int), 0x0)           \
  X(Member, ZPInt, mEject, ZREFL_PRIM(Int), 0x0)           \
  X(Member, ZPInt, mSectorMap, ZREFL_PRIM(Int), 0x0)

struct SkirmishKeymapping
{
  ZREFL_DECLARE_MEMBERS(SKIRMISHKEYMAPPING_MEMBERS)
  SkirmishKeymapping()
      : mPrimaryShot(0), mSecondaryShot(0), mUp(0), mLeft(0), mRight(0), mDown(0), mBoost(0), mEject(0),
        mSectorMap(0)
  {
  }
  // The nine codes in mapping order, each by its member: indexing past mPrimaryShot is undefined,
  // and the optimiser treats it so.
  ZPInt& At(int32 inIndex) { return this->*Code(inIndex); }
  ZPInt At(int32 inIndex) const { return this->*Code(inIndex); }
  static ZPInt SkirmishKeymapping::*Code(int32 inIndex)
  {
    static constexpr ZPInt SkirmishKeymapping::*kCodes[9] = {
        &SkirmishKeymapping::mPrimaryShot, &SkirmishKeymapping::mSecondaryShot, &SkirmishKeymapping::mUp,
        &SkirmishKeymapping::mLeft,        &SkirmishKeymapping::mRight,         &SkirmishKeymapping::mDown,
        &SkirmishKeymapping::mBoost,       &SkirmishKeymapping::mEject,         &SkirmishKeymapping::mSectorMap};
    return kCodes[inIndex];
  }
  ZREFL_REFLECTED_RECORD(SkirmishKeymapping)
};
static_assert(sizeof(SkirmishKeymapping) == 9 * sizeof(ZPInt), "the mapping is nine codes in a row");

#define PERSHIPSTATS_MEMBERS(X)                                       \
  X(Member, ZPUInt[6], mDeathsBy, ZREFL_PRIM(UInt), 0x0)              \
  X(Member, ZPUInt, mSecondsIn, ZREFL_PRIM(UInt), 0x0)                \
  X(Member, ZPUInt[6], mKillsOf, ZREFL_PRIM(UInt), 0x0)               \
  X(Member, ZPUInt, mShotsFired, ZREFL_PRIM(UInt), 0x0)               \
  X(Member, ZPUInt, mShotsLanded, ZREFL_PRIM(UInt), 0x0)              \
  X(Member, ZPUInt, mTurretsDestroyed, ZREFL_PRIM(UInt), 0x0)         \
  X(Member, ZPUInt, mCommonPickupsCollected, ZREFL_PRIM(UInt), 0x0)   \
  X(Member, ZPUInt, mCapturePointsCaptured, ZREFL_PRIM(UInt), 0x0)    \
  X(Member, ZPUInt, mKMTravelled, ZREFL_PRIM(UInt), 0x0)              \
  X(Member, ZPUInt, mWormholesEntered, ZREFL_PRIM(UInt), 0x0)         \
  X(Member, ZPUInt, mSurvivalScore, ZREFL_PRIM(UInt), 0x0)

struct PerShipStats
{
  ZREFL_DECLARE_MEMBERS(PERSHIPSTATS_MEMBERS)
  PerShipStats() { ZFMemZero(this, sizeof(*this)); }
  ZREFL_REFLECTED_RECORD(PerShipStats)
};

#define PERPROFILESTATS_MEMBERS(X)                                               \
  X(Member, PerShipStats[6], mPerShipStats, ZREFL_RECORD(PerShipStats), 0x0)     \
  X(Member, ZPUInt, mDeathsByBot, ZREFL_PRIM(UInt), 0x0)                         \
  X(Member, ZPUInt, mKillsOfBot, ZREFL_PRIM(UInt), 0x0)                          \
  X(Member, ZPUInt, mAstralBlastCount, ZREFL_PRIM(UInt), 0x0)                    \
  X(Member, ZPUInt, mQuantumTorpeodCount, ZREFL_PRIM(UInt), 0x0)                 \
  X(Member, ZPUInt, mWingmanCount, ZREFL_PRIM(UInt), 0x0)                        \
  X(Member, ZPUInt, mCloakCount, ZREFL_PRIM(UInt), 0x0)                          \
  X(Member, ZPUInt, mInvincibilityCount, ZREFL_PRIM(UInt), 0x0)                  \
  X(Member, ZPUInt, mCoopGameCount, ZREFL_PRIM(UInt), 0x0)                       \
  X(Member, ZPUInt, mConquestCount, ZREFL_PRIM(UInt), 0x0)                       \
  X(Member, ZPUInt, mDeathmatchCount, ZREFL_PRIM(UInt), 0x0)                     \
  X(Member, ZPUInt, mAssaultCount, ZREFL_PRIM(UInt), 0x0)                        \
  X(Member, ZPUInt, mConquestWins, ZREFL_PRIM(UInt), 0x0)                        \
  X(Member, ZPUInt, mDeathmatchWins, ZREFL_PRIM(UInt), 0x0)                      \
  X(Member, ZPUInt, mAssaultWins, ZREFL_PRIM(UInt), 0x0)                         \
  X(Member, ZPUInt, mLongestKillStreakInMP, ZREFL_PRIM(UInt), 0x0)               \
  X(Member, ZPUInt, mMostKillsInMatch, ZREFL_PRIM(UInt), 0x0)                    \
  X(Member, ZPUInt, mMostDeathsInMatch, ZREFL_PRIM(UInt), 0x0)                   \
  X(Member, ZPUInt, mMostCapturesInMatch, ZREFL_PRIM(UInt), 0x0)                 \
  X(Member, ZPFloat, mFastestAssaultCompletionSeconds, ZREFL_PRIM(Float), 0x0)   \
  X(Member, ZPFloat, mSecondsWithoutDyingInMP, ZREFL_PRIM(Float), 0x0)           \
  X(Member, ZPFloat, mLongestTimeInCoop, ZREFL_PRIM(Float), 0x0)                 \
  X(Member, ZPInt, mConquestCaptures, ZREFL_PRIM(Int), 0x0)                      \
  X(Member, ZPInt, mDeathmatchKills, ZREFL_PRIM(Int), 0x0)                       \
  X(Member, ZPInt, mEscapePodRespawnStreak, ZREFL_PRIM(Int), 0x0)                \
  X(Member, ZPInt, mHasAcademyGraduate, ZREFL_PRIM(Int), 0x0)                    \
  X(Member, ZPInt, mHasDiedFromALockingCapturePoint, ZREFL_PRIM(Int), 0x0)       \
  X(Member, ZPInt, mRecentSurvivalScore, ZREFL_PRIM(Int), 0x0)                   \
  X(Member, ZPInt, mRecentSurvivalShipIndex, ZREFL_PRIM(Int), 0x0)               \
  X(Member, ZPInt, mHasSupportShipEverHealedUs, ZREFL_PRIM(Int), 0x0)            \
  X(Member, ZPInt, mHasEverPickedUpAScorePickup, ZREFL_PRIM(Int), 0x0)           \
  X(Member, SkirmishKeymapping, mKeymap, ZREFL_RECORD(SkirmishKeymapping), 0x0)

// A pilot's lifetime statistics; zeroed for a new profile (PlayerStatistics.cpp).
struct PerProfileStats
{
  ZREFL_DECLARE_MEMBERS(PERPROFILESTATS_MEMBERS)
  PerProfileStats() { Reset(); }
  void Reset() { ZFMemZero(this, sizeof(*this)); }
  // Every stored field but the key mapping to the controller's settings, in the stored order.
  void SaveStats(int32 inController) const;
  // Every stored field, key mapping included; a missing setting (or a non-finite float) keeps
  // its field.
  void LoadStats(int32 inController);
  // The text of a statistic by name; outText is untouched (and the answer false) for no text.
  bool GetStatText(const ZUString& inName, ZUString& outText) const;
  bool HasScoredKillWithEveryShip() const;
  int32 GetTotalEscapePodKills() const;
  ZREFL_REFLECTED_RECORD(PerProfileStats)
};


#define ZCMESSAGERECORD_MEMBERS(X)                                   \
  X(Member, ZPInt, mPriority, ZREFL_PRIM(Int), 0x0)                  \
  X(Member, ZUString, mMessage, ZREFL_PRIM(String), 0x0)             \
  X(Member, ZPFloat, mTimeReceived, ZREFL_PRIM(Float), 0x0)

// A queued message without a sound (data only).
struct ZCMessageRecord
{
  ZREFL_DECLARE_MEMBERS(ZCMESSAGERECORD_MEMBERS)
  ZCMessageRecord() : mPriority(0), mTimeReceived(0.0f) {}
  ZREFL_REFLECTED_RECORD(ZCMessageRecord)
};

#define ZCSOUNDMESSAGERECORD_MEMBERS(X)                              \
  X(Member, ZPInt, mPriority, ZREFL_PRIM(Int), 0x0)                  \
  X(Member, ZUString, mMessage, ZREFL_PRIM(String), 0x0)             \
  X(Member, ZPFloat, mTimeReceived, ZREFL_PRIM(Float), 0x0)          \
  X(Member, ZOObject*, mSoundToPlay, ZREFL_CLASS(ZOObject), 0x0)

struct ZCSoundMessageRecord
{
  ZREFL_DECLARE_MEMBERS(ZCSOUNDMESSAGERECORD_MEMBERS)
  ZCSoundMessageRecord() : mPriority(0), mTimeReceived(0.0f), mSoundToPlay(nullptr) {}
  ZREFL_REFLECTED_RECORD(ZCSoundMessageRecord)
};

// ---- The player brain ----

#define SKIRMISHPLAYERBRAIN_MEMBERS(X)                                                  \
  X(Interface, SkirmishPlayerBrainInterface, 0x1)                                       \
  X(Member, ZEEntity*, mDesiredShipTemplate, ZREFL_CLASS(ZEEntity), 0x0)                \
  X(Member, ZCVector3, mLocationOfActiveWormhole, ZREFL_RECORD(ZCVector3), 0x0)         \
  X(Member, ZPFloat, mTimeTillRespawn, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, ZPFloat, mDurationThatLastEscapePodLived, ZREFL_PRIM(Float), 0x0)           \
  X(Member, ZPFloat, mTimeOfDeath, ZREFL_PRIM(Float), 0x0)

class SkirmishPlayerBrain : public ZOLocalBrain, public SkirmishPlayerBrainInterface
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHPLAYERBRAIN_MEMBERS)

  SkirmishPlayerBrain() = default;

  ZOObject* GetInterfaceOwner() override { return this; }
  void InterfaceNoOp() override {}

  void OnSpawned() override { ZOLocalBrain::OnSpawned(); }

  // The hooks of a life, in slot order.
  virtual void OnAvatarCreated() {}
  virtual void UpdateDeathSequence() {}
  virtual void HandleShipEnteredWormhole() {}
  virtual void HandleShipExitedWormhole() {}
  // Counts mTimeTillRespawn down from the death (never below 0); held while the game has ended.
  virtual void UpdateRespawnTime();
  virtual void HandleShipDestroyed() {}

  ZREFL_REFLECTED_CLASS(SkirmishPlayerBrain)
};

// ---- The human pilot's brain ----

// Pad codes the controls use.
enum ESkirmishPadCode
{
  ESPC_A = 1000,
  ESPC_B = 1001,
  ESPC_X = 1002,
  ESPC_Y = 1003,
  ESPC_LeftShoulder = 1004,
  ESPC_RightShoulder = 1005,
  ESPC_Back = 1006,
  ESPC_Start = 1007,
  ESPC_LeftStickX = 1016,
  ESPC_LeftStickY = 1017,
  ESPC_RightStickX = 1018,
  ESPC_RightStickY = 1019,
  ESPC_LeftTrigger = 1020,
  ESPC_RightTrigger = 1021,
  ESPC_MouseMove = 2000,
};

// Profile settings of the key mapping, in mapping order.
extern const int32 kKeymapSettings[9];
// The default mapping and each action's pad code, in mapping order.
extern const int32 kDefaultKeymap[9];
extern const int32 kKeymapPadCodes[9];

// The shared digital-axis rule: a press sets the axis to the value; a release clears it only
// when axis and value point the same way (so releasing Left after Right leaves Right); a repeat
// changes nothing.
void ApplyDigitalAxis(int32 inEventType, float& ioAxis, float inValue);
// A stick's reading (-32768 to 32767) as an axis of -1 to 1: a value past that, or none, moves no
// further than a full stick.
float StickAxis(float inValue);

#define SKIRMISHLOCALHUMANBRAIN_MEMBERS(X)                                                              \
  X(Interface, SkirmishLocalHumanBrainInterface, 0x1)                                                   \
  X(Member, ZPBool, mUseSubSpaceControls, ZREFL_PRIM(Bool), 0x0)                                        \
  X(Member, ZPFloat, mTimeToShowHints, ZREFL_PRIM(Float), 0x0)                                          \
  X(Member, ZPFloat, mAssaultArrowFadeoutMaxDist, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, ZPFloat, mAssaultArrowFadeoutMinDist, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, ZPInt, mNameDrawMode, ZREFL_PRIM(Int), 0x0)                                                 \
  X(Member, ZPFloat, mLevelIconPadding, ZREFL_PRIM(Float), 0x0)                                         \
  X(Member, ZPFloat, mHealthBarPadding, ZREFL_PRIM(Float), 0x0)                                         \
  X(Member, ZUArray<ZOTexture*>, mArvLevelIcons, ZREFL_CLASS(ZOTexture), 0x0)                           \
  X(Member, ZUArray<ZOTexture*>, mKetLevelIcons, ZREFL_CLASS(ZOTexture), 0x0)                           \
  X(Member, ZUArray<ZOTexture*>, mKetHealthLevelTextures, ZREFL_CLASS(ZOTexture), 0x0)                  \
  X(Member, ZUArray<ZOTexture*>, mArvHealthLevelTextures, ZREFL_CLASS(ZOTexture), 0x0)                  \
  X(Member, ZUArray<ZOUIScreen*>, mShipSelectScreens, ZREFL_CLASS(ZOUIScreen), 0x0)                     \
  X(Member, ZPFloat, mDurationOfHitFlash, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, ZPFloat, mControlMessageDisplayTime, ZREFL_PRIM(Float), 0x0)                                \
  X(Member, ZPFloat, mHowLongPickupNameShouldBeVisible, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZPInt, mEscapeButtonPressesNeeded, ZREFL_PRIM(Int), 0x0)                                    \
  X(Member, ZCVector2, mNameOffset, ZREFL_RECORD(ZCVector2), 0x0)                                       \
  X(Member, ZPFloat, mFactionMessageDuration, ZREFL_PRIM(Float), 0x0)                                   \
  X(Member, ZOObject*, mWormholeEnterAndAmbientSound, ZREFL_CLASS(ZOObject), 0x0)                       \
  X(Member, ZOObject*, mWormholeExitSound, ZREFL_CLASS(ZOObject), 0x0)                                  \
  X(Member, SkirmishUniverseMapMini, mMiniMap, ZREFL_RECORD(SkirmishUniverseMapMini), 0x0)              \
  X(Member, SkirmishUniverseMapFullScreen, mUniverseMap, ZREFL_RECORD(SkirmishUniverseMapFullScreen), 0x0) \
  X(Member, ZPBool, mCanShoot, ZREFL_PRIM(Bool), 0x0)                                                   \
  X(Member, ZPBool, mCanSteer, ZREFL_PRIM(Bool), 0x0)                                                   \
  X(Member, ZPBool, mWaitForFullTransition, ZREFL_PRIM(Bool), 0x0)                                      \
  X(Member, ZPFloat, mUniverseMapShipDeceleration, ZREFL_PRIM(Float), 0x0)                              \
  X(Member, ZPBool, mShouldVelocitySlow, ZREFL_PRIM(Bool), 0x0)                                         \
  X(Member, ZOObject*, mKilledSomeoneSound, ZREFL_CLASS(ZOObject), 0x0)                                 \
  X(Member, ZOObject*, mEscapePodReturnedToRespawnZoneSound, ZREFL_CLASS(ZOObject), 0x0)                \
  X(Member, ZPFloat, mSurvivalDeadCamInterpTime, ZREFL_PRIM(Float), 0x0)                                \
  X(Member, ZPBool, mSurvivalDeadCamShouldUseSpeedValue, ZREFL_PRIM(Bool), 0x0)                         \
  X(Member, ZPFloat, mSurvivalDeadCamSpeedValue, ZREFL_PRIM(Float), 0x0)                                \
  X(Member, ZPFloat, mSurvivalDeadCamStartDelay, ZREFL_PRIM(Float), 0x0)                                \
  X(Member, ZCVector3, mSurvivalDeadCamInterpStartLocation, ZREFL_RECORD(ZCVector3), 0x0)               \
  X(Member, ZPFloat, mSurvivalDeadCamInterpStartTime, ZREFL_PRIM(Float), 0x0)                           \
  X(Member, ZPBool, mSurvivalDeadCamShouldBeInterping, ZREFL_PRIM(Bool), 0x0)                           \
  X(Member, void*, mChargingSoundSource, ZREFL_PRIM(PtrMirror), 0x1)                                    \
  X(Member, void*, mFullyChargedAudioSource, ZREFL_PRIM(PtrMirror), 0x1)                                \
  X(Member, ZPBool, mShouldDisplaySpecialWeaponHintWhenNextAble, ZREFL_PRIM(Bool), 0x0)                 \
  X(Member, ZPBool, mIsDisplayingEnergyFluxHUDGraphic, ZREFL_PRIM(Bool), 0x0)                           \
  X(Member, ZPBool, mIsMouseBeingUsedForInput, ZREFL_PRIM(Bool), 0x0)                                   \
  X(Member, ZPFloat, mTimeToShowShipSelectScreen, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, ZPBool, mIsAssault, ZREFL_PRIM(Bool), 0x0)                                                  \
  X(Member, ZPInt, mVoicePacketsToSend, ZREFL_PRIM(Int), 0x0)                                           \
  X(Member, ZPInt, mKillStreakInMP, ZREFL_PRIM(Int), 0x0)                                               \
  X(Member, ZPInt, mTotalKillsInGame, ZREFL_PRIM(Int), 0x0)                                             \
  X(Member, ZPInt, mTotalDeathsInGame, ZREFL_PRIM(Int), 0x0)                                            \
  X(Member, ZPInt, mTotalCapsInGame, ZREFL_PRIM(Int), 0x0)                                              \
  X(Member, ZPInt, mKillsWhileInvulnerable, ZREFL_PRIM(Int), 0x0)                                       \
  X(Member, ZOObject*, mCurrentGBPickup, ZREFL_CLASS(ZOObject), 0x0)                                    \
  X(Member, PerProfileStats, mPermaStats, ZREFL_RECORD(PerProfileStats), 0x0)                           \
  X(Member, ZPBool, mAlreadyPlayedReturnToRespawnZoneForThisPod, ZREFL_PRIM(Bool), 0x0)                 \
  X(Member, ZUString, mPlayerMessage, ZREFL_PRIM(String), 0x0)                                          \
  X(Member, ZUArray<ZCSoundMessageRecord>, mQueuedFactionMessages, ZREFL_RECORD(ZCSoundMessageRecord), 0x0) \
  X(Member, ZPFloat, mFactionMessageStartTime, ZREFL_PRIM(Float), 0x0)                                  \
  X(Member, ZUString, mFactionMessage, ZREFL_PRIM(String), 0x0)                                         \
  X(Member, ZPInt, mDisplayedLevel, ZREFL_PRIM(Int), 0x0)                                               \
  X(Member, ZPBool, mIsInFormation, ZREFL_PRIM(Bool), 0x0)                                              \
  X(Member, ZPFloat, mTimeToWaitToClear, ZREFL_PRIM(Float), 0x0)                                        \
  X(Member, void*, mWormholeAudioSource, ZREFL_PRIM(PtrMirror), 0x1)                                    \
  X(Member, ZCVector3, mInputDirection, ZREFL_RECORD(ZCVector3), 0x0)                                   \
  X(Member, ZCVector3, mAimInputDirection, ZREFL_RECORD(ZCVector3), 0x0)                                \
  X(Member, ZCVector3, mAdjustedInputDirection, ZREFL_RECORD(ZCVector3), 0x0)                           \
  X(Member, ZCVector3, mAdjustedAimInputDirection, ZREFL_RECORD(ZCVector3), 0x0)                        \
  X(Member, ZPFloat, mInputDirectionMagSq, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, ZCVector3, mShootDirection, ZREFL_RECORD(ZCVector3), 0x0)                                   \
  X(Member, ZPFloat, mPreviousSpeed, ZREFL_PRIM(Float), 0x0)                                            \
  X(Member, ZPBool, mCurrentlyShipSelecting, ZREFL_PRIM(Bool), 0x0)                                     \
  X(Member, ZPBool, mShouldShipSelect, ZREFL_PRIM(Bool), 0x0)                                           \
  X(Member, ZPBool, mShowLaunchEscapePod, ZREFL_PRIM(Bool), 0x0)                                        \
  X(Member, ZPInt, mEscapeButtonPresses, ZREFL_PRIM(Int), 0x0)                                          \
  X(Member, ZCVector3, mCachedCamPos, ZREFL_RECORD(ZCVector3), 0x0)                                     \
  X(Member, ZUString, mRandomPickupName, ZREFL_PRIM(String), 0x0)                                       \
  X(Member, ZPInt, mRandomPickupCount, ZREFL_PRIM(Int), 0x0)                                            \
  X(Member, ZUString, mLatestXPReason, ZREFL_PRIM(String), 0x0)                                         \
  X(Member, ZPInt, mLatestXPCount, ZREFL_PRIM(Int), 0x0)                                                \
  X(Member, ZPFloat, mDamageFlashStartTime, ZREFL_PRIM(Float), 0x0)                                     \
  X(Member, ZPBool, mInRudderControl, ZREFL_PRIM(Bool), 0x0)                                            \
  X(Member, ZPBool, mIsEligibleToJoinFormation, ZREFL_PRIM(Bool), 0x0)                                  \
  X(Member, ZEEntity*, mShipToJoinBehind, ZREFL_CLASS(ZEEntity), 0x0)                                   \
  X(Member, ZPFloat, mControlMessageFirstDisplayed, ZREFL_PRIM(Float), 0x0)                             \
  X(Member, ZPFloat, mSSPTimeOfLastShootToggleOn, ZREFL_PRIM(Float), 0x0)                               \
  X(Member, ZPBool, mSSPDesiredShootState, ZREFL_PRIM(Bool), 0x0)                                       \
  X(Member, ZPBool, mSSPIsSpamming, ZREFL_PRIM(Bool), 0x0)                                              \
  X(Member, ZPInt, mSSPSpamTries, ZREFL_PRIM(Int), 0x0)                                                 \
  X(Member, ZPFloat, mSSPTimeOfLastShootToggleOnSecondary, ZREFL_PRIM(Float), 0x0)                      \
  X(Member, ZPBool, mSSPDesiredShootStateSecondary, ZREFL_PRIM(Bool), 0x0)                              \
  X(Member, ZPBool, mSSPIsSpammingSecondary, ZREFL_PRIM(Bool), 0x0)                                     \
  X(Member, ZPInt, mSSPSpamTriesSecondary, ZREFL_PRIM(Int), 0x0)                                        \
  X(Member, ZPFloat, mTimeLastHintShown, ZREFL_PRIM(Float), 0x0)                                        \
  X(Member, ZPFloat, mTimeLastSpecialWeaponHintShown, ZREFL_PRIM(Float), 0x0)                           \
  X(Member, ZUString, mHint, ZREFL_PRIM(String), 0x0)                                                   \
  X(Member, ZUString, mSpecialWeaponHint, ZREFL_PRIM(String), 0x0)                                     \
  X(Member, ZPBool, mIsHintStringInUse, ZREFL_PRIM(Bool), 0x0)                                          \
  X(Member, ZPBool, mIsSpecialWeaponHintInUse, ZREFL_PRIM(Bool), 0x0)                                   \
  X(Member, ZPInt[5], mHasShownFirstTooltip, ZREFL_PRIM(Int), 0x0)                                      \
  X(Member, ZPBool, mShouldShowWeaponHintOnNextHit, ZREFL_PRIM(Bool), 0x0)                              \
  X(Member, ZPBool, mShouldShowEjectScreen, ZREFL_PRIM(Bool), 0x0)

class SkirmishLocalHumanBrain : public SkirmishPlayerBrain, public SkirmishLocalHumanBrainInterface
{
public:
  ZREFL_DECLARE_MEMBERS(SKIRMISHLOCALHUMANBRAIN_MEMBERS)

  SkirmishLocalHumanBrain() = default;

  ZOObject* GetInterfaceOwner() override { return this; }
  void InterfaceNoOp() override {}
  SKIRMISHLOCALHUMANBRAININTERFACE_OPERATIONS(ZREFL_DECLARE_OVERRIDE_OPERATION)

  // The local brain's slots, in slot order.
  void Delete() override;
  // Zeroes the whole statistics record, key mapping included, and saves it.
  void ResetProfileStatistics() override;
  // The statistics to the profile, then the profile to its store.
  void SaveStatsToProfile();
  // The flight of a ship whose life ends (or of the one still flown when play ends).
  void AccumulateShipStats(SkirmishShip* inShip);
  // The game just played, when play ends.
  void CountFinishedGame();
  // A point this pilot captured.
  void CountCapture();
  // The end of play: the flight, the game, the save, then the local brain's own.
  void OnGameEnded() override;
  // The avatar's mJustSwappedTeams := 0 (the HUD may come now).
  void OnFailedToSwapTeams() override;
  // Pad codes, Tab, Escape and the console key are refused; the mapping is saved in any case.
  void BindKeyToAction(int32 inKeyCode, const ZUString& inActionName) override { RebindKey(inKeyCode, inActionName); }
  // The nine codes as the controller's integer settings 94 to 102.
  void SaveKeyMapping() override;
  void HandleControllerDisconnected() override;
  // The statistics (zeroed until the profile's blob is read), the volumes, then the default
  // mapping when all nine codes are 0.
  void LoadProfileSettings() override;
  // ShowXPPopUp: the local brain's queued message, then the XP pop-up (PilotMessages.cpp).
  void ShowMessage(const ZUString& inText) override;
  bool ShouldSaveSettings() override { return false; }
  bool IsLocalPlayer() override { return true; }
  // A new ship or escape pod: the input and the per-life state start afresh.
  void OnMainEntityChanged() override;
  void CreateEars() override;
  int32 IsShipSelectScreenUp() override;
  // The per-frame tick (the universe's net-statistics slot): the statistics, the input,
  // steering and thrust, the death sequence and the ship selection.
  void UpdateAvatarNetStats() override;
  // The voice frame captured since the last tick, whole (length included), to every connection;
  // while the engine's mTeamSpeakOnly is set only to those whose avatar is a friend of ours.
  // Nothing without a net manager or while voice chat is not allowed for this controller.
  void SendVoicePackets();
  // The camera and the listener (every frame after the tick).
  void Tick() override;
  // HandleBrainSpawnedLocally.
  void OnSpawned() override;
  // Hints (velmora/ships/PilotHints.cpp).
  // Puts a common hint up when neither panel is open and both texts are empty; answers 1 when it did.
  ZPInt ShowHint(const ZUString& inText);
  // Opens the special-weapon hint panel with the localized "SpecialWeaponHint".
  void ShowSpecialWeaponHint();
  // Each tick with hints supported: a waiting special-weapon hint, then each panel's clock or close.
  void UpdateHints();
  // A new ship's hint of its type: the first, or the second when the first was shown last time.
  void ShowShipHint(SkirmishShip* inShip);
  // Once per profile, when a support ship of the ship's faction heals it.
  void ShowSupportHealedHint(SkirmishShip* inShip);
  // Marks the cloaked enemy ships among the records; answers how many there are.
  void ClearPerBrainInvisibility(const ZUArray<ZOVisibleDonk*>& inDonks) override;
  int32 HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue) override;
  int32 HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue) override;
  // PushGameHUD.
  void CreateHUDScreen() override;

  // The player brain's hooks.
  void UpdateDeathSequence() override;
  void UpdateRespawnTime() override;
  void HandleShipDestroyed() override;
  // The escape pod went: the eject clip warps out and the ship choice is due in 0.5 s.
  virtual void HandleEscapePodWarpedOut();

  // Controls.
  bool MapKeyToPadCode(int32& ioCode);
  void RebindKey(int32 inCode, const ZUString& inActionName);
  void UnbindKey(int32 inCode);
  bool GetKeyMappingText(const ZUString& inTextName, ZUString& outText);
  // A reflected member first, then the options menu's texts (volumes, display, physics), then
  // the ship's, the chosen ship template's and the key mapping's texts. 1 when a text was given.
  int GetMemberVarAsString(const ZChar* inPath, ZUString& outValue) override;
  void SetControlScheme(int32 inScheme);
  // The boost off, both triggers released and the four input vectors zeroed (inShip may be
  // null): when the controls menu opens, a reserved button arrives or the controller goes.
  void ResetPilotInput(SkirmishShip* inShip);
  // The flying keys and the fire button held down, noted from every event the brain is given
  // (with or without a ship), and set on a new ship as if pressed on it.
  void NoteHeldInput(int32 inCode, int32 inEventType);
  void ApplyHeldInput(SkirmishShip* inShip);
  // The start of the tick: adjusted vectors and twin-stick fire.
  void ProcessPilotInput(SkirmishShip* inShip);
  void UpdateSteering();
  void UpdateThrust();

  // Life.
  void HandleBrainSpawnedLocally();
  void PushGameHUD();
  // Off the main thread (a threaded load spawning the pilot) it only notes the selection as due
  // (mShouldShipSelect); the pilot's next tick opens it.
  void ShowShipSelect();
  // Takes the ship selection off the main window and forgets one that is due.
  void CloseShipSelect();
  void UpdateCameraAndListener();
  // Listener 0 follows the ship (raised toward the map's ears height while the map flies), the
  // look inside a tube, or the avatar's last place without a ship.
  void UpdateListener(SkirmishShip* inShip);
  // mEars to the audio driver's listener 0, made the active one.
  void ApplyEars();
  void UpdateCamera(SkirmishShip* inShip);
  void UpdateVelocityCamera(SkirmishShip* inShip);
  // Survival, between a death and the next ship: after mSurvivalDeadCamStartDelay the camera
  // glides from where the ship died to above the chosen spawn spot (over mSurvivalDeadCamInterpTime,
  // or at mSurvivalDeadCamSpeedValue), looking straight down.
  void UpdateSurvivalDeadCamera();

  // The wormhole camera and sound (PilotWormholeCamera.cpp).
  // The entry glide starts from where the camera is now.
  void CacheCameraPosition();
  // The ship left the tube: the camera's wormhole state and the ship's camera lead start afresh.
  void ResetWormholeCamera();
  // Inside the tube: the camera rides behind the ship, turned as the tube there.
  void UpdateWormholeCamera(SkirmishShip* inShip);
  // The glides into and out of the tube over the normal camera (its last step).
  void UpdateWormholeGlide(SkirmishShip* inShip);
  // The entering and ambient sound, kept in mWormholeAudioSource until stopped and released.
  void StartWormholeSound();
  void StopWormholeSound();

  // The HUD (velmora/ships/PilotHUD.cpp).
  // The reticle of the pilot's faction and exact ship class: it follows the mouse, or a
  // flagship's aim input, and stays whole on the screen; a flagship aims at its centre.
  void UpdateReticle();
  // The HUD's mouse confinement: its bounds less half the reticle's size on each side.
  void ConfineMouseToReticle();
  // The HUD's frame: damage flash, control message, capture points, then with a ship its level,
  // energy flux, eject meter, markers, reticle, assault arrow and bars; without one (once the
  // respawn is due) the ship's pieces hidden; the network labels.
  void UpdateHUD();
  // The assault arrow toward the first unlocked capture volume, else the goal assault target.
  void UpdateAssaultArrow(SkirmishShip* inShip);
  // The two fade clips by the universe map's state, and their capture-point icons.
  void UpdateCapturePointDisplay();
  // Inside one fade clip: the level's layout frame, then one icon per volume (five at most).
  void UpdateCapturePointIcons(ZUVGSpriteInstanceData* inFade);

  // Messages (velmora/ships/PilotMessages.cpp).
  // The queued faction message with the lowest priority opens the "iFactionMSG" clip and stays
  // for mFactionMessageDuration once the clip is fully open; an empty queue closes the clip.
  void UpdateFactionMessages();
  // The HUD's "iEject" clip while the pilot may see the eject prompt (mShouldShowEjectScreen);
  // null otherwise.
  ZUVGSpriteInstanceData* GetShownEjectClip();

  // The main window's top screen is the HUD.
  bool IsHUDOnTop();
  SkirmishShip* GetShip();

  ZREFL_REFLECTED_CLASS(SkirmishLocalHumanBrain)
};

// The ship selection's test aid (ShipSelectStandIn.cpp): told when a pilot's selection screen
// opens, and ticked by the pilot each frame; the frame after, the ship template named by the
// local test aid ZARNITH_TEST_SHIP is chosen for the pilot and the screen closes. Without it the
// pilot chooses on the screen.
void ZFOnShipSelectShown(SkirmishLocalHumanBrain* inBrain);
void ZFTickShipSelectStandIn(SkirmishLocalHumanBrain* inBrain);
// The ship template ZARNITH_TEST_SHIP names (null when unset or not a ship template).
ZEEntity* ZFGetTestShipTemplate();
// The ship templates (escape pods aside) of inBrain's avatar logic's list, in order; on a
// joined client, of the game's avatar logic template.
std::vector<ZEEntity*> ZFGetOfferedShipTemplates(const SkirmishLocalHumanBrain* inBrain);
// The selection screen's slots (ShipSelect's graphic Ships) and the kind a slot shows in words:
// ZFSelectedShipIndexOf's kinds, and the rammer as a kind of its own.
constexpr int32 kShipSelectSlots = 6;
constexpr int32 kShipSelectRammerWords = 5;
int32 ZFShipSelectKindOf(ZOObject* inTemplate);
// Hands the selection graphic the ships of its slots (the first kShipSelectSlots of inShips)
// through its script's globals: gShipCount, gShip<i> (path), gShipKind<i> and gLastShipSlot,
// the first slot of the kind chosen last (gLastSelectedShipIndex), else 0.
void ZFFillShipSelectSlots(const std::vector<ZEEntity*>& inShips);
// The mesh a ship is seen by: its first shown rigid-mesh donk's (a hidden hit box passed over),
// or null.
ZORigidMesh* ZFGetShipHullMesh(ZEEntity* inShip);
// Shows each offered ship's hull in the shown selection screen's thumbnails, one per slot in
// order; the template's thumbnails give their places in the graphic's coordinates (as first
// seen: a shown screen shares its template's elements), mapped to pixels as the graphic is
// drawn. A thumbnail without a ship (or a ship without a hull) hides.
void ZFShowShipSelectPictures(ZOUIScreen* inScreen, ZOUIScreen* inTemplate, const std::vector<ZEEntity*>& inShips);
// The selection screen's two steps for inBrain: inTemplate chosen, the screen closed.
void ZFChooseShipForPilot(SkirmishLocalHumanBrain* inBrain, ZEEntity* inTemplate);

// Whether the game logic shows hints (PilotHints.cpp).
bool ZFGameSupportsHints();
// Drops inBrain's entry of the pilot hints' own table (PilotHints.cpp).
void ZFForgetPilotHints(const SkirmishLocalHumanBrain* inBrain);
// Drops what the brain was noted holding (the brain goes).
void ZFForgetHeldPilotInput(const SkirmishLocalHumanBrain* inBrain);

// The pilot's view from straight down leaned toward the horizontal travel of inVelocity: by
// inTiltScale x 8192 angle units (eighths of a turn) at inAirSpeed and above, in proportion
// below; straight down when the ship stands.
ZCEulerRot ZFTiltedLookRotation(const ZCVector3& inVelocity, float inAirSpeed, float inTiltScale);

// The human pilot's brain of inAvatar on this machine, or null.
SkirmishLocalHumanBrain* ZFGetSkirmishLocalHumanBrain(ZOAvatar* inAvatar);

// The call thunks of the fifteen functions: each runs the function on the object's interface
// with the block's members and stores the result (0) in the block.
#define ZREFL_DECLARE_HUMANBRAIN_THUNK(name) int32 Invoke##name(ZOObject* inObject, void* inParamBlock);
SKIRMISHLOCALHUMANBRAININTERFACE_FUNCTIONS(ZREFL_DECLARE_HUMANBRAIN_THUNK)
#undef ZREFL_DECLARE_HUMANBRAIN_THUNK
