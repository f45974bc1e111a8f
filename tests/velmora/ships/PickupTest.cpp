// What a ship does as items enter and leave its inventory, by the item's class: the EMP stuns on
// both, a flag and Umbrite take their active slots and show on the ship, a held special powerup
// is announced to its human pilot; the level counts every permanent stack.
#include <gtest/gtest.h>

#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "tests/velmora/pilots/PilotFixture.h"
#include "tests/velmora/ships/PickupWorldFixture.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/GambitPowerups.h"
#include "velmora/rules/Pickups.h"
#include "velmora/rules/PowerupEffects.h"
#include "velmora/ships/SkirmishCaptureTheFlag.h"

namespace
{
// The tests change a ship's inventory and then read the effects from the ship, its donk, its
// avatar or its pilot's log. Most go through AddItem and RemoveItems, which must set off those
// effects without further help from the test. The formation test enters through
// ShareItemWithFormation instead, and the client test writes the replicated member and calls its
// handler by hand. Items are made as templates and removed by name, so the name given to a
// template must match the one used in RemoveItems.
class ShipPickupTest : public ZTPickupWorldTest
{
protected:
  SkirmishShip* PilotedShip(bool inHuman = false) { return Player(1, inHuman); }

  SkirmishFlagInventory* FlagTemplate()
  {
    SkirmishFlagInventory* flag = ItemTemplate<SkirmishFlagInventory>(u"Flag");
    // A mesh of its own gives the tests a pointer to look for on the ship's donk, so showing some
    // other mesh would fail.
    flag->mMeshForDepot = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), mSkirmish);
    return flag;
  }
};

TEST_F(ShipPickupTest, AddedAndRemovedByClass)
{
  struct Case
  {
    const char* name;
    bool added;
  };
  for (const Case& c : {Case{"added", true}, Case{"removed", false}})
  {
    SCOPED_TRACE(c.name);
    // The EMP stuns and stops the guns either way: its own end clears the stun later.
    SkirmishShip* ship = PilotedShip();
    EMPDebuff* emp = ItemTemplate<EMPDebuff>(u"EMP");
    emp->mTimer = 5.0f;
    // Both fields start opposite to what is expected below, so the checks can't pass on leftover
    // values.
    ship->mIsShooting = 1;
    ship->mIsEMPd = 0;
    if (c.added)
    {
      ship->mInventory.AddItem(emp, 1);
    }
    else
    {
      // The slot is appended directly, past AddItem, so that no stun comes from adding. The stun
      // seen below can then come only from the removal.
      ship->mInventory.mItems.Append(ZCInventorySlot(emp, 1));
      ship->mInventory.RemoveItems(ZUString(u"EMP"), 1);
    }
    EXPECT_EQ(ship->mIsEMPd, 1);
    EXPECT_EQ(ship->mIsShooting, 0);

    // A flag takes slot 5 and shows its depot mesh; leaving, it hides and clears the owner.
    SkirmishFlagInventory* flag = FlagTemplate();
    // Both cases add the flag. The removed case needs it shown first, since the donk starts out
    // invisible with no mesh set by the fixture.
    ship->mInventory.AddItem(flag, 1);
    if (!c.added)
      ship->mInventory.RemoveItems(ZUString(u"Flag"), 1);
    ZORigidMeshDonk* donk = static_cast<ZORigidMeshDonk*>(ship->mUmbriteDonk);
    if (c.added)
    {
      // Without this stop, a null owner template and an empty slot 5 would compare equal on the
      // next line and pass.
      ASSERT_NE(ship->mOwnedFlagTemplate, nullptr);
      EXPECT_EQ(ship->mInventory.GetActiveItem(5), ship->mOwnedFlagTemplate);
      EXPECT_EQ(donk->mInvisible, 0);
      EXPECT_EQ(static_cast<ZOObject*>(donk->mRigidMesh), flag->mMeshForDepot);
    }
    else
    {
      EXPECT_EQ(ship->mOwnedFlagTemplate, nullptr);
      EXPECT_EQ(donk->mInvisible, 1);
      EXPECT_EQ(donk->mRigidMesh, nullptr);
    }
  }
}

TEST_F(ShipPickupTest, ASpecialPowerupIsAnnouncedToItsHumanPilot)
{
  SkirmishShip* ship = PilotedShip(true);
  // The announcements are recorded by the test pilot behind the brain's interface, which the
  // fixture makes only for human players.
  ZTTestPilotBrain* pilot = static_cast<ZTTestPilotBrain*>(ship->mAvatar->mBrain->GetInterfaceOwner());
  SkirmishGambitPowerup* gambit = ItemTemplate<SkirmishGambitPowerup>(u"Gambit");
  ship->mInventory.AddItem(gambit, 1);
  ZOInventoryObject* held = ship->mInventory.GetActiveItem(3);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->mName, ZUString(u"Gambit"));
  ship->mInventory.RemoveItems(ZUString(u"Gambit"), 1);
  const ZTPilotLog& log = pilot->Log();
  // One entry comes from the add and one from the removal; the second is null, which tells the
  // pilot that nothing is held any more.
  ASSERT_EQ(log.mPowerups.size(), 2u);
  EXPECT_EQ(log.mPowerups[0], static_cast<ZOObject*>(gambit)) << "the template, not the held copy";
  EXPECT_EQ(log.mPowerups[1], nullptr);
}

