// Particle systems and their donks, and the particle ticker thread.
//
// A ZOParticleSystem is the authored effect (its units and the timing of one cycle); a
// ZOParticleSystemDonk plays one inside an entity: it owns one unit data per unit, counts the
// cycle down, starts and stops spawning, and hands threadable systems to the ticker thread.
//
// Threads: the ticker thread runs ZOParticleSystem::Tick on a queued donk's mParticleSystemData
// and nothing else. While a donk's mIsPendingTick is set the main thread leaves its unit data
// alone: every main-thread path that would touch them waits for the pass (WaitForPendingTick),
// and spawning or system changes are recorded and applied at the donk's next tick. The ring is
// single-producer (main thread) single-consumer (ticker); its indices are atomics and
// mIsPendingTick is published with release and read with acquire.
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

#include <atomic>

class ZUParticleUnitDataBase;
class ZOParticleUnitBase;
class ZOParticleSystemDonk;
class ZUCameraView;
struct ZCRenderLight;
class ZEEntity;

// ---- Start, stop and the frame's wait ----

// The shared particle buffers and, outside the editor, the ticker thread (engine Init).
void ZFStartParticles();
// The ticker thread (outside the editor), then the shared buffers (engine Shutdown).
void ZFStopParticles();
void StartParticleTicker();
void StopParticleTicker();
// Queues a threadable donk for the ticker (main thread only).
void QueueParticleSystemTick(ZOParticleSystemDonk* inDonk);
// Returns once the ticker has processed every queued donk.
void WaitForParticleTicker();

// Around a device reset: every donk's unit data goes before it, and comes back after it.
void ZFReleaseAllParticleUnitData();
void ZFRecreateAllParticleUnitData();

// The camera the ticker sorts blended particles by; the engine sets it before the ticker starts.
extern const ZUCameraView* gParticleSortView;
// Slots of the ticker ring; one always stays free, so 799 donks may wait at once.
extern const int32 sParticleRingBufferElementCount;
// Particle systems tick only while set (console word TOGGLEPARTICLETICK).
extern int32 gTickParticles;
// True while the ticker thread runs.
bool ZFIsParticleTickerRunning();
// Times the ticker's wait for work returned (work or its 500 ms time-out), for tests.
extern std::atomic<int32> gParticleTickerWakeCount;
// Called by the ticker before each donk's pass when set; a test can stall the ticker here.
typedef void (*ZFParticleTickerPassHook)();
extern std::atomic<ZFParticleTickerPassHook> gParticleTickerPassHook;

// ---- Particle systems ----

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

// The running instance of a system inside one donk. mUnitData[i] belongs to unit i (null for a
// unit without run-time data); the donk owns them. mOwner is set on post-load and on entering
// the world, so neither is stored.
#define ZCPARTICLESYSTEMDATA_MEMBERS(X)                                                              \
  X(Member, ZPBool, mStartSpawnOnInit, ZREFL_PRIM(Bool), 0x0)                                           \
  X(Member, ZUArray<ZUParticleUnitDataBase*>, mUnitData, ZREFL_PRIM(PtrMirror), 0x1)                    \
  X(Member, ZPBool, mIsSpawning, ZREFL_PRIM(Bool), 0x0)                                                 \
  X(Member, ZPBool, mIsEmpty, ZREFL_PRIM(Bool), 0x0)                                                    \
  X(Member, ZOParticleSystemDonk*, mOwner, ZREFL_PRIM(PtrMirror), 0x1)

struct ZCParticleSystemData
{
  ZREFL_DECLARE_MEMBERS(ZCPARTICLESYSTEMDATA_MEMBERS)

  ZCParticleSystemData() : mStartSpawnOnInit(0), mIsSpawning(0), mIsEmpty(0), mOwner(nullptr) {}

  // Deletes every unit data and nulls its entry; with inFreeArray also empties the array.
  void ReleaseUnitData(bool inFreeArray);

