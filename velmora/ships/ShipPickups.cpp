// What a ship does when its inventory changes, and how its powerups outlive it. Permanent
// powerups set the pilot's level (every held copy of every kind counts) and the weapon level of
// their stack; a dying ship throws pickups out and keeps the rest for the pilot's next ship.
// Everything that changes state runs on the authority; clients mirror the replicated members.
#include "velmora/ships/ShipPickups.h"

#include "engine/net/NetRole.h"
#include "engine/physics/Octree.h"
#include "engine/world/AvatarLogic.h"
#include "engine/world/EntityFactory.h"
#include "engine/world/GameLogic.h"
#include "engine/world/InventoryDepot.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/Random.h"
#include "foundation/platform/PlatformFunctions.h"
#include "velmora/objects/ObjectsUsedForShips.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/GambitPowerups.h"
#include "velmora/rules/GameTriggers.h"
#include "velmora/rules/Pickups.h"
#include "velmora/rules/PowerupEffects.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishCaptureTheFlag.h"
#include "velmora/ships/SkirmishShip.h"
#include "foundation/object/ObjectIterators.h"

namespace
{
// Active inventory slots of the carried objects.
constexpr int32 kGambitSlot = 3;
constexpr int32 kUmbriteSlot = 4;
constexpr int32 kFlagSlot = 5;
// Radius of the line check that keeps a thrown common pickup out of walls, and its tries.
constexpr float kSpewCheckRadius = 32.0f;
// The loop in SpewPickup counts attempts from 1, so 5 allows at most four sweeps; each hit draws a
// new spot, and the spot drawn after a fourth hit is used as it is.
constexpr int32 kSpewTries = 5;
// A thrown pickup's speed away from the ship, and a depot's life.
constexpr float kSpewSpeed = 4.0f;
constexpr float kSpewedDepotLife = 5.0f;

bool IsTutorialGame()
{
  ZOObject* logic = ZFGetGameLogic();
  return logic && logic->IsOfClass(ZOGameLogic::sClass) && static_cast<ZOGameLogic*>(logic)->mTutorialMode;
}

// The member name becomes the ZUID that OnMemberVarReplicated compares on the receiving side, so
// it must be spelled exactly like the member. The cast is unchecked: inObject must be a non-null
// ZONetworkObject.
void ReplicateOnHost(ZOObject* inObject, const ZChar* inMember)
{
  if (ZFIsHost())
    static_cast<ZONetworkObject*>(inObject)->ReplicateMemberVar(ZUID(inMember, 1), true);
}

// Points the active slot at inItem when the inventory holds it.
void ActivateHeld(ZCInventory& ioInventory, ZOInventoryObject* inItem, int32 inSlot)
{
  for (int32 i = 0; i < ioInventory.mItems.GetLength(); ++i)
  {
    // Compares the object itself, not its template, and takes the first match. When nothing
    // matches, the active slot stays as it was.
    if (ioInventory.mItems[i].mObject == inItem)
    {
      ioInventory.SetActiveItemIndex(i, inSlot);
      return;
    }
  }
}

// The permanent powerups' total, and the tutorial's common-pickup trigger once per stack.
void RecountLevel(SkirmishShip* inShip, ZOObject* inItem)
{
  // The total is built from nothing on each call instead of being adjusted, so gains and losses
  // share one path. Stacks of 3 and 2 give a total of 5 and a displayed level of 6.
  int32 total = 0;
  const bool tutorial = IsTutorialGame();
  for (const ZCInventorySlot& slot : inShip->mInventory.mItems)
  {
    if (!ZFIsOfClass(slot.mObject, PermaPowerup::sClass))
      continue;
    total += slot.mCount;
    if (tutorial)
      ZFFireGameTriggers(inShip->mStrudelTriggers, ZOSTPlayerGetsCommonPickup::sClass, inShip, inItem);
  }
  if (!ZFIsOfClass(inShip->mAvatar, SkirmishAvatar::sClass))
    return;
  SkirmishAvatar* avatar = static_cast<SkirmishAvatar*>(inShip->mAvatar);
  // Stored before the zero score below, so logic that reacts to the score call already finds the
  // new count.
  avatar->mPowerupCount = total;
  if (SkirmishLocalHumanBrain* brain = ZFGetSkirmishLocalHumanBrain(avatar))
    brain->mDisplayedLevel = total + 1;
  // A zero score tells the pilot's logic that its standing changed.
  ZEEntity* flown = avatar->mMainEntity;
  if (inShip->mSpawnTime > 0.0f && flown && flown->mHealth > 0.0f && avatar->mAvatarLogic)
  {
    ZOObject* owner = avatar->mAvatarLogic->GetInterfaceOwner();
    if (ZFIsOfClass(owner, ZOAvatarLogic::sClass))
      static_cast<ZOAvatarLogic*>(owner)->AddScore(0);
  }
  ReplicateOnHost(avatar, u"mPowerupCount");
}
}  // namespace

