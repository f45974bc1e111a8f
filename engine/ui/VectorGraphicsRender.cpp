/*
 * Draws an instance tree on the device: shapes as cached triangle meshes, text through the 2D
 * drawer, and clip layers as stencil masks. ZFDrawVGRoot resets the global gDraw and sets the
 * projection. Sprites and buttons then copy the current matrix, colour and depth, and DrawLayer
 * combines that copy with a layer's own values before it draws the layer's child or character. A
 * shape builds a path's mesh when no cached one fits and keeps the buffers with the path until
 * they are released. Since the state is one global, a traversal must finish before another starts.
 */
#include "engine/ui/VectorGraphicsRender.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "d3d/D3DGraphicsBuffers.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/FixedShaders.h"
#include "engine/render/PlatformGraphicsBuffers.h"
#include "engine/render/RenderEngineFace.h"
#include "engine/render/RichText.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/VectorGraphicsHost.h"
#include "engine/ui/VectorGraphicsInstances.h"
#include "foundation/core/TextWriter.h"
#include "foundation/math/Triangulator.h"
#include "foundation/object/ObjectIterators.h"

class IDirect3DDevice9;
extern IDirect3DDevice9* gD3DDevice;

namespace
{
// Device values of the render-state functions.
constexpr int32 kPrimTriangleList = 3;
constexpr int32 kCompareEqual = 2;
constexpr int32 kStencilKeep = 0;
constexpr int32 kStencilIncrement = 6;
constexpr int32 kStencilDecrement = 7;
constexpr int32 kAddressClamp = 2;
constexpr uint32 kColorWritesAll = 0xF;

// Shader registers.
constexpr int32 kPixelColor = 8;
constexpr int32 kPixelColorTransform = 9;
constexpr int32 kPixelMode = 11;
constexpr int32 kVertexTransform = 14;
constexpr int32 kVertexMode = 41;
constexpr int32 kVertexFillTransform = 42;
constexpr int32 kVertexDepth = 46;

// A shape drawn while a mask was being defined, with the matrix and depth it had then. EndMask
// draws it again from this record; no colour is kept, because colour writes are off at that point.
struct RecordedShape
{
  ZOVGShape* mShape;
  ZCMatrix mMatrix;
  float mDepth;
};

// The drawing state of one traversal. The current records are replaced per layer and restored
// from the values each sprite keeps in its own frame.
struct DrawState
{
  ZCMatrix mProjection;
  ZCMatrix mMatrix;
  ZCVGColorTransform mColor;
  float mDepth = 1.0f;  // all four components of the depth vector
  // Null when the caller has no 2D drawer; text is then not drawn.
  ZU2DDrawer* mDrawer = nullptr;
  ZCVGScreenMapping mMapping;
  // Mask definitions open right now. It falls when a definition ends, while mStencilLevel stays up
  // until the mask itself ends.
  int32 mNesting = 0;
  // Masks in force, counting one being defined; also the stencil value that a pixel must hold to
  // be drawn inside them.
  int32 mStencilLevel = 0;
  // One list of shapes per mask, pushed when its definition begins and popped when the mask ends.
  std::vector<std::vector<RecordedShape>> mMaskStack;
  int32 mRecording = -1;  // index into mMaskStack, -1 for none
};
DrawState gDraw;

ZCVGColorTransform IdentityColor()
{
  ZCVGColorTransform t;
  t.mMul = ZCFloatColor(1.0f, 1.0f, 1.0f, 1.0f);
  t.mAdd = ZCFloatColor(0.0f, 0.0f, 0.0f, 0.0f);
  return t;
}

// The child's transform applies first, then the parent's. With a parent of multiply 0.5 and add
// 0.1 and a child of multiply 0.5 and add 0.2, the result is multiply 0.25 and add 0.2: a value of
// 1 becomes 0.7 and then 0.45, the same as 0.25 + 0.2.
ZCVGColorTransform Compose(const ZCVGColorTransform& inParent, const ZCVGColorTransform& inChild)
{
  ZCVGColorTransform t;
  t.mMul = ZCFloatColor(inParent.mMul.mR * inChild.mMul.mR, inParent.mMul.mG * inChild.mMul.mG,
                        inParent.mMul.mB * inChild.mMul.mB, inParent.mMul.mA * inChild.mMul.mA);
  t.mAdd = ZCFloatColor(inParent.mAdd.mR + inParent.mMul.mR * inChild.mAdd.mR,
                        inParent.mAdd.mG + inParent.mMul.mG * inChild.mAdd.mG,
                        inParent.mAdd.mB + inParent.mMul.mB * inChild.mAdd.mB,
                        inParent.mAdd.mA + inParent.mMul.mA * inChild.mAdd.mA);
  return t;
}

bool HasDevice()
{
  return gD3DDevice != nullptr;
}

void SetVector(bool inPixel, int32 inRegister, float inX, float inY, float inZ, float inW)
{
  const float v[4] = {inX, inY, inZ, inW};
  if (inPixel)
    ZRSetPixelShaderConstants(inRegister, v, 1);
  else
    ZRSetVertexShaderConstants(inRegister, v, 1);
}

// Both shaders branch on the mode from their own constant registers, so the two must be written
// together.
void SetMode(int32 inMode)
{
  SetVector(true, kPixelMode, float(inMode), 0.0f, 0.0f, 0.0f);
  SetVector(false, kVertexMode, float(inMode), 0.0f, 0.0f, 0.0f);
}

void SelectShader()
{
  if (gVectorGraphicsLinkedShader)
    ZRBindLinkedShader(gVectorGraphicsLinkedShader);
  else if (gVectorGraphicsVertexDeclaration)
    ZRBindShaders(gVectorGraphicsVertexDeclaration, gVectorGraphicsVertexShader, gVectorGraphicsPixelShader);
}

// The pixel shader fetches in every mode (a flat colour ignores what it reads): a flat fill reads
// the white texture, not whatever the last draw left bound.
void BindFlatTexture()
{
  ZRSetTexture(0, gVGHostHooks.mGetWhiteTexture ? gVGHostHooks.mGetWhiteTexture() : nullptr);
}

void ApplyFillStyle(const ZCVGFillStyle& inStyle)
{
  SelectShader();
  // Inside a mask definition only the covered pixels matter, since colour writes are off, so the
  // style's constants and textures are left unset.
  if (gDraw.mNesting > 0)
    return;
  const int32 type = inStyle.mFillStyleType;
  if (type == 0)
  {
    SetVector(true, kPixelColor, inStyle.mColor.mR, inStyle.mColor.mG, inStyle.mColor.mB, inStyle.mColor.mA);
    SetMode(0);
    BindFlatTexture();
  }
  else if (type >= 1 && type <= 3)
  {
    // Types 1 to 3 ask for clamped addressing, and type 1 has a shader mode apart from 2 and 3.
    // Types 4 to 7 share mode 1 and leave the sampler state alone.
    ZRSetVertexShaderConstants(kVertexFillTransform, inStyle.mFillTransformMatrix.mElements, 4);
    ZRSetTexture(0, inStyle.mTexture);
    ZRSetSamplerState(0, 0, kAddressClamp);
    SetMode(type == 1 ? 2 : 3);
  }
  else if (type >= 4 && type <= 7)
  {
    ZRSetVertexShaderConstants(kVertexFillTransform, inStyle.mFillTransformMatrix.mElements, 4);
    ZRSetTexture(0, inStyle.mTexture);
    SetMode(1);
  }
  else
  {
    SetMode(0);
    BindFlatTexture();
  }
}

void ApplyLineStyle(const ZCVGLineStyle& inStyle)
{
  SelectShader();
  if (inStyle.mUseFillType)
  {
    ApplyFillStyle(inStyle.mFillStyle);
    return;
  }
  SetMode(0);
  SetVector(true, kPixelColor, inStyle.mColor.mR, inStyle.mColor.mG, inStyle.mColor.mB, inStyle.mColor.mA);
  BindFlatTexture();
}

void DrawBuffers(void* inVertices, void* inIndices, int32 inMinVertex, int32 inMaxVertex, int32 inPrims)
{
  ZRSetVertexBuffer(0, static_cast<ZUPlatformVertexBuffer*>(inVertices));
  ZRSetIndexBuffer(static_cast<ZUPlatformIndexBuffer*>(inIndices));
  ZRDrawIndexedPrimitive(kPrimTriangleList, inMinVertex, inMaxVertex, 0, inPrims);
  // Unbound at once, so that the device is not left pointing at buffers which a later cache
  // release deletes.
  ZRSetVertexBuffer(0, nullptr);
  ZRSetIndexBuffer(nullptr);
}

template <class Buffer>
void DeleteBuffer(void*& ioBuffer)
{
  // The render unit holds its buffers as void pointers, so the caller must name the type that
  // MakeBuffers created. Null is accepted, and clearing the pointer makes a second call do
  // nothing.
  Buffer* buffer = static_cast<Buffer*>(ioBuffer);
  if (buffer)
  {
    buffer->Release();
    delete buffer;
  }
  ioBuffer = nullptr;
}

void ReleaseUnit(ZCVGCachedRenderUnit& ioUnit)
{
  DeleteBuffer<ZUPlatformVertexBuffer>(ioUnit.mFillVertexBuffer);
  DeleteBuffer<ZUPlatformIndexBuffer>(ioUnit.mFillIndexBuffer);
  DeleteBuffer<ZUPlatformVertexBuffer>(ioUnit.mLineVertexBuffer);
  DeleteBuffer<ZUPlatformIndexBuffer>(ioUnit.mLineIndexBuffer);
}

// Copies the mesh into new device buffers; false (and none) when the device refuses them.
bool MakeBuffers(const ZUArray<ZCVector2>& inVertices, const uint16* inIndices, int32 inIndexCount,
                 void*& outVertices, void*& outIndices)
{
  if (!HasDevice())
    return false;
  ZUPlatformVertexBuffer* vertices = ZRCreateVertexBuffer();
  ZUPlatformIndexBuffer* indices = ZRCreateIndexBuffer();
  bool ok = vertices && indices;
  if (ok)
  {
    vertices->Create(inVertices.GetLength(), int32(sizeof(ZCVector2)), 0);
    indices->Create(inIndexCount, 2, 0);
    // A lock counts as successful only when it returns 0 and also provides memory to write to.
    ok = vertices->Lock(0, 0, 0) == 0 && vertices->mLockedBufferArea;
    if (ok)
    {
      std::memcpy(vertices->mLockedBufferArea, inVertices.GetBasePtr(), sizeof(ZCVector2) * inVertices.GetLength());
      vertices->Unlock();
      ok = indices->Lock(0, 0, 0) == 0 && indices->mLockedBufferArea;
      if (ok)
      {
        std::memcpy(indices->mLockedBufferArea, inIndices, sizeof(uint16) * inIndexCount);
        indices->Unlock();
      }
    }
  }
  // Either buffer may be null here. Both are deleted and the output pointers stay untouched, so
  // the render unit keeps its nulls.
  if (!ok)
  {
    void* v = vertices;
    void* i = indices;
    DeleteBuffer<ZUPlatformVertexBuffer>(v);
    DeleteBuffer<ZUPlatformIndexBuffer>(i);
    return false;
  }
  outVertices = vertices;
  outIndices = indices;
  return true;
}

// Quadratic curve subdivision; depth-limited so points that never meet the tolerance end.
void Subdivide(const ZCVector2& inP0, const ZCVector2& inC, const ZCVector2& inP2, float inTolerance, int32 inDepth,
               ZUArray<ZCVector2>& ioPoints)
{
  // m is the middle of the chord and q the curve's point at half way. For (0,0), control (10,20),
  // (20,0) they are (10,0) and (10,10), a distance of 10. Each split divides that distance by
  // four: 10, 2.5, 0.625. With a tolerance of 1 the curve therefore ends as four segments.
  const ZCVector2 m((inP0.mX + inP2.mX) * 0.5f, (inP0.mY + inP2.mY) * 0.5f);
  const ZCVector2 q((inC.mX + m.mX) * 0.5f, (inC.mY + m.mY) * 0.5f);
  // Past the mesh limits the path is not drawn anyway: stop growing it.
  if (ioPoints.GetLength() > kVGMaxFlattenedPoints)
    return;
  if (std::fabs(m.mX - q.mX) + std::fabs(m.mY - q.mY) <= inTolerance || inDepth >= kVGMaxCurveDepth)
  {
    // Only the end point is added; the start is already in the list, put there by the caller or by
    // the half before.
    ioPoints.Append(inP2);
    return;
  }
  const ZCVector2 c0((inP0.mX + inC.mX) * 0.5f, (inP0.mY + inC.mY) * 0.5f);
  const ZCVector2 c1((inC.mX + inP2.mX) * 0.5f, (inC.mY + inP2.mY) * 0.5f);
  // The first half must come first, because the points are appended in path order.
  Subdivide(inP0, c0, q, inTolerance, inDepth + 1, ioPoints);
  Subdivide(q, c1, inP2, inTolerance, inDepth + 1, ioPoints);
}

bool IsFinite(const ZCVector2& inPoint)
{
  return std::isfinite(inPoint.mX) && std::isfinite(inPoint.mY);
}

ZCVector2 Normal(const ZCVector2& inFrom, const ZCVector2& inTo)
{
  ZCVector2 d(inTo.mX - inFrom.mX, inTo.mY - inFrom.mY);
  const float length = std::sqrt(d.mX * d.mX + d.mY * d.mY);
  // A segment of no length gives a zero vector instead of a division by zero. A segment running
  // along +x gives (0, -1).
  if (length > 0.0f)
    d = ZCVector2(d.mX / length, d.mY / length);
  return ZCVector2(d.mY, -d.mX);
}

ZCVector2 Bisector(const ZCVector2& inA, const ZCVector2& inB)
{
  ZCVector2 j((inA.mX + inB.mX) * 0.5f, (inA.mY + inB.mY) * 0.5f);
  const float length = std::sqrt(j.mX * j.mX + j.mY * j.mY);
  // The result has unit length however sharp the corner, so stroke vertices stay half a width from
  // the path point. Opposite normals cancel to zero, and both vertices then fall on the point
  // itself.
  if (length > 0.0f)
    j = ZCVector2(j.mX / length, j.mY / length);
  return j;
}

ZCVector2 VGRenderApply2D(const ZCMatrix& inMatrix, float inX, float inY)
{
  // The matrix is stored by rows with the translation in elements 3 and 7; z is taken as 0.
  const float* m = inMatrix.mElements;
  return ZCVector2(m[0] * inX + m[1] * inY + m[3], m[4] * inX + m[5] * inY + m[7]);
}

uint8 ColorByte(float inValue)
{
  // Truncated, as the colour always was; values outside the byte's range stop at its ends.
  const float v = inValue * 255.0f;
  // Written as a negation so that a NaN also ends as 0. In range, 0.5 gives 127.5 and is cut to
  // 127.
  if (!(v > 0.0f))
    return 0;
  if (v >= 255.0f)
    return 255;
  return uint8(v);
}

// ---- Masks -----------------------------------------------------------------------------------

void BeginMaskDefinition()
{
  gDraw.mMaskStack.emplace_back();
  ++gDraw.mNesting;
  gDraw.mRecording = int32(gDraw.mMaskStack.size()) - 1;
  ZRSetColorWriteMask(0);
  // The test uses the level before the increment. With one mask in force, pixels holding 1 pass
  // and become 2, so a nested mask stays inside the outer one. A pixel covered twice fails the
  // second time, because it no longer holds 1, so it is counted once.
  ZRSetStencil(1, kCompareEqual, uint32(gDraw.mStencilLevel), 0xFFFFFFFFu);
  ++gDraw.mStencilLevel;
  ZRSetStencilOps(kStencilKeep, kStencilKeep, kStencilIncrement);
}

void RecordingFromNesting()
{
  gDraw.mRecording = gDraw.mNesting > 0 && gDraw.mNesting - 1 < int32(gDraw.mMaskStack.size()) ? gDraw.mNesting - 1 : -1;
}

void EndMaskDefinition()
{
  --gDraw.mNesting;
  ZRSetColorWriteMask(kColorWritesAll);
  // What follows passes only where the stencil holds the raised level, and leaves the stencil
  // unchanged.
  ZRSetStencil(1, kCompareEqual, uint32(gDraw.mStencilLevel), 0xFFFFFFFFu);
  ZRSetStencilOps(kStencilKeep, kStencilKeep, kStencilKeep);
  RecordingFromNesting();
}

void DrawShapeAt(ZOVGShape* inShape, const ZCMatrix& inMatrix, float inDepth)
{
  // Draw reads its matrix and depth from gDraw, so the traversal's own values are put aside and
  // brought back afterwards.
  const ZCMatrix savedMatrix = gDraw.mMatrix;
  const float savedDepth = gDraw.mDepth;
  gDraw.mMatrix = inMatrix;
  gDraw.mDepth = inDepth;
  inShape->Draw();
  gDraw.mMatrix = savedMatrix;
  gDraw.mDepth = savedDepth;
}

void EndMask()
{
  if (gDraw.mMaskStack.empty())
    return;
  // The mask is removed by drawing its shapes again with a decrement, which returns their pixels
  // to the outer level without clearing the stencil buffer. The level drops only after this, since
  // the redraw must still match the mask's own value.
  ZRSetStencil(1, kCompareEqual, uint32(gDraw.mStencilLevel), 0xFFFFFFFFu);
  ZRSetStencilOps(kStencilKeep, kStencilKeep, kStencilDecrement);
  ZRSetColorWriteMask(0);
  // Taken off first: drawing them again may record into an outer mask's list.
  std::vector<RecordedShape> shapes = std::move(gDraw.mMaskStack.back());
  gDraw.mMaskStack.pop_back();
  for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
    DrawShapeAt(it->mShape, it->mMatrix, it->mDepth);
  ZRSetStencil(0, kCompareEqual, 0, 0xFFFFFFFFu);
  ZRSetColorWriteMask(kColorWritesAll);
  --gDraw.mStencilLevel;
  // If an outer mask remains, its test comes back on: going from level 2 to 1, drawing continues
  // where the stencil holds 1.
  if (gDraw.mStencilLevel > 0)
  {
    ZRSetColorWriteMask(kColorWritesAll);
    ZRSetStencil(1, kCompareEqual, uint32(gDraw.mStencilLevel), 0xFFFFFFFFu);
    ZRSetStencilOps(kStencilKeep, kStencilKeep, kStencilKeep);
    RecordingFromNesting();
  }
}

// One layer of a sprite or a button, drawn under the parent state P.
struct ParentState
{
  ZCMatrix mMatrix;
  ZCVGColorTransform mColor;
  float mDepth;
};

// Sets gDraw for one layer, draws it and puts the parent's values back. ioOpenMasks holds the clip
// depths of this sprite's or button's masks still in force, the innermost last.
void DrawLayer(const ParentState& inParent, float inStereoDepth, const ZCMatrix& inMatrix, bool inUsesColor,
               const ZCVGColorTransform& inColor, int32 inClipDepth, ZOVGCharacter* inCharacter,
               ZUVGCharacterInstanceData* inChild, ZUArray<int32>& ioOpenMasks, int32 inDepth)
{
  // A mask covers layers up to and including its clip depth: with a clip depth of 5, the layer at
  // 5 is still clipped and one at 6 ends the mask before drawing. This needs the layers in rising
  // depth order.
  if (ioOpenMasks.GetLength() > 0 && inDepth > ioOpenMasks[ioOpenMasks.GetLength() - 1])
  {
    EndMask();
    ioOpenMasks.RemoveAt(ioOpenMasks.GetLength() - 1);
  }
  // A clip layer without a character opens no mask, so each definition begun here has an entry in
  // ioOpenMasks to end it.
  const bool isMask = inClipDepth > 0 && inCharacter;
  if (isMask)
    BeginMaskDefinition();
  // The layer's matrix acts on the points first and the parent's second.
  gDraw.mMatrix = inParent.mMatrix * inMatrix;
  gDraw.mDepth = inStereoDepth != 0.0f ? inParent.mDepth + inStereoDepth : inParent.mDepth;
  gDraw.mColor = inUsesColor ? Compose(inParent.mColor, inColor) : inParent.mColor;
  // Sprites and buttons draw through their instance, which holds their state; a layer without an
  // instance is drawn by the shared character.
  if (inChild)
    inChild->Draw();
  else if (inCharacter)
    inCharacter->Draw();
  if (isMask)
  {
    EndMaskDefinition();
    ioOpenMasks.Append(inClipDepth);
  }
  gDraw.mMatrix = inParent.mMatrix;
  gDraw.mColor = inParent.mColor;
  gDraw.mDepth = inParent.mDepth;
}

void EndOpenMasks(ZUArray<int32>& ioOpenMasks)
{
  // Masks that reach past the last layer end here, so a mask does not clip what lies outside its
  // own sprite or button.
  while (ioOpenMasks.GetLength() > 0)
  {
    EndMask();
    ioOpenMasks.RemoveAt(ioOpenMasks.GetLength() - 1);
  }
}

void LogSkippedPath(const ZChar* inWhat, int32 inPoints)
{
  ZFPrintf(gTextWriter, u"VectorGraphics: a path of %d points is too big to %ls; it is not drawn", inPoints, inWhat);
}
}  // namespace

