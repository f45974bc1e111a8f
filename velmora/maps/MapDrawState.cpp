// The map draw state record and the icon drawing both map drawers share.
#include "velmora/maps/MapDrawState.h"

#include <cmath>

#include "engine/render/2DDrawer.h"
#include "engine/render/Fonts.h"
#include "engine/render/Textures.h"

// Turns one icon record into drawer calls, once for its picture and once for its caption. Both
// routines set the drawer's colour from the icon's own colours, with the alpha scaled through
// ZFScaleMapAlpha, so neither depends on the colour left by earlier drawing. Both leave that
// colour changed for whatever is drawn next.
ZREFL_DEFINE_RECORD(ZCUniverseMapDrawState, ZCUNIVERSEMAPDRAWSTATE_MEMBERS)

uint8 ZFScaleMapAlpha(uint8 inAlpha, float inFactor)
{
  const float scaled = static_cast<float>(inAlpha) * inFactor;
  // The comparison is negated so that NaN, which fails it, also ends here as 0; converting NaN to
  // a byte would be undefined. An alpha of 255 at factor 0.5 gives 127.5 and is returned as 127.
  if (!(scaled > 0.0f))
    return 0;
  if (scaled >= 255.0f)
    return 255;
  return static_cast<uint8>(scaled);
}

void ZFDrawMapIconPicture(ZU2DDrawer* ioDrawer, const ZCUniverseMapIconDonk& inIcon, const ZCRect& inRect,
                          ZOTexture* inMask, const ZCRect& inMaskRect)
{
  if (!inIcon.mTexture)
    return;
  ZCByteColor tint = inIcon.mTextureColor;
  tint.mA = ZFScaleMapAlpha(tint.mA, inIcon.mAlpha);
  ioDrawer->SetColor(tint);
  const float u = inIcon.mUV1.mX;
  const float v = inIcon.mUV1.mY;
  // The drawer takes the texture area as a corner and a size, so corners 0.25 and 0.75 become u
  // 0.25 and ul 0.5.
  const float ul = inIcon.mUV2.mX - inIcon.mUV1.mX;
  const float vl = inIcon.mUV2.mY - inIcon.mUV1.mY;
  if (inIcon.mRotation != 0)
    ioDrawer->DrawRotatedTexturedRect(inRect, u, v, ul, vl, inIcon.mTexture, inIcon.mBlendMode, inIcon.mRotation,
                                      inMask, inMaskRect);
  else
    ioDrawer->DrawTexturedRect(inRect, u, v, ul, vl, inIcon.mTexture, inIcon.mBlendMode, inMask, inMaskRect);
}

void ZFDrawMapIconCaption(ZU2DDrawer* ioDrawer, const ZCUniverseMapIconDonk& inIcon, const ZCRect& inRect,
                          int32 inPlacement)
{
  if (!ioDrawer->GetFont() || inIcon.mCaption.GetCString()[0] == 0)
    return;
  float w = 0.0f;
  float h = 0.0f;
  ZRMeasureText(inIcon.mCaption, w, h, nullptr, ioDrawer->GetFont());
  const float centreX = (inRect.GetLeft() + inRect.GetRight()) / 2.0f;
  const float centreY = (inRect.GetTop() + inRect.GetBottom()) / 2.0f;
  float x = 0.0f;
  float y = 0.0f;
  switch (inPlacement)
  {
  case EMCP_Left:
    x = inRect.GetLeft() - w;
    // y is the text's bottom line, so it sits half the text height below the icon's centre to
    // centre the caption on it.
    y = centreY + h / 2.0f;
    break;
  case EMCP_Above:
    x = centreX - w / 2.0f;
    y = inRect.GetTop();
    break;
  case EMCP_Right:
    x = inRect.GetRight();
    y = centreY + h / 2.0f;
    break;
  case EMCP_Below:
    x = centreX - w / 2.0f;
    y = inRect.GetBottom() + h;
    break;
  default:
    return;
  }
  ZCByteColor color = inIcon.mCaptionColor;
  color.mA = ZFScaleMapAlpha(color.mA, inIcon.mAlpha);
  ioDrawer->SetColor(color);
  ioDrawer->DrawText(x, y, inIcon.mCaption);
}
