// A discovery answer through a searching net manager into the engine object's list of games
// heard: the datagram (header with the searcher's ID, then the answer data) reaches the
// searcher's discovery socket on the in-memory link and its Update hands the data on.
// Input: answers until the input ends, each
//   u8 control: bit 0 the header's mark reversed (the data is then read swapped); bits 1-2 the
//               seconds the clock moves first (the list is expired after each answer);
//   u16 length, then that many bytes of answer data (fewer when the input ends).
// Checked: the list never holds more than 64 games nor grows by more than one per answer;
// every game listed is of the searcher's multiplayer type, has no ':' in its address, texts of
// at most 256 units, a host name, address and port no other entry shares, and the list is in
// host-name order; an answer counted bad leaves the list as it was; nothing reads past the
// datagram (sanitizers).
#include "tests/fuzz/FuzzTarget.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compat/CompatSocket.h"
#include "engine/core/GameFlow.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetManager.h"
#include "engine/net/PacketStream.h"
#include "engine/world/Avatar.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/fuzz/FuzzNetSupport.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

const int32 kSearcherType = 2;

struct DiscoverySetup
{
  ZUNetManager* mSearcher = nullptr;
  ZOZarnith* mEngine = nullptr;
  ZOAvatar* mPlayer = nullptr;
  SOCKET mPeer = INVALID_SOCKET;
  uint16 mClientPort = 0;
  // The engine's own advertisement, written while it hosted.
  Bytes mAdvertised;
};

DiscoverySetup* sDiscoverySetup = nullptr;

DiscoverySetup& GetDiscoverySetup()
{
  if (sDiscoverySetup)
    return *sDiscoverySetup;
  ZTFuzzInitOnce();
  ZTInitReflectionOnce();
  if (!ZOFoundGame::sClass)
    ZFRegisterCodeClass<ZOFoundGame>(u"ZOFoundGame", ZOObject::sClass);
  ZTStartMemoryLinkSockets(64);
  sDiscoverySetup = new DiscoverySetup;
  DiscoverySetup& s = *sDiscoverySetup;
  uint16 ports[3] = {0, 0, 0};
  SOCKET held[3];
  for (int i = 0; i < 3; ++i)
    held[i] = ZFCreateBoundSocket(ports[i], false);
  for (SOCKET h : held)
    ZFCloseSocket(h);
  s.mClientPort = ports[1];
  gIniCache.SetInt(u"Config", u"Net", u"BroadcastHostPort", ports[0]);
  gIniCache.SetInt(u"Config", u"Net", u"BroadcastClientPort", ports[1]);
  gIniCache.SetFloat(u"Config", u"Net", u"TimeBetweenBroadcasts", 1.0f);
  gIniCache.SetFloat(u"Config", u"Net", u"ReleaseTimeoutDelay", 10.0f);
  gIniCache.SetFloat(u"Config", u"Net", u"VoipTimeoutDelay", 10.0f);
  s.mSearcher = new ZUNetManager;
  ZUNetManager::sInstance = s.mSearcher;
  ZT_FUZZ_CHECK(s.mSearcher->Bind(ports[2], false));

  // Made without their classes' templates: every member the discovery reads is set here.
  s.mEngine = new ZOZarnith;
  s.mEngine->mGameLogic = nullptr;
  s.mEngine->mNextGame = new ZOGameConfiguration;
  s.mEngine->mNextGame->mMultiplayerType = kSearcherType;
  gZarnith = s.mEngine;
  if (!gUniverse)
    gUniverse = new ZOUniverse;
  s.mPlayer = new ZOAvatar;
  s.mPlayer->mPlayerName = ZUString(u"Velma");
  gUniverse->mLocalPlayerAvatars.Append(s.mPlayer);

  gTotalTime = 10.0f;
  s.mEngine->SetNetPlayType(ENPT_Host);
  s.mSearcher->mWantsBroadcast = 1;
  s.mEngine->UpdateNetworking();
  ZT_FUZZ_CHECK(s.mSearcher->mBroadcastState == EBS_Hosting);
  s.mAdvertised.assign(s.mSearcher->mBroadcastData.GetBasePtr(),
                       s.mSearcher->mBroadcastData.GetBasePtr() + s.mSearcher->mBroadcastData.GetLength());
  s.mEngine->SetNetPlayType(ENPT_SinglePlayer);
  ZT_FUZZ_CHECK(s.mSearcher->StartBroadcasting(false));
  s.mSearcher->mDiscoveryListener = s.mEngine;
  // The first search goes out now; the datagrams below are the answers.
  s.mSearcher->Update();
  uint16 peerPort = 0;
  s.mPeer = ZFCreateBoundSocket(peerPort, false);
  return s;
}

