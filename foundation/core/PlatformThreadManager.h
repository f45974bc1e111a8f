// Threads, locks and events: the engine creates every one of them through the thread manager,
// which keeps a registry of what it made and serialises it with a lock of its own.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

// Thread flags.
enum
{
  ETF_Waitable = 1,  // the thread object outlives its body until WaitAndDestroy
};

// Thread states reported by GetState.
enum
{
  ETS_Running = 259,
  ETS_Finished = 260,
};

class ZUPlatformThread;
typedef void (*ZFThreadFunction)(ZUPlatformThread* inThread);

class ZUPlatformThread
{
public:
  ZUPlatformThread(ZFThreadFunction inFunction, const ZChar* inName, void* inUserData, int32 inFlags);
  virtual ~ZUPlatformThread();

  // 1 when the thread ended within the time; a negative time waits without limit.
  virtual int32 Wait(int32 inMilliseconds) = 0;
  virtual void Kill();
  // ETS_Running while the thread runs, ETS_Finished once it has ended.
  virtual int32 GetState();
  virtual int32 GetPriority();
  // Stores the priority; returns 1 when the platform accepted it.
  virtual int32 SetPriority(int32 inPriority);
  virtual void Sleep(int32 inMilliseconds);
  virtual void Suspend();
  virtual void Resume();
  // Which hardware thread to prefer; a hint no platform here acts on.
  virtual void SetHardwareThread(int32 inHardwareThread);
  // A starting thread's word to the platform; no platform here acts on it.
  virtual void PlatformHook(int32 inValue) { (void)inValue; }

  // For waitable threads only: waits for the end (a time-out is fatal) and deletes the thread.
  int32 WaitAndDestroy(int32 inMilliseconds);

  void* mUserData;
  uint64 mThreadID;
  int32 mFlags;
  ZFThreadFunction mFunction;
  int32 mPriority;
  ZUString mName;
  int32 mExitCode;  // the body may set it; it becomes the thread's exit code
};

// A re-entrant lock: the owning thread may take it again and must release it as often.
class ZUPlatformLock
{
public:
  virtual ~ZUPlatformLock() {}
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // Never blocks; 1 when the lock was taken.
  virtual int32 TryLock() = 0;
};

class ZUPlatformEvent
{
public:
  virtual ~ZUPlatformEvent() {}
  virtual void Reset() = 0;
  virtual void Set() = 0;
  // 1 when the event was set within the time; a negative time waits without limit.
  virtual int32 Wait(int32 inMilliseconds) = 0;

  ZUString mName;  // empty for an unnamed event
};

class ZUScopedLock
{
public:
  explicit ZUScopedLock(ZUPlatformLock* inLock) : mLock(inLock) { mLock->Lock(); }
  ~ZUScopedLock() { mLock->Unlock(); }

  ZUScopedLock(const ZUScopedLock&) = delete;
  ZUScopedLock& operator=(const ZUScopedLock&) = delete;

  ZUPlatformLock* mLock;
};

class ZUPlatformThreadManager
{
public:
  // Becomes gThreadManager and records the calling thread as the main thread.
  ZUPlatformThreadManager();
  // Every thread must have ended and been waited for; deletes the registered locks and events.
  virtual ~ZUPlatformThreadManager();

  // Platform factories; callers use the registering operations below instead.
  virtual ZUPlatformThread* CreatePlatformThread(ZFThreadFunction inFunction, const ZChar* inName,
                                                 void* inUserData, int32 inFlags) = 0;
  virtual ZUPlatformLock* CreatePlatformLock() = 0;
  virtual ZUPlatformEvent* CreatePlatformEvent(int32 inManualReset, int32 inInitialState,
                                               const ZChar* inName) = 0;

  // Creates the manager's own lock; called once right after construction.
  ZUPlatformLock* CreateManagerLock();

  // Starts a thread running inFunction. A thread without ETF_Waitable deletes itself when its
  // body returns: the creator must not touch the returned pointer once the body can have ended.
  ZUPlatformThread* CreateThread(ZFThreadFunction inFunction, const ZChar* inName, void* inUserData,
                                 int32 inFlags);
  ZUPlatformLock* CreateLock();
  ZUPlatformEvent* CreateEvent(int32 inManualReset, int32 inInitialState, const ZChar* inName);
  // Unregister, delete and null the caller's pointer; a null pointer is ignored.
  void DeleteLock(ZUPlatformLock** ioLock);
  void DeleteEvent(ZUPlatformEvent** ioEvent);

  // Called by a thread's own entry once its body has returned.
  void OnThreadFinished(ZUPlatformThread** ioThread);

  // Logs every registered thread; returns their number.
  int32 ListThreads();

  ZUArray<ZUPlatformThread*> mThreads;  // running, or ended but not yet waited for
  ZUArray<ZUPlatformLock*> mLocks;
  ZUArray<ZUPlatformEvent*> mEvents;
  ZUPlatformLock* mLock;  // the manager's own lock, not in mLocks
};

extern ZUPlatformThreadManager* gThreadManager;
// Identifier of the thread that built the thread manager.
extern uint64 gMainThreadID;

// Deletes gThreadManager and clears it (foundation shutdown).
void ZFDestroyThreadManager();

// 1 on the thread that built the thread manager, else 0.
int32 ZFIsMainThread();
