/*
 * Runs the firing cycle of the ship guns, from trigger to projectile. Tick checks the owner's
 * state, trigger flag and cooldown and calls Use, which picks a template from a table by
 * mStrength, takes its energy cost, shows the muzzle flash and asks whether this machine may spawn
 * the shot. SpawnBullet then creates the projectile and lets AimBullet settle its final velocity.
 * The order matters: UpdateTriggerID stores the number that SpawnBullet copies, and
 * GetMuzzleTransform turns the muzzle offset that SpawnBullet adds to the owner's location. Forced
 * shots skip the cost and pass the network gate on clients.
 */
#include "velmora/weapons/SkirmishGun.h"

#include "engine/audio/AudioDriver.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetRole.h"
#include "engine/render/CameraView.h"
#include "engine/render/RenderView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/platform/PlatformFunctions.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/SkirmishSurvivalGameLogic.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/Projectiles.h"

#include <cmath>
#include <set>

ZREFL_DEFINE_RECORD(TurretLevel, TURRETLEVEL_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishGun, SKIRMISHGUN_MEMBERS)
ZREFL_DEFINE_RECORD(FighterGunStyle, FIGHTERGUNSTYLE_MEMBERS)
ZREFL_DEFINE_RECORD(VexbeamLevel, VEXBEAMLEVEL_MEMBERS)
ZREFL_DEFINE_RECORD(TorpedoLevel, TORPEDOLEVEL_MEMBERS)
ZREFL_DEFINE_RECORD(SupportLevel, SUPPORTLEVEL_MEMBERS)
ZREFL_DEFINE_RECORD(ConeGunLevel, CONEGUNLEVEL_MEMBERS)
ZREFL_DEFINE_RECORD(BeamGunLevel, BEAMGUNLEVEL_MEMBERS)
ZREFL_DEFINE_CLASS(Skirmish360Gun, SKIRMISH360GUN_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishFighterGun, SKIRMISHFIGHTERGUN_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishFlagShipGun, SKIRMISHFLAGSHIPGUN_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishMineGun, SKIRMISHMINEGUN_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishMissileFrigateGun, SKIRMISHMISSILEFRIGATEGUN_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishSupportBeamGun, SKIRMISHSUPPORTBEAMGUN_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishSupportConeGun, SKIRMISHSUPPORTCONEGUN_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishSupportGun, SKIRMISHSUPPORTGUN_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishSupportPermaConeGun, SKIRMISHSUPPORTPERMACONEGUN_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishTorpedoGun, SKIRMISHTORPEDOGUN_MEMBERS)

namespace
{
// Checked downcast: null for a null entity, for another class, or while sClass itself is still
// null. Callers use the null result to treat non-ship owners differently, so it is an ordinary
// answer and not an error.
SkirmishShip* AsShip(ZEEntity* inEntity)
{
  if (!inEntity || !SkirmishShip::sClass || !inEntity->IsOfClass(SkirmishShip::sClass))
    return nullptr;
  return static_cast<SkirmishShip*>(inEntity);
}

SkirmishEntity* AsSkirmishEntity(ZEEntity* inEntity)
{
  if (!inEntity || !SkirmishEntity::sClass || !inEntity->IsOfClass(SkirmishEntity::sClass))
    return nullptr;
  return static_cast<SkirmishEntity*>(inEntity);
}

// The clamp of every level table: [0, inCount - 1], 0 for an empty table.
int32 ClampLevel(int32 inLevel, int32 inCount)
{
  // With five entries, level 7 becomes 4 and level -2 becomes 0. An empty table gives an upper
  // bound of -1, which the next line lifts to 0, so a caller must still test for emptiness before
  // it indexes.
  int32 level = inLevel < inCount - 1 ? inLevel : inCount - 1;
  return level < 0 ? 0 : level;
}

// Reads inOwner without a null test, so callers check the owner first. The Tick methods pair slot
// 0 with mIsShooting and slot 1 with mIsShootingSecondary.
bool IsActiveItem(ZEEntity* inOwner, ZOInventoryObject* inItem, int32 inSlot)
{
  ZCInventory* inventory = inOwner->GetInventory();
  return inventory && inventory->GetActiveItem(inSlot) == inItem;
}
}  // namespace

// Owners that are not ships get 1, the neutral factor. Callers divide waiting times and lifetimes
// by the result and multiply speeds by it, so it has to stay above zero.
float SkirmishGun::GetSlowMoFactor(ZEEntity* inOwner)
{
  SkirmishShip* ship = AsShip(inOwner);
  if (!ship)
    return 1.0f;
  // A factor of 0 or below (or not a number) would divide by zero: it counts as none.
  const float factor = ship->mSlowMoPowerUpMultiplier;
  // Not-a-number fails this comparison as well, so it also ends up as 1.
  return factor > 0.0f ? factor : 1.0f;
}

void SkirmishGun::Use(ZEEntity* inOwner)
{
  (void)inOwner;
  // The base gun has no shot of its own, so reaching this body is an assertion failure. A gun
  // class that is to fire has to supply its own Use.
  ZFAssertFailed("0", __FILE__, __LINE__);
}

// Fires at most one shot per call, because the cooldown restarts from the current time and missed
// intervals are not made up. Guns that extend this method repeat the owner checks they need, since
// a return here ends just the base part.
void SkirmishGun::Tick(ZEEntity* inOwner)
{
  if (!inOwner)
    return;
  SkirmishShip* ship = AsShip(inOwner);
  if (ship && ship->mIsInDeathSequence)
    return;
  // While this machine's pilot studies the full-screen universe map the guns hold fire.
  if (ship && ship->IsFlownByLocalHuman())
  {
    const SkirmishLocalHumanBrain* pilot = ZFGetSkirmishLocalHumanBrain(ship->mAvatar);
    if (pilot && pilot->mUniverseMap.IsEnabled())
      return;
  }
  SkirmishEntity* owner = AsSkirmishEntity(inOwner);
  if (!owner)
    return;
  if (IsActiveItem(inOwner, this, 0))
  {
    // The slow-motion factor shortens the wait: with mTimeBetweenShots at 0.5 and a factor of 2,
    // the next shot is due after 0.25. The secondary slot below waits the full interval.
    if (owner->mIsShooting && gGameTime > mTimeOfLastShot + mTimeBetweenShots / GetSlowMoFactor(inOwner))
    {
      // Stamped before Use, so an attempt that Use turns down for lack of energy also starts the
      // cooldown. Otherwise the dry-fire sound could repeat on each tick while the trigger is
      // held.
      mTimeOfLastShot = gGameTime;
      Use(inOwner);
    }
  }
  else if (IsActiveItem(inOwner, this, 1))
  {
    if (owner->mIsShootingSecondary && gGameTime > mTimeOfLastShot + mTimeBetweenShots)
    {
      mTimeOfLastShot = gGameTime;
      Use(inOwner);
    }
  }
}

