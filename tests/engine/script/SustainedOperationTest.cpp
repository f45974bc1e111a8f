// Sustained operations: starting one instance per operation and environment, the tick walk
// (finishing, running outputs, pauses, all-by-default), input dispatch, stopping by operation
// and by container, and a walk whose outputs stop, reset or add instances as it goes.
#include <gtest/gtest.h>

#include <functional>

#include "engine/script/StrudelSustained.h"
#include "engine/world/Entities.h"
#include "foundation/core/FrameClock.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/engine/script/StrudelFixture.h"

namespace
{
using Trace = std::vector<std::string>;

// What a test sustained operation does: finish after finishAfter ticks (never when 0), list
// tickOutputs on every tick, consume input events when told, make instance data when told.
// Input 1 starts no instance.
struct ZTSustainedPlan
{
  // Compared with ticks, which counts over the operation's whole life and is not zeroed when a new
  // instance starts. With finishAfter 1, a restarted operation finishes again on its next tick.
  int32 finishAfter = 0;
  std::vector<int32> tickOutputs;
  bool consumes = false;
  bool makesData = false;
  int32 ticks = 0;
};

// Instance data that counts its deletions and the targets it was told to forget.
class ZTCountedData : public ZUOperationInstanceData
{
public:
  void ForgetTarget(ZOObject* inObject) override { sForgotten.push_back(inObject); }
  // Runs when the environment deletes the data through its base class, so the counter shows both
  // missed and repeated deletions.
  ~ZTCountedData() override { ++sDeleted; }
  static int32 sDeleted;
  static std::vector<ZOObject*> sForgotten;
};
int32 ZTCountedData::sDeleted = 0;
std::vector<ZOObject*> ZTCountedData::sForgotten;
}  // namespace

#define ZTSUSTAINED_MEMBERS(X)
// A sustained operation driven by its plan. The plan is kept in a static map keyed by the object,
// since a code class adds no data, and is shared by every instance of the operation in any
// environment. What the body, ticks and input handlers do goes to the probe's trace, so their
// order relative to the probes' firings can be checked.
class ZTSustained : public ZOStrudelSustainedOperation
{
public:
  ZTSustainedPlan& Plan() { return sPlans[this]; }
  std::string Name() const { return ZTNarrow(ZUString(mID.GetName())); }

  // Lists no outputs, so whatever fires after a non-instancing input comes from the operation's
  // settings.
  void DoTheStrudel(ZCStrudelEnvironment*, int32 inInput, ZUArray<int32>*) override
  {
    ZTProbe::sTrace.push_back(Name() + ":" + std::to_string(inInput));
  }
  bool ShouldInstance(int32 inInput) override { return inInput != 1; }
  ZUOperationInstanceData* CreateInstanceData(ZCStrudelEnvironment*) override
  {
    // The environment's instance takes over the new object and deletes it when the instance ends.
    // Null means the instance has no data.
    return Plan().makesData ? new ZTCountedData : nullptr;
  }
  bool Tick(ZCStrudelEnvironment*, ZCStrudelSustainedOperationInstance*, ZUArray<int32>* ioOutputs) override
  {
    ZTSustainedPlan& plan = Plan();
    ++plan.ticks;
    ZTProbe::sTrace.push_back(Name() + ":tick");
    // Outputs are listed before the result is decided, so the finishing tick lists them as well.
    for (int32 output : plan.tickOutputs)
      ioOutputs->Append(output);
    // The tick is counted first: with finishAfter 3, ticks one and two return false and the third
    // returns true.
    return plan.finishAfter != 0 && plan.ticks >= plan.finishAfter;
  }
  bool HandleInputEvent(ZCStrudelEnvironment*, ZCStrudelSustainedOperationInstance*, int32, int32 inCode, int32,
                        float) override
  {
    ZTProbe::sTrace.push_back(Name() + ":event" + std::to_string(inCode));
    return Plan().consumes;
  }
  bool HandleInputEventEnd(ZCStrudelEnvironment*, ZCStrudelSustainedOperationInstance*, int32, int32 inCode, int32,
                           float) override
  {
    ZTProbe::sTrace.push_back(Name() + ":end" + std::to_string(inCode));
    return Plan().consumes;
  }

