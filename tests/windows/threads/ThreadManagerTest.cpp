/*
 * Exercises the platform layer's threads, locks and events through the global gThreadManager,
 * which the fixture creates before each test and destroys after it. The tests that need a second
 * thread run ProbeBody with a ThreadProbe as user data: the body writes what it saw into the
 * probe, signals mStarted and then blocks on mGo. Probes live on the test's stack, so a surviving
 * test process must see the thread finish before the probe goes out of scope. The last test
 * provokes assertions inside death-test children, which leaves the parent's manager untouched.
 */
#include <gtest/gtest.h>

#include "foundation/core/Clock.h"
#include "foundation/core/PlatformThreadManager.h"
#include "tests/common/LogCapture.h"

#include <atomic>
#include <string>
#include <vector>

namespace
{
// What a test thread's body sees and does; the body waits for mGo before it returns.
struct ThreadProbe
{
  // Either event may stay null; the body then skips that step, and without mGo it runs straight
  // through.
  ZUPlatformEvent* mGo = nullptr;
  ZUPlatformEvent* mStarted = nullptr;
  // Atomic because the worker writes while the test thread reads. The start values are no valid
  // result, so a body that never ran cannot pass for one that did.
  std::atomic<uint64> mBodyThreadID{0};
  std::atomic<int32> mBodyWasMainThread{-1};
  std::atomic<int32> mTryLockResult{-1};
  ZUPlatformLock* mLockToTry = nullptr;
};

// Signals mStarted only after all results are written, so a test that has waited for it can read
// the whole probe.
void ProbeBody(ZUPlatformThread* inThread)
{
  ThreadProbe* probe = static_cast<ThreadProbe*>(inThread->mUserData);
  probe->mBodyThreadID = ZFGetCurrentThreadID();
  probe->mBodyWasMainThread = ZFIsMainThread();
  if (probe->mLockToTry)
  {
    const int32 taken = probe->mLockToTry->TryLock();
    if (taken)
    {
      // Given back by the thread that took it, before the result is published, so the attempt does
      // not change who holds the lock.
      probe->mLockToTry->Unlock();
    }
    probe->mTryLockResult = taken;
  }
  if (probe->mStarted)
  {
    probe->mStarted->Set();
  }
  if (probe->mGo)
  {
    probe->mGo->Wait(-1);
  }
}

// Counts under the manager's lock because a thread takes itself off mThreads when its body ends,
// at a moment the test does not control.
int32 RegisteredThreads()
{
  ZUScopedLock lock(gThreadManager->mLock);
  return gThreadManager->mThreads.GetLength();
}
}  // namespace

class ThreadManagerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ZFCreateThreadManager();
    gThreadManager->CreateManagerLock();
  }
  void TearDown() override { ZFDestroyThreadManager(); }
};

TEST_F(ThreadManagerTest, WaitableThreadOutlivesItsBodyUntilWaitedFor)
{
  ThreadProbe probe;
  probe.mGo = gThreadManager->CreateEvent(1, 0, nullptr);
  probe.mStarted = gThreadManager->CreateEvent(1, 0, nullptr);
  ZUPlatformThread* thread = gThreadManager->CreateThread(ProbeBody, u"Worker", &probe, ETF_Waitable);
  // From here the worker has filled the probe and can get no further than mGo, so the checks below
  // do not race with its end.
  ASSERT_EQ(probe.mStarted->Wait(-1), 1);

  EXPECT_EQ(thread->mName.GetCString(), std::u16string(u"Worker"));
  EXPECT_EQ(thread->mThreadID, probe.mBodyThreadID.load());
  EXPECT_EQ(probe.mBodyWasMainThread.load(), 0);
  EXPECT_EQ(ZFIsMainThread(), 1);
  // GetState gives 259 while the body is blocked here and 260 once Wait has reported the end.
  EXPECT_EQ(thread->GetState(), 259);
  EXPECT_EQ(thread->Wait(0), 0);  // still working: the wait times out, the thread goes on
  EXPECT_EQ(RegisteredThreads(), 1);
  {
    ZTestLogCapture capture;
    EXPECT_EQ(gThreadManager->ListThreads(), 1);
    EXPECT_EQ(capture.Lines(), std::vector<std::u16string>{u"Thread 0: Worker"});
  }

  probe.mGo->Set();
  ASSERT_EQ(thread->Wait(100000), 1);
  EXPECT_EQ(thread->GetState(), 260);
  // A finished waitable thread has already left mThreads, yet its object stays usable until
  // WaitAndDestroy.
  EXPECT_EQ(RegisteredThreads(), 0);
  // The body has ended, so this returns at once.
  EXPECT_EQ(thread->WaitAndDestroy(100000), 1);
}

// With flags 0 the thread object may vanish at any moment, so the returned pointer is dropped and
// the end is observed through the list.
TEST_F(ThreadManagerTest, ThreadWithoutFlagsDeletesItselfWhenItsBodyReturns)
{
  ThreadProbe probe;
  gThreadManager->CreateThread(ProbeBody, u"GenericProgressBarFunction", &probe, 0);
  // The thread unregisters when its body returns; the leak checker sees it deleted.
  while (RegisteredThreads() != 0)
  {
    // The lock is not held while sleeping, which lets the worker unregister.
    ZFSleep(1);
  }
  EXPECT_NE(probe.mBodyThreadID.load(), 0u);
}

