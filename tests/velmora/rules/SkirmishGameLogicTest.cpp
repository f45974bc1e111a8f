// The skirmish game logic's part in a session: the player limit, and the host's welcome of a
// client that reports its sector loaded (kind 3), sent to that client only and only once. Then
// its rules: the load of a sector, the lobby's options, bots and balance, the spawn-point choice
// and the spawn queue.
#include <gtest/gtest.h>

#include "engine/net/NetMessageKinds.h"
#include "engine/ui/UIElements.h"
#include "engine/world/Avatar.h"
#include "engine/world/AvatarLogic.h"
#include "engine/world/EntityFactory.h"
#include "engine/world/GameConfiguration.h"
#include "engine/world/LocalBrainProxy.h"
#include "engine/world/Teams.h"
#include "foundation/platform/PlatformFunctions.h"
#include "engine/world/Universe.h"
#include "tests/common/LogCapture.h"
#include "tests/velmora/bots/BotFixture.h"
#include "tests/velmora/rules/VelmoraSessionFixture.h"
#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishHumanBrain.h"

// A player brain counting the first-ship picks asked of it.
#define ZTSHIPPICKINGBRAIN_MEMBERS(X)

// Tests the skirmish game logic through three fixtures. The session fixture connects a real peer
// to a host, lets it report its sector loaded, and reads from the peer's recorded channels what
// the host sent. The rules fixture calls the logic directly in a ship world, with message boxes
// and fatal errors caught in lists and with static counters for the bots asked for or removed. The
// bot fixture uses bots with brains for the rules about decoys and ticking. This brain only counts
// OnAvatarCreated calls; its counter is static, so a test resets it before each case.
class ZTShipPickingBrain : public SkirmishPlayerBrain
{
public:
  void OnAvatarCreated() override { ++sPicks; }
  static int32 sPicks;
  ZREFL_REFLECTED_CLASS(ZTShipPickingBrain)
};

ZREFL_DEFINE_CLASS(ZTShipPickingBrain, ZTSHIPPICKINGBRAIN_MEMBERS)
int32 ZTShipPickingBrain::sPicks = 0;

namespace
{
// The channel follows the kind byte with its low byte first: 0x2C 0x01 gives 44 + 256 = 300. The
// message must have at least three bytes, which CreatedChannels checks beforehand.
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

  // Gives the plain functions in the refusal table, which have only a fixture pointer, a way to
  // change the role.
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
    // Replicated ties an object to a fixed channel, and the tests recognise objects by these
    // numbers: logic 10, teams 11 and 12, avatars 20 and 21, the joiner's logic 30 and brain proxy
    // 31, entities 40 and 41.
    Replicated(mSkirmish, 10);
    mSkirmish->mTeamClass = ZOTeam::sClass;
    mSkirmish->mDefaultTeamCount = 2;
    mSkirmish->mTeams.Reset();
    ASSERT_EQ(mSkirmish->CreateTeams(), 2);
    Replicated(mSkirmish->mTeams[0], 11);
    Replicated(mSkirmish->mTeams[1], 12);
    // The local player has no connection, so the joiner's report must leave its loaded flag alone.
    mLocal = Replicated(MakeAvatar(), 20);
    mJoiner = Replicated(MakeAvatar(), 21);
    // This link is how a report arriving on the connection finds its avatar; the refusal test cuts
    // it.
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
    // The sector has to supply three entities, because indices 0 to 2 are used below.
    ASSERT_GE(mEntities.GetLength(), 3);
    Replicated(mEntities[0], 40);
    Replicated(mEntities[1], 41);
    // Destroyed but still on channel 41, so the welcome must leave it out of both the creations
    // and the member messages.
    mEntities[1]->SetFlags(EOF_IsDestroyed);
    mEntities[2]->mShouldReplicate = 0;
    mUniverse->mDestroyedEntityChannels.Reset();
    // The only entry, so the destroyed-channels message can be compared byte for byte.
    mUniverse->mDestroyedEntityChannels.Append(77);
    // Building the scene may have queued objects for replication; with the queue emptied, what the
    // peer receives comes from the welcome.
    mEngine->mObjectsToReplicate.Reset();
  }

  void SendSectorWasLoaded()
  {
    SendFromPeer(mPeer, 0, ZTBytes{PKT_TYPE_SECTOR_WAS_LOADED});
    // The report has to reach the host and the answers have to travel back, so several frames pass
    // before a test reads the peer's recordings.
    StepFrames(4);
  }

  std::vector<uint16> CreatedChannels() { return CreatedChannels(Received(mPeer, 0)); }
  // Keeps the order of arrival, which the welcome test compares as well, and skips anything that
  // is not a creation.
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

