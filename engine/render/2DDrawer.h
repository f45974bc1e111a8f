// The 2D drawer and the vertex batch beneath it. Rectangles, lines, triangles and glyphs become
// coloured, textured vertices with 16-bit indices, kept in one batch while the render state
// stays the same and handed to the device by Flush when a state change needs it. The 3D debug
// lines use the same batch (non-screen-space), so it knows nothing of the drawer.
//
// Indices are 16 bits: a vertex that would take the batch past 65,536 vertices flushes it first,
// so a long run of text never wraps its indices onto earlier vertices.
#pragma once

#include <climits>

#include "engine/render/DisplaySettings.h"
#include "engine/render/RenderStateCache.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZOTexture;
class ZOMaterial;
class ZOFont;
struct ZCRichTextWord;

// Index lists stop growing past these counts (triangles, lines).
constexpr int32 kMaxTriangleIndexCount = 49996;
constexpr int32 kMaxLineIndexCount = 49997;
// 16-bit indices address at most this many vertices between flushes.
constexpr int32 kMaxBatchVertexCount = 65536;

// One vertex as the device reads it (28 bytes).
struct ZCPrimitiveVertex
{
  float mX;
  float mY;
  float mZ;
  float mW;
  uint32 mColor;
  float mU;
  float mV;
};
static_assert(sizeof(ZCPrimitiveVertex) == 28, "the draw call's vertex stride");

// A list of 16-bit indices with the range of vertices it reaches.
struct ZCPrimitiveIndexList
{
  ZUArray<uint16> mIndices;
  int32 mMinIndex = INT_MAX;
  int32 mMaxIndex = 0;
};

class ZUPrimitiveBatch
{
public:
  ZUPrimitiveBatch(int32 inIsScreenSpace, int32 inKeepAfterFlush);
  ZUPrimitiveBatch(const ZUPrimitiveBatch&) = delete;
  ZUPrimitiveBatch& operator=(const ZUPrimitiveBatch&) = delete;

  void Reset();
  void SetTextureState(ZOTexture* inTexture, int32 inBlendMode, ZOTexture* inMaskTexture, const ZCRect& inMaskRect);
  void SetMaterialState(ZOMaterial* inMaterial, ZOTexture* inMaskTexture, const ZCRect& inMaskRect);
  void SetColorMultiplier(float inMultiplier);
  int32 AddVertex(float inX, float inY, float inZ, float inU, float inV, const ZCByteColor& inColor);
  int32 AddVertexNoUV(float inX, float inY, float inZ, const ZCByteColor& inColor)
  {
    return AddVertex(inX, inY, inZ, 0.0f, 0.0f, inColor);
  }
  void AddTriangle(int32 inI0, int32 inI1, int32 inI2);
  void AddLine(int32 inI0, int32 inI1);
  void Flush(int32 inReset);

  bool HoldsVertices() const { return !mVertices.IsEmpty(); }
  // Makes room for inCount more vertices: flushes (and resets) first when they would not be
  // addressable by 16-bit indices. Shapes call it before adding their corners.
  void ReserveVertices(int32 inCount);

  int32 mKeepAfterFlush;
  float mColorMultiplier;
  ZUArray<ZCPrimitiveVertex> mVertices;
  ZCPrimitiveIndexList mTriangleIndices;
  ZCPrimitiveIndexList mLineIndices;
  ZOTexture* mTexture;
  ZOMaterial* mMaterial;
  ZOTexture* mMaskTexture;
  ZCRect mMaskRect;
  int32 mBlendMode;
  int32 mIsScreenSpace;
};

// The engine's white texture, under untextured fills, lines and triangles; render sits below
// the engine object, which installs it (null: such draws bind no texture).
extern ZOTexture* (*gGetWhiteTextureHook)();


class ZU2DDrawer : public ZUPrimitiveBatch
{
public:
  ZU2DDrawer();

  void SetPixelOrigin(const ZCVector2& inOrigin) { mOrigin = inOrigin; }
  void SetColor(const ZCByteColor& inColor) { mColor = inColor; }
  void SetFont(ZOFont* inFont);
  // The font the last SetFont stored.
  ZOFont* GetFont() const { return mFont; }
  void SetOpacity(float inOpacity) { SetColorMultiplier(inOpacity); }
  void Flush() { ZUPrimitiveBatch::Flush(1); }
  void SetClipRect(const ZCRect& inRect, int32 inEnable);

  void DrawTexturedRect(const ZCRect& inRect, float inU, float inV, float inUL, float inVL, ZOTexture* inTexture,
                        int32 inBlendMode, ZOTexture* inMaskTexture, const ZCRect& inMaskRect);
  void DrawTexturedRect(const ZCRect& inRect, float inU, float inV, float inUL, float inVL, ZOTexture* inTexture,
                        int32 inBlendMode, ZOTexture* inMaskTexture, float inMaskLeft, float inMaskTop,
                        float inMaskRight, float inMaskBottom);
  void DrawRotatedTexturedRect(const ZCRect& inRect, float inU, float inV, float inUL, float inVL,
                               ZOTexture* inTexture, int32 inBlendMode, int32 inAngle, ZOTexture* inMaskTexture,
                               const ZCRect& inMaskRect);
  void DrawMaterialRect(const ZCRect& inRect, float inU, float inV, float inUL, float inVL, ZOMaterial* inMaterial);
  void FillRect(const ZCRect& inRect, int32 inBlendMode);
  void DrawRectFrame(const ZCRect& inRect, float inThickness, int32 inBlendMode);
  void DrawLine(const ZCVector2& inA, const ZCVector2& inB, int32 inBlendMode);
  void DrawRectLines(const ZCRect& inRect);
  void DrawTriangle(const ZCVector2& inA, const ZCVector2& inB, const ZCVector2& inC, ZOTexture* inTexture);
  void LineTo(const ZCVector2& inPoint);
  void DrawHermiteCurve(const ZCVector2& inP0, const ZCVector2& inM0, const ZCVector2& inP1, const ZCVector2& inM1,
                        int32 inSegments);
  void DrawArrowHead(const ZCVector2& inTip, const ZCVector2& inDirection, float inLength, int32 inBlendMode);
  void DrawText(float inX, float inY, const ZUString& inText);
  void DrawTextClipped(float inX, float inY, float inRight, const ZUString& inText);
  void DrawRichTextLine(float inLeft, float inRight, float inY, int32 inAlignment, float inLineWidth,
                        float inLineHeight, ZOFont* inFont, ZUArray<ZCRichTextWord>& ioWords);

