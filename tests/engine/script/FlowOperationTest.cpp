// The flow, comparison and debugging operations: which outputs their bodies choose (by index or
// by output name), what they write back, the timer's runs and aborts, the named-trigger firer's
// environments and its replication, the log lines and the console line handed to the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <limits>

#include "engine/net/NetMessageKinds.h"
#include "engine/net/ParamBlocks.h"
#include "engine/script/StrudelOperations.h"
#include "engine/world/Entities.h"
#include "foundation/core/FrameClock.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/script/StrudelFixture.h"
#include "tests/engine/session/SessionFixture.h"
#include "tests/engine/world/GameWorldFixture.h"

namespace
{
using Names = std::vector<std::string>;

// Tests here run an operation in one of two ways. Chosen calls the body alone and reports which
// outputs it picked, while FireInput runs the whole node, so that links, the log, the console hook
// and the sustained list come into play.
class FlowOperationTest : public ZTStrudelTest
{
public:
  using ZTStrudelTest::mEnvironment;
  using ZTStrudelTest::MakeNodeOfClass;

  void SetUp() override
  {
    // The base is set up first. After that the console hook and the frame time are changed, and as
    // both are globals that outlive the test, the old frame time is kept here for TearDown to put
    // back.
    ZTStrudelTest::SetUp();
    sLines.clear();
    gFlowOperationHooks.mExecuteCommand = [](const ZChar* inLine) { sLines.push_back(inLine); };
    mSavedDelta = gFrameDeltaTime;
  }
  void TearDown() override
  {
    // The globals go back before the base tears down, so a later test starts with the default
    // hooks and the frame time it would have had without this one.
    gFlowOperationHooks = kDefaultFlowOperationHooks;
    gFrameDeltaTime = mSavedDelta;
    ZTStrudelTest::TearDown();
  }

  // An operation of T with outputs of the given names.
  template <class T>
  T* Op(std::initializer_list<const char16_t*> inOutputs)
  {
    // Four inputs cover the highest input index used through this helper, the gate's input 3. The
    // node starts with no outputs, so the pins appended below get indices 0, 1, 2 in the order of
    // the given names.
    T* op = MakeNode<T>(u"Op", 4, 0);
    for (const char16_t* name : inOutputs)
    {
      // The name list and the pin array must grow together. Chosen turns an output index into a
      // name through this list, so a pin added without its name would shift each later answer.
      mOutputNames[op].push_back(ZTNarrow(ZUString(name)));
      ZCEditNetworkNodeIO pin{};
      pin.mID = ZUID(name, 1);
      op->mOutputs.Append(pin);
    }
    return op;
  }
  // The names of the outputs the body chose for input inInput, in the order it chose them.
  Names Chosen(ZOStrudelOperation* inOp, int32 inInput = 0)
  {
    // The body only fills this array with indices and Chosen does not follow any links. An output
    // picked twice, or two outputs sharing a name, therefore show up as repeated names in the
    // result.
    ZUArray<int32> outputs;
    inOp->DoTheStrudel(&mEnvironment, inInput, &outputs);
    Names names;
    for (int32 index : outputs)
      names.push_back(mOutputNames[inOp][index]);
    return names;
  }
  template <class T>
  T* Var(const char16_t* inName)
  {
    T* variable = MakeNode<T>();
    // The ID is what ties a variable to the environment: ReadInt and the expander test look values
    // up by ZUID(name, 1), so the number 1 has to match there and here.
    variable->SetVariableID(ZUID(inName, 1));
    return variable;
  }
  void Int(ZOEditNetworkNode* inOp, const char16_t* inPin, int32 inValue)
  {
    // The variable is named after its pin, so pin "TotalCount" gets "TotalCountVar". Tests that
    // read a value back rely on that suffix.
    ZOSVInt* v = Var<ZOSVInt>(ZUString::Format(u"%lsVar", inPin).GetCString());
    v->mDefaultInt = inValue;
    LinkVar(inOp, inPin, v);
  }
  void Float(ZOEditNetworkNode* inOp, const char16_t* inPin, float inValue)
  {
    ZOSVFloat* v = Var<ZOSVFloat>(ZUString::Format(u"%lsVar", inPin).GetCString());
    v->mDefaultFloat = inValue;
    LinkVar(inOp, inPin, v);
  }
  void Text(ZOEditNetworkNode* inOp, const char16_t* inPin, const char16_t* inValue)
  {
    // The running number gives each text its own variable even when several go to one pin: two
    // calls for "ToLog" make "ToLogVar0" and "ToLogVar1". Without it they would share one ID.
    ZOSVString* v = Var<ZOSVString>(ZUString::Format(u"%lsVar%i", inPin, mTextCount++).GetCString());
    v->mDefaultString = inValue;
    LinkVar(inOp, inPin, v);
  }
  void Object(ZOEditNetworkNode* inOp, const char16_t* inPin, ZOObject* inValue)
  {
    ZOSVObject* v = Var<ZOSVObject>(ZUString::Format(u"%lsVar", inPin).GetCString());
    v->mDefaultObject = inValue;
    LinkVar(inOp, inPin, v);
  }
  int32 ReadInt(const char16_t* inVar)
  {
    // The lookup's own result is dropped, so the value starts at -1, which cannot be mistaken for
    // a counter that is still at 0.
    int32 value = -1;
    mEnvironment.FindInt(ZUID(inVar, 1), value);
    return value;
  }

