// Physics fluid particle units: particles that the physics runtime simulates as its one fluid.
// The runtime moves, collides and ages them; this file applies the unit's init and update nodes
// to per-particle records (indexed by the runtime's particle id), writes one instance stream and
// draws every fluid particle in one instanced draw.
//
// There is one fluid in the program: the first fluid unit data made creates it, and every unit
// data after that only owns an emitter on it. A second particle system that owns fluid units is
// fatal. Without the physics runtime the units neither emit nor draw.
//
// The particles floor may not reach the physics adapter: the fluid functions come through
// gFluidParticleRuntimeHooks, which the engine's start-up fills. The runtime fills the particle
// buffer and the created-id list during the physics step; everything here runs on the main thread
// after the step's results were fetched.
#pragma once

#include "engine/mesh/FluidDonk.h"
#include "engine/particles/ParticleSprite.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZarnithTypes.h"

class ZUCameraView;
struct ZCRenderLight;

// ---- The runtime's fluid functions ----

struct ZCFluidParticleRuntimeHooks
{
  // gUseExternalPhysicsEngine, as the adapter keeps it.
  bool (*mIsRuntimeInUse)();
  void* (*mCreateFluid)(void* inPhysEnv, const ZCFluidParams& inParams, uint32* ioParticleCount,
                        void** outParticleData, int32 inReserved, const ZUArray<ZCVector3>* inInitialParticlePositions,
                        ZUArray<uint32>* outCreatedIds, uint32* outCreatedIdCount);
  void (*mReleaseFluid)(void* inFluid);
  void* (*mCreateFluidEmitter)(void* inFluid, const ZCFluidEmitterParams& inParams);
  void (*mSetFluidEmitterPose)(void* inEmitter, const ZCMatrix& inPose);
  void (*mSetFluidEmitterRate)(void* inEmitter, float inParticlesPerSecond);
  void (*mReleaseFluidEmitter)(void* inEmitter);
};
// All null until start-up fills it; a unit data made without them acts as if no runtime ran.
extern ZCFluidParticleRuntimeHooks gFluidParticleRuntimeHooks;

// ---- The unit ----

// The fixed part of a fluid particle's record: the sprite record's first 64 bytes. Position,
// velocity and lifetime live in the runtime.
constexpr int32 kFluidParticleFixedSize = 64;
// Every fluid holds this many particles, whatever its data asks for.
constexpr int32 kFluidParticleCapacity = 1000;

#define ZOPHYSICSENGINEFLUIDPARTICLEUNIT_MEMBERS(X)                                             \
  X(Member, ZCFluidParams, mFluidParams, ZREFL_RECORD(ZCFluidParams), 0x0)                        \
  X(Member, ZCFluidEmitterParams, mFluidEmitterParams, ZREFL_RECORD(ZCFluidEmitterParams), 0x0)   \
  X(Member, int32, mTotalParticlesToSpawn, ZREFL_PRIM(Int), 0x0)

class ZOPhysicsEngineFluidParticleUnit : public ZOParticleUnitSpriteBase
{
public:
  ZREFL_DECLARE_MEMBERS(ZOPHYSICSENGINEFLUIDPARTICLEUNIT_MEMBERS)

  ZOPhysicsEngineFluidParticleUnit() : mTotalParticlesToSpawn(0) {}

  // The fluid is filled and drawn globally (ZFUpdateFluidParticleUnits, DrawFluidParticles).
  void FillVertexData(ZUParticleUnitDataBase*, const ZUCameraView*) override {}
  ZUParticleUnitDataBase* CreateUnitData(ZOParticleSystemDonk* inDonk) override;
  // Moves the emitter with the donk and switches its rate with the donk's spawning.
  void Tick(ZUParticleUnitDataBase* ioUnitData) override;
  void Draw(ZUParticleUnitDataBase*, const ZUCameraView*, const ZCRenderLight*, ZOParticleSystemDonk*, int32) override
  {
  }
  void ComputeDataLayout() override;
  float GetBoundingRadius(ZOVisibleDonk*) override { return 0.0f; }
  void HandleDonkMoved(ZUParticleUnitDataBase*, ZOParticleSystemDonk*, const ZUCameraView*) override {}

  ZREFL_REFLECTED_CLASS(ZOPhysicsEngineFluidParticleUnit)
};

// One donk's emitter on the fluid (or, for the global unit data, the instance buffer's owner).
class ZUPhysicsEngineFluidParticleUnitData : public ZUParticleBaseSpriteUnitData
{
public:
  ZUPhysicsEngineFluidParticleUnitData(ZOPhysicsEngineFluidParticleUnit* inUnit, ZOParticleSystemDonk* inDonk);
  ~ZUPhysicsEngineFluidParticleUnitData() override;
  void OnRemovedFromWorld() override;
  void Reset() override {}

  void ReleaseEmitter();

  void* mEmitter = nullptr;
  float mEmissionRate = 0.0f;
  int32 mIsEmitting = 0;
};

// True when the system holds a fluid unit (such a system never goes to the ticker thread).
bool ZFParticleSystemHasFluidUnit(const ZOParticleSystem* inSystem);

// Applies the nodes to the particles the runtime made and moved since the last call and fills the
// instance buffer; does the work once per value of inFrameCount.
void UpdateFluidParticles(uint32 inFrameCount);
// Draws every fluid particle with the creating unit's material (the scene pass's fluid batch).
void DrawFluidParticles(ZCRenderLight* inLight, ZUCameraView* inView);
// True once the fluid exists and the runtime is in use: the scene pass draws the batch.
bool ZFIsFluidParticleBatchInUse();

// A record an init node refused (a noisy nozzle under its clamp): the runtime keeps the particle,
// but it is neither updated nor drawn until the runtime makes its id again. False for a pointer
// that is not a fluid record.
bool ZFHideNewFluidParticle(const uint8* inRecord);

// Around a device reset: the instance buffer goes (it is made again on the next fill).
void ZFReleaseFluidParticleBuffers();
// Releases the fluid and everything made with it (before the runtime's scene goes at shutdown;
// tests call it between cases). Emitters of unit data still alive are not touched again.
void ZFReleaseFluidParticles();

// What the tests read of the global fluid state.
struct ZCFluidParticleStats
{
  void* mFluid;
  const ZOParticleSystem* mOwningSystem;
  uint32 mParticleCount;
  uint32 mCreatedIdCount;
  int32 mStride;
  uint32 mLastUpdateFrame;
  // Runtime ids at or past the record block's end, skipped rather than written out of bounds.
  int32 mSkippedIdCount;
  // Records hidden since their id was made (ZFHideNewFluidParticle), and the instances filled.
  int32 mHiddenCount;
  int32 mFilledCount;
  // The record of a particle id (null past the block).
  uint8* (*mRecordOf)(uint32 inId);
  // The runtime's buffers, as it fills them.
  uint8* mParticleBuffer;
  uint32* mCreatedIds;
  uint32* mParticleCountRef;
  uint32* mCreatedIdCountRef;
  ZUParticleUnitDataBase* mGlobalUnitData;
};
ZCFluidParticleStats ZFGetFluidParticleStats();
