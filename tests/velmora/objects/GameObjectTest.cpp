// The level objects of the modes: the co-op hub ending its game, the blackhole's pull and damage
// on loose objects, and the Umbrite depot's theft, delivery and scoring shots.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/world/Teams.h"
#include "foundation/io/IniCache.h"
#include "tests/velmora/pilots/TestPilotBrain.h"
#include "tests/velmora/weapons/GunWorldFixture.h"
#include "velmora/objects/GameObjects.h"
#include "velmora/rules/OtherModes.h"
#include "velmora/rules/SkirmishDeathMatchGameLogic.h"
#include "velmora/weapons/Projectiles.h"

namespace
{
// Compared word for word with both the fatal error and the message box, so a change to the
// program's text has to be made here too.
const char16_t* const kHubText = u"SkirmishSinglePlayerHub being used in a game without SkirmishCoopDefenseGameLogic";

// Gives each test a world with two teams, a started game and one Umbrite template. The tests call
// HandleImpact(), Tick() or Destroy() directly, so an object reacts only when a test makes it, and
// contacts are put in by hand.
class GameObjectTest : public ZTGunWorldTest
{
protected:
  void SetUp() override
  {
    ZTGunWorldTest::SetUp();
    // A fatal failure in the base SetUp() only returns from that function. Without this check the
    // team setup below would run on a world that was never finished.
    if (HasFatalFailure())
      return;
    ZTRegisterTestPilot();
    mSkirmish->mTeamClass = ZOTeam::sClass;
    mSkirmish->mDefaultTeamCount = 2;
    // Emptied first so that CreateTeams() leaves exactly the two teams counted below; the helpers
    // find the team of faction n at index n - 1.
    mSkirmish->mTeams.Reset();
    ASSERT_EQ(mSkirmish->CreateTeams(), 2);
    mSkirmish->mGameStage = 1;
    mUmbrite = ItemTemplate<SkirmishUmbrite>(u"Umbrite");
  }

  void TearDown() override
  {
    // The ini cache is global, so a value set by one test would otherwise still be there for the
    // next.
    gIniCache.SetString(u"Config", u"GameLogic", u"StealableNubbins", u"");
    ZTGunWorldTest::TearDown();
  }

  // inFaction must be 1 or 2. Faction 0 (neutral) has no team and would index the array at -1.
  float TeamScore(int32 inFaction) { return mSkirmish->mTeams[inFaction - 1]->mScore; }

