// The input handler's routing (the top screen's running script operations, the universe's
// default environment for analog events, then the controller's local brain), its creation from
// the configuration, and the universe's queries of the local players and of free player slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compat/CompatRumble.h"
#include "engine/core/GameInputHandler.h"
#include "engine/script/StrudelSustained.h"
#include "engine/ui/PlatformWindowManager.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/io/IniCache.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/world/GameWorldFixture.h"
#include "windows/input/WindowsForceFeedback.h"
#include "windows/window/HeadlessWindowManager.h"

// A local brain that writes down the input, ticks and net-stat updates it receives.
#define ZTRECORDINGBRAIN_MEMBERS(X)

// The recordings go into static members, so brains of different controllers and the recording
// operations below append to one common list. A test can then compare the order of calls across
// objects without holding a pointer to any of them.
class ZTRecordingBrain : public ZOLocalBrain
{
public:
  int32 HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue) override
  {
    // The label tells the digital path from the analog one; the four arguments are kept apart from
    // it, so the step lists stay comparable between cases that use different codes.
    Record("brain", inController, inCode, inEventType, inValue);
    return sAnswer;
  }
  int32 HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue) override
  {
    Record("brain analog", inController, inCode, inEventType, inValue);
    return sAnswer;
  }
  // The controller id is part of the step, so with two brains a test sees which one ticked and in
  // what order. Neither this override nor the next calls the base class.
  void Tick() override { sSteps.push_back("tick " + std::to_string(mControllerId)); }
  void UpdateAvatarNetStats() override { sSteps.push_back("net stats " + std::to_string(mControllerId)); }

  // Appends the step but overwrites the arguments, so after several events just the last event's
  // numbers can be checked. The value is truncated to an integer: -25.0f is kept as -25, while
  // 0.5f would become 0, so tests that compare it need whole values.
  static void Record(const char* inWhat, int32 inController, int32 inCode, int32 inEventType, float inValue)
  {
    sSteps.push_back(inWhat);
    sLastArguments = {inController, inCode, inEventType, static_cast<int32>(inValue)};
  }

  static std::vector<std::string> sSteps;
  static std::vector<int32> sLastArguments;
  // What both input methods return, shared by the brains of a test. SetUp puts it back to 0, so a
  // test that expects another answer has to set it after that.
  static int32 sAnswer;

  ZREFL_REFLECTED_CLASS(ZTRecordingBrain)
};

ZREFL_DEFINE_CLASS(ZTRecordingBrain, ZTRECORDINGBRAIN_MEMBERS)
std::vector<std::string> ZTRecordingBrain::sSteps;
std::vector<int32> ZTRecordingBrain::sLastArguments;
int32 ZTRecordingBrain::sAnswer = 0;

namespace
{
// The running operations that consume what they are offered.
std::vector<ZOObject*> sConsumingOperations;
// Compared by address in OperationSees to name the place where an operation runs. It points into
// the current test's universe, so SetUp has to take it again each time.
ZCStrudelEnvironment* sUniverseEnvironment = nullptr;

// Finds the operation's position by pointer, so the recorded steps hold a stable number instead of
// an address. An operation that is not in the environment gives -1, which would show up in a step
// as "op -1" and fail the comparison.
int32 InstanceIndex(ZCStrudelEnvironment* inEnvironment, ZOObject* inOperation)
{
  for (int32 i = 0; i < inEnvironment->mSustainedStrudelOperationInstances.GetLength(); ++i)
    if (inEnvironment->mSustainedStrudelOperationInstances[i].mSustainedOperation == inOperation)
      return i;
  return -1;
}

// Common body of the two operation overrides. The kind brings its own trailing space: "screen",
// "op " and index 0 give "screen op 0". An environment other than the universe's is reported as
// "screen".
bool OperationSees(const char* inKind, ZCStrudelEnvironment* inEnvironment, ZOObject* inOperation)
{
  const int32 index = InstanceIndex(inEnvironment, inOperation);
  const std::string where = inEnvironment == sUniverseEnvironment ? "universe" : "screen";
  // The step is written before the answer is looked up, so an operation that consumes the event
  // still appears in the list.
  ZTRecordingBrain::sSteps.push_back(where + " " + inKind + std::to_string(index));
  for (ZOObject* consuming : sConsumingOperations)
    if (consuming == inOperation)
      return true;
  return false;
}
}  // namespace