// ioLevel goes in as the wanted level and comes back as the one actually set, so the caller learns
// of the clamp. Guns that shoot from a table other than mBullets replace this with a clamp against
// their own.
void SkirmishGun::SetStrength(int32& ioLevel)
{
  mStrength = ClampLevel(ioLevel, mBullets.GetLength());
  ioLevel = mStrength;
}

TurretLevel* SkirmishGun::GetTurretLevel()
{
  if (mTurretLevels.IsEmpty())
    return nullptr;
  // Clamped again because mStrength was limited by the length of another table, and this one may
  // be shorter. The result points into the array, so it must not be kept across a change to that
  // array.
  return &mTurretLevels[ClampLevel(mStrength, mTurretLevels.GetLength())];
}

void SkirmishGun::UpdateTriggerID(ZEEntity* inOwner)
{
  // Only survival numbers shots (for its accuracy bonus); elsewhere a shot carries -1.
  SkirmishSurvivalGameLogic* survival = ZFGetSurvivalGameLogic();
  // Has to run before SpawnBullet, which copies the number into the bullet. Calling it once per
  // volley gives the bullets of that volley the same number.
  mCurrentTriggerID = survival ? survival->NextShotTriggerID(inOwner) : -1;
}

// Turns ioOffset in place from the owner's own axes to world axes and returns the rotation used.
// Callers pass a local copy of the muzzle location, because handing over the stored one would turn
// it further with each shot. Ships shoot where their pilot wants to aim, other owners where their
// body points.
ZCEulerRot SkirmishGun::GetMuzzleTransform(ZCVector3& ioOffset, ZEEntity* inOwner)
{
  const ZCEulerRot rotation = AsShip(inOwner) ? inOwner->mDesiredAimRotation : inOwner->mRotation;
  ioOffset = ZCMatrix(rotation).TransformDirection(ioOffset);
  return rotation;
}

// Shows the message first and then raises the fatal error with the same text. Callers still return
// straight afterwards instead of relying on the error to end the program.
void SkirmishGun::StopWithoutTemplate()
{
  const ZUString name = GetName();
  ZFShowMessage(u"DESIGNER: You just tried to spawn a bullet with no template from gun %ls", name.GetCString());
  ZFFatalError(u"DESIGNER: You just tried to spawn a bullet with no template from gun %ls", name.GetCString());
}

// Expects inLocation as an offset from the owner, already turned to world axes except for a mine
// gun. Returns null when there is no universe, when the spawn fails or when the template is not a
// SkirmishBullet, so callers test the result before they set anything on it.
SkirmishBullet* SkirmishGun::SpawnBullet(ZEEntity* inOwner, ZEEntity* inTemplate, const ZCVector3& inLocation,
                                         const ZCEulerRot& inRotation)
{
  SkirmishEntity* owner = AsSkirmishEntity(inOwner);
  // Counted before the template and spawn checks, so the tally holds attempts that reached this
  // point, not bullets that exist.
  if (owner)
    owner->mShotsFired += 1;
  if (!inTemplate || !SkirmishBullet::sClass || !inTemplate->IsOfClass(SkirmishBullet::sClass))
  {
    StopWithoutTemplate();
    return nullptr;
  }
  SkirmishBullet* bulletTemplate = static_cast<SkirmishBullet*>(inTemplate);

  ZCVector3 location;
  // A mine gun passes its muzzle offset unturned, so the owner's yaw is applied here, leaving out
  // the other two angles. The comparison is for this exact class: a class derived from it would
  // take the other branch.
  if (mClass == SkirmishMineGun::sClass)
  {
    ZCMatrix placement;
    placement.SetFromTranslationAndEulerRot(inOwner->mLocation, ZCEulerRot(0, inOwner->mRotation.mYaw, 0));
    location = placement.TransformPoint(inLocation);
  }
  else
    location = inOwner->mLocation + inLocation;

  SkirmishShip* ship = AsShip(inOwner);
  // Puts the shot at the ship's own height, whatever the muzzle's vertical offset, so that it
  // flies in the plane of the ship.
  if (ship && !ship->mSkirmhole)
    location.mZ = inOwner->mLocation.mZ;

  if (!gUniverse)
    return nullptr;
  // The template serves twice, giving the class to create and the object to create it from. The
  // template itself stays out of the world.
  ZEEntity* spawned =
      gUniverse->SpawnEntity(inTemplate->mClass, location, inRotation, inOwner->mAvatar, inTemplate);
  if (!spawned || !spawned->IsOfClass(SkirmishBullet::sClass))
    return nullptr;
  SkirmishBullet* bullet = static_cast<SkirmishBullet*>(spawned);

  const float slowMo = GetSlowMoFactor(inOwner);
  bullet->mSlowMoMultiplier = slowMo;
  // Lifetime shrinks by the factor that raises the speed, so the range stays the same. Speed 1000
  // for 2 seconds covers 2000 units, and with a factor of 2 it is speed 2000 for 1 second, again
  // 2000 units.
  bullet->mTimeToLive /= slowMo;
  // Taken after the scaling, so a comparison of the remaining with the original lifetime runs from
  // full to zero under slow motion too.
  bullet->mOriginalTimeToLive = bullet->mTimeToLive;
  for (int32 i = 0; i < bullet->mVisibleDonks.GetLength(); ++i)
  {
    ZOVisibleDonk* donk = bullet->mVisibleDonks[i];
    if (donk && ZOParticleSystemDonk::sClass && donk->IsOfClass(ZOParticleSystemDonk::sClass))
    {
      ZOParticleSystemDonk* particles = static_cast<ZOParticleSystemDonk*>(donk);
      // The particle effects run at the same factor, which keeps the trail in step with the faster
      // bullet.
      if (particles->mParticleSystem)
        particles->mParticleSystem->mTimeScale = slowMo;
    }
  }

  // The launch velocity must be in place before AimBullet, which adds to it, redirects it or
  // clears it depending on the gun.
  bullet->mVelocity = ZCMatrix(inRotation).GetAxis(0) * (bullet->mSpeed * slowMo);
  AimBullet(bullet, inOwner);

  // The avatar's faction takes precedence, and the entity's own is the fallback for owners that
  // nobody flies.
  if (inOwner->mAvatar)
    bullet->mFaction = inOwner->mAvatar->mFaction;
  else if (owner)
    bullet->mFaction = owner->mFaction;
  // Damage is read from the template at this moment and not from the spawned copy. FireCharged
  // relies on this when it writes the charge-dependent damage to the template just before the
  // spawn.
  bullet->mDamage = bulletTemplate->mDamage * (owner ? owner->mDamageScaler : 1.0f);
  bullet->mTriggerID = mCurrentTriggerID;
  return bullet;
}

