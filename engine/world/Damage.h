// Death effects: the debris a dying object throws (ZEDeathFragment) and the one holder entity
// that keeps a dead entity's particle systems burning until they finish (ZEDyingParticleSystems).
// Damage itself (ZEEntity::TakeDamage) and the hand-over of particle systems
// (ZEEntity::ExportParticleSystems) are defined in Damage.cpp too.
#pragma once

#include "engine/particles/Particles.h"
#include "engine/world/Entities.h"
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

// One piece a dying object may throw. mMeshToUse becomes the rigid-mesh class.
#define ZCDEATHFRAGMENT_MEMBERS(X)                                                  \
  X(Member, ZOParticleSystem*, mExplosionEffect, ZREFL_CLASS(ZOParticleSystem), 0x0) \
  X(Member, ZOParticleSystem*, mAttachedEffect, ZREFL_CLASS(ZOParticleSystem), 0x0)  \
  X(Member, ZCVector3, mPositionOffset, ZREFL_RECORD(ZCVector3), 0x0)                \
  X(Member, ZOObject*, mMeshToUse, ZREFL_CLASS(ZOObject), 0x0)

struct ZCDeathFragment
{
  ZREFL_DECLARE_MEMBERS(ZCDEATHFRAGMENT_MEMBERS)

  ZCDeathFragment()
      : mExplosionEffect(nullptr), mAttachedEffect(nullptr), mPositionOffset(0.0f, 0.0f, 0.0f), mMeshToUse(nullptr)
  {
  }

  ZREFL_REFLECTED_RECORD(ZCDeathFragment)
};

// mRotationsPerSecond is in turns per second about pitch, yaw and roll.
#define ZEDEATHFRAGMENT_MEMBERS(X)                                                              \
  X(Member, ZOParticleSystem*, mExplosionEffect, ZREFL_CLASS(ZOParticleSystem), 0x0)             \
  X(Member, ZCVector3, mRotationsPerSecond, ZREFL_RECORD(ZCVector3), 0x0)                                  \
  X(Member, ZPFloat, mTimeSpawned, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, ZOParticleSystemDonk*, mAttachedParticleDonk, ZREFL_CLASS(ZOParticleSystemDonk), 0x0)

class ZEDeathFragment : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZEDEATHFRAGMENT_MEMBERS)

  ZEDeathFragment()
      : mExplosionEffect(nullptr), mRotationsPerSecond(0.0f, 0.0f, 0.0f), mTimeSpawned(0.0f), mAttachedParticleDonk(nullptr)
  {
  }

  // Spins by the whole angle units of this frame, then the entity's tick.
  void Tick() override;
  // The explosion effect where the fragment ends, carrying its velocity.
  void OnDestroyed() override;
  // Something solid, once the fragment has flown 0.2 s of game time, ends it on its next tick.
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override;

  // Launches a freshly spawned fragment along inDirection (x along it, y to its side, z up in
  // the launch frame) with random spin, speed and life between the bounds.
  void InitFragment(const ZCDeathFragment& inRecord, const ZCVector3& inDirection, const ZCVector3& inSpinMin,
                    const ZCVector3& inSpinMax, const ZCVector3& inVelocityMin, const ZCVector3& inVelocityMax,
                    float inTimeToLiveMin, float inTimeToLiveMax, const ZCVector3& inBaseVelocity);

  ZREFL_REFLECTED_CLASS(ZEDeathFragment)
};

// The launch frame of a fragment: forward f (inDirection normalised, +X for zero), up u and
// side s = u x f.
void ZFGetFragmentLaunchFrame(const ZCVector3& inDirection, ZCVector3& outForward, ZCVector3& outSide,
                              ZCVector3& outUp);

// mDyingTimes[i] is the game time at which mVisibleDonks[i] is dropped.
#define ZEDYINGPARTICLESYSTEMS_MEMBERS(X)                   \
  X(Member, ZPFloat, mDyingDuration, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZUArray<ZPFloat>, mDyingTimes, ZREFL_PRIM(Float), 0x0)

class ZEDyingParticleSystems : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZEDYINGPARTICLESYSTEMS_MEMBERS)

  ZEDyingParticleSystems() : mDyingDuration(0.0f) {}

  // Drops, last first, every donk that has finished or outlived its death time; then the
  // entity's tick.
  void Tick() override;

  ZREFL_REFLECTED_CLASS(ZEDyingParticleSystems)
};

// The first local player's avatar logic forces the damage on its main entity (through the host
// on a client); nothing without a local player.
void ZFForceDamageFirstLocalPlayer(float inAmount);
