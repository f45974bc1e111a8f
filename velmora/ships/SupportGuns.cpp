// The support ship's four guns: the aura, the cone, the perma-cone and the beam gun. None fires
// a projectile: each pays energy per second while the trigger is held and heals friends or harms
// enemies in its own shape. Health, energy and healer links change on the authority only.
#include <cmath>
#include <vector>

#include "engine/audio/AmbientSound.h"
#include "engine/audio/AudioDriver.h"
#include "engine/audio/AudioSource.h"
#include "engine/mesh/Donks.h"
#include "engine/net/NetRole.h"
#include "engine/physics/Broadphase.h"
#include "engine/physics/Octree.h"
#include "engine/render/DebugDraw.h"
#include "engine/world/Avatar.h"
#include "engine/world/DestructibleEntity.h"
#include "engine/world/LocalBrain.h"
#include "foundation/core/FrameClock.h"
#include "velmora/objects/AssaultTarget.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/weapons/Projectiles.h"
#include "velmora/weapons/SkirmishGun.h"
#include "velmora/weapons/SkirmishTurret.h"

namespace SupportGunParts
{
// The ship kinds the level records have fields for, most specific first.
enum ETargetKind
{
  // Stands for anything KindOf cannot place, null included. CommonFields has no case for it, so
  // the amounts stay at zero.
  ETK_None,
  ETK_Flagship,
  ETK_Support,
  ETK_EscapePod,
  // CommonFields has no case for this kind either, so callers pass it through WithoutFrigate
  // first. Without that step a frigate would be neither healed nor harmed.
  ETK_Frigate,
  ETK_Bomber,
  ETK_Fighter
};

// Accepts null for both arguments. A true result is what the static_casts in the functions below
// rely on, so keep the test in front of the cast.
bool Is(const ZOObject* inObject, ZOClass* inClass)
{
  return inObject && inClass && inObject->IsOfClass(inClass);
}

// The first match wins, so a class that derives from another must be tested before its base. A
// null target falls through to ETK_None.
ETargetKind KindOf(ZEEntity* inTarget)
{
  if (Is(inTarget, SkirmishFlagShip::sClass))
    return ETK_Flagship;
  if (Is(inTarget, SkirmishSupportShip::sClass))
    return ETK_Support;
  if (Is(inTarget, EscapePod::sClass))
    return ETK_EscapePod;
  if (!Is(inTarget, SkirmishShip::sClass))
    return ETK_None;
  if (Is(inTarget, SkirmishMissileFrigate::sClass))
    return ETK_Frigate;
  // The cast holds because everything that is not a SkirmishShip has already returned.
  return static_cast<SkirmishShip*>(inTarget)->mIsBomber ? ETK_Bomber : ETK_Fighter;
}

// The fraction-per-second fields of a level for a kind; false for a kind without fields. A
// frigate counts as the bomber or fighter it flies as, unless inFrigateHeal names its fields.
struct RateFields
{
  float mHealth = 0.0f;
  float mEnergy = 0.0f;
};

// A template because the aura, cone and beam levels are separate record types that share these
// field names. A new level type must have every field named here to compile. On false, outFields
// is left as it was.
template <class Level>
bool CommonFields(const Level& inLevel, ETargetKind inKind, bool inHarm, RateFields& outFields)
{
  switch (inKind)
  {
    case ETK_Flagship:
      outFields = inHarm ? RateFields{inLevel.mHarmHealthFlagship, inLevel.mHarmEnergyFlagship}
                         : RateFields{inLevel.mHealHealthFlagship, inLevel.mHealEnergyFlagship};
      return true;
    case ETK_Support:
      outFields = inHarm ? RateFields{inLevel.mHarmHealthSupport, inLevel.mHarmEnergySupport}
                         : RateFields{inLevel.mHealHealthSupport, inLevel.mHealEnergySupport};
      return true;
    case ETK_EscapePod:
      outFields = inHarm ? RateFields{inLevel.mHarmHealthEscapePod, inLevel.mHarmEnergyEscapePod}
                         : RateFields{inLevel.mHealHealthEscapePod, inLevel.mHealEnergyEscapePod};
      return true;
    case ETK_Bomber:
      outFields = inHarm ? RateFields{inLevel.mHarmHealthBomber, inLevel.mHarmEnergyBomber}
                         : RateFields{inLevel.mHealHealthBomber, inLevel.mHealEnergyBomber};
      return true;
    case ETK_Fighter:
      outFields = inHarm ? RateFields{inLevel.mHarmHealthFighter, inLevel.mHarmEnergyFighter}
                         : RateFields{inLevel.mHealHealthFighter, inLevel.mHealEnergyFighter};
      return true;
    default:
      return false;
  }
}

// A frigate flies as a bomber or a fighter for every field but the beam's heal.
ETargetKind WithoutFrigate(ZEEntity* inTarget, ETargetKind inKind)
{
  // inKind has to come from KindOf on the same target: that is what makes the cast to SkirmishShip
  // valid when the kind is a frigate.
  if (inKind != ETK_Frigate)
    return inKind;
  return static_cast<SkirmishShip*>(inTarget)->mIsBomber ? ETK_Bomber : ETK_Fighter;
}

// An entity without a maximum yields 0, which turns any fraction of it into no change at all.
float MaxHealthOf(ZEEntity* inEntity)
{
  return Is(inEntity, ZEDestructibleRigidMeshEntity::sClass) ? static_cast<ZEDestructibleRigidMeshEntity*>(inEntity)->mMaxHealth
                                                             : 0.0f;
}

float MaxEnergyOf(ZEEntity* inEntity)
{
  return Is(inEntity, SkirmishEntity::sClass) ? static_cast<SkirmishEntity*>(inEntity)->mMaxEnergy : 0.0f;
}

// The aura's and both cones' amounts: field x dt x the target's maximum.
template <class Level>
void LevelRates(const Level* inLevel, ZEEntity* inTarget, bool inHarm, float& outHealth, float& outEnergy)
{
  // Both results are zeroed before the early return because ActOn applies them without asking
  // whether the target had fields.
  outHealth = 0.0f;
  outEnergy = 0.0f;
  RateFields fields;
  if (!inLevel || !CommonFields(*inLevel, WithoutFrigate(inTarget, KindOf(inTarget)), inHarm, fields))
    return;
  // Scaling by the frame time makes the result independent of frame rate. A field of 0.1 on a ship
  // with 200 maximum health gives 0.1 x 0.02 x 200 = 0.4 in a 20 ms frame, or 20 per second.
  outHealth = fields.mHealth * gFrameDeltaTime * MaxHealthOf(inTarget);
  outEnergy = fields.mEnergy * gFrameDeltaTime * MaxEnergyOf(inTarget);
}

// The faction the owner fights for: its avatar's, else its own.
int32 OwnerFaction(ZEEntity* inOwner)
{
  // inOwner must not be null. An owner with no avatar and no faction of its own counts as faction
  // 0.
  if (inOwner->mAvatar)
    return inOwner->mAvatar->mFaction;
  return Is(inOwner, ZEDestructibleRigidMeshEntity::sClass) ? static_cast<ZEDestructibleRigidMeshEntity*>(inOwner)->mFaction
                                                            : 0;
}

// A target whose avatar is of another faction than the owner's.
bool IsEnemy(ZEEntity* inOwner, ZEEntity* inTarget)
{
  // A target without an avatar is no enemy, so ActOn heals it if it is passed in as a ship.
  return inTarget && inTarget->mAvatar && inTarget->mAvatar->mFaction != OwnerFaction(inOwner);
}

// Not the plain opposite of IsEnemy: a target without an avatar fails both tests.
bool IsFriendShip(ZEEntity* inOwner, ZEEntity* inTarget)
{
  return inTarget && inTarget->mAvatar && inTarget->mAvatar->mFaction == OwnerFaction(inOwner);
}

// The last condition asks the avatar to name this entity as its main one, so carrying an avatar is
// not enough. A true result also proves the entity is a SkirmishEntity, which ActOn needs for its
// cast.
bool IsPlayerShip(ZEEntity* inEntity)
{
  return Is(inEntity, SkirmishEntity::sClass) && inEntity->mEverMoves && inEntity->mAvatar &&
         inEntity->mAvatar->mMainEntity == inEntity;
}

// The cone's lock and the beam's target list are kept from one tick to the next, so their entries
// go through this test before they are used.
bool IsGone(ZEEntity* inEntity)
{
  return !inEntity || inEntity->IsGarbage() || (inEntity->mFlags & EOF_IsDestroyed);
}

// An enemy takes the amounts as damage and drain; a friend gains them up to its maxima.
void ApplyRates(ZEEntity* inOwner, SkirmishEntity* inTarget, bool inEnemy, float inHealth, float inEnergy)
{
  // There is no network role check here or in ActOn; the Tick methods make it before they call.
  if (inEnemy)
  {
    inTarget->TakeDamage(inHealth, inOwner->mAvatar);
    // Energy is written directly and stops at zero: a drain of 5 from 3 leaves 0.
    inTarget->mEnergy = std::max(inTarget->mEnergy - inEnergy, 0.0f);
    return;
  }
  // Healing stops at the maximum: 95 plus 10 on a ship with 100 gives 100.
  inTarget->mHealth = std::min(inTarget->mHealth + inHealth, inTarget->mMaxHealth);
  inTarget->mEnergy = std::min(inTarget->mEnergy + inEnergy, inTarget->mMaxEnergy);
}

// What the aura and both cones do to one entity: a ship (inAsShip) gets the level's harm as an
// enemy or its heal as a friend; anything else takes the level's damage to asteroids.
template <class Level>
void ActOn(ZEEntity* inOwner, ZEEntity* inEntity, bool inAsShip, const Level& inLevel)
{
  // inAsShip may be true only for a SkirmishEntity, since the ship path casts without another
  // test.
  if (!inAsShip)
  {
    // This field is plain health per second, not a fraction of the maximum: 50 takes 1 health in a
    // 20 ms frame from a target of any size.
    inEntity->TakeDamage(inLevel.mHarmHealthAsteroids * gFrameDeltaTime, inOwner->mAvatar);
    return;
  }
  const bool enemy = IsEnemy(inOwner, inEntity);
  float health = 0.0f;
  float energy = 0.0f;
  LevelRates(&inLevel, inEntity, enemy, health, energy);
  ApplyRates(inOwner, static_cast<SkirmishEntity*>(inEntity), enemy, health, energy);
}

// The distinct entities of inDonks other than the owner, in collection order (an entity with
// several donks in reach is acted on once).
std::vector<ZEEntity*> EntitiesOf(const ZUArray<ZOVisibleDonk*>& inDonks, ZEEntity* inOwner, int32 inMost = -1)
{
  std::vector<ZEEntity*> entities;
  // inMost limits the donks read, not the entities returned. With 35 donks and a limit of 20, the
  // first 20 are read, and if they belong to 5 entities at most 5 come back. A negative limit
  // reads them all.
  const int32 count = inMost >= 0 && inDonks.GetLength() > inMost ? inMost : inDonks.GetLength();
  for (int32 i = 0; i < count; ++i)
  {
    ZEEntity* entity = inDonks[i] ? inDonks[i]->mOwner : nullptr;
    if (!entity || entity == inOwner)
      continue;
    // A linear search rather than a sorted set, so that the order of the query is preserved.
    bool seen = false;
    for (ZEEntity* known : entities)
      seen = seen || known == entity;
    if (!seen)
      entities.push_back(entity);
  }
  return entities;
}

// The movement-colliding donks touching a sphere around the owner.
void CollectInSphere(ZEEntity* inOwner, float inRadius, ZUArray<ZOVisibleDonk*>& outDonks)
{
  // With no octree or no radius the query is skipped and outDonks stays as the caller passed it,
  // which for the callers here is empty.
  ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree;
  if (root && inRadius > 0.0f)
    root->CollectDonksInSphere(inOwner->mMainDonk, nullptr, inOwner->mLocation, inRadius, EQF_MovementColliding,
                               outDonks);
}

struct Cone
{
  ZCVector3 mApex;
  ZCVector3 mAxis;
  // In radians, while the level record holds degrees; ConeOf converts.
  float mHalfAngle = 0.0f;
  float mLength = 0.0f;
};

// Apex at the owner, along the aim's first axis.
Cone ConeOf(ZEEntity* inOwner, const ConeGunLevel& inLevel)
{
  Cone cone;
  cone.mApex = inOwner->mLocation;
  const ZCVector3 axis = ZCMatrix(inOwner->mDesiredAimRotation).GetAxis(0);
  // A zero vector cannot be normalised, so a degenerate aim falls back to the world's X axis.
  cone.mAxis = axis.GetLengthSquared() > 0.0f ? axis.GetNormalized() : ZCVector3(1.0f, 0.0f, 0.0f);
  // A half angle of 30 degrees becomes about 0.524 radians and opens the cone 60 degrees in all.
  cone.mHalfAngle = inLevel.mHalfAngleOfCone * 3.14159265358979f / 180.0f;
  cone.mLength = inLevel.mRadiusOfCone;
  return cone;
}

void CollectInCone(ZEEntity* inOwner, const Cone& inCone, ZUArray<ZOVisibleDonk*>& outDonks)
{
  ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree;
  if (root && inCone.mLength > 0.0f)
    root->CollectDonksInCone(inOwner->mMainDonk, inCone.mApex, inCone.mLength, inCone.mAxis, inCone.mHalfAngle,
                             EQF_MovementColliding, outDonks);
}

void DrawCone(const Cone& inCone, const ZCByteColor& inColor)
{
  // Takes the same Cone as CollectInCone, so the drawn shape follows the values used in the query.
  ZRDrawDebugCone(inCone.mApex, inCone.mLength, inCone.mAxis, inCone.mHalfAngle, 16, inColor);
}

// An owner that is not a SkirmishShip has no such flag and is never held back by it.
bool IsInDeathSequence(ZEEntity* inOwner)
{
  return Is(inOwner, SkirmishShip::sClass) && static_cast<SkirmishShip*>(inOwner)->mIsInDeathSequence;
}

// This flag is the trigger as the guns see it. The perma-cone and the beam clear it in PayCost
// when the energy runs out, and their Tick methods then take the idle path.
bool IsShooting(ZEEntity* inOwner)
{
  return Is(inOwner, SkirmishEntity::sClass) && static_cast<SkirmishEntity*>(inOwner)->mIsShooting;
}

// (level / 2) clamped to the table, written back.
void HalvedStrength(SkirmishGun* inGun, int32 inCount, int32& ioLevel)
{
  // With a table of 4, level 5 becomes 2, while level 9 becomes 4 and is cut to 3. The caller's
  // variable ends up with the strength actually set.
  int32 level = ioLevel / 2;
  level = level < inCount - 1 ? level : inCount - 1;
  // An empty table makes the upper bound -1, and this floor brings the strength back to 0.
  inGun->mStrength = level < 0 ? 0 : level;
  ioLevel = inGun->mStrength;
}

template <class Level>
Level* LevelOf(SkirmishGun* inGun, ZUArray<Level>& inTable, const ZChar* inTableName)
{
  // The null returned here is why each caller tests the level before reading it.
  if (inTable.IsEmpty())
  {
    inGun->ReportEmptyLevelTable(inTableName);
    return nullptr;
  }
  const int32 last = inTable.GetLength() - 1;
  // The strength is clamped again on reading, so a value outside the table still finds an entry: 5
  // in a table of 3 gives index 2.
  const int32 level = inGun->mStrength < 0 ? 0 : (inGun->mStrength > last ? last : inGun->mStrength);
  // The pointer goes into the table itself, so it must not be kept across a change to the table.
  return &inTable[level];
}

// The frame's cost, when the owner has it; false when it has not.
bool PayFrameCost(ZEEntity* inOwner, float inCostPerSecond)
{
  if (!Is(inOwner, SkirmishEntity::sClass))
    return false;
  SkirmishEntity* owner = static_cast<SkirmishEntity*>(inOwner);
  const float cost = inCostPerSecond * gFrameDeltaTime;
  // The payment is all or nothing: at 30 per second a 20 ms frame costs 0.6, and an owner with 0.5
  // pays nothing and is refused. Written as a negation, the test also refuses energy that is not a
  // number.
  if (!(owner->mEnergy >= cost))
    return false;
  owner->mEnergy -= cost;
  return true;
}

void MarkShotForReplication(ZEEntity* inOwner)
{
  if (ZFIsAuthority() && Is(inOwner, SkirmishEntity::sClass))
    static_cast<SkirmishEntity*>(inOwner)->mForceReplicateShotFromPrimaryWeapon = 1;
}

// inT is not clamped; GetPower keeps it between 0 and 1. At 0.25 between 1 and 3 the result is
// 1.5.
float Lerp(float inT, float inLow, float inHigh)
{
  return inLow + (inHigh - inLow) * inT;
}

// A looping sound donk set to inSound: a change releases the old source and builds the new one.
void SetLoopSound(ZOAmbientSoundDonk* inDonk, ZOObject* inSound)
{
  // DriveLoop calls this every frame, so without this return the source would be rebuilt each time
  // and the loop would keep starting over.
  if (inDonk->mSound == inSound)
    return;
  if (inDonk->mCorrespondingAudioSource)
  {
    if (gAudioDriver)
      gAudioDriver->DestroySource(inDonk->mCorrespondingAudioSource);
    // The pointer is cleared even without an audio driver, so that the donk does not hold on to a
    // source of the old sound.
    inDonk->mCorrespondingAudioSource = nullptr;
  }
  inDonk->mSound = inSound;
  inDonk->CreateAudioSource();
}

// The harm or heal loop: on with the level's sound and its pitch and loudness at inPower.
void DriveLoop(ZOAmbientSoundDonk* inDonk, bool inOn, ZOObject* inSound, float inPower, float inPitchMin,
               float inPitchMax, float inVolumeMin, float inVolumeMax)
{
  if (!inDonk)
    return;
  if (!inOn)
  {
    ZFSwitchShipSound(inDonk, false);
    return;
  }
  // The sound is set before the donk is switched on, and pitch and loudness follow every frame so
  // that they track the beam's power.
  SetLoopSound(inDonk, inSound);
  ZFSwitchShipSound(inDonk, true);
  inDonk->SetPitch(Lerp(inPower, inPitchMin, inPitchMax));
  inDonk->SetLoudness(Lerp(inPower, inVolumeMin, inVolumeMax));
}
}  // namespace SupportGunParts