TEST_F(ShipPickupTest, ThreeStacksMakeLevelSixAndShowSeven)
{
  SkirmishShip* ship = PilotedShip();
  const char16_t* names[] = {u"A", u"B", u"C"};
  const int32 counts[] = {2, 1, 3};
  for (int32 i = 0; i < 3; ++i)
  {
    PermaShieldPowerup* item = ItemTemplate<PermaShieldPowerup>(names[i]);
    item->mIsStackable = 1;
    // Eight is above the largest count used, 3, so no stack is cut short and the sum stays 2 + 1 +
    // 3 = 6.
    item->mMaxStackSize = 8;
    ship->mInventory.AddItem(item, counts[i]);
  }
  EXPECT_EQ(static_cast<SkirmishAvatar*>(ship->mAvatar)->mPowerupCount, 6);
}

TEST_F(ShipPickupTest, AFormationSharesAPickupWithEveryOtherMember)
{
  SkirmishShip* leader = PilotedShip();
  SkirmishShip* first = PilotedShip();
  SkirmishShip* second = PilotedShip();
  SkirmishFormation* formation =
      ZFCreateObjectOfClass<SkirmishFormation>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  formation->mLeader = leader;
  formation->mWingmen.Append(first);
  // A gap in the wingmen list: sharing has to step over the null and still reach the member after
  // it.
  formation->mWingmen.Append(nullptr);
  formation->mWingmen.Append(second);
  ZOInventoryObject* candy = ItemTemplate<ZOInventoryObject>(u"Share");
  for (SkirmishShip* ship : {leader, first, second})
    ship->mOurCurrentFormation = formation;

  // A wingman shares first: the leader and second get one each, and first gets none.
  first->ShareItemWithFormation(candy);
  EXPECT_EQ(Held(leader, u"Share"), 1);
  EXPECT_EQ(Held(first, u"Share"), 0) << "the sharer keeps only what it took itself";
  EXPECT_EQ(Held(second, u"Share"), 1);

  // Now the leader shares: first goes from 0 to 1 and second from 1 to 2, while the leader keeps
  // the 1 it was given before.
  leader->ShareItemWithFormation(candy);
  EXPECT_EQ(Held(leader, u"Share"), 1) << "a leader does not give to itself";
  EXPECT_EQ(Held(first, u"Share"), 1);
  EXPECT_EQ(Held(second, u"Share"), 2);
}

using ShipPickupPilotTest = ZTPilotTest;

TEST_F(ShipPickupPilotTest, ThreeStacksShowLevelSevenToThePilot)
{
  // The ship comes from the pilot fixture rather than from Player, so the inventory is tied to its
  // ship here, before the first item goes in.
  mShip->mInventory.SetOwner(mShip);
  const char16_t* names[] = {u"A", u"B", u"C"};
  const int32 counts[] = {2, 1, 3};
  for (int32 i = 0; i < 3; ++i)
  {
    PermaShieldPowerup* item = ItemTemplate<PermaShieldPowerup>(names[i]);
    item->mIsStackable = 1;
    item->mMaxStackSize = 8;
    mShip->mInventory.AddItem(item, counts[i]);
  }
  EXPECT_EQ(mAvatar->mPowerupCount, 6);
  // The pilot sees one more than the count: 6 stacked items show as level 7, and after the three
  // of C leave, 3 show as level 4.
  EXPECT_EQ(mBrain->mDisplayedLevel, 7);
  mShip->mInventory.RemoveItems(ZUString(u"C"), 3);
  EXPECT_EQ(mAvatar->mPowerupCount, 3);
  EXPECT_EQ(mBrain->mDisplayedLevel, 4);
}

TEST_F(ShipPickupTest, AClientShowsOnlyACarriedFlag)
{
  SkirmishShip* ship = PilotedShip();
  SkirmishFlagInventory* flag = FlagTemplate();
  // A client shows what arrives: a flag, or nothing for anything else (counted as bad).
  SetRole(ENPT_Client);
  // The flag never enters the inventory. Setting the member and calling the handler stands for the
  // value arriving over the network.
  ship->mOwnedFlagTemplate = flag;
  ship->OnMemberVarReplicated(ZUID(u"mOwnedFlagTemplate", 1));
  ZORigidMeshDonk* donk = static_cast<ZORigidMeshDonk*>(ship->mUmbriteDonk);
  EXPECT_EQ(donk->mInvisible, 0);
  EXPECT_EQ(static_cast<ZOObject*>(donk->mRigidMesh), flag->mMeshForDepot);

  // Same name and same mesh as the real flag, so only its class can make the ship hide it.
  ZOInventoryObject* notAFlag = ItemTemplate<ZOInventoryObject>(u"Flag");
  notAFlag->mMeshForDepot = flag->mMeshForDepot;
  ship->mOwnedFlagTemplate = notAFlag;
  ship->OnMemberVarReplicated(ZUID(u"mOwnedFlagTemplate", 1));
  EXPECT_EQ(donk->mInvisible, 1);
  EXPECT_EQ(donk->mRigidMesh, nullptr);
  // Puts the role back before the fixture is torn down.
  SetRole(ENPT_SinglePlayer);
}
}  // namespace