// Default aiming: the bullet inherits its shooter's motion. Bullets that do not move are left as
// they were spawned, and an owner that is not a ship gets no lag compensation.
void SkirmishGun::AimBullet(SkirmishBullet* inBullet, ZEEntity* inOwner)
{
  if (!inBullet || !inBullet->mEverMoves)
    return;
  SkirmishShip* ship = AsShip(inOwner);
  if (!ship)
  {
    inBullet->mVelocity += inOwner->mVelocity;
    return;
  }
  // Inside a skirmhole the bullet is handed over with the ship's own traversal distance, and the
  // method ends there, without adding the ship's velocity or shifting the bullet for latency.
  if (ship->mSkirmhole)
  {
    inBullet->EnterSkirmhole(ship);
    inBullet->mSkirmholeTraversalDistance = ship->mSkirmholeTraversalDistance;
    return;
  }
  const ZCVector3 velocity = inBullet->mVelocity + ship->GetVelocity();
  // Lag compensation: the shot starts where it would be once the pilot's packet arrived.
  float latency = 0.0f;
  if (ship->mAvatar && ship->mAvatar->mConnection)
  {
    latency = ship->mAvatar->mConnection->mLatency;
    // An infinite or not-a-number latency would put the bullet at a meaningless location, so it
    // counts as none. With a valid 0.1 and a velocity of 1000, the bullet starts 100 units further
    // along its path.
    if (!std::isfinite(latency))
      latency = 0.0f;
  }
  inBullet->SetLocationAndRotation(inBullet->mLocation + velocity * latency, inBullet->mRotation, 1);
  inBullet->mVelocity = velocity;
  if (inBullet->mRotateBasedOnMovement)
  {
    const double radians = std::atan2(-static_cast<double>(velocity.mY), static_cast<double>(velocity.mX));
    // Converts radians to integer yaw units at 32768 per half turn, so a quarter turn is 16384
    // units. The cast drops the fraction.
    inBullet->mRotation.mYaw = static_cast<int32>(radians * (32768.0 / 3.14159265358979323846));
  }
}

// Takes the cost only if the owner can cover it in full, so a refused shot leaves the energy
// untouched. Callers ask before the muzzle flash, which keeps a refused shot from showing one.
bool SkirmishGun::PayForShot(ZEEntity* inOwner, float inCost, bool inForced)
{
  // A forced shot is free, and it passes even when the owner is not a SkirmishEntity.
  if (inForced)
    return true;
  SkirmishEntity* owner = AsSkirmishEntity(inOwner);
  if (!owner)
    return false;
  if (inCost <= owner->mEnergy)
  {
    owner->mEnergy -= inCost;
    return true;
  }
  SkirmishShip* ship = AsShip(inOwner);
  // The dry-fire sound is for the human at this machine. Computer pilots and remote players run
  // dry without a sound here.
  if (ship && ship->mAvatar && ship->mAvatar->IsHumanControlled() && ship->mAvatar->HasLocalBrain() &&
      ship->mDryFireSound && gAudioDriver)
    gAudioDriver->PlaySound(ship->mDryFireSound, 1.0f, 1.0f, 1);
  return false;
}

// Decides whether this machine spawns the projectile. Callers ask after the payment and the flash,
// so a client that shows somebody else's ship can draw the flash without creating a bullet. A
// missing gZarnith counts as authority.
bool SkirmishGun::PassesReplicationGate(ZEEntity* inOwner, bool inForced)
{
  if (!gZarnith || gZarnith->IsAuthority())
  {
    // Marks the shot for replication on the authority's side. The missile volleys use the flag for
    // the secondary weapon instead.
    if (SkirmishEntity* owner = AsSkirmishEntity(inOwner))
      owner->mForceReplicateShotFromPrimaryWeapon = 1;
    return true;
  }
  if (inForced)
    return true;
  // A client predicts only its own pilot's shots.
  return inOwner->mAvatar && inOwner->mAvatar->HasLocalBrain();
}

ZEEntity* SkirmishGun::GetLevelTemplate(ZUArray<ZEEntity*>& inTable, const ZChar* inTableName)
{
  // The chosen entry may itself be null, so callers test the result even when the table has
  // entries.
  if (!inTable.IsEmpty())
    return inTable[ClampLevel(mStrength, inTable.GetLength())];
  ReportEmptyLevelTable(inTableName);
  return nullptr;
}

void SkirmishGun::ReportEmptyLevelTable(const ZChar* inTableName)
{
  // Guns are data, so the set stays as small as the guns a match loads.
  static std::set<const SkirmishGun*> sReported;
  // The insert succeeds the first time this gun appears, so a gun with an empty table prints one
  // line instead of one per shot. The key is the gun alone, so a second empty table on the same
  // gun adds no line.
  if (sReported.insert(this).second)
  {
    const ZUString name = mName.GetStringLength() > 0 ? mName : GetFullPath();
    ZFPrintf(gTextWriter, u"Gun %ls fires nothing: its %ls is empty", name.GetCString(), inTableName);
  }
}

// ---- SkirmishMineGun ----

void SkirmishMineGun::Use(ZEEntity* inOwner)
{
  LayMine(inOwner, false);
}

// Mines come from mMines, so that table sets the limit here, not mBullets.
void SkirmishMineGun::SetStrength(int32& ioLevel)
{
  mStrength = ClampLevel(ioLevel, mMines.GetLength());
  ioLevel = mStrength;
}

// Clears the launch velocity that SpawnBullet has just set. Replacing the base method also leaves
// out the owner's motion, the latency shift and the skirmhole handling, so the mine stays where it
// is laid.
void SkirmishMineGun::AimBullet(SkirmishBullet* inBullet, ZEEntity* inOwner)
{
  (void)inOwner;
  if (inBullet)
    inBullet->mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
}