using namespace SupportGunParts;

// ---- SkirmishSupportGun (the aura) ----

SupportLevel* SkirmishSupportGun::GetLevel()
{
  return LevelOf(this, mAuras, u"mAuras");
}

void SkirmishSupportGun::SetStrength(int32& ioLevel)
{
  HalvedStrength(this, mAuras.GetLength(), ioLevel);
}

void SkirmishSupportGun::GetRates(ZEEntity* inOwner, ZEEntity* inTarget, bool inHarm, float& outHealth,
                                  float& outEnergy)
{
  (void)inOwner;
  // The owner plays no part in the amounts: the gun's current level and the target decide them.
  LevelRates(GetLevel(), inTarget, inHarm, outHealth, outEnergy);
}

void SkirmishSupportGun::PayCost(ZEEntity* inOwner, bool inForced)
{
  SupportLevel* level = GetLevel();
  if (!level)
    return;
  // Without the energy the payment is skipped; the aura acts on while the trigger is held.
  if (!inForced && !PayFrameCost(inOwner, level->mCostToFirePerSecond))
    return;
  // A forced call reaches this without paying, while an unpaid frame does not mark the shot.
  MarkShotForReplication(inOwner);
}

void SkirmishSupportGun::Tick(ZEEntity* inOwner)
{
  SkirmishGun::Tick(inOwner);
  // The null test has to come first, as both helpers are given the owner after it.
  if (!inOwner || IsInDeathSequence(inOwner) || !IsShooting(inOwner))
    return;
  SupportLevel* level = GetLevel();
  if (!level)
    return;
  ZUArray<ZOVisibleDonk*> donks;
  CollectInSphere(inOwner, level->mRadius, donks);
  if (!ZFIsAuthority())
    return;
  // Whatever IsPlayerShip turns down goes to ActOn's asteroid branch. Unlike the perma-cone, the
  // aura filters neither by class nor by visibility.
  for (ZEEntity* entity : EntitiesOf(donks, inOwner))
    ActOn(inOwner, entity, IsPlayerShip(entity), *level);
}

