/*
 * Drives ZOAvatarLogic on a fake host and checks what it writes to its avatar, what it replicates
 * and which hooks it calls. Recorder subclasses of the game logic, avatar and entity stand in the
 * world and log into static members, which outlive the objects and so have to be reset between
 * tests. The first fixture calls the avatar logic's methods directly. The second serializes the
 * same calls into network messages and delivers them over chosen connections, so that refusal by
 * sender and by value shows up in the bad packet count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/net/NetConnection.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/world/AvatarLogic.h"
#include "engine/world/Entities.h"
#include "engine/world/Teams.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/session/SessionFixture.h"
#include "tests/engine/world/GameLogicTestSupport.h"

// A game logic recording the team and score hooks the avatar logic calls, with a player limit
// the test sets.
#define ZTSWITCHLOGIC_MEMBERS(X)

class ZTSwitchLogic : public ZOGameLogic
{
public:
  int32 GetMaxPlayers() override { return sMaxPlayers; }
  // Name and arguments go into one string, so a test can compare which hooks ran, their order and
  // their arguments with a single vector comparison.
  void BalanceBots(int32 inA, int32 inB) override { sCalls.push_back("BalanceBots " + Pair(inA, inB)); }
  // The base version is not called: the bot is noted and nothing else happens to it here. The
  // pointer is kept apart from sCalls so a test can check which bot was handed over.
  void HandleAvatarAdded(ZOAvatar* inAvatar) override
  {
    sCalls.push_back("HandleAvatarAdded");
    sHandedBot = inAvatar;
  }
  void OnAvatarScoreChanged(ZOAvatar* inAvatar) override
  {
    sCalls.push_back("OnAvatarScoreChanged");
    sScored = inAvatar;
  }

  static std::string Pair(int32 inA, int32 inB) { return std::to_string(inA) + "," + std::to_string(inB); }

  // Static because the tests replace the game logic object through MakeGameLogic. The limit and
  // the records have to be reachable without an instance, and they carry over to the next object
  // unless reset.
  static int32 sMaxPlayers;
  static std::vector<std::string> sCalls;
  static ZOAvatar* sHandedBot;
  static ZOAvatar* sScored;
  ZREFL_REFLECTED_CLASS(ZTSwitchLogic)
};

ZREFL_DEFINE_CLASS(ZTSwitchLogic, ZTSWITCHLOGIC_MEMBERS)
int32 ZTSwitchLogic::sMaxPlayers = 8;
std::vector<std::string> ZTSwitchLogic::sCalls;
ZOAvatar* ZTSwitchLogic::sHandedBot = nullptr;
ZOAvatar* ZTSwitchLogic::sScored = nullptr;

// An avatar recording that its team switch was handled.
#define ZTSWITCHAVATAR_MEMBERS(X)

class ZTSwitchAvatar : public ZOAvatar
{
public:
  // Counts refused switches as well as completed ones, since the avatar logic reports both as
  // handled.
  void OnSwitchTeamsHandled() override { ++sHandledCount; }
  static int32 sHandledCount;
  ZREFL_REFLECTED_CLASS(ZTSwitchAvatar)
};

ZREFL_DEFINE_CLASS(ZTSwitchAvatar, ZTSWITCHAVATAR_MEMBERS)
int32 ZTSwitchAvatar::sHandledCount = 0;

// An entity recording the damage it takes.
#define ZTDAMAGEENTITY_MEMBERS(X)

class ZTDamageEntity : public ZEEntity
{
public:
  // The check inside the override fails the running test if forced damage ever names a source
  // avatar; null is the expected source.
  void TakeDamage(float inAmount, ZOAvatar* inSourceAvatar) override
  {
    sDamage.push_back(inAmount);
    EXPECT_EQ(inSourceAvatar, nullptr);
  }
  static std::vector<float> sDamage;
  ZREFL_REFLECTED_CLASS(ZTDamageEntity)
};

ZREFL_DEFINE_CLASS(ZTDamageEntity, ZTDAMAGEENTITY_MEMBERS)
std::vector<float> ZTDamageEntity::sDamage;

namespace
{
// Once per bound type system.
void RegisterRecorderClasses()
{
  // Kept across tests. ZOObject::sClass serves as the identity of the current type system: while
  // it is unchanged the classes are already registered, and a different pointer means they have to
  // be registered again before their sClass is used.
  static ZOClass* sBound = nullptr;
  if (sBound == ZOObject::sClass)
    return;
  sBound = ZOObject::sClass;
  ZFRegisterCodeClass<ZTSwitchLogic>(u"ZTSwitchLogic", ZOGameLogic::sClass);
  ZFRegisterCodeClass<ZTSwitchAvatar>(u"ZTSwitchAvatar", ZOAvatar::sClass);
  ZFRegisterCodeClass<ZTDamageEntity>(u"ZTDamageEntity", ZEEntity::sClass);
}

// The remote talkers the voice layer was asked to add.
std::vector<uint64> sAddedTalkers;
// The voice hook is set from a plain function's address, which cannot carry a fixture pointer, so
// the IDs go to a vector at namespace scope.
void RecordTalker(uint64 inTalkerID)
{
  sAddedTalkers.push_back(inTalkerID);
}

// Builds a host game with one human avatar, Ann, whose avatar logic is linked in both directions.
// A test that needs another role, game stage or team changes it after SetUp.
class AvatarLogicTest : public ZTGameLogicTest
{
protected:
  void SetUp() override
  {
    ZTGameLogicTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone. Without this check the
    // code below would go on with an engine and universe that may not exist.
    if (HasFatalFailure())
      return;
    // Has to come before MakeGameLogic and the object creation below, which use the recorder
    // classes' sClass.
    RegisterRecorderClasses();
    MakeGameLogic(ZTSwitchLogic::sClass);
    ZTSwitchLogic::sMaxPlayers = 8;
    ZTSwitchLogic::sCalls.clear();
    ZTSwitchLogic::sHandedBot = nullptr;
    ZTSwitchLogic::sScored = nullptr;
    ZTSwitchAvatar::sHandledCount = 0;
    ZTDamageEntity::sDamage.clear();
    sAddedTalkers.clear();
    // The hook table is global, so TearDown puts the default back; otherwise later tests would
    // keep calling this recorder.
    gVoiceLayerHooks.mAddRemoteTalker = &RecordTalker;
    mEngine->SetNetPlayType(ENPT_Host);
    mAvatar = ZFCreateObjectOfClass<ZTSwitchAvatar>(ZUID(), nullptr);
    mAvatar->mPlayerName = ZUString(u"Ann");
    mAvatar->mIsHumanControlled = 1;
    mUniverse->mAvatars.Append(mAvatar);
    mLogic = ZFCreateObjectOfClass<ZOAvatarLogic>(ZUID(), nullptr);
    mLogic->mAvatar = mAvatar;
    mAvatar->mAvatarLogic = mLogic;
    // Done last, so that nothing recorded while the objects were being set up counts as a
    // replication made by the test.
    mReplications.Clear();
  }

  void TearDown() override
  {
    gVoiceLayerHooks = kDefaultVoiceLayerHooks;
    ZTGameLogicTest::TearDown();
  }

  // Names of the replicated members of Ann's avatar. Tests compare the whole list, so an extra,
  // missing or reordered replication fails them.
  std::vector<std::u16string> Replicated() const { return mReplications.MembersOf(mAvatar); }

  ZOAvatar* mAvatar = nullptr;
  ZOAvatarLogic* mLogic = nullptr;
};

using Members = std::vector<std::u16string>;

// Each setter stores its value on every authority and replicates it only on a host.
TEST_F(AvatarLogicTest, SettersStoreAndReplicateOnlyOnAHost)
{
  // The same three values are set in both roles. The single-player pass follows the host pass on
  // the same avatar, so its real evidence is the empty replication list.
  for (const int32 role : {ENPT_Host, ENPT_SinglePlayer})
  {
    SCOPED_TRACE(role);
    mEngine->SetNetPlayType(role);
    mReplications.Clear();
    mLogic->SetListenPort(3074);
    mLogic->SetPlayerName(ZUString(u"Bea"));
    mLogic->SetHasHeadset(1);
    EXPECT_EQ(mAvatar->mListenPort, 3074);
    EXPECT_EQ(Text(mAvatar->mPlayerName), u"Bea");
    EXPECT_EQ(mAvatar->mHasHeadset, 1);
    const Members expected =
        role == ENPT_Host ? Members{u"mListenPort", u"mPlayerName", u"mHasHeadset"} : Members{};
    EXPECT_EQ(Replicated(), expected);
    for (const ZTReplication& replication : mReplications.All())
      EXPECT_TRUE(replication.mIsReliable);
  }
}

// A received name is cut so the host's replication of it still fits one datagram.
TEST_F(AvatarLogicTest, LongPlayerNamesAreCut)
{
  struct Case
  {
    int32 length;
    int32 kept;
  };
  // The limit is 128 characters: 128 is kept whole, 129 loses one, and 5000 is cut to 128. The
  // empty name is accepted here, while the same name arriving over the network is refused in the
  // last test.
  for (const Case& c : {Case{0, 0}, Case{128, 128}, Case{129, 128}, Case{5000, 128}})
  {
    SCOPED_TRACE(c.length);
    std::u16string name(static_cast<size_t>(c.length), u'x');
    mLogic->SetPlayerName(ZUString(name.c_str()));
    EXPECT_EQ(mAvatar->mPlayerName.GetStringLength(), c.kept);
  }
}

TEST_F(AvatarLogicTest, OnlineIdGoesToTheConnectionTheLogAndTheVoiceLayer)
{
  NetAddress address;
  ZUNetConnection connection(address, nullptr);
  ZCOnlineId id;
  // Fills the ID with 0xA0 to 0xB3, so that a byte in the wrong place is noticed. The talker ID is
  // its first eight bytes read with the lowest byte first: A0 to A7 become 0xA7A6A5A4A3A2A1A0.
  for (int32 i = 0; i < 20; ++i)
    id.mData[i] = static_cast<uint8>(0xA0 + i);

  struct Case
  {
    bool invited;
    bool localBrain;
    bool withConnection;
    const char16_t* word;
  };
  // The first case is a remote player with a connection, the second a local one without. Their
  // order matters: the brain given in the second case is not taken away again, so a remote case
  // placed after it would count as local.
  for (const Case& c : {Case{false, false, true, u"FALSE"}, Case{true, true, false, u"TRUE"}})
  {
    SCOPED_TRACE(c.invited);
    sAddedTalkers.clear();
    mProfile->mCalls.clear();
    mReplications.Clear();
    // Cleared so that the 1 expected below can come from nothing but this call, even in the case
    // that passes 0.
    mAvatar->mWasInvited = 0;
    mAvatar->mConnection = c.withConnection ? &connection : nullptr;
    if (c.localBrain)
      GiveLocalBrain(mAvatar);
    ZTestLogCapture log;
    mLogic->SetOnlineIDAndInvited(id, c.invited ? 1 : 0);

    EXPECT_EQ(std::memcmp(mAvatar->mOnlineID.mData, id.mData, 20), 0);
    // Stored as invited whatever the argument says.
    EXPECT_EQ(mAvatar->mWasInvited, 1);
    EXPECT_EQ(mProfile->CountOf("OnAvatarOnlineIDChanged"), 1);
    EXPECT_EQ(sAddedTalkers,
              c.localBrain ? std::vector<uint64>{} : std::vector<uint64>{0xA7A6A5A4A3A2A1A0ull});
    // Without a connection on the avatar the local connection object has to stay untouched, so its
    // voice state is compared with zeros. This relies on the memset at the end of the loop body
    // wiping the previous case's ID.
    const uint8 zero[20] = {};
    EXPECT_EQ(std::memcmp(connection.mVoiceChatState, c.withConnection ? id.mData : zero, 20), 0);
    EXPECT_EQ(Replicated(), (Members{u"mWasInvited", u"mOnlineID"}));
    const std::u16string line = u"Avatar 'Ann' set OnlineID to 0xA7A6A5A4A3A2A1A0 and is invited: " +
                                std::u16string(c.word) + u", replicating to clients";
    // The log line shows the argument as passed, so the first case logs FALSE although the stored
    // flag is 1.
    EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(), line), log.Lines().end());
    std::memset(connection.mVoiceChatState, 0, sizeof(connection.mVoiceChatState));
  }
  // The connection lives on this function's stack, while the avatar is still around during
  // TearDown; the pointer must not outlast it.
  mAvatar->mConnection = nullptr;
}

TEST_F(AvatarLogicTest, ForceDamageReachesTheMainEntityOnlyWithAFiniteAmount)
{
  EXPECT_EQ(mLogic->ForceDamage(10.0f), 0);  // no main entity: nothing to hurt
  mAvatar->mMainEntity = mUniverse->SpawnEntity(ZTDamageEntity::sClass, ZCVector3(0, 0, 0),
                                                ZCEulerRot(0, 0, 0), nullptr, nullptr);
  ASSERT_NE(mAvatar->mMainEntity, nullptr);
  // NaN and both infinities have to be dropped before they reach the entity. Zero is finite and is
  // passed on, which is why the expected list is 25 followed by 0.
  for (const float amount :
       {25.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), 0.0f})
    mLogic->ForceDamage(amount);
  EXPECT_EQ(ZTDamageEntity::sDamage, (std::vector<float>{25.0f, 0.0f}));
}

// One table over everything that decides a switch. The avatar starts in team 1 (or team 2 when
// "fromTwo"); each team is filled with the given humans and bots.
TEST_F(AvatarLogicTest, SwitchTeamsTable)
{
  struct Case
  {
    const char* name;
    bool force;
    bool fromTwo;
    int32 currentHumans;  // besides the avatar
    int32 currentBots;
    int32 targetHumans;
    int32 targetBots;
    int32 maxPlayers;
    int32 stage;
    bool switches;
    const char* hookArgs;  // BalanceBots arguments, or "" for no call
    bool botHandedOver;
  };
  // A switch needs the target to have no more humans, no more members and less than half the
  // player limit. A limit of 1 halves to 0, so even an empty target is full. When members or the
  // limit block it, a target bot can be swapped out, except in stage 1: with a limit of 4 and two
  // bots in the target, half is 2, so one bot is handed over and Ann gets in. Forcing skips these
  // tests: she joins five members under a limit of 2. BalanceBots gets "0,1" for a plain switch
  // and "1,0" for a swap.
  const Case cases[] = {
      {"even teams under the limit", false, false, 0, 0, 0, 0, 8, 0, true, "0,1", false},
      {"from faction two goes to one", false, true, 0, 0, 0, 0, 8, 1, true, "0,1", false},
      {"target has more humans (a bot there is not swapped)", false, false, 0, 0, 2, 1, 8, 0, false, "",
       false},
      {"forced past more humans", true, false, 0, 0, 3, 2, 2, 1, true, "0,1", false},
      {"target has more members, bot swapped before the start", false, false, 0, 0, 0, 2, 8, 0, true, "1,0",
       true},
      {"target has more members in a running game", false, false, 0, 0, 0, 2, 8, 1, false, "", false},
      {"target at half the limit, bot swapped", false, false, 1, 1, 0, 2, 4, 2, true, "1,0", true},
      {"target at half the limit, no bot", false, false, 2, 0, 1, 0, 2, 0, false, "", false},
      {"odd limit rounds down", false, false, 0, 0, 0, 0, 1, 0, false, "", false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A fresh game logic and teams for every case.
    MakeGameLogic(ZTSwitchLogic::sClass);
    ZTSwitchLogic::sMaxPlayers = c.maxPlayers;
    ZTSwitchLogic::sCalls.clear();
    ZTSwitchLogic::sHandedBot = nullptr;
    ZTSwitchAvatar::sHandledCount = 0;
    mGameLogic->mGameStage = 0;  // teams fill in stage 0
    ZOTeam* one = MakeTeam(1, u"One");
    ZOTeam* two = MakeTeam(2, u"Two");
    ZOTeam* current = c.fromTwo ? two : one;
    ZOTeam* target = c.fromTwo ? one : two;
    current->AddMember(mAvatar);
    // The first inHumans avatars are human and the rest are bots, all added after Ann, so the
    // current team has one human more than the table says.
    auto fill = [&](ZOTeam* inTeam, int32 inHumans, int32 inBots)
    {
      for (int32 i = 0; i < inHumans + inBots; ++i)
        inTeam->AddMember(MakeAvatar(u"Other", i < inHumans));
    };
    fill(current, c.currentHumans, c.currentBots);
    fill(target, c.targetHumans, c.targetBots);
    // Found before the switch, because the swap changes the target's member list. The first bot in
    // list order is the one expected to be handed over.
    ZOAvatar* firstTargetBot = nullptr;
    for (ZOAvatar* member : target->mMembers)
      if (!firstTargetBot && !member->mIsHumanControlled)
        firstTargetBot = member;
    // Set after the teams are filled; the case's own stage applies to the switch alone.
    mGameLogic->mGameStage = c.stage;

    mLogic->SwitchTeams(c.force ? 1 : 0);

    // Membership is held both in the avatar's mTeam and in the teams' lists. Checking the three
    // together catches a switch that updates one side and leaves the other.
    EXPECT_EQ(mAvatar->mTeam, c.switches ? target : current);
    EXPECT_EQ(target->mMembers.Contains(mAvatar), c.switches);
    EXPECT_EQ(current->mMembers.Contains(mAvatar), !c.switches);
    // Order matters: the swapped bot is handed over before the bots are balanced. A refused switch
    // expects no hook at all.
    std::vector<std::string> expected;
    if (c.botHandedOver)
      expected.push_back("HandleAvatarAdded");
    if (*c.hookArgs)
      expected.push_back(std::string("BalanceBots ") + c.hookArgs);
    EXPECT_EQ(ZTSwitchLogic::sCalls, expected);
    EXPECT_EQ(ZTSwitchLogic::sHandedBot, c.botHandedOver ? firstTargetBot : nullptr);
    // The avatar is told exactly once in each case, including the refused ones.
    EXPECT_EQ(ZTSwitchAvatar::sHandledCount, 1);
  }
}

TEST_F(AvatarLogicTest, SwitchTeamsWithoutAvatarDoesNothing)
{
  mLogic->mAvatar = nullptr;
  MakeTeam(1);
  MakeTeam(2);
  // Even a forced switch returns 0 when there is no avatar, and it touches neither the hooks nor
  // the handled counter.
  EXPECT_EQ(mLogic->SwitchTeams(1), 0);
  EXPECT_TRUE(ZTSwitchLogic::sCalls.empty());
  EXPECT_EQ(ZTSwitchAvatar::sHandledCount, 0);
}

// The counters move only in a running game outside its ending sequence.
TEST_F(AvatarLogicTest, CountersOnlyInARunningGame)
{
  struct Case
  {
    int32 stage;
    bool ending;
    bool counts;
  };
  // Stage 1 outside the ending sequence is the one combination that counts. Stages 0 and 2 fail on
  // the stage, and the last case fails on the ending flag alone.
  for (const Case& c :
       {Case{1, false, true}, Case{0, false, false}, Case{2, false, false}, Case{1, true, false}})
  {
    SCOPED_TRACE(c.stage * 10 + c.ending);
    mGameLogic->mGameStage = c.stage;
    mGameLogic->mIsInEndingSequence = c.ending ? 1 : 0;
    // The avatar is reused between cases, so the counts of the first case would otherwise show up
    // in the later ones.
    mAvatar->mDeaths = mAvatar->mAssists = mAvatar->mScore = mAvatar->mCompoundScore = 0;
    ZTSwitchLogic::sCalls.clear();
    mReplications.Clear();
    mLogic->AddDeath();
    mLogic->AddAssist();
    // The amount selects the counter: 1 goes to mScore and 5 goes to mCompoundScore. After both
    // calls mScore is 1, not 6, and mCompoundScore is 5.
    mLogic->AddScore(1);
    mLogic->AddScore(5);
    const int32 step = c.counts ? 1 : 0;
    EXPECT_EQ(mAvatar->mDeaths, step);
    EXPECT_EQ(mAvatar->mAssists, step);
    EXPECT_EQ(mAvatar->mScore, step);
    EXPECT_EQ(mAvatar->mCompoundScore, 5 * step);
    EXPECT_EQ(Replicated(),
              c.counts ? (Members{u"mDeaths", u"mAssists", u"mScore", u"mCompoundScore"}) : Members{});
    // Four counter calls lead to two hook calls when the game is running, and to none otherwise.
    EXPECT_EQ(ZTSwitchLogic::sCalls.size(), c.counts ? 2u : 0u);
  }
}

// Slot-consuming players first, the higher compound score first among them; the rest keep their
// order.
TEST_F(AvatarLogicTest, CompoundScoreResortsTheTeam)
{
  ZOTeam* team = MakeTeam(1);
  ZOAvatar* guest = MakeAvatar(u"Guest", true);
  ZOAvatar* bob = MakeAvatar(u"Bob", true);
  ZOAvatar* bot = MakeAvatar(u"Bot", false);
  bob->mCompoundScore = 4;
  bob->mDoesConsumePlayerSlot = 1;
  mAvatar->mDoesConsumePlayerSlot = 1;
  mAvatar->mCompoundScore = 2;
  mGameLogic->mGameStage = 1;  // no humans-first sort while members join
  for (ZOAvatar* member : {guest, bob, bot, mAvatar})
    team->AddMember(member);

  mLogic->AddScore(1);  // mScore only: the order stays
  EXPECT_EQ(std::vector<ZOAvatar*>(team->mMembers.begin(), team->mMembers.end()),
            (std::vector<ZOAvatar*>{guest, bob, bot, mAvatar}));
  // Raises Ann's compound score from 2 to 5, past Bob's 4, so she moves from last to first. Guest
  // and Bot follow in the order they already had.
  mLogic->AddScore(3);
  EXPECT_EQ(mAvatar->mCompoundScore, 5);
  EXPECT_EQ(std::vector<ZOAvatar*>(team->mMembers.begin(), team->mMembers.end()),
            (std::vector<ZOAvatar*>{mAvatar, bob, guest, bot}));
  EXPECT_EQ(ZTSwitchLogic::sScored, mAvatar);
}

// Calls arriving over the network: only the connection of the logic's own player may make them.
class AvatarLogicCallTest : public ZTSessionTest
{
protected:
  void SetUp() override
  {
    ZTSessionTest::SetUp();
    // As in the other fixture, a fatal failure in the base SetUp does not stop this function by
    // itself.
    if (HasFatalFailure())
      return;
    RegisterRecorderClasses();
    MakeGameLogic(ZTSwitchLogic::sClass);
    // The player limit and the recorded hook calls are not reset here, so a test that depends on
    // the limit sets it itself.
    ZTDamageEntity::sDamage.clear();
  }

  // A kind-11 call of the avatar logic's function (by its index) with the block as sent.
  static ZTBytes CallMessage(uint32 inIndex, void* inBlock)
  {
    ZORecord* record = ZOAvatarLogic::sClass->mMemberFunctions[int32(inIndex)].mParamBlockRecord;
    ZUPacketOutputStream stream(64);
    uint8 kind = PKT_TYPE_OBJECT_CALL;
    // The kind byte comes first, then the function index, then the parameters.
    stream.SerializeByte(kind).Serialize32Bits(inIndex);
    ZFSerializeRecord(record, &stream, inBlock, nullptr);
    // Copies the bytes out, since the stream and its buffer end with this function.
    return ZTBytes(stream.GetData(), stream.GetData() + stream.GetSize());
  }
};

TEST_F(AvatarLogicCallTest, ASecondClientCannotDamageOrMoveAnotherPlayer)
{
  SetRole(ENPT_Host);
  ZTSessionPeer* annPeer = ConnectPeer();
  ZTSessionPeer* stranger = ConnectPeer();
  ZOAvatar* ann = MakeAvatar(true);
  ann->mConnection = EngineConnectionTo(annPeer);
  ZOTeam* teams[2];
  for (int32 i = 0; i < 2; ++i)
  {
    teams[i] = ZFCreateObjectOfClass<ZOTeam>(ZUID(), mGameLogic);
    teams[i]->mFaction = i + 1;
    mGameLogic->mTeams.Append(teams[i]);
  }
  teams[0]->AddMember(ann);
  ann->mMainEntity = mUniverse->SpawnEntity(ZTDamageEntity::sClass, ZCVector3(0, 0, 0), ZCEulerRot(0, 0, 0),
                                            nullptr, nullptr);
  ZOAvatarLogic* logic =
      static_cast<ZOAvatarLogic*>(ZFCreateObject(ZOAvatarLogic::sClass, ZUID(u"AnnLogic", 2),
                                                 mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
  logic->mAvatar = ann;
  ann->mAvatarLogic = logic;

  ZCPBForceDamage damage;
  damage.inDamage = 40.0f;
  ZCPBSwitchTeams switchTeams;
  switchTeams.inShouldForce = 1;
  // Built once and delivered twice, first by the stranger and then by Ann. The bytes are
  // identical, so the connection is what decides the outcome.
  const ZTBytes damageCall = CallMessage(4, &damage);
  const ZTBytes switchCall = CallMessage(3, &switchTeams);

  // The counter runs on for the whole session, so the test compares against a snapshot instead of
  // an absolute value.
  const uint32 badBefore = BadPackets();
  // Delivery returns true even for a refused call. The refusal shows in the bad packet count and
  // in the unchanged damage list and team.
  for (const ZTBytes* call : {&damageCall, &switchCall})
    EXPECT_TRUE(DeliverDirect(logic, EngineConnectionTo(stranger), *call));
  EXPECT_EQ(BadPackets(), badBefore + 2);
  EXPECT_TRUE(ZTDamageEntity::sDamage.empty());
  EXPECT_EQ(ann->mTeam, teams[0]);

  // The same calls from the player's own machine act (its switch under the balance rule: only
  // the host forces one).
  ZTSwitchLogic::sMaxPlayers = 8;
  // Ann's own forced switch would be refused too, so she sends an unforced one. It passes the
  // balance rule: the other team is empty and half the limit of 8 leaves room.
  switchTeams.inShouldForce = 0;
  const ZTBytes ownSwitchCall = CallMessage(3, &switchTeams);
  for (const ZTBytes* call : {&damageCall, &ownSwitchCall})
    EXPECT_TRUE(DeliverDirect(logic, ann->mConnection, *call));
  EXPECT_EQ(ZTDamageEntity::sDamage, std::vector<float>{40.0f});
  EXPECT_EQ(ann->mTeam, teams[1]);
  ann->mConnection = nullptr;
}

// What a player says of itself is checked on the host: its listen port must be one a player's
// socket binds, a forced team switch is the host's own, and its name must be one the scoreboard
// can show (control characters shown as '?'). Refused calls change nothing and are counted.
TEST_F(AvatarLogicCallTest, APlayersValuesAboutItselfAreChecked)
{
  SetRole(ENPT_Host);
  ZTSwitchLogic::sMaxPlayers = 8;
  ZTSessionPeer* annPeer = ConnectPeer();
  ZOAvatar* ann = MakeAvatar(true);
  ann->mConnection = EngineConnectionTo(annPeer);
  ann->mPlayerName = ZUString(u"Ann");
  // A starting port that none of the cases sends, so a refused port call is seen to leave it
  // alone.
  ann->mListenPort = 31515;
  ZOTeam* teams[2];
  for (int32 i = 0; i < 2; ++i)
  {
    teams[i] = ZFCreateObjectOfClass<ZOTeam>(ZUID(), mGameLogic);
    teams[i]->mFaction = i + 1;
    mGameLogic->mTeams.Append(teams[i]);
  }
  teams[0]->AddMember(ann);
  // The other side holds more humans: only a forced switch would move Ann there.
  for (int32 i = 0; i < 2; ++i)
    teams[1]->AddMember(MakeAvatar(true));
  ZOAvatarLogic* logic =
      static_cast<ZOAvatarLogic*>(ZFCreateObject(ZOAvatarLogic::sClass, ZUID(u"AnnValuesLogic", 2),
                                                 mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
  logic->mAvatar = ann;
  ann->mAvatarLogic = logic;

  // Both helpers serialize their block before it goes out of scope, so the table holds finished
  // messages and no pointers into the blocks.
  const auto port = [](int32 inPort) {
    ZCPBSetListenPort block;
    block.inPort = inPort;
    return CallMessage(0, &block);
  };
  const auto name = [](const char16_t* inName) {
    ZCPBSetPlayerName block;
    block.inPlayerName = ZUString(inName);
    return CallMessage(1, &block);
  };
  ZCPBSwitchTeams forced;
  forced.inShouldForce = 1;
  // The cases share one avatar and run in order, so the expected port and name are running values:
  // after port 40000 is accepted, the later rows expect 40000 as well. In the bell name the
  // literal is split after \x07 because a hex escape would otherwise take in the following b as
  // another digit.
  const struct
  {
    const char* mWhat;
    ZTBytes mCall;
    bool mRefused;
    int32 mPort;
    const char16_t* mName;
  } cases[] = {
      {"port 1", port(1), true, 31515, u"Ann"},
      {"port 0", port(0), true, 31515, u"Ann"},
      {"port past 65535", port(70000), true, 31515, u"Ann"},
      {"negative port", port(-5), true, 31515, u"Ann"},
      {"port 40000", port(40000), false, 40000, u"Ann"},
      {"forced switch", CallMessage(3, &forced), true, 40000, u"Ann"},
      {"empty name", name(u""), true, 40000, u"Ann"},
      {"blank name", name(u"  \t "), true, 40000, u"Ann"},
      {"control characters only", name(u"\x01\x02\x7F"), true, 40000, u"Ann"},
      {"name with a bell", name(u"Bo\x07" u"b"), false, 40000, u"Bo?b"},
  };
  for (const auto& c : cases)
  {
    // Taken anew for each case, so that one wrong count does not spill over into the cases after
    // it.
    const uint32 badBefore = BadPackets();
    EXPECT_TRUE(DeliverDirect(logic, ann->mConnection, c.mCall)) << c.mWhat;
    EXPECT_EQ(BadPackets(), badBefore + (c.mRefused ? 1u : 0u)) << c.mWhat;
    EXPECT_EQ(ann->mListenPort, c.mPort) << c.mWhat;
    EXPECT_TRUE(ann->mPlayerName == ZUString(c.mName)) << c.mWhat;
    // Ann stays in the first team throughout. For the forced switch this proves the refusal, since
    // the other side has two humans against her one and the flag alone could have moved her.
    EXPECT_EQ(ann->mTeam, teams[0]) << c.mWhat;
  }
  ann->mConnection = nullptr;
}
}  // namespace
