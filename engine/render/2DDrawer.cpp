/*
 * Gathers 2D rectangles, lines, triangles and text into one shared vertex array with separate
 * triangle and line index lists, and submits them in as few draw calls as it can. ZU2DDrawer
 * converts shapes from its own coordinates with mOrigin and mScale, selects texture or material
 * state, then appends vertices and indices through ZUPrimitiveBatch. The batch has a single
 * texture or material, mask and colour multiplier, so changing one of these first flushes what is
 * waiting. Shape code therefore sets state, then reserves room for the whole primitive, then adds
 * vertices and finally the indices they returned. Triangles go out before lines in a flush,
 * whatever order they were added in.
 */
#include "engine/render/2DDrawer.h"

#include <cmath>
#include <initializer_list>

#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "engine/render/FixedShaders.h"
#include "engine/render/Fonts.h"
#include "engine/render/Materials.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/Textures.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/WideText.h"
#include "foundation/math/TrigTables.h"

ZREFL_DEFINE_RECORD(ZCDrawStateInfo, ZCDRAWSTATEINFO_MEMBERS)
ZREFL_DEFINE_RECORD(ZCDrawStateInfos, ZCDRAWSTATEINFOS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSkinReference, ZOSKINREFERENCE_MEMBERS)

ZOTexture* (*gGetWhiteTextureHook)() = nullptr;

namespace
{
// Engine primitive kinds of the draw call.
constexpr int32 kLineList = 1;
constexpr int32 kTriangleList = 3;
// UI shader kinds of the flush.
constexpr int32 kUIShaderTextured = 2;
constexpr int32 kUIShaderUnlitColor = 4;
constexpr int32 kUIShaderMasked = 8;
// Vertex registers of the UI shaders.
constexpr int32 kColorMultiplierRegister = 46;
constexpr int32 kMaskRectRegister = 99;

const ZCRect kZeroRect(0.0f, 0.0f, 0.0f, 0.0f);

// Compares the floats exactly, with no tolerance, so even a tiny difference counts as a new
// rectangle and makes the state setters flush.
bool SameRect(const ZCRect& inA, const ZCRect& inB)
{
  return inA.mTopLeft.mX == inB.mTopLeft.mX && inA.mTopLeft.mY == inB.mTopLeft.mY &&
         inA.mBottomRight.mX == inB.mBottomRight.mX && inA.mBottomRight.mY == inB.mBottomRight.mY;
}

// Alpha goes in the top byte, then red, green and blue. A colour with A 255, R 255, G 128 and B 0
// packs to 0xFFFF8000.
uint32 Pack(const ZCByteColor& inColor)
{
  return (uint32(inColor.mA) << 24) | (uint32(inColor.mR) << 16) | (uint32(inColor.mG) << 8) | uint32(inColor.mB);
}

// Untextured shapes draw with this texture so they can share the textured path, with the vertex
// colour giving the visible colour. The result is null while no hook is installed.
ZOTexture* WhiteTexture()
{
  return gGetWhiteTextureHook ? gGetWhiteTextureHook() : nullptr;
}

// Indices are stored in 16 bits, so an index must fit in a uint16. The running minimum and maximum
// give DrawList the vertex range without another scan of the list.
void AppendIndex(ZCPrimitiveIndexList& ioList, int32 inIndex)
{
  ioList.mIndices.Append(static_cast<uint16>(inIndex));
  if (inIndex < ioList.mMinIndex)
    ioList.mMinIndex = inIndex;
  if (inIndex > ioList.mMaxIndex)
    ioList.mMaxIndex = inIndex;
}

void DrawList(int32 inKind, int32 inPerPrimitive, const ZCPrimitiveIndexList& inList,
              const ZUArray<ZCPrimitiveVertex>& inVertices)
{
  // An empty list still has INT_MAX as its minimum index, so it must not reach the draw call.
  if (inList.mIndices.IsEmpty())
    return;
  // The primitive count comes from the index count: a quad's 6 indices at 3 per triangle make 2
  // primitives. Both index lists refer to the same vertex array.
  ZRDrawIndexedPrimitiveUP(inKind, inList.mMinIndex, inList.mMaxIndex, inList.mIndices.GetLength() / inPerPrimitive,
                           inList.mIndices.GetBasePtr(), inVertices.GetBasePtr(), sizeof(ZCPrimitiveVertex));
}

// The point rotated about inCenter by the table entries of a 16-bit angle.
ZCVector2 Rotate(const ZCVector2& inPoint, const ZCVector2& inCenter, int32 inAngle)
{
  const int32 index = ZFAngleTableIndex(inAngle);
  const float c = gCosTable[index];
  const float s = gSinTable[index];
  const float dx = inPoint.mX - inCenter.mX;
  const float dy = inPoint.mY - inCenter.mY;
  // With y growing downwards, a positive angle turns clockwise on screen. For centre (10, 10),
  // point (14, 10) and a quarter turn (c = 0, s = 1), dx is 4 and dy is 0, which gives (10, 14).
  return ZCVector2(inCenter.mX + c * dx - s * dy, inCenter.mY + s * dx + c * dy);
}

bool IsLineBreak(ZChar inChar)
{
  return inChar == 13 || inChar == 10;
}
}  // namespace