// ---- SkirmishSupportConeGun ----

ConeGunLevel* SkirmishSupportConeGun::GetLevel()
{
  return LevelOf(this, mCones, u"mCones");
}

void SkirmishSupportConeGun::SetStrength(int32& ioLevel)
{
  HalvedStrength(this, mCones.GetLength(), ioLevel);
}

void SkirmishSupportConeGun::GetRates(ZEEntity* inOwner, ZEEntity* inTarget, bool inHarm, float& outHealth,
                                      float& outEnergy)
{
  (void)inOwner;
  LevelRates(GetLevel(), inTarget, inHarm, outHealth, outEnergy);
}

void SkirmishSupportConeGun::PayCost(ZEEntity* inOwner, bool inForced)
{
  ConeGunLevel* level = GetLevel();
  if (!level)
    return;
  // Running dry drops the lock but leaves the trigger flag alone, so the next Tick with the
  // trigger held looks for a target again. A forced call neither pays nor unlocks.
  if (!inForced && !PayFrameCost(inOwner, level->mCostToFirePerSecond))
  {
    Unlock();
    return;
  }
  MarkShotForReplication(inOwner);
}

void SkirmishSupportConeGun::Tick(ZEEntity* inOwner)
{
  SkirmishGun::Tick(inOwner);
  if (!inOwner)
    return;
  if (IsInDeathSequence(inOwner) || !IsShooting(inOwner))
  {
    // Letting go of the trigger ends the lock, so the next pull starts a fresh search.
    Unlock();
    return;
  }
  ConeGunLevel* level = GetLevel();
  if (!level)
    return;

  // A lock outranks the search. Once it is held the cone is not consulted: the target may leave
  // the cone and is lost only by distance or by being gone. A tick that loses the lock does not
  // search; the next one does.
  if (mIsLockedOn)
  {
    ZEEntity* target = mLockedOnTarget;
    if (!IsGone(target) && (target->mLocation - inOwner->mLocation).GetLength() < level->mRadiusOfLock)
    {
      // The lock is kept on every machine, but the health and energy change on the authority. Here
      // the class alone decides the ship path, not IsPlayerShip as in the aura and the perma-cone.
      if (ZFIsAuthority())
        ActOn(inOwner, target, Is(target, SkirmishShip::sClass), *level);
      return;
    }
    Unlock();
    return;
  }

  const Cone cone = ConeOf(inOwner, *level);
  ZUArray<ZOVisibleDonk*> donks;
  CollectInCone(inOwner, cone, donks);
  DrawCone(cone, ZCByteColor(255, 255, 32, 255));

  // Friends come first: the first friend found is taken whatever its distance, and after it
  // only nearer friends. Squared distances throughout.
  ZEEntity* best = nullptr;
  // Stands for "nothing found yet", above any squared distance expected in play.
  float bestDistance = 1e37f;
  bool friendFound = false;
  for (int32 i = 0; i < donks.GetLength(); ++i)
  {
    ZEEntity* entity = donks[i] ? donks[i]->mOwner : nullptr;
    if (!entity || entity == inOwner || !Is(entity, ZEDestructibleRigidMeshEntity::sClass) || entity->mInvisible)
      continue;
    const float distance = (entity->mLocation - inOwner->mLocation).GetLengthSquared();
    if (Is(entity, SkirmishShip::sClass))
    {
      const bool enemy = IsEnemy(inOwner, entity);
      // From here on enemy ships are out of the running, however close they are.
      if (friendFound)
      {
        if (!enemy && distance < bestDistance)
        {
          best = entity;
          bestDistance = distance;
        }
        continue;
      }
      if (enemy)
      {
        // Enemy ships compete on distance alone, also against an object that is not a ship.
        if (distance < bestDistance)
        {
          best = entity;
          bestDistance = distance;
        }
        continue;
      }
      // The first friend replaces whatever was best. With an enemy at squared distance 100 and
      // friends at 900 and then 400, the choice goes enemy, first friend, second friend.
      best = entity;
      bestDistance = distance;
      friendFound = true;
      continue;
    }
    // An object that is not a ship never displaces a ship, even from nearer.
    if (Is(best, SkirmishShip::sClass))
      continue;
    if (distance < bestDistance || !best)
    {
      best = entity;
      bestDistance = distance;
    }
  }
  // The lock radius is squared to match: a radius of 50 admits values below 2500. If the chosen
  // target is too far, nothing is locked and no second choice is tried. The effect of a new lock
  // starts on the next tick.
  if (best && bestDistance < level->mRadiusOfLock * level->mRadiusOfLock)
  {
    mIsLockedOn = 1;
    mLockedOnTarget = best;
  }
}

