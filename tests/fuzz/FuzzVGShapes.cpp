// Vector-graphics shapes, buttons and sprites as a container could hold them: their paths,
// styles, placements, masks and hit layers come from the input. The graphic is drawn on the
// recording device (flattening, ear clipping, strokes, masks), then its buttons are collected,
// hit-tested and sent key codes. Drawing must end with no mask in force, every path must keep at
// most four render units whose meshes fit 16-bit indices, and hit areas must come out ordered.
//
// Input: u8 flags (bit 0 keep the aspect ratio), u16 frame width, u16 frame height; u8 shape
// count (at most 6), each: u8 path count (at most 4), each path: u8 fill index, u8 line index,
// u8 closed, f32 x2 start, u8 edge count, each edge f32 x4 (control, vertex); u8 fill styles
// (at most 3), each u8 type and f32 x4 colour; u8 line styles (at most 2), each f32 width and u8
// use-fill flag. Then u8 button count (at most 3), each u8 layer count (at most 4), each u8 shape
// pick and u8 state mask. Then two sprites (an inner one, then the root), each u8 layer count
// (at most 10), each: u8 kind (0 shape, 1 button, 2 the inner sprite, for the root only), u8
// pick, u8 depth, u8 clip depth, f32 x6 (a, b, tx, c, d, ty). Then u8 code count (at most 8),
// each u16 key code.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ui/UIScreen.h"
#include "engine/ui/VectorGraphicsHost.h"
#include "engine/ui/VectorGraphicsInput.h"
#include "engine/ui/VectorGraphicsInstances.h"
#include "engine/ui/VectorGraphicsRender.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/fuzz/FuzzFontSupport.h"