void SkirmishMineGun::LayMine(ZEEntity* inOwner, bool inForced)
{
  SkirmishEntity* owner = AsSkirmishEntity(inOwner);
  if (!owner)
    return;
  ZEEntity* mine = GetLevelTemplate(mMines, u"mMines");
  if (!mine)
    return;
  // The price is read from the template. One that is not a SkirmishBullet counts as free here, and
  // SpawnBullet then stops on it.
  const float cost = mine->IsOfClass(SkirmishBullet::sClass) ? static_cast<SkirmishBullet*>(mine)->mEnergyCost : 0.0f;
  if (!PayForShot(inOwner, cost, inForced))
    return;
  owner->FireMuzzleFlash(-1, mine);
  if (!PassesReplicationGate(inOwner, inForced))
    return;
  UpdateTriggerID(inOwner);
  // An owner without muzzles lays at its centre.
  const ZCVector3 location = owner->mMuzzles.IsEmpty() ? ZCVector3(0.0f, 0.0f, 0.0f) : owner->mMuzzles[0].mLocation;
  // The offset goes in unturned because SpawnBullet applies the owner's yaw for this gun. The
  // 16384 is a quarter turn, and it affects just how the mine sits, since AimBullet removes its
  // velocity.
  SpawnBullet(inOwner, mine, location, ZCEulerRot(16384, 0, 0));
}

// ---- SkirmishTorpedoGun ----

void SkirmishTorpedoGun::Tick(ZEEntity* inOwner)
{
  SkirmishEntity* owner = AsSkirmishEntity(inOwner);
  if (!owner)
    return;
  const bool timeHasCome = gGameTime > mTimeOfLastShot + mTimeBetweenShots;
  if (IsActiveItem(inOwner, this, 0) && owner->mIsShooting && timeHasCome)
  {
    mTimeOfLastShot = gGameTime;
    Use(inOwner);
  }
  else if (IsActiveItem(inOwner, this, 1) && owner->mIsShootingSecondary && timeHasCome)
  {
    mTimeOfLastShot = gGameTime;
    Use(inOwner);
  }
}

void SkirmishTorpedoGun::Use(ZEEntity* inOwner)
{
  SkirmishEntity* owner = AsSkirmishEntity(inOwner);
  if (!owner)
    return;
  ZEEntity* torpedo = GetLevelTemplate(mBullets, u"mBullets");
  if (!torpedo)
    return;
  const float cost =
      torpedo->IsOfClass(SkirmishBullet::sClass) ? static_cast<SkirmishBullet*>(torpedo)->mEnergyCost : 0.0f;
  // Too little energy: silently nothing, not even the dry fire.
  if (!(cost <= owner->mEnergy))
    return;
  owner->mEnergy -= cost;
  owner->FireMuzzleFlash(0, torpedo);
  // A client has paid and shown the flash by now, but the torpedo itself is spawned by the
  // authority alone.
  if (gZarnith && !gZarnith->IsAuthority())
    return;
  ZCVector3 location = owner->mMuzzles.IsEmpty() ? ZCVector3(0.0f, 0.0f, 0.0f) : owner->mMuzzles[0].mLocation;
  UpdateTriggerID(inOwner);
  const ZCEulerRot rotation = GetMuzzleTransform(location, inOwner);
  SkirmishBullet* bullet = SpawnBullet(inOwner, torpedo, location, rotation);
  // The place to explode is worked out once, at launch, from an offset in the owner's own space.
  // It does not follow the owner afterwards.
  if (bullet && bullet->IsOfClass(SkirmishMissleCommandProjectile::sClass))
    static_cast<SkirmishMissleCommandProjectile*>(bullet)->mLocationToDie =
        owner->mObjectToWorld.TransformPoint(mExplodeLocationOffset);
}

// ---- SkirmishFighterGun ----

int32 SkirmishFighterGun::GetSpreadOffset(int32 inIndex, int32 inSpreadYaw)
{
  if (inIndex % 2 == 0)
    return -(inIndex / 2) * inSpreadYaw;
  return (inIndex + 1) / 2 * inSpreadYaw;
}

FighterGunStyle* SkirmishFighterGun::GetStyle()
{
  if (mStyleLevels.IsEmpty())
  {
    // An empty table has no style to read: the same stop as a shot without a template.
    StopWithoutTemplate();
    return nullptr;
  }
  return &mStyleLevels[ClampLevel(mStrength, mStyleLevels.GetLength())];
}

void SkirmishFighterGun::Use(ZEEntity* inOwner)
{
  FireStyle(inOwner, false);
}

// Works in two passes: the first checks the muzzles and shows the flashes, the second spawns the
// bullets once the network gate is passed. Energy is taken once for the whole volley, before
// either pass.
void SkirmishFighterGun::FireStyle(ZEEntity* inOwner, bool inForced)
{
  SkirmishEntity* owner = AsSkirmishEntity(inOwner);
  if (!owner)
    return;
  FighterGunStyle* style = GetStyle();
  if (!style)
    return;
  if (!PayForShot(inOwner, style->mEnergyPerShot, inForced))
    return;
  // Both loops run up to mNumberOfGunsToFire and index mBulletsToUse with the same counter, so the
  // two counts must agree.
  if (style->mBulletsToUse.GetLength() != style->mNumberOfGunsToFire)
  {
    ZFShowMessage(u"Designer: mStyleLevels[ %i ] needs to have the same number of mBulletsToUse as "
                  u"mNumberOfGunsToFire set and currently does not",
                  mStrength);
    ZFFatalError(u"Designer: mStyleLevels[ %i ] needs to have the same number of mBulletsToUse as "
                 u"mNumberOfGunsToFire set and currently does not",
                 mStrength);
    return;
  }
  if (style->mShootSound && gAudioDriver)
    gAudioDriver->PlayPositionalSound(style->mShootSound, owner->mLocation, ZCVector3(0.0f, 0.0f, 0.0f),
                                      gZarnith ? gZarnith->mDefaultSoundMaxFalloffDistance : 0.0f, 0, 1.0f,
                                      1.0f, 1);
  const int32 guns = style->mNumberOfGunsToFire;
  const int32 muzzleCount = owner->mMuzzles.GetLength();
  for (int32 i = 0; i < guns; ++i)
  {
    // A gun with no entry in mMuzzlesToUse gets muzzleCount, an index just past the end, which the
    // next test rejects. With 4 guns, 3 entries and 4 muzzles, gun 3 gets 4 and the message asks
    // for 5 muzzles. The spawning loop relies on this check and indexes without repeating it.
    const int32 muzzle = i < style->mMuzzlesToUse.GetLength() ? style->mMuzzlesToUse[i] : muzzleCount;
    if (muzzle >= muzzleCount || muzzle < 0)
    {
      const ZUString name = owner->GetName();
      ZFShowMessage(u"'%ls' does not have enough muzzles to support mStyleLevels[ %i ]. '%ls' needs atleast %i "
                    u"muzzles, but only has has %i.",
                    name.GetCString(), mStrength, name.GetCString(), muzzle + 1, muzzleCount);
      ZFFatalError(u"'%ls' does not have enough muzzles to support mStyleLevels[ %i ]. '%ls' needs atleast %i "
                   u"muzzles, but only has has %i.",
                   name.GetCString(), mStrength, name.GetCString(), muzzle + 1, muzzleCount);
      return;
    }
    // A style with its own sound has already played it once for the volley, so the flash gets no
    // template whose shoot sound would be added on top.
    if (style->mShootSound)
      owner->FireMuzzleFlash(muzzle, nullptr);
    else
    {
      ZFPrintf(gTextWriter, u"WAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAH");
      owner->FireMuzzleFlash(muzzle, style->mBulletsToUse[i]);
    }
  }
  if (!PassesReplicationGate(inOwner, inForced))
    return;
  UpdateTriggerID(inOwner);
  for (int32 i = 0; i < guns; ++i)
  {
    ZCVector3 location = owner->mMuzzles[style->mMuzzlesToUse[i]].mLocation;
    ZCEulerRot rotation = GetMuzzleTransform(location, inOwner);
    // Added after the muzzle offset has been turned, so the spread changes the direction of flight
    // and not the point where the bullet starts.
    if (style->mUseSpreadShot)
      rotation.mYaw += GetSpreadOffset(i, mSpreadYaw);
    SpawnBullet(inOwner, style->mBulletsToUse[i], location, rotation);
  }
}

