// Host migration on three machines: the engine object (a client) and peers over the in-memory
// link playing the lost host, the next host and other clients byte for byte. The engine takes
// over as the next host, switches to a new host on its NEW_HOST, waits and gives up, or ends
// the session.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/GameFlow.h"
#include "engine/core/Zarnith.h"
#include "engine/session/EngineNetworking.h"
#include "engine/session/HostMigration.h"
#include "engine/world/LocalBrainProxy.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/NetworkObject.h"
#include "engine/world/Avatar.h"
#include "engine/world/AvatarLogic.h"
#include "engine/world/LocalBrain.h"
#include "foundation/io/IniCache.h"
#include "tests/engine/session/SessionFixture.h"

// A bot's brain: it plays on this machine without taking a controller's slot.
#define ZTMIGRATIONBOTBRAIN_MEMBERS(X)

class ZTMigrationBotBrain : public ZOLocalBrain
{
public:
  bool IsLocalPlayer() override { return false; }

  ZREFL_REFLECTED_CLASS(ZTMigrationBotBrain)
};

ZREFL_DEFINE_CLASS(ZTMigrationBotBrain, ZTMIGRATIONBOTBRAIN_MEMBERS)

namespace
{
const uint32 kNoNextHost = 0xFFFFFFFFu;

class HostMigrationTest : public ZTSessionTest
{
protected:
  void SetUp() override
  {
    ZTSessionTest::SetUp();
    if (HasFatalFailure())
      return;
    gIniCache.SetInt(u"Config", u"Net", u"UseHostMigration", 1);
    if (!mEngine->mNextGame)
      mEngine->mNextGame = ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(u"NextGame", 2), nullptr);
    mEngine->mNextGame->mWantsToReturnToStartSector = 0;
    RegisterTestClass<ZTMigrationBotBrain>(u"ZTMigrationBotBrain", ZOLocalBrain::sClass);
    mGameLogic->mPlayerBrainTemplate = ZOLocalBrain::sClass;
    mGameLogic->mAIBrainTemplate = ZTMigrationBotBrain::sClass;
    mGameLogic->mAvatarLogicTemplate = ZOAvatarLogic::sClass;
    // The host's side of a player replicates on channels of its own, as the game's templates say.
    for (ZOClass* replicated : {ZOAvatarLogic::sClass, ZOLocalBrainProxy::sClass})
    {
      ZONetworkObject* defaults = static_cast<ZONetworkObject*>(replicated->mObjectTemplate);
      mSavedDefaults.push_back({defaults, defaults->mShouldReplicate, defaults->mShouldCreateNetChannel});
      defaults->mShouldReplicate = 1;
      defaults->mShouldCreateNetChannel = 1;
    }
    SetRole(ENPT_Client);
    EngineManager()->SetConnectionMonitor(&ZUConnectionMonitor::sInstance);
  }

  void TearDown() override
  {
    gIniCache.SetInt(u"Config", u"Net", u"UseHostMigration", 0);
    if (mEngine)
      mEngine->mGiveUpHostMigrationTime = 0.0f;
    for (const SavedDefaults& saved : mSavedDefaults)
    {
      saved.mDefaults->mShouldReplicate = saved.mShouldReplicate;
      saved.mDefaults->mShouldCreateNetChannel = saved.mShouldCreateNetChannel;
    }
    ZTSessionTest::TearDown();
  }

  // A remote player (human or bot) with a channel and the engine's connection that speaks for it.
  ZOAvatar* Remote(const char16_t* inName, int32 inChannel, ZUNetConnection* inConnection,
                   bool inIsHuman = true)
  {
    ZOAvatar* avatar = MakeAvatar(inIsHuman);
    avatar->mPlayerName = ZUString(inName);
    avatar->mNetChannelIndex = inChannel;
    avatar->mConnection = inConnection;
    avatar->mHasLoadedSector = inConnection ? 1 : 0;
    return avatar;
  }

  ZOAvatar* Me(int32 inChannel)
  {
    ZOAvatar* avatar = AddLocalPlayer(0);
    avatar->mPlayerName = ZUString(u"Me");
    avatar->mNetChannelIndex = inChannel;
    return avatar;
  }

  ZOTestClass* ObjectOnChannel(int32 inChannel)
  {
    ZOTestClass* object =
        ZFCreateObjectOfClass<ZOTestClass>(ZUID(u"Replica", 2), mSpawnSector->GetAbsoluteContainer());
    object->mNetChannelIndex = inChannel;
    return object;
  }

