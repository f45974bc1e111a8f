// Named root objects: a path such as "Zarnith.mFrameCount" names a registered object and a
// member path inside it. The registry holds plain pointers; it keeps nothing alive.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/object/MemberVars.h"

#include <atomic>

class ZUPlatformLock;

struct ZCNamedObjectEntry
{
  ZUString mName;
  ZOObject* mObject;
};

class ZUNamedObjectRegistry
{
public:
  ZUNamedObjectRegistry() = default;
  // At exit no other thread runs, and the lock may already be gone with the thread manager.
  ~ZUNamedObjectRegistry() { mEntries.Clear(); }
  ZUNamedObjectRegistry(const ZUNamedObjectRegistry&) = delete;
  ZUNamedObjectRegistry& operator=(const ZUNamedObjectRegistry&) = delete;

  // Replaces the object of the entry with that name (exact case) or appends a new entry.
  // May be called from loader threads.
  void Register(const ZChar* inName, ZOObject* inObject);
  // The text of the member path on the root object; when the root is not registered, the
  // answer of mUnregisteredRootText or else the path itself. A path without a dot reads a member
  // of "Player".
  void GetValueAsString(const ZChar* inPath, ZUString& outText);
  // The address and type of the member the path names; null address and type when the root
  // is not registered or the path does not resolve.
  void GetMemberAddress(const ZChar* inPath, void*& outAddress, ZODataType*& outDataType);
  // The same with the member itself (null when the path does not resolve), for callers that
  // must know whether it is an array.
  void GetMemberVarRef(const ZChar* inPath, void*& outAddress, ZCMemberVar*& outMember);
  // The object registered under exactly that name, null when none is.
  ZOObject* FindObject(const ZChar* inName);
  // Empties the entries (at exit).
  void Clear();
  // For the collector before it sweeps: drops, from the last entry to the first, every entry
  // whose object has none of the given flag bits.
  void RemoveEntriesWithoutFlags(uint32 inSurvivorFlags);
  // Gives the lock back to the thread manager before the manager goes (foundation shutdown).
  void ReleaseLock();

  // Asked for the text of a path whose root is not registered (a game module answers some roots
  // while their object is absent); false leaves the path itself as the text.
  using ZFUnregisteredRootText = bool (*)(const ZUString& inRoot, const ZChar* inMemberPath, ZUString& outText);
  ZFUnregisteredRootText mUnregisteredRootText = nullptr;

  ZUArray<ZCNamedObjectEntry> mEntries;
  // Made through the thread manager on first use; null while there is no thread manager,
  // when no other thread can exist either.
  std::atomic<ZUPlatformLock*> mLock{nullptr};

private:
  ZUPlatformLock* GetLock();
  ZOObject* FindRoot(const ZChar* inPath, const ZChar*& outMemberPath, ZUString* outRoot = nullptr);
};

extern ZUNamedObjectRegistry gNamedObjectRegistry;
