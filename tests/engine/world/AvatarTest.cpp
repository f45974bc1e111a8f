// Avatars on a world built in code: the client's reactions to replicated members, leaving the
// game, and the two connection hooks (loaded sector, received voice).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/net/AvatarPending.h"
#include "engine/net/NetConnection.h"
#include "engine/world/Avatar.h"
#include "engine/world/GameConfiguration.h"
#include "engine/world/GameLogic.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Teams.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/world/GameWorldFixture.h"

namespace
{
struct ZCVoiceCall
{
  std::vector<uint8> mData;
  int32 mController;
  uint64 mTalker;
};
std::vector<ZCVoiceCall> sVoiceCalls;
void RecordVoice(const uint8* inData, int32 inLength, int32 inController, uint64 inTalker)
{
  sVoiceCalls.push_back({std::vector<uint8>(inData, inData + inLength), inController, inTalker});
}

class ZTAvatarTest : public ZTGameWorldTest
{
protected:
  void SetUp() override
  {
    ZTGameWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_NE(ZOAvatar::sClass, nullptr);
    sVoiceCalls.clear();
    gVoiceLayerHooks.mSubmitRemoteVoiceData = &RecordVoice;
    mOldFrameDeltaTime = gFrameDeltaTime;
    gFrameDeltaTime = 1.0f / 60.0f;
    mOldLocFile = gIniCache.mLocalizationFile;
    mOldLocSection = gIniCache.mLocalizationSection;
    gIniCache.mLocalizationFile = ZUString(u"AvatarLoc");
    gIniCache.mLocalizationSection = ZUString(u"Text");
    gIniCache.SetString(u"AvatarLoc", u"Text", u"PlayerJoined", u"%ls joined");
  }

  void TearDown() override
  {
    gIniCache.mLocalizationFile = mOldLocFile;
    gIniCache.mLocalizationSection = mOldLocSection;
    gFrameDeltaTime = mOldFrameDeltaTime;
    gVoiceLayerHooks = kDefaultVoiceLayerHooks;
    ZTGameWorldTest::TearDown();
  }

  // An avatar in the universe's list; with a local brain when inIsLocal.
  ZOAvatar* MakeAvatar(bool inIsHuman, bool inIsLocal = false)
  {
    ZOAvatar* avatar = ZFCreateObjectOfClass<ZOAvatar>(ZUID(), nullptr);
    avatar->mIsHumanControlled = inIsHuman ? 1 : 0;
    if (inIsLocal)
    {
      ZOLocalBrain* brain = ZFCreateObjectOfClass<ZOLocalBrain>(ZUID(), nullptr);
      brain->mAvatar = avatar;
      avatar->mBrain = brain;
    }
    mUniverse->mAvatars.Append(avatar);
    return avatar;
  }

  // The local player of controller 0 (the only local brain).
  ZOLocalBrain* MakeLocalPlayer()
  {
    ZOAvatar* avatar = MakeAvatar(true, true);
    mUniverse->mLocalPlayerAvatars[0] = avatar;
    return avatar->GetLocalBrain();
  }

  static void Replicated(ZOAvatar* inAvatar, const ZChar* inMember)
  {
    inAvatar->OnMemberVarReplicated(ZUID(inMember));
  }