int32 CompareUnits(const ZUString& inA, const ZUString& inB)
{
  const int32 n =
      inA.GetStringLength() < inB.GetStringLength() ? inA.GetStringLength() : inB.GetStringLength();
  for (int32 i = 0; i < n; ++i)
    if (inA[i] != inB[i])
      return inA[i] < inB[i] ? -1 : 1;
  return inA.GetStringLength() == inB.GetStringLength()
             ? 0
             : (inA.GetStringLength() < inB.GetStringLength() ? -1 : 1);
}

void CheckList(const ZUArray<ZOFoundGame*>& inGames)
{
  ZT_FUZZ_CHECK(inGames.GetLength() <= ZOZarnith::kMaxFoundGames);
  for (int32 i = 0; i < inGames.GetLength(); ++i)
  {
    const ZOFoundGame* game = inGames[i];
    ZT_FUZZ_CHECK(game != nullptr);
    ZT_FUZZ_CHECK(game->mMultiplayerType == kSearcherType);
    for (int32 u = 0; u < game->mIPAddress.GetStringLength(); ++u)
      ZT_FUZZ_CHECK(game->mIPAddress[u] != u':');
    for (const ZUString* text :
         {&game->mSectorName, &game->mHostName, &game->mIPAddress, &game->mPlayerDisplay})
      ZT_FUZZ_CHECK(text->GetStringLength() <= ZOZarnith::kMaxFoundGameText);
    if (i > 0)
      ZT_FUZZ_CHECK(CompareUnits(inGames[i - 1]->mHostName, game->mHostName) <= 0);
    for (int32 j = 0; j < i; ++j)
    {
      const ZOFoundGame* other = inGames[j];
      ZT_FUZZ_CHECK(CompareUnits(other->mHostName, game->mHostName) != 0 ||
                    CompareUnits(other->mIPAddress, game->mIPAddress) != 0 ||
                    other->mHostPort != game->mHostPort);
    }
  }
}

Bytes Datagram(const Bytes& inData, bool inReversedMark, const uint8_t* inID)
{
  uint32 mark = PKT_ZARNITH_BOM;
  if (inReversedMark)
    mark = (mark >> 24) | ((mark >> 8) & 0xFF00) | ((mark << 8) & 0xFF0000) | (mark << 24);
  Bytes bytes(13);
  std::memcpy(bytes.data(), &mark, 4);
  bytes[4] = EBS_Hosting;
  std::memcpy(bytes.data() + 5, inID, 8);
  bytes.insert(bytes.end(), inData.begin(), inData.end());
  return bytes;
}

