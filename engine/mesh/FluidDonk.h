// Fluid and cloud donks. A fluid donk puts a physics-runtime particle fluid with an emitter into
// the world at its place; a cloud donk is a fluid donk that is drawn, each live particle one
// instanced camera-facing quad. Both are billboard sprite donks. The fluid's parameters live in a
// shared object, ZOPhysicsEngineFluidParticleSystem: a change to it rebuilds every fluid made
// from it.
//
// The runtime writes the particles (ZCPhysicsFluidParticle records) and their count during the
// physics step; the draw reads them after the step's results were fetched, and never writes more
// instance records than mVertexBuffer holds.
#pragma once

#include "engine/mesh/SpriteDonks.h"
#include "engine/physics/PhysicsActors.h"
#include "foundation/core/Array.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZOTexture;
class ZUPlatformVertexBuffer;

#define ZOPHYSICSENGINEFLUIDPARTICLESYSTEM_MEMBERS(X)                                        \
  X(Member, ZCFluidParams, mFluidParams, ZREFL_RECORD(ZCFluidParams), 0x0)                    \
  X(Member, ZCFluidEmitterParams, mFluidEmitterParams, ZREFL_RECORD(ZCFluidEmitterParams), 0x0) \
  X(Member, ZOMaterial*, mMaterial, ZREFL_CLASS(ZOMaterial), 0x0)

class ZOPhysicsEngineFluidParticleSystem : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPHYSICSENGINEFLUIDPARTICLESYSTEM_MEMBERS)

  ZOPhysicsEngineFluidParticleSystem() : mMaterial(nullptr) {}

  // Every live fluid donk made from this system rebuilds its fluid (and, when the particle
  // count changed, its instance buffer).
  void OnMemberVarChanged(const ZChar* inPath) override;

  // mMaxParticles of the fluid parameters; a negative count counts as 0.
  int32 GetMaxParticles() const;

  ZREFL_REFLECTED_CLASS(ZOPhysicsEngineFluidParticleSystem)
};

// mFluid, mFluidEmitter, mVertexBuffer and mParticleData are runtime handles, never stored.
// mParticleData: the runtime's particle records (20 bytes each), mCurrentParticleCount of them.
#define ZOFLUIDDONK_MEMBERS(X)                                                                                  \
  X(Member, ZOPhysicsEngineFluidParticleSystem*, mPhParticleSystem, ZREFL_CLASS(ZOPhysicsEngineFluidParticleSystem), \
    0x0)                                                                                                        \
  X(Member, ZUArray<ZCVector3>, mInitialParticlePositions, ZREFL_RECORD(ZCVector3), 0x0)                         \
  X(Member, ZUArray<float>, mParticleSizes, ZREFL_PRIM(Float), 0x0)                                              \
  X(Member, ZPBool, mIsSpawning, ZREFL_PRIM(Bool), 0x0)                                                          \
  X(Member, int32, mPhysicsParticlesPerRenderParticle, ZREFL_PRIM(Int), 0x0)                                     \
  X(Member, void*, mFluid, ZREFL_PRIM(PtrMirror), 0x1)                                                           \
  X(Member, void*, mFluidEmitter, ZREFL_PRIM(PtrMirror), 0x1)                                                    \
  X(Member, ZUPlatformVertexBuffer*, mVertexBuffer, ZREFL_PRIM(PtrMirror), 0x1)                                  \
  X(Member, int32, mCurrentParticleCount, ZREFL_PRIM(Int), 0x0)                                                  \
  X(Member, float, mLargestParticleSize, ZREFL_PRIM(Float), 0x0)                                                 \
  X(Member, void*, mParticleData, ZREFL_PRIM(PtrMirror), 0x1)                                                    \
  X(Member, ZPBool, mSelfDestructWhenEmpty, ZREFL_PRIM(Bool), 0x0)

