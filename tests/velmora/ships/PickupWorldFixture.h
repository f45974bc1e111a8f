// Ships of players with their avatar logic, the game's common pickup with its per-ship ladders,
// and the recorders of the designers' stops: the world of the pickup, flag and pod tests.
#pragma once

#include "engine/mesh/Donks.h"
#include "engine/world/InventoryDepot.h"
#include "tests/velmora/pilots/TestPilotBrain.h"
#include "tests/velmora/weapons/GunWorldFixture.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/rules/GameDepots.h"
#include "velmora/rules/Pickups.h"

class ZTPickupWorldTest : public ZTGunWorldTest
{
public:
  // A player of inFaction with its logic and a ship of inClass; a human one gets a recording
  // pilot. The ship holds a rigid-mesh donk for carried objects.
  SkirmishShip* Player(int32 inFaction, bool inHuman = false, ZOClass* inClass = nullptr,
                       const ZCVector3& inLocation = ZCVector3(0.0f, 0.0f, 0.0f))
  {
    ZOObject* container = mSpawnSector->GetAbsoluteContainer();
    SkirmishAvatar* avatar = ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(u"Player", 2), container);
    avatar->mIsHumanControlled = inHuman ? 1 : 0;
    avatar->mFaction = inFaction;
    mUniverse->mAvatars.Append(avatar);
    SkirmishAvatarLogic* logic = ZFCreateObjectOfClass<SkirmishAvatarLogic>(ZUID(u"PlayerLogic", 2), container);
    logic->mAvatar = avatar;
    avatar->mAvatarLogic = logic;
    avatar->mSkirmishAvatarLogic = logic;
    if (inHuman)
      ZTMakeTestPilot(avatar, container);
    SkirmishShip* ship = MakeShip(inClass, inLocation);
    ship->mAvatar = avatar;
    ship->mFaction = inFaction;
    ship->mInventory.SetOwner(ship);
    ZORigidMeshDonk* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), ship);
    donk->mInvisible = 1;
    donk->mOwner = ship;
    ship->mUmbriteDonk = donk;
    avatar->mMainEntity = ship;
    return ship;
  }

  static SkirmishAvatar* AvatarOf(SkirmishShip* inShip) { return static_cast<SkirmishAvatar*>(inShip->mAvatar); }
  static SkirmishAvatarLogic* LogicOf(SkirmishShip* inShip)
  {
    return static_cast<SkirmishAvatarLogic*>(inShip->mAvatar->mAvatarLogic);
  }

  // A stackable permanent powerup of class T.
  template <class T>
  T* Perma(const char16_t* inName, int32 inMaxStack = 8)
  {
    T* item = ItemTemplate<T>(inName);
    item->mIsStackable = 1;
    item->mMaxStackSize = inMaxStack;
    return item;
  }

  // The game's common pickup: a planned depot template whose ladders are added by Ladder.
  SkirmishPlannedInventoryObjectDepot* CommonPickup()
  {
    if (!mSkirmish->mCommonPickupTemplate)
    {
      SkirmishPlannedInventoryObjectDepot* depot = ZFCreateObjectOfClass<SkirmishPlannedInventoryObjectDepot>(
          ZUID(u"CommonPickup", 1), mSpawnSector->GetAbsoluteContainer());
      depot->SetFlags(EOF_IsTemplate);
      depot->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
      mSkirmish->mCommonPickupTemplate = depot;
    }
    return static_cast<SkirmishPlannedInventoryObjectDepot*>(mSkirmish->mCommonPickupTemplate);
  }

  // A ladder for the ship templates given, with one dispensed object per level.
  void Ladder(std::initializer_list<ZEEntity*> inUsers, std::initializer_list<ZOInventoryObject*> inObjects)
  {
    ObjectsUsedForShips entry;
    for (ZEEntity* user : inUsers)
      entry.mTemplatesWhoUseTheseObjects.Append(user);
    for (ZOInventoryObject* object : inObjects)
      entry.mDispensedObjects.Append(object);
    CommonPickup()->mShipsForObjects.Append(entry);
  }

  // A ship template of inClass, as the data give them.
  ZEEntity* ShipTemplate(ZOClass* inClass = nullptr)
  {
    ZEEntity* entity = static_cast<ZEEntity*>(ZFCreateObject(inClass ? inClass : SkirmishShip::sClass, ZUID(),
                                                             mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr,
                                                             0));
    entity->SetFlags(EOF_IsTemplate);
    entity->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    return entity;
  }

  // Live depots in the spawn sector holding inObject (any object for null).
  std::vector<ZEInventoryObjectDepot*> Depots(ZOInventoryObject* inObject = nullptr)
  {
    std::vector<ZEInventoryObjectDepot*> found;
    for (ZEEntity* entity : mSpawnSector->mEntities)
    {
      if (!entity || entity->IsTemplate() || entity->IsAnyFlags(EOF_IsDestroyed) ||
          !entity->IsOfClass(ZEInventoryObjectDepot::sClass))
        continue;
      ZEInventoryObjectDepot* depot = static_cast<ZEInventoryObjectDepot*>(entity);
      if (!inObject || depot->mDispensedObject == inObject)
        found.push_back(depot);
    }
    return found;
  }
};
