// The hand-over to the next sector with the clients kept: the host asks every client to leave
// and come back (kind 32) and lets them go as they answer (kind 33) or when its wait runs out;
// a client leaves at once, preloads the named sector, joins again over its kept connection 0
// after its delay, and binds the preloaded sector to the host's channels instead of loading it
// again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/MainLoop.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/session/EngineNetworking.h"
#include "engine/session/HostMigration.h"
#include "engine/world/Avatar.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/core/RunningFlag.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/session/SessionFixture.h"

// The game logic a client's preload makes: the base one would spawn the local player, which
// only the authority may.
#define ZTPRELOADLOGIC_MEMBERS(X)

class ZTPreloadLogic : public ZOGameLogic
{
public:
  void PostSectorLoad() override {}
  ZREFL_REFLECTED_CLASS(ZTPreloadLogic)
};

ZREFL_DEFINE_CLASS(ZTPreloadLogic, ZTPRELOADLOGIC_MEMBERS)

namespace
{
const char* const kNextSector = "FixtureOutpost";

ZTBytes ReconnectLater(const char* inSector)
{
  return ZTByteWriter().U8(PKT_TYPE_PLEASE_DC_AND_RECONNECT_LATER).Text(inSector);
}

class ReconnectLaterTest : public ZTSessionTest
{
protected:
  void SetUp() override
  {
    ZTSessionTest::SetUp();
    if (HasFatalFailure())
      return;
    if (!mEngine->mNextGame)
    {
      mEngine->mNextGame = ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(u"NextGame", 2), mEngine);
      mMadeNextGame = true;
    }
    EngineManager()->SetConnectionMonitor(&ZUConnectionMonitor::sInstance);
  }

  void TearDown() override
  {
    if (mUniverse)
      for (ZOAvatar* avatar : mUniverse->mAvatars)
        if (avatar)
          avatar->mConnection = nullptr;
    if (mMadeNextGame)
      mEngine->mNextGame = nullptr;
    ZTSessionTest::TearDown();
  }

  ZOAvatar* RemotePlayer(const ZChar* inName, ZUNetConnection* inConnection)
  {
    // Inside the engine object once the fixture's world is gone.
    ZOObject* outer = mSpawnSector ? static_cast<ZOObject*>(mSpawnSector->GetAbsoluteContainer()) : mEngine;
    ZOAvatar* avatar = ZFCreateObjectOfClass<ZOAvatar>(ZUID(u"Avatar", 2), outer);
    avatar->mIsHumanControlled = 1;
    mUniverse->mAvatars.Append(avatar);
    avatar->mPlayerName = inName;
    avatar->mConnection = inConnection;
    avatar->mHasLoadedSector = 1;
    return avatar;
  }

  size_t CountLines(const std::string& inPart) const
  {
    size_t count = 0;
    for (const std::string& line : mLines->mLines)
      count += line.find(inPart) != std::string::npos ? 1 : 0;
    return count;
  }

  bool mMadeNextGame = false;
};