  ZREFL_REFLECTED_RECORD(ZCParticleSystemData)
};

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

  void PostLoad() override;
  void OnMemberVarChanged(const ZChar* inPath) override;

  ZOParticleUnitBase* GetUnit(int32 inIndex) const;
  // The unit pass: on the ticker thread or the main thread.
  void Tick(ZCParticleSystemData& ioData);
  void Draw(ZCParticleSystemData& ioData, ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex,
            uint32 inPassFlags);
  void CreateInstanceData(ZCParticleSystemData& ioData, bool inRecreate);
  // Editor only: rebakes the units and makes the unit data afresh.
  void RebuildInstanceData(ZCParticleSystemData& ioData);
  void ResetInstanceData(ZCParticleSystemData& ioData);
  void RestartShaftUnits(ZCParticleSystemData& ioData);
  int32 ComputeUsedMaterialFlags();
  void RefreshDonks();
  void SetSpawning(ZCParticleSystemData& ioData, bool inOn);
  void RemoveOrphanedUnits();
  ZOParticleUnitBase* AddUnit(ZOClass* inClass);
  // A donk of this system placed at inWorldLocation inside inEntity (world scale 1); null for a
  // pooled spawn far from every local camera. Defined with the entities (engine/world).
  ZOParticleSystemDonk* SpawnOnEntity(ZEEntity* inEntity, const ZCVector3& inWorldLocation,
                                      const ZCEulerRot& inRotation, bool inShouldPool);

  ZREFL_REFLECTED_CLASS(ZOParticleSystem)
};

// ---- The donk ----

#define ZOPARTICLESYSTEMDONK_MEMBERS(X)                                                                     \
  X(Member, ZOParticleSystem*, mParticleSystem, ZREFL_CLASS(ZOParticleSystem), 0x0)                            \
  X(Member, ZOParticleSystem*, mPendingParticleSystem, ZREFL_CLASS(ZOParticleSystem), 0x0)                     \
  X(Member, ZPBool, mPendingIsSpawning, ZREFL_PRIM(Bool), 0x0)                                                 \
  X(Member, ZUArray<ZCUserFunctionParam>, mUserFunctionParams, ZREFL_RECORD(ZCUserFunctionParam), 0x0)         \
  X(Member, ZCParticleSystemData, mParticleSystemData, ZREFL_RECORD(ZCParticleSystemData), 0x0)                \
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
  ~ZOParticleSystemDonk() override;

  void Delete() override;
  void OnMemberVarChanged(const ZChar* inPath) override;
  void PostLoad() override;
  // The per-frame tick.
  void Tick() override;
  void AddToWorld() override;
  void RemoveFromWorld() override;
  void Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind) override;
  ZCBox3 GetLocalBoundingBox() override { return mBoundingBox; }

  void Restart();
  void UpdateBounds();
  void UpdateUsedMaterialFlags();
  void StopSpawning();
  void HandleBecameEmpty();

  bool IsSpawning() const { return mParticleSystemData.mIsSpawning != 0; }
  bool IsFinished() const { return !mParticleSystem || mParticleSystemData.mIsEmpty != 0; }
  // Starts or stops emission; while a ticker pass is pending the request waits for the next tick.
  void SetIsSpawning(ZPBool inIsSpawning);
  void ApplyIsSpawning(ZPBool inIsSpawning);
  void SetParticleSystem(ZOParticleSystem* inSystem);
  void SwitchParticleSystem(ZOParticleSystem* inSystem);
  // Returns once the ticker has finished this donk's pass; a pass that never ends is fatal.
  void WaitForPendingTick();
  ZCUserFunctionParam* SetUserFunctionParam(const ZUID& inID, const ZCVector4& inValue);
  ZCUserFunctionParam* SetUserFunctionParam(const ZUID& inID, const ZCFloatColor& inValue);
  ZCUserFunctionParam* FindOrAddUserFunctionParam(const ZUID& inID);
  void Refresh();

  // mIsPendingTick as the threads share it.
  bool IsPendingTick() const
  {
    return std::atomic_ref<int32>(const_cast<int32&>(mIsPendingTick)).load(std::memory_order_acquire) != 0;
  }
  void SetPendingTick(bool inPending)
  {
    std::atomic_ref<int32>(mIsPendingTick).store(inPending ? 1 : 0, std::memory_order_seq_cst);
  }

  ZREFL_REFLECTED_CLASS(ZOParticleSystemDonk)
};

// ---- What the particles ask of the world (engine/world defines these) ----

// Destroys the entity (its main donk's effect has died out).
void ZFDestroyParticleDonkOwner(ZEEntity* inOwner);
// Takes inDonk out of its owner's visible donks.
void ZFRemoveDonkFromOwner(ZEEntity* inOwner, ZOVisibleDonk* inDonk);
// Parks a finished donk in the universe's pool.
void ZFReturnParticleDonkToPool(ZOParticleSystemDonk* inDonk);
// The owner's mInvisible.
bool ZFIsParticleDonkOwnerInvisible(const ZEEntity* inOwner);
