// The deployed powerups: what each use leaves in the world, and how the warp buffer's field and
// the trip wire's buoys act on the ships that meet them. Uses and their consequences run on the
// authority; a client only sees the spawned entities replicated.
#include "velmora/rules/DeployedPowerups.h"

#include "engine/audio/Sounds.h"
#include "engine/core/Zarnith.h"
#include "engine/mesh/Donks.h"
#include "engine/net/NetRole.h"
#include "engine/physics/Broadphase.h"
#include "engine/physics/Octree.h"
#include "engine/world/Avatar.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "engine/world/Universe.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/platform/PlatformFunctions.h"
#include "velmora/rules/Pickups.h"
#include "velmora/rules/PowerupEffects.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/weapons/Projectiles.h"
#include "velmora/weapons/SkirmishTurret.h"
#include "foundation/object/ObjectIterators.h"

// Most uses here follow one path: spawn an entity at the user, set its fields after the spawn,
// then run SkirmishGambitPowerup::Use, which stamps the use time that later ends the held copy.
// The astral storm instead strikes at once whatever the octree finds around the ship. What stays
// in the world then acts by itself: a WarpBuffer when something touches it, a pair of
// TripWireBooey in their ticks. The two buoys know each other through mOtherBooey, and one of
// them, the primary, does the work for both. A spawn that fails is skipped, and the base use still
// runs.
#define ZNO_DEPLOYED_MEMBERS(X)
ZREFL_DEFINE_CLASS(WarpBufferPowerup, WARPBUFFERPOWERUP_MEMBERS)
ZREFL_DEFINE_CLASS(WarpBuffer, ZNO_DEPLOYED_MEMBERS)
ZREFL_DEFINE_CLASS(AstralStormPowerup, ASTRALSTORMPOWERUP_MEMBERS)
ZREFL_DEFINE_CLASS(ProximityMinePowerup, ZNO_DEPLOYED_MEMBERS)
ZREFL_DEFINE_CLASS(DisguisedProximityMinePowerup, DISGUISEDPROXIMITYMINEPOWERUP_MEMBERS)
ZREFL_DEFINE_CLASS(TripWirePowerup, ZNO_DEPLOYED_MEMBERS)
ZREFL_DEFINE_CLASS(TripWireBooey, TRIPWIREBOOEY_MEMBERS)
ZREFL_DEFINE_CLASS(SpreadBlastPowerup, ZNO_DEPLOYED_MEMBERS)
ZREFL_DEFINE_CLASS(BlueshellPowerup, ZNO_DEPLOYED_MEMBERS)
ZREFL_DEFINE_CLASS(VirusPowerup, ZNO_DEPLOYED_MEMBERS)
ZREFL_DEFINE_RECORD(VirusPowerupMode, VIRUSPOWERUPMODE_MEMBERS)
ZREFL_DEFINE_CLASS(VirusPowerupModeDrawer, ZNO_DEPLOYED_MEMBERS)
ZREFL_DEFINE_CLASS(FlagshipDrawer, FLAGSHIPDRAWER_MEMBERS)
#undef ZNO_DEPLOYED_MEMBERS

namespace
{
// Null counts as gone, so callers can pass a pointer without testing it first.
bool IsGone(const ZEEntity* inEntity)
{
  return !inEntity || inEntity->IsGarbage() || inEntity->IsAnyFlags(EOF_IsDestroyed);
}

// Null when there is no universe, no class or no entity came of it, so each caller tests the
// result before setting fields.
ZEEntity* SpawnAt(ZOClass* inClass, const ZCVector3& inLocation, const ZCEulerRot& inRotation, ZOAvatar* inOwner,
                  ZEEntity* inTemplate = nullptr)
{
  return gUniverse && inClass ? gUniverse->SpawnEntity(inClass, inLocation, inRotation, inOwner, inTemplate) : nullptr;
}
}  // namespace

// ---- Warp buffer ----

void WarpBufferPowerup::Use(ZEEntity* inUser)
{
  if (!ZFIsAuthority())
  {
    ZFAssertFailed("gZarnith->IsAuthority()", __FILE__, __LINE__);
    return;
  }
  // A user that is not a ship leaves no field, yet the base use below still runs.
  if (SkirmishShip* ship = ZFPowerupShip(inUser))
  {
    if (ZEEntity* field = SpawnAt(WarpBuffer::sClass, ship->mLocation, ZCEulerRot(0, 0, 0), ship->mAvatar))
      field->mTimeToLive = mWarpBufferTimeToLive;
  }
  SkirmishGambitPowerup::Use(inUser);
}

