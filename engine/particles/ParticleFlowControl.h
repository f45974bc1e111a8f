// The flow control particle unit: a sprite unit whose emission comes from a flow controller (an
// attack-sustain-release envelope and one-dimensional noise modulating a rate, with fractional
// particles carried between ticks), and the noisy nozzle that shapes each particle at birth
// (spawn offset and direction by nozzle style, three-dimensional noise scaling velocity, size,
// spin, colour and lifetime, and a clamp under which a particle is not born).
//
// Threads: as every sprite unit, Tick runs on the ticker and writes only its unit data.
#pragma once

#include "engine/particles/ParticleSprite.h"

// The noisy nozzle node's packed record (every member from mAccentuateNoise to
// mDoClampNormalize, 32-bit words, as the node bakes it).
struct ZCPackedNoisyNozzleRecord
{
  int32 mAccentuateNoise, mDoTimeToLive, mDoVelocity, mDoPhriction, mDoSpin, mDoScale, mDoAlpha, mDoChaining;
  int32 mAccentuateNoiseFlow, mDoTimeToLiveFlow, mDoVelocityFlow, mDoPhrictionFlow, mDoSpinFlow, mDoScaleFlow,
      mDoAlphaFlow, mDoChainingFlow;
  int32 mAccentuateNoiseASR, mDoTimeToLiveASR, mDoVelocityASR, mDoPhrictionASR, mDoSpinASR, mDoScaleASR,
      mDoAlphaASR, mDoChainingASR;
  float mVelocity;
  float mRadius;
  int32 mDoVolume;
  float mDisplacementOffset;
  int32 mNozzleStyle;
  float mParticleScaleX, mParticleScaleY, mSpinRate;
  float mColorRed, mColorGreen, mColorBlue, mColorAlpha;
  int32 mDoRandomRotation;
  ZCNoiseSpec mNoiseSpec;
  float mEmissionClampLevel;
  float mNoiseScrollSpeed;
  int32 mDoClampNormalize;
};
static_assert(sizeof(ZCPackedNoisyNozzleRecord) == ZOPUNNoisyNozzle::kPackedSize, "the node's packed copy");

// Shapes a newborn particle (already linked, placed and coloured). False when the noise fell at
// or under the clamp: the particle has been freed (ZFFreeNewParticle) and must not be touched.
// A fluid record (inFullRecord false) is only the record's first 64 bytes and its node data: its
// place, flags and lifetime are the runtime's, so the nozzle leaves those alone.
bool ApplyNoisyNozzle(const ZCPackedNoisyNozzleRecord& inRecord, ZUParticleBaseSpriteUnitData* ioData,
                      ZCSpriteParticle* ioParticle, int32 inVelocityOffset, int32 inPerlinNoiseOffset,
                      int32 inPhrictionOffset, float inSpawnTime, const ZCVector3& inLocalOffset,
                      const ZCMatrix& inDonkObjectToWorld, bool inWorldSpace, int32 inRotationRateOffset,
                      bool inFullRecord = true);

// Ends a particle that is not to be born. A live slot of a managed unit data's pool is unlinked and
// freed; a fluid record is hidden until its id is made again (the runtime owns the particle);
// any other record is left to its caller. True when the particle was ended here.
bool ZFFreeNewParticle(ZUParticleBaseSpriteUnitData* ioData, ZCSpriteParticle* ioParticle);

#define ZCFLOWCONTROLPARAMS_MEMBERS(X)                                      \
  X(Member, ZCNoiseSpec, mFlowNoiseSpec, ZREFL_RECORD(ZCNoiseSpec), 0x0)   \
  X(Member, ZCAsr, mEmissionASR, ZREFL_RECORD(ZCAsr), 0x0)                 \
  X(Member, float, mEmissionRateSeed, ZREFL_PRIM(Float), 0x0)              \
  X(Member, float, mFlowClampLevel, ZREFL_PRIM(Float), 0x0)                \
  X(Member, float, mFlowNoiseStrength, ZREFL_PRIM(Float), 0x0)             \
  X(Member, float, mFlowEnvelopeStrength, ZREFL_PRIM(Float), 0x0)          \
  X(Member, ZPBool, mShouldApplyNoiseToFlow, ZREFL_PRIM(Bool), 0x0)        \
  X(Member, ZPBool, mShouldApplyEnvelopeToFlow, ZREFL_PRIM(Bool), 0x0)     \
  X(Member, ZPBool, mDoRandomNoiseSeed, ZREFL_PRIM(Bool), 0x0)

struct ZCFlowControlParams
{
  ZREFL_DECLARE_MEMBERS(ZCFLOWCONTROLPARAMS_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCFlowControlParams)
};

// The run-time part of a flow unit data: how many particles to emit each tick.
class ZCFlowController
{
public:
  ZCFlowController() { Clear(); }

  // Everything 0 but the rate scale; keep and initialised flags off.
  void Clear();
  void Init(const ZCFlowControlParams& inParams);
  void RestartFlow();
  // The number of particles to emit now.
  int32 Update(float inDeltaTime);
  // Time between this tick's particles, and the age of the first.
  float GetSpacing() const;
  bool IsInitialized() const { return mIsInitialized != 0; }

  ZCFlowControlParams mParams;
  float mRateScale;
  int32 mKeepParams;
  int32 mIsInitialized;
  float mCoveredTime;
  float mCarry;
  int32 mCount;
  float mFractionalCount;
  float mFlowLevel, mPrevFlowLevel;
  float mEnvelopeLevel, mPrevEnvelopeLevel;
  float mNoiseLevel, mPrevNoiseLevel;
  int32 mStopRequested;
  int32 mFinished;
  int32 mTotalEmitted;
  float mNoiseTimeOffset;
  float mRate;
  float mTotalTime;
};

class ZOParticleFlowControlUnit;

class ZUParticleFlowSpriteUnitData : public ZUParticleSimpleSpriteUnitData
{
public:
  ZUParticleFlowSpriteUnitData(ZOParticleFlowControlUnit* inUnit, ZOParticleSystemDonk* inDonk);
  void OnStopSpawning() override;
  void Reset() override;

  ZCFlowController mFlowController;

private:
  void StartController();
};

#define ZOPARTICLEFLOWCONTROLUNIT_MEMBERS(X)                                   \
  X(Member, float, mLifeSpan, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, float, mLifeSpanVariability, ZREFL_PRIM(Float), 0x0)               \
  X(Member, float, mMinParticleDelay, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, float, mMaxParticleDelay, ZREFL_PRIM(Float), 0x0)                  \
  X(Member, ZCFlowControlParams, mFlowParams, ZREFL_RECORD(ZCFlowControlParams), 0x0)

class ZOParticleFlowControlUnit : public ZOParticleUnit
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPARTICLEFLOWCONTROLUNIT_MEMBERS)

  ZOParticleFlowControlUnit();

  ZUParticleUnitDataBase* CreateUnitData(ZOParticleSystemDonk* inDonk) override;
  void Tick(ZUParticleUnitDataBase* ioUnitData) override;
  void Init() override;
  void BakeNodes() override;

  // The flow tick on the baked block with the step already set.
  void FlowTickCore(ZUParticleFlowSpriteUnitData* ioData);

  ZREFL_REFLECTED_CLASS(ZOParticleFlowControlUnit)
};