  // An entity, rooted until the test ends.
  ZOObject* Entity(const char16_t* inName)
  {
    ZOObject* entity = ZFCreateObject(ZEEntity::sClass, ZUID(inName, 2), nullptr, nullptr, nullptr, 0);
    entity->SetIsRoot(true);
    mRooted.push_back(entity);
    return entity;
  }

  // Static because the console hook set in SetUp is a lambda that captures nothing and so has no
  // test object to write to. SetUp empties it, since it keeps its content from one test to the
  // next.
  static std::vector<std::u16string> sLines;
  // The names the outputs were made with ("NOT_NULL" is the identifier NOT with a number).
  std::map<const ZOStrudelOperation*, Names> mOutputNames;
  float mSavedDelta = 0.0f;
  // Counts the text variables made in one test. It is not reset between the cases of a table, so
  // their IDs stay distinct too.
  int32 mTextCount = 0;
};
std::vector<std::u16string> FlowOperationTest::sLines;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Each case builds one operation, its pins and values, and says which outputs it chose.
TEST_F(FlowOperationTest, BodiesChooseTheirOutputs)
{
  struct Case
  {
    const char* what;
    // Building is deferred until the loop reaches the case, so the table itself creates no nodes.
    // The fixture is passed in as a parameter, which lets lambdas without captures use its
    // helpers.
    std::function<ZOStrudelOperation*(FlowOperationTest&)> make;
    Names chosen;
  };
  // This deduces to an initializer list of string pointers, which Op accepts directly. Its array
  // lives as long as this variable, and the lambdas that capture it by reference all run inside
  // this test.
  const auto cmp = {u">", u"<", u"="};
  // Two groups need a closer look. NaN is neither greater nor less than 1, so both NaN cases end
  // at "=". The switch first holds ToFire against the number of outputs and then looks for that
  // name: with two outputs, 2 is still looked up and finds "2", but 3 fires nothing although an
  // output is named "3".
  const Case cases[] = {
      {"int greater", [&](FlowOperationTest& t) { auto* op = t.Op<ZOSOCompareInt>(cmp); t.Int(op, u"A", 3); t.Int(op, u"B", 2); return op; }, {">"}},
      {"int less", [&](FlowOperationTest& t) { auto* op = t.Op<ZOSOCompareInt>(cmp); t.Int(op, u"A", -1); t.Int(op, u"B", 2); return op; }, {"<"}},
      {"int unlinked pins are equal", [&](FlowOperationTest& t) { return t.Op<ZOSOCompareInt>(cmp); }, {"="}},
      {"float less", [&](FlowOperationTest& t) { auto* op = t.Op<ZOSOCompareFloat>(cmp); t.Float(op, u"A", 0.5f); t.Float(op, u"B", 0.75f); return op; }, {"<"}},
      {"float NaN is equal", [&](FlowOperationTest& t) { auto* op = t.Op<ZOSOCompareFloat>(cmp); t.Float(op, u"A", kNaN); t.Float(op, u"B", 1.0f); return op; }, {"="}},
      {"float NaN on the right is equal", [&](FlowOperationTest& t) { auto* op = t.Op<ZOSOCompareFloat>(cmp); t.Float(op, u"A", 1.0f); t.Float(op, u"B", kNaN); return op; }, {"="}},
      {"string equal", [](FlowOperationTest& t) { auto* op = t.Op<ZOSOCompareString>({u"Equal", u"Unequal"}); t.Text(op, u"A", u"Abc"); t.Text(op, u"B", u"Abc"); return op; }, {"Equal"}},
      {"string case counts", [](FlowOperationTest& t) { auto* op = t.Op<ZOSOCompareString>({u"Equal", u"Unequal"}); t.Text(op, u"A", u"Abc"); t.Text(op, u"B", u"abc"); return op; }, {"Unequal"}},
      {"two empty strings", [](FlowOperationTest& t) { return t.Op<ZOSOCompareString>({u"Equal", u"Unequal"}); }, {"Equal"}},
      {"null object", [](FlowOperationTest& t) { return t.Op<ZOSOIsObjectNull>({u"NOT_NULL", u"NULL"}); }, {"NULL"}},
      {"an object", [](FlowOperationTest& t) { auto* op = t.Op<ZOSOIsObjectNull>({u"NOT_NULL", u"NULL"}); t.Object(op, u"Object", op); return op; }, {"NOT_NULL"}},
      {"two unlinked objects are equal", [](FlowOperationTest& t) { return t.Op<ZOSOAreObjectsEqual>({u"EQUAL", u"NOT_EQUAL"}); }, {"EQUAL"}},
      {"an object and none", [](FlowOperationTest& t) { auto* op = t.Op<ZOSOAreObjectsEqual>({u"EQUAL", u"NOT_EQUAL"}); t.Object(op, u"ObjectA", op); return op; }, {"NOT_EQUAL"}},
      {"no entity is dead", [](FlowOperationTest& t) { return t.Op<ZOSOIsEntityAlive>({u"ALIVE", u"DEAD"}); }, {"DEAD"}},
      {"a non-entity is dead", [](FlowOperationTest& t) { auto* op = t.Op<ZOSOIsEntityAlive>({u"ALIVE", u"DEAD"}); t.Object(op, u"Entity", op); return op; }, {"DEAD"}},
      {"a live entity", [](FlowOperationTest& t) { auto* op = t.Op<ZOSOIsEntityAlive>({u"ALIVE", u"DEAD"}); t.Object(op, u"Entity", t.Entity(u"Ship")); return op; }, {"ALIVE"}},
      {"a destroyed entity", [](FlowOperationTest& t) { auto* op = t.Op<ZOSOIsEntityAlive>({u"ALIVE", u"DEAD"}); ZOObject* ship = t.Entity(u"Wreck"); ship->SetFlags(EOF_IsDestroyed); t.Object(op, u"Entity", ship); return op; }, {"DEAD"}},
      {"a name shared by outputs fires them all", [](FlowOperationTest& t) { auto* op = t.Op<ZOSOCompareInt>({u"=", u">", u"="}); return op; }, {"=", "="}},
      {"a missing name fires nothing", [](FlowOperationTest& t) { return t.Op<ZOSOCompareInt>({u">", u"<"}); }, {}},
      {"switch 2 fires every output named 2", [](FlowOperationTest& t) { auto* op = t.Op<ZOSOSwitch>({u"1", u"2", u"2", u"3"}); t.Int(op, u"ToFire", 2); return op; }, {"2", "2"}},
      {"switch equal to the count still looks", [](FlowOperationTest& t) { auto* op = t.Op<ZOSOSwitch>({u"0", u"2"}); t.Int(op, u"ToFire", 2); return op; }, {"2"}},
      {"switch above the count fires nothing", [](FlowOperationTest& t) { auto* op = t.Op<ZOSOSwitch>({u"0", u"3"}); t.Int(op, u"ToFire", 3); return op; }, {}},
      {"switch without outputs", [](FlowOperationTest& t) { auto* op = t.Op<ZOSOSwitch>({}); t.Int(op, u"ToFire", 0); return op; }, {}},
      {"platform: the PC", [](FlowOperationTest& t) { return t.Op<ZOSOSwitchByPlatform>({u"PC", u"Other"}); }, {"PC"}},
      {"networking: not a client", [](FlowOperationTest& t) { return t.Op<ZOSOSwitchByNetworking>({u"Local", u"Client"}); }, {"Local"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Chosen(c.make(*this)), c.chosen) << c.what;
}

TEST_F(FlowOperationTest, TheGateOpensClosesTogglesAndChecks)
{
  // Input 0 opens the gate, 1 closes it, 2 toggles it, and 3 passes through to "Out" only while it
  // is open. The steps run on one gate in sequence, so each starts from the state the last one
  // left.
  ZOSOBinaryGate* gate = Op<ZOSOBinaryGate>({u"Out"});
  // The gate starts closed, as the first step shows: checking it chooses nothing. After that come
  // open, toggled shut, toggled open and closed, giving "Out", nothing, "Out", nothing.
  Int(gate, u"GateCheck", 0);
  // Input, then what input 3 chooses afterwards.
  const std::pair<int32, Names> steps[] = {{3, {}}, {0, {"Out"}}, {2, {}}, {2, {"Out"}}, {1, {}}};
  for (const auto& [input, chosen] : steps)
  {
    // Opening, closing and toggling choose no output themselves. The only step with input 3 comes
    // first, while the gate is closed, so empty is right for it as well.
    EXPECT_TRUE(Chosen(gate, input).empty()) << input;
    EXPECT_EQ(Chosen(gate, 3), chosen) << input;
  }
}

TEST_F(FlowOperationTest, CountersAddWriteBackAndCompare)
{
  ZOSOIntCounter* ints = Op<ZOSOIntCounter>({u">", u"<", u"="});
  Int(ints, u"TotalCount", 0);
  Int(ints, u"AmountToAddPerImpulse", 1);
  Int(ints, u"Threshold", 3);
  Names seen;
  // The amount is added before the comparison: the totals 1, 2, 3, 4 against the threshold 3 give
  // "<", "<", "=", ">". Comparing first would see 0, 1, 2, 3 and give "=" only on the last run.
  for (int32 i = 0; i < 4; ++i)
    seen.push_back(Chosen(ints)[0]);
  EXPECT_EQ(seen, (Names{"<", "<", "=", ">"}));
  // Each run must store its sum in the linked variable for the next to build on, so four impulses
  // of 1 from 0 leave 4 there.
  EXPECT_EQ(ReadInt(u"TotalCountVar"), 4);

  ZOSOFloatCounter* floats = Op<ZOSOFloatCounter>({u">", u"<", u"="});
  Float(floats, u"Count", 1.0f);
  Float(floats, u"Amount", kNaN);
  Float(floats, u"Threshold", 0.0f);
  // 1 plus NaN is NaN, which is neither above nor below the threshold 0, so the counter falls to
  // "=" just as the plain float comparison does.
  EXPECT_EQ(Chosen(floats), (Names{"="}));
}

// A 2-second repeating timer, ticked a second at a time: output 0 each time more than 2 seconds
// have passed since the last restart; input 1 stops it, with output 1 only when it ran.
TEST_F(FlowOperationTest, TheTimerFiresAfterItsPeriodAndStopsOnAbort)
{
  ZOSOTimer* timer = MakeNode<ZOSOTimer>(u"Timer", 2, 2);
  ZTProbe* done = MakeNode<ZTProbe>(u"Done", 1, 0);
  ZTProbe* aborted = MakeNode<ZTProbe>(u"Aborted", 1, 0);
  Connect(Out(timer, 0), In(done, 0));
  Connect(Out(timer, 1), In(aborted, 0));
  timer->mSecondsToWait = 2.0f;
  timer->mRepeatUntilAborted = 1;
  // The timer measures time by this global, so a fixed second per tick makes the run exact and
  // independent of real time.
  gFrameDeltaTime = 1.0f;
  // An abort before any start must stay silent, which the empty trace on the next line confirms.
  timer->FireInput(&mEnvironment, 1);
  EXPECT_TRUE(ZTProbe::sTrace.empty());
  timer->FireInput(&mEnvironment, 0);
  std::vector<size_t> firedAt;
  for (size_t tick = 1; tick <= 6; ++tick)
  {
    // The probes append to one shared trace, so growth during a tick means the timer fired in that
    // tick.
    const size_t before = ZTProbe::sTrace.size();
    mEnvironment.TickSustainedOperations();
    if (ZTProbe::sTrace.size() > before)
      firedAt.push_back(tick);
  }
  // After ticks 1 and 2 the elapsed time is 1 and 2 seconds, and 2 is not more than 2, so tick 3
  // fires first. The count then restarts from zero. If the extra second were carried over, the
  // second firing would come at tick 5 instead of 6.
  EXPECT_EQ(firedAt, (std::vector<size_t>{3, 6}));
  // Two aborts in a row: the first ends the running timer and fires output 1, the second finds
  // nothing running, so the trace holds a single "Aborted:0".
  timer->FireInput(&mEnvironment, 1);
  timer->FireInput(&mEnvironment, 1);
  EXPECT_EQ(ZTProbe::sTrace, (std::vector<std::string>{"Done:0", "Done:0", "Aborted:0"}));
  EXPECT_TRUE(mEnvironment.mSustainedStrudelOperationInstances.IsEmpty());
  // Without repeat it finishes at its first run.
  timer->mRepeatUntilAborted = 0;
  timer->FireInput(&mEnvironment, 0);
  // Three ticks are enough, because the third brings the elapsed time to 3 seconds, past the
  // period of 2.
  for (int32 tick = 0; tick < 3; ++tick)
    mEnvironment.TickSustainedOperations();
  EXPECT_TRUE(mEnvironment.mSustainedStrudelOperationInstances.IsEmpty());
}

TEST_F(FlowOperationTest, ALinkedValueSetsTheTimersPeriodForGood)
{
  ZOSOTimer* timer = MakeNode<ZOSOTimer>(u"Timer", 2, 1);
  timer->mSecondsToWait = 9.0f;
  // The linked 0.5 replaces the node's own 9 when the timer starts, and it is written into the
  // field itself rather than used for one run.
  Float(timer, u"Value", 0.5f);
  timer->FireInput(&mEnvironment, 0);
  EXPECT_EQ(timer->mSecondsToWait, 0.5f);
  // The run is stopped so that the next input 0 is a fresh start, this time with the links cleared
  // and only the field left to give the period.
  timer->FireInput(&mEnvironment, 1);
  timer->mVariables.Clear();
  timer->FireInput(&mEnvironment, 0);
  EXPECT_EQ(timer->mSecondsToWait, 0.5f);
}

TEST_F(FlowOperationTest, LogWritesTheNodeAndItsTexts)
{
  ZTestLogCapture log;
  ZOSOLog* op = MakeNode<ZOSOLog>(u"Logger", 1, 0);
  op->mToLog = u"hello";
  Text(op, u"ToLog", u"first");
  Text(op, u"ToLog", u"second");
  op->FireInput(&mEnvironment, 0);
  // The expected prefix is read from the node's ID instead of being written out, so the test does
  // not depend on how the fixture names nodes. Only the node's own text carries the prefix; each
  // linked text gets a bare line of its own.
  const std::u16string name = ZUString(op->mID.ToString()).GetCString();
  EXPECT_EQ(log.Lines(), (std::vector<std::u16string>{name + u" says: hello", u"first", u"second"}));
}

// The command word comes from the node's own data; texts from "Args" only follow it.
TEST_F(FlowOperationTest, ExecuteHandsItsLineToTheConsole)
{
  struct Case
  {
    const char16_t* what;
    const char16_t* toExecute;
    std::vector<const char16_t*> args;
    std::vector<std::u16string> lines;
  };
  // The word is trimmed at both ends and each argument follows after one space, so "  GET\t" with
  // "X" gives "GET X". An empty list of lines means the hook was not called at all, not that it
  // got an empty line.
  const Case cases[] = {
      {u"word alone", u"PHYSDEBUG", {}, {u"PHYSDEBUG"}},
      {u"args appended", u"GET", {u"Universe", u"mSectors"}, {u"GET Universe mSectors"}},
      {u"blanks around the word", u"  GET\t", {u"X"}, {u"GET X"}},
      {u"no word: args never choose the command", u"", {u"DESTROY", u"Wall"}, {}},
      {u"blank word", u"   ", {u"HOST"}, {}},
  };
  for (const Case& c : cases)
  {
    // The list gathers lines across calls, so it is emptied for each case; otherwise an earlier
    // command would count against a case that expects none.
    sLines.clear();
    ZOSOExecute* op = MakeNode<ZOSOExecute>(u"Exec", 1, 0);
    op->mToExecute = c.toExecute;
    for (const char16_t* arg : c.args)
      Text(op, u"Args", arg);
    op->FireInput(&mEnvironment, 0);
    EXPECT_EQ(sLines, c.lines) << ZTNarrow(c.what);
  }
}

TEST_F(FlowOperationTest, TheTextExpanderWritesTheWholeText)
{
  ZOSOTextExpander* op = MakeNode<ZOSOTextExpander>(u"Expand", 1, 0);
  op->mText = u"plain words";
  ZOSVString* out = Var<ZOSVString>(u"Expanded");
  LinkVar(op, u"ExpandedText", out);
  op->FireInput(&mEnvironment, 0);
  ZUString text;
  ASSERT_TRUE(mEnvironment.FindString(ZUID(u"Expanded", 1), text));
  EXPECT_EQ(ZTNarrow(text), "plain words");
}

TEST_F(FlowOperationTest, EditorColours)
{
  const std::pair<ZOClass*, ZCByteColor> cases[] = {
      {ZOSONamedTriggerFirer::sClass, {128, 255, 0, 255}},
      {ZOSOSwitchByNetworking::sClass, {0, 165, 64, 255}},
      {ZOSOSwitchByPlatform::sClass, {0, 145, 232, 255}},
      {ZOSOTimer::sClass, {200, 200, 200, 255}},
  };
  for (const auto& [cls, expected] : cases)
  {
    // Starting from zero makes a class that leaves the colour unset fail, because each expected
    // alpha is 255.
    ZCByteColor colour = {};
    MakeNodeOfClass(cls, u"Coloured", 0, 0)->GetNodeColor(colour);
    EXPECT_EQ(std::vector<int>({colour.mR, colour.mG, colour.mB, colour.mA}),
              std::vector<int>({expected.mR, expected.mG, expected.mB, expected.mA}));
  }
}

// Named triggers in a world: those in a sector fire in the universe's environment, others in
// the firer's; names match case-sensitively; garbage is passed over.
class NamedTriggerFirerTest : public ZTGameWorldTest
{
protected:
  // The firer is rooted because nothing else refers to it, and it is listed so that TearDown can
  // release it.
  ZOSONamedTriggerFirer* MakeFirer(const char16_t* inName, int32 inReplicate)
  {
    ZOSONamedTriggerFirer* firer = ZFCreateObjectOfClass<ZOSONamedTriggerFirer>(ZUID(u"Firer", 2), nullptr);
    firer->SetIsRoot(true);
    mRootedHere.push_back(firer);
    firer->mNameOfTriggerToFire = inName;
    firer->mShouldReplicate = inReplicate;
    return firer;
  }
  ZOSTNamedTrigger* Named(const char16_t* inName, ZOObject* inContainer)
  {
    // The trigger comes from the recorder, which notes its firings together with their
    // environment. The container decides which environment the firer should pick for it.
    ZOSTNamedTrigger* trigger = static_cast<ZOSTNamedTrigger*>(mTriggers.Watch(ZOSTNamedTrigger::sClass, inContainer));
    trigger->mTriggerName = inName;
    return trigger;
  }
  void TearDown() override
  {
    // The roots are dropped before the world goes away, so these objects do not outlive the test.
    for (ZOObject* object : mRootedHere)
      object->SetIsRoot(false);
    ZTGameWorldTest::TearDown();
  }
  std::vector<ZOObject*> mRootedHere;
};

TEST_F(NamedTriggerFirerTest, TriggersFireInTheEnvironmentTheyBelongTo)
{
  ZOObject* screenContainer = ZFCreateObject(ZOContainer::sClass, ZUID(u"Screen", 2), nullptr, nullptr, nullptr, 0);
  screenContainer->SetIsRoot(true);
  mRootedHere.push_back(screenContainer);
  Named(u"Boom", mSpawnSector->GetAbsoluteContainer());
  Named(u"Boom", screenContainer);
  Named(u"boom", screenContainer);
  Named(u"Boom", screenContainer)->SetIsGarbage(true);
  // A separate environment from the universe's default one, so a trigger fired in the wrong place
  // can be told apart.
  ZCStrudelEnvironment screenEnvironment;
  MakeFirer(u"Boom", 0)->FireInput(&screenEnvironment, 0);
  std::vector<ZCStrudelEnvironment*> environments;
  for (const ZTFiredTriggers& fired : mTriggers.All())
    environments.push_back(fired.mEnvironment);
  // The order in which the triggers fire is not part of the rule, so both lists are sorted.
  // Comparing whole lists also checks the count: of four triggers, "boom" and the garbage one must
  // add nothing.
  std::sort(environments.begin(), environments.end());
  std::vector<ZCStrudelEnvironment*> expected = {&gUniverse->mDefaultStrudelEnvironment, &screenEnvironment};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(environments, expected);
}

TEST_F(NamedTriggerFirerTest, TheNetworkingSwitchChoosesOutputOneOnAClientOnly)
{
  ZOSOSwitchByNetworking* op = ZFCreateObjectOfClass<ZOSOSwitchByNetworking>(ZUID(u"Switch", 2), nullptr);
  op->SetIsRoot(true);
  mRootedHere.push_back(op);
  const std::pair<int32, int32> cases[] = {{ENPT_SinglePlayer, 0}, {ENPT_Host, 0}, {ENPT_Client, 1}};
  ZCStrudelEnvironment environment;
  for (const auto& [role, output] : cases)
  {
    mEngine->mNetPlayType = role;
    ZUArray<int32> chosen;
    op->DoTheStrudel(&environment, 0, &chosen);
    // The role is restored before the assertions, since a failed ASSERT leaves the test at once
    // and would otherwise tear down the world as a client.
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    ASSERT_EQ(chosen.GetLength(), 1) << role;
    EXPECT_EQ(chosen[0], output) << role;
  }
}

TEST_F(NamedTriggerFirerTest, ReplicationGoesThroughTheGameLogicOnTheAuthorityOnly)
{
  // The game logic fires the named triggers its sectors list.
  mSpawnSector->mStrudelPieces.Append(Named(u"Boom", mSpawnSector->GetAbsoluteContainer()));
  ZCStrudelEnvironment environment;
  {
    // On the authority the call runs here (and would go to every client): the trigger fires.
    MakeFirer(u"Boom", 1)->FireInput(&environment, 0);
    EXPECT_EQ(mTriggers.All().size(), 1u);
  }
  // The firing from the authority's run is removed, so the blocks below can ask for an empty list.
  mTriggers.Clear();
  {
    ZTestLogCapture log;
    mEngine->mNetPlayType = ENPT_Client;
    MakeFirer(u"Boom", 1)->FireInput(&environment, 0);
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    EXPECT_TRUE(mTriggers.All().empty());
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines()[0], u"NamedTrigger Boom not replicated: only the host sends the game logic's calls");
  }
  {
    ZTestLogCapture log;
    ZOObject* logic = ZFGetGameLogic();
    // The logic is taken away only for this one call and put back before the checks, so that a
    // failing check cannot leave the world without it.
    ZFSetGameLogic(nullptr);
    MakeFirer(u"Boom", 1)->FireInput(&environment, 0);
    ZFSetGameLogic(logic);
    EXPECT_TRUE(mTriggers.All().empty());
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines()[0], u"WARNING attempting to fire NamedTrigger Boom with mShouldReplicate = true, but there "
                              u"is currently no GameLogic to replicate through");
  }
  {
    // A game logic whose class has no FireNamedTrigger stops the program.
    static std::vector<std::u16string> sFatals;
    // A static list keeps its content if the test is repeated in one process, and the hook below
    // reaches it without a capture.
    sFatals.clear();
    ZFSetFatalErrorHook([](const ZChar* inText) { sFatals.push_back(inText); });
    ZOObject* logic = ZFGetGameLogic();
    // A firer stands in as the game logic, as its class lacks the function; the expected message
    // names that class. With the hook in place the error is recorded and the call returns, so the
    // test can go on and see that no trigger fired.
    ZFSetGameLogic(MakeFirer(u"NotALogic", 0));
    MakeFirer(u"Boom", 1)->FireInput(&environment, 0);
    ZFSetGameLogic(logic);
    ZFSetFatalErrorHook(nullptr);
    EXPECT_EQ(sFatals, (std::vector<std::u16string>{u"Couldn't find function 'FireNamedTrigger' in class "
                                                    u"'ZOSONamedTriggerFirer'"}));
    EXPECT_TRUE(mTriggers.All().empty());
  }
}
}  // namespace

