// The running state machine and its script side, on machines built in code: states whose enter,
// exit, tick and AI triggers fire probes that write to the trace.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ai/AIStrudelOperations.h"
#include "engine/ai/StateMachine.h"
#include "engine/script/StrudelStateMachine.h"
#include "foundation/core/FrameClock.h"
#include "tests/engine/script/StrudelFixture.h"

// Builds a machine of two states, A (the entry) and B, and checks what its component does when
// started, ticked, told of AI events or sent to a named state. Where BuildAToB has been called,
// each trigger fires a probe that writes to one static trace, and the tests compare that trace
// with the expected order of exits, entries and ticks. TakeTrace empties it, so each comparison
// covers only the steps since the last one. The machine instance lives inside the component, and
// the tests also read and write its fields directly.
class StateMachineTest : public ZTStrudelTest
{
protected:
  void SetUp() override
  {
    ZTStrudelTest::SetUp();
    mSavedDelta = gFrameDeltaTime;
    // The frame time is a global, so it is saved above and put back in TearDown. One tick then
    // adds exactly 0.25 to the time in state.
    gFrameDeltaTime = 0.25f;
    mAsset = Rooted<ZOStateMachine>();
    mAsset->mEntryState = ZUString(u"A");
    mStateA = AddState(u"A");
    mStateB = AddState(u"B");
    mComponent = Rooted<ZOAICStateMachine>();
  }
  void TearDown() override
  {
    gFrameDeltaTime = mSavedDelta;
    ZTStrudelTest::TearDown();
  }

  template <class T>
  T* Rooted()
  {
    T* object = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    object->SetIsRoot(true);
    mRooted.push_back(object);
    return object;
  }

  ZOStrudelStateMachineState* AddState(const char16_t* inName)
  {
    ZOStrudelStateMachineState* state = MakeNode<ZOStrudelStateMachineState>();
    state->mName = ZUString(inName);
    mAsset->mStrudelStates.Append(state);
    return state;
  }

  // A trigger of inClass on the state, firing a probe named inProbe; returns the trigger.
  ZOStrudelTrigger* AddTrigger(ZOStrudelStateMachineState* inState, ZOClass* inClass, const char16_t* inProbe)
  {
    // The node is made with no inputs and one output, the one connected to the probe below. The
    // cast is unchecked, so inClass must derive from ZOStrudelTrigger.
    ZOStrudelTrigger* trigger = static_cast<ZOStrudelTrigger*>(MakeNodeOfClass(inClass, u"", 0, 1));
    trigger->mIsTriggerable = 1;
    inState->mStrudels.Append(trigger);
    Connect(Out(trigger, 0), In(MakeNode<ZTProbe>(inProbe, 1, 0), 0));
    return trigger;
  }

  // Probes on the enter, exit and tick triggers of both states; A's enter chain changes to B.
  void BuildAToB()
  {
    for (ZOStrudelStateMachineState* state : {mStateA, mStateB})
    {
      const std::u16string name(state->mName.GetCString());
      ZOStrudelTrigger* enter = AddTrigger(state, ZOSTStateEnter::sClass, (name + u"Enter").c_str());
      AddTrigger(state, ZOSTStateExit::sClass, (name + u"Exit").c_str());
      AddTrigger(state, ZOSTStateTick::sClass, (name + u"Tick").c_str());
      if (state == mStateA)
      {
        ZOSOStateChangeState* change = MakeNode<ZOSOStateChangeState>(u"", 1, 0);
        change->mStateName = ZUString(u"B");
        // This shares the enter trigger's output with the probe connected earlier, so AEnter is
        // traced before the change runs. A is then left from within its own enter chain.
        Connect(Out(enter, 0), In(change, 0));
      }
    }
    // Only B has the AI triggers, so an entry from them in the trace also shows that B was the
    // current state.
    AddTrigger(mStateB, ZOSTAIEnterAttackState::sClass, u"BAttack");
    AddTrigger(mStateB, ZOSTAIEnterDefendState::sClass, u"BDefend");
    AddTrigger(mStateB, ZOSTAIEnterRoamState::sClass, u"BRoam");
    AddTrigger(mStateB, ZOSAIGotAttacked::sClass, u"BAttacked");
  }

  // Selects the entry state without entering it; the enter chain waits for the first Tick. Calling
  // it again starts the machine over at the entry state.
  void Start()
  {
    mComponent->SetOwnerController(&mController);
    mComponent->SetStateMachine(mAsset);
  }

  std::vector<std::string> TakeTrace()
  {
    std::vector<std::string> trace = ZTProbe::sTrace;
    ZTProbe::sTrace.clear();
    return trace;
  }

  ZCStateMachineInstance& Instance() { return mComponent->mStateMachineInstance; }

