// The 2D drawer handed to every screen's draw. Until fonts and the batch submission exist it
// keeps what a frame asks for (texts with their place, colour and font) in its batch; Flush hands
// the batch over (kept as mLastFlushed, which nothing draws yet) and Reset empties it.
#pragma once

#include <vector>

#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"

class ZOObject;

struct ZCDrawnText
{
  ZCVector2 mPosition;
  ZCByteColor mColor;
  ZOObject* mFont;
  ZUString mText;
};

class ZU2DDrawer
{
public:
  ZU2DDrawer() = default;

  void SetPixelOrigin(const ZCVector2& inOrigin) { mPixelOrigin = inOrigin; }
  void SetColor(const ZCByteColor& inColor) { mColor = inColor; }
  void SetFont(ZOObject* inFont) { mFont = inFont; }
  void DrawText(float inX, float inY, const ZUString& inText)
  {
    mBatch.push_back({ZCVector2(inX, inY), mColor, mFont, inText});
  }
  void Flush() { mLastFlushed = mBatch; }
  void Reset() { mBatch.clear(); }

  ZCVector2 mPixelOrigin = ZCVector2(0.0f, 0.0f);
  ZCByteColor mColor = ZCByteColor(255, 255, 255, 255);
  ZOObject* mFont = nullptr;
  std::vector<ZCDrawnText> mBatch;
  std::vector<ZCDrawnText> mLastFlushed;
};
