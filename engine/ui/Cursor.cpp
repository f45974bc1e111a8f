#include "engine/ui/Cursor.h"

#include "engine/render/RenderView.h"
#include "foundation/object/ObjectIterators.h"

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
      if (ZO2DTexture* texture = DynamicCast<ZO2DTexture>(mTexture))
      {
        texture->SetCompressionType(ETCT_None);
      }
      else
      {
        mTexture->mCompressionType = ETCT_None;
        mTexture->mPixelFormat = EPF_A8R8G8B8;
      }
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