// ---- Mapping ---------------------------------------------------------------------------------

bool ZCVGScreenMapping::IsValid() const
{
  // The comparisons are also false for NaN. ToPixels and the projection divide by these sizes, so
  // the mapping must be checked before either is used.
  return mWidth > 0.0f && mHeight > 0.0f && mViewWidth > 0.0f && mBackWidth > 0.0f && mBackHeight > 0.0f &&
         std::isfinite(mWidth) && std::isfinite(mHeight) && std::isfinite(mViewWidth);
}

ZCVector2 ZCVGScreenMapping::ToPixels(const ZCVector2& inPoint) const
{
  // The added half difference centres the graphic. With a graphic of 400 by 300 on 1920 by 1080
  // and a view width of 533.3, x = 0 lands on pixel 240 and x = 400 on pixel 1680.
  return ZCVector2((inPoint.mX + (mViewWidth - mWidth) * 0.5f) * mBackWidth / mViewWidth,
                   inPoint.mY * mBackHeight / mHeight);
}

ZCVGScreenMapping ZFGetVGScreenMapping(const ZCRect& inFrameRect, bool inKeepAspectRatio)
{
  ZCVGScreenMapping mapping;
  const ZCIntVector2 back = ZFGetVGBackBufferSize();
  mapping.mBackWidth = float(back.mX);
  mapping.mBackHeight = float(back.mY);
  mapping.mWidth = inFrameRect.mBottomRight.mX - inFrameRect.mTopLeft.mX;
  mapping.mHeight = inFrameRect.mBottomRight.mY - inFrameRect.mTopLeft.mY;
  // Keeping the aspect ratio widens the view to the back buffer's shape: 300 * 1920 / 1080 = 533.3
  // units for a graphic 300 high. Otherwise the view is the graphic's own width, and it stretches
  // to fill.
  mapping.mViewWidth = inKeepAspectRatio && mapping.mBackHeight > 0.0f
                           ? mapping.mHeight * mapping.mBackWidth / mapping.mBackHeight
                           : mapping.mWidth;
  return mapping;
}