SkirmishAvatarLogic* ZFSkirmishLogicOf(ZOAvatar* inAvatar)
{
  if (!inAvatar || !inAvatar->mAvatarLogic)
    return nullptr;
  // mAvatarLogic is an interface pointer, so the object behind it is fetched first and its class
  // checked before the downcast; another kind of logic yields null.
  ZOObject* owner = inAvatar->mAvatarLogic->GetInterfaceOwner();
  return ZFIsOfClass(owner, SkirmishAvatarLogic::sClass) ? static_cast<SkirmishAvatarLogic*>(owner) : nullptr;
}

void ZFSortAvatarsForPowerupSave(ZUArray<ZOAvatar*>& ioAvatars, bool inByScore)
{
  auto key = [inByScore](ZOAvatar* inAvatar) -> int32 {
    // A null entry ranks as 0, and so does an avatar of another class when sorting by powerups.
    if (!inAvatar)
      return 0;
    if (inByScore)
      return inAvatar->mScore;
    return ZFIsOfClass(inAvatar, SkirmishAvatar::sClass) ? static_cast<SkirmishAvatar*>(inAvatar)->mPowerupCount : 0;
  };
  // Only strictly smaller neighbours swap, so equal players keep their order.
  const int32 count = ioAvatars.GetLength();
  // Each pass carries the smallest remaining key to the end, which is why the inner loop shortens
  // by one per pass. Keys 1, 3, 2 become 3, 1, 2 and then 3, 2, 1 in the first pass; the second
  // swaps nothing and ends the sort.
  for (int32 pass = 0; pass + 1 < count; ++pass)
  {
    bool swapped = false;
    for (int32 i = 0; i + 1 < count - pass; ++i)
    {
      if (key(ioAvatars[i]) < key(ioAvatars[i + 1]))
      {
        ZOAvatar* held = ioAvatars[i];
        ioAvatars[i] = ioAvatars[i + 1];
        ioAvatars[i + 1] = held;
        swapped = true;
      }
    }
    if (!swapped)
      break;
  }
}

bool ZFRanksAmongLowest(const ZUArray<ZOAvatar*>& inSorted, ZOAvatar* inAvatar, float inShare)
{
  // The array must already be sorted highest first, because only its tail is searched. With 8
  // players and a share of 0.3 the product 2.4 truncates to 2, so indices 6 and 7 count as lowest;
  // 3 players at 0.25 give 0.75, so nobody does.
  const int32 count = inSorted.GetLength();
  const float share = static_cast<float>(count) * inShare;
  // A share outside [0, 1] or not a number spares nobody or everybody, never more.
  int32 lowest = share > 0.0f ? static_cast<int32>(share) : 0;
  if (lowest > count)
    lowest = count;
  for (int32 i = count - lowest; i < count; ++i)
    if (inSorted[i] == inAvatar)
      return true;
  return false;
}

