// Client messages into the online service's reader. Input: chunks, each a peer byte (mod 3:
// the signed-in lobby owner, a signed-in member, a peer that has not said hello), a length byte
// and that many bytes. Whatever arrives, every lobby keeps its owner among at most 12 members
// and its texts within their caps, and what the service sends splits into whole messages.
#include "tests/fuzz/FuzzTarget.h"

#include <string>
#include <vector>

#include "compat/CompatOnlineService.h"

namespace
{
void Post(COOnlineService& ioService, uint32_t inPeer, const std::vector<uint8_t>& inMessage)
{
  ioService.Receive(inPeer, inMessage.data(), uint32_t(inMessage.size()));
}

void CheckLobby(const COSLobby& inLobby)
{
  ZT_FUZZ_CHECK(!inLobby.mMembers.empty());
  ZT_FUZZ_CHECK(inLobby.mMembers.size() <= COS_MAX_LOBBY_MEMBERS);
  bool ownerIsMember = false;
  for (uint64_t member : inLobby.mMembers)
    ownerIsMember |= member == inLobby.mOwner;
  ZT_FUZZ_CHECK(ownerIsMember);
  for (const auto& [key, value] : inLobby.mData)
  {
    ZT_FUZZ_CHECK(!key.empty() && key.size() <= COS_MAX_NAME);
    ZT_FUZZ_CHECK(value.size() <= COS_MAX_VALUE);
  }
}

void CheckOutgoing(COOnlineService& ioService, uint32_t inPeer)
{
  const std::vector<uint8_t> bytes = ioService.TakeOutgoing(inPeer);
  COSFramer framer;
  framer.Feed(bytes.data(), uint32_t(bytes.size()));
  uint8_t kind = 0;
  std::vector<uint8_t> body;
  size_t taken = 0;
  int next = 0;
  while ((next = framer.Next(kind, body)) == 1)
  {
    ZT_FUZZ_CHECK(kind & 0x80);
    taken += 5 + body.size();
  }
  ZT_FUZZ_CHECK(next == 0 && taken == bytes.size());
}

int FuzzOnlineService(const uint8_t* inData, size_t inSize)
{
  COOnlineService service;
  // Statistics the users may store (the rest is refused).
  std::string error;
  service.LoadDefinitions("int\tKeyUp\nfloat\tSFXVolume\nachievement\t0\tFirst\tThe first one.\n", error);
  const uint32_t peers[3] = {service.AddPeer(0x7F000001), service.AddPeer(0x7F000001), service.AddPeer(0x7F000001)};
  Post(service, peers[0], COSWriter(ECOS_Hello).Text("Host").Finish());
  Post(service, peers[1], COSWriter(ECOS_Hello).Text("Member").Finish());
  Post(service, peers[0], COSWriter(ECOS_CreateLobby).U8(12).Finish());
  const uint64_t lobby = uint64_t(ECOSId_Lobby) << 56 | 1;
  Post(service, peers[1], COSWriter(ECOS_JoinLobby).U64(lobby).Finish());

  ZTFuzzInput input(inData, inSize);
  while (!input.AtEnd())
  {
    const uint32_t peer = peers[input.Byte() % 3];
    const uint8_t length = input.Byte();
    const size_t size = length < input.Left() ? length : input.Left();
    service.Receive(peer, input.Here(), uint32_t(size));
    input.Skip(size);
    for (uint64_t id = 1; id < 64; ++id)
      if (const COSLobby* found = service.FindLobby(uint64_t(ECOSId_Lobby) << 56 | id))
        CheckLobby(*found);
  }
  for (uint32_t peer : peers)
    CheckOutgoing(service, peer);
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(online_service, FuzzOnlineService)
