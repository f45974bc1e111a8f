// The wormhole, level-up and control script operations and the respawn trigger's switch: the
// fairest trigger for the ships in play, who may run what, and what each replicates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/EditNetworkNode.h"
#include "engine/script/StrudelVariables.h"
#include "foundation/core/Random.h"
#include "tests/velmora/rules/WormholeFixture.h"
#include "velmora/objects/ObjectsUsedForShips.h"
#include "velmora/rules/GameDepots.h"
#include "velmora/rules/WormholeOperations.h"

namespace
{
// Tests drive a script operation in three steps: MakeOperation builds it, LinkPlayerBrain or a
// direct member write gives it its target, and Fire runs it with an input index. All of it goes
// through the universe's default script environment, so a variable set for one operation can be
// read by the next.
class WormholeOperationTest : public ZTWormholeTest
{
public:
  template <class T>
  T* MakeOperation()
  {
    return ZFCreateObjectOfClass<T>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  }

  // inObject on inOperation's "inPlayerBrain" pin, through an object variable.
  void LinkPlayerBrain(ZOStrudelOperation* inOperation, ZOObject* inObject)
  {
    // The pin never holds the object itself. It connects to this variable, whose mVarID is the key
    // under which the environment stores the object. The ID is the same on every call, so a second
    // link in one test writes the same environment entry.
    ZOSVObject* variable = ZFCreateObjectOfClass<ZOSVObject>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    variable->mVarID = ZUID(u"Brain", 1);
    ZCEditNetworkVariableIO pin;
    pin.mID = ZUID(u"inPlayerBrain", 1);
    // The pin is marked as read, since the operation takes its brain from it and writes nothing
    // back.
    pin.mAllowRead = pin.mWillRead = 1;
    ZCEditNetworkNodeIOConnection connection = {variable, 0};
    pin.mConnections.Append(connection);
    inOperation->mVariables.Append(pin);
    Environment().SetObject(variable->mVarID, inObject);
  }

  ZCStrudelEnvironment& Environment() { return mUniverse->mDefaultStrudelEnvironment; }

  // inInput is the index of the input that fired, which operations with several inputs use to
  // choose what to do. The outputs they activate are dropped; tests look at the changed objects
  // instead.
  void Fire(ZOStrudelOperation* inOperation, int32 inInput = 0)
  {
    ZUArray<int32> outputs;
    inOperation->DoTheStrudel(&Environment(), inInput, &outputs);
  }

