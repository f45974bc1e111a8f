// Weapon levels from stacks of firepower pickups, a flagship's reticle speed per stack, and what a
// death keeps and throws out: the ranking that spares the lowest players nothing, and the level
// pickup dropped from the ship's ladder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/velmora/ships/PickupWorldFixture.h"
#include "velmora/ships/ShipPickups.h"

namespace
{
// The tests hang pickups on a player's ship through its inventory and read back what the stack
// did: the gun strength, the powerup count on the avatar and, for a flagship, the reticle speed.
// The death tests go on from that count, which ranks the players and picks the ladder step to
// throw out. Dropped pickups are found as depots in the world.
class PowerupLevelTest : public ZTPickupWorldTest
{
protected:
  // Fills the two tables that are indexed by stack size less one. Without a second list the
  // reticle table stays empty, and then just the weapon levels matter.
  SkirmishFirepowerPickup* Firepower(std::initializer_list<int32> inLevels,
                                     std::initializer_list<float> inReticle = {})
  {
    SkirmishFirepowerPickup* pickup = Perma<SkirmishFirepowerPickup>(u"Firepower", 0);
    for (int32 level : inLevels)
      pickup->mWeaponLevel.Append(level);
    for (float factor : inReticle)
      pickup->mReticleMovement.Append(factor);
    return pickup;
  }
};

TEST_F(PowerupLevelTest, TheStackSizePicksTheWeaponLevel)
{
  struct Case
  {
    const char* name;
    std::vector<int32> levels;
    int32 stack;
    int32 strength;
  };
  // A stack of 1 reads entry 0 and a stack of 3 reads entry 2. A stack of 5 on three entries is
  // held at entry 2 and gives 3, without a fatal message.
  const Case cases[] = {
      {"first", {1, 2, 3}, 1, 1},
      {"third", {1, 2, 3}, 3, 3},
      {"beyond the table keeps the last", {1, 2, 3}, 5, 3},
      {"an empty table changes nothing", {}, 2, 9},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SkirmishShip* ship = Player(1);
    // 9 appears in none of the level tables, so an untouched strength can be told from a level
    // that was set.
    ship->mGunStrength = 9;
    SkirmishFirepowerPickup* pickup = Perma<SkirmishFirepowerPickup>(u"Firepower", 0);
    for (int32 level : c.levels)
      pickup->mWeaponLevel.Append(level);
    ship->mInventory.AddItem(pickup, c.stack);
    EXPECT_EQ(ship->mGunStrength, c.strength);
    // The avatar counts the whole stack, even the part beyond the level table: 5 pickups count as
    // 5 while the level stops at 3.
    EXPECT_EQ(AvatarOf(ship)->mPowerupCount, c.stack);
  }
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(PowerupLevelTest, AShieldOrSpeedPowerupCountsButSetsNoLevel)
{
  SkirmishShip* ship = Player(1);
  ship->mGunStrength = 4;
  ship->mInventory.AddItem(Perma<PermaShieldPowerup>(u"Shield"), 2);
  ship->mInventory.AddItem(Perma<PermaSpeedPowerup>(u"Speed"), 1);
  EXPECT_EQ(ship->mGunStrength, 4);
  // The count runs over all permanent powerups together: 2 shields and 1 speed make 3.
  EXPECT_EQ(AvatarOf(ship)->mPowerupCount, 3);
  EXPECT_TRUE(Fatals().empty()) << "no stop for a permanent powerup of another kind";
}

TEST_F(PowerupLevelTest, AFlagshipsReticleSpeedFollowsTheStack)
{
  SkirmishShip* ship = Player(1, false, SkirmishFlagShip::sClass);
  SkirmishFlagShip* flagship = static_cast<SkirmishFlagShip*>(ship);
  flagship->mReticleMovementSpeedMultiplier = 1.0f;
  // Each step takes the old factor out before putting the new one in: 1 × 2 = 2, then 2 / 2 × 3 =
  // 3, then 3 / 3 × 0 = 0. The final zero sets up the fourth pickup, where taking the old factor
  // out would mean dividing by zero.
  SkirmishFirepowerPickup* pickup = Firepower({1, 2, 3}, {2.0f, 3.0f, 0.0f});
  ship->mInventory.AddItem(pickup, 1);
  EXPECT_FLOAT_EQ(flagship->mReticleMovementSpeedMultiplier, 2.0f) << "entry 0 multiplies";
  ship->mInventory.AddItem(pickup, 1);
  EXPECT_FLOAT_EQ(flagship->mReticleMovementSpeedMultiplier, 3.0f) << "divided by entry 0, times entry 1";
  ship->mInventory.AddItem(pickup, 1);
  EXPECT_FLOAT_EQ(flagship->mReticleMovementSpeedMultiplier, 0.0f);
  ship->mInventory.AddItem(pickup, 1);
  // Unlike the weapon level, which keeps its last entry, a reticle table too short for the stack
  // is reported.
  EXPECT_EQ(Fatals().size(), 1u) << "no fourth reticle entry";
  EXPECT_FALSE(std::isnan(flagship->mReticleMovementSpeedMultiplier)) << "a zero factor is never divided by";
  ASSERT_FALSE(Fatals().empty());
  // Position 0 means that the message starts with this text; whatever follows it is left open.
  EXPECT_EQ(Fatals()[0].find(u" <(-.-)> ~~DESIGNER~~ <(-.-)> Your powerup levels aren't balanced"), 0u);
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(PowerupLevelTest, TheRankingKeepsTiesInOrder)
{
  std::vector<SkirmishShip*> ships;
  // Sorted from most to fewest this gives 3, 2, 1, 1. The two equal players stay in the order they
  // were appended, ships[0] before ships[2].
  const int32 counts[] = {1, 3, 1, 2};
  ZUArray<ZOAvatar*> avatars;
  for (int32 count : counts)
  {
    SkirmishShip* ship = Player(1);
    AvatarOf(ship)->mPowerupCount = count;
    ships.push_back(ship);
    avatars.Append(ship->mAvatar);
  }
  ZFSortAvatarsForPowerupSave(avatars, false);
  ASSERT_EQ(avatars.GetLength(), 4);
  EXPECT_EQ(avatars[0], ships[1]->mAvatar);
  EXPECT_EQ(avatars[1], ships[3]->mAvatar);
  EXPECT_EQ(avatars[2], ships[0]->mAvatar);
  EXPECT_EQ(avatars[3], ships[2]->mAvatar);
  // Half of four makes the last two places the lowest. ships[2] stands at the end and is in;
  // ships[3] stands second and is out. A share of 0 takes in nobody, and 7 takes in even the
  // leader.
  EXPECT_TRUE(ZFRanksAmongLowest(avatars, ships[2]->mAvatar, 0.5f));
  EXPECT_FALSE(ZFRanksAmongLowest(avatars, ships[3]->mAvatar, 0.5f));
  EXPECT_FALSE(ZFRanksAmongLowest(avatars, ships[2]->mAvatar, 0.0f));
  EXPECT_TRUE(ZFRanksAmongLowest(avatars, ships[1]->mAvatar, 7.0f)) << "a share above one spares nobody";
}

TEST_F(PowerupLevelTest, TheTwoLowestOfFourSaveAndThrowNothing)
{
  mSkirmish->mPercentToSavePowerups = 0.5f;
  ZEEntity* fighter = ShipTemplate();
  PermaShieldPowerup* shield = Perma<PermaShieldPowerup>(u"Shield");
  Ladder({fighter}, {shield, shield, shield, shield});
  std::vector<SkirmishShip*> ships;
  // All four players must exist before the first one dies, because the ranking compares a ship
  // with the others.
  for (int32 count : {3, 1, 4, 2})
  {
    SkirmishShip* ship = Player(1);
    ship->mTemplate = fighter;
    // Two to throw less one lost leaves a single drop for a player who is not among the lowest.
    ship->mNumberOfPowerupsToSpewOnDeath = 2;
    ship->mNumberOfPickupsLost = 1;
    ship->mInventory.AddItem(shield, count);
    ships.push_back(ship);
  }
  for (SkirmishShip* ship : ships)
  {
    const int32 count = AvatarOf(ship)->mPowerupCount;
    // Depots of earlier deaths stay in the world, so only the growth belongs to this ship.
    const size_t before = Depots().size();
    ship->SavePowerupsOnDeath();
    // Half of the four players are the lowest, here those with 1 and 2 powerups. The ones with 3
    // and 4 save 2 and 3 after their drop.
    const bool lowest = count <= 2;
    SCOPED_TRACE(count);
    EXPECT_EQ(LogicOf(ship)->mTemporaryInventorySlots.GetLength(), lowest ? 0 : 1);
    EXPECT_EQ(Depots().size() - before, lowest ? 0u : 1u) << "spew count less the pickups lost";
    if (!lowest)
    {
      EXPECT_EQ(LogicOf(ship)->mTemporaryInventorySlots[0].mCount, count - 1) << "the drop took one";
    }
  }
}

TEST_F(PowerupLevelTest, TheLevelDropFollowsTheLadder)
{
  ZEEntity* fighter = ShipTemplate();
  ZEEntity* other = ShipTemplate();
  PermaShieldPowerup* a = Perma<PermaShieldPowerup>(u"A");
  PermaShieldPowerup* b = Perma<PermaShieldPowerup>(u"B");
  PermaShieldPowerup* c = Perma<PermaShieldPowerup>(u"C");
  Ladder({fighter}, {a, b});
  Ladder({other}, {c});
  Ladder({fighter, fighter}, {c, c});

  struct Case
  {
    const char* name;
    int32 level;
    std::vector<ZOInventoryObject*> dropped;
    int32 savedLeft;
  };
  // At level 2 the first ladder gives b, the ladder of the other ship gives nothing, and the third
  // names the fighter twice and gives c twice. The two dropped c come out of the saved stack: 3 -
  // 2 = 1. Level 5 would be index 4, which no ladder has.
  const Case cases[] = {
      // Level 0: the last ladder naming the ship, its first object; the saved slots stay.
      {"level zero", 0, {c}, 3},
      // Level 2 (index 1): every occurrence of the ship in every ladder.
      {"level two", 2, {b, c, c}, 1},
      {"beyond every ladder", 5, {}, 3},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.name);
    SkirmishShip* ship = Player(1);
    ship->mTemplate = fighter;
    AvatarOf(ship)->mPowerupCount = k.level;
    ZUArray<ZCInventorySlot>& saved = LogicOf(ship)->mTemporaryInventorySlots;
    saved.Append(ZCInventorySlot(c, 3));
    // The depots of earlier rows are still there, so the new ones are found by comparing with this
    // snapshot.
    const std::vector<ZEInventoryObjectDepot*> before = Depots();
    ship->DropLevelPowerup();
    std::vector<ZOInventoryObject*> dropped;
    for (ZEInventoryObjectDepot* depot : Depots())
      if (std::find(before.begin(), before.end(), depot) == before.end())
        dropped.push_back(depot->mDispensedObject);
    EXPECT_EQ(dropped, k.dropped);
    // A slot may be gone once its stack is used up, which reads as 0 left.
    const int32 left = saved.IsEmpty() ? 0 : saved[0].mCount;
    EXPECT_EQ(left, k.savedLeft);
  }
}

TEST_F(PowerupLevelTest, APodDropsByItsParentAndNothingWithoutALadder)
{
  ZEEntity* fighter = ShipTemplate();
  PermaShieldPowerup* a = Perma<PermaShieldPowerup>(u"A");
  PermaShieldPowerup* b = Perma<PermaShieldPowerup>(u"B");
  Ladder({fighter}, {a, b});
  SkirmishShip* pod = Player(1, false, EscapePod::sClass);
  // The ladder names the fighter and not the pod, so the lookup has to go through the parent
  // template. Level 2 is index 1, hence b.
  static_cast<EscapePod*>(pod)->mParentShipTemplate = fighter;
  AvatarOf(pod)->mPowerupCount = 2;
  pod->DropLevelPowerup();
  ASSERT_EQ(Depots().size(), 1u);
  EXPECT_EQ(Depots()[0]->mDispensedObject, b);

  // An empty ladder at level 0, and a null common pickup, throw nothing.
  SkirmishShip* bare = Player(1);
  ZEEntity* empty = ShipTemplate();
  Ladder({empty}, {});
  bare->mTemplate = empty;
  bare->DropLevelPowerup();
  mSkirmish->mCommonPickupTemplate = nullptr;
  bare->mTemplate = fighter;
  bare->DropLevelPowerup();
  // Still the pod's single depot, so neither of the two calls on the bare ship added one.
  EXPECT_EQ(Depots().size(), 1u);
}
}  // namespace
