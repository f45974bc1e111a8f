// The reflected base of every object that owns device data (textures, meshes, terrain meshes):
// the device layer creates that data once the device exists and releases it before a reset.
#pragma once

#include "foundation/object/Reflection.h"

#define ZOPLATFORMRENDEROBJECT_MEMBERS(X)

class ZOPlatformRenderObject : public ZOObject
{
public:
  ZOPlatformRenderObject() = default;

  // After the operations of ZOObject; nothing in the base.
  virtual void CreatePlatformResources() {}
  virtual void ReleasePlatformResources() {}

  ZREFL_REFLECTED_CLASS(ZOPlatformRenderObject)
};
