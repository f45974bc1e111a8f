// LAN discovery on the engine object: the searcher's list of games heard (a table of answers in
// order, answers that are not sound, the cap on the list), its expiry in the engine tick (also of
// the games of a type the searcher turned from), the networking update's choice between
// advertising and not, a host and a searcher on loopback UDP, and the networking update of a
// threaded load, which waits for the hand-over.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameFlow.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetManager.h"
#include "engine/net/PacketStream.h"
#include "engine/platform/PlatformProfileManager.h"
#include "tests/engine/platform/TestProfileManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/Universe.h"
#include "foundation/io/IniCache.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/engine/net/TransportHarness.h"
#include "tests/engine/world/GameWorldFixture.h"
#include "tests/engine/world/SectorLoadFixture.h"

namespace
{
typedef std::vector<uint8> Bytes;

const int32 kOurType = 2;

// Discovery ports of the system's choosing, searches once a second.
void SetDiscoveryKeys()
{
  ZTSetTransportKeys();
  gIniCache.SetInt(u"Config", u"Net", u"BroadcastHostPort", ZTFreePort());
  gIniCache.SetInt(u"Config", u"Net", u"BroadcastClientPort", ZTFreePort());
  gIniCache.SetFloat(u"Config", u"Net", u"TimeBetweenBroadcasts", 1.0f);
}

std::string Narrow(const ZUString& inText)
{
  std::string result;
  for (int32 i = 0; i < inText.GetStringLength(); ++i)
    result += inText[i] < 128 ? char(inText[i]) : '?';
  return result;
}

// What a host puts in a found game, as the test writes it.
struct Fields
{
  std::u16string mHost;
  std::u16string mAddress;
  int32 mPort;
  int32 mType = kOurType;
  std::u16string mSector = u"Arena";
};

ZOFoundGame* MakeGame(const Fields& inFields)
{
  ZOFoundGame* game = ZFCreateObjectOfClass<ZOFoundGame>(ZUID(), nullptr);
  game->mHostName = ZUString(inFields.mHost.c_str());
  game->mIPAddress = ZUString(inFields.mAddress.c_str());
  game->mHostPort = inFields.mPort;
  game->mMultiplayerType = inFields.mType;
  game->mSectorName = ZUString(inFields.mSector.c_str());
  game->mKeyData.Append(7);
  return game;
}

Bytes Written(const ZUPacketOutputStream& inStream)
{
  return Bytes(inStream.GetData(), inStream.GetData() + inStream.GetSize());
}

// The answer data a host writes: the whole found game, as the advertisement writes it.
Bytes Answer(const Fields& inFields)
{
  ZUPacketOutputStream stream(8192);
  ZFSerializeRecord(ZOFoundGame::sClass, &stream, MakeGame(inFields), nullptr);
  return Written(stream);
}

// A member record of the named members of a found game, in that order (repeats allowed), with
// inExtra appended as further members (raw bytes) counted in inExtraCount.
Bytes Record(const Fields& inFields, const std::vector<const char16_t*>& inMembers,
             const Bytes& inExtra = Bytes(), int32 inExtraCount = 0)
{
  ZOFoundGame* game = MakeGame(inFields);
  ZUPacketOutputStream stream(8192);
  int32 count = int32(inMembers.size()) + inExtraCount;
  stream.SerializeInt(count);
  for (const char16_t* name : inMembers)
    stream.WriteMemberVar(ZOFoundGame::sClass, ZOFoundGame::sClass->GetMemberVar(ZUID(name, 1)), game);
  Bytes bytes = Written(stream);
  bytes.insert(bytes.end(), inExtra.begin(), inExtra.end());
  return bytes;
}

void PutI32(Bytes& ioBytes, size_t inAt, int32 inValue)
{
  std::memcpy(ioBytes.data() + inAt, &inValue, 4);
}

template <class Base>
class LanFixtureOn : public ZTNetTestOn<Base>
{
protected:
  void StartLan()
  {
    this->StartSockets(ECSB_UDP);
    if (this->HasFatalFailure())
      return;
    SetDiscoveryKeys();
    mClock = std::make_unique<ZTSteppedClock>(100.0);
    ASSERT_EQ(ZUNetManager::sInstance, nullptr);
    ZUNetManager::sInstance = new ZUNetManager;
    uint16 port = 0;
    ASSERT_TRUE(ZUNetManager::sInstance->Bind(port, false));
  }
  void TearDown() override
  {
    delete mPeerHost;
    mPeerHost = nullptr;
    ZUNetManager::Destroy();
    mClock.reset();
    if (gZarnith)
    {
      gZarnith->mFoundGames.Clear();
      gZarnith->SetNetPlayType(ENPT_SinglePlayer);
    }
    ZTNetTestOn<Base>::TearDown();
  }
  ZUNetManager* Manager() const { return ZUNetManager::sInstance; }