TEST_F(ThreadManagerTest, LocksAreReentrant)
{
  ZUPlatformLock* lock = gThreadManager->CreateLock();
  lock->Lock();
  EXPECT_EQ(lock->TryLock(), 1);  // the owner takes it again

  struct Step
  {
    int releases;
    int32 otherThreadGetsIt;
  };
  // Releases add up over the steps: with two takes held the other thread fails, after one release
  // it still fails, and after the second it succeeds.
  const Step steps[] = {{0, 0}, {1, 0}, {1, 1}};  // two takes need two releases
  for (const Step& step : steps)
  {
    for (int i = 0; i < step.releases; ++i)
    {
      lock->Unlock();
    }
    ThreadProbe probe;
    probe.mLockToTry = lock;
    // Joining here makes the result final before it is read and keeps the probe alive for as long
    // as the body uses it.
    gThreadManager->CreateThread(ProbeBody, u"TryLock", &probe, ETF_Waitable)->WaitAndDestroy(100000);
    EXPECT_EQ(probe.mTryLockResult.load(), step.otherThreadGetsIt);
  }
  gThreadManager->DeleteLock(&lock);
  EXPECT_EQ(lock, nullptr);
  EXPECT_TRUE(gThreadManager->mLocks.IsEmpty());
  gThreadManager->DeleteLock(&lock);  // null is ignored
}

TEST_F(ThreadManagerTest, EventsResetByTheirMode)
{
  struct Case
  {
    int32 manualReset;
    int32 initialState;
    int32 firstWait;
    int32 secondWait;
  };
  const Case cases[] = {
      {1, 1, 1, 1},  // manual reset stays set
      {0, 1, 1, 0},  // automatic reset releases one wait
      {1, 0, 0, 0},
      {0, 0, 0, 0},
  };
  for (const Case& c : cases)
  {
    ZUPlatformEvent* event = gThreadManager->CreateEvent(c.manualReset, c.initialState, nullptr);
    EXPECT_EQ(event->Wait(0), c.firstWait) << c.manualReset << c.initialState;
    // The second wait shows whether the first used up the signal: an automatic event that starts
    // set gives 1, then 0.
    EXPECT_EQ(event->Wait(0), c.secondWait) << c.manualReset << c.initialState;
    event->Set();
    EXPECT_EQ(event->Wait(10), 1);
    // Needed for the manual rows, where the wait above leaves the event set; an automatic event is
    // already clear by now.
    event->Reset();
    EXPECT_EQ(event->Wait(0), 0);
    gThreadManager->DeleteEvent(&event);
    EXPECT_EQ(event, nullptr);
  }
  EXPECT_TRUE(gThreadManager->mEvents.IsEmpty());
}

TEST_F(ThreadManagerTest, EventsWithTheSameNameShareTheirState)
{
  ZUPlatformEvent* first = gThreadManager->CreateEvent(1, 0, u"ParticlesWaitingEvent");
  ZUPlatformEvent* second = gThreadManager->CreateEvent(0, 1, u"ParticlesWaitingEvent");
  ZUPlatformEvent* unnamed = gThreadManager->CreateEvent(1, 0, nullptr);
  EXPECT_EQ(first->mName.GetCString(), std::u16string(u"ParticlesWaitingEvent"));
  EXPECT_EQ(unnamed->mName.GetStringLength(), 0);
  // Had the second call's own arguments counted, this event would start set and the wait would
  // give 1.
  EXPECT_EQ(second->Wait(0), 0);  // opening an existing name keeps its state and mode
  first->Set();
  EXPECT_EQ(second->Wait(0), 1);
  // Succeeding twice proves the manual mode of the first creation; an automatic event would give 0
  // here.
  EXPECT_EQ(second->Wait(0), 1);
  EXPECT_EQ(unnamed->Wait(0), 0);
  // Registered events left over are deleted with the manager.
}

TEST_F(ThreadManagerTest, MisuseStopsWithTheAssertionText)
{
  // Each case leaves a thread blocked in its body, then misuses it.
  EXPECT_DEATH(
      {
        ThreadProbe probe;
        probe.mGo = gThreadManager->CreateEvent(1, 0, nullptr);
        gThreadManager->CreateThread(ProbeBody, u"Loose", &probe, 0)->WaitAndDestroy(100000);
      },
      "this && \\( mFlags & ETF_Waitable \\) != 0");
  // mGo is never set, so the short wait is bound to run out and the assertion on didFinish fires.
  EXPECT_DEATH(
      {
        ThreadProbe probe;
        probe.mGo = gThreadManager->CreateEvent(1, 0, nullptr);
        gThreadManager->CreateThread(ProbeBody, u"Slow", &probe, ETF_Waitable)->WaitAndDestroy(10);
      },
      "didFinish");
  EXPECT_DEATH(
      {
        ThreadProbe probe;
        probe.mGo = gThreadManager->CreateEvent(1, 0, nullptr);
        gThreadManager->CreateThread(ProbeBody, u"Running", &probe, ETF_Waitable);
        ZFDestroyThreadManager();
      },
      "mThreads.IsEmpty\\(\\)");
  // The fixture has already made a manager, so a second creation must stop.
  EXPECT_DEATH(ZFCreateThreadManager(), "gThreadManager == 0");
  EXPECT_DEATH(
      {
        gThreadManager->mLocks.Append(nullptr);
        ZFDestroyThreadManager();
      },
      "mLocks\\[ i \\]");
  EXPECT_DEATH(
      {
        gThreadManager->mEvents.Append(nullptr);
        ZFDestroyThreadManager();
      },
      "mEvents\\[ i \\]");
}