// The host: kind 32 to every client, each leaving client severed on its kind 33, and the
// refusal over when all have gone or after 3 s.
TEST_F(ReconnectLaterTest, HostAsksEveryClientToComeBackAndLetsThemGo)
{
  struct Case
  {
    const char* mName;
    bool mSecondAnswers;
    double mWait;  // seconds before the last ask whether the refusal is over
  };
  const Case cases[] = {
      {"every client answers", true, 0.2},
      {"one client stays silent past the wait", false, 3.1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ResetPeers();
    mUniverse->mAvatars.Reset();
    mLines->mLines.clear();
    SetRole(ENPT_Host);
    EngineManager()->mAcceptingHellos = 1;
    ZOAvatar* local = AddLocalPlayer(0);
    local->mHasLoadedSector = 1;
    ZTSessionPeer* peers[2] = {ConnectPeer(), ConnectPeer()};
    ZOAvatar* avatars[2] = {RemotePlayer(u"Pat", EngineConnectionTo(peers[0])),
                            RemotePlayer(u"Sam", EngineConnectionTo(peers[1]))};

    EXPECT_FALSE(EngineManager()->StopAcceptingHellos(u"FixtureOutpost"));
    EXPECT_EQ(EngineManager()->mAcceptingHellos.load(), 0);
    for (ZOAvatar* avatar : avatars)
      EXPECT_EQ(avatar->mHasLoadedSector, 0);
    EXPECT_EQ(local->mHasLoadedSector, 1);
    StepFrames(3);
    for (ZTSessionPeer* peer : peers)
      EXPECT_EQ(Received(peer, 0), std::vector<ZTBytes>{ReconnectLater(kNextSector)});

    SendFromPeer(peers[0], 0, ZTByteWriter().U8(PKT_TYPE_PLEASE_DC_ME), false);
    StepFrames(2);
    EXPECT_TRUE(mLines->Holds("I hate you, so DISCONNECTING CONNECTION: IP = 127.0.0.1"));
    EXPECT_TRUE(mLines->Holds(
        "I am host, calling SeverConnection on Avatar Pat when I currently have 2 connections"));
    EXPECT_EQ(EngineConnectionTo(peers[0]), nullptr);
    EXPECT_FALSE(mUniverse->mAvatars.Contains(avatars[0]));
    EXPECT_FALSE(EngineManager()->StopAcceptingHellos(u"FixtureOutpost"));

    if (c.mSecondAnswers)
      SendFromPeer(peers[1], 0, ZTByteWriter().U8(PKT_TYPE_PLEASE_DC_ME), false);
    StepFrames(int32(c.mWait / 0.05) + 1);
    EXPECT_TRUE(EngineManager()->StopAcceptingHellos(u"FixtureOutpost"));
    EXPECT_TRUE(EngineManager()->mConnections.IsEmpty());
    EXPECT_EQ(EngineManager()->mHelloRefusalStartTime, 0.0f);
    EXPECT_EQ(CountLines("I am host, calling SeverConnection"), c.mSecondAnswers ? 2u : 1u);
  }
}

// What a client refuses: kind 32 from a peer other than its host, a name that is a path, an
// empty name, or one cut short.
TEST_F(ReconnectLaterTest, ClientRefusesABadRequestAndStaysAsItIs)
{
  SetRole(ENPT_Client);
  ZUNetConnection* first = EngineConnectionTo(ConnectPeer());
  ZUNetConnection* other = EngineConnectionTo(ConnectPeer());
  ZOAvatar* next = MakeAvatar(true);
  next->mIsNextHost = 1;
  next->mConnection = other;
  struct Case
  {
    const char* mName;
    ZUNetConnection* mFrom;
    ZTBytes mPacket;
  };
  const Case cases[] = {
      {"from the next host's connection", other, ReconnectLater(kNextSector)},
      {"a path", first, ReconnectLater("..\\Other")},
      {"a dotted name", first, ReconnectLater("Fixture.Outpost")},
      {"no name", first, ReconnectLater("")},
      {"cut short", first, ZTByteWriter().U8(PKT_TYPE_PLEASE_DC_AND_RECONNECT_LATER).I32(40).U8('F')},
      {"no text at all", first, ZTByteWriter().U8(PKT_TYPE_PLEASE_DC_AND_RECONNECT_LATER)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    const uint32 badBefore = BadPackets();
    uint32 left = 99;
    EXPECT_TRUE(DeliverDirect(mEngine, c.mFrom, c.mPacket, &left));
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(BadPackets(), badBefore + 1);
    EXPECT_EQ(EngineManager()->mDiscardIncoming.load(), 0);
    EXPECT_EQ(mEngine->mProbablyPreloadedSector, 0);
    EXPECT_EQ(mEngine->mTimeToResendHelloAsClient, 0.0f);
    EXPECT_EQ(EngineManager()->mConnections.GetLength(), 2);
    EXPECT_FALSE(mLines->Holds(" PKT_TYPE_PLEASE_DC_AND_RECONNECT_LATER"));
  }
}

// Sectors load for real here (on the load thread), and the program's main loop runs the frames.
class ReconnectLaterLoadingTest : public ReconnectLaterTest
{
protected:
  void SetUp() override
  {
    ReconnectLaterTest::SetUp();
    if (HasFatalFailure())
      return;
    mOwnsThreadManager = gThreadManager == nullptr;
    if (mOwnsThreadManager)
    {
      ZFCreateThreadManager();
      gThreadManager->CreateManagerLock();
    }
    RegisterTestClass<ZTPreloadLogic>(u"ZTPreloadLogic", ZOGameLogic::sClass);
    mSavedDefaultLogic = gIniCache.GetString(u"Config", u"Game", u"DefaultLogic", u"Engine.ZOGameLogic");
    gIniCache.SetString(u"Config", u"Game", u"DefaultLogic", u"ZTPreloadLogic");
    // A host binds the game port or nothing; the sockets live in memory, so any port will do.
    mSavedGamePort = gIniCache.GetString(u"Config", u"Net", u"PCGamePort", u"");
    gIniCache.SetString(u"Config", u"Net", u"PCGamePort", u"29415");
    RegisterSectorFile(u"FixtureOutpost");
    mSavedRunning = gIsRunning;
    gIsRunning = 1;
  }

  void TearDown() override
  {
    ZFWaitForLoadThread(100000);
    gFixedFrameTime = 0.0f;
    gIsRunning = mSavedRunning;
    gIniCache.SetString(u"Config", u"Game", u"DefaultLogic", mSavedDefaultLogic.GetCString());
    gIniCache.SetString(u"Config", u"Net", u"PCGamePort", mSavedGamePort.GetCString());
    ReconnectLaterTest::TearDown();
    if (mOwnsThreadManager)
    {
      gNamedObjectRegistry.ReleaseLock();
      ZFDestroyThreadManager();
    }
  }

  // One pass of the program's main loop, then the peers receive and everyone flushes. A load the
  // pass started finishes first: a peer's turn plays the other role, which the load reads.
  void MainLoopFrame()
  {
    gFixedFrameTime = 0.05f;
    ZFMainLoopPass(0);
    ZFWaitForLoadThread(100000);
    PeersTurnAndFlush();
  }

  // The world the fixture built goes with the client's unload; it holds on to nothing of it.
  void ForgetFixtureWorld()
  {
    mGameLogic = nullptr;
    mEntities.Reset();
    mSpawnSector = nullptr;
  }

  // StepFrame, with the engine's load thread (if its receive started one) finished before the
  // peers run: a peer's turn plays the other role, which the load reads.
  void StepFrameWaitingForLoad()
  {
    mClock->Step(0.05);
    EngineManager()->Update();
    ZFWaitForLoadThread(100000);
    PeersTurnAndFlush();
  }

  bool mOwnsThreadManager = false;
  int32 mSavedRunning = 0;
  ZUString mSavedDefaultLogic;
  ZUString mSavedGamePort;
};

// A host peer that answers the client's new HELLO as a fresh connection, as a host does once
// it severed the old one.
class HostPeerMonitor final : public ZIConnectionMonitor
{
public:
  explicit HostPeerMonitor(ZIChannelListener* inListener) : mListener(inListener) {}
  void OnConnectionCreated(ZUNetConnection* inConnection) override
  {
    inConnection->SetDefaultListener(mListener);
  }
  void OnConnectionUnresponsive(ZUNetConnection*) override {}
  void OnConnectionSeverRequested(ZUNetConnection*) override {}
  void OnRefusingHellos(const ZChar*) override {}

private:
  ZIChannelListener* mListener;
};

// The host's next game with its clients kept: it waits for them to leave (or for 3 s), then
// loads the sector and takes HELLOs again.
TEST_F(ReconnectLaterLoadingTest, HostLoadsTheNextSectorOnceItsClientsHaveGone)
{
  struct Case
  {
    const char* mName;
    bool mClientsAnswer;
  };
  const Case cases[] = {{"the clients leave", true}, {"the clients stay silent", false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ResetPeers();
    mUniverse->mAvatars.Reset();
    mLines->mLines.clear();
    SetRole(ENPT_Host);
    EngineManager()->mAcceptingHellos = 1;
    // The peers' parity and the engine's port: the last load swapped the one and becoming host
    // bound the other anew.
    EngineManager()->mParity = 0;
    mEnginePort = EngineManager()->mBoundPort;
    ZTSessionPeer* peers[2] = {ConnectPeer(), ConnectPeer()};
    RemotePlayer(u"Pat", EngineConnectionTo(peers[0]));
    RemotePlayer(u"Sam", EngineConnectionTo(peers[1]));
    ForgetFixtureWorld();
    ZOGameConfiguration* next = mEngine->mNextGame;
    next->mNextSectorName = ZUString(u"FixtureOutpost");
    next->mHostType = 1;
    next->mPreserveConnectedClients = 1;
    next->mShouldLoadNow = 1;

    MainLoopFrame();
    const float refusedAt = gTotalTime;
    EXPECT_TRUE(mLines->Holds("Not accepting HELLO packets at the moment..."));
    bool answered = false;
    float loadedAt = 0.0f;
    for (int32 i = 0; i < 100 && loadedAt == 0.0f; ++i)
    {
      MainLoopFrame();
      if (mLines->Holds("LoadNextGame : BecomeNetHost + LoadSector"))
        loadedAt = gTotalTime;
      // Each client answers as soon as it has the request.
      if (c.mClientsAnswer && !answered && !Received(peers[0], 0).empty() && !Received(peers[1], 0).empty())
      {
        for (ZTSessionPeer* peer : peers)
          SendFromPeer(peer, 0, ZTByteWriter().U8(PKT_TYPE_PLEASE_DC_ME), false);
        answered = true;
      }
      // Until the load, the next game stays pending and no sector is loaded.
      if (loadedAt == 0.0f)
      {
        EXPECT_EQ(next->mShouldLoadNow, 1);
      }
    }
    ASSERT_GT(loadedAt, 0.0f);
    for (ZTSessionPeer* peer : peers)
      EXPECT_EQ(Received(peer, 0), std::vector<ZTBytes>{ReconnectLater(kNextSector)});
    EXPECT_EQ(CountLines("I am host, calling SeverConnection"), c.mClientsAnswer ? 2u : 0u);
    if (c.mClientsAnswer)
      EXPECT_LT(loadedAt - refusedAt, 1.0f);
    else
      EXPECT_GE(loadedAt - refusedAt, 3.0f);
    MainLoopFrame();
    EXPECT_EQ(next->mShouldLoadNow, 0);
    EXPECT_TRUE(EngineManager()->mConnections.IsEmpty());
    EXPECT_EQ(mEngine->mNetPlayType, ENPT_Host);
    EXPECT_EQ(CountLines("Starting to load sector FixtureOutpost"), 1u);
    ASSERT_EQ(mUniverse->mSectors.GetLength(), 2);
    EXPECT_EQ(mUniverse->mSectors[1]->GetAbsoluteContainer()->GetName(), ZUString(u"FixtureOutpost"));
    EXPECT_EQ(EngineManager()->mAcceptingHellos.load(), 1);
    next->mPreserveConnectedClients = 0;
    next->mHostType = 0;
  }
}

// The client's whole way: asked to come back, it leaves, preloads, joins again over connection
// 0 and binds the preloaded sector when the host names it.
TEST_F(ReconnectLaterLoadingTest, ClientLeavesPreloadsRejoinsAndBindsWithoutLoadingAgain)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  ZTSessionPeer* voicePeer = ConnectPeer();
  ZUNetConnection* first = EngineConnectionTo(host);
  ASSERT_TRUE(first && first->IsFirstConnection());
  first->CreateChannel(5);
  AddLocalPlayer(0);
  mEngine->mDelayToResendHelloAsClient = 1.0f;

  // Kind 32, and in the same datagram a LOAD_SECTOR the client must no longer read.
  SendFromPeer(host, 0, ReconnectLater(kNextSector));
  SendFromPeer(host, 0,
               ZTByteWriter().U8(PKT_TYPE_LOAD_SECTOR).U32(PKT_ZARNITH_BOM).U32(0).Text(kNextSector).U32(0));
  ForgetFixtureWorld();
  float askedAt = 0.0f;
  for (int32 i = 0; i < 4 && askedAt == 0.0f; ++i)
  {
    StepFrameWaitingForLoad();
    if (mEngine->mTimeToResendHelloAsClient > 0.0f)
      askedAt = gTotalTime;
  }
  EXPECT_TRUE(mLines->Holds(" PKT_TYPE_PLEASE_DC_AND_RECONNECT_LATER"));
  EXPECT_TRUE(mLines->Holds(" mWaitingForLoadSectorPacket = true"));
  EXPECT_FALSE(mLines->Holds("HandleLoadSectorPacket()"));
  EXPECT_EQ(mProfile->mIsAcceptingInvite, 1);
  EXPECT_TRUE(mEngine->mPendingSectorName == ZUString(u"FixtureOutpost"));
  EXPECT_EQ(mEngine->mProbablyPreloadedSector, 1);
  EXPECT_FLOAT_EQ(mEngine->mTimeToResendHelloAsClient, askedAt + 1.0f);
  // Only connection 0 is kept, with nothing but a fresh channel 0.
  ASSERT_EQ(EngineManager()->mConnections.GetLength(), 1);
  EXPECT_EQ(EngineManager()->mConnections[0], first);
  EXPECT_EQ(EngineConnectionTo(voicePeer), nullptr);
  EXPECT_EQ(first->GetChannel(5), nullptr);
  EXPECT_EQ(first->mWaitingForLoadSectorPacket, 1);
  EXPECT_TRUE(mUniverse->mAvatars.IsEmpty());
  EXPECT_TRUE(mLines->Holds("Starting to load sector FixtureOutpost"));
  // Kind 33 went at once (unreliable, flushed).
  StepFrameWaitingForLoad();
  const std::vector<ZTBytes> kind33 = {ZTBytes{PKT_TYPE_PLEASE_DC_ME}};
  EXPECT_EQ(Received(host, 0), kind33);

  // The host severs the old connection; the client's next HELLO opens a new one.
  host->mManager.RemoveConnection(host->Connection());
  host->mRecorders.clear();
  HostPeerMonitor monitor(&host->Recorder(0));
  host->mManager.SetConnectionMonitor(&monitor);

  ZFWaitForLoadThread(100000);
  for (int32 i = 0; i < 40 && Received(host, 0).empty(); ++i)
    MainLoopFrame();
  EXPECT_GE(gTotalTime, askedAt + 1.0f);
  EXPECT_TRUE(mLines->Holds("Hello #1 (connection 0)"));
  // Invited, and no cookie yet on the new connection.
  const ZTBytes helloAsInvited = {PKT_TYPE_HELLO, 0x5A, 0x52, 0x54, 0x48, 1, 0, 0, 0, 0};
  ASSERT_EQ(Received(host, 0), std::vector<ZTBytes>{helloAsInvited});
  ASSERT_EQ(mUniverse->mSectors.GetLength(), 2);
  ZOSector* preloaded = mUniverse->mSectors[1];
  ASSERT_EQ(preloaded->mEntities.GetLength(), 1);
  ZEEntity* post = preloaded->mEntities[0];
  post->mShouldReplicate = 1;

  // The host's welcome names the preloaded sector: bound at once, never loaded again.
  host->Recorder(0).mMessages.clear();
  SendFromPeer(host, 0,
               ZTByteWriter().U8(PKT_TYPE_LOAD_SECTOR).U32(PKT_ZARNITH_BOM).U32(0).Text(kNextSector).U32(0));
  SendFromPeer(host, 0, ZTByteWriter().U8(PKT_TYPE_ENTITY_NETCHANNEL).U32(0).U32(7));
  SendFromPeer(host, 0, ZTByteWriter().U8(PKT_TYPE_END_LEVEL_REQUIREMENTS).U32(0));
  for (int32 i = 0; i < 6; ++i)
    MainLoopFrame();
  EXPECT_TRUE(mLines->Holds("HandleLoadSectorPacket() mWaitingForLoadSectorPacket = false"));
  EXPECT_EQ(CountLines("Starting to load sector"), 1u);
  EXPECT_EQ(mEngine->mProbablyPreloadedSector, 0);
  ASSERT_EQ(mUniverse->mSectors.GetLength(), 2);
  EXPECT_EQ(mUniverse->mSectors[1], preloaded);
  EXPECT_EQ(post->mNetChannelIndex, 7);
  ASSERT_NE(first->GetChannel(7), nullptr);
  EXPECT_EQ(first->GetChannel(7)->mListener, static_cast<ZIChannelListener*>(post));
  EXPECT_EQ(Received(host, 0), std::vector<ZTBytes>{ZTBytes{PKT_TYPE_SECTOR_WAS_LOADED}});
  host->mManager.SetConnectionMonitor(nullptr);
}
}  // namespace

namespace
{
// A profile manager that takes over a join by key data when told to.
class KeyJoinProfile : public ZTFakeProfileManager
{
public:
  bool JoinSessionByKey(const ZUArray<uint8>&, const ZUString&, int32) override
  {
    ++mKeyJoins;
    return mTakesOver;
  }
  bool mTakesOver = false;
  int32 mKeyJoins = 0;
};

// The next game's start, each way it can go: as host (advertised or not), as a client joining,
// as a local game, or handed to the profile manager's key-data join after the unload.
TEST_F(ReconnectLaterLoadingTest, NextGameStartsAsHostClientLocalGameOrKeyJoin)
{
  delete mProfile;
  KeyJoinProfile* profile = new KeyJoinProfile;
  mProfile = profile;
  struct Case
  {
    const char* mName;
    int32 mHostType;
    const ZChar* mAddress;
    bool mKeyTakesOver;
    int32 mRole;
    const char* mLine;  // null: none of the three
    int64 mMatchType;   // third SetMatchOptions argument; 0: not called
    int32 mWantsBroadcast;
    bool mLoads;
  };
  const Case cases[] = {
      {"advertised host", 3, u"", false, ENPT_Host, "LoadNextGame : BecomeNetHost + LoadSector", 2, 1, true},
      {"host", 1, u"", false, ENPT_Host, "LoadNextGame : BecomeNetHost + LoadSector", 3, 0, true},
      {"join", 0, u"127.0.0.1", false, ENPT_Client, "LoadNextGame : NetJoin", 3, 0, false},
      {"local game", 0, u"", false, ENPT_SinglePlayer, "LoadNextGame LocalOnlyMode LoadSector", 1, 0, true},
      {"key join taken over", 3, u"", true, ENPT_SinglePlayer, nullptr, 0, 0, false},
  };
  ForgetFixtureWorld();
  ZOGameConfiguration* next = mEngine->mNextGame;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SetRole(ENPT_SinglePlayer);
    mLines->mLines.clear();
    profile->mCalls.clear();
    profile->mTakesOver = c.mKeyTakesOver;
    EngineManager()->mWantsBroadcast = 0;
    next->mNextSectorName = ZUString(u"FixtureOutpost");
    next->mHostType = c.mHostType;
    next->mIPAddress = ZUString(c.mAddress);
    next->mPort = 0x10000 + 4100;  // only the low 16 bits count
    next->mKeyData.Clear();
    if (c.mKeyTakesOver)
      next->mKeyData.Append(7);
    next->mShouldLoadNow = 1;

    MainLoopFrame();
    MainLoopFrame();

    EXPECT_EQ(next->mShouldLoadNow, 0);
    EXPECT_EQ(mEngine->mNetPlayType, c.mRole);
    for (const char* line : {"LoadNextGame : BecomeNetHost + LoadSector", "LoadNextGame : NetJoin",
                             "LoadNextGame LocalOnlyMode LoadSector"})
      EXPECT_EQ(mLines->Holds(line), c.mLine && std::string(c.mLine) == line) << line;
    std::vector<int64> matchTypes;
    for (const ZTFakeProfileManager::Call& call : profile->mCalls)
      if (call.mName == "SetMatchOptions")
        matchTypes.push_back(call.mArguments[2]);
    EXPECT_EQ(matchTypes, c.mMatchType ? std::vector<int64>{c.mMatchType} : std::vector<int64>{});
    EXPECT_EQ(EngineManager()->mWantsBroadcast, c.mWantsBroadcast);
    EXPECT_EQ(mUniverse->mSectors.GetLength(), c.mLoads ? 2 : 1);
    if (c.mRole == ENPT_Client)
    {
      EXPECT_TRUE(mEngine->mServerIP == ZUString(u"127.0.0.1"));
      EXPECT_EQ(mEngine->mServerHostPort, 4100);
    }
  }
  EXPECT_EQ(profile->mKeyJoins, 1);
  mEngine->mServerIP = ZUString();
}
}  // namespace
