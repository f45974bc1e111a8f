// The map icon record: its reflection and its two constructors.
#include "engine/world/MapIcon.h"

#include "engine/render/Textures.h"

// Registers the fields of the header's member list. The two constructors below each spell out
// their start values, so a field added to that list needs one in both.
ZREFL_DEFINE_RECORD(ZCUniverseMapIconDonk, ZCUNIVERSEMAPICONDONK_MEMBERS)

ZCUniverseMapIconDonk::ZCUniverseMapIconDonk()
    : mCaptionColor(255, 255, 255, 255),
      mCaptionPosition(0),
      mTexture(nullptr),
      mTextureColor(255, 255, 255, 255),
      mRect(0.0f, 0.0f, 0.0f, 0.0f),
      mUV1(0.0f, 0.0f),
      mUV2(1.0f, 1.0f),
      mBlendMode(0),
      mAlpha(1.0f),
      mRotation(0),
      mShouldUseClippingMask(0)
{
}

// mCaptionPosition has no parameter and starts at 0. Nothing is checked or clamped: a null
// texture, an alpha above 1 or an empty rect is stored as given. The mask flag is written as 1 or
// 0 because its field is a ZPBool, not a bool.
ZCUniverseMapIconDonk::ZCUniverseMapIconDonk(const ZUString& inCaption, const ZCByteColor& inCaptionColor,
                                             ZOTexture* inTexture, const ZCByteColor& inTextureColor,
                                             const ZCRect& inRect, const ZCVector2& inUV1, const ZCVector2& inUV2,
                                             int32 inBlendMode, float inAlpha, int32 inRotation,
                                             bool inShouldUseClippingMask)
    : mCaption(inCaption),
      mCaptionColor(inCaptionColor),
      mCaptionPosition(0),
      mTexture(inTexture),
      mTextureColor(inTextureColor),
      mRect(inRect),
      mUV1(inUV1),
      mUV2(inUV2),
      mBlendMode(inBlendMode),
      mAlpha(inAlpha),
      mRotation(inRotation),
      mShouldUseClippingMask(inShouldUseClippingMask ? 1 : 0)
{
}