// A running sustained operation that writes down the input it is offered.
#define ZTRECORDINGOPERATION_MEMBERS(X)

class ZTRecordingOperation : public ZOStrudelSustainedOperation
{
public:
  // This override is reached by digital events, and HandleInputEventEnd below by analog ones, as
  // the expected steps of the routing test show. Both pass themselves on, so the answer depends on
  // whether this very object is in sConsumingOperations.
  bool HandleInputEvent(ZCStrudelEnvironment* ioEnvironment, ZCStrudelSustainedOperationInstance*, int32, int32,
                        int32, float) override
  {
    return OperationSees("op ", ioEnvironment, this);
  }
  bool HandleInputEventEnd(ZCStrudelEnvironment* ioEnvironment, ZCStrudelSustainedOperationInstance*, int32,
                           int32, int32, float) override
  {
    return OperationSees("analog op ", ioEnvironment, this);
  }

  ZREFL_REFLECTED_CLASS(ZTRecordingOperation)
};

ZREFL_DEFINE_CLASS(ZTRecordingOperation, ZTRECORDINGOPERATION_MEMBERS)

namespace
{
using Steps = std::vector<std::string>;

class InputHandlerTest : public ZTGameWorldTest
{
protected:
  void SetUp() override
  {
    ZTGameWorldTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone. Without this check the
    // lines below would go on to use mUniverse, which may not have been set.
    if (HasFatalFailure())
      return;
    // Remembers the class object for which the two test classes were registered. The first test
    // finds null and registers them; later tests skip it as long as ZOObject::sClass is the same,
    // and register again if it has changed.
    static ZOClass* sBound = nullptr;
    if (sBound != ZOObject::sClass)
    {
      sBound = ZOObject::sClass;
      ZFRegisterCodeClass<ZTRecordingBrain>(u"ZTRecordingBrain", ZOLocalBrain::sClass);
      ZFRegisterCodeClass<ZTRecordingOperation>(u"ZTRecordingOperation", ZOStrudelSustainedOperation::sClass);
    }
    // These statics outlive a test, so leftovers of the previous one would otherwise count as
    // steps of this one.
    ZTRecordingBrain::sSteps.clear();
    ZTRecordingBrain::sLastArguments.clear();
    ZTRecordingBrain::sAnswer = 0;
    sConsumingOperations.clear();
    sUniverseEnvironment = &mUniverse->mDefaultStrudelEnvironment;
    ASSERT_EQ(gWindowManager, nullptr);
    mWindows = new ZUHeadlessWindowManager;
    mSavedIsEditor = gIsEditor;
  }

  // Undoes the setup from the outside in: the screens leave the main window while it still exists,
  // then the window manager goes, then the objects lose their root mark, and the base fixture
  // comes last.
  void TearDown() override
  {
    gIsEditor = mSavedIsEditor;
    // SetUp may have ended before the window manager was made, and TearDown runs even then.
    if (mWindows)
      mWindows->mMainWindow->PopAllScreens();
    ZFDeleteWindowManager();
    for (ZOObject* object : mRooted)
      object->SetIsRoot(false);
    if (mEngine)
      mEngine->mInputHandler = nullptr;
    ZTGameWorldTest::TearDown();
  }

  // Marks the object as a root and remembers it, so TearDown can take the mark away again. Objects
  // made by the helpers below go through here.
  ZOObject* Root(ZOObject* inObject)
  {
    inObject->SetIsRoot(true);
    mRooted.push_back(inObject);
    return inObject;
  }

