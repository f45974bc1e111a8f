// The profile manager's DismissNotOnlineScreen pops the main window's top screen only while a
// not-online menu handler that is not already popping runs it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/RenderView.h"
#include "engine/ui/NotOnlineMenuHandler.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "tests/engine/world/GameWorldFixture.h"
#include "windows/window/HeadlessWindowManager.h"
#include "foundation/core/FrameClock.h"

using NotOnlineMenuHandlerTest = ZTGameWorldTest;

// Each case pushes a fresh instance of one template, gives it a handler and a popping flag, asks
// the profile for the dismissal, then judges by the length of the window's screen stack.
TEST_F(NotOnlineMenuHandlerTest, DismissPopsOnlyAScreenOfAHandlerThatIsNotPopping)
{
  ASSERT_NE(ZOUINotOnlineMenuHandler::sClass, nullptr);
  // The pointer is not kept because the manager is reached through gWindowManager from the next
  // line on; ZFDeleteWindowManager at the end removes it.
  new ZUHeadlessWindowManager;
  ZURenderView* view = gWindowManager->mMainWindow;
  ZOUIScreen* screenTemplate =
      static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  // The template and both handlers have no outer object, so they are rooted for the length of the
  // test and released at its end.
  screenTemplate->SetIsRoot(true);
  ZOUINotOnlineMenuHandler* notOnline = ZFCreateObjectOfClass<ZOUINotOnlineMenuHandler>(ZUID(), nullptr);
  ZOUIEventHandler* other = ZFCreateObjectOfClass<ZOUIEventHandler>(ZUID(), nullptr);
  notOnline->SetIsRoot(true);
  other->SetIsRoot(true);
  struct Case
  {
    const char* name;
    ZOObject* handler;
    int32 popping;
    bool popped;
  };
  const Case cases[] = {
      {"not-online handler", notOnline, 0, true},
      {"already popping", notOnline, 1, false},
      {"another handler", other, 0, false},
      {"no handler", nullptr, 0, false},
  };
  for (const Case& c : cases)
  {
    const int32 before = view->mUIStack.GetLength();
    ZOUIScreen* screen = view->InstanceAndPushScreen(screenTemplate);
    ASSERT_NE(screen, nullptr) << c.name;
    // The cast leaves a null handler null, which makes the "no handler" case. The handler is set
    // on the pushed instance, so the template stays unchanged for the next case.
    screen->mEventHandler = static_cast<ZOUIEventHandler*>(c.handler);
    // The flag is set on the not-online handler even when another handler is attached. It is 0 in
    // those cases, so the refusal there comes from which handler the screen has.
    notOnline->mIsPopping = c.popping;
    mProfile->DismissNotOnlineScreen();
    EXPECT_EQ(view->mUIStack.GetLength(), c.popped ? before : before + 1) << c.name;
    // A screen that was not dismissed is removed here, so screens do not pile up from case to
    // case.
    if (!c.popped)
      view->RemoveScreen(screen, 1);
  }
  ZFDeleteWindowManager();
  screenTemplate->SetIsRoot(false);
  notOnline->SetIsRoot(false);
  other->SetIsRoot(false);
}

namespace
{
// A not-online screen (not pushed) with its four elements, named as the handler's identifiers say.
struct ZTNotOnlineScreen
{
  ZOUIScreen* mScreen = nullptr;
  ZOUINotOnlineMenuHandler* mHandler = nullptr;
  ZOUIElement* mMessage = nullptr;
  ZOUIElement* mSignIn = nullptr;
  ZOUIElement* mCancel = nullptr;
  ZOUIElement* mWork = nullptr;

  // Builds the screen first because it is the outer object of the elements, then the handler,
  // whose identifiers must match the element names given here.
  ZTNotOnlineScreen()
  {
    mScreen = static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    mScreen->SetIsRoot(true);
    auto add = [this](const ZChar* inName) {
      ZOUIElement* element = static_cast<ZOUIElement*>(
          ZFCreateObject(ZOUIElement::sClass, ZUID(inName), mScreen, nullptr, nullptr, 0));
      element->mIsVisible = 1;
      element->mAcceptsFocus = 1;
      mScreen->AddUIElement(element, -1);
      return element;
    };
    mMessage = add(u"Message");
    mSignIn = add(u"SignIn");
    mCancel = add(u"Cancel");
    mWork = add(u"Work");
    mHandler = ZFCreateObjectOfClass<ZOUINotOnlineMenuHandler>(ZUID(), nullptr);
    mHandler->SetIsRoot(true);
    mHandler->mMessageLabelID = ZUString(u"Message");
    mHandler->mSignInButtonID = ZUString(u"SignIn");
    mHandler->mCancelButtonID = ZUString(u"Cancel");
    mHandler->mWorkIndicatorID = ZUString(u"Work");
    // These times set the frame count of the wait test: at 0.5 seconds a frame, 30 seconds take 60
    // ticks.
    mHandler->mSignInWaitTime = 30.0f;
    mHandler->mSignInCheckInterval = 1.0f;
    mHandler->mWaitingForSignInString = ZUString(u"Waiting");
    mHandler->mNoSignInFoundString = ZUString(u"None found");
    // This comes last because the handler finds its elements by the identifiers set above. It also
    // hides the message and the work indicator, which were created visible.
    mHandler->SetScreen(mScreen);
  }
  ~ZTNotOnlineScreen()
  {
    mScreen->SetIsRoot(false);
    mHandler->SetIsRoot(false);
  }
};
}  // namespace

