/*
 * Keeps a particle donk's playback state: its system, the time remaining, the spawn request and
 * the user function parameters. The setters only record values in the donk's own fields; they
 * neither create unit data nor advance particles.
 */
#include "engine/particles/ParticleSystem.h"

#include "foundation/core/GlobalFunctions.h"

ZREFL_DEFINE_CLASS(ZOParticleSystem, ZOPARTICLESYSTEM_MEMBERS)
ZREFL_DEFINE_CLASS(ZOParticleSystemDonk, ZOPARTICLESYSTEMDONK_MEMBERS)

void ZFStartParticleSystem()
{
}
void ZFStopParticleSystem()
{
}

void WaitForParticleTicker()
{
}

void ZFUpdateFluidParticleUnits(uint32)
{
}

ZOParticleSystemDonk::ZOParticleSystemDonk()
    : mParticleSystem(nullptr), mPendingParticleSystem(nullptr), mPendingIsSpawning(0), mParticleSystemData(nullptr),
      mTickOnlyWhenVisible(0), mShouldPool(0), mIsPendingTick(0), mNeedsToHandleBecomingEmpty(0),
      mCurTimeRemaining(0.0f), mIsInParticleSystemEditor(0), mInstanceDataNeedsDelete(0), mSelfDestructWhenEmpty(0),
      mBoundingBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f), mBoundingSphereRadius(0.0f)
{
}

void ZOParticleSystemDonk::SetParticleSystem(ZOParticleSystem* inSystem)
{
  mParticleSystem = inSystem;
  mPendingParticleSystem = nullptr;
  // The countdown starts from the full duration, or from zero when the system is null.
  mCurTimeRemaining = inSystem ? inSystem->mDuration : 0.0f;
}

void ZOParticleSystemDonk::SetIsSpawning(ZPBool inIsSpawning)
{
  ZFAssert(!IsTemplate());
  mPendingIsSpawning = inIsSpawning ? 1 : 0;
}

void ZOParticleSystemDonk::Restart()
{
  // Rereads the duration, so a change made since SetParticleSystem takes effect here.
  mCurTimeRemaining = mParticleSystem ? mParticleSystem->mDuration : 0.0f;
  mPendingIsSpawning = 1;
}

// Overwrites in place on a matching ID, so setting A, B, then A again leaves two entries, with A
// holding its latest value.
void ZOParticleSystemDonk::SetUserFunctionParam(const ZUID& inID, const ZCVector4& inValue)
{
  for (ZCUserFunctionParam& param : mUserFunctionParams)
  {
    if (param.mID == inID)
    {
      param.mFloats = inValue;
      return;
    }
  }
  mUserFunctionParams.Append(ZCUserFunctionParam(inID, inValue));
}