  int32 LinesWith(const std::string& inPart) const
  {
    int32 count = 0;
    for (const std::string& line : mLines->mLines)
      count += line.find(inPart) != std::string::npos ? 1 : 0;
    return count;
  }

  // The lines holding inPart, in order.
  std::vector<std::string> LinesOf(const std::string& inPart) const
  {
    std::vector<std::string> lines;
    for (const std::string& line : mLines->mLines)
      if (line.find(inPart) != std::string::npos)
        lines.push_back(line);
    return lines;
  }

  struct SavedDefaults
  {
    ZONetworkObject* mDefaults;
    ZPBool mShouldReplicate;
    ZPBool mShouldCreateNetChannel;
  };
  std::vector<SavedDefaults> mSavedDefaults;

  bool SessionEnded() const { return mEngine->mNextGame->mWantsToReturnToStartSector == 10; }

  static ZTBytes NewHost(uint32 inNextHost, const std::vector<std::pair<uint16, uint16>>& inRanges)
  {
    ZTByteWriter writer;
    writer.U8(PKT_TYPE_NEW_HOST).U32(inNextHost).U32(uint32(inRanges.size()));
    for (const auto& range : inRanges)
      writer.U16(range.first).U16(range.second);
    return writer.mBytes;
  }

  // The engine's own frames while the lost host says nothing: only the engine's manager runs,
  // and the engine's tick checks the migration wait.
  void EngineFrame(double inSeconds)
  {
    mClock->Step(inSeconds);
    EngineManager()->Update();
    mEngine->CheckHostMigrationGiveUp();
    if (ZUNetManager* manager = EngineManager())
      for (ZUNetConnection* connection : manager->mConnections)
        connection->Flush();
  }
};

// The next host takes over: it names the other client the next host, sends the valid channels
// 1, 2, 3, 7, 8 as two ranges, drops the bot that takes no slot and gives the slot bot a brain.
TEST_F(HostMigrationTest, TheNextHostTakesOverAndTellsTheOtherClient)
{
  ZTSessionPeer* lostHost = ConnectPeer();
  ZTSessionPeer* other = ConnectPeer();
  ZUNetConnection* toLostHost = EngineConnectionTo(lostHost);
  ZUNetConnection* toOther = EngineConnectionTo(other);
  ASSERT_EQ(EngineManager()->mConnections[0], toLostHost);

  Remote(u"Host", 2, toLostHost);
  ZOAvatar* me = Me(1);
  me->mIsNextHost = 1;
  ZOAvatar* bea = Remote(u"Bea", 3, toOther);
  ZOAvatar* slotBot = Remote(u"Slotbot", 7, nullptr, false);
  slotBot->mDoesConsumePlayerSlot = 1;
  ZOAvatar* dropBot = Remote(u"Dropbot", 8, nullptr, false);

  ZUConnectionMonitor::sInstance.OnConnectionUnresponsive(toLostHost);

  EXPECT_TRUE(mLines->Holds("Unresponsive, so DISCONNECTING CONNECTION: IP = 127.0.0.1"));
  EXPECT_TRUE(mLines->Holds("WE ARE THE NEW HOST!  At that point we have 2 connections"));
  EXPECT_TRUE(mEngine->IsHost());
  EXPECT_EQ(mEngine->mNextGame->mHostType, 1);
  EXPECT_EQ(EngineManager()->mAcceptingHellos.load(), 1);
  EXPECT_TRUE(mLines->Holds("NextAvailableNetChannelID: 9"));
  EXPECT_TRUE(mLines->Holds("Valid NetChannel List: 1,2,3,7,8,"));
  EXPECT_TRUE(mLines->Holds("NEW NEXT HOST WILL BE Bea"));
  EXPECT_EQ(bea->mIsNextHost, 1);
  EXPECT_EQ(me->mIsNextHost, 0);

  // Objects made for the take-over continue above the highest channel in use.
  const std::vector<std::string> logics = LinesOf("Sending Avatar Logic");
  ASSERT_EQ(logics.size(), 4u);
  EXPECT_EQ(logics[0], "Sending Avatar Logic [9] for 'Dropbot' [8]");
  EXPECT_NE(logics[3].find("for 'Me' [1]"), std::string::npos);
  EXPECT_EQ(LinesWith("for 'Host'"), 0);
  EXPECT_EQ(LinesOf("Sending New Brain").size(), 1u);
  EXPECT_NE(LinesOf("Sending New Brain")[0].find("for 'Bea' [3]"), std::string::npos);
  EXPECT_TRUE(slotBot->HasLocalBrain());

  EXPECT_EQ(
      LinesOf("for the benefit of the host migration system!"),
      (std::vector<std::string>{"Removing avatar 'Dropbot' for the benefit of the host migration system!"}));
  EXPECT_EQ(dropBot->mRemoveMeFromAvatarList, 1);
  EXPECT_FALSE(mUniverse->mAvatars.Contains(dropBot));
  EXPECT_TRUE(mUniverse->mAvatars.Contains(slotBot));

  // The lost host's connection is gone; the other client is now connection 0 and gets updates.
  EXPECT_EQ(EngineConnectionTo(lostHost), nullptr);
  ASSERT_EQ(EngineManager()->mConnections.GetLength(), 1);
  EXPECT_EQ(EngineManager()->mConnections[0], toOther);
  EXPECT_EQ(toOther->mIsReadyForReplication, 1);
  EXPECT_EQ(me->GetLocalBrain()->mBrainMessage, gIniCache.GetLocalizedString(u"YouAreNowHost"));

  StepFrames(3);
  const ZTBytes expected = NewHost(3, {{1, 2}, {7, 1}});
  ASSERT_FALSE(Received(other, 0).empty());
  EXPECT_EQ(Received(other, 0)[0], expected);
}

