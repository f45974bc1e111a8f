// The decoy ship: a mirror image of a ship through a plane, copying its look, engine sound and
// trail, that blinks out when its time runs short, when it is hit, or when its ship is gone or
// enters a wormhole. It collides with nothing and takes no damage.
#pragma once

#include "engine/audio/AmbientSound.h"
#include "engine/mesh/Lights.h"
#include "engine/particles/Particles.h"
#include "engine/world/Entities.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

class SkirmishShip;

// The decoy a powerup flies beside its ship; the ship is a plain object reference (the ship class
// is bound after it). mHowDidWeDie: 1 the ship went, 2 hit, anything else the time ran out.
#define DECOYPOWERUPDECOYSHIP_MEMBERS(X)                                                      \
  X(Member, ZOParticleSystem*, mOnOwnerDeathEffect, ZREFL_CLASS(ZOParticleSystem), 0x0)       \
  X(Member, ZOObject*, mOnOwnerDeathSound, ZREFL_CLASS(ZOObject), 0x0)                        \
  X(Member, ZOParticleSystem*, mOnTimeExpiredEffect, ZREFL_CLASS(ZOParticleSystem), 0x0)      \
  X(Member, ZOObject*, mOnTimeExpiredSound, ZREFL_CLASS(ZOObject), 0x0)                       \
  X(Member, ZOParticleSystem*, mOnHitEffetct, ZREFL_CLASS(ZOParticleSystem), 0x0)             \
  X(Member, ZOObject*, mOnHitSound, ZREFL_CLASS(ZOObject), 0x0)                               \
  X(Member, ZCVector3, mMainShipOffsetDirection, ZREFL_RECORD(ZCVector3), 0x0)                \
  X(Member, ZPFloat, mMainShipOffsetBoundingRadiusMultiplier, ZREFL_PRIM(Float), 0x0)         \
  X(Member, ZPFloat, mDecoyLifedDuration, ZREFL_PRIM(Float), 0x0)                             \
  X(Member, ZPFloat, mDecoyFadeOutPeriod, ZREFL_PRIM(Float), 0x0)                             \
  X(Member, ZPFloat, mDecoyFadeOutBlinksPerSecond, ZREFL_PRIM(Float), 0x0)                    \
  X(Member, ZOObject*, mShipWeAreDecoyFor, ZREFL_CLASS(ZOObject), 0x0)                        \
  X(Member, ZOParticleSystemDonk*, mTrail, ZREFL_CLASS(ZOParticleSystemDonk), 0x0)            \
  X(Member, ZOPointLightDonk*, mTrailLight, ZREFL_CLASS(ZOPointLightDonk), 0x0)               \
  X(Member, ZOAmbientSoundDonk*, mEngineSoundDonk, ZREFL_CLASS(ZOAmbientSoundDonk), 0x0)      \
  X(Member, ZOAmbientSoundDonk*, mEngineBoostSoundDonk, ZREFL_CLASS(ZOAmbientSoundDonk), 0x0) \
  X(Member, ZPInt, mHowDidWeDie, ZREFL_PRIM(Int), 0x0)                                        \
  X(Member, ZCVector3, mReflectionPlanePoint, ZREFL_RECORD(ZCVector3), 0x0)                   \
  X(Member, ZCVector3, mReflectionPlaneNormal, ZREFL_RECORD(ZCVector3), 0x0)                  \
  X(Member, ZPBool, mIsFadingAway, ZREFL_PRIM(Bool), 0x0)

class DecoyPowerupDecoyShip : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(DECOYPOWERUPDECOYSHIP_MEMBERS)
  DecoyPowerupDecoyShip() = default;

  // Why a decoy goes.
  enum EDecoyEnd
  {
    EDE_ShipGone = 1,
    EDE_Hit = 2,
  };

  // A client's copy: takes on its ship's look (main donk, engine sounds, trail and its light),
  // scale, avatar and nav-mesh face. Without its ship it sets nothing up.
  void HandleClientReceivedReplication() override;
  // Fades when its ship is gone or in a wormhole, blinks while fading, and mirrors its ship.
  void Tick() override;
  // After the entity's impact: a projectile's hit makes it fade (authority).
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override;
  // It takes no damage: a blow only makes it fade.
  void TakeDamage(float inAmount, ZOAvatar* inSourceAvatar) override;
  bool ShouldCollideWith(ZOVisibleDonk* inDonk, uint32 inFlags) override
  {
    (void)inDonk;
    (void)inFlags;
    return false;
  }
  // Lets go of its ship, and shows the effect and sound of how it went (not when the host's
  // replication removes it).
  void OnDestroyed() override;

  // Starts the fade-out (once): at most mDecoyFadeOutPeriod left, the reason kept; a host
  // replicates the three members.
  void StartFadingOut(int32 inReason);
  // The copied ship, when it is still a live ship.
  SkirmishShip* GetShip() const;
  // The ship's place, axes, scale, engine sound and trail, mirrored through the reflection plane.
  void MirrorShip(SkirmishShip* inShip);

  ZREFL_REFLECTED_CLASS(DecoyPowerupDecoyShip)
};
