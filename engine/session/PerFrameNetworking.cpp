// Per-frame networking: the frame's object creates go to the clients that are ready for them,
// then every connection sends what the frame gathered.
#include "engine/core/Zarnith.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetworkObject.h"
#include "engine/world/Avatar.h"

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
}  // namespace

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