// With nothing on a channel the counter starts at 1 (0 is the session channel). Neither the
// lost host's avatar nor a player without a connection can host next; a human not connected
// and loaded goes, a slot bot gets a brain.
TEST_F(HostMigrationTest, NoChannelsAndNoReachableClientGiveChannelOneAndNoNextHost)
{
  ZTSessionPeer* lostHost = ConnectPeer();
  ZOAvatar* host = Remote(u"Host", -1, EngineConnectionTo(lostHost));
  host->mHasLoadedSector = 0;
  ZOAvatar* me = Me(-1);
  me->mIsNextHost = 1;
  ZOAvatar* late = Remote(u"Late", -1, nullptr);
  ZOAvatar* slotBot = Remote(u"Slotbot", -1, nullptr, false);
  slotBot->mDoesConsumePlayerSlot = 1;

  mEngine->HandleConnectionToServerLost();

  EXPECT_TRUE(mLines->Holds("WE ARE THE NEW HOST!  At that point we have 1 connections"));
  EXPECT_TRUE(mLines->Holds("NextAvailableNetChannelID: 1"));
  EXPECT_TRUE(mLines->Holds("NO NEW NEXT HOST CHOSEN.... I have 1 connections currently."));
  EXPECT_EQ(LinesWith("NEW NEXT HOST WILL BE"), 0);
  EXPECT_EQ(late->mIsNextHost, 0);
  EXPECT_EQ(host->mIsNextHost, 0);
  const std::vector<std::string> logics = LinesOf("Sending Avatar Logic");
  ASSERT_FALSE(logics.empty());
  EXPECT_EQ(logics[0], "Sending Avatar Logic [1] for 'Slotbot' [-1]");
  EXPECT_TRUE(mLines->Holds("Player 'Late' cannot follow the host migration: its pilot published no listen port, "
                            "so this machine never connected to it (this sector's brain does not listen)"));
  EXPECT_TRUE(mLines->Holds("Removing avatar 'Late' for the benefit of the host migration system!"));
  EXPECT_FALSE(mUniverse->mAvatars.Contains(late));
  EXPECT_TRUE(slotBot->HasLocalBrain());
}

