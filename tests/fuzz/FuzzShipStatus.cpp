// A ship's kind-15 status message body (after the kind byte) from a peer, read on a client the
// way its channel hands it over, over a connection of a net manager that counts refusals.
// Input: u8 flags (bit 0: the peer writes the other byte order; bit 1: a support ship heals the
// ship, so the energy byte is read; bit 2: it comes from a peer that is not the host), then the
// body.
// Checked: the read stays inside the body; a refused body is counted once and changes nothing;
// an accepted one came from the host with both bytes, and leaves health and energy in
// [0, maximum] (the energy untouched unless the ship reads it).
#include "tests/fuzz/FuzzTarget.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/PacketStream.h"
#include "tests/fuzz/FuzzNetObjects.h"
#include "velmora/ships/SkirmishShip.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

struct StatusSetup
{
  ZUNetManager* mManager;
  ZUNetConnection* mConnection;
  ZUNetConnection* mOtherPeer;
  SkirmishShip* mShip;
  SkirmishShip* mHealer;
  ZOZarnith* mEngine;
};

StatusSetup* sStatusSetup = nullptr;

StatusSetup& GetStatusSetup()
{
  if (sStatusSetup)
    return *sStatusSetup;
  ZTStartNetObjectFuzzing();
  sStatusSetup = new StatusSetup;
  StatusSetup& s = *sStatusSetup;
  s.mManager = new ZUNetManager;
  s.mConnection = s.mManager->AddConnection(ZFNetAddressFromString(u"127.0.0.1", 4310));
  s.mOtherPeer = s.mManager->AddConnection(ZFNetAddressFromString(u"127.0.0.2", 4310));
  // Made without their class's template: the reader touches only the health and energy pairs
  // and the healer reference.
  s.mShip = new SkirmishShip;
  s.mHealer = new SkirmishShip;
  s.mEngine = new ZOZarnith;
  return s;
}

int FuzzShipStatus(const uint8_t* inData, size_t inSize)
{
  if (inSize < 1)
    return 0;
  StatusSetup& s = GetStatusSetup();
  const int32 sameOrder = (inData[0] & 1) ? 0 : 1;
  const bool healed = (inData[0] & 2) != 0;
  const bool fromOtherPeer = (inData[0] & 4) != 0;
  const uint32 size = uint32(inSize - 1);
  SkirmishShip* ship = s.mShip;
  ship->mMaxHealth = 90.0f;
  ship->mHealth = 77.0f;
  ship->mMaxEnergy = 40.0f;
  ship->mEnergy = 33.0f;
  ship->mSupportShipHealingUs = healed ? s.mHealer : nullptr;
  const uint32 bad = s.mManager->mBadPacketCount;
  ZUBasePacketInputStream stream(inData + 1, size, fromOtherPeer ? s.mOtherPeer : s.mConnection, sameOrder);
  gZarnith = s.mEngine;
  s.mEngine->SetNetPlayType(ENPT_Client);
  ship->HandleEntityMessage15(stream);
  s.mEngine->SetNetPlayType(ENPT_SinglePlayer);
  gZarnith = nullptr;

  ZT_FUZZ_CHECK(stream.GetHeadPos() <= size);
  if (s.mManager->mBadPacketCount != bad)
  {
    ZT_FUZZ_CHECK(s.mManager->mBadPacketCount == bad + 1);
    ZT_FUZZ_CHECK(ship->mHealth == 77.0f && ship->mEnergy == 33.0f);
    return 0;
  }
  ZT_FUZZ_CHECK(!fromOtherPeer && size >= 2);
  ZT_FUZZ_CHECK(ship->mHealth >= 0.0f && ship->mHealth <= ship->mMaxHealth);
  ZT_FUZZ_CHECK(ship->mEnergy >= 0.0f && ship->mEnergy <= ship->mMaxEnergy);
  if (!healed)
    ZT_FUZZ_CHECK(ship->mEnergy == 33.0f);
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(ship_status, FuzzShipStatus)

// Seeds: what the ship's own writer sends, the kind byte taken off, and the refused forms.
void ZTShipStatusSeeds(const std::filesystem::path& inFolder)
{
  StatusSetup& s = GetStatusSetup();
  std::filesystem::create_directories(inFolder);
  const struct
  {
    const char* name;
    uint8 flags;
    float health;
    float energy;
  } seeds[] = {{"full", 0, 90.0f, 40.0f},
               {"half_healed", 2, 45.0f, 20.0f},
               {"dead", 0, 0.0f, 0.0f},
               {"from_peer", 4, 90.0f, 40.0f},
               {"overfull_healed", 2, 500.0f, -3.0f}};
  for (const auto& seed : seeds)
  {
    s.mShip->mMaxHealth = 90.0f;
    s.mShip->mMaxEnergy = 40.0f;
    s.mShip->mHealth = seed.health;
    s.mShip->mEnergy = seed.energy;
    ZUPacketOutputStream packet(kStatusPacketCapacity);
    s.mShip->WriteStatusPacket(packet);
    Bytes bytes(1, seed.flags);
    bytes.insert(bytes.end(), packet.GetData(), packet.GetData() + packet.GetSize());
    std::ofstream(inFolder / seed.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  const struct
  {
    const char* name;
    Bytes bytes;
  } raw[] = {{"empty", {0}}, {"short", {0, 200}}, {"extra_bytes", {2, 10, 20, 30, 40}}};
  for (const auto& seed : raw)
    std::ofstream(inFolder / seed.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size()));
}
