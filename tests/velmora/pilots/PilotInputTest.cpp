// The pilot's input events: what is consumed, the digital axes, the triggers, the boost and the
// sticks.
#include <gtest/gtest.h>

#include "engine/core/Zarnith.h"
#include "engine/render/DebugDraw.h"
#include "foundation/io/IniCache.h"
#include "tests/common/LogCapture.h"
#include "tests/velmora/pilots/PilotFixture.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/ShipVariants.h"

namespace
{
using PilotInputTest = ZTPilotTest;

TEST_F(PilotInputTest, NothingIsConsumedWithoutAFlyableShip)
{
  // With an all-zero mapping this load fills in the default keys. Without it 87 would be bound to
  // nothing and return 0 for that reason alone, so the cases below would prove nothing about the
  // ship's state.
  mBrain->LoadProfileSettings();
  const struct
  {
    const char* name;
    void (*make)(SkirmishShip*, SkirmishAvatar*);
  } cases[] = {
      {"no ship", [](SkirmishShip*, SkirmishAvatar* a) { a->mMainEntity = nullptr; }},
      {"stunned", [](SkirmishShip* s, SkirmishAvatar*) { s->mIsEMPd = 1; }},
      {"warping", [](SkirmishShip* s, SkirmishAvatar*) { s->mIsWarping = 1; }},
      {"diving", [](SkirmishShip* s, SkirmishAvatar*) { s->mDivingInfo.mIsDiving = 1; }},
  };
  for (const auto& c : cases)
  {
    c.make(mShip, mAvatar);
    EXPECT_EQ(Press(87), 0) << c.name;
    EXPECT_EQ(Press(1002), 0) << c.name;
    EXPECT_EQ(mBrain->mInputDirection.mY, 0.0f) << c.name;
    // Undoes what any of the four cases may have changed, so the next one is refused for its own
    // condition only.
    mAvatar->mMainEntity = mShip;
    mShip->mIsEMPd = 0;
    mShip->mIsWarping = 0;
    mShip->mDivingInfo.mIsDiving = 0;
  }
}

TEST_F(PilotInputTest, DigitalAxesFollowTheReleaseRule)
{
  mBrain->LoadProfileSettings();
  EXPECT_EQ(Press(65), 1);
  EXPECT_EQ(mBrain->mInputDirection.mX, -1.0f);
  EXPECT_EQ(Press(68), 1);
  EXPECT_EQ(mBrain->mInputDirection.mX, 1.0f);
  // Right has already taken the axis over, so letting go of left must not stop the ship: a release
  // zeroes the axis only while it still points that key's way. Here X goes -1, 1, stays 1, then
  // drops to 0 when 68 is released.
  Release(65);
  EXPECT_EQ(mBrain->mInputDirection.mX, 1.0f);
  Release(68);
  EXPECT_EQ(mBrain->mInputDirection.mX, 0.0f);
  // A repeat changes nothing; an unmapped movement key is not the pilot's.
  mBrain->HandleInput(0, 87, EIET_Repeat, 1.0f);
  EXPECT_EQ(mBrain->mInputDirection.mY, 0.0f);
  // Unbinding is what turns the result to 0; while 87 is bound, its press is consumed.
  mBrain->UnbindKey(87);
  EXPECT_EQ(Press(87), 0);
}

TEST_F(PilotInputTest, ControlsMenuKeyIsAnsweredEvenWithoutTheHUDOnTop)
{
  mBrain->LoadProfileSettings();
  // A second screen on top of the HUD is what makes IsHUDOnTop false. MakeScreenTemplate also
  // records the template, so TearDown unroots it.
  mView->PushScreenFromTemplate(MakeScreenTemplate());
  ASSERT_FALSE(mBrain->IsHUDOnTop());
  EXPECT_EQ(Press(1002), 1);
  EXPECT_EQ(Release(1002), 1);
  // The movement keys wait for the HUD.
  EXPECT_EQ(Press(87), 1);
  // The press above was consumed yet moved nothing: the return value says who owns the key, not
  // that it had an effect.
  EXPECT_EQ(mBrain->mInputDirection.mY, 0.0f);
}

TEST_F(PilotInputTest, BoostStartsOnlyAboveTheEnergyShare)
{
  mBrain->LoadProfileSettings();
  const struct
  {
    float energy;
    // The fixture sets the needed share to 0.5. An energy of 60 starts the boost, while 50 is
    // refused just as 40 is.
    ZPBool boosting;
  } cases[] = {{60.0f, 1}, {50.0f, 0}, {40.0f, 0}};
  for (const auto& c : cases)
  {
    mShip->mEnergy = c.energy;
    EXPECT_EQ(Press(16), 0);  // Shift is the boost, and leaves the event to others
    EXPECT_EQ(mShip->mCurrentlyEnergyBoosting, c.boosting) << c.energy;
    // Ends the boost where one started, and must be harmless where none did, so every case begins
    // without one.
    Release(16);
    EXPECT_EQ(mShip->mCurrentlyEnergyBoosting, 0);
  }
}

TEST_F(PilotInputTest, TheTriggerFiresAFighterOnlyWithTheMouse)
{
  mBrain->LoadProfileSettings();
  // The default mapping turns 2001 into pad code 1021, the trigger. The press is consumed even
  // though the fighter holds its fire.
  EXPECT_EQ(Press(2001), 1);
  EXPECT_EQ(mShip->mIsShooting, 0);
  mBrain->mIsMouseBeingUsedForInput = 1;
  Press(2001);
  EXPECT_EQ(mShip->mIsShooting, 1);
  EXPECT_EQ(mAvatar->mShotOrDied, 1);
  Release(2001);
  EXPECT_EQ(mShip->mIsShooting, 0);
  // A bomber fires with the trigger either way.
  mBrain->mIsMouseBeingUsedForInput = 0;
  mShip->mIsBomber = 1;
  // Sends the pad code directly, with the mouse flag off, which is the combination that kept the
  // fighter silent above.
  Press(1021);
  EXPECT_EQ(mShip->mIsShooting, 1);
}

TEST_F(PilotInputTest, LettingGoOfTheFrigateTriggerFiresTheChargeWithMouseOrPad)
{
  struct Case
  {
    const char* name;
    bool mouse;
    int32 code;
    float charged;  // when let go; a full charge is 1 s
  };
  const Case cases[] = {
      {"mouse, short of full", true, 2001, 0.4f},
      {"mouse, full", true, 2001, 1.0f},
      {"pad, short of full", false, 1021, 0.4f},
      {"pad, full", false, 1021, 1.0f},
  };
  mBrain->LoadProfileSettings();
  for (const Case& c : cases)
  {
    // A new frigate for each case, so no charge or shooting flag carries over from the one before.
    SkirmishMissileFrigate* frigate = static_cast<SkirmishMissileFrigate*>(MakeShip(SkirmishMissileFrigate::sClass));
    ASSERT_NE(frigate, nullptr);
    frigate->mAvatar = mAvatar;
    // The pilot's input acts on the avatar's main entity, so the frigate has to replace the
    // fixture's fighter before the press.
    mAvatar->mMainEntity = frigate;
    mBrain->mIsMouseBeingUsedForInput = c.mouse ? 1 : 0;
    Press(c.code);
    EXPECT_EQ(frigate->mIsCharging, 1) << c.name;
    EXPECT_EQ(frigate->mIsShooting, 0) << c.name;
    // No time passes in this test, so the charge is set by hand between press and release. The
    // release must neither reset it nor round it up to full.
    frigate->mTimeHasCharged = c.charged;
    Release(c.code);
    // The charge is handed to the gun as it stands; the gun decides the shot.
    EXPECT_EQ(frigate->mIsCharging, 0) << c.name;
    EXPECT_EQ(frigate->mIsShooting, 1) << c.name;
    EXPECT_FLOAT_EQ(frigate->mTimeHasCharged, c.charged) << c.name;
  }
}

TEST_F(PilotInputTest, SticksWithAndWithoutSwap)
{
  // 16384 out of a full scale of 32768 comes out as 0.5 in the expected vectors.
  const float v = 16384.0f;  // half
  const struct
  {
    int32 code;
    ZPBool swap;
    ZCVector3 input;
    ZCVector3 aim;
  } cases[] = {
      {1016, 0, {0.5f, 0, 0}, {0, 0, 0}},  {1017, 0, {0, 0.5f, 0}, {0, 0, 0}},
      {1018, 0, {0, 0, 0}, {0, -0.5f, 0}}, {1019, 0, {0, 0, 0}, {0.5f, 0, 0}},
      {1016, 1, {0, 0, 0}, {0, -0.5f, 0}}, {1017, 1, {0, 0, 0}, {0.5f, 0, 0}},
      {1018, 1, {0.5f, 0, 0}, {0, 0, 0}},  {1019, 1, {0, 0.5f, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases)
  {
    mShip->mSwapLeftAndRightSticks = c.swap;
    // Clears both directions; otherwise the 0.5 left by one axis would show up in the next case's
    // vector.
    mBrain->ResetPilotInput(mShip);
    mBrain->mIsMouseBeingUsedForInput = 1;
    EXPECT_EQ(Stick(c.code, v), 1);
    EXPECT_EQ(mBrain->mInputDirection, c.input) << c.code << " swap " << c.swap;
    EXPECT_EQ(mBrain->mAimInputDirection, c.aim) << c.code << " swap " << c.swap;
    // The mouse flag follows the raw code and ignores the swap: 1018 and 1019 clear it even when
    // they steer, and 1016 and 1017 leave it set even when they aim.
    EXPECT_EQ(mBrain->mIsMouseBeingUsedForInput, c.code == 1018 || c.code == 1019 ? 0 : 1) << c.code;
  }
  EXPECT_EQ(Stick(1014, v), 0);
}

TEST_F(PilotInputTest, MouseAimsFromTheHUDCentre)
{
  mBrain->mHUDScreen->mBounds = ZCRect(0.0f, 0.0f, 640.0f, 480.0f);
  mView->mMouseX = 320.0f;
  mView->mMouseY = 140.0f;  // above the centre: aim forward
  // The event's own value is 0, so the aim can only come from the mouse position. The HUD's centre
  // is (320, 240) and the mouse is 100 above it, which gives (1, 0): aim X is forward, and the
  // distance is scaled to length 1.
  EXPECT_EQ(Stick(2000, 0.0f), 1);
  EXPECT_FLOAT_EQ(mBrain->mAimInputDirection.mX, 1.0f);
  EXPECT_FLOAT_EQ(mBrain->mAimInputDirection.mY, 0.0f);
  EXPECT_EQ(mBrain->mIsMouseBeingUsedForInput, 1);
}
// The controls menu pauses the game and opens over the HUD; when the data lacks it the game is
// neither paused nor covered, and the log says why.
TEST_F(PilotInputTest, ControlsMenuOpensOnlyWhenItExists)
{
  mBrain->LoadProfileSettings();
  // A running single-player game, which the pause applies to.
  const auto savedPlayType = gZarnith->mNetPlayType;
  ZOObject* const savedLogic = gZarnith->mGameLogic;
  gZarnith->mNetPlayType = ENPT_SinglePlayer;
  gZarnith->mGameLogic = mSkirmish;
  mSkirmish->mGameStage = 1;
  const int32 pausedBefore = gZarnith->mIsPaused;
  const std::u16string missing = u"Unable to open the controls menu: no screen 'FlashMenus.ControlsMenu'";
  ZOContainer* menus = nullptr;
  // The missing case has to run first, because the screen created in the second pass stays
  // findable afterwards.
  for (const bool exists : {false, true})
  {
    if (exists)
    {
      // The failed lookup may have left an empty container of that name behind.
      menus = static_cast<ZOContainer*>(ZFFindObject(u"FlashMenus"));
      if (!menus)
        menus = ZFCreateContainerAtPath(u"FlashMenus", nullptr, nullptr);
      ASSERT_NE(menus, nullptr);
      menus->SetIsRoot(true);
      ASSERT_NE(ZFCreateObjectAtPath(ZOUIScreen::sClass, u"FlashMenus.ControlsMenu", nullptr, nullptr, 0), nullptr);
    }
    ASSERT_TRUE(mBrain->IsHUDOnTop());
    // Fire is held down beforehand to show that opening the menu lets go of it, while a failed
    // attempt leaves it alone.
    mShip->mIsShooting = 1;
    // Created inside the loop so that the second pass doesn't see the message logged by the first.
    ZTestLogCapture log;
    EXPECT_EQ(Press(1002), 1) << exists;
    bool logged = false;
    for (const std::u16string& line : log.Lines())
      logged = logged || line == missing;
    EXPECT_EQ(logged, !exists);
    EXPECT_EQ(gZarnith->mIsPaused != pausedBefore, exists);
    EXPECT_EQ(mBrain->IsHUDOnTop(), !exists);
    EXPECT_EQ(mShip->mIsShooting, exists ? 0 : 1);
  }
  // Nothing in the test closes the menu, so the pause it caused is undone by hand.
  gZarnith->mIsPaused = pausedBefore;
  gZarnith->mNetPlayType = savedPlayType;
  gZarnith->mGameLogic = savedLogic;
  menus->SetIsRoot(false);
}

// Debug key 1012 puts the homing distance and, with a bot coordinator, both factions' shares on
// screen for 5 s.
TEST_F(PilotInputTest, DebugKeyShowsTargetDistanceAndBotPriorities)
{
  mBrain->LoadProfileSettings();
  const ZUString savedSetting = gIniCache.GetString(u"Config", u"Debug", u"ShowDebugText", u"0");
  ZUArray<ZCDebugTextRecord>* const savedRecords = gDebugTextRecords;
  const int32 savedDebug = gZarnith->mHandleDebugInputActions;
  gIniCache.SetString(u"Config", u"Debug", u"ShowDebugText", u"1");
  ZUArray<ZCDebugTextRecord> records;
  // The records go to a local array, so the global pointer must be put back before this function
  // returns.
  gDebugTextRecords = &records;
  gZarnith->mHandleDebugInputActions = 1;

  // The ship is at the origin, so the distance is the square root of 9 + 16, which is 5.
  SkirmishShip* target = MakeShip(nullptr, ZCVector3(3.0f, 4.0f, 0.0f));
  SkirmishAIMasterBrain* master = ZFCreateObjectOfClass<SkirmishAIMasterBrain>(ZUID(u"Master", 2), nullptr);
  master->mAttackingPercents[1] = 0.5f;
  master->mDefendingPercents[1] = 0.25f;
  master->mRoamPercents[1] = 0.25f;
  // Index 1 feeds the Arv line and index 2 the Ket line. Only the attack share is set for 2, so
  // its other two print as 0.00.
  master->mAttackingPercents[2] = 1.0f;
  const struct
  {
    const char* name;
    ZEEntity* target;
    SkirmishAIMasterBrain* master;
    std::vector<std::u16string> texts;
  } cases[] = {
      {"nothing to home on, no bots", nullptr, nullptr, {u"DistanceToClosestTarget: 0.00"}},
      {"a target 5 away and bots",
       target,
       master,
       {u"DistanceToClosestTarget: 5.00", u"(Arv AI Priorities) Attack: 0.50, Defend: 0.25, Roam: 0.25",
        u"(Ket AI Priorities) Attack: 1.00, Defend: 0.00, Roam: 0.00"}},
  };
  for (const auto& c : cases)
  {
    records.Clear();
    mShip->mCurrentHomingTarget = c.target;
    mSkirmish->mMasterBrain = c.master;
    EXPECT_EQ(Press(1012), 1) << c.name;
    // Stops here on a wrong count, since the loop below uses the record index to read the expected
    // texts.
    ASSERT_EQ(records.GetLength(), static_cast<int32>(c.texts.size())) << c.name;
    for (int32 i = 0; i < records.GetLength(); ++i)
    {
      EXPECT_EQ(std::u16string(records[i].mText.GetCString()), c.texts[i]) << c.name;
      // The expiration is an absolute time, so the current time is taken off to get the 5 s on
      // screen.
      EXPECT_FLOAT_EQ(records[i].mExpirationTime - gTotalTime, 5.0f) << c.name;
    }
  }
  mShip->mCurrentHomingTarget = nullptr;
  mSkirmish->mMasterBrain = nullptr;
  gZarnith->mHandleDebugInputActions = savedDebug;
  gDebugTextRecords = savedRecords;
  gIniCache.SetString(u"Config", u"Debug", u"ShowDebugText", savedSetting.GetCString());
}
}  // namespace
