// The co-op hub, the blackhole and the Umbrite depot.
#include "velmora/objects/GameObjects.h"

#include "engine/net/NetRole.h"
#include "engine/world/Avatar.h"
#include "engine/world/Teams.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/io/IniCache.h"
#include "foundation/platform/PlatformFunctions.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/OtherModes.h"
#include "velmora/ships/ShipPickups.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/Projectiles.h"

// Engine callbacks drive these objects: destruction for the hub, the tick for the blackhole and
// impacts for the depot. The blackhole changes velocities on every machine but deals damage only
// on the authority, and the depot returns early on a client. In the depot, a delivery or a theft
// moves an item through the ship's inventory first, and the stored count and team score change
// only once that has succeeded. A delivery also records which template later thieves receive.
ZREFL_DEFINE_CLASS(SkirmishSinglePlayerHub, SKIRMISHSINGLEPLAYERHUB_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishBlackhole, SKIRMISHBLACKHOLE_MEMBERS)
#define ZNO_UMBRITE_MEMBERS(X)
ZREFL_DEFINE_CLASS(SkirmishUmbrite, ZNO_UMBRITE_MEMBERS)
#undef ZNO_UMBRITE_MEMBERS
ZREFL_DEFINE_CLASS(SkirmishUmbriteDepot, SKIRMISHUMBRITEDEPOT_MEMBERS)

namespace
{
// The active inventory slot that holds a ship's Umbrite.
constexpr int32 kUmbriteSlot = 4;

// The null test on sClass comes before IsOfClass, so a class without a registered descriptor
// matches nothing.
template <class T>
T* AsGameObject(ZEEntity* inEntity)
{
  return inEntity && T::sClass && inEntity->IsOfClass(T::sClass) ? static_cast<T*>(inEntity) : nullptr;
}

// A ship's side: its pilot's, or its own without a pilot.
int32 FactionOf(SkirmishShip* inShip)
{
  return inShip->mAvatar ? inShip->mAvatar->mFaction : inShip->mFaction;
}

void AddTeamPoint(ZOTeam* inTeam, float inPoints)
{
  if (inTeam)
    inTeam->AddScore(inPoints);
}

void TellDroppedOff(ZOAvatar* inAvatar, SkirmishUmbriteDepot* inDepot)
{
  if (SkirmishLocalHumanBrainInterface* brain = ZFGetHumanBrainInterface(inAvatar))
    brain->HandleUmbriteDroppedOff(inDepot);
}
}  // namespace

// ---- The co-op hub ----

void SkirmishSinglePlayerHub::OnDestroyed()
{
  if (ZFIsAuthority())
  {
    ZOObject* logic = ZFGetGameLogic();
    if (logic && SkirmishCoopDefenseGameLogic::sClass &&
        logic->IsOfClass(SkirmishCoopDefenseGameLogic::sClass))
      static_cast<SkirmishCoopDefenseGameLogic*>(logic)->HandleGameEnd(4, ZUString(), 0);
    else
    {
      // Without the co-op logic there is no game to end, so the text is shown first and the fatal
      // error follows.
      const ZChar* text =
          u"SkirmishSinglePlayerHub being used in a game without SkirmishCoopDefenseGameLogic";
      ZFShowMessageBox(text, nullptr, 0);
      ZFFatalError(u"%ls", text);
    }
  }
  ZEDestructibleRigidMeshEntity::OnDestroyed();
}

// ---- The blackhole ----

