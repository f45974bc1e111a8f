// The engine object's side of the session: the dispatch of channel-0 messages on their kind
// byte, the handlers of the session packets it reads itself, and the host's kind-16 and kind-34
// writers. Every multi-byte value is in the sender's byte order (read swapped for a peer of the
// other order); a string is i32 n, then n bytes (each the low byte of a UTF-16 unit) or, when n
// is negative, -n UTF-16 units, no terminator.
//
//   1  UPDATE_OBJECT_BY_NAME   string full path, member record (i32 count, then per member its
//                              u32 class-wide index and its body); editor sessions only
//   7  VOIP_HELLO              u32 n, then n u32 channel indices of avatars whose voice comes
//                              over the sending connection; taken only for human players of
//                              no local brain and no other connection whose address, as the
//                              host replicated it, is the sender's (ZFIsAvatarAddress). One
//                              that binds no player is dropped with its connection.
//   8  JOIN_COOKIE             read by hosting and joining (HostingJoining.cpp)
//   9  NEW_HOST                read by host migration (HostMigration.cpp)
//  32  PLEASE_DC_AND_RECONNECT_LATER   read by the session's end (SessionEnd.cpp)
//  12  MIGRATE_SESSION         u32 n, then n bytes for the platform
//  16  LEVEL_REQUIREMENTS      u32 n, then n times (string container name, u32 CRC); a run of
//                              the host's list, in order; each packet under 1000 bytes
//  18  ENTITY_NETCHANNEL       u32 entity index, u32 channel index
//  26  PROFILE_MANAGER         whatever the platform's hook reads (nothing here)
//  33  PLEASE_DC_ME, 35 GAME_FULL   the kind byte alone (anything after it is skipped)
//  34  DESTROYED_ENTITY_NET_CHANNELS   u32 channel indices, at most 294, then u32 0xFFFFFFFF
//
// Whatever arrives is outside data: counts and lengths are checked against the bytes left
// before anything is allocated, and a packet is applied only once it has been read whole. The
// host's session kinds are taken only from the host's side; a packet that fails a check is
// dropped whole (read to its end, reported handled) and counted as a bad packet.
#include "engine/world/RunNews.h"
#include "engine/session/EngineNetworking.h"

#include "engine/core/Zarnith.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/PacketStream.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/session/HostingJoining.h"
#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "engine/world/GameLogic.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/StreamFormat.h"

ZREFL_DEFINE_RECORD(ZCLevelContainerRequirement, ZCLEVELCONTAINERREQUIREMENT_MEMBERS)

ZOObject* ZFGetRequiredContainerObject(int32 inIndex, int32 inRow)
{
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
    ZFPrintf(gTextWriter, u"Container '%ls' doesn't have a file attached to it or something",
             container ? container->GetName().GetCString() : requirement.mContainerIDString.GetCString());
    return nullptr;
  }
  const ZUArray<ZUStreamObjectTableRow>& rows = stream->mStreamInfo->mObjectTable;
  if (inRow <= 0 || inRow > rows.GetLength())
  {
    ZFPrintf(gTextWriter, u"Container '%ls' has no row %d", container->GetName().GetCString(), inRow);
    return nullptr;
  }
  // A row inside another object of the file can only be loaded with it.
  const ZUStreamObjectTableRow& row = rows[inRow - 1];
  ZOObject* object = row.mObject;
  if (!object && row.mLocalContainerRowNum == 0)
    object = stream->GetObjectOfRow(static_cast<uint16>(inRow));
  if (!object)
    ZFPrintf(gTextWriter, u"Row %d of container '%ls' could not be loaded", inRow,
             container->GetName().GetCString());
  return object;
}

