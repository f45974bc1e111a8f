// The in-game message box. On the main thread the message screen is pushed on the main
// window, its buttons are named by the button set, and the window manager pumps and renders
// until the screen's script answers through ZOSOSetMessageBoxHelperPressedButtonIndex; when
// nobody can answer (no display, no queued input) the box is drawn once and the platform's
// responder answers, so a run without a person never waits forever. Another thread's box is
// recorded, answered 0 and shown by the main loop. The record is written by one thread and
// taken by the main thread, so both sides hold one lock.
#include "engine/ui/MessageBoxHelper.h"

#include <mutex>

#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/io/IniCache.h"
#include "foundation/platform/PlatformFunctions.h"

namespace
{
std::mutex sPendingLock;
ZCMessageBoxHelper* sShowingHelper = nullptr;

struct ZCButtonSetRow
{
  const ZChar* mKeys[3];
};

// Localisation keys of the left, middle and right buttons; null hides the button.
const ZCButtonSetRow kButtonSets[7] = {
    {{u"OkayButton", nullptr, nullptr}},   {{u"OkayButton", nullptr, u"CancelButton"}},
    {{u"Abort", u"Retry", u"Ignore"}},     {{u"Yes", u"No", u"CancelButton"}},
    {{u"Yes", nullptr, u"No"}},            {{u"Retry", nullptr, u"CancelButton"}},
    {{nullptr, nullptr, nullptr}},
};

// Result code of a button position per button set; -1 leaves the result as it was.
const int32 kAnswers[7][3] = {
    {0, -1, -1}, {0, 1, -1}, {2, 3, 4}, {5, 6, 1}, {5, 6, -1}, {3, 1, -1}, {0, 0, 0},
};
}  // namespace

int32 ZFMessageBoxAnswer(int32 inButtonSet, int32 inButtonIndex, int32 inCurrent)
{
  if (inButtonSet == 6)
    return 0;
  if (inButtonSet < 0 || inButtonSet > 6 || inButtonIndex < 0 || inButtonIndex > 2)
    return inCurrent;
  const int32 answer = kAnswers[inButtonSet][inButtonIndex];
  return answer < 0 ? inCurrent : answer;
}

ZCMessageBoxHelper* ZCMessageBoxHelper::GetShowingHelper()
{
  return sShowingHelper;
}

void ZCMessageBoxHelper::SetButtons(ZOUIScreen* inScreen, int32 inButtonSet)
{
  static const ZUID kLeft(u"LeftButton");
  static const ZUID kMiddle(u"MiddleButton");
  static const ZUID kRight(u"RightButton");
  ZOUIElement* buttons[3] = {
      ZFFindElementByID(inScreen, kLeft),
      ZFFindElementByID(inScreen, kMiddle),
      ZFFindElementByID(inScreen, kRight),
  };
  if (!buttons[0] || !buttons[1] || !buttons[2])
    return;
  if (inButtonSet < 0 || inButtonSet > 6)
  {
    ZFAssert(0);
    return;
  }
  ZUString* strings[3] = {&mLeftButtonString, &mMiddleButtonString, &mRightButtonString};
  for (int32 i = 0; i < 3; ++i)
  {
    const ZChar* key = kButtonSets[inButtonSet].mKeys[i];
    *strings[i] = key ? gIniCache.GetLocalizedString(kButtonSets[inButtonSet].mKeys[i]) : ZUString(u"");
    buttons[i]->mIsVisible = key ? 1 : 0;
    buttons[i]->SetText(*strings[i]);
  }
  inScreen->Layout(true);
}

int32 ZCMessageBoxHelper::ShowMessageBox(const ZChar* inText, const ZChar* inCaption, int32 inButtonSet)
{
  if (!ZFIsMainThread())
  {
    std::lock_guard<std::mutex> hold(sPendingLock);
    mCachedMessage = ZUString(inText ? inText : u"");
    mCachedTitle = ZUString(inCaption ? inCaption : u"");
    mCachedFlags = inButtonSet;
    return 0;
  }
  ZUPlatformWindow* window = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  ZOUIScreen* screenTemplate = DynamicCast<ZOUIScreen>(mUIScreen);
  // No message screen or no window to show it on (start-up, shutdown, a box inside the box):
  // the platform answers instead.
  if (!window || !screenTemplate || sShowingHelper)
    return ZFAnswerInGameMessageBox(inText, inCaption, inButtonSet);

  window->PushScreenFromTemplate(screenTemplate);
  ZOUIScreen* top = window->GetTopScreen();
  mMessageString = ZUString(inText ? inText : u"");
  mFlagsForScreen = inButtonSet;
  if (top)
    SetButtons(top, inButtonSet);
  mPressedButtonIndex = -1;
  sShowingHelper = this;
  if (gWindowManager->IsUnattended() || !ZFIsRunning())
  {
    gWindowManager->RenderWindows();
    mPressedButtonIndex = ZFAnswerInGameMessageBox(inText, inCaption, inButtonSet);
  }
  while (mPressedButtonIndex == -1)
  {
    gWindowManager->PumpMessages();
    gWindowManager->RenderWindows();
    // The last queued input went by without an answer, or the run is ending (a stop signal or
    // the main window closed while the box waited): nobody is left to press a button.
    if (mPressedButtonIndex == -1 && (gWindowManager->IsUnattended() || !ZFIsRunning()))
      mPressedButtonIndex = ZFAnswerInGameMessageBox(inText, inCaption, inButtonSet);
  }
  sShowingHelper = nullptr;
  window->PopScreen(1);
  {
    std::lock_guard<std::mutex> hold(sPendingLock);
    mCachedMessage = ZUString();
    mCachedTitle = ZUString();
    mCachedFlags = 0;
  }
  return mPressedButtonIndex;
}

int32 ZCMessageBoxHelper::HasPendingMessage()
{
  std::lock_guard<std::mutex> hold(sPendingLock);
  return mCachedMessage.GetStringLength() > 0 ? 1 : 0;
}

void ZCMessageBoxHelper::ShowPendingMessage()
{
  ZUString text;
  ZUString caption;
  int32 buttonSet = 0;
  {
    std::lock_guard<std::mutex> hold(sPendingLock);
    text = mCachedMessage;
    caption = mCachedTitle;
    buttonSet = mCachedFlags;
    mCachedMessage = ZUString();
    mCachedTitle = ZUString();
    mCachedFlags = 0;
  }
  if (text.GetStringLength() == 0)
    return;
  ShowMessageBox(text.GetCString(), caption.GetStringLength() > 0 ? caption.GetCString() : nullptr, buttonSet);
}
