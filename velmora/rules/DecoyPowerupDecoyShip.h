// The decoy ship a powerup flies beside its owner. It holds its data until the decoy powerup's
// behaviour comes.
#pragma once

#include "engine/audio/AmbientSound.h"
#include "engine/particles/Particles.h"
#include "engine/world/Entities.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

// The decoy a powerup flies beside its ship; the ship is a plain object reference (the ship class is bound after it).
#define DECOYPOWERUPDECOYSHIP_MEMBERS(X)                                                 \
  X(Member, ZOParticleSystem*, mOnOwnerDeathEffect, ZREFL_CLASS(ZOParticleSystem), 0x0)  \
  X(Member, ZOObject*, mOnOwnerDeathSound, ZREFL_CLASS(ZOObject), 0x0)                   \
  X(Member, ZOParticleSystem*, mOnTimeExpiredEffect, ZREFL_CLASS(ZOParticleSystem), 0x0) \
  X(Member, ZOObject*, mOnTimeExpiredSound, ZREFL_CLASS(ZOObject), 0x0)                  \
  X(Member, ZOParticleSystem*, mOnHitEffetct, ZREFL_CLASS(ZOParticleSystem), 0x0)        \
  X(Member, ZOObject*, mOnHitSound, ZREFL_CLASS(ZOObject), 0x0)                          \
  X(Member, ZCVector3, mMainShipOffsetDirection, ZREFL_RECORD(ZCVector3), 0x0)           \
  X(Member, ZPFloat, mMainShipOffsetBoundingRadiusMultiplier, ZREFL_PRIM(Float), 0x0)    \
  X(Member, ZPFloat, mDecoyLifedDuration, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, ZPFloat, mDecoyFadeOutPeriod, ZREFL_PRIM(Float), 0x0)                        \
  X(Member, ZPFloat, mDecoyFadeOutBlinksPerSecond, ZREFL_PRIM(Float), 0x0)               \
  X(Member, ZOObject*, mShipWeAreDecoyFor, ZREFL_CLASS(ZOObject), 0x0)                   \
  X(Member, ZOParticleSystemDonk*, mTrail, ZREFL_CLASS(ZOParticleSystemDonk), 0x0)       \
  X(Member, ZOVisibleDonk*, mTrailLight, ZREFL_CLASS(ZOVisibleDonk), 0x0)                \
  X(Member, ZOAmbientSoundDonk*, mEngineSoundDonk, ZREFL_CLASS(ZOAmbientSoundDonk), 0x0)           \
  X(Member, ZOAmbientSoundDonk*, mEngineBoostSoundDonk, ZREFL_CLASS(ZOAmbientSoundDonk), 0x0)      \
  X(Member, ZPInt, mHowDidWeDie, ZREFL_PRIM(Int), 0x0)                                   \
  X(Member, ZCVector3, mReflectionPlanePoint, ZREFL_RECORD(ZCVector3), 0x0)              \
  X(Member, ZCVector3, mReflectionPlaneNormal, ZREFL_RECORD(ZCVector3), 0x0)             \
  X(Member, ZPBool, mIsFadingAway, ZREFL_PRIM(Bool), 0x0)

class DecoyPowerupDecoyShip : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(DECOYPOWERUPDECOYSHIP_MEMBERS)
  DecoyPowerupDecoyShip() = default;
  ZREFL_REFLECTED_CLASS(DecoyPowerupDecoyShip)
};