ZCIntVector2 ZFGetVGBackBufferSize()
{
  if (HasDevice())
  {
    const ZCIntVector2 size = ZRGetRenderTargetSize(0);
    if (size.mX > 0 && size.mY > 0)
      return size;
  }
  // Used without a device, or when the render target reports no size.
  return ZCIntVector2(gScreenWidth, gScreenHeight);
}

// ---- Screens and instances -------------------------------------------------------------------

void ZFDrawVGScreen(ZOUIScreen* inScreen, ZU2DDrawer* inDrawer)
{
  // The class check is what makes the cast to ZOVGSprite below valid.
  if (!inScreen || !inScreen->mSpriteInstanceData || !inScreen->mVGSprite ||
      !inScreen->mVGSprite->IsOfClass(ZOVGSprite::sClass))
    return;
  ZFDrawVGRoot(static_cast<ZUVGCharacterInstanceData*>(inScreen->mSpriteInstanceData),
               static_cast<ZOVGSprite*>(inScreen->mVGSprite)->mFrameRect, inScreen->mShouldMaintainVGAspectRatio != 0,
               inDrawer);
}

void ZFDrawVGRoot(ZUVGCharacterInstanceData* inRoot, const ZCRect& inFrameRect, bool inKeepAspectRatio,
                  ZU2DDrawer* inDrawer)
{
  if (!inRoot || !HasDevice())
    return;
  const ZCVGScreenMapping mapping = ZFGetVGScreenMapping(inFrameRect, inKeepAspectRatio);
  if (!mapping.IsValid())
    return;
  const float w = mapping.mWidth;
  const float h = mapping.mHeight;
  const float wp = mapping.mViewWidth;
  gDraw = DrawState();
  gDraw.mMapping = mapping;
  gDraw.mDrawer = inDrawer;
  gDraw.mProjection.SetIdentity();
  // Graphic units go to clip space, with y turned over: 0 becomes 1 and h becomes -1. For a width
  // of 400 in a view of 533.3, x runs from -0.75 to 0.75, the same place that ToPixels gives for
  // text and hit bounds.
  gDraw.mProjection.mElements[0] = 2.0f / wp;
  gDraw.mProjection.mElements[3] = -w / wp;
  gDraw.mProjection.mElements[5] = -2.0f / h;
  gDraw.mProjection.mElements[7] = 1.0f;
  gDraw.mProjection.mElements[10] = 1.0f;
  gDraw.mProjection.mElements[11] = 0.0f;
  ZRSetCullMode(0);
  gDraw.mMatrix.SetIdentity();
  gDraw.mColor = IdentityColor();
  gDraw.mDepth = 1.0f;
  inRoot->Draw();
  // A graphic cut short (an instance bound) leaves no mask in force for what is drawn next.
  while (!gDraw.mMaskStack.empty())
    EndMask();
  if (gDraw.mStencilLevel != 0)
  {
    ZRSetStencil(0, kCompareEqual, 0, 0xFFFFFFFFu);
    ZRSetColorWriteMask(kColorWritesAll);
  }
  // The cull mode is set to 1, not to a value saved before the traversal.
  ZRSetCullMode(1);
  // The drawer belongs to the caller, so the pointer is dropped once the traversal is over.
  gDraw.mDrawer = nullptr;
  gDraw.mNesting = 0;
  gDraw.mStencilLevel = 0;
  gDraw.mRecording = -1;
}