void SkirmishBlackhole::Tick()
{
  mLastDamageTime += gFrameDeltaTime;
  const bool authority = ZFIsAuthority();
  // Damage can destroy an entity, which ends its contacts and changes the list under the loop.
  ZUArray<ZEEntity*> touching;
  for (ZEEntity* entity : mCollidingEntities)
    touching.Append(entity);
  for (ZEEntity* entity : touching)
  {
    if (!entity || entity == this || entity->IsAnyFlags(EOF_IsDestroyed) ||
        AsGameObject<SkirmishShip>(entity))
      continue;
    const ZCVector3 toHole = mLocation - entity->mLocation;
    const float distance = toHole.GetLength();
    // The pull has strength mPullForce / distance, since toHole already carries one factor of
    // distance. With a force of 100, an entity 10 away gains 10 per second and one 5 away gains
    // 20.
    if (entity->mEverMoves && !entity->mCanNotBeMovementBlocked)
    {
      // At the centre there is no direction to pull in, and the force would divide by zero.
      if (distance > 0.0f)
        entity->mVelocity += toHole * (mPullForce / (distance * distance)) * gFrameDeltaTime;
      if (mMaxSpeedOfAttractedObjects != 0.0f)
      {
        const float speed = entity->mVelocity.GetLength();
        if (speed > mMaxSpeedOfAttractedObjects)
          entity->mVelocity *= mMaxSpeedOfAttractedObjects / speed;
      }
      // Flattening comes after the cap, so an entity with vertical speed can end up below the
      // maximum.
      entity->mVelocity.mZ = 0.0f;
    }
    if (!authority)
      continue;
    // With a fatal distance of 50 and a damage distance of 200, an entity at 30 takes its whole
    // health whatever the timer says. One at 120 takes mDamageToDeal and resets the shared timer,
    // so a second one at 120 in the same tick is spared.
    if (distance < mFatalDistance)
    {
      entity->TakeDamage(entity->mHealth, mAvatar);
    }
    else if (distance < mDamageDistance && mLastDamageTime > 1.0f)
    {
      mLastDamageTime = 0.0f;
      entity->TakeDamage(mDamageToDeal, mAvatar);
    }
  }
  ZEEntity::Tick();
}

// ---- The Umbrite depot ----

bool SkirmishUmbrite::CanBeAddedTo(ZEEntity* inOwner)
{
  ZCInventory* inventory = inOwner ? inOwner->GetInventory() : nullptr;
  return inventory && !inventory->GetActiveItem(kUmbriteSlot);
}

void SkirmishUmbriteDepot::PostLoad()
{
  // The configured value replaces whatever the level set on the depot.
  mCanBeStolenFrom = gIniCache.GetInt(u"Config", u"GameLogic", u"StealableNubbins", 0) != 0 ? 1 : 0;
  ZEEntity::PostLoad();
}

void SkirmishUmbriteDepot::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  ZEEntity::HandleImpact(inOther, inHit);
  if (ZFIsClient())
    return;
  if (SkirmishShip* ship = AsGameObject<SkirmishShip>(inOther))
  {
    // A ship of faction 0 also counts as an enemy of a depot with another faction.
    if (FactionOf(ship) != mFaction)
    {
      if (!mCanBeStolenFrom || mCount <= 0 || ship->mHasUmbrite)
        return;
      // A ship that refuses the item steals nothing.
      if (!mTemplateUsedToSpawn || !ship->mInventory.AddItem(mTemplateUsedToSpawn, 1))
        return;
      ZOObject* logic = ZFGetGameLogic();
      if (logic && logic->IsOfClass(ZOGameLogic::sClass))
        AddTeamPoint(static_cast<ZOGameLogic*>(logic)->FindTeamByFaction(mFaction), -1.0f);
      --mCount;
      return;
    }
    if (!ship->mHasUmbrite)
      return;
    // The flag can outlive the item (a client's copy, a slot moved by hand): nothing to deliver.
    ZOInventoryObject* carried = ship->mInventory.GetActiveItem(kUmbriteSlot);
    if (!carried)
      return;
    // The template is looked up before RemoveItem, so carried is not needed once it has left the
    // inventory.
    ZOInventoryObject* kind =
        static_cast<ZOInventoryObject*>(const_cast<ZOObject*>(ZFItemTemplateOf(carried)));
    if (!ship->mInventory.RemoveItem(carried, 1))
      return;
    // A ship without a pilot still adds to the stock, but no team scores.
    if (ship->mAvatar)
      AddTeamPoint(ship->mAvatar->mTeam, 1.0f);
    ++mCount;
    mTemplateUsedToSpawn = kind;
    TellDroppedOff(ship->mAvatar, this);
    return;
  }
  if (UmbriteBullet* shot = AsGameObject<UmbriteBullet>(inOther))
  {
    ZOAvatar* shooter = shot->mAvatar;
    // A shooter of faction 0 never scores, even at a depot of faction 0. The destroyed flag keeps
    // a spent shot from scoring again on another contact.
    if (!shooter || shooter->mFaction == 0 || shooter->mFaction != mFaction ||
        shot->IsAnyFlags(EOF_IsDestroyed))
      return;
    // A shot scores without raising mCount, so it adds nothing that could be stolen.
    AddTeamPoint(shooter->mTeam, 1.0f);
    TellDroppedOff(shooter, this);
    shot->Destroy();
  }
}
