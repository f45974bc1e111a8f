// The capture volume: filling by one or more ships, draining and changing hands with its
// triggers and award, contest and the one faction allowed to capture, decay, the lock and its
// close, a client's check of replicated values, and the authored colour check.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/world/Avatar.h"
#include "tests/velmora/objects/CaptureFixture.h"
#include "velmora/pilots/SkirmishAvatar.h"

class CaptureVolumeTest : public ZTCaptureWorldTest
{
};

TEST_F(CaptureVolumeTest, ShipsFillAnEmptyVolumeInTheTimeTheirNumberAllows)
{
  gFrameDeltaTime = 0.01f;
  const struct
  {
    int32 mShips;
    float mTimeToCapture;
    float mSeconds;  // until full; 0: the first frame
  } cases[] = {
      {1, 10.0f, 10.0f},
      {2, 10.0f, 10.0f / 1.5f},
      {3, 10.0f, 10.0f / 2.0f},
      // No capture time: full at once (the division would give no number).
      {1, 0.0f, 0.0f},
      {2, -3.0f, 0.0f},
  };
  for (const auto& c : cases)
  {
    ZECaptureVolume* volume = MakeVolume(c.mTimeToCapture);
    ASSERT_NE(volume, nullptr);
    for (int32 i = 0; i < c.mShips; ++i)
      PutShipInside(volume, 1);
    int32 frames = 0;
    while (!volume->mUnderFactionControl && frames < 5000)
    {
      volume->Tick();
      ++frames;
    }
    const float seconds = (frames - 1) * gFrameDeltaTime;
    EXPECT_NEAR(seconds, c.mSeconds, 0.02f) << c.mShips << " ships, " << c.mTimeToCapture << " s";
    EXPECT_EQ(volume->mFaction, 1);
    EXPECT_FLOAT_EQ(volume->mPercentCaptured, 1.0f);
    EXPECT_TRUE(std::isfinite(volume->mPercentCaptured));
    EXPECT_FALSE(volume->mHasLostControlSinceLastCaptureAwarded);
  }
}

TEST_F(CaptureVolumeTest, AnEnemyDrainsTheVolumeThenTakesItAndIsCredited)
{
  gFrameDeltaTime = 0.1f;
  ZECaptureVolume* volume = MakeVolume(10.0f);
  volume->mFaction = 1;
  volume->mPercentCaptured = 0.6f;
  volume->mUnderFactionControl = 1;
  volume->mHasLostControlSinceLastCaptureAwarded = 0;
  ZOStrudelTrigger* lostBy1 = AddCaptureTrigger(volume, true, 1);
  ZOStrudelTrigger* lostBy2 = AddCaptureTrigger(volume, true, 2);
  ZOStrudelTrigger* takenBy2 = AddCaptureTrigger(volume, false, 2);
  ZOStrudelTrigger* takenBy1 = AddCaptureTrigger(volume, false, 1);
  SkirmishShip* raider = PutShipInside(volume, 2);
  mSkirmish->mPointsPerPointCaptured = 1;

  TickFor(volume, 5.9f);
  EXPECT_EQ(volume->mFaction, 1);
  EXPECT_EQ(lostBy1->mPrevTriggers, 0);
  TickFor(volume, 0.2f);
  EXPECT_EQ(volume->mFaction, 0);
  EXPECT_EQ(volume->mPreviousFaction, 1);
  EXPECT_FALSE(volume->mUnderFactionControl);
  EXPECT_EQ(lostBy1->mPrevTriggers, 1);
  EXPECT_EQ(lostBy2->mPrevTriggers, 0);

  // The next frame makes faction 2 the filler, from 0; ten seconds later it holds the volume.
  TickFor(volume, 10.2f);
  EXPECT_EQ(volume->mFaction, 2);
  EXPECT_TRUE(volume->mUnderFactionControl);
  EXPECT_EQ(takenBy2->mPrevTriggers, 1);
  EXPECT_EQ(takenBy1->mPrevTriggers, 0);
  ASSERT_TRUE(raider->mAvatar->IsOfClass(SkirmishAvatar::sClass));
  EXPECT_EQ(static_cast<SkirmishAvatar*>(raider->mAvatar)->mPointsCaptured, 1);

  // Holding it awards nothing more.
  TickFor(volume, 5.0f);
  EXPECT_EQ(takenBy2->mPrevTriggers, 1);
  EXPECT_EQ(static_cast<SkirmishAvatar*>(raider->mAvatar)->mPointsCaptured, 1);
}

