// Service messages into the online client's reader: the input is the byte stream a service
// sends, cut into reads of the sizes its first bytes give. Whatever arrives, the client either
// keeps every message or refuses the stream and disconnects, and what it answers stays within
// what it was sent.
#include "tests/fuzz/FuzzTarget.h"

#include <cstring>
#include <vector>

#include "compat/CompatOnline.h"

namespace
{
int FuzzOnlineClient(const uint8_t* inData, size_t inSize)
{
  COOnlineClient client;
  COSFramer framer;
  ZTFuzzInput input(inData, inSize);
  const uint8_t cut = input.Byte();
  bool refused = false;
  while (!input.AtEnd() && !refused)
  {
    const size_t size = cut ? (cut < input.Left() ? cut : input.Left()) : input.Left();
    framer.Feed(input.Here(), uint32_t(size));
    input.Skip(size);
    uint8_t kind = 0;
    std::vector<uint8_t> body;
    int next = 0;
    while ((next = framer.Next(kind, body)) == 1)
    {
      if (!client.HandleMessage(kind, body))
      {
        refused = true;
        break;
      }
    }
    refused = refused || next < 0;
  }
  // Whatever the lists held, the answers point into the client's own texts.
  for (uint32_t i = 0; i < 16; ++i)
  {
    const uint64_t lobby = client.GetLobbyByIndex(i);
    ZT_FUZZ_CHECK(std::strlen(client.GetLobbyData(lobby, "map")) <= 255);
    uint16_t port = 0;
    uint64_t server = 0;
    if (client.GetLobbyGameServer(lobby, nullptr, &port, &server))
      ZT_FUZZ_CHECK(server != 0);
  }
  uint32_t waiting = 0;
  while (client.IsP2PAvailable(&waiting))
  {
    std::vector<uint8_t> buffer(waiting + 1);
    uint32_t read = 0;
    uint64_t from = 0;
    ZT_FUZZ_CHECK(client.ReadP2P(buffer.data(), uint32_t(buffer.size()), &read, &from));
    ZT_FUZZ_CHECK(read == waiting);
  }
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(online_client, FuzzOnlineClient)