  std::unique_ptr<ZTSteppedClock> mClock;
  ZUNetManager* mPeerHost = nullptr;
};

class LanDiscoveryTest : public LanFixtureOn<ZTGameWorldTest>
{
protected:
  void SetUp() override
  {
    LanFixtureOn<ZTGameWorldTest>::SetUp();
    if (HasFatalFailure())
      return;
    StartLan();
    if (HasFatalFailure())
      return;
    mEngine->mNextGame = ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(), nullptr);
    mEngine->mNextGame->mMultiplayerType = kOurType;
  }

  void Deliver(const Bytes& inAnswer)
  {
    ZUBasePacketInputStream stream(inAnswer.data(), uint32(inAnswer.size()), nullptr, 1);
    mEngine->ReceiveFoundGame(stream);
  }

  // "host|address|port" per found game, in list order.
  std::vector<std::string> Listed() const
  {
    std::vector<std::string> result;
    for (const ZOFoundGame* game : mEngine->mFoundGames)
      result.push_back(Narrow(game->mHostName) + "|" + Narrow(game->mIPAddress) + "|" +
                       std::to_string(game->mHostPort));
    return result;
  }

  uint32 BadPackets() const { return Manager()->mBadPacketCount; }

  // The engine as the host of a system-link game with a local player named Velma.
  void BecomeAdvertisingHost()
  {
    AddLocalPlayer(0)->mPlayerName = ZUString(u"Velma");
    mEngine->SetNetPlayType(ENPT_Host);
    Manager()->mWantsBroadcast = 1;
  }
};

// One answer after another, each with the list it leaves.
TEST_F(LanDiscoveryTest, AnswersFillTheListInHostNameOrder)
{
  struct Step
  {
    const char* mName;
    Fields mFields;
    std::vector<std::string> mListed;
  };
  const Step steps[] = {
      {"a port after the address is cut off", {u"Nadia", u"10.0.0.5:7777", 7000}, {"Nadia|10.0.0.5|7000"}},
      {"same host, address and port replace the entry",
       {u"Nadia", u"10.0.0.5", 7000, kOurType, u"Outpost"},
       {"Nadia|10.0.0.5|7000"}},
      {"another port is another game",
       {u"Nadia", u"10.0.0.5", 7001},
       {"Nadia|10.0.0.5|7000", "Nadia|10.0.0.5|7001"}},
      {"cut before the first colon",
       {u"Nadia", u"10.0.0.6:1:2", 7000},
       {"Nadia|10.0.0.5|7000", "Nadia|10.0.0.5|7001", "Nadia|10.0.0.6|7000"}},
      {"an empty name sorts first",
       {u"", u":9", 7000},
       {"||7000", "Nadia|10.0.0.5|7000", "Nadia|10.0.0.5|7001", "Nadia|10.0.0.6|7000"}},
      {"two empty names are the same name",
       {u"", u"", 7000},
       {"||7000", "Nadia|10.0.0.5|7000", "Nadia|10.0.0.5|7001", "Nadia|10.0.0.6|7000"}},
      {"code-unit order: lower case after upper case",
       {u"bert", u"10.0.0.7", 7000},
       {"||7000", "Nadia|10.0.0.5|7000", "Nadia|10.0.0.5|7001", "Nadia|10.0.0.6|7000", "bert|10.0.0.7|7000"}},
      {"a longer name after its prefix",
       {u"Nadiaa", u"10.0.0.8", 7000},
       {"||7000", "Nadia|10.0.0.5|7000", "Nadia|10.0.0.5|7001", "Nadia|10.0.0.6|7000", "Nadiaa|10.0.0.8|7000",
        "bert|10.0.0.7|7000"}},
      {"another multiplayer type is ignored",
       {u"Bert", u"10.0.0.9", 7000, 1},
       {"||7000", "Nadia|10.0.0.5|7000", "Nadia|10.0.0.5|7001", "Nadia|10.0.0.6|7000", "Nadiaa|10.0.0.8|7000",
        "bert|10.0.0.7|7000"}},
  };
  const uint32 badBefore = BadPackets();
  for (const Step& step : steps)
  {
    mClock->Step(0.5);
    Deliver(Answer(step.mFields));
    EXPECT_EQ(Listed(), step.mListed) << step.mName;
  }
  EXPECT_EQ(BadPackets(), badBefore);
  // The replaced entry carries the newer answer and its time; the others keep theirs.
  const ZOFoundGame* nadia = mEngine->mFoundGames[1];
  EXPECT_EQ(nadia->mSectorName, ZUString(u"Outpost"));
  EXPECT_EQ(nadia->mLastBroadcastReceivedTime, 101.0f);
  EXPECT_EQ(nadia->mKeyData.GetLength(), 1);
  EXPECT_EQ(mEngine->mFoundGames[0]->mLastBroadcastReceivedTime, 103.0f);
}

