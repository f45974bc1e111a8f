// Host threads, re-entrant locks and events (manual or automatic reset) for the platform layer.
#pragma once

#include <cstdint>

// The calling thread's host identifier (the kernel thread id, widened).
uint64_t CompatGetCurrentThreadID();
// False only when no thread of any process on this machine has the identifier (it ended, or never
// was); a thread that exists but belongs to another user counts as running.
bool CompatIsThreadRunning(uint64_t inThreadID);
// Names the calling thread for debuggers and tools; the system keeps its first 15 bytes.
void CompatSetCurrentThreadName(const char* inName);

// A host thread. Start runs inEntry(inArgument) on a new thread with the default stack size and
// returns once the new thread's identifier is known.
class CompatThread
{
public:
  typedef void (*Entry)(void* inArgument);

  CompatThread();
  ~CompatThread();  // detaches a thread that was neither joined nor detached

  CompatThread(const CompatThread&) = delete;
  CompatThread& operator=(const CompatThread&) = delete;

  // False when the host refuses to create the thread.
  bool Start(Entry inEntry, void* inArgument, uint64_t* outThreadID);
  // Waits until the thread has returned from its entry.
  void Join();
  // Lets the thread end on its own; its resources go back to the host when it ends.
  void Detach();
  bool IsStarted() const { return mIsJoinable; }
  bool IsCallingThread() const;

private:
  unsigned long mHandle;  // pthread_t
  bool mIsJoinable;
};

// A re-entrant lock: the owner may take it again and releases it as often as it took it.
class CompatRecursiveLock
{
public:
  CompatRecursiveLock();
  ~CompatRecursiveLock();

  CompatRecursiveLock(const CompatRecursiveLock&) = delete;
  CompatRecursiveLock& operator=(const CompatRecursiveLock&) = delete;

  void Lock();
  void Unlock();
  // Never blocks; true when the lock was taken.
  bool TryLock();

private:
  alignas(8) unsigned char mStorage[64];
};

struct CompatEventState;

// An event: a manual-reset event stays set until Reset; an automatic-reset event releases one
// waiter and resets itself. Events opened with the same name share one state (within this
// process; the name registry is process-local).
class CompatEvent
{
public:
  // inName may be null for an unnamed event. Opening an existing name ignores the reset mode and
  // the initial state, as the host convention is.
  CompatEvent(bool inManualReset, bool inInitialState, const char16_t* inName);
  ~CompatEvent();

  CompatEvent(const CompatEvent&) = delete;
  CompatEvent& operator=(const CompatEvent&) = delete;

  // False when the event could not be created.
  bool IsValid() const { return mState != nullptr; }
  void Set();
  void Reset();
  // True when the event was set within the time; a negative time waits without limit.
  bool Wait(int32_t inMilliseconds);

private:
  CompatEventState* mState;
};