  float mSavedDelta = 0.0f;
  ZOStateMachine* mAsset = nullptr;
  ZOStrudelStateMachineState* mStateA = nullptr;
  ZOStrudelStateMachineState* mStateB = nullptr;
  ZOAICStateMachine* mComponent = nullptr;
  ZCAIComponentController mController;
};

using Trace = std::vector<std::string>;

TEST_F(StateMachineTest, FirstTickEntersChangesAndTicksTheNewState)
{
  BuildAToB();
  Start();
  EXPECT_TRUE(TakeTrace().empty()) << "starting only selects the entry state";
  // One tick does it all: A is entered, its chain moves to B, and B gets the tick. A is left
  // before it is ever ticked, so there is no ATick.
  mComponent->Tick();
  EXPECT_EQ(TakeTrace(), (Trace{"AEnter:0", "AExit:0", "BEnter:0", "BTick:0"}));
  EXPECT_EQ(ZTNarrow(Instance().GetCurrentStateName()), "B");
  mComponent->Tick();
  EXPECT_EQ(TakeTrace(), (Trace{"BTick:0"}));
  // Two ticks of 0.25 have run, but the change during the first set the time back to 0, so only
  // the second counts.
  EXPECT_FLOAT_EQ(Instance().mCurrentStateLifeTime, 0.25f) << "the change restarted the time in state";

  mComponent->OnAIStateChanged(1);
  EXPECT_EQ(TakeTrace(), (Trace{"BDefend:0"}));
  // The AI state value picks the trigger: 1 fired defend, 0 fires attack, and 7 ends up at roam.
  // The attack trigger fires even with a null attacker.
  mComponent->OnAIStateChanged(0);
  mComponent->OnAIStateChanged(7);
  mComponent->OnAttackedBy(nullptr);
  EXPECT_EQ(TakeTrace(), (Trace{"BAttack:0", "BRoam:0", "BAttacked:0"}));
}

TEST_F(StateMachineTest, GoToStateCases)
{
  BuildAToB();
  struct Case
  {
    const char16_t* name;
    bool changes;
    Trace trace;
  };
  // Names are matched by exact case, so "b" does not find B. A refused name fires nothing and
  // leaves the current state as it was.
  const Case cases[] = {
      {u"b", false, {}},
      {u"C", false, {}},
      {u"", false, {}},
      // The current state's own name exits and enters it again.
      {u"B", true, {"BExit:0", "BEnter:0"}},
  };
  Start();
  mComponent->Tick();
  TakeTrace();
  for (const Case& c : cases)
  {
    // Both fields get values that a change could disturb: the time must drop from 3 to 0 only when
    // the change succeeds, and the flag must stay 1 either way.
    Instance().mCurrentStateLifeTime = 3.0f;
    Instance().mCurrentStateNeedsEntry = 1;
    EXPECT_EQ(Instance().GoToState(ZUString(c.name)), c.changes) << ZTNarrow(ZUString(c.name));
    EXPECT_EQ(TakeTrace(), c.trace);
    EXPECT_EQ(ZTNarrow(Instance().GetCurrentStateName()), "B");
    EXPECT_FLOAT_EQ(Instance().mCurrentStateLifeTime, c.changes ? 0.0f : 3.0f);
    EXPECT_EQ(Instance().mCurrentStateNeedsEntry, 1) << "a change leaves the entry flag alone";
  }
}

TEST_F(StateMachineTest, MachinesThatCannotRun)
{
  BuildAToB();
  // No asset: nothing ticks, attacks are not passed on, no state hears of AI changes.
  mComponent->SetOwnerController(&mController);
  mComponent->Tick();
  mComponent->OnAttackedBy(nullptr);
  mComponent->OnAIStateChanged(1);
  EXPECT_TRUE(TakeTrace().empty());
  EXPECT_FALSE(Instance().IsRunning());

  // An entry name matching no state: time runs, no state operation, until a change finds one.
  mAsset->mEntryState = ZUString(u"a");
  mComponent->SetStateMachine(mAsset);
  mComponent->Tick();
  EXPECT_TRUE(TakeTrace().empty());
  EXPECT_FLOAT_EQ(Instance().mCurrentStateLifeTime, 0.25f);
  // With no current state there is nothing to exit, so the trace holds B's entry alone.
  EXPECT_TRUE(Instance().GoToState(ZUString(u"B")));
  EXPECT_EQ(TakeTrace(), (Trace{"BEnter:0"}));

  // Only the current state matters to AI changes; attacks need a running machine.
  Instance().mOwner = nullptr;
  // B is still current although the owner is gone: the AI change reaches its defend trigger, while
  // the attack leaves no entry.
  mComponent->OnAIStateChanged(1);
  mComponent->OnAttackedBy(nullptr);
  EXPECT_EQ(TakeTrace(), (Trace{"BDefend:0"}));
}

