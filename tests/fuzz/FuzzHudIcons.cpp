// Map draw states from outside (as entities' icons and captions reach the drawers): the icons
// drawn through the minimap (cut to its element and scaled) and as the universe map draws them
// (in pixels, uncut), then flushed to the recording device. Rects, texture corners, alphas and
// rotations may be anything, not-a-number and infinities included.
// Input: u8 flags (bit 0: a caption font; bit 1: a clipping mask), u8 caption placement (any
// value), u16 element width and height, u8 icon count (at most 64), then per icon: the rect (4
// floats), UV1 and UV2 (2 floats each), tint and caption colour (4 bytes each), alpha (float),
// rotation (i32), blend mode (u8), mask flag (u8), caption length (u8, at most 16) and that many
// UTF-16 units.
// Checked: the batch stays addressable; every minimap vertex is a number and, for an unturned
// icon, lies on the element; the drawer's font comes back.
#include <cmath>

#include "foundation/math/TrigTables.h"
#include "tests/fuzz/FuzzFontSupport.h"
#include "velmora/maps/MiniMap.h"

namespace
{
constexpr int32 kMaxIcons = 64;
constexpr int32 kMaxCaption = 16;

int FuzzHudIcons(const uint8_t* inData, size_t inSize)
{
  ZTStartFontFuzzing();
  // Turned icons read the angle tables the engine builds at start-up.
  if (!gCosTable)
    ZFInitTrigTables();
  ZTFontFuzzDevice device;
  ZTFuzzInput input(inData, inSize);
  const uint8_t flags = input.Byte();
  const int32 placement = static_cast<int8_t>(input.Byte());
  const float width = float(input.Take<uint16_t>() % 1024);
  const float height = float(input.Take<uint16_t>() % 1024);
  const int32 count = input.Byte() % (kMaxIcons + 1);
  ZOFont* font = ZTMakeFuzzFont();
  ZO2DTexture* picture = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), font);
  ZO2DTexture* mask = (flags & 2) ? ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), font) : nullptr;

  ZCUniverseMapDrawState state;
  state.mFont = (flags & 1) ? font : nullptr;
  state.mCaptionPositions = placement;
  bool anyTurned = false;
  for (int32 i = 0; i < count && !input.AtEnd(); ++i)
  {
    ZCUniverseMapIconDonk icon;
    const float l = input.Take<float>();
    const float t = input.Take<float>();
    const float r = input.Take<float>();
    const float b = input.Take<float>();
    icon.mRect = ZCRect(l, t, r, b);
    const float u1 = input.Take<float>();
    const float v1 = input.Take<float>();
    const float u2 = input.Take<float>();
    const float v2 = input.Take<float>();
    icon.mUV1 = ZCVector2(u1, v1);
    icon.mUV2 = ZCVector2(u2, v2);
    icon.mTextureColor = input.Take<ZCByteColor>();
    icon.mCaptionColor = input.Take<ZCByteColor>();
    icon.mAlpha = input.Take<float>();
    icon.mRotation = input.Take<int32>();
    icon.mBlendMode = input.Byte() % 5;
    icon.mShouldUseClippingMask = input.Byte() & 1;
    icon.mTexture = picture;
    anyTurned = anyTurned || icon.mRotation != 0;
    const int32 length = input.Byte() % (kMaxCaption + 1);
    for (int32 c = 0; c < length; ++c)
    {
      const ZChar unit = input.Take<uint16_t>();
      const ZChar text[2] = {unit ? unit : ZChar(u'x'), 0};
      icon.mCaption.Append(ZUString(text));
    }
    state.mIcons.Append(icon);
  }

  ZU2DDrawer drawer;
  drawer.mKeepAfterFlush = 1;
  ZFDrawMiniMapIcons(&drawer, state, width, height, mask);
  ZTCheckBatch(drawer);
  // The drawer had no font: the state's is not left behind.
  ZT_FUZZ_CHECK(drawer.GetFont() == nullptr);
  for (const ZCPrimitiveVertex& vertex : drawer.mVertices)
  {
    ZT_FUZZ_CHECK(std::isfinite(vertex.mX) && std::isfinite(vertex.mY));
    // Captions may stand beside an icon; only pictures are held to the element.
    if (!anyTurned && !state.mFont)
      ZT_FUZZ_CHECK(vertex.mX >= 0.0f && vertex.mX <= width && vertex.mY >= 0.0f && vertex.mY <= height);
  }
  drawer.mKeepAfterFlush = 0;
  drawer.Flush();

  // As the universe map draws: pixels, no cut, no mask.
  if (state.mFont)
    drawer.SetFont(state.mFont);
  for (const ZCUniverseMapIconDonk& icon : state.mIcons)
    ZOUIUniverseMapDrawer::DrawIcon(&drawer, icon, state.mFont != nullptr, placement);
  ZTCheckBatch(drawer);
  drawer.Flush();
  ZTFreeFuzzFont(font);
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(hud_icons, FuzzHudIcons)