// An answer that is not a sound found game leaves the list alone and is counted; the parts of
// the record a searcher does not take are skipped without harm.
TEST_F(LanDiscoveryTest, AnswersThatAreNotSoundAreDroppedAndCounted)
{
  const Fields nadia{u"Nadia", u"10.0.0.5", 7000};
  const Bytes sound = Answer(nadia);
  const std::vector<const char16_t*> some = {u"mHostName", u"mIPAddress", u"mHostPort", u"mMultiplayerType"};
  Bytes unknownMember = {0x0F, 0x27, 0, 0};  // index 9999
  unknownMember.insert(unknownMember.end(), {8, 0, 0, 0, 1, 2, 3, 4});

  struct Case
  {
    const char* mName;
    Bytes mAnswer;
    bool mTaken;
  };
  std::vector<Case> cases = {
      {"the whole record, base members included", sound, true},
      {"some members only", Record(nadia, some), true},
      {"a member this build does not know", Record(nadia, some, unknownMember, 1), true},
      {"a host name of 256 units", Answer({std::u16string(256, u'\u00e9'), u"10.0.0.5", 7000}), true},
      {"no data", Bytes(), false},
      {"a host name of 257 units", Answer({std::u16string(257, u'\u00e9'), u"10.0.0.5", 7000}), false},
      {"a sector name of 300 units",
       Answer({u"Nadia", u"10.0.0.5", 7000, kOurType, std::u16string(300, u's')}), false},
      {"an address of 257 units", Answer({u"Nadia", std::u16string(257, u'1'), 7000}), false},
      {"a member twice", Record(nadia, {u"mHostName", u"mMultiplayerType", u"mHostName"}), false},
      {"a byte after the record", sound, false},
      {"a count beyond the data", sound, false},
      {"a negative count", sound, false},
      {"a member size below 4", Record(nadia, some), false},
      {"a member size past the end", Record(nadia, some), false},
  };
  for (Case& c : cases)
  {
    const std::string name = c.mName;
    if (name == "a byte after the record")
      c.mAnswer.push_back(0);
    else if (name == "a count beyond the data")
      PutI32(c.mAnswer, 0, 1000);
    else if (name == "a negative count")
      PutI32(c.mAnswer, 0, -1);
    else if (name == "a member size below 4")
      PutI32(c.mAnswer, 8, 3);
    else if (name == "a member size past the end")
      PutI32(c.mAnswer, 8, int32(c.mAnswer.size()));
  }
  // Every answer cut short.
  for (size_t length = 1; length < sound.size(); ++length)
    cases.push_back({"cut short", Bytes(sound.begin(), sound.begin() + long(length)), false});

  for (const Case& c : cases)
  {
    mEngine->mFoundGames.Clear();
    const uint32 badBefore = BadPackets();
    Deliver(c.mAnswer);
    EXPECT_EQ(mEngine->mFoundGames.GetLength(), c.mTaken ? 1 : 0) << c.mName << " " << c.mAnswer.size();
    EXPECT_EQ(BadPackets() - badBefore, c.mTaken ? 0u : 1u) << c.mName << " " << c.mAnswer.size();
    if (c.mTaken && mEngine->mFoundGames.GetLength() == 1)
    {
      EXPECT_EQ(mEngine->mFoundGames[0]->mHostPort, 7000) << c.mName;
    }
  }
}