const ZOObject* ZFItemTemplateOf(const ZOObject* inItem)
{
  if (!inItem)
    return nullptr;
  // An item that is no template and has no mTemplate also stands for itself, so the result is null
  // only for null input.
  return inItem->IsTemplate() || !inItem->mTemplate ? inItem : inItem->mTemplate;
}

ZCVector3 ZFSpewDirection(float inR1, float inR2)
{
  // Maps two numbers in [0, 1] to a square around the origin and normalizes: 1 and 0.5 give (1, 0,
  // 0). Two halves give the zero vector, so SpewPickup then places the pickup at the ship's own
  // location with only the ship's velocity.
  return ZCVector3(2.0f * inR1 - 1.0f, 2.0f * inR2 - 1.0f, 0.0f).GetNormalized();
}

// ---- The inventory hook ----

void SkirmishShip::OnInventoryChanged(ZOObject* inItem, bool inWasAdded)
{
  SkirmishEntity::OnInventoryChanged(inItem, inWasAdded);
  // Items are handed out and taken on the authority; a client only mirrors the results.
  if (ZFIsClient() || !inItem)
    return;
  // This cast comes before any class check, so the hook relies on being handed inventory objects
  // only.
  ZOInventoryObject* item = static_cast<ZOInventoryObject*>(inItem);
  if (ZFIsOfClass(item, PermaPowerup::sClass))
  {
    // A pod leaves the pilot's mPowerupCount untouched, so DropLevelPowerup can still read the
    // earlier level from it when the pod throws something out.
    if (ZFIsOfClass(this, EscapePod::sClass))
      return;
    ApplyPowerupLevel(item);
    RecountLevel(this, item);
    return;
  }
  if (ZFIsOfClass(item, EMPDebuff::sClass))
  {
    // Removal sets it too: the debuff's own end clears it afterwards.
    mIsEMPd = 1;
    ReplicateOnHost(this, u"mIsEMPd");
    mIsShooting = 0;
    return;
  }
  if (ZFIsOfClass(item, SkirmishFlagInventory::sClass))
  {
    if (inWasAdded)
    {
      ActivateHeld(mInventory, item, kFlagSlot);
      mOwnedFlagTemplate = item;
      ShowCarriedFlag(false, item->mMeshForDepot, ZCVector3(1.0f, 1.0f, 1.0f));
    }
    else
    {
      mOwnedFlagTemplate = nullptr;
      ShowCarriedFlag(true, nullptr, ZCVector3(1.0f, 1.0f, 1.0f));
    }
    // Sent after either branch, because clients decide from this pointer alone whether to show or
    // hide the flag.
    ReplicateOnHost(this, u"mOwnedFlagTemplate");
    return;
  }
  if (ZFIsOfClass(item, ZFFindGameClass(u"SkirmishUmbrite")))
  {
    if (inWasAdded)
    {
      ActivateHeld(mInventory, item, kUmbriteSlot);
      mHasUmbrite = 1;
      if (mUmbriteDonk)
      {
        // The transform is brought up to date while the donk is still hidden, so it does not first
        // appear at an old placement.
        mUmbriteDonk->UpdateWorldTransform();
        mUmbriteDonk->SetInvisible(0);
      }
    }
    else
    {
      mHasUmbrite = 0;
      if (mUmbriteDonk)
        mUmbriteDonk->SetInvisible(1);
    }
    ReplicateOnHost(this, u"mHasUmbrite");
    if (inWasAdded)
      if (SkirmishLocalHumanBrainInterface* brain = ZFGetHumanBrainInterface(mAvatar))
        brain->HandlePowerupReceived(const_cast<ZOObject*>(ZFItemTemplateOf(item)));
    return;
  }
  if (ZFIsOfClass(item, SkirmishGambitPowerup::sClass))
  {
    if (inWasAdded)
      ActivateHeld(mInventory, item, kGambitSlot);
    // Here the brain is told about both directions, with null meaning the powerup is gone; the
    // umbrite branch above reports only a gain.
    if (SkirmishLocalHumanBrainInterface* brain = ZFGetHumanBrainInterface(mAvatar))
      brain->HandlePowerupReceived(inWasAdded ? const_cast<ZOObject*>(ZFItemTemplateOf(item)) : nullptr);
  }
}