// ---- ZUPrimitiveBatch ----

ZUPrimitiveBatch::ZUPrimitiveBatch(int32 inIsScreenSpace, int32 inKeepAfterFlush)
    : mKeepAfterFlush(inKeepAfterFlush),
      mColorMultiplier(1.0f),
      mTexture(nullptr),
      mMaterial(nullptr),
      mMaskTexture(nullptr),
      mMaskRect(kZeroRect),
      mBlendMode(EBM_Translucent),
      mIsScreenSpace(inIsScreenSpace)
{
  Reset();
}

// Empties the geometry and also forgets texture, material, mask and blend mode, so code that
// flushes in mid-shape has to restore them. The colour multiplier is left alone and carries over
// to later batches.
void ZUPrimitiveBatch::Reset()
{
  mVertices.Reset();
  mTriangleIndices.mIndices.Reset();
  // Starting the minimum at INT_MAX and the maximum at 0 lets the first appended index set the
  // range correctly, including index 0.
  mTriangleIndices.mMinIndex = INT_MAX;
  mTriangleIndices.mMaxIndex = 0;
  mLineIndices.mIndices.Reset();
  mLineIndices.mMinIndex = INT_MAX;
  mLineIndices.mMaxIndex = 0;
  mTexture = nullptr;
  mMaterial = nullptr;
  mMaskTexture = nullptr;
  mMaskRect = kZeroRect;
  mBlendMode = EBM_Translucent;
}

void ZUPrimitiveBatch::SetTextureState(ZOTexture* inTexture, int32 inBlendMode, ZOTexture* inMaskTexture,
                                       const ZCRect& inMaskRect)
{
  const bool changed = inTexture != mTexture || inMaskTexture != mMaskTexture || !SameRect(inMaskRect, mMaskRect) ||
                       mMaterial != nullptr;
  // The flush has to come before the assignments below, because waiting vertices must be drawn
  // with the state they were added under.
  if (changed && HoldsVertices())
    Flush(1);
  mTexture = inTexture;
  mBlendMode = inBlendMode;
  mMaskTexture = inMaskTexture;
  mMaskRect = inMaskRect;
  // Texture and material exclude each other: each setter clears the other's field, and Flush looks
  // at the material only when there is no texture.
  mMaterial = nullptr;
}

void ZUPrimitiveBatch::SetMaterialState(ZOMaterial* inMaterial, ZOTexture* inMaskTexture, const ZCRect& inMaskRect)
{
  const bool changed = inMaterial != mMaterial || inMaskTexture != mMaskTexture || !SameRect(inMaskRect, mMaskRect) ||
                       mTexture != nullptr;
  if (changed && HoldsVertices())
    Flush(1);
  mMaterial = inMaterial;
  mMaskTexture = inMaskTexture;
  mMaskRect = inMaskRect;
  mTexture = nullptr;
}

// The multiplier is one shader constant for the whole draw, not a value per vertex, so vertices
// added under the old value must go out first.
void ZUPrimitiveBatch::SetColorMultiplier(float inMultiplier)
{
  if (inMultiplier != mColorMultiplier && HoldsVertices())
    Flush(1);
  mColorMultiplier = inMultiplier;
}