void WarpBuffer::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  // The base impact runs on every machine; only the slowdown below is kept to the authority.
  ZERigidMeshEntity::HandleImpact(inOther, inHit);
  SkirmishShip* ship = ZFPowerupShip(inOther);
  if (!ZFIsAuthority() || !ship || !WarpBufferSpeedPowerup::sClass)
    return;
  int32 index = -1;
  // A ship that still holds a slowdown keeps it as it is, so touching the field again neither
  // stacks a second one nor restarts the timer.
  if (ship->mInventory.FindItemOfClass(WarpBufferSpeedPowerup::sClass, &index))
    return;
  WarpBufferSpeedPowerup* slowdown = ZFCreateObjectOfClass<WarpBufferSpeedPowerup>(ZUID(), ship);
  if (!slowdown)
    return;
  // The speed still missing, spread over the timer: a factor of 0.4 and a timer of 3 seconds give
  // (1 - 0.4) / 3 = 0.2 per second. A timer of zero gives a rate of 0 instead of a division by
  // zero.
  slowdown->mCachedRecoveryRate = slowdown->mTimer > 0.0f ? (1.0f - slowdown->mFactor) / slowdown->mTimer : 0.0f;
  ship->mInventory.AddItem(slowdown, 1);
}

// ---- Astral storm ----

void AstralStormPowerup::Use(ZEEntity* inUser)
{
  if (!ZFIsAuthority())
  {
    ZFAssertFailed("gZarnith->IsAuthority()", __FILE__, __LINE__);
    return;
  }
  SkirmishShip* ship = ZFPowerupShip(inUser);
  if (ship)
  {
    if (mEffectToReplicate && mSoundToReplicate)
    {
      ZEEntity* spawned = SpawnAt(ZEReplicateParticleSystemEntity::sClass, ship->mLocation, ZCEulerRot(0, 0, 0), nullptr);
      if (ZFIsOfClass(spawned, ZEReplicateParticleSystemEntity::sClass))
      {
        ZEReplicateParticleSystemEntity* effect = static_cast<ZEReplicateParticleSystemEntity*>(spawned);
        effect->mInitialRotation = ZCEulerRot(16384, 0, 0);
        effect->mParticleSystem = mEffectToReplicate;
        // A sound object of another class is replaced by null, and the particle effect is still
        // set up.
        effect->mSound =
            ZFIsOfClass(mSoundToReplicate, ZODerivedSound::sClass) ? static_cast<ZODerivedSound*>(mSoundToReplicate) : nullptr;
      }
    }
    // Without an octree this stays empty, and the storm strikes nothing.
    ZUArray<ZOVisibleDonk*> touched;
    if (ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree)
      root->CollectDonksInSphere(nullptr, nullptr, ship->mLocation, mRadiusToDamage, EQF_MovementColliding, touched);
    ZOAvatar* attacker = ship->mAvatar;
    for (ZOVisibleDonk* donk : touched)
    {
      ZEEntity* entity = donk->mOwner;
      // A blow that destroyed the entity through an earlier donk leaves nothing to strike.
      if (!entity || entity == ship || IsGone(entity))
        continue;
      ZOAvatar* pilot = entity->mAvatar;
      // The push is for an entity that can move and is its pilot's main entity, with a brain to
      // take the velocity. Both sides need an avatar, since their factions are compared; a storm
      // without an attacker still deals damage but pushes nobody.
      if (entity->mEverMoves && pilot && pilot->mMainEntity == entity && attacker &&
          pilot->mFaction != attacker->mFaction && pilot->mBrain)
      {
        // The height is dropped after scaling, so a target above or below is pushed less. An
        // offset of (30, 0, 40) becomes (0.6, 0, 0.8), and a knockback of 1000 then gives (600, 0,
        // 0). A target at the very same place has a zero offset and gets no push.
        ZCVector3 push = entity->mLocation - ship->mLocation;
        push.NormalizeIfNonZero();
        push *= mExplosionKnockbackVelocity;
        push.mZ = 0.0f;
        pilot->mBrain->AddVelocity(push);
      }
      // Only mines and turrets are spared by faction. A ship of the user's own faction is left out
      // of the push above but still goes on to TakeDamage.
      const bool sparedMine =
          ZFIsOfClass(entity, SkirmishMine::sClass) && static_cast<SkirmishMine*>(entity)->mFaction == ship->mFaction;
      const bool sparedTurret =
          ZFIsOfClass(entity, SkirmishTurret::sClass) && static_cast<SkirmishTurret*>(entity)->mFaction == ship->mFaction;
      if (sparedMine || sparedTurret)
        continue;
      entity->TakeDamage(mDamageToDispense, attacker);
      // The hit is built by a line from the struck donk's origin to its entity's location. Without
      // an octree the record goes on zeroed, apart from the bone index of -1.
      ZCHitRecord hit = {};
      hit.mBoneIndex = -1;
      if (ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree)
        root->LineCheckFirst(nullptr, donk->mObjectToWorld.GetTranslation(), entity->mLocation, EQF_MovementColliding,
                             hit);
      // TakeDamage may just have destroyed the entity, so it is tested again before it is told of
      // the hit.
      if (!IsGone(entity))
        entity->HandleHit(&hit, 0, attacker);
    }
  }
  SkirmishGambitPowerup::Use(inUser);
}