// ---- SkirmishSupportPermaConeGun ----

ConeGunLevel* SkirmishSupportPermaConeGun::GetLevel()
{
  return LevelOf(this, mCones, u"mCones");
}

void SkirmishSupportPermaConeGun::SetStrength(int32& ioLevel)
{
  HalvedStrength(this, mCones.GetLength(), ioLevel);
}

void SkirmishSupportPermaConeGun::GetRates(ZEEntity* inOwner, ZEEntity* inTarget, bool inHarm, float& outHealth,
                                           float& outEnergy)
{
  (void)inOwner;
  LevelRates(GetLevel(), inTarget, inHarm, outHealth, outEnergy);
}

void SkirmishSupportPermaConeGun::PayCost(ZEEntity* inOwner, bool inForced)
{
  ConeGunLevel* level = GetLevel();
  if (!level)
    return;
  if (!inForced && !PayFrameCost(inOwner, level->mCostToFirePerSecond))
  {
    // This gun has no lock to drop, so it ends the shot by clearing the trigger flag itself.
    if (Is(inOwner, SkirmishEntity::sClass))
      static_cast<SkirmishEntity*>(inOwner)->mIsShooting = 0;
    return;
  }
  MarkShotForReplication(inOwner);
}

void SkirmishSupportPermaConeGun::Tick(ZEEntity* inOwner)
{
  SkirmishGun::Tick(inOwner);
  if (!inOwner || IsInDeathSequence(inOwner))
    return;
  ConeGunLevel* level = GetLevel();
  if (!level)
    return;
  const Cone cone = ConeOf(inOwner, *level);
  // Unlike in the other cone gun, an idle trigger does not return yet, because the aiming cone
  // below is drawn while the gun is not firing.
  const bool shooting = IsShooting(inOwner);

  ZOLocalBrain* brain = inOwner->mAvatar ? inOwner->mAvatar->GetLocalBrain() : nullptr;
  // The grey preview is for the human playing on this machine. Is() copes with a null brain, and
  // so with an owner that has no avatar.
  if (!shooting && Is(brain, SkirmishLocalHumanBrain::sClass))
  {
    const ZCVector3& aim = static_cast<SkirmishLocalHumanBrain*>(brain)->mAimInputDirection;
    if (mShouldSeeConeAlways || (mShouldSeeCone && (aim.mX != 0.0f || aim.mY != 0.0f)))
      DrawCone(cone, ZCByteColor(128, 128, 128, 255));
  }
  if (!shooting)
    return;

  DrawCone(cone, ZCByteColor(255, 0, 0, 255));
  ZUArray<ZOVisibleDonk*> donks;
  CollectInCone(inOwner, cone, donks);
  if (!ZFIsAuthority())
    return;
  // The cone acts on everything it touches at once, each entity once, with no choice of a best
  // target.
  for (ZEEntity* entity : EntitiesOf(donks, inOwner))
    if (Is(entity, ZEDestructibleRigidMeshEntity::sClass) && !entity->mInvisible)
      ActOn(inOwner, entity, IsPlayerShip(entity), *level);
}