// ---- Levels ----

void SkirmishShip::ApplyPowerupLevel(ZOInventoryObject* inPowerup)
{
  ZFAssertAuthority();
  if (!ZFIsOfClass(inPowerup, PermaPowerup::sClass))
    return;
  // Stacks are matched by template, since the object in the slot may be a different copy from the
  // one passed in.
  const ZOObject* kind = ZFItemTemplateOf(inPowerup);
  const ZCInventorySlot* held = nullptr;
  for (const ZCInventorySlot& slot : mInventory.mItems)
  {
    if (slot.mCount > 0 && slot.mObject && ZFItemTemplateOf(slot.mObject) == kind)
    {
      held = &slot;
      break;
    }
  }
  // With no copy held there is no level to look up, so gun strength and reticle speed stay as they
  // are.
  if (!held)
    return;
  // The search skipped empty slots, so n is at least 1 and n - 1 is a valid lower index for the
  // tables below.
  const int32 n = held->mCount;
  // A stack size of 0 sets no limit.
  if (held->mObject->mMaxStackSize > 0 && n > held->mObject->mMaxStackSize)
    ZFAssertFailed("slot.mCount <= ourPowerup->mMaxStackSize", __FILE__, __LINE__);
  if (!ZFIsOfClass(inPowerup, SkirmishFirepowerPickup::sClass))
  {
    // Shield, speed and energy powerups are permanent too: they count toward the level only.
    ZFPrintf(gTextWriter, u"Powerup %ls raises no weapon level", inPowerup->mName.GetCString());
    return;
  }
  const SkirmishFirepowerPickup* pickup = static_cast<const SkirmishFirepowerPickup*>(inPowerup);
  // Stack size n reads entry n - 1. With 7 entries, n = 3 uses index 2 and n = 9 is held at index
  // 6.
  const int32 levels = pickup->mWeaponLevel.GetLength();
  // A stack beyond the table keeps its last level; an empty table changes nothing.
  if (levels > 0)
    SetGunStrength(pickup->mWeaponLevel[n - 1 < levels ? n - 1 : levels - 1]);
  if (!ZFIsOfClass(this, SkirmishFlagShip::sClass))
    return;
  SkirmishFlagShip* flagship = static_cast<SkirmishFlagShip*>(this);
  const ZUArray<ZPFloat>& reticle = pickup->mReticleMovement;
  if (!reticle.IsValidIndex(n - 1))
  {
    const ZChar* text =
        u" <(-.-)> ~~DESIGNER~~ <(-.-)> Your powerup levels aren't balanced, the flagship only has 5 reticle "
        u"movement levels yet there is a possibility of 7 weapon levels. These powerups are the same, its the "
        u"generic weapon upgrade, make the reticle levels the same or else you will see this message alot and "
        u"it will ruin your day consistently ";
    ZFShowMessage(u"%ls", text);
    ZFFatalError(u"%ls", text);
    return;
  }
  // The multiplier is a running product that may hold other factors, so the previous stack's
  // factor is divided out instead of the whole value being reset. With factors 1.0, 1.2 and 1.5,
  // growing from 2 to 3 copies divides by 1.2 and multiplies by 1.5. This presumes the factor for
  // n - 1 is the one applied last.
  if (n != 1)
  {
    if (!reticle.IsValidIndex(n - 2))
      ZFAssertFailed("pickup->mReticleMovement.IsValidIndex( slot.mCount - 2 )", __FILE__, __LINE__);
    // A zero factor cannot be undone by dividing: the speed stays as it is.
    else if (reticle[n - 2] != 0.0f)
      flagship->mReticleMovementSpeedMultiplier /= reticle[n - 2];
  }
  flagship->mReticleMovementSpeedMultiplier *= reticle[n - 1];
  ReplicateOnHost(flagship, u"mReticleMovementSpeedMultiplier");
}

