// The wormhole trigger: its timed cycle and script triggers, the choice of wormhole, who may
// enter, the pilots' prompts, a client's check of replicated values, and the avatar logic's entry.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/core/Random.h"
#include "tests/velmora/rules/WormholeFixture.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"

namespace
{
using WormholeTriggerTest = ZTWormholeTest;

// Ticks inTrigger at each game time in turn and records the state after each tick.
std::vector<int32> StatesAt(WormholeTrigger* inTrigger, const std::vector<float>& inTimes)
{
  // Feeding the clock by hand gives the same steps on any machine. One Tick() runs for each time,
  // and the state is read after it, so entry i of the result belongs to time i.
  std::vector<int32> states;
  for (float time : inTimes)
  {
    // The clock is global and stays at the last time given, so a later Open() counts its cycle
    // from there unless the test sets the clock again.
    gGameTime = time;
    inTrigger->Tick();
    states.push_back(inTrigger->mTriggerState);
  }
  return states;
}

// Each boundary is sampled twice, once exactly on it and once shortly after. At 101 the trigger is
// still opening and at 101.25 it is open; 103 and 104 work the same way. A comparison that let the
// step happen at its exact time would fail on the first sample of a pair.
TEST_F(WormholeTriggerTest, TheCycleRunsByTheClockFromTheStartOfOpeningAndFiresItsScripts)
{
  WormholeTrigger* trigger = MakeTrigger();
  ZOStrudelTrigger* warming = Listen<ZOSTWormholeWarmingUp>(trigger);
  ZOStrudelTrigger* opened = Listen<ZOSTWormholeOpened>(trigger);
  ZOStrudelTrigger* closed = Listen<ZOSTWormholeClosed>(trigger);
  // The clock must be set before Open(), which takes its start from it. Starting at 100 rather
  // than 0 shows that the durations count from the opening and not from the start of the game.
  gGameTime = 100.0f;
  trigger->Open();
  EXPECT_EQ(trigger->mTriggerState, EWTS_Opening);
  EXPECT_EQ(trigger->mCurrentOpenSkirmhole, trigger->mSkirmhole[0]);
  EXPECT_EQ(warming->mPrevTriggers, 1);
  // Opening 1 s, open until 3 s and closed at 4 s, all counted from 100; each step waits until
  // its time has strictly passed.
  EXPECT_EQ(StatesAt(trigger, {101.0f, 101.25f, 103.0f, 103.5f, 104.0f, 104.5f}),
            (std::vector<int32>{EWTS_Opening, EWTS_Open, EWTS_Open, EWTS_Closing, EWTS_Closing, EWTS_Closed}));
  // Six ticks have passed and the count is still 1: a script fires when its state is entered, not
  // on the ticks spent in it.
  EXPECT_EQ(warming->mPrevTriggers, 1);
  EXPECT_EQ(opened->mPrevTriggers, 1);
  EXPECT_EQ(closed->mPrevTriggers, 1);
  // An always-open trigger stays open past its time.
  WormholeTrigger* always = MakeTrigger();
  always->mAlwaysOpen = 1;
  // PostLoad() itself puts an always-open trigger into the open state, without a call to Open(),
  // so the flag has to be set first.
  always->PostLoad();
  EXPECT_EQ(always->mTriggerState, EWTS_Open);
  gGameTime = 200.0f;
  // Opened at 200, an ordinary trigger would begin closing after 203. The sample at 201.5 lies
  // past the opening second and the one at 250 far past the closing time.
  always->Open();
  EXPECT_EQ(StatesAt(always, {201.5f, 250.0f}), (std::vector<int32>{EWTS_Open, EWTS_Open}));
}

// The state still has to move without local players, because other machines may follow it. What is
// skipped is the reaction to the state: scripts, the current wormhole and the wormhole's own
// state.
TEST_F(WormholeTriggerTest, AMachineWithoutLocalPlayersKeepsTheStateAndDoesNothingElse)
{
  WormholeTrigger* trigger = MakeTrigger();
  ZOStrudelTrigger* warming = Listen<ZOSTWormholeWarmingUp>(trigger);
  // The controller slots stay, empty.
  for (ZOAvatar*& local : mUniverse->mLocalPlayerAvatars)
    local = nullptr;
  trigger->Open();
  EXPECT_EQ(trigger->mTriggerState, EWTS_Opening);
  EXPECT_EQ(warming->mPrevTriggers, 0);
  // The current wormhole is set as part of the reaction, so it stays null even though the trigger
  // is already opening. Code that reads it can't take the state alone as proof that it is set.
  EXPECT_EQ(trigger->mCurrentOpenSkirmhole, nullptr);
  EXPECT_EQ(trigger->mSkirmhole[0]->mState, EWS_Closed);
}

TEST_F(WormholeTriggerTest, ZeroDurationsPassTheirStateWithinTheSameCallAndAHostReplicatesEach)
{
  SetRole(ENPT_Host);
  WormholeTrigger* trigger = MakeTrigger();
  ZOStrudelTrigger* warming = Listen<ZOSTWormholeWarmingUp>(trigger);
  ZOStrudelTrigger* opened = Listen<ZOSTWormholeOpened>(trigger);
  ZOStrudelTrigger* closed = Listen<ZOSTWormholeClosed>(trigger);
  trigger->mOpeningDuration = 0.0f;
  trigger->mClosingDuration = 0.0f;
  // With no opening time the trigger enters opening and then open before Open() returns. Both
  // scripts must still fire, so the opening state is passed through and not jumped over.
  trigger->Open();
  EXPECT_EQ(trigger->mTriggerState, EWTS_Open);
  EXPECT_EQ(warming->mPrevTriggers, 1);
  EXPECT_EQ(opened->mPrevTriggers, 1);
  trigger->BeginClosing();
  EXPECT_EQ(trigger->mTriggerState, EWTS_Closed);
  EXPECT_EQ(closed->mPrevTriggers, 1);
  // One index and four states: opening, open, closing and closed. The index goes first because a
  // client picks its wormhole from it when the opening state arrives. The states that last no time
  // are sent too, so clients can react to them.
  EXPECT_EQ(Replicated(trigger), (std::vector<std::u16string>{u"mIndexToUse", u"mTriggerState", u"mTriggerState",
                                                              u"mTriggerState", u"mTriggerState"}));
  // Asking for the state it holds changes and sends nothing.
  ZFClearPendingMemberReplications();
  // The list of pending replications was emptied first; otherwise the five entries from the cycle
  // above would hide whether this call adds one.
  trigger->SetTriggerState(EWTS_Closed);
  EXPECT_TRUE(Replicated(trigger).empty());
  EXPECT_EQ(closed->mPrevTriggers, 1);
}

// In turn, the index moves on before it is used and wraps at the count: from 0 it goes to 1, then
// 2, then 3 % 3 = 0. The first opening therefore uses the second wormhole of the array.
TEST_F(WormholeTriggerTest, WormholesAreChosenInTurnOrAtRandom)
{
  WormholeTrigger* trigger = MakeTrigger(3);
  std::vector<int32> chosen;
  for (int32 i = 0; i < 3; ++i)
  {
    trigger->Open();
    chosen.push_back(trigger->mIndexToUse);
    EXPECT_EQ(trigger->mCurrentOpenSkirmhole, trigger->mSkirmhole[trigger->mIndexToUse]);
    // Ends the cycle at once without moving the clock, so the next Open() starts from a closed
    // trigger.
    trigger->FinishClosing();
  }
  EXPECT_EQ(chosen, (std::vector<int32>{1, 2, 0}));

  // At random: the generator's next number modulo the count (41, 18467, 6334 after a seed of 1).
  trigger->mUseSkirmholesRandomly = 1;
  // Seeding directly before the loop makes its first draw the first number after the seed. The
  // remainders by 3 are 2, 2 and 1, so a random choice may take the same wormhole twice running,
  // and the result differs from the 1, 2, 0 of taking turns.
  ZFSRand(1);
  chosen.clear();
  for (int32 i = 0; i < 3; ++i)
  {
    trigger->Open();
    chosen.push_back(trigger->mIndexToUse);
    trigger->FinishClosing();
  }
  EXPECT_EQ(chosen, (std::vector<int32>{41 % 3, 18467 % 3, 6334 % 3}));
}

TEST_F(WormholeTriggerTest, ATriggerWithoutWormholesShowsItsMessageAndStaysAsItIs)
{
  // As a host the trigger would replicate a change, so the empty list checked at the end shows
  // that neither an index nor a state was touched.
  SetRole(ENPT_Host);
  WormholeTrigger* trigger = MakeTrigger(0);
  ZOStrudelTrigger* warming = Listen<ZOSTWormholeWarmingUp>(trigger);
  trigger->Open();
  ASSERT_EQ(Boxes().size(), 1u);
  const std::u16string expected = std::u16string(u"Wormhole trigger ") + trigger->GetFullPath().GetCString() +
                                  u" is trying to open, but it has no skirmholes in its array!";
  EXPECT_EQ(Boxes()[0], expected);
  EXPECT_EQ(trigger->mTriggerState, EWTS_Closed);
  EXPECT_EQ(warming->mPrevTriggers, 0);
  EXPECT_TRUE(Replicated(trigger).empty());
  // The message is a box and not a fatal error: the program goes on with the trigger closed.
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(WormholeTriggerTest, OnlyAnOpenTriggerLetsInAShipThatCarriesNoFlagAndLives)
{
  ZOInventoryObject* flag = ItemTemplate<ZOInventoryObject>(u"Flag");
  SkirmishShip* pod = MakeShip(EscapePod::sClass);
  struct Case
  {
    const char* mName;
    int32 mWormholes;
    int32 mState;
    // Takes the fixture's ship and returns the ship to ask about, so a case can pass it on as it
    // is, change it first or put another in its place.
    std::function<SkirmishShip*(SkirmishShip*)> mShip;
    bool mEnters;
  };
  const Case cases[] = {
      {"open", 1, EWTS_Open, [](SkirmishShip* s) { return s; }, true},
      {"opening", 1, EWTS_Opening, [](SkirmishShip* s) { return s; }, false},
      {"closing", 1, EWTS_Closing, [](SkirmishShip* s) { return s; }, false},
      {"closed", 1, EWTS_Closed, [](SkirmishShip* s) { return s; }, false},
      {"open without wormholes", 0, EWTS_Open, [](SkirmishShip* s) { return s; }, false},
      {"carrying a flag",
       1,
       EWTS_Open,
       [flag](SkirmishShip* s) {
         s->mOwnedFlagTemplate = flag;
         return s;
       },
       false},
      {"dying",
       1,
       EWTS_Open,
       [](SkirmishShip* s) {
         s->mIsInDeathSequence = 1;
         return s;
       },
       false},
      {"an escape pod", 1, EWTS_Open, [pod](SkirmishShip*) { return pod; }, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    WormholeTrigger* trigger = MakeTrigger(c.mWormholes);
    // Written straight to the member, so no reaction runs and the case depends on the state value
    // alone.
    trigger->mTriggerState = c.mState;
    // The cases share one ship and their changes stay on it. Without this reset the dying case
    // would still carry the flag and be refused for the wrong reason.
    mShip->mOwnedFlagTemplate = nullptr;
    mShip->mIsInDeathSequence = 0;
    EXPECT_EQ(trigger->CanShipEnter(c.mShip(mShip)), c.mEnters);
  }
}

TEST_F(WormholeTriggerTest, TouchingPilotsAndAllLocalPilotsSeeEachState)
{
  // The trigger stands away from the origin so that its location can be told from the zero vector
  // that means no active wormhole.
  WormholeTrigger* trigger = MakeTrigger(1, ZCVector3(30.0f, 40.0f, 0.0f));
  Touch(trigger, mShip);
  // A closed trigger records the touch as well; that is how the ship gets its prompt when the
  // trigger opens later without a new touch.
  EXPECT_EQ(mShip->mCurrentCollidingWormhole, trigger);
  EXPECT_EQ(mBrain->mPlayerMessage, ZUString());  // closed: no prompt

  // The touching pilot's prompt, then every local pilot's text in the player's language.
  trigger->Open();
  // Both texts go into the same field, so the one written last, for all local pilots, is what
  // remains.
  EXPECT_EQ(mBrain->mPlayerMessage, Localized(u"WormholeOpening"));
  EXPECT_EQ(mBrain->mLocationOfActiveWormhole, trigger->mLocation);

  trigger->FinishOpening();
  // The opened state has no text for all pilots, so nothing overwrites the touching pilot's prompt
  // here.
  EXPECT_EQ(mBrain->mPlayerMessage, ZUString(u"Press A to enter WORMHOLE"));
  // A touch while open asks to enter, in the player's language.
  Touch(trigger, mShip);
  EXPECT_EQ(mBrain->mPlayerMessage, Localized(u"EnterWormhole"));

  trigger->BeginClosing();
  // Not inside a wormhole: told that it closes; the location is cleared.
  EXPECT_EQ(mBrain->mPlayerMessage, Localized(u"WormholeClosing"));
  EXPECT_EQ(mBrain->mLocationOfActiveWormhole, ZCVector3(0.0f, 0.0f, 0.0f));

  // Closed: away from the trigger, only the closing text itself is cleared.
  trigger->mCollidingEntities.Clear();
  mBrain->mPlayerMessage = u"Wormhole Closing!";
  // With the list of touching ships emptied, the clearing can only come from the step that goes
  // through all local pilots.
  trigger->FinishClosing();
  EXPECT_EQ(mBrain->mPlayerMessage, ZUString());
  EXPECT_EQ(mBrain->mLocationOfActiveWormhole, ZCVector3(0.0f, 0.0f, 0.0f));

  // Away from the trigger a pilot gets the all-pilot texts only; another message survives the
  // opened state.
  trigger->Open();
  EXPECT_EQ(mBrain->mPlayerMessage, Localized(u"WormholeOpening"));
  mBrain->mPlayerMessage = u"Kept";
  trigger->FinishOpening();
  EXPECT_EQ(mBrain->mPlayerMessage, ZUString(u"Kept"));

  // Leaving the trigger forgets it and clears the prompt while it is open.
  trigger->OnCollisionEnded(mShip);
  EXPECT_EQ(mShip->mCurrentCollidingWormhole, nullptr);
  // The message held "Kept" until now, so leaving an open trigger clears whatever text is there,
  // not just the trigger's own prompts.
  EXPECT_EQ(mBrain->mPlayerMessage, ZUString());
}

TEST_F(WormholeTriggerTest, ShipsThatCannotUseTheTriggerAreNotRecorded)
{
  struct Case
  {
    const char* mName;
    int32 mWormholes;
    bool mPod;
    bool mInsideWormhole;
  };
  const Case cases[] = {
      {"a trigger without wormholes", 0, false, false},
      {"an escape pod", 1, true, false},
      {"a ship already inside a wormhole", 1, false, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    WormholeTrigger* trigger = MakeTrigger(c.mWormholes);
    // Open is the state in which an ordinary ship could enter, so a refusal here comes from the
    // trigger's empty array or from the ship.
    trigger->mTriggerState = EWTS_Open;
    SkirmishShip* ship = c.mPod ? MakeShip(EscapePod::sClass) : MakeShip();
    // The wormhole is a separate one that the trigger doesn't hold: being inside any wormhole is
    // enough to be left out.
    ship->mSkirmhole = c.mInsideWormhole ? MakeSkirmhole() : nullptr;
    Touch(trigger, ship);
    EXPECT_EQ(ship->mCurrentCollidingWormhole, nullptr);
  }
}

TEST_F(WormholeTriggerTest, APilotInsideTheChosenWormholeSkipsTheOpeningReaction)
{
  WormholeTrigger* trigger = MakeTrigger();
  ZOStrudelTrigger* warming = Listen<ZOSTWormholeWarmingUp>(trigger);
  mShip->mSkirmhole = trigger->mSkirmhole[0];
  mBrain->mPlayerMessage = u"Travelling";
  trigger->Open();
  // The choice is stored before the reaction is skipped, unlike on a machine without local
  // players, where it stays null.
  EXPECT_EQ(trigger->mCurrentOpenSkirmhole, trigger->mSkirmhole[0]);
  EXPECT_EQ(warming->mPrevTriggers, 0);
  EXPECT_EQ(mBrain->mPlayerMessage, ZUString(u"Travelling"));
  // The wormhole isn't told to open again, which keeps the state it has for the pilot travelling
  // in it.
  EXPECT_EQ(trigger->mSkirmhole[0]->mState, EWS_Closed);
}

// With two wormholes the valid indices are 0 and 1, so 2 is the first value past the end. The
// cases run in order on one trigger: the first leaves the index at 1, and the second shows that a
// bad index falls back to 0 instead of keeping the 1.
TEST_F(WormholeTriggerTest, AClientDropsAndCountsReplicatedValuesOutOfRange)
{
  WormholeTrigger* trigger = MakeTrigger(2);
  ZOStrudelTrigger* warming = Listen<ZOSTWormholeWarmingUp>(trigger);
  ZOStrudelTrigger* closed = Listen<ZOSTWormholeClosed>(trigger);
  SetRole(ENPT_Client);
  struct Case
  {
    const char* mName;
    const char16_t* mMember;
    int32 mValue;
    int32 mStateAfter;
    int32 mIndexAfter;
    uint32 mBad;
  };
  const Case cases[] = {
      {"index in range", u"mIndexToUse", 1, EWTS_Closed, 1, 0},
      {"index past the wormholes", u"mIndexToUse", 2, EWTS_Closed, 0, 1},
      {"negative index", u"mIndexToUse", -1, EWTS_Closed, 0, 1},
      {"state above closing", u"mTriggerState", 4, EWTS_Closed, 0, 1},
      {"negative state", u"mTriggerState", -7, EWTS_Closed, 0, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // The count belongs to the engine and keeps growing through the cases, so the difference is
    // compared.
    const uint32 badBefore = EngineManager()->mBadPacketCount;
    const ZUID member(c.mMember, 1);
    (member == ZUID(u"mTriggerState", 1) ? trigger->mTriggerState : trigger->mIndexToUse) = c.mValue;
    // The value is already in the member when this call comes, as with real replication. Dropping
    // it therefore means overwriting it with a valid one, closed or 0, before anything reads it.
    trigger->OnMemberVarReplicated(member);
    EXPECT_EQ(trigger->mTriggerState, c.mStateAfter);
    EXPECT_EQ(trigger->mIndexToUse, c.mIndexAfter);
    EXPECT_EQ(EngineManager()->mBadPacketCount - badBefore, c.mBad);
  }
  // A dropped state runs no reaction; a good one runs it with the replicated index.
  EXPECT_EQ(closed->mPrevTriggers, 0);
  // The index comes before the state, in the order a host sends them. The client uses it as it is:
  // advancing it once more would give (1 + 1) % 2 = 0 and open a different wormhole from the
  // host's.
  trigger->mIndexToUse = 1;
  trigger->OnMemberVarReplicated(ZUID(u"mIndexToUse", 1));
  trigger->mTriggerState = EWTS_Opening;
  trigger->OnMemberVarReplicated(ZUID(u"mTriggerState", 1));
  EXPECT_EQ(warming->mPrevTriggers, 1);
  EXPECT_EQ(trigger->mCurrentOpenSkirmhole, trigger->mSkirmhole[1]);
  EXPECT_EQ(mBrain->mPlayerMessage, Localized(u"WormholeOpening"));
}

class WormholeEntryTest : public ZTWormholeTest
{
public:
  void SetUp() override
  {
    ZTWormholeTest::SetUp();
    // A failed ASSERT in the base SetUp() returns from that function only, so without this check
    // the lines below could use objects that were never made.
    if (HasFatalFailure())
      return;
    mLogic = ZFCreateObjectOfClass<SkirmishAvatarLogic>(ZUID(u"PilotLogic", 2), mSpawnSector->GetAbsoluteContainer());
    mLogic->mAvatar = mAvatar;
    // Avatar and logic must point at each other, and the avatar keeps the logic in two members, so
    // both are filled.
    mAvatar->mAvatarLogic = mLogic;
    mAvatar->mSkirmishAvatarLogic = mLogic;
    mBrain->mCanSteer = 1;
    mTrigger = MakeTrigger();
    // The entry is a call every machine runs: the ship and the wormhole it names need channels.
    mShip->mShouldCreateNetChannel = 1;
    // The two channel numbers differ so that the ship and the wormhole aren't taken for one
    // another.
    mShip->mNetChannelIndex = 60;
    mTrigger->mSkirmhole[0]->mShouldCreateNetChannel = 1;
    mTrigger->mSkirmhole[0]->mNetChannelIndex = 61;
  }

  SkirmishAvatarLogic* mLogic = nullptr;
  WormholeTrigger* mTrigger = nullptr;
};

// One expected number serves three checks: the returned value, the entering mode and, reversed,
// the right to steer. The entering case stands last because mEnteringSkirmholeMode isn't reset
// between cases and would still read 1 in a later refusal.
TEST_F(WormholeEntryTest, AShipEntersOnlyAnOpenTriggerItTouchesAndLosesItsControls)
{
  struct Case
  {
    const char* mName;
    bool mTouching;
    int32 mState;
    int32 mEntered;
  };
  const Case cases[] = {
      {"not touching", false, EWTS_Open, 0},
      {"touching a closed trigger", true, EWTS_Closed, 0},
      {"touching an opening trigger", true, EWTS_Opening, 0},
      {"touching an open trigger", true, EWTS_Open, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mBrain->mCanSteer = 1;
    // Set in every case so that a refusal comes from the touch or the state, and the fatal error
    // for a missing wormhole can't occur.
    mTrigger->mCurrentOpenSkirmhole = mTrigger->mSkirmhole[0];
    mTrigger->mTriggerState = c.mState;
    mShip->mCurrentCollidingWormhole = c.mTouching ? mTrigger : nullptr;
    EXPECT_EQ(mLogic->TryToEnterWormhole(), c.mEntered);
    EXPECT_EQ(mBrain->mCanSteer, c.mEntered ? 0 : 1);
    EXPECT_EQ(mShip->mEnteringSkirmholeMode, c.mEntered);
  }
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(WormholeEntryTest, AnOpenTriggerWithoutACurrentWormholeStopsTheProgram)
{
  mTrigger->mTriggerState = EWTS_Open;
  mTrigger->mCurrentOpenSkirmhole = nullptr;
  mShip->mCurrentCollidingWormhole = mTrigger;
  // The fixture records the fatal error instead of ending the run, so the call comes back, reports
  // no entry and leaves the pilot in control.
  EXPECT_EQ(mLogic->TryToEnterWormhole(), 0);
  const std::u16string text = u" (@'.')@ @('.'@) You are trying to enter a wormhole but the ' Current Skirmhole ' is "
                              u"not set! Tell a designer if you aren't one yourself!!!!!!";
  ASSERT_EQ(Fatals().size(), 1u);
  EXPECT_EQ(Fatals()[0], text);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], text);
  EXPECT_EQ(mBrain->mCanSteer, 1);
}

TEST_F(WormholeEntryTest, ClosingSucksInTouchingShipsThatMayTravel)
{
  mTrigger->mShouldSuckInTouchingShipsWhenClosing = 1;
  mTrigger->Open();
  mTrigger->FinishOpening();
  Touch(mTrigger, mShip);
  // The ships have to be sent in before the state changes, since entry is refused in any state but
  // open. Changing the state first would leave this ship outside with its controls.
  mTrigger->BeginClosing();
  // The entry ran while the trigger was still open.
  EXPECT_EQ(mBrain->mCanSteer, 0);
  EXPECT_EQ(mTrigger->mTriggerState, EWTS_Closing);
}
}  // namespace