// Missiles come on top of the ordinary guns and keep their own timer, so the two rates of fire are
// independent.
void SkirmishFighterGun::Tick(ZEEntity* inOwner)
{
  SkirmishGun::Tick(inOwner);
  SkirmishEntity* owner = AsSkirmishEntity(inOwner);
  if (!owner)
    return;
  SkirmishShip* ship = AsShip(inOwner);
  // The death and slot tests are repeated because the base Tick returns just from itself. Testing
  // the table here keeps an empty one from reaching GetStyle, which would raise the fatal error.
  if ((ship && ship->mIsInDeathSequence) || !IsActiveItem(inOwner, this, 0) || mStyleLevels.IsEmpty() ||
      !owner->mIsShooting)
    return;
  FighterGunStyle& style = mStyleLevels[ClampLevel(mStrength, mStyleLevels.GetLength())];
  if (!style.mFireDummyMissiles && !style.mFireHomingMissiles)
    return;
  if (!(gGameTime > mTimeOfLastMissileFire + mTimeBetweenMissileFires / GetSlowMoFactor(inOwner)))
    return;
  // Dummy and homing missiles share this timestamp, so a style that has both launches them
  // together.
  mTimeOfLastMissileFire = gGameTime;
  if (style.mFireDummyMissiles)
    FireDummyMissiles(inOwner, false);
  if (style.mFireHomingMissiles)
    FireHomingMissiles(inOwner, false);
}

// Launches the volley without looking at the trigger or the missile timer, and leaves the timer
// unchanged. An empty style table is passed over quietly.
void SkirmishFighterGun::FireForcedMissiles(ZEEntity* inOwner)
{
  if (mStyleLevels.IsEmpty())
    return;
  FighterGunStyle& style = mStyleLevels[ClampLevel(mStrength, mStyleLevels.GetLength())];
  if (style.mFireDummyMissiles)
    FireDummyMissiles(inOwner, true);
  if (style.mFireHomingMissiles)
    FireHomingMissiles(inOwner, true);
}

namespace
{
// Steps 1 and 2 of a missile volley: three muzzles, then the secondary replication gate.
bool MissileVolleyMayGoOn(SkirmishEntity* inOwner, bool inForced, const ZChar* inFormat)
{
  // Missiles leave from muzzles 1 and 2, which is why three are required although muzzle 0 is not
  // used.
  const int32 muzzles = inOwner->mMuzzles.GetLength();
  if (muzzles < 3)
  {
    const ZUString name = inOwner->GetName();
    ZFShowMessage(inFormat, name.GetCString(), muzzles);
    ZFFatalError(inFormat, name.GetCString(), muzzles);
    return false;
  }
  if (!gZarnith || gZarnith->IsAuthority())
  {
    inOwner->mForceReplicateShotFromSecondaryWeapon = 1;
    return true;
  }
  return inForced || (inOwner->mAvatar && inOwner->mAvatar->HasLocalBrain());
}

void PlayAtOwner(ZOObject* inSound, SkirmishEntity* inOwner)
{
  if (inSound && gAudioDriver)
    gAudioDriver->PlayPositionalSound(inSound, inOwner->mLocation, ZCVector3(0.0f, 0.0f, 0.0f),
                                      gZarnith ? gZarnith->mDefaultSoundMaxFalloffDistance : 0.0f, 0, 1.0f,
                                      1.0f, 1);
}
}  // namespace

void SkirmishFighterGun::FireDummyMissiles(ZEEntity* inOwner, bool inForced)
{
  SkirmishEntity* owner = AsSkirmishEntity(inOwner);
  FighterGunStyle* style = owner ? GetStyle() : nullptr;
  if (!style ||
      !MissileVolleyMayGoOn(owner, inForced,
                            u"SkirmishFighterGun has DummyMissiles to fire but the SkirmishEntity %ls only hase %d "
                            u"muzzles (3 required)"))
    return;
  for (int32 m = 1; m <= 2; ++m)
  {
    ZCVector3 location = owner->mMuzzles[m].mLocation;
    const ZCEulerRot rotation = GetMuzzleTransform(location, inOwner);
    SkirmishBullet* bullet = SpawnBullet(inOwner, style->mDummyMissileTemplate, location, rotation);
    // A template of another bullet class still flies, as an ordinary bullet without the values set
    // below.
    if (!bullet || !bullet->IsOfClass(SkirmishFighterMissile::sClass))
      continue;
    SkirmishFighterMissile* missile = static_cast<SkirmishFighterMissile*>(bullet);
    // Read after SpawnBullet, so the speed includes slow motion and the ship's own motion, and the
    // location includes the latency shift.
    missile->mShotSpeed = missile->GetVelocity().GetLength();
    missile->mSpawnLocation = missile->mLocation;
    missile->mOriginalRotation = missile->mRotation;
    // The second missile gets the opposite amplitude, which makes the pair mirror each other.
    if (m == 2)
      missile->mAmplitude = -missile->mAmplitude;
  }
  PlayAtOwner(style->mDummyMissileSound, owner);
}