// Call this with the full vertex count of a primitive before adding its first vertex. AddVertex
// reserves only one at a time, and a flush between two vertices of a shape would leave the earlier
// returned indices pointing into an emptied array.
void ZUPrimitiveBatch::ReserveVertices(int32 inCount)
{
  if (mVertices.GetLength() + inCount <= kMaxBatchVertexCount || !HoldsVertices())
    return;
  // What is batched goes out; the state it was drawn with stays for what follows.
  ZOTexture* texture = mTexture;
  ZOMaterial* material = mMaterial;
  ZOTexture* mask = mMaskTexture;
  const ZCRect maskRect = mMaskRect;
  const int32 blendMode = mBlendMode;
  Flush(1);
  // Flush does not empty a batch marked mKeepAfterFlush, so the room has to be made here.
  if (mKeepAfterFlush)
    Reset();
  mTexture = texture;
  mMaterial = material;
  mMaskTexture = mask;
  mMaskRect = maskRect;
  mBlendMode = blendMode;
}

int32 ZUPrimitiveBatch::AddVertex(float inX, float inY, float inZ, float inU, float inV, const ZCByteColor& inColor)
{
  ReserveVertices(1);
  mVertices.Append({inX, inY, inZ, 1.0f, Pack(inColor), inU, inV});
  return mVertices.GetLastIndex();
}

void ZUPrimitiveBatch::AddTriangle(int32 inI0, int32 inI1, int32 inI2)
{
  // Checking before the first append means a triangle goes in whole or not at all, which keeps the
  // list length a multiple of three for DrawList. A triangle refused here is dropped silently, and
  // its vertices stay in the batch.
  if (mTriangleIndices.mIndices.GetLength() > kMaxTriangleIndexCount)
    return;
  AppendIndex(mTriangleIndices, inI0);
  AppendIndex(mTriangleIndices, inI1);
  AppendIndex(mTriangleIndices, inI2);
}

void ZUPrimitiveBatch::AddLine(int32 inI0, int32 inI1)
{
  if (mLineIndices.mIndices.GetLength() > kMaxLineIndexCount)
    return;
  AppendIndex(mLineIndices, inI0);
  AppendIndex(mLineIndices, inI1);
}

// Binds shader and state, then draws both lists. With inReset 0, or in a batch marked
// mKeepAfterFlush, the geometry and state remain and can be drawn again.
void ZUPrimitiveBatch::Flush(int32 inReset)
{
  if (!mIsScreenSpace)
    ZRBindUIShader(kUIShaderUnlitColor);
  else
    ZRBindUIShader(mMaskTexture ? kUIShaderMasked : kUIShaderTextured);
  // The register holds four floats, so the one multiplier is repeated to scale all four
  // components.
  const float multiplier[4] = {mColorMultiplier, mColorMultiplier, mColorMultiplier, mColorMultiplier};
  ZRSetVertexShaderConstants(kColorMultiplierRegister, multiplier, 1);
  if (mTexture)
  {
    ZRSetTexture(0, mTexture);
    // kNoBlendMode leaves the blend state as the device already has it.
    if (mBlendMode != kNoBlendMode)
      ZRSetBlendMode(mBlendMode, 0.0f, 0);
    if (mIsScreenSpace && mMaskTexture)
    {
      ZRSetTexture(1, mMaskTexture);
      // The shader receives the mask as left, top, width and height, not as two corners: a mask
      // from (10, 20) to (110, 70) is sent as 10, 20, 100, 50.
      const float rect[4] = {mMaskRect.mTopLeft.mX, mMaskRect.mTopLeft.mY, mMaskRect.GetWidth(),
                             mMaskRect.GetHeight()};
      ZRSetVertexShaderConstants(kMaskRectRegister, rect, 1);
    }
  }
  else if (mMaterial)
  {
    mMaterial->ApplyForBatch();
  }
  DrawList(kTriangleList, 3, mTriangleIndices, mVertices);
  DrawList(kLineList, 2, mLineIndices, mVertices);
  if (inReset && !mKeepAfterFlush)
    Reset();
}

// ---- ZU2DDrawer ----

ZU2DDrawer::ZU2DDrawer()
    : ZUPrimitiveBatch(1, 0),
      mColor(255, 0, 0, 255),
      mOrigin(0.0f, 0.0f),
      mClipRect(kZeroRect),
      mIsClipping(0),
      mFont(nullptr),
      mTextScale(1.0f),
      mScale(1.0f),
      mLineHeight(0.0f),
      mRotation(0)
{
}

