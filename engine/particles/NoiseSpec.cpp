/*
 * Evaluates layered gradient noise in one to three dimensions and runs an attack, sustain, release
 * envelope; the two share only the random generator. The noise reads one table block, reached
 * through sTables, that InitNoiseTables has to fill before any evaluation and FreeNoiseTables
 * gives back. An Evaluate call scales its input, sums octaves of the matching Noise function and,
 * in 1D and 2D, maps the sum to the spec's thresholds. The envelope is a state machine: Trigger
 * and Release change its state, and Update, called with each time step, moves the level and ends
 * or loops the run.
 */
#include "engine/particles/NoiseSpec.h"

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/Random.h"

#include <cmath>

ZREFL_DEFINE_RECORD(ZCNoiseSpec, ZCNOISESPEC_MEMBERS)
ZREFL_DEFINE_RECORD(ZCAsr, ZCASR_MEMBERS)

namespace
{
constexpr int32 kTableSize = 256;
// Two copies of the 256 entries plus 2 let a lookup add a cell (0 to 255) to a permutation value
// (0 to 255) without wrapping: the largest index is 510, below 514.
constexpr int32 kTableEntries = kTableSize + kTableSize + 2;
constexpr float kInputOffset = 4096.0f;

// One block, in this order: p, g1, g2 (x, y pairs), g3 (x, y, z triples).
struct ZCNoiseTables
{
  int32 mP[kTableEntries];
  float mG1[kTableEntries];
  float mG2[kTableEntries][2];
  float mG3[kTableEntries][3];
};

ZCNoiseTables* sTables = nullptr;

// Maps a unit random number to the range -1 to 1: 0 gives -1, 0.5 gives 0 and 1 gives 1.
float RandomGradient()
{
  return 2.0f * ZFRandomUnitFloat() - 1.0f;
}

// A zero vector (possible, if unlikely, from the generator) stays zero instead of becoming NaN.
void Normalize(float* ioVector, int32 inCount)
{
  float lengthSquared = 0.0f;
  for (int32 i = 0; i < inCount; ++i)
    lengthSquared += ioVector[i] * ioVector[i];
  const float length = std::sqrt(lengthSquared);
  if (length == 0.0f)
    return;
  for (int32 i = 0; i < inCount; ++i)
    ioVector[i] = ioVector[i] / length;
}

// The lattice cell of one coordinate: the integer part of v + 4096 modulo 256 and the two
// fractional offsets. The integer part is reduced as a float first, so no value (huge or not)
// goes through an out-of-range conversion; every input that fits an int gives the same cell.
struct ZCLattice
{
  int32 mB0;
  int32 mB1;
  float mR0;
  float mR1;

  explicit ZCLattice(float inV)
  {
    // For inputs from -4096 up the sum is not negative, so truncation equals rounding down and mR0
    // lies in [0, 1). For -0.25, t is 4095.75: mB0 is 255, mB1 wraps to 0, mR0 is 0.75 and mR1 is
    // -0.25.
    const float t = inV + kInputOffset;
    const float whole = std::trunc(t);
    mB0 = int32(std::fmod(whole, 256.0f)) & (kTableSize - 1);
    mB1 = (mB0 + 1) & (kTableSize - 1);
    mR0 = t - whole;
    mR1 = mR0 - 1.0f;
  }
};

float SCurve(float inR)
{
  return inR * inR * (3.0f - 2.0f * inR);
}

float Lerp(float inT, float inA, float inB)
{
  return inA + inT * (inB - inA);
}

const ZCNoiseTables& Tables()
{
  ZFAssert(sTables != nullptr);
  return *sTables;
}

// The octave sum: each octave's amplitude divisor grows by mAlpha, its input by mBeta.
// ioInput is the input's components, multiplied in place from one octave to the next.
template <int32 N, class NoiseAt>
float SumOctaves(const ZCNoiseSpec& inSpec, float (&ioInput)[N], NoiseAt inNoiseAt)
{
  float sum = 0.0f;
  float divisor = 1.0f;
  for (int32 i = 0; i < inSpec.mIterations; ++i)
  {
    // The divisor and the input change after the sample, so the first octave has full weight and
    // unscaled input. With mAlpha and mBeta both 2, three octaves have weights 1, 1/2 and 1/4 at
    // frequencies 1, 2 and 4.
    sum += inNoiseAt(ioInput) / divisor;
    divisor *= inSpec.mAlpha;
    for (float& component : ioInput)
      component *= inSpec.mBeta;
  }
  // A sum of 0.2 becomes 0.4 with turbulence and 0.7 without. With no iterations the results are 0
  // and 0.5.
  return inSpec.mTurbulence ? 2.0f * sum : sum + 0.5f;
}

float MapToRange(const ZCNoiseSpec& inSpec, float inValue)
{
  // The sign is dropped and the size capped at 1: with thresholds 2 and 6, -0.25 gives 3 and 1.8
  // gives 6. A NaN fails the comparison and so counts as 1.
  const float amount = std::fabs(inValue) < 1.0f ? std::fabs(inValue) : 1.0f;
  return inSpec.mThreshLow + (inSpec.mThreshHigh - inSpec.mThreshLow) * amount;
}
}  // namespace