void SkirmishFighterGun::FireHomingMissiles(ZEEntity* inOwner, bool inForced)
{
  SkirmishEntity* owner = AsSkirmishEntity(inOwner);
  FighterGunStyle* style = owner ? GetStyle() : nullptr;
  if (!style ||
      !MissileVolleyMayGoOn(owner, inForced,
                            u"SkirmishFighterGun has HomingMissiles to fire but the SkirmishEntity %ls only hase %d "
                            u"muzzles (3 required)"))
    return;
  for (int32 m = 1; m <= 2; ++m)
  {
    ZCVector3 location = owner->mMuzzles[m].mLocation;
    const ZCEulerRot rotation = GetMuzzleTransform(location, inOwner);
    SkirmishBullet* bullet = SpawnBullet(inOwner, style->mHomingMissileTemplate, location, rotation);
    if (!bullet)
      continue;
    if (bullet->IsOfClass(SeekingBullet::sClass))
    {
      SeekingBullet* missile = static_cast<SeekingBullet*>(bullet);
      ZEEntity* target = owner->mCurrentHomingTarget;
      // Compares squared distances, which avoids a square root: a target 800 away against a seek
      // radius of 1000 gives 640000 below 1000000 and is taken. The distance is measured from the
      // missile, not from the ship. Beyond the radius mTarget is left as it was.
      if (target &&
          (target->mLocation - missile->mLocation).GetLengthSquared() < missile->mMaxSeekRadius * missile->mMaxSeekRadius)
        missile->mTarget = target;
    }
    bullet->mFaction = owner->mAvatar ? owner->mAvatar->mFaction : owner->mFaction;
  }
  PlayAtOwner(style->mHomingMissileSound, owner);
}

void SkirmishFighterGun::SetStrength(int32& ioLevel)
{
  mStrength = ClampLevel(ioLevel, mStyleLevels.GetLength());
  // The emptiness test comes first because mStrength is 0 for an empty table and would index
  // nothing. A level without bullets raises the message but is still set.
  if (!mStyleLevels.IsEmpty() && mStyleLevels[mStrength].mBulletsToUse.IsEmpty())
    ZFShowMessage(
        u"YO DESIGNERS! This strength level HAS NO BULLETS! This will be an issue so add bullets at: \n STRENGTH: %d",
        mStrength);
  ioLevel = mStrength;
}

// ---- SkirmishFlagShipGun ----

void SkirmishFlagShipGun::SetStrength(int32& ioLevel)
{
  SkirmishGun::SetStrength(ioLevel);
  mVexbeamStrength = ClampLevel(mStrength, mVexbeamLevels.GetLength());
  ioLevel = mVexbeamStrength;
}

namespace
{
SkirmishFlagShip* AsFlagship(ZEEntity* inEntity)
{
  if (!inEntity || !SkirmishFlagShip::sClass || !inEntity->IsOfClass(SkirmishFlagShip::sClass))
    return nullptr;
  return static_cast<SkirmishFlagShip*>(inEntity);
}
}  // namespace

void SkirmishFlagShipGun::Use(ZEEntity* inOwner)
{
  SkirmishFlagShip* flagship = AsFlagship(inOwner);
  if (!flagship)
  {
    ZFShowMessageBox(u"FlagShipGun being used by a non-flagship, this won't work, at all", nullptr, EMBS_OK);
    return;
  }
  FireAtAimPoint(flagship, false);
}

// Ignores an owner that is not a flagship without a word, where Use would open a message box.
void SkirmishFlagShipGun::FireForced(ZEEntity* inOwner)
{
  if (SkirmishFlagShip* flagship = AsFlagship(inOwner))
    FireAtAimPoint(flagship, true);
}

void SkirmishFlagShipGun::FireAtAimPoint(SkirmishFlagShip* inFlagship, bool inForced)
{
  ZEEntity* shot = GetLevelTemplate(mBullets, u"mBullets");
  if (!inFlagship || !shot)
    return;
  const float cost = shot->IsOfClass(SkirmishBullet::sClass) ? static_cast<SkirmishBullet*>(shot)->mEnergyCost : 0.0f;
  if (!PayForShot(inFlagship, cost, inForced))
    return;
  inFlagship->FireMuzzleFlash(-1, shot);
  if (!PassesReplicationGate(inFlagship, inForced))
    return;
  UpdateTriggerID(inFlagship);
  // The offset is used as stored, along the world axes.
  const ZCVector3 location = inFlagship->mMuzzles.IsEmpty()
                                 ? ZCVector3(0.0f, 0.0f, 0.0f)
                                 : inFlagship->mMuzzles[inFlagship->GetNearestMuzzleIndex(inFlagship->mAimedAtLocation)].mLocation;
  // The zero rotation just gives the bullet a velocity of the right size. AimBullet then turns it
  // to point away from the ship's centre.
  SkirmishBullet* bullet = SpawnBullet(inFlagship, shot, location, ZCEulerRot(0, 0, 0));
  // Any other projectile flies as its own class, with no place to explode.
  if (bullet && bullet->IsOfClass(SkirmishMissleCommandProjectile::sClass))
    static_cast<SkirmishMissleCommandProjectile*>(bullet)->mLocationToDie = inFlagship->mAimedAtLocation;
}

void SkirmishFlagShipGun::AimBullet(SkirmishBullet* inBullet, ZEEntity* inOwner)
{
  if (!inBullet || !inOwner)
    return;
  const ZCVector3 away = inBullet->mLocation - inOwner->mLocation;
  const float length = away.GetLength();
  // A shot from the very centre has no direction away from it: it keeps its own.
  if (!(length > 0.0f))
    return;
  // Keeps the speed and replaces the direction. For an offset of (30, 40, 0), which is 50 long,
  // and a speed of 500, the velocity becomes (300, 400, 0). The flagship's own motion is not
  // added.
  inBullet->mVelocity = away * (inBullet->mVelocity.GetLength() / length);
}

