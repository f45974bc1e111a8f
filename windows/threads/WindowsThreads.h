// The platform's thread manager, threads, locks and events, on the host layer in compat/.
#pragma once

#include "compat/CompatThreads.h"
#include "foundation/core/PlatformThreadManager.h"

class ZUWindowsThread : public ZUPlatformThread
{
public:
  ZUWindowsThread(ZFThreadFunction inFunction, const ZChar* inName, void* inUserData, int32 inFlags);
  // Joins the host thread (unless a thread deletes itself), so nothing runs on a freed object.
  ~ZUWindowsThread() override;

  // Creates the host thread held before its body until the first Resume; false when the host
  // refuses.
  bool Start();

  int32 Wait(int32 inMilliseconds) override;
  // Threads cannot be stopped safely from outside here: calling it is an error.
  void Kill() override;
  int32 GetState() override;
  void Sleep(int32 inMilliseconds) override;
  // Once running, a thread is never suspended: Suspend does nothing, Resume only starts it.
  void Resume() override;

private:
  static void Entry(void* inThread);

  CompatThread mThread;
  CompatEvent mStartGate;  // set by the first Resume
  CompatEvent mFinished;   // set by the entry once the manager knows the body has ended
  int32 mWasResumed;
  int32 mIsCancelled;  // deleted before it was ever resumed: the body must not run
};

class ZUWindowsLock : public ZUPlatformLock
{
public:
  void Lock() override;
  void Unlock() override;
  int32 TryLock() override;

private:
  CompatRecursiveLock mCriticalSection;
};

class ZUWindowsEvent : public ZUPlatformEvent
{
public:
  ZUWindowsEvent(int32 inManualReset, int32 inInitialState, const ZChar* inName);
  ~ZUWindowsEvent() override;

  void Reset() override;
  void Set() override;
  int32 Wait(int32 inMilliseconds) override;

  CompatEvent* mEventHandle;
};

class ZUWindowsThreadManager : public ZUPlatformThreadManager
{
public:
  ZUPlatformThread* CreatePlatformThread(ZFThreadFunction inFunction, const ZChar* inName, void* inUserData,
                                         int32 inFlags) override;
  ZUPlatformLock* CreatePlatformLock() override;
  ZUPlatformEvent* CreatePlatformEvent(int32 inManualReset, int32 inInitialState,
                                       const ZChar* inName) override;
};
