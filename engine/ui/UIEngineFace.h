// What the pop-up menus, the thumbnail and the leaderboard handler need of the engine object
// (floor 4): engine/core/UIEngineHooks.cpp fills the defaults from gZarnith; tests swap them.
// Every hook answers a neutral value when there is no engine object.
#pragma once

#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"

class ZOObject;
class ZOTexture;
class ZORigidMesh;
class ZOMaterial;
class ZOUIElement;

struct ZCUIEngineObjectHooks
{
  // The engine object itself, as the triggering object of the UI's triggers; null when none.
  ZOObject* (*mGetEngineObject)();
  float (*mGetMenuNubbinSize)();
  ZOTexture* (*mGetMenuCheckTexture)();
  ZOTexture* (*mGetMenuRightArrowTexture)();
  // The engine object's command-state query; true when it answered.
  bool (*mGetCommandState)(const ZUString& inCommand, bool& ioChecked, bool& ioDisabled);
  // Thumbnail defaults: the preview and floor mesh, the materials, and the render switches.
  ZORigidMesh* (*mGetCubeMesh)();
  ZOMaterial* (*mGetDefaultMaterial)();
  ZOMaterial* (*mGetDefaultSpriteMaterial)();
  bool (*mUseSinglePassLighting)();
  bool (*mUseDistortionPass)();
  // Whether a pointer movement over a thumbnail counts as a drag.
  int32 (*mHandleThumbnailPress)(int32 inLeftDown, int32 inRightDown, int32 inValue1, int32 inValue2);
  // A thumbnail left the screen stack.
  void (*mOnThumbnailPopped)(ZOUIElement* inThumbnail);
};
extern ZCUIEngineObjectHooks gUIEngineObjectHooks;
extern const ZCUIEngineObjectHooks kDefaultUIEngineObjectHooks;