// The aim point is refreshed after the base Tick, so a shot fired in this tick uses the one stored
// earlier. Ships not flown by a human on this machine keep the aim point they have, as does a
// pilot with the universe map open.
void SkirmishFlagShipGun::Tick(ZEEntity* inOwner)
{
  SkirmishGun::Tick(inOwner);
  SkirmishFlagShip* flagship = AsFlagship(inOwner);
  if (!flagship || !flagship->mAvatar || !flagship->mAvatar->IsHumanControlled() ||
      !flagship->mAvatar->HasLocalBrain())
    return;
  SkirmishLocalHumanBrain* pilot = ZFGetSkirmishLocalHumanBrain(flagship->mAvatar);
  if (pilot && pilot->mUniverseMap.IsEnabled())
    return;
  flagship->mAimedAtLocation = GetAimPoint(flagship);
}

// Casts a ray from the first camera view through the reticle and finds where it crosses the
// horizontal plane at the ship's height. Without a window or view, the previous aim point is kept.
ZCVector3 SkirmishFlagShipGun::GetAimPoint(SkirmishFlagShip* inFlagship)
{
  ZURenderView* window = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  if (!window || window->mCameraViews.IsEmpty())
    return inFlagship->mAimedAtLocation;
  const ZUCameraView view = window->mCameraViews[0];
  ZCVector3 origin;
  ZCVector3 direction;
  view.GetRayThroughPoint(inFlagship->mReticleLocation, ZCVector2(window->mWidth, window->mHeight), origin, direction);
  // A ray parallel to the plane never meets it.
  if (direction.mZ == 0.0f || !std::isfinite(direction.mZ))
    return inFlagship->mAimedAtLocation;
  // With the ship at height 0, the ray starting at 1000 and direction.mZ at -0.5, t is 2000, and
  // the point at that distance has height 0.
  const float t = (inFlagship->mLocation.mZ - origin.mZ) / direction.mZ;
  return origin + direction * t;
}

VexbeamLevel* SkirmishFlagShipGun::GetVexbeamLevel()
{
  if (mVexbeamLevels.IsEmpty())
    return nullptr;
  // Clamps mStrength directly, which gives the same index as mVexbeamStrength as long as the table
  // has kept the length it had in SetStrength.
  return &mVexbeamLevels[ClampLevel(mStrength, mVexbeamLevels.GetLength())];
}

TorpedoLevel* SkirmishFlagShipGun::GetTorpedoLevel()
{
  if (mTorpedoLevels.IsEmpty())
    return nullptr;
  return &mTorpedoLevels[ClampLevel(mStrength, mTorpedoLevels.GetLength())];
}

// ---- SkirmishMissileFrigateGun ----

namespace
{
SkirmishMissileFrigate* AsFrigate(ZEEntity* inEntity)
{
  if (!inEntity || !SkirmishMissileFrigate::sClass || !inEntity->IsOfClass(SkirmishMissileFrigate::sClass))
    return nullptr;
  return static_cast<SkirmishMissileFrigate*>(inEntity);
}

SkirmishMissileFrigateBullet* AsFrigateMissile(ZEEntity* inTemplate)
{
  if (!inTemplate || !SkirmishMissileFrigateBullet::sClass ||
      !inTemplate->IsOfClass(SkirmishMissileFrigateBullet::sClass))
    return nullptr;
  return static_cast<SkirmishMissileFrigateBullet*>(inTemplate);
}

// Plays ioSource again, or creates it from inSound (non-positional, kept).
void PlayKeptSound(void*& ioSource, ZOObject* inSound)
{
  if (ioSource)
    static_cast<ZUAudioSource*>(ioSource)->Play();
  else if (inSound && gAudioDriver)
    ioSource = gAudioDriver->PlaySound(inSound, 1.0f, 1.0f, 0);
}

// Stops the source but leaves it in its slot, so that PlayKeptSound can start it again.
void StopKeptSound(void* inSource)
{
  if (inSource)
    static_cast<ZUAudioSource*>(inSource)->Stop();
}
}  // namespace

// Gives the charge as a share from 0 to 1: 1.5 seconds out of an mChargeTime of 2 is 0.75, and 3
// seconds is capped at 1. A missile with no charge time is full as soon as there is some charge.
// Templates of another class give 0.
float SkirmishMissileFrigateGun::GetChargeRatio(float inCharged, ZEEntity* inTemplate)
{
  SkirmishMissileFrigateBullet* missile = AsFrigateMissile(inTemplate);
  if (!missile || !(inCharged > 0.0f))
    return 0.0f;
  if (!(missile->mChargeTime > 0.0f))
    return 1.0f;
  const float ratio = inCharged / missile->mChargeTime;
  return ratio < 1.0f ? ratio : 1.0f;
}

void SkirmishMissileFrigateGun::FireCharged(ZEEntity* inOwner, bool inForced)
{
  SkirmishEntity* owner = AsSkirmishEntity(inOwner);
  if (!owner)
    return;
  ZEEntity* missileTemplate = GetLevelTemplate(mMissiles, u"mMissiles");
  if (!missileTemplate)
    return;
  SkirmishMissileFrigate* frigate = AsFrigate(inOwner);
  // The pilot's charging sounds stop before the payment is checked, so a shot refused for lack of
  // energy silences them too.
  if (SkirmishLocalHumanBrain* pilot = ZFGetSkirmishLocalHumanBrain(inOwner->mAvatar))
  {
    StopKeptSound(pilot->mChargingSoundSource);
    StopKeptSound(pilot->mFullyChargedAudioSource);
  }
  if (frigate)
    frigate->UpdateChargedSound();
  SkirmishBullet* bulletTemplate =
      missileTemplate->IsOfClass(SkirmishBullet::sClass) ? static_cast<SkirmishBullet*>(missileTemplate) : nullptr;
  if (!PayForShot(inOwner, bulletTemplate ? bulletTemplate->mEnergyCost : 0.0f, inForced))
    return;
  // A client's own pilot also marks the shot, so that the host and the others hear of it.
  if (!PassesReplicationGate(inOwner, inForced))
    return;
  if (ZFIsAuthority() || (inOwner->mAvatar && inOwner->mAvatar->HasLocalBrain()))
    owner->mForceReplicateShotFromPrimaryWeapon = 1;
  UpdateTriggerID(inOwner);
  ZCVector3 location = owner->mMuzzles.IsEmpty() ? ZCVector3(0.0f, 0.0f, 0.0f) : owner->mMuzzles[0].mLocation;
  const ZCEulerRot rotation = GetMuzzleTransform(location, inOwner);
  SkirmishMissileFrigateBullet* missile = AsFrigateMissile(missileTemplate);
  const float ratio = GetChargeRatio(frigate ? frigate->GetTimeHasCharged() : 0.0f, missileTemplate);
  // Written to the template because SpawnBullet takes the damage from there. It is set anew for
  // each shot, so the last shot's value does not carry over. There is no in-between value: a ratio
  // of 0.9 still deals the minimum.
  if (missile)
    missile->mDamage = ratio >= 1.0f ? missile->mMaxDamageAtFullCharge : missile->mMinDamageAtNoCharge;
  SkirmishBullet* bullet = SpawnBullet(inOwner, missileTemplate, location, rotation);
  // The special look follows mIsFullyCharged, which Tick sets, while the damage above follows the
  // ratio computed here.
  if (bullet && missile && missile->mMaxChargeBulletParticle && frigate && frigate->mIsFullyCharged)
  {
    if (bullet->mMainDonk && ZOParticleSystemDonk::sClass && bullet->mMainDonk->IsOfClass(ZOParticleSystemDonk::sClass))
      static_cast<ZOParticleSystemDonk*>(bullet->mMainDonk)->SetParticleSystem(missile->mMaxChargeBulletParticle);
    if (bullet->IsOfClass(SkirmishMissileFrigateBullet::sClass))
      static_cast<SkirmishMissileFrigateBullet*>(bullet)->mIsFullyCharged = 1;
  }
  mLastShotTime = gGameTime;
  if (frigate)
    frigate->AdvanceChargingParticle();
  // One shot, one sound: the super shot's replaces the shoot sound, which the muzzle flash
  // (no muzzle, only the template's shoot sound) plays otherwise.
  if (ratio >= 1.0f && missile && missile->mSuperShotSound)
    PlayAtOwner(missile->mSuperShotSound, owner);
  else
    owner->FireMuzzleFlash(-1, missileTemplate);
}

