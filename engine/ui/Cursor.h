// A mouse cursor picture: a 32 x 32 texture and its hotspot. The window manager shows them
// (the tool cursors) and the input handler picks one.
#pragma once

#include "foundation/object/Reflection.h"

class ZOTexture;

#define ZOCURSOR_MEMBERS(X)                                 \
  X(Member, ZOTexture*, mTexture, ZREFL_CLASS(ZOTexture), 0x0) \
  X(Member, int32, mHotspotX, ZREFL_PRIM(Int), 0x0)            \
  X(Member, int32, mHotspotY, ZREFL_PRIM(Int), 0x0)

class ZOCursor : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOCURSOR_MEMBERS)

  // Hotspot clamped to 0..31; a texture that is not 32 x 32 is dropped, a compressed one is
  // converted to uncompressed.
  void OnMemberVarChanged(const ZChar* inPath) override;
  // The texture is post-loaded first when it has not been yet.
  void PostLoad() override;

  // Edge of the picture in pixels.
  static constexpr int32 kSize = 32;

  ZREFL_REFLECTED_CLASS(ZOCursor)
};
