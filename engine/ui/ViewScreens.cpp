// The screen's answers to what a render view's stack asks of it (engine/render/ViewScreens.h).
#include "engine/render/ViewScreens.h"

#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIScreen.h"

// Thin free functions that let a render view's stack drive a ZOUIScreen through plain pointers:
// most forward one call or read one field. They keep no state of their own; the main-window
// helpers read the global gWindowManager. Null screens are accepted by the loading, layout and
// element-top queries, while the push, pop, draw and other field functions dereference the pointer
// at once.
ZOClass* ZFGetScreenClass()
{
  return ZOUIScreen::sClass;
}

ZOObject* ZFScreenAsObject(ZOUIScreen* inScreen)
{
  return inScreen;
}

ZOUIScreen* ZFObjectAsScreen(ZOObject* inObject)
{
  // No run-time type check happens here, so the caller must already know the object is a screen.
  return static_cast<ZOUIScreen*>(inObject);
}

void ZFTellScreenPushed(ZOUIScreen* inScreen, ZURenderView* inView)
{
  inScreen->OnPushedOnStack(inView);
}

void ZFTellScreenPopped(ZOUIScreen* inScreen, int32 inFlag)
{
  // The view comes from the screen itself, so mRenderView must still be set when this is called.
  inScreen->OnRemovedFromView(inScreen->mRenderView, inFlag != 0);
}

void ZFTellScreenBecameTop(ZOUIScreen* inScreen)
{
  inScreen->OnBecameTopScreen();
}

ZOUIScreen* ZFGetOriginalScreen(ZOUIScreen* inScreen)
{
  return inScreen->mOriginalScreen;
}

void ZFSetOriginalScreen(ZOUIScreen* inScreen, ZOUIScreen* inOriginal)
{
  inScreen->mOriginalScreen = inOriginal;
}

bool ZFIsLoadingScreen(ZOUIScreen* inScreen)
{
  return inScreen && inScreen->mIsLoadingScreen;
}

void ZFLayOutScreen(ZOUIScreen* inScreen, int32 inWidth, int32 inHeight)
{
  if (!inScreen)
    return;
  const float width = static_cast<float>(inWidth);
  const float height = static_cast<float>(inHeight);
  inScreen->SetBounds(ZCRect(0.0f, 0.0f, width, height));
  if (inScreen->mIsInEditMode)
  {
    // Same order as the bounds above: 1280 by 720 gives 0, 0, 1280, 720. Stored before Layout so
    // that pass can see them.
    const float values[4] = {0.0f, 0.0f, width, height};
    for (int32 side = 0; side < 4; ++side)
    {
      inScreen->mSideLayouts[side].mMethod = 1;
      inScreen->mSideLayouts[side].mNumber = values[side];
    }
  }
  inScreen->Layout(true);
}

// On false outTop is left untouched; with duplicate names the first collected element wins.
bool ZFGetScreenElementTop(ZOUIScreen* inScreen, const ZChar* inName, float& outTop)
{
  if (!inScreen)
    return false;
  ZOUIElement* element = nullptr;
  const ZUID name(inName);
  ZUArray<ZOUIElement*> elements;
  inScreen->CollectElementsOfClass(ZOUIElement::sClass, elements);
  for (ZOUIElement* candidate : elements)
  {
    if (candidate->mID == name)
    {
      element = candidate;
      break;
    }
  }
  if (!element)
    return false;
  outTop = element->mBounds.GetTop();
  return true;
}

bool ZFIsMainWindowView(const ZURenderView* inView)
{
  // Testing inView first keeps a null view from matching a null main window.
  return gWindowManager && inView && static_cast<const ZURenderView*>(gWindowManager->mMainWindow) == inView;
}

void ZFCaptureMainWindowMouse()
{
  if (gWindowManager && gWindowManager->mMainWindow)
    gWindowManager->mMainWindow->SetMouseCapture(true);
}

bool ZFIsAlwaysVisibleScreen(ZOUIScreen* inScreen)
{
  return inScreen->mIsAlwaysVisible != 0;
}

bool ZFScreenWantsAAWithoutDistortion(ZOUIScreen* inScreen)
{
  return inScreen->mHackEnableAAByForcingOffDistortion != 0;
}

void ZFDrawScreen(ZOUIScreen* inScreen, ZU2DDrawer* inDrawer)
{
  inScreen->Draw(inDrawer);
}