void SkirmishMissileFrigateGun::Use(ZEEntity* inOwner)
{
  FireCharged(inOwner, false);
  // Clearing the trigger ends the shot, so holding it down does not fire again until it is set
  // anew. The charge is cleared after FireCharged, which still needs it for damage and sound, and
  // that happens even if the shot was refused.
  if (SkirmishEntity* owner = AsSkirmishEntity(inOwner))
    owner->mIsShooting = 0;
  if (SkirmishMissileFrigate* frigate = AsFrigate(inOwner))
  {
    frigate->ResetCharge();
    frigate->mIsFullyCharged = 0;
  }
}

// The authority takes the normal path, with cooldown, energy cost and charge reset. A client
// replays the shot for free and leaves trigger and charge state as they are.
void SkirmishMissileFrigateGun::FireForced(ZEEntity* inOwner)
{
  if (ZFIsAuthority())
  {
    if (gGameTime > mTimeOfLastShot + mTimeBetweenShots)
    {
      mTimeOfLastShot = gGameTime;
      Use(inOwner);
    }
    return;
  }
  FireCharged(inOwner, true);
}

// The base Tick runs first, so a shot fired in this tick has already reset the charge when the
// ratio is read.
void SkirmishMissileFrigateGun::Tick(ZEEntity* inOwner)
{
  SkirmishGun::Tick(inOwner);
  SkirmishMissileFrigate* frigate = AsFrigate(inOwner);
  if (!frigate || frigate->mIsInDeathSequence || !IsActiveItem(inOwner, this, 0))
    return;
  // The emptiness test keeps an idle gun from writing the empty-table report, which is left to an
  // actual attempt to fire.
  ZEEntity* missileTemplate = mMissiles.IsEmpty() ? nullptr : GetLevelTemplate(mMissiles, u"mMissiles");
  SkirmishMissileFrigateBullet* missile = AsFrigateMissile(missileTemplate);
  const float ratio = GetChargeRatio(frigate->mTimeHasCharged, missileTemplate);
  const float frameTime = gFrameDeltaTime;
  SkirmishLocalHumanBrain* pilot = ZFGetSkirmishLocalHumanBrain(frigate->mAvatar);
  if (ratio > 0.0f)
  {
    // The flag makes this a one-time step per charge, so the full-charge loop is started once and
    // not on each tick.
    if (!frigate->mIsFullyCharged && ratio >= 1.0f)
    {
      frigate->mIsFullyCharged = 1;
      if (pilot && frigate->mFullyChargedLoopSound)
        PlayKeptSound(pilot->mFullyChargedAudioSource, frigate->mFullyChargedLoopSound);
    }
    if (!frigate->mIsCharging && ratio < 1.0f)
    {
      // Let go early: the charge is dropped.
      frigate->ResetCharge();
      frigate->AdvanceChargingParticle();
      if (frigate->mChargeAbortedSound && gAudioDriver)
        gAudioDriver->PlaySound(frigate->mChargeAbortedSound, 1.0f, 1.0f, 1);
      return;
    }
    if (ratio < 1.0f && missile)
    {
      // Spreads the cost over the charging time: 50 energy over 2 seconds takes 2.5 in a frame of
      // 0.1. The division holds because a ratio between 0 and 1 comes from GetChargeRatio only
      // when mChargeTime is above zero.
      frigate->mEnergy -= missile->mEnergyForFullCharge / missile->mChargeTime * frameTime;
      if (frigate->mEnergy < 0.0f)
      {
        // Energy ran out during the charge: it is held at zero, charging stops, and the rest of
        // the tick, including the sound fade, is skipped.
        frigate->mEnergy = 0.0f;
        frigate->StopCharging();
        return;
      }
    }
    ZOParticleSystemDonk* effect = frigate->GetActiveChargingDonk();
    if (effect && !effect->IsSpawning())
      effect->SetIsSpawning(1);
    if (!frigate->mIsFullyCharged && pilot && frigate->mChargingSound)
      PlayKeptSound(pilot->mChargingSoundSource, frigate->mChargingSound);
    frigate->SetChargeParam(ratio);
  }
  // Fades the charged sound whenever the charge is below full. From volume 1 with a transition of
  // 0.5 and frames of 0.1, the volume drops by 0.2 per frame and is gone after about five. At zero
  // the block is skipped, so the sound is not updated for nothing.
  if (frigate->mChargedSoundVolume != 0.0f && ratio < 1.0f)
  {
    // A transition of 0 or below fades at once.
    const float transition = frigate->mChargedSoundTransitionTime;
    float volume = transition > 0.0f ? frigate->mChargedSoundVolume - frameTime / transition : 0.0f;
    frigate->mChargedSoundVolume = volume > 0.0f ? volume : 0.0f;
    frigate->UpdateChargedSound();
  }
}