// The other client: connection 0 becomes the new host's, every object's channel is bound
// there, the next host is taken from the packet, and objects outside the valid list are told
// in object-table order.
TEST_F(HostMigrationTest, TheOtherClientSwitchesConnectionZeroToTheNewHost)
{
  ZTSessionPeer* lostHost = ConnectPeer();
  ZTSessionPeer* newHost = ConnectPeer();
  ZUNetConnection* toNewHost = EngineConnectionTo(newHost);
  mEngine->mNextGame->mIsSystemLink = 1;

  ZOAvatar* hostAvatar = Remote(u"Host", 2, EngineConnectionTo(lostHost));
  ZOAvatar* next = Remote(u"Nova", 1, toNewHost);
  next->mIsNextHost = 1;
  // family 2, port 8080, 127.0.0.1 as the old host stored it; the new host listens on its port
  for (uint8 byte : {2, 0, 0x1F, 0x90, 127, 0, 0, 1})
    next->mIPAddress.Append(uint8(byte));
  next->mListenPort = newHost->mPort;
  ZOAvatar* me = Me(3);
  ZOTestClass* gone9 = ObjectOnChannel(9);
  ZOTestClass* kept7 = ObjectOnChannel(7);
  ZOTestClass* gone5 = ObjectOnChannel(5);
  ZOTestClass* kept8 = ObjectOnChannel(8);

  // Lost host silent: the engine waits for the next host.
  ZUConnectionMonitor::sInstance.OnConnectionUnresponsive(EngineConnectionTo(lostHost));
  EXPECT_NE(mEngine->mGiveUpHostMigrationTime, 0.0f);
  EXPECT_EQ(EngineManager()->mTimeoutsSuspended.load(), 1);
  EngineManager()->mDanglingReferences.Append({gone9, nullptr, 40, nullptr});

  SendFromPeer(newHost, 0, NewHost(3, {{1, 2}, {7, 1}}));
  StepFrames(3);

  EXPECT_TRUE(mLines->Holds("PKT_TYPE_NEW_HOST ( 127.0.0.1 )"));
  ASSERT_FALSE(EngineManager()->mConnections.IsEmpty());
  EXPECT_EQ(EngineManager()->mConnections[0], toNewHost);
  EXPECT_EQ(EngineConnectionTo(lostHost), nullptr);
  EXPECT_EQ(EngineManager()->mTimeoutsSuspended.load(), 0);
  EXPECT_EQ(mEngine->mGiveUpHostMigrationTime, 0.0f);
  EXPECT_TRUE(EngineManager()->mDanglingReferences.IsEmpty());
  EXPECT_EQ(mEngine->mServerIP, ZUString(u"127.0.0.1"));
  EXPECT_TRUE(next->mIPAddress.IsEmpty());
  EXPECT_FALSE(SessionEnded());

  for (ZONetworkObject* object : std::vector<ZONetworkObject*>{next, hostAvatar, me, kept7, kept8})
  {
    NetChannel* channel = toNewHost->GetChannel(object->mNetChannelIndex);
    ASSERT_NE(channel, nullptr) << object->mNetChannelIndex;
    EXPECT_EQ(channel->mListener, static_cast<ZIChannelListener*>(object));
  }
  EXPECT_EQ(me->mIsNextHost, 1);
  EXPECT_EQ(next->mIsNextHost, 0);
  EXPECT_TRUE(mLines->Holds("NextNewHostAvatar: Me, "));
  EXPECT_TRUE(mLines->Holds("Valid NetChannel List: 1,2,3,7,8,"));
  const std::string gone9Name = ZTNarrow(gone9->GetName().GetCString());
  const std::string gone5Name = ZTNarrow(gone5->GetName().GetCString());
  EXPECT_EQ(LinesOf("NoLongerExistsOnHost"),
            (std::vector<std::string>{
                "NetworkObject " + gone9Name + " ( NetChannelIndex: 9 ) NoLongerExistsOnHost",
                "NetworkObject " + gone5Name + " ( NetChannelIndex: 5 ) NoLongerExistsOnHost"}));
  EXPECT_EQ(toNewHost->GetChannel(gone5->mNetChannelIndex), nullptr);
}

// Without a system-link game the stored host text is the decimal user id; references that
// wait on replication from another connection stay (once).
TEST_F(HostMigrationTest, NewHostTextIsTheUserIdOutsideSystemLinkAndKeptReferencesStay)
{
  ConnectPeer();
  // The new host is reached through the platform by its user id.
  const uint8 idBytes[] = {0x15, 0xCD, 0x5B, 0x07, 0, 0, 0x10, 0x01};
  uint64 userID = 0;
  std::memcpy(&userID, idBytes, sizeof(userID));
  NetAddress platformAddress;
  platformAddress.Set(&userID, ENA_UserID);
  ZUNetConnection* toNewHost = EngineManager()->AddConnection(platformAddress);
  ZOAvatar* next = Remote(u"Nova", 1, toNewHost);
  next->mIsNextHost = 1;
  for (uint8 byte : idBytes)
    next->mIPAddress.Append(byte);
  std::memcpy(next->mOnlineID.mData, idBytes, sizeof(idBytes));
  EngineManager()->mDanglingReferences.Append({next, nullptr, 40, nullptr});
  EngineManager()->mReplicationFromOtherConnection = 1;

  EXPECT_TRUE(DeliverDirect(mEngine, toNewHost, NewHost(kNoNextHost, {{1, 0}})));

  EXPECT_EQ(mEngine->mServerIP, ZUString(u"76561193788755221"));
  EXPECT_EQ(EngineManager()->mDanglingReferences.GetLength(), 1);
  EXPECT_EQ(EngineManager()->mReplicationFromOtherConnection, 0);
  EXPECT_EQ(next->mIsNextHost, 1);  // no next host named: the flags stay
  EXPECT_EQ(EngineManager()->mConnections[0], toNewHost);
}