TEST_F(CaptureVolumeTest, ContestAndTheOneFactionAllowedToCapture)
{
  const struct
  {
    int32 mOwner;
    float mPercent;
    int32 mOnlyFaction;
    std::vector<int32> mShips;
    int32 mCapturing;
    int32 mContesting;
    int32 mFactionAfter;
    bool mMoves;
  } cases[] = {
      // One ship of each: frozen, whoever owns it.
      {0, 0.0f, 0, {1, 2}, 1, 2, 1, false},
      {1, 0.4f, 0, {1, 2}, 1, 2, 1, false},
      // An owned volume is contested by the side that does not own it; the first side seen
      // stays the capturing one.
      {2, 0.4f, 0, {1, 2}, 1, 1, 2, false},
      // Only faction 1 may capture: a lone faction-2 ship changes nothing.
      {0, 0.0f, 1, {2}, 0, 0, 0, false},
      // A neutral volume with both inside takes 1 as capturing and 2 as contesting either way.
      {0, 0.0f, 1, {1, 2}, 1, 2, 1, false},
      {0, 0.0f, 1, {2, 1}, 1, 2, 1, false},
      // Three of faction 1: they fill.
      {0, 0.0f, 0, {1, 1, 1}, 1, 0, 1, true},
  };
  for (const auto& c : cases)
  {
    ZECaptureVolume* volume = MakeVolume();
    volume->mFaction = c.mOwner;
    volume->mPercentCaptured = c.mPercent;
    volume->mOnlyFactionThatCanCapture = c.mOnlyFaction;
    for (int32 faction : c.mShips)
      PutShipInside(volume, faction);
    volume->Tick();
    EXPECT_EQ(volume->mCapturingFaction, c.mCapturing) << c.mOwner << " " << c.mShips.size();
    EXPECT_EQ(volume->mContestingFaction, c.mContesting) << c.mOwner << " " << c.mShips.size();
    EXPECT_EQ(volume->mFaction, c.mFactionAfter);
    EXPECT_EQ(volume->mPercentCaptured != c.mPercent, c.mMoves);
  }
}

TEST_F(CaptureVolumeTest, AnEmptyVolumeDecaysUnlessItNeverDoes)
{
  gFrameDeltaTime = 0.5f;
  const struct
  {
    bool mUnderControl;
    bool mNeverDecay;
    float mSeconds;
    float mPercent;
    int32 mFaction;
    int32 mPrevious;
  } cases[] = {
      // Never held: it drifts to 0 and turns neutral.
      {false, false, 5.0f, 0.0f, 0, 1},
      {false, false, 2.0f, 0.3f, 1, 0},
      {false, true, 5.0f, 0.5f, 1, 0},
      // Held but drained: the owner regains it, up to full.
      {true, false, 2.0f, 0.7f, 1, 0},
      {true, false, 8.0f, 1.0f, 1, 0},
  };
  for (const auto& c : cases)
  {
    ZECaptureVolume* volume = MakeVolume();
    volume->mFaction = 1;
    volume->mPercentCaptured = 0.5f;
    volume->mUnderFactionControl = c.mUnderControl;
    volume->mNeverDecay = c.mNeverDecay;
    TickFor(volume, c.mSeconds);
    EXPECT_NEAR(volume->mPercentCaptured, c.mPercent, 1e-4f) << c.mSeconds;
    EXPECT_EQ(volume->mFaction, c.mFaction);
    EXPECT_EQ(volume->mPreviousFaction, c.mPrevious);
  }
}