// A subnet full of hosts: the list stops at 64, and the game heard longest ago goes, not the
// first in name order.
TEST_F(LanDiscoveryTest, TheListKeepsTheSixtyFourHeardLatest)
{
  auto host = [](int32 inIndex)
  {
    char16_t name[8] = {u'H', char16_t(u'0' + inIndex / 10), char16_t(u'0' + inIndex % 10), 0};
    return Fields{name, u"10.0.0.1", 7000};
  };
  for (int32 i = 0; i < ZOZarnith::kMaxFoundGames; ++i)
  {
    mClock->Step(0.1);
    Deliver(Answer(host(i)));
  }
  ASSERT_EQ(mEngine->mFoundGames.GetLength(), 64);
  // H00 answers again and is the newest; H01 is now the oldest.
  mClock->Step(0.1);
  Deliver(Answer(host(0)));
  mClock->Step(0.1);
  Deliver(Answer({u"A-late", u"10.0.0.2", 7000}));
  const std::vector<std::string> listed = Listed();
  ASSERT_EQ(listed.size(), 64u);
  EXPECT_EQ(listed[0], "A-late|10.0.0.2|7000");
  EXPECT_EQ(listed[1], "H00|10.0.0.1|7000");
  EXPECT_EQ(listed[2], "H02|10.0.0.1|7000");
}

// The tick's expiry: only while searching, strictly after 3.1 intervals, and the rest sorted.
TEST_F(LanDiscoveryTest, GamesNotHeardForThreePointOneIntervalsLeaveWhileSearching)
{
  auto heardAt = [this](const char16_t* inHost, float inTime)
  {
    ZOFoundGame* game = MakeGame({inHost, u"10.0.0.1", 7000});
    game->mLastBroadcastReceivedTime = inTime;
    mEngine->mFoundGames.Append(game);
  };
  struct Case
  {
    bool mSearching;
    float mNow;
    std::vector<std::string> mLeft;
  };
  const Case cases[] = {
      {true, 102.9f, {"Ann|10.0.0.1|7000", "Bo|10.0.0.1|7000", "Cy|10.0.0.1|7000"}},
      {true, 103.3f, {"Ann|10.0.0.1|7000", "Bo|10.0.0.1|7000"}},
      {true, 103.9f, {"Ann|10.0.0.1|7000"}},
      {true, 109.0f, {}},
      {false, 109.0f, {"Ann|10.0.0.1|7000", "Bo|10.0.0.1|7000", "Cy|10.0.0.1|7000"}},
  };
  for (const Case& c : cases)
  {
    if (c.mSearching)
      ASSERT_TRUE(Manager()->StartBroadcasting(false));
    else
      Manager()->StopBroadcasting();
    mEngine->mFoundGames.Clear();
    heardAt(u"Cy", 100.0f);
    heardAt(u"Ann", 101.0f);
    heardAt(u"Bo", 100.5f);
    gTotalTime = c.mNow;
    mEngine->ExpireFoundGames();
    // Not searching: nothing leaves, and the list is left as it was.
    if (!c.mSearching)
      EXPECT_EQ(Listed(),
                (std::vector<std::string>{"Cy|10.0.0.1|7000", "Ann|10.0.0.1|7000", "Bo|10.0.0.1|7000"}));
    else
      EXPECT_EQ(Listed(), c.mLeft) << c.mNow;
  }
}

// A searcher that turns to another multiplayer type (the front end's list switched between versus
// and co-op games) drops the games of the old type at the next tick, however fresh, and keeps
// hearing games of the new one; not searching, the list is left alone.
TEST_F(LanDiscoveryTest, ASearcherOfAnotherTypeDropsTheOldTypesGamesAtTheTick)
{
  ASSERT_TRUE(Manager()->StartBroadcasting(false));
  gTotalTime = 100.0f;
  Deliver(Answer({u"Versus", u"10.0.0.1", 7000}));
  ASSERT_EQ(Listed(), (std::vector<std::string>{"Versus|10.0.0.1|7000"}));
  mEngine->mNextGame->mMultiplayerType = 1;
  Deliver(Answer({u"Coop", u"10.0.0.2", 7000, 1}));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Coop|10.0.0.2|7000", "Versus|10.0.0.1|7000"}));
  mEngine->ExpireFoundGames();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Coop|10.0.0.2|7000"}));

  Manager()->StopBroadcasting();
  mEngine->mNextGame->mMultiplayerType = kOurType;
  mEngine->ExpireFoundGames();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Coop|10.0.0.2|7000"}));
}

