// The particle ticker thread and its ring: threadable donks are queued and ticked on the ticker,
// a full ring is fatal, a stop drains what waits, the ticker sleeps while there is no work, and
// a pass that never ends is fatal. A pass hook lets a test stall the ticker.
#include "tests/engine/particles/ParticleWorldFixture.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/core/FoundationInit.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/platform/PlatformFunctions.h"

namespace
{
std::atomic<int32> sStall{0};
std::atomic<int32> sPasses{0};

void StallingPass()
{
  while (sStall.load())
    std::this_thread::yield();
  sPasses.fetch_add(1);
}

class ParticleTickerTest : public ZTParticleWorldTest
{
protected:
  void SetUp() override
  {
    ZTParticleWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    sStall.store(0);
    sPasses.store(0);
    mOwnsThreadManager = gThreadManager == nullptr;
    if (mOwnsThreadManager)
    {
      ZFCreateThreadManager();
      gThreadManager->CreateManagerLock();
    }
    gParticleTickerPassHook.store(StallingPass);
    StartParticleTicker();
    ASSERT_TRUE(ZFIsParticleTickerRunning());
  }
  void TearDown() override
  {
    sStall.store(0);
    StopParticleTicker();
    gParticleTickerPassHook.store(nullptr);
    ZTParticleWorldTest::TearDown();
    if (mOwnsThreadManager)
    {
      // The registry's lock is the thread manager's.
      gNamedObjectRegistry.ReleaseLock();
      ZFDestroyThreadManager();
    }
  }

  // Donks of a threadable system, in the world and spawning.
  std::vector<ZOParticleSystemDonk*> MakeDonks(int32 inCount)
  {
    ZOParticleSystem* system = MakeSystem(10.0f, true, true, 200.0f, 0.5f, 8);
    std::vector<ZOParticleSystemDonk*> donks;
    for (int32 i = 0; i < inCount; ++i)
      donks.push_back(DonkOf(Spawn(system)));
    return donks;
  }

  bool mOwnsThreadManager = false;
};
}  // namespace

TEST_F(ParticleTickerTest, AThreadableDonkIsTickedOnTheTicker)
{
  ZOParticleSystemDonk* donk = MakeDonks(1)[0];
  sStall.store(1);
  donk->Tick();
  // Queued: the pass is the ticker's until it ends.
  EXPECT_TRUE(donk->IsPendingTick());
  sStall.store(0);
  WaitForParticleTicker();
  EXPECT_FALSE(donk->IsPendingTick());
  EXPECT_EQ(sPasses.load(), 1);
  ASSERT_NE(donk->mParticleSystemData.mUnitData[0], nullptr);
  EXPECT_GT(donk->mParticleSystemData.mUnitData[0]->mLiveCount, 0);
  // An empty ring: the wait returns at once.
  WaitForParticleTicker();
  // The donk's own wait before the next main-thread tick.
  donk->Tick();
  donk->WaitForPendingTick();
  EXPECT_FALSE(donk->IsPendingTick());
  EXPECT_EQ(sPasses.load(), 2);
}

TEST_F(ParticleTickerTest, TheRingHolds799DonksAndThe800thIsFatal)
{
  std::vector<ZOParticleSystemDonk*> donks = MakeDonks(800);
  sStall.store(1);
  for (int32 i = 0; i < 799; ++i)
    QueueParticleSystemTick(donks[size_t(i)]);
  EXPECT_TRUE(sFatals().empty());
  const std::u16string text = u"Too many particle systems drawing at once- increment sParticleRingBufferElementCount!!";
  QueueParticleSystemTick(donks[799]);
  EXPECT_TRUE(Said(sBoxes(), text));
  EXPECT_TRUE(Said(sFatals(), text));
  EXPECT_FALSE(donks[799]->IsPendingTick());
  sStall.store(0);
  WaitForParticleTicker();
  EXPECT_EQ(sPasses.load(), 799);
  for (int32 i = 0; i < 799; ++i)
    EXPECT_FALSE(donks[size_t(i)]->IsPendingTick()) << i;
}

TEST_F(ParticleTickerTest, AStopProcessesEveryQueuedDonkFirst)
{
  std::vector<ZOParticleSystemDonk*> donks = MakeDonks(20);
  sStall.store(1);
  for (ZOParticleSystemDonk* donk : donks)
    QueueParticleSystemTick(donk);
  // The stall ends while the stop waits for the thread.
  std::thread release([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sStall.store(0);
  });
  StopParticleTicker();
  release.join();
  EXPECT_FALSE(ZFIsParticleTickerRunning());
  EXPECT_EQ(sPasses.load(), 20);
  for (ZOParticleSystemDonk* donk : donks)
    EXPECT_FALSE(donk->IsPendingTick());
}

TEST_F(ParticleTickerTest, AnIdleTickerWakesAtMostOnceEvery500Milliseconds)
{
  ZOParticleSystemDonk* donk = MakeDonks(1)[0];
  donk->Tick();
  WaitForParticleTicker();
  const int32 before = gParticleTickerWakeCount.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  const int32 wakes = gParticleTickerWakeCount.load() - before;
  // Two time-outs fit in 1.1 s, and one more wake-up for the last queue's event at most.
  EXPECT_LE(wakes, 3);
}

TEST_F(ParticleTickerTest, APassThatNeverEndsIsFatalAfterAThousandWaits)
{
  ZOParticleSystemDonk* donk = MakeDonks(1)[0];
  sStall.store(1);
  donk->Tick();
  ASSERT_TRUE(donk->IsPendingTick());
  const auto start = std::chrono::steady_clock::now();
  donk->WaitForPendingTick();
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(Said(sFatals(), u"Failure: ++deadLockCheck < 1000 "));
  EXPECT_GE(waited, std::chrono::milliseconds(1990));
  sStall.store(0);
  WaitForParticleTicker();
  EXPECT_FALSE(donk->IsPendingTick());
}

TEST_F(ParticleTickerTest, TheTickerDoesNotStartInTheEditor)
{
  StopParticleTicker();
  gIsEditor = 1;
  StartParticleTicker();
  gIsEditor = 0;
  EXPECT_TRUE(Said(sFatals(), u"Failure: !gIsEditor "));
}
