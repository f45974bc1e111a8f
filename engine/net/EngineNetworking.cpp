/*
 * Finds objects named by container index and row, decides whether a connection speaks for the
 * host, and counts refused messages. The lookup goes from the engine's requirement table to a
 * container, its stream and that stream's object table, checking each stage before the next one
 * uses it. The packet handlers at the end leave their streams unread.
 */
#include "engine/net/EngineNetworking.h"

#include "engine/core/Zarnith.h"
#include "engine/net/NetConnection.h"
#include "engine/net/PacketStream.h"
#include "engine/world/Avatar.h"
#include "engine/world/Universe.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/StreamFormat.h"

ZR_DEFINE_RECORD(ZCLevelContainerRequirement, ZCLEVELCONTAINERREQUIREMENT_MEMBERS)

ZOObject* ZFGetRequiredContainerObject(int32 inIndex, int32 inRow)
{
  // The engine object is tested before its table is read. With three requirements, indices 0 to 2
  // pass and 3 is refused.
  if (!gZarnith || inIndex < 0 || inIndex >= gZarnith->mLevelContainerRequirements.GetLength())
  {
    ZFPrintf(gTextWriter, u"Level container %d is not in the requirement table", inIndex);
    return nullptr;
  }
  const ZCLevelContainerRequirement& requirement = gZarnith->mLevelContainerRequirements[inIndex];
  ZOContainer* container = requirement.mContainer;
  ZUStream* stream = container ? container->mStream : nullptr;
  if (!stream || !stream->mStreamInfo)
  {
    // The container itself may be the null one here, so the log then falls back to the ID string
    // kept in the requirement.
    ZFPrintf(gTextWriter, u"Container '%ls' doesn't have a file attached to it or something",
             container ? container->GetName().GetCString() : requirement.mContainerIDString.GetCString());
    return nullptr;
  }
  const ZUArray<ZUStreamObjectTableRow>& rows = stream->mStreamInfo->mObjectTable;
  // Rows count from 1: in a table of 5, row 5 is valid and reads rows[4], while row 0 is refused.
  if (inRow <= 0 || inRow > rows.GetLength())
  {
    ZFPrintf(gTextWriter, u"Container '%ls' has no row %d", container->GetName().GetCString(), inRow);
    return nullptr;
  }
  // A row inside another object of the file can only be loaded with it.
  const ZUStreamObjectTableRow& row = rows[inRow - 1];
  ZOObject* object = row.mObject;
  // An object already in memory is returned even when its row is nested; only a row with
  // mLocalContainerRowNum 0 is loaded on demand.
  if (!object && row.mLocalContainerRowNum == 0)
    object = stream->GetObjectOfRow(static_cast<uint16>(inRow));
  if (!object)
    ZFPrintf(gTextWriter, u"Row %d of container '%ls' could not be loaded", inRow,
             container->GetName().GetCString());
  return object;
}

// Answers false unless this machine is a client. The first connection counts as the host's, and so
// does that of an avatar marked mIsNextHost.
bool ZFIsFromHostSide(ZUNetConnection* inConnection)
{
  if (!gZarnith || !gZarnith->IsClient() || !inConnection)
    return false;
  // Decided before gUniverse is needed, so the host is recognised while there is no universe.
  if (inConnection->IsFirstConnection())
    return true;
  if (!gUniverse)
    return false;
  for (ZOAvatar* avatar : gUniverse->mAvatars)
  {
    if (avatar && avatar->mIsNextHost && avatar->mConnection == inConnection)
      return true;
  }
  return false;
}

// Counts against the connection's own manager if it has one, else against the static instance. A
// null connection is accepted, and without either manager nothing is counted.
void ZFRefuseMessage(ZUNetConnection* inConnection, const ZChar* inReason)
{
  ZUNetManager* manager =
      inConnection && inConnection->mManager ? inConnection->mManager : ZUNetManager::sInstance;
  if (manager)
    manager->CountBadPacket(inReason);
}

// The session dispatch and its handlers land with the session packets.
bool ZOZarnith::ReceivePacket(ZUBasePacketInputStream& inStream)
{
  (void)inStream;
  // False tells NetChannel::DeliverData that the message was not consumed, so its unread bytes are
  // not counted as malformed.
  return false;
}

// NetChannel::Deliver asks this first; once the engine object is garbage, its messages go to the
// connection's default listener instead.
bool ZOZarnith::IsAcceptingPackets()
{
  return !IsGarbage();
}

void ZOZarnith::ReceiveBroadcastPacket(ZUBasePacketInputStream& inStream)
{
  (void)inStream;
}

void ZOZarnith::HandleObjectUpdatePacket(ZUBasePacketInputStream& inStream)
{
  (void)inStream;
}

void ZOZarnith::HandleEntityNetChannelPacket(ZUBasePacketInputStream& inStream)
{
  (void)inStream;
}

void ZOZarnith::HandleDestroyedEntityChannelsPacket(ZUBasePacketInputStream& inStream)
{
  (void)inStream;
}

void ZOZarnith::HandleMigrateSessionPacket(ZUBasePacketInputStream& inStream)
{
  (void)inStream;
}

void ZOZarnith::HandleLevelRequirementsPacket(ZUBasePacketInputStream& inStream)
{
  (void)inStream;
}

void ZOZarnith::HandleNewHostPacket(ZUBasePacketInputStream& inStream)
{
  (void)inStream;
}

void ZOZarnith::HandlePleaseReconnectLaterPacket(ZUBasePacketInputStream& inStream)
{
  (void)inStream;
}

void ZOZarnith::SendDestroyedEntityChannels(ZUNetConnection* inConnection)
{
  (void)inConnection;
}

void ZOZarnith::SendLevelRequirements(ZUNetConnection* inConnection, ZUPacketOutputStream& ioStream)
{
  (void)inConnection;
  (void)ioStream;
}