  // Ships (with pilots, none local) at inLocations.
  void ShipsAt(const std::vector<ZCVector3>& inLocations)
  {
    // These ships come on top of the fixture's own mShip, so one location here means two ships in
    // play.
    for (const ZCVector3& location : inLocations)
      MakePilotedShip(1, location);
  }
};

TEST_F(WormholeOperationTest, TheFairestTriggerSpreadsItsDistancesToTheShipsLeast)
{
  // Ships at (0, ±10, 0): A at the origin is 10 from both, B at (0, 5, 0) 5 and 15.
  mShip->mLocation = ZCVector3(0.0f, 10.0f, 0.0f);
  ShipsAt({ZCVector3(0.0f, -10.0f, 0.0f)});
  // B is made before A, so order of creation does not favour the expected winner.
  WormholeTrigger* b = MakeTrigger(1, ZCVector3(0.0f, 5.0f, 0.0f));
  WormholeTrigger* a = MakeTrigger(1, ZCVector3(0.0f, 0.0f, 0.0f));
  // An escape pod counts as no ship, and always-open triggers never count.
  MakeShip(EscapePod::sClass, ZCVector3(0.0f, 100.0f, 0.0f));
  // Standing on A's spot, this trigger has A's spread exactly; mAlwaysOpen is what sets it apart.
  WormholeTrigger* always = MakeTrigger(1, ZCVector3(0.0f, 0.0f, 0.0f));
  always->mAlwaysOpen = 1;
  // Without the pod, A's distances 10 and 10 have no spread, while B's 5 and 15 each lie 5 off
  // their mean. The pod would turn this round: A would have 10, 10 and 100, squared deviations
  // summing to 5400, and B 5, 15 and 95, summing to about 4867, so B would open.
  Fire(MakeOperation<ZOSOSpawnSkirmhole>());
  EXPECT_EQ(a->mTriggerState, EWTS_Opening);
  EXPECT_EQ(b->mTriggerState, EWTS_Closed);
  EXPECT_EQ(always->mCurrentOpenSkirmhole, nullptr);
}

// Calls the picking function directly with hand-made lists, so list order, which settles ties, is
// under the test's control.
TEST_F(WormholeOperationTest, TiesRoundingAndLoneShipsPickAsDesigned)
{
  const auto trigger = [this](const ZCVector3& inLocation, bool inAlwaysOpen) {
    WormholeTrigger* t = MakeTrigger(1, inLocation);
    t->mAlwaysOpen = inAlwaysOpen ? 1 : 0;
    return t;
  };
  WormholeTrigger* open1 = trigger(ZCVector3(0.0f, 0.0f, 0.0f), false);
  WormholeTrigger* open2 = trigger(ZCVector3(50.0f, 0.0f, 0.0f), false);
  WormholeTrigger* always = trigger(ZCVector3(0.0f, 0.0f, 0.0f), true);
  // Three ships 1.85 from open1: their spread rounds just below zero in single precision.
  const float d = 1.85f;
  struct Case
  {
    const char* mName;
    std::vector<ZCVector3> mShips;
    std::vector<WormholeTrigger*> mTriggers;
    WormholeTrigger* mExpect;
  };
  // In the tie, both ships are sqrt(725), about 26.9, from either trigger, so both spreads are 0
  // and the first listed wins. In the rounding case open2 is listed first, with distances of about
  // 48.15, 50.03 and 50.03, so open1 has to win on its spread and not on its place.
  const Case cases[] = {
      {"no ship", {}, {open1, open2}, nullptr},
      {"no trigger that can close", {ZCVector3(1, 0, 0), ZCVector3(2, 0, 0)}, {always}, nullptr},
      {"equal spreads: the first", {ZCVector3(25, 10, 0), ZCVector3(25, -10, 0)}, {open1, open2}, open1},
      {"a spread rounded below zero still wins",
       {ZCVector3(d, 0, 0), ZCVector3(0, d, 0), ZCVector3(0, 0, d)},
       {open2, open1},
       open1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ZUArray<ZCVector3> ships;
    for (const ZCVector3& s : c.mShips)
      ships.Append(s);
    ZUArray<WormholeTrigger*> triggers;
    for (WormholeTrigger* t : c.mTriggers)
      triggers.Append(t);
    EXPECT_EQ(ZFPickFairestWormholeTrigger(ships, triggers), c.mExpect);
  }
  // One ship: a trigger at random among those that can close, never the always-open one.
  ZUArray<ZCVector3> one;
  // With a single ship every trigger has a spread of 0, so distance cannot decide and the pick is
  // drawn at random.
  one.Append(ZCVector3(0.0f, 0.0f, 0.0f));
  ZUArray<WormholeTrigger*> triggers;
  triggers.Append(always);
  triggers.Append(open1);
  triggers.Append(open2);
  // The seed fixes the sequence, so the number of draws before and within each pick matters. The
  // draw indexes the triggers that can close, {open1, open2}: 41 and 18467 are odd and give open2,
  // 6334 is even and gives open1.
  ZFSRand(1);
  std::vector<WormholeTrigger*> picked;
  for (int32 i = 0; i < 3; ++i)
    picked.push_back(ZFPickFairestWormholeTrigger(one, triggers));
  // 41, 18467, 6334 modulo 2.
  EXPECT_EQ(picked, (std::vector<WormholeTrigger*>{open2, open2, open1}));
}

TEST_F(WormholeOperationTest, WormholeOperationsActOnTheAuthorityOnly)
{
  WormholeTrigger* trigger = MakeTrigger();
  ZOSOOpenWormhole* open = MakeOperation<ZOSOOpenWormhole>();
  ZOSOCloseWormhole* close = MakeOperation<ZOSOCloseWormhole>();
  // Without a trigger nothing happens.
  Fire(open);
  Fire(close);
  open->mWormholeTrigger = trigger;
  close->mWormholeTrigger = trigger;
  // Both operations now have all they need: open has its trigger, and the spawn operation has the
  // pilot's ship and one trigger that can close. Only the role keeps the trigger shut.
  SetRole(ENPT_Client);
  Fire(open);
  Fire(MakeOperation<ZOSOSpawnSkirmhole>());
  EXPECT_EQ(trigger->mTriggerState, EWTS_Closed);
  // Single player counts as the authority, so the same operation object that did nothing on the
  // client now works.
  SetRole(ENPT_SinglePlayer);
  Fire(open);
  EXPECT_EQ(trigger->mTriggerState, EWTS_Opening);
  // Closing starts at once, from any state.
  Fire(close);
  EXPECT_EQ(trigger->mTriggerState, EWTS_Closing);
  // A missing trigger or a client role is passed over silently here, unlike level up, which stops
  // with a message.
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(WormholeOperationTest, LevelUpGivesTheNextObjectOfTheShipsLastLadder)
{
  ZEEntity* kind = static_cast<ZEEntity*>(ZFCreateObject(ZEEntity::sClass, ZUID(), mSkirmish, nullptr, nullptr, 0));
  kind->SetFlags(EOF_IsTemplate);
  // The ship's template is what ties it to the depot's entries: an entry applies when its list of
  // users holds this template.
  mShip->mTemplate = kind;
  mShip->mInventory.SetOwner(mShip);
  SkirmishPlannedInventoryObjectDepot* depot = static_cast<SkirmishPlannedInventoryObjectDepot*>(mUniverse->SpawnEntity(
      SkirmishPlannedInventoryObjectDepot::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
  // The operation is given only a brain, so it reaches the depot through the game's common pickup
  // template.
  mSkirmish->mCommonPickupTemplate = depot;
  // Adds one depot entry for the ship's kind, with the objects in level order: position 0 is given
  // at powerup count 0.
  const auto ladder = [&](std::vector<ZOInventoryObject*> inObjects) {
    ObjectsUsedForShips entry;
    entry.mTemplatesWhoUseTheseObjects.Append(kind);
    for (ZOInventoryObject* object : inObjects)
      entry.mDispensedObjects.Append(object);
    depot->mShipsForObjects.Append(entry);
  };
  ZOInventoryObject* early = ItemTemplate<ZOInventoryObject>(u"Early");
  ZOInventoryObject* level0 = ItemTemplate<ZOInventoryObject>(u"Level0");
  ZOInventoryObject* level1 = ItemTemplate<ZOInventoryObject>(u"Level1");
  // Both ladders name the same kind, so their order matters. The later entry is the one used, and
  // Early must never turn up in the ship.
  ladder({early, early});
  ladder({level0, level1});

  ZOSOLevelUp* levelUp = MakeOperation<ZOSOLevelUp>();
  LinkPlayerBrain(levelUp, mBrain);
  struct Case
  {
    const char* mName;
    int32 mPowerupCount;
    int32 mLevel0;
    int32 mLevel1;
  };
  // The powerup count indexes the ladder {Level0, Level1}; 2 equals its length and is out of
  // range. The inventory carries over between cases, so the expected counts add up and the order
  // of the rows matters.
  const Case cases[] = {
      {"level 0", 0, 1, 0},
      {"level 1", 1, 1, 1},
      {"at the top: the list's length adds nothing", 2, 1, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mAvatar->mPowerupCount = c.mPowerupCount;
    Fire(levelUp);
    EXPECT_EQ(Held(mShip, u"Level0"), c.mLevel0);
    EXPECT_EQ(Held(mShip, u"Level1"), c.mLevel1);
    EXPECT_EQ(Held(mShip, u"Early"), 0);
  }
  // An object that is no brain does nothing.
  ZOSOLevelUp* notBrain = MakeOperation<ZOSOLevelUp>();
  LinkPlayerBrain(notBrain, mShip);
  // Back to 0, where a level up would hand out Level0 again; the count staying at 1 shows that
  // nothing was given.
  mAvatar->mPowerupCount = 0;
  Fire(notBrain);
  EXPECT_EQ(Held(mShip, u"Level0"), 1);
  EXPECT_TRUE(Fatals().empty());

  // Off the authority: a designer's stop.
  SetRole(ENPT_Client);
  // The same text goes to the message box and to the fatal stop. The fixture records both, so the
  // test runs on and can check that the inventory is unchanged.
  Fire(levelUp);
  const std::u16string text = u"You can only call level up on the server";
  EXPECT_EQ(Boxes(), (std::vector<std::u16string>{text}));
  EXPECT_EQ(Fatals(), (std::vector<std::u16string>{text}));
  EXPECT_EQ(Held(mShip, u"Level0"), 1);
}

TEST_F(WormholeOperationTest, ChangeControlsTakesTheSchemeOfTheFiredInput)
{
  ZOSOChangeControls* change = MakeOperation<ZOSOChangeControls>();
  LinkPlayerBrain(change, mBrain);
  struct Case
  {
    int32 mInput;
    int32 mRudder;
    int32 mRelative;
  };
  // Input 3 is no scheme: the rudder scheme of the step before stays.
  const Case cases[] = {{1, 1, 0}, {2, 0, 1}, {0, 0, 0}, {1, 1, 0}, {3, 1, 0}, {-1, 1, 0}};
  // The cases run on one ship, each starting from the state the last one left. Going from 1 to 2
  // shows that choosing a scheme clears the other, and 0 clears both. Input 1 is then fired again
  // so that 3 and -1 have a rudder scheme to leave alone.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mInput);
    Fire(change, c.mInput);
    EXPECT_EQ(mShip->mUseRudderControlForTurning, c.mRudder);
    EXPECT_EQ(mShip->mUseRelativeWormholeControl, c.mRelative);
  }
}

TEST_F(WormholeOperationTest, RespawnTriggerSwitchesByToggleAndReplicatesAChangeWhenHosting)
{
  SetRole(ENPT_Host);
  // Passed to the trigger's handler as the operation that fired, and never run itself. Its inputs
  // are 0 for on, 1 for off and 2 for flip.
  ZOSOToggleEntity* toggle = ZFCreateObjectOfClass<ZOSOToggleEntity>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  struct Case
  {
    const char* mName;
    int32 mEnabledBefore;
    int32 mInput;
    int32 mEnabledAfter;
    bool mSent;
  };
  const Case cases[] = {
      {"flip an enabled trigger", 1, 2, 0, true},
      {"flip a disabled trigger", 0, 2, 1, true},
      {"enable an enabled trigger sends nothing", 1, 0, 1, false},
      {"enable a disabled trigger", 0, 0, 1, true},
      {"disable an enabled trigger", 1, 1, 0, true},
      {"disable a disabled trigger sends nothing", 0, 1, 0, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    RespawnTrigger* respawn = static_cast<RespawnTrigger*>(
        mUniverse->SpawnEntity(RespawnTrigger::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
    // A channel of its own lets the host replicate the trigger; 60 keeps clear of the numbers
    // MakeTrigger hands out from 40 up.
    respawn->mShouldReplicate = 1;
    respawn->mShouldCreateNetChannel = 1;
    respawn->mNetChannelIndex = 60;
    respawn->mIsEnabled = c.mEnabledBefore;
    // Cleared after the setup and just before the switch, so whatever is pending afterwards comes
    // from the switch alone.
    ZFClearPendingMemberReplications();
    respawn->HandleStrudelOperation(toggle, c.mInput, nullptr);
    EXPECT_EQ(respawn->mIsEnabled, c.mEnabledAfter);
    // The whole list is compared, so a change must send mIsEnabled exactly once and nothing else.
    EXPECT_EQ(Replicated(respawn), c.mSent ? std::vector<std::u16string>{u"mIsEnabled"} : std::vector<std::u16string>{});
  }
}
}  // namespace
