// The pilot's hints on the game's HUD movie: one common and one special-weapon panel, each open
// for mTimeToShowHints with its clock running down and closed only once it stands still; the
// ship hints alternating per type; the once-per-profile hints of a capture volume's kill and of
// a friendly healer.
#include <gtest/gtest.h>

#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "tests/velmora/ships/PilotHUDFixture.h"
#include "velmora/ships/ShipVariants.h"

namespace
{
// Drives the pilot's hints through a full life by setting gGameTime by hand and stepping the HUD
// movie with RunMovie. ShowHint or a spawn puts text in mHint and starts the panel opening, and
// UpdateHints moves the clock and begins the closing. The order matters: the opening must play out
// before UpdateHints can close a panel, and the closing must play out before another hint is
// accepted. Tables of cases share one mBrain, so each row has to reset or close what the last one
// left.
class HintTest : public ZTPilotHUDTest
{
protected:
  void SetUp() override
  {
    ZTPilotHUDTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it is checked here
    // before mSkirmish and mBrain are used.
    if (HasFatalFailure())
      return;
    mSkirmish->mSupportsHints = 1;
    mBrain->mTimeToShowHints = 4.0f;
  }

  ZUString Text(const char16_t* inKey) { return gIniCache.GetLocalizedString(inKey); }
  bool HasHint() { return mBrain->mHint.GetStringLength() != 0; }

  // Runs hints and movie until the common panel has opened, then past its time until it closed.
  void CloseCommonHint()
  {
    // The limit of 20 steps keeps a clip that never stops from hanging the test.
    for (int32 i = 0; i < 20 && ZFIsHUDClipPlaying(Clip(u"iHintCommon")); ++i)
      RunMovie(1);
    // The extra 0.1 s takes even a hint shown at this very moment past its time, for example 4.1 s
    // against 4.0.
    gGameTime += mBrain->mTimeToShowHints + 0.1f;
    // This only starts the closing; the ten movie steps after it bring the panel to its closed
    // state, which the next ShowHint needs.
    mBrain->UpdateHints();
    RunMovie(10);
  }