  // A running instance of an operation that handles input.
  static ZCStrudelSustainedOperationInstance Running(ZOObject* inOperation)
  {
    ZCStrudelSustainedOperationInstance instance = {};
    instance.mSustainedOperation = static_cast<ZOStrudelSustainedOperation*>(inOperation);
    return instance;
  }

  ZOObject* MakeOperation()
  {
    ZOObject* operation =
        Root(ZFCreateObject(ZTRecordingOperation::sClass, ZUID(), nullptr, ZO_NO_TEMPLATE, nullptr, 0));
    // The operation is created without a template, so the test sets this flag itself instead of
    // relying on a default.
    static_cast<ZTRecordingOperation*>(operation)->mCanHandleInput = 1;
    return operation;
  }

  // A screen on the main window with inOperationCount running operations.
  ZOUIScreen* PushScreen(int32 inOperationCount)
  {
    ZOUIScreen* screen = static_cast<ZOUIScreen*>(
        Root(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0)));
    // The order of appending fixes the index that InstanceIndex finds later: the first operation
    // is "screen op 0", the second "screen op 1". The instances are in place before the screen is
    // pushed.
    for (int32 i = 0; i < inOperationCount; ++i)
      screen->mStrudelEnv.mSustainedStrudelOperationInstances.Append(Running(MakeOperation()));
    mWindows->mMainWindow->PushScreen(screen);
    return screen;
  }

  // The handler is not attached to mEngine; the routing test calls it directly, so the engine
  // object plays no part in the results.
  ZOInputHandler* MakeHandler()
  {
    return static_cast<ZOInputHandler*>(
        Root(ZFCreateObject(ZOInputHandler::sClass, ZUID(), nullptr, nullptr, nullptr, 0)));
  }

  ZUHeadlessWindowManager* mWindows = nullptr;
  std::vector<ZOObject*> mRooted;
  int32 mSavedIsEditor = 0;
};

// ---- Routing -------------------------------------------------------------------------------------

// One routing case: the world the event meets, and who sees it in which order.
struct RoutingCase
{
  // Shown through SCOPED_TRACE when one of the case's checks fails.
  const char* mName;
  bool mHasScreen;           // a screen with two running operations is on top
  int32 mConsumingScreenOp;  // -1: none consumes
  int32 mBrainController;    // -1: no local player; the event comes from controller 1
  int32 mBrainAnswer;
  // Steps expected from one digital event and then, from the same world, one analog event. Both
  // calls must also return mResult.
  Steps mDigitalSteps;
  Steps mAnalogSteps;
  int32 mResult;
};