// The line height is the measured height of a "|" in the font. ZRMeasureText applies gUIWidthScale
// but not mTextScale, and a null font gives a height of 0.
void ZU2DDrawer::SetFont(ZOFont* inFont)
{
  mFont = inFont;
  float width = 0.0f;
  ZRMeasureText(ZUString(u"|"), width, mLineHeight, nullptr, inFont);
}

void ZU2DDrawer::SetClipRect(const ZCRect& inRect, int32 inEnable)
{
  // Switching clipping off when it is already off, or setting the same active rectangle again,
  // returns early so that the batch is not broken up for nothing.
  if (!inEnable && !mIsClipping)
    return;
  if (inEnable && mIsClipping && SameRect(inRect, mClipRect))
    return;
  // The scissor is device state that applies at draw time. Waiting shapes must be drawn before it
  // changes, or they would be clipped by the new rectangle.
  ZUPrimitiveBatch::Flush(1);
  ZRSetScissor(inRect, inEnable);
  mClipRect = inRect;
  mIsClipping = inEnable;
}

void ZU2DDrawer::DrawTexturedRect(const ZCRect& inRect, float inU, float inV, float inUL, float inVL,
                                  ZOTexture* inTexture, int32 inBlendMode, ZOTexture* inMaskTexture,
                                  const ZCRect& inMaskRect)
{
  // Callers give the mask relative to mOrigin, like the shape itself. The shifted rectangle is
  // part of the compared state, so quads drawn under different origins go into different batches,
  // even with no mask texture.
  const ZCRect mask(inMaskRect.mTopLeft.mX + mOrigin.mX, inMaskRect.mTopLeft.mY + mOrigin.mY,
                    inMaskRect.mBottomRight.mX + mOrigin.mX, inMaskRect.mBottomRight.mY + mOrigin.mY);
  SetTextureState(inTexture, inBlendMode, inMaskTexture, mask);
  AddQuad(inRect, inU, inV, inUL, inVL);
}

void ZU2DDrawer::DrawTexturedRect(const ZCRect& inRect, float inU, float inV, float inUL, float inVL,
                                  ZOTexture* inTexture, int32 inBlendMode, ZOTexture* inMaskTexture, float inMaskLeft,
                                  float inMaskTop, float inMaskRight, float inMaskBottom)
{
  DrawTexturedRect(inRect, inU, inV, inUL, inVL, inTexture, inBlendMode, inMaskTexture,
                   ZCRect(inMaskLeft, inMaskTop, inMaskRight, inMaskBottom));
}

void ZU2DDrawer::DrawRotatedTexturedRect(const ZCRect& inRect, float inU, float inV, float inUL, float inVL,
                                         ZOTexture* inTexture, int32 inBlendMode, int32 inAngle,
                                         ZOTexture* inMaskTexture, const ZCRect& inMaskRect)
{
  ZFAssert(inTexture);
  const ZCRect mask(inMaskRect.mTopLeft.mX + mOrigin.mX, inMaskRect.mTopLeft.mY + mOrigin.mY,
                    inMaskRect.mBottomRight.mX + mOrigin.mX, inMaskRect.mBottomRight.mY + mOrigin.mY);
  SetTextureState(inTexture, inBlendMode, inMaskTexture, mask);
  AddRotatedQuad(inRect, inU, inV, inUL, inVL, inAngle);
}

void ZU2DDrawer::DrawMaterialRect(const ZCRect& inRect, float inU, float inV, float inUL, float inVL,
                                  ZOMaterial* inMaterial)
{
  SetMaterialState(inMaterial, nullptr, kZeroRect);
  AddQuad(inRect, inU, inV, inUL, inVL);
}

void ZU2DDrawer::FillRect(const ZCRect& inRect, int32 inBlendMode)
{
  DrawTexturedRect(inRect, 0.0f, 0.0f, 1.0f, 1.0f, WhiteTexture(), inBlendMode, nullptr, kZeroRect);
}

// The frame lies wholly outside inRect, and its bars overlap in the corner squares. For (10, 10)
// to (50, 30) and thickness 2, the left bar is (8, 8) to (10, 32) and the top bar (8, 8) to (52,
// 10).
void ZU2DDrawer::DrawRectFrame(const ZCRect& inRect, float inThickness, int32 inBlendMode)
{
  const float l = inRect.mTopLeft.mX;
  const float t = inRect.mTopLeft.mY;
  const float r = inRect.mBottomRight.mX;
  const float b = inRect.mBottomRight.mY;
  const float w = inThickness;
  FillRect(ZCRect(l - w, t - w, l, b + w), inBlendMode);
  FillRect(ZCRect(l - w, t - w, r + w, t), inBlendMode);
  FillRect(ZCRect(r, t - w, r + w, b + w), inBlendMode);
  FillRect(ZCRect(l - w, b, r + w, b + w), inBlendMode);
}