int32 ZFGetVGStencilLevel()
{
  return gDraw.mStencilLevel;
}

int32 ZFGetVGMaskNesting()
{
  return gDraw.mNesting;
}

void ZUVGSpriteInstanceData::Draw()
{
  // Copied before the first layer, because drawing a layer overwrites gDraw.
  const ParentState parent{gDraw.mMatrix, gDraw.mColor, gDraw.mDepth};
  ZUArray<int32> openMasks;
  const int32 layers = mSprite ? mSprite->mLayers.GetLength() : 0;
  for (int32 i = 0; i < mDisplayList.GetLength() && i < layers; ++i)
  {
    const ZCVGDisplayListEntry& entry = mDisplayList[i];
    const ZCVGFrameData* data = entry.mFrameData;
    // A layer with nothing on the current frame neither draws nor ends a mask; the next layer that
    // has data makes the depth check.
    if (!data)
      continue;
    DrawLayer(parent, mStereoDepth, data->mMatrix, data->mUsesColorTransform != 0, data->mColorTransform,
              data->mClipDepth, data->mCharacter, entry.mChild, openMasks, mSprite->mLayers[i].mDepth);
  }
  EndOpenMasks(openMasks);
}

void ZUVGButtonInstanceData::Draw()
{
  const ParentState parent{gDraw.mMatrix, gDraw.mColor, gDraw.mDepth};
  ZUArray<int32> openMasks;
  const int32 layers = mButton ? mButton->mLayers.GetLength() : 0;
  for (int32 i = 0; i < layers; ++i)
  {
    const ZCVGButtonLayer& layer = mButton->mLayers[i];
    // A mask of 3 shows the layer in both state 1 and state 2. A clip layer that is hidden opens
    // no mask.
    if (!(layer.mStateMask & mState))
      continue;
    ZUVGCharacterInstanceData* child = i < mChildren.GetLength() ? mChildren[i] : nullptr;
    DrawLayer(parent, mStereoDepth, layer.mMatrix, layer.mUsesColorTransform != 0, layer.mColorTransform,
              layer.mClipDepth, layer.mCharacter, child, openMasks, layer.mDepth);
  }
  EndOpenMasks(openMasks);
}