  // A depot of inFaction holding inCount, open to thieves or not, handing out mUmbrite.
  SkirmishUmbriteDepot* MakeDepot(int32 inFaction, int32 inCount, bool inStealable)
  {
    SkirmishUmbriteDepot* depot = static_cast<SkirmishUmbriteDepot*>(mUniverse->SpawnEntity(
        SkirmishUmbriteDepot::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
    depot->mFaction = inFaction;
    depot->mCount = inCount;
    // Set directly, past the configuration. PostLoad() overwrites it from the ini value, so a test
    // that calls PostLoad() does not keep inStealable.
    depot->mCanBeStolenFrom = inStealable ? 1 : 0;
    depot->mTemplateUsedToSpawn = mUmbrite;
    return depot;
  }

  // A ship of team inFaction flown by a recording pilot.
  SkirmishShip* MakeTeamShip(int32 inFaction, ZTTestPilotBrain** outPilot = nullptr)
  {
    SkirmishShip* ship = MakeShip();
    ZOAvatar* avatar = MakeAvatar(true);
    // Indexes the teams by inFaction - 1, so a ship of no side cannot be made here; a test that
    // needs one joins a real team first and changes the faction afterwards.
    mSkirmish->mTeams[inFaction - 1]->AddMember(avatar);
    avatar->mMainEntity = ship;
    ship->mAvatar = avatar;
    ship->mFaction = inFaction;
    // Adding an item has effects on the ship itself, such as setting mHasUmbrite, so the inventory
    // must know its owner before the first AddItem().
    ship->mInventory.SetOwner(ship);
    ZTTestPilotBrain* pilot = ZTMakeTestPilot(avatar, mSpawnSector->GetAbsoluteContainer());
    if (outPilot)
      *outPilot = pilot;
    return ship;
  }

  // inShip carries one mUmbrite in its Umbrite slot (4).
  void Carry(SkirmishShip* inShip)
  {
    // ASSERT_* returns from this helper alone, which is also why it returns void; the calling test
    // carries on after a failure here.
    ASSERT_NE(inShip->mInventory.AddItem(mUmbrite, 1), nullptr);
    // Takes the item just added to be the last in the list, and puts it in slot 4, the slot the
    // depot takes a delivery from.
    ASSERT_EQ(inShip->mInventory.SetActiveItemIndex(inShip->mInventory.mItems.GetLength() - 1, 4), 1);
    inShip->mHasUmbrite = 1;
  }

  // A loose, moving, damageable entity with 100 health at inLocation.
  ZEEntity* MakeLoose(const ZCVector3& inLocation)
  {
    ZEEntity* entity = mUniverse->SpawnEntity(ZEEntity::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr);
    entity->mEverMoves = 1;
    entity->mIsDamageable = 1;
    entity->mHealth = 100.0f;
    return entity;
  }

  SkirmishBlackhole* MakeBlackhole()
  {
    // Sets up two rings: anything within 2 units is destroyed, and from there out to 20 units a
    // neighbour can lose 10 health at a time. Tests that need only one of the effects set the
    // others to 0.
    SkirmishBlackhole* hole = static_cast<SkirmishBlackhole*>(mUniverse->SpawnEntity(
        SkirmishBlackhole::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
    hole->mPullForce = 100.0f;
    hole->mFatalDistance = 2.0f;
    hole->mDamageDistance = 20.0f;
    hole->mDamageToDeal = 10.0f;
    return hole;
  }

  SkirmishUmbrite* mUmbrite = nullptr;
};

// ---- The co-op hub ----

TEST_F(GameObjectTest, TheHubEndsACoopGameWithoutWinnerAndStopsAnyOtherGame)
{
  // In mExpectReason, -1 means the hub must leave the end reason as it was preset; 4 is the reason
  // it gives when it ends the co-op game.
  struct Case
  {
    const char* mName;
    bool mCoop;
    int32 mRole;
    int32 mExpectReason;
    bool mExpectStop;
  };
  const Case cases[] = {
      {"co-op defence", true, ENPT_SinglePlayer, 4, false},
      {"co-op defence hosted", true, ENPT_Host, 4, false},
      {"a deathmatch", false, ENPT_SinglePlayer, -1, true},
      {"a client's copy", true, ENPT_Client, -1, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // Both lists keep growing until cleared, so an earlier row's stop would be counted against
    // this one.
    Fatals().clear();
    Boxes().clear();
    SetRole(ENPT_SinglePlayer);
    ZOGameLogic* logic = c.mCoop ? MakeGameLogic(SkirmishCoopDefenseGameLogic::sClass)
                                 : MakeGameLogic(SkirmishDeathMatchGameLogic::sClass);
    ASSERT_NE(logic, nullptr);
    logic->mGameStage = 1;
    logic->mGameEndReason = -1;
    // Preset to -1 so that the 0 expected below can only have been written by the hub; a preset of
    // 0 would pass even if it wrote nothing.
    logic->mWinnerFaction = -1;
    ZEEntity* hub = MakeDamageable(SkirmishSinglePlayerHub::sClass, 2);
    // The logic and the hub are made in the single player role, and the role under test covers
    // only Destroy(). It is put back before the checks so that a failed ASSERT cannot leave it
    // changed.
    SetRole(c.mRole);
    hub->Destroy();
    SetRole(ENPT_SinglePlayer);
    EXPECT_TRUE(hub->IsAnyFlags(EOF_IsDestroyed));
    EXPECT_EQ(logic->mGameEndReason, c.mExpectReason);
    if (c.mExpectReason == 4)
    {
      EXPECT_EQ(logic->mWinnerFaction, 0);
      // GetCString() may give null for an empty name, and building a std::u16string from a null
      // pointer is undefined.
      EXPECT_EQ(std::u16string(logic->mWinnerName.GetCString() ? logic->mWinnerName.GetCString() : u""), u"");
    }
    ASSERT_EQ(Fatals().size(), c.mExpectStop ? 1u : 0u);
    if (c.mExpectStop)
    {
      EXPECT_EQ(Fatals()[0], kHubText);
      ASSERT_EQ(Boxes().size(), 1u);
      EXPECT_EQ(Boxes()[0], kHubText);
    }
  }
}

// ---- The blackhole ----

TEST_F(GameObjectTest, TheBlackholePullsLooseObjectsFlatAndCappedButNeverShips)
{
  struct Case
  {
    const char* mName;
    ZCVector3 mLocation;
    ZCVector3 mVelocity;
    // A maximum of 0 means no cap, as the first row reaches 5 units a second with it. In the
    // capped row the pull turns (1, 3) into (-4, 3), a speed of 5; scaling by 2.5 / 5 gives (-2,
    // 1.5).
    float mMaxSpeed;
    bool mCannotBeBlocked;
    ZCVector3 mExpect;
  };
  // 100 / 10^2 x 10 units x 0.5 s: 5 units a second towards the hole.
  const Case cases[] = {
      {"pulled towards the hole", ZCVector3(10.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f), 0.0f, false,
       ZCVector3(-5.0f, 0.0f, 0.0f)},
      {"its climb is flattened", ZCVector3(0.0f, 10.0f, 0.0f), ZCVector3(0.0f, 0.0f, 7.0f), 0.0f, false,
       ZCVector3(0.0f, -5.0f, 0.0f)},
      {"capped, keeping its direction", ZCVector3(10.0f, 0.0f, 0.0f), ZCVector3(1.0f, 3.0f, 0.0f), 2.5f, false,
       ZCVector3(-2.0f, 1.5f, 0.0f)},
      {"under the cap, untouched by it", ZCVector3(10.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f), 50.0f, false,
       ZCVector3(-5.0f, 0.0f, 0.0f)},
      {"unblockable, left alone", ZCVector3(10.0f, 0.0f, 0.0f), ZCVector3(1.0f, 0.0f, 3.0f), 0.0f, true,
       ZCVector3(1.0f, 0.0f, 3.0f)},
      {"at the centre, pulled nowhere", ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(1.0f, 2.0f, 3.0f), 0.0f, false,
       ZCVector3(1.0f, 2.0f, 0.0f)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishBlackhole* hole = MakeBlackhole();
    // Turns off destruction and damage so that the pull acts alone. With the usual fatal distance
    // of 2, the row at the centre would be destroyed.
    hole->mFatalDistance = 0.0f;
    hole->mDamageDistance = 0.0f;
    hole->mMaxSpeedOfAttractedObjects = c.mMaxSpeed;
    ZEEntity* loose = MakeLoose(c.mLocation);
    loose->mCanNotBeMovementBlocked = c.mCannotBeBlocked ? 1 : 0;
    loose->mVelocity = c.mVelocity;
    hole->mCollidingEntities.Append(loose);
    hole->Tick();
    EXPECT_NEAR(loose->mVelocity.mX, c.mExpect.mX, 1e-4f);
    EXPECT_NEAR(loose->mVelocity.mY, c.mExpect.mY, 1e-4f);
    EXPECT_NEAR(loose->mVelocity.mZ, c.mExpect.mZ, 1e-4f);
    hole->Destroy();
    loose->Destroy();
  }

  // This hole keeps its usual distances, so a ship 1 unit away is inside the pull, the damage ring
  // and the fatal ring at once. The checks are exact because nothing may touch it.
  SkirmishBlackhole* hole = MakeBlackhole();
  SkirmishShip* ship = MakeShip(nullptr, ZCVector3(1.0f, 0.0f, 0.0f));
  ship->mVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  hole->mCollidingEntities.Append(ship);
  hole->Tick();
  EXPECT_EQ(ship->mVelocity.mX, 0.0f);
  EXPECT_EQ(ship->mHealth, 100.0f);
  EXPECT_FALSE(ship->IsAnyFlags(EOF_IsDestroyed));
}

TEST_F(GameObjectTest, TheBlackholeDestroysWhatComesCloseAndHurtsOneNeighbourASecond)
{
  SkirmishBlackhole* hole = MakeBlackhole();
  // Without a pull the velocities stay at 0, and distance alone decides what happens: 0 is fatal,
  // 10 is in the damage ring and 30 is out of reach.
  hole->mPullForce = 0.0f;
  ZEEntity* centre = MakeLoose(ZCVector3(0.0f, 0.0f, 0.0f));
  // The first and second entities are equally far away, so only their order in the contact list
  // tells them apart; the one appended first takes the damage.
  ZEEntity* first = MakeLoose(ZCVector3(10.0f, 0.0f, 0.0f));
  ZEEntity* second = MakeLoose(ZCVector3(-10.0f, 0.0f, 0.0f));
  ZEEntity* far = MakeLoose(ZCVector3(30.0f, 0.0f, 0.0f));
  for (ZEEntity* entity : {centre, first, second, far})
    hole->mCollidingEntities.Append(entity);

  // 0.5 s a tick: the timer passes one second on the third tick, and again on the sixth.
  std::string hurt;
  for (int32 tick = 1; tick <= 6; ++tick)
  {
    const float before[] = {first->mHealth, second->mHealth};
    // After two ticks the timer stands at exactly 1.0 s, which is not yet past one second; the
    // third brings it to 1.5 s and the damage falls. It then starts again from 0, which gives the
    // sixth tick.
    hole->Tick();
    if (first->mHealth < before[0])
      hurt += "1@" + std::to_string(tick) + " ";
    if (second->mHealth < before[1])
      hurt += "2@" + std::to_string(tick) + " ";
    // Destruction does not wait for the one-second timer, so the centre entity is gone on the
    // first tick.
    if (tick == 1)
    {
      EXPECT_TRUE(centre->IsAnyFlags(EOF_IsDestroyed));
    }
  }
  // Pins down both the victim and the ticks: two hits of 10 take the first entity from 100 to 80,
  // and the second is never reached.
  EXPECT_EQ(hurt, "1@3 1@6 ");
  EXPECT_EQ(first->mHealth, 80.0f);
  EXPECT_EQ(second->mHealth, 100.0f);
  EXPECT_EQ(far->mHealth, 100.0f);

  // A client pulls as the host does but leaves the damage to it.
  ZEEntity* close = MakeLoose(ZCVector3(1.0f, 0.0f, 0.0f));
  hole->mCollidingEntities.Append(close);
  // Well past one second, so damage is due on this very tick and only the client role can hold it
  // back.
  hole->mLastDamageTime = 5.0f;
  SetRole(ENPT_Client);
  hole->Tick();
  SetRole(ENPT_SinglePlayer);
  EXPECT_FALSE(close->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_EQ(first->mHealth, 80.0f);
}

// ---- The Umbrite depot ----

TEST_F(GameObjectTest, AShipCarriesOneUmbriteAtATimeInItsUmbriteSlot)
{
  SkirmishShip* ship = MakeTeamShip(2);
  ASSERT_NE(ship->mInventory.AddItem(mUmbrite, 1), nullptr);
  // No SetActiveItemIndex() call is made here: adding the item sets the flag and fills slot 4 by
  // itself.
  EXPECT_EQ(ship->mHasUmbrite, 1);
  ASSERT_NE(ship->mInventory.GetActiveItem(4), nullptr);
  EXPECT_EQ(ship->mInventory.GetActiveItem(4)->mName, ZUString(u"Umbrite"));

  // A second one is refused while the slot is taken; no holder at all takes none.
  EXPECT_EQ(ship->mInventory.AddItem(mUmbrite, 1), nullptr);
  EXPECT_EQ(Held(ship, u"Umbrite"), 1);
  EXPECT_FALSE(mUmbrite->CanBeAddedTo(nullptr));
  EXPECT_FALSE(mUmbrite->CanBeAddedTo(MakeLoose(ZCVector3(0.0f, 0.0f, 0.0f))));
}

TEST_F(GameObjectTest, TheDepotIsOpenToThievesOnlyWhenTheConfigurationSaysSo)
{
  struct Case
  {
    const char16_t* mValue;
    int32 mExpect;
  };
  const Case cases[] = {{u"", 0}, {u"0", 0}, {u"1", 1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(ZTNarrow(c.mValue));
    gIniCache.SetString(u"Config", u"GameLogic", u"StealableNubbins", c.mValue);
    // Starts with the opposite of the expected setting, so PostLoad() has to write the flag in
    // both directions: with "1" the depot starts closed and must end open.
    SkirmishUmbriteDepot* depot = MakeDepot(1, 2, !c.mExpect);
    depot->PostLoad();
    EXPECT_EQ(depot->mCanBeStolenFrom, c.mExpect);
    SkirmishShip* thief = MakeTeamShip(2);
    depot->HandleImpact(thief, nullptr);
    EXPECT_EQ(Held(thief, u"Umbrite"), c.mExpect);
    EXPECT_EQ(depot->mCount, 2 - c.mExpect);
  }
}

TEST_F(GameObjectTest, ThievesEmptyTheDepotOneEachAtTheOwnersCost)
{
  SkirmishUmbriteDepot* depot = MakeDepot(1, 2, true);
  // Three thieves for two items: the third finds the depot empty, so neither the count nor the
  // owner's score may go below what the first two took.
  SkirmishShip* thieves[] = {MakeTeamShip(2), MakeTeamShip(2), MakeTeamShip(2)};
  for (SkirmishShip* thief : thieves)
    depot->HandleImpact(thief, nullptr);
  EXPECT_EQ(depot->mCount, 0);
  EXPECT_EQ(TeamScore(1), -2.0f);
  EXPECT_EQ(TeamScore(2), 0.0f);
  EXPECT_EQ(Held(thieves[0], u"Umbrite"), 1);
  EXPECT_EQ(Held(thieves[1], u"Umbrite"), 1);
  EXPECT_EQ(Held(thieves[2], u"Umbrite"), 0);

  // A thief who carries one already, and the depot's own side, take nothing.
  depot->mCount = 1;
  SkirmishShip* carrier = MakeTeamShip(2);
  // Only the flag is set, with no item in the hold, so the Held() check of 0 below shows that the
  // depot gave nothing.
  carrier->mHasUmbrite = 1;
  depot->HandleImpact(carrier, nullptr);
  depot->HandleImpact(MakeTeamShip(1), nullptr);
  EXPECT_EQ(depot->mCount, 1);
  EXPECT_EQ(Held(carrier, u"Umbrite"), 0);
  EXPECT_EQ(TeamScore(1), -2.0f);

  // A client's copy leaves it to the host.
  SkirmishShip* late = MakeTeamShip(2);
  SetRole(ENPT_Client);
  depot->HandleImpact(late, nullptr);
  SetRole(ENPT_SinglePlayer);
  EXPECT_EQ(depot->mCount, 1);
  EXPECT_EQ(Held(late, u"Umbrite"), 0);
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(GameObjectTest, AThiefWhoseShipRefusesTheItemGetsNothingAndCostsNothing)
{
  SkirmishUmbriteDepot* depot = MakeDepot(1, 2, true);
  SkirmishShip* thief = MakeTeamShip(2);
  // A full hold: one slot, already taken.
  thief->mInventory.mInventorySize = 1;
  ASSERT_NE(thief->mInventory.AddItem(ItemTemplate<ZOInventoryObject>(u"Gun"), 1), nullptr);
  // The count and the owner's score may change only once the thief's inventory has accepted the
  // item; here AddItem() is refused and both must stay.
  depot->HandleImpact(thief, nullptr);
  EXPECT_EQ(Held(thief, u"Umbrite"), 0);
  EXPECT_EQ(depot->mCount, 2);
  EXPECT_EQ(TeamScore(1), 0.0f);
  EXPECT_TRUE(Fatals().empty());

  // A depot without an item to hand out is no different.
  depot->mTemplateUsedToSpawn = nullptr;
  thief->mInventory.mInventorySize = 0;
  depot->HandleImpact(thief, nullptr);
  EXPECT_EQ(depot->mCount, 2);
  EXPECT_EQ(TeamScore(1), 0.0f);
}

TEST_F(GameObjectTest, ACarrierDeliversItsUmbriteForAPointAndItsPilotHearsOfIt)
{
  SkirmishUmbriteDepot* depot = MakeDepot(1, 0, false);
  // Cleared so that the later check proves the depot takes its template from the delivered item.
  // The depot is also closed to thieves, which must not stop its own side from delivering.
  depot->mTemplateUsedToSpawn = nullptr;
  ZTTestPilotBrain* pilot = nullptr;
  SkirmishShip* carrier = MakeTeamShip(1, &pilot);
  Carry(carrier);
  depot->HandleImpact(carrier, nullptr);
  EXPECT_EQ(Held(carrier, u"Umbrite"), 0);
  EXPECT_EQ(carrier->mInventory.GetActiveItem(4), nullptr);
  EXPECT_EQ(depot->mCount, 1);
  EXPECT_EQ(depot->mTemplateUsedToSpawn, mUmbrite);
  EXPECT_EQ(TeamScore(1), 1.0f);
  ASSERT_EQ(pilot->Log().mDropDepots.size(), 1u);
  EXPECT_EQ(pilot->Log().mDropDepots[0], depot);

  // Flagged as a carrier but holding nothing in the Umbrite slot: nothing happens, nothing stops.
  SkirmishShip* empty = MakeTeamShip(1, &pilot);
  empty->mHasUmbrite = 1;
  ASSERT_NE(empty->mInventory.AddItem(ItemTemplate<ZOInventoryObject>(u"Gun"), 1), nullptr);
  // Puts the gun in slot 0 and leaves slot 4 empty, so the flag and the slot disagree; the depot
  // must go by the slot and leave the gun alone.
  empty->mInventory.SetActiveItemIndex(0, 0);
  depot->HandleImpact(empty, nullptr);
  EXPECT_EQ(depot->mCount, 1);
  EXPECT_EQ(TeamScore(1), 1.0f);
  EXPECT_EQ(Held(empty, u"Gun"), 1);
  EXPECT_TRUE(pilot->Log().mDropDepots.empty());
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(GameObjectTest, AnUmbriteShotOfTheDepotsSideScoresAndIsSpent)
{
  struct Case
  {
    const char* mName;
    int32 mDepotFaction;
    int32 mShooterFaction;
    bool mExpectScored;
  };
  const Case cases[] = {
      {"its own side's shot", 2, 2, true},
      {"an enemy's shot", 1, 2, false},
      {"no side", 0, 0, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishUmbriteDepot* depot = MakeDepot(c.mDepotFaction, 3, true);
    ZTTestPilotBrain* pilot = nullptr;
    SkirmishShip* shooter = MakeTeamShip(c.mShooterFaction == 0 ? 1 : c.mShooterFaction, &pilot);
    // The row without a side is built on team 1 and then set to 0. Depot and shooter then have
    // equal factions, 0 and 0, yet must not score: a match counts only for a real side.
    shooter->mAvatar->mFaction = c.mShooterFaction;
    UmbriteBullet* shot = static_cast<UmbriteBullet*>(mUniverse->SpawnEntity(
        UmbriteBullet::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), shooter->mAvatar, nullptr));
    ASSERT_NE(shot, nullptr);
    shot->mAvatar = shooter->mAvatar;
    // The teams outlive each row, so the score is compared with its value just before the impact:
    // the first row already leaves team 2 one point up when the second begins.
    const float before = shooter->mAvatar->mTeam->mScore;
    depot->HandleImpact(shot, nullptr);
    EXPECT_EQ(shooter->mAvatar->mTeam->mScore, before + (c.mExpectScored ? 1.0f : 0.0f));
    EXPECT_EQ(shot->IsAnyFlags(EOF_IsDestroyed) != 0, c.mExpectScored);
    EXPECT_EQ(pilot->Log().mDropDepots.size(), c.mExpectScored ? 1u : 0u);
    // A scoring shot earns the point without adding to the stock, unlike a delivery by a carrier,
    // which raises the count by one.
    EXPECT_EQ(depot->mCount, 3);
  }
}
}  // namespace