// ---- SkirmishSupportBeamGun ----

BeamGunLevel* SkirmishSupportBeamGun::GetLevel()
{
  return LevelOf(this, mBeams, u"mBeams");
}

void SkirmishSupportBeamGun::SetStrength(int32& ioLevel)
{
  HalvedStrength(this, mBeams.GetLength(), ioLevel);
}

float SkirmishSupportBeamGun::GetPower(float inNow)
{
  BeamGunLevel* level = GetLevel();
  // No ramp (or a broken one) is full power at once rather than a division by zero.
  if (!level || !(level->mTimeToReachMaxPower > 0.0f))
    return 1.0f;
  // With a ramp of 4 seconds and a lock begun at time 10, the power is 0.25 at time 11 and stays
  // at 1 from time 14. A start in the future gives 0.
  const float power = (inNow - mStartOfLock) / level->mTimeToReachMaxPower;
  return power < 1.0f ? (power > 0.0f ? power : 0.0f) : 1.0f;
}

void SkirmishSupportBeamGun::GetRates(ZEEntity* inOwner, ZEEntity* inTarget, bool inHarm, float inPower,
                                      float& outHealth, float& outEnergy)
{
  outHealth = 0.0f;
  outEnergy = 0.0f;
  BeamGunLevel* level = GetLevel();
  if (!level)
    return;
  const ETargetKind kind = KindOf(inTarget);
  RateFields fields;
  // The frigate's heal and everything done to an escape pod run at a constant rate; the rest grows
  // with the beam's power.
  bool powered = true;
  if (kind == ETK_EscapePod)
    powered = false;
  // Only the heal has frigate fields. Harm to a frigate falls through to the bomber or fighter
  // fields and does follow the power.
  if (kind == ETK_Frigate && !inHarm)
  {
    fields = RateFields{level->mHealHealthMissileFrigate, level->mHealEnergyMissileFrigate};
    powered = false;
  }
  else if (!CommonFields(*level, WithoutFrigate(inTarget, kind), inHarm, fields))
  {
    return;
  }
  // Tick passes its hit modifier as inPower, so the value may exceed 1. A field of 0.1, a modifier
  // of 1.5, a 20 ms frame, no slow motion and 200 maximum health give 0.6.
  const float factor = (powered ? inPower : 1.0f) * gFrameDeltaTime * GetSlowMoFactor(inOwner);
  outHealth = fields.mHealth * factor * MaxHealthOf(inTarget);
  outEnergy = fields.mEnergy * factor * MaxEnergyOf(inTarget);
}

