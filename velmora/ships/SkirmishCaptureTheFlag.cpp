// Capture the flag: stands, depositories, the carried flag's drop and its look on the carrier.
// Every state change runs on the authority; clients see the stands' mIsActive, the carrier's
// mOwnedFlagTemplate and the dropped stands by replication.
#include "velmora/ships/SkirmishCaptureTheFlag.h"

#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/net/NetRole.h"
#include "engine/world/Avatar.h"
#include "engine/world/EntityFactory.h"
#include "engine/world/Teams.h"
#include "foundation/core/GlobalFunctions.h"
#include "velmora/rules/GameTriggers.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"

// Ships take a flag by touching another faction's stand and score by bringing it to their own
// faction's depository. A permanent stand goes dark when its flag is taken, and the flag remembers
// it in mSourceDepot. Through that link a capture, or the end of a dropped stand with the flag
// still in it, lights the stand again. SpewFlag turns a carried flag into a short-lived stand that
// holds the same flag object.
#define ZNO_FLAG_MEMBERS(X)

ZREFL_DEFINE_CLASS(SkirmishFlagDepository, SKIRMISHFLAGDEPOSITORY_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishFlagInventoryObjectDepot, SKIRMISHFLAGINVENTORYOBJECTDEPOT_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishFlagInventory, SKIRMISHFLAGINVENTORY_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishHealthNub, SKIRMISHHEALTHNUB_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishHealthNubDepository, ZNO_FLAG_MEMBERS)

namespace
{
const ZUString& FlagName()
{
  static const ZUString sName(u"Flag");
  return sName;
}

SkirmishShip* AsShip(ZEEntity* inEntity)
{
  return inEntity && SkirmishShip::sClass && inEntity->IsOfClass(SkirmishShip::sClass)
             ? static_cast<SkirmishShip*>(inEntity)
             : nullptr;
}

// Null when the ship carries nothing under the flag's name, or when the item found is not a flag.
SkirmishFlagInventory* HeldFlag(SkirmishShip* inShip)
{
  ZOInventoryObject* item = inShip->mInventory.FindItemByName(FlagName());
  return item && item->IsOfClass(SkirmishFlagInventory::sClass) ? static_cast<SkirmishFlagInventory*>(item) : nullptr;
}
}  // namespace

void SkirmishFlagInventoryObjectDepot::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  if (ZFIsClient())
    return;
  SkirmishShip* ship = AsShip(inOther);
  if (!ship || (EscapePod::sClass && ship->IsOfClass(EscapePod::sClass)) || !ship->mAvatar ||
      ship->mAvatar->mFaction == mFaction || ship->mOwnedFlagTemplate || !(ship->mHealth > 0.0f))
    return;
  // Both values are read before the base call, so the steps after it work from the stand as it was
  // when touched.
  const bool permanent = mEverRespawns != 0;
  ZOInventoryObject* handed = mDispensedObject;
  // The base class decides whether the flag is really handed over, and the count shows it: 0
  // before and 1 after is a pickup, while an unchanged count leaves the stand active.
  const int32 before = ship->mInventory.CountItemsByName(FlagName());
  ZEInventoryObjectDepot::HandleImpact(inOther, inHit);
  if (ship->mInventory.CountItemsByName(FlagName()) <= before)
    return;
  Deactivate();
  if (permanent)
  {
    if (SkirmishFlagInventory* flag = HeldFlag(ship))
      flag->mSourceDepot = this;
  }
  else if (handed)
  {
    // A dropped stand's flag is taken again: its ending is no expiry, so the source stays dark.
    mDispensedObject = nullptr;
  }
}

void SkirmishFlagInventoryObjectDepot::OnDestroyed()
{
  // A dropped stand still holding its flag ended without a pickup, so the flag goes home. After a
  // pickup mDispensedObject is null and this is skipped.
  if (!ZFIsClient() && mDispensedObject && mDispensedObject->IsOfClass(SkirmishFlagInventory::sClass))
  {
    SkirmishFlagInventoryObjectDepot* source = static_cast<SkirmishFlagInventory*>(mDispensedObject)->mSourceDepot;
    if (source && source != this && !source->IsAnyFlags(EOF_IsDestroyed))
      source->Activate();
  }
  ZEInventoryObjectDepot::OnDestroyed();
}