// ---- Shapes ----------------------------------------------------------------------------------

void ZOVGShape::Draw()
{
  if (!HasDevice())
    return;
  // Multiply goes to pixel register 9 and add to register 10, just below the mode in 11.
  const float colors[8] = {gDraw.mColor.mMul.mR, gDraw.mColor.mMul.mG, gDraw.mColor.mMul.mB, gDraw.mColor.mMul.mA,
                           gDraw.mColor.mAdd.mR, gDraw.mColor.mAdd.mG, gDraw.mColor.mAdd.mB, gDraw.mColor.mAdd.mA};
  ZRSetPixelShaderConstants(kPixelColorTransform, colors, 2);
  const ZCMatrix transform = gDraw.mProjection * gDraw.mMatrix;
  ZRSetVertexShaderConstants(kVertexTransform, transform.mElements, 4);
  SetVector(false, kVertexDepth, gDraw.mDepth, gDraw.mDepth, gDraw.mDepth, gDraw.mDepth);
  // Noted before drawing, so that EndMask can cover the same pixels again.
  if (gDraw.mRecording >= 0 && gDraw.mRecording < int32(gDraw.mMaskStack.size()))
    gDraw.mMaskStack[gDraw.mRecording].push_back({this, gDraw.mMatrix, gDraw.mDepth});

  for (int32 p = 0; p < mPaths.GetLength(); ++p)
  {
    ZCVGPath& path = mPaths[p];
    ZCVGCachedRenderUnit* unit = nullptr;
    for (int32 u = 0; u < path.mRenderUnits.GetLength(); ++u)
    {
      ZCVGCachedRenderUnit& candidate = path.mRenderUnits[u];
      // The mesh is looked up for scale 1. A unit built for that scale accepts 0 to 1.2, so later
      // draws find it here, including an empty unit left by a path that could not be built.
      if (candidate.mMinAcceptableScale <= 1.0f && 1.0f <= candidate.mMaxAcceptableScale)
      {
        unit = &candidate;
        break;
      }
    }
    if (!unit)
      unit = &ZFBuildVGRenderUnit(*this, path, 1.0f);
    // The fill goes first, so that the path's outline lies on top of it.
    const ZCVGFillStyle* fill = GetFillStyle(path);
    if (fill && unit->mNumFillPrims > 0 && unit->mFillVertexBuffer)
    {
      ApplyFillStyle(*fill);
      DrawBuffers(unit->mFillVertexBuffer, unit->mFillIndexBuffer, unit->mMinFillVertexIndex,
                  unit->mMaxFillVertexIndex, unit->mNumFillPrims);
    }
    const ZCVGLineStyle* line = GetLineStyle(path);
    if (line && unit->mNumLinePrims > 0 && unit->mLineVertexBuffer)
    {
      ApplyLineStyle(*line);
      DrawBuffers(unit->mLineVertexBuffer, unit->mLineIndexBuffer, unit->mMinLineVertexIndex,
                  unit->mMaxLineVertexIndex, unit->mNumLinePrims);
    }
  }
}