void SkirmishSupportBeamGun::PayCost(ZEEntity* inOwner, bool inForced)
{
  // For the beam a forced call does nothing at all, where the other three guns still mark the
  // shot.
  if (inForced || !Is(inOwner, SkirmishEntity::sClass))
    return;
  BeamGunLevel* level = GetLevel();
  if (!level)
    return;
  SkirmishEntity* owner = static_cast<SkirmishEntity*>(inOwner);
  const float cost = level->mCostToFirePerSecond * gFrameDeltaTime;
  if (cost <= owner->mEnergy)
  {
    // An idle beam costs nothing: only a hostile target or a hurt one needs it.
    bool needed = false;
    for (ZEEntity* target : mTargetedEntities)
    {
      if (!target)
        continue;
      // The faction tests come first, so the last branch is reached by things of the owner's own
      // faction and asks whether they are below their maximum. One target that qualifies is
      // enough, and the cost does not grow with their number.
      if (Is(target, ZEDestructibleRigidMeshEntity::sClass) &&
          static_cast<ZEDestructibleRigidMeshEntity*>(target)->mFaction != owner->mFaction)
        needed = true;
      else if (Is(target, SkirmishMine::sClass) && static_cast<SkirmishMine*>(target)->mFaction != owner->mFaction)
        needed = true;
      else if (Is(target, ZEDestructibleRigidMeshEntity::sClass) && target->mHealth < MaxHealthOf(target))
        needed = true;
    }
    if (needed)
      owner->mEnergy -= cost;
    return;
  }
  // The trigger is released by the authority and by the machine whose local brain flies the ship;
  // other machines leave the flag as it is.
  if (ZFIsAuthority() || (owner->mAvatar && owner->mAvatar->HasLocalBrain()))
    owner->mIsShooting = 0;
  if (Is(owner, SkirmishShip::sClass) && owner->mAvatar && owner->mAvatar->IsHumanControlled() &&
      owner->mAvatar->HasLocalBrain() && mNoTargetFireSound && gAudioDriver)
    gAudioDriver->PlaySound(mNoTargetFireSound, 1.0f, 1.0f, 1);
}