namespace
{
const uint32 kEndOfChannelList = 0xFFFFFFFFu;
const int32 kMaxDestroyedChannelsPerPacket = 294;
const int32 kDestroyedChannelsCapacity = 1200;
// A kind-16 packet stays below this many bytes.
const uint32 kLevelRequirementsPacketLimit = 1000;
// The fewest bytes of one requirement entry: an empty name's length and the CRC.
const uint32 kMinRequirementEntryBytes = 8;

ZUString AddressText(ZUNetConnection* inConnection)
{
  return inConnection ? inConnection->mAddress.ToString() : ZUString();
}

// Reads a u32 only when four bytes are left, so a short packet never marks the stream.
bool ReadU32(ZUBasePacketInputStream& ioStream, uint32& outValue)
{
  outValue = 0;
  if (ioStream.GetBytesLeft() < 4)
    return false;
  ioStream.Serialize32Bits(outValue);
  return !ioStream.IsCorrupt();
}

// A packet refused whole: counted, and read to its end so that the channel takes it as
// consumed and does not count it again.
void DropPacket(ZUBasePacketInputStream& ioStream, const ZChar* inReason)
{
  ZFRefuseMessage(ioStream.GetConnection(), inReason);
  ioStream.SetHeadPos(ioStream.GetSize());
}

// A voice hello that binds no player: its connection goes with it (the net manager removes a
// connection so marked once the datagram is read). A client's host sends none (its player is
// bound to connection 0 without one), so from it this is a malformed host packet like any other
// and the session stays.
void DropVoiceHello(ZUBasePacketInputStream& ioStream, const ZChar* inReason)
{
  DropPacket(ioStream, inReason);
  ZUNetConnection* connection = ioStream.GetConnection();
  if (connection && !(ZFIsClient() && connection->IsFirstConnection()))
    connection->mShouldRemoveNow = 1;
}

void SkipRest(ZUBasePacketInputStream& ioStream)
{
  ioStream.SetHeadPos(ioStream.GetSize());
}

// The object at a dotted path among the objects in memory. Unlike the general lookup, a name
// the name table does not know ends the search instead of being added: a peer's paths never
// grow the table.
ZOObject* FindObjectByPeerPath(const ZUString& inPath)
{
  const ZChar* segment = inPath.GetCString();
  ZOObject* container = nullptr;
  for (;;)
  {
    const ZChar* dot = segment;
    while (*dot && *dot != u'.')
      ++dot;
    const ZUString name(segment, static_cast<int>(dot - segment));
    const ZUID id(name.GetCString(), 0);
    if (id.mNameIndex < 0)
      return nullptr;
    ZOObject* object = GetObject(id, container);
    if (!object || !*dot)
      return object;
    container = object;
    segment = dot + 1;
  }
}

void EmptyStream(ZUPacketOutputStream& ioStream)
{
  ioStream.SetHeadPos(0);
  ioStream.mSize = 0;
}
}  // namespace

