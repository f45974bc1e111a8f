// The common pickups: what each does for the ship that holds it.
#include "velmora/rules/Pickups.h"

#include <algorithm>
#include <cfloat>

#include "engine/audio/AudioDriver.h"
#include "engine/core/Zarnith.h"
#include "engine/world/Avatar.h"
#include "engine/world/AvatarLogic.h"
#include "engine/world/GameLogic.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/FrameClock.h"
#include "velmora/rules/GambitPowerups.h"
#include "velmora/rules/PowerupEffects.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/ShipVariants.h"

// Carries out the pickups' effects on the ship that ZFPowerupShip finds for the holder; without a
// ship no effect is applied. Score candy and full health are spent in their first Tick, which
// applies Use and then takes one copy out of the inventory by name. The warp-buffer slowdown
// instead eases its factor back towards 1 on each Tick. The boost pad works as a pair: Use starts
// a speed ramp on the ship's mBoostStatus and OnExpired ramps it back.
ZREFL_DEFINE_CLASS(SkirmishScoreCandy, SKIRMISHSCORECANDY_MEMBERS)
#define ZNO_PICKUP_MEMBERS(X)
ZREFL_DEFINE_CLASS(SkirmishFullHealth, ZNO_PICKUP_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishLooper, ZNO_PICKUP_MEMBERS)
ZREFL_DEFINE_CLASS(PermaPowerup, ZNO_PICKUP_MEMBERS)
ZREFL_DEFINE_CLASS(PermaShieldPowerup, PERMASHIELDPOWERUP_MEMBERS)
ZREFL_DEFINE_CLASS(PermaSpeedPowerup, PERMASPEEDPOWERUP_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishEnergyRegen, SKIRMISHENERGYREGEN_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishFirepowerPickup, SKIRMISHFIREPOWERPICKUP_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishShieldPowerup, SKIRMISHFACTORPOWERUP_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishSpeedPowerup, SKIRMISHFACTORPOWERUP_MEMBERS)
ZREFL_DEFINE_CLASS(WarpBufferSpeedPowerup, WARPBUFFERSPEEDPOWERUP_MEMBERS)
ZREFL_DEFINE_CLASS(WormholeBoostPad, WORMHOLEBOOSTPAD_MEMBERS)
#undef ZNO_PICKUP_MEMBERS

namespace
{
bool IsEscapePod(ZEEntity* inEntity)
{
  // A null entity counts as no pod, so the CanBeAddedTo checks let it through.
  return inEntity && EscapePod::sClass && inEntity->IsOfClass(EscapePod::sClass);
}

// inName must not refer to the item's own mName, since the removal may free the item; callers pass
// a local copy.
void RemoveOne(ZEEntity* inOwner, const ZUString& inName)
{
  if (ZCInventory* inventory = inOwner ? inOwner->GetInventory() : nullptr)
    inventory->RemoveItems(inName, 1);
}
}  // namespace

// ---- Score candy ----

void SkirmishScoreCandy::Use(ZEEntity* inUser)
{
  SkirmishShip* ship = ZFPowerupShip(inUser);
  if (!ship || !ship->mAvatar)
    return;
  if (mCandyPickupSound && gAudioDriver)
    gAudioDriver->PlayPositionalSound(mCandyPickupSound, ship->mLocation, ZCVector3(0.0f, 0.0f, 0.0f),
                                      gZarnith ? gZarnith->mDefaultSoundMaxFalloffDistance : 0.0f, 0, 1.0f, 1.0f, 1);
  if (ZOAvatarLogicInterface* logic = ship->mAvatar->mAvatarLogic)
  {
    ZOObject* owner = logic->GetInterfaceOwner();
    // The cast drops any fraction: 2.9 points would add 2.
    if (owner && owner->IsOfClass(ZOAvatarLogic::sClass))
      static_cast<ZOAvatarLogic*>(owner)->AddScore(static_cast<int32>(mPointsAwarded));
  }
  // Told after the score is added, and also when the avatar has no logic to take the points.
  ZOObject* game = ZFGetGameLogic();
  if (game && SkirmishGameLogic::sClass && game->IsOfClass(SkirmishGameLogic::sClass))
    static_cast<SkirmishGameLogic*>(game)->HandleScorePickup(ship);
}

