// The bot brain: its ship choice, the components and state of a new ship, automatic ejection,
// respawn or removal after a death, the end of decoys, the AI state hook and the controller's
// stall rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ai/NavMeshInteractor.h"
#include "engine/ai/StateMachine.h"
#include "engine/script/StrudelStateMachine.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "engine/particles/Particles.h"
#include "engine/world/EntityFactory.h"
#include "foundation/core/Random.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/velmora/bots/BotFixture.h"
#include "velmora/rules/GameTriggers.h"
#include "velmora/rules/SkirmishSurvivalGameLogic.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/weapons/SkirmishGun.h"

// Puts bot brains into the fixture's universe and checks what they decide about ships, deaths,
// decoy time and AI requests. A test makes a bot with SpawnBot, usually gives it a ship with Fly,
// sets fields by hand and then calls a brain method, or registers the bot and lets mMaster->Tick()
// update it. The game clock gGameTime, the ZFSRand stream and the engine's net role are global, so
// cases that move the clock work from its value at their own start. Boxes() and Fatals() collect
// message boxes and program stops, which lets a test carry on after one and compare the text.
ZREFL_DEFINE_CLASS(ZTRecordingComponent, ZTRECORDINGCOMPONENT_MEMBERS)

// Wormhole triggers that note their firing instead of running script.
#define ZTWORMHOLEPROBE_MEMBERS(X)

std::vector<std::string>& WormholeFirings()
{
  // One list serves both probes, so it also shows the order in which entered and exited fired. As
  // a function-local static it is built on first use and outlives every test, which is why each
  // case clears it before counting.
  static std::vector<std::string> sFirings;
  return sFirings;
}

// Derived from the real trigger class, and registered in the test with that class as its parent,
// so whatever fires the real trigger by class can reach it. The override ignores its arguments and
// leaves a word behind.
class ZTEnteredProbe : public ZOSTShipEnteredWormhole
{
public:
  void Trigger(ZCStrudelEnvironment*, ZOObject*, ZOObject*, const ZUArray<int32>*) override
  {
    WormholeFirings().push_back("entered");
  }
  ZREFL_REFLECTED_CLASS(ZTEnteredProbe)
};

// The counterpart for leaving a wormhole. It writes a different word into the same list, so a
// mix-up of the two events shows as a wrong word and not just as a wrong count.
class ZTExitedProbe : public ZOSTShipExitedWormhole
{
public:
  void Trigger(ZCStrudelEnvironment*, ZOObject*, ZOObject*, const ZUArray<int32>*) override
  {
    WormholeFirings().push_back("exited");
  }
  ZREFL_REFLECTED_CLASS(ZTExitedProbe)
};

// Neither probe adds reflected fields, so one empty member list does for both definitions.
ZREFL_DEFINE_CLASS(ZTEnteredProbe, ZTWORMHOLEPROBE_MEMBERS)
ZREFL_DEFINE_CLASS(ZTExitedProbe, ZTWORMHOLEPROBE_MEMBERS)