TEST_F(NotOnlineMenuHandlerTest, OnlyPressesOfItsCodesAreHandled)
{
  ZTNotOnlineScreen fixture;
  struct Case
  {
    int32 code;
    int32 kind;
    bool handled;
  };
  // 1001 (back) and 1006 are swallowed, other pad codes left to the screen; Escape swallowed;
  // Enter and A act (handled even with no element focused); other keys and releases are not.
  const Case cases[] = {{1001, 0, true}, {1006, 0, true}, {1002, 0, false}, {2001, 0, false}, {27, 0, true},
                        {13, 0, true},   {1000, 0, true}, {65, 0, false},   {13, 1, false},  {1001, 1, false}};
  // No element has the focus here, so 13 and 1000 count as handled yet start nothing, which the
  // check after the loop confirms.
  for (const Case& c : cases)
    EXPECT_EQ(fixture.mHandler->HandleInput(nullptr, 0, c.code, c.kind, 1.0f), c.handled)
        << c.code << " kind " << c.kind;
  EXPECT_EQ(fixture.mHandler->mIsWaitingForSignIn, 0);
}

TEST_F(NotOnlineMenuHandlerTest, WithoutASignInTheWaitEndsWithItsMessageAfterTheWaitTime)
{
  ZTNotOnlineScreen fixture;
  EXPECT_EQ(fixture.mMessage->mIsVisible, 0);
  EXPECT_EQ(fixture.mWork->mIsVisible, 0);
  // The focused element decides what Enter does, so the focus must be on the sign-in button before
  // the key is sent.
  fixture.mScreen->mFocusedElement = fixture.mSignIn;
  ASSERT_TRUE(fixture.mHandler->HandleInput(nullptr, 0, 13, 0, 1.0f));
  EXPECT_EQ(fixture.mHandler->mIsWaitingForSignIn, 1);
  EXPECT_EQ(fixture.mWork->mIsVisible, 1);
  EXPECT_EQ(fixture.mSignIn->mIsVisible, 0);
  EXPECT_EQ(fixture.mMessage->mTextData, ZUString(u"Waiting"));
  // The frame time is a global shared with other tests. The checks after this line do not stop the
  // test on failure, so the restoring line at the end is reached.
  const float savedDelta = gFrameDeltaTime;
  gFrameDeltaTime = 0.5f;
  // 59 ticks of 0.5 seconds make 29.5, just short of the 30 second limit. The single tick further
  // down reaches 30 and ends the wait.
  for (int32 frame = 0; frame < 59; ++frame)
    fixture.mHandler->Tick();
  // 29.5 seconds: still waiting, the indicator turned by 180 degrees a second.
  EXPECT_EQ(fixture.mHandler->mIsWaitingForSignIn, 1);
  // The expected angle is 180 degrees for each tick, kept within one turn: 59 * 180 = 10620, and
  // 10620 less 29 full turns leaves 180.
  EXPECT_NEAR(fixture.mWork->mRotationDegrees, std::fmod(59 * 180.0f, 360.0f), 0.01f);
  fixture.mHandler->Tick();
  EXPECT_EQ(fixture.mHandler->mIsWaitingForSignIn, 0);
  EXPECT_EQ(fixture.mMessage->mTextData, ZUString(u"None found"));
  EXPECT_EQ(fixture.mMessage->mIsVisible, 1);
  EXPECT_EQ(fixture.mSignIn->mIsVisible, 1);
  EXPECT_EQ(fixture.mWork->mIsVisible, 0);
  gFrameDeltaTime = savedDelta;
}

TEST_F(NotOnlineMenuHandlerTest, CancelStopsWaitingAndDismissesTheScreen)
{
  new ZUHeadlessWindowManager;
  ZURenderView* view = gWindowManager->mMainWindow;
  {
    // The inner block destroys the fixture, and so releases its roots, before the window manager
    // is deleted.
    ZTNotOnlineScreen fixture;
    const int32 before = view->mUIStack.GetLength();
    // The fixture's own screen is pushed, not an instance of it, because the handler holds
    // pointers to this screen and its elements.
    view->PushScreen(fixture.mScreen);
    fixture.mScreen->mEventHandler = fixture.mHandler;
    ASSERT_EQ(view->mUIStack.GetLength(), before + 1);
    fixture.mScreen->mFocusedElement = fixture.mSignIn;
    fixture.mHandler->HandleInput(nullptr, 0, 1000, 0, 1.0f);
    ASSERT_EQ(fixture.mHandler->mIsWaitingForSignIn, 1);
    // The same code now means cancel, because only the focus has changed: it ends the wait and
    // pops the screen.
    fixture.mScreen->mFocusedElement = fixture.mCancel;
    EXPECT_TRUE(fixture.mHandler->HandleInput(nullptr, 0, 1000, 0, 1.0f));
    EXPECT_EQ(fixture.mHandler->mIsWaitingForSignIn, 0);
    EXPECT_EQ(view->mUIStack.GetLength(), before);
    // Popped by someone else: marked popping, and the dismissal it asks for pops nothing more.
    fixture.mHandler->OnScreenPopped(fixture.mScreen);
    // The screen has already left the stack, so this direct call must set the flag without
    // lowering the stack length a second time.
    EXPECT_EQ(fixture.mHandler->mIsPopping, 1);
    EXPECT_EQ(view->mUIStack.GetLength(), before);
  }
  ZFDeleteWindowManager();
}
