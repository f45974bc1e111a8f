// The light entities: an entity whose main donk is a light, with a billboard sprite that shows
// the light in the editor. The point, spot and directional entities differ only by their
// light donk.
#pragma once

#include "engine/mesh/Lights.h"
#include "engine/mesh/SpriteDonks.h"
#include "engine/world/Entities.h"

#define ZELIGHT_MEMBERS(X) X(Member, ZO2DBillboardSpriteDonk*, mLightSprite, ZREFL_CLASS(ZO2DBillboardSpriteDonk), 0x0)

class ZELight : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZELIGHT_MEMBERS)

  ZELight() : mLightSprite(nullptr) {}

  // ZOSOToggleEntity switches the main light: input 0 on, 2 the opposite, any other off. Other
  // operations go to the entity.
  void HandleStrudelOperation(ZOStrudelOperation* inOperation, int32 inInput, ZUArray<int32>* ioOutputs) override;

  ZREFL_REFLECTED_CLASS(ZELight)
};

#define ZEPOINTLIGHT_MEMBERS(X)
#define ZESPOTLIGHT_MEMBERS(X)
#define ZEDIRECTIONALLIGHT_MEMBERS(X)

class ZEPointLight : public ZELight
{
public:
  ZEPointLight() = default;
  ZREFL_REFLECTED_CLASS(ZEPointLight)
};

class ZESpotLight : public ZELight
{
public:
  ZESpotLight() = default;
  ZREFL_REFLECTED_CLASS(ZESpotLight)
};

class ZEDirectionalLight : public ZELight
{
public:
  ZEDirectionalLight() = default;
  ZREFL_REFLECTED_CLASS(ZEDirectionalLight)
};
