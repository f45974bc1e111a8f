/*
 * Implements the engine's threads, locks and events on the host layer. A new thread is started at
 * once but held at a gate; Resume opens it, the entry runs the body, reports the end to the global
 * manager and, if the object still exists, signals those who wait. Destruction joins the host
 * thread, except when the thread deletes itself.
 */
#include "windows/threads/WindowsThreads.h"

#include "foundation/core/Clock.h"
#include "foundation/core/GlobalFunctions.h"

#include <string>

// --- threads ---

ZUWindowsThread::ZUWindowsThread(ZFThreadFunction inFunction, const ZChar* inName, void* inUserData,
                                 int32 inFlags)
    : ZUPlatformThread(inFunction, inName, inUserData, inFlags),
      mStartGate(true, false, nullptr),
      mFinished(true, false, nullptr),
      mWasResumed(0),
      mIsCancelled(0)
{
}

ZUWindowsThread::~ZUWindowsThread()
{
  // A thread cannot join itself, so it lets go of its host thread and returns.
  if (mThread.IsCallingThread())
  {
    // A thread without ETF_Waitable deletes itself from its own entry.
    mThread.Detach();
    return;
  }
  if (mThread.IsStarted() && !mWasResumed)
  {
    // The host thread is still held at the gate, and the join below would wait forever. The flag
    // must be set before the gate opens, so that the entry sees it and skips the body.
    mIsCancelled = 1;
    mStartGate.Set();
  }
  mThread.Join();
}

bool ZUWindowsThread::Start()
{
  return mThread.Start(Entry, this, &mThreadID);
}

void ZUWindowsThread::Entry(void* inThread)
{
  ZUWindowsThread* thread = static_cast<ZUWindowsThread*>(inThread);
  thread->mStartGate.Wait(-1);
  if (thread->mIsCancelled)
  {
    return;
  }
  // The system's copy of the name is cut to 15 bytes; the manager's list keeps it whole.
  std::string name;
  for (const ZChar* c = thread->mName.GetCString(); c && *c; ++c)
    name += *c < 0x80 ? char(*c) : '?';
  CompatSetCurrentThreadName(name.c_str());
  thread->mFunction(thread);

  // The manager gets the address of this copy and can clear it. After the call only the copy may
  // be tested, since the object may already be gone.
  ZUPlatformThread* self = thread;
  gThreadManager->OnThreadFinished(&self);
  if (self)
  {
    // The waiter may delete the thread from here on; its destructor joins this host thread.
    thread->mFinished.Set();
  }
}

int32 ZUWindowsThread::Wait(int32 inMilliseconds)
{
  // The event is manual-reset, so once the thread has finished, later waits succeed at once too.
  return mFinished.Wait(inMilliseconds) ? 1 : 0;
}

void ZUWindowsThread::Kill()
{
  ZFAssert(!"ZUWindowsThread::Kill is not available on this platform");
}

int32 ZUWindowsThread::GetState()
{
  // A zero timeout only polls. A thread not yet resumed also reads as running.
  return mFinished.Wait(0) ? ETS_Finished : ETS_Running;
}

void ZUWindowsThread::Sleep(int32 inMilliseconds)
{
  ZFSleep(inMilliseconds);
}

void ZUWindowsThread::Resume()
{
  // Only the first call opens the gate; the destructor reads the same flag to tell whether the
  // thread is still held there.
  if (!mWasResumed)
  {
    mWasResumed = 1;
    mStartGate.Set();
  }
}

// --- locks ---

void ZUWindowsLock::Lock()
{
  mCriticalSection.Lock();
}

void ZUWindowsLock::Unlock()
{
  mCriticalSection.Unlock();
}

int32 ZUWindowsLock::TryLock()
{
  return mCriticalSection.TryLock() ? 1 : 0;
}

// --- events ---

ZUWindowsEvent::ZUWindowsEvent(int32 inManualReset, int32 inInitialState, const ZChar* inName)
    : mEventHandle(nullptr)
{
  if (inName)
  {
    mName = ZUString(inName);
  }
  mEventHandle = new CompatEvent(inManualReset != 0, inInitialState != 0, inName);
  // An event the host could not create is dropped, leaving a null handle for the assertion to
  // catch.
  if (!mEventHandle->IsValid())
  {
    delete mEventHandle;
    mEventHandle = nullptr;
  }
  ZFAssert(mEventHandle);
}

ZUWindowsEvent::~ZUWindowsEvent()
{
  delete mEventHandle;
}

void ZUWindowsEvent::Reset()
{
  mEventHandle->Reset();
}

void ZUWindowsEvent::Set()
{
  mEventHandle->Set();
}

int32 ZUWindowsEvent::Wait(int32 inMilliseconds)
{
  return mEventHandle->Wait(inMilliseconds) ? 1 : 0;
}

// --- manager ---

ZUPlatformThread* ZUWindowsThreadManager::CreatePlatformThread(ZFThreadFunction inFunction,
                                                               const ZChar* inName, void* inUserData,
                                                               int32 inFlags)
{
  // The thread comes back held: its function does not run until Resume is called.
  ZUWindowsThread* thread = new ZUWindowsThread(inFunction, inName, inUserData, inFlags);
  // A thread that never starts would never end: every wait on it would fail much later.
  const bool didStart = thread->Start();
  ZFAssert(didStart);
  return thread;
}

ZUPlatformLock* ZUWindowsThreadManager::CreatePlatformLock()
{
  return new ZUWindowsLock;
}

ZUPlatformEvent* ZUWindowsThreadManager::CreatePlatformEvent(int32 inManualReset, int32 inInitialState,
                                                             const ZChar* inName)
{
  return new ZUWindowsEvent(inManualReset, inInitialState, inName);
}

ZUPlatformThreadManager* ZFCreateThreadManager()
{
  return new ZUWindowsThreadManager;
}

uint64 ZFGetCurrentThreadID()
{
  return CompatGetCurrentThreadID();
}

bool ZFIsThreadRunning(uint64 inThreadID)
{
  return CompatIsThreadRunning(inThreadID);
}
