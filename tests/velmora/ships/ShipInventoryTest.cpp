// A ship's permanent powerups set its pilot's level: every held copy of every kind counts, taken
// or lost, on the authority only and never for an escape pod; a tutorial fires the common-pickup
// trigger.
#include <gtest/gtest.h>

#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/rules/GameTriggers.h"
#include "velmora/rules/Pickups.h"

namespace
{
// Changes a ship's inventory and reads the result from its pilot, whose mPowerupCount stands for
// the level. Perma makes stackable item templates, PilotedShip links a new ship and avatar to each
// other, and Level follows that link back from the ship. The tests then add or remove items under
// different roles, ship classes and tutorial settings. The role and the tutorial flag are shared
// with the fixture, so a test puts them back after changing them.
class ShipInventoryTest : public ZTShipWorldTest
{
protected:
  // A stackable permanent powerup of class T.
  template <class T>
  T* Perma(const char16_t* inName)
  {
    T* item = ItemTemplate<T>(inName);
    item->mIsStackable = 1;
    item->mMaxStackSize = 8;
    return item;
  }

  SkirmishShip* PilotedShip(ZOClass* inClass = nullptr)
  {
    SkirmishShip* ship = MakeShip(inClass);
    SkirmishAvatar* avatar = ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    avatar->mMainEntity = ship;
    ship->mAvatar = avatar;
    return ship;
  }

  // The cast is unchecked, so the ship has to come from PilotedShip; one without an avatar would
  // be a null dereference.
  static int32 Level(SkirmishShip* inShip) { return static_cast<SkirmishAvatar*>(inShip->mAvatar)->mPowerupCount; }
};

TEST_F(ShipInventoryTest, EveryHeldPermanentPowerupCountsTowardTheLevel)
{
  PermaShieldPowerup* shield = Perma<PermaShieldPowerup>(u"Shield");
  SkirmishEnergyRegen* regen = Perma<SkirmishEnergyRegen>(u"Regen");
  ZOInventoryObject* other = ItemTemplate<ZOInventoryObject>(u"Other");
  SkirmishShip* ship = PilotedShip();
  ship->mInventory.AddItem(shield, 2);
  EXPECT_EQ(Level(ship), 2);
  ship->mInventory.AddItem(regen, 1);
  EXPECT_EQ(Level(ship), 3);
  // 7 is a marker: a recount on the next line would give 3, two shields and one regen. Removing a
  // shield later does recount, to 1 + 1 = 2.
  static_cast<SkirmishAvatar*>(ship->mAvatar)->mPowerupCount = 7;
  ship->mInventory.AddItem(other, 1);
  EXPECT_EQ(Level(ship), 7) << "only permanent powerups recount";
  ship->mInventory.RemoveItems(ZUString(u"Shield"), 1);
  EXPECT_EQ(Level(ship), 2) << "a lost copy recounts";
}

TEST_F(ShipInventoryTest, NeitherAClientNorAnEscapePodRecounts)
{
  PermaSpeedPowerup* speed = Perma<PermaSpeedPowerup>(u"Speed");
  SkirmishShip* ship = PilotedShip();
  SetRole(ENPT_Client);
  ship->mInventory.AddItem(speed, 1);
  SetRole(ENPT_SinglePlayer);
  EXPECT_EQ(Level(ship), 0);

  SkirmishShip* pod = PilotedShip(EscapePod::sClass);
  static_cast<SkirmishAvatar*>(pod->mAvatar)->mPowerupCount = 4;
  // The slot goes in directly, so the explicit OnInventoryChanged below is what could recount. If
  // it did, 4 would become 1.
  pod->mInventory.mItems.Append(ZCInventorySlot(speed, 1));
  pod->OnInventoryChanged(speed, true);
  EXPECT_EQ(Level(pod), 4);
}

TEST_F(ShipInventoryTest, OnlyATutorialFiresTheCommonPickupTrigger)
{
  PermaShieldPowerup* shield = Perma<PermaShieldPowerup>(u"Shield");
  PermaSpeedPowerup* speed = Perma<PermaSpeedPowerup>(u"Speed");
  for (const bool tutorial : {false, true})
  {
    SCOPED_TRACE(tutorial);
    mSkirmish->mTutorialMode = tutorial ? 1 : 0;
    // A fresh ship and trigger per pass keep the first pass's pickups out of the second.
    SkirmishShip* ship = PilotedShip();
    ZOSTPlayerGetsCommonPickup* trigger =
        ZFCreateObjectOfClass<ZOSTPlayerGetsCommonPickup>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    trigger->mIsTriggerable = 1;
    ship->mStrudelTriggers.Append(trigger);
    ship->mInventory.AddItem(shield, 3);
    ship->mInventory.AddItem(speed, 1);
    EXPECT_EQ(trigger->mPrevTriggers > 0, tutorial);
  }
  mSkirmish->mTutorialMode = 0;
}
}  // namespace