// ---- Mines ----

void ProximityMinePowerup::Use(ZEEntity* inUser)
{
  if (inUser)
  {
    const ZCVector3 behind = inUser->mLocation - inUser->GetForwardDirection() * 10.0f;
    ZEEntity* spawned = SpawnAt(SkirmishMine::sClass, behind, inUser->mRotation, inUser->mAvatar);
    if (ZFIsOfClass(spawned, SkirmishMine::sClass))
    {
      SkirmishMine* mine = static_cast<SkirmishMine*>(spawned);
      // Set after the spawn, so these replace whatever values the mine came with.
      mine->mTimeToLive = 0.0f;
      mine->mProximityMine = 1;
    }
  }
  SkirmishGambitPowerup::Use(inUser);
}

void DisguisedProximityMinePowerup::Use(ZEEntity* inUser)
{
  if (!mProximityMineTemplate)
  {
    // The base use at the end still runs, so the use time is stamped although nothing was dropped.
    ZFShowMessageBox(u"HEY ARTIST/DESIGNER! \n\n DisguisedProximityMinePowerup needs to have a list of "
                     u"mPossibleDisguises and a mProximityMineTemplate",
                     nullptr, EMBS_OK);
  }
  else if (inUser)
  {
    // The template gives both the class to spawn and the entity to model it on, so a subclass of
    // mine set up by a designer keeps its own type.
    ZEEntity* spawned = SpawnAt(mProximityMineTemplate->mClass, inUser->mLocation, inUser->mRotation,
                                inUser->mAvatar, mProximityMineTemplate);
    // Any pilot faction other than 1 ends up as 2, and so does a user without an avatar.
    if (ZFIsOfClass(spawned, SkirmishMine::sClass))
      static_cast<SkirmishMine*>(spawned)->mFaction = inUser->mAvatar && inUser->mAvatar->mFaction == 1 ? 1 : 2;
  }
  SkirmishGambitPowerup::Use(inUser);
}

// ---- Trip wire ----

void TripWirePowerup::Use(ZEEntity* inUser)
{
  if (inUser)
  {
    TripWireBooey* pair[2] = {nullptr, nullptr};
    // Both buoys are spawned before either is set up, because each needs a pointer to the other.
    for (TripWireBooey*& booey : pair)
    {
      ZEEntity* spawned = SpawnAt(TripWireBooey::sClass, inUser->mLocation, inUser->mRotation, inUser->mAvatar);
      booey = ZFIsOfClass(spawned, TripWireBooey::sClass) ? static_cast<TripWireBooey*>(spawned) : nullptr;
    }
    TripWireBooey* a = pair[0];
    TripWireBooey* b = pair[1];
    if (a && b)
    {
      // Forward crossed with up points sideways and level. Facing (1, 0, 0) gives (0, -1, 0), so
      // at a speed of 500 the first buoy leaves at (0, -500, 0) and the second at (0, 500, 0).
      const ZCVector3 side = inUser->GetForwardDirection() ^ ZCVector3(0.0f, 0.0f, 1.0f);
      a->mVelocity = side * a->mMovementSpeed;
      b->mVelocity = side * -b->mMovementSpeed;
      // The link must come before UpdateBeam, which returns without setting the end points while
      // there is no partner. The beam is switched on last, once it has both ends.
      a->mOtherBooey = b;
      b->mOtherBooey = a;
      // One primary per pair, so the wire is drawn and tested once a frame and not from both ends.
      a->mPrimaryBooey = 1;
      a->UpdateBeam();
      if (a->mWireBeam)
      {
        a->mWireBeam->Refresh();
        a->mWireBeam->SetIsSpawning(1);
      }
    }
    else
    {
      // Half a wire would never catch anything: nothing stays.
      for (TripWireBooey* booey : pair)
        if (booey)
          booey->Destroy();
    }
  }
  SkirmishGambitPowerup::Use(inUser);
}

