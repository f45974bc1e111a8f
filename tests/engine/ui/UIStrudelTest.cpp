// The user-interface script operations on the headless main window, and the message box's
// answer table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/StrudelVariables.h"
#include "engine/ui/MessageBoxHelper.h"
#include "engine/ui/UIStrudel.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/ui/UITreeFixture.h"

namespace
{
// Runs user-interface script operations one at a time against the headless main window and checks
// what they change on the screen stack, the screens and their elements. A test creates an
// operation with Make, links variables to its pins with Pin, runs it with Fire and reads an output
// variable with Read. These runs share mEnv, whose owner Fire replaces each time, while fatal
// error texts caught by the hook gather in Fatal. A separate table test covers message box answers
// and uses none of this.
class UIStrudelTest : public ZTUITreeTest
{
protected:
  void SetUp() override
  {
    ZTUITreeTest::SetUp();
    Fatal().clear();
    ZFSetFatalErrorHook([](const ZChar* inText) { Fatal().push_back(inText); });
  }
  void TearDown() override
  {
    ZFSetFatalErrorHook(nullptr);
    mEnv.Reset();
    ZTUITreeTest::TearDown();
  }
  // The list is static because the hook is a lambda without captures and cannot reach the test
  // object. It therefore outlives each test, and SetUp has to empty it.
  static std::vector<std::u16string>& Fatal()
  {
    static std::vector<std::u16string> sFatal;
    return sFatal;
  }

  template <class T>
  T* Make()
  {
    T* object = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    object->SetIsRoot(true);
    mRooted.push_back(object);
    return object;
  }

  // A variable of class T linked to the operation's pin.
  template <class T>
  T* Pin(ZOStrudelOperation* inOp, const char16_t* inPin)
  {
    T* variable = Make<T>();
    // The counter gives each variable its own ID within a test: UIVar0, UIVar1 and so on.
    variable->mVarID = ZUID(ZUString::Format(u"UIVar%i", mVarCount++).GetCString(), 1);
    const ZUID id(inPin, 1);
    // An operation that does not yet have the pin gets one under the same ID, open for reading and
    // writing. The pointer is then taken from the operation's array, since the connection must go
    // on the stored pin and not on the local one.
    ZCEditNetworkVariableIO* pin = inOp->FindVariableIO(id);
    if (!pin)
    {
      ZCEditNetworkVariableIO added;
      added.mID = id;
      added.mAllowMultipleConnections = 1;
      added.mAllowRead = added.mAllowWrite = added.mWillRead = added.mWillWrite = 1;
      inOp->mVariables.Append(added);
      pin = &inOp->mVariables[inOp->mVariables.GetLastIndex()];
    }
    ZCEditNetworkNodeIOConnection connection = {variable, 0};
    pin->mConnections.Append(connection);
    return variable;
  }

  ZOObject* Read(ZOSVObject* inVariable)
  {
    // The value starts as a non-null dummy, so a null result proves that the variable really
    // delivered null. The dummy must never be dereferenced.
    ZOObject* value = reinterpret_cast<ZOObject*>(1);
    inVariable->GetObject(&mEnv, value);
    return value;
  }

  void Fire(ZOStrudelOperation* inOp, ZOObject* inOwner = nullptr)
  {
    mEnv.mOwner = ZCEditNetworkOwner::Object(inOwner);
    ZUArray<int32> outputs;
    inOp->DoTheStrudel(&mEnv, 0, &outputs);
    EXPECT_TRUE(outputs.IsEmpty()) << "no operation selects an output";
  }

