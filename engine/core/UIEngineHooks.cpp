// The user interface's hooks into the engine object and the players (engine/ui/UIScreen.h):
// the defaults the tree runs with. Without an engine object a command does nothing (result 0),
// vector graphics draw, and no controller has a brain.
#include "engine/core/Zarnith.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/ui/UIScreen.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"

namespace
{
int32 ExecuteCommand(const ZChar* inCommand)
{
  return gZarnith ? gZarnith->ExecuteCommand(inCommand) : 0;
}

bool ShouldDrawVectorGraphics()
{
  return !gZarnith || gZarnith->mShouldDrawVectorGraphics != 0;
}

ZOObject* GetLocalBrain(int32 inController)
{
  return gUniverse ? gUniverse->GetLocalPlayerBrain(inController) : nullptr;
}

ZOObject* MakePlayingController(int32 inController)
{
  ZOLocalBrain* brain = gUniverse ? gUniverse->GetOnlyLocalBrain() : nullptr;
  if (brain)
    brain->mControllerId = inController;
  if (gProfileManager)
  {
    gProfileManager->mActiveController = inController;
    gProfileManager->mSettingsLoaded = 0;
  }
  gPlayingControllerIndex = inController;
  if (brain && gUniverse)
    gUniverse->MoveLocalPlayerToController(brain);
  return brain;
}
}  // namespace

const ZCUIEngineHooks kDefaultUIEngineHooks = {ExecuteCommand, ShouldDrawVectorGraphics, ZFNotifyObjectChanged,
                                               GetLocalBrain, MakePlayingController};
ZCUIEngineHooks gUIEngineHooks = kDefaultUIEngineHooks;