  static std::map<const ZTSustained*, ZTSustainedPlan> sPlans;
  ZREFL_REFLECTED_CLASS(ZTSustained)
};
std::map<const ZTSustained*, ZTSustainedPlan> ZTSustained::sPlans;
ZREFL_DEFINE_CLASS(ZTSustained, ZTSUSTAINED_MEMBERS)

// An operation whose body runs a test's action.
#define ZTACTION_MEMBERS(X)
class ZTAction : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*) override
  {
    // The lookup adds an empty function for an operation without an action. Calling an empty
    // std::function throws, hence the test before the call.
    if (sActions[this])
      sActions[this](ioEnvironment);
  }
  static std::map<const ZTAction*, std::function<void(ZCStrudelEnvironment*)>> sActions;
  ZREFL_REFLECTED_CLASS(ZTAction)
};
std::map<const ZTAction*, std::function<void(ZCStrudelEnvironment*)>> ZTAction::sActions;
ZREFL_DEFINE_CLASS(ZTAction, ZTACTION_MEMBERS)

namespace
{
class SustainedOperationTest : public ZTStrudelTest
{
public:
  void SetUp() override
  {
    ZTStrudelTest::SetUp();
    static ZOClass* sBoundFor = nullptr;
    // Registers both classes once, and again if the sustained base class has been replaced since
    // the last test.
    if (sBoundFor != ZOStrudelSustainedOperation::sClass)
    {
      sBoundFor = ZOStrudelSustainedOperation::sClass;
      ZFRegisterCodeClass<ZTSustained>(u"ZTSustained", ZOStrudelSustainedOperation::sClass);
      ZFRegisterCodeClass<ZTAction>(u"ZTAction", ZOStrudelOperation::sClass);
    }
    // Plans and actions are keyed by address, so entries left by an earlier test could be picked
    // up by a new operation at the same address.
    ZTSustained::sPlans.clear();
    ZTAction::sActions.clear();
    ZTCountedData::sDeleted = 0;
    ZTCountedData::sForgotten.clear();
    mSavedDelta = gFrameDeltaTime;
    // The frame time is a global, so the old value is saved and put back in TearDown. A quarter
    // has an exact float form, which lets the tests compare durations for equality: two ticks give
    // exactly 0.5.
    gFrameDeltaTime = 0.25f;
  }
  void TearDown() override
  {
    gFrameDeltaTime = mSavedDelta;
    ZTStrudelTest::TearDown();
  }

  // With a container, the operation is created inside it and is neither rooted nor listed in
  // mRooted; without one it is an ordinary rooted node. Either way it gets two inputs and two
  // outputs.
  ZTSustained* MakeSustained(const char16_t* inName, ZOObject* inContainer = nullptr)
  {
    ZTSustained* op = inContainer ? static_cast<ZTSustained*>(ZFCreateObject(ZTSustained::sClass, ZUID(inName, 2),
                                                                              inContainer, nullptr, nullptr, 0))
                                  : MakeNode<ZTSustained>(inName);
    for (int32 i = 0; i < 2; ++i)
    {
      ZCEditNetworkNodeIO pin{};
      pin.mID = ZUID(ZUString::Format(u"In%i", i).GetCString(), 1);
      op->mInputs.Append(pin);
      pin.mID = ZUID(ZUString::Format(u"Out%i", i).GetCString(), 1);
      op->mOutputs.Append(pin);
    }
    return op;
  }
  // The operations of the running instances, first to last.
  std::vector<ZOStrudelSustainedOperation*> Running(const ZCStrudelEnvironment& inEnvironment) const
  {
    // Follows the order of the records, which is the order of starting, so tests can compare order
    // as well as membership.
    std::vector<ZOStrudelSustainedOperation*> running;
    for (const ZCStrudelSustainedOperationInstance& instance : inEnvironment.mSustainedStrudelOperationInstances)
      running.push_back(instance.mSustainedOperation);
    return running;
  }

