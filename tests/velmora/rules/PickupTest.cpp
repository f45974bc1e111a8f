// The common pickups: score candy awards its points truncated and never stays held (a holder
// with no pilot gets nothing), an escape pod takes full health but no candy or permanent
// powerup, the warp buffer's slowdown recovers with its timer, and the boost pad's end leaves
// stage 3 only inside a wormhole.
#include <gtest/gtest.h>

#include <cfloat>

#include "foundation/io/IniCache.h"
#include "tests/common/LogCapture.h"
#include "tests/velmora/pilots/PilotFixture.h"
#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/rules/Pickups.h"

namespace
{
// Each case puts an item template into a fresh ship's inventory and drives the held item that
// AddItem returns by hand, one Tick of 0.5 s at a time. What the item did is then read from the
// ship, its avatar or the item, and Held tells by name whether it is still carried.
class PickupTest : public ZTShipWorldTest
{
protected:
  void SetUp() override
  {
    ZTShipWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    // Stage 1 is a running game, so the pickups act in the middle of play.
    mSkirmish->mGameStage = 1;
  }

  // A ship flown by a new skirmish pilot with its avatar logic.
  SkirmishShip* MakePilotedCandyShip()
  {
    SkirmishShip* ship = MakeShip();
    SkirmishAvatar* avatar = ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    avatar->mIsHumanControlled = 1;
    avatar->mFaction = 1;
    mUniverse->mAvatars.Append(avatar);
    // The logic and the avatar must point at each other, and the avatar names the same logic in
    // two members. Both are set, so code that goes through either one finds it.
    SkirmishAvatarLogic* logic = ZFCreateObjectOfClass<SkirmishAvatarLogic>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    logic->mAvatar = avatar;
    avatar->mAvatarLogic = logic;
    avatar->mSkirmishAvatarLogic = logic;
    // Ship and avatar are linked in both directions: the score is reached from the ship through
    // mAvatar, and the ship from the avatar through mMainEntity.
    avatar->mMainEntity = ship;
    ship->mAvatar = avatar;
    return ship;
  }
};

// The points lose their fraction first, and the whole number then picks the counter: 2.9 becomes
// 2, which is more than 1 and goes to mCompoundScore; 1.0 stays 1 and goes to mScore; 0.99 becomes
// 0 and changes neither.
TEST_F(PickupTest, ScoreCandyAwardsItsPointsTruncatedOnItsFirstTickAndGoes)
{
  struct Case
  {
    const char* mName;
    float mPoints;
    bool mPiloted;
    int32 mExpectScore;          // mScore (1 point at most)
    int32 mExpectCompoundScore;  // mCompoundScore (more than 1)
  };
  const Case cases[] = {
      {"2.9 points", 2.9f, true, 0, 2},
      {"one point", 1.0f, true, 1, 0},
      {"under one point", 0.99f, true, 0, 0},
      {"no pilot: nothing, and the candy still goes", 2.9f, false, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishShip* ship = c.mPiloted ? MakePilotedCandyShip() : MakeShip();
    ASSERT_NE(ship, nullptr);
    SkirmishScoreCandy* candy = ItemTemplate<SkirmishScoreCandy>(u"Candy");
    // The points are set on the template before AddItem, so the held candy starts out with them.
    candy->mPointsAwarded = c.mPoints;
    ZOInventoryObject* held = ship->mInventory.AddItem(candy, 1);
    ASSERT_NE(held, nullptr);
    held->Tick(ship);
    EXPECT_EQ(Held(ship, u"Candy"), 0) << "the candy never stays held";
    // Without a pilot there is no avatar to read a score from, so that case only checks that the
    // candy has gone.
    if (c.mPiloted)
    {
      EXPECT_EQ(ship->mAvatar->mScore, c.mExpectScore);
      EXPECT_EQ(ship->mAvatar->mCompoundScore, c.mExpectCompoundScore);
    }
  }
}

// AddItem answers null when the ship refuses the item, and that is how a refusal is told apart
// here.
TEST_F(PickupTest, AnEscapePodRefusesCandyAndPermanentPowerupsButTakesFullHealth)
{
  struct Case
  {
    ZOClass* mClass;
    bool mPodTakes;
  };
  const Case cases[] = {
      {SkirmishScoreCandy::sClass, false},      {PermaShieldPowerup::sClass, false},
      {PermaSpeedPowerup::sClass, false},       {SkirmishEnergyRegen::sClass, false},
      {SkirmishFirepowerPickup::sClass, false}, {SkirmishFullHealth::sClass, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(ZTestNarrow(c.mClass->GetName().GetCString()));
    ZOInventoryObject* item =
        static_cast<ZOInventoryObject*>(ZFCreateObject(c.mClass, ZUID(), mSkirmish, nullptr, nullptr, 0));
    item->mName = u"Item";
    item->SetFlags(EOF_IsTemplate);
    // The same item is offered to a pod and then to an ordinary ship. The second offer shows that
    // a refusal comes from the pod and not from an item nobody could take.
    EXPECT_EQ(MakeShip(EscapePod::sClass)->mInventory.AddItem(item, 1) != nullptr, c.mPodTakes);
    EXPECT_NE(MakeShip()->mInventory.AddItem(item, 1), nullptr) << "any other ship takes it";
  }
}

TEST_F(PickupTest, FullHealthHealsToTheMaximumOnItsFirstTickAndGoes)
{
  SkirmishShip* ship = MakeShip();
  // Well below the maximum, so the jump from 12 to 100 can only come from the pickup.
  ship->mHealth = 12.0f;
  ZOInventoryObject* held = ship->mInventory.AddItem(ItemTemplate<SkirmishFullHealth>(u"Heal"), 1);
  ASSERT_NE(held, nullptr);
  held->Tick(ship);
  EXPECT_EQ(ship->mHealth, 100.0f);
  EXPECT_EQ(Held(ship, u"Heal"), 0);
}

TEST_F(PickupTest, ALooperStaysHeldSinceShipsCannotLoop)
{
  SkirmishShip* ship = MakeShip();
  ZOInventoryObject* held = ship->mInventory.AddItem(ItemTemplate<SkirmishLooper>(u"Loop"), 1);
  ASSERT_NE(held, nullptr);
  // Both ways an item could be spent are tried, a use and a tick, and the count must still be 1.
  held->Use(ship);
  held->Tick(ship);
  EXPECT_EQ(Held(ship, u"Loop"), 1);
}

TEST_F(PickupTest, AWarpBufferSlowdownRecoversTowardOneAndExpiresWithItsTimer)
{
  struct Case
  {
    const char* mName;
    float mFactor;
    float mRate;
    float mTimer;
    float mExpectFactor;  // after one 0.5 s tick
    bool mExpectHeld;
  };
  // One tick adds rate times 0.5 s to the factor: 0.5 + 0.25 * 0.5 = 0.625. In the second case 0.9
  // + 1.0 * 0.5 = 1.4 is cut to 1. A timer of 2.0 outlasts the tick, while a timer of 0 ends the
  // item on it, and with rate 0 the factor stays at 0.5.
  const Case cases[] = {
      {"recovering", 0.5f, 0.25f, 2.0f, 0.625f, true},
      {"capped at 1", 0.9f, 1.0f, 2.0f, 1.0f, true},
      {"timer 0: rate 0, gone on the first tick", 0.5f, 0.0f, 0.0f, 0.5f, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishShip* ship = MakeShip();
    WarpBufferSpeedPowerup* slow = ItemTemplate<WarpBufferSpeedPowerup>(u"Slow");
    slow->mFactor = c.mFactor;
    slow->mCachedRecoveryRate = c.mRate;
    slow->mTimer = c.mTimer;
    WarpBufferSpeedPowerup* held = static_cast<WarpBufferSpeedPowerup*>(ship->mInventory.AddItem(slow, 1));
    ASSERT_NE(held, nullptr);
    held->Tick(ship);
    EXPECT_FLOAT_EQ(held->mFactor, c.mExpectFactor);
    EXPECT_EQ(Held(ship, u"Slow"), c.mExpectHeld ? 1 : 0);
  }
}

TEST_F(PickupTest, ABoostPadRampsUpAndEndsInStageThreeOnlyInsideAWormhole)
{
  struct Case
  {
    const char* mName;
    float mTimeToMax;
    float mTimeToNormal;
    bool mInWormhole;
    float mExpectUpAcceleration;
    float mExpectDownAcceleration;
    int32 mExpectEndStage;
  };
  // Each acceleration is the boost divided by its ramp time: 10 / 2 = 5 going up and 10 / 4 = 2.5
  // coming down. A ramp time of 0 gives FLT_MAX instead of a division by zero, so the whole change
  // fits in one step.
  const Case cases[] = {
      {"outside a wormhole", 2.0f, 4.0f, false, 5.0f, 2.5f, 0},
      {"inside a wormhole", 2.0f, 4.0f, true, 5.0f, 2.5f, 3},
      {"no ramp times: one step each way", 0.0f, 0.0f, false, FLT_MAX, FLT_MAX, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishShip* ship = MakeShip();
    WormholeBoostPad* pad = ItemTemplate<WormholeBoostPad>(u"Boost");
    pad->mSpeedBoost = 10.0f;
    pad->mTimeToHitMaxSpeed = c.mTimeToMax;
    pad->mTimeToHitNormalSpeed = c.mTimeToNormal;
    // Two ticks long: the first uses the pad and leaves 0.5 s, the second runs it out.
    pad->mTimer = 1.0f;
    ZOInventoryObject* held = ship->mInventory.AddItem(pad, 1);
    ASSERT_NE(held, nullptr);
    held->Tick(ship);  // used, 0.5 s left
    EXPECT_EQ(ship->mBoostStatus.mBoostStage, 1);
    EXPECT_EQ(ship->mBoostStatus.mTotalBoost, 10.0f);
    EXPECT_EQ(ship->mBoostStatus.mBoostAcceleration, c.mExpectUpAcceleration);
    // Set between the two ticks, so the start of the boost is the same in each case and only its
    // end can depend on the wormhole.
    ship->mSkirmhole = c.mInWormhole ? MakeSkirmhole() : nullptr;
    held->Tick(ship);  // runs out
    EXPECT_EQ(Held(ship, u"Boost"), 0);
    EXPECT_EQ(ship->mBoostStatus.mBoostStage, c.mExpectEndStage);
    // The total boost drops to 0 even when the stage ends at 3; the wormhole changes the stage,
    // not the boost or the downward acceleration.
    EXPECT_EQ(ship->mBoostStatus.mTotalBoost, 0.0f);
    EXPECT_EQ(ship->mBoostStatus.mBoostAcceleration, c.mExpectDownAcceleration);
    ship->mSkirmhole = nullptr;
  }
}

// The first score candy of a profile puts up "ScorePickupHint" for a local human pilot; the
// profile then remembers it. Without a HUD the hint waits for a later candy.
using ScoreCandyHintTest = ZTPilotTest;

TEST_F(ScoreCandyHintTest, TheHintShowsOncePerProfile)
{
  const ZUString text = gIniCache.GetLocalizedString(u"ScorePickupHint");
  struct Case
  {
    const char* mName;
    bool mSeenBefore;
    bool mHUD;
    bool mShown;
  };
  const Case cases[] = {
      {"first candy", false, true, true},
      {"seen on this profile before", true, true, false},
      {"no HUD: not marked as seen", false, false, false},
  };
  // Kept so that the case without a HUD can take the screen away and later code gets it back.
  ZOUIScreen* hud = mBrain->mHUDScreen;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // All cases share one brain, so the hint the first case puts up must be cleared, or it would
    // hold back the hint of the cases after it.
    mBrain->mHint = ZUString();
    mBrain->mIsHintStringInUse = 0;
    mBrain->mPermaStats.mHasEverPickedUpAScorePickup = c.mSeenBefore ? 1 : 0;
    mBrain->mHUDScreen = c.mHUD ? hud : nullptr;
    mSkirmish->HandleScorePickup(mShip);
    EXPECT_EQ(mBrain->mIsHintStringInUse != 0, c.mShown);
    // The mark is set afterwards if it was set before or if the hint was shown now. Without a HUD
    // neither holds, so the profile stays unmarked and the hint is still to come.
    EXPECT_EQ(mBrain->mPermaStats.mHasEverPickedUpAScorePickup != 0, c.mSeenBefore || c.mShown);
    if (c.mShown)
    {
      EXPECT_EQ(ZUString(mBrain->mHint.GetCString()), text);
    }
  }
  mBrain->mHUDScreen = hud;
}

// A hint already up keeps the candy's hint back without marking the profile, so a later candy
// puts it up; a candy taken by a human's ship seen on the host, a bot, a ship without a pilot or
// nothing touches no pilot here.
TEST_F(ScoreCandyHintTest, OnlyTheLocalPilotsShownHintMarksTheProfile)
{
  const ZUString text = gIniCache.GetLocalizedString(u"ScorePickupHint");
  mBrain->mPermaStats.mHasEverPickedUpAScorePickup = 0;
  // A text of its own, so an overwritten hint would be noticed.
  mBrain->mHint = ZUString(u"A hint already up");
  mBrain->mIsHintStringInUse = 1;
  mSkirmish->HandleScorePickup(mShip);
  EXPECT_EQ(mBrain->mPermaStats.mHasEverPickedUpAScorePickup, 0);
  EXPECT_EQ(ZUString(mBrain->mHint.GetCString()), ZUString(u"A hint already up"));

  // The hint has to be free again before the loop; otherwise the hint already up would hold the
  // new one back, and the loop would pass whoever took the candy.
  mBrain->mHint = ZUString();
  mBrain->mIsHintStringInUse = 0;
  SkirmishShip* remote = MakeShip();
  // A human avatar, but not the one the local brain flies, so being human alone must not be
  // enough.
  remote->mAvatar = MakeAvatar(true);
  SkirmishShip* bot = MakeShip();
  bot->mAvatar = MakeAvatar(false);
  SkirmishShip* pilotless = MakeShip();
  ZEEntity* others[] = {remote, bot, pilotless, nullptr};
  for (ZEEntity* other : others)
  {
    mSkirmish->HandleScorePickup(other);
    EXPECT_EQ(mBrain->mPermaStats.mHasEverPickedUpAScorePickup, 0);
    EXPECT_EQ(mBrain->mIsHintStringInUse, 0);
  }

  // The profile is still unmarked after all the refusals, so the local pilot's next candy shows
  // the hint and marks it.
  mSkirmish->HandleScorePickup(mShip);
  EXPECT_EQ(mBrain->mPermaStats.mHasEverPickedUpAScorePickup, 1);
  EXPECT_EQ(ZUString(mBrain->mHint.GetCString()), text);
  // If the lookup merely gave back its key, the comparison above could pass with no real text
  // behind it.
  EXPECT_NE(text, ZUString(u"ScorePickupHint")) << "the English file has the text";
}
}  // namespace
