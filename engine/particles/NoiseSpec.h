// Fractal gradient noise (the reference Perlin noise over one, two or three dimensions, summed
// over octaves) and the attack-sustain-release envelope: the two shapers of the flow control
// units. The gradient tables are global, built once at start-up from the main thread's generator
// and only read afterwards, by the main thread and the particle ticker.
#pragma once

#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

#define ZCNOISESPEC_MEMBERS(X)                             \
  X(Member, float, mScale, ZREFL_PRIM(Float), 0x0)         \
  X(Member, float, mThreshLow, ZREFL_PRIM(Float), 0x0)     \
  X(Member, float, mThreshHigh, ZREFL_PRIM(Float), 0x0)    \
  X(Member, ZPBool, mTurbulence, ZREFL_PRIM(Bool), 0x0)    \
  X(Member, ZPBool, mIsLocal, ZREFL_PRIM(Bool), 0x0)       \
  X(Member, float, mAlpha, ZREFL_PRIM(Float), 0x0)         \
  X(Member, float, mBeta, ZREFL_PRIM(Float), 0x0)          \
  X(Member, int32, mIterations, ZREFL_PRIM(Int), 0x0)      \
  X(Member, ZCMatrix, mMatrix, ZREFL_RECORD(ZCMatrix), 0x0) \
  X(Member, int32, mDimensions, ZREFL_PRIM(Int), 0x0)

struct ZCNoiseSpec
{
  ZREFL_DECLARE_MEMBERS(ZCNOISESPEC_MEMBERS)

  // Builds the tables from the calling thread's generator; nothing when they exist.
  static void InitNoiseTables();
  static void FreeNoiseTables();
  static bool AreNoiseTablesInitted();

  // Octave sum mapped into [mThreshLow, mThreshHigh].
  float Evaluate1D(float inX) const;
  // The same over (x, y) moved by mMatrix.
  float Evaluate2D(float inX, float inY) const;
  // |octave sum| at inPoint / mScale plus inOrigin's translation; not range-mapped.
  float Evaluate3D(const ZCVector3& inPoint, const ZCMatrix& inOrigin) const;

  // One octave of the reference noise; 0 for a non-finite coordinate.
  static float Noise1(float inX);
  static float Noise2(float inX, float inY);
  static float Noise3(float inX, float inY, float inZ);

  // The tables, for checks: the permutation and the 1D gradients (514 entries each).
  static const int32* GetPermutation();
  static const float* GetGradients1();

  ZREFL_REFLECTED_RECORD(ZCNoiseSpec)
};

// The envelope's states (mState).
enum EAsrState : int32
{
  EAS_Attack = 0,
  EAS_Sustain = 1,
  EAS_Release = 2,
  EAS_Off = 3,
  EAS_Pause = 4,
};

// Three reflected runs with the envelope's run-time values between them: the total length and
// the triggered flag after the loop pause range, the raw level after the state. Those are
// recomputed on every start and never stored.
#define ZCASR_MEMBERS_SETTINGS(X)                          \
  X(Member, float, mAttackTime, ZREFL_PRIM(Float), 0x0)    \
  X(Member, int32, mAttackSmooth, ZREFL_PRIM(Int), 0x0)    \
  X(Member, float, mSustainTime, ZREFL_PRIM(Float), 0x0)   \
  X(Member, float, mSustainLevel, ZREFL_PRIM(Float), 0x0)  \
  X(Member, float, mReleaseTime, ZREFL_PRIM(Float), 0x0)   \
  X(Member, int32, mReleaseSmooth, ZREFL_PRIM(Int), 0x0)   \
  X(Member, ZPBool, mLoop, ZREFL_PRIM(Bool), 0x0)          \
  X(Member, float, mMinLoopPause, ZREFL_PRIM(Float), 0x0)  \
  X(Member, float, mMaxLoopPause, ZREFL_PRIM(Float), 0x0)
#define ZCASR_MEMBERS_STATE(X)                                  \
  X(Member, ZPBool, mHasBeenUnTriggered, ZREFL_PRIM(Bool), 0x0) \
  X(Member, int32, mState, ZREFL_PRIM(Int), 0x0)
#define ZCASR_MEMBERS_LEVELS(X)                               \
  X(Member, float, mCurLevelSmoothed, ZREFL_PRIM(Float), 0x0) \
  X(Member, float, mLevelAtRelease, ZREFL_PRIM(Float), 0x0)   \
  X(Member, float, mPauseCount, ZREFL_PRIM(Float), 0x0)       \
  X(Member, float, mTotalElapsed, ZREFL_PRIM(Float), 0x0)
#define ZCASR_MEMBERS(X)     \
  ZCASR_MEMBERS_SETTINGS(X) \
  ZCASR_MEMBERS_STATE(X)    \
  ZCASR_MEMBERS_LEVELS(X)

struct ZCAsr
{
  ZREFL_DECLARE_MEMBERS(ZCASR_MEMBERS_SETTINGS)
  float mTotalLength;
  ZPBool mIsTriggered;
  ZREFL_DECLARE_MEMBERS(ZCASR_MEMBERS_STATE)
  float mCurLevel;
  ZREFL_DECLARE_MEMBERS(ZCASR_MEMBERS_LEVELS)

  void Init();
  void Trigger();
  void Release(bool inClearTrigger);
  // Advances by inDeltaTime and answers the raw level; mCurLevelSmoothed follows it.
  float Update(float inDeltaTime);
  void Set(float inAttack, float inSustain, float inSustainLevel, float inRelease);

  float GetLevel() const { return mCurLevel; }
  bool IsTriggered() const { return mIsTriggered != 0; }
  float GetTotalLength() const { return mTotalLength; }

  ZREFL_REFLECTED_RECORD(ZCAsr)

private:
  void Finish();
  float Smooth() const;
};