  float mOldFrameDeltaTime = 0.0f;
  ZUString mOldLocFile;
  ZUString mOldLocSection;
};

TEST_F(ZTAvatarTest, CreatedAtRunTimeIsJoiningAndHasNoChannel)
{
  ZOAvatar* avatar = MakeAvatar(true);
  EXPECT_TRUE(avatar->mPlayerName == u"[PlayerJoining]");
  EXPECT_EQ(avatar->mNetChannelIndex, -1);
  EXPECT_TRUE(ZFIsOnlineIdEmpty(avatar->mOnlineID));
}

// A client knows a human from a bot only by the avatar's creation: without the flag, every remote
// pilot would be taken for a bot (its ship's health scaled by a bot's factor, no human's feedback).
TEST_F(ZTAvatarTest, WhetherAHumanPlaysTravelsWithTheCreation)
{
  ZOObject* classTemplate = ZOAvatar::sClass->mObjectTemplate;
  ASSERT_NE(classTemplate, nullptr);
  for (const bool human : {true, false})
  {
    ZOAvatar* avatar = MakeAvatar(human);
    std::vector<std::u16string> sent;
    for (ZCMemberVar* member : ZOAvatar::sClass->mMVsToReplicateOnCreate)
      if (!member->IsValueEqual(avatar, classTemplate))
        sent.push_back(member->mID.ToString().GetCString());
    const bool flagSent = std::find(sent.begin(), sent.end(), u"mIsHumanControlled") != sent.end();
    EXPECT_EQ(flagSent, human) << human;
  }
}

TEST_F(ZTAvatarTest, FriendAndEnemyByFaction)
{
  ZOAvatar* a = MakeAvatar(true);
  ZOAvatar* b = MakeAvatar(false);
  const struct
  {
    int32 mFactionA, mFactionB;
    bool mFriendly, mEnemy;
  } kCases[] = {{0, 0, true, false}, {1, 1, true, false}, {1, 2, false, true}};
  for (const auto& c : kCases)
  {
    a->mFaction = c.mFactionA;
    b->mFaction = c.mFactionB;
    EXPECT_EQ(a->IsFriendly(b), c.mFriendly) << c.mFactionA << " vs " << c.mFactionB;
    EXPECT_EQ(a->IsEnemy(b), c.mEnemy) << c.mFactionA << " vs " << c.mFactionB;
  }
  EXPECT_FALSE(a->IsFriendly(nullptr));
  EXPECT_FALSE(a->IsEnemy(nullptr));
}

// The joined notice is shown once per avatar, never for the joining name, and carries a name
// with mark-up and '%' as plain text.
TEST_F(ZTAvatarTest, JoinedNoticeShownOnceWithTheNameAsText)
{
  ZOLocalBrain* brain = MakeLocalPlayer();
  ZOAvatar* remote = MakeAvatar(true);
  mGameLogic->mGameStage = 1;

  remote->mPlayerName = ZUString(u"[PlayerJoining]");
  Replicated(remote, u"mPlayerName");
  EXPECT_FALSE(remote->mHasJoinedGame);
  EXPECT_TRUE(brain->mBrainMessage.GetStringLength() == 0);

  remote->mPlayerName = ZUString(u"%ls<b>{x}");
  Replicated(remote, u"mPlayerName");
  EXPECT_TRUE(remote->mHasJoinedGame);
  EXPECT_TRUE(brain->mBrainMessage == u"%ls<b>{x} joined") << ZTestNarrow(brain->mBrainMessage.GetCString());

  remote->mPlayerName = ZUString(u"Renamed");
  Replicated(remote, u"mPlayerName");
  EXPECT_EQ(brain->mPendingBrainMessages.GetLength(), 0);
}

TEST_F(ZTAvatarTest, JoinedNoticeConditions)
{
  const struct
  {
    const char* mCase;
    int32 mStage;
    bool mIsHuman;
    int32 mAssaultRound;
    float mGameTime;
    bool mShown;
  } kCases[] = {
      {"playing", 1, true, 0, 0.0f, true},
      {"before the start", 0, true, 0, 0.0f, false},
      {"a bot", 1, false, 0, 0.0f, false},
      {"later assault round, early", 1, true, 2, 10.0f, false},
      {"later assault round, after ten seconds", 1, true, 2, 10.5f, true},
  };
  for (const auto& c : kCases)
  {
    ZOLocalBrain* brain = MakeLocalPlayer();
    ZOAvatar* remote = MakeAvatar(c.mIsHuman);
    mGameLogic->mGameStage = c.mStage;
    mGameLogic->mGameTime = c.mGameTime;
    mUniverse->mAssaultRoundNumber = c.mAssaultRound;
    remote->mPlayerName = ZUString(u"Bo");
    Replicated(remote, u"mPlayerName");
    EXPECT_TRUE(remote->mHasJoinedGame) << c.mCase;
    EXPECT_EQ(brain->mBrainMessage.GetStringLength() != 0, c.mShown) << c.mCase;
  }
}

// With two local players (split screen) nobody is told, and nothing stops.
TEST_F(ZTAvatarTest, JoinedNoticeNeedsASingleLocalPlayer)
{
  ZOLocalBrain* first = MakeLocalPlayer();
  ZOAvatar* second = MakeAvatar(true, true);
  mUniverse->mLocalPlayerAvatars[1] = second;
  ZOAvatar* remote = MakeAvatar(true);
  mGameLogic->mGameStage = 1;
  remote->mPlayerName = ZUString(u"Bo");
  Replicated(remote, u"mPlayerName");
  EXPECT_TRUE(remote->mHasJoinedGame);
  EXPECT_EQ(first->mBrainMessage.GetStringLength(), 0);
  EXPECT_EQ(second->GetLocalBrain()->mBrainMessage.GetStringLength(), 0);
}

TEST_F(ZTAvatarTest, NextHostLogLines)
{
  ZOAvatar* avatar = MakeAvatar(true);
  avatar->mPlayerName = ZUString(u"Ann");
  ZTestLogCapture log;
  avatar->mIsNextHost = 1;
  Replicated(avatar, u"mIsNextHost");
  avatar->mIsNextHost = 0;
  Replicated(avatar, u"mIsNextHost");
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0], u"NEXT HOST AVATAR: Ann = true");
  EXPECT_EQ(log.Lines()[1], u"NEXT HOST AVATAR: Ann = false");
}