namespace
{
// A client runs at most one named-trigger call of its host per frame; more are refused.
class NamedTriggerCallTest : public ZTSessionTest
{
protected:
  // Builds the bytes a host would send for this call: the message kind, the 32-bit index of the
  // function, then its parameters. The order must match what the receiving side reads.
  ZTBytes CallMessage(const char16_t* inName)
  {
    int32 index = -1;
    // The index is looked up in the class's own receive map, so the message stays valid if
    // functions are added. EXPECT is used because ASSERT cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(mGameLogic->mClass->mReceiveFunctionMap.Get(ZUID(u"FireNamedTrigger", 1), index));
    ZCPBFireNamedTrigger block;
    block.inTriggerName = inName;
    // The record describes the parameter block's layout, so the block is written by the same
    // description that belongs to the function, not field by field here.
    ZORecord* record = mGameLogic->mClass->mMemberFunctions[index].mParamBlockRecord;
    ZUPacketOutputStream stream(64);
    uint8 kind = PKT_TYPE_OBJECT_CALL;
    uint32 wireIndex = static_cast<uint32>(index);
    stream.SerializeByte(kind).Serialize32Bits(wireIndex);
    ZFSerializeRecord(record, &stream, &block, nullptr);
    return ZTBytes(stream.GetData(), stream.GetData() + stream.GetSize());
  }
};

TEST_F(NamedTriggerCallTest, OneNamedTriggerCallPerHostConnectionAndFrame)
{
  SetRole(ENPT_Client);
  ZTSessionPeer* host = ConnectPeer();
  ZUNetConnection* fromHost = EngineConnectionTo(host);
  ASSERT_NE(fromHost, nullptr);
  ZOSTNamedTrigger* trigger = static_cast<ZOSTNamedTrigger*>(
      mTriggers.Watch(ZOSTNamedTrigger::sClass, mSpawnSector->GetAbsoluteContainer()));
  trigger->mTriggerName = u"Boom";
  // The game logic finds triggers through this list, so a trigger that is merely in the sector's
  // container would not fire.
  mSpawnSector->mStrudelPieces.Append(trigger);
  const ZTBytes call = CallMessage(u"Boom");
  // The counter may already have a value from connecting, so the test checks only the increase.
  const uint32 badBefore = BadPackets();
  // Three identical calls arrive within one frame: the first fires the trigger, and the other two
  // are refused and counted as bad packets, hence the increase of 2.
  for (int32 i = 0; i < 3; ++i)
    DeliverDirect(mGameLogic, fromHost, call);
  EXPECT_EQ(mTriggers.All().size(), 1u);
  EXPECT_EQ(BadPackets(), badBefore + 2);
  // A new frame renews the allowance, so the same bytes are accepted again and the total of
  // firings goes from 1 to 2.
  StepFrame();
  DeliverDirect(mGameLogic, fromHost, call);
  EXPECT_EQ(mTriggers.All().size(), 2u);
}
}  // namespace