// Each case builds its world anew and sends one digital and one analog event from controller 1.
// The result is the brain's answer, or 0 when controller 1 has no brain, whatever the operations
// said: in "first screen op consumes" operation 0 takes the event, operation 1 is not asked, and
// the brain's 0 is returned.
TEST_F(InputHandlerTest, EventsReachScriptsThenTheControllersBrainWhoseAnswerIsTheResult)
{
  const RoutingCase cases[] = {
      {"nothing consumes",
       true,
       -1,
       1,
       1,
       {"screen op 0", "screen op 1", "brain"},
       {"screen analog op 0", "screen analog op 1", "universe analog op 0", "brain analog"},
       1},
      // A consuming operation ends the offer to the screen's operations, not the routing.
      {"first screen op consumes",
       true,
       0,
       1,
       0,
       {"screen op 0", "brain"},
       {"screen analog op 0", "universe analog op 0", "brain analog"},
       0},
      {"consumed, brain answers",
       true,
       1,
       1,
       1,
       {"screen op 0", "screen op 1", "brain"},
       {"screen analog op 0", "screen analog op 1", "universe analog op 0", "brain analog"},
       1},
      {"no screen", false, -1, 1, 1, {"brain"}, {"universe analog op 0", "brain analog"}, 1},
      {"no local player",
       true,
       -1,
       -1,
       1,
       {"screen op 0", "screen op 1"},
       {"screen analog op 0", "screen analog op 1", "universe analog op 0"},
       0},
      {"brain of another controller",
       true,
       -1,
       0,
       1,
       {"screen op 0", "screen op 1"},
       {"screen analog op 0", "screen analog op 1", "universe analog op 0"},
       0},
  };
  ZOInputHandler* handler = MakeHandler();
  // Appended once and kept for the whole table. It shows up as "universe analog op 0" in the
  // analog lists and in none of the digital ones, which is how the table proves that digital
  // events pass the universe's environment by.
  mUniverse->mDefaultStrudelEnvironment.mSustainedStrudelOperationInstances.Append(Running(MakeOperation()));
  for (const RoutingCase& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mWindows->mMainWindow->PopAllScreens();
    // Emptying the slots keeps the array's length but removes the brain of the previous case,
    // which would otherwise go on answering for its controller.
    for (int32 slot = 0; slot < mUniverse->mLocalPlayerAvatars.GetLength(); ++slot)
      mUniverse->mLocalPlayerAvatars[slot] = nullptr;
    sConsumingOperations.clear();
    if (c.mHasScreen)
    {
      // The operations are new in each case, so the consuming one is picked by index from this
      // screen and the list of consumers is cleared beforehand.
      ZOUIScreen* screen = PushScreen(2);
      if (c.mConsumingScreenOp >= 0)
        sConsumingOperations.push_back(
            screen->mStrudelEnv.mSustainedStrudelOperationInstances[c.mConsumingScreenOp].mSustainedOperation);
    }
    // With mBrainController 0 there is a brain ready to answer 1, but the event comes from
    // controller 1, so the brain records nothing and the result stays 0.
    if (c.mBrainController >= 0)
      AddLocalPlayer(c.mBrainController, ZTRecordingBrain::sClass);
    ZTRecordingBrain::sAnswer = c.mBrainAnswer;

    ZTRecordingBrain::sSteps.clear();
    EXPECT_EQ(handler->HandleInput(1, 65, 2, 1.0f), c.mResult);
    EXPECT_EQ(ZTRecordingBrain::sSteps, c.mDigitalSteps);

    ZTRecordingBrain::sSteps.clear();
    EXPECT_EQ(handler->HandleAnalogInput(1, 300, 5, -3.0f), c.mResult);
    EXPECT_EQ(ZTRecordingBrain::sSteps, c.mAnalogSteps);
  }
}

TEST_F(InputHandlerTest, TheEngineObjectPassesEventsThroughTheConfiguredHandlerUnchanged)
{
  // The capture has to exist before the handler is created, because the line compared below is
  // logged during that call. The comparison is with the whole list, so an additional log line
  // would fail as well.
  ZTestLogCapture log;
  mEngine->CreateInputHandler();
  ASSERT_NE(mEngine->mInputHandler, nullptr);
  EXPECT_EQ(mEngine->mInputHandler->mClass, ZOInputHandler::sClass);
  EXPECT_EQ(log.Lines(), std::vector<std::u16string>{u"inputHandlerClass name Engine.ZOInputHandler"});

  AddLocalPlayer(2, ZTRecordingBrain::sClass);
  // An answer other than 0 and 1 shows that the number itself comes back through the engine
  // object, not just a yes or no.
  ZTRecordingBrain::sAnswer = 7;
  EXPECT_EQ(mEngine->HandleInput(2, 13, 1, 1.0f), 7);
  EXPECT_EQ(ZTRecordingBrain::sLastArguments, (std::vector<int32>{2, 13, 1, 1}));
  EXPECT_EQ(mEngine->HandleAnalogInput(2, 400, 4, -25.0f), 7);
  EXPECT_EQ(ZTRecordingBrain::sLastArguments, (std::vector<int32>{2, 400, 4, -25}));
  EXPECT_EQ(ZTRecordingBrain::sSteps, (Steps{"brain", "brain analog"}));
}