void ZOVGShape::Delete()
{
  // The meshes must go before the base class's Delete, while the paths that hold their pointers
  // are still there.
  for (int32 p = 0; p < mPaths.GetLength(); ++p)
    ZFReleaseVGRenderUnits(mPaths[p]);
  ZOVGCharacter::Delete();
}

bool ZFFlattenVGPath(const ZCVGPath& inPath, float inTolerance, ZUArray<ZCVector2>& outPoints)
{
  outPoints.Clear();
  ZCVector2 previous = inPath.mPathStartPos;
  outPoints.Append(previous);
  bool finite = IsFinite(previous);
  for (int32 i = 0; i < inPath.mEdges.GetLength() && finite; ++i)
  {
    const ZCVGEdge& edge = inPath.mEdges[i];
    finite = IsFinite(edge.mVertex) && IsFinite(edge.mCurveControlPoint);
    if (!finite)
      break;
    const ZCVector2& c = edge.mCurveControlPoint;
    // A control point that sits on either end of the edge marks a straight line, which needs no
    // subdivision.
    const bool straight = (c.mX == previous.mX && c.mY == previous.mY) || (c.mX == edge.mVertex.mX && c.mY == edge.mVertex.mY);
    if (outPoints.GetLength() > kVGMaxFlattenedPoints)
      break;
    if (straight)
      outPoints.Append(edge.mVertex);
    else
      Subdivide(previous, c, edge.mVertex, inTolerance, 0, outPoints);
    previous = edge.mVertex;
  }
  // One bad coordinate rejects the whole path, and the caller gets an empty list instead of the
  // points gathered so far.
  if (!finite)
  {
    outPoints.Clear();
    return false;
  }
  // A closed path is taken to end on its start point, so the repeated point goes: a square of four
  // edges gives five points and keeps four. The triangulator and the stroke close the loop
  // themselves.
  if (inPath.mIsClosed && outPoints.GetLength() > 0)
    outPoints.RemoveAt(outPoints.GetLength() - 1);
  return true;
}