void SkirmishShip::ShareItemWithFormation(ZOInventoryObject* inItem)
{
  SkirmishFormation* formation = mOurCurrentFormation;
  if (!formation || !inItem)
    return;
  // The sharing ship is skipped here and among the wingmen, so it gains no second copy. The
  // inventory hook does not call this method, so the added items are not shared onward again.
  if (formation->mLeader && formation->mLeader != this)
    formation->mLeader->mInventory.AddItem(inItem, 1);
  for (SkirmishShip* wingman : formation->mWingmen)
    if (wingman && wingman != this)
      wingman->mInventory.AddItem(inItem, 1);
}

// ---- Death drops ----

void SkirmishShip::SavePowerupsOnDeath()
{
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  if (!logic || !gUniverse)
    return;
  // Sorting a local array leaves the universe's own avatar order alone.
  ZUArray<ZOAvatar*> ranked = gUniverse->mAvatars;
  ZFSortAvatarsForPowerupSave(ranked, logic->mUseKillsToDeterminePowerUpSave != 0);
  // Leaving here skips both the saving and the throwing out below.
  if (ZFRanksAmongLowest(ranked, mAvatar, logic->mPercentToSavePowerups))
    return;
  // Whole stacks are saved first; DropLevelPowerup then takes each thrown copy back out of the
  // saved slots. Reversing the two steps would let a pilot keep what was also thrown out.
  if (SkirmishAvatarLogic* own = ZFSkirmishLogicOf(mAvatar))
    for (const ZCInventorySlot& slot : mInventory.mItems)
      if (ZFIsOfClass(slot.mObject, PermaPowerup::sClass))
        own->mTemporaryInventorySlots.Append(slot);
  // Pickups already lost reduce the number of throws: 3 to spew with 1 lost leaves 2. A zero or
  // negative difference throws nothing.
  for (int32 i = mNumberOfPowerupsToSpewOnDeath - mNumberOfPickupsLost; i > 0; --i)
    DropLevelPowerup();
}

void SkirmishShip::DropLevelPowerup()
{
  ZFAssertAuthority();
  if (!ZFIsOfClass(mAvatar, SkirmishAvatar::sClass))
    return;
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  const ZUArray<ObjectsUsedForShips>* table = logic ? ZFShipsForObjectsOf(logic->mCommonPickupTemplate) : nullptr;
  if (!table)
    return;
  // Ladder entries start at 0, so a count of 4 picks index 3. A count of 0 gives -1 and takes the
  // branch that uses the first object of the last ladder.
  const int32 level = static_cast<SkirmishAvatar*>(mAvatar)->mPowerupCount - 1;
  const bool isPod = ZFIsOfClass(this, EscapePod::sClass);
  if (level < 0)
  {
    const ObjectsUsedForShips* entry = ZFLastLadderFor(logic->mCommonPickupTemplate, ZFEntityTemplateOf(this));
    // An empty ladder throws nothing out.
    if (entry && entry->mDispensedObjects.GetLength() > 0)
      SpewPickup(entry->mDispensedObjects[0], static_cast<SkirmishAvatar*>(mAvatar)->mPowerupCount != 0);
    return;
  }
  // A pod is looked up through mParentShipTemplate, not its own template, so it throws from that
  // ship's ladder.
  ZEEntity* key = isPod ? static_cast<EscapePod*>(this)->mParentShipTemplate : ZFEntityTemplateOf(this);
  if (!key)
    return;
  SkirmishAvatarLogic* own = ZFSkirmishLogicOf(mAvatar);
  for (const ObjectsUsedForShips& entry : *table)
  {
    for (ZEEntity* user : entry.mTemplatesWhoUseTheseObjects)
    {
      // The search continues after a match, so each listing of the key whose ladder reaches this
      // level throws its own pickup.
      if (user != key || !entry.mDispensedObjects.IsValidIndex(level))
        continue;
      ZOInventoryObject* dropped = entry.mDispensedObjects[level];
      SpewPickup(dropped, false);
      if (!own)
        continue;
      ZUArray<ZCInventorySlot>& saved = own->mTemporaryInventorySlots;
      for (int32 i = 0; i < saved.GetLength(); ++i)
      {
        if (saved[i].mObject != dropped)
          continue;
        // Only one copy is taken per throw: the last one removes its slot, and the break below
        // ends the loop before the shifted array is read again.
        if (saved[i].mCount <= 1)
          saved.RemoveAt(i);
        else
          --saved[i].mCount;
        break;
      }
    }
  }
}

