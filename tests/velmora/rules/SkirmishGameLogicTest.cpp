// The skirmish game logic's part in a session: the player limit, and the host's welcome of a
// client that reports its sector loaded (kind 3), sent to that client only and only once.
#include <gtest/gtest.h>

#include "engine/net/NetMessageKinds.h"
#include "engine/world/LocalBrainProxy.h"
#include "engine/world/Avatar.h"
#include "engine/world/AvatarLogic.h"
#include "tests/velmora/rules/VelmoraSessionFixture.h"

namespace
{
uint16 ChannelOfCreate(const ZTBytes& inMessage)
{
  return uint16(inMessage[1] | (inMessage[2] << 8));
}
}  // namespace

class SkirmishGameLogicTest : public ZTVelmoraSessionTest
{
public:
  void SetUp() override
  {
    ZTVelmoraSessionTest::SetUp();
    if (HasFatalFailure())
      return;
    mSkirmish = static_cast<SkirmishGameLogic*>(MakeGameLogic(SkirmishGameLogic::sClass));
    ASSERT_NE(mSkirmish, nullptr);
  }

  void TearDown() override
  {
    if (mEngine)
      mEngine->mNextGame = nullptr;
    ZTSessionTest::TearDown();
  }

  void PlayRole(int32 inRole) { SetRole(inRole); }

  // A host with one joining client whose avatar has a logic and a brain proxy, a local player
  // before it, two teams, and the spawn sector's entities: two replicated (one of them
  // destroyed) and one not.
  void MakeHostWithJoiner()
  {
    SetRole(ENPT_Host);
    mPeer = ConnectPeer();
    mConnection = EngineConnectionTo(mPeer);
    ASSERT_NE(mConnection, nullptr);
    Replicated(mSkirmish, 10);
    mSkirmish->mTeamClass = ZOTeam::sClass;
    mSkirmish->mDefaultTeamCount = 2;
    mSkirmish->mTeams.Reset();
    ASSERT_EQ(mSkirmish->CreateTeams(), 2);
    Replicated(mSkirmish->mTeams[0], 11);
    Replicated(mSkirmish->mTeams[1], 12);
    mLocal = Replicated(MakeAvatar(), 20);
    mJoiner = Replicated(MakeAvatar(), 21);
    mJoiner->mConnection = mConnection;
    ZOAvatarLogic* logic = Replicated(
        ZFCreateObjectOfClass<ZOAvatarLogic>(ZUID(u"JoinerLogic", 2), mSpawnSector->GetAbsoluteContainer()),
        30);
    logic->mAvatar = mJoiner;
    mJoiner->mAvatarLogic = logic;
    ZOLocalBrainProxy* brain = Replicated(ZFCreateObjectOfClass<ZOLocalBrainProxy>(
                                              ZUID(u"JoinerBrain", 2), mSpawnSector->GetAbsoluteContainer()),
                                          31);
    brain->mProxyOwner = mJoiner;
    mJoiner->mBrain = brain;
    ASSERT_GE(mEntities.GetLength(), 3);
    Replicated(mEntities[0], 40);
    Replicated(mEntities[1], 41);
    mEntities[1]->SetFlags(EOF_IsDestroyed);
    mEntities[2]->mShouldReplicate = 0;
    mUniverse->mDestroyedEntityChannels.Reset();
    mUniverse->mDestroyedEntityChannels.Append(77);
    mEngine->mObjectsToReplicate.Reset();
  }

  void SendSectorWasLoaded()
  {
    SendFromPeer(mPeer, 0, ZTBytes{PKT_TYPE_SECTOR_WAS_LOADED});
    StepFrames(4);
  }

  std::vector<uint16> CreatedChannels() { return CreatedChannels(Received(mPeer, 0)); }
  static std::vector<uint16> CreatedChannels(const std::vector<ZTBytes>& inMessages)
  {
    std::vector<uint16> channels;
    for (const ZTBytes& message : inMessages)
      if (message.size() >= 3 && message[0] == PKT_TYPE_OBJECT_CREATE)
        channels.push_back(ChannelOfCreate(message));
    return channels;
  }

  SkirmishGameLogic* mSkirmish = nullptr;
  ZTSessionPeer* mPeer = nullptr;
  ZUNetConnection* mConnection = nullptr;
  ZOAvatar* mLocal = nullptr;
  ZOAvatar* mJoiner = nullptr;
};