  ZCStrudelEnvironment mEnv;
  int32 mVarCount = 0;
};

TEST_F(UIStrudelTest, ShowAndPopScreens)
{
  ZOUIScreen* confirm = MakeScreen();
  ZOSOShowUI* show = Make<ZOSOShowUI>();
  show->mUIScreenToShow = confirm;
  Fire(show);
  Fire(show);
  // Showing the same screen twice gives two entries, because the stack holds instances made from
  // the template; the top one is recognised by its template.
  ASSERT_EQ(mWindow->mUIStack.GetLength(), 2);
  EXPECT_TRUE(ZURenderView::IsFromTemplate(mWindow->GetTopScreen(), confirm));
  ZOSOPopUI* pop = Make<ZOSOPopUI>();
  Fire(pop);
  EXPECT_EQ(mWindow->mUIStack.GetLength(), 1);
  pop->mShouldPopAllScreens = 1;
  Fire(show);
  Fire(pop);
  EXPECT_EQ(mWindow->mUIStack.GetLength(), 0);
  pop->mShouldPopAllScreens = 0;
  Fire(pop);  // an empty stack pops nothing
  EXPECT_EQ(mWindow->mUIStack.GetLength(), 0);
}

TEST_F(UIStrudelTest, ShowWithoutAScreenStops)
{
  ZOSOShowUI* show = Make<ZOSOShowUI>();
  // The hook is removed inside the death test's statement, which runs in a child process, so the
  // fatal error ends the child while this process keeps its hook.
  EXPECT_DEATH((ZFSetFatalErrorHook(nullptr), Fire(show)), "0");
}

TEST_F(UIStrudelTest, CallingScreenFollowsLocalContainers)
{
  // This screen is never pushed, so the answer has to come from the owner's chain of containers,
  // button to box to screen, and not from the stack. An owner outside any screen, or no owner,
  // gives null.
  ZOUIScreen* screen = MakeScreen();
  ZOUIContainer* box = Add<ZOUIContainer>(screen, ZCRect(0, 0, 50, 50));
  ZOUIElement* button = Add(box, ZCRect(0, 0, 10, 10));
  ZOUIElement* loose = Make<ZOUIElement>();
  const struct
  {
    ZOObject* owner;
    ZOObject* expected;
  } cases[] = {{button, screen}, {screen, screen}, {loose, nullptr}, {nullptr, nullptr}};
  for (const auto& c : cases)
  {
    ZOSOUIGetCallingScreen* op = Make<ZOSOUIGetCallingScreen>();
    ZOSVObject* out = Pin<ZOSVObject>(op, u"CallingScreen");
    Fire(op, c.owner);
    EXPECT_EQ(Read(out), c.expected);
  }
}

TEST_F(UIStrudelTest, ScreenFlagsAndFocusReachTheRightScreen)
{
  ZOSOGetFocusedElement* focus = Make<ZOSOGetFocusedElement>();
  ZOSVObject* focused = Pin<ZOSVObject>(focus, u"FocusedElement");
  Fire(focus);
  EXPECT_EQ(Read(focused), nullptr) << "no screen on the stack";

  ZOUIScreen* screen = Push(MakeScreen());
  ZOUIElement* element = Add(screen, ZCRect(0, 0, 10, 10));
  screen->mFocusedElement = element;
  Fire(focus);
  EXPECT_EQ(Read(focused), element);

  ZOSOSetAllowInputFromAnyController* any = Make<ZOSOSetAllowInputFromAnyController>();
  any->mShouldAllow = 1;
  // No owner is passed here, yet the flag reaches the screen on the stack. The next operation
  // instead acts on its owner, and only if that is a screen.
  Fire(any);
  EXPECT_EQ(screen->mAllowInputFromAnyController, 1);

  ZOSOSetCanBePoppedOff* poppable = Make<ZOSOSetCanBePoppedOff>();
  poppable->mCanBePoppedOff = 1;
  screen->mCanPopSelfOffStack = 0;
  Fire(poppable, element);  // an element's script: nothing
  EXPECT_EQ(screen->mCanPopSelfOffStack, 0);
  Fire(poppable, screen);
  EXPECT_EQ(screen->mCanPopSelfOffStack, 1);
}

TEST_F(UIStrudelTest, VisibilityChangesElementsOnly)
{
  ZOUIScreen* screen = Push(MakeScreen());
  ZOUIElement* shown = Add(screen, ZCRect(0, 0, 10, 10));
  ZOUIContainer* detached = Make<ZOUIContainer>();
  ZOUIElement* inDetached = Add(detached, ZCRect(0, 0, 10, 10));
  ZOSOSetUIVisibility* op = Make<ZOSOSetUIVisibility>();
  ZOSVObjectArray* targets = Pin<ZOSVObjectArray>(op, u"Target");
  ZOObject* notAnElement = Make<ZOSVInt>();
  targets->mDefaultObjects.Append(shown);
  targets->mDefaultObjects.Append(notAnElement);
  targets->mDefaultObjects.Append(nullptr);
  // The valid element comes last on purpose: the operation has to step over the integer variable
  // and the null entry and still reach it.
  targets->mDefaultObjects.Append(inDetached);
  op->mShouldBeVisible = 0;
  Fire(op);
  EXPECT_EQ(shown->mIsVisible, 0);
  EXPECT_EQ(inDetached->mIsVisible, 0) << "changed though its outermost container is no screen";
}

TEST_F(UIStrudelTest, CloseWindowAsksTheFrontWindow)
{
  ZOSOUICloseWindow* op = Make<ZOSOUICloseWindow>();
  // The operation looks for the window in front, so the headless window is marked as such first.
  mWindow->mIsForeground = 1;
  Fire(op);
  EXPECT_EQ(mWindow->mIsCloseRequested, 1);
  mWindow->mIsCloseRequested = 0;
  EXPECT_TRUE(Fatal().empty());
}

TEST(UIMessageBoxAnswer, ButtonPositionsGiveResultCodes)
{
  // Positions marked with this have no button in the set, and the answer must then stay at the 42
  // passed in, a number that is no result code in the table. In set 5, index 0 gives 3, index 1
  // gives 1 and index 2 leaves 42.
  const int32 kNone = -1;
  const int32 table[7][3] = {
      {0, kNone, kNone}, {0, 1, kNone}, {2, 3, 4}, {5, 6, 1}, {5, 6, kNone}, {3, 1, kNone}, {0, 0, 0},
  };
  for (int32 set = 0; set < 7; ++set)
  {
    for (int32 index = 0; index < 3; ++index)
    {
      const int32 expected = table[set][index] == kNone ? 42 : table[set][index];
      EXPECT_EQ(ZFMessageBoxAnswer(set, index, 42), expected) << "set " << set << " index " << index;
    }
    // Set 6 gives 0 even for an index past its row, while the other sets leave the passed value
    // alone.
    EXPECT_EQ(ZFMessageBoxAnswer(set, 3, 42), set == 6 ? 0 : 42) << "an index above 2, set " << set;
  }
  EXPECT_EQ(ZFMessageBoxAnswer(7, 0, 42), 42) << "an unknown set changes nothing";
}
}  // namespace
