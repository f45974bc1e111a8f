// The mouse cursor picture: a 32 by 32 uncompressed texture and the pixel that marks the
// pointer. The window manager's tool cursors and screens use cursor objects; any edit or load
// brings the object back into that shape. The input handler that routes events to scripts
// and players lands here too, with the local brain.
#pragma once

#include "engine/render/RenderView.h"
#include "foundation/object/Reflection.h"

#define ZOCURSOR_MEMBERS(X)                                 \
  X(Member, ZOTexture*, mTexture, ZR_CLASS(ZOTexture), 0x0) \
  X(Member, int32, mHotspotX, ZR_PRIM(Int), 0x0)            \
  X(Member, int32, mHotspotY, ZR_PRIM(Int), 0x0)

class ZOCursor : public ZOObject
{
public:
  ZR_DECLARE_MEMBERS(ZOCURSOR_MEMBERS)

  // Hotspot clamped to 0..31; a texture that is not 32 x 32 is dropped, a compressed one is
  // converted to uncompressed.
  void OnMemberVarChanged(const ZChar* inPath) override;
  // The texture is post-loaded first when it has not been yet.
  void PostLoad() override;

  // Edge of the picture in pixels.
  static constexpr int32 kSize = 32;

  ZR_REFLECTED_CLASS(ZOCursor)
};