int FuzzNetDiscovery(const uint8_t* inData, size_t inSize)
{
  DiscoverySetup& s = GetDiscoverySetup();
  ZOZarnith& engine = *s.mEngine;
  ZTFuzzInput input(inData, inSize);
  for (int answers = 0; answers < 80 && !input.AtEnd(); ++answers)
  {
    const uint8_t control = input.Byte();
    const size_t wanted = input.Take<uint16>() % 8180;
    const size_t take = wanted < input.Left() ? wanted : input.Left();
    const Bytes data(input.Here(), input.Here() + take);
    input.Skip(take);
    const Bytes datagram = Datagram(data, (control & 1) != 0, s.mSearcher->mBroadcastID);
    gTotalTime += float((control >> 1) & 3);
    // Searches wait for the next answer; the answers here are the only datagrams.
    s.mSearcher->mNextBroadcastTime = gTotalTime + 1.0e6f;
    if (ZFPlatformSendTo(s.mPeer, datagram.data(), int32(datagram.size()),
                         ZFMakeSockAddr(0x7F000001, s.mClientPort)) != int32(datagram.size()))
      continue;

    const std::vector<ZOFoundGame*> before(engine.mFoundGames.GetBasePtr(),
                                           engine.mFoundGames.GetBasePtr() + engine.mFoundGames.GetLength());
    const uint32 badBefore = s.mSearcher->mBadPacketCount;
    s.mSearcher->Update();
    const uint32 bad = s.mSearcher->mBadPacketCount - badBefore;
    ZT_FUZZ_CHECK(bad <= 1);
    const std::vector<ZOFoundGame*> after(engine.mFoundGames.GetBasePtr(),
                                          engine.mFoundGames.GetBasePtr() + engine.mFoundGames.GetLength());
    ZT_FUZZ_CHECK(after.size() <= before.size() + 1);
    if (bad)
      ZT_FUZZ_CHECK(after == before);
    CheckList(engine.mFoundGames);
    engine.ExpireFoundGames();
    CheckList(engine.mFoundGames);
  }
  // The games go with the collector; the engine object here is no collector root.
  engine.mFoundGames.Clear();
  ZFCollectGarbage();
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(net_discovery, FuzzNetDiscovery)

// Seeds: the engine's own advertisement (alone, twice, and cut short), the same game written in
// the other byte order, and games of other hosts, addresses with ports and another type, all
// written by the found game's record writer.
void ZTNetDiscoverySeeds(const std::filesystem::path& inFolder)
{
  DiscoverySetup& s = GetDiscoverySetup();
  std::filesystem::create_directories(inFolder);
  auto save = [&](const std::string& inName, const std::vector<std::pair<uint8_t, Bytes>>& inAnswers)
  {
    Bytes file;
    for (const auto& answer : inAnswers)
    {
      file.push_back(answer.first);
      const uint16 length = uint16(answer.second.size());
      file.insert(file.end(), {uint8_t(length), uint8_t(length >> 8)});
      file.insert(file.end(), answer.second.begin(), answer.second.end());
    }
    std::ofstream(inFolder / inName, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  };
  auto written =
      [](const char16_t* inHost, const char16_t* inAddress, int32 inPort, int32 inType, bool inSwapped)
  {
    ZOFoundGame* game = ZFCreateObjectOfClass<ZOFoundGame>(ZUID(), nullptr);
    game->mHostName = ZUString(inHost);
    game->mIPAddress = ZUString(inAddress);
    game->mHostPort = inPort;
    game->mMultiplayerType = inType;
    game->mSectorName = ZUString(u"Arena");
    game->mKeyData.Append(1);
    ZUPacketOutputStream stream(8192);
    if (inSwapped)
      stream.SetSameByteOrder(0);
    ZFSerializeRecord(ZOFoundGame::sClass, &stream, game, nullptr);
    return Bytes(stream.GetData(), stream.GetData() + stream.GetSize());
  };
  const Bytes& advertised = s.mAdvertised;
  save("advertised", {{0, advertised}});
  save("advertised-twice", {{0, advertised}, {2, advertised}, {6, advertised}});
  Bytes cut = advertised;
  cut.resize(cut.size() / 2);
  save("advertised-cut", {{0, cut}, {0, advertised}});
  save("swapped", {{1, written(u"Velma", u"127.0.0.1", 7000, kSearcherType, true)}});
  save("hosts", {{0, written(u"Nadia", u"10.0.0.5:7777", 7000, kSearcherType, false)},
                 {0, written(u"", u":9", 7001, kSearcherType, false)},
                 {0, written(u"bert", u"10.0.0.7", 7000, kSearcherType, false)},
                 {0, written(u"Other", u"10.0.0.8", 7000, 1, false)},
                 {2, written(u"Nadia", u"10.0.0.5", 7000, kSearcherType, false)}});
  s.mEngine->mFoundGames.Clear();
  ZFCollectGarbage();
}