TEST_F(StateMachineTest, StartingResetsTheEnvironment)
{
  Start();
  const ZUID name(u"Kept", 1);
  Instance().mStrudelEnvironment.SetString(name, ZUString(u"x"));
  ZUString value;
  for (int32 pass = 0; pass < 2; ++pass)
  {
    // Set again in each pass because every start wipes it. The passes cover both ways in: Init
    // called directly, and SetStateMachine given the asset it already has.
    Instance().mStrudelEnvironment.SetString(name, ZUString(u"x"));
    if (pass == 0)
      Instance().Init(mComponent);
    else
      mComponent->SetStateMachine(mAsset);
    EXPECT_FALSE(Instance().mStrudelEnvironment.FindString(name, value)) << pass;
    // The reset must leave the environment tied to its machine, because state operations and
    // variables find the machine through the environment they are handed.
    EXPECT_EQ(Instance().mStrudelEnvironment.mOwner.GetStateMachine(), &Instance());
    EXPECT_EQ(Instance().mCurrentState, mStateA);
    EXPECT_EQ(Instance().mCurrentStateNeedsEntry, 1);
  }
}

TEST_F(StateMachineTest, ChangeStateReadsItsPinOrItsName)
{
  struct Case
  {
    const char16_t* stateName;
    bool linked;
    const char16_t* pinValue;
    const char* after;
  };
  const Case cases[] = {
      {u"B", false, u"", "B"},
      {u"", false, u"", "A"},
      // A linked pin holding the empty text changes nothing, whatever mStateName says.
      {u"B", true, u"", "A"},
      {u"", true, u"B", "B"},
      {u"B", true, u"Nowhere", "A"},
  };
  for (const Case& c : cases)
  {
    // Returns to A and empties the environment, so neither the state nor the "Target" text of the
    // previous case carries over. It must run before SetString below, or the pin's text would be
    // wiped.
    Start();
    ZOSOStateChangeState* change = MakeNode<ZOSOStateChangeState>(u"", 1, 0);
    change->mStateName = ZUString(c.stateName);
    if (c.linked)
    {
      ZOSVString* text = MakeNode<ZOSVString>();
      text->mVarID = ZUID(u"Target", 1);
      Instance().mStrudelEnvironment.SetString(text->mVarID, ZUString(c.pinValue));
      LinkVar(change, u"StateName", text);
    }
    change->FireInput(&Instance().mStrudelEnvironment, 0);
    EXPECT_EQ(ZTNarrow(Instance().GetCurrentStateName()), c.after) << ZTNarrow(ZUString(c.stateName)) << c.linked;
  }
  // Outside a state machine's environment the operation does nothing.
  ZOSOStateChangeState* change = MakeNode<ZOSOStateChangeState>(u"", 1, 0);
  change->mStateName = ZUString(u"B");
  // The fixture's own environment belongs to no machine, so there is no state to change; the check
  // is that this raises no fatal error.
  change->FireInput(&mEnvironment, 0);
  EXPECT_TRUE(sFatalTexts.empty());
}

TEST_F(StateMachineTest, StateVariablesReadTheCurrentState)
{
  mStateA->mType = ZUString(u"Patrol");
  Start();
  ZOSVStateCurrentStateName* name = MakeNode<ZOSVStateCurrentStateName>();
  ZOSVStateCurrentStateType* type = MakeNode<ZOSVStateCurrentStateType>();
  // A recognisable start value tells an output left alone apart from one overwritten with empty
  // text.
  ZUString text(u"unchanged");
  name->GetString(&mEnvironment, text);
  type->GetString(&mEnvironment, text);
  EXPECT_EQ(ZTNarrow(text), "unchanged") << "outside a machine the output stays";
  ZUArray<ZUString> texts;
  name->AppendStrings(&mEnvironment, texts);
  EXPECT_EQ(texts.GetLength(), 0);

  // No tick has run since Start, so the variables can already read a state that is selected but
  // not yet entered.
  name->GetString(&Instance().mStrudelEnvironment, text);
  EXPECT_EQ(ZTNarrow(text), "A");
  type->AppendStrings(&Instance().mStrudelEnvironment, texts);
  ASSERT_EQ(texts.GetLength(), 1);
  EXPECT_EQ(ZTNarrow(texts[0]), "Patrol");
  ZUString display;
  name->GetDisplayName(display);
  EXPECT_EQ(ZTNarrow(display), "Current State Name");
  type->GetDisplayName(display);
  EXPECT_EQ(ZTNarrow(display), "Current State Type");
}