  // Ship and avatar are linked both ways, and the bomber flag set, before OnMainEntityChanged,
  // since that call picks the hint from the new ship.
  SkirmishShip* Spawn(ZOClass* inClass, bool inBomber = false)
  {
    SkirmishShip* ship = MakeShip(inClass);
    ship->mIsBomber = inBomber ? 1 : 0;
    ship->mAvatar = mAvatar;
    mAvatar->mMainEntity = ship;
    mBrain->OnMainEntityChanged();
    return ship;
  }
};

TEST_F(HintTest, AHintGoesUpOnlyWhenBothPanelsAreFree)
{
  struct Case
  {
    const char* name;
    const char16_t* hint;
    const char16_t* special;
    bool commonOpen, specialOpen;
    bool shown;
  };
  // Each refused row has exactly one obstacle, so each of the four is shown to block a hint by
  // itself.
  const Case cases[] = {
      {"both free", u"", u"", false, false, true},
      {"a common hint up", u"up", u"", false, false, false},
      {"a special hint up", u"", u"up", false, false, false},
      {"common panel still closing", u"", u"", true, false, false},
      {"special panel still closing", u"", u"", false, true, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    mBrain->mHint = ZUString(c.hint);
    mBrain->mSpecialWeaponHint = ZUString(c.special);
    // Cleared even in the rows with text, so a waiting text alone must be enough to refuse the new
    // hint.
    mBrain->mIsHintStringInUse = 0;
    // Frame 0 counts as closed; frame 5 is a panel still on screen although its text is gone.
    ZFShowHUDClipFrame(Clip(u"iHintCommon"), c.commonOpen ? 5 : 0);
    ZFShowHUDClipFrame(Clip(u"iHintSpecial"), c.specialOpen ? 5 : 0);
    gGameTime = 120.0f;
    EXPECT_EQ(mBrain->ShowHint(ZUString(u"new")), c.shown ? 1 : 0);
    EXPECT_EQ(mBrain->mHint == ZUString(u"new"), c.shown);
    EXPECT_EQ(mBrain->mIsHintStringInUse, c.shown ? 1 : 0);
    if (c.shown)
    {
      EXPECT_EQ(mBrain->mTimeLastHintShown, 120.0f);
      EXPECT_EQ(Frame(Clip(u"iHintCommon")), Label(Clip(u"iHintCommon"), u"lOpen"));
      EXPECT_TRUE(ZFIsHUDClipPlaying(Clip(u"iHintCommon")));
    }
  }
}

TEST_F(HintTest, TheClockRunsDownAndThePanelClosesOnceStill)
{
  struct Case
  {
    float duration, elapsed;
    int32 clock;
  };
  // The clock frame is the percentage of time left: 1 s of 4 leaves 75, and 1.5 s of 2 leaves 25.
  // At 3.99 s of 4 only 0.25 is left and the frame is 1, not 0. A zero duration, which cannot be
  // divided by, gives 0.
  const Case cases[] = {{4.0f, 1.0f, 75}, {4.0f, 0.0f, 100}, {4.0f, 3.99f, 1}, {0.0f, 0.0f, 0}, {2.0f, 1.5f, 25}};
  for (const Case& c : cases)
  {
    // The trace number encodes the row: 401 is a 4 s hint after 1 s.
    SCOPED_TRACE(c.duration * 100.0f + c.elapsed);
    mBrain->mTimeToShowHints = c.duration;
    mBrain->mHint = ZUString(u"shown");
    mBrain->mIsHintStringInUse = 1;
    mBrain->mTimeLastHintShown = 200.0f;
    gGameTime = 200.0f + c.elapsed;
    ZFShowHUDClipFrame(Clip(u"iHintCommon"), 3);
    mBrain->UpdateHints();
    EXPECT_EQ(Frame(Child(u"iHintCommon", u"iHintClock")), c.clock);
    // No row's elapsed time exceeds its duration, so none may close its hint.
    EXPECT_TRUE(mBrain->mIsHintStringInUse);
  }

  // Past its time while still opening it stays; once the panel stands still it closes.
  mBrain->mTimeToShowHints = 4.0f;
  // The rows above left a text and an open panel, and ShowHint would refuse "hello" until text and
  // panel are both reset.
  mBrain->mHint = ZUString();
  mBrain->mIsHintStringInUse = 0;
  ZFShowHUDClipFrame(Clip(u"iHintCommon"), 0);
  gGameTime = 300.0f;
  ASSERT_EQ(mBrain->ShowHint(ZUString(u"hello")), 1);
  gGameTime = 305.0f;
  mBrain->UpdateHints();
  EXPECT_TRUE(mBrain->mIsHintStringInUse);
  // Lets the opening finish. The game time stays at 305, so the standing panel is the only change
  // that allows the second UpdateHints to close it.
  RunMovie(10);
  mBrain->UpdateHints();
  EXPECT_FALSE(mBrain->mIsHintStringInUse);
  EXPECT_FALSE(HasHint());
  EXPECT_EQ(Frame(Clip(u"iHintCommon")), Label(Clip(u"iHintCommon"), u"lClose"));
  // The next hint waits for the panel to have closed.
  EXPECT_EQ(mBrain->ShowHint(ZUString(u"next")), 0);
  RunMovie(10);
  EXPECT_FALSE(ZFIsHUDClipOpen(Clip(u"iHintCommon")));
  EXPECT_EQ(mBrain->ShowHint(ZUString(u"next")), 1);
}

TEST_F(HintTest, AWaitingSpecialWeaponHintOpensOnceTheCommonOneHasClosed)
{
  ASSERT_EQ(mBrain->ShowHint(ZUString(u"common")), 1);
  mBrain->mShouldDisplaySpecialWeaponHintWhenNextAble = 1;
  mBrain->UpdateHints();
  EXPECT_FALSE(mBrain->mIsSpecialWeaponHintInUse);
  CloseCommonHint();
  // A further update is needed because the one inside CloseCommonHint ran while the common panel
  // was still open.
  mBrain->UpdateHints();
  EXPECT_TRUE(mBrain->mIsSpecialWeaponHintInUse);
  EXPECT_FALSE(mBrain->mShouldDisplaySpecialWeaponHintWhenNextAble);
  EXPECT_EQ(mBrain->mSpecialWeaponHint, Text(u"SpecialWeaponHint"));
  EXPECT_EQ(Frame(Clip(u"iHintSpecial")), Label(Clip(u"iHintSpecial"), u"lOpen"));
  // While it shows no common hint goes up; after its time it closes like the common one.
  EXPECT_EQ(mBrain->ShowHint(ZUString(u"blocked")), 0);
  RunMovie(10);
  // 4.5 s is past the 4 s display time, and the ten movie steps before it have let the opening
  // finish.
  gGameTime += 4.5f;
  mBrain->UpdateHints();
  EXPECT_FALSE(mBrain->mIsSpecialWeaponHintInUse);
  EXPECT_EQ(mBrain->mSpecialWeaponHint.GetStringLength(), 0);
}

TEST_F(HintTest, WithoutHintSupportNothingMoves)
{
  mSkirmish->mSupportsHints = 0;
  // The waiting request and the 50 s jump give UpdateHints work on both panels, so unchanged flags
  // show that the switch stops it.
  mBrain->mShouldDisplaySpecialWeaponHintWhenNextAble = 1;
  mBrain->mIsHintStringInUse = 1;
  mBrain->mHint = ZUString(u"kept");
  gGameTime += 50.0f;
  mBrain->UpdateHints();
  EXPECT_TRUE(mBrain->mIsHintStringInUse);
  EXPECT_FALSE(mBrain->mIsSpecialWeaponHintInUse);
  Spawn(SkirmishShip::sClass);
  EXPECT_EQ(mBrain->mHint, ZUString(u"kept"));
}

TEST_F(HintTest, ShipHintsAlternateUntilThePilotHasFlownTheType)
{
  struct Case
  {
    const char* name;
    ZOClass* shipClass;
    bool bomber;
    int32 type;
    const char16_t* first;
    const char16_t* second;
  };
  // Fighter and bomber share one class and differ only in the flag. The type number is the index
  // into the per-ship statistics; 3 is left out because the escape pod test checks that slot.
  const Case cases[] = {
      {"fighter", SkirmishShip::sClass, false, 1, u"FighterHint1", u"FighterHint2"},
      {"bomber", SkirmishShip::sClass, true, 0, u"BomberHint1", u"BomberHint2"},
      {"flagship", SkirmishFlagShip::sClass, false, 2, u"FlagshipHint1", u"FlagshipHint2"},
      {"support ship", SkirmishSupportShip::sClass, false, 4, u"SupportHint1", u"SupportHint2"},
      {"missile frigate", SkirmishMissileFrigate::sClass, false, 5, u"MissileHint1", u"MissileHint2"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new profile: the first spawn shows the first hint.
    Spawn(c.shipClass, c.bomber);
    EXPECT_EQ(mBrain->mHint, Text(c.first));
    CloseCommonHint();
    // The pilot has flown the type now; the next spawn still shows the second hint.
    mBrain->mPermaStats.mPerShipStats[c.type].mSecondsIn = 30;
    Spawn(c.shipClass, c.bomber);
    EXPECT_EQ(mBrain->mHint, Text(c.second));
    // Without this the second hint's text would still be in mHint and the check after the third
    // spawn would fail.
    CloseCommonHint();
    // Later spawns show none.
    Spawn(c.shipClass, c.bomber);
    EXPECT_FALSE(HasHint());
  }
}

TEST_F(HintTest, AnEscapePodGetsNoShipHint)
{
  Spawn(EscapePod::sClass);
  EXPECT_FALSE(HasHint());
  // The slot stays unset too, so the pod does not count as having shown a first hint.
  EXPECT_EQ(mBrain->mHasShownFirstTooltip[3], 0);
}

TEST_F(HintTest, TheCaptureVolumeHintShowsOncePerProfile)
{
  ZFShowHUDClipFrame(Clip(u"iEject"), 1);
  mBrain->mShouldShowEjectScreen = 1;
  // Set so that the later check can show the capture volume's hint clearing it.
  mBrain->mShouldShowWeaponHintOnNextHit = 1;
  // A hint up: the eject prompt goes, the capture volume's hint waits for another death.
  ASSERT_EQ(mBrain->ShowHint(ZUString(u"other")), 1);
  EXPECT_EQ(mBrain->WasKilledByCaptureVolume(), 0);
  EXPECT_EQ(Frame(Clip(u"iEject")), 0);
  EXPECT_FALSE(mBrain->mShouldShowEjectScreen);
  EXPECT_EQ(mBrain->mHint, ZUString(u"other"));
  // The profile flag is set only when the hint really goes up, so a blocked attempt does not use
  // up the single showing.
  EXPECT_FALSE(mBrain->mPermaStats.mHasDiedFromALockingCapturePoint);
  CloseCommonHint();

  mBrain->WasKilledByCaptureVolume();
  EXPECT_EQ(mBrain->mHint, Text(u"KilledByCaptureVolume"));
  EXPECT_TRUE(mBrain->mIsHintStringInUse);
  EXPECT_FALSE(mBrain->mShouldShowWeaponHintOnNextHit);
  EXPECT_TRUE(mBrain->mPermaStats.mHasDiedFromALockingCapturePoint);
  CloseCommonHint();
  mBrain->WasKilledByCaptureVolume();
  EXPECT_FALSE(HasHint());
}

TEST_F(HintTest, AFriendlyHealerGivesItsHintOncePerProfile)
{
  SkirmishShip* healer = MakeShip(SkirmishSupportShip::sClass);
  struct Case
  {
    const char* name;
    int32 healerFaction;
    bool shown;
  };
  // The order of rows matters: the enemy comes first to show that it does not use up the
  // once-per-profile hint, then the friendly healer uses it, and the same healer again gives
  // nothing.
  const Case cases[] = {{"enemy healer", 2, false}, {"friendly healer", 1, true}, {"again", 1, false}};
  mShip->mFaction = 1;
  mShip->mSupportShipHealingUs = healer;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    healer->mFaction = c.healerFaction;
    mBrain->ShowSupportHealedHint(mShip);
    EXPECT_EQ(mBrain->mHint == Text(u"SupportHealedMeHint"), c.shown);
    // Closing after each row empties mHint; otherwise the last row would still find the friendly
    // healer's text.
    CloseCommonHint();
  }
  EXPECT_TRUE(mBrain->mPermaStats.mHasSupportShipEverHealedUs);
  mShip->mSupportShipHealingUs = nullptr;
}
}  // namespace