// Who may send NEW_HOST, and what a packet must hold before anything changes.
TEST_F(HostMigrationTest, NewHostFromTheWrongSenderOrMalformedChangesNothingOrEndsTheSession)
{
  enum EOutcome
  {
    Refused,
    Ended
  };
  enum ESender
  {
    LostHost,
    Unknown,
    OtherPeer,
    NextHost
  };
  struct Case
  {
    const char* mName;
    ESender mSender;
    ZTBytes mPacket;
    EOutcome mOutcome;
    int32 mRole;
  };
  const ZTBytes good = NewHost(kNoNextHost, {{1, 2}});
  const Case cases[] = {
      {"on connection 0", LostHost, good, Ended, ENPT_Client},
      {"on a connection the manager does not hold", Unknown, good, Ended, ENPT_Client},
      {"from a peer that is not the next host", OtherPeer, good, Refused, ENPT_Client},
      {"to a host", NextHost, good, Refused, ENPT_Host},
      {"range count past the end", NextHost,
       ZTByteWriter().U8(PKT_TYPE_NEW_HOST).U32(kNoNextHost).U32(3).U16(1).U16(0), Refused, ENPT_Client},
      {"no range count", NextHost, ZTByteWriter().U8(PKT_TYPE_NEW_HOST).U32(kNoNextHost), Refused,
       ENPT_Client},
      {"ranges out of order", NextHost, NewHost(kNoNextHost, {{7, 0}, {1, 0}}), Refused, ENPT_Client},
      {"ranges overlapping", NextHost, NewHost(kNoNextHost, {{1, 4}, {3, 0}}), Refused, ENPT_Client},
      {"range past the last channel", NextHost, NewHost(kNoNextHost, {{65535, 1}}), Refused, ENPT_Client},
  };
  for (const Case& c : cases)
  {
    ResetPeers();
    mUniverse->mAvatars.Clear();
    mLines->mLines.clear();
    mEngine->mNextGame->mWantsToReturnToStartSector = 0;
    SetRole(ENPT_Client);
    ZTSessionPeer* lostHost = ConnectPeer();
    ZTSessionPeer* nextHost = ConnectPeer();
    ZTSessionPeer* otherPeer = ConnectPeer();
    ZOAvatar* nova = Remote(u"Nova", 1, EngineConnectionTo(nextHost));
    nova->mIsNextHost = 1;
    // Nova plays at the next host peer's address, as the host recorded it.
    const uint64 address = ZFNetAddressFromString(u"127.0.0.1", nextHost->mPort).GetUserID();
    for (int32 i = 0; i < 8; ++i)
      nova->mIPAddress.Append(uint8(address >> (8 * i)));
    Remote(u"Otto", 2, EngineConnectionTo(otherPeer));
    ZUNetConnection* const first = EngineManager()->mConnections[0];
    ZUNetConnection* sender = c.mSender == LostHost    ? EngineConnectionTo(lostHost)
                              : c.mSender == Unknown   ? nextHost->Connection()
                              : c.mSender == OtherPeer ? EngineConnectionTo(otherPeer)
                                                       : EngineConnectionTo(nextHost);
    SetRole(c.mRole);
    const uint32 badBefore = BadPackets();

    uint32 left = 99;
    EXPECT_TRUE(DeliverDirect(mEngine, sender, c.mPacket, &left)) << c.mName;
    EXPECT_EQ(left, 0u) << c.mName;

    if (c.mOutcome == Ended)
    {
      EXPECT_TRUE(SessionEnded()) << c.mName;
      EXPECT_TRUE(mLines->Holds(std::string("HandleConnectionToServerLost() because we didn't need to swap "
                                            "connections? what... swapIndex = ") +
                                (c.mSender == LostHost ? "0" : "-1")))
          << c.mName;
    }
    else
    {
      EXPECT_FALSE(SessionEnded()) << c.mName;
      EXPECT_EQ(BadPackets(), badBefore + (c.mSender == Unknown ? 0 : 1)) << c.mName;
      ASSERT_FALSE(EngineManager()->mConnections.IsEmpty()) << c.mName;
      EXPECT_EQ(EngineManager()->mConnections[0], first) << c.mName;
      EXPECT_EQ(LinesWith("Valid NetChannel List"), 0) << c.mName;
    }
  }
}