void SkirmishScoreCandy::Tick(ZEEntity* inOwner)
{
  // The name is copied first: removing the last copy frees this object.
  const ZUString name = mName;
  SkirmishShip* ship = ZFPowerupShip(inOwner);
  if (ship && ship->mAvatar)
    Use(ship);
  // Runs even when no ship with an avatar was there to score, so the candy never stays for a
  // second try.
  RemoveOne(inOwner, name);
}

bool SkirmishScoreCandy::CanBeAddedTo(ZEEntity* inOwner)
{
  // Tick would spend the candy on a pod whether or not it scored, so it is refused on entry.
  return !IsEscapePod(inOwner);
}

// ---- Full health ----

void SkirmishFullHealth::Use(ZEEntity* inUser)
{
  // Sets the health rather than adding to it: 30 of 100 becomes 100.
  if (SkirmishShip* ship = ZFPowerupShip(inUser))
    ship->mHealth = ship->mMaxHealth;
}

void SkirmishFullHealth::Tick(ZEEntity* inOwner)
{
  // Copied for the same reason as in the score candy's Tick: mName goes with the last copy.
  const ZUString name = mName;
  Use(inOwner);
  RemoveOne(inOwner, name);
}

// ---- Permanent powerups ----

bool PermaPowerup::CanBeAddedTo(ZEEntity* inOwner)
{
  return !IsEscapePod(inOwner);
}

// ---- Warp-buffer slowdown ----

void WarpBufferSpeedPowerup::Tick(ZEEntity* inOwner)
{
  // A factor of 0.4 with a recovery rate of 0.2 reaches 0.5 after a frame time of 0.5. The cap at
  // 1 keeps the recovery from turning into a speed-up, and the base Tick follows so that it runs
  // with this frame's factor.
  mFactor = std::min(mFactor + mCachedRecoveryRate * gFrameDeltaTime, 1.0f);
  SkirmishSpeedPowerup::Tick(inOwner);
}

// ---- Wormhole boost pad ----

namespace
{
// The acceleration that covers inBoost in inTime; no ramp time means the whole step at once.
float RampAcceleration(float inBoost, float inTime)
{
  // A boost of 300 over 1.5 gives 200.
  if (inTime > 0.0f)
    return inBoost / inTime;
  // Avoids dividing by zero; the sign follows the boost, so a negative one still ramps downwards.
  return inBoost < 0.0f ? -FLT_MAX : FLT_MAX;
}
}  // namespace

void WormholeBoostPad::Use(ZEEntity* inUser)
{
  SkirmishShip* ship = ZFPowerupShip(inUser);
  if (!ship)
    return;
  ship->mBoostStatus.mTotalBoost = mSpeedBoost;
  ship->mBoostStatus.mBoostAcceleration = RampAcceleration(mSpeedBoost, mTimeToHitMaxSpeed);
  ship->mBoostStatus.mBoostStage = 1;
  // Sent once target, acceleration and stage are all set, so that they travel together. The member
  // is named by text: renaming the field means changing this string too.
  ZFReplicateShipMemberOnHost(ship, u"mBoostStatus");
  ship->SetBoostMaterial(1);
}

void WormholeBoostPad::OnExpired(ZEEntity* inOwner)
{
  SkirmishShip* ship = ZFPowerupShip(inOwner);
  if (!ship)
    return;
  // Worked out from mSpeedBoost, as the ship's total is about to be cleared. It keeps that sign:
  // 300 over 2 gives 150, not -150.
  ship->mBoostStatus.mBoostAcceleration = RampAcceleration(mSpeedBoost, mTimeToHitNormalSpeed);
  ship->mBoostStatus.mTotalBoost = 0.0f;
  // The stage after the boost depends on whether the ship still has an mSkirmhole at this moment.
  ship->mBoostStatus.mBoostStage = ship->mSkirmhole ? 3 : 0;
  ship->SetBoostMaterial(0);
  ZFReplicateShipMemberOnHost(ship, u"mBoostStatus");
}