// A second call returns at once and keeps the tables. The permutation, then the 1D, 2D and 3D
// gradients draw from the same generator, so reordering these loops changes the noise for a given
// generator state.
void ZCNoiseSpec::InitNoiseTables()
{
  if (sTables)
    return;
  ZCNoiseTables* tables = static_cast<ZCNoiseTables*>(ZFAlloc(int32(sizeof(ZCNoiseTables)), 8));
  int32* p = tables->mP;
  for (int32 i = 0; i < kTableSize; ++i)
    p[i] = i;
  // Only swaps are made, so p still holds each of 0 to 255 exactly once.
  for (int32 j = 0; j < kTableSize - 1; ++j)
  {
    const int32 k = ZFRand() % kTableSize;
    const int32 swap = p[kTableSize - 1 - j];
    p[kTableSize - 1 - j] = p[k];
    p[k] = swap;
  }
  // The order matters for the last two entries: at i = 256 and 257 the loop reads p[256] and
  // p[257], which it wrote at i = 0 and 1.
  for (int32 i = 0; i < kTableSize + 2; ++i)
    p[kTableSize + i] = p[i];

  for (int32 i = 0; i < kTableSize; ++i)
    tables->mG1[i] = RandomGradient();
  for (int32 i = 0; i < kTableSize; ++i)
  {
    for (float& component : tables->mG2[i])
      component = RandomGradient();
    Normalize(tables->mG2[i], 2);
  }
  for (int32 i = 0; i < kTableSize; ++i)
  {
    for (float& component : tables->mG3[i])
      component = RandomGradient();
    Normalize(tables->mG3[i], 3);
  }
  for (int32 i = 0; i < kTableSize + 2; ++i)
  {
    tables->mG1[kTableSize + i] = tables->mG1[i];
    for (int32 c = 0; c < 2; ++c)
      tables->mG2[kTableSize + i][c] = tables->mG2[i][c];
    for (int32 c = 0; c < 3; ++c)
      tables->mG3[kTableSize + i][c] = tables->mG3[i][c];
  }
  // Published last, so AreNoiseTablesInitted is not true while the tables are half filled.
  sTables = tables;
}

// Clearing the pointer makes a second call harmless and lets InitNoiseTables build new tables.
// Pointers obtained from GetPermutation or GetGradients1 dangle after this.
void ZCNoiseSpec::FreeNoiseTables()
{
  if (sTables)
    ZFFree(sTables);
  sTables = nullptr;
}

bool ZCNoiseSpec::AreNoiseTablesInitted()
{
  return sTables != nullptr;
}

const int32* ZCNoiseSpec::GetPermutation()
{
  return Tables().mP;
}

const float* ZCNoiseSpec::GetGradients1()
{
  return Tables().mG1;
}