TEST_F(InputHandlerTest, EditorModeHasNoHandlerAndEveryEventAnswersZero)
{
  // Has to be set before CreateInputHandler, which leaves the handler null in this mode. TearDown
  // restores the saved value.
  gIsEditor = 1;
  mEngine->CreateInputHandler();
  EXPECT_EQ(mEngine->mInputHandler, nullptr);
  AddLocalPlayer(0, ZTRecordingBrain::sClass);
  // The brain would answer 1 if it were reached, so the zeros below can come from the missing
  // handler alone, and the empty step list confirms it.
  ZTRecordingBrain::sAnswer = 1;
  EXPECT_EQ(mEngine->HandleInput(0, 65, 1, 1.0f), 0);
  EXPECT_EQ(mEngine->HandleAnalogInput(0, 300, 5, 1.0f), 0);
  EXPECT_TRUE(ZTRecordingBrain::sSteps.empty());
}

using InputHandlerDeathTest = InputHandlerTest;

TEST_F(InputHandlerDeathTest, AConfiguredClassThatDoesNotExistStopsTheProgram)
{
  // The statement runs in a child process, so the changed configuration value does not reach the
  // tests that follow.
  EXPECT_DEATH(
      {
        gIniCache.SetString(u"Config", u"Input", u"InputHandler", u"Engine.ZONoSuchInputHandler");
        mEngine->CreateInputHandler();
      },
      "Failure: inputHandlerClass \n");
}

// ---- Local players -------------------------------------------------------------------------------

TEST_F(InputHandlerTest, LocalBrainLookupBySlot)
{
  // Builds one slot of each kind: 0 stays empty, 1 has a local brain, 2 an avatar whose brain is
  // taken away, and 3 a proxy, which fits the brain interface but is no ZOLocalBrain.
  ZOAvatar* withBrain = AddLocalPlayer(1);
  ZOAvatar* withoutBrain = AddLocalPlayer(2);
  withoutBrain->mBrain = nullptr;
  ZOAvatar* withProxy = AddLocalPlayer(3);
  ZOLocalBrainProxy* proxy =
      ZFCreateObjectOfClass<ZOLocalBrainProxy>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  withProxy->mBrain = static_cast<ZOLocalBrainInterface*>(proxy);
  ASSERT_EQ(mUniverse->mLocalPlayerAvatars.GetLength(), 4);

  const struct
  {
    int32 mIndex;
    ZOLocalBrain* mExpected;
  } cases[] = {
      {-1, nullptr},
      {0, nullptr} /* empty slot */,
      {1, BrainOf(withBrain)},
      {2, nullptr} /* no brain */,
      {3, nullptr} /* a proxy */,
      {4, nullptr} /* past the slots */,
  };
  // If the avatar had no brain, the row for slot 1 would expect null and pass without proving
  // anything.
  ASSERT_NE(BrainOf(withBrain), nullptr);
  for (const auto& c : cases)
    EXPECT_EQ(mUniverse->GetLocalPlayerBrain(c.mIndex), c.mExpected) << c.mIndex;

  // Three avatars are present but one real local brain, so neither the empty avatar nor the proxy
  // counts as a second one.
  EXPECT_EQ(mUniverse->GetOnlyLocalBrain(), BrainOf(withBrain));
  EXPECT_EQ(mUniverse->GetFirstLocalPlayerAvatar(), withBrain);
}

TEST_F(InputHandlerDeathTest, TwoLocalBrainsAreNotTheOnlyOne)
{
  // Without players both queries answer null; it takes a second brain, found when the result is
  // already set, to stop the program.
  EXPECT_EQ(mUniverse->GetOnlyLocalBrain(), nullptr);
  EXPECT_EQ(mUniverse->GetFirstLocalPlayerAvatar(), nullptr);
  AddLocalPlayer(0);
  AddLocalPlayer(3);
  EXPECT_DEATH(mUniverse->GetOnlyLocalBrain(), "Failure: !toRet \n");
}