// The handlers of this file read a copy of the packet: one that fails half-way marks only the
// copy, and the packet is dropped as a whole.
bool ZOZarnith::ReceivePacket(ZUBasePacketInputStream& inStream)
{
  ZUNetConnection* connection = inStream.GetConnection();

  // The game's rules see the packet first; one that declines leaves it untouched.
  if (mGameLogic && mGameLogic->IsOfClass(ZOGameLogic::sClass))
  {
    ZUBasePacketInputStream offered(inStream);
    if (static_cast<ZOGameLogic*>(mGameLogic)->HandleSessionPacket(offered))
    {
      inStream = offered;
      return true;
    }
  }

  if (inStream.GetBytesLeft() < 1)
    return false;
  uint8 kind = 0;
  inStream.SerializeByte(kind);

  if (ZFIsHostOnlyKind(kind) && !ZFIsFromHostSide(connection))
  {
    DropPacket(inStream, u"a host's session packet from a peer that is not the host");
    return true;
  }

  ZUBasePacketInputStream work(inStream);
  auto finish = [&](const ZChar* inWhat) -> bool
  {
    if (work.IsCorrupt())
      DropPacket(inStream, inWhat);
    else
      inStream.SetHeadPos(work.GetHeadPos());
    return true;
  };

  switch (kind)
  {
    case PKT_TYPE_HELLO:
    {
      ZFPeerLog(connection, u" PKT_TYPE_HELLO");
      ZUNetManager* manager =
          connection && connection->mManager ? connection->mManager : ZUNetManager::sInstance;
      if (IsHost() && manager && manager->mAcceptingHellos.load())
      {
        HandleHelloPacket(inStream);
        return true;
      }
      ZFPeerLog(connection, u"Ignoring and dumping connection (don't worry, it'll form again if necessary)");
      if (connection)
        connection->mShouldRemoveNow = 1;
      return false;
    }
    case PKT_TYPE_JOIN_COOKIE:
      ZFHandleJoinCookiePacket(this, work);
      return finish(u"a malformed join cookie");
    case PKT_TYPE_UPDATE_OBJECT_BY_NAME:
      HandleObjectUpdatePacket(work);
      return finish(u"a malformed object update");
    case PKT_TYPE_LOAD_SECTOR:
      ZFPeerLog(connection, u"PKT_TYPE_LOAD_SECTOR");
      HandleLoadSectorPacket(inStream);
      return true;
    case PKT_TYPE_OBJECT_CREATE:
      return ZONetworkObject::ReceiveCreate(inStream);
    case PKT_TYPE_VOIP_HELLO:
    {
      uint32 count = 0;
      if (!ReadU32(work, count) || uint64(count) * 4 > work.GetBytesLeft())
      {
        DropVoiceHello(inStream, u"a voice hello whose count runs past its end");
        return true;
      }
      ZFPeerLog(connection, u"PKT_TYPE_VOIP_HELLO for %d avatars. IP: %ls", int32(count),
                AddressText(connection).GetCString());
      // Checked whole before any avatar is bound: a peer speaks only for the players the host
      // says are at its address, never for this machine's, a bot or another connection's.
      ZUArray<ZOAvatar*> bound;
      for (uint32 i = 0; i < count; ++i)
      {
        uint32 channel = 0;
        ReadU32(work, channel);
        ZOAvatar* avatar = nullptr;
        if (gUniverse)
        {
          for (ZOAvatar* candidate : gUniverse->mAvatars)
          {
            if (candidate && uint32(candidate->mNetChannelIndex) == channel)
            {
              avatar = candidate;
              break;
            }
          }
        }
        if (!avatar)
          continue;
        const bool mayBind = connection && !avatar->HasLocalBrain() && avatar->IsHumanControlled() &&
                             (!avatar->mConnection || avatar->mConnection == connection) &&
                             ZFIsAvatarAddress(avatar, connection->mAddress);
        if (!mayBind)
        {
          DropVoiceHello(inStream, u"a voice hello naming an avatar the sender does not speak for");
          return true;
        }
        bound.Append(avatar);
      }
      if (work.IsCorrupt() || bound.IsEmpty())
      {
        DropVoiceHello(inStream, u"a voice hello that speaks for no player");
        return true;
      }
      for (ZOAvatar* avatar : bound)
      {
        avatar->mConnection = connection;
        avatar->mNeedsVoiceConnectionCreated = 0;
      }
      return finish(u"a malformed voice hello");
    }
    case PKT_TYPE_NEW_HOST:
      ZFPeerLog(connection, u"PKT_TYPE_NEW_HOST ( %ls )", AddressText(connection).GetCString());
      HandleNewHostPacket(work);
      return finish(u"a malformed new-host packet");
    case PKT_TYPE_MIGRATE_SESSION:
      ZFPeerLog(connection, u"PKT_TYPE_MIGRATE_SESSION ( %ls )", AddressText(connection).GetCString());
      HandleMigrateSessionPacket(work);
      return finish(u"a malformed migrate-session packet");
    case PKT_TYPE_LEVEL_REQUIREMENTS:
      ZFPeerLog(connection, u"PKT_TYPE_LEVEL_REQUIREMENTS");
      HandleLevelRequirementsPacket(work);
      return finish(u"malformed level requirements");
    case PKT_TYPE_END_LEVEL_REQUIREMENTS:
      ZFPeerLog(connection, u"PKT_TYPE_END_LEVEL_REQUIREMENTS");
      HandleEndLevelRequirementsPacket(inStream);
      return true;
    case PKT_TYPE_ENTITY_NETCHANNEL:
      ZFPeerLog(connection, u"PKT_TYPE_ENTITY_NETCHANNEL");
      HandleEntityNetChannelPacket(work);
      return finish(u"a malformed entity channel pair");
    case PKT_TYPE_PLATFORM_AUTH_19:
      // Only a host takes tickets, and only from a peer the platform names.
      if (!IsHost() || !connection || connection->mAddress.mType != ENA_UserID || !gProfileManager)
      {
        DropPacket(inStream, u"an authentication request this machine does not take");
        return true;
      }
      gProfileManager->HandleAuthRequestPacket(work);
      return finish(u"a malformed authentication request");
    case PKT_TYPE_PLATFORM_AUTH_20:
    {
      // A verdict counts only from the host this client joined (its first connection).
      ZUNetManager* manager = ZUNetManager::sInstance;
      if (mNetPlayType != ENPT_Client || !connection || !manager || manager->mConnections.IsEmpty() ||
          manager->mConnections[0] != connection || !gProfileManager)
      {
        DropPacket(inStream, u"an authentication result not from this machine's host");
        return true;
      }
      gProfileManager->HandleAuthResultPacket(work);
      return finish(u"a malformed authentication result");
    }
    case PKT_TYPE_PROFILE_MANAGER:
      if (gProfileManager)
        gProfileManager->HandlePlatformPacket(inStream);
      return true;
    case PKT_TYPE_PLEASE_DC_AND_RECONNECT_LATER:
      HandlePleaseReconnectLaterPacket(work);
      return finish(u"a malformed reconnect request");
    case PKT_TYPE_PLEASE_DC_ME:
      ZFPeerLog(connection, u"PKT_TYPE_PLEASE_DC_ME ( %ls )", AddressText(connection).GetCString());
      SkipRest(inStream);
      if (connection)
        connection->mShouldSeverMe = 1;
      return true;
    case PKT_TYPE_DESTROYED_ENTITY_NET_CHANNELS:
      ZFPeerLog(connection, u"PKT_TYPE_DESTROYED_ENTITY_NET_CHANNELS");
      HandleDestroyedEntityChannelsPacket(work);
      return finish(u"a destroyed-channel list without its end mark");
    case PKT_TYPE_GAME_FULL:
      ZFPeerLog(connection, u"PKT_TYPE_GAME_FULL");
      ZFPeerLog(connection, u"Game was full, being ignored!");
      SkipRest(inStream);
      if (connection)
        connection->mShouldSeverMe = 1;
      // Said once for the join it ends: any peer can send this, and only a joiner listens.
      if (IsClient() && !mWelcomeReceived && !mGameIsFullErrorUp)
        ZFTellRunNews(ZFJoinFailedLine(mServerIP, ZUString(u"the game is full")));
      mGameIsFullErrorUp = 1;
      SetErrorMessage(u"GameFull", u"GameFull");
      return true;
    default:
      // Anything unknown is not ours.
      inStream.SetHeadPos(inStream.GetHeadPos() - 1);
      return false;
  }
}