float ZCNoiseSpec::Noise1(float inX)
{
  const ZCNoiseTables& tables = Tables();
  // An infinity or NaN would make the cell conversion in ZCLattice undefined, so it is answered
  // with 0 first.
  if (!std::isfinite(inX))
    return 0.0f;
  const ZCLattice x(inX);
  // Each side is the distance to a lattice point times that point's gradient, so the noise is 0 at
  // whole-number inputs.
  const float u = x.mR0 * tables.mG1[tables.mP[x.mB0]];
  const float v = x.mR1 * tables.mG1[tables.mP[x.mB1]];
  return Lerp(SCurve(x.mR0), u, v);
}

float ZCNoiseSpec::Noise2(float inX, float inY)
{
  const ZCNoiseTables& tables = Tables();
  if (!std::isfinite(inX) || !std::isfinite(inY))
    return 0.0f;
  const ZCLattice x(inX), y(inY);
  const int32* p = tables.mP;
  const int32 i = p[x.mB0];
  const int32 j = p[x.mB1];
  // The first digit picks the x side of the cell and the second the y side; chaining the lookups
  // gives each corner its own gradient index.
  const int32 b00 = p[i + y.mB0];
  const int32 b10 = p[j + y.mB0];
  const int32 b01 = p[i + y.mB1];
  const int32 b11 = p[j + y.mB1];
  const float sx = SCurve(x.mR0);
  const float sy = SCurve(y.mR0);
  auto at = [&](int32 inIndex, float inRx, float inRy)
  { return inRx * tables.mG2[inIndex][0] + inRy * tables.mG2[inIndex][1]; };
  const float a = Lerp(sx, at(b00, x.mR0, y.mR0), at(b10, x.mR1, y.mR0));
  const float b = Lerp(sx, at(b01, x.mR0, y.mR1), at(b11, x.mR1, y.mR1));
  return Lerp(sy, a, b);
}

float ZCNoiseSpec::Noise3(float inX, float inY, float inZ)
{
  const ZCNoiseTables& tables = Tables();
  if (!std::isfinite(inX) || !std::isfinite(inY) || !std::isfinite(inZ))
    return 0.0f;
  const ZCLattice x(inX), y(inY), z(inZ);
  const int32* p = tables.mP;
  const int32 i = p[x.mB0];
  const int32 j = p[x.mB1];
  const int32 b00 = p[i + y.mB0];
  const int32 b10 = p[j + y.mB0];
  const int32 b01 = p[i + y.mB1];
  const int32 b11 = p[j + y.mB1];
  const float t = SCurve(x.mR0);
  const float sy = SCurve(y.mR0);
  const float sz = SCurve(z.mR0);
  auto at = [&](int32 inIndex, float inRx, float inRy, float inRz)
  {
    const float* q = tables.mG3[inIndex];
    return inRx * q[0] + inRy * q[1] + inRz * q[2];
  };
  // The z cell is added straight to the corner index without another permutation lookup, which is
  // why mG3 is repeated past 256 as well.
  float a = Lerp(t, at(b00 + z.mB0, x.mR0, y.mR0, z.mR0), at(b10 + z.mB0, x.mR1, y.mR0, z.mR0));
  float b = Lerp(t, at(b01 + z.mB0, x.mR0, y.mR1, z.mR0), at(b11 + z.mB0, x.mR1, y.mR1, z.mR0));
  const float c = Lerp(sy, a, b);
  a = Lerp(t, at(b00 + z.mB1, x.mR0, y.mR0, z.mR1), at(b10 + z.mB1, x.mR1, y.mR0, z.mR1));
  b = Lerp(t, at(b01 + z.mB1, x.mR0, y.mR1, z.mR1), at(b11 + z.mB1, x.mR1, y.mR1, z.mR1));
  const float d = Lerp(sy, a, b);
  return Lerp(sz, c, d);
}

float ZCNoiseSpec::Evaluate1D(float inX) const
{
  float q[1] = {inX / mScale};
  return MapToRange(*this, SumOctaves(*this, q, [](const float(&inQ)[1]) { return Noise1(inQ[0]); }));
}