TEST_F(InputHandlerTest, MovingAPlayerToItsControllerTakesTheFirstOtherOccupiedSlot)
{
  ZOAvatar* first = AddLocalPlayer(1);
  ZOAvatar* second = AddLocalPlayer(3);
  ZOLocalBrain* brain = BrainOf(second);
  ASSERT_NE(brain, nullptr);
  // The brain in slot 3 now claims controller 2. The search goes from slot 0 upwards, passes the
  // empty one and finds slot 1, so that avatar lands in slot 2 while slot 3 keeps its own.
  brain->mControllerId = 2;
  mUniverse->MoveLocalPlayerToController(brain);
  const ZUArray<ZOAvatar*>& slots = mUniverse->mLocalPlayerAvatars;
  EXPECT_EQ(slots[0], nullptr);
  EXPECT_EQ(slots[1], nullptr);
  EXPECT_EQ(slots[2], first);
  EXPECT_EQ(slots[3], second);

  // Only the controller's own slot is occupied: nothing moves.
  ZOLocalBrain* own = BrainOf(first);
  own->mControllerId = 2;
  mUniverse->mLocalPlayerAvatars[3] = nullptr;
  mUniverse->MoveLocalPlayerToController(own);
  EXPECT_EQ(slots[2], first);
  EXPECT_EQ(slots[0], nullptr);

  // A controller without a slot has nowhere to go; the slots are left as they are.
  for (int32 controller : {-1, 4})
  {
    // The values lie just outside the four slots, 0 to 3, on either side. The length check shows
    // that the array is not grown to make room for controller 4.
    own->mControllerId = controller;
    mUniverse->MoveLocalPlayerToController(own);
    EXPECT_EQ(slots.GetLength(), 4);
    EXPECT_EQ(slots[2], first);
  }
}

