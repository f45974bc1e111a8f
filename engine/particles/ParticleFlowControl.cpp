// The flow controller, the flow control unit's tick and the noisy nozzle (see
// ParticleFlowControl.h).
#include "engine/particles/ParticleFlowControl.h"

#include "engine/particles/Particles.h"
#include "engine/particles/PhysicsFluidParticles.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/Random.h"
#include "engine/mesh/DonkOwner.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Decides how many sprite particles a flow control unit spawns per tick and how each one starts
// out. The tick hands its step to the flow controller, whose Update runs the envelope and the 1D
// noise and answers a whole count, keeping the fraction for the next step. The spawn loop then
// spreads that count back over the step, writing flow and envelope levels into the unit data
// before each spawn. The noisy nozzle reads those levels to shape or reject the new particle.
// Last, the particles are updated and their velocities chained. The controller works on its own
// copy of the parameters, so it can change envelope state without touching the unit.
ZREFL_DEFINE_RECORD(ZCFlowControlParams, ZCFLOWCONTROLPARAMS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOParticleFlowControlUnit, ZOPARTICLEFLOWCONTROLUNIT_MEMBERS)

namespace
{
// Reaches an optional per-particle field by its byte offset from the start of the record. Offset 0
// means the field is absent, so callers test for it first; otherwise they would write over the
// head of the particle.
template <class T>
T* FieldAt(ZCSpriteParticle* inParticle, int32 inOffset)
{
  return reinterpret_cast<T*>(reinterpret_cast<uint8*>(inParticle) + inOffset);
}

// Shifts the noise time by 0 to 100, so that flows sharing one spec read different stretches of
// the same noise.
float RandomSeedOffset()
{
  return 100.0f * ZFRandomUnitFloat();
}

// Unlinks and frees a particle that has not been updated yet.
void FreeParticle(ZUParticleManagedSpriteUnitData* ioData, ZCSpriteParticle* ioParticle)
{
  // The index is kept because mIndex is overwritten below, before the slot goes back to the pool.
  const int32 index = ioParticle->mIndex;
  if (ioParticle->mNewer >= 0)
    ioData->GetParticle(ioParticle->mNewer)->mOlder = ioParticle->mOlder;
  if (ioParticle->mOlder >= 0)
    ioData->GetParticle(ioParticle->mOlder)->mNewer = ioParticle->mNewer;
  // When the newest particle goes, its older neighbour becomes the head of the list, or -1 when it
  // was the last one.
  if (ioData->mNewestIndex == index)
    ioData->mNewestIndex = ioParticle->mOlder;
  // Marks the slot as not live. ZFFreeNewParticle compares mIndex with the slot number, so a
  // second attempt to free the same record is refused.
  ioParticle->mIndex = -1;
  ioData->mPool.Give(index);
  --ioData->mLiveCount;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Flow controller.
// ---------------------------------------------------------------------------------------------

void ZCFlowController::Clear()
{
  // Also clears mKeepParams below, so an Init that follows takes over the parameters it is given.
  std::memset(&mParams, 0, sizeof(mParams));
  mRateScale = 1.0f;
  mKeepParams = 0;
  mIsInitialized = 0;
  mCoveredTime = mCarry = mFractionalCount = 0.0f;
  mCount = 0;
  mFlowLevel = mPrevFlowLevel = mEnvelopeLevel = mPrevEnvelopeLevel = mNoiseLevel = mPrevNoiseLevel = 0.0f;
  mStopRequested = mFinished = mTotalEmitted = 0;
  mNoiseTimeOffset = mRate = mTotalTime = 0.0f;
}

// Prepares a run from its beginning. With mKeepParams set the present parameters stay and inParams
// is ignored. mStopRequested is left as it is; Clear and RestartFlow are what lift a stop.
void ZCFlowController::Init(const ZCFlowControlParams& inParams)
{
  if (!mKeepParams)
    mParams = inParams;
  // The loop flag is forced in the controller's copy, so the unit's own setting stays as authored.
  if (gIsEditor)
    mParams.mEmissionASR.mLoop = 1;
  mParams.mEmissionASR.Init();
  mNoiseTimeOffset = mParams.mDoRandomNoiseSeed ? RandomSeedOffset() : 0.0f;
  mCarry = 0.0f;
  mTotalEmitted = 0;
  mFlowLevel = mPrevFlowLevel = mEnvelopeLevel = mPrevEnvelopeLevel = mNoiseLevel = mPrevNoiseLevel = 0.0f;
  mCount = 0;
  mFractionalCount = 0.0f;
  mFinished = 0;
  mTotalTime = 0.0f;
  mIsInitialized = 1;
  mRate = mRateScale * mParams.mEmissionRateSeed;
}

// Triggers the envelope again and forgets emitted counts, carry and levels. The noise offset is
// drawn anew whatever mDoRandomNoiseSeed says. mTotalTime, mCoveredTime and mFractionalCount keep
// their values, so GetSpacing still describes the last Update.
void ZCFlowController::RestartFlow()
{
  mStopRequested = 0;
  mFinished = 0;
  mTotalEmitted = 0;
  mNoiseTimeOffset = RandomSeedOffset();
  mParams.mEmissionASR.Trigger();
  mCount = 0;
  mCarry = 0.0f;
  mFlowLevel = mPrevFlowLevel = mEnvelopeLevel = mPrevEnvelopeLevel = mNoiseLevel = mPrevNoiseLevel = 0.0f;
}

// Advances the flow by one step and answers how many particles to emit. The sign of
// mEmissionRateSeed picks the mode: zero or above is a rate per second, below zero is a total to
// spread over the envelope's length. Stopped, off and paused flows leave early with 0.
int32 ZCFlowController::Update(float inDeltaTime)
{
  ZCAsr& asr = mParams.mEmissionASR;
  // A requested stop is applied again on every step, so an envelope change made in between cannot
  // bring the flow back; RestartFlow or Clear ends it.
  if (mStopRequested)
  {
    mCarry = 0.0f;
    asr.mCurLevel = 0.0f;
    asr.mState = EAS_Off;
    asr.mLevelAtRelease = 0.0f;
    asr.mIsTriggered = 1;
    mCount = 0;
    return 0;
  }
  if (asr.mState == EAS_Off)
    return 0;
  if (asr.mState == EAS_Pause)
  {
    if (!asr.mLoop)
    {
      mCount = 0;
      mFlowLevel = 0.0f;
      return 0;
    }
    // This call runs the pause down. Once the envelope has left the pause the flow restarts, and
    // the same step goes on below as the first one of the new cycle.
    asr.Update(inDeltaTime);
    if (asr.mState == EAS_Off || asr.mState == EAS_Pause)
    {
      mCount = 0;
      mFlowLevel = 0.0f;
      return 0;
    }
    RestartFlow();
  }
  mTotalTime += inDeltaTime;
  // The old levels are saved before the new ones are computed, because the spawn loop blends
  // between the two for particles born inside the step.
  mPrevFlowLevel = mFlowLevel;
  mPrevEnvelopeLevel = mEnvelopeLevel;
  mPrevNoiseLevel = mNoiseLevel;
  const float e = asr.Update(inDeltaTime);
  // The strength blends between a constant 1 and the envelope: with strength 0.25 an envelope of 0
  // still gives 0.75, and with strength 0 the envelope has no effect.
  mEnvelopeLevel = e * mParams.mFlowEnvelopeStrength + (1.0f - mParams.mFlowEnvelopeStrength);
  const float n = mParams.mFlowNoiseSpec.Evaluate1D(mNoiseTimeOffset + mTotalTime);
  mNoiseLevel = n;
  float rate;
  // The clamp is compared with the raw noise, before the strength blend. Under it the step has no
  // flow, and mNoiseLevel keeps the raw value.
  if (mParams.mFlowClampLevel > n)
  {
    mFlowLevel = 0.0f;
    rate = 0.0f;
  }
  else
  {
    float flow = 1.0f;
    if (mParams.mShouldApplyEnvelopeToFlow)
      flow = mEnvelopeLevel;
    mNoiseLevel = n * mParams.mFlowNoiseStrength + (1.0f - mParams.mFlowNoiseStrength);
    if (mParams.mShouldApplyNoiseToFlow)
      flow *= mNoiseLevel;
    mFlowLevel = flow;
    rate = mParams.mEmissionRateSeed * flow * mRateScale;
  }
  mRate = rate;

  int32 emitted = 0;
  if (mParams.mEmissionRateSeed >= 0.0f)
  {
    // In rate mode the whole step is covered. A rate of 10 over 0.25 s gives 2.5: 2 are emitted
    // and 0.5 is carried. The next such step reaches 3.0 and emits 3, so no fraction is lost to
    // rounding.
    mCoveredTime = inDeltaTime;
    mFractionalCount = inDeltaTime * rate;
    const float c = mFractionalCount + mCarry;
    emitted = int32(std::trunc(c));
    mCarry = c - std::trunc(c);
  }
  else
  {
    // The total is taken from this step's rate, so envelope, noise and mRateScale can change it
    // while the run is under way.
    const int32 total = int32(std::fabs(std::trunc(rate)));
    // Once the whole total is out nothing more goes, even while the envelope is still
    // releasing (a zero-length envelope would otherwise emit its total twice).
    if (total <= mTotalEmitted)
    {
      mFractionalCount = 0.0f;
      mFinished = 1;
      mCount = 0;
      return 0;
    }
    const float length = asr.GetTotalLength();
    // A length of zero leaves nothing to spread over, so the total goes out at once. With
    // mCoveredTime at 0 the spacing is 0 too, and the particles share one age. The negated test
    // also catches a NaN length.
    if (!(length > 0.0f))
    {
      mCoveredTime = 0.0f;
      mFinished = 1;
      mCarry = 0.0f;
      mCount = total;
      mTotalEmitted = total;
      mFractionalCount = float(total);
      asr.Release(false);
      return total;
    }
    // The share of the total due in this step. A total of 10 over 2.5 s with a step of 0.75 s
    // gives 3.
    const float w = inDeltaTime * float(total) / length;
    mFractionalCount = w + mCarry;
    if (mTotalEmitted + int32(std::trunc(w + mCarry)) < total)
    {
      mCoveredTime = inDeltaTime;
    }
    else
    {
      // The last step emits just what remains and covers a matching part of the time. In the run
      // of 10 above, 9 are out after three steps, so 1 remains and 0.75 * 1 / 3 = 0.25 s is
      // covered, which keeps the spacing at 0.25 s.
      mFinished = 1;
      mFractionalCount = float(total - mTotalEmitted);
      mCoveredTime = w != 0.0f ? inDeltaTime * mFractionalCount / w : 0.0f;
      asr.Release(false);
    }
    emitted = int32(std::trunc(mFractionalCount));
    mCarry = mFractionalCount - std::trunc(mFractionalCount);
  }
  mCount = emitted;
  mTotalEmitted += emitted;
  return emitted;
}

// Seconds between two births in the last Update: 0.25 s covered by 2.5 particles gives 0.1 s. A
// step without emission gives 0 instead of a division by zero.
float ZCFlowController::GetSpacing() const
{
  return mFractionalCount != 0.0f ? std::max(0.0f, mCoveredTime / mFractionalCount) : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Unit data.
// ---------------------------------------------------------------------------------------------

ZUParticleFlowSpriteUnitData::ZUParticleFlowSpriteUnitData(ZOParticleFlowControlUnit* inUnit,
                                                           ZOParticleSystemDonk* inDonk)
    : ZUParticleSimpleSpriteUnitData(inUnit, inDonk)
{
  if (mFlowController.IsInitialized())
    ZFAssertFailed("!mFlowController.IsInitialized()", "ParticleSprite", __LINE__);
  StartController();
}

// Clear has to come first, since it drops mKeepParams and any pending stop; Init then copies the
// unit's parameters. A unit with a noisy nozzle is also triggered here, so its flow starts without
// waiting for the tick.
void ZUParticleFlowSpriteUnitData::StartController()
{
  const ZOParticleFlowControlUnit* unit = static_cast<const ZOParticleFlowControlUnit*>(mUnit);
  mFlowController.Clear();
  mFlowController.Init(unit->mFlowParams);
  const ZCSpriteUnitBlockHeader* header = unit->GetBlockHeader();
  if (header && header->GetNodeOffset(EPBW_NoisyNozzle))
    mFlowController.RestartFlow();
}

void ZUParticleFlowSpriteUnitData::Reset()
{
  ZUParticleSimpleSpriteUnitData::Reset();
  // The nozzle multiplies by these levels, so 1 is neutral until the spawn loop sets them.
  mFlowLevel = 1.0f;
  mEnvelopeLevel = 1.0f;
  StartController();
}

// Cuts the flow off at once, with no release phase. mIsTriggered is left set, so the restart test
// in FlowTickCore, which needs it clear, does not undo the stop. The loop flag is cleared in the
// controller's copy and comes back from the unit when StartController runs.
void ZUParticleFlowSpriteUnitData::OnStopSpawning()
{
  ZCFlowController& flow = mFlowController;
  flow.mCarry = 0.0f;
  flow.mParams.mEmissionASR.mCurLevel = 0.0f;
  flow.mParams.mEmissionASR.mState = EAS_Off;
  flow.mParams.mEmissionASR.mLevelAtRelease = 0.0f;
  flow.mParams.mEmissionASR.mIsTriggered = 1;
  flow.mCount = 0;
  flow.mStopRequested = 1;
  flow.mParams.mEmissionASR.mLoop = 0;
}

// ---------------------------------------------------------------------------------------------
// The unit.
// ---------------------------------------------------------------------------------------------

ZOParticleFlowControlUnit::ZOParticleFlowControlUnit()
    : mLifeSpan(0.0f), mLifeSpanVariability(0.0f), mMinParticleDelay(0.0f), mMaxParticleDelay(0.0f)
{
  // Clearing the raw bytes also zeroes the envelope's run-time values, which are not among the
  // reflected members.
  std::memset(&mFlowParams, 0, sizeof(mFlowParams));
}

// Tick and StartController cast without a check, relying on the data and the unit being paired
// here.
ZUParticleUnitDataBase* ZOParticleFlowControlUnit::CreateUnitData(ZOParticleSystemDonk* inDonk)
{
  return new ZUParticleFlowSpriteUnitData(this, inDonk);
}

void ZOParticleFlowControlUnit::Init()
{
  // The data layout and declaration only: no baking and no seconds per particle.
  ZOParticleUnitSpriteBase::Init();
}

// Copies the unit's timing values into the header once the base has baked the block. The spawn
// loop reads them from the header, so a changed member takes effect at the next bake.
void ZOParticleFlowControlUnit::BakeNodes()
{
  ZOParticleUnit::BakeNodes();
  if (!mUnityData)
    return;
  ZCSpriteUnitBlockHeader* header = reinterpret_cast<ZCSpriteUnitBlockHeader*>(mUnityData);
  header->mLifeSpan = mLifeSpan;
  header->mLifeSpanVariability = mLifeSpanVariability;
  header->mMinParticleDelay = mMinParticleDelay;
  header->mMaxParticleDelay = mMaxParticleDelay;
}

void ZOParticleFlowControlUnit::Tick(ZUParticleUnitDataBase* ioUnitData)
{
  if (!ioUnitData || !mUnityData)
    return;
  ZUParticleFlowSpriteUnitData* data = static_cast<ZUParticleFlowSpriteUnitData*>(ioUnitData);
  PrepareTick(data);
  FlowTickCore(data);
}

// Runs one tick in a fixed order: spawn switch, flow update, duration wrap, spawning, particle
// update, chaining. The flow count is taken before the wrap, so a restart there does not cancel
// the particles already due.
void ZOParticleFlowControlUnit::FlowTickCore(ZUParticleFlowSpriteUnitData* ioData)
{
  const uint8* block = mUnityData;
  const ZCSpriteUnitBlockHeader& header = *reinterpret_cast<const ZCSpriteUnitBlockHeader*>(block);
  const float step = ioData->mStep;
  ZOParticleSystemDonk* donk = ioData->mDonk;
  ZCFlowController& flow = ioData->mFlowController;
  ZCAsr& asr = flow.mParams.mEmissionASR;

  ioData->mSpawnAccumulator += step;
  ZCVector3 spawnPosition = header.mLocalOffsetPosition;
  if (header.mUseWorldSpaceVerts && donk)
    spawnPosition = donk->mObjectToWorld.TransformPoint(spawnPosition);
  ioData->mElapsedTime += step;

  if (!gIsEditor)
  {
    // Follows the spawn switch outside the editor: spawning again after a release restarts the
    // flow, and switching off releases the envelope so it can fade. The flag tests keep either
    // action from repeating on each tick.
    if (ioData->mIsSpawning && asr.mHasBeenUnTriggered && !asr.IsTriggered())
      flow.RestartFlow();
    else if (!ioData->mIsSpawning && asr.IsTriggered() && !asr.mHasBeenUnTriggered)
      asr.Release(true);
  }
  int32 m = flow.Update(step);

  const bool inEditor = gIsEditor && ioData->mIsInParticleSystemEditor;
  if (header.mDuration < ioData->mElapsedTime && (inEditor || header.mShouldLoopInGame))
  {
    // Subtracting the duration keeps the overshoot: with a duration of 2 s, an elapsed 2.1 s
    // becomes 0.1 s, so loops do not drift.
    ioData->mElapsedTime -= header.mDuration;
    flow.RestartFlow();
  }
  // Without a nozzle node the tick ends here: time and flow have advanced, but nothing is spawned,
  // updated or chained.
  if (!header.GetNodeOffset(EPBW_NoisyNozzle))
    return;

  if (m > 0)
  {
    const int32 cap = std::min(header.mMaxParticleCount, ioData->mPool.mCapacity);
    // Spawning stops one short of the cap: with a cap of 100 and 98 live, one more fits. At 100
    // live the result is -1, and the loop simply does not run.
    m = std::min({m, 1023, cap - ioData->mLiveCount - 1});
    const float spacing = flow.GetSpacing();
    float age = spacing * (flow.mCarry + flow.mFractionalCount);
    // Noise and envelope are multiplied here whatever the two apply flags say; those flags affect
    // the emission rate alone.
    const float fNow = flow.mNoiseLevel * flow.mEnvelopeLevel;
    const float fBefore = flow.mPrevNoiseLevel * flow.mPrevEnvelopeLevel;
    const float eNow = flow.mEnvelopeLevel;
    const float eBefore = flow.mPrevEnvelopeLevel;
    for (int32 i = 0; i < m; ++i)
    {
      float lifetime = header.mLifeSpan;
      if (header.mLifeSpanVariability != 0.0f)
      {
        const float r = ZFRandomUnitFloat();
        // Varies the life span evenly to both sides: a span of 2 s with variability 0.5 and r =
        // 0.75 gives 1.25 * 2 = 2.5 s. Results of 0.003 s or less are not spawned.
        lifetime = (1.0f + header.mLifeSpanVariability * (2.0f * r - 1.0f)) * header.mLifeSpan;
        if (lifetime <= 0.003f)
          continue;
      }
      float delay = 0.0f;
      if (header.mMinParticleDelay != 0.0f || header.mMaxParticleDelay != 0.0f)
        delay = header.mMinParticleDelay +
                (header.mMaxParticleDelay - header.mMinParticleDelay) * ZFRandomUnitFloat();
      // The share of the step that has passed since this birth, used to look back from the present
      // levels to the earlier ones. With a step of 0.5 s, an age of 0.25 s and an envelope going
      // from 0.4 to 0.8, the level is 0.8 - 0.5 * 0.4 = 0.6. An earlier level of 0 counts as no
      // history, and the present level is used unblended.
      const float u = step != 0.0f ? age / step : 0.0f;
      ioData->mFlowLevel = fBefore != 0.0f ? fNow - u * (fNow - fBefore) : fNow;
      ioData->mEnvelopeLevel = eBefore != 0.0f ? eNow - u * (eNow - eBefore) : eNow;
      SpawnParticle(ioData, lifetime, age, delay, spawnPosition);
      age -= spacing;
    }
  }
  UpdateParticles(ioData, spawnPosition, false);

  // Chaining walks from the newest particle to the oldest and bends each velocity towards the line
  // leading from its newer neighbour to itself. The newest one is measured from the spawn
  // position.
  if (header.mChainVelocityFactor != 0.0f && header.mVelocityDataOffset && ioData->mNewestIndex >= 0)
  {
    ZCVector3 previous = spawnPosition;
    for (int32 index = ioData->mNewestIndex; index >= 0;)
    {
      ZCSpriteParticle* particle = ioData->GetParticle(index);
      // A particle spawned in the last update has lived for its age and not for a full step, so
      // its turn is scaled by that.
      float h = header.mChainVelocityFactor * ((particle->mFlags & EPF_SpawnedLastUpdate) ? particle->mAge : step);
      if ((particle->mFlags & EPF_ChainFactorA) && header.mPerlinNoiseDataOffset)
        h *= *FieldAt<float>(particle, header.mPerlinNoiseDataOffset);
      if ((particle->mFlags & EPF_ChainFactorB) && header.mPhrictionDataOffset)
        h *= *FieldAt<float>(particle, header.mPhrictionDataOffset);
      ZCVector3& velocity = *FieldAt<ZCVector3>(particle, header.mVelocityDataOffset);
      const ZCVector3 d = (particle->mPosition - previous).GetNormalized();
      // Only the direction changes; the speed is put back at the end. A velocity of (4, 0, 0) with
      // d = (0, 1, 0) and h = 1 becomes about (2.83, 2.83, 0).
      velocity = (velocity.GetNormalized() + d * h).GetNormalized() * velocity.GetLength();
      previous = particle->mPosition;
      index = particle->mOlder;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The noisy nozzle.
// ---------------------------------------------------------------------------------------------

bool ZFFreeNewParticle(ZUParticleBaseSpriteUnitData* ioData, ZCSpriteParticle* ioParticle)
{
  // Answers true when the particle was freed or, for a fluid unit, when the hide call reports
  // success. Fluid units are handled first, as their particles have no pool slot to return.
  if (!ioData || !ioParticle || !ioData->mUnit)
    return false;
  if (ZOPhysicsEngineFluidParticleUnit::sClass && ioData->mUnit->IsOfClass(ZOPhysicsEngineFluidParticleUnit::sClass))
    return ZFHideNewFluidParticle(reinterpret_cast<const uint8*>(ioParticle));
  // Only the sprite units keep their particles in a pool; a record outside it, or one that is
  // not a live slot, is not the pool's to free.
  if (!ZOParticleUnit::sClass || !ioData->mUnit->IsOfClass(ZOParticleUnit::sClass))
    return false;
  auto* managed = static_cast<ZUParticleManagedSpriteUnitData*>(ioData);
  const ZCParticleSlotPool& pool = managed->mPool;
  // Addresses as numbers: the record may lie outside the pool.
  const uintptr_t raw = reinterpret_cast<uintptr_t>(ioParticle);
  const uintptr_t first = reinterpret_cast<uintptr_t>(pool.mRecords);
  // The address is compared before the subtraction below, which is unsigned and would wrap for a
  // record lying ahead of the pool.
  if (!pool.mRecords || pool.mStride <= 0 || raw < first)
    return false;
  const size_t at = size_t(raw - first);
  const size_t index = at / size_t(pool.mStride);
  // The record must start exactly on a slot, lie below the high-water mark and carry its own slot
  // number. With a stride of 64, a distance of 128 is slot 2, while 130 leaves a remainder and is
  // refused.
  if (at % size_t(pool.mStride) != 0 || index >= size_t(pool.mHighWater) || ioParticle->mIndex != int32(index))
    return false;
  FreeParticle(managed, ioParticle);
  return true;
}

// Shapes a freshly spawned particle from the baked record. False means the noise was under the
// clamp and the particle was passed to ZFFreeNewParticle, so the caller must not go on using it.
// Field offsets of 0 mean absent fields. Without inFullRecord, position, flags and lifetime stay
// untouched. The order matters: n, f and a are remapped and squared on the way, and later steps
// use their latest values.
bool ApplyNoisyNozzle(const ZCPackedNoisyNozzleRecord& inRecord, ZUParticleBaseSpriteUnitData* ioData,
                      ZCSpriteParticle* ioParticle, int32 inVelocityOffset, int32 inPerlinNoiseOffset,
                      int32 inPhrictionOffset, float inSpawnTime, const ZCVector3& inLocalOffset,
                      const ZCMatrix& inDonkObjectToWorld, bool inWorldSpace, int32 inRotationRateOffset,
                      bool inFullRecord)
{
  // 1: offset and direction by style.
  const float radius = inRecord.mRadius;
  // These defaults hold for a zero radius or an unknown style: birth at the centre, heading along
  // X.
  ZCVector3 offset(0.0f, 0.0f, 0.0f);
  ZCVector3 direction(1.0f, 0.0f, 0.0f);
  const int32 style = inRecord.mNozzleStyle;
  if (radius != 0.0f && style >= 0 && style <= 3)
  {
    // For a volume the length is drawn evenly along the radius, so half of the particles fall
    // within half the radius and they gather towards the centre.
    const float length = inRecord.mDoVolume ? ZFRandomUnitFloat() * radius : radius;
    if (style <= 1)
    {
      const float y = ZFRandomUnitFloat() * 2.0f - 1.0f;
      const float z = ZFRandomUnitFloat() * 2.0f - 1.0f;
      // Style 0 keeps x at zero or above, which gives the forward half of a sphere; style 1 uses
      // the whole sphere.
      const float x = style == 0 ? ZFRandomUnitFloat() : ZFRandomUnitFloat() * 2.0f - 1.0f;
      direction = ZCVector3(x, y, z).GetNormalized();
      offset = direction * length;
    }
    else
    {
      const float y = (ZFRandomUnitFloat() * 2.0f - 1.0f) * radius;
      const float z = (ZFRandomUnitFloat() * 2.0f - 1.0f) * radius;
      const ZCVector3 d = ZCVector3(0.0f, y, z).GetNormalized();
      offset = d * length;
      // Styles 2 and 3 both place the particle on a disc across X. Style 2 sends it along X, style
      // 3 outwards from the centre.
      direction = style == 2 ? ZCVector3(1.0f, 0.0f, 0.0f) : d;
    }
  }

  // 2-3: the noise at the offset, from an origin that scrolls with the spawn time.
  ZCMatrix origin;
  origin.SetIdentity();
  // The origin scrolls along X: a speed of 2 at spawn time 3 moves it by 6. Unless the noise is
  // local the donk's position is added, so a moving donk passes through a pattern fixed in the
  // world.
  ZCVector3 translation = ZCVector3(inRecord.mNoiseScrollSpeed * inSpawnTime, 0.0f, 0.0f) + inLocalOffset;
  if (!inRecord.mNoiseSpec.mIsLocal)
    translation += inDonkObjectToWorld.GetTranslation();
  origin.AddTranslation(translation);
  float n = inRecord.mNoiseSpec.Evaluate3D(offset, origin);
  if (inPerlinNoiseOffset)
    *FieldAt<float>(ioParticle, inPerlinNoiseOffset) = n;

  // 4: not born under the clamp.
  if (inRecord.mEmissionClampLevel != 0.0f && n <= inRecord.mEmissionClampLevel)
  {
    ZFFreeNewParticle(ioData, ioParticle);
    return false;
  }

  // 5-6: the range-mapped noise, the flow and envelope levels.
  const ZCNoiseSpec& spec = inRecord.mNoiseSpec;
  n = inRecord.mDoClampNormalize ? (spec.mThreshHigh - inRecord.mEmissionClampLevel) * (n - inRecord.mEmissionClampLevel)
                                 : spec.mThreshLow + (spec.mThreshHigh - spec.mThreshLow) * n;
  if (inPerlinNoiseOffset)
    *FieldAt<float>(ioParticle, inPerlinNoiseOffset) = n;
  // Levels set by the spawn loop for this very birth. Squaring deepens the low end: 0.5 becomes
  // 0.25, while 1 stays.
  float f = ioData->mFlowLevel;
  if (inRecord.mAccentuateNoiseFlow)
    f *= f;
  float a = ioData->mEnvelopeLevel;
  if (inRecord.mAccentuateNoiseASR)
    a *= a;
  if (inPhrictionOffset)
    *FieldAt<float>(ioParticle, inPhrictionOffset) = f;

  // 7-8.
  if (inFullRecord)
    ioParticle->mPosition += inWorldSpace ? inDonkObjectToWorld.TransformDirection(offset) : offset;
  if (inRecord.mAccentuateNoise)
  {
    // The stored copy is squared along with n, because the chaining pass reads it from the
    // particle later.
    n *= n;
    if (inPerlinNoiseOffset)
      *FieldAt<float>(ioParticle, inPerlinNoiseOffset) = n;
  }

  // 9: colour.
  ZCFloatColor& initial = ioParticle->mInitialColor;
  initial.mR *= inRecord.mColorRed;
  initial.mG *= inRecord.mColorGreen;
  initial.mB *= inRecord.mColorBlue;
  initial.mA *= inRecord.mColorAlpha;
  ioParticle->mColor = initial;

  // 10-11: displacement and velocity along the rotated direction, in every space.
  const ZCVector3 rotated = inDonkObjectToWorld.TransformDirection(direction);
  if (inRecord.mDisplacementOffset != 0.0f && inFullRecord)
    ioParticle->mPosition += rotated * (n * inRecord.mDisplacementOffset);
  if (inVelocityOffset)
  {
    ZCVector3& velocity = *FieldAt<ZCVector3>(ioParticle, inVelocityOffset);
    // The nozzle's push is added first, so the factors below scale the velocity the particle
    // already had as well. With 1 present, 3 added and n = 0.5, the speed along that axis is 2.
    velocity += rotated * inRecord.mVelocity;
    if (inRecord.mDoVelocity)
      velocity *= n;
    if (inRecord.mDoVelocityFlow)
      velocity *= f;
    if (inRecord.mDoVelocityASR)
      velocity *= a;
  }

  // 12-13: size and spin.
  auto scaled = [&](float inValue, int32 inByNoise, int32 inByFlow, int32 inByEnvelope) {
    // The three factors are captured by reference and multiply together when several switches are
    // on; with none on, the value passes unchanged.
    if (inByNoise)
      inValue *= n;
    if (inByFlow)
      inValue *= f;
    if (inByEnvelope)
      inValue *= a;
    return inValue;
  };
  ioParticle->mInitialSize =
      ZCVector2(scaled(inRecord.mParticleScaleX, inRecord.mDoScale, inRecord.mDoScaleFlow, inRecord.mDoScaleASR),
                scaled(inRecord.mParticleScaleY, inRecord.mDoScale, inRecord.mDoScaleFlow, inRecord.mDoScaleASR));
  ioParticle->mSize = ioParticle->mInitialSize;
  if (inRotationRateOffset)
    *FieldAt<float>(ioParticle, inRotationRateOffset) =
        scaled(inRecord.mSpinRate, inRecord.mDoSpin, inRecord.mDoSpinFlow, inRecord.mDoSpinASR);

  // 14: damping and chaining by noise or flow.
  if (inFullRecord)
  {
    int16 flags = ioParticle->mFlags;
    // Flags are added to those already set. The two chain flags make the chaining pass multiply by
    // the stored noise and flow, which needs the matching field offsets as well.
    if (inRecord.mDoPhriction)
      flags |= EPF_PerlinDamping;
    if (inRecord.mDoPhrictionFlow)
      flags |= EPF_PhrictionDamping;
    if (inRecord.mDoChaining)
      flags |= EPF_ChainFactorA;
    if (inRecord.mDoChainingFlow)
      flags |= EPF_ChainFactorB;
    ioParticle->mFlags = flags;
  }

  // 15-16: alpha and rotation.
  ioParticle->mInitialColor.mA =
      scaled(ioParticle->mInitialColor.mA, inRecord.mDoAlpha, inRecord.mDoAlphaFlow, inRecord.mDoAlphaASR);
  ioParticle->mColor.mA = ioParticle->mInitialColor.mA;
  // A random rotation lies between -pi and pi radians.
  const float rotation = inRecord.mDoRandomRotation ? ZFRandomUnitFloat() * 6.283185f - 3.1415925f : 0.0f;
  ioParticle->mInitialRotation = rotation;
  ioParticle->mRotation = rotation;

  // 17: lifetime, with its inverse and life fraction after each factor.
  if (!inFullRecord)
    return true;
  // The inverse and the life fraction derive from the lifetime, so they are recomputed with it. A
  // particle aged 0.1 s with 1 s to live and a factor of 0.5 ends at a lifetime of 0.5 s, an
  // inverse of 2 and a life fraction of 0.2.
  auto scaleLifetime = [&](float inFactor) {
    ioParticle->mLifetime *= inFactor;
    ioParticle->mInverseLifetime = 1.0f / ioParticle->mLifetime;
    ioParticle->mLifeFraction = ioParticle->mAge / ioParticle->mLifetime;
  };
  if (inRecord.mDoTimeToLive)
    scaleLifetime(n);
  if (inRecord.mDoTimeToLiveFlow)
    scaleLifetime(f);
  if (inRecord.mDoTimeToLiveASR)
    scaleLifetime(a);
  return true;
}
