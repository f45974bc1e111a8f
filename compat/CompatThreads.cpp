/*
 * Threads, recursive locks and events built on pthreads and the C++ library. Starting a thread is
 * a handshake: the new thread reports its id, and Start returns only after that. An event is a
 * handle to a CompatEventState; handles opened under the same name share one state through a
 * process-wide map, and the last to close deletes it. NamedEventsMutex guards the map and the open
 * counts, while each state's own mutex guards its isSet.
 */
#include "compat/CompatThreads.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <map>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

static_assert(sizeof(pthread_t) <= sizeof(unsigned long), "pthread_t must fit the handle field");

uint64_t CompatGetCurrentThreadID()
{
  return uint64_t(uint32_t(gettid()));
}

bool CompatIsThreadRunning(uint64_t inThreadID)
{
  // Thread ids share the process ids' space: a signal 0 to one finds any live thread.
  if (inThreadID == 0 || inThreadID > uint64_t(INT32_MAX))
    return false;
  // Only ESRCH means there is no such thread; a refusal for lack of permission still proves that
  // it exists. The range check above matters because kill treats zero and negative ids as groups
  // of processes.
  return ::kill(pid_t(inThreadID), 0) == 0 || errno != ESRCH;
}

// --- threads ---

namespace
{
// Lives on the stack of Start, so the new thread may use it only until it has reported its id and
// released the mutex.
struct StartHandshake
{
  CompatThread::Entry entry;
  void* argument;
  std::mutex mutex;
  std::condition_variable ready;
  uint64_t threadID = 0;
  bool hasID = false;
};

void* CompatThreadTrampoline(void* inHandshake)
{
  StartHandshake* handshake = static_cast<StartHandshake*>(inHandshake);
  // Copied out now, because the handshake may be gone by the time entry is called.
  CompatThread::Entry entry = handshake->entry;
  void* argument = handshake->argument;
  {
    std::lock_guard<std::mutex> guard(handshake->mutex);
    handshake->threadID = CompatGetCurrentThreadID();
    handshake->hasID = true;
    // The creator may return (and drop the handshake) as soon as the lock is released.
    handshake->ready.notify_one();
  }
  entry(argument);
  return nullptr;
}
}  // namespace

CompatThread::CompatThread() : mHandle(0), mIsJoinable(false)
{
}

// Destroying the object does not stop or wait for the thread, which runs on detached. Call Join
// first if it uses data that is about to go away.
CompatThread::~CompatThread()
{
  Detach();
}

bool CompatThread::Start(Entry inEntry, void* inArgument, uint64_t* outThreadID)
{
  // An object that still holds a thread refuses another until Join or Detach; outThreadID is then
  // left untouched.
  if (mIsJoinable)
  {
    return false;
  }
  StartHandshake handshake;
  handshake.entry = inEntry;
  handshake.argument = inArgument;
  pthread_t thread;
  if (pthread_create(&thread, nullptr, CompatThreadTrampoline, &handshake) != 0)
  {
    *outThreadID = 0;
    return false;
  }
  mHandle = static_cast<unsigned long>(thread);
  mIsJoinable = true;
  std::unique_lock<std::mutex> lock(handshake.mutex);
  // The condition covers a thread that reported before this wait began. Without the wait,
  // handshake could be destroyed while the thread still reads it.
  handshake.ready.wait(lock, [&handshake] { return handshake.hasID; });
  *outThreadID = handshake.threadID;
  return true;
}

void CompatThread::Join()
{
  if (mIsJoinable)
  {
    pthread_join(static_cast<pthread_t>(mHandle), nullptr);
    mIsJoinable = false;
  }
}

void CompatThread::Detach()
{
  if (mIsJoinable)
  {
    pthread_detach(static_cast<pthread_t>(mHandle));
    mIsJoinable = false;
  }
}

// False after Join or Detach, even on the thread that was started, since the handle no longer
// counts.
bool CompatThread::IsCallingThread() const
{
  return mIsJoinable && pthread_equal(static_cast<pthread_t>(mHandle), pthread_self());
}

// --- locks ---

static_assert(sizeof(std::recursive_mutex) <= 64, "lock storage too small");

CompatRecursiveLock::CompatRecursiveLock()
{
  // The mutex is built inside mStorage, so the destructor has to end its lifetime by hand.
  new (mStorage) std::recursive_mutex();
}