void ZFTessellateVGStroke(const ZCVector2* inPoints, int32 inCount, float inWidth, bool inIsClosed,
                          ZUArray<ZCVector2>& outVertices, ZUArray<uint16>& outIndices)
{
  outVertices.Clear();
  outIndices.Clear();
  // One point has no segment to stroke. Each point makes two vertices with 16-bit indices, so the
  // upper bound must keep twice the count within 65536.
  if (inCount < 2 || inCount > kVGMaxStrokePoints)
    return;
  const int32 n = inCount;
  const float h = inWidth * 0.5f;
  // The end index wraps, so segment n - 1 is the one that closes the path.
  auto normal = [&](int32 inSegment) { return Normal(inPoints[inSegment], inPoints[(inSegment + 1) % n]); };
  auto pair = [&](const ZCVector2& inP, const ZCVector2& inJ) {
    outVertices.Append(ZCVector2(inP.mX + h * inJ.mX, inP.mY + h * inJ.mY));
    outVertices.Append(ZCVector2(inP.mX - h * inJ.mX, inP.mY - h * inJ.mY));
  };
  auto quad = [&]() {
    // Joins the last two vertex pairs, so it must follow the second pair. With four vertices it
    // adds the triangles 0, 1, 2 and 1, 3, 2.
    const int32 v = outVertices.GetLength();
    const uint16 ids[6] = {uint16(v - 4), uint16(v - 3), uint16(v - 2), uint16(v - 3), uint16(v - 1), uint16(v - 2)};
    for (uint16 id : ids)
      outIndices.Append(id);
  };
  // A closed stroke begins on the bisector with its closing segment, so the first and last quads
  // share an edge. An open one is cut square at its ends.
  pair(inPoints[0], inIsClosed ? Bisector(normal(0), normal(n - 1)) : normal(0));
  for (int32 k = 1; k <= n - 2; ++k)
  {
    pair(inPoints[k], Bisector(normal(k - 1), normal(k)));
    quad();
  }
  if (inIsClosed)
  {
    pair(inPoints[n - 1], Bisector(normal(n - 2), normal(n - 1)));
    quad();
    const int32 v = outVertices.GetLength();
    // The closing quad reuses vertices 0 and 1 instead of adding a pair: with four points it is 6,
    // 7, 0 and 7, 1, 0.
    const uint16 ids[6] = {uint16(v - 2), uint16(v - 1), 0, uint16(v - 1), 1, 0};
    for (uint16 id : ids)
      outIndices.Append(id);
  }
  else
  {
    pair(inPoints[n - 1], normal(n - 2));
    quad();
  }
}

ZCVGCachedRenderUnit& ZFBuildVGRenderUnit(const ZOVGShape& inShape, ZCVGPath& ioPath, float inScale)
{
  // A path keeps at most four meshes. When four exist, the one with the smallest scale makes room,
  // and its buffers are released before the entry is removed.
  if (ioPath.mRenderUnits.GetLength() > 3)
  {
    int32 smallest = 0;
    for (int32 i = 1; i < ioPath.mRenderUnits.GetLength(); ++i)
    {
      if (ioPath.mRenderUnits[i].mScale < ioPath.mRenderUnits[smallest].mScale)
        smallest = i;
    }
    ReleaseUnit(ioPath.mRenderUnits[smallest]);
    ioPath.mRenderUnits.RemoveAt(smallest);
  }
  ZCVGCachedRenderUnit fresh{};
  fresh.mScale = inScale;
  fresh.mMinAcceptableScale = 0.0f;
  // A mesh made for a larger scale is fine enough for smaller ones: built at 2, it serves 0 to
  // 2.4. The reference returned holds only until the path's unit list changes.
  fresh.mMaxAcceptableScale = inScale * 1.2f;
  ioPath.mRenderUnits.Append(fresh);
  ZCVGCachedRenderUnit& unit = ioPath.mRenderUnits[ioPath.mRenderUnits.GetLength() - 1];

  ZUArray<ZCVector2> points;
  // The tolerance shrinks as the scale grows, so scale 2 allows 0.5 units; the scale must be above
  // 0. A failed path keeps its empty unit in the list, which stops it being built again at every
  // draw.
  if (!ZFFlattenVGPath(ioPath, 1.0f / inScale, points))
    return unit;
  const int32 count = points.GetLength();
  if (ioPath.mFill0StyleIndex != 0)
  {
    if (count > kVGMaxFillPoints)
      LogSkippedPath(u"fill", count);
    else if (count >= 3)
    {
      ZUArray<int16> indices;
      ZUTriangulator triangulator(points.GetBasePtr(), count);
      triangulator.Triangulate(indices);
      // Cut short, the fill would be an arbitrary part of the shape.
      if (triangulator.RanOutOfWork())
      {
        LogSkippedPath(u"fill in time", count);
        indices.Clear();
      }
      const int32 triangles = indices.GetLength() / 3;
      // The triangulator's signed indices are read as unsigned 16-bit values with the same bits.
      // The counts are set only once the buffers exist, so a unit without buffers is skipped in
      // Draw.
      if (triangles > 0 &&
          MakeBuffers(points, reinterpret_cast<const uint16*>(indices.GetBasePtr()), triangles * 3,
                      unit.mFillVertexBuffer, unit.mFillIndexBuffer))
      {
        unit.mNumFillPrims = triangles;
        unit.mMinFillVertexIndex = 0;
        unit.mMaxFillVertexIndex = count - 1;
      }
    }
  }
  if (ioPath.mLineStyleIndex != 0)
  {
    const ZCVGLineStyle* style = inShape.GetLineStyle(ioPath);
    if (count > kVGMaxStrokePoints)
      LogSkippedPath(u"stroke", count);
    else if (style)
    {
      ZUArray<ZCVector2> vertices;
      ZUArray<uint16> indices;
      ZFTessellateVGStroke(points.GetBasePtr(), count, style->mWidth, ioPath.mIsClosed != 0, vertices, indices);
      const int32 triangles = indices.GetLength() / 3;
      if (triangles > 0 &&
          MakeBuffers(vertices, indices.GetBasePtr(), triangles * 3, unit.mLineVertexBuffer, unit.mLineIndexBuffer))
      {
        unit.mNumLinePrims = triangles;
        unit.mMinLineVertexIndex = 0;
        unit.mMaxLineVertexIndex = vertices.GetLength() - 1;
      }
    }
  }
  return unit;
}