TEST_F(ZTAvatarTest, ReplicatedBrainIsBoundAndSpawnedOnce)
{
  ZOAvatar* avatar = MakeAvatar(true, true);
  ZOLocalBrain* brain = avatar->GetLocalBrain();
  brain->mAvatar = nullptr;
  mProfile->mActiveController = 1;
  Replicated(avatar, u"mBrain");
  EXPECT_EQ(brain->mAvatar, avatar);
  EXPECT_EQ(brain->mControllerId, 1);
  EXPECT_EQ(mUniverse->mLocalPlayerAvatars[1], avatar);
}

// A team change on the host replicates mTeam and ends the current ship on its next tick.
TEST_F(ZTAvatarTest, TeamChangeKillsTheMainEntityWithinOneTick)
{
  mEngine->SetNetPlayType(ENPT_Host);
  ZOAvatar* avatar = MakeAvatar(true);
  ZEEntity* ship = mEntities[0];
  avatar->mMainEntity = ship;
  ZOTeam* team = ZFCreateObjectOfClass<ZOTeam>(ZUID(), mGameLogic);
  team->mFaction = 2;

  avatar->SetTeam(team);
  EXPECT_EQ(avatar->mTeam, team);
  EXPECT_EQ(avatar->mFaction, 2);
  EXPECT_EQ(mReplications.All(), std::vector<ZTReplication>({{avatar, u"mTeam", true}}));

  mSpawnSector->Tick();
  EXPECT_TRUE(ship->IsAnyFlags(EOF_IsDestroyed));
}

// On a client the team list follows the replicated mTeam: out of the old team, into the new.
TEST_F(ZTAvatarTest, ReplicatedTeamMovesTheMembership)
{
  mEngine->SetNetPlayType(ENPT_Client);
  ZOTeam* first = ZFCreateObjectOfClass<ZOTeam>(ZUID(), mGameLogic);
  ZOTeam* second = ZFCreateObjectOfClass<ZOTeam>(ZUID(), mGameLogic);
  first->mFaction = 1;
  second->mFaction = 2;
  mGameLogic->mTeams.Append(first);
  mGameLogic->mTeams.Append(second);
  ZOAvatar* avatar = MakeAvatar(true);
  first->mMembers.Append(avatar);
  avatar->mTeam = second;
  Replicated(avatar, u"mTeam");
  Replicated(avatar, u"mTeam");
  EXPECT_EQ(first->mMembers.GetLength(), 0);
  ASSERT_EQ(second->mMembers.GetLength(), 1);
  EXPECT_EQ(second->mMembers[0], avatar);
  EXPECT_EQ(avatar->mFaction, 2);
}

