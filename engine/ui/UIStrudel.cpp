/*
 * Gives strudel operations their hold on the user interface: showing and popping screens, asking a
 * window to close, setting screen flags, reporting screens and focus, changing visibility and
 * answering a message box. Stack operations reach the main window through MainWindow and
 * MainTopScreen, which return null when a link is absent; others start from the environment's
 * owner or from a pin. Results leave through named pins or as fields set on the screen, window or
 * helper, and no operation stores state in itself.
 */
#include "engine/ui/UIStrudel.h"

#include "engine/ui/MessageBoxHelper.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "foundation/object/ObjectIterators.h"

ZREFL_DEFINE_CLASS(ZOSOUICloseWindow, ZOSOUICLOSEWINDOW_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOShowUI, ZOSOSHOWUI_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOPopUI, ZOSOPOPUI_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetAllowInputFromAnyController, ZOSOSETALLOWINPUTFROMANYCONTROLLER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetCanBePoppedOff, ZOSOSETCANBEPOPPEDOFF_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOUIOpenContainerCatalog, ZOSOUIOPENCONTAINERCATALOG_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetFocusedElement, ZOSOGETFOCUSEDELEMENT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOUIGetCallingScreen, ZOSOUIGETCALLINGSCREEN_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetUIVisibility, ZOSOSETUIVISIBILITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetMessageBoxHelperPressedButtonIndex, ZOSOSETMESSAGEBOXHELPERPRESSEDBUTTONINDEX_MEMBERS)

namespace
{
ZUPlatformWindow* MainWindow()
{
  return gWindowManager ? gWindowManager->mMainWindow : nullptr;
}

ZOUIScreen* MainTopScreen()
{
  ZUPlatformWindow* window = MainWindow();
  return window ? window->GetTopScreen() : nullptr;
}

// The name must match the pin's exactly. The result can be null, so callers test it before use.
ZCEditNetworkVariableIO* UIPin(ZOStrudelOperation* inOperation, const ZChar* inName)
{
  return inOperation->FindVariableIO(ZUID(inName, 1));
}

// How far a chain of containers is followed (a stored tree may loop).
constexpr int32 kMaxContainerChain = 64;
}  // namespace

void ZOSOUICloseWindow::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (!gWindowManager)
    return;
  // No front window stops the program inside the window manager.
  if (ZUPlatformWindow* window = gWindowManager->GetFrontWindow())
    window->mIsCloseRequested = 1;
}

void ZOSOShowUI::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  // The type is checked before the window, so a wrong object asserts even when there is no window
  // to show it in.
  ZOUIScreen* screen = DynamicCast<ZOUIScreen>(mUIScreenToShow);
  if (!screen)
  {
    ZFAssert(0);
    return;
  }
  if (ZUPlatformWindow* window = MainWindow())
    window->PushScreenFromTemplate(screen);
}

void ZOSOPopUI::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ZUPlatformWindow* window = MainWindow();
  if (!window)
    return;
  if (mShouldPopAllScreens)
    window->PopAllScreens();
  else if (window->GetTopScreen())
    window->PopScreen(1);
}

void ZOSOSetAllowInputFromAnyController::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  // Acts on whichever screen is on top at this moment, which need not be the one that owns the
  // running strudel.
  if (ZOUIScreen* screen = MainTopScreen())
    screen->mAllowInputFromAnyController = mShouldAllow ? 1 : 0;
}

void ZOSOSetCanBePoppedOff::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // Only the owner itself is tried, with no walk outward: when the owner is not a screen, nothing
  // changes.
  if (ZOUIScreen* screen = DynamicCast<ZOUIScreen>(ioEnvironment->mOwner.GetObject()))
    screen->mCanPopSelfOffStack = mCanBePoppedOff ? 1 : 0;
}

void ZOSOUIOpenContainerCatalog::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
}

void ZOSOGetFocusedElement::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOUIScreen* screen = MainTopScreen();
  // Null is written when there is no screen, so the pin does not keep an element from an earlier
  // run.
  if (ZCEditNetworkVariableIO* pin = UIPin(this, u"FocusedElement"))
    pin->SetObject(ioEnvironment, screen ? screen->mFocusedElement : nullptr);
}

void ZOSOUIGetCallingScreen::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOObject* found = nullptr;
  int32 depth = 0;
  // The walk begins with the owner itself, so a screen that owns the strudel is its own calling
  // screen. If 64 objects pass without a match, the pin receives null.
  for (ZOObject* object = ioEnvironment->mOwner.GetObject(); object && depth < kMaxContainerChain;
       object = object->mLocalContainer, ++depth)
  {
    if (object->IsOfClass(ZOUIScreen::sClass))
    {
      found = object;
      break;
    }
  }
  if (ZCEditNetworkVariableIO* pin = UIPin(this, u"CallingScreen"))
    pin->SetObject(ioEnvironment, found);
}

void ZOSOSetUIVisibility::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZUArray<ZOObject*> targets;
  if (ZCEditNetworkVariableIO* pin = UIPin(this, u"Target"))
    pin->GetObjects(ioEnvironment, targets);
  for (ZOObject* target : targets)
  {
    ZOUIElement* element = DynamicCast<ZOUIElement>(target);
    if (!element)
      continue;
    // Only the target's own flag changes; elements inside it keep theirs.
    element->mIsVisible = mShouldBeVisible ? 1 : 0;
    ZOUIElement* outermost = element;
    int32 depth = 0;
    // Climbs to the outermost container, since the layout is run from the screen. A container that
    // holds itself ends the climb, and the depth limit ends longer loops.
    while (outermost->mUIContainer && outermost->mUIContainer != outermost && depth < kMaxContainerChain)
    {
      outermost = outermost->mUIContainer;
      ++depth;
    }
    // Runs once per target, so three targets on one screen lay it out three times. An element
    // whose outermost container is no screen changes its flag without a layout.
    if (ZOUIScreen* screen = DynamicCast<ZOUIScreen>(outermost))
      screen->Layout(true);
  }
}

void ZOSOSetMessageBoxHelperPressedButtonIndex::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ZCMessageBoxHelper* helper = ZCMessageBoxHelper::GetShowingHelper();
  ZUPlatformWindow* window = MainWindow();
  // The helper's screen serves as a template to look up on the stack. An answer counts only while
  // a helper is showing and its screen is on the main window's stack; otherwise the stored index
  // stays as it was.
  ZOUIScreen* screenTemplate = helper ? DynamicCast<ZOUIScreen>(helper->mUIScreen) : nullptr;
  if (!helper || !window || !screenTemplate || !window->IsOnUIStack(screenTemplate))
    return;
  helper->mPressedButtonIndex = ZFMessageBoxAnswer(helper->mFlagsForScreen, mButtonIndex, helper->mPressedButtonIndex);
}
