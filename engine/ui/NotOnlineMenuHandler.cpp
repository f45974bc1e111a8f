/*
 * Runs the screen that asks the player to sign in online. SetScreen resets it, HandleInput starts
 * or cancels the wait, and Tick then turns the work indicator, counts down the time-out and polls
 * the sign-in state until the players are online or time runs out. Closing goes through the
 * profile manager's DismissNotOnlineScreen, which pops the screen unless mIsPopping says that it
 * is already being popped.
 */
#include "engine/ui/NotOnlineMenuHandler.h"

#include <cmath>

#include "engine/platform/PlatformProfileManager.h"
#include "engine/render/RenderView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIScreen.h"
#include "foundation/core/FrameClock.h"

ZREFL_DEFINE_CLASS(ZOUINotOnlineMenuHandler, ZOUINOTONLINEMENUHANDLER_MEMBERS)

// A member of the platform base (engine/platform), defined here: it reads the main window's
// screens and this handler, which sit above the platform's floor.
void ZUPlatformProfileManager::DismissNotOnlineScreen()
{
  if (!gWindowManager || !gWindowManager->mMainWindow || !ZOUINotOnlineMenuHandler::sClass)
    return;
  ZURenderView* view = gWindowManager->mMainWindow;
  ZOUIScreen* top = view->GetTopScreen();
  // Only a top screen run by this handler class is popped, so a call made while another menu is on
  // top leaves that menu alone.
  if (!top || !top->mEventHandler || !top->mEventHandler->IsOfClass(ZOUINotOnlineMenuHandler::sClass))
    return;
  if (static_cast<ZOUINotOnlineMenuHandler*>(top->mEventHandler)->mIsPopping)
    return;
  view->PopScreen(0);
}

namespace
{
ZOUIElement* FindElement(const ZUString& inID, ZOUIScreen* inScreen)
{
  if (!inScreen || inID.GetStringLength() == 0)
    return nullptr;
  ZOObject* found = ZFGetObjectInContainerTree(ZUID(inID.GetCString()), inScreen);
  // The class test is what makes the casts from ZOObject to ZOUIElement in the rest of the handler
  // valid.
  return found && found->IsOfClass(ZOUIElement::sClass) ? static_cast<ZOUIElement*>(found) : nullptr;
}

void Show(ZOObject* inElement, bool inShown)
{
  if (inElement)
    static_cast<ZOUIElement*>(inElement)->mIsVisible = inShown ? 1 : 0;
}

void Dismiss()
{
  if (gProfileManager)
    gProfileManager->DismissNotOnlineScreen();
}

constexpr int32 kSignedInOnline = 2;
constexpr int32 kMaxLocalControllers = 4;
}  // namespace

void ZOUINotOnlineMenuHandler::FindElements()
{
  // Slots and IDs are paired by index, so both lists must keep the same order. Only empty slots
  // are looked up, which lets a later call find an element that was missing before.
  ZOObject** slots[] = {&mMessageLabelElement, &mSignInButtonElement, &mCancelButtonElement, &mWorkIndicatorElement};
  const ZUString* ids[] = {&mMessageLabelID, &mSignInButtonID, &mCancelButtonID, &mWorkIndicatorID};
  for (int32 i = 0; i < 4; ++i)
  {
    if (!*slots[i])
      *slots[i] = FindElement(*ids[i], mForScreen);
  }
}

void ZOUINotOnlineMenuHandler::SetScreen(ZOUIScreen* inScreen)
{
  mForScreen = inScreen;
  FindElements();
  Show(mMessageLabelElement, false);
  mIsTimeOutFrozen = 0;
  mIsWaitingForSignIn = 0;
  Show(mWorkIndicatorElement, false);
  Show(mSignInButtonElement, true);
  mIsPopping = 0;
  mTimeOutTimeRemaining = mSignInWaitTime;
  mSignInCheckTimeRemaining = 0.0f;
}

