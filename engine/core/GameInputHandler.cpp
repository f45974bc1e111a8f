/*
 * Passes input events on to scripts and then to a local player, and creates the handler object
 * that does so. Both event paths ignore what the scripts return and take their result from the
 * controller's brain alone. CreateInputHandler must run before mInputHandler can be used, and it
 * looks the class up by name, so a derived handler can take over both virtual methods.
 */
#include "engine/core/GameInputHandler.h"

#include "engine/core/Zarnith.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"

ZREFL_DEFINE_CLASS(ZOInputHandler, ZOINPUTHANDLER_MEMBERS)

namespace
{
// The screen on top of the main window's stack; null without a window or screens.
ZOUIScreen* GetMainTopScreen()
{
  if (!gWindowManager || !gWindowManager->mMainWindow)
    return nullptr;
  return gWindowManager->mMainWindow->GetTopScreen();
}

// Null without a universe; both handlers turn a null brain into 0, meaning not consumed.
ZOLocalBrain* GetBrainOf(int32 inController)
{
  return gUniverse ? gUniverse->GetLocalPlayerBrain(inController) : nullptr;
}
}  // namespace

int32 ZOInputHandler::HandleInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  // What the scripts make of the event does not keep it from the player.
  if (ZOUIScreen* screen = GetMainTopScreen())
    screen->mStrudelEnv.DispatchInputEvent(inController, inCode, inEventType, inValue);
  // Looked up only after the scripts ran, so a change they make to the local players already
  // counts for this event.
  ZOLocalBrain* brain = GetBrainOf(inController);
  return brain ? brain->HandleInput(inController, inCode, inEventType, inValue) : 0;
}

int32 ZOInputHandler::HandleAnalogInput(int32 inController, int32 inCode, int32 inEventType, float inValue)
{
  if (ZOUIScreen* screen = GetMainTopScreen())
    screen->mStrudelEnv.DispatchInputEventEnd(inController, inCode, inEventType, inValue);
  // Does not depend on a top screen, so these scripts get analog events even when no screen is
  // open.
  if (gUniverse)
    gUniverse->mDefaultStrudelEnvironment.DispatchInputEventEnd(inController, inCode, inEventType, inValue);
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
  // The name is configurable text and may match no class, while the creation below needs one.
  ZFAssert(inputHandlerClass);
  mInputHandler = ZFCreateObject(inputHandlerClass, ZUID(), nullptr, nullptr, nullptr, 0);
}
