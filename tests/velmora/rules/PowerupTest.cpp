// The special powerups' shared rules: one at a time and none for an escape pod (with the
// tutorial's trigger before the yes), the discard after the active time or at the start of the
// owner's death, and the effect giver that restarts a running effect instead of stacking it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/rules/GambitPowerups.h"
#include "velmora/rules/GameTriggers.h"

// An effect that counts how often it was applied and undone.
#define ZTCOUNTINGEFFECT_MEMBERS(X)

// Drives special powerups through a ship's inventory: AddItem accepts or refuses them, Tick
// discards those whose time is over, and an effect giver's Use starts or restarts a timed effect.
// This counting effect takes the place of a real one, with static counters that do not depend on
// which instance is in the inventory. The fixture registers its class before use and clears the
// counters for each test. The time cases rest on a game time of 100 and ticks of half a second.
class ZTCountingEffect : public SkirmishGambitPowerupEffect
{
public:
  void Use(ZEEntity* inUser) override
  {
    (void)inUser;
    // Only counts; the base Use is not called, so whatever it would do to the effect is left out.
    ++sUses;
  }
  void OnExpired(ZEEntity* inOwner) override
  {
    ++sExpiries;
    // Passed on to the base class, so that the expiry runs its usual course besides being counted.
    SkirmishGambitPowerupEffect::OnExpired(inOwner);
  }
  static int sUses;
  static int sExpiries;
  ZREFL_REFLECTED_CLASS(ZTCountingEffect)
};
ZREFL_DEFINE_CLASS(ZTCountingEffect, ZTCOUNTINGEFFECT_MEMBERS)
int ZTCountingEffect::sUses = 0;
int ZTCountingEffect::sExpiries = 0;

