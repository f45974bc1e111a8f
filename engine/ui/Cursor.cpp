#include "engine/ui/Cursor.h"

#include "engine/render/RenderView.h"

ZREFL_DEFINE_CLASS(ZOCursor, ZOCURSOR_MEMBERS)

namespace
{
int32 ClampHotspot(int32 inValue)
{
  if (inValue <= 0)
    return 0;
  return inValue >= ZOCursor::kSize ? ZOCursor::kSize - 1 : inValue;
}
}  // namespace

void ZOCursor::OnMemberVarChanged(const ZChar* inPath)
{
  mHotspotX = ClampHotspot(mHotspotX);
  mHotspotY = ClampHotspot(mHotspotY);
  if (mTexture)
  {
    // A picture of another size would be drawn distorted: it is dropped instead.
    if (mTexture->mWidth != kSize || mTexture->mHeight != kSize)
    {
      mTexture = nullptr;
    }
    else if (mTexture->mCompressionType != 0)
    {
      mTexture->mCompressionType = 0;
      mTexture->mPixelFormat = 0;
      mTexture->RebuildPlatformTexture();
    }
  }
  ZOObject::OnMemberVarChanged(inPath);
}

void ZOCursor::PostLoad()
{
  // The picture must be ready before the cursor is; one already post-loaded is not post-loaded
  // again.
  if (mTexture && !mTexture->IsAnyFlags(EOF_IsPostLoaded))
    mTexture->PostLoad();
  ZOObject::PostLoad();
}
