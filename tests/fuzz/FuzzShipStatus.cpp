// A ship's kind-15 status message body (after the kind byte) from a peer, read on a client the
// way its channel hands it over, over a connection of a net manager that counts refusals.
// Input: u8 flags (bit 0: the peer writes the other byte order; bit 1: a support ship heals the
// ship, so the energy byte is read; bit 2: it comes from a peer that is not the host; bit 3: the
// ship is a support ship, whose beam target list follows the energy byte), then the body. The
// host's connection has channel 5 listened to by a ship, channel 6 by no one.
// Checked: the read stays inside the body; a refused body is counted once and changes nothing;
// an accepted one came from the host with both bytes, and leaves health and energy in
// [0, maximum] (the energy untouched unless the ship reads it); a support ship's list holds only
// the listening ship, never more than the message named.
#include "tests/fuzz/FuzzTarget.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/PacketStream.h"
#include "tests/fuzz/FuzzNetObjects.h"
#include "engine/net/NetChannel.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/weapons/SkirmishGun.h"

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
  SkirmishSupportShip* mSupport;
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
  s.mSupport = new SkirmishSupportShip;
  s.mSupport->mBeamGun = new SkirmishSupportBeamGun;
  s.mEngine = new ZOZarnith;
  s.mConnection->CreateChannel(5)->mListener = static_cast<ZIChannelListener*>(s.mHealer);
  s.mConnection->CreateChannel(6);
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
  const bool support = (inData[0] & 8) != 0;
  const uint32 size = uint32(inSize - 1);
  SkirmishShip* ship = support ? s.mSupport : s.mShip;
  SkirmishSupportBeamGun* gun = static_cast<SkirmishSupportBeamGun*>(s.mSupport->mBeamGun);
  gun->mTargetedEntities.Clear();
  s.mHealer->mSupportShipHealingUs = nullptr;
  ship->mMaxHealth = 90.0f;
  ship->mHealth = 77.0f;
  ship->mMaxEnergy = 40.0f;
  ship->mEnergy = 33.0f;
  ship->mSupportShipHealingUs = healed ? s.mHealer : nullptr;
  const uint32 bad = s.mManager->mBadPacketCount;
  ZUBasePacketInputStream stream(inData + 1, size, fromOtherPeer ? s.mOtherPeer : s.mConnection, sameOrder);
  gZarnith = s.mEngine;
  // The list names channels of the manager's first connection.
  ZUNetManager* savedManager = ZUNetManager::sInstance;
  ZUNetManager::sInstance = s.mManager;
  s.mEngine->SetNetPlayType(ENPT_Client);
  ship->HandleEntityMessage15(stream);
  s.mEngine->SetNetPlayType(ENPT_SinglePlayer);
  ZUNetManager::sInstance = savedManager;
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
  if (support)
  {
    ZT_FUZZ_CHECK(size >= 4 && gun->mTargetedEntities.GetLength() <= inData[3]);
    for (ZEEntity* target : gun->mTargetedEntities)
      ZT_FUZZ_CHECK(target == s.mHealer);
  }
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
  } raw[] = {{"empty", {0}},
             {"short", {0, 200}},
             {"extra_bytes", {2, 10, 20, 30, 40}},
             // The support ship's lists: n 0, 1, 8, 9 and 255, index 0, unknown channels,
             // channels without a listener, short lists.
             {"support_none", {8, 10, 20, 0, 0}},
             {"support_one_healed", {8, 10, 20, 1, 5, 0, 1}},
             {"support_eight", {8, 10, 20, 8, 5, 0, 0, 0, 6, 0, 7, 0, 5, 0, 9, 9, 0, 1, 5, 0, 0xA5}},
             {"support_nine", {8, 10, 20, 9, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0, 0xFF}},
             {"support_255_short", {8, 10, 20, 255, 5, 0, 6, 0}},
             {"support_no_mask", {8, 10, 20, 1, 5, 0}},
             {"support_from_peer", {12, 10, 20, 1, 5, 0, 1}}};
  for (const auto& seed : raw)
    std::ofstream(inFolder / seed.name, std::ios::binary)
        .write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size()));
  // The longest list a byte can name: 255 times channel 5, all marked.
  Bytes longest{8, 10, 20, 255};
  for (int32 i = 0; i < 255; ++i)
    longest.insert(longest.end(), {5, 0});
  longest.push_back(0xFF);
  std::ofstream(inFolder / "support_255", std::ios::binary)
      .write(reinterpret_cast<const char*>(longest.data()), std::streamsize(longest.size()));
}