// Destroying a buoy does not clear its partner's mOtherBooey here, so the other methods ask this
// one instead of reading the pointer.
TripWireBooey* TripWireBooey::GetLivePartner() const
{
  return IsGone(mOtherBooey) ? nullptr : mOtherBooey;
}

void TripWireBooey::UpdateBeam()
{
  TripWireBooey* partner = GetLivePartner();
  if (!mWireBeam || !partner)
    return;
  // Emptied first, so old end points do not linger as the buoys move.
  mWireBeam->mUserFunctionParams.Reset();
  mWireBeam->SetUserFunctionParam(ZUID(u"PointA", 1), ZCVector4(mLocation.mX, mLocation.mY, mLocation.mZ, 0.0f));
  const ZCVector3& other = partner->mLocation;
  mWireBeam->SetUserFunctionParam(ZUID(u"PointB", 1), ZCVector4(other.mX, other.mY, other.mZ, 0.0f));
}

void TripWireBooey::CatchCrossingShips()
{
  TripWireBooey* partner = GetLivePartner();
  ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree;
  if (!partner || !root)
    return;
  ZUArray<ZCHitRecord> hits;
  root->LineCheckAll(mMainDonk, mLocation, partner->mLocation, EQF_MovementColliding, hits);
  // The ship of the pilot who laid the wire is the only one let through by identity. Factions are
  // not compared, so a teammate's ship is caught too.
  ZEEntity* layer = mAvatar ? mAvatar->mMainEntity : nullptr;
  ZOInventoryObject* empTemplate =
      EMPDebuff::sClass ? static_cast<ZOInventoryObject*>(EMPDebuff::sClass->mObjectTemplate) : nullptr;
  // The name on the debuff's class template is how a ship already under an EMP is recognised.
  const ZUString empName = empTemplate ? empTemplate->mName : ZUString();
  bool caught = false;
  for (const ZCHitRecord& hit : hits)
  {
    SkirmishShip* ship = hit.mHitDonk ? ZFPowerupShip(hit.mHitDonk->mOwner) : nullptr;
    // The count also covers a ship that the line hits through several donks: the first hit adds
    // the debuff, and later ones find it and skip.
    if (!ship || ship == layer || IsGone(ship) || ship->mInventory.CountItemsByName(empName) > 0)
      continue;
    EMPDebuff* emp = ZFCreateObjectOfClass<EMPDebuff>(ZUID(), ship);
    if (!emp)
      continue;
    emp->mTimer = mDurationOfDebuff;
    ship->mInventory.AddItem(emp, 1);
    ship->mOurEMPRotation = mDesiredShipRotations;
    // The rotation is set directly on the authority's ship, so it has to be sent on for clients to
    // see it.
    ZFReplicateShipMemberOnHost(ship, u"mOurEMPRotation");
    caught = true;
  }
  // Every ship on the wire this frame is caught before the pair goes.
  if (caught)
  {
    partner->Destroy();
    Destroy();
  }
}

void TripWireBooey::Tick()
{
  TripWireBooey* partner = GetLivePartner();
  // Runs on either buoy and on clients too, so the beam stops wherever the partner is seen to be
  // gone. A start that is still pending is cancelled as well.
  if (!partner && mWireBeam && (mWireBeam->IsSpawning() || mWireBeam->mPendingIsSpawning))
    mWireBeam->SetIsSpawning(0);
  if (mPrimaryBooey)
    UpdateBeam();
  if (partner && ZFIsAuthority())
  {
    // Each buoy halts itself in its own tick. With a limit of 400 they still drift at exactly 400
    // and stop at the first tick that finds more; the zero test then skips the distance.
    if (!mVelocity.IsZero() && (partner->mLocation - mLocation).GetLength() > mMaxDistanceBetweenBooeys)
      mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
    if (mPrimaryBooey)
      CatchCrossingShips();
  }
  // CatchCrossingShips may have destroyed this buoy a moment ago, and a destroyed one must not go
  // on to the base tick.
  if (!IsAnyFlags(EOF_IsDestroyed))
    ZEEntity::Tick();
}
