// A game-logic packet from a peer (every kind and length) into a skirmish logic, on a host or a
// client, from the connection of a pilot (who may have loaded the sector already) or from one
// without a pilot. The game's types are bound from the build's compiled-script containers; the
// logic has no teams and the level no entities, so a welcome sends the logic and the pilot.
// Input: u8 flags (bit 0: this machine hosts, else it is a client; bit 1: the packet comes from
// the pilot's connection, else from a connection without a pilot; bit 2: the pilot has loaded
// the sector already), then the packet.
// Checked: only a packet of type 3 is taken, and one of another type is handed back unread; a
// taken one is refused (counted once, nothing marked) on a client, from a connection without a
// pilot or when the pilot was welcomed already, and otherwise marks the pilot loaded and the
// connection ready, once.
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
#include "tests/fuzz/FuzzNetObjects.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/rules/SkirmishGameLogic.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

struct PacketSetup
{
  ZOZarnith* mEngine;
  ZUNetManager* mManager;
  ZUNetConnection* mPilotConnection;
  ZUNetConnection* mStranger;
  SkirmishAvatar* mPilot;
  SkirmishGameLogic* mLogic;
};

PacketSetup* sPacketSetup = nullptr;

PacketSetup& GetPacketSetup()
{
  if (sPacketSetup)
    return *sPacketSetup;
  ZTStartGameObjectFuzzing();
  ZT_FUZZ_CHECK(SkirmishGameLogic::sClass && SkirmishAvatar::sClass);
  sPacketSetup = new PacketSetup;
  PacketSetup& s = *sPacketSetup;
  s.mEngine = static_cast<ZOZarnith*>(ZFCreateObject(ZOZarnith::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  s.mEngine->SetIsRoot(true);
  s.mManager = new ZUNetManager;
  s.mPilotConnection = s.mManager->AddConnection(ZFNetAddressFromString(u"127.0.0.1", 4330));
  s.mStranger = s.mManager->AddConnection(ZFNetAddressFromString(u"127.0.0.2", 4330));
  s.mLogic = static_cast<SkirmishGameLogic*>(ZFCreateObject(SkirmishGameLogic::sClass,
                                                             ZUID(u"PacketFuzzLogic", 1), nullptr, nullptr, nullptr, 0));
  s.mLogic->SetIsRoot(true);
  s.mPilot = static_cast<SkirmishAvatar*>(
      ZFCreateObject(SkirmishAvatar::sClass, ZUID(u"PacketFuzzPilot", 1), nullptr, nullptr, nullptr, 0));
  s.mPilot->SetIsRoot(true);
  s.mPilot->mIsHumanControlled = 1;
  s.mPilot->mFaction = 1;
  s.mPilot->mConnection = s.mPilotConnection;
  return s;
}

int FuzzGameLogicPacket(const uint8_t* inData, size_t inSize)
{
  if (inSize < 1)
    return 0;
  PacketSetup& s = GetPacketSetup();
  const bool host = (inData[0] & 1) != 0;
  const bool fromPilot = (inData[0] & 2) != 0;
  const bool loaded = (inData[0] & 4) != 0;
  ZUNetConnection* connection = fromPilot ? s.mPilotConnection : s.mStranger;
  s.mPilot->mHasLoadedSector = loaded ? 1 : 0;
  s.mPilotConnection->mIsReadyForReplication = loaded ? 1 : 0;
  s.mStranger->mIsReadyForReplication = 0;

  ZOUniverse* universe = ZTFuzzGameUniverse();
  universe->mAvatars.Append(s.mPilot);
  ZOZarnith* savedEngine = gZarnith;
  gZarnith = s.mEngine;
  s.mEngine->SetNetPlayType(host ? ENPT_Host : ENPT_Client);
  const uint32 bad = s.mManager->mBadPacketCount;
  ZUBasePacketInputStream stream(inData + 1, uint32(inSize - 1), connection, 1);
  const bool taken = s.mLogic->HandleSessionPacket(stream);
  s.mEngine->SetNetPlayType(ENPT_SinglePlayer);
  gZarnith = savedEngine;
  universe->mAvatars.Remove(s.mPilot);

  const bool typeThree = inSize >= 2 && inData[1] == PKT_TYPE_SECTOR_WAS_LOADED;
  const uint32 refusals = s.mManager->mBadPacketCount - bad;
  ZT_FUZZ_CHECK(taken == typeThree);
  ZT_FUZZ_CHECK(stream.GetHeadPos() <= stream.GetSize());
  if (!taken)
  {
    ZT_FUZZ_CHECK(stream.GetHeadPos() == 0 && refusals == 0);
    return 0;
  }
  const bool refused = !host || !fromPilot || loaded;
  ZT_FUZZ_CHECK(refusals == (refused ? 1u : 0u));
  ZT_FUZZ_CHECK(s.mStranger->mIsReadyForReplication == 0);
  ZT_FUZZ_CHECK((s.mPilot->mHasLoadedSector != 0) == (loaded || !refused));
  ZT_FUZZ_CHECK((s.mPilotConnection->mIsReadyForReplication != 0) == (loaded || !refused));
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(game_logic_packet, FuzzGameLogicPacket)

// Seeds: type 3 from the pilot on a host (the welcome), from a stranger, on a client, repeated,
// with a trailing byte; another type, and nothing at all.
void ZTGameLogicPacketSeeds(const std::filesystem::path& inFolder)
{
  GetPacketSetup();
  std::filesystem::create_directories(inFolder);
  const uint8 three = PKT_TYPE_SECTOR_WAS_LOADED;
  const struct
  {
    const char* name;
    Bytes bytes;
  } seeds[] = {{"welcome", {3, three}},
               {"welcome_trailing", {3, three, 0xFF}},
               {"from_stranger", {1, three}},
               {"on_client", {2, three}},
               {"repeated", {7, three}},
               {"other_type", {3, uint8(three + 1), 1, 2}},
               {"empty", {3}}};
  for (const auto& seed : seeds)
    std::ofstream(inFolder / seed.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size()));
}
