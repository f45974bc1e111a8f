// The user interface's hooks into the engine object and the players (engine/ui/UIScreen.h):
// the defaults the tree runs with. Without an engine object a command does nothing (result 0),
// vector graphics draw, and no controller has a brain.
#include "engine/core/Zarnith.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/ui/UIEngineFace.h"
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

ZOObject* GetEngineObject()
{
  return gZarnith;
}

float GetMenuNubbinSize()
{
  return gZarnith ? gZarnith->mMenuNubbinSize : 0.0f;
}

ZOTexture* GetMenuCheckTexture()
{
  return gZarnith ? gZarnith->mMenuCheckTexture : nullptr;
}

ZOTexture* GetMenuRightArrowTexture()
{
  return gZarnith ? gZarnith->mMenuRightArrowTexture : nullptr;
}

// The engine object answers no command state of its own.
bool GetCommandState(const ZUString&, bool&, bool&)
{
  return false;
}

ZORigidMesh* GetCubeMesh()
{
  return gZarnith ? gZarnith->mCubeMesh : nullptr;
}

ZOMaterial* GetDefaultMaterial()
{
  return gZarnith ? gZarnith->mDefaultMaterial : nullptr;
}

ZOMaterial* GetDefaultSpriteMaterial()
{
  return gZarnith ? gZarnith->mDefaultSpriteMaterial : nullptr;
}

bool UseSinglePassLighting()
{
  return gZarnith && gZarnith->mUseSinglePassLighting != 0;
}

bool UseDistortionPass()
{
  return gZarnith && gZarnith->mUseDistortionPass != 0;
}

int32 HandleThumbnailPress(int32 inLeftDown, int32 inRightDown, int32 inValue1, int32 inValue2)
{
  return gZarnith ? gZarnith->HandleThumbnailPress(inLeftDown, inRightDown, inValue1, inValue2) : 0;
}

// The engine object has nothing to do when a thumbnail leaves the stack.
void OnThumbnailPopped(ZOUIElement*)
{
}
}  // namespace

const ZCUIEngineHooks kDefaultUIEngineHooks = {ExecuteCommand, ShouldDrawVectorGraphics, ZFNotifyObjectChanged,
                                               GetLocalBrain, MakePlayingController};
ZCUIEngineHooks gUIEngineHooks = kDefaultUIEngineHooks;

const ZCUIEngineObjectHooks kDefaultUIEngineObjectHooks = {
    GetEngineObject,    GetMenuNubbinSize,          GetMenuCheckTexture,   GetMenuRightArrowTexture,
    GetCommandState,    GetCubeMesh,                GetDefaultMaterial,    GetDefaultSpriteMaterial,
    UseSinglePassLighting, UseDistortionPass,       HandleThumbnailPress,  OnThumbnailPopped};
ZCUIEngineObjectHooks gUIEngineObjectHooks = kDefaultUIEngineObjectHooks;