namespace
{
// Adds what the death and decoy tests share: a place to respawn, a look at the master's roster and
// a count of the effects left in the sector.
class AIBrainTest : public ZTBotTest
{
protected:
  // A spawn spot for every faction.
  void AddSpawnSpot()
  {
    ZEPlayerGenerator* generator = static_cast<ZEPlayerGenerator*>(mUniverse->SpawnEntity(
        ZEPlayerGenerator::sClass, ZCVector3(100.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
    generator->mIsEnabled = 1;
    generator->mFaction = 0;
    // The spot is put on the game logic's list by hand, so the tests don't depend on the logic
    // finding it in the level.
    mSkirmish->mSpawnLocationsInLevel.Append(generator);
  }

  static bool OnRoster(SkirmishAIMasterBrain* inMaster, SkirmishLocalAIBrain* inBot)
  {
    // Compares pointers only, so it can be asked about a bot that has already been taken off.
    return inMaster->mAIBrains.Contains(inBot);
  }

  // The replicated particle effects now in the spawn sector.
  std::vector<ZEReplicateParticleSystemEntity*> Effects() const
  {
    std::vector<ZEReplicateParticleSystemEntity*> effects;
    // Destroyed entities can still stand in the sector's list, so they are filtered out. The decoy
    // test relies on this: it destroys the effect of its first role and expects none at the start
    // of the second.
    for (ZEEntity* entity : mSpawnSector->mEntities)
      if (ZFIsOfClass(entity, ZEReplicateParticleSystemEntity::sClass) && !entity->IsAnyFlags(EOF_IsDestroyed))
        effects.push_back(static_cast<ZEReplicateParticleSystemEntity*>(entity));
    return effects;
  }
};

// ---- Ship choice ----

TEST_F(AIBrainTest, SupportShipsStayUnderAThirdOfTheTeamAndTheFirstDrawStandsOtherwise)
{
  enum EDraw
  {
    kFirstDraw,     // the first draw stands
    kNoSupport,     // redrawn until not a support ship
  };
  // The expected draws fit a limit of the members that are not decoys divided by 3, rounded down.
  // Six members give 2, so one support ship leaves room and two do not; two members give 0, so not
  // even the first is allowed. With three decoys among six, only three count, the limit is 1, and
  // one support ship already reaches it.
  const struct
  {
    const char* mName;
    int32 mTeamSize;     // this bot included
    int32 mOnSupport;    // other members set to spawn a support ship
    int32 mDecoys;       // other members that are decoy bots (not on support)
    bool mOnlySupport;   // every template is a support ship
    EDraw mDraw;
  } cases[] = {
      {"six_two_on_support_limit_reached", 6, 2, 0, false, kNoSupport},
      {"six_one_on_support_below_limit", 6, 1, 0, false, kFirstDraw},
      {"two_limit_zero", 2, 0, 0, false, kNoSupport},
      {"decoys_do_not_count", 6, 1, 3, false, kNoSupport},
      {"five_none_on_support", 5, 0, 0, false, kFirstDraw},
      {"only_support_ships_below_limit", 3, 0, 0, true, kFirstDraw},
      {"only_support_ships_limit_reached_keeps_first", 2, 0, 0, true, kFirstDraw},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // Bots of earlier cases stay alive, so the teams are emptied; otherwise their members would
    // raise the limit of the next case.
    for (ZOTeam* team : mSkirmish->mTeams)
      team->mMembers.Reset();
    SkirmishLocalAIBrain* bot = SpawnBot(0);
    ASSERT_NE(bot, nullptr);
    for (int32 i = 1; i < c.mTeamSize; ++i)
    {
      SkirmishLocalAIBrain* other = SpawnBot(0);
      ASSERT_NE(other, nullptr);
      // The other members are split by index: first those on support ships, then the decoys, then
      // plain fighters. In decoys_do_not_count index 0 flies support, 1 to 3 are decoys and 4 is a
      // fighter.
      const int32 index = i - 1;
      LogicOf(other)->mShipToSpawn = index < c.mOnSupport ? mSupport : mFighter;
      if (index >= c.mOnSupport && index < c.mOnSupport + c.mDecoys)
        other->mCurrentState = ESBS_Decoy;
    }
    // The limit depends on the team's size, so the test first makes sure that SpawnBot added each
    // bot exactly once.
    ASSERT_EQ(mSkirmish->mTeams[0]->mMembers.GetLength(), c.mTeamSize);
    bot->mAvailableShips.Clear();
    // With support ships alone there is nothing else to redraw. The two-member case has a limit of
    // 0 and still expects the first draw, so the choice has to end instead of drawing for ever. In
    // the mixed list the fighter is the only other kind, which lets the test name the answer after
    // any number of redraws.
    if (c.mOnlySupport)
      bot->mAvailableShips.Append(Ships(1, {mSupport, mSupport, mSupport}));
    else
      bot->mAvailableShips.Append(Ships(1, {mSupport, mFighter, mSupport}));
    const ZUArray<ZEEntity*>& templates = bot->mAvailableShips[0].mShipTemplates;
    bool sawSupport = false;
    for (uint32 seed = 1; seed <= 24; ++seed)
    {
      // The same seed is set twice: once to work out the first draw here, once for the brain to
      // repeat it. This holds only while ChooseShipTemplate takes its first random number for the
      // draw and reduces it by the number of templates; another draw before it would shift the
      // result.
      ZFSRand(seed);
      ZEEntity* first = templates[ZFRand() % templates.GetLength()];
      ZFSRand(seed);
      ZEEntity* chosen = bot->ChooseShipTemplate();
      EXPECT_EQ(chosen, c.mDraw == kFirstDraw ? first : mFighter) << seed;
      sawSupport = sawSupport || chosen == mSupport;
    }
    // Keeps the loop from passing for nothing. Where the first draw stands, at least one of the 24
    // seeds must really have given a support ship; where support is ruled out, none may.
    EXPECT_EQ(sawSupport, c.mDraw == kFirstDraw);
  }
  EXPECT_TRUE(Fatals().empty());
}

// Two setups are told apart by their text: no entry at all for the bot's faction, and an entry
// whose list is empty. Both must show the box, stop with the same words and answer null.
TEST_F(AIBrainTest, AFactionWithoutShipsStopsTheProgramWithTheDesignersText)
{
  const struct
  {
    bool mHasEntry;
    const char16_t* mText;
  } cases[] = {
      {false, u"DESIGNER:\n\nThe SkirmishShip AI needs some available ships for faction 2"},
      {true, u"Error: SkirmishLocalShipAIBrain trying to spawn a ship but doesnt have any ship templates for faction 2"},
  };
  for (const auto& c : cases)
  {
    // Team index 1 is faction 2, the number both texts name.
    SkirmishLocalAIBrain* bot = SpawnBot(1);
    ASSERT_NE(bot, nullptr);
    bot->mAvailableShips.Clear();
    // An entry for the other faction is present, so a choice that ignored the faction would return
    // the fighter instead of stopping.
    bot->mAvailableShips.Append(Ships(1, {mFighter}));
    if (c.mHasEntry)
      bot->mAvailableShips.Append(Ships(2, {}));
    // Cleared after the setup, so that only messages from ChooseShipTemplate are counted.
    Fatals().clear();
    Boxes().clear();
    EXPECT_EQ(bot->ChooseShipTemplate(), nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], c.mText);
    ASSERT_EQ(Fatals().size(), 1u);
    EXPECT_EQ(Fatals()[0], c.mText);
  }
}

TEST_F(AIBrainTest, TheGameLogicsNewBotChoosesItsFirstShip)
{
  SkirmishLocalAIBrain* bot = SpawnBot(1);
  ASSERT_NE(bot, nullptr);
  // Nothing here calls ChooseShipTemplate: the ship must have been chosen by the time SpawnBot
  // returns.
  EXPECT_EQ(LogicOf(bot)->mShipToSpawn, mFighter);
  EXPECT_FALSE(bot->IsLocalPlayer());
  // Brain and controller each hold an avatar pointer, and the two have to agree from the start.
  EXPECT_EQ(bot->mAIController.mAvatar, bot->mAvatar);
}

// ---- A new ship ----

TEST_F(AIBrainTest, ANewShipGetsTheComponentsOfTheFirstMatchingRecord)
{
  // Three records try the matching. For a fighter the first does not match, the second matches
  // through its second template, and the third matches too but brings no components, so letting a
  // later record win would leave the controller empty.
  ZCSkirmishShipAIBrainShipSpawnInfo supportRecord;
  supportRecord.mMatchingShipTemplates.Append(mSupport);
  supportRecord.mComponentTemplates.Append(ComponentTemplate(ZTRecordingComponent::sClass));
  ZCSkirmishShipAIBrainShipSpawnInfo fighterRecord;
  fighterRecord.mMatchingShipTemplates.Append(mSupport);
  fighterRecord.mMatchingShipTemplates.Append(mFighter);
  fighterRecord.mComponentTemplates.Append(ComponentTemplate(ZTRecordingComponent::sClass));
  fighterRecord.mComponentTemplates.Append(ComponentTemplate(ZOAICNavMeshInteractor::sClass));
  ZCSkirmishShipAIBrainShipSpawnInfo laterRecord;
  laterRecord.mMatchingShipTemplates.Append(mFighter);
  // Filled before SpawnBot, so the new bot starts out with these records. The bot has a list of
  // its own, which is why both lists are cleared further down.
  mBrainTemplate->mShipSpawnInformation.Append(supportRecord);
  mBrainTemplate->mShipSpawnInformation.Append(fighterRecord);
  mBrainTemplate->mShipSpawnInformation.Append(laterRecord);

  SkirmishLocalAIBrain* bot = SpawnBot(0);
  ASSERT_NE(bot, nullptr);
  // Losing a ship is no spawn.
  bot->OnMainEntityChanged();
  // The bot has no ship yet, so the call must neither hand out components nor complain about a
  // missing record.
  EXPECT_TRUE(bot->mAIController.mComponents.IsEmpty());
  EXPECT_TRUE(Boxes().empty());
  ASSERT_NE(Fly(bot), nullptr);
  const ZCAIComponentController& controller = bot->mAIController;
  ASSERT_EQ(controller.mComponents.GetLength(), 2);
  // The components come in the order of the record's templates.
  EXPECT_TRUE(ZFIsOfClass(controller.mComponents[0], ZTRecordingComponent::sClass));
  EXPECT_TRUE(ZFIsOfClass(controller.mComponents[1], ZOAICNavMeshInteractor::sClass));
  // The controller keeps a separate pointer to the nav mesh interactor. It must follow the
  // component list, and go back to null when the list is emptied, or it would point at a component
  // no longer in use.
  EXPECT_EQ(controller.mNavMeshInteractor, controller.mComponents[1]);
  for (ZOAIComponent* component : controller.mComponents)
    EXPECT_EQ(component->mOwnerController, &bot->mAIController);
  EXPECT_TRUE(Boxes().empty());

  // A ship kind no record matches: the designer hears of it and the old components go.
  bot->mAvailableShips.Clear();
  bot->mAvailableShips.Append(Ships(1, {mSupport}));
  mBrainTemplate->mShipSpawnInformation.Clear();
  bot->mShipSpawnInformation.Clear();
  // Set directly, so the new ship's kind does not depend on a draw.
  LogicOf(bot)->mShipToSpawn = mSupport;
  ASSERT_NE(Fly(bot), nullptr);
  EXPECT_TRUE(bot->mAIController.mComponents.IsEmpty());
  EXPECT_EQ(bot->mAIController.mNavMeshInteractor, nullptr);
  ASSERT_EQ(Boxes().size(), 1u);
  const std::u16string expected = u"DESIGNER:\n\nHey, our AI brain just spawned " +
                                  std::u16string(mSupport->GetName().GetCString()) +
                                  u", but it doesn't have any AI components to go with it! Come on man, give it some!";
  EXPECT_EQ(Boxes()[0], expected);
  // A missing record is only reported, whereas missing ship templates stop the program.
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(AIBrainTest, ASupportShipBotWandersExceptInSurvivalOrAsADecoy)
{
  // Made once and put in the engine only while a survival case flies its ship.
  SkirmishSurvivalGameLogic* survival = static_cast<SkirmishSurvivalGameLogic*>(
      ZFCreateObject(SkirmishSurvivalGameLogic::sClass, ZUID(), mSkirmish, nullptr, nullptr, 0));
  // A support ship turns any of the attacking states tried here into wandering. Survival and the
  // decoy state each prevent that, and the fighter row shows that a new ship alone leaves the
  // state as it was.
  const struct
  {
    bool mSurvival;
    bool mSupportShip;
    int32 mStateBefore;
    int32 mStateAfter;
  } cases[] = {
      {false, true, ESBS_AttackTarget, ESBS_Wander}, {false, true, ESBS_PlayerAttack, ESBS_Wander},
      {true, true, ESBS_AttackTarget, ESBS_AttackTarget}, {false, true, ESBS_Decoy, ESBS_Decoy},
      {false, false, ESBS_AttackTarget, ESBS_AttackTarget},
  };
  for (const auto& c : cases)
  {
    SkirmishLocalAIBrain* bot = SpawnBot(0);
    ASSERT_NE(bot, nullptr);
    // Set before Fly, because the state is changed as the ship arrives.
    bot->mCurrentState = c.mStateBefore;
    LogicOf(bot)->mShipToSpawn = c.mSupportShip ? mSupport : mFighter;
    // Swapped for the length of Fly only and put back at once, so SpawnBot in the next case works
    // with the normal game logic again.
    mEngine->mGameLogic = c.mSurvival ? static_cast<ZOGameLogic*>(survival) : mSkirmish;
    Fly(bot);
    mEngine->mGameLogic = mSkirmish;
    EXPECT_EQ(bot->mCurrentState, c.mStateAfter) << c.mSurvival << c.mSupportShip << c.mStateBefore;
  }
}

TEST_F(AIBrainTest, EverySpawnDrawsTheOrbitAxisAndStartsTheOrbitAfresh)
{
  SkirmishLocalAIBrain* bot = SpawnBot(0);
  ASSERT_NE(bot, nullptr);
  // The later calls of OnMainEntityChanged count as spawns only because the bot has a ship.
  ASSERT_NE(Fly(bot), nullptr);
  bool sawUp = false;
  bool sawDown = false;
  for (uint32 seed = 1; seed <= 16; ++seed)
  {
    ZFSRand(seed);
    // Works out the axis from the seed's first number: even gives +1, odd gives -1. The seed is
    // then set again for the brain, so the axis has to be the first thing it draws.
    const float expectedZ = ZFRand() % 2 == 0 ? 1.0f : -1.0f;
    // Set before each call, so the reset to 0 can be seen.
    bot->mHasOrbitBeenInited = 1;
    ZFSRand(seed);
    bot->OnMainEntityChanged();
    EXPECT_EQ(bot->mHasOrbitBeenInited, 0);
    EXPECT_EQ(bot->mOrbitDirection.mX, 0.0f);
    EXPECT_EQ(bot->mOrbitDirection.mY, 0.0f);
    EXPECT_EQ(bot->mOrbitDirection.mZ, expectedZ) << seed;
    sawUp = sawUp || expectedZ > 0.0f;
    sawDown = sawDown || expectedZ < 0.0f;
  }
  // Sixteen seeds must give both directions, or a fixed axis could pass.
  EXPECT_TRUE(sawUp && sawDown);
}

// ---- Death ----

TEST_F(AIBrainTest, TheBotEjectsHalfwayThroughItsShipsEjectTime)
{
  ZEEntity* pod = ShipTemplate(EscapePod::sClass);
  pod->mAmbulationType = 1;  // a sphere, as the eject check needs
  // The ship's eject time is 4 seconds, so half of it is 2: at 1.9 seconds after zero health
  // nothing happens, at 2.1 the pod leaves. The three rows after that are late enough and each
  // take away one other condition.
  const struct
  {
    const char* mName;
    float mSinceZeroHealth;
    bool mPodTemplate;
    bool mCanEject;
    bool mIsPod;
    bool mEjects;
  } cases[] = {
      {"before_half", 1.9f, true, true, false, false},
      {"after_half", 2.1f, true, true, false, true},
      {"no_pod_template", 2.1f, false, true, false, false},
      {"may_not_eject", 2.1f, true, false, false, false},
      {"already_a_pod", 2.1f, true, true, true, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishLocalAIBrain* bot = SpawnBot(0);
    ASSERT_NE(bot, nullptr);
    // For already_a_pod the bot flies the pod itself, which must not eject another one.
    LogicOf(bot)->mShipToSpawn = c.mIsPod ? pod : mFighter;
    SkirmishShip* ship = Fly(bot);
    ASSERT_NE(ship, nullptr);
    ship->mEsapePodToUse = c.mPodTemplate ? pod : nullptr;
    ship->mCanEject = c.mCanEject ? 1 : 0;
    ship->mTimeToEject = 4.0f;
    // The moment of zero health is moved into the past, so the clock can stay where it is.
    ship->mTimeHitZeroHealth = gGameTime - c.mSinceZeroHealth;
    ship->mHasEjectedEscapePod = 0;
    bot->UpdateDeathSequence();
    EXPECT_EQ(ship->mHasEjectedEscapePod, c.mEjects ? 1 : 0);
  }
}

TEST_F(AIBrainTest, ADestroyedShipIsRespawnedOrTheBotRemovedByItsNextUpdate)
{
  AddSpawnSpot();
  // With 5 seconds to wait, the update at 4 seconds must not respawn the ship and the one at
  // exactly 5 must.
  mSkirmish->mStandardRespawnTime = 5.0f;
  const struct
  {
    const char* mName;
    bool mCanRespawn;
    int32 mGameStage;
    bool mOnRoster;
    bool mRespawned;
  } cases[] = {
      {"respawns_while_the_game_runs", true, 1, true, true},
      {"removed_when_it_may_not_respawn", false, 1, false, false},
      {"waits_while_the_game_has_not_started", true, 0, true, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mSkirmish->mGameStage = c.mGameStage;
    SkirmishLocalAIBrain* bot = SpawnBot(0);
    ASSERT_NE(bot, nullptr);
    bot->mCanRespawn = c.mCanRespawn ? 1 : 0;
    // Only a registered bot is updated by the master's Tick.
    ASSERT_EQ(mMaster->RegisterBot(bot), 1);
    SkirmishShip* ship = Fly(bot);
    ASSERT_NE(ship, nullptr);
    ship->Destroy();
    // Called by hand after Destroy. It notes the time of death and raises the respawn flag, and
    // the next Tick acts on both.
    bot->HandleShipDestroyed();
    EXPECT_EQ(bot->mTimeOfDeath, gGameTime);
    EXPECT_EQ(bot->mNeedsToRespawnShip, 1);

    const float died = gGameTime;
    gGameTime = died + 4.0f;
    // This update uses up the flag. A bot that may not respawn is removed here without waiting out
    // the respawn time; the others keep their place and their dead ship for now.
    mMaster->Tick();
    EXPECT_EQ(OnRoster(mMaster, bot), c.mOnRoster);
    EXPECT_EQ(mUniverse->mAvatars.Contains(bot->mAvatar), c.mOnRoster);
    if (!c.mOnRoster)
    {
      EXPECT_EQ(bot->mAvatar->mRemoveMeFromAvatarList, 1);
      // This bot is already off the roster, so the clean-up below is not needed. The clock stays 4
      // seconds ahead, which does no harm because the next case takes its own time of death.
      continue;
    }
    EXPECT_EQ(bot->mNeedsToRespawnShip, 0);
    EXPECT_EQ(bot->mAvatar->mMainEntity, ship);
    gGameTime = died + 5.0f;
    mMaster->Tick();
    ZEEntity* now = bot->mAvatar->mMainEntity;
    // The destroyed ship stays the main entity until a new one replaces it, so both another
    // pointer and a non-null one are asked for.
    EXPECT_EQ(now != ship && now != nullptr, c.mRespawned);
    if (c.mRespawned)
    {
      EXPECT_EQ(now->mTemplate, mFighter);
    }
    // Taken off, so the Tick of the next case does not update this bot as well.
    mMaster->RemoveBot(bot);
    gGameTime = died;
  }
  EXPECT_TRUE(Fatals().empty());
}

// ---- Decoys ----

TEST_F(AIBrainTest, ADecoyWarpsOutAtTheEndOfItsTimeAndIsRemoved)
{
  // Single player: the ship is left at stage 2. As the host, stage 4 is replicated first (the
  // host's own destruction then moves stage 2 on to 4 again).
  for (const int32 role : {ENPT_SinglePlayer, ENPT_Host})
  {
    // Single player comes first, because the host role is not taken back within this test.
    SCOPED_TRACE(role);
    if (role == ENPT_Host)
      SetRole(ENPT_Host);
    ZOParticleSystem* warp = static_cast<ZOParticleSystem*>(
        ZFCreateObject(ZOParticleSystem::sClass, ZUID(), mSkirmish, nullptr, nullptr, 0));
    SkirmishLocalAIBrain* bot = SpawnBot(1);
    ASSERT_NE(bot, nullptr);
    SkirmishShip* ship = Fly(bot);
    ASSERT_NE(ship, nullptr);
    ship->mShouldReplicate = 1;
    ship->mWarpParticle = warp;
    // A place and a rotation other than zero, so an effect left at the origin or without a turn
    // would be noticed.
    ship->mLocation = ZCVector3(3.0f, 4.0f, 5.0f);
    ship->mRotation = ZCEulerRot(0, 16384, 0);
    ship->UpdateTransforms();
    bot->mCurrentState = ESBS_Decoy;
    bot->mDecoySpawned = gGameTime;
    bot->mDecoyDuration = 10.0f;
    const float spawned = gGameTime;
    ASSERT_EQ(mMaster->RegisterBot(bot), 1);
    // Drops requests queued by the setup; those found later come from the decoy's end.
    ZFClearPendingMemberReplications();

    // The decoy lives 10 seconds, so half a second before the end it must still be there and at
    // 10.5 it must be gone.
    gGameTime = spawned + 9.5f;
    mMaster->Tick();
    EXPECT_TRUE(OnRoster(mMaster, bot));
    EXPECT_TRUE(Effects().empty());

    gGameTime = spawned + 10.5f;
    mMaster->Tick();
    EXPECT_FALSE(OnRoster(mMaster, bot));
    EXPECT_FALSE(mUniverse->mAvatars.Contains(bot->mAvatar));
    EXPECT_TRUE(ship->IsAnyFlags(EOF_IsDestroyed));
    const std::vector<ZEReplicateParticleSystemEntity*> effects = Effects();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->mParticleSystem, warp);
    EXPECT_NEAR((effects[0]->mLocation - ZCVector3(3.0f, 4.0f, 5.0f)).GetLength(), 0.0f, 0.001f);
    ZCEulerRot expected;
    ship->GetForwardDirection().GetEulerRot(expected);
    EXPECT_TRUE(effects[0]->mInitialRotation.IsCongruent(expected));
    std::vector<const ZONetworkObject*> replicated;
    // Only reliable requests for the destroy stage are kept, in the order they were queued.
    for (const ZCPendingMemberReplication& request : ZFGetPendingMemberReplications())
      if (request.mMemberID == ZUID(u"mReplicationDestroyStage", 1) && request.mIsReliable)
        replicated.push_back(request.mObject);
    if (role == ENPT_SinglePlayer)
    {
      EXPECT_EQ(ship->mReplicationDestroyStage, 2);
      EXPECT_TRUE(replicated.empty());
    }
    else
    {
      ASSERT_FALSE(replicated.empty());
      // Only the first request is pinned to the ship; later ones are left open.
      EXPECT_EQ(replicated[0], ship);
    }
    // A decoy gives back no name.
    EXPECT_EQ(mMaster->mAvailableKetBotNames.GetLength(), 2);
    // Removed so that the second role starts with no effect in the sector.
    effects[0]->Destroy();
    gGameTime = spawned;
  }
}

TEST_F(AIBrainTest, ADecoyWhoseShipDiesIsRemovedAtOnceWithoutAnEffect)
{
  // Three ways to be without a working ship: destroyed, in its death sequence, or no main entity
  // at all.
  const struct
  {
    const char* mName;
    bool mDestroyed;
    bool mDying;
  } cases[] = {{"destroyed", true, false}, {"dying", false, true}, {"shipless", false, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    SkirmishLocalAIBrain* bot = SpawnBot(1);
    ASSERT_NE(bot, nullptr);
    SkirmishShip* ship = Fly(bot);
    ASSERT_NE(ship, nullptr);
    bot->mCurrentState = ESBS_Decoy;
    bot->mDecoySpawned = gGameTime;
    bot->mDecoyDuration = 10.0f;
    ASSERT_EQ(mMaster->RegisterBot(bot), 1);
    if (c.mDestroyed)
    {
      ship->Destroy();
      bot->HandleShipDestroyed();
      // An ordinary bot asks for a new ship at this point; a decoy must not.
      EXPECT_EQ(bot->mNeedsToRespawnShip, 0);
    }
    else if (c.mDying)
      ship->mIsInDeathSequence = 1;
    else
      bot->mAvatar->mMainEntity = nullptr;
    // The clock has not moved and the decoy has 10 seconds left, so the removal can only come from
    // the state of its ship.
    mMaster->Tick();
    EXPECT_FALSE(OnRoster(mMaster, bot));
    EXPECT_TRUE(Effects().empty());
    EXPECT_EQ(ship->mHasEjectedEscapePod, 0);
  }
}

TEST_F(AIBrainTest, ASupportShipDecoyCutsItsHealingBeamsWhenItsTimeIsUp)
{
  // Changed on the template before SpawnBot. The entry is for faction 2, the faction of team index
  // 1, so this bot can only get a support ship.
  mBrainTemplate->mAvailableShips.Clear();
  mBrainTemplate->mAvailableShips.Append(Ships(2, {mSupport}));
  SkirmishLocalAIBrain* bot = SpawnBot(1);
  ASSERT_NE(bot, nullptr);
  SkirmishShip* ship = Fly(bot);
  ASSERT_TRUE(ZFIsOfClass(ship, SkirmishSupportShip::sClass));
  SkirmishSupportShip* support = static_cast<SkirmishSupportShip*>(ship);
  SkirmishSupportBeamGun* gun = static_cast<SkirmishSupportBeamGun*>(
      ZFCreateObject(SkirmishSupportBeamGun::sClass, ZUID(), support, nullptr, nullptr, 0));
  support->mBeamGun = gun;
  SkirmishShip* healed = MakeShip(nullptr, ZCVector3(10.0f, 0.0f, 0.0f));
  SkirmishShip* healedByOther = MakeShip(nullptr, ZCVector3(20.0f, 0.0f, 0.0f));
  SkirmishShip* otherHealer = MakeShip(SkirmishSupportShip::sClass, ZCVector3(30.0f, 0.0f, 0.0f));
  // Both ships are on the gun's target list, but only one names this support ship as its healer.
  // Ending the decoy must clear that link and leave the link to the other healer alone.
  healed->SetSupportShipHealingUs(support);
  healedByOther->SetSupportShipHealingUs(otherHealer);
  gun->mTargetedEntities.Append(healed);
  gun->mTargetedEntities.Append(healedByOther);
  bot->mCurrentState = ESBS_Decoy;
  // Already one second past its 10, so the first Tick ends the decoy.
  bot->mDecoySpawned = gGameTime - 11.0f;
  bot->mDecoyDuration = 10.0f;
  ASSERT_EQ(mMaster->RegisterBot(bot), 1);
  mMaster->Tick();
  EXPECT_FALSE(OnRoster(mMaster, bot));
  EXPECT_EQ(healed->mSupportShipHealingUs, nullptr);
  EXPECT_EQ(healedByOther->mSupportShipHealingUs, otherHealer);
}

// ---- The AI ----

TEST_F(AIBrainTest, SetBotStateKeepsThreeStatesAndPassesTheRequestOn)
{
  // The rows share one bot and depend on their order: 0, 1 and 2 are taken over, and every request
  // after that leaves the 2 in place.
  const struct
  {
    int32 mRequested;
    int32 mKept;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 2}, {7, 2}, {8, 2}, {-1, 2}};
  SkirmishLocalAIBrain* bot = SpawnBot(0);
  ASSERT_NE(bot, nullptr);
  ZUArray<ZOAIComponent*> templates;
  templates.Append(ComponentTemplate(ZTRecordingComponent::sClass));
  templates.Append(ComponentTemplate(ZTRecordingComponent::sClass));
  bot->mAIController.SetComponents(&templates);
  ASSERT_EQ(bot->mAIController.mComponents.GetLength(), 2);
  std::vector<int32> requested;
  for (const auto& c : cases)
  {
    bot->SetBotState(c.mRequested);
    EXPECT_EQ(bot->mCurrentState, c.mKept) << c.mRequested;
    requested.push_back(c.mRequested);
  }
  // Two components show that each one is told. They get the raw numbers, including those the brain
  // did not keep for itself.
  for (ZOAIComponent* component : bot->mAIController.mComponents)
    EXPECT_EQ(static_cast<ZTRecordingComponent*>(component)->States(), requested);
}

// The controller runs unless it is told to stall and has no ship, so one row out of four stays
// silent. Both the tick and the attack notice follow the rule.
TEST_F(AIBrainTest, TheControllerStallsWithoutAShipOnlyWhenToldTo)
{
  const struct
  {
    bool mStall;
    bool mHasShip;
    bool mRuns;
  } cases[] = {{false, false, true}, {false, true, true}, {true, false, false}, {true, true, true}};
  ZOAvatar* attacker = MakeAvatar(true);
  for (const auto& c : cases)
  {
    SkirmishLocalAIBrain* bot = SpawnBot(0);
    ASSERT_NE(bot, nullptr);
    if (c.mHasShip)
    {
      ASSERT_NE(Fly(bot), nullptr);
    }
    ZUArray<ZOAIComponent*> templates;
    templates.Append(ComponentTemplate(ZTRecordingComponent::sClass));
    // Set after Fly, because a new ship replaces the controller's components.
    bot->mAIController.SetComponents(&templates);
    bot->mAIController.mShouldStallUntilHasEntity = c.mStall ? 1 : 0;
    bot->TickController();
    bot->HandleAttackedBy(attacker);
    ZTRecordingComponent* component = static_cast<ZTRecordingComponent*>(bot->mAIController.mComponents[0]);
    EXPECT_EQ(component->Count('t'), c.mRuns ? 1 : 0) << c.mStall << c.mHasShip;
    EXPECT_EQ(component->Count('a'), c.mRuns ? 1 : 0);
    EXPECT_EQ(component->LastAttacker(), c.mRuns ? attacker : nullptr);
  }
}

TEST_F(AIBrainTest, WormholeEventsFireTheCurrentStatesTriggersOnTheAuthority)
{
  RegisterTestClass<ZTEnteredProbe>(u"ZTEnteredProbe", ZOSTShipEnteredWormhole::sClass);
  RegisterTestClass<ZTExitedProbe>(u"ZTExitedProbe", ZOSTShipExitedWormhole::sClass);
  ZOStateMachine* machine =
      static_cast<ZOStateMachine*>(ZFCreateObject(ZOStateMachine::sClass, ZUID(), mSkirmish, nullptr, nullptr, 0));
  // The entry state is found by name, so this must equal the name given to the state below.
  machine->mEntryState = ZUString(u"A");
  ZOStrudelStateMachineState* state = static_cast<ZOStrudelStateMachineState*>(
      ZFCreateObject(ZOStrudelStateMachineState::sClass, ZUID(), mSkirmish, nullptr, nullptr, 0));
  state->mName = ZUString(u"A");
  state->mStrudels.Append(
      static_cast<ZOStrudelPiece*>(ZFCreateObject(ZTEnteredProbe::sClass, ZUID(), mSkirmish, nullptr, nullptr, 0)));
  state->mStrudels.Append(
      static_cast<ZOStrudelPiece*>(ZFCreateObject(ZTExitedProbe::sClass, ZUID(), mSkirmish, nullptr, nullptr, 0)));
  machine->mStrudelStates.Append(state);

  // Both events fire only with a running machine on the authority. The second row lacks the
  // machine, the third has it but plays the client's part.
  const struct
  {
    const char* mName;
    int32 mRole;
    bool mWithMachine;
    std::vector<std::string> mFirings;
  } cases[] = {
      {"running", ENPT_SinglePlayer, true, {"entered", "exited"}},
      {"no_machine", ENPT_SinglePlayer, false, {}},
      {"client", ENPT_Client, true, {}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    SkirmishLocalAIBrain* bot = SpawnBot(0);
    ASSERT_NE(bot, nullptr);
    // Without any state machine component nothing happens either.
    bot->HandleShipEnteredWormhole();
    ZUArray<ZOAIComponent*> templates;
    templates.Append(ComponentTemplate(ZOAICStateMachine::sClass));
    bot->mAIController.SetComponents(&templates);
    ZOAICStateMachine* component = static_cast<ZOAICStateMachine*>(bot->mAIController.mComponents[0]);
    if (c.mWithMachine)
      component->SetStateMachine(machine);
    // The role is changed only after the setup, so a client case still gets its bot and state
    // machine in the normal way.
    mEngine->mNetPlayType = c.mRole;
    WormholeFirings().clear();
    bot->HandleShipEnteredWormhole();
    bot->HandleShipExitedWormhole();
    EXPECT_EQ(WormholeFirings(), c.mFirings);
  }
  mEngine->mNetPlayType = ENPT_SinglePlayer;
}
}  // namespace
