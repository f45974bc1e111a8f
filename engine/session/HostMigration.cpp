// Host migration and connection monitoring: what a client does when it loses its host, the
// new host's take-over, and a client's switch to the new host on its NEW_HOST.
//
//   9  NEW_HOST  (channel 0, after the kind byte; multi-byte values in the sender's order)
//                u32 channel index of the next host's avatar (0xFFFFFFFF: none), u32 range
//                count, then per range u16 first index, u16 extra (first .. first + extra),
//                ranges ascending by first
//
// A client takes NEW_HOST only from the connection of the avatar marked as the next host, when
// that connection's address is the one the host replicated for that avatar. The
// same packet on connection 0 (the host that was lost) or on a connection the net manager does
// not hold ends the session; from any other peer it is refused and counted. The packet is read
// whole, ranges ascending, apart and inside the channel ID space, before anything changes.
#include "engine/core/Zarnith.h"
#include "engine/session/EngineNetworking.h"
#include "engine/session/HostMigration.h"
#include "engine/world/LocalBrainProxy.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/PacketStream.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/GameConfiguration.h"
#include "engine/world/Entities.h"
#include "engine/world/GameLogic.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/ObjectIterators.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <vector>

namespace
{
const uint32 kNoNextHost = 0xFFFFFFFFu;
const float kHostMigrationWait = 15.0f;
const int32 kNewHostPacketCapacity = 8192;
// Bytes of one range in NEW_HOST.
const uint32 kRangeBytes = 4;
// Indices per log line, so a long list stays within one formatted line.
const int32 kIndicesPerLogLine = 200;

struct ZCChannelRange
{
  uint16 mFirst;
  uint16 mExtra;
};

ZUNetConnection* FirstConnection(ZUNetManager* inManager)
{
  return inManager && !inManager->mConnections.IsEmpty() ? inManager->mConnections[0] : nullptr;
}

// "Valid NetChannel List: " and each index as "%d,", split over lines when long.
void LogValidList(const std::vector<int32>& inIndices)
{
  ZUString line(u"Valid NetChannel List: ");
  int32 onLine = 0;
  for (int32 index : inIndices)
  {
    line += ZUString::Format(u"%d,", index);
    if (++onLine == kIndicesPerLogLine)
    {
      ZFPrintf(gTextWriter, u"%ls", line.GetCString());
      line = ZUString();
      onLine = 0;
    }
  }
  if (onLine > 0 || inIndices.empty())
    ZFPrintf(gTextWriter, u"%ls", line.GetCString());
}

// Sorted indices as runs of consecutive values.
std::vector<ZCChannelRange> MakeRanges(const std::vector<int32>& inSorted)
{
  std::vector<ZCChannelRange> ranges;
  for (int32 index : inSorted)
  {
    if (!ranges.empty() && int32(ranges.back().mFirst) + ranges.back().mExtra + 1 == index)
      ++ranges.back().mExtra;
    else if (ranges.empty() || int32(ranges.back().mFirst) + ranges.back().mExtra != index)
      ranges.push_back({uint16(index), 0});
  }
  return ranges;
}

// The text UpdateHello reads from an avatar's 8-byte address value: for a local-network game
// the dotted IPv4 address (family, port, then the address in network order), otherwise the
// value as a signed decimal user id.
ZUString AddressTextFromAvatar(const ZUArray<uint8>& inBytes, bool inIsSystemLink)
{
  if (inBytes.GetLength() < 8)
    return ZUString();
  uint8 bytes[8];
  for (int32 i = 0; i < 8; ++i)
    bytes[i] = inBytes[i];
  if (inIsSystemLink)
    return ZUString::Format(u"%d.%d.%d.%d", bytes[4], bytes[5], bytes[6], bytes[7]);
  int64 userID = 0;
  std::memcpy(&userID, bytes, sizeof(userID));
  return ZUString::Format(u"%lld", static_cast<long long>(userID));
}

// Every network object in memory (not garbage) with a channel, in object-table order.
std::vector<ZONetworkObject*> ObjectsWithChannels()
{
  std::vector<ZONetworkObject*> objects;
  for (ZUObjectIterator<ZONetworkObject> it(ZONetworkObject::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
  {
    ZONetworkObject* object = it.GetCurrent();
    if (object->mNetChannelIndex != -1)
      objects.push_back(object);
  }
  return objects;
}

ZOGameLogic* CurrentGameLogic(ZOZarnith* inEngine)
{
  return DynamicCast<ZOGameLogic>(inEngine->mGameLogic);
}

// One reliable member update of inAvatar on every connection ready for it.
void ReplicateAvatarMember(ZOAvatar* inAvatar, const ZChar* inMember)
{
  inAvatar->ReplicateMemberVar(ZUID(inMember, 1), true);
}
}  // namespace

void ZOZarnith::HandleConnectionToServerLost()
{
  if (gIniCache.GetInt(u"Config", u"Net", u"UseHostMigration", 0) == 0)
  {
    ZFPrintf(gTextWriter, u"HandleConnectionToServerLost() because host migration is disabled");
    EndNetSession();
    return;
  }
  ZOAvatar* nextHost = nullptr;
  if (gUniverse)
  {
    for (ZOAvatar* avatar : gUniverse->mAvatars)
    {
      if (avatar && avatar->mIsNextHost)
      {
        nextHost = avatar;
        break;
      }
    }
  }
  if (!nextHost)
  {
    ZFPrintf(gTextWriter, u"HandleConnectionToServerLost() because we couldn't find the next host avatar");
    EndNetSession();
    return;
  }
  ZUNetManager* manager = ZUNetManager::sInstance;
  if (!nextHost->HasLocalBrain())
  {
    // Another machine takes over; its NEW_HOST must come before the wait runs out. It can reach
    // only the machines it has a connection with, made when one of the two pilots published
    // its listen port (not every sector's brain does).
    if (!nextHost->mConnection)
      ZFPrintf(gTextWriter,
               u"The next host '%ls' has no connection to this machine (%ls): this player cannot follow the "
               u"host migration",
               nextHost->mPlayerName.GetCString(),
               nextHost->mListenPort == 0 ? u"its pilot published no listen port" : u"none was made");
    if (manager)
      manager->SetTimeoutsSuspended(1);
    mGiveUpHostMigrationTime = gTotalTime + kHostMigrationWait;
    return;
  }

  // a. This machine is the new host.
  ZFPrintf(gTextWriter, u"WE ARE THE NEW HOST!  At that point we have %d connections",
           manager ? manager->mConnections.GetLength() : 0);
  mNetPlayType = ENPT_Host;

  // b.
  if (mNextGame)
  {
    mNextGame->mKeyData.Clear();
    if (mNextGame->mIsSystemLink)
    {
      mNextGame->mHostType = 3;
      if (manager)
        manager->mWantsBroadcast = 1;
      if (gProfileManager)
        gProfileManager->OnBecameHost();
      AdvertiseGame();
    }
    else
    {
      mNextGame->mHostType = 1;
      if (gProfileManager)
        gProfileManager->OnBecameHost();
    }
  }

  // c.
  if (manager)
    manager->mAcceptingHellos = 1;

  // d. Every channel in use stays valid and is bound on every connection.
  std::vector<int32> valid;
  int32 highest = 0;
  for (ZONetworkObject* object : ObjectsWithChannels())
  {
    valid.push_back(object->mNetChannelIndex);
    highest = std::max(highest, object->mNetChannelIndex);
    if (manager)
      for (ZUNetConnection* connection : manager->mConnections)
        object->GetChannelForConnection(connection);
  }

  // e. With no channel in use the counter starts at 1: channel 0 is the session's.
  std::sort(valid.begin(), valid.end());
  const int32 nextChannel = valid.empty() ? 1 : highest + 1;
  if (manager)
    manager->mNextAvailableChannelID = uint16(nextChannel);
  ZFPrintf(gTextWriter, u"NextAvailableNetChannelID: %d", nextChannel);
  LogValidList(valid);

  // f. The next host after this one must be reachable: it needs a connection of its own, and
  // not the lost host's.
  ZUNetConnection* lostHost = FirstConnection(manager);
  ZOAvatar* newNextHost = nullptr;
  for (ZOAvatar* avatar : gUniverse->mAvatars)
  {
    if (avatar && !avatar->HasLocalBrain() && avatar->IsHumanControlled() && !avatar->mIsNextHost &&
        avatar->mConnection && avatar->mConnection != lostHost)
    {
      newNextHost = avatar;
      break;
    }
  }
  if (newNextHost)
  {
    newNextHost->mIsNextHost = 1;
    ZFPrintf(gTextWriter, u"NEW NEXT HOST WILL BE %ls", newNextHost->mPlayerName.GetCString());
  }
  else
  {
    ZFPrintf(gTextWriter, u"NO NEW NEXT HOST CHOSEN.... I have %d connections currently.",
             manager ? manager->mConnections.GetLength() : 0);
  }
  nextHost->mIsNextHost = 0;

  ZUPacketOutputStream packet(kNewHostPacketCapacity);
  packet.WriteByte(PKT_TYPE_NEW_HOST);
  packet.Write32Bits(newNextHost ? uint32(newNextHost->mNetChannelIndex) : kNoNextHost);
  const uint32 countPos = packet.GetHeadPos();
  packet.Write32Bits(0);
  uint32 rangeCount = 0;
  for (const ZCChannelRange& range : MakeRanges(valid))
  {
    packet.Write16Bits(range.mFirst);
    packet.Write16Bits(range.mExtra);
    ++rangeCount;
  }
  const uint32 endPos = packet.GetHeadPos();
  packet.SetHeadPos(countPos);
  packet.Write32Bits(rangeCount);
  packet.SetHeadPos(endPos);
  if (manager)
    for (ZUNetConnection* connection : manager->mConnections)
      connection->Send(packet.GetData(), int32(packet.GetSize()), true);

  // g. Players of other machines that cannot go on with this host leave below. The lost
  // host's own avatar leaves with its connection (j), never twice.
  std::vector<ZOAvatar*> removals;
  for (ZOAvatar* avatar : gUniverse->mAvatars)
  {
    if (!avatar || avatar->HasLocalBrain() || !avatar->IsHumanControlled() ||
        (lostHost && avatar->mConnection == lostHost))
      continue;
    if (avatar->mConnection && avatar->mHasLoadedSector)
    {
      avatar->mConnection->mIsReadyForReplication = 1;
      continue;
    }
    // Say why, before the removal below: a player of a sector whose pilots publish no listen
    // port never had a connection to this machine.
    const ZChar* why = avatar->mConnection   ? u"it has not loaded the sector"
                       : avatar->mListenPort ? u"this machine has no connection to it"
                                             : u"its pilot published no listen port, so this machine never "
                                               u"connected to it (this sector's brain does not listen)";
    ZFPrintf(gTextWriter, u"Player '%ls' cannot follow the host migration: %ls", avatar->mPlayerName.GetCString(),
             why);
    removals.push_back(avatar);
  }

  // h. The host's side of every remaining player is made anew.
  ZOGameLogic* gameLogic = CurrentGameLogic(this);
  for (int32 i = gUniverse->mAvatars.GetLength() - 1; i >= 0; --i)
  {
    ZOAvatar* avatar = gUniverse->mAvatars[i];
    if (!avatar || (lostHost && avatar->mConnection == lostHost) || !gameLogic)
      continue;
    if (ZOObject* logic = gameLogic->CreateAvatarLogic(avatar))
    {
      ZONetworkObject* logicObject = logic->AsNetworkObject();
      ZFPrintf(gTextWriter, u"Sending Avatar Logic [%d] for '%ls' [%d]",
               logicObject ? logicObject->mNetChannelIndex : -1, avatar->mPlayerName.GetCString(),
               avatar->mNetChannelIndex);
      ReplicateAvatarMember(avatar, u"mAvatarLogic");
    }
    if (avatar->IsAIControlled())
    {
      if (avatar->mDoesConsumePlayerSlot)
      {
        ZOLocalBrain* brain = gameLogic->CreateBrain(avatar, 1);
        if (brain && brain->mAvatar && brain->mAvatar->mMainEntity)
          brain->OnMainEntityChanged();
      }
      else
        removals.push_back(avatar);
    }
    else if (!avatar->HasLocalBrain())
    {
      if (ZOLocalBrainProxy* proxy = gameLogic->CreateBrainProxy(avatar))
      {
        ZFPrintf(gTextWriter, u"Sending New Brain [%d] for '%ls' [%d]", proxy->mNetChannelIndex,
                 avatar->mPlayerName.GetCString(), avatar->mNetChannelIndex);
        ReplicateAvatarMember(avatar, u"mBrain");
      }
    }
  }

  // i.
  nextHost->mIPAddress.Clear();

  // j. As host now, the lost host's connection goes with its avatar.
  if (lostHost)
    SeverConnection(lostHost);

  // k.
  if (gameLogic)
    gameLogic->OnHostMigrated();

  // l. An avatar that has already left is not removed twice.
  for (ZOAvatar* avatar : removals)
  {
    if (!gUniverse->mAvatars.Contains(avatar))
      continue;
    ZFPrintf(gTextWriter, u"Removing avatar '%ls' for the benefit of the host migration system!",
             avatar->mPlayerName.GetCString());
    avatar->mRemoveMeFromAvatarList = 1;
    ReplicateAvatarMember(avatar, u"mRemoveMeFromAvatarList");
    avatar->RemoveFromGame();
  }

  // m.
  if (ZOLocalBrain* brain = gUniverse->GetOnlyLocalBrain())
    brain->ShowMessage(gIniCache.GetLocalizedString(u"YouAreNowHost"));
}

void ZOZarnith::CheckHostMigrationGiveUp()
{
  if (mGiveUpHostMigrationTime == 0.0f || mGiveUpHostMigrationTime > gTotalTime)
    return;
  if (ZUNetManager::sInstance)
    ZUNetManager::sInstance->SetTimeoutsSuspended(0);
  mGiveUpHostMigrationTime = 0.0f;
  ZFPrintf(gTextWriter, u"HandleConnectionToServerLost() because we are giving up on host migration");
  EndNetSession();
}

void ZOZarnith::HandleNewHostPacket(ZUBasePacketInputStream& inStream)
{
  ZUNetConnection* connection = inStream.GetConnection();
  ZUNetManager* manager = ZUNetManager::sInstance;
  const bool isKnown = connection && manager && manager->mConnections.Contains(connection);
  const bool isLostHost = isKnown && connection == manager->mConnections[0];
  // Only a client swaps its host, and only to the avatar chosen as the next host, over the
  // connection to that avatar's own address: binding a connection to it is not enough.
  bool isNextHost = false;
  if (gUniverse && connection)
    for (ZOAvatar* avatar : gUniverse->mAvatars)
      isNextHost = isNextHost || (avatar && avatar->mIsNextHost && avatar->mConnection == connection &&
                                  ZFIsAvatarAddress(avatar, connection->mAddress));
  if (!IsClient() || (isKnown && !isLostHost && !isNextHost))
  {
    ZFRefuseMessage(connection, u"a new host's packet from a peer that is not the next host");
    inStream.SetHeadPos(inStream.GetSize());
    return;
  }

  // The whole packet is read before anything changes.
  uint32 nextHostIndex = 0;
  uint32 rangeCount = 0;
  std::vector<ZCChannelRange> ranges;
  bool isWellFormed = inStream.GetBytesLeft() >= 8;
  if (isWellFormed)
  {
    inStream.Serialize32Bits(nextHostIndex);
    inStream.Serialize32Bits(rangeCount);
    isWellFormed = uint64(rangeCount) * kRangeBytes <= inStream.GetBytesLeft();
  }
  int32 nextAllowed = 0;
  for (uint32 i = 0; isWellFormed && i < rangeCount; ++i)
  {
    ZCChannelRange range;
    inStream.Serialize16Bits(range.mFirst);
    inStream.Serialize16Bits(range.mExtra);
    const int32 last = int32(range.mFirst) + range.mExtra;
    isWellFormed = int32(range.mFirst) >= nextAllowed && last <= 0xFFFF;
    nextAllowed = last + 1;
    ranges.push_back(range);
  }
  if (!isKnown || isLostHost)
  {
    inStream.SetHeadPos(inStream.GetSize());
  }
  else if (!isWellFormed || inStream.IsCorrupt())
  {
    ZFRefuseMessage(connection, u"a malformed new-host packet");
    inStream.SetHeadPos(inStream.GetSize());
    return;
  }

  // 1.
  if (manager)
  {
    if (!manager->mReplicationFromOtherConnection)
      manager->mDanglingReferences.Clear();
    manager->mReplicationFromOtherConnection = 0;
  }

  // 2.
  ZOAvatar* sender = nullptr;
  if (gUniverse && connection)
  {
    for (ZOAvatar* avatar : gUniverse->mAvatars)
    {
      if (avatar && avatar->mConnection == connection)
      {
        sender = avatar;
        break;
      }
    }
  }
  if (sender)
  {
    const ZUString address = AddressTextFromAvatar(sender->mIPAddress, mNextGame && mNextGame->mIsSystemLink);
    if (address.GetStringLength() > 0)
      mServerIP = address;
    sender->mIPAddress.Clear();
  }

  // 4.
  if (!isKnown || isLostHost)
  {
    const int32 swapIndex = isLostHost ? 0 : -1;
    ZFPrintf(gTextWriter,
             u"HandleConnectionToServerLost() because we didn't need to swap connections? what... "
             u"swapIndex = %d",
             swapIndex);
    EndNetSession();
    return;
  }

  // 5. The new host's connection becomes connection 0; the old one is now a peer's and goes.
  const int32 swapIndex = manager->mConnections.Find(connection);
  ZUNetConnection* oldFirst = manager->mConnections[0];
  manager->mConnections[0] = connection;
  manager->mConnections[swapIndex] = oldFirst;
  SeverConnection(oldFirst);
  manager->SetTimeoutsSuspended(0);
  mGiveUpHostMigrationTime = 0.0f;

  // 6.
  const std::vector<ZONetworkObject*> objects = ObjectsWithChannels();
  for (ZONetworkObject* object : objects)
    object->GetChannelForConnection(connection);

  // 7.
  if (nextHostIndex != kNoNextHost && gUniverse)
  {
    for (ZOAvatar* avatar : gUniverse->mAvatars)
    {
      if (!avatar)
        continue;
      avatar->mIsNextHost = uint32(avatar->mNetChannelIndex) == nextHostIndex ? 1 : 0;
      if (avatar->mIsNextHost)
        ZFPrintf(gTextWriter, u"NextNewHostAvatar: %ls, ", avatar->mPlayerName.GetCString());
    }
  }

  // 8.
  std::vector<int32> valid;
  for (const ZCChannelRange& range : ranges)
    for (int32 index = range.mFirst; index <= int32(range.mFirst) + range.mExtra; ++index)
      valid.push_back(index);
  LogValidList(valid);

  // 9. Told after the scan: an object's reaction may change the object table.
  std::vector<ZONetworkObject*> gone;
  for (ZONetworkObject* object : objects)
    if (!std::binary_search(valid.begin(), valid.end(), object->mNetChannelIndex))
      gone.push_back(object);
  for (ZONetworkObject* object : gone)
    object->HandleNoLongerExistsOnHost();
}

void ZUConnectionMonitor::OnConnectionUnresponsive(ZUNetConnection* inConnection)
{
  if (!inConnection)
    return;
  ZFPrintf(gTextWriter, u"Unresponsive, so DISCONNECTING CONNECTION: IP = %ls",
           inConnection->mAddress.ToString().GetCString());
  if (gZarnith)
    gZarnith->SeverConnection(inConnection);
}

void ZUConnectionMonitor::OnConnectionSeverRequested(ZUNetConnection* inConnection)
{
  if (!inConnection)
    return;
  ZFPrintf(gTextWriter, u"I hate you, so DISCONNECTING CONNECTION: IP = %ls",
           inConnection->mAddress.ToString().GetCString());
  if (gZarnith)
    gZarnith->SeverConnection(inConnection);
}
