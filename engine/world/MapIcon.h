// One icon of a universe-map or minimap frame: what an entity appends when the maps ask it for
// its icons (GetUniverseMapIcons, GetMiniMapIcons), and what the map drawers draw in order.
// mRect is in screen pixels on the universe map and in map units (0..1) on the minimap; the
// drawers place captions by their draw state, so mCaptionPosition is only carried.
#pragma once

#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZOTexture;

#define ZCUNIVERSEMAPICONDONK_MEMBERS(X)                                  \
  X(Member, ZUString, mCaption, ZREFL_PRIM(String), 0x0)                  \
  X(Member, ZCByteColor, mCaptionColor, ZREFL_RECORD(ZCByteColor), 0x0)   \
  X(Member, ZPInt, mCaptionPosition, ZREFL_PRIM(Int), 0x0)                \
  X(Member, ZOTexture*, mTexture, ZREFL_CLASS(ZOTexture), 0x0)            \
  X(Member, ZCByteColor, mTextureColor, ZREFL_RECORD(ZCByteColor), 0x0)   \
  X(Member, ZCRect, mRect, ZREFL_RECORD(ZCRect), 0x0)                     \
  X(Member, ZCVector2, mUV1, ZREFL_RECORD(ZCVector2), 0x0)                \
  X(Member, ZCVector2, mUV2, ZREFL_RECORD(ZCVector2), 0x0)                \
  X(Member, ZPInt, mBlendMode, ZREFL_PRIM(Int), 0x0)                      \
  X(Member, ZPFloat, mAlpha, ZREFL_PRIM(Float), 0x0)                      \
  X(Member, ZPInt, mRotation, ZREFL_PRIM(Int), 0x0)                       \
  X(Member, ZPBool, mShouldUseClippingMask, ZREFL_PRIM(Bool), 0x0)

struct ZCUniverseMapIconDonk
{
  ZREFL_DECLARE_MEMBERS(ZCUNIVERSEMAPICONDONK_MEMBERS)

  ZCUniverseMapIconDonk();
  ZCUniverseMapIconDonk(const ZUString& inCaption, const ZCByteColor& inCaptionColor, ZOTexture* inTexture,
                        const ZCByteColor& inTextureColor, const ZCRect& inRect, const ZCVector2& inUV1,
                        const ZCVector2& inUV2, int32 inBlendMode, float inAlpha, int32 inRotation,
                        bool inShouldUseClippingMask);

  ZREFL_REFLECTED_RECORD(ZCUniverseMapIconDonk)
};
