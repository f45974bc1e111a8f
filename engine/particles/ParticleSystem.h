// What start-up, the main loop and shutdown call of the particle systems (the noise tables live in
// NoiseSpec.h), and the particle system and its donk as the entities use them so far.
#pragma once

#include "engine/mesh/Donks.h"
#include "engine/particles/NoiseSpec.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/math/Geometry.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"
#include "foundation/object/UserFunction.h"

// The shared index buffer and, outside the editor, the ticker thread (engine Init), and back.
void ZFStartParticleSystem();
void ZFStopParticleSystem();
// Returns when the ticker thread has processed every queued particle system.
void WaitForParticleTicker();
// Refreshes the physics-fluid particle units, at most once per value of inFrameCount.
void ZFUpdateFluidParticleUnits(uint32 inFrameCount);

// ---- Particle systems ----
// A particle system is a template that particle-system donks play. Nothing is simulated until
// the particle module brings its units and ticker: a donk spawns nothing, so it is finished as
// soon as it stops spawning. The unit and node lists become their node classes.
#define ZOPARTICLESYSTEM_MEMBERS(X)                                                  \
  X(Member, ZPFloat, mBoundingSphereRadius, ZREFL_PRIM(Float), 0x0)                     \
  X(Member, ZPFloat, mDuration, ZREFL_PRIM(Float), 0x0)                                 \
  X(Member, ZPBool, mShouldLoopInGame, ZREFL_PRIM(Bool), 0x0)                           \
  X(Member, ZPFloat, mTimeScale, ZREFL_PRIM(Float), 0x0)                                \
  X(Member, ZPBool, mIsThreadable, ZREFL_PRIM(Bool), 0x0)                               \
  X(Member, ZPBool, mShouldHideWhenNotSpawning, ZREFL_PRIM(Bool), 0x0)                  \
  X(Member, ZPBool, mRequiresSorting, ZREFL_PRIM(Bool), 0x0)                            \
  X(Member, ZPInt, mIndexInPool, ZREFL_PRIM(Int), 0x0)                                  \
  X(Member, ZPBool, mSavedDonksMove, ZREFL_PRIM(Bool), 0x0)                             \
  X(Member, ZCVector3, mSavedDonksMoveLinearVelocity, ZREFL_RECORD(ZCVector3), 0x0)     \
  X(Member, ZCVector3, mSavedDonksMoveRotationAxis, ZREFL_RECORD(ZCVector3), 0x0)       \
  X(Member, ZPFloat, mSavedDonksMoveRotationRadius, ZREFL_PRIM(Float), 0x0)             \
  X(Member, ZPFloat, mSavedDonksMoveRotationSpeed, ZREFL_PRIM(Float), 0x0)              \
  X(Member, ZPBool, mSavedCameraFollowDonks, ZREFL_PRIM(Bool), 0x0)                     \
  X(Member, ZUArray<ZOObject*>, mParticleUnits, ZREFL_CLASS(ZOObject), 0x0)             \
  X(Member, ZUArray<ZOObject*>, mAllNodes, ZREFL_CLASS(ZOObject), 0x0)

class ZOParticleSystem : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPARTICLESYSTEM_MEMBERS)

  ZOParticleSystem()
      : mBoundingSphereRadius(0.0f), mDuration(0.0f), mShouldLoopInGame(0), mTimeScale(1.0f), mIsThreadable(0),
        mShouldHideWhenNotSpawning(0), mRequiresSorting(0), mIndexInPool(-1), mSavedDonksMove(0),
        mSavedDonksMoveLinearVelocity(0.0f, 0.0f, 0.0f), mSavedDonksMoveRotationAxis(0.0f, 0.0f, 0.0f),
        mSavedDonksMoveRotationRadius(0.0f), mSavedDonksMoveRotationSpeed(0.0f), mSavedCameraFollowDonks(0)
  {
  }

  ZREFL_REFLECTED_CLASS(ZOParticleSystem)
};

// mParticleSystemData is the running instance, never stored; without a simulation the spawning
// flag it would keep is mPendingIsSpawning.
#define ZOPARTICLESYSTEMDONK_MEMBERS(X)                                                                     \
  X(Member, ZOParticleSystem*, mParticleSystem, ZREFL_CLASS(ZOParticleSystem), 0x0)                            \
  X(Member, ZOParticleSystem*, mPendingParticleSystem, ZREFL_CLASS(ZOParticleSystem), 0x0)                     \
  X(Member, ZPBool, mPendingIsSpawning, ZREFL_PRIM(Bool), 0x0)                                                 \
  X(Member, ZUArray<ZCUserFunctionParam>, mUserFunctionParams, ZREFL_RECORD(ZCUserFunctionParam), 0x0)                                                                                                    \
  X(Member, void*, mParticleSystemData, ZREFL_PRIM(PtrMirror), 0x1)                                            \
  X(Member, ZPBool, mTickOnlyWhenVisible, ZREFL_PRIM(Bool), 0x0)                                               \
  X(Member, ZPBool, mShouldPool, ZREFL_PRIM(Bool), 0x0)                                                        \
  X(Member, ZPBool, mIsPendingTick, ZREFL_PRIM(Bool), 0x0)                                                     \
  X(Member, ZPBool, mNeedsToHandleBecomingEmpty, ZREFL_PRIM(Bool), 0x0)                                        \
  X(Member, ZPFloat, mCurTimeRemaining, ZREFL_PRIM(Float), 0x0)                                                \
  X(Member, ZPBool, mIsInParticleSystemEditor, ZREFL_PRIM(Bool), 0x0)                                          \
  X(Member, ZPBool, mInstanceDataNeedsDelete, ZREFL_PRIM(Bool), 0x0)                                           \
  X(Member, ZPBool, mSelfDestructWhenEmpty, ZREFL_PRIM(Bool), 0x0)                                             \
  X(Member, ZCBox3, mBoundingBox, ZREFL_RECORD(ZCBox3), 0x0)                                                   \
  X(Member, ZPFloat, mBoundingSphereRadius, ZREFL_PRIM(Float), 0x0)

class ZOParticleSystemDonk : public ZOVisibleDonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPARTICLESYSTEMDONK_MEMBERS)

  ZOParticleSystemDonk();

  void SetParticleSystem(ZOParticleSystem* inSystem);
  // Starts or stops emission; a template never spawns (assertion).
  void SetIsSpawning(ZPBool inIsSpawning);
  bool IsSpawning() const { return mPendingIsSpawning != 0; }
  // The system starts over: spawning again from its beginning.
  void Restart();
  // Finds or appends the parameter and stores the value.
  void SetUserFunctionParam(const ZUID& inID, const ZCVector4& inValue);
  // No particle is alive: without a simulation, once it no longer spawns.
  bool IsFinished() const { return !IsSpawning(); }

  ZREFL_REFLECTED_CLASS(ZOParticleSystemDonk)
};