class ZOFluidDonk : public ZO2DBillboardSpriteDonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZOFLUIDDONK_MEMBERS)

  ZOFluidDonk()
      : mPhParticleSystem(nullptr), mIsSpawning(0), mPhysicsParticlesPerRenderParticle(0), mFluid(nullptr),
        mFluidEmitter(nullptr), mVertexBuffer(nullptr), mCurrentParticleCount(0), mLargestParticleSize(0.0f),
        mParticleData(nullptr), mSelfDestructWhenEmpty(0)
  {
  }
  ~ZOFluidDonk() override;

  void Delete() override;
  // Follows the donk with the emitter, updates the bounds and, once empty and not spawning,
  // leaves its owner and the world when it self-destructs.
  void Tick() override;
  // The billboard's entry, then one instance record per particle the system allows.
  void AddToWorld() override;
  // A plain fluid is not drawn.
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;
  // The initial positions' bounds grown by mLargestParticleSize.
  void UpdateLocalBounds() override;
  // The fluid and its emitter at the donk's pose; nothing in the editor or without a system.
  void AddToPhysics() override;
  void RemoveFromPhysics() override;

  // The owner moved: the emitter follows at once.
  void OnOwnerMoved();
  // The emitter's rate follows: the system's mParticlesPerSecond, or 0.
  void SetIsSpawning(bool inIsSpawning);
  bool IsSpawning() const { return mIsSpawning != 0; }

  // Takes the fluid out of the physics scene and puts it back (when the donk uses the physics
  // engine and has a scene); the instance buffer is made again when the particle count changed.
  void RebuildFluid();
  // Makes mVertexBuffer hold the system's particle count of instance records (none without a
  // system or a device).
  void CreateInstanceBuffer();
  // Before and after a device reset.
  void ReleaseDeviceBuffers();
  void RestoreDeviceBuffers();

  ZREFL_REFLECTED_CLASS(ZOFluidDonk)
};

// mNoiseParams and mNoiseParamDeviation: x, y and z used. mDimensions: the cloud's half extents.
#define ZOCLOUDDONK_MEMBERS(X)                                                           \
  X(Member, ZOTexture*, mNoiseTexture, ZREFL_CLASS(ZOTexture), 0x0)                       \
  X(Member, float, mAlbedo, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, float, mExtinction, ZREFL_PRIM(Float), 0x0)                                   \
  X(Member, ZCVector3, mDimensions, ZREFL_RECORD(ZCVector3), 0x0)                         \
  X(Member, float, mAverageParticleSize, ZREFL_PRIM(Float), 0x0)                          \
  X(Member, float, mParticleSizeVariance, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZCVector4, mNoiseParams, ZREFL_RECORD(ZCVector4), 0x0)                        \
  X(Member, ZCVector4, mNoiseParamDeviation, ZREFL_RECORD(ZCVector4), 0x0)                \
  X(Member, ZPBool, mRandomizeOnInit, ZREFL_PRIM(Bool), 0x0)                              \
  X(Member, ZUArray<ZCVector3>, mNoiseDeviations, ZREFL_RECORD(ZCVector3), 0x0)

class ZOCloudDonk : public ZOFluidDonk
{
public:
  ZREFL_DECLARE_MEMBERS(ZOCLOUDDONK_MEMBERS)

  ZOCloudDonk()
      : mNoiseTexture(nullptr), mAlbedo(0.0f), mExtinction(0.0f), mDimensions(0.0f, 0.0f, 0.0f),
        mAverageParticleSize(0.0f), mParticleSizeVariance(0.0f), mNoiseParams(0.0f, 0.0f, 0.0f, 0.0f),
        mNoiseParamDeviation(0.0f, 0.0f, 0.0f, 0.0f), mRandomizeOnInit(0)
  {
  }

  // "mX", "mY", "mZ" (of mDimensions): positions then deviations; "ParticleSize": sizes;
  // "NoiseParam": deviations; then the fluid is rebuilt.
  void OnMemberVarChanged(const ZChar* inPath) override;
  // Each live particle as one instanced quad.
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;

  // Unless forced or mRandomizeOnInit, an array that already holds the system's particle count
  // is kept.
  void RandomizeInitialPositions(bool inForced);
  void RandomizeParticleSizes(bool inForced);
  // Zero while the donk has a fluid; else mNoiseParams plus a deviation in [-d, d) per axis.
  void RandomizeNoiseDeviations();

  ZREFL_REFLECTED_CLASS(ZOCloudDonk)
};

// Every fluid donk's instance buffer, before and after a device reset (the particle buffers').
void ZFReleaseFluidDonkBuffers();
void ZFRestoreFluidDonkBuffers();