bool ZFIsAvatarAddress(const ZOAvatar* inAvatar, const NetAddress& inAddress)
{
  if (!inAvatar)
    return false;
  if (inAddress.mType == ENA_UserID)
    return !ZFIsOnlineIdEmpty(inAvatar->mOnlineID) &&
           ZFGetOnlineIdNumber(inAvatar->mOnlineID) == inAddress.GetUserID();
  if (inAddress.mType != ENA_IPv4 || inAvatar->mIPAddress.GetLength() < 8)
    return false;
  // The host's record: family (2), port and address in network order.
  const ZSockAddrIn& from = inAddress.mSockAddr;
  for (int32 i = 0; i < 4; ++i)
    if (inAvatar->mIPAddress[4 + i] != from.mAddress[i])
      return false;
  const uint8* port = reinterpret_cast<const uint8*>(&from.mPort);
  const int32 fromPort = (int32(port[0]) << 8) | port[1];
  const int32 recordedPort = (int32(inAvatar->mIPAddress[2]) << 8) | inAvatar->mIPAddress[3];
  return fromPort == (inAvatar->mListenPort != 0 ? inAvatar->mListenPort : recordedPort);
}

bool ZFDispatchEnginePacket(ZUBasePacketInputStream& inStream)
{
  return gZarnith ? gZarnith->ReceivePacket(inStream) : false;
}

