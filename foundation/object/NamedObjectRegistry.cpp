// The named-object registry. Every access to the entries takes the lock: registrations come
// from loader threads while the main thread looks names up, and an append may move the array.
#include "foundation/object/NamedObjectRegistry.h"

#include "foundation/core/PlatformThreadManager.h"
#include "foundation/core/StaticInit.h"
#include "foundation/core/WideText.h"

ZSTATIC_INIT(ESIO_NamedObjectRegistry) ZUNamedObjectRegistry gNamedObjectRegistry;

namespace
{
// Holds the registry's lock when there is one.
class ZCRegistryGuard
{
public:
  // The pointer is kept for the guard's lifetime, so the destructor unlocks the same lock that was
  // taken, even if mLock has changed since. With a null lock both ends do nothing.
  explicit ZCRegistryGuard(ZUPlatformLock* inLock) : mLock(inLock)
  {
    if (mLock)
    {
      mLock->Lock();
    }
  }
  ~ZCRegistryGuard()
  {
    if (mLock)
    {
      mLock->Unlock();
    }
  }
  // A copied guard would unlock the same lock a second time.
  ZCRegistryGuard(const ZCRegistryGuard&) = delete;
  ZCRegistryGuard& operator=(const ZCRegistryGuard&) = delete;

private:
  ZUPlatformLock* mLock;
};
}  // namespace

ZUPlatformLock* ZUNamedObjectRegistry::GetLock()
{
  // Acquire pairs with the release half of the exchange below, so a thread that sees the pointer
  // also sees the finished lock behind it.
  ZUPlatformLock* lock = mLock.load(std::memory_order_acquire);
  if (lock || !gThreadManager)
  {
    return lock;
  }
  // Two threads may both get here first: one lock wins, the other is given back.
  ZUPlatformLock* created = gThreadManager->CreateLock();
  // The exchange expects null, which lock holds here. When another thread was first, the failed
  // exchange writes that thread's lock into lock, and this is what the last return hands out.
  if (mLock.compare_exchange_strong(lock, created, std::memory_order_acq_rel))
  {
    return created;
  }
  gThreadManager->DeleteLock(&created);
  return lock;
}

void ZUNamedObjectRegistry::ReleaseLock()
{
  // The pointer is taken out before the lock is deleted, so a later GetLock cannot return it. No
  // guard may be alive at this point, since it would still unlock the deleted lock.
  ZUPlatformLock* lock = mLock.exchange(nullptr);
  if (lock && gThreadManager)
  {
    gThreadManager->DeleteLock(&lock);
  }
}

void ZUNamedObjectRegistry::Register(const ZChar* inName, ZOObject* inObject)
{
  ZCRegistryGuard guard(GetLock());
  for (int32 i = 0; i < mEntries.GetLength(); ++i)
  {
    if (mEntries[i].mName == inName)
    {
      mEntries[i].mObject = inObject;
      return;
    }
  }
  ZCNamedObjectEntry entry{ZUString(inName), inObject};
  mEntries.Append(entry);
}

// A root registered as null counts as absent.
ZOObject* ZUNamedObjectRegistry::FindRoot(const ZChar* inPath, const ZChar*& outMemberPath, ZUString* outRoot)
{
  // "Zarnith.mFrameCount" has its dot at 7: the root is the first 7 characters and the member path
  // starts at 8. The member path points into inPath, so it is valid only as long as the caller's
  // text.
  const int32 dot = ZFFindChar(inPath, u'.');
  ZUString root;
  if (dot < 0)
  {
    root = ZUString(u"Player");
    outMemberPath = inPath;
  }
  else
  {
    root = ZUString(inPath, dot);
    outMemberPath = inPath + dot + 1;
  }
  if (outRoot)
    *outRoot = root;
  // The lock covers just the scan of the entries. The returned object is used after it is
  // released, so its lifetime must be secured elsewhere.
  ZCRegistryGuard guard(GetLock());
  for (int32 i = 0; i < mEntries.GetLength(); ++i)
  {
    if (mEntries[i].mName == root)
    {
      return mEntries[i].mObject;
    }
  }
  return nullptr;
}

void ZUNamedObjectRegistry::GetValueAsString(const ZChar* inPath, ZUString& outText)
{
  const ZChar* memberPath = nullptr;
  ZUString rootName;
  ZOObject* root = FindRoot(inPath, memberPath, &rootName);
  if (!root)
  {
    ZUString answer;
    // FindRoot has let go of the lock, so the callback may itself use the registry. It writes to a
    // local text, which is dropped when it returns false.
    if (mUnregisteredRootText && mUnregisteredRootText(rootName, memberPath, answer))
      outText = answer;
    else
      outText = ZUString::Format(u"%ls", inPath);
    return;
  }
  // A path that does not resolve leaves an empty text, not the caller's old one.
  outText = ZUString();
  root->GetMemberVarAsString(memberPath, outText);
}

void ZUNamedObjectRegistry::GetMemberAddress(const ZChar* inPath, void*& outAddress, ZODataType*& outDataType)
{
  outAddress = nullptr;
  outDataType = nullptr;
  const ZChar* memberPath = nullptr;
  ZOObject* root = FindRoot(inPath, memberPath);
  if (!root)
  {
    return;
  }
  ZCMemberVar* member = nullptr;
  outAddress = root->mClass->GetFullPathMemberVarRef(root, memberPath, -1, member);
  if (outAddress && member)
  {
    outDataType = member->mDataType;
  }
}

void ZUNamedObjectRegistry::GetMemberVarRef(const ZChar* inPath, void*& outAddress, ZCMemberVar*& outMember)
{
  outAddress = nullptr;
  outMember = nullptr;
  const ZChar* memberPath = nullptr;
  ZOObject* root = FindRoot(inPath, memberPath);
  if (!root)
    return;
  ZCMemberVar* member = nullptr;
  outAddress = root->mClass->GetFullPathMemberVarRef(root, memberPath, -1, member);
  // The member is passed on only along with an address, so the two outputs are either both usable
  // or both null.
  if (outAddress)
    outMember = member;
}

ZOObject* ZUNamedObjectRegistry::FindObject(const ZChar* inName)
{
  if (!inName)
    return nullptr;
  // The name is matched whole: it is not split at a dot, and "Player" is not assumed.
  const ZUString name(inName);
  ZCRegistryGuard guard(GetLock());
  for (int32 i = 0; i < mEntries.GetLength(); ++i)
  {
    if (mEntries[i].mName == name)
      return mEntries[i].mObject;
  }
  return nullptr;
}

void ZUNamedObjectRegistry::Clear()
{
  // Loads mLock directly instead of calling GetLock, so that emptying the registry does not create
  // a lock.
  ZCRegistryGuard guard(mLock.load(std::memory_order_acquire));
  mEntries.Clear();
}

void ZUNamedObjectRegistry::RemoveEntriesWithoutFlags(uint32 inSurvivorFlags)
{
  ZCRegistryGuard guard(GetLock());
  // Going down keeps removal simple: whatever moves into slot i has been examined already. Going
  // up, removing entry 1 of 3 would bring entry 2 into slot 1 and the loop would step past it.
  for (int32 i = mEntries.GetLength() - 1; i >= 0; --i)
  {
    ZOObject* object = mEntries[i].mObject;
    // Entries registered as null go too. The flags are read from the object itself, so the objects
    // must still exist when this runs.
    if (!object || !object->IsAnyFlags(inSurvivorFlags))
    {
      mEntries.RemoveAt(i);
    }
  }
}