// The networking update advertises only a host that wants it; the advertisement needs a local
// player; anything else stops the discovery.
TEST_F(LanDiscoveryTest, NetworkingUpdateAdvertisesOnlyAWillingHostWithAPlayer)
{
  struct Case
  {
    const char* mName;
    int32 mRole;
    int32 mWants;
    bool mPlayer;
    int32 mState;
  };
  const Case cases[] = {
      {"host without a local player", ENPT_Host, 1, false, EBS_Searching},
      {"host not advertising", ENPT_Host, 0, true, EBS_NotBroadcasting},
      {"client", ENPT_Client, 1, true, EBS_NotBroadcasting},
      {"single player", ENPT_SinglePlayer, 1, true, EBS_NotBroadcasting},
      {"advertising host", ENPT_Host, 1, true, EBS_Hosting},
  };
  for (const Case& c : cases)
  {
    ASSERT_TRUE(Manager()->StartBroadcasting(false));
    if (c.mPlayer && !mUniverse->GetFirstLocalPlayerAvatar())
      AddLocalPlayer(0)->mPlayerName = ZUString(u"Velma");
    mEngine->SetNetPlayType(c.mRole);
    Manager()->mWantsBroadcast = c.mWants;
    mEngine->UpdateNetworking();
    EXPECT_EQ(Manager()->mBroadcastState, c.mState) << c.mName;
    EXPECT_EQ(Manager()->mBroadcastData.IsEmpty(), c.mState != EBS_Hosting) << c.mName;
  }
  // What the advertisement says, read back as a searcher reads it.
  mEngine->SetNetPlayType(ENPT_SinglePlayer);
  const Bytes data(Manager()->mBroadcastData.GetBasePtr(),
                   Manager()->mBroadcastData.GetBasePtr() + Manager()->mBroadcastData.GetLength());
  Deliver(data);
  ASSERT_EQ(mEngine->mFoundGames.GetLength(), 1);
  const ZOFoundGame* game = mEngine->mFoundGames[0];
  EXPECT_EQ(game->mHostName, ZUString(u"Velma"));
  EXPECT_EQ(game->mSectorName, ZUString(u"FixtureArena"));
  EXPECT_EQ(game->mIPAddress, ZUString(u"127.0.0.1"));
  EXPECT_EQ(game->mHostPort, int32(Manager()->mBoundPort));
  EXPECT_EQ(game->mMultiplayerType, kOurType);
  EXPECT_EQ(game->mMultiplayerMode, 0);
}

// A host and a searcher on loopback UDP: the searcher lists the game within one interval and
// drops it 3.1 intervals after the last answer.
TEST_F(LanDiscoveryTest, ASearcherHearsTheHostAndForgetsItWhenItFallsSilent)
{
  // The engine writes its own advertisement, then a second manager on this machine carries it.
  BecomeAdvertisingHost();
  mEngine->UpdateNetworking();
  ASSERT_EQ(Manager()->mBroadcastState, EBS_Hosting);
  const Bytes advertised(Manager()->mBroadcastData.GetBasePtr(),
                         Manager()->mBroadcastData.GetBasePtr() + Manager()->mBroadcastData.GetLength());
  Manager()->StopBroadcasting();
  mPeerHost = new ZUNetManager;
  ASSERT_TRUE(mPeerHost->StartBroadcasting(true));
  mPeerHost->SetBroadcastData(advertised.data(), int32(advertised.size()));

  mEngine->SetNetPlayType(ENPT_SinglePlayer);
  ASSERT_TRUE(Manager()->StartBroadcasting(false));
  Manager()->mDiscoveryListener = mEngine;
  const float interval = Manager()->mTimeBetweenBroadcasts;
  const float start = gTotalTime;
  auto frame = [&]
  {
    mClock->Step(0.05);
    Manager()->Update();
    if (mPeerHost)
      mPeerHost->Update();
    mEngine->ExpireFoundGames();
  };
  while (mEngine->mFoundGames.IsEmpty() && gTotalTime - start <= interval)
    frame();
  ASSERT_EQ(Listed(), std::vector<std::string>{"Velma|127.0.0.1|" + std::to_string(Manager()->mBoundPort)});
  EXPECT_LE(gTotalTime - start, interval);

  // Several intervals of answers keep it listed; then the host goes.
  for (int32 i = 0; i < 100; ++i)
    frame();
  ASSERT_EQ(mEngine->mFoundGames.GetLength(), 1);
  delete mPeerHost;
  mPeerHost = nullptr;
  const float lastHeard = mEngine->mFoundGames[0]->mLastBroadcastReceivedTime;
  float lastListed = gTotalTime;
  while (!mEngine->mFoundGames.IsEmpty() && gTotalTime - lastHeard < 10.0f)
  {
    lastListed = gTotalTime;
    frame();
  }
  EXPECT_TRUE(mEngine->mFoundGames.IsEmpty());
  EXPECT_LE(lastListed, lastHeard + 3.1f * interval);
  EXPECT_GT(gTotalTime, lastHeard + 3.1f * interval);

  // A host of another multiplayer type is heard but never listed.
  mPeerHost = new ZUNetManager;
  ASSERT_TRUE(mPeerHost->StartBroadcasting(true));
  const Bytes otherType = Answer({u"Velma", u"127.0.0.1", 7000, kOurType + 1});
  mPeerHost->SetBroadcastData(otherType.data(), int32(otherType.size()));
  for (int32 i = 0; i < 50; ++i)
    frame();
  EXPECT_TRUE(mEngine->mFoundGames.IsEmpty());
  // It did answer (the five seconds of its byte counter cover these frames).
  uint32 answered = 0;
  for (uint32 bytes : mPeerHost->mBytesSentPerSecond)
    answered += bytes;
  EXPECT_GT(answered, 0u);
  EXPECT_EQ(BadPackets(), 0u);
}

