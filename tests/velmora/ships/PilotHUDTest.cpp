// The pilot's HUD frame on the game's own HUD movie: bars and meters as percent frames (frame 0
// for a zero maximum, the last frame past the end), the damage flash's window, the level and
// energy-flux clips, the pieces hidden while waiting to respawn, the network labels, the
// assault arrow's fade, the mouse confined to where the reticle fits, and the team scores and
// timer the HUD's push hides by mode.
#include <gtest/gtest.h>

#include "engine/core/Zarnith.h"
#include "foundation/core/FrameClock.h"
#include "tests/velmora/ships/PilotHUDFixture.h"
#include "velmora/rules/SkirmishCapturePointGameLogic.h"
#include "velmora/ships/ShipVariants.h"

namespace
{
// Each test sets fields on the brain, ship, avatar or engine, makes one update and reads the
// result from the clips and elements of the loaded movie. Most go through UpdateHUD; the mode test
// uses PushGameHUD, and the mouse test ConfineMouseToReticle. Clips and elements keep their state
// between updates, so the tests often force a known frame or visibility first, to tell a change
// made by the update from an old value. Time is set by hand through gGameTime where it matters.
// The arrow's fade is a plain function and is tested without the HUD.
class PilotHUDTest : public ZTPilotHUDTest
{
protected:
  SkirmishAvatar* Avatar() { return static_cast<SkirmishAvatar*>(mAvatar); }
};

TEST_F(PilotHUDTest, BarsAndTheEjectMeterShowPercentFrames)
{
  struct Case
  {
    const char* name;
    bool pod;
    float health, maxHealth, energy, maxEnergy;
    float podWait, timeLeft;
    int32 shield, energyFrame, meter;
  };
  // Percentages are cut, not rounded: 33.9 of 100 gives frame 33. The meter counts time already
  // waited, so 2.5 left of 10 gives 75. A pod shows shield 0 even at 80 of 100 health. A meter of
  // -1 means the update must leave it alone.
  const Case cases[] = {
      {"half and a third", false, 50.0f, 100.0f, 33.9f, 100.0f, 10.0f, 0.0f, 50, 33, -1},
      {"full", false, 100.0f, 100.0f, 100.0f, 100.0f, 10.0f, 0.0f, 100, 100, -1},
      {"zero maxima", false, 10.0f, 0.0f, 5.0f, 0.0f, 10.0f, 0.0f, 0, 0, -1},
      {"over the top holds the last frame", false, 250.0f, 100.0f, 120.0f, 100.0f, 10.0f, 0.0f, 100, 100, -1},
      {"below zero holds the first", false, -20.0f, 100.0f, 0.0f, 100.0f, 10.0f, 0.0f, 0, 0, -1},
      {"pod: no shield, a quarter left", true, 80.0f, 100.0f, 40.0f, 100.0f, 10.0f, 2.5f, 0, 40, 75},
      {"pod with no wait", true, 80.0f, 100.0f, 40.0f, 100.0f, 0.0f, 0.0f, 0, 40, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SkirmishShip* ship = c.pod ? MakeShip(EscapePod::sClass) : MakeShip();
    // Ship and avatar are linked in both directions, so the brain's update reads this row's ship
    // and not the one from the row before.
    ship->mAvatar = mAvatar;
    mAvatar->mMainEntity = ship;
    ship->mHealth = c.health;
    ship->mMaxHealth = c.maxHealth;
    ship->mEnergy = c.energy;
    ship->mMaxEnergy = c.maxEnergy;
    mSkirmish->mEscapePodRespawnTime = c.podWait;
    mBrain->mTimeTillRespawn = c.timeLeft;
    // No row expects frame 7, so finding it afterwards proves that the meter was not touched.
    ZFShowHUDClipFrame(Child(u"iEject", u"iEjectMeter"), 7);
    mBrain->UpdateHUD();
    EXPECT_EQ(Frame(Clip(u"iShieldBar")), c.shield);
    EXPECT_EQ(Frame(Clip(u"iEnergyBar")), c.energyFrame);
    EXPECT_EQ(Frame(Child(u"iEject", u"iEjectMeter")), c.meter < 0 ? 7 : c.meter);
    EXPECT_FALSE(ZFIsHUDClipPlaying(Clip(u"iShieldBar")));
  }
}

TEST_F(PilotHUDTest, TheDamageFlashPlaysUntilJustAfterTheLastReset)
{
  ZUVGSpriteInstanceData* flash = Clip(u"iDamageFlash");
  // The steps build on each other. At 100.045 the first reset is 0.045 s old, yet the flash still
  // plays, while at 100.055 it has stopped only 0.035 s after the second. So the window runs from
  // the latest reset and ends between 0.025 and 0.035 s.
  const struct
  {
    float at;
    bool reset;
    bool playing;
  } steps[] = {
      {100.0f, true, true},
      {100.02f, true, true},
      // 0.045 s after the first reset, 0.025 after the second.
      {100.045f, false, true},
      {100.055f, false, false},
  };
  for (const auto& step : steps)
  {
    SCOPED_TRACE(step.at);
    gGameTime = step.at;
    if (step.reset)
      mBrain->ResetDamageFlash();
    // Stopped by hand before each update, so a playing clip can only have been started by that
    // update.
    flash->SetPlaying(false, false);
    mBrain->UpdateHUD();
    EXPECT_EQ(ZFIsHUDClipPlaying(flash), step.playing);
  }
}

TEST_F(PilotHUDTest, TheLevelShowsOnlyWhenItChangesAndHoldsItsLastFrame)
{
  ZUVGSpriteInstanceData* level = Clip(u"iLevelIndicator");
  const int32 last = level->mSprite->mFrameCount - 1;
  Avatar()->mPowerupCount = 3;
  mBrain->UpdateHUD();
  EXPECT_EQ(Frame(level), 3);
  // Already at its frame: left alone (a playing clip is not stopped).
  ZFPlayHUDClip(level);
  mBrain->UpdateHUD();
  EXPECT_TRUE(ZFIsHUDClipPlaying(level));
  // Far past the end of the clip, whatever its length: the frame must be held at the last one, not
  // wrapped or left where it was.
  Avatar()->mPowerupCount = last + 40;
  mBrain->UpdateHUD();
  EXPECT_EQ(Frame(level), last);
  EXPECT_FALSE(ZFIsHUDClipPlaying(level));
}

TEST_F(PilotHUDTest, TheEnergyFluxClipFollowsItsBitWithItsFlag)
{
  ZUVGSpriteInstanceData* flux = Clip(u"iEnergyFlux");
  // The bit is 0x04; 0x01 alone does nothing. The order matters, because the brain remembers
  // whether the graphic is shown: the clip is sent to a label only when the bit changes, so the
  // repeated 0x04 and 0x00 steps send it nowhere.
  const struct
  {
    int32 flags;
    const char16_t* label;  // where the clip was sent, null for nowhere
    bool shown;
  } steps[] = {
      {0x01, nullptr, false}, {0x05, u"lOn", true}, {0x04, nullptr, true}, {0x00, u"lOutro", false}, {0x00, nullptr, false},
  };
  for (const auto& step : steps)
  {
    SCOPED_TRACE(step.flags);
    // Back to frame 0 each time, so that a clip still at 0 after the update was not sent anywhere.
    ZFShowHUDClipFrame(flux, 0);
    mShip->mPPFlag = step.flags;
    mBrain->UpdateHUD();
    EXPECT_EQ(Frame(flux), step.label ? Label(flux, step.label) : 0);
    EXPECT_EQ(mBrain->mIsDisplayingEnergyFluxHUDGraphic != 0, step.shown);
  }
  // The intro holds once open; the outro runs back to the closed frame.
  ZFPlayHUDClipFromLabel(flux, u"lOn");
  // Ten movie frames are about a third of a second, enough for the clip's own frame scripts to
  // stop it.
  RunMovie(10);
  EXPECT_TRUE(ZFIsHUDClipOpen(flux));
  EXPECT_FALSE(ZFIsHUDClipPlaying(flux));
  ZFPlayHUDClipFromLabel(flux, u"lOutro");
  RunMovie(10);
  EXPECT_FALSE(ZFIsHUDClipOpen(flux));
}

TEST_F(PilotHUDTest, WaitingToRespawnHidesTheShipsPiecesOnlyOnceTheRespawnIsDue)
{
  const char16_t* const pieces[] = {u"EscapePodDirectionArrow", u"ArvReticle",       u"KetReticle",
                                    u"ZOUIElement_286",         u"ZOUIElement_252",  u"PlayerName",
                                    u"ZOUITextLabel_79",        u"DistanceToSafeZone"};
  // No main entity is the state of a pilot without a ship.
  mAvatar->mMainEntity = nullptr;
  // With 2 seconds left each piece must stay visible; at 0 each must be hidden. The second pass
  // also leaves the pieces hidden for the check after the loop.
  for (float timeLeft : {2.0f, 0.0f})
  {
    SCOPED_TRACE(timeLeft);
    for (const char16_t* name : pieces)
      Element(name)->mIsVisible = 1;
    mBrain->mTimeTillRespawn = timeLeft;
    mBrain->UpdateHUD();
    for (const char16_t* name : pieces)
      EXPECT_EQ(Element(name)->mIsVisible != 0, timeLeft > 0.0f);
  }
  // With a ship its label shows again.
  mAvatar->mMainEntity = mShip;
  // The respawn time is still 0 here, so it is having a ship that brings the label back.
  mBrain->UpdateHUD();
  EXPECT_TRUE(Element(u"ZOUITextLabel_79")->mIsVisible);
}

TEST_F(PilotHUDTest, NetworkLabelsShowExactlyWhileTheEngineAsks)
{
  // Shown first and hidden second, so both changes are seen, and the global setting ends up off.
  for (int32 shown : {1, 0})
  {
    gZarnith->mShouldShowNetDebugText = shown;
    mBrain->UpdateHUD();
    for (const char16_t* name : {u"Latency", u"IncomingPacketLoss", u"OutgoingPacketLoss"})
      EXPECT_EQ(Element(name)->mIsVisible, shown);
  }
}

TEST_F(PilotHUDTest, TheControlMessageHidesAfterItsTime)
{
  mBrain->mControlMessageFirstDisplayed = 100.0f;
  mBrain->mControlMessageDisplayTime = 3.0f;
  ZOUIElement* message = Element(u"ZOUITextLabel_75");
  // Shown at 100 for 3 seconds, the message ends at 103: it stays at 102 and is gone at 103.5.
  for (const float at : {102.0f, 103.5f})
  {
    message->mIsVisible = 1;
    gGameTime = at;
    mBrain->UpdateHUD();
    EXPECT_EQ(message->mIsVisible != 0, at <= 103.0f);
  }
}

TEST_F(PilotHUDTest, ModesWithTheirOwnScoresHideTheTeamScoresAndSurvivalTheTimer)
{
  struct Case
  {
    const char* name;
    ZOClass* logicClass;
    bool survival;
    bool scoresOff, timerOff;
  };
  // Survival uses the same logic class as deathmatch, so its flag alone must hide both clips.
  // Capture points hide the scores by class and keep the timer.
  const Case cases[] = {
      {"deathmatch", SkirmishGameLogic::sClass, false, false, false},
      {"capture points", SkirmishCapturePointGameLogic::sClass, false, true, false},
      {"survival", SkirmishGameLogic::sClass, true, true, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZOGameLogic* logic = MakeGameLogic(c.logicClass);
    logic->mInSurvivalMode = c.survival ? 1 : 0;
    // Both clips start at frame 0, which is also what is expected when the push leaves them alone.
    ZFShowHUDClipFrame(Clip(u"iTeamScores"), 0);
    ZFShowHUDClipFrame(Clip(u"iTimer"), 0);
    mBrain->PushGameHUD();
    EXPECT_EQ(Frame(Clip(u"iTeamScores")), c.scoresOff ? Label(Clip(u"iTeamScores"), u"lOff") : 0);
    EXPECT_EQ(Frame(Clip(u"iTimer")), c.timerOff ? Label(Clip(u"iTimer"), u"lOff") : 0);
  }
}

TEST(AssaultArrowAlphaTest, FadesBetweenItsDistances)
{
  // Halfway from 100 to 300 gives 127.5, cut to 127. Outside the range the result holds at 0 or
  // 255. When both distances are 200 there is no span to divide by, and the fade becomes a step: 0
  // at 199, 255 from 200 on.
  const struct
  {
    float distance, minDistance, maxDistance;
    int32 alpha;
  } cases[] = {
      {200.0f, 100.0f, 300.0f, 127}, {50.0f, 100.0f, 300.0f, 0},   {400.0f, 100.0f, 300.0f, 255},
      {300.0f, 100.0f, 300.0f, 255}, {100.0f, 100.0f, 300.0f, 0},  {200.0f, 200.0f, 200.0f, 255},
      {250.0f, 200.0f, 200.0f, 255}, {199.0f, 200.0f, 200.0f, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.distance);
    EXPECT_EQ(ZFAssaultArrowAlpha(c.distance, c.minDistance, c.maxDistance), c.alpha);
  }
}

TEST_F(PilotHUDTest, OutsideAnAssaultTheArrowAndItsPanelHide)
{
  // Forced visible first, so the checks below prove that the update hid them.
  for (const char16_t* name : {u"EscapePodDirectionArrow", u"ZOUIElement_286"})
    Element(name)->mIsVisible = 1;
  mBrain->mIsAssault = 0;
  mBrain->UpdateHUD();
  EXPECT_FALSE(Element(u"EscapePodDirectionArrow")->mIsVisible);
  EXPECT_FALSE(Element(u"ZOUIElement_286")->mIsVisible);
}

TEST_F(PilotHUDTest, TheMouseKeepsHalfTheFightersReticleFromEachEdge)
{
  // Fixed bounds make the expected edges computable: a reticle 64 wide, say, would leave the mouse
  // 32 to 608 across.
  mHUD->SetBounds(ZCRect(0.0f, 0.0f, 640.0f, 480.0f));
  ZOUIElement* reticle = Element(u"ArvShipReticle");
  ASSERT_NE(reticle, nullptr);
  mBrain->ConfineMouseToReticle();
  const float halfWidth = reticle->mWidth * 0.5f;
  const float halfHeight = reticle->mHeight * 0.5f;
  // With a zero size the checks below would only compare against the plain screen bounds and prove
  // nothing about the margin.
  EXPECT_GT(halfWidth, 0.0f);
  EXPECT_FLOAT_EQ(mHUD->mMouseConfineRect.GetLeft(), halfWidth);
  EXPECT_FLOAT_EQ(mHUD->mMouseConfineRect.GetTop(), halfHeight);
  EXPECT_FLOAT_EQ(mHUD->mMouseConfineRect.GetRight(), 640.0f - halfWidth);
  EXPECT_FLOAT_EQ(mHUD->mMouseConfineRect.GetBottom(), 480.0f - halfHeight);
}
}  // namespace
