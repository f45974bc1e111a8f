/*
 * Drives a game logic object through a game and checks what it changes, what it replicates, what
 * it logs and what it reports to the profile manager. The game stage runs from 0 (waiting) through
 * 1 (started) to 2 (ended), and the tests enter it through StartGame, HandleGameEnd, score
 * changes, the clock or replicated members. The fixture supplies the engine, universe, sector and
 * recording helpers that the tests share. Several tests change global clocks or the engine's role,
 * and those that change a clock restore it before they end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameFlow.h"
#include "engine/platform/PlatformProfileSettings.h"
#include "engine/ui/UIElements.h"
#include "engine/world/AvatarLogic.h"
#include "engine/world/GameLogic.h"
#include "foundation/core/FrameClock.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "tests/common/DeathTestText.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/audio/RecordingAudioDriver.h"
#include "tests/engine/world/GameLogicTestSupport.h"
#include "windows/window/HeadlessWindowManager.h"

namespace
{
using GameLogicTest = ZTGameLogicTest;

// Compares whole lines, not parts of them, so an expected message must be spelled out in full.
bool HasLine(const ZTestLogCapture& inLog, const std::u16string& inLine)
{
  for (const std::u16string& line : inLog.Lines())
    if (line == inLine)
      return true;
  return false;
}

// Used where a message must appear exactly once; HasLine would also accept a repeated one.
int32 CountLines(const ZTestLogCapture& inLog, const std::u16string& inLine)
{
  int32 count = 0;
  for (const std::u16string& line : inLog.Lines())
    count += line == inLine ? 1 : 0;
  return count;
}

TEST_F(GameLogicTest, HostGoesThroughTheStagesAndReplicatesTheWinnerBeforeTheReason)
{
  mEngine->SetNetPlayType(ENPT_Host);
  ZOAvatar* ann = MakeAvatar(u"Ann", true);
  ann->mAssists = 3;
  EXPECT_EQ(mGameLogic->mGameStage, 0);

  mGameLogic->StartGame();
  EXPECT_EQ(mGameLogic->mGameStage, 1);
  EXPECT_TRUE(mGameLogic->mIsTimeRunning);
  // The running clock is announced before the stage. Clients act when the stage arrives, so the
  // order of the two is part of what is checked.
  EXPECT_EQ(mReplications.MembersOf(mGameLogic),
            (std::vector<std::u16string>{u"mIsTimeRunning", u"mGameStage"}));
  EXPECT_EQ(mProfile->CountOf("OnGameStarted"), 1);
  EXPECT_TRUE(mEngine->mTeamSpeakOnly);

  // Emptied between the steps so that the list further down holds just what the end of the game
  // sends.
  mReplications.Clear();
  {
    ZTestLogCapture log;
    mGameLogic->HandleGameEnd(1, ZUString(u"Ann"), 2);
    EXPECT_TRUE(HasLine(log, u"Ann received 3 assists"));
    // No game option differs from its default: the scores may be posted.
    EXPECT_TRUE(HasLine(log, u"Sending the game scores because we're allowed to post to leaderboards."));
  }
  EXPECT_EQ(mGameLogic->mGameStage, 2);
  EXPECT_EQ(mGameLogic->mGameEndReason, 1);
  EXPECT_EQ(Text(mGameLogic->mWinnerName), u"Ann");
  EXPECT_EQ(mGameLogic->mWinnerFaction, 2);
  EXPECT_FALSE(mGameLogic->mIsTimeRunning);
  // The reason comes after the winner's name and faction because a client ends its own game when
  // the reason arrives, using the winner it has by then. The stage is missing from the list on
  // purpose of this order: the client sets stage 2 itself, as the client test below shows.
  const std::vector<ZTReplication> expected = {{mGameLogic, u"mWinnerName", true},
                                               {mGameLogic, u"mWinnerFaction", true},
                                               {mGameLogic, u"mGameEndReason", true},
                                               {mGameLogic, u"mIsTimeRunning", true}};
  EXPECT_EQ(mReplications.All(), expected);
  EXPECT_EQ(mProfile->CountOf("OnGameEnded"), 1);
  EXPECT_FALSE(mEngine->mTeamSpeakOnly);

  // A second end in the same game only logs.
  mReplications.Clear();
  // A fresh capture, so that the comparison of all its lines sees the second call alone. That call
  // must leave the first result in place: Ann stays the winner with reason 1, though Bob is passed
  // with reason 0.
  ZTestLogCapture log;
  mGameLogic->HandleGameEnd(0, ZUString(u"Bob"), 1);
  EXPECT_EQ(log.Lines(), std::vector<std::u16string>{u"ZOGameLogic::HandleGameEnd"});
  EXPECT_EQ(mGameLogic->mGameEndReason, 1);
  EXPECT_EQ(Text(mGameLogic->mWinnerName), u"Ann");
  EXPECT_TRUE(mReplications.All().empty());
  EXPECT_EQ(mProfile->CountOf("OnGameEnded"), 1);
}

TEST_F(GameLogicTest, ScoreLimitsEndTheGameWithTheirReasons)
{
  struct Case
  {
    int32 maxPlayerScore;
    int32 playerScore;
    int32 maxTeamScore;
    float teamScore;
    int32 reason;  // -1: the game goes on
    const char16_t* winner;
  };
  // A limit is met when the score is equal or higher: 10 of 10 and 11 of 10 end the game, 9 of 10
  // does not, and for teams 4.5 of 5 goes on while 5.25 ends it. A limit of zero or less means no
  // limit, so a score of 50 against -3 changes nothing. Reason 1 stands for the player limit and
  // reason 2 for the team limit.
  const Case cases[] = {
      {10, 10, 0, 100.0f, 1, u"Ann"}, {10, 11, 0, 0.0f, 1, u"Ann"}, {10, 9, 0, 0.0f, -1, nullptr},
      {0, 50, 0, 0.0f, -1, nullptr},  {1, 1, 0, 0.0f, 1, u"Ann"},   {-3, 50, 0, 0.0f, -1, nullptr},
      {0, 0, 5, 5.0f, 2, u"Blue"},    {0, 0, 5, 4.5f, -1, nullptr}, {0, 0, 5, 5.25f, 2, u"Blue"},
      {0, 0, 0, 100.0f, -1, nullptr},
  };
  ZOAvatar* ann = MakeAvatar(u"Ann", true);
  // Ann's faction differs from the team's number 2, so the winning faction shows which of the two
  // limits ended the game.
  ann->mFaction = 1;
  ZOTeam* blue = MakeTeam(2, u"Blue");
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.maxPlayerScore * 1000 + c.maxTeamScore);
    // Back to a running game without a result: once a game has ended a further end is ignored, and
    // the next row would otherwise see the previous row's winner.
    mGameLogic->mGameStage = 1;
    mGameLogic->mGameEndReason = -1;
    mGameLogic->mWinnerName = ZUString();
    mGameLogic->mMaxPlayerScore = c.maxPlayerScore;
    mGameLogic->mMaxTeamScore = c.maxTeamScore;
    ann->mScore = c.playerScore;
    blue->mScore = c.teamScore;
    // Both notifications run for each row, whichever limit it is about. In the first row the team
    // has 100 points but no limit, so the player's end must stand.
    mGameLogic->OnAvatarScoreChanged(ann);
    mGameLogic->OnTeamScoreChanged(blue);
    EXPECT_EQ(mGameLogic->mGameEndReason, c.reason);
    EXPECT_EQ(mGameLogic->mGameStage, c.reason == -1 ? 1 : 2);
    if (c.winner)
    {
      EXPECT_EQ(Text(mGameLogic->mWinnerName), c.winner);
      EXPECT_EQ(mGameLogic->mWinnerFaction, c.reason == 1 ? 1 : 2);
    }
  }
}

TEST_F(GameLogicTest, TheClockRunsAndOnlyALimitedGameEndsByTime)
{
  const float savedStep = gFrameDeltaTime;
  // Three ticks of 4 seconds bring the clock to 4, 8 and 12. A duration of 10 is therefore passed
  // on the third tick and not before.
  gFrameDeltaTime = 4.0f;
  for (const float duration : {0.0f, 10.0f})
  {
    SCOPED_TRACE(duration);
    mGameLogic->mGameStage = 0;
    mGameLogic->mGameTime = 0.0f;
    mGameLogic->mGameDuration = duration;
    mGameLogic->mGameEndReason = -1;
    mGameLogic->StartGame();
    for (int32 frame = 0; frame < 3; ++frame)
      mGameLogic->Tick();
    EXPECT_FLOAT_EQ(mGameLogic->mGameTime, 12.0f);
    // The remaining time is a plain difference and isn't held at zero: 10 - 12 gives -2, and the
    // unlimited game shows -12. A negative value alone thus does not mean that the game has ended.
    EXPECT_FLOAT_EQ(mGameLogic->mGameTimeRemaining, duration - 12.0f);
    if (duration == 0.0f)
    {
      EXPECT_EQ(mGameLogic->mGameStage, 1);
      EXPECT_EQ(mGameLogic->mGameEndReason, -1);
    }
    else
    {
      // Running out of time is reason 0, with no player or faction as the winner: the name is the
      // text Nobody and the faction is 0.
      EXPECT_EQ(mGameLogic->mGameStage, 2);
      EXPECT_EQ(mGameLogic->mGameEndReason, 0);
      EXPECT_EQ(Text(mGameLogic->mWinnerName), u"Nobody");
      EXPECT_EQ(mGameLogic->mWinnerFaction, 0);
    }
  }
  // A paused engine stops the clock.
  mGameLogic->mGameStage = 1;
  mGameLogic->mIsTimeRunning = 1;
  // The stage and the running flag are both set, so the pause is what keeps the clock from moving
  // in the tick below.
  mEngine->mIsPaused = 1;
  const float before = mGameLogic->mGameTime;
  mGameLogic->Tick();
  EXPECT_EQ(mGameLogic->mGameTime, before);
  // The frame time is global and would carry over into later tests.
  gFrameDeltaTime = savedStep;
}

TEST_F(GameLogicTest, TheEndingSequencePausesTheGameAndItsSoundsOnceItIsOver)
{
  // Stands in as the audio driver for this test, so a playing source exists whose state can be
  // read after the pause.
  ZTScopedRecordingDriver driver;
  ZUAudioSource* sound = driver->CreateSource(nullptr, 1.0f, 1.0f, 1);
  sound->Play();
  mGameLogic->mGameEndDelay = 2.0f;
  mGameLogic->StartGame();
  mGameLogic->HandleGameEnd(1, ZUString(u"Ann"), 1);
  EXPECT_TRUE(mGameLogic->mIsInEndingSequence);
  // The end time is fixed when the game ends, as the current total time plus the delay of 2
  // seconds. The tick that follows at an unchanged total time must leave the game and the sound
  // running.
  EXPECT_FLOAT_EQ(mGameLogic->mEndGameTime, gTotalTime + 2.0f);
  mGameLogic->Tick();
  EXPECT_FALSE(mEngine->mIsPaused);
  EXPECT_EQ(sound->GetState(), EASS_Playing);
  const float savedTotal = gTotalTime;
  // Moves the global clock to exactly the end time instead of waiting. The sequence must be over
  // at that moment, not just after it.
  gTotalTime = mGameLogic->mEndGameTime;
  mGameLogic->Tick();
  EXPECT_FALSE(mGameLogic->mIsInEndingSequence);
  EXPECT_TRUE(mEngine->mIsPaused);
  EXPECT_EQ(sound->GetState(), EASS_Paused);
  gTotalTime = savedTotal;
}

TEST_F(GameLogicTest, AClientReactsToTheReplicatedStageAndResult)
{
  mEngine->SetNetPlayType(ENPT_Client);
  // Cleared so that the takeover below can be seen: the engine gets its game logic back only when
  // the client reacts to the started stage.
  mEngine->mGameLogic = nullptr;

  // Other stage values and other members change nothing.
  mGameLogic->mGameStage = 2;
  mGameLogic->OnMemberVarReplicated(ZUID(u"mGameStage", 1));
  mGameLogic->OnMemberVarReplicated(ZUID(u"mWinnerName", 1));
  EXPECT_EQ(mEngine->mGameLogic, nullptr);
  EXPECT_EQ(mProfile->CountOf("OnGameStarted"), 0);

  mGameLogic->mGameStage = 1;
  mGameLogic->OnMemberVarReplicated(ZUID(u"mGameStage", 1));
  EXPECT_EQ(mEngine->mGameLogic, mGameLogic);
  EXPECT_EQ(mProfile->CountOf("OnGameStarted"), 1);
  EXPECT_FALSE(mGameLogic->mIsTimeRunning);  // the clock is the authority's

  // Name and faction are filled in before the reason is reported, the same order in which the host
  // sends them. The reason alone triggers the end, which then finds the winner in place and moves
  // the stage to 2.
  mGameLogic->mWinnerName = ZUString(u"Kim");
  mGameLogic->mWinnerFaction = 2;
  mGameLogic->mGameEndReason = 2;
  mGameLogic->OnMemberVarReplicated(ZUID(u"mGameEndReason", 1));
  EXPECT_EQ(mGameLogic->mGameStage, 2);
  EXPECT_EQ(Text(mGameLogic->mWinnerName), u"Kim");
  EXPECT_EQ(mProfile->CountOf("OnGameEnded"), 1);
  // Handling a replicated member must not replicate anything in turn.
  EXPECT_TRUE(mReplications.All().empty());
}

TEST_F(GameLogicTest, AClientTakesOverTheReceivedGameLogic)
{
  mEngine->SetNetPlayType(ENPT_Client);
  mEngine->mGameLogic = nullptr;
  // The slot counts of the received game logic are copied into this configuration, so it starts
  // without them and must end up with 5 and 3.
  ZOGameConfiguration* nextGame = ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(), nullptr);
  mEngine->mNextGame = nextGame;
  mGameLogic->mPublicSlots = 5;
  mGameLogic->mPrivateSlots = 3;
  mGameLogic->mGameStage = 1;
  ZTestLogCapture log;
  mGameLogic->HandleClientReceivedReplication();
  EXPECT_EQ(mEngine->mGameLogic, mGameLogic);
  EXPECT_EQ(nextGame->mPublicSlots, 5);
  EXPECT_EQ(nextGame->mPrivateSlots, 3);
  EXPECT_EQ(mProfile->CountOf("HandleGameLogicCreated"), 1);
  EXPECT_TRUE(
      HasLine(log, u"Calling HandleGameLogicCreated from ZOGameLogic::HandleClientReceivedReplication()"));
  // The received game logic must also be reachable by name: the registry resolves "Game" to it and
  // reads the member as text.
  ZUString value;
  gNamedObjectRegistry.GetValueAsString(u"Game.mPublicSlots", value);
  EXPECT_EQ(Text(value), u"5");
}

TEST_F(GameLogicTest, PregameMenuByRoleAndStage)
{
  // Three separate screens, so that comparing pointers tells which menu was chosen.
  mGameLogic->mPregameHostMenu = ZFCreateObjectOfClass<ZOUIScreen>(ZUID(), mGameLogic);
  mGameLogic->mPregameClientMenu = ZFCreateObjectOfClass<ZOUIScreen>(ZUID(), mGameLogic);
  mGameLogic->mPregameInProgressClientMenu = ZFCreateObjectOfClass<ZOUIScreen>(ZUID(), mGameLogic);
  struct Case
  {
    int32 role;
    int32 stage;
    ZOUIScreen* menu;
  };
  // The authority gets the host menu whether or not the game has started. For a client the stage
  // decides: 0 gives the waiting menu, while 1 and 2 both give the one for a game in progress.
  const Case cases[] = {
      {ENPT_SinglePlayer, 0, mGameLogic->mPregameHostMenu},
      {ENPT_Host, 1, mGameLogic->mPregameHostMenu},
      {ENPT_Client, 0, mGameLogic->mPregameClientMenu},
      {ENPT_Client, 1, mGameLogic->mPregameInProgressClientMenu},
      {ENPT_Client, 2, mGameLogic->mPregameInProgressClientMenu},
  };
  for (const Case& c : cases)
  {
    mEngine->SetNetPlayType(c.role);
    mGameLogic->mGameStage = c.stage;
    EXPECT_EQ(mGameLogic->GetPregameMenu(), c.menu) << c.role << " " << c.stage;
  }
  // On the authority without a menu the game starts at once.
  mEngine->SetNetPlayType(ENPT_SinglePlayer);
  mGameLogic->mPregameHostMenu = nullptr;
  mGameLogic->mGameStage = 0;
  mGameLogic->ShowPregameMenu();
  EXPECT_EQ(mGameLogic->mGameStage, 1);
}

TEST_F(GameLogicTest, SpawnAvatarMakesRecordLogicBrainAndTeamFromTemplatesOrClasses)
{
  // One team has a member and the other has none. With no team passed in, the new avatar must go
  // to the emptier one.
  ZOTeam* big = MakeTeam(1);
  big->mMembers.Append(MakeAvatar(u"Other", true));
  ZOTeam* small = MakeTeam(2);
  ZOObject* avatarTemplate = ZOAvatar::sClass->mObjectTemplate;
  ZOObject* logicTemplate = ZOAvatarLogic::sClass->mObjectTemplate;
  ASSERT_NE(avatarTemplate, nullptr);
  ASSERT_NE(logicTemplate, nullptr);
  struct Case
  {
    ZOObject* avatarSource;
    ZOObject* logicSource;
  };
  // The template members take either a class or an object to copy, so the same checks run once
  // with the classes and once with their template objects.
  const Case cases[] = {{ZOAvatar::sClass, ZOAvatarLogic::sClass}, {avatarTemplate, logicTemplate}};
  for (const Case& c : cases)
  {
    mGameLogic->mAvatarTemplate = c.avatarSource;
    mGameLogic->mAvatarLogicTemplate = c.logicSource;
    ZTestLogCapture log;
    ZOAvatar* avatar = mGameLogic->SpawnAvatar(false, true, nullptr);
    ASSERT_NE(avatar, nullptr);
    EXPECT_TRUE(avatar->mIsHumanControlled);
    ASSERT_NE(avatar->mAvatarLogic, nullptr);
    // The avatar refers to its logic through an interface, which is not the object itself. The
    // owner has to be fetched first; the cast is then made on the object.
    ZOAvatarLogic* logic = static_cast<ZOAvatarLogic*>(avatar->mAvatarLogic->GetInterfaceOwner());
    EXPECT_EQ(logic->mAvatar, avatar);
    EXPECT_EQ(avatar->mTeam, small);
    EXPECT_EQ(small->mMembers[small->mMembers.GetLength() - 1], avatar);
    EXPECT_EQ(mUniverse->mAvatars[mUniverse->mAvatars.GetLength() - 1], avatar);
    // No player brain template: a plain local brain, with the warning naming the game logic.
    ASSERT_NE(avatar->mBrain, nullptr);
    ZOObject* brain = avatar->mBrain->GetInterfaceOwner();
    EXPECT_EQ(brain->mClass, ZOLocalBrain::sClass);
    EXPECT_EQ(static_cast<ZOLocalBrain*>(brain)->mAvatar, avatar);
    EXPECT_TRUE(HasLine(log, u"Unable to create new Player brain from template ''."));
    EXPECT_TRUE(HasLine(log, u"Warning, no brain template set in the game logic '" +
                                 Text(mGameLogic->GetFullPath()) + u"'."));
    // Empties the team again for the next round. Otherwise both teams would have one member, and
    // the choice of the smaller one would no longer be clear.
    small->mMembers.Clear();
    avatar->mTeam = nullptr;
  }

  // A bot without an AI brain template gets no brain.
  {
    ZTestLogCapture log;
    // A team that is passed in wins over the balancing: the bot joins the larger team.
    ZOAvatar* bot = mGameLogic->SpawnAvatar(true, true, big);
    ASSERT_NE(bot, nullptr);
    EXPECT_FALSE(bot->mIsHumanControlled);
    EXPECT_EQ(bot->mTeam, big);
    EXPECT_EQ(bot->mBrain, nullptr);
    EXPECT_TRUE(HasLine(log, u"Unable to create new AI brain from template ''."));
  }

  // Missing templates: no record at all.
  mGameLogic->mAvatarLogicTemplate = nullptr;
  const int32 avatarCount = mUniverse->mAvatars.GetLength();
  ZTestLogCapture log;
  EXPECT_EQ(mGameLogic->SpawnAvatar(false, true, nullptr), nullptr);
  EXPECT_EQ(mUniverse->mAvatars.GetLength(), avatarCount);
  EXPECT_EQ(CountLines(log,
                       u"Unable to create Avatar or AvatarLogic in SpawnAvatar(), please make sure the "
                       u"GameLogic in use has valid templates for both classes"),
            1);
}

TEST_F(GameLogicTest, BrainKindsAndProxies)
{
  ZOAvatar* avatar = MakeAvatar(u"Ann", true);
  // Kind 1 makes a bot's brain from the AI template. The 2 passed here is no known kind and yields
  // no brain.
  EXPECT_EQ(mGameLogic->CreateBrain(avatar, 2), nullptr);
  // A template of another class gives no brain.
  mGameLogic->mAIBrainTemplate = ZOAvatar::sClass;
  EXPECT_EQ(mGameLogic->CreateBrain(avatar, 1), nullptr);
  mGameLogic->mAIBrainTemplate = ZOLocalBrain::sClass;
  ZOLocalBrain* bot = mGameLogic->CreateBrain(avatar, 1);
  ASSERT_NE(bot, nullptr);
  EXPECT_EQ(bot->mAvatar, avatar);

  // Proxies: "<class>Proxy" of the brain class's module, which must be a brain proxy.
  struct Case
  {
    ZOObject* playerTemplate;
    bool hasProxy;
  };
  // The proxy class is found by name: the local brain leads to ZOLocalBrainProxy, and a template
  // object counts like its class. Without a template, or with a class that has no fitting proxy,
  // the result is null.
  const Case cases[] = {{nullptr, false},
                        {ZOLocalBrain::sClass, true},
                        {ZOLocalBrain::sClass->mObjectTemplate, true},
                        {ZFFindClass(u"Engine.ZOTestClass"), false},
                        {ZOAvatar::sClass, false}};
  for (const Case& c : cases)
  {
    // The previous round may have replaced or cleared the brain, so each round starts from the
    // bot's.
    avatar->mBrain = bot;
    mGameLogic->mPlayerBrainTemplate = c.playerTemplate;
    ZOLocalBrainProxy* proxy = mGameLogic->CreateBrainProxy(avatar);
    EXPECT_EQ(proxy != nullptr, c.hasProxy);
    if (c.hasProxy)
    {
      ASSERT_NE(proxy, nullptr);
      EXPECT_EQ(proxy->mProxyOwner, avatar);
      // The brain member holds an interface pointer, so the proxy is converted to that interface
      // before the comparison.
      EXPECT_EQ(avatar->mBrain, static_cast<ZOLocalBrainInterface*>(proxy));
    }
    else if (c.playerTemplate)
    {
      // With a template set but no usable proxy the old brain is gone as well: a failed call does
      // not leave the avatar as it was.
      EXPECT_EQ(avatar->mBrain, nullptr);
    }
  }
}

TEST_F(GameLogicTest, SpawnOnlyOnTheAuthority)
{
  mEngine->SetNetPlayType(ENPT_Client);
  // The statement runs in a child process, so its abort does not end the test run. The expected
  // text is matched as a regular expression, and the parentheses in it have to be escaped to be
  // taken literally.
  EXPECT_DEATH(mGameLogic->SpawnAvatar(false, true, nullptr), ZTEscapeRegex("gZarnith->IsAuthority()"));
}

TEST_F(GameLogicTest, MissingLocationOrRotationComesFromTheSpawnPoint)
{
  ZEEntity& point = *mEntities[0];
  point.mLocation = ZCVector3(1.0f, 2.0f, 3.0f);
  point.mRotation = ZCEulerRot(10, 20, 30);
  const ZCVector3 givenLocation(7.0f, 8.0f, 9.0f);
  const ZCEulerRot givenRotation(4, 5, 6);
  struct Case
  {
    const ZCVector3* location;
    const ZCEulerRot* rotation;
    ZEEntity* spawnPoint;
    ZCVector3 wantLocation;
    ZCEulerRot wantRotation;
  };
  // Location and rotation are decided separately, each in the same order: the given value, then
  // the spawn point's, then zero. In the third row the location is therefore the given (7, 8, 9),
  // while the rotation is the point's (10, 20, 30).
  const Case cases[] = {
      {&givenLocation, &givenRotation, &point, givenLocation, givenRotation},
      {nullptr, nullptr, &point, point.mLocation, point.mRotation},
      {&givenLocation, nullptr, &point, givenLocation, point.mRotation},
      {nullptr, &givenRotation, &point, point.mLocation, givenRotation},
      {nullptr, nullptr, nullptr, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0)},
      {&givenLocation, nullptr, nullptr, givenLocation, ZCEulerRot(0, 0, 0)},
  };
  for (const Case& c : cases)
  {
    // Filled with -1 beforehand, so that an output left unwritten can't pass for the zeros
    // expected in the rows without a spawn point.
    ZCVector3 location(-1.0f, -1.0f, -1.0f);
    ZCEulerRot rotation(-1, -1, -1);
    ZFChooseSpawnPlace(c.location, c.rotation, c.spawnPoint, location, rotation);
    EXPECT_EQ(location.mX, c.wantLocation.mX);
    EXPECT_EQ(location.mY, c.wantLocation.mY);
    EXPECT_EQ(location.mZ, c.wantLocation.mZ);
    EXPECT_EQ(rotation.mPitch, c.wantRotation.mPitch);
    EXPECT_EQ(rotation.mYaw, c.wantRotation.mYaw);
    EXPECT_EQ(rotation.mRoll, c.wantRotation.mRoll);
  }
}

TEST_F(GameLogicTest, HostReplicatesTheNewMainEntity)
{
  ZOAvatar* avatar = MakeAvatar(u"Ann", true);
  const ZCVector3 location(1.0f, 2.0f, 3.0f);
  mGameLogic->SpawnMainEntity(avatar, &location, nullptr);
  // Before the role is set to host, a spawn sends nothing. The same call on a host announces the
  // avatar's main entity once, and the list then holds that one entry.
  EXPECT_TRUE(mReplications.All().empty());
  mEngine->SetNetPlayType(ENPT_Host);
  mGameLogic->SpawnMainEntity(avatar, nullptr, nullptr);
  EXPECT_EQ(mReplications.All(), (std::vector<ZTReplication>{{avatar, u"mMainEntity", true}}));
}

TEST_F(GameLogicTest, ScoreboardsGoOutForLocalHumansWithTheFirstPropertyFirst)
{
  ZOGameConfiguration* nextGame = ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(), nullptr);
  mEngine->mNextGame = nextGame;
  nextGame->mMultiplayerType = 2;
  // AddEmpty only makes room for the element; the placement new runs its constructor, which has to
  // happen before the members are used.
  ZCGameScoreboard* board = mGameLogic->mVersusScoreboards.AddEmpty();
  new (board) ZCGameScoreboard;
  board->mScoreboardID = 7;
  board->mPropertyIDs.Append(0x10000003);
  board->mPropertyIDs.Append(0x10000004);
  ZOAvatar* local = MakeAvatar(u"Ann", true);
  GiveLocalBrain(local);
  ZOAvatar* bot = MakeAvatar(u"Bot", false);
  // The bot gets a local brain too, so what keeps it off the scoreboard is that it isn't human.
  // The remote player fails the other condition: human, but without a local brain.
  GiveLocalBrain(bot);
  MakeAvatar(u"Remote", true);  // no local brain

  // Without the first match option nothing is written.
  mGameLogic->WriteScoreboards();
  EXPECT_EQ(mProfile->CountOf("PostLeaderboardScore"), 0);

  // The first of the three match options is what allows the scores to be written.
  mProfile->SetMatchOptions(1, 0, 0);
  mGameLogic->WriteScoreboards();
  std::vector<int64> columns;
  for (const ZTFakeProfileManager::Call& call : mProfile->mCalls)
    if (call.mName == "PostLeaderboardScore")
    {
      EXPECT_EQ(call.mObject, local);
      EXPECT_EQ(call.mArguments[0], 7);
      columns.push_back(call.mArguments[1]);
    }
  // The first column, 0x20000001, is not in the board's own list. It must be posted ahead of the
  // two listed properties, which follow in the order in which they were appended.
  EXPECT_EQ(columns, (std::vector<int64>{0x20000001, 0x10000003, 0x10000004}));

  // A multiplayer type without a list writes nothing.
  nextGame->mMultiplayerType = 3;
  mProfile->mCalls.clear();
  mGameLogic->WriteScoreboards();
  EXPECT_EQ(mProfile->CountOf("PostLeaderboardScore"), 0);
}

TEST_F(GameLogicTest, LobbyAndPanelTexts)
{
  ZOGameConfiguration* nextGame = ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(), nullptr);
  mEngine->mNextGame = nextGame;
  nextGame->mMultiplayerMode = 1;
  // Two modes are added because the current mode is 1: it serves as an index, and the map belongs
  // to the second entry while the first stays empty.
  new (nextGame->mSectorsForModes.AddEmpty()) ZCSectorsForMode;
  new (nextGame->mSectorsForModes.AddEmpty()) ZCSectorsForMode;
  ZCSectorAndContext* entry = nextGame->mSectorsForModes[1].mSectors.AddEmpty();
  new (entry) ZCSectorAndContext;
  entry->mID = ZUID(u"Canyon", 1);
  mGameLogic->mBotDifficulty = 2;

  struct Case
  {
    const char16_t* path;
    bool answers;
    const char16_t* text;
  };
  // A known name can answer with an empty text: MapName.0 and MapName.2 have no map to show but
  // still count as answered. An unknown name, with or without a number, is reported as not
  // answered, which the result tells apart from an empty text. The difficulty 2 reads as a word,
  // while a plain member such as mMaxTeamScore reads as its number.
  const Case cases[] = {
      {u"mode", true, u"Zarnith"},
      {u"ESRBOnline", true, u"Rated"},
      {u"Sector", true, u"The Arena"},
      {u"sectorlobby", true, u"Arena Lobby"},
      {u"ModeInstructions", true, u"[AssaultInstructions]"},
      {u"mBotDifficulty", true, u"Brutal"},
      {u"mMaxTeamScore", true, u"0"},
      {u"MapName.1", true, u"Canyon Run"},
      {u"MapToolTip.1", true, u"A narrow run"},
      {u"MapName.0", true, u""},
      {u"MapName.2", true, u""},
      {u"Nothing", false, u""},
      {u"Nothing.1", false, u""},
  };
  for (const Case& c : cases)
  {
    ZUString text;
    EXPECT_EQ(mGameLogic->GetMemberVarAsString(c.path, text) != 0, c.answers) << ZTestNarrow(c.path);
    if (c.answers)
    {
      EXPECT_EQ(Text(text), c.text) << ZTestNarrow(c.path);
    }
  }
  // A sector name needs a loaded sector after the transient one.
  mUniverse->mSectors.RemoveLast();
  ZUString text;
  EXPECT_EQ(mGameLogic->GetMemberVarAsString(u"Sector", text), 0);
  mUniverse->mSectors.Append(mSpawnSector);
}

// The match settings list shows the length as a person reads it, not as a float's digits.
TEST_F(GameLogicTest, MatchLengthReadsAsMinutesAndSeconds)
{
  struct Case
  {
    float seconds;
    const char16_t* text;
  };
  // The seconds are rounded before they are split: 119.7 becomes 120 and reads as 2 min, not as 1
  // min 59 s. A part that is zero is left out, so 60 has no seconds and 45 no minutes. Zero and
  // negative lengths read as no limit, in line with the clock, which does not end a game of
  // duration 0.
  const Case cases[] = {{600.0f, u"10 min"}, {60.0f, u"1 min"}, {90.0f, u"1 min 30 s"}, {45.0f, u"45 s"},
                        {119.7f, u"2 min"}, {0.0f, u"no limit"}, {-5.0f, u"no limit"}};
  for (const Case& c : cases)
  {
    mGameLogic->mGameDuration = c.seconds;
    ZUString text;
    ASSERT_EQ(mGameLogic->GetMemberVarAsString(u"MatchLength", text), 1) << c.seconds;
    EXPECT_EQ(Text(text), c.text) << c.seconds;
  }
}

TEST_F(GameLogicTest, StartupAndStageTriggersFireInTheUniverseEnvironment)
{
  // Each stage fires the last sector's triggers of exactly its class: a trigger of a class
  // derived from it (the watched one) stays quiet.
  struct Case
  {
    ZOClass* mClass;
    int32 mStartedFirings;  // after StartGame
    int32 mEndedFirings;    // after HandleGameEnd as well
  };
  // The counts add up over the test. The start trigger stays at 1 after the end of the game, and
  // the startup trigger stays at 0 because neither StartGame nor HandleGameEnd fires it.
  const Case cases[] = {{ZOSTGameStarted::sClass, 1, 1}, {ZOSTGameEnded::sClass, 0, 1}, {ZOSTStartup::sClass, 0, 0}};
  std::vector<ZOStrudelTrigger*> exact;
  for (const Case& c : cases)
  {
    // Created without a template, so the flags it needs are set by hand. It is exactly of the
    // class in the row, unlike the watched trigger added after it, and so it must fire.
    ZOStrudelTrigger* trigger =
        static_cast<ZOStrudelTrigger*>(ZFCreateObject(c.mClass, ZUID(), mSpawnSector, ZO_NO_TEMPLATE, nullptr, 0));
    trigger->mIsTriggerable = 1;
    trigger->mHasTriggered = 1;
    mSpawnSector->mStrudelPieces.Append(trigger);
    exact.push_back(trigger);
    mSpawnSector->mStrudelPieces.Append(mTriggers.Watch(c.mClass, mSpawnSector));
  }
  // Starting the game also lifts a pause, which the check after StartGame confirms.
  mEngine->mIsPaused = 1;
  mGameLogic->StartGame();
  EXPECT_FALSE(mEngine->mIsPaused);
  for (size_t i = 0; i < exact.size(); ++i)
    EXPECT_EQ(exact[i]->mPrevTriggers, cases[i].mStartedFirings) << i;
  mGameLogic->HandleGameEnd(0, ZUString(u"x"), 0);
  for (size_t i = 0; i < exact.size(); ++i)
    EXPECT_EQ(exact[i]->mPrevTriggers, cases[i].mEndedFirings) << i;
  EXPECT_TRUE(mTriggers.All().empty());
}

// A named trigger fires where its name matches exactly: in every sector in the universe's
// environment, then on the main window's top screen in that screen's environment.
TEST_F(GameLogicTest, NamedTriggersFireInTheSectorsThenOnTheTopScreen)
{
  ZOStrudelTrigger* inSector = mTriggers.Watch(ZOSTNamedTrigger::sClass, mSpawnSector);
  static_cast<ZOSTNamedTrigger*>(inSector)->mTriggerName = ZUString(u"Open");
  ZOStrudelTrigger* otherName = mTriggers.Watch(ZOSTNamedTrigger::sClass, mSpawnSector);
  // Differs from the fired name in the case of one letter, and must stay quiet.
  static_cast<ZOSTNamedTrigger*>(otherName)->mTriggerName = ZUString(u"open");
  mSpawnSector->mStrudelPieces.Append(inSector);
  mSpawnSector->mStrudelPieces.Append(otherName);
  // The window manager is a global that this test creates and deletes itself, so none may exist
  // beforehand.
  ASSERT_EQ(gWindowManager, nullptr);
  ZUHeadlessWindowManager* windows = new ZUHeadlessWindowManager;
  ZOUIScreen* screen =
      static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  // Nothing else is sure to hold the screen, so it is marked as a root until the test is done with
  // it; the mark is taken off at the end.
  screen->SetIsRoot(true);
  ZOStrudelTrigger* onScreen = mTriggers.Watch(ZOSTNamedTrigger::sClass, screen);
  static_cast<ZOSTNamedTrigger*>(onScreen)->mTriggerName = ZUString(u"Open");
  screen->mStrudelPieces.Append(onScreen);
  windows->mMainWindow->PushScreen(screen);

  // The result is 0 even though two triggers fire, so it can't be read as a count of firings.
  EXPECT_EQ(mGameLogic->FireNamedTrigger(ZUString(u"Open")), 0);
  const std::vector<ZTFiredTriggers> fired = mTriggers.All();
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_EQ(fired[0].mEnvironment, &mUniverse->mDefaultStrudelEnvironment);
  EXPECT_EQ(fired[0].mOwner, mGameLogic);
  EXPECT_EQ(fired[1].mEnvironment, &screen->mStrudelEnv);
  EXPECT_EQ(inSector->mPrevTriggers + onScreen->mPrevTriggers + otherName->mPrevTriggers, 2);

  // The screen comes off the window before the window manager is deleted, and it gives up its root
  // mark last.
  windows->mMainWindow->PopAllScreens();
  ZFDeleteWindowManager();
  screen->SetIsRoot(false);
}

// The stored volumes reach the audio driver when a sector loads without a pilot (the front end,
// whose start may start music); with one, its brain applies them, not the load.
TEST_F(GameLogicTest, PostSectorLoadAppliesTheStoredVolumesOnlyWithoutAPilot)
{
  struct Case
  {
    bool mWithPilot;
    float mMusic;
    float mEffects;
  };
  ZUPlatformProfileSettingsManager* settings = mProfile->GetSettingsManager();
  settings->RegisterFloat(kSettingSFXVolume, u"SFXVolume", 1.0f, 0);
  settings->RegisterFloat(kSettingSPMusicVolume, u"SPMusicVolume", 1.0f, 0);
  settings->RegisterFloat(kSettingMPMusicVolume, u"MPMusicVolume", 1.0f, 0);
  // The stored values differ from the registered default of 1.0 and from each other, so a mix-up
  // of music and effects, or a volume that was not applied, shows.
  settings->GetMap(mProfile->mActiveController).SetFloat(kSettingSPMusicVolume, 0.25f);
  settings->GetMap(mProfile->mActiveController).SetFloat(kSettingSFXVolume, 0.5f);
  const Case cases[] = {{false, 0.25f, 0.5f}, {true, 1.0f, 1.0f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mWithPilot ? "with a pilot" : "without a pilot");
    // A new driver for each round, so the volumes applied in the first can't show up in the
    // second, where 1.0 means that the load left them alone.
    ZTScopedRecordingDriver driver;
    // The load spawns a pilot from these two templates; with both null there is none.
    mGameLogic->mAvatarTemplate = c.mWithPilot ? ZOAvatar::sClass : nullptr;
    mGameLogic->mAvatarLogicTemplate = c.mWithPilot ? ZOAvatarLogic::sClass : nullptr;
    mGameLogic->PostSectorLoad();
    EXPECT_EQ(driver->mMusicVolume, c.mMusic);
    EXPECT_EQ(driver->mEffectsVolume, c.mEffects);
  }
}

TEST_F(GameLogicTest, PostSectorLoadSpawnsTheLocalPlayerOutsideTheEditor)
{
  mGameLogic->mAvatarTemplate = ZOAvatar::sClass;
  mGameLogic->mAvatarLogicTemplate = ZOAvatarLogic::sClass;
  const int32 before = mUniverse->mAvatars.GetLength();
  mGameLogic->PostSectorLoad();
  // The new avatar is appended, so the count from before the load is also its index.
  ASSERT_EQ(mUniverse->mAvatars.GetLength(), before + 1);
  EXPECT_TRUE(mUniverse->mAvatars[before]->mIsHumanControlled);
  EXPECT_NE(mUniverse->mAvatars[before]->mBrain, nullptr);
}

}  // namespace