CompatRecursiveLock::~CompatRecursiveLock()
{
  reinterpret_cast<std::recursive_mutex*>(mStorage)->~recursive_mutex();
}

void CompatRecursiveLock::Lock()
{
  reinterpret_cast<std::recursive_mutex*>(mStorage)->lock();
}

void CompatRecursiveLock::Unlock()
{
  reinterpret_cast<std::recursive_mutex*>(mStorage)->unlock();
}

bool CompatRecursiveLock::TryLock()
{
  return reinterpret_cast<std::recursive_mutex*>(mStorage)->try_lock();
}

// --- events ---

struct CompatEventState
{
  std::mutex mutex;
  std::condition_variable changed;
  bool isManualReset = false;
  bool isSet = false;
  // Changed only under NamedEventsMutex, not under the state's own mutex.
  int32_t openCount = 1;  // handles sharing this state
  std::u16string name;    // empty for an unnamed event
};

namespace
{
// Named events of this process: one shared state per name while any handle is open.
std::mutex& NamedEventsMutex()
{
  // Made on first use, so an event constructed during static initialisation finds it ready.
  static std::mutex mutex;
  return mutex;
}

std::map<std::u16string, CompatEventState*>& NamedEvents()
{
  static std::map<std::u16string, CompatEventState*> events;
  return events;
}
}  // namespace

CompatEvent::CompatEvent(bool inManualReset, bool inInitialState, const char16_t* inName) : mState(nullptr)
{
  if (inName == nullptr || inName[0] == 0)
  {
    mState = new CompatEventState;
    if (mState)
    {
      mState->isManualReset = inManualReset;
      mState->isSet = inInitialState;
    }
    return;
  }

  std::lock_guard<std::mutex> guard(NamedEventsMutex());
  const std::u16string name(inName);
  auto found = NamedEvents().find(name);
  if (found != NamedEvents().end())
  {
    // An existing event keeps its own reset mode and state; the arguments of this later open are
    // ignored.
    mState = found->second;
    ++mState->openCount;
    return;
  }
  mState = new CompatEventState;
  if (mState)
  {
    mState->isManualReset = inManualReset;
    mState->isSet = inInitialState;
    mState->name = name;
    NamedEvents()[name] = mState;
  }
}

CompatEvent::~CompatEvent()
{
  if (mState == nullptr)
  {
    return;
  }
  // The name never changes once the constructor is done, so it can be read without the lock.
  if (mState->name.empty())
  {
    delete mState;
    return;
  }
  std::lock_guard<std::mutex> guard(NamedEventsMutex());
  // Counting down and erasing under the lock the constructor takes means that nobody can find a
  // state about to be deleted. With two handles, the first close leaves 1 and the second reaches 0
  // and deletes.
  if (--mState->openCount == 0)
  {
    NamedEvents().erase(mState->name);
    delete mState;
  }
}

void CompatEvent::Set()
{
  std::lock_guard<std::mutex> guard(mState->mutex);
  // The state is remembered when nobody waits. Two calls before a Wait on an auto-reset event
  // still let only one Wait through.
  mState->isSet = true;
  if (mState->isManualReset)
  {
    mState->changed.notify_all();
  }
  else
  {
    mState->changed.notify_one();
  }
}

void CompatEvent::Reset()
{
  std::lock_guard<std::mutex> guard(mState->mutex);
  mState->isSet = false;
}

bool CompatEvent::Wait(int32_t inMilliseconds)
{
  std::unique_lock<std::mutex> lock(mState->mutex);
  // Checked before sleeping and after each wake-up, so an event already set returns at once and a
  // spurious wake-up is ignored. A timeout of 0 just polls; a negative one waits without limit.
  auto isSet = [this] { return mState->isSet; };
  if (inMilliseconds < 0)
  {
    mState->changed.wait(lock, isSet);
  }
  else if (!mState->changed.wait_for(lock, std::chrono::milliseconds(inMilliseconds), isSet))
  {
    return false;
  }
  // The lock is still held here, so only one waiter can consume an auto-reset event.
  if (!mState->isManualReset)
  {
    mState->isSet = false;
  }
  return true;
}

void CompatSetCurrentThreadName(const char* inName)
{
  if (!inName)
    return;
  // Linux allows 16 bytes with the terminator and refuses longer names, so the name is cut to 15
  // bytes; the zero fill terminates it.
  char name[16] = {};
  std::strncpy(name, inName, sizeof(name) - 1);
  pthread_setname_np(pthread_self(), name);
}