void SkirmishSupportBeamGun::UpdateBeamSounds(ZEEntity* inOwner, float inPower)
{
  BeamGunLevel* level = GetLevel();
  if (!level || !inOwner)
    return;
  const bool shooting = IsShooting(inOwner);
  int32 healTargets = 0;
  int32 harmTargets = 0;
  // With the trigger up both counts stay 0 even though the list may hold candidates, and the
  // branch for !shooting below then silences all three loops.
  if (shooting)
    for (ZEEntity* target : mTargetedEntities)
    {
      if (Is(target, SkirmishShip::sClass) && IsFriendShip(inOwner, target))
        ++healTargets;
      else
        ++harmTargets;
    }
  // The exact comparison works because Tick copies the game time into mStartOfLock in the frame
  // the trigger goes down, before it calls this. The sound therefore plays on that frame and not
  // on later ones.
  if (gGameTime == mStartOfLock && level->mSoundFire && gAudioDriver)
    gAudioDriver->PlayPositionalSound(level->mSoundFire, inOwner->mLocation, ZCVector3(0.0f, 0.0f, 0.0f), 0.0f, 0,
                                      1.0f, 1.0f, 1);
  // The loop donks belong to the support ship, so another owner gets the firing sound and nothing
  // more.
  if (!Is(inOwner, SkirmishSupportShip::sClass))
    return;
  SkirmishSupportShip* ship = static_cast<SkirmishSupportShip*>(inOwner);
  ZOAmbientSoundDonk* noTarget = Is(ship->mNoTargetLoopSound, ZOAmbientSoundDonk::sClass)
                                     ? static_cast<ZOAmbientSoundDonk*>(ship->mNoTargetLoopSound)
                                     : nullptr;
  // Harm and heal are driven separately, so a beam on a friend and an asteroid plays both loops
  // together.
  if (healTargets > 0 || harmTargets > 0 || !shooting)
  {
    ZFSwitchShipSound(noTarget, false);
    DriveLoop(ship->mLoopingHarmSoundDonk, harmTargets > 0, level->mSoundHarm, inPower, level->mSoundHarmPitchMin,
              level->mSoundHarmPitchMax, level->mSoundHarmVolumeMin, level->mSoundHarmVolumeMax);
    DriveLoop(ship->mLoopingHealSoundDonk, healTargets > 0, level->mSoundHeal, inPower, level->mSoundHealPitchMin,
              level->mSoundHealPitchMax, level->mSoundHealVolumeMin, level->mSoundHealVolumeMax);
    return;
  }
  // Firing at nothing: the IsActive test sets the loop up once instead of every frame.
  if (noTarget && !noTarget->IsActive())
  {
    ZFSwitchShipSound(noTarget, true);
    noTarget->SetPitch(1.0f);
    noTarget->SetLoudness(2.5f);
  }
  ZFSwitchShipSound(ship->mLoopingHarmSoundDonk, false);
  ZFSwitchShipSound(ship->mLoopingHealSoundDonk, false);
}