// Leaving on the host: the player's entities go, a human's server seat and the avatar itself
// go, and the next-host flag passes to the first remaining human that another machine controls.
TEST_F(ZTAvatarTest, RemoveFromGameOnTheHostHandsOnTheNextHost)
{
  mEngine->SetNetPlayType(ENPT_Host);
  ZOAvatar* leaving = MakeAvatar(true);
  ZOAvatar* bot = MakeAvatar(false);
  ZOAvatar* local = MakeAvatar(true, true);
  ZOAvatar* remoteA = MakeAvatar(true);
  ZOAvatar* remoteB = MakeAvatar(true);
  leaving->mIsNextHost = 1;
  ZEEntity* ship = mEntities[1];
  ship->mAvatar = leaving;
  ship->mShouldReplicate = 1;
  mEngine->mObjectsToReplicate.Append(ship);

  leaving->RemoveFromGame();

  EXPECT_TRUE(ship->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_EQ(ship->mAvatar, nullptr);
  EXPECT_FALSE(mEngine->mObjectsToReplicate.Contains(ship));
  EXPECT_FALSE(mEntities[0]->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_FALSE(mUniverse->mAvatars.Contains(leaving));
  ASSERT_EQ(mProfile->CountOf("RemovePlayerFromServer"), 1);
  EXPECT_EQ(mProfile->mCalls.back().mObject, leaving);
  EXPECT_TRUE(leaving->IsGarbage());

  EXPECT_FALSE(bot->mIsNextHost);
  EXPECT_FALSE(local->mIsNextHost);
  EXPECT_TRUE(remoteA->mIsNextHost);
  EXPECT_FALSE(remoteB->mIsNextHost);
  EXPECT_EQ(mReplications.All(), std::vector<ZTReplication>({{remoteA, u"mIsNextHost", true}}));
}

TEST_F(ZTAvatarTest, RemoveFromGameKeepsABotAndAClientHandsNothingOn)
{
  mEngine->SetNetPlayType(ENPT_Client);
  ZOAvatar* bot = MakeAvatar(false);
  ZOAvatar* remote = MakeAvatar(true);
  bot->mIsNextHost = 1;
  bot->RemoveFromGame();
  EXPECT_FALSE(mUniverse->mAvatars.Contains(bot));
  EXPECT_FALSE(bot->IsGarbage());
  EXPECT_EQ(mProfile->CountOf("RemovePlayerFromServer"), 0);
  EXPECT_FALSE(remote->mIsNextHost);
}

// The connection hooks answer through the avatar whose mConnection is the connection.
TEST_F(ZTAvatarTest, ConnectionHooksFollowTheConnectionsAvatar)
{
  NetAddress address;
  ZUNetConnection connection(address, nullptr);
  ZUNetConnection stranger(address, nullptr);
  ZOLocalBrain* brain = MakeLocalPlayer();
  brain->mControllerId = 2;
  ZOAvatar* remote = MakeAvatar(true);
  remote->mConnection = &connection;
  remote->mOnlineID.mData[0] = 0x34;
  remote->mOnlineID.mData[1] = 0x12;
  EXPECT_EQ(mEngine->GetAvatarForConnection(&connection), remote);
  EXPECT_EQ(mEngine->GetAvatarForConnection(&stranger), nullptr);

  EXPECT_FALSE(ZFConnectionHasLoadedAvatar(nullptr));
  EXPECT_FALSE(ZFConnectionHasLoadedAvatar(&stranger));
  EXPECT_FALSE(ZFConnectionHasLoadedAvatar(&connection));
  remote->mHasLoadedSector = 1;
  EXPECT_TRUE(ZFConnectionHasLoadedAvatar(&connection));

  const uint8 voice[3] = {1, 2, 3};
  ZFPlayReceivedVoice(voice, 3, &stranger);
  EXPECT_TRUE(sVoiceCalls.empty());
  ZFPlayReceivedVoice(voice, 3, &connection);
  ASSERT_EQ(sVoiceCalls.size(), 1u);
  EXPECT_EQ(sVoiceCalls[0].mData, std::vector<uint8>({1, 2, 3}));
  EXPECT_EQ(sVoiceCalls[0].mController, 2);
  EXPECT_EQ(sVoiceCalls[0].mTalker, 0x1234u);

  // Without a local player the voice plays on no controller.
  mUniverse->mLocalPlayerAvatars[0] = nullptr;
  ZFPlayReceivedVoice(voice, 3, &connection);
  ASSERT_EQ(sVoiceCalls.size(), 2u);
  EXPECT_EQ(sVoiceCalls[1].mController, -1);

  // A sender without an online identity is dropped.
  remote->mOnlineID = ZCOnlineId();
  ZFPlayReceivedVoice(voice, 3, &connection);
  EXPECT_EQ(sVoiceCalls.size(), 2u);
  remote->mConnection = nullptr;
}

// A removed connection's log names the player that held it; a player already out of the
// universe's list (its avatar garbage) is found by the search of the object table.
TEST_F(ZTAvatarTest, ConnectionRemovalNamesTheAvatarThatHeldIt)
{
  NetAddress address;
  ZUNetConnection connection(address, nullptr);
  ZOAvatar* remote = MakeAvatar(true);
  remote->mConnection = &connection;
  const std::u16string name(ZOObject::GetName(remote).GetCString());
  {
    ZTestLogCapture log;
    mEngine->LogConnectionRemoval(&connection);
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[1], u"       Index of that connection in the connections array: -1");
    EXPECT_EQ(log.Lines()[2], u"       Avatar for that connection: " + name);
  }
  mUniverse->mAvatars.RemoveAt(mUniverse->mAvatars.Find(remote));
  remote->SetIsGarbage(true);
  // Another player without that connection is neither named nor listed.
  MakeAvatar(true);
  {
    ZTestLogCapture log;
    mEngine->LogConnectionRemoval(&connection);
    ASSERT_EQ(log.Lines().size(), 4u);
    EXPECT_EQ(log.Lines()[2], u"       Avatar for that connection not found in mAvatars array, so looking in object "
                              u"table in case it's garbage or something");
    const std::string digits = std::to_string(int32(remote->mFlags));
    const std::u16string flags(digits.begin(), digits.end());
    EXPECT_EQ(log.Lines()[3], u"       Avatar in object table for that connection: " + name + u" with flags " + flags);
  }
  remote->mConnection = nullptr;
}
}  // namespace

