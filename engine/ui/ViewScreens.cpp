// The screen's answers to what a render view's stack asks of it (engine/render/ViewScreens.h).
#include "engine/render/ViewScreens.h"

#include "engine/ui/UIElements.h"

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
  return static_cast<ZOUIScreen*>(inObject);
}

void ZFTellScreenPushed(ZOUIScreen* inScreen, ZURenderView* inView)
{
  inScreen->OnPushed(inView);
}

void ZFTellScreenPopped(ZOUIScreen* inScreen, int32 inFlag)
{
  inScreen->OnPopped(inFlag);
}

void ZFTellScreenBecameTop(ZOUIScreen* inScreen)
{
  inScreen->OnBecameTopScreen();
}