  void AddQuad(const ZCRect& inRect, float inU, float inV, float inUL, float inVL);
  void AddRotatedQuad(const ZCRect& inRect, float inU, float inV, float inUL, float inVL, int32 inAngle);

  ZCByteColor mColor;
  ZCVector2 mOrigin;
  ZCRect mClipRect;
  int32 mIsClipping;
  ZOFont* mFont;
  float mTextScale;
  float mScale;
  float mLineHeight;
  int32 mRotation;

private:
  // Adds the four corners (already placed) and the quad's two triangles.
  void AddCorners(const ZCVector2* inCorners, float inU, float inV, float inUL, float inVL);
};

// The size of a text in a font: widths summed, the tallest glyph, both times gUIWidthScale and
// not cut to whole pixels; CR and LF take no room. outLeadingWidth (may be null): the width up
// to the first blank after a non-blank character. A null font measures 0.
void ZRMeasureText(const ZUString& inText, float& outWidth, float& outHeight, float* outLeadingWidth,
                   ZOFont* inFont);

// ---- User-interface skins: what the drawer is asked to draw per kind of element (read by the
// user interface). ----

#define ZCDRAWSTATEINFO_MEMBERS(X)                                                   \
  X(Member, int32, mDrawStateFlags, ZREFL_PRIM(Int), 0x0)                            \
  X(Member, int32, mShouldUseThisStateDrawInfo, ZREFL_PRIM(Bool), 0x0)               \
  X(Member, ZOTexture*, mBackgroundTexture, ZREFL_CLASS(ZOTexture), 0x0)             \
  X(Member, ZOMaterial*, mBackgroundMaterial, ZREFL_CLASS(ZOMaterial), 0x0)          \
  X(Member, float, mBackgroundU, ZREFL_PRIM(Float), 0x0)                             \
  X(Member, float, mBackgroundV, ZREFL_PRIM(Float), 0x0)                             \
  X(Member, float, mBackgroundUL, ZREFL_PRIM(Float), 0x0)                            \
  X(Member, float, mBackgroundVL, ZREFL_PRIM(Float), 0x0)                            \
  X(Member, int32, mBackgroundBlendMode, ZREFL_PRIM(Int), 0x0)                       \
  X(Member, ZCByteColor, mBackgroundColor, ZREFL_RECORD(ZCByteColor), 0x0)           \
  X(Member, ZOTexture*, mBorderTexture, ZREFL_CLASS(ZOTexture), 0x0)                 \
  X(Member, float, mBorderLineWidth, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZCByteColor, mBorderColor, ZREFL_RECORD(ZCByteColor), 0x0)               \
  X(Member, ZOFont*, mTextFont, ZREFL_CLASS(ZOFont), 0x0)                            \
  X(Member, ZCByteColor, mTextColor, ZREFL_RECORD(ZCByteColor), 0x0)                 \
  X(Member, ZCByteColor, mTextBackgroundColor, ZREFL_RECORD(ZCByteColor), 0x0)       \
  X(Member, ZCByteColor, mTextCursorColor, ZREFL_RECORD(ZCByteColor), 0x0)           \
  X(Member, int32, mTextJustification, ZREFL_PRIM(Int), 0x0)                         \
  X(Member, int32, mTextVerticalJustification, ZREFL_PRIM(Int), 0x0)                 \
  X(Member, int32, mDontFormatText, ZREFL_PRIM(Bool), 0x0)

struct ZCDrawStateInfo
{
  ZREFL_DECLARE_MEMBERS(ZCDRAWSTATEINFO_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCDrawStateInfo)
};

#define ZCDRAWSTATEINFOS_MEMBERS(X) \
  X(Member, ZCDrawStateInfo[6], mDrawStateInfos, ZREFL_RECORD(ZCDrawStateInfo), 0x0)

struct ZCDrawStateInfos
{
  ZREFL_DECLARE_MEMBERS(ZCDRAWSTATEINFOS_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCDrawStateInfos)
};

#define ZOSKINREFERENCE_MEMBERS(X)                                                         \
  X(Member, ZCDrawStateInfos, mBaseDrawStateInfos, ZREFL_RECORD(ZCDrawStateInfos), 0x0)        \
  X(Member, ZCDrawStateInfos, mTextLabelDrawStateInfos, ZREFL_RECORD(ZCDrawStateInfos), 0x0)   \
  X(Member, ZCDrawStateInfos, mTextEditDrawStateInfos, ZREFL_RECORD(ZCDrawStateInfos), 0x0)    \
  X(Member, ZCDrawStateInfos, mContainerDrawStateInfos, ZREFL_RECORD(ZCDrawStateInfos), 0x0)   \
  X(Member, ZCDrawStateInfos, mPopupMenuItemDrawStateInfos, ZREFL_RECORD(ZCDrawStateInfos), 0x0)

class ZOSkinReference : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSKINREFERENCE_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZOSkinReference)
};