  float mSavedDelta = 0.0f;
};

TEST_F(SustainedOperationTest, ARefireRunsTheBodyAndOutputsButLeavesTheRunningInstanceAlone)
{
  ZTSustained* op = MakeSustained(u"Op");
  ZTProbe* started = MakeNode<ZTProbe>(u"Started", 1, 0);
  Connect(Out(op, 0), In(started, 0));
  op->Plan().makesData = true;
  op->FireInput(&mEnvironment, 0);
  mEnvironment.TickSustainedOperations();
  ZCStrudelSustainedOperationInstance& instance = mEnvironment.mSustainedStrudelOperationInstances[0];
  // Kept to compare with after the second firing. The record is then looked up again by index
  // instead of through the reference, which would not survive a move of the array.
  ZUOperationInstanceData* data = instance.mOperationInstanceData;
  ASSERT_NE(data, nullptr);
  // The body lists no outputs on starting: nothing fires, but the firing counts.
  op->FireInput(&mEnvironment, 2);
  EXPECT_EQ(Running(mEnvironment), (std::vector<ZOStrudelSustainedOperation*>{op}));
  EXPECT_EQ(mEnvironment.mSustainedStrudelOperationInstances[0].mOperationInstanceData, data);
  // One tick of 0.25 and no restart from zero. The stored input also stays 0, although the later
  // firing came in on 2.
  EXPECT_EQ(mEnvironment.mSustainedStrudelOperationInstances[0].mDurationInstanced, 0.25f);
  EXPECT_EQ(mEnvironment.mSustainedStrudelOperationInstances[0].mInstancingInputIndex, 0);
  EXPECT_EQ(ZTProbe::sTrace, (Trace{"Op:0", "Op:tick", "Op:2"}));
  EXPECT_EQ(ZTCountedData::sDeleted, 0);
  // Another environment runs an instance of its own.
  ZCStrudelEnvironment other;
  op->FireInput(&other, 0);
  EXPECT_EQ(Running(other), (std::vector<ZOStrudelSustainedOperation*>{op}));
  other.Reset();
  // Only the other environment's data is gone; the instance in mEnvironment keeps its own.
  EXPECT_EQ(ZTCountedData::sDeleted, 1);
}

// Which outputs fire when: the body's list on an instancing input, all or the list otherwise.
TEST_F(SustainedOperationTest, StartingAndNonInstancingInputsFireAsTheSettingsSay)
{
  struct Case
  {
    const char* what;
    int32 input;
    int32 allByDefault;
    Trace fired;
    size_t running;
  };
  // The setting matters only for the input that starts no instance: input 1 runs the body and then
  // fires both outputs in order. An instancing input holds the outputs back until the instance
  // finishes.
  const Case cases[] = {
      {"instancing, listed outputs only (none)", 0, 0, {"Op:0"}, 1},
      {"instancing, all by default: nothing on starting", 0, 1, {"Op:0"}, 1},
      {"not instancing, the list (none)", 1, 0, {"Op:1"}, 0},
      {"not instancing, all by default", 1, 1, {"Op:1", "T0:0", "T1:0"}, 0},
  };
  for (const Case& c : cases)
  {
    ZTProbe::sTrace.clear();
    // Ends the instance of the case before, so the count at the end of the loop covers this case
    // alone.
    mEnvironment.Reset();
    ZTSustained* op = MakeSustained(u"Op");
    op->mShouldTriggerAllOutputsByDefault = c.allByDefault;
    Connect(Out(op, 0), In(MakeNode<ZTProbe>(u"T0", 1, 0), 0));
    Connect(Out(op, 1), In(MakeNode<ZTProbe>(u"T1", 1, 0), 0));
    op->FireInput(&mEnvironment, c.input);
    EXPECT_EQ(ZTProbe::sTrace, c.fired) << c.what;
    EXPECT_EQ(mEnvironment.mSustainedStrudelOperationInstances.GetLength(), static_cast<int32>(c.running)) << c.what;
  }
}

// Finishing at once: removed before its outputs fire, so an output that starts it again makes
// a fresh instance, first ticked on the next tick.
TEST_F(SustainedOperationTest, AnInstanceFinishedAtOnceCanBeRestartedByItsOwnOutput)
{
  ZTSustained* op = MakeSustained(u"Op");
  // Trace: the firing writes Op:0 and starts an instance. The tick counts 1, finishes, removes the
  // instance and deletes its data, then fires output 0 back into input 0, which writes the second
  // Op:0 and starts a new one. Were the old instance still listed at that point, the firing would
  // count as a refire and nothing would be left running.
  op->Plan().finishAfter = 1;
  op->Plan().tickOutputs = {0};
  op->Plan().makesData = true;
  Connect(Out(op, 0), In(op, 0));
  op->FireInput(&mEnvironment, 0);
  mEnvironment.TickSustainedOperations();
  EXPECT_EQ(ZTProbe::sTrace, (Trace{"Op:0", "Op:tick", "Op:0"}));
  ASSERT_EQ(Running(mEnvironment), (std::vector<ZOStrudelSustainedOperation*>{op}));
  // Zero shows that this is the new instance and that the walk which created it did not tick it.
  EXPECT_EQ(mEnvironment.mSustainedStrudelOperationInstances[0].mDurationInstanced, 0.0f);
  EXPECT_EQ(ZTCountedData::sDeleted, 1);
}

TEST_F(SustainedOperationTest, AllByDefaultFiresNothingWhileRunningAndEverythingAtTheEnd)
{
  ZTSustained* op = MakeSustained(u"Op");
  op->mShouldTriggerAllOutputsByDefault = 1;
  op->Plan().finishAfter = 3;
  // Output 1 is listed on every tick, yet T1 may appear only once, after the third. While the
  // instance runs, the setting suppresses the list.
  op->Plan().tickOutputs = {1};
  Connect(Out(op, 0), In(MakeNode<ZTProbe>(u"T0", 1, 0), 0));
  Connect(Out(op, 1), In(MakeNode<ZTProbe>(u"T1", 1, 0), 0));
  op->FireInput(&mEnvironment, 0);
  for (int32 i = 0; i < 3; ++i)
    mEnvironment.TickSustainedOperations();
  EXPECT_EQ(ZTProbe::sTrace, (Trace{"Op:0", "Op:tick", "Op:tick", "Op:tick", "T0:0", "T1:0"}));
  EXPECT_TRUE(Running(mEnvironment).empty());
}

TEST_F(SustainedOperationTest, RunningOutputsFireEachTickWithoutEndingTheInstance)
{
  ZTSustained* op = MakeSustained(u"Op");
  op->Plan().tickOutputs = {1};
  Connect(Out(op, 1), In(MakeNode<ZTProbe>(u"T1", 1, 0), 0));
  op->FireInput(&mEnvironment, 0);
  mEnvironment.TickSustainedOperations();
  // finishAfter is 0, so the instance does not finish by itself and T1 fires again on this second
  // tick.
  mEnvironment.TickSustainedOperations();
  EXPECT_EQ(ZTProbe::sTrace, (Trace{"Op:0", "Op:tick", "T1:0", "Op:tick", "T1:0"}));
  EXPECT_EQ(mEnvironment.mSustainedStrudelOperationInstances[0].mDurationInstanced, 0.5f);
  // The guard restarts with each tick: this tick's firings are the operation's and the probe's.
  EXPECT_EQ(mEnvironment.mOperationCount, 2);
}

TEST_F(SustainedOperationTest, APausedInstanceKeepsItsTimeAndStillSeesInput)
{
  ZTSustained* op = MakeSustained(u"Op");
  op->mCanHandleInput = 1;
  op->FireInput(&mEnvironment, 0);
  mEnvironment.TickSustainedOperations();
  // The next walk must skip the instance: no second Op:tick in the trace, and the duration stays
  // at 0.25. Input is not affected by the pause.
  mEnvironment.mSustainedStrudelOperationInstances[0].mIsPaused = 1;
  mEnvironment.TickSustainedOperations();
  mEnvironment.DispatchInputEvent(0, 2001, 1, 0.0f);
  EXPECT_EQ(ZTProbe::sTrace, (Trace{"Op:0", "Op:tick", "Op:event2001"}));
  EXPECT_EQ(mEnvironment.mSustainedStrudelOperationInstances[0].mDurationInstanced, 0.25f);
}

// The earlier-started instance is offered an event first; one that consumes it ends the offer.
TEST_F(SustainedOperationTest, InputGoesFirstToLastUntilConsumed)
{
  struct Case
  {
    const char* what;
    bool firstConsumes;
    bool end;
    Trace offered;
    bool consumed;
  };
  const Case cases[] = {
      {"first consumes", true, false, {"First:event7"}, true},
      {"first passes", false, false, {"First:event7", "Second:event7"}, false},
      {"end, first consumes", true, true, {"First:end7"}, true},
      {"end, first passes", false, true, {"First:end7", "Second:end7"}, false},
  };
  for (const Case& c : cases)
  {
    mEnvironment.Reset();
    ZTSustained* first = MakeSustained(u"First");
    ZTSustained* second = MakeSustained(u"Second");
    // Started before the other two but without mCanHandleInput, so it must be passed over and not
    // appear in the offers.
    ZTSustained* deaf = MakeSustained(u"Deaf");
    first->mCanHandleInput = second->mCanHandleInput = 1;
    first->Plan().consumes = c.firstConsumes;
    deaf->FireInput(&mEnvironment, 0);
    first->FireInput(&mEnvironment, 0);
    second->FireInput(&mEnvironment, 0);
    // Drops the entries written by the three firings, leaving only the offers to compare.
    ZTProbe::sTrace.clear();
    const bool consumed = c.end ? mEnvironment.DispatchInputEventEnd(0, 7, 0, 0.0f)
                                : mEnvironment.DispatchInputEvent(0, 7, 0, 0.0f);
    EXPECT_EQ(ZTProbe::sTrace, c.offered) << c.what;
    EXPECT_EQ(consumed, c.consumed) << c.what;
  }
}

TEST_F(SustainedOperationTest, StoppingByOperationDeletesTheDataAndSaysWhetherItRan)
{
  ZTSustained* op = MakeSustained(u"Op");
  op->Plan().makesData = true;
  // Nothing has been started yet, so there is nothing to stop. The third call below gives false
  // for the same reason, and the data is still deleted only once.
  EXPECT_FALSE(mEnvironment.RemoveSustainedInstance(op));
  op->FireInput(&mEnvironment, 0);
  EXPECT_TRUE(mEnvironment.RemoveSustainedInstance(op));
  EXPECT_FALSE(mEnvironment.RemoveSustainedInstance(op));
  EXPECT_EQ(ZTCountedData::sDeleted, 1);
  EXPECT_TRUE(Running(mEnvironment).empty());
}

// An environment that goes (its owner freed while a game runs) frees the data of what still runs
// there, once: not again for an instance stopped or reset before.
TEST_F(SustainedOperationTest, AnEnvironmentThatGoesFreesTheDataOfWhatStillRuns)
{
  struct Case
  {
    const char* what;
    std::function<void(ZCStrudelEnvironment&, ZTSustained*)> before;
    // Deletions expected while the environment still exists: none, one for the stopped instance,
    // or two for the reset. The total after it has gone is 2 in every case, because Bare makes no
    // data.
    int32 deletedBefore;
  };
  const Case cases[] = {
      {"running", [](ZCStrudelEnvironment&, ZTSustained*) {}, 0},
      {"one stopped", [](ZCStrudelEnvironment& env, ZTSustained* op) { env.RemoveSustainedInstance(op); }, 1},
      {"reset", [](ZCStrudelEnvironment& env, ZTSustained*) { env.Reset(); }, 2},
  };
  ZTSustained* first = MakeSustained(u"First");
  ZTSustained* second = MakeSustained(u"Second");
  ZTSustained* bare = MakeSustained(u"Bare");
  first->Plan().makesData = true;
  second->Plan().makesData = true;
  for (const Case& c : cases)
  {
    ZTCountedData::sDeleted = 0;
    {
      // Lives in a block of its own, so its destructor has run before the final count is checked.
      ZCStrudelEnvironment environment;
      for (ZTSustained* op : {first, second, bare})
        op->FireInput(&environment, 0);
      c.before(environment, first);
      EXPECT_EQ(ZTCountedData::sDeleted, c.deletedBefore) << c.what;
    }
    EXPECT_EQ(ZTCountedData::sDeleted, 2) << c.what;
  }
}

// A container's instances stop, those nested deeper too; others run on.
TEST_F(SustainedOperationTest, StoppingAContainerFollowsTheContainerChain)
{
  ZOObject* sector = MakeNode<ZTProbe>(u"Sector");
  // Makes the chain sector, Nested, Deep. Deep is reached only by following containers past its
  // direct one.
  ZOObject* nested = ZFCreateObject(ZTProbe::sClass, ZUID(u"Nested", 2), sector, nullptr, nullptr, 0);
  ZOObject* screen = MakeNode<ZTProbe>(u"Screen");
  ZTSustained* direct = MakeSustained(u"Direct", sector);
  ZTSustained* deep = MakeSustained(u"Deep", nested);
  ZTSustained* other = MakeSustained(u"Other", screen);
  ZTSustained* loose = MakeSustained(u"Loose");
  // The order alternates instances to stop with instances to keep, so the removal has to skip over
  // survivors, and those must keep their order: other, then loose.
  for (ZTSustained* op : {direct, other, deep, loose})
  {
    op->Plan().makesData = true;
    op->FireInput(&mEnvironment, 0);
  }
  mEnvironment.RemoveSustainedInstancesInContainer(sector);
  EXPECT_EQ(Running(mEnvironment), (std::vector<ZOStrudelSustainedOperation*>{other, loose}));
  EXPECT_EQ(ZTCountedData::sDeleted, 2);
}

// Outputs fired during the walk that stop, reset or add instances: every instance that was
// running when the walk began and still runs is ticked exactly once, none twice, and no freed
// record is read (the sanitizer build checks that).
TEST_F(SustainedOperationTest, TheTickWalkSurvivesOutputsThatChangeTheInstances)
{
  struct Case
  {
    const char* what;
    // Gets the fixture, the environment being walked and the array of Low, Middle and High. It
    // runs from Middle's output, in the middle of the walk.
    std::function<void(SustainedOperationTest*, ZCStrudelEnvironment*, ZTSustained* const*)> action;
    // The walk goes from the last started to the first: High, Middle, Low. When Middle's action
    // runs, High has been ticked and Low has not, so stopping Low leaves it at 0 while stopping
    // High still leaves it at 1.
    std::vector<int32> ticks;  // of Low, Middle, High
    std::vector<const char*> running;
  };
  const Case cases[] = {
      {"stops the instance below", [](auto*, ZCStrudelEnvironment* env, ZTSustained* const* ops)
       { env->RemoveSustainedInstance(ops[0]); },
       {0, 1, 1}, {"Middle", "High"}},
      {"stops the instance already ticked", [](auto*, ZCStrudelEnvironment* env, ZTSustained* const* ops)
       { env->RemoveSustainedInstance(ops[2]); },
       {1, 1, 1}, {"Low", "Middle"}},
      {"stops its own instance", [](auto*, ZCStrudelEnvironment* env, ZTSustained* const* ops)
       { env->RemoveSustainedInstance(ops[1]); },
       {1, 1, 1}, {"Low", "High"}},
      {"resets the environment", [](auto*, ZCStrudelEnvironment* env, ZTSustained* const*) { env->Reset(); },
       {0, 1, 1}, {}},
      {"adds enough instances to move the records", [](SustainedOperationTest* test, ZCStrudelEnvironment* env,
                                                       ZTSustained* const*)
       {
         // Forty new records make the array grow while it is being walked, so the walk cannot hold
         // on to a record across the firing of an output.
         for (int32 i = 0; i < 40; ++i)
           test->MakeSustained(u"Added")->FireInput(env, 0);
       },
       {1, 1, 1}, {"Low", "Middle", "High"}},
      {"stops the lower one's container", [](auto*, ZCStrudelEnvironment* env, ZTSustained* const* ops)
       { env->RemoveSustainedInstancesInContainer(ops[0]->mLocalContainer); },
       {0, 1, 1}, {"Middle", "High"}},
  };
  for (const Case& c : cases)
  {
    mEnvironment.Reset();
    // Holds Low alone, so stopping this container must leave Middle and High running.
    ZOObject* lowContainer = MakeNode<ZTProbe>(u"LowSector");
    ZTSustained* ops[3] = {MakeSustained(u"Low", lowContainer), MakeSustained(u"Middle"), MakeSustained(u"High")};
    ZTAction* action = MakeNode<ZTAction>(u"Action", 1, 0);
    // The lambda refers to c and ops, which last only for this pass of the loop. The reset at the
    // top of the next pass ends the instance that would fire it.
    ZTAction::sActions[action] = [&](ZCStrudelEnvironment* env) { c.action(this, env, ops); };
    ops[1]->Plan().tickOutputs = {0};
    Connect(Out(ops[1], 0), In(action, 0));
    // Fired in the order Low, Middle, High, which fixes the order of the records and so the order
    // of the walk.
    for (ZTSustained* op : ops)
    {
      op->Plan().makesData = true;
      op->FireInput(&mEnvironment, 0);
    }
    mEnvironment.TickSustainedOperations();
    EXPECT_EQ((std::vector<int32>{ops[0]->Plan().ticks, ops[1]->Plan().ticks, ops[2]->Plan().ticks}), c.ticks)
        << c.what;
    std::vector<std::string> running;
    for (ZOStrudelSustainedOperation* op : Running(mEnvironment))
      if (static_cast<ZTSustained*>(op)->Name() != "Added")
        running.push_back(static_cast<ZTSustained*>(op)->Name());
    EXPECT_EQ(running, std::vector<std::string>(c.running.begin(), c.running.end())) << c.what;
    // The added ones wait for the next tick.
    for (ZOStrudelSustainedOperation* op : Running(mEnvironment))
    {
      if (static_cast<ZTSustained*>(op)->Name() == "Added")
      {
        EXPECT_EQ(static_cast<ZTSustained*>(op)->Plan().ticks, 0) << c.what;
      }
    }
  }
}

TEST_F(SustainedOperationTest, ADeletedTargetIsForgottenByTheDataDrivingIt)
{
  ZOSustainedOperationTargetObject* target = static_cast<ZOSustainedOperationTargetObject*>(
      ZFCreateObject(ZOSustainedOperationTargetObject::sClass, ZUID(u"Target", 2), nullptr, nullptr, nullptr, 0));
  // On the stack, so the target may only notify it and must not delete it.
  ZTCountedData data;
  target->mSustainedOperationInstanceData = &data;
  // The target was not rooted, and marking it garbage lets the collection below delete it.
  target->SetIsGarbage(true);
  ZFCollectGarbage();
  // Compares addresses only, since the target has been freed by now and must not be read.
  EXPECT_EQ(ZTCountedData::sForgotten, (std::vector<ZOObject*>{target}));
}
}  // namespace