bool ZOZarnith::IsAcceptingPackets()
{
  return !IsGarbage();
}

// Only an editor session edits objects by name, and only entities: the path is looked up among
// the objects in memory, never loaded on a peer's word.
void ZOZarnith::HandleObjectUpdatePacket(ZUBasePacketInputStream& inStream)
{
  if (!gIsEditor)
  {
    DropPacket(inStream, u"an object update outside the editor");
    return;
  }
  ZUString path;
  ZFSerializeString(&inStream, path);
  if (inStream.IsCorrupt())
    return;
  ZOObject* object = FindObjectByPeerPath(path);
  if (!object)
  {
    // Another editor may hold objects this one has not loaded.
    SkipRest(inStream);
    return;
  }
  ZEEntity* entity = object->AsEntity();
  if (!entity)
  {
    DropPacket(inStream, u"an object update for something that is not an entity");
    return;
  }
  {
    ZUPacketInputStream members(inStream, entity);
    if (!members.ReadMembers())
      return;
  }
  entity->OnTransformChanged(false);
}

void ZOZarnith::HandleEntityNetChannelPacket(ZUBasePacketInputStream& inStream)
{
  uint32 entityIndex = 0;
  uint32 channel = 0;
  if (!ReadU32(inStream, entityIndex) || !ReadU32(inStream, channel))
  {
    inStream.SetCorrupt(u"entity channel pair");
    return;
  }
  if (!gUniverse)
    return;
  // Pairs are checked against the sector when they are applied.
  ZCEntityNetChannelPair pair;
  pair.mEntityIndex = int32(entityIndex);
  pair.mNetChannelIndex = int32(channel);
  gUniverse->mEntityNetChannelPairsForNextLoadedSector.Append(pair);
}

void ZOZarnith::HandleDestroyedEntityChannelsPacket(ZUBasePacketInputStream& inStream)
{
  // The whole list and its end mark must be there before any entity goes.
  const uint32 start = inStream.GetHeadPos();
  uint32 count = 0;
  for (;;)
  {
    uint32 value = 0;
    if (!ReadU32(inStream, value))
    {
      inStream.SetCorrupt(u"destroyed-channel list");
      return;
    }
    if (value == kEndOfChannelList)
      break;
    ++count;
  }
  const uint32 end = inStream.GetHeadPos();
  inStream.SetHeadPos(start);
  ZUNetConnection* connection = inStream.GetConnection();
  for (uint32 i = 0; i < count; ++i)
  {
    uint32 channelIndex = 0;
    ReadU32(inStream, channelIndex);
    NetChannel* channel = connection && channelIndex <= uint32(ZUNetConnection::kMaxChannelID)
                              ? connection->GetChannel(int32(channelIndex))
                              : nullptr;
    ZONetworkObject* listener = channel ? dynamic_cast<ZONetworkObject*>(channel->mListener) : nullptr;
    ZEEntity* entity = listener ? listener->AsEntity() : nullptr;
    if (!entity || entity->IsGarbage())
      continue;
    entity->mReplicationDestroyStage = 4;
    entity->Destroy();
  }
  inStream.SetHeadPos(end);
}