TEST_F(SkirmishGameLogicTest, MaxPlayersFollowTheNextGamesMultiplayerType)
{
  EXPECT_EQ(mSkirmish->GetMaxPlayers(), 12) << "without a next game";
  ZOGameConfiguration* nextGame =
      ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(u"NextGame", 2), mSpawnSector->GetAbsoluteContainer());
  mEngine->mNextGame = nextGame;
  const struct
  {
    int32 mType;
    int32 mMaxPlayers;
  } cases[] = {{1, 6}, {0, 12}, {2, 12}, {3, 12}, {-1, 12}};
  for (const auto& c : cases)
  {
    nextGame->mMultiplayerType = c.mType;
    EXPECT_EQ(mSkirmish->GetMaxPlayers(), c.mMaxPlayers) << c.mType;
  }
}

TEST_F(SkirmishGameLogicTest, EveryOtherKindIsDeclinedWithTheStreamUntouched)
{
  SetRole(ENPT_Host);
  const ZTBytes cases[] = {{}, {0}, {2, 1, 2}, {4, 0, 0}, {16}, {34, 0xFF}, {255}};
  for (const ZTBytes& bytes : cases)
  {
    ZUBasePacketInputStream stream(bytes.data(), uint32(bytes.size()), nullptr, 1);
    EXPECT_FALSE(mSkirmish->HandleSessionPacket(stream)) << (bytes.empty() ? -1 : bytes[0]);
    EXPECT_EQ(stream.GetBytesLeft(), bytes.size());
    EXPECT_FALSE(stream.IsCorrupt());
  }
}

TEST_F(SkirmishGameLogicTest, AJoinerThatLoadedGetsTheWorldInOrder)
{
  MakeHostWithJoiner();
  mReplications.Clear();
  SendSectorWasLoaded();

  EXPECT_EQ(mConnection->mIsReadyForReplication, 1);
  EXPECT_EQ(mJoiner->mHasLoadedSector, 1);
  EXPECT_EQ(mLocal->mHasLoadedSector, 0);
  EXPECT_EQ(mReplications.All(), (std::vector<ZTReplication>{{mJoiner, u"mHasLoadedSector", true}}));

  // Teams, the logic, every avatar, the joiner's logic and brain proxy, the live replicated
  // entities; then the destroyed channels.
  EXPECT_EQ(CreatedChannels(), (std::vector<uint16>{11, 12, 10, 20, 21, 30, 31, 40}));
  const std::vector<ZTBytes>& session = Received(mPeer, 0);
  ASSERT_FALSE(session.empty());
  EXPECT_EQ(session.back()[0], PKT_TYPE_DESTROYED_ENTITY_NET_CHANNELS);
  EXPECT_EQ(session.back(),
            (ZTBytes{PKT_TYPE_DESTROYED_ENTITY_NET_CHANNELS, 77, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));

  // The live entity's members that differ from its template, on its own channel.
  const std::vector<ZTBytes>& members = Received(mPeer, 40);
  ASSERT_EQ(members.size(), 1u);
  ASSERT_GE(members[0].size(), 5u);
  EXPECT_EQ(members[0][0], PKT_TYPE_OBJECT_MEMBERS);
  int32 count = 0;
  std::memcpy(&count, members[0].data() + 1, 4);
  EXPECT_GT(count, 0);
  EXPECT_TRUE(mLines->Holds("MemberVars for"));
  EXPECT_TRUE(Received(mPeer, 41).empty());
  EXPECT_EQ(BadPackets(), 0u);
}

// The safe form: only a connection with an avatar is welcomed, once; everything else is
// dropped, counted, and sends nothing.
TEST_F(SkirmishGameLogicTest, RefusedReportsSendNothingAndAreCounted)
{
  const struct
  {
    const char* mName;
    void (*mPrepare)(SkirmishGameLogicTest* inTest);
  } cases[] = {
      {"connection without avatar", [](SkirmishGameLogicTest* t) { t->mJoiner->mConnection = nullptr; }},
      {"second report",
       [](SkirmishGameLogicTest* t)
       {
         t->SendSectorWasLoaded();
         t->mPeer->mRecorders.clear();
       }},
      {"report to a client", [](SkirmishGameLogicTest* t) { t->PlayRole(ENPT_Client); }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mPeers.clear();
    for (ZUNetConnection* connection : EngineManager()->mConnections)
      connection->mShouldRemoveNow = 1;
    EngineManager()->Update();
    mUniverse->mAvatars.Reset();
    MakeHostWithJoiner();
    c.mPrepare(this);
    const uint32 badBefore = BadPackets();
    const int32 readyBefore = mConnection->mIsReadyForReplication;

    SendSectorWasLoaded();

    EXPECT_EQ(BadPackets(), badBefore + 1);
    EXPECT_TRUE(CreatedChannels().empty());
    EXPECT_TRUE(Received(mPeer, 40).empty());
    EXPECT_EQ(mConnection->mIsReadyForReplication, readyBefore);
  }
}
