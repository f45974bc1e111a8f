/*
 * Keeps the engine's registry of threads, locks and events, while platform subclasses make the
 * actual objects through the CreatePlatform functions. The constructor publishes the manager and
 * CreateManagerLock has to follow before the other operations, which take mLock without a null
 * test. A new thread is registered and resumed under that lock; when its body ends,
 * OnThreadFinished unregisters it and deletes it unless it is waitable. A waitable thread lives on
 * until WaitAndDestroy.
 */
#include "foundation/core/PlatformThreadManager.h"

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"

ZUPlatformThreadManager* gThreadManager = nullptr;
uint64 gMainThreadID = 0;

// --- threads ---

ZUPlatformThread::ZUPlatformThread(ZFThreadFunction inFunction, const ZChar* inName, void* inUserData,
                                   int32 inFlags)
    : mUserData(inUserData),
      mThreadID(0),
      mFlags(inFlags),
      mFunction(inFunction),
      mPriority(0),
      mName(inName ? inName : u""),
      mExitCode(0)
{
}

ZUPlatformThread::~ZUPlatformThread()
{
}

void ZUPlatformThread::Kill()
{
}

// The base has no knowledge of the thread's end, so a platform class must override this to report
// ETS_Finished.
int32 ZUPlatformThread::GetState()
{
  return ETS_Running;
}

int32 ZUPlatformThread::GetPriority()
{
  return mPriority;
}

int32 ZUPlatformThread::SetPriority(int32 inPriority)
{
  mPriority = inPriority;
  return 1;
}

void ZUPlatformThread::Sleep(int32 /*inMilliseconds*/)
{
}

void ZUPlatformThread::Suspend()
{
}

// CreateThread calls this on every new thread, so a platform whose threads start suspended must
// override it to set the body going.
void ZUPlatformThread::Resume()
{
}

void ZUPlatformThread::SetHardwareThread(int32 /*inHardwareThread*/)
{
}

// The condition keeps the engine's own assertion text, null test included.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnonnull-compare"
int32 ZUPlatformThread::WaitAndDestroy(int32 inMilliseconds)
{
  // A thread without the flag deletes itself in OnThreadFinished, so waiting on it could touch a
  // freed object.
  ZFAssert(this && ( mFlags & ETF_Waitable ) != 0);
  const int32 didFinish = Wait(inMilliseconds);
  // Checked before the delete because a thread that is still running goes on using this object.
  ZFAssert(didFinish);
  delete this;
  return 1;
}
#pragma GCC diagnostic pop

// --- manager ---

ZUPlatformThreadManager::ZUPlatformThreadManager() : mLock(nullptr)
{
  ZFAssert(gThreadManager == 0);
  gThreadManager = this;
  gMainThreadID = ZFGetCurrentThreadID();
}

ZUPlatformThreadManager::~ZUPlatformThreadManager()
{
  // Null when CreateManagerLock was never called.
  if (mLock)
  {
    mLock->Lock();
  }
  // The destructor deletes locks and events but no threads, so each thread must have unregistered
  // itself by now.
  ZFAssert(mThreads.IsEmpty());
  for (int32 i = mLocks.GetLength() - 1; i >= 0; --i)
  {
    ZFAssert(mLocks[ i ]);
    delete mLocks[i];
  }
  for (int32 i = mEvents.GetLength() - 1; i >= 0; --i)
  {
    ZFAssert(mEvents[ i ]);
    delete mEvents[i];
  }
  // Released before it is deleted below. It was never in mLocks, so the loop above has not deleted
  // it.
  if (mLock)
  {
    mLock->Unlock();
  }
  mLocks.Reset();
  mEvents.Reset();
  delete mLock;
  mLock = nullptr;
  mThreads.Clear();
  mLocks.Clear();
  mEvents.Clear();
  if (gThreadManager == this)
  {
    gThreadManager = nullptr;
  }
}

ZUPlatformLock* ZUPlatformThreadManager::CreateManagerLock()
{
  // Calls the factory directly, since CreateLock would first take mLock, which is still null. The
  // constructor cannot do this either: the platform subclass's override is not reachable until the
  // base is built.
  mLock = CreatePlatformLock();
  return mLock;
}

ZUPlatformThread* ZUPlatformThreadManager::CreateThread(ZFThreadFunction inFunction, const ZChar* inName,
                                                        void* inUserData, int32 inFlags)
{
  ZUScopedLock lock(mLock);
  ZUPlatformThread* thread = CreatePlatformThread(inFunction, inName, inUserData, inFlags);
  mThreads.Append(thread);
  // Still under the lock: a thread that ends at once cannot unregister before it is listed.
  thread->Resume();
  return thread;
}

ZUPlatformLock* ZUPlatformThreadManager::CreateLock()
{
  ZUScopedLock lock(mLock);
  ZUPlatformLock* newLock = CreatePlatformLock();
  mLocks.Append(newLock);
  return newLock;
}

ZUPlatformEvent* ZUPlatformThreadManager::CreateEvent(int32 inManualReset, int32 inInitialState,
                                                      const ZChar* inName)
{
  ZUScopedLock lock(mLock);
  ZUPlatformEvent* event = CreatePlatformEvent(inManualReset, inInitialState, inName);
  mEvents.Append(event);
  return event;
}

void ZUPlatformThreadManager::DeleteLock(ZUPlatformLock** ioLock)
{
  // Because the caller's pointer is nulled after the delete, a second call through the same
  // variable ends here.
  if (*ioLock == nullptr)
  {
    return;
  }
  ZUScopedLock lock(mLock);
  mLocks.Remove(*ioLock);
  delete *ioLock;
  *ioLock = nullptr;
}

void ZUPlatformThreadManager::DeleteEvent(ZUPlatformEvent** ioEvent)
{
  if (*ioEvent == nullptr)
  {
    return;
  }
  ZUScopedLock lock(mLock);
  mEvents.Remove(*ioEvent);
  delete *ioEvent;
  *ioEvent = nullptr;
}

void ZUPlatformThreadManager::OnThreadFinished(ZUPlatformThread** ioThread)
{
  ZUScopedLock lock(mLock);
  mThreads.Remove(*ioThread);
  // A waitable thread has left the registry but its object stays for WaitAndDestroy. The pointer
  // is nulled only on deletion, which tells the caller whether the object still exists.
  if (((*ioThread)->mFlags & ETF_Waitable) == 0)
  {
    delete *ioThread;
    *ioThread = nullptr;
  }
}

// The printed number is the position in mThreads at this moment, not a lasting identifier.
int32 ZUPlatformThreadManager::ListThreads()
{
  ZUScopedLock lock(mLock);
  for (int32 i = 0; i < mThreads.GetLength(); ++i)
  {
    ZFPrintf(gTextWriter, u"Thread %i: %ls", i, mThreads[i]->mName.GetCString());
  }
  return mThreads.GetLength();
}

void ZFDestroyThreadManager()
{
  delete gThreadManager;
  gThreadManager = nullptr;
}

int32 ZFIsMainThread()
{
  // Meaningful only once a manager has been built; until then gMainThreadID is 0.
  return ZFGetCurrentThreadID() == gMainThreadID ? 1 : 0;
}