float ZCNoiseSpec::Evaluate2D(float inX, float inY) const
{
  const float x = inX / mScale;
  const float y = inY / mScale;
  const float* m = mMatrix.mElements;
  // These are the first two rows of the matrix with z taken as 0, so m[2] and m[6] drop out. The
  // translation is added after the division by mScale and is therefore in noise cells.
  float q[2] = {m[0] * x + m[1] * y + m[3], m[4] * x + m[5] * y + m[7]};
  return MapToRange(*this, SumOctaves(*this, q, [](const float(&inQ)[2]) { return Noise2(inQ[0], inQ[1]); }));
}

// Only the translation of inOrigin is used, added after scaling. Neither mMatrix nor the
// thresholds apply, so the result is not capped at 1.
float ZCNoiseSpec::Evaluate3D(const ZCVector3& inPoint, const ZCMatrix& inOrigin) const
{
  const ZCVector3 origin = inOrigin.GetTranslation();
  float q[3] = {inPoint.mX / mScale + origin.mX, inPoint.mY / mScale + origin.mY, inPoint.mZ / mScale + origin.mZ};
  return std::fabs(
      SumOctaves(*this, q, [](const float(&inQ)[3]) { return Noise3(inQ[0], inQ[1], inQ[2]); }));
}

// ---------------------------------------------------------------------------------------------
// The envelope.
// ---------------------------------------------------------------------------------------------

namespace
{
constexpr float kHalfPi = 1.5707963f;
}

// The envelope waits in EAS_Pause with mIsTriggered at 0, so Update returns 0 until Trigger is
// called. Raising mMaxLoopPause keeps the random pause range from being negative.
void ZCAsr::Init()
{
  mCurLevel = 0.0f;
  mHasBeenUnTriggered = 0;
  mTotalElapsed = 0.0f;
  mIsTriggered = 0;
  mLevelAtRelease = 0.0f;
  mState = EAS_Pause;
  mPauseCount = 0.0f;
  mTotalLength = mAttackTime + mSustainTime + mReleaseTime;
  if (mMaxLoopPause < mMinLoopPause)
    mMaxLoopPause = mMinLoopPause;
}

void ZCAsr::Trigger()
{
  mLevelAtRelease = mCurLevel;
  mHasBeenUnTriggered = 0;
  mIsTriggered = 1;
  mPauseCount = 0.0f;
  mState = EAS_Attack;
  // A retrigger resumes the attack where the level stands.
  mTotalElapsed = mCurLevel == 0.0f ? 0.0f : mCurLevel * mAttackTime;
  // Draws the pause that follows this run: limits 1 and 3 with a random 0.25 give 1.5.
  if (mLoop)
    mPauseCount = mMinLoopPause + (mMaxLoopPause - mMinLoopPause) * ZFRandomUnitFloat();
  mTotalLength = mAttackTime + mSustainTime + mReleaseTime;
}

// With inClearTrigger false a looping envelope fades, pauses and starts again; with true,
// mIsTriggered is 0 and it stays in the pause.
void ZCAsr::Release(bool inClearTrigger)
{
  mHasBeenUnTriggered = 1;
  if (inClearTrigger)
    mIsTriggered = 0;
  mLevelAtRelease = mCurLevel;
  if (mState == EAS_Attack || mState == EAS_Sustain)
    mState = EAS_Release;
}

// mIsTriggered is left alone, since Update reads it in EAS_Pause to decide whether to count down
// to the next loop.
void ZCAsr::Finish()
{
  mCurLevel = 0.0f;
  mState = mLoop ? EAS_Pause : EAS_Off;
}

