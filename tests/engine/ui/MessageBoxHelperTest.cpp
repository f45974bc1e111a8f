// The in-game message box on the headless main window: the message screen is pushed, pumped
// and rendered until its script answers, then popped; another thread's box waits for the main
// loop; with nobody at the screen the responder answers.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/ui/MessageBoxHelper.h"
#include "engine/ui/UIStrudel.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/ui/UITreeFixture.h"

namespace
{
struct ZTBoxSeen
{
  int32 mClickIndex = 2;
  int32 mScreensWhileShown = 0;
  int32 mVisible[3] = {-1, -1, -1};
};
ZTBoxSeen gSeen;
ZOSOSetMessageBoxHelperPressedButtonIndex* gAnswerOp = nullptr;
std::vector<std::u16string> gResponses;

class MessageBoxHelperTest : public ZTUITreeTest
{
protected:
  void SetUp() override
  {
    ZTUITreeTest::SetUp();
    // The main thread is the one that made the thread manager.
    mOwnsThreadManager = gThreadManager == nullptr;
    if (mOwnsThreadManager)
    {
      ZFCreateThreadManager();
      gThreadManager->CreateManagerLock();
    }
    mSavedScreenHooks = gUIScreenHooks;
    gSeen = ZTBoxSeen();
    gResponses.clear();
    gAnswerOp = static_cast<ZOSOSetMessageBoxHelperPressedButtonIndex*>(ZFCreateObject(
        ZOSOSetMessageBoxHelperPressedButtonIndex::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    gAnswerOp->SetIsRoot(true);
    mRooted.push_back(gAnswerOp);
    // The message screen's buttons fire the answer operation when clicked; here the click
    // reaches the screen and the hook plays the button's script.
    gUIScreenHooks.mHandleInput = [](ZOUIScreen* inScreen, int32, int32 inCode, int32 inKind, float)
    {
      if (inCode != kUICodeLeftButton || (inKind != EUIK_Press && inKind != EUIK_DoubleClick))
        return false;
      static const ZUID kIDs[3] = {ZUID(u"LeftButton"), ZUID(u"MiddleButton"), ZUID(u"RightButton")};
      for (int32 i = 0; i < 3; ++i)
      {
        if (ZOUIElement* button = ZFFindElementByID(inScreen, kIDs[i]))
          gSeen.mVisible[i] = button->mIsVisible;
      }
      gSeen.mScreensWhileShown = gWindowManager->mMainWindow->mUIStack.GetLength();
      gAnswerOp->mButtonIndex = gSeen.mClickIndex;
      ZCStrudelEnvironment environment;
      ZUArray<int32> outputs;
      gAnswerOp->DoTheStrudel(&environment, 0, &outputs);
      return true;
    };
    ZFSetMessageBoxResponder([](const ZChar* inText, const ZChar*, uint32) {
      gResponses.push_back(inText);
      return int(EMBA_No);
    });
    mBox.mUIScreen = MakeMessageScreen();
  }
  void TearDown() override
  {
    ZFSetMessageBoxResponder(nullptr);
    gUIScreenHooks = mSavedScreenHooks;
    gAnswerOp = nullptr;
    ZTUITreeTest::TearDown();
    if (mOwnsThreadManager)
    {
      // The registry may have taken a lock from this manager.
      gNamedObjectRegistry.ReleaseLock();
      ZFDestroyThreadManager();
    }
  }

  ZOUIScreen* MakeMessageScreen()
  {
    ZOUIScreen* screen = MakeScreen();
    const char16_t* names[3] = {u"LeftButton", u"MiddleButton", u"RightButton"};
    for (int32 i = 0; i < 3; ++i)
    {
      ZOUIElement* button = static_cast<ZOUIElement*>(
          ZFCreateObject(ZOUIElement::sClass, ZUID(names[i]), screen, nullptr, nullptr, 0));
      button->mIsVisible = 1;
      button->SetBounds(ZCRect(float(i) * 50.0f, 0, float(i) * 50.0f + 40.0f, 20));
      screen->AddUIElement(button, -1);
    }
    return screen;
  }

  void QueueClick()
  {
    mManager->QueueInput(mWindow, 0, kUICodeLeftButton, EUIK_Press, 1.0f);
    mManager->QueueInput(mWindow, 0, kUICodeLeftButton, EUIK_Release, 0.0f);
  }

  ZCMessageBoxHelper mBox{};
  bool mOwnsThreadManager = false;
  ZCUIScreenHooks mSavedScreenHooks = kDefaultUIScreenHooks;
};

TEST_F(MessageBoxHelperTest, AClickAnswersThroughTheButtonSet)
{
  const struct
  {
    int32 set;
    int32 click;
    int32 answer;
    int32 visible[3];
  } cases[] = {
      {3, 2, 1, {1, 1, 1}},  // Yes, No, Cancel: the right button is Cancel
      {1, 1, 1, {1, 0, 1}},  // OK and Cancel, the middle hidden; position 1 answers Cancel
      {2, 0, 2, {1, 1, 1}},  // Abort
      {6, 1, 0, {0, 0, 0}},  // no buttons shown; any index answers 0
  };
  for (const auto& c : cases)
  {
    gSeen = ZTBoxSeen();
    gSeen.mClickIndex = c.click;
    QueueClick();
    EXPECT_EQ(mBox.ShowMessageBox(u"Quit the match?", u"Velmora", c.set), c.answer) << "set " << c.set;
    EXPECT_EQ(gSeen.mScreensWhileShown, 1) << "the message screen was up while the loop ran";
    for (int32 i = 0; i < 3; ++i)
      EXPECT_EQ(gSeen.mVisible[i], c.visible[i]) << "set " << c.set << " button " << i;
    EXPECT_EQ(mWindow->mUIStack.GetLength(), 0) << "popped after the answer";
    EXPECT_TRUE(gResponses.empty()) << "a person answered, not the responder";
    EXPECT_TRUE(mBox.mMessageString == u"Quit the match?");
  }
  gSeen.mClickIndex = 0;
  QueueClick();
  mBox.ShowMessageBox(u"Save?", nullptr, 1);
  EXPECT_TRUE(mBox.mLeftButtonString == gIniCache.GetLocalizedString(u"OkayButton"));
  EXPECT_TRUE(mBox.mRightButtonString == gIniCache.GetLocalizedString(u"CancelButton"));
  EXPECT_EQ(mBox.mMiddleButtonString.GetStringLength(), 0);
  EXPECT_EQ(mBox.HasPendingMessage(), 0);
}

TEST_F(MessageBoxHelperTest, NobodyAtTheScreenLetsTheResponderAnswer)
{
  EXPECT_EQ(mBox.ShowMessageBox(u"Disk full", u"Save", 4), 6);
  ASSERT_EQ(gResponses.size(), 1u);
  EXPECT_TRUE(gResponses[0] == u"Disk full");
  EXPECT_EQ(mWindow->mUIStack.GetLength(), 0);
  // The answer operation outside a box changes nothing.
  mBox.mPressedButtonIndex = 9;
  ZCStrudelEnvironment environment;
  gAnswerOp->DoTheStrudel(&environment, 0, nullptr);
  EXPECT_EQ(mBox.mPressedButtonIndex, 9);
}

TEST_F(MessageBoxHelperTest, AnotherThreadsBoxWaitsForTheMainLoop)
{
  int32 answer = -1;
  std::thread loader([&] { answer = mBox.ShowMessageBox(u"From a loader", u"Title", 3); });
  loader.join();
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(mWindow->mUIStack.GetLength(), 0) << "nothing shown off the main thread";
  ASSERT_EQ(mBox.HasPendingMessage(), 1);
  gSeen.mClickIndex = 0;
  QueueClick();
  mBox.ShowPendingMessage();
  EXPECT_EQ(gSeen.mScreensWhileShown, 1);
  EXPECT_EQ(mBox.mPressedButtonIndex, 5) << "Yes";
  EXPECT_EQ(mBox.HasPendingMessage(), 0);
  EXPECT_EQ(mBox.mCachedFlags, 0);
}

// The engine's own message screen, as the program loads it: the real routing of a click on a
// button runs the button's script, which answers the box.
class EngineMessageScreenTest : public MessageBoxHelperTest
{
protected:
  void SetUp() override
  {
    MessageBoxHelperTest::SetUp();
    gUIScreenHooks = kDefaultUIScreenHooks;
    for (const char* container : {"ZarnithObjects", "EngineFonts"})
    {
      const std::string file = std::string(ZT_ENGINE_FOLDER) + "/ObjectFiles/" + container + ".zo";
      ZTFileManagerTest::mManager->SetContainerFileName(ZUID(Wide(container).c_str(), 1),
                                                        ZUString(ZTEnginePath(file).c_str()));
    }
    mBox.mUIScreen = ZFFindOrLoadObject(u"ZarnithObjects.MessageBox");
    ASSERT_NE(DynamicCast<ZOUIScreen>(mBox.mUIScreen), nullptr);
  }

  void TearDown() override
  {
    mBox.mUIScreen = nullptr;
    // The loaded containers go again, so that later tests load their own.
    std::vector<ZOContainer*> loaded;
    for (ZUObjectIterator<ZOContainer> it(ZOContainer::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
    {
      const ZUString name(it.GetCurrent()->mID.GetName());
      if (name == u"ZarnithObjects" || name == u"EngineFonts")
        loaded.push_back(it.GetCurrent());
    }
    for (ZOContainer* container : loaded)
    {
      container->CloseStream();
      container->ClearFlags(EOF_IsLoadedForEditing);
      for (ZOObject* object : ZOObject::sObjectTable)
        if (object && object->IsInContainerTree(container))
          object->ClearFlags(EOF_IsLoadedForEditing);
    }
    ZFCollectGarbage();
    MessageBoxHelperTest::TearDown();
  }

  // Queues a click at a fraction of the window.
  void QueueClickAt(float inX, float inY)
  {
    // As the window delivers a pointer move: the position, then the move as an analog event.
    mWindow->SetMousePosition(int32(inX * mWindow->mWidth), int32(inY * mWindow->mHeight));
    mWindow->mMouseX = inX * mWindow->mWidth;
    mWindow->mMouseY = inY * mWindow->mHeight;
    mManager->QueueAnalogInput(mWindow, 0, kUICodePointerMove, 2, 1.0f);
    QueueClick();
  }
};

TEST_F(EngineMessageScreenTest, ClickingAButtonAnswersTheBox)
{
  const struct
  {
    int32 set;
    float x;  // the button's centre, as a fraction of the window's width
    int32 answer;
  } cases[] = {
      {3, 0.75f, 1},  // Yes, No, Cancel: the right button is Cancel
      {3, 0.25f, 5},  // Yes
      {2, 0.5f, 3},   // Abort, Retry, Ignore: the middle is Retry
      {1, 0.25f, 0},  // OK
  };
  for (const auto& c : cases)
  {
    QueueClickAt(c.x, 0.65f);
    EXPECT_EQ(mBox.ShowMessageBox(u"Quit the match?", u"Velmora", c.set), c.answer) << "set " << c.set;
    EXPECT_EQ(mWindow->mUIStack.GetLength(), 0) << "popped after the answer";
    EXPECT_TRUE(gResponses.empty()) << "a person answered, not the responder";
  }
  // The labels show the box's strings.
  QueueClickAt(0.25f, 0.65f);
  mBox.ShowMessageBox(u"Save?", nullptr, 4);
  ZOUIScreen* screen = DynamicCast<ZOUIScreen>(mBox.mUIScreen);
  ZOUIElement* message = ZFFindElementByID(screen, ZUID(u"Message"));
  ASSERT_NE(message, nullptr);
  EXPECT_TRUE(message->mTextData == u"{Zarnith.mMessageBoxHelper.mMessageString}");
  for (const char16_t* button : {u"LeftButton", u"MiddleButton", u"RightButton"})
    EXPECT_NE(ZFFindElementByID(screen, ZUID(button)), nullptr) << "missing";
}
}  // namespace