// A threaded load asks for the networking update; the main thread's hand-over runs it, so the
// load thread never starts discovery sockets or replaces the advertisement under Update.
class LanLoadTest : public LanFixtureOn<ZTSectorLoadTest>
{
protected:
  void SetUp() override
  {
    LanFixtureOn<ZTSectorLoadTest>::SetUp();
    if (HasFatalFailure())
      return;
    StartLan();
    // The loaded game's local player takes the slot of the active controller.
    mProfile = std::make_unique<ZTBaseProfileManager>();
  }
  void TearDown() override
  {
    mProfile.reset();
    LanFixtureOn<ZTSectorLoadTest>::TearDown();
  }
  std::unique_ptr<ZUPlatformProfileManager> mProfile;
};

TEST_F(LanLoadTest, TheHandOverAdvertisesTheLoadedGame)
{
  const char* const ways[] = {"LoadSector", "console LOADSECTOR"};
  for (const char* way : ways)
  {
    // As between two games.
    mUniverse->UnloadAllSectors();
    mUniverse->ResetForNewGame();
    ZFCollectGarbage();
    Manager()->StopBroadcasting();
    Manager()->SetBroadcastData(nullptr, 0);
    gZarnith->SetNetPlayType(ENPT_Host);
    Manager()->mWantsBroadcast = 1;
    if (std::string(way) == "LoadSector")
      mUniverse->LoadSector(ZUString(u"FixtureGame"));
    else
      mUniverse->ExecuteCommand(u"LOADSECTOR FixtureGame");
    ASSERT_EQ(gZarnith->mIsLoadingThreaded, 1) << way;
    ZFWaitForLoadThread(100000);
    EXPECT_EQ(Manager()->mBroadcastState, EBS_NotBroadcasting) << way;
    EXPECT_TRUE(Manager()->mBroadcastData.IsEmpty()) << way;

    for (int32 pass = 0; pass < 100 && gZarnith->mIsLoadingThreaded; ++pass)
      gZarnith->Tick();
    ASSERT_EQ(gZarnith->mIsLoadingThreaded, 0) << way;
    EXPECT_EQ(Manager()->mBroadcastState, EBS_Hosting) << way;
    ZOAvatar* player = mUniverse->GetFirstLocalPlayerAvatar();
    ASSERT_NE(player, nullptr) << way;
    gZarnith->SetNetPlayType(ENPT_SinglePlayer);
    gZarnith->mFoundGames.Clear();
    ZUBasePacketInputStream stream(Manager()->mBroadcastData.GetBasePtr(),
                                   uint32(Manager()->mBroadcastData.GetLength()), nullptr, 1);
    gZarnith->ReceiveFoundGame(stream);
    ASSERT_EQ(gZarnith->mFoundGames.GetLength(), 1) << way;
    EXPECT_EQ(gZarnith->mFoundGames[0]->mSectorName, ZUString(u"FixtureGame")) << way;
    EXPECT_EQ(gZarnith->mFoundGames[0]->mHostName, player->mPlayerName) << way;
  }
}
}  // namespace