TEST_F(CaptureVolumeTest, ALockedVisibleVolumeClosesOnTheShipsInside)
{
  gFrameDeltaTime = 0.5f;
  ZECaptureVolume* volume = MakeVolume();
  volume->mSecondsUntilLockedPointCloses = 5.0f;
  volume->mLockArmSpeedModifier = 1.0f;
  volume->mMaxLockArmRotation = 90.0f;
  SkirmishShip* ship = PutShipInside(volume, 1);
  ship->mCanEject = 1;
  volume->SetLocked(true);
  EXPECT_TRUE(volume->mIsLocked);
  EXPECT_FLOAT_EQ(volume->mTimeWhenLockedCaptureCloses, gGameTime + 5.0f);

  // Frozen while the close is pending.
  TickFor(volume, 4.5f);
  EXPECT_FLOAT_EQ(volume->mPercentCaptured, 0.0f);
  EXPECT_GT(ship->mHealth, 0.0f);
  TickFor(volume, 1.0f);
  EXPECT_FALSE(ship->mHealth > 0.0f);
  EXPECT_FALSE(ship->mCanEject);
  EXPECT_FLOAT_EQ(volume->mTimeWhenLockedCaptureCloses, 0.0f);
  EXPECT_TRUE(volume->mCanBlock);

  volume->SetLocked(false);
  EXPECT_FALSE(volume->mIsLocked);
  EXPECT_FALSE(volume->mCanBlock);
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(CaptureVolumeTest, ANoDelayLockReadsClosedAndAHiddenVolumeNeverCloses)
{
  const struct
  {
    float mDelay;
    bool mHidden;
    float mClosesIn;  // from now
  } cases[] = {
      {0.0f, false, 0.0f},
      {-2.0f, false, -2.0f},
      // Hidden: no close is pending.
      {5.0f, true, -100.0f},
  };
  for (const auto& c : cases)
  {
    ZECaptureVolume* volume = MakeVolume();
    volume->mSecondsUntilLockedPointCloses = c.mDelay;
    volume->mLockArmSpeedModifier = 1.0f;
    volume->mInvisible = c.mHidden;
    volume->SetLocked(true);
    EXPECT_FLOAT_EQ(volume->mTimeWhenLockedCaptureCloses, gGameTime + c.mClosesIn);
    // A delay of 0 or less reads as fully closed, never as a division by 0.
    if (!c.mHidden)
    {
      EXPECT_FLOAT_EQ(volume->GetCloseProgress(), 1.0f) << c.mDelay;
    }
  }
}

TEST_F(CaptureVolumeTest, AClientRefusesReplicatedValuesItCannotUse)
{
  const struct
  {
    const char16_t* mMember;
    int32 mFaction;
    float mPercent;
    int32 mFactionAfter;
    float mPercentAfter;
  } cases[] = {
      {u"mFaction", -1, 0.5f, 0, 0.5f},
      {u"mFaction", 3, 0.5f, 0, 0.5f},
      {u"mFaction", std::numeric_limits<int32>::min(), 0.5f, 0, 0.5f},
      {u"mFaction", 2, 0.5f, 2, 0.5f},
      {u"mPercentCaptured", 1, std::numeric_limits<float>::quiet_NaN(), 1, 0.0f},
      {u"mPercentCaptured", 1, std::numeric_limits<float>::infinity(), 1, 0.0f},
      {u"mPercentCaptured", 1, 0.25f, 1, 0.25f},
  };
  for (const auto& c : cases)
  {
    ZECaptureVolume* volume = MakeVolume();
    volume->mFaction = c.mFaction;
    volume->mPercentCaptured = c.mPercent;
    volume->OnMemberVarReplicated(ZUID(c.mMember, 1));
    EXPECT_EQ(volume->mFaction, c.mFactionAfter);
    EXPECT_EQ(volume->mPercentCaptured, c.mPercentAfter);
    // The next tick neither stops the program nor keeps a value outside the colour table.
    volume->Tick();
    EXPECT_TRUE(Fatals().empty()) << (Fatals().empty() ? "" : std::string(Fatals()[0].begin(), Fatals()[0].end()));
  }
}

TEST_F(CaptureVolumeTest, AClientTicksOnWhateverItsHostSent)
{
  SetRole(ENPT_Client);
  // A player whose faction the colour table lacks takes the volume.
  ZECaptureVolume* taken = MakeVolume();
  PutShipInside(taken, 3);
  uint32 badBefore = BadPackets();
  taken->Tick();
  EXPECT_EQ(taken->mFaction, 0);
  EXPECT_GT(BadPackets(), badBefore);
  // A locked volume with a capturing faction and a contesting faction that are not the level's.
  ZECaptureVolume* locked = MakeVolume();
  locked->mIsLocked = 1;
  locked->mFactionThatCanCaptureWhenLocked = 1;
  locked->mContestingFaction = 9;
  badBefore = BadPackets();
  locked->Tick();
  EXPECT_EQ(locked->mFactionThatCanCaptureWhenLocked, 0);
  EXPECT_EQ(locked->mContestingFaction, 0);
  EXPECT_EQ(BadPackets() - badBefore, 2u);
  SetRole(ENPT_SinglePlayer);
  EXPECT_TRUE(Fatals().empty()) << (Fatals().empty() ? "" : std::string(Fatals()[0].begin(), Fatals()[0].end()));
}

TEST_F(CaptureVolumeTest, AuthoredFactionsWithoutColoursAndLockedCaptureStopTheProgram)
{
  ZECaptureVolume* volume = MakeVolume();
  volume->mFaction = 3;
  volume->mNeverDecay = 1;
  volume->Tick();
  ASSERT_EQ(Fatals().size(), 1u);
  const std::u16string text = Fatals()[0];
  EXPECT_EQ(text.rfind(u"The controlling faction is 3 but ", 0), 0u);
  EXPECT_NE(text.find(u"\ndoesn't have enough faction colors!"), std::u16string::npos);

  Fatals().clear();
  volume->mFaction = 0;
  volume->mContestingFaction = 0;
  volume->mFactionThatCanCaptureWhenLocked = 1;
  volume->mIsLocked = 1;
  volume->Tick();
  ASSERT_FALSE(Fatals().empty());
  EXPECT_EQ(Fatals()[0], u"LockedTick() is being called with mFactionThatCanCaptureWhenLocked != 0, not cool.");
}
