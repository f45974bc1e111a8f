// A message on the session channel from a peer into a skirmish game logic, as its channel hands
// it over: a host's or a client's, from a connection with or without an avatar. The game's types
// are bound from the build's compiled-script containers.
// Input: u8 flags (bit 0: the peer writes the other byte order; bit 1: this machine is the host,
// else a client; bit 2: the sending connection has an avatar), then the message (kind first, any
// kind, any length).
// Checked: the read stays inside the message; a declined message is left unread and counts
// nothing; at most one refusal is counted; only a host welcomes, only a connection with an
// avatar, only for kind 3, and then the connection is ready and its avatar has loaded; anything
// else leaves both as they were.
#include "tests/fuzz/FuzzTarget.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/PacketStream.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "tests/fuzz/FuzzNetObjects.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/rules/SkirmishGameLogic.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

struct GameLogicPacketSetup
{
  ZUNetManager* mManager;
  ZUNetConnection* mConnection;
  SkirmishAvatar* mAvatar;
  SkirmishGameLogic* mLogic;
};

GameLogicPacketSetup* sGameLogicPacketSetup = nullptr;

GameLogicPacketSetup& GetGameLogicPacketSetup()
{
  if (sGameLogicPacketSetup)
    return *sGameLogicPacketSetup;
  ZTStartGameObjectFuzzing();
  if (!gZarnith)
  {
    gZarnith = static_cast<ZOZarnith*>(ZFCreateObject(ZOZarnith::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    gZarnith->SetIsRoot(true);
  }
  gIsEditor = 0;
  sGameLogicPacketSetup = new GameLogicPacketSetup;
  GameLogicPacketSetup& s = *sGameLogicPacketSetup;
  s.mManager = new ZUNetManager;
  s.mConnection = s.mManager->AddConnection(ZFNetAddressFromString(u"127.0.0.1", 4330));
  s.mLogic = static_cast<SkirmishGameLogic*>(
      ZFCreateObject(SkirmishGameLogic::sClass, ZUID(u"PacketFuzzLogic", 1), nullptr, nullptr, nullptr, 0));
  s.mLogic->SetIsRoot(true);
  s.mAvatar = static_cast<SkirmishAvatar*>(
      ZFCreateObject(SkirmishAvatar::sClass, ZUID(u"PacketFuzzPilot", 1), nullptr, nullptr, nullptr, 0));
  s.mAvatar->SetIsRoot(true);
  s.mAvatar->mIsHumanControlled = 1;
  return s;
}

int FuzzGameLogicPacket(const uint8_t* inData, size_t inSize)
{
  if (inSize < 1)
    return 0;
  GameLogicPacketSetup& s = GetGameLogicPacketSetup();
  const int32 sameOrder = (inData[0] & 1) ? 0 : 1;
  const bool host = (inData[0] & 2) != 0;
  const bool withAvatar = (inData[0] & 4) != 0;
  const uint32 size = uint32(inSize - 1);

  ZTFuzzGameUniverse();
  gUniverse->mAvatars.Reset();
  if (withAvatar)
    gUniverse->mAvatars.Append(s.mAvatar);
  s.mAvatar->mConnection = s.mConnection;
  s.mAvatar->mHasLoadedSector = 0;
  s.mConnection->mIsReadyForReplication = 0;
  ZOObject* savedLogic = gZarnith->mGameLogic;
  gZarnith->mGameLogic = s.mLogic;
  gZarnith->SetNetPlayType(host ? ENPT_Host : ENPT_Client);
  const uint32 bad = s.mManager->mBadPacketCount;
  ZUBasePacketInputStream stream(inData + 1, size, s.mConnection, sameOrder);
  const bool handled = s.mLogic->HandleSessionPacket(stream);
  gZarnith->SetNetPlayType(ENPT_SinglePlayer);
  gZarnith->mGameLogic = savedLogic;
  gUniverse->mAvatars.Reset();

  ZT_FUZZ_CHECK(stream.GetHeadPos() <= size);
  const uint32 refusals = s.mManager->mBadPacketCount - bad;
  ZT_FUZZ_CHECK(refusals <= 1);
  const bool isSectorLoaded = size >= 1 && inData[1] == PKT_TYPE_SECTOR_WAS_LOADED;
  if (!handled)
  {
    ZT_FUZZ_CHECK(!isSectorLoaded);
    ZT_FUZZ_CHECK(stream.GetHeadPos() == 0 && refusals == 0);
  }
  const bool welcomed = s.mConnection->mIsReadyForReplication != 0;
  ZT_FUZZ_CHECK(welcomed == (s.mAvatar->mHasLoadedSector != 0));
  ZT_FUZZ_CHECK(welcomed == (isSectorLoaded && host && withAvatar));
  if (isSectorLoaded && !welcomed)
    ZT_FUZZ_CHECK(refusals == 1);
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(game_logic_packet, FuzzGameLogicPacket)

// Seeds: the loaded-sector report in each role, with and without avatar, then other kinds and
// lengths.
void ZTGameLogicPacketSeeds(const std::filesystem::path& inFolder)
{
  std::filesystem::create_directories(inFolder);
  const struct
  {
    const char* name;
    Bytes bytes;
  } seeds[] = {{"welcome", {6, PKT_TYPE_SECTOR_WAS_LOADED}},
               {"welcome_with_tail", {6, PKT_TYPE_SECTOR_WAS_LOADED, 1, 2, 3}},
               {"no_avatar", {2, PKT_TYPE_SECTOR_WAS_LOADED}},
               {"on_a_client", {4, PKT_TYPE_SECTOR_WAS_LOADED}},
               {"other_order", {7, PKT_TYPE_SECTOR_WAS_LOADED}},
               {"empty", {6}},
               {"other_kind", {6, 2, 1, 2}},
               {"high_kind", {6, 255, 0, 0, 0, 0}}};
  for (const auto& seed : seeds)
    std::ofstream(inFolder / seed.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size()));
}