void ZU2DDrawer::DrawLine(const ZCVector2& inA, const ZCVector2& inB, int32 inBlendMode)
{
  SetTextureState(WhiteTexture(), inBlendMode, nullptr, kZeroRect);
  // Both vertices are reserved together so that index a is still valid after b is added.
  ReserveVertices(2);
  const int32 a = AddVertex(mOrigin.mX + mScale * inA.mX, mOrigin.mY + mScale * inA.mY, 0.0f, 0.0f, 0.0f, mColor);
  const int32 b = AddVertex(mOrigin.mX + mScale * inB.mX, mOrigin.mY + mScale * inB.mY, 0.0f, 1.0f, 0.0f, mColor);
  AddLine(a, b);
}

void ZU2DDrawer::DrawRectLines(const ZCRect& inRect)
{
  const ZCVector2 tl(inRect.mTopLeft.mX, inRect.mTopLeft.mY);
  const ZCVector2 tr(inRect.mBottomRight.mX, inRect.mTopLeft.mY);
  const ZCVector2 bl(inRect.mTopLeft.mX, inRect.mBottomRight.mY);
  const ZCVector2 br(inRect.mBottomRight.mX, inRect.mBottomRight.mY);
  DrawLine(tl, bl, EBM_Opaque);
  DrawLine(tl, tr, EBM_Opaque);
  DrawLine(tr, br, EBM_Opaque);
  DrawLine(bl, br, EBM_Opaque);
}

void ZU2DDrawer::DrawTriangle(const ZCVector2& inA, const ZCVector2& inB, const ZCVector2& inC, ZOTexture* inTexture)
{
  // Without a texture the triangle uses the white one and so shows the plain vertex colour.
  SetTextureState(inTexture ? inTexture : WhiteTexture(), EBM_Translucent, nullptr, kZeroRect);
  ReserveVertices(3);
  int32 indices[3];
  const ZCVector2* points[3] = {&inA, &inB, &inC};
  for (int32 i = 0; i < 3; ++i)
    indices[i] = AddVertexNoUV(mOrigin.mX + mScale * points[i]->mX, mOrigin.mY + mScale * points[i]->mY, 0.0f, mColor);
  AddTriangle(indices[0], indices[1], indices[2]);
}

// Continues a path from whichever vertex was appended last, so the calls of one path must follow
// each other directly. Another draw in between either changes the starting point or, through a
// flush, removes it.
void ZU2DDrawer::LineTo(const ZCVector2& inPoint)
{
  SetTextureState(WhiteTexture(), EBM_Opaque, nullptr, kZeroRect);
  if (mVertices.GetLength() + 1 > kMaxBatchVertexCount)
  {
    // The line starts at the last vertex, which must survive the flush that makes room.
    const ZCPrimitiveVertex last = mVertices.GetLast();
    // After this flush the array is empty, so the saved copy becomes vertex 0 and the new line
    // runs from index 0 to index 1.
    ReserveVertices(1);
    mVertices.Append(last);
  }
  const int32 previous = mVertices.GetLastIndex();
  const int32 index = AddVertexNoUV(mOrigin.mX + inPoint.mX, mOrigin.mY + inPoint.mY, 0.0f, mColor);
  // Nothing was batched before: the vertex only starts the path.
  if (previous >= 0)
    AddLine(previous, index);
}

// Approximates a cubic curve from inP0 to inP1, with tangents inM0 and inM1, by inSegments
// straight lines. A count of zero or less draws nothing.
void ZU2DDrawer::DrawHermiteCurve(const ZCVector2& inP0, const ZCVector2& inM0, const ZCVector2& inP1,
                                  const ZCVector2& inM1, int32 inSegments)
{
  ZCVector2 previous = inP0;
  for (int32 i = 1; i <= inSegments; ++i)
  {
    const float t = static_cast<float>(i) / static_cast<float>(inSegments);
    // These weights blend the two end points and the two tangents. At t = 0.5 they are 0.5 and 0.5
    // for the points, 0.125 and -0.125 for the tangents. At t = 1 only h01 is non-zero, so the
    // last line ends exactly on inP1.
    const float h00 = 1.0f - 3.0f * t * t + 2.0f * t * t * t;
    const float h01 = t * t * (3.0f - 2.0f * t);
    const float h10 = t * (t - 1.0f) * (t - 1.0f);
    const float h11 = (t - 1.0f) * t * t;
    const ZCVector2 point(h00 * inP0.mX + h01 * inP1.mX + h10 * inM0.mX + h11 * inM1.mX,
                          h00 * inP0.mY + h01 * inP1.mY + h10 * inM0.mY + h11 * inM1.mY);
    DrawLine(previous, point, EBM_Opaque);
    previous = point;
  }
}

