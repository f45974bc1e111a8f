// Per-frame networking: the frame's object creates go to the clients that are ready for them,
// then every connection sends what the frame gathered. Also the engine object's side of the
// network objects' registration: the queue of objects to replicate, the objects a threaded load
// registered, and a client's references that wait for a later object.
#include "engine/core/Zarnith.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetSessionFace.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/PacketStream.h"
#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"

namespace
{
// Whether the host sends inObject's create to the client whose avatar is inAvatar (may be null).
bool ShouldSendCreate(ZONetworkObject* inObject, ZOAvatar* inAvatar)
{
  if (inObject->mClass->IsAnyRecordFlags(ERF_ProxyClass))
  {
    // A proxy goes only to the machine that holds its real object.
    if (!inAvatar || !inObject->IsOfClass(ZOProxyableNetworkObject::sClass))
      return false;
    return static_cast<ZOProxyableNetworkObject*>(inObject)->mProxyOwner == inAvatar;
  }
  return inObject->ShouldReplicateToAvatar(inAvatar);
}

ZUNetConnection* FirstConnection()
{
  ZUNetManager* manager = ZUNetManager::sInstance;
  return manager && !manager->mConnections.IsEmpty() ? manager->mConnections[0] : nullptr;
}
}  // namespace

void ZFQueueForReplication(ZONetworkObject* inObject)
{
  if (gZarnith)
    gZarnith->mObjectsToReplicate.Append(inObject);
}

void ZFResolvePendingReferences(ZONetworkObject* inObject)
{
  if (gZarnith)
    gZarnith->ResolvePendingReferences(inObject);
}

void ZOZarnith::ReplicatePendingObjects()
{
  ZUNetManager* manager = ZUNetManager::sInstance;
  // While a sector loads on its own thread the queue belongs to the load: only flush.
  if (!mIsLoadingThreaded && !mObjectsToReplicate.IsEmpty())
  {
    // Taken out first: objects queued while these are sent wait for the next frame instead of
    // being emptied unsent.
    ZUArray<ZOObject*> pending(static_cast<ZUArray<ZOObject*>&&>(mObjectsToReplicate));
    for (ZOObject* entry : pending)
    {
      ZONetworkObject* object = entry ? entry->AsNetworkObject() : nullptr;
      if (!object || object->IsGarbage())
        continue;
      if (IsHost() && manager)
      {
        for (ZUNetConnection* connection : manager->mConnections)
        {
          if (!connection || !connection->mIsReadyForReplication)
            continue;
          if (ShouldSendCreate(object, GetAvatarForConnection(connection)))
            object->SendCreate(connection);
        }
      }
      object->OnCreateReplicated();
    }
  }
  if (manager)
  {
    for (ZUNetConnection* connection : manager->mConnections)
    {
      if (connection)
        connection->Flush();
    }
  }
}

void ZOZarnith::RegisterLoadedNetworkObjects()
{
  ZUArray<ZONetworkObject*>& loaded = ZFGetLoadedNetworkObjects();
  ZUNetConnection* first = FirstConnection();
  for (ZONetworkObject* object : loaded)
  {
    if (!object || object->IsGarbage())
      continue;
    if (IsClient())
    {
      if (first)
        object->GetChannelForConnection(first);
    }
    else
      mObjectsToReplicate.Append(object);
  }
  loaded.Clear();
}

void ZOZarnith::ResolvePendingReferences(ZONetworkObject* inObject)
{
  ZFAssert(IsClient());
  if (!inObject || inObject->mNetChannelIndex < 0)
    return;
  ZUArray<ZUNetManager*> managers;
  if (ZUNetManager::sInstance)
    managers.Append(ZUNetManager::sInstance);
  for (ZUNetManager* manager : managers)
  {
    ZUArray<ZCDanglingReference>& dangling = manager->mDanglingReferences;
    for (int32 i = dangling.GetLength() - 1; i >= 0; --i)
    {
      if (i >= dangling.GetLength())
        continue;
      const ZCDanglingReference entry = dangling[i];
      if (entry.mChannelID != static_cast<uint32>(inObject->mNetChannelIndex))
        continue;
      dangling[i] = dangling.GetLast();
      dangling.RemoveAt(dangling.GetLastIndex());

      void** slot = static_cast<void**>(entry.mReference);
      void* value = inObject;
      if (entry.mMember && entry.mMember->mDataType &&
          entry.mMember->mDataType->mPrimitiveDataType == ZODataType::EPDT_Class)
        value = ZFGetReferenceAs(inObject, entry.mMember->mDataType);
      const bool changed = *slot != value;
      *slot = value;
      ZONetworkObject* holder = entry.mBaseObj;
      if (!holder)
        continue;
      --holder->mDanglingReferenceCount;
      if (entry.mMember && entry.mMember->IsAnyFlags(kMemberFlagReportReplication) && changed)
        holder->OnMemberVarReplicated(entry.mMember->mID);
      ZEEntity* entity = holder->AsEntity();
      if (holder->mDanglingReferenceCount == 0 && entity && !entity->mSector && gUniverse &&
          gUniverse->mSpawnSector)
      {
        gUniverse->mSpawnSector->mEntities.Append(entity);
        entity->mSector = gUniverse->mSpawnSector;
      }
    }
  }
}