void ZOUINotOnlineMenuHandler::SetWaitingForSignIn(bool inWaiting)
{
  FindElements();
  mIsWaitingForSignIn = inWaiting ? 1 : 0;
  Show(mWorkIndicatorElement, inWaiting);
  Show(mSignInButtonElement, !inWaiting);
  // Both timers restart on every change: a new wait gets the full time, and the zero check time
  // makes the first Tick poll at once.
  mTimeOutTimeRemaining = mSignInWaitTime;
  mSignInCheckTimeRemaining = 0.0f;
}

void ZOUINotOnlineMenuHandler::ShowMessage(const ZUString& inText)
{
  FindElements();
  if (!mMessageLabelElement)
    return;
  ZOUIElement* label = static_cast<ZOUIElement*>(mMessageLabelElement);
  label->SetText(inText);
  label->mIsVisible = 1;
}

bool ZOUINotOnlineMenuHandler::HandleInput(ZOUIElement*, int32, int32 inCode, int32 inKind, float)
{
  FindElements();
  if (inKind != 0)
    return false;
  // These two codes are consumed without any action; the test must come before the next one, which
  // passes on all other codes above 1000.
  if (inCode == 1001 || inCode == 1006)
    return true;
  if (inCode > 1000)
    return false;
  if (inCode == 27)
    return true;
  if (inCode != 1000 && inCode != 13)
    return false;
  ZOUIElement* focused = mForScreen ? mForScreen->mFocusedElement : nullptr;
  // The null test keeps a screen without focus from matching a button that was not found, as both
  // pointers would be null.
  if (focused && focused == mSignInButtonElement)
  {
    SetWaitingForSignIn(true);
    ShowMessage(mWaitingForSignInString);
  }
  else if (focused && focused == mCancelButtonElement)
  {
    SetWaitingForSignIn(false);
    Dismiss();
  }
  return true;
}

void ZOUINotOnlineMenuHandler::OnScreenPopped(ZOUIScreen*)
{
  FindElements();
  // Must be set before Dismiss, or DismissNotOnlineScreen could pop again for a screen that is
  // already going.
  mIsPopping = 1;
  SetWaitingForSignIn(false);
  Dismiss();
}

void ZOUINotOnlineMenuHandler::Tick()
{
  FindElements();
  // The platforms here have no busy state to wait out.
  if (!mIsWaitingForSignIn)
    return;
  if (mWorkIndicatorElement)
  {
    ZOUIElement* indicator = static_cast<ZOUIElement*>(mWorkIndicatorElement);
    // One full turn a second: from 350 degrees, a frame of 0.1 seconds gives 386, which wraps to
    // 26. fmod keeps the sign, so a negative angle is lifted back into range below.
    const float turned = std::fmod(indicator->mRotationDegrees + 360.0f * gFrameDeltaTime, 360.0f);
    indicator->mRotationDegrees = turned < 0.0f ? turned + 360.0f : turned;
  }
  if (!mIsTimeOutFrozen)
  {
    mTimeOutTimeRemaining -= gFrameDeltaTime;
    if (mTimeOutTimeRemaining <= 0.0f)
    {
      ShowMessage(mNoSignInFoundString);
      // Ending the wait brings the sign-in button back, so the player can try again under the
      // message.
      SetWaitingForSignIn(false);
      return;
    }
  }
  mSignInCheckTimeRemaining -= gFrameDeltaTime;
  if (mSignInCheckTimeRemaining > 0.0f || !gProfileManager)
    return;
  bool signedIn = gProfileManager->GetSignInState(gProfileManager->GetActiveController()) == kSignedInOnline;
  // The active controller being online is not enough: each of the four controllers with a local
  // brain must be online too.
  for (int32 controller = 0; signedIn && controller < kMaxLocalControllers; ++controller)
  {
    if (gUIEngineHooks.mGetLocalBrain(controller) && gProfileManager->GetSignInState(controller) != kSignedInOnline)
      signedIn = false;
  }
  // Adding the interval instead of assigning it carries the overshoot over: with an interval of 1
  // second, a timer at -0.1 restarts at 0.9.
  mSignInCheckTimeRemaining += mSignInCheckInterval;
  if (signedIn)
  {
    // The wait ends before the manager is told, so a later Tick does not report the same sign-in
    // again.
    SetWaitingForSignIn(false);
    gProfileManager->OnPlayersSignedIn();
  }
}
