/*
 * Simulates and draws particle systems for the donks that play them. A system is a shared
 * template; the state of one playing donk sits in its mParticleSystemData, where unit data slot i
 * belongs to unit i of the system. Each frame the donk's Tick counts down the spawn cycle, then
 * ticks the units itself or queues the donk in a ring that one ticker thread drains. Until that
 * pass ends the data belong to the ticker, so Tick, Draw and removal wait for it, and changes
 * asked for meanwhile are parked in the mPending members. A pass reports running empty by a flag
 * that a later Tick handles.
 */
#include "engine/particles/Particles.h"

#include "engine/mesh/DonkOwner.h"
#include "engine/particles/ParticleShaft.h"
#include "engine/particles/ParticleSprite.h"
#include "engine/particles/PhysicsFluidParticles.h"
#include "engine/render/CameraView.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/FramePasses.h"
#include "engine/render/Materials.h"
#include "engine/render/RenderEngineFace.h"
#include "foundation/core/Clock.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"
#include "d3d/D3D.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/core/Random.h"
#include "foundation/core/TextWriter.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/platform/PlatformFunctions.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

ZREFL_DEFINE_RECORD(ZCParticleSystemData, ZCPARTICLESYSTEMDATA_MEMBERS)
ZREFL_DEFINE_CLASS(ZOParticleSystem, ZOPARTICLESYSTEM_MEMBERS)
ZREFL_DEFINE_CLASS(ZOParticleSystemDonk, ZOPARTICLESYSTEMDONK_MEMBERS)

const int32 sParticleRingBufferElementCount = 800;
// At zero, ZOParticleSystemDonk::Tick returns before the countdown and the simulation; parked
// spawning changes and the became-empty handling still run.
int32 gTickParticles = 1;
// Counts each return from the event wait, whether or not a donk was queued.
std::atomic<int32> gParticleTickerWakeCount{0};
// Called on the ticker thread just before each donk's pass, not on the thread that stored it.
std::atomic<ZFParticleTickerPassHook> gParticleTickerPassHook{nullptr};
// Copied to sParticleSortView once, when the ticker starts; a later change here does not reach the
// passes until the next start.
const ZUCameraView* gParticleSortView = nullptr;