// The limit is the plain sum of both kinds of slot, so 5 public and 1 private make 6, and no slots
// at all make 0.
TEST_F(SkirmishGameLogicTest, MaxPlayersAreThePublicAndPrivateSlots)
{
  const struct
  {
    int32 mPublic;
    int32 mPrivate;
    int32 mMaxPlayers;
  } cases[] = {{12, 0, 12}, {5, 1, 6}, {0, 0, 0}, {8, 4, 12}};
  for (const auto& c : cases)
  {
    mSkirmish->mPublicSlots = c.mPublic;
    mSkirmish->mPrivateSlots = c.mPrivate;
    EXPECT_EQ(mSkirmish->GetMaxPlayers(), c.mMaxPlayers) << c.mPublic << "+" << c.mPrivate;
  }
}

// A declined packet must be left whole, including its kind byte, so that it can still be read from
// the start elsewhere.
TEST_F(SkirmishGameLogicTest, EveryOtherKindIsDeclinedWithTheStreamUntouched)
{
  SetRole(ENPT_Host);
  // Kind 3, the one this logic handles, is left out. The empty packet has no kind byte at all and
  // must also be declined without marking the stream corrupt.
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
  // Cleared so that only what the welcome itself marks for replication is compared below.
  mReplications.Clear();
  SendSectorWasLoaded();

  EXPECT_EQ(mConnection->mIsReadyForReplication, 1);
  EXPECT_EQ(mJoiner->mHasLoadedSector, 1);
  EXPECT_EQ(mLocal->mHasLoadedSector, 0);
  // Exactly one entry: the joiner's loaded flag. Nothing is marked for the local player.
  EXPECT_EQ(mReplications.All(), (std::vector<ZTReplication>{{mJoiner, u"mHasLoadedSector", true}}));

  // Teams, the logic, every avatar, the joiner's logic and brain proxy, the live replicated
  // entities; then the destroyed channels.
  EXPECT_EQ(CreatedChannels(), (std::vector<uint16>{11, 12, 10, 20, 21, 30, 31, 40}));
  // All creations travel on channel 0, and the destroyed channels must be the last message there.
  // Channel 41 is missing from the list above because its entity is destroyed, and the third
  // entity because it does not replicate.
  const std::vector<ZTBytes>& session = Received(mPeer, 0);
  ASSERT_FALSE(session.empty());
  EXPECT_EQ(session.back()[0], PKT_TYPE_DESTROYED_ENTITY_NET_CHANNELS);
  // After the kind byte comes 77 as four bytes, lowest first, and then four 0xFF bytes, which read
  // as a signed number are -1 and follow the single entry.
  EXPECT_EQ(session.back(),
            (ZTBytes{PKT_TYPE_DESTROYED_ENTITY_NET_CHANNELS, 77, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));

  // The live entity's members that differ from its template, on its own channel.
  const std::vector<ZTBytes>& members = Received(mPeer, 40);
  ASSERT_EQ(members.size(), 1u);
  // One kind byte and a four-byte count must be present before the count is copied out.
  ASSERT_GE(members[0].size(), 5u);
  EXPECT_EQ(members[0][0], PKT_TYPE_OBJECT_MEMBERS);
  int32 count = 0;
  // Copied instead of read through a pointer, because the count starts at byte 1 and need not be
  // aligned for an int32.
  std::memcpy(&count, members[0].data() + 1, 4);
  EXPECT_GT(count, 0);
  EXPECT_TRUE(mLines->Holds("MemberVars for"));
  // The destroyed entity must not get member values either.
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
    // A plain function pointer, so the lambdas in the table capture nothing and reach the fixture
    // through their argument.
    void (*mPrepare)(SkirmishGameLogicTest* inTest);
  } cases[] = {
      {"connection without avatar", [](SkirmishGameLogicTest* t) { t->mJoiner->mConnection = nullptr; }},
      {"second report",
       [](SkirmishGameLogicTest* t)
       {
         // The first report is a valid one and brings the full welcome; the recordings are then
         // cleared so that only the answer to the second report is judged.
         t->SendSectorWasLoaded();
         t->mPeer->mRecorders.clear();
       }},
      {"report to a client", [](SkirmishGameLogicTest* t) { t->PlayRole(ENPT_Client); }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // Each case needs a session of its own: the old peers go, their connections are marked and
    // then removed by Update, and the avatars are dropped so that no earlier joiner is left in the
    // list.
    mPeers.clear();
    for (ZUNetConnection* connection : EngineManager()->mConnections)
      connection->mShouldRemoveNow = 1;
    EngineManager()->Update();
    mUniverse->mAvatars.Reset();
    MakeHostWithJoiner();
    c.mPrepare(this);
    // Read after the preparation, since the second-report case has already been welcomed once by
    // then. What must hold is one more bad packet and an unchanged ready flag, whatever its value.
    const uint32 badBefore = BadPackets();
    const int32 readyBefore = mConnection->mIsReadyForReplication;

    SendSectorWasLoaded();

    EXPECT_EQ(BadPackets(), badBefore + 1);
    EXPECT_TRUE(CreatedChannels().empty());
    EXPECT_TRUE(Received(mPeer, 40).empty());
    EXPECT_EQ(mConnection->mIsReadyForReplication, readyBefore);
  }
}

namespace
{
// Kept outside the fixture because the hooks are plain functions with no object to write to; SetUp
// clears both lists.
std::vector<std::u16string> sRulesBoxes;
std::vector<std::u16string> sRulesFatals;

int RecordRulesBox(const ZChar* inText, const ZChar* inCaption, unsigned int inButtons)
{
  (void)inCaption;
  (void)inButtons;
  // Recorded and answered with 0, so no dialog waits for input during a test.
  sRulesBoxes.push_back(inText);
  return 0;
}

void RecordRulesFatal(const ZChar* inText)
{
  // Returns instead of ending the program, so the code after a fatal error runs on and its answer
  // can be checked.
  sRulesFatals.push_back(inText);
}

// Looks for part of a line, so text that the log puts around the message does not matter.
bool HasLine(const std::vector<std::u16string>& inLines, const std::u16string& inLine)
{
  for (const std::u16string& line : inLines)
    if (line.find(inLine) != std::u16string::npos)
      return true;
  return false;
}
}  // namespace

// Runs the rules without a network session: a game logic with a master brain, two teams by default
// and a next-game setting that tests may change.
class SkirmishRulesTest : public ZTShipWorldTest
{
public:
  void SetUp() override
  {
    ZTShipWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    sRulesBoxes.clear();
    sRulesFatals.clear();
    ZFSetMessageBoxResponder(RecordRulesBox);
    ZFSetFatalErrorHook(RecordRulesFatal);
    // The logic reads its multiplayer type and next sector name from here, which is how tests
    // choose the kind of game.
    mNextGame = ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(u"NextGame", 2), mSpawnSector->GetAbsoluteContainer());
    mEngine->mNextGame = mNextGame;
    mSkirmish->mMasterBrain =
        ZFCreateObjectOfClass<SkirmishAIMasterBrain>(ZUID(u"Master", 2), mSpawnSector->GetAbsoluteContainer());
    // SpawnAvatar builds from these templates, so spawned avatars and their logics are of the
    // skirmish classes.
    mSkirmish->mAvatarTemplate = SkirmishAvatar::sClass;
    mSkirmish->mAvatarLogicTemplate = SkirmishAvatarLogic::sClass;
    mSkirmish->mTeamClass = ZOTeam::sClass;
    mSkirmish->mDefaultTeamCount = 2;
    // The call counters are static and would otherwise carry over from the previous test.
    SkirmishAIMasterBrain::sAddBotCalls = 0;
    SkirmishAIMasterBrain::sRemoveBotCalls = 0;
    SkirmishAIMasterBrain::sLastRemovedBot = nullptr;
  }

  void TearDown() override
  {
    // The hooks are global and would otherwise still catch the errors of later tests.
    ZFSetMessageBoxResponder(nullptr);
    ZFSetFatalErrorHook(nullptr);
    if (mEngine)
      mEngine->mNextGame = nullptr;
    ZTShipWorldTest::TearDown();
  }

  ZEPlayerGenerator* AddGenerator(float inX, int32 inFaction = 0, bool inEnabled = true)
  {
    ZEPlayerGenerator* generator = static_cast<ZEPlayerGenerator*>(mUniverse->SpawnEntity(
        ZEPlayerGenerator::sClass, ZCVector3(inX, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
    generator->mFaction = inFaction;
    generator->mIsEnabled = inEnabled ? 1 : 0;
    // Entered by hand, because GetSpawnPoint is tested against this list and no sector load fills
    // it here.
    mSkirmish->mSpawnLocationsInLevel.Append(generator);
    return generator;
  }

  // Factions count from 1 and teams from 0, so a bot of faction 2 belongs to team 1. With inTeam
  // left at -1 the bot has a faction but joins no team.
  ZOAvatar* AddBot(int32 inFaction, int32 inTeam = -1)
  {
    ZOAvatar* bot = MakeAvatar(false);
    bot->mFaction = inFaction;
    if (inTeam >= 0)
      mSkirmish->mTeams[inTeam]->AddMember(bot);
    return bot;
  }

  ZOGameConfiguration* mNextGame = nullptr;
};

// With a ship at 4, the generators at 0 and 20 are 4 and 16 away, so the second wins. With a ship
// at 5, those at 0 and 10 tie and the first is kept. Without ships the first is the answer too,
// but when every distance is 0 it is the last.
TEST_F(SkirmishRulesTest, SpawnPointIsTheUsableGeneratorFarthestFromEveryShip)
{
  // Generators as (x, faction, enabled); ships at the given x; the answer's index.
  const struct
  {
    const char* mName;
    std::vector<float> mGenerators;
    std::vector<int32> mFactions;
    std::vector<bool> mEnabled;
    std::vector<float> mShips;
    int32 mFaction;
    int32 mExpected;
  } cases[] = {
      {"farther wins", {0, 20}, {0, 0}, {true, true}, {4}, 1, 1},
      {"a tie goes to the first", {0, 10}, {0, 0}, {true, true}, {5}, 1, 0},
      {"no ship: the first", {0, 10}, {0, 0}, {true, true}, {}, 1, 0},
      {"every distance 0: the last", {3, 3}, {0, 0}, {true, true}, {3}, 1, 1},
      {"a disabled one is skipped", {100, 0}, {0, 0}, {false, true}, {1}, 1, 1},
      {"another faction's is skipped", {100, 0}, {2, 1}, {true, true}, {1}, 1, 1},
      {"faction 0 serves everyone", {100, 0}, {0, 1}, {true, true}, {1}, 2, 0},
  };
  for (const auto& c : cases)
  {
    // Generators and avatars of the previous row would take part in the choice if they stayed.
    mSkirmish->mSpawnLocationsInLevel.Reset();
    mUniverse->mAvatars.Reset();
    std::vector<ZEPlayerGenerator*> generators;
    for (size_t i = 0; i < c.mGenerators.size(); ++i)
      generators.push_back(AddGenerator(c.mGenerators[i], c.mFactions[i], c.mEnabled[i]));
    for (float x : c.mShips)
      MakePilotedShip(1, ZCVector3(x, 0.0f, 0.0f));
    EXPECT_EQ(mSkirmish->GetSpawnPoint(c.mFaction), generators[size_t(c.mExpected)]) << c.mName;
  }
  EXPECT_TRUE(sRulesFatals.empty());
}

// With the ship at 60, the generators at 0 and 50 are 60 and 10 away, so the first is chosen. Once
// a queued logic has chosen that one, the nearer second generator must be the answer.
TEST_F(SkirmishRulesTest, SpawnPointSkipsQueuedChoicesAndPlayersBetweenLives)
{
  ZEPlayerGenerator* first = AddGenerator(0.0f);
  ZEPlayerGenerator* second = AddGenerator(50.0f);
  // Between lives: no ship, and it must not stop the choice.
  MakeAvatar(true);
  MakePilotedShip(2, ZCVector3(60.0f, 0.0f, 0.0f));
  EXPECT_EQ(mSkirmish->GetSpawnPoint(1), first);
  SkirmishAvatarLogic* waiting =
      ZFCreateObjectOfClass<SkirmishAvatarLogic>(ZUID(u"Waiting", 2), mSpawnSector->GetAbsoluteContainer());
  // Set before queueing, so the waiting request already occupies its generator when the next
  // choice is made.
  waiting->mChosenSpawnSpot = first;
  mSkirmish->QueueSpawn(waiting);
  EXPECT_EQ(mSkirmish->GetSpawnPoint(1), second);
  EXPECT_TRUE(sRulesFatals.empty());
}

// One generator belongs to faction 2 and the other is disabled, so faction 1 has none. The
// recording hook returns, which is why the null answer can be seen here.
TEST_F(SkirmishRulesTest, NoUsableGeneratorIsADesignerErrorThatStops)
{
  AddGenerator(0.0f, 2);
  AddGenerator(5.0f, 1, false);
  EXPECT_EQ(mSkirmish->GetSpawnPoint(1), nullptr);
  const std::u16string text = u"There aren't enough player generators in this level for what you're trying to do.  "
                              u"Add some player generators.";
  ASSERT_EQ(sRulesBoxes.size(), 1u);
  EXPECT_EQ(sRulesBoxes[0], text);
  ASSERT_EQ(sRulesFatals.size(), 1u);
  EXPECT_EQ(sRulesFatals[0], text);
}

// On the engine's game clock: a stopped match clock (survival's) still serves the queue.
TEST_F(SkirmishRulesTest, TheQueueServesOneRequestAfterBothWaits)
{
  // The match clock stands at 0 throughout, so only the engine's clock can move the queue on.
  mSkirmish->mIsTimeRunning = 0;
  mSkirmish->mGameTime = 0.0f;
  mSkirmish->mTimeBetweenSpawns = 0.5f;
  mSkirmish->mMinTimeToViewEmptySpace = 2.0f;
  mSkirmish->mLastAvatarSpawnedAt = 0.0f;
  SkirmishAvatarLogic* a = ZFCreateObjectOfClass<SkirmishAvatarLogic>(ZUID(u"A", 2), mSpawnSector->GetAbsoluteContainer());
  SkirmishAvatarLogic* b = ZFCreateObjectOfClass<SkirmishAvatarLogic>(ZUID(u"B", 2), mSpawnSector->GetAbsoluteContainer());
  // Both requests are queued at 10, so their 2 seconds of viewing end at 12.
  gGameTime = 10.0f;
  mSkirmish->QueueSpawn(a);
  mSkirmish->QueueSpawn(b);
  // The gap since the last spawn has passed, but the request is younger than the view time.
  const struct
  {
    float mTime;
    int32 mLeft;
  } steps[] = {{11.0f, 2}, {12.0f, 2}, {12.1f, 1}, {12.2f, 1}, {12.7f, 0}};
  // At 11 a request has waited 1 second; at 12 exactly 2, which is not yet enough. At 12.1 both
  // are old enough, but only one is served in a tick. At 12.2 just 0.1 of the 0.5 seconds between
  // spawns has passed, and at 12.7 it is 0.6, so the second goes.
  for (const auto& step : steps)
  {
    gGameTime = step.mTime;
    mSkirmish->Tick();
    EXPECT_EQ(mSkirmish->mWaitingListToSpawn.GetLength(), step.mLeft) << step.mTime;
  }
  // The spawn is stamped with the engine's time, not with the stopped match time.
  EXPECT_FLOAT_EQ(mSkirmish->mLastAvatarSpawnedAt, 12.7f);
}

// Each lobby option is an index into a list of allowed values. Indices 1 and 0 give a duration of
// 600 and a goal of 3; 7, -1 and also 2, the first index past two entries, leave the 999 and 42
// set beforehand.
TEST_F(SkirmishRulesTest, LobbyOptionsOutsideTheListsKeepTheTemplatesValues)
{
  mSkirmish->mValidGameDurations.Append(300.0f);
  mSkirmish->mValidGameDurations.Append(600.0f);
  mSkirmish->mGoalKills.Append(3);
  mSkirmish->mGoalKills.Append(5);
  const struct
  {
    int32 mDuration;
    int32 mGoal;
    float mExpectedDuration;
    int32 mExpectedGoal;
  } cases[] = {{1, 0, 600.0f, 3}, {0, 1, 300.0f, 5}, {7, -1, 999.0f, 42}, {2, 2, 999.0f, 42}};
  for (const auto& c : cases)
  {
    mUniverse->mGameOptions.Reset();
    // The order counts: the first option is the duration and the second the goal.
    for (int32 index : {c.mDuration, c.mGoal, 0})
    {
      ZUGameOptionSetting option;
      option.mIndex = index;
      mUniverse->mGameOptions.Append(option);
    }
    mSkirmish->mGameDuration = 999.0f;
    mSkirmish->mMaxTeamScore = 42;
    // Each pass is a fresh load, so the teams made by the previous one are dropped.
    mSkirmish->mTeams.Reset();
    // No bots are asked for here, which keeps the master brain out of this test.
    mSkirmish->mDefaultSPBotCount = 0;
    mSkirmish->PostSectorLoad();
    EXPECT_FLOAT_EQ(mSkirmish->mGameDuration, c.mExpectedDuration) << c.mDuration;
    EXPECT_EQ(mSkirmish->mMaxTeamScore, c.mExpectedGoal) << c.mGoal;
  }
  EXPECT_TRUE(sRulesFatals.empty());
}

// One place of the default count is the player's: 4 asks for 3 bots, 1 for none, and 0 also for
// none instead of -1. Kind 0 uses the single-player count; kind 2 uses the other, so 3 gives 2
// although the single-player count is 9.
TEST_F(SkirmishRulesTest, SinglePlayerLoadAsksForTheDefaultBotsLessOne)
{
  // Survival keeps the joining balance out of the count.
  mSkirmish->mInSurvivalMode = 1;
  const struct
  {
    int32 mPlayKind;
    int32 mSP;
    int32 mMP;
    int32 mExpected;
  } cases[] = {{0, 1, 9, 0}, {0, 4, 9, 3}, {0, 0, 9, 0}, {2, 9, 3, 2}};
  for (const auto& c : cases)
  {
    mNextGame->mMultiplayerType = c.mPlayKind;
    mSkirmish->mDefaultSPBotCount = c.mSP;
    mSkirmish->mDefaultMPBotCount = c.mMP;
    mSkirmish->mTeams.Reset();
    SkirmishAIMasterBrain::sAddBotCalls = 0;
    // Captured separately in each pass, so every load has to write the line itself.
    ZTestLogCapture log;
    mSkirmish->PostSectorLoad();
    EXPECT_EQ(SkirmishAIMasterBrain::sAddBotCalls, c.mExpected) << c.mPlayKind << " " << c.mSP;
    EXPECT_TRUE(HasLine(log.Lines(), u"Calling HandleGameLogicCreated from SkirmishGameLogic::PostSectorLoad()"));
  }
}

// The bots join as factions 1, 2, 1, 2, so the counts run 1-0, 1-1, 2-1, 2-2. The third bot is the
// last to put its faction ahead and is the one to go. In round 1 that is expected with eight
// humans present but not with none.
TEST_F(SkirmishRulesTest, AJoiningHumanTakesTheLastBotThatPutItsFactionAhead)
{
  ASSERT_EQ(mSkirmish->CreateTeams(), 2);
  const struct
  {
    int32 mRound;
    int32 mHumans;
    bool mRemoved;
  } cases[] = {{0, 0, true}, {1, 0, false}, {1, 8, true}};
  for (const auto& c : cases)
  {
    mUniverse->mAvatars.Reset();
    mUniverse->mAssaultRoundNumber = c.mRound;
    AddBot(1);
    AddBot(2);
    // Only this bot is remembered; removing the later faction 2 bot, which merely evened the
    // counts, would be wrong.
    ZOAvatar* candidate = AddBot(1);
    AddBot(2);
    for (int32 i = 0; i < c.mHumans; ++i)
      MakeAvatar(true);
    SkirmishAIMasterBrain::sLastRemovedBot = nullptr;
    ZOAvatar* joined = mSkirmish->SpawnAvatar(false, true, nullptr);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(SkirmishAIMasterBrain::sLastRemovedBot, c.mRemoved ? candidate : nullptr) << c.mRound << " " << c.mHumans;
  }
  // Set back to the first round, because the last row leaves the universe in round 1.
  mUniverse->mAssaultRoundNumber = 0;
}

TEST_F(SkirmishRulesTest, SpawnedAvatarSeesItsLogicThroughTheGamesInterface)
{
  ZTestLogCapture log;
  ZOAvatar* avatar = mSkirmish->SpawnAvatar(false, true, nullptr);
  ASSERT_NE(avatar, nullptr);
  // Checked before the cast below, which does not test the class itself.
  ASSERT_TRUE(avatar->IsOfClass(SkirmishAvatar::sClass));
  SkirmishAvatarLogicInterface* logic = static_cast<SkirmishAvatar*>(avatar)->mSkirmishAvatarLogic;
  ASSERT_NE(logic, nullptr);
  // The two members have different pointer types, so they are compared through the object that
  // owns each interface.
  EXPECT_EQ(logic->GetInterfaceOwner(), avatar->mAvatarLogic->GetInterfaceOwner());
  EXPECT_TRUE(HasLine(log.Lines(), u"Now we're going to balance teams and hope it works."));
}

TEST_F(SkirmishRulesTest, ANewPlayerBrainPicksItsFirstShip)
{
  static ZOClass* sBound = nullptr;
  // Registers the test brain only if ZOObject::sClass has changed since the last time, so the same
  // set of classes gets it once.
  if (sBound != ZOObject::sClass)
  {
    sBound = ZOObject::sClass;
    ZFRegisterCodeClass<ZTShipPickingBrain>(u"ZTShipPickingBrain", SkirmishPlayerBrain::sClass);
  }
  ASSERT_EQ(mSkirmish->CreateTeams(), 2);
  ZOObject* const aiTemplate = mSkirmish->mAIBrainTemplate;
  ZOObject* const playerTemplate = mSkirmish->mPlayerBrainTemplate;
  // The pick happens once when a player brain is created here, whether for a bot or a human. An
  // engine brain has no such step, and without a local brain there is nothing to ask.
  const struct
  {
    const char* mName;
    bool mIsAI;
    bool mLocalBrain;
    ZOClass* mBrainClass;
    int32 mPicks;
  } cases[] = {
      {"a bot's player brain", true, true, ZTShipPickingBrain::sClass, 1},
      {"a human's player brain", false, true, ZTShipPickingBrain::sClass, 1},
      {"an engine brain is no player brain", false, true, ZOLocalBrain::sClass, 0},
      {"a remote human has no brain here", false, false, ZTShipPickingBrain::sClass, 0},
  };
  for (const auto& c : cases)
  {
    // Both templates get the row's class, so the row decides what is made whichever template
    // SpawnAvatar uses.
    mSkirmish->mAIBrainTemplate = c.mBrainClass;
    mSkirmish->mPlayerBrainTemplate = c.mBrainClass;
    ZTShipPickingBrain::sPicks = 0;
    ZOAvatar* avatar = mSkirmish->SpawnAvatar(c.mIsAI, c.mLocalBrain, c.mIsAI ? mSkirmish->mTeams[1] : nullptr);
    ASSERT_NE(avatar, nullptr) << c.mName;
    EXPECT_EQ(ZTShipPickingBrain::sPicks, c.mPicks) << c.mName;
  }
  // Set back because the rows leave both templates at the last row's class.
  mSkirmish->mAIBrainTemplate = aiTemplate;
  mSkirmish->mPlayerBrainTemplate = playerTemplate;
}

// An unforced call evens out unequal teams by removing a bot from the larger one, or by asking for
// a new bot if the larger one has none to give.
TEST_F(SkirmishRulesTest, BalanceAddsOrRemovesOneBot)
{
  ASSERT_EQ(mSkirmish->CreateTeams(), 2);
  // Team 0 has three humans and no bot; team 1 two members.
  for (int32 i = 0; i < 3; ++i)
    mSkirmish->mTeams[0]->AddMember(MakeAvatar(true));
  mSkirmish->mTeams[1]->AddMember(MakeAvatar(true));
  ZOAvatar* bot = AddBot(2, 1);
  // Three members face two, but the larger team is all human, so a bot is added instead.
  mSkirmish->BalanceTeams(0, 0);
  EXPECT_EQ(SkirmishAIMasterBrain::sAddBotCalls, 1);
  EXPECT_EQ(SkirmishAIMasterBrain::sRemoveBotCalls, 0);

  // Team 1 larger with a bot: that bot goes.
  mSkirmish->mTeams[1]->AddMember(MakeAvatar(true));
  mSkirmish->mTeams[1]->AddMember(MakeAvatar(true));
  // The two new humans put team 1 ahead, and this time the larger team has a bot that can go.
  mSkirmish->BalanceTeams(0, 0);
  EXPECT_EQ(SkirmishAIMasterBrain::sLastRemovedBot, bot);

  // Forced: one bot for unequal teams, nothing else.
  SkirmishAIMasterBrain::sAddBotCalls = 0;
  SkirmishAIMasterBrain::sRemoveBotCalls = 0;
  mSkirmish->BalanceTeams(1, 0);
  EXPECT_EQ(SkirmishAIMasterBrain::sAddBotCalls, 1);
  EXPECT_EQ(SkirmishAIMasterBrain::sRemoveBotCalls, 0);

  // Never in co-op, outside the first assault round, or on the start sector.
  SkirmishAIMasterBrain::sAddBotCalls = 0;
  // Each condition is set alone and undone before the next, so each must stop the balance by
  // itself. The calls are forced, which above was enough to add a bot for unequal teams, and the
  // single count at the end covers all three.
  mSkirmish->mInCoopMode = 1;
  mSkirmish->BalanceTeams(1, 0);
  mSkirmish->mInCoopMode = 0;
  mUniverse->mAssaultRoundNumber = 1;
  mSkirmish->BalanceTeams(1, 0);
  mUniverse->mAssaultRoundNumber = 0;
  mNextGame->mNextSectorName = u"SkirmishStart";
  mSkirmish->BalanceTeams(1, 0);
  EXPECT_EQ(SkirmishAIMasterBrain::sAddBotCalls, 0);
}

// The board shows and hides in both roles, but only in single player does the pause follow it.
TEST_F(SkirmishRulesTest, TheScoreboardPausesOnlyASinglePlayerGame)
{
  mSkirmish->mGameStage = 1;
  mSkirmish->mClientGameEndedMenu =
      ZFCreateObjectOfClass<ZOUIScreen>(ZUID(u"Scores", 2), mSpawnSector->GetAbsoluteContainer());
  SetRole(ENPT_Host);
  mSkirmish->ToggleScoreBoard();
  EXPECT_EQ(mSkirmish->mIsScoreBoardShowing, 1);
  // A host must keep the game running for its clients while it looks at the scores.
  EXPECT_EQ(ZFIsGamePaused(), 0);
  mSkirmish->ToggleScoreBoard();
  EXPECT_EQ(mSkirmish->mIsScoreBoardShowing, 0);
  SetRole(ENPT_SinglePlayer);
  mSkirmish->ToggleScoreBoard();
  EXPECT_EQ(ZFIsGamePaused(), 1);
  // The second toggle lifts the pause again, which also leaves the game running for later tests.
  mSkirmish->ToggleScoreBoard();
  EXPECT_EQ(ZFIsGamePaused(), 0);
}

TEST_F(SkirmishRulesTest, TheArenaStartsWithTwoTeamsOnePlayerAndTheGoalFromTheLobbyList)
{
  ZTestLogCapture log;
  LoadFixtureSector(u"SkirmishArena");
  // A fatal failure inside the loading helper only returns from the helper, so it is checked here
  // before the game logic is used.
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(mGameLogic, nullptr);
  ASSERT_TRUE(mGameLogic->IsOfClass(SkirmishGameLogic::sClass));
  SkirmishGameLogic* logic = static_cast<SkirmishGameLogic*>(mGameLogic);
  EXPECT_EQ(logic->mTeams.GetLength(), 2);
  EXPECT_EQ(mUniverse->mAvatars.GetLength(), 1);
  EXPECT_EQ(logic->mMaxTeamScore, 3);
  EXPECT_NE(logic->mMasterBrain, nullptr);
  EXPECT_EQ(logic->mSupportsHints, 1);
  EXPECT_EQ(mProfile->CountOf("HandleGameLogicCreated"), 1);
  EXPECT_TRUE(HasLine(log.Lines(), u"Calling HandleGameLogicCreated from SkirmishGameLogic::PostSectorLoad()"));
  EXPECT_TRUE(HasLine(log.Lines(), u"Now we're going to balance teams and hope it works."));
  // Once its creation is out, the logic knows the level's two generators, in load order.
  logic->OnCreateReplicated();
  // Fatal on failure, because the next two lines index the list.
  ASSERT_EQ(logic->mSpawnLocationsInLevel.GetLength(), 2);
  EXPECT_EQ(logic->mSpawnLocationsInLevel[0]->mFaction, 1);
  EXPECT_EQ(logic->mSpawnLocationsInLevel[1]->mFaction, 2);
  EXPECT_EQ(logic->mNextTimeIndexToTrigger, -1);
  EXPECT_TRUE(sRulesFatals.empty());
}

namespace
{
// Uses the bot fixture, whose bots have brains with a state, so that decoys can be made and
// ticking observed.
class SkirmishBotRulesTest : public ZTBotTest
{
public:
  // A human of this game on team inTeam.
  ZOAvatar* Human(int32 inTeam)
  {
    ZOAvatar* human = MakeAvatar(true);
    mSkirmish->mTeams[inTeam]->AddMember(human);
    return human;
  }
};

// A decoy is neither a player nor a bot to the rules: not for the room left for bots, not for
// the balance of the teams and not as the bot a joining human replaces.
TEST_F(SkirmishBotRulesTest, DecoysCountNeitherAsPlayersNorAsBots)
{
  mSkirmish->mPublicSlots = 3;
  mSkirmish->mPrivateSlots = 0;
  Human(0);
  SkirmishLocalAIBrain* bot = SpawnBot(1);
  SkirmishLocalAIBrain* decoy = SpawnBot(0);
  ASSERT_NE(bot, nullptr);
  ASSERT_NE(decoy, nullptr);
  // The state alone makes the difference: a bot spawned in the usual way stops counting once it is
  // a decoy.
  decoy->mCurrentState = ESBS_Decoy;
  EXPECT_TRUE(mSkirmish->CanAddBot()) << "two players of three slots";
  // In co-op only bots are counted against the slots, so the human drops out and one of three
  // places is taken.
  mSkirmish->mInCoopMode = 1;
  EXPECT_TRUE(mSkirmish->CanAddBot()) << "one bot of three slots";
  mSkirmish->mInCoopMode = 0;

  // One player each: balanced, whatever the decoy.
  SkirmishAIMasterBrain::sAddBotCalls = 0;
  SkirmishAIMasterBrain::sRemoveBotCalls = 0;
  // Team 0 holds a human and the decoy, team 1 one bot. Counting the decoy would make it 2 to 1
  // and call for a change; without it the teams stand at 1 each.
  mSkirmish->BalanceTeams(0, 1);
  EXPECT_EQ(SkirmishAIMasterBrain::sAddBotCalls, 0);
  EXPECT_EQ(SkirmishAIMasterBrain::sRemoveBotCalls, 0);

  // The decoy counts as no bot: the third slot is filled by a real one.
  SpawnBot(0);
  // The human, the first bot and the new one now fill the three slots.
  EXPECT_FALSE(mSkirmish->CanAddBot());
  // Back in an ordinary state it counts again, so four players fill the four slots although no one
  // was spawned.
  decoy->mCurrentState = ESBS_Wander;
  mSkirmish->mPublicSlots = 4;
  EXPECT_FALSE(mSkirmish->CanAddBot()) << "the decoy turned bot fills the fourth";
}

// While BRAINDEAD is on, the game's tick leaves the bots alone: no controller runs in turn.
TEST_F(SkirmishBotRulesTest, BrainDeadStopsTheBotsTick)
{
  SkirmishLocalAIBrain* bot = SpawnBot(0);
  ASSERT_NE(bot, nullptr);
  ASSERT_NE(Fly(bot), nullptr);
  mMaster->RegisterBot(bot);
  // The index of the bot whose turn is next shows whether the master brain ran: it stays at 0
  // while the switch is on and moves to 1 with the first tick after.
  mMaster->mNextBrainToTick = 0;
  gBotsBrainDead = 1;
  mSkirmish->Tick();
  EXPECT_EQ(mMaster->mNextBrainToTick, 0);
  // The switch is global, so it has to be off again for the second half and for later tests.
  gBotsBrainDead = 0;
  mSkirmish->Tick();
  EXPECT_EQ(mMaster->mNextBrainToTick, 1);
}
}  // namespace
