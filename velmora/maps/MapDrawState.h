// What one frame of a map draws (the icons in order, the caption font and placement), and how
// either map drawer puts one icon on the screen: its picture tinted and faded by the icon's
// alpha, turned about its centre when it has a rotation, and its caption beside it.
#pragma once

#include "engine/world/MapIcon.h"
#include "foundation/core/Array.h"
#include "foundation/object/Reflection.h"

class ZOFont;
class ZOTexture;
class ZU2DDrawer;

#define ZCUNIVERSEMAPDRAWSTATE_MEMBERS(X)                                          \
  X(Member, ZUArray<ZCUniverseMapIconDonk>, mIcons, ZREFL_RECORD(ZCUniverseMapIconDonk), 0x0) \
  X(Member, ZOFont*, mFont, ZREFL_CLASS(ZOFont), 0x0)                              \
  X(Member, ZPInt, mCaptionPositions, ZREFL_PRIM(Int), 0x0)

struct ZCUniverseMapDrawState
{
  ZREFL_DECLARE_MEMBERS(ZCUNIVERSEMAPDRAWSTATE_MEMBERS)
  ZCUniverseMapDrawState() : mFont(nullptr), mCaptionPositions(0) {}
  ZREFL_REFLECTED_RECORD(ZCUniverseMapDrawState)
};

// The object exists and is neither garbage nor destroyed: what the maps and the overlay show.
inline bool ZFIsLiveMapObject(const ZOObject* inObject)
{
  return inObject && !inObject->IsGarbage() && !(inObject->mFlags & EOF_IsDestroyed);
}

// Caption placements around an icon's rect; a caption's position is its bottom line.
enum EMapCaptionPosition
{
  EMCP_Left = 0,
  EMCP_Above = 1,
  EMCP_Right = 2,
  EMCP_Below = 3,
};

// inAlpha (0..255) times inFactor, truncated; a factor outside 0..1 or not a number is held to
// the byte's range instead of wrapping.
uint8 ZFScaleMapAlpha(uint8 inAlpha, float inFactor);

// The icon's picture over inRect (the drawer's pixels), its tint's alpha times the icon's
// mAlpha, turned by mRotation when that is not 0, through inMask over inMaskRect (null: none).
// Nothing without a texture.
void ZFDrawMapIconPicture(ZU2DDrawer* ioDrawer, const ZCUniverseMapIconDonk& inIcon, const ZCRect& inRect,
                          ZOTexture* inMask, const ZCRect& inMaskRect);

// The icon's caption in the drawer's font, placed by inPlacement around inRect, in the caption
// colour with its alpha times mAlpha. Nothing for an empty caption, no font, or a placement
// other than the four.
void ZFDrawMapIconCaption(ZU2DDrawer* ioDrawer, const ZCUniverseMapIconDonk& inIcon, const ZCRect& inRect,
                          int32 inPlacement);