namespace
{
// A client's voice set-up for a remote player: a connection is made once its address and its
// listen port are known, whichever arrives last; until then it is marked as still to be made.
// The address is the online identity in an online game, the host's address record in a
// local-network game, where players have no identity (there a missing identity must not wait
// for ever: the peer connections host migration needs would never exist).
TEST_F(ZTAvatarTest, VoiceConnectionWaitsForAddressAndPort)
{
  mEngine->SetNetPlayType(ENPT_Client);
  MakeLocalPlayer();
  ZOGameConfiguration* nextGame = ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(), nullptr);
  ZOGameConfiguration* savedNextGame = mEngine->mNextGame;
  mEngine->mNextGame = nextGame;
  const struct
  {
    const char* mCase;
    bool mLocalNetwork, mHasAddress, mHasID;
    int32 mPort;
    bool mConnectsAtCreation, mMarked;
    bool mHostsRecord = false;  // the address is the host's 8-byte record of the HELLO's source
  } kCases[] = {
      {"no address", false, false, true, 5, false, false},
      {"identity and port", false, true, true, 5, true, false},
      {"no identity", false, true, false, 5, false, true},
      {"no port", false, true, true, 0, false, true},
      {"no port, a record's port does not do online", false, true, true, 0, false, true, true},
      {"local network: address and port", true, true, false, 5, true, false},
      {"local network: no port", true, true, false, 0, false, true},
      {"local network: no port, the record's port", true, true, false, 0, true, false, true},
      {"local network: no address", true, false, false, 5, false, false},
  };
  // Family 2, port 29091, 127.0.0.1.
  const uint8 kRecord[8] = {2, 0, 0x71, 0xA3, 127, 0, 0, 1};
  for (const auto& c : kCases)
  {
    mProfile->mCalls.clear();
    nextGame->mIsSystemLink = c.mLocalNetwork ? 1 : 0;
    ZOAvatar* remote = ZFCreateObjectOfClass<ZOAvatar>(ZUID(), nullptr);
    remote->mIsHumanControlled = 1;
    if (c.mHostsRecord)
      for (uint8 byte : kRecord)
        remote->mIPAddress.Append(byte);
    else if (c.mHasAddress)
      remote->mIPAddress.Append(127);
    remote->mOnlineID.mData[3] = c.mHasID ? 9 : 0;
    remote->mListenPort = c.mPort;
    remote->HandleClientReceivedReplication();
    EXPECT_TRUE(mUniverse->mAvatars.Contains(remote)) << c.mCase;
    EXPECT_EQ(mProfile->CountOf("CreateVoiceConnectionForAvatar"), c.mConnectsAtCreation ? 1 : 0) << c.mCase;
    EXPECT_EQ(remote->mNeedsVoiceConnectionCreated != 0, c.mMarked) << c.mCase;
    if (c.mHostsRecord)
    {
      EXPECT_EQ(ZFGetAvatarPeerPort(remote), c.mLocalNetwork ? 29091 : 0) << c.mCase;
    }
  }