namespace
{
const ZChar* const kRingFullText = u"Too many particle systems drawing at once- increment sParticleRingBufferElementCount!!";

// The ring: written by the main thread at sWriteIndex, read by the ticker at sReadIndex.
ZOParticleSystemDonk** sRing = nullptr;
// The next slot to fill. Equal indices mean an empty ring, so one slot stays free to tell a full
// ring from an empty one.
std::atomic<int32> sWriteIndex{0};
// Moves past a slot only when that donk's pass has ended, so equal indices also mean that no pass
// is still running.
std::atomic<int32> sReadIndex{0};
std::atomic<int32> sTickerRunning{0};
ZUPlatformEvent* sParticlesWaitingEvent = nullptr;
ZUPlatformThread* sTickerThread = nullptr;
// Handed to FillVertexData during a pass; it stays null when the ticker was never started.
const ZUCameraView* sParticleSortView = nullptr;

// The main thread's waits (one donk's pass, the whole ring) block here instead of sleeping; the
// ticker only takes the lock to wake somebody who said they wait.
std::mutex sPassDoneMutex;
// Shared by waits with different conditions, which is why it is signalled with notify_all and each
// waiter tests its own condition again.
std::condition_variable sPassDone;
// Raised by a waiter before it tests its condition again, so the ticker can skip the mutex when
// nobody waits.
std::atomic<int32> sPassWaiters{0};

void NotifyPassWaiters()
{
  // The ticker stores its progress first and reads this count second, while a waiter raises the
  // count first and tests the progress second. With sequentially consistent order on both sides at
  // least one of them sees the other.
  if (sPassWaiters.load(std::memory_order_seq_cst) == 0)
    return;
  {
    // Taking the lock and dropping it at once is enough: a waiter that tested its condition under
    // the mutex has reached its wait by then. Without it the notification could fall between the
    // test and the wait.
    std::lock_guard<std::mutex> lock(sPassDoneMutex);
  }
  sPassDone.notify_all();
}

// Steps through the slots in a circle: 798 gives 799, and 799 gives 0.
int32 NextRingIndex(int32 inIndex)
{
  return inIndex + 1 >= sParticleRingBufferElementCount ? 0 : inIndex + 1;
}

// Runs every queued pass until the ring is empty.
void DrainRing()
{
  // Relaxed order is enough, as the ticker is the only thread that moves this index while it runs.
  int32 read = sReadIndex.load(std::memory_order_relaxed);
  // The acquire pairs with the store in QueueParticleSystemTick, so the slot and the donk's state
  // written before it are visible here.
  while (read != sWriteIndex.load(std::memory_order_acquire))
  {
    ZOParticleSystemDonk* donk = sRing[read];
    if (donk)
    {
      if (ZFParticleTickerPassHook hook = gParticleTickerPassHook.load())
        hook();
      // A donk without a system still goes on to have its flag cleared below, otherwise
      // WaitForPendingTick would run into its assertion.
      if (donk->mParticleSystem)
        donk->mParticleSystem->Tick(donk->mParticleSystemData);
      // This must be the last use of the donk in the pass: once the flag is clear, the main thread
      // may change or free it.
      donk->SetPendingTick(false);
      NotifyPassWaiters();
    }
    read = NextRingIndex(read);
    // Stored after the pass, which gives the slot back to the writer and lets
    // WaitForParticleTicker count the pass as done.
    sReadIndex.store(read, std::memory_order_seq_cst);
  }
  // The call inside the loop comes before the read index moves, so a wait for the whole ring needs
  // one more after the last store.
  NotifyPassWaiters();
}

void ParticleTickerThreadFunction(ZUPlatformThread* inThread)
{
  // The thread's own generator, seeded from the bits of the clock's float seconds.
  const float seconds = ZFGetPerformanceCounterSeconds();
  uint32 seed = 0;
  // Copying the bits keeps the fraction in the seed: 1.5 seconds gives 0x3FC00000, where a
  // conversion to an integer would give 1.
  std::memcpy(&seed, &seconds, sizeof(seed));
  ZFSRand(seed);
  inThread->PlatformHook(3);

  // The flag is looked at only between full drains, so a stop never cuts off a queue halfway.
  while (sTickerRunning.load(std::memory_order_acquire))
  {
    sParticlesWaitingEvent->Wait(500);
    gParticleTickerWakeCount.fetch_add(1, std::memory_order_relaxed);
    for (;;)
    {
      DrainRing();
      // Reset only once drained: a donk queued after the reset sets the event again, one queued
      // before it is seen by the test below. Without this the ticker would spin on a set event.
      sParticlesWaitingEvent->Reset();
      if (sReadIndex.load(std::memory_order_relaxed) == sWriteIndex.load(std::memory_order_acquire))
        break;
    }
  }
  // A stop that comes before the thread first looks at the flag (a busy machine can start it
  // late) still finds donks queued: they are ticked before the thread ends.
  DrainRing();
  sParticlesWaitingEvent->Reset();
  inThread->mExitCode = 0;
}

bool IsPendingNow(const ZOParticleSystemDonk* inDonk)
{
  // The flag is a plain reflected integer that both threads use, so it is read through atomic_ref.
  // That needs a non-const reference, hence the cast; nothing is written.
  return std::atomic_ref<int32>(const_cast<int32&>(inDonk->mIsPendingTick)).load(std::memory_order_seq_cst) != 0;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Start, stop, the ring.
// ---------------------------------------------------------------------------------------------

void ZFStartParticles()
{
  ZRCreateParticleBuffers();
  if (!gIsEditor)
    StartParticleTicker();
}

void ZFStopParticles()
{
  if (!gIsEditor)
    StopParticleTicker();
  // Comes after the ticker has stopped, the reverse of the start order, because a pass can call
  // FillVertexData until the thread has ended.
  ZRReleaseParticleBuffers();
}

bool ZFIsParticleTickerRunning()
{
  // The ring pointer doubles as the running mark: StartParticleTicker allocates it and
  // StopParticleTicker sets it back to null after the thread has ended.
  return sRing != nullptr;
}

void StartParticleTicker()
{
  // Without a thread manager (programs that never start the foundation's threads) every
  // system ticks on the main thread.
  if (sRing || !gThreadManager)
    return;
  // The flag, the ring, the indices and the event must all be ready before CreateThread, since the
  // thread function uses them as soon as it runs.
  sTickerRunning.store(1, std::memory_order_release);
  sRing = static_cast<ZOParticleSystemDonk**>(
      ZFAlloc(int32(sizeof(ZOParticleSystemDonk*)) * sParticleRingBufferElementCount, 8));
  std::memset(sRing, 0, sizeof(ZOParticleSystemDonk*) * sParticleRingBufferElementCount);
  sWriteIndex.store(0);
  sReadIndex.store(0);
  sParticlesWaitingEvent = gThreadManager->CreateEvent(1, 0, u"ParticlesWaitingEvent");
  sTickerThread =
      gThreadManager->CreateThread(ParticleTickerThreadFunction, u"ParticleTickerThreadFunction", nullptr, ETF_Waitable);
  if (gIsEditor)
    ZFAssertFailed("!gIsEditor", "Particles", __LINE__);
  // No pass reads this too early: the ring is still empty here and is filled by the main thread
  // only after this function.
  sParticleSortView = gParticleSortView;
}

void StopParticleTicker()
{
  if (!sRing)
    return;
  sTickerRunning.store(0, std::memory_order_release);
  // Wakes a ticker that is waiting on the event, so that it sees the cleared flag without sitting
  // out its timeout.
  sParticlesWaitingEvent->Set();
  // The thread ticks whatever is still queued before it ends, so queued donks must stay alive
  // until this returns. The event and the ring are given back only afterwards, because the thread
  // uses both to its end.
  sTickerThread->WaitAndDestroy(10000);
  sTickerThread = nullptr;
  gThreadManager->DeleteEvent(&sParticlesWaitingEvent);
  ZFFree(sRing);
  sRing = nullptr;
}

// Main thread only, as there is one writer of the ring. Without a ticker it does nothing, so Tick
// asks ZFIsParticleTickerRunning first and otherwise simulates the donk itself.
void QueueParticleSystemTick(ZOParticleSystemDonk* inDonk)
{
  if (!sRing)
    return;
  const int32 write = sWriteIndex.load(std::memory_order_relaxed);
  const int32 next = NextRingIndex(write);
  // Filling the last free slot would make the indices equal and look empty. With 800 slots at most
  // 799 donks can be queued: with read at 0 and write at 799, next wraps to 0 and the ring counts
  // as full.
  if (next == sReadIndex.load(std::memory_order_acquire))
  {
    ZFShowMessage(kRingFullText);
    ZFFatalError(kRingFullText);
    return;
  }
  // Set before the donk is published. If it were set after the index store, the ticker could
  // finish the pass and clear the flag first, and the flag would then stay set with no pass left
  // to clear it.
  inDonk->SetPendingTick(true);
  sRing[write] = inDonk;
  // Publishes the slot, so it has to follow the write of the donk pointer.
  sWriteIndex.store(next, std::memory_order_seq_cst);
  // Set after the index, so a ticker woken by the event finds the new donk.
  sParticlesWaitingEvent->Set();
}

void WaitForParticleTicker()
{
  if (!sRing)
    return;
  auto drained = [] {
    // The write index may be read relaxed because the waiting main thread is its only writer.
    return sReadIndex.load(std::memory_order_seq_cst) == sWriteIndex.load(std::memory_order_relaxed);
  };
  if (drained())
    return;
  std::unique_lock<std::mutex> lock(sPassDoneMutex);
  sPassWaiters.fetch_add(1, std::memory_order_seq_cst);
  // The 1 ms bound keeps the old polling's worst case if a wake-up were ever missed.
  while (!drained())
    sPassDone.wait_for(lock, std::chrono::milliseconds(1));
  sPassWaiters.fetch_sub(1, std::memory_order_seq_cst);
}

void ZFReleaseAllParticleUnitData()
{
  // Has to come first: the loop deletes unit data that a running pass would still be using.
  WaitForParticleTicker();
  for (ZUObjectIterator<ZOParticleSystemDonk> it(ZOParticleSystemDonk::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
    it.GetCurrent()->mParticleSystemData.ReleaseUnitData(true);
}

void ZFRecreateAllParticleUnitData()
{
  WaitForParticleTicker();
  // The counterpart of ZFReleaseAllParticleUnitData. Donks that still have data keep them, since
  // CreateInstanceData without inRecreate fills only the empty slots.
  for (ZUObjectIterator<ZOParticleSystemDonk> it(ZOParticleSystemDonk::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
  {
    ZOParticleSystemDonk* psDonk = it.GetCurrent();
    ZFAssert(!psDonk->mIsPendingTick);
    if (psDonk->mParticleSystem && !psDonk->IsTemplate())
      psDonk->mParticleSystem->CreateInstanceData(psDonk->mParticleSystemData, false);
  }
}

// ---------------------------------------------------------------------------------------------
// ZCParticleSystemData.
// ---------------------------------------------------------------------------------------------

void ZCParticleSystemData::ReleaseUnitData(bool inFreeArray)
{
  for (int32 i = 0; i < mUnitData.GetLength(); ++i)
  {
    delete mUnitData[i];
    mUnitData[i] = nullptr;
  }
  // Without inFreeArray the array keeps its length and holds nulls, so the slots still line up
  // with the units; with it, CreateInstanceData has to grow the array again.
  if (inFreeArray)
    mUnitData.Clear();
}

// ---------------------------------------------------------------------------------------------
// ZOParticleSystem.
// ---------------------------------------------------------------------------------------------

ZOParticleUnitBase* ZOParticleSystem::GetUnit(int32 inIndex) const
{
  // The caller keeps the index within mParticleUnits. The list holds plain objects, so the class
  // is checked before the cast, and callers have to skip the null returned for an empty or foreign
  // entry.
  ZOObject* unit = mParticleUnits[inIndex];
  return unit && unit->IsOfClass(ZOParticleUnitBase::sClass) ? static_cast<ZOParticleUnitBase*>(unit) : nullptr;
}

void ZOParticleSystem::PostLoad()
{
  if (!gIsEditor)
  {
    // Units bake before the system is used.
    for (ZOObject* unit : mParticleUnits)
      if (unit && !unit->IsAnyFlags(EOF_IsPostLoaded))
        unit->PostLoad();
    // After this RemoveOrphanedUnits must not run on the system: with no nodes left to match, it
    // would take out every unit.
    if (!gIsCachingShaderUsage)
      mAllNodes.Clear();
  }
  ZOObject::PostLoad();
}

void ZOParticleSystem::OnMemberVarChanged(const ZChar* inPath)
{
  // Fixed before the donks restart their cycle from it: a cycle of 0 would never count down.
  if (inPath && ZUString(inPath) == ZUString(u"mDuration") && mDuration <= 0.0f)
    mDuration = 5.0f;
  RefreshDonks();
  ZOObject::OnMemberVarChanged(inPath);
}

// Runs on the ticker thread for a queued donk and on the calling thread otherwise, so it touches
// only this instance and leaves the consequences of running empty to the donk's next Tick.
void ZOParticleSystem::Tick(ZCParticleSystemData& ioData)
{
  bool allIdle = true;
  const bool inEditor = gIsEditor != 0;
  for (int32 i = ioData.mUnitData.GetLength() - 1; i >= 0; --i)
  {
    ZUParticleUnitDataBase* unitData = ioData.mUnitData[i];
    if (!unitData)
      continue;
    // The data array can be longer than the unit list, so the index is checked before GetUnit.
    ZOParticleUnitBase* unit = i < mParticleUnits.GetLength() ? GetUnit(i) : nullptr;
    if (!unit)
      continue;
    unit->Tick(unitData);
    // Vertices are filled at most once per engine frame: a unit last filled in frame 41 is filled
    // in frame 42, and a second pass within frame 42 leaves them alone.
    if (!inEditor && unitData->mLiveCount > 0 && unitData->mLastFilledFrame < gParticleEngineFrameCount)
    {
      unit->FillVertexData(unitData, sParticleSortView);
      unitData->mLastFilledFrame = gParticleEngineFrameCount;
    }
    // Units without data do not count, so an instance with no unit data at all is idle and becomes
    // empty once it stops spawning.
    allIdle = allIdle && unitData->IsIdle();
  }
  if (!allIdle)
    ioData.mIsEmpty = 0;
  // A spawning instance is not declared empty even with no particle alive, and one already marked
  // empty is not reported again until some unit has been busy.
  if (ioData.mIsSpawning || ioData.mIsEmpty || !allIdle)
    return;
  ioData.mIsEmpty = 1;
  // Only a flag is raised here because this can be the ticker thread; hiding or destroying the
  // donk is left to HandleBecameEmpty on the main thread.
  if (ioData.mOwner)
    ioData.mOwner->mNeedsToHandleBecomingEmpty = 1;
}

void ZOParticleSystem::Draw(ZCParticleSystemData& ioData, ZUCameraView* inView, ZCRenderLight* inLight,
                            int32 inPickIndex, uint32 inPassFlags)
{
  ZOParticleSystemDonk* donk = ioData.mOwner;
  // The draw list set the world constants for the donk's own vertex space.
  int32 currentSpace = donk ? donk->mUseWorldSpaceVerts : 0;
  for (int32 i = 0; i < ioData.mUnitData.GetLength() && i < mParticleUnits.GetLength(); ++i)
  {
    ZUParticleUnitDataBase* unitData = ioData.mUnitData[i];
    ZOParticleUnitBase* unit = GetUnit(i);
    if (!unitData || !unit)
      continue;
    const uint32 unitFlags = uint32(unit->mUsedMaterialFlags);
    // A unit is drawn only if it shares a flag with the pass. The donk's own flags are the union
    // over its units, so each unit has to be tested again here.
    if (!(inPassFlags & unitFlags))
      continue;
    // For a pass carrying 0x400 that bit is compulsory: with pass flags 0x401, a unit with flags
    // 0x001 passes the test above but is skipped here.
    if ((inPassFlags & 0x400) && !(unitFlags & 0x400))
      continue;
    // A unit in the other vertex space gets its transform: identity for world space, else the
    // donk's object-to-world.
    if (donk && inView && gD3DDevice && (unit->mUseWorldSpaceVerts != 0) != (currentSpace != 0))
    {
      // Remembers the space last set, so following units in the same space do not set the
      // constants again.
      currentSpace = unit->mUseWorldSpaceVerts;
      ZRSetWorldConstants(currentSpace, inView, donk->mObjectToWorld, donk->mWorldToObjectJustRotation);
    }
    unit->Draw(unitData, inView, inLight, donk, inPickIndex);
  }
}

// Brings the instance in line with the unit list, with slot i for unit i. Existing data stay
// unless inRecreate is set, and a unit that cannot emit leaves a null slot that the loops over the
// data skip.
void ZOParticleSystem::CreateInstanceData(ZCParticleSystemData& ioData, bool inRecreate)
{
  const int32 count = mParticleUnits.GetLength();
  if (inRecreate || count == 0)
    ioData.ReleaseUnitData(true);
  while (ioData.mUnitData.GetLength() < count)
    ioData.mUnitData.Append(nullptr);
  for (int32 i = 0; i < count; ++i)
  {
    ZOParticleUnitBase* unit = GetUnit(i);
    if (!unit || unit->mMaxParticleCount <= 0)
      continue;
    if (unit->IsOfClass(ZOParticleUnit::sClass))
    {
      ZOParticleUnit* spriteUnit = static_cast<ZOParticleUnit*>(unit);
      // A sprite unit with neither a rate nor spurts would never emit. Written as a negated
      // comparison, the test also catches a rate that is not a number.
      if (!(spriteUnit->mParticlesPerSecond > 0.0f) && spriteUnit->mSpurts.IsEmpty())
        continue;
    }
    if (!ioData.mUnitData[i])
      ioData.mUnitData[i] = unit->CreateUnitData(ioData.mOwner);
  }
}

void ZOParticleSystem::RebuildInstanceData(ZCParticleSystemData& ioData)
{
  // Outside the editor nothing is rebuilt; there the unit data come from CreateInstanceData when
  // spawning starts.
  if (!gIsEditor)
    return;
  ioData.mIsSpawning = ioData.mStartSpawnOnInit != 0;
  // Worked out anew on each rebuild and stored on the shared system, so it holds for every donk
  // that plays it.
  mIsThreadable = 1;
  for (int32 i = 0; i < mParticleUnits.GetLength(); ++i)
  {
    ZOParticleUnitBase* unit = GetUnit(i);
    if (unit && unit->IsOfClass(ZOParticleUnit::sClass))
      static_cast<ZOParticleUnit*>(unit)->BakeNodes();
  }
  // The fluid's units run on the main thread only.
  if (ZFParticleSystemHasFluidUnit(this))
    mIsThreadable = 0;
  // Starts as empty; the first Tick that finds a busy unit clears it.
  ioData.mIsEmpty = 1;
  ioData.ReleaseUnitData(true);
  CreateInstanceData(ioData, false);
}

void ZOParticleSystem::ResetInstanceData(ZCParticleSystemData& ioData)
{
  const int32 particleUnitCount = mParticleUnits.GetLength();
  const int32 instanceDataCount = ioData.mUnitData.GetLength();
  // Slots and units are matched by position, so differing lengths mean the data belong to another
  // unit list and nothing is reset. AddToWorld compares the lengths before it calls this.
  if (particleUnitCount != instanceDataCount)
  {
    ZFAssertFailed("particleUnitCount == instanceDataCount", "Particles", __LINE__);
    return;
  }
  for (ZUParticleUnitDataBase* unitData : ioData.mUnitData)
    if (unitData)
      unitData->Reset();
}

void ZOParticleSystem::RestartShaftUnits(ZCParticleSystemData& ioData)
{
  for (int32 i = 0; i < mParticleUnits.GetLength() && i < ioData.mUnitData.GetLength(); ++i)
  {
    ZOParticleUnitBase* unit = GetUnit(i);
    if (unit && unit->IsOfClass(ZOShaftParticleUnit::sClass) &&
        static_cast<ZOShaftParticleUnit*>(unit)->mShouldResetOnMovedInEditor && ioData.mUnitData[i])
      unit->RecreateUnitData(&ioData.mUnitData[i]);
  }
}

int32 ZOParticleSystem::ComputeUsedMaterialFlags()
{
  int32 flags = 0;
  for (int32 i = 0; i < mParticleUnits.GetLength(); ++i)
  {
    ZOParticleUnitBase* unit = GetUnit(i);
    if (!unit)
      continue;
    if (!unit->mMaterial)
      unit->mMaterial = ZFGetDefaultMaterial();
    ZOObject* material = unit->mMaterial;
    // A material of another class gives no flags, and Draw then skips the unit in every pass.
    unit->mUsedMaterialFlags = material && material->IsOfClass(ZODerivedMaterial::sClass)
                                   ? static_cast<ZODerivedMaterial*>(material)->mMaterialFlags
                                   : 0;
    // The result is the union: units with 0x2 and 0x400 give 0x402.
    flags |= unit->mUsedMaterialFlags;
  }
  return flags;
}

void ZOParticleSystem::RefreshDonks()
{
  for (ZUObjectIterator<ZOParticleSystemDonk> it(ZOParticleSystemDonk::sClass, EOF_IsGarbage | EOF_IsTemplate);
       it.IsValid(); it.Next())
  {
    ZOParticleSystemDonk* donk = it.GetCurrent();
    if (donk->mParticleSystem != this)
      continue;
    // Every donk on this system starts its cycle again with the new duration. Outside the editor
    // only the time and the bounds change, as RebuildInstanceData returns at once.
    donk->mCurTimeRemaining = mDuration;
    RebuildInstanceData(donk->mParticleSystemData);
    donk->UpdateBounds();
  }
}

// Changes the instance only. The donk's mPendingIsSpawning is left alone, and its next Tick
// applies that value again if the two differ.
void ZOParticleSystem::SetSpawning(ZCParticleSystemData& ioData, bool inOn)
{
  if (inOn && !ioData.mIsSpawning)
    CreateInstanceData(ioData, false);
  ioData.mIsSpawning = inOn ? 1 : 0;
}

void ZOParticleSystem::RemoveOrphanedUnits()
{
  bool removed = false;
  // Runs backwards so that RemoveAt does not shift entries still to be visited. Entries that are
  // no particle unit, or have no node, count as orphaned too.
  for (int32 i = mParticleUnits.GetLength() - 1; i >= 0; --i)
  {
    ZOParticleUnitBase* unit = GetUnit(i);
    ZOObject* node = unit ? static_cast<ZOObject*>(unit->mUnitNode) : nullptr;
    bool found = false;
    for (ZOObject* candidate : mAllNodes)
      found = found || (node && candidate == node);
    if (!found)
    {
      mParticleUnits.RemoveAt(i);
      removed = true;
    }
  }
  if (removed)
    MarkContainerNeedsSave();
}

// Returns null for a class that is not a particle unit. Donks already playing the system have no
// slot for the new unit until CreateInstanceData or RebuildInstanceData runs for them.
ZOParticleUnitBase* ZOParticleSystem::AddUnit(ZOClass* inClass)
{
  if (!inClass || !inClass->IsChildOf(ZOParticleUnitBase::sClass))
    return nullptr;
  ZOParticleUnitBase* unit =
      static_cast<ZOParticleUnitBase*>(ZFCreateObject(inClass, ZUID(), mLocalContainer, nullptr, nullptr, 0));
  if (!unit)
    return nullptr;
  unit->mParticleSystem = this;
  unit->Init();
  mParticleUnits.Append(unit);
  unit->mMaterial = static_cast<ZOMaterial*>(ZFFindOrLoadObject(u"ZarnithObjects.DefaultParticleMaterial"));
  // With a count of zero CreateInstanceData would pass the unit over and it would never get data.
  unit->mMaxParticleCount = 100;
  return unit;
}

// ---------------------------------------------------------------------------------------------
// ZOParticleSystemDonk.
// ---------------------------------------------------------------------------------------------

ZOParticleSystemDonk::ZOParticleSystemDonk()
    : mParticleSystem(nullptr), mPendingParticleSystem(nullptr), mPendingIsSpawning(0), mTickOnlyWhenVisible(0),
      mShouldPool(0), mIsPendingTick(0), mNeedsToHandleBecomingEmpty(0), mCurTimeRemaining(0.0f),
      mIsInParticleSystemEditor(0), mInstanceDataNeedsDelete(0), mSelfDestructWhenEmpty(0),
      mBoundingBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f), mBoundingSphereRadius(0.0f)
{
  mUserFunctionParams.Clear();
}

ZOParticleSystemDonk::~ZOParticleSystemDonk()
{
  // A donk freed without Delete still owns its unit data; the ticker must be done with them.
  WaitForPendingTick();
  mParticleSystemData.ReleaseUnitData(true);
}

void ZOParticleSystemDonk::Delete()
{
  WaitForPendingTick();
  // Empties the array, so the release in the destructor finds nothing left to delete.
  mParticleSystemData.ReleaseUnitData(true);
  ZOVisibleDonk::Delete();
}

void ZOParticleSystemDonk::OnMemberVarChanged(const ZChar* inPath)
{
  if (inPath && ZUString(inPath) == ZUString(u"mParticleSystem"))
    UpdateUsedMaterialFlags();
  if (mParticleSystem)
  {
    mCurTimeRemaining = mParticleSystem->mDuration;
    mParticleSystem->RebuildInstanceData(mParticleSystemData);
    UpdateBounds();
  }
  ZOVisibleDonk::OnMemberVarChanged(inPath);
}

void ZOParticleSystemDonk::PostLoad()
{
  // Units are given this owner when their data are created, and a pass reports running empty
  // through it.
  mParticleSystemData.mOwner = this;
  ZOVisibleDonk::PostLoad();
}

void ZOParticleSystemDonk::Tick()
{
  ZCParticleSystemData& data = mParticleSystemData;
  WaitForPendingTick();
  // Applies a start or stop that was asked for while a pass was pending; the wait above makes the
  // data free to change.
  if (mPendingIsSpawning != data.mIsSpawning)
    ApplyIsSpawning(mPendingIsSpawning);
  // Raised by an earlier pass. The donk may be destroyed or pooled in here, hence the return
  // straight after.
  if (mNeedsToHandleBecomingEmpty)
  {
    HandleBecameEmpty();
    return;
  }
  if (!mParticleSystem || !gTickParticles)
    return;
  // Returns before the countdown, so the cycle of an unseen donk stands still along with its
  // particles.
  if (mTickOnlyWhenVisible && mOwner && ZFIsParticleDonkOwnerInvisible(mOwner))
    return;
  ZOVisibleDonk::Tick();

  // A remaining time of zero means no countdown: a system with a duration of 0 spawns until it is
  // told to stop.
  if (data.mIsSpawning && mCurTimeRemaining > 0.0f)
  {
    // With a duration of 5, a time scale of 2 and frames of 0.1 seconds, each tick takes off 0.2
    // and the cycle ends after about 25 ticks.
    mCurTimeRemaining -= mParticleSystem->mTimeScale * gFrameDeltaTime;
    if (mCurTimeRemaining <= 0.0f)
    {
      if ((mIsInParticleSystemEditor && gIsEditor) || mParticleSystem->mShouldLoopInGame)
      {
        // The overshoot is dropped, so each loop starts from the full duration.
        mCurTimeRemaining = mParticleSystem->mDuration;
      }
      else
      {
        // Takes effect at once, since no pass is pending here. Particles still alive go on being
        // simulated from the next Tick.
        SetIsSpawning(0);
        return;
      }
    }
  }
  // A switch asked for during a pass is carried out here, before the donk can be queued again.
  if (mPendingParticleSystem)
  {
    SwitchParticleSystem(mPendingParticleSystem);
    mPendingParticleSystem = nullptr;
  }
  if (!mParticleSystem)
    return;

  // Read before the donk can be queued: from then on the ticker owns these until its pass ends.
  bool isEmpty = data.mIsEmpty != 0;
  bool isSpawning = data.mIsSpawning != 0;
  if (!isEmpty || isSpawning)
  {
    // A fluid system stays on the main thread whatever its stored flag says: its units talk to
    // the physics runtime.
    if (mParticleSystem->mIsThreadable && !gIsEditor && ZFIsParticleTickerRunning() &&
        !ZFParticleSystemHasFluidUnit(mParticleSystem))
    {
      QueueParticleSystemTick(this);
    }
    else
    {
      mParticleSystem->Tick(data);
      // Read again because the tick just made may have changed both on this thread.
      isEmpty = data.mIsEmpty != 0;
      isSpawning = data.mIsSpawning != 0;
    }
  }
  // Catches a donk that stopped before any unit was busy: mIsEmpty never changed, so no pass
  // raised mNeedsToHandleBecomingEmpty. An empty donk that does not spawn is never queued, so it
  // can be destroyed here.
  if (isEmpty && !isSpawning && mSelfDestructWhenEmpty)
    HandleBecameEmpty();
}

void ZOParticleSystemDonk::AddToWorld()
{
  ZOVisibleDonk::AddToWorld();
  ZCParticleSystemData& data = mParticleSystemData;
  WaitForPendingTick();
  // Cleared so that ApplyIsSpawning sees a fresh start and creates the unit data.
  data.mIsSpawning = 0;
  UpdateUsedMaterialFlags();
  data.mOwner = this;
  if (data.mStartSpawnOnInit && mParticleSystem && !IsTemplate())
  {
    SetIsSpawning(1);
  }
  else
  {
    data.mIsSpawning = 0;
    SetInvisible(1);
  }
  if (gIsEditor && mParticleSystem)
  {
    mCurTimeRemaining = mParticleSystem->mDuration;
    mParticleSystem->RebuildInstanceData(data);
    UpdateBounds();
  }
  const bool ownerPooled = mOwner && (ZFGetDonkOwnerObjectFlags(mOwner) & EOF_IsPooled);
  if (IsAnyFlags(EOF_IsPooled) || ownerPooled)
  {
    // A recycled effect starts from nothing; a donk that never made its data has none to reset.
    if (mParticleSystem && data.mUnitData.GetLength() == mParticleSystem->mParticleUnits.GetLength())
      mParticleSystem->ResetInstanceData(data);
    ClearFlags(EOF_IsDestroyed);
    // A notice left from the donk's last use would otherwise hide or destroy it on its first Tick.
    mNeedsToHandleBecomingEmpty = 0;
  }
}

void ZOParticleSystemDonk::RemoveFromWorld()
{
  WaitForPendingTick();
  // Unit data are told of the removal but not freed here; Delete or the destructor does that.
  for (ZUParticleUnitDataBase* unitData : mParticleSystemData.mUnitData)
    if (unitData)
      unitData->OnRemovedFromWorld();
  ZOVisibleDonk::RemoveFromWorld();
}

void ZOParticleSystemDonk::Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind)
{
  // The PARTICLES show flag is a debug switch that hides particles.
  if (inView && (inView->mDebugDrawFlags & ECDF_Particles))
    return;
  if (gIsEditor && mIsInParticleSystemEditor)
  {
    const ZCVector3 origin = mObjectToWorld.GetTranslation();
    const ZCVector3 axes[3] = {mObjectToWorld.TransformDirection(ZCVector3(1.0f, 0.0f, 0.0f)),
                               mObjectToWorld.TransformDirection(ZCVector3(0.0f, 1.0f, 0.0f)),
                               mObjectToWorld.TransformDirection(ZCVector3(0.0f, 0.0f, 1.0f))};
    const ZCByteColor colors[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (int32 i = 0; i < 3; ++i)
      ZRDrawDebugArrow(origin, origin + axes[i], 0.25f, colors[i]);
  }
  if (!mParticleSystem)
    return;
  // Can block the main thread until the ticker is through with this donk, as the units must not
  // change while they are drawn.
  WaitForPendingTick();
  mParticleSystem->Draw(mParticleSystemData, inView, inLight, inPickIndex, inPassKind);
}

void ZOParticleSystemDonk::Restart()
{
  if (!mParticleSystem)
    return;
  // Recreating a shaft unit's data must not pull it from under a ticker pass.
  WaitForPendingTick();
  // Only shaft units marked for it get new data; particles of the other units live on while the
  // cycle starts again.
  mParticleSystem->RestartShaftUnits(mParticleSystemData);
  SetIsSpawning(1);
  UpdateBounds();
}

void ZOParticleSystemDonk::UpdateBounds()
{
  if (!mParticleSystem)
    return;
  mBoundingSphereRadius = mParticleSystem->mBoundingSphereRadius;
  const float r = mBoundingSphereRadius;
  // The box encloses the sphere: a radius of 2 gives -2 to 2 on each axis.
  mBoundingBox = ZCBox3(-r, -r, -r, r, r, r);
}

void ZOParticleSystemDonk::UpdateUsedMaterialFlags()
{
  ClearLighters();
  mUsedMaterialFlags = mParticleSystem ? uint32(mParticleSystem->ComputeUsedMaterialFlags()) : 0u;
  mAreLightersInvalid = 1;
}

void ZOParticleSystemDonk::StopSpawning()
{
  if (IsTemplate())
    ZFAssertFailed("!IsTemplate()", "Particles", __LINE__);
  if (IsPendingTick())
  {
    // Only the request is noted while the ticker may be reading the data; the next Tick passes it
    // to ApplyIsSpawning, which also hides the donk if the system wants that.
    mPendingIsSpawning = 0;
    UpdateWorldTransform();
  }
  else
  {
    if (mParticleSystem)
    {
      if (mParticleSystem->mShouldHideWhenNotSpawning)
        SetInvisible(1);
      mParticleSystemData.mIsSpawning = 0;
    }
    mPendingIsSpawning = 0;
  }
  // The unit data are the ticker's while a pass is pending.
  WaitForPendingTick();
  for (ZUParticleUnitDataBase* unitData : mParticleSystemData.mUnitData)
    if (unitData)
      unitData->OnStopSpawning();
}

void ZOParticleSystemDonk::HandleBecameEmpty()
{
  mNeedsToHandleBecomingEmpty = 0;
  SetInvisible(1);
  if (!mSelfDestructWhenEmpty)
    return;
  if (mOwner)
  {
    // When this is the owner's main donk the whole owner goes, and nothing more is done with the
    // donk here.
    if (ZFGetDonkOwnerMainDonk(mOwner) == this)
    {
      ZFDestroyParticleDonkOwner(mOwner);
      return;
    }
    ZFRemoveDonkFromOwner(mOwner, this);
    mOwner = nullptr;
    // Pooling applies only to a donk that had an owner and has just been detached from it; others
    // are removed and marked as garbage below.
    if (mShouldPool)
    {
      ZFReturnParticleDonkToPool(this);
      return;
    }
  }
  RemoveFromWorld();
  SetIsGarbage(true);
}

void ZOParticleSystemDonk::SetIsSpawning(ZPBool inIsSpawning)
{
  if (IsTemplate())
  {
    ZFAssertFailed("!IsTemplate()", "Particles", __LINE__);
    return;
  }
  if (!IsPendingTick())
  {
    ApplyIsSpawning(inIsSpawning);
    return;
  }
  // Parked until the next Tick, which compares it with the instance's flag after waiting for the
  // pass. A later call before then replaces it.
  mPendingIsSpawning = inIsSpawning ? 1 : 0;
  UpdateWorldTransform();
}

void ZOParticleSystemDonk::ApplyIsSpawning(ZPBool inIsSpawning)
{
  if (IsTemplate())
  {
    ZFAssertFailed("!IsTemplate()", "Particles", __LINE__);
    return;
  }
  const ZPBool on = inIsSpawning ? 1 : 0;
  ZCParticleSystemData& data = mParticleSystemData;
  if (mParticleSystem)
  {
    if (on)
    {
      // Starting a donk that already spawns only renews its time and shows it; its unit data stay.
      mCurTimeRemaining = mParticleSystem->mDuration;
      if (!data.mIsSpawning)
        UpdateWorldTransform();
      SetInvisible(0);
    }
    else if (mParticleSystem->mShouldHideWhenNotSpawning)
    {
      SetInvisible(1);
    }
    if (on && !data.mIsSpawning)
      mParticleSystem->CreateInstanceData(data, false);
    // Written last, because the tests above need the old value to tell a fresh start from a
    // repeated one.
    data.mIsSpawning = on;
  }
  // Kept equal to the instance's flag, otherwise the next Tick would take the difference for a new
  // request.
  mPendingIsSpawning = on;
}

void ZOParticleSystemDonk::SetParticleSystem(ZOParticleSystem* inSystem)
{
  if (IsPendingTick())
  {
    mPendingParticleSystem = inSystem;
    return;
  }
  SwitchParticleSystem(inSystem);
  // Drops an older parked switch, which the next Tick would otherwise carry out over this one.
  mPendingParticleSystem = nullptr;
}

void ZOParticleSystemDonk::SwitchParticleSystem(ZOParticleSystem* inSystem)
{
  // Remembered before it is cleared below, so a donk that was spawning goes on doing so with the
  // new system.
  const ZPBool wasRequested = mPendingIsSpawning;
  if (IsTemplate())
  {
    ZFAssertFailed("!IsTemplate()", "Particles", __LINE__);
    return;
  }
  if (mParticleSystem)
  {
    if (mParticleSystem->mShouldHideWhenNotSpawning)
      SetInvisible(1);
    mParticleSystemData.mIsSpawning = 0;
  }
  mPendingIsSpawning = 0;
  mParticleSystemData.mOwner = this;
  // Goes before the system changes, since slots are matched to units by position and the old data
  // would be handed to the new system's units.
  mParticleSystemData.ReleaseUnitData(true);
  mParticleSystem = inSystem;
  UpdateUsedMaterialFlags();
  if (mParticleSystem)
  {
    mCurTimeRemaining = mParticleSystem->mDuration;
    mParticleSystem->RebuildInstanceData(mParticleSystemData);
    UpdateBounds();
  }
  // Outside the editor this is also what creates the new system's unit data, because
  // RebuildInstanceData does nothing there.
  if (wasRequested)
    ApplyIsSpawning(1);
}

void ZOParticleSystemDonk::WaitForPendingTick()
{
  if (!IsPendingNow(this))
    return;
  int32 deadLockCheck = 0;
  std::unique_lock<std::mutex> lock(sPassDoneMutex);
  sPassWaiters.fetch_add(1, std::memory_order_seq_cst);
  while (IsPendingNow(this))
  {
    // Rounds of 2 ms: the predicate form returns early only when the pass is done.
    sPassDone.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::milliseconds(2),
                         [this] { return !IsPendingNow(this); });
    if (!IsPendingNow(this))
      break;
    // The 1000th round without success ends the wait, after about two seconds.
    if (!(++deadLockCheck < 1000))
    {
      sPassWaiters.fetch_sub(1, std::memory_order_seq_cst);
      // Released before the assertion, so the ticker does not block on the mutex in
      // NotifyPassWaiters while the failure is reported.
      lock.unlock();
      ZFAssertFailed("++deadLockCheck < 1000", "Particles", __LINE__);
      return;
    }
  }
  sPassWaiters.fetch_sub(1, std::memory_order_seq_cst);
}

// Returns a pointer into the list, good only until the next parameter is appended. A new parameter
// starts with four zeros.
ZCUserFunctionParam* ZOParticleSystemDonk::FindOrAddUserFunctionParam(const ZUID& inID)
{
  // The ticker reads the list during a pass; growing it could move it under the reader.
  WaitForPendingTick();
  for (ZCUserFunctionParam& param : mUserFunctionParams)
    if (param.mID == inID)
      return &param;
  mUserFunctionParams.Append(ZCUserFunctionParam(inID, ZCVector4(0.0f, 0.0f, 0.0f, 0.0f)));
  return &mUserFunctionParams.GetLast();
}

ZCUserFunctionParam* ZOParticleSystemDonk::SetUserFunctionParam(const ZUID& inID, const ZCVector4& inValue)
{
  // FindOrAddUserFunctionParam waits for a pending pass, so the floats are not read meanwhile.
  ZCUserFunctionParam* param = FindOrAddUserFunctionParam(inID);
  param->mFloats = inValue;
  return param;
}

ZCUserFunctionParam* ZOParticleSystemDonk::SetUserFunctionParam(const ZUID& inID, const ZCFloatColor& inValue)
{
  return SetUserFunctionParam(inID, ZCVector4(inValue.mR, inValue.mG, inValue.mB, inValue.mA));
}

void ZOParticleSystemDonk::Refresh()
{
  if (!mParticleSystem)
    return;
  // Starts the cycle over from the system's present values; outside the editor the unit data stay
  // as they are.
  mCurTimeRemaining = mParticleSystem->mDuration;
  mParticleSystem->RebuildInstanceData(mParticleSystemData);
  UpdateBounds();
}
