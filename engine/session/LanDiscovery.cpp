// LAN advertisement of a hosted system-link game and the searcher's list of games heard
// (mFoundGames).
//
// Discovery answer data (what follows the 13-byte discovery header, in the host's byte order):
// one ZOFoundGame written whole as a member record, with no template:
//   i32 member count, then per member
//     u32 the member's class-wide index
//     i32 body size counting itself, then the value in the stream format
// The host writes its base object's members too (the template reference); a searcher skips
// them.
//
// Answers come from anyone on the subnet, so they are read as outside data: only
// ZOFoundGame's own members are taken, each at most once, every body inside its size and the
// record ending exactly at the datagram's end; a text longer than kMaxFoundGameText units
// drops the answer. A dropped answer is counted as a bad packet. The address and ports stay
// text and numbers for the player to pick; nothing here connects to them.
#include <algorithm>
#include <atomic>

#include "engine/core/Zarnith.h"
#include "engine/session/LanDiscovery.h"
#include "engine/net/NetAddress.h"
#include "engine/net/NetFunctions.h"
#include "engine/net/NetManager.h"
#include "engine/net/PacketStream.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/GameLogic.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"

ZREFL_DEFINE_CLASS(ZOFoundGame, ZOFOUNDGAME_MEMBERS)

namespace
{
// Set by the load thread, taken by the main thread at the hand-over.
std::atomic<int32> sUpdateNetworkingRequested{0};

// Code-unit order of two texts; an absent text is the empty one.
int32 CompareUnits(const ZUString& inA, const ZUString& inB)
{
  const int32 lengthA = inA.GetStringLength();
  const int32 lengthB = inB.GetStringLength();
  const ZChar* a = inA.GetCString();
  const ZChar* b = inB.GetCString();
  const int32 common = lengthA < lengthB ? lengthA : lengthB;
  for (int32 i = 0; i < common; ++i)
  {
    if (a[i] != b[i])
      return a[i] < b[i] ? -1 : 1;
  }
  return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

void SortByHostName(ZUArray<ZOFoundGame*>& ioGames)
{
  ZOFoundGame** first = ioGames.GetBasePtr();
  if (first)
    std::stable_sort(first, first + ioGames.GetLength(), [](const ZOFoundGame* inA, const ZOFoundGame* inB) {
      return CompareFoundGamesByHostName(inA, inB) < 0;
    });
}

bool IsTextTooLong(const ZOFoundGame& inGame)
{
  for (const ZUString* text :
       {&inGame.mSectorName, &inGame.mHostName, &inGame.mIPAddress, &inGame.mPlayerDisplay})
  {
    if (text->GetStringLength() > ZOZarnith::kMaxFoundGameText)
      return true;
  }
  return false;
}

// The answer's member record into outGame; false when it is not sound.
bool ReadFoundGameRecord(ZUBasePacketInputStream& inStream, ZOFoundGame* outGame)
{
  ZOClass* foundGameClass = ZOFoundGame::sClass;
  if (!inStream.CheckRead(4, u"member count"))
    return false;
  int32 count = 0;
  inStream.SerializeInt(count);
  // Every member needs at least its index and its size.
  if (count < 0 || static_cast<uint64>(count) * 8 > inStream.GetBytesLeft())
    return inStream.FailRead(u"member count");
  const int32 ownFirst = foundGameClass->mMemberVarsStartIndex;
  const int32 ownCount = foundGameClass->mMemberVars.GetLength();
  ZUArray<int32> seen;
  for (int32 i = 0; i < count; ++i)
  {
    if (!inStream.CheckRead(8, u"member"))
      return false;
    uint32 index = 0;
    inStream.Serialize32Bits(index);
    const uint32 bodyStart = inStream.GetHeadPos();
    int32 size = 0;
    inStream.SerializeInt(size);
    if (size < 4 || static_cast<uint64>(bodyStart) + static_cast<uint32>(size) > inStream.GetSize())
      return inStream.FailRead(u"member size");
    const uint32 bodyEnd = bodyStart + static_cast<uint32>(size);
    const bool isOwn =
        index >= static_cast<uint32>(ownFirst) && index < static_cast<uint32>(ownFirst + ownCount);
    ZCMemberVar* member = isOwn ? foundGameClass->GetMemberVarByIndex(static_cast<int32>(index)) : nullptr;
    if (member)
    {
      if (seen.Contains(static_cast<int32>(index)))
        return inStream.FailRead(u"member stored twice");
      seen.Append(static_cast<int32>(index));
      inStream.SetHeadPos(bodyStart);
      member->Serialize(&inStream, outGame, nullptr);
      if (inStream.IsCorrupt())
        return false;
    }
    // The base object's members and members this build does not know are skipped whole.
    inStream.SetHeadPos(bodyEnd);
  }
  if (inStream.GetBytesLeft() != 0)
    return inStream.FailRead(u"bytes after the found game");
  return !inStream.IsCorrupt();
}
}  // namespace

void ZOZarnith::UpdateNetworking()
{
  ZUNetManager* manager = ZUNetManager::sInstance;
  if (!manager)
    return;
  if (IsHost() && manager->mWantsBroadcast)
    AdvertiseGame();
  else
    manager->StopBroadcasting();
}

void ZOZarnith::RequestUpdateNetworking()
{
  sUpdateNetworkingRequested.store(1, std::memory_order_release);
}

void ZOZarnith::RunRequestedUpdateNetworking()
{
  if (sUpdateNetworkingRequested.exchange(0, std::memory_order_acq_rel))
    UpdateNetworking();
}

void ZOZarnith::AdvertiseGame()
{
  ZUNetManager* manager = ZUNetManager::sInstance;
  ZOAvatar* avatar = gUniverse ? gUniverse->GetFirstLocalPlayerAvatar() : nullptr;
  if (!manager || !avatar || !manager->StartBroadcasting(true))
    return;
  ZOFoundGame* game = ZFCreateObjectOfClass<ZOFoundGame>(ZUID(), nullptr);
  if (!game)
    return;
  if (gUniverse->mSectors.GetLength() >= 2 && gUniverse->mSectors[1])
  {
    ZOSector* sector = gUniverse->mSectors[1];
    ZOContainer* outermost = sector->GetAbsoluteContainer();
    game->mSectorName = outermost ? outermost->GetName() : sector->GetName();
  }
  if (mGameLogic && mGameLogic->IsOfClass(ZOGameLogic::sClass))
    game->mMultiplayerMode = static_cast<ZOGameLogic*>(mGameLogic)->GetGameTypeIndex();
  game->mHostName = avatar->mPlayerName;
  game->mHostPort = manager->mBoundPort;
  game->mMultiplayerType = mNextGame ? mNextGame->mMultiplayerType : 0;
  ZFGetLocalInterface(&manager->mLocalAddress, &manager->mLocalNetmask);
  NetAddress local;
  local.Set(&manager->mLocalAddress, ENA_IPv4);
  game->mIPAddress = local.ToString();
  if (gProfileManager)
    gProfileManager->FillKeyData(game->mKeyData);

  ZUPacketOutputStream stream(8192);
  ZFSerializeRecord(ZOFoundGame::sClass, &stream, game, nullptr);
  manager->SetBroadcastData(stream.GetData(), static_cast<int32>(stream.GetSize()));
}

void ZOZarnith::ReceiveBroadcastPacket(ZUBasePacketInputStream& inStream)
{
  ReceiveFoundGame(inStream);
}

void ZOZarnith::ReceiveFoundGame(ZUBasePacketInputStream& inStream)
{
  ZUNetManager* manager = ZUNetManager::sInstance;
  ZOFoundGame* game = ZFCreateObjectOfClass<ZOFoundGame>(ZUID(), nullptr);
  if (!game)
    return;
  const bool isSound = ReadFoundGameRecord(inStream, game) && !IsTextTooLong(*game);
  inStream.SetHeadPos(inStream.GetSize());
  // A game not taken only leaves for the collector, like an expired one.
  if (!isSound)
  {
    if (manager)
      manager->CountBadPacket(u"LAN answer that is not a found game");
    return;
  }
  if (game->mMultiplayerType != (mNextGame ? mNextGame->mMultiplayerType : 0))
    return;

  const ZChar* address = game->mIPAddress.GetCString();
  for (int32 i = 0, n = game->mIPAddress.GetStringLength(); i < n; ++i)
  {
    if (address[i] == u':')
    {
      ZUString host;
      game->mIPAddress.GetSubString(host, 0, i);
      game->mIPAddress = host;
      break;
    }
  }

  for (int32 i = mFoundGames.GetLength() - 1; i >= 0; --i)
  {
    const ZOFoundGame* heard = mFoundGames[i];
    if (heard && CompareUnits(heard->mHostName, game->mHostName) == 0 &&
        CompareUnits(heard->mIPAddress, game->mIPAddress) == 0 && heard->mHostPort == game->mHostPort)
      mFoundGames.RemoveAt(i);
  }
  game->mLastBroadcastReceivedTime = gTotalTime;
  // A subnet full of answers cannot grow the list without end: the game heard longest ago goes.
  while (mFoundGames.GetLength() >= kMaxFoundGames)
  {
    int32 oldest = 0;
    for (int32 i = 1; i < mFoundGames.GetLength(); ++i)
    {
      const ZOFoundGame* candidate = mFoundGames[i];
      const ZOFoundGame* current = mFoundGames[oldest];
      if (!candidate ||
          (current && candidate->mLastBroadcastReceivedTime < current->mLastBroadcastReceivedTime))
        oldest = i;
    }
    mFoundGames.RemoveAt(oldest);
  }
  mFoundGames.Append(game);
  SortByHostName(mFoundGames);
}

void ZOZarnith::ExpireFoundGames()
{
  ZUNetManager* manager = ZUNetManager::sInstance;
  if (!manager || manager->mBroadcastState != EBS_Searching)
    return;
  const float lifetime = 3.1f * manager->mTimeBetweenBroadcasts;
  // A searcher whose multiplayer type changed (the front end lists co-op or versus games) would
  // otherwise list games of the old type until they expire.
  const int32 ownType = mNextGame ? mNextGame->mMultiplayerType : 0;
  for (int32 i = mFoundGames.GetLength() - 1; i >= 0; --i)
  {
    const ZOFoundGame* game = mFoundGames[i];
    if (game &&
        (game->mLastBroadcastReceivedTime + lifetime < gTotalTime || game->mMultiplayerType != ownType))
      mFoundGames.RemoveAt(i);
  }
  SortByHostName(mFoundGames);
}
