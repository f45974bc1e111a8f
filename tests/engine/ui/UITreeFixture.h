// Trees built in code for the user-interface tests: a screen on the headless manager's main
// window (so the pointer, capture, cursor and tooltips are recorded), elements of any class
// placed by rectangle, the fixture font and white texture, and the engine hooks swapped for
// recorders of the commands run.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "engine/ui/UIEventHandler.h"
#include "engine/ui/UILayoutManagers.h"
#include "tests/engine/render/FontFixture.h"
#include "windows/window/HeadlessWindowManager.h"

class ZTUITreeTest : public ZTFontTest
{
protected:
  static std::vector<std::u16string>& Commands()
  {
    static std::vector<std::u16string> sCommands;
    return sCommands;
  }

  void SetUp() override
  {
    ZTFontTest::SetUp();
    ASSERT_TRUE(ZOUIScreen::sClass);
    mSavedHooks = gUIEngineHooks;
    Commands().clear();
    gUIEngineHooks.mExecuteCommand = [](const ZChar* inCommand)
    {
      Commands().push_back(inCommand);
      return int32(1);
    };
    gUIEngineHooks.mGetLocalBrain = [](int32) -> ZOObject* { return nullptr; };
    gUIEngineHooks.mMakePlayingController = [](int32 inController) -> ZOObject*
    {
      gPlayingControllerIndex = inController;
      return nullptr;
    };
    gPlayingControllerIndex = 0;
    mManager = new ZUHeadlessWindowManager;
    mWindow = static_cast<ZUHeadlessWindow*>(mManager->mMainWindow);
  }

  void TearDown() override
  {
    while (mWindow && mWindow->GetTopScreen())
      mWindow->PopScreen(1);
    ZFDeleteWindowManager();
    mManager = nullptr;
    mWindow = nullptr;
    gUIEngineHooks = mSavedHooks;
    gPlayingControllerIndex = 0;
    ZTFontTest::TearDown();
  }

  // A screen (rooted) that is not yet pushed.
  ZOUIScreen* MakeScreen()
  {
    ZOUIScreen* screen =
        static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    screen->SetIsRoot(true);
    mRooted.push_back(screen);
    return screen;
  }

  // An element of class T made in and added to the container, with bounds and flags.
  template <class T = ZOUIElement>
  T* Add(ZOUIContainer* ioContainer, const ZCRect& inBounds, bool inAcceptsFocus = true)
  {
    T* element = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), ioContainer, nullptr, nullptr, 0));
    element->mIsVisible = 1;
    element->mAcceptsFocus = inAcceptsFocus ? 1 : 0;
    element->SetBounds(inBounds);
    ioContainer->AddUIElement(element, -1);
    return element;
  }

  // Pushes the screen on the main window and returns it.
  ZOUIScreen* Push(ZOUIScreen* inScreen)
  {
    mWindow->PushScreen(inScreen);
    return inScreen;
  }

  void MoveMouse(float inX, float inY)
  {
    mWindow->SetMousePosition(int32(inX), int32(inY));
  }

  // A state entry in use for the flags, with the background colour.
  static void SetState(ZCDrawStateInfo& ioState, int32 inFlags, const ZCByteColor& inColor)
  {
    ioState = ZCDrawStateInfo{};
    ioState.mDrawStateFlags = inFlags;
    ioState.mShouldUseThisStateDrawInfo = 1;
    ioState.mBackgroundColor = inColor;
  }

  std::vector<ZCHeadlessRecord> RecordsOf(int32 inKind) const
  {
    std::vector<ZCHeadlessRecord> out;
    for (const ZCHeadlessRecord& record : mManager->mRecords)
    {
      if (record.mKind == inKind)
        out.push_back(record);
    }
    return out;
  }

  ZCUIEngineHooks mSavedHooks = kDefaultUIEngineHooks;
  ZUHeadlessWindowManager* mManager = nullptr;
  ZUHeadlessWindow* mWindow = nullptr;
};