TEST_F(InputHandlerTest, NearALocalCameraMeansWithinTheDistanceOfSomeEye)
{
  ZUCameraView camera;
  camera.mLocation = ZCVector3(100.0f, 0.0f, 0.0f);
  ZOAvatar* noCamera = AddLocalPlayer(0);
  (void)noCamera;
  // A brain without a camera view offers no eye to measure from, so the answer is false even with
  // a large distance.
  EXPECT_FALSE(mUniverse->IsNearLocalCamera(ZCVector3(0.0f, 0.0f, 0.0f), 1000.0f));
  ZOLocalBrain* brain = BrainOf(AddLocalPlayer(2));
  brain->mCameraView = &camera;
  // The eye is at (100, 0, 0). The first point is 6 and 8 away along the axes, which makes exactly
  // 10 and still counts as near; with 8.5 the distance is about 10.4 and does not. The last point
  // is 100 away, one more than allowed.
  const struct
  {
    ZCVector3 mLocation;
    float mDistance;
    bool mIsNear;
  } cases[] = {
      {ZCVector3(106.0f, 8.0f, 0.0f), 10.0f, true},  // exactly at the distance
      {ZCVector3(106.0f, 8.5f, 0.0f), 10.0f, false},
      {ZCVector3(100.0f, 0.0f, 0.0f), 0.0f, true},
      {ZCVector3(0.0f, 0.0f, 0.0f), 99.0f, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mUniverse->IsNearLocalCamera(c.mLocation, c.mDistance), c.mIsNear) << c.mLocation.mY;
  // The view is a local variable of this test, so the brain must let go of it before it goes out
  // of scope.
  brain->mCameraView = nullptr;
}

TEST_F(InputHandlerTest, TheTickGivesEveryLocalBrainItsNetStatsAndItsTick)
{
  // Added in the order 3, 1 on purpose: the steps come out by slot, 1 before 3, and both net-stat
  // updates come before the first tick.
  AddLocalPlayer(3, ZTRecordingBrain::sClass);
  AddLocalPlayer(1, ZTRecordingBrain::sClass);
  mUniverse->Tick();
  EXPECT_EQ(ZTRecordingBrain::sSteps, (Steps{"net stats 1", "net stats 3", "tick 1", "tick 3"}));
  ZTRecordingBrain::sSteps.clear();
  mUniverse->UpdateLocalBrainNetStats();
  EXPECT_EQ(ZTRecordingBrain::sSteps, (Steps{"net stats 1", "net stats 3"}));
}

// ---- Player slots --------------------------------------------------------------------------------

TEST_F(InputHandlerTest, GameFullCountsHumansAgainstTheSlots)
{
  // Private and public slots add up: 2 and 6 hold eight humans, so seven leave room and the eighth
  // fills the game.
  const struct
  {
    int32 mPrivate;
    int32 mPublic;
    int32 mHumans;
    int32 mBots;
    bool mUsePlayerLimit;
    bool mIsFull;
  } cases[] = {
      {2, 6, 7, 0, false, false},
      {2, 6, 8, 0, false, true},
      {2, 6, 7, 4, false, false} /* bots take no slot */,
      {2, 6, 1, 0, false, false} /* fewer humans than private slots */,
      {2, 0, 0, 0, false, true} /* no public slot: always full */,
      {0, 0, 0, 0, false, true},
      // The base game logic's GetMaxPlayers is 0: with the limit it is always full.
      {2, 6, 0, 0, true, true},
      {8, 8, 1, 0, true, true},
  };
  for (const auto& c : cases)
  {
    // The avatars of the previous case would otherwise be counted along with the new ones.
    mUniverse->mAvatars.Clear();
    mGameLogic->mPrivateSlots = c.mPrivate;
    mGameLogic->mPublicSlots = c.mPublic;
    for (int32 i = 0; i < c.mHumans; ++i)
      MakeAvatar(true);
    for (int32 i = 0; i < c.mBots; ++i)
      MakeAvatar(false);
    EXPECT_EQ(mUniverse->IsGameFull(c.mUsePlayerLimit), c.mIsFull)
        << c.mPrivate << "/" << c.mPublic << " humans " << c.mHumans << " limit " << c.mUsePlayerLimit;
  }
}

TEST_F(InputHandlerDeathTest, GameFullNeedsAGameLogic)
{
  mEngine->mGameLogic = nullptr;
  EXPECT_DEATH(mUniverse->IsGameFull(false), "Failure: gZarnith && gZarnith->mGameLogic \n");
}

// ---- Force feedback ------------------------------------------------------------------------------

TEST_F(InputHandlerTest, PadsOfLocalBrainsStayActiveAndTheOthersAreStopped)
{
  CompatRumbleReset();
  for (int32 pad = 0; pad < 4; ++pad)
    CompatRumblePlugPad(pad, true);
  ZUWindowsForceFeedbackManager* manager = new ZUWindowsForceFeedbackManager;
  // The four pads start with equal records, so a difference after the update can come from the
  // local brains alone.
  for (int32 pad = 0; pad < 4; ++pad)
    manager->mControllers[pad] = {2.0f, 1, 1, 100, 100};
  AddLocalPlayer(2);
  // A brain whose controller is no pad marks nothing.
  BrainOf(AddLocalPlayer(3))->mControllerId = 7;
  // The result is dropped on purpose: this empties the list of recorded writes, so the ones taken
  // below belong to UpdateActiveControllers.
  CompatRumbleTakeWrites();
  manager->UpdateActiveControllers();
  for (int32 pad = 0; pad < 4; ++pad)
  {
    const ZCVibrationRecord& record = manager->mControllers[pad];
    EXPECT_EQ(record.mIsActive, pad == 2 ? 1 : 0) << pad;
    EXPECT_EQ(record.mIsVibrating, pad == 2 ? 1 : 0) << pad;
  }
  std::vector<int32> stopped;
  for (const CompatRumbleWrite& write : CompatRumbleTakeWrites())
    stopped.push_back(write.mPad);
  // Pad 3 is stopped although slot 3 has a player, because that brain's controller id is 7: the id
  // decides, not the slot. Pad 2 gets no write at all.
  EXPECT_EQ(stopped, (std::vector<int32>{0, 1, 3}));
  delete manager;
  CompatRumbleReset();
}

}  // namespace