void SkirmishFlagDepository::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  ZEEntity::HandleImpact(inOther, inHit);
  if (ZFIsClient())
    return;
  SkirmishShip* ship = AsShip(inOther);
  if (!ship || !ship->mAvatar || ship->mAvatar->mFaction != mFaction || !ship->mOwnedFlagTemplate)
    return;
  SkirmishFlagInventory* flag = HeldFlag(ship);
  if (!flag)
  {
    ZFAssertFailed("flag", ".\\Src\\SkirmishCaptureTheFlag", __LINE__);
    return;
  }
  // The triggers fire while the ship still holds the flag. The source stand is read from the flag
  // before RemoveItems takes it from the inventory.
  ZFFireGameTriggers(ship->mStrudelTriggers, ZOSTFlagCaptured::sClass, this, ship);
  if (SkirmishFlagInventoryObjectDepot* source = flag->mSourceDepot)
    if (!source->IsAnyFlags(EOF_IsDestroyed))
      source->Activate();
  ship->mInventory.RemoveItems(FlagName(), 1);
  if (ship->mAvatar && ship->mAvatar->mTeam)
    ship->mAvatar->mTeam->AddScore(mScoreIncrement);
}

bool SkirmishHealthNub::ShouldCollideWith(ZOVisibleDonk* inDonk, uint32 inFlags)
{
  // Keeps the nub from colliding with parts of the entity it is attached to.
  if (inDonk && mAttachmentParent && inDonk->mOwner == mAttachmentParent)
    return false;
  return ZEEntity::ShouldCollideWith(inDonk, inFlags);
}

// ---- The carrier ----

SkirmishShip::SpewedFlag SkirmishShip::SpewFlag()
{
  SpewedFlag result;
  SkirmishFlagInventory* flag = HeldFlag(this);
  if (!flag)
  {
    ZFAssertFailed("toSpew", ".\\Src\\SkirmishCaptureTheFlag", __LINE__);
    return result;
  }
  result.mFlag = flag;
  mInventory.RemoveItems(FlagName(), 1);
  if (!flag->mDepotTemplate)
    return result;
  ZEEntity* stand = ZFSpawnEntityFromTemplate(flag->mDepotTemplate, mLocation, mRotation, nullptr);
  if (!stand)
    return result;
  stand->mDesiredVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  stand->mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  // This limits how long the flag can lie there; when the stand is destroyed, OnDestroyed lights
  // the source again.
  stand->mTimeToLive = flag->mTimeBeforeAutoRespawn;
  if (stand->IsOfClass(ZEInventoryObjectDepot::sClass))
  {
    ZEInventoryObjectDepot* depot = static_cast<ZEInventoryObjectDepot*>(stand);
    // Zero marks the stand as a dropped one, which HandleImpact reads to leave the flag's
    // mSourceDepot alone.
    depot->mEverRespawns = 0;
    // The stand hands out this very flag, so the flag still knows the stand it first came from.
    depot->mDispensedObject = flag;
    if (depot->mQuantity < 1)
      depot->mQuantity = 1;
  }
  result.mStand = stand;
  return result;
}

void SkirmishShip::ShowCarriedFlag(bool inHidden, ZOObject* inMesh, const ZCVector3& inScale)
{
  if (!mUmbriteDonk)
    return;
  mUmbriteDonk->SetInvisible(inHidden ? 1 : 0);
  if (!mUmbriteDonk->IsOfClass(ZORigidMeshDonk::sClass))
    return;
  ZORigidMeshDonk* donk = static_cast<ZORigidMeshDonk*>(mUmbriteDonk);
  donk->mRigidMesh = inMesh && ZORigidMesh::sClass && inMesh->IsOfClass(ZORigidMesh::sClass)
                         ? static_cast<ZORigidMesh*>(inMesh)
                         : nullptr;
  donk->mScale = inScale;
  // Materials set for the previous mesh are dropped before the update, so they don't carry over to
  // the new one.
  donk->mMaterials.Clear();
  donk->UpdateMaterials();
  // Placed again so the new mesh and scale take their bounds.
  if (!donk->IsAnyFlags(EOF_IsDestroyed) && donk->mOctreeNode)
    donk->UpdateWorldTransform();
}
