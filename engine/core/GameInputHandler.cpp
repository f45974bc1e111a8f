#include "engine/core/GameInputHandler.h"

#include "engine/core/Zarnith.h"
#include "engine/platform/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"

ZREFL_DEFINE_CLASS(ZOInputHandler, ZOINPUTHANDLER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOCursor, ZOCURSOR_MEMBERS)

namespace
{
// The screen on top of the main window's stack; null without a window or screens.
ZOUIScreen* GetMainTopScreen()
{
  if (!gWindowManager || !gWindowManager->mMainWindow)
    return nullptr;
  return gWindowManager->mMainWindow->GetTopScreen();
}

ZOLocalBrain* GetBrainOf(int32 inController)
{
  return gUniverse ? gUniverse->GetLocalPlayerBrain(inController) : nullptr;
}
}  // namespace

int32 ZOInputHandler::HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  // What the scripts make of the event does not keep it from the player.
  if (ZOUIScreen* screen = GetMainTopScreen())
    screen->mStrudelEnv.OfferInput(inController, inCode, inEventType, inValue);
  ZOLocalBrain* brain = GetBrainOf(inController);
  return brain ? brain->HandleInput(inController, inCode, inEventType, inValue) : 0;
}

int32 ZOInputHandler::HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  if (ZOUIScreen* screen = GetMainTopScreen())
    screen->mStrudelEnv.OfferAnalogInput(inController, inCode, inEventType, inValue);
  if (gUniverse)
    gUniverse->mDefaultStrudelEnvironment.OfferAnalogInput(inController, inCode, inEventType, inValue);
  ZOLocalBrain* brain = GetBrainOf(inController);
  return brain ? brain->HandleAnalogInput(inController, inCode, inEventType, inValue) : 0;
}

void ZOZarnith::CreateInputHandler()
{
  if (gIsEditor)
    return;
  const ZUString className =
      gIniCache.GetString(u"Config", u"Input", u"InputHandler", u"Engine.ZOInputHandler");
  ZFPrintf(gTextWriter, u"inputHandlerClass name %ls", className.GetCString());
  ZOClass* inputHandlerClass = ZFFindClass(className.GetCString());
  ZFAssert(inputHandlerClass);
  mInputHandler = ZFCreateObject(inputHandlerClass, ZUID(), nullptr, nullptr, nullptr, 0);
}

namespace
{
int32 ClampHotspot(int32 inValue)
{
  if (inValue <= 0)
    return 0;
  return inValue >= ZOCursor::kSize ? ZOCursor::kSize - 1 : inValue;
}
}  // namespace

void ZOCursor::OnMemberVarChanged(const ZChar* inPath)
{
  mHotspotX = ClampHotspot(mHotspotX);
  mHotspotY = ClampHotspot(mHotspotY);
  if (mTexture)
  {
    // A picture of another size would be drawn distorted: it is dropped instead.
    if (mTexture->mWidth != kSize || mTexture->mHeight != kSize)
    {
      mTexture = nullptr;
    }
    else if (mTexture->mCompressionType != 0)
    {
      mTexture->mCompressionType = 0;
      mTexture->mPixelFormat = 0;
      mTexture->RebuildPlatformTexture();
    }
  }
  ZOObject::OnMemberVarChanged(inPath);
}

void ZOCursor::PostLoad()
{
  // The picture must be ready before the cursor is; one already post-loaded is not post-loaded
  // again.
  if (mTexture && !mTexture->IsAnyFlags(EOF_IsPostLoaded))
    mTexture->PostLoad();
  ZOObject::PostLoad();
}
