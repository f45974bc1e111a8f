// The platform's authentication packets: kind 19 (a ticket) into a host's handler and kind 20
// (a verdict) into a client's. Input: a byte choosing the handler, then the packet's body. A
// body the handler cannot read leaves it where it was; nothing is read past the packet.
#include "tests/fuzz/FuzzTarget.h"

#include "compat/CompatOnline.h"
#include "engine/net/PacketStream.h"
#include "windows/online/SteamProfileManager.h"

namespace
{
ZUSteamProfileManager* Manager()
{
  static COOnlineService sService;
  static COOnlineClient sClient;
  static ZUSteamProfileManager* sManager = nullptr;
  if (!sManager)
  {
    sClient.AttachInProcess(&sService, "Host");
    sManager = new ZUSteamProfileManager(&sClient);
    sClient.CreateGameServer(0, 8766, 27016, 1, "1");
    sClient.Pump();
  }
  return sManager;
}

int FuzzNetAuth(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  if (inSize < 1 || inSize > 4096)
    return 0;
  ZUSteamProfileManager* manager = Manager();
  ZUBasePacketInputStream stream(inData + 1, uint32(inSize - 1), nullptr);
  if (inData[0] & 1)
  {
    manager->mClientAuthState = 1;
    manager->HandleAuthResultPacket(stream);
    ZT_FUZZ_CHECK(manager->mClientAuthState == 0 || manager->mClientAuthState == 1 ||
                  manager->mClientAuthState == 2);
  }
  else
  {
    manager->HandleAuthRequestPacket(stream);
  }
  ZT_FUZZ_CHECK(stream.GetHeadPos() <= stream.GetSize());
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(net_auth, FuzzNetAuth)