void ZFReleaseVGRenderUnits(ZCVGPath& ioPath)
{
  for (int32 i = 0; i < ioPath.mRenderUnits.GetLength(); ++i)
    ReleaseUnit(ioPath.mRenderUnits[i]);
  ioPath.mRenderUnits.Clear();
}

void ZFClearVGRenderCaches()
{
  if (!ZOVGShape::sClass)
    return;
  // The shapes stay usable: their unit lists are now empty, so the next Draw builds the meshes
  // again.
  for (ZUObjectIterator<ZOVGShape> it(ZOVGShape::sClass, 0); it.IsValid(); it.Next())
  {
    ZOVGShape* shape = it.GetCurrent();
    for (int32 p = 0; p < shape->mPaths.GetLength(); ++p)
      ZFReleaseVGRenderUnits(shape->mPaths[p]);
  }
}

// ---- Text ------------------------------------------------------------------------------------

void ZOVGText::Draw()
{
  if (mText.GetStringLength() == 0)
    return;
  ZU2DDrawer* drawer = gDraw.mDrawer;
  if (!drawer || !gDraw.mMapping.IsValid())
  {
    GetTextNode();
    return;
  }
  ZOFont* font = mFont ? mFont : static_cast<ZOFont*>(ZFGetLittleFont());
  drawer->SetFont(font);
  // Only two corners are transformed, so the text box stays upright under a rotation. The minimum
  // and maximum below keep it in order when the matrix mirrors.
  const ZCVector2 a = gDraw.mMapping.ToPixels(VGRenderApply2D(gDraw.mMatrix, mBounds.mTopLeft.mX, mBounds.mTopLeft.mY));
  const ZCVector2 b =
      gDraw.mMapping.ToPixels(VGRenderApply2D(gDraw.mMatrix, mBounds.mBottomRight.mX, mBounds.mBottomRight.mY));
  ZCRect rect(std::fmin(a.mX, b.mX), std::fmin(a.mY, b.mY), std::fmax(a.mX, b.mX), std::fmax(a.mY, b.mY));
  const float* m = gDraw.mMatrix.mElements;
  // The length of the matrix's second row, so the text size follows the vertical scale.
  const float scale = std::sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]);
  if (std::fabs(1.0f - scale) > 0.0001f)
  {
    // Scaled text is moved along y by one and a half line heights per unit of scale: with a line
    // height of 20, scale 2 moves it down by 30 and scale 0.5 up by 15.
    const float shift = (1.0f - scale) * 1.5f * -drawer->mLineHeight;
    rect.mTopLeft.mY += shift;
    rect.mBottomRight.mY += shift;
  }
  drawer->mTextScale = scale;
  const ZCVGColorTransform& t = gDraw.mColor;
  ZCByteColor color;
  // Text goes through the 2D drawer, so the colour transform is worked out here instead of in the
  // graphic's pixel shader.
  color.mR = ColorByte(mColor.mR * t.mMul.mR + t.mAdd.mR);
  color.mG = ColorByte(mColor.mG * t.mMul.mG + t.mAdd.mG);
  color.mB = ColorByte(mColor.mB * t.mMul.mB + t.mAdd.mB);
  color.mA = ColorByte(mColor.mA * t.mMul.mA + t.mAdd.mA);
  drawer->SetColor(color);
  // The batch constant is the depth vector's first component for this text only.
  const float batchConstant = drawer->mColorMultiplier;
  drawer->SetOpacity(gDraw.mDepth);
  ZRDrawRichText(rect, GetTextNode(), nullptr, font, mAlignment, drawer);
  drawer->mTextScale = 1.0f;
  // Flushed while this text's opacity is still set; restoring it first would let the batched text
  // draw with the old value.
  drawer->Flush();
  drawer->SetOpacity(batchConstant);
}