void SkirmishSupportBeamGun::Tick(ZEEntity* inOwner)
{
  SkirmishGun::Tick(inOwner);
  if (!inOwner)
    return;
  SkirmishSupportShip* support =
      Is(inOwner, SkirmishSupportShip::sClass) ? static_cast<SkirmishSupportShip*>(inOwner) : nullptr;
  if (IsInDeathSequence(inOwner))
  {
    // Cleared here because this return skips the update of the flag at the end of the method.
    if (support)
      support->mIsHealing = 0;
    return;
  }
  BeamGunLevel* level = GetLevel();
  if (!level)
    return;

  // Becomes true if at least one ship was healed this tick, and sets the support ship's flag at
  // the end.
  bool healing = false;
  // Room for 20: the nearest of a crowd are not sorted out, the query's first 20 are kept.
  ZUArray<ZOVisibleDonk*> donks;
  CollectInSphere(inOwner, level->mRadiusOfLock, donks);
  const float now = gGameTime;
  const bool authority = ZFIsAuthority();
  // Distances in the owner's plane.
  const auto planarDistance = [inOwner](ZEEntity* inTarget)
  {
    // Giving the target the owner's height drops the vertical part: an offset of (3, 4, 50) counts
    // as 25. The result is squared, so it is compared with squared radii.
    ZCVector3 at = inTarget->mLocation;
    at.mZ = inOwner->mLocation.mZ;
    return (at - inOwner->mLocation).GetLengthSquared();
  };
  SkirmishShip* ownerShip = Is(inOwner, SkirmishShip::sClass) ? static_cast<SkirmishShip*>(inOwner) : nullptr;
  const auto releaseIfOurs = [ownerShip](ZEEntity* inTarget)
  {
    // The link is cleared only if it points to this ship; a ship claimed by another healer keeps
    // that claim.
    if (ownerShip && Is(inTarget, SkirmishShip::sClass) &&
        static_cast<SkirmishShip*>(inTarget)->mSupportShipHealingUs == ownerShip)
      static_cast<SkirmishShip*>(inTarget)->SetSupportShipHealingUs(nullptr);
  };

  // Targets are chosen while the trigger is up. While it is held the list can only shrink, so
  // something that comes into range during a shot is not picked up until the trigger is released.
  if (IsShooting(inOwner))
  {
    // 0 means that no shot is in progress, so the start is recorded once per pull and the ramp
    // runs on from there.
    if (mStartOfLock == 0.0f)
      mStartOfLock = now;
    const float power = GetPower(now);
    if (authority)
    {
      // Blends from the initial to the final modifier: 0.5 and 2 at half power give 1.25.
      const float modifier =
          level->mInitialHitDamageModifier + (level->mFinalHitDamageModifier - level->mInitialHitDamageModifier) * power;
      const float slowMo = GetSlowMoFactor(inOwner);
      const float loseLock = level->mRadiusToLoseLock * level->mRadiusToLoseLock;
      // Runs backwards so that removing an entry does not move those still to be visited.
      for (int32 i = mTargetedEntities.GetLength() - 1; i >= 0; --i)
      {
        ZEEntity* target = mTargetedEntities[i];
        SkirmishShip* ship = Is(target, SkirmishShip::sClass) ? static_cast<SkirmishShip*>(target) : nullptr;
        if (IsGone(target) || (ship && ship->mIsWarping))
        {
          // A warping ship this ship healed is let go, or no other support ship could take it.
          if (!IsGone(target))
            releaseIfOurs(target);
          mTargetedEntities.RemoveAt(i);
          continue;
        }
        const bool holdable = Is(target, SkirmishMine::sClass) || Is(target, ZEDestructibleRigidMeshEntity::sClass);
        // Holding is judged by its own radius, apart from the one used for locking. If it is the
        // larger, a target that drifts a little beyond lock range is kept.
        const bool stays = holdable && planarDistance(target) < loseLock && !target->mInvisible &&
                           (!ship || (!ship->mIsInDeathSequence && !ship->mIsCloaked));
        if (!stays)
        {
          // The link is released before the entry goes, since the list is how this gun finds the
          // ships it has claimed.
          releaseIfOurs(target);
          mTargetedEntities.RemoveAt(i);
          continue;
        }
        if (ship)
        {
          float health = 0.0f;
          float energy = 0.0f;
          if (IsEnemy(inOwner, ship))
          {
            GetRates(inOwner, ship, true, modifier, health, energy);
            ApplyRates(inOwner, ship, true, health, energy);
            continue;
          }
          // One healer per ship: an unclaimed friend is claimed, and one claimed by another stays
          // in the list but gets nothing from this beam. An owner that is not a SkirmishShip
          // cannot claim and so heals nobody.
          if (!ship->mSupportShipHealingUs && ownerShip)
            ship->SetSupportShipHealingUs(ownerShip);
          if (ownerShip && ship->mSupportShipHealingUs == ownerShip)
          {
            GetRates(inOwner, ship, false, modifier, health, energy);
            // The owner's scaler applies to the healed health, not to the energy and not to the
            // harm done to enemies above.
            health *= ownerShip->mDamageScaler;
            ApplyRates(inOwner, ship, false, health, energy);
            ship->RecordHealer(inOwner->mAvatar);
            healing = true;
          }
          continue;
        }
        // Flat health per second again, with the asteroid value for whatever is no turret, mine or
        // assault target. An amount of 40 with a modifier of 1.25 takes 1 in a 20 ms frame without
        // slow motion.
        float amount = level->mHarmHealthAsteroids;
        if (Is(target, SkirmishTurret::sClass))
          amount = level->mHarmHealthTurrets;
        else if (Is(target, SkirmishMine::sClass))
          amount = level->mHarmHealthMines;
        else if (Is(target, SkirmishAssaultTargetEntity::sClass))
          amount = level->mHarmHealthAssaultTarget;
        target->TakeDamage(amount * modifier * gFrameDeltaTime * slowMo, inOwner->mAvatar);
      }
    }
    UpdateBeamSounds(inOwner, power);
  }
  else
  {
    // Runs once, on the first tick after the trigger goes up. The links have to be released before
    // the list is cleared below, or the healed ships would stay claimed by this one.
    if (mStartOfLock != 0.0f)
    {
      mStartOfLock = 0.0f;
      if (authority)
        for (ZEEntity* target : mTargetedEntities)
          if (!IsGone(target))
            releaseIfOurs(target);
    }
    if (authority)
    {
      // The candidates are rebuilt from nothing on every idle tick, so the list is fresh when the
      // trigger is pulled.
      mTargetedEntities.Clear();
      const int32 faction = OwnerFaction(inOwner);
      const float lock = level->mRadiusOfLock * level->mRadiusOfLock;
      for (ZEEntity* entity : EntitiesOf(donks, inOwner, 20))
      {
        // The negated comparison also turns away a distance that is not a number.
        if (entity->mInvisible || !(planarDistance(entity) < lock))
          continue;
        SkirmishShip* ship = Is(entity, SkirmishShip::sClass) ? static_cast<SkirmishShip*>(entity) : nullptr;
        // A ship that already has a healer is not free, which keeps two support ships from picking
        // the same friend.
        const bool freeShip = ship && !ship->mIsInDeathSequence && !ship->mIsCloaked && !ship->mSupportShipHealingUs;
        const bool hostileThing =
            (Is(entity, ZEDestructibleRigidMeshEntity::sClass) &&
             static_cast<ZEDestructibleRigidMeshEntity*>(entity)->mFaction != faction) ||
            (Is(entity, SkirmishMine::sClass) && static_cast<SkirmishMine*>(entity)->mFaction != faction);
        if (!freeShip && !hostileThing)
          continue;
        // Friendly ships and hostile pods, never enemy pilots' ships.
        if (entity->mAvatar)
        {
          // freeShip says nothing about faction, so enemy ships are sorted out here. Things
          // without an avatar skip this and stand on the test above.
          const bool enemyPod = Is(entity, EscapePod::sClass) && entity->mAvatar->mFaction != faction;
          if (!enemyPod && entity->mAvatar->mFaction != faction)
            continue;
        }
        mTargetedEntities.Append(entity);
      }
    }
    // 0 is no limit; so is a negative count, which would otherwise empty the list.
    if (level->mMaxTargets > 0)
    {
      // Each round drops one entry: 5 candidates with a limit of 3 take two rounds. Without a
      // support ship all priorities are 0, so the front of the list goes first.
      while (mTargetedEntities.GetLength() > level->mMaxTargets)
      {
        // The lowest priority goes, the first of equal ones; a priority that is not a number
        // never stops the trimming.
        int32 lowestIndex = -1;
        float lowest = 0.0f;
        for (int32 i = 0; i < mTargetedEntities.GetLength(); ++i)
        {
          const float priority = support ? support->GetBeamTargetPriority(mTargetedEntities[i]) : 0.0f;
          if (lowestIndex == -1 || priority < lowest)
          {
            lowestIndex = i;
            lowest = priority;
          }
        }
        mTargetedEntities.RemoveAt(lowestIndex);
      }
    }
    // The trigger is up here, so the call serves to switch the loops off and the power has no
    // effect.
    UpdateBeamSounds(inOwner, 0.0f);
  }

  if (support)
  {
    // The time is stamped when healing begins, not while it goes on, so the old flag must be read
    // before the next statement overwrites it.
    if (healing && !support->mIsHealing)
      support->mHealStartTime = now;
    support->mIsHealing = healing ? 1 : 0;
  }
}