ZEEntity* SkirmishShip::SpewPickup(ZOInventoryObject* inTemplate, bool inFlag)
{
  (void)inFlag;
  const float r1 = ZFRandomUnitFloat();
  const float r2 = ZFRandomUnitFloat();
  const ZCVector3 direction = ZFSpewDirection(r1, r2);
  const float radius = mMainDonk ? mMainDonk->GetBoundingSphereRadius() : 0.0f;
  // The length of the scale vector is used, not one axis: a scale of (1, 1, 1) gives about 1.73,
  // so a sphere of radius 10 puts the pickup about 17.3 away.
  const float distance = radius * mScale.GetLength();
  ZCVector3 spot = mLocation + direction * distance;
  ZCVector3 velocity = direction * kSpewSpeed + GetVelocity();
  // Clears any vertical part taken over from the ship, so the pickup drifts in the horizontal
  // plane.
  velocity.mZ = 0.0f;

  ZEEntity* spewed = nullptr;
  if (mShouldSpewCommonPickup)
  {
    SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
    ZEEntity* common = logic ? logic->mCommonPickupTemplate : nullptr;
    if (!common)
      return nullptr;
    ZUDynOctreeNode* octree = ZUDynOctreeNode::sRootOctree;
    for (int32 attempt = 1; attempt < kSpewTries && octree; ++attempt)
    {
      ZCHitRecord hit{};
      // Sweeps from the candidate spot back to the ship; no hit means the way between them is free
      // and the spot is kept.
      if (!octree->SweepSphere(mMainDonk, spot, kSpewCheckRadius, mLocation - spot, 0, hit))
        break;
      // Only the spot is redrawn; the velocity keeps the direction drawn first.
      spot = mLocation + ZFSpewDirection(ZFRandomUnitFloat(), ZFRandomUnitFloat()) * distance;
    }
    spewed = ZFSpawnEntityFromTemplate(common, spot, mRotation, nullptr);
    if (!spewed)
      return nullptr;
    spewed->mTimeToLive = mSpewedObjectsTimeToLive;
  }
  else
  {
    // inTemplate matters only in this branch; a common pickup is spawned without looking at it.
    if (!inTemplate || !gUniverse)
      return nullptr;
    spewed = gUniverse->SpawnEntity(ZEInventoryObjectDepot::sClass, spot, mRotation, nullptr, nullptr);
    if (!spewed)
      return nullptr;
    ZEInventoryObjectDepot* depot = static_cast<ZEInventoryObjectDepot*>(spewed);
    // The depot must know what it dispenses before ShowDispensedMesh is called.
    depot->mDispensedObject = inTemplate;
    depot->mQuantity = 1;
    depot->ShowDispensedMesh();
    spewed->mTimeToLive = kSpewedDepotLife;
  }
  // Desired and current velocity are set alike, so the pickup starts at its full drift speed.
  spewed->mDesiredVelocity = velocity;
  spewed->mVelocity = velocity;
  // The common pickup template may be some other kind of entity, so the class is checked before
  // the depot's respawn switch is cleared.
  if (ZFIsOfClass(spewed, ZEBaseInventoryObjectDepot::sClass))
    static_cast<ZEBaseInventoryObjectDepot*>(spewed)->mEverRespawns = 0;
  return spewed;
}
