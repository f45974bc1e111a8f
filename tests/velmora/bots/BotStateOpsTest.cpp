// The bot's small branching and wormhole operations: the brain's state and the game type as
// outputs, the nearest respawn place, the respawn, and the ship at and inside a wormhole.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/world/EntityFactory.h"
#include "tests/velmora/bots/BotOpFixture.h"
#include "velmora/bots/BotStateOps.h"
#include "velmora/rules/OtherModes.h"
#include "velmora/rules/Skirmhole.h"
#include "velmora/rules/SkirmishAssaultGameLogic.h"
#include "velmora/rules/SkirmishCapturePointGameLogic.h"
#include "velmora/rules/SkirmishDeathMatchGameLogic.h"
#include "velmora/rules/SkirmishSurvivalGameLogic.h"
#include "velmora/rules/WormholeOperations.h"
#include "velmora/rules/WormholeTrigger.h"
#include "velmora/ships/ShipVariants.h"

namespace
{
using Outputs = std::vector<std::u16string>;

class BotStateOpsTest : public ZTBotOpTest
{
protected:
  template <class T>
  T* Spawn(const ZCVector3& inLocation)
  {
    return static_cast<T*>(mUniverse->SpawnEntity(T::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
  }
  // Trigger factions count from 1 where the bots' sides count from 0: a bot on side 0 is served by
  // triggers of faction 1, and faction 2 belongs to side 1.
  RespawnTrigger* Trigger(const ZCVector3& inLocation, int32 inFaction)
  {
    RespawnTrigger* trigger = Spawn<RespawnTrigger>(inLocation);
    if (trigger)
      trigger->mFaction = inFaction;
    return trigger;
  }
  // A flagship at inLocation flown by inOwner's avatar (without being its main entity).
  SkirmishFlagShip* Flagship(const ZCVector3& inLocation, SkirmishLocalAIBrain* inOwner)
  {
    SkirmishFlagShip* ship = static_cast<SkirmishFlagShip*>(MakeShip(SkirmishFlagShip::sClass, inLocation));
    // The link runs one way: the ship knows its avatar, while the avatar's main entity stays the
    // owner's own ship. Without an owner the flagship has no avatar set here to take a side from.
    if (ship && inOwner)
      ship->mAvatar = inOwner->mAvatar;
    return ship;
  }
  // The bot flies inShip from now on.
  void Board(SkirmishShip* inShip)
  {
    // Links avatar and ship both ways and keeps the fixture's mShip in step. Null leaves the bot
    // without a ship, and the ship it flew before keeps its own link to the avatar.
    mBot->mAvatar->mMainEntity = inShip;
    if (inShip)
      inShip->mAvatar = mBot->mAvatar;
    mShip = inShip;
  }
};

TEST_F(BotStateOpsTest, GrabAIStateFiresTheOutputOfTheBrainsState)
{
  // The outputs stand in a different order from the states: state 0 fires AttackTarget, the fifth,
  // and state 5 fires Decoy, the first. A state's number therefore cannot serve as an output
  // index.
  auto* operation = MakeOp<ZOSOGrabAIState>({}, {u"Decoy", u"PlayerAttack", u"PlatformAttack", u"HubAttack",
                                                 u"AttackTarget", u"DefendTarget", u"Wander", u"Idle"});
  const struct
  {
    int32 mState;
    const char16_t* mOutput;
  } cases[] = {
      {0, u"AttackTarget"}, {1, u"DefendTarget"},   {2, u"Wander"},    {3, u"Idle"},
      {4, u"Idle"},         {5, u"Decoy"},          {6, u"PlayerAttack"}, {7, u"PlatformAttack"},
      {8, u"HubAttack"},    {9, u"Idle"},           {-1, u"Idle"},     {0x7fffffff, u"Idle"},
  };
  for (const auto& c : cases)
  {
    mBot->mCurrentState = c.mState;
    EXPECT_EQ(Fire(operation).mOutputs, Outputs{c.mOutput}) << c.mState;
  }
}

TEST_F(BotStateOpsTest, GrabGameTypeGoesByTheLogicsOwnClass)
{
  // The match is on the exact class, so a logic derived from the capture-point one does not count
  // as capture point. Deathmatch is the answer for whatever is left, including no logic at all.
  auto* operation = MakeOp<ZOSOGrabGameType>({}, {u"CapturePoint", u"StationDefense", u"Deathmatch"});
  const struct
  {
    const char* mName;
    ZOClass* mClass;
    const char16_t* mOutput;
  } cases[] = {
      {"capture_point", SkirmishCapturePointGameLogic::sClass, u"CapturePoint"},
      {"station_defense", SkirmishStationDefenseGameLogic::sClass, u"StationDefense"},
      // Built on the capture-point logic, still a deathmatch here.
      {"assault", SkirmishAssaultGameLogic::sClass, u"Deathmatch"},
      {"survival", SkirmishSurvivalGameLogic::sClass, u"Deathmatch"},
      {"deathmatch", SkirmishDeathMatchGameLogic::sClass, u"Deathmatch"},
      {"capture_the_flag", SkirmishCaptureTheFlagGameLogic::sClass, u"Deathmatch"},
      {"coop_defense", SkirmishCoopDefenseGameLogic::sClass, u"Deathmatch"},
      {"skirmish", SkirmishGameLogic::sClass, u"Deathmatch"},
      {"none", nullptr, u"Deathmatch"},
  };
  // The game logic is global. It is saved because the last case sets it to null, and what runs
  // after the loop must find the old one again.
  ZOObject* saved = ZFGetGameLogic();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZOObject* logic = c.mClass ? ZFCreateObject(c.mClass, ZUID(), mSkirmish, nullptr, nullptr, 0) : nullptr;
    ZFSetGameLogic(logic);
    EXPECT_EQ(Fire(operation).mOutputs, Outputs{c.mOutput});
  }
  ZFSetGameLogic(saved);
}

TEST_F(BotStateOpsTest, NearestRespawnObjectIsTheNearestFriendlyTriggerOrFlyingFlagship)
{
  SkirmishLocalAIBrain* enemy = MakeOpBot(1);
  SkirmishLocalAIBrain* friendBot = MakeOpBot(0);
  ASSERT_NE(enemy, nullptr);
  ASSERT_NE(friendBot, nullptr);
  // The other bots' own ships stay far away.
  enemy->GetShip()->mLocation = ZCVector3(9000.0f, 0.0f, 0.0f);
  friendBot->GetShip()->mLocation = ZCVector3(9000.0f, 0.0f, 0.0f);
  mShip->mLocation = ZCVector3(0.0f, 0.0f, 0.0f);

  // Distances are from the ship at the origin: friendly triggers at 500, 100 and 100, an enemy one
  // at 10 and a destroyed one at 5. What must not count is nearer than what may, so a missed check
  // changes the answer.
  RespawnTrigger* farTrigger = Trigger(ZCVector3(500.0f, 0.0f, 0.0f), 1);
  RespawnTrigger* nearTrigger = Trigger(ZCVector3(0.0f, -100.0f, 0.0f), 1);
  RespawnTrigger* tieTrigger = Trigger(ZCVector3(100.0f, 0.0f, 0.0f), 1);
  Trigger(ZCVector3(10.0f, 0.0f, 0.0f), 2);  // the enemy's
  RespawnTrigger* gone = Trigger(ZCVector3(5.0f, 0.0f, 0.0f), 1);
  ASSERT_NE(gone, nullptr);
  gone->mFlags |= EOF_IsDestroyed;
  // At 50 this beats the triggers at 100. The nearer flagships each fail for one reason: at 30 the
  // owner is an enemy, at 20 the ship is destroyed, at 15 nobody flies it.
  SkirmishFlagShip* friendlyFlagship = Flagship(ZCVector3(50.0f, 0.0f, 0.0f), friendBot);
  SkirmishFlagShip* enemyFlagship = Flagship(ZCVector3(30.0f, 0.0f, 0.0f), enemy);
  SkirmishFlagShip* wreckedFlagship = Flagship(ZCVector3(20.0f, 0.0f, 0.0f), friendBot);
  SkirmishFlagShip* ownerless = Flagship(ZCVector3(15.0f, 0.0f, 0.0f), nullptr);
  ASSERT_NE(friendlyFlagship, nullptr);
  ASSERT_NE(enemyFlagship, nullptr);
  ASSERT_NE(wreckedFlagship, nullptr);
  ASSERT_NE(ownerless, nullptr);
  wreckedFlagship->mFlags |= EOF_IsDestroyed;
  (void)farTrigger;

  auto* operation = MakeOp<ZOSOGetNearestRespawnObject>({{u"RespawnObject", ZTPinKind::Object}});
  // Without flagships, they are ignored entirely; of two equally near triggers the first counts.
  operation->mShouldConsiderFlagships = 0;
  EXPECT_TRUE(Fire(operation).None());
  EXPECT_EQ(GetObject(u"RespawnObject"), nearTrigger);
  (void)tieTrigger;

  operation->mShouldConsiderFlagships = 1;
  Fire(operation);
  EXPECT_EQ(GetObject(u"RespawnObject"), friendlyFlagship);

  // The bot's own flagship counts as well.
  SkirmishFlagShip* own = Flagship(ZCVector3(0.0f, 0.0f, 0.0f), nullptr);
  ASSERT_NE(own, nullptr);
  // Boarding gives the flagship its avatar, without which it would be passed over like the
  // ownerless one. Distances are now measured from this ship, so its own is 0 and nothing can be
  // nearer.
  Board(own);
  Fire(operation);
  EXPECT_EQ(GetObject(u"RespawnObject"), own);
  operation->mShouldConsiderFlagships = 0;
  Fire(operation);
  EXPECT_EQ(GetObject(u"RespawnObject"), nearTrigger);

  // Nowhere to go: none is written.
  for (RespawnTrigger* trigger : {farTrigger, nearTrigger, tieTrigger})
    trigger->mFaction = 3;
  // A marker that the search would not return, so a null found afterwards must have been written.
  // Flagships are still switched off from the step before, which keeps own from being the answer.
  SetObject(u"RespawnObject", mSkirmish);
  Fire(operation);
  EXPECT_TRUE(HasObject(u"RespawnObject"));
  EXPECT_EQ(GetObject(u"RespawnObject"), nullptr);
}

// Both triggers lie 100 away on opposite sides. A later one has to be strictly nearer to take
// over, so the one spawned first stays.
TEST_F(BotStateOpsTest, NearestRespawnObjectTakesTheFirstOfEqualDistances)
{
  RespawnTrigger* first = Trigger(ZCVector3(100.0f, 0.0f, 0.0f), 1);
  RespawnTrigger* second = Trigger(ZCVector3(-100.0f, 0.0f, 0.0f), 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  mShip->mLocation = ZCVector3(0.0f, 0.0f, 0.0f);
  auto* operation = MakeOp<ZOSOGetNearestRespawnObject>({{u"RespawnObject", ZTPinKind::Object}});
  operation->mShouldConsiderFlagships = 1;
  Fire(operation);
  EXPECT_EQ(GetObject(u"RespawnObject"), first);
}

TEST_F(BotStateOpsTest, CanRespawnOnlyInAnEscapePodInsideARespawnTrigger)
{
  auto* operation = MakeOp<ZOSOCanRespawn>({}, {u"CAN", u"CANNOT"});
  EXPECT_EQ(Fire(operation).mOutputs, Outputs{u"CANNOT"});
  // A normal ship never can, even with the member set.
  RespawnTrigger* trigger = Trigger(ZCVector3(0.0f, 0.0f, 0.0f), 1);
  EscapePod* pod = static_cast<EscapePod*>(MakeShip(EscapePod::sClass));
  ASSERT_NE(pod, nullptr);
  Board(pod);
  EXPECT_EQ(Fire(operation).mOutputs, Outputs{u"CANNOT"});
  // The same pod gives the other answer once it has a trigger, so being an escape pod is not
  // enough by itself.
  pod->mCurrentRespawnTrigger = trigger;
  EXPECT_EQ(Fire(operation).mOutputs, Outputs{u"CAN"});
}

TEST_F(BotStateOpsTest, RespawnSkirmishShipAsksTheBrainToRespawn)
{
  ZEPlayerGenerator* generator = Spawn<ZEPlayerGenerator>(ZCVector3(100.0f, 0.0f, 0.0f));
  ASSERT_NE(generator, nullptr);
  generator->mIsEnabled = 1;
  generator->mFaction = 0;
  // Offers the brain a spawn location on the bot's side 0; the new ship is expected exactly there.
  mSkirmish->mSpawnLocationsInLevel.Append(generator);
  // Kept because GetShip gives the new ship after the firing, while the old one is still needed to
  // read its remaining life.
  SkirmishShip* old = mShip;
  auto* operation = MakeOp<ZOSORespawnSkirmishShip>();
  operation->mTemplateToUse = mSupport;  // not read: the brain chooses
  EXPECT_TRUE(Fire(operation).None());
  // The old ship expires and the next one is the brain's choice.
  EXPECT_FLOAT_EQ(old->mTimeToLive, 0.001f);
  EXPECT_EQ(LogicOf(mBot)->mShipToSpawn, mFighter);
  ASSERT_NE(mBot->GetShip(), nullptr);
  EXPECT_NE(mBot->GetShip(), old);
  EXPECT_EQ(mBot->GetShip()->mLocation, generator->mLocation);
  EXPECT_TRUE(Fatals().empty()) << ZTestNarrow(Fatals().empty() ? std::u16string() : Fatals()[0]);
}

TEST_F(BotStateOpsTest, IsAtWormholeEnteranceFollowsTheCollidingWormhole)
{
  auto* operation = MakeOp<ZOSOShipIsAtWormholeEnterance>({}, {u"TRUE", u"FALSE"});
  EXPECT_EQ(Fire(operation).mOutputs, Outputs{u"FALSE"});
  // A bare trigger with no Skirmhole attached is enough: the answer tells of contact, not of
  // whether the ship could enter.
  mShip->mCurrentCollidingWormhole = Spawn<WormholeTrigger>(ZCVector3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(Fire(operation).mOutputs, Outputs{u"TRUE"});
}

TEST_F(BotStateOpsTest, TryToEnterWormholeEntersOnlyWhereTheTriggerLetsTheShipIn)
{
  Skirmhole* skirmhole = MakeSkirmhole(ZCVector3(300.0f, 0.0f, 0.0f));
  ASSERT_NE(skirmhole, nullptr);
  // The ship's call names the wormhole to every machine, as the level's wormholes are set up.
  skirmhole->mShouldCreateNetChannel = 1;
  WormholeTrigger* open = Spawn<WormholeTrigger>(ZCVector3(0.0f, 0.0f, 0.0f));
  ASSERT_NE(open, nullptr);
  // This trigger has a listed Skirmhole, a current one and the open state. The others each break
  // one part: closed has the wrong state, empty has no Skirmhole, and gone has everything but is
  // destroyed.
  open->mSkirmhole.Append(skirmhole);
  open->mCurrentOpenSkirmhole = skirmhole;
  open->mTriggerState = EWTS_Open;
  WormholeTrigger* closed = Spawn<WormholeTrigger>(ZCVector3(0.0f, 0.0f, 0.0f));
  closed->mSkirmhole.Append(skirmhole);
  closed->mCurrentOpenSkirmhole = skirmhole;
  closed->mTriggerState = EWTS_Closed;
  WormholeTrigger* empty = Spawn<WormholeTrigger>(ZCVector3(0.0f, 0.0f, 0.0f));
  empty->mTriggerState = EWTS_Open;
  WormholeTrigger* gone = Spawn<WormholeTrigger>(ZCVector3(0.0f, 0.0f, 0.0f));
  gone->mSkirmhole.Append(skirmhole);
  gone->mCurrentOpenSkirmhole = skirmhole;
  gone->mTriggerState = EWTS_Open;
  gone->mFlags |= EOF_IsDestroyed;

  // Written to the ship before each case. If it is still there afterwards, no entry was begun.
  const ZCVector3 untouched(-1.0f, -2.0f, -3.0f);
  const struct
  {
    const char* mName;
    ZEEntity* mWormhole;
    bool mDying;
    const char16_t* mOutput;
  } cases[] = {
      {"no_wormhole", nullptr, false, u"FAILURE"},
      {"closed", closed, false, u"FAILURE"},
      {"no_wormholes_to_open", empty, false, u"FAILURE"},
      {"destroyed_trigger", gone, false, u"FAILURE"},
      {"not_a_trigger", skirmhole, false, u"FAILURE"},
      {"dying_ship", open, true, u"FAILURE"},
      {"open", open, false, u"SUCCESS"},
  };
  auto* operation = MakeOp<ZOSOShipTryToEnterWormhole>({}, {u"SUCCESS", u"FAILURE"});
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mShip->mCurrentCollidingWormhole = c.mWormhole;
    // Set in each case, so the flag from dying_ship is off again when the open case runs on the
    // same trigger. That pair differs in nothing else.
    mShip->mIsInDeathSequence = c.mDying;
    mShip->mEnteringWormholeDesiredFinalPos = untouched;
    EXPECT_EQ(Fire(operation).mOutputs, Outputs{c.mOutput});
    const bool entered = std::u16string(c.mOutput) == u"SUCCESS";
    // The avatar logic's attempt aims the ship at the wormhole's mouth.
    EXPECT_EQ(mShip->mEnteringWormholeDesiredFinalPos == untouched, !entered);
    if (entered)
    {
      // The aim comes from the Skirmhole behind the trigger, placed at x = 300, and not from the
      // trigger at the origin.
      EXPECT_EQ(mShip->mEnteringWormholeDesiredFinalPos, SkirmishShip::GetWormholeEntryPoint(skirmhole));
    }
  }
  EXPECT_TRUE(Fatals().empty()) << ZTestNarrow(Fatals().empty() ? std::u16string() : Fatals()[0]);
}

TEST_F(BotStateOpsTest, WormholeRollSetsTheRollVelocity)
{
  mShip->mMaxWormholeRollSpeed = 4.0f;
  auto* operation = MakeOp<ZOSOShipWormholeRoll>();
  // With a limit of 4, a desired roll of 1 gives -4 and 2 gives 4, and the other values give 0.
  // The lowest int is written as a difference because 2147483648 does not fit an int.
  const struct
  {
    int32 mDesiredRoll;
    float mVelocity;
  } cases[] = {{1, -4.0f}, {2, 4.0f}, {0, 0.0f}, {3, 0.0f}, {-1, 0.0f}, {-2147483647 - 1, 0.0f}};
  for (const auto& c : cases)
  {
    // 99 is none of the expected results, so a velocity of 0 afterwards was written and not left
    // over.
    mShip->mWormholeRollVelocity = 99.0f;
    operation->mDesiredRoll = c.mDesiredRoll;
    EXPECT_TRUE(Fire(operation).None());
    EXPECT_EQ(mShip->mWormholeRollVelocity, c.mVelocity) << c.mDesiredRoll;
  }
}

TEST_F(BotStateOpsTest, WithoutAShipTheShipOperationsEndWithoutEffectOrOutput)
{
  Board(nullptr);
  SetObject(u"RespawnObject", mSkirmish);
  const struct
  {
    ZOClass* mClass;
  } cases[] = {{ZOSOGetNearestRespawnObject::sClass}, {ZOSOCanRespawn::sClass}, {ZOSOShipTryToEnterWormhole::sClass},
               {ZOSOShipIsAtWormholeEnterance::sClass}, {ZOSOShipWormholeRoll::sClass}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(ZTestNarrow(c.mClass->mID.ToString().GetCString()));
    // Each operation gets the outputs of all of them, so a wrong answer such as CANNOT or FAILURE
    // would show up as fired instead of being lost.
    ZOStrudelOperation* operation = MakeOpOfClass(c.mClass, {{u"RespawnObject", ZTPinKind::Object}},
                                                  {u"CAN", u"CANNOT", u"SUCCESS", u"FAILURE", u"TRUE", u"FALSE"});
    const ZTFiring firing = Fire(operation);
    EXPECT_TRUE(firing.None());
    EXPECT_TRUE(firing.mLog.empty());
  }
  // The marker has survived all five operations. In particular, the nearest-respawn one did not
  // write the null it gives when it has a ship but finds no place.
  EXPECT_EQ(GetObject(u"RespawnObject"), mSkirmish);
  EXPECT_TRUE(Fatals().empty());
}
}  // namespace