  // Online, the missing piece arrives: the identity (with the port known), then the port.
  nextGame->mIsSystemLink = 0;
  ZOAvatar* remote = mUniverse->mAvatars[mUniverse->mAvatars.GetLastIndex() - 5];
  ASSERT_TRUE(remote->mNeedsVoiceConnectionCreated);
  mProfile->mCalls.clear();
  remote->mOnlineID.mData[0] = 1;
  Replicated(remote, u"mOnlineID");
  EXPECT_EQ(mProfile->Names(), std::vector<std::string>({"OnAvatarOnlineIDChanged"}));
  remote->mListenPort = 7;
  Replicated(remote, u"mListenPort");
  EXPECT_EQ(mProfile->Names(),
            std::vector<std::string>({"OnAvatarOnlineIDChanged", "CreateVoiceConnectionForAvatar"}));

  // On the local network the port alone completes it; a port of 0 does not.
  nextGame->mIsSystemLink = 1;
  ZOAvatar* lan = mUniverse->mAvatars[mUniverse->mAvatars.GetLastIndex() - 2];
  ASSERT_TRUE(lan->mNeedsVoiceConnectionCreated);
  mProfile->mCalls.clear();
  Replicated(lan, u"mListenPort");
  EXPECT_EQ(mProfile->CountOf("CreateVoiceConnectionForAvatar"), 0);
  lan->mListenPort = 29123;
  Replicated(lan, u"mListenPort");
  EXPECT_EQ(mProfile->CountOf("CreateVoiceConnectionForAvatar"), 1);

  // Once this machine has a pilot of its own, the players put off until then are connected,
  // those now reachable only (here the one whose record names its port), and the host's player
  // (no record) is hooked up to the host connection.
  for (ZOAvatar* avatar : mUniverse->mAvatars)
    if (avatar && !avatar->HasLocalBrain())
      avatar->mIsHumanControlled = 0;
  ZOAvatar* waiting[3] = {};
  for (int32 i = 0; i < 3; ++i)
  {
    waiting[i] = ZFCreateObjectOfClass<ZOAvatar>(ZUID(), nullptr);
    waiting[i]->mIsHumanControlled = 1;
    waiting[i]->mNeedsVoiceConnectionCreated = i < 2 ? 1 : 0;
    mUniverse->mAvatars.Append(waiting[i]);
  }
  for (uint8 byte : kRecord)
    waiting[0]->mIPAddress.Append(byte);
  waiting[1]->mIPAddress.Append(127);
  mProfile->mCalls.clear();
  ZFConnectWaitingPeers();
  ASSERT_EQ(mProfile->CountOf("CreateVoiceConnectionForAvatar"), 2);
  EXPECT_EQ(mProfile->mCalls[0].mObject, waiting[0]);
  EXPECT_EQ(mProfile->mCalls[1].mObject, waiting[2]);
  mEngine->mNextGame = savedNextGame;
}

// The host's removal notice on a client: the game logic hears of it and the avatar leaves.
TEST_F(ZTAvatarTest, RemovalNoticeTakesTheAvatarOut)
{
  mEngine->SetNetPlayType(ENPT_Client);
  ZOAvatar* remote = MakeAvatar(false);
  Replicated(remote, u"mRemoveMeFromAvatarList");
  EXPECT_TRUE(mUniverse->mAvatars.Contains(remote));
  remote->mRemoveMeFromAvatarList = 1;
  Replicated(remote, u"mRemoveMeFromAvatarList");
  EXPECT_FALSE(mUniverse->mAvatars.Contains(remote));

  ZOAvatar* gone = MakeAvatar(false);
  gone->HandleNoLongerExistsOnHost();
  EXPECT_FALSE(mUniverse->mAvatars.Contains(gone));
}
}  // namespace