void ZOZarnith::HandleMigrateSessionPacket(ZUBasePacketInputStream& inStream)
{
  uint32 length = 0;
  if (!ReadU32(inStream, length) || length > inStream.GetBytesLeft())
  {
    inStream.SetCorrupt(u"migrate-session data");
    return;
  }
  ZUArray<uint8> data;
  data.AppendItems(inStream.GetHeadData(), int32(length));
  inStream.Skip(length);
  if (gProfileManager && !(mNextGame && mNextGame->mIsSystemLink))
    gProfileManager->HandleMigrateSession(data);
}

void ZOZarnith::HandleLevelRequirementsPacket(ZUBasePacketInputStream& inStream)
{
  uint32 count = 0;
  if (!ReadU32(inStream, count) || uint64(count) * kMinRequirementEntryBytes > inStream.GetBytesLeft())
  {
    inStream.SetCorrupt(u"level requirement count");
    return;
  }
  ZUArray<ZCLevelContainerRequirement> entries;
  for (uint32 i = 0; i < count; ++i)
  {
    ZCLevelContainerRequirement entry;
    ZFSerializeString(&inStream, entry.mContainerIDString);
    uint32 crc = 0;
    if (inStream.IsCorrupt() || !ReadU32(inStream, crc))
    {
      inStream.SetCorrupt(u"level requirement");
      return;
    }
    entry.mCRC = crc;
    entry.mContainer = nullptr;
    entries.Append(entry);
  }
  for (const ZCLevelContainerRequirement& entry : entries)
    mLevelContainerRequirements.Append(entry);
}

void ZOZarnith::SendDestroyedEntityChannels(ZUNetConnection* inConnection)
{
  if (!inConnection || !gUniverse)
    return;
  const ZUArray<ZPInt>& channels = gUniverse->mDestroyedEntityChannels;
  for (int32 first = 0; first < channels.GetLength(); first += kMaxDestroyedChannelsPerPacket)
  {
    ZUPacketOutputStream packet(kDestroyedChannelsCapacity);
    packet.WriteByte(PKT_TYPE_DESTROYED_ENTITY_NET_CHANNELS);
    const int32 last = first + kMaxDestroyedChannelsPerPacket < channels.GetLength()
                           ? first + kMaxDestroyedChannelsPerPacket
                           : channels.GetLength();
    for (int32 i = first; i < last; ++i)
      packet.Write32Bits(uint32(channels[i]));
    packet.Write32Bits(kEndOfChannelList);
    inConnection->Send(packet.GetData(), int32(packet.GetSize()), true);
  }
}

void ZOZarnith::SendLevelRequirements(ZUNetConnection* inConnection, ZUPacketOutputStream& ioStream)
{
  if (!inConnection)
    return;
  uint32 count = 0;
  auto start = [&]()
  {
    EmptyStream(ioStream);
    ioStream.WriteByte(PKT_TYPE_LEVEL_REQUIREMENTS);
    ioStream.Write32Bits(0);
    count = 0;
  };
  auto send = [&]()
  {
    const uint32 end = ioStream.GetHeadPos();
    ioStream.SetHeadPos(1);
    ioStream.Write32Bits(count);
    ioStream.SetHeadPos(end);
    inConnection->Send(ioStream.GetData(), int32(ioStream.GetSize()), true);
  };
  start();
  for (ZCLevelContainerRequirement& requirement : mLevelContainerRequirements)
  {
    const uint32 estimate =
        ioStream.GetSize() + 2 * uint32(requirement.mContainerIDString.GetStringLength()) + 8;
    // An entry always goes into an empty packet, so a long name can never stall the list.
    if (count > 0 && estimate >= kLevelRequirementsPacketLimit)
    {
      send();
      start();
    }
    ZFSerializeString(&ioStream, requirement.mContainerIDString);
    ioStream.Write32Bits(requirement.mCRC);
    ++count;
  }
  if (count > 0)
    send();
}