// Losing the host: migration off, no next host, or another machine's next host to wait for.
TEST_F(HostMigrationTest, LosingTheHostEndsTheSessionOrWaits)
{
  struct Case
  {
    const char* mName;
    int32 mUseHostMigration;
    bool mHasNextHost;
    const char* mLine;  // null: waits
  };
  const Case cases[] = {
      {"migration disabled", 0, true, "HandleConnectionToServerLost() because host migration is disabled"},
      {"no next host", 1, false,
       "HandleConnectionToServerLost() because we couldn't find the next host avatar"},
      {"next host elsewhere", 1, true, nullptr},
  };
  for (const Case& c : cases)
  {
    ResetPeers();
    mUniverse->mAvatars.Clear();
    mLines->mLines.clear();
    mEngine->mNextGame->mWantsToReturnToStartSector = 0;
    mEngine->mGiveUpHostMigrationTime = 0.0f;
    EngineManager()->SetTimeoutsSuspended(0);
    SetRole(ENPT_Client);
    gIniCache.SetInt(u"Config", u"Net", u"UseHostMigration", c.mUseHostMigration);
    ZTSessionPeer* lostHost = ConnectPeer();
    Remote(u"Nova", 1, nullptr)->mIsNextHost = c.mHasNextHost ? 1 : 0;

    ZUConnectionMonitor::sInstance.OnConnectionUnresponsive(EngineConnectionTo(lostHost));

    EXPECT_TRUE(
        mLines->Holds("calling HandleConnectionToServerLost as a result of SeverConnection since I'm a "
                      "client and called SeverConnection on connection 0!"))
        << c.mName;
    if (c.mLine)
    {
      EXPECT_TRUE(mLines->Holds(c.mLine)) << c.mName;
      EXPECT_TRUE(SessionEnded()) << c.mName;
      EXPECT_EQ(mEngine->mGiveUpHostMigrationTime, 0.0f) << c.mName;
    }
    else
    {
      EXPECT_FALSE(SessionEnded()) << c.mName;
      EXPECT_FLOAT_EQ(mEngine->mGiveUpHostMigrationTime, gTotalTime + 15.0f) << c.mName;
      EXPECT_EQ(EngineManager()->mTimeoutsSuspended.load(), 1) << c.mName;
      EXPECT_TRUE(mEngine->IsClient()) << c.mName;
      // Nova's pilot published no port, so nothing connects the two: the wait is said to be in vain.
      EXPECT_TRUE(mLines->Holds("The next host 'Nova' has no connection to this machine (its pilot published no "
                                "listen port): this player cannot follow the host migration"))
          << c.mName;
    }
  }
}

// A waiting client that hears nothing from the next host gives up 15 s after the loss, once,
// with time-outs running again.
TEST_F(HostMigrationTest, AWaitingClientGivesUpAfterFifteenSecondsOnce)
{
  EngineManager()->mReleaseTimeoutDelay = 2.0f;
  ZTSessionPeer* lostHost = ConnectPeer();
  Remote(u"Nova", 1, nullptr)->mIsNextHost = 1;
  StepFrames(2);

  double lostAt = 0;
  double gaveUpAt = 0;
  for (int32 frame = 0; frame < 500 && gaveUpAt == 0; ++frame)
  {
    EngineFrame(0.05);
    if (lostAt == 0 && mLines->Holds("Unresponsive, so DISCONNECTING CONNECTION"))
      lostAt = ZTSteppedClock::Now();
    if (mLines->Holds("because we are giving up on host migration"))
      gaveUpAt = ZTSteppedClock::Now();
  }
  (void)lostHost;
  ASSERT_NE(lostAt, 0);
  ASSERT_NE(gaveUpAt, 0);
  EXPECT_NEAR(gaveUpAt - lostAt, 15.0, 0.06);
  EXPECT_EQ(EngineManager()->mTimeoutsSuspended.load(), 0);
  EXPECT_TRUE(SessionEnded());

  for (int32 frame = 0; frame < 100; ++frame)
    EngineFrame(0.05);
  EXPECT_EQ(LinesWith("because we are giving up on host migration"), 1);
  EXPECT_EQ(LinesWith("Unresponsive, so DISCONNECTING CONNECTION"), 1);
  EXPECT_EQ(mEngine->mGiveUpHostMigrationTime, 0.0f);
}
}  // namespace