namespace
{
class PowerupTest : public ZTShipWorldTest
{
protected:
  void SetUp() override
  {
    ZTShipWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    static ZOClass* sBound = nullptr;
    // The class is registered again only when ZOObject::sClass has changed since the last
    // registration, so tests sharing one set of classes do not register it twice.
    if (sBound != ZOObject::sClass)
    {
      sBound = ZOObject::sClass;
      ZFRegisterCodeClass<ZTCountingEffect>(u"ZTCountingEffect", SkirmishGambitPowerupEffect::sClass);
    }
    // Static counters keep their values from one test to the next.
    ZTCountingEffect::sUses = 0;
    ZTCountingEffect::sExpiries = 0;
  }
};

// A ship that holds one special powerup refuses any other tried here, be it the same item or one
// of another class, and an escape pod refuses even its first.
TEST_F(PowerupTest, OneSpecialPowerupAtATimeAndNoneForAnEscapePod)
{
  SkirmishGambitPowerup* storm = ItemTemplate<SkirmishGambitPowerup>(u"Storm");
  SkirmishGambitPowerupEffectGiver* cloak = ItemTemplate<SkirmishGambitPowerupEffectGiver>(u"Cloak");
  struct Case
  {
    const char* mName;
    bool mPod;
    SkirmishGambitPowerup* mHeld;
    SkirmishGambitPowerup* mOffered;
    bool mExpectAdded;
  };
  const Case cases[] = {
      {"empty ship", false, nullptr, storm, true},
      {"same kind held", false, storm, storm, false},
      {"another class held", false, storm, cloak, false},
      {"escape pod", true, nullptr, storm, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishShip* ship = MakeShip(c.mPod ? EscapePod::sClass : nullptr);
    ASSERT_NE(ship, nullptr);
    if (c.mHeld)
    {
      // Fatal on failure, so that a later refusal can only come from the powerup already held.
      ASSERT_NE(ship->mInventory.AddItem(c.mHeld, 1), nullptr);
    }
    // AddItem answers null when the inventory refuses the item.
    const bool added = ship->mInventory.AddItem(c.mOffered, 1) != nullptr;
    EXPECT_EQ(added, c.mExpectAdded);
  }
}

TEST_F(PowerupTest, ATutorialFiresTheSpecialPickupTriggerOnlyForATakenPowerup)
{
  for (const bool tutorial : {false, true})
  {
    SCOPED_TRACE(tutorial);
    // Set before the pickup, since the trigger is fired while the item is being added.
    mSkirmish->mTutorialMode = tutorial ? 1 : 0;
    SkirmishShip* ship = MakeShip();
    ZOSTPlayerGotSpecialPickup* got =
        ZFCreateObjectOfClass<ZOSTPlayerGotSpecialPickup>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    // The trigger has to be triggerable and in the ship's list; mPrevTriggers then counts how
    // often it fired.
    got->mIsTriggerable = 1;
    ship->mStrudelTriggers.Append(got);
    SkirmishGambitPowerup* storm = ItemTemplate<SkirmishGambitPowerup>(u"Storm");
    ASSERT_NE(ship->mInventory.AddItem(storm, 1), nullptr);
    EXPECT_EQ(ship->mInventory.AddItem(storm, 1), nullptr);
    EXPECT_EQ(got->mPrevTriggers, tutorial ? 1 : 0) << "once for the taken powerup, never for the refused one";
  }
}

// A time used of 0 means never used, so that powerup stays although 100 seconds lie between 0 and
// now. Used at 96, 4 of the 5 seconds have passed and it stays; used at 95, exactly 5 have passed
// and it goes.
TEST_F(PowerupTest, AHeldPowerupGoesAfterItsActiveTimeOrWhenItsOwnerStartsDying)
{
  struct Case
  {
    const char* mName;
    float mTimeUsed;
    bool mDying;
    bool mCanUseWhileDieing;
    bool mExpectDiscarded;
  };
  // Game time 100, active time 5.
  const Case cases[] = {
      {"never used", 0.0f, false, false, false},
      {"used, time not over", 96.0f, false, false, false},
      {"used, time over", 95.0f, false, false, true},
      {"dying", 0.0f, true, false, true},
      {"dying, usable while dying", 0.0f, true, true, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishShip* ship = MakeShip();
    SkirmishGambitPowerup* powerup = ItemTemplate<SkirmishGambitPowerup>(u"Storm");
    powerup->mActiveTime = 5.0f;
    powerup->mCanUseWhileDieing = c.mCanUseWhileDieing;
    SkirmishGambitPowerup* held = static_cast<SkirmishGambitPowerup*>(ship->mInventory.AddItem(powerup, 1));
    ASSERT_NE(held, nullptr);
    // Set on the object that AddItem returned, since that is the one the ship holds and the test
    // ticks.
    held->mTimeUsed = c.mTimeUsed;
    ship->mIsInDeathSequence = c.mDying;
    held->Tick(ship);
    EXPECT_EQ(Held(ship, u"Storm"), c.mExpectDiscarded ? 0 : 1);
  }
}

// Follows one effect through start, partial run, restart and expiry, with the counters showing
// that the restart does not apply it again.
TEST_F(PowerupTest, UseMarksTheTimeAndTheSecondGiverOnlyRestartsTheEffect)
{
  SkirmishShip* ship = MakeShip();
  ZTCountingEffect* effect = ItemTemplate<ZTCountingEffect>(u"Flux");
  effect->mTimer = 10.0f;
  SkirmishGambitPowerupEffectGiver* giver = ItemTemplate<SkirmishGambitPowerupEffectGiver>(u"FluxGiver");
  giver->mEffectToGive = effect;

  giver->Use(ship);
  EXPECT_EQ(giver->mTimeUsed, 100.0f);
  EXPECT_EQ(Held(ship, u"Flux"), 1);
  EXPECT_EQ(ZTCountingEffect::sUses, 1) << "a new effect is applied at once";

  ZOInventoryObject* running = ship->mInventory.FindItemByName(ZUString(u"Flux"));
  ASSERT_NE(running, nullptr);
  // Marked as used by hand, because the counting Use leaves this member alone; the tick below is
  // then expected to run the timer.
  static_cast<ZOTimedInventoryObject*>(running)->mUsed = 1;
  running->Tick(ship);  // 0.5 s of the 10 pass
  EXPECT_EQ(static_cast<ZOTimedInventoryObject*>(running)->mTimer, 9.5f);

  // The second giver sets the timer from 9.5 back to the full 10, while the held count and the use
  // count both stay at 1.
  giver->Use(ship);
  EXPECT_EQ(Held(ship, u"Flux"), 1) << "a running effect is not stacked";
  EXPECT_EQ(static_cast<ZOTimedInventoryObject*>(running)->mTimer, 10.0f);
  EXPECT_EQ(ZTCountingEffect::sUses, 1) << "nor applied again";

  // Less than the half second of one tick, so the next tick ends the effect and takes it out of
  // the inventory.
  static_cast<ZOTimedInventoryObject*>(running)->mTimer = 0.25f;
  running->Tick(ship);
  EXPECT_EQ(Held(ship, u"Flux"), 0);
  EXPECT_EQ(ZTCountingEffect::sExpiries, 1);
}
}  // namespace