// Draws two strokes back from the tip, each 45 degrees off the reversed direction. For tip (50,
// 50), direction (1, 0) and length 10, they end near (42.9, 42.9) and (42.9, 57.1).
void ZU2DDrawer::DrawArrowHead(const ZCVector2& inTip, const ZCVector2& inDirection, float inLength,
                               int32 inBlendMode)
{
  const ZCVector2 perp(inDirection.mY, -inDirection.mX);
  for (float sign : {1.0f, -1.0f})
  {
    float dx = -inDirection.mX + sign * perp.mX;
    float dy = -inDirection.mY + sign * perp.mY;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A zero direction cannot be normalised. Skipping the division avoids dividing by zero, and
    // both strokes then have no length.
    if (length != 0.0f)
    {
      dx /= length;
      dy /= length;
    }
    DrawLine(inTip, ZCVector2(inTip.mX + inLength * dx, inTip.mY + inLength * dy), inBlendMode);
  }
}

void ZU2DDrawer::AddQuad(const ZCRect& inRect, float inU, float inV, float inUL, float inVL)
{
  // Scale comes before the origin offset. With mScale 2 and origin (100, 50), a rectangle from
  // (10, 5) to (20, 15) lands at (120, 60) to (140, 80).
  const float l = inRect.mTopLeft.mX * mScale + mOrigin.mX;
  const float t = inRect.mTopLeft.mY * mScale + mOrigin.mY;
  const float r = inRect.mBottomRight.mX * mScale + mOrigin.mX;
  const float b = inRect.mBottomRight.mY * mScale + mOrigin.mY;
  ZCVector2 corners[4] = {ZCVector2(l, t), ZCVector2(r, t), ZCVector2(l, b), ZCVector2(r, b)};
  if (mRotation != 0)
  {
    // The drawer's own rotation turns the quad about mOrigin, not about the quad's centre, so
    // everything drawn as quads turns together as one picture.
    for (ZCVector2& corner : corners)
      corner = Rotate(corner, mOrigin, mRotation);
  }
  AddCorners(corners, inU, inV, inUL, inVL);
}

void ZU2DDrawer::AddRotatedQuad(const ZCRect& inRect, float inU, float inV, float inUL, float inVL, int32 inAngle)
{
  const float l = inRect.mTopLeft.mX * mScale + mOrigin.mX;
  const float t = inRect.mTopLeft.mY * mScale + mOrigin.mY;
  const float r = inRect.mBottomRight.mX * mScale + mOrigin.mX;
  const float b = inRect.mBottomRight.mY * mScale + mOrigin.mY;
  const ZCVector2 centre((l + r) * 0.5f, (t + b) * 0.5f);
  ZCVector2 corners[4] = {ZCVector2(l, t), ZCVector2(r, t), ZCVector2(l, b), ZCVector2(r, b)};
  for (ZCVector2& corner : corners)
  {
    // The quad's own turn must come first, because centre was computed before the drawer's
    // rotation. The second turn then carries the already tilted quad around mOrigin.
    corner = Rotate(corner, centre, inAngle);
    if (mRotation != 0)
      corner = Rotate(corner, mOrigin, mRotation);
  }
  AddCorners(corners, inU, inV, inUL, inVL);
}

void ZU2DDrawer::AddCorners(const ZCVector2* inCorners, float inU, float inV, float inUL, float inVL)
{
  ReserveVertices(4);
  // inUL and inVL are extents, not end coordinates: inU 0.25 with inUL 0.5 puts the right edge at
  // 0.75.
  const float us[4] = {inU, inU + inUL, inU, inU + inUL};
  const float vs[4] = {inV, inV, inV + inVL, inV + inVL};
  int32 index[4];
  for (int32 i = 0; i < 4; ++i)
    index[i] = AddVertex(inCorners[i].mX, inCorners[i].mY, 0.0f, us[i], vs[i], mColor);
  // Corners: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
  AddTriangle(index[1], index[0], index[2]);
  // Shares the edge between corners 1 and 2 with the first triangle and keeps the same winding.
  AddTriangle(index[3], index[1], index[2]);
}