float ZCAsr::Update(float inDeltaTime)
{
  if (mState == EAS_Off)
  {
    mCurLevel = 0.0f;
    return 0.0f;
  }
  if (mState == EAS_Pause)
  {
    if (mIsTriggered)
    {
      mPauseCount -= inDeltaTime;
      if (mPauseCount <= 0.0f)
        Trigger();
    }
    else
    {
      mCurLevel = 0.0f;
    }
    return 0.0f;
  }
  mTotalElapsed += inDeltaTime;
  if (mState == EAS_Attack)
  {
    if (mAttackTime == 0.0f)
    {
      mState = EAS_Sustain;
      mCurLevel = mSustainLevel;
    }
    else
    {
      // The climb takes mAttackTime from 0: a sustain level of 0.8, an attack of 2 and a step of
      // 0.5 add 0.2.
      mCurLevel += inDeltaTime * mSustainLevel / mAttackTime;
      if (mCurLevel > mSustainLevel)
      {
        mState = EAS_Sustain;
        mCurLevel = mSustainLevel;
      }
    }
  }
  // Sustain ends by the clock: times of 1, 2 and 1 give a length of 4, and release starts once
  // mTotalElapsed passes 3. A sustain time of 0 holds the level until Release is called.
  if (mState == EAS_Sustain && mTotalLength != 0.0f && mSustainTime != 0.0f &&
      mTotalElapsed > mTotalLength - mReleaseTime)
  {
    if (mReleaseTime != 0.0f)
    {
      mState = EAS_Release;
      mLevelAtRelease = mCurLevel;
    }
    else
    {
      Finish();
    }
  }
  // A release begun just above takes its first step in this same call.
  if (mState == EAS_Release)
  {
    if (mReleaseTime == 0.0f || mCurLevel == 0.0f)
    {
      Finish();
    }
    else if (mLevelAtRelease > 0.0f)
    {
      // The rate comes from the sustain level, not the level at release: with sustain 1 and
      // release 2, a release from 0.5 is over after about 1.
      mCurLevel -= inDeltaTime * mSustainLevel / mReleaseTime;
      if (mCurLevel < 0.0f)
        Finish();
    }
    else
    {
      Finish();
    }
  }
  // Runs after the state changes, so a Finish in this call gives a smoothed 0. The caller gets the
  // linear level; the curve is kept only in mCurLevelSmoothed.
  mCurLevelSmoothed = Smooth();
  return mCurLevel;
}

float ZCAsr::Smooth() const
{
  switch (mState)
  {
    case EAS_Attack:
    {
      if (mAttackSmooth == 0 || mAttackTime == 0.0f)
        return mCurLevel;
      const float a = mCurLevel * kHalfPi;
      // Mode 2 rises fast and then eases, other non-zero modes start slowly: a level of 0.5 gives
      // about 0.707 or 0.293.
      return mAttackSmooth == 2 ? std::sin(a) : std::sin(a - kHalfPi) + 1.0f;
    }
    case EAS_Sustain:
      return mSustainLevel;
    case EAS_Release:
    {
      if (mReleaseSmooth == 0 || mReleaseTime == 0.0f || mLevelAtRelease == 0.0f)
        return mCurLevel;
      // c is the share of the release level still left, and the zero test above protects this
      // division. At c = 0.5, mode 2 keeps about 0.707 of mLevelAtRelease and other non-zero modes
      // 0.293.
      const float c = mCurLevel / mLevelAtRelease;
      const float d = mReleaseSmooth == 2 ? std::cos((1.0f - c) * kHalfPi) : 1.0f - std::cos(c * kHalfPi);
      const float result = mLevelAtRelease * d;
      return result < 0.0f ? 0.0f : (result > 1.0f ? 1.0f : result);
    }
    case EAS_Pause:
      return 0.0f;
    default:
      return mCurLevel;
  }
}

void ZCAsr::Set(float inAttack, float inSustain, float inSustainLevel, float inRelease)
{
  mAttackTime = inAttack;
  mSustainTime = inSustain;
  mSustainLevel = inSustainLevel;
  mReleaseTime = inRelease;
  mLevelAtRelease = inSustainLevel;
  mTotalLength = mAttackTime + mSustainTime + mReleaseTime;
  // If the new times are already used up, the attack restarts from the current level: 5 elapsed
  // against a new length of 4 triggers.
  if (mTotalElapsed > mTotalLength)
    Trigger();
}