namespace
{
template <class T>
T* MakeVGObject()
{
  return static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
}

ZCVGPath ReadPath(ZTFuzzInput& ioInput)
{
  ZCVGPath path{};
  path.mFill0StyleIndex = ioInput.Byte();
  path.mLineStyleIndex = ioInput.Byte();
  path.mIsClosed = ioInput.Byte() & 1;
  path.mPathStartPos.mX = ioInput.Take<float>();
  path.mPathStartPos.mY = ioInput.Take<float>();
  const int32 edges = ioInput.Byte();
  for (int32 i = 0; i < edges && !ioInput.AtEnd(); ++i)
  {
    ZCVGEdge edge{};
    edge.mCurveControlPoint.mX = ioInput.Take<float>();
    edge.mCurveControlPoint.mY = ioInput.Take<float>();
    edge.mVertex.mX = ioInput.Take<float>();
    edge.mVertex.mY = ioInput.Take<float>();
    path.mEdges.Append(edge);
  }
  return path;
}

ZOVGShape* ReadShape(ZTFuzzInput& ioInput)
{
  ZOVGShape* shape = MakeVGObject<ZOVGShape>();
  const int32 paths = ioInput.Byte() % 5;
  for (int32 i = 0; i < paths; ++i)
    shape->mPaths.Append(ReadPath(ioInput));
  const int32 fills = ioInput.Byte() % 4;
  for (int32 i = 0; i < fills; ++i)
  {
    ZCVGFillStyle fill{};
    fill.mFillStyleType = ioInput.Byte() % 9;
    fill.mColor = ZCFloatColor(ioInput.Take<float>(), ioInput.Take<float>(), ioInput.Take<float>(),
                               ioInput.Take<float>());
    fill.mFillTransformMatrix.SetIdentity();
    shape->mFillStyles.Append(fill);
  }
  const int32 lines = ioInput.Byte() % 3;
  for (int32 i = 0; i < lines; ++i)
  {
    ZCVGLineStyle line{};
    line.mWidth = ioInput.Take<float>();
    line.mUseFillType = ioInput.Byte() & 1;
    line.mColor = ZCFloatColor(1, 1, 1, 1);
    shape->mLineStyles.Append(line);
  }
  return shape;
}

ZCMatrix ReadMatrix(ZTFuzzInput& ioInput)
{
  ZCMatrix m;
  m.SetIdentity();
  m.mElements[0] = ioInput.Take<float>();
  m.mElements[1] = ioInput.Take<float>();
  m.mElements[3] = ioInput.Take<float>();
  m.mElements[4] = ioInput.Take<float>();
  m.mElements[5] = ioInput.Take<float>();
  m.mElements[7] = ioInput.Take<float>();
  return m;
}

void ReadSprite(ZTFuzzInput& ioInput, ZOVGSprite* ioSprite, const std::vector<ZOVGShape*>& inShapes,
                const std::vector<ZOVGButton*>& inButtons, ZOVGSprite* inInner)
{
  static const ZChar* const kNames[] = {u"Start", u"Quit", u"Menu", u"Clip"};
  const int32 layers = ioInput.Byte() % 11;
  for (int32 i = 0; i < layers; ++i)
  {
    const uint8_t kind = ioInput.Byte() % 3;
    const uint8_t pick = ioInput.Byte();
    ZCVGLayer layer{};
    layer.mDepth = ioInput.Byte();
    ZCVGFrameData data{};
    data.mClipDepth = ioInput.Byte();
    data.mMatrix = ReadMatrix(ioInput);
    data.mInstanceID = ZUID(kNames[pick % 4]);
    if (kind == 0 && !inShapes.empty())
      data.mCharacter = inShapes[pick % inShapes.size()];
    else if (kind == 1 && !inButtons.empty())
      data.mCharacter = inButtons[pick % inButtons.size()];
    else if (kind == 2)
      data.mCharacter = inInner;
    layer.mFrames.Append(data);
    ioSprite->mLayers.Append(layer);
  }
}

void CheckUnits(const ZOVGShape* inShape)
{
  for (int32 p = 0; p < inShape->mPaths.GetLength(); ++p)
  {
    const ZCVGPath& path = inShape->mPaths[p];
    ZT_FUZZ_CHECK(path.mRenderUnits.GetLength() <= 4);
    for (int32 u = 0; u < path.mRenderUnits.GetLength(); ++u)
    {
      const ZCVGCachedRenderUnit& unit = path.mRenderUnits[u];
      ZT_FUZZ_CHECK(unit.mNumFillPrims == 0 || unit.mMaxFillVertexIndex < 65536);
      ZT_FUZZ_CHECK(unit.mNumLinePrims == 0 || unit.mMaxLineVertexIndex < 65536);
    }
  }
}

int FuzzVGShapes(const uint8_t* inData, size_t inSize)
{
  ZTStartFontFuzzing();
  ZTFontFuzzDevice device;
  ZTFuzzInput input(inData, inSize);
  const uint8_t flags = input.Byte();
  const float width = float(input.Take<uint16_t>());
  const float height = float(input.Take<uint16_t>());
  ZFInitVGScript();
  {
    std::vector<ZOVGShape*> shapes;
    const int32 shapeCount = input.Byte() % 7;
    for (int32 i = 0; i < shapeCount; ++i)
      shapes.push_back(ReadShape(input));
    std::vector<ZOVGButton*> buttons;
    const int32 buttonCount = input.Byte() % 4;
    for (int32 i = 0; i < buttonCount; ++i)
    {
      ZOVGButton* button = MakeVGObject<ZOVGButton>();
      const int32 layers = input.Byte() % 5;
      for (int32 l = 0; l < layers; ++l)
      {
        ZCVGButtonLayer layer{};
        const uint8_t pick = input.Byte();
        layer.mCharacter = shapes.empty() ? nullptr : shapes[pick % shapes.size()];
        layer.mStateMask = input.Byte();
        layer.mDepth = l + 1;
        layer.mMatrix.SetIdentity();
        button->mLayers.Append(layer);
      }
      buttons.push_back(button);
    }
    ZOVGSprite* inner = MakeVGObject<ZOVGSprite>();
    inner->mFrameCount = 1;
    inner->mSecondsPerFrame = 0.1f;
    ReadSprite(input, inner, shapes, buttons, nullptr);
    ZOVGSprite* root = MakeVGObject<ZOVGSprite>();
    root->mFrameCount = 1;
    root->mSecondsPerFrame = 0.1f;
    root->mFrameRect = ZCRect(0, 0, width, height);
    ReadSprite(input, root, shapes, buttons, inner);

    ZOUIScreen* screen = MakeVGObject<ZOUIScreen>();
    screen->mVGSprite = root;
    screen->mShouldMaintainVGAspectRatio = flags & 1;
    screen->mSendAllInputToVG = 1;
    ZUVGCharacterInstanceData* instance = root->CreateInstanceData(nullptr);
    screen->mSpriteInstanceData = instance;
    for (int32 pass = 0; pass < 2; ++pass)
    {
      ZFDrawVGScreen(screen, nullptr);
      ZT_FUZZ_CHECK(ZFGetVGStencilLevel() == 0);
      ZT_FUZZ_CHECK(ZFGetVGMaskNesting() == 0);
    }
    for (ZOVGShape* shape : shapes)
      CheckUnits(shape);

    ZUArray<ZUVGButtonHit> hits;
    ZFCollectVGButtons(screen, hits);
    for (int32 i = 0; i < hits.GetLength(); ++i)
    {
      const ZCRect& r = hits[i].mBounds;
      const bool empty = r.mTopLeft.mX > r.mBottomRight.mX;
      ZT_FUZZ_CHECK(empty || !(r.mTopLeft.mY > r.mBottomRight.mY));
      ZFHitTestVGButtons(hits, ZCVector2((r.mTopLeft.mX + r.mBottomRight.mX) * 0.5f, r.mTopLeft.mY));
    }
    const int32 codes = input.Byte() % 9;
    for (int32 i = 0; i < codes; ++i)
      ZFHandleVGInput(screen, 0, input.Take<uint16_t>(), 0);
    ZFHandleVGPointerMoved(screen, 0, 2000);

    screen->mSpriteInstanceData = nullptr;
    delete instance;
    screen->mVGSprite = nullptr;
    screen->SetIsGarbage(true);
    root->SetIsGarbage(true);
    inner->SetIsGarbage(true);
    for (ZOVGButton* button : buttons)
      button->SetIsGarbage(true);
    for (ZOVGShape* shape : shapes)
      shape->SetIsGarbage(true);
    ZFCollectGarbage();
  }
  ZFShutdownVGScript();
  return 0;
}

// ---- Seeds -----------------------------------------------------------------------------------

struct SeedWriter
{
  std::vector<uint8_t> mBytes;
  void U8(int inValue) { mBytes.push_back(uint8_t(inValue)); }
  void U16(int inValue)
  {
    U8(inValue & 0xFF);
    U8(inValue >> 8);
  }
  void F32(float inValue)
  {
    uint8_t raw[4];
    std::memcpy(raw, &inValue, 4);
    mBytes.insert(mBytes.end(), raw, raw + 4);
  }
  // A closed straight-edged path through the points.
  void Path(int inFill, int inLine, const std::vector<std::pair<float, float>>& inPoints, bool inClosed = true)
  {
    U8(inFill);
    U8(inLine);
    U8(inClosed ? 1 : 0);
    F32(inPoints[0].first);
    F32(inPoints[0].second);
    const size_t edges = inClosed ? inPoints.size() : inPoints.size() - 1;
    U8(int(edges));
    for (size_t i = 1; i <= edges; ++i)
    {
      const auto& p = inPoints[i % inPoints.size()];
      for (int k = 0; k < 2; ++k)
      {
        F32(p.first);
        F32(p.second);
      }
    }
  }
  void Rect(float inLeft, float inTop, float inRight, float inBottom, int inLine = 0)
  {
    Path(1, inLine, {{inLeft, inTop}, {inLeft, inBottom}, {inRight, inBottom}, {inRight, inTop}});
  }
  void Fill(int inType)
  {
    U8(inType);
    for (float c : {0.5f, 0.25f, 1.0f, 1.0f})
      F32(c);
  }
  void Layer(int inKind, int inPick, int inDepth, int inClip, float inX, float inY)
  {
    U8(inKind);
    U8(inPick);
    U8(inDepth);
    U8(inClip);
    for (float v : {1.0f, 0.0f, inX, 0.0f, 1.0f, inY})
      F32(v);
  }
};

// The menu of the fixture graphics: a stroked background, a curved circle masking stripes, two
// buttons with hit layers; keys Down, Enter, Escape.
std::vector<uint8_t> MenuSeed()
{
  SeedWriter w;
  w.U8(1);
  w.U16(400);
  w.U16(300);
  w.U8(4);
  // 0: background, filled and stroked.
  w.U8(1);
  w.Rect(0, 0, 400, 300, 1);
  w.U8(1);
  w.Fill(0);
  w.U8(1);
  w.F32(6.0f);
  w.U8(0);
  // 1: the circle, eight curved edges.
  w.U8(1);
  w.U8(1);
  w.U8(0);
  w.U8(1);
  w.F32(360);
  w.F32(150);
  w.U8(8);
  for (int i = 0; i < 8; ++i)
  {
    const float a0 = -6.2831853f * float(i) / 8.0f, a1 = -6.2831853f * float(i + 1) / 8.0f;
    const float am = (a0 + a1) / 2, rc = 60.0f / std::cos(3.14159265f / 8.0f);
    w.F32(300 + rc * std::cos(am));
    w.F32(150 + rc * std::sin(am));
    w.F32(300 + 60 * std::cos(a1));
    w.F32(150 + 60 * std::sin(a1));
  }
  w.U8(1);
  w.Fill(0);
  w.U8(0);
  // 2: stripes.
  w.U8(4);
  for (int k = 0; k < 4; ++k)
    w.Rect(220, 70 + 40.0f * k, 380, 80 + 40.0f * k);
  w.U8(1);
  w.Fill(1);
  w.U8(0);
  // 3: a button face.
  w.U8(1);
  w.Rect(0, 0, 140, 40);
  w.U8(1);
  w.Fill(5);
  w.U8(1);
  w.F32(2.0f);
  w.U8(1);
  // Buttons: normal, hilight and hit layers of the face.
  w.U8(2);
  for (int b = 0; b < 2; ++b)
  {
    w.U8(3);
    for (int mask : {1, 2, 8})
    {
      w.U8(3);
      w.U8(mask);
    }
  }
  // The inner sprite: a mask of the circle over the stripes.
  w.U8(2);
  w.Layer(0, 1, 1, 2, 0, 0);
  w.Layer(0, 2, 2, 0, 0, 0);
  // The root: background, the inner sprite, two buttons, and a mask holding the inner sprite.
  w.U8(5);
  w.Layer(0, 0, 1, 0, 0, 0);
  w.Layer(2, 0, 2, 0, 0, 0);
  w.Layer(1, 0, 3, 0, 40, 120);
  w.Layer(1, 1, 4, 0, 40, 200);
  w.Layer(2, 3, 5, 9, 0, 0);
  w.U8(3);
  w.U16(40);
  w.U16(13);
  w.U16(27);
  return w.mBytes;
}

// Hostile numbers: a non-finite point, a huge curve, a zero-width graphic and a long path.
std::vector<uint8_t> HostileSeed(int inWhich)
{
  SeedWriter w;
  w.U8(0);
  w.U16(inWhich == 2 ? 0 : 100);
  w.U16(100);
  w.U8(1);
  w.U8(1);
  if (inWhich == 0)
    w.Path(1, 1, {{0, 0}, {std::nanf(""), 5}, {10, 10}});
  else if (inWhich == 1)
  {
    // Stroked only: the curve ends at the depth limit with thousands of points, which a fill
    // would hand to the ear clipper.
    w.U8(0);
    w.U8(1);
    w.U8(0);
    w.F32(0);
    w.F32(0);
    w.U8(1);
    w.F32(1e30f);
    w.F32(-1e30f);
    w.F32(5);
    w.F32(5);
  }
  else
  {
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < 255; ++i)
      points.push_back({float(i % 16) * 6.0f, float(i / 16) * 6.0f});
    w.Path(1, 1, points, false);
  }
  w.U8(1);
  w.Fill(0);
  w.U8(1);
  w.F32(inWhich == 1 ? std::numeric_limits<float>::infinity() : 1.0f);
  w.U8(0);
  w.U8(0);
  w.U8(0);
  w.U8(2);
  w.Layer(0, 0, 1, 3, 0, 0);
  w.Layer(0, 0, 2, 0, 10, 10);
  w.U8(0);
  return w.mBytes;
}
}  // namespace

void ZTVGShapesSeeds(const std::filesystem::path& inFolder)
{
  std::filesystem::create_directories(inFolder);
  const std::pair<const char*, std::vector<uint8_t>> seeds[] = {
      {"menu", MenuSeed()},
      {"nan_point", HostileSeed(0)},
      {"huge_curve", HostileSeed(1)},
      {"zero_width_long_path", HostileSeed(2)},
  };
  for (const auto& seed : seeds)
  {
    std::ofstream out(inFolder / seed.first, std::ios::binary);
    out.write(reinterpret_cast<const char*>(seed.second.data()), std::streamsize(seed.second.size()));
  }
}

ZT_FUZZ_TARGET(vg_shapes, FuzzVGShapes)