// inY is the bottom edge of the glyphs, which extend upwards from it. Line breaks are skipped
// without moving down, so the text comes out on a single line, and a character without a glyph
// takes no space.
void ZU2DDrawer::DrawText(float inX, float inY, const ZUString& inText)
{
  if (!mFont)
    return;
  const float s = mTextScale * gUIWidthScale;
  float x = inX;
  const ZChar* text = inText.GetCString();
  for (const ZChar* c = text; *c; ++c)
  {
    if (IsLineBreak(*c))
      continue;
    const ZCFontChar* glyph = mFont->GetGlyph(*c);
    if (!glyph)
      continue;
    // Sizes are cut to whole units, and the pen advances by the cut width so that neighbouring
    // glyphs meet without gaps. At s = 1.5, a glyph 7 wide takes 10, not 10.5.
    const float width = std::trunc(s * static_cast<float>(glyph->mWidth));
    const float height = std::trunc(s * static_cast<float>(glyph->mHeight));
    // A glyph whose page is missing from stored data keeps its place but draws nothing.
    if (ZO2DTexture* page = mFont->GetGlyphPage(*glyph))
      DrawTexturedRect(ZCRect(x, inY - height, x + width, inY), glyph->mU, glyph->mV, glyph->mUL, glyph->mVL, page,
                       EBM_Translucent, nullptr, kZeroRect);
    x += width;
  }
}

// Uses the glyphs' stored sizes, without mTextScale or gUIWidthScale, so inRight must be in those
// same units.
void ZU2DDrawer::DrawTextClipped(float inX, float inY, float inRight, const ZUString& inText)
{
  if (!mFont)
    return;
  float x = inX;
  for (const ZChar* c = inText.GetCString(); *c; ++c)
  {
    const ZCFontChar* glyph = mFont->GetGlyph(*c);
    if (!glyph)
      continue;
    const float width = static_cast<float>(glyph->mWidth);
    // Stops at the first glyph that would cross the limit, so no glyph is cut in half. With inX 0,
    // inRight 25 and glyphs 10 wide, two are drawn, since the third would end at 30. One ending
    // exactly at inRight still fits.
    if (x + width > inRight)
      return;
    if (ZO2DTexture* page = mFont->GetGlyphPage(*glyph))
      DrawTexturedRect(ZCRect(x, inY - static_cast<float>(glyph->mHeight), x + width, inY), glyph->mU, glyph->mV,
                       glyph->mUL, glyph->mVL, page, EBM_Translucent, nullptr, kZeroRect);
    x += width;
  }
}

// Measures the text as one line: widths add up, and the height is that of the tallest glyph.
// outLeadingWidth, which may be null, receives the width up to the end of the first word,
// including any blanks before it. A null font gives zero for all of them.
void ZRMeasureText(const ZUString& inText, float& outWidth, float& outHeight, float* outLeadingWidth, ZOFont* inFont)
{
  float width = 0.0f;
  float height = 0.0f;
  float leading = -1.0f;
  bool seenWord = false;
  if (inFont)
  {
    for (const ZChar* c = inText.GetCString(); *c; ++c)
    {
      const bool blank = ZFIsWhitespace(*c);
      // Recorded before the blank's own width is added. For "ab cd" with every glyph 10 wide at
      // scale 1, the leading width is 20 and the full width 50.
      if (blank && seenWord && leading < 0.0f)
        leading = width;
      if (!blank)
        seenWord = true;
      if (IsLineBreak(*c))
        continue;
      if (const ZCFontChar* glyph = inFont->GetGlyph(*c))
      {
        width += static_cast<float>(glyph->mWidth) * gUIWidthScale;
        const float glyphHeight = static_cast<float>(glyph->mHeight) * gUIWidthScale;
        if (glyphHeight > height)
          height = glyphHeight;
      }
    }
  }
  outWidth = width;
  outHeight = height;
  if (outLeadingWidth)
    *outLeadingWidth = leading < 0.0f ? width : leading;
}
