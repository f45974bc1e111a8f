// The attack-sustain-release envelope: its start, its timed and held sustains, the release, the
// loop pause, retriggers and the smoothed level.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/particles/NoiseSpec.h"
#include "foundation/core/Random.h"

namespace
{
// Init runs here with only the four envelope values set, so a test that changes the loop or its
// pause range afterwards calls Init again.
ZCAsr MakeAsr(float inAttack, float inSustain, float inLevel, float inRelease)
{
  ZCAsr asr{};
  asr.mAttackTime = inAttack;
  asr.mSustainTime = inSustain;
  asr.mSustainLevel = inLevel;
  asr.mReleaseTime = inRelease;
  asr.Init();
  return asr;
}

// Updates until the state changes (at most inLimit steps); answers the steps taken.
int32 RunUntilStateChanges(ZCAsr& ioAsr, float inStep, int32 inLimit)
{
  // The step that changes the state is counted. A return of inLimit alone doesn't prove a change,
  // so callers check mState afterwards.
  const int32 state = ioAsr.mState;
  int32 steps = 0;
  while (ioAsr.mState == state && steps < inLimit)
  {
    ioAsr.Update(inStep);
    ++steps;
  }
  return steps;
}

TEST(AsrTest, InitPausesAndOrdersTheLoopPauseRange)
{
  ZCAsr asr = MakeAsr(1.0f, 2.0f, 1.0f, 3.0f);
  // The range is given reversed on purpose: Init must raise the maximum to the minimum, 4.
  asr.mMinLoopPause = 4.0f;
  asr.mMaxLoopPause = 1.0f;
  asr.Init();
  EXPECT_EQ(EAS_Pause, asr.mState);
  EXPECT_EQ(4.0f, asr.mMaxLoopPause);
  // Attack, sustain and release only, 1 + 2 + 3; the loop pause is not part of the length.
  EXPECT_EQ(6.0f, asr.GetTotalLength());
  // Not triggered: a pause stays silent.
  EXPECT_EQ(0.0f, asr.Update(10.0f));
  EXPECT_EQ(EAS_Pause, asr.mState);
}

TEST(AsrTest, RunsThroughItsStatesByTime)
{
  struct Case
  {
    float attack, sustain, level, release;
    int32 stateAfterFirstUpdate;
    float levelAfterFirstUpdate;
  };
  const Case cases[] = {
      {0.0f, 1.0f, 0.8f, 0.5f, EAS_Sustain, 0.8f},  // no attack: the sustain level at once
      {1.0f, 1.0f, 0.8f, 0.5f, EAS_Attack, 0.08f},  // 0.1 s of a 1 s attack to 0.8
  };
  for (const Case& c : cases)
  {
    ZCAsr asr = MakeAsr(c.attack, c.sustain, c.level, c.release);
    asr.Trigger();
    EXPECT_FLOAT_EQ(c.levelAfterFirstUpdate, asr.Update(0.1f));
    EXPECT_EQ(c.stateAfterFirstUpdate, asr.mState);
    RunUntilStateChanges(asr, 0.1f, 100);
    // Only the case that was still in its attack has a sustain left to run through here.
    if (asr.mState == EAS_Sustain)
      RunUntilStateChanges(asr, 0.1f, 100);
    EXPECT_EQ(EAS_Release, asr.mState);
    // The release ends in off without a loop.
    RunUntilStateChanges(asr, 0.1f, 100);
    EXPECT_EQ(EAS_Off, asr.mState);
    EXPECT_EQ(0.0f, asr.Update(0.1f));
    // The states change on whole 0.1 s steps, so the total may run past the nominal 1.5 s or 2.5 s
    // by a couple of steps.
    EXPECT_NEAR(c.attack + c.sustain + c.release, asr.mTotalElapsed, 0.25f);
  }
}

TEST(AsrTest, AZeroSustainTimeHoldsUntilReleased)
{
  ZCAsr asr = MakeAsr(0.5f, 0.0f, 0.6f, 0.5f);
  asr.Trigger();
  // 20 s, far beyond the attack and release times together: only Release may end this sustain.
  for (int32 i = 0; i < 200; ++i)
    asr.Update(0.1f);
  EXPECT_EQ(EAS_Sustain, asr.mState);
  EXPECT_EQ(0.6f, asr.GetLevel());
  asr.Release(true);
  EXPECT_EQ(EAS_Release, asr.mState);
  EXPECT_FALSE(asr.IsTriggered());
  EXPECT_EQ(0.6f, asr.mLevelAtRelease);
  // One step of the 0.5 s release takes 0.12 off 0.6, leaving 0.48.
  EXPECT_FLOAT_EQ(0.6f - 0.1f * 0.6f / 0.5f, asr.Update(0.1f));
  const int32 steps = RunUntilStateChanges(asr, 0.1f, 100);
  EXPECT_EQ(EAS_Off, asr.mState);
  EXPECT_LE(steps, 6);
}

TEST(AsrTest, ALoopPausesForADrawnTimeAndRestartsByItself)
{
  for (uint32 seed : {3u, 11u, 2024u})
  {
    ZCAsr asr = MakeAsr(0.1f, 0.1f, 1.0f, 0.1f);
    asr.mLoop = 1;
    asr.mMinLoopPause = 1.0f;
    asr.mMaxLoopPause = 2.0f;
    asr.Init();
    ZFSRand(seed);
    const float expectedPause = 1.0f + 1.0f * ZFRandomUnitFloat();
    // Seeding again makes Trigger draw the same random number that expectedPause was computed
    // from.
    ZFSRand(seed);
    asr.Trigger();
    EXPECT_EQ(expectedPause, asr.mPauseCount);
    ASSERT_TRUE(asr.mPauseCount >= 1.0f && asr.mPauseCount < 2.0f);

    // With mLoop set the release ends in the pause, not in off.
    while (asr.mState != EAS_Pause)
      asr.Update(0.01f);
    const int32 steps = RunUntilStateChanges(asr, 0.01f, 1000);
    EXPECT_EQ(EAS_Attack, asr.mState);
    // The pause ends on a whole step, so it may differ by one step of 0.01 s, plus rounding.
    EXPECT_NEAR(expectedPause, steps * 0.01f, 0.0101f);
  }
}

TEST(AsrTest, ARetriggerResumesTheAttackWhereTheLevelStands)
{
  ZCAsr asr = MakeAsr(2.0f, 1.0f, 1.0f, 1.0f);
  asr.Trigger();
  asr.Update(0.8f);  // level 0.4
  asr.Release(false);
  // The fall is the sustain level over the release time, 1 per second, not scaled to the 0.4 it
  // started from.
  asr.Update(0.1f);  // level 0.3
  EXPECT_EQ(EAS_Release, asr.mState);
  asr.Trigger();
  EXPECT_EQ(EAS_Attack, asr.mState);
  // The elapsed time is set to where a 2 s attack reaches 0.3, which is 0.6 s, so the level
  // doesn't jump.
  EXPECT_FLOAT_EQ(0.3f * 2.0f, asr.mTotalElapsed);
  EXPECT_FLOAT_EQ(0.3f, asr.mLevelAtRelease);
}

TEST(AsrTest, SmoothingShapesTheAttack)
{
  struct Case
  {
    int32 smooth;
    float expected;
  };
  const float level = 0.25f;
  const Case cases[] = {
      {0, level},
      {2, std::sin(level * 1.5707963f)},
      {1, std::sin(level * 1.5707963f - 1.5707963f) + 1.0f},
  };
  for (const Case& c : cases)
  {
    ZCAsr asr = MakeAsr(1.0f, 1.0f, 1.0f, 1.0f);
    asr.mAttackSmooth = c.smooth;
    asr.Trigger();
    // Update returns the linear level in each mode; only mCurLevelSmoothed is shaped: about 0.383
    // for mode 2, ahead of the line, and 0.076 for mode 1, behind it.
    EXPECT_FLOAT_EQ(level, asr.Update(0.25f));
    EXPECT_FLOAT_EQ(c.expected, asr.mCurLevelSmoothed) << c.smooth;
  }
}

TEST(AsrTest, SetRestartsAnEnvelopePastItsNewLength)
{
  ZCAsr asr = MakeAsr(1.0f, 5.0f, 1.0f, 1.0f);
  asr.Trigger();
  // 3 s in: within the old length of 7 s, but past the 1.5 s that Set gives, hence the restart in
  // the attack.
  for (int32 i = 0; i < 30; ++i)
    asr.Update(0.1f);
  EXPECT_EQ(EAS_Sustain, asr.mState);
  asr.Set(0.5f, 0.5f, 0.5f, 0.5f);
  EXPECT_EQ(EAS_Attack, asr.mState);
  EXPECT_EQ(1.5f, asr.GetTotalLength());
}
}  // namespace
