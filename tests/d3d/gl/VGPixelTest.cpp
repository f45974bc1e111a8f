// Vector graphics drawn on the GL device through the shipped vector-graphics shaders: a flat fill
// where its path is and nowhere else, the colour transform, a stroke along the edge, a gradient
// reading its ramp, each fill mode reading the ramp at its own coordinates, and a mask letting
// content through only inside it.
#include "tests/d3d/gl/FixedShaderGLFixture.h"

#include <cmath>

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "engine/ui/VectorGraphicsHost.h"
#include "engine/ui/VectorGraphicsInstances.h"
#include "engine/ui/VectorGraphicsRender.h"

namespace
{
class VGPixelTest : public ZTFixedShaderGLTest
{
protected:
  void SetUp() override
  {
    ZTFixedShaderGLTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_NE(gVectorGraphicsLinkedShader, nullptr);
    // Masks need a stencil of the target's size.
    ASSERT_EQ(mDevice->CreateDepthStencilSurface(640, 480, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, 0, &mDepth,
                                                 nullptr),
              D3D_OK);
    mDevice->SetDepthStencilSurface(mDepth);
    ZFInitVGScript();
    mGraphic = Make<ZOVGSprite>();
    mGraphic->mFrameCount = 1;
    mGraphic->mSecondsPerFrame = 0.1f;
    mGraphic->mFrameRect = ZCRect(0, 0, 400, 300);
  }
  void TearDown() override
  {
    if (mDevice)
    {
      delete mRoot;
      mRoot = nullptr;
      ZFClearVGRenderCaches();
      ZFShutdownVGScript();
      mDevice->SetDepthStencilSurface(nullptr);
      if (mDepth)
        mDepth->Release();
      mDepth = nullptr;
    }
    ZTFixedShaderGLTest::TearDown();
  }

  template <class T>
  T* Make()
  {
    T* object = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    object->SetIsRoot(true);
    mRooted.push_back(object);
    return object;
  }

  // A closed polygon path (counter-clockwise on the screen) with fill style 1 and/or line style 1.
  static ZCVGPath Polygon(const std::vector<ZCVector2>& inPoints, bool inFill, bool inStroke)
  {
    ZCVGPath path{};
    path.mPathStartPos = inPoints[0];
    for (size_t i = 1; i <= inPoints.size(); ++i)
    {
      ZCVGEdge edge{};
      edge.mVertex = inPoints[i % inPoints.size()];
      edge.mCurveControlPoint = edge.mVertex;
      path.mEdges.Append(edge);
    }
    path.mIsClosed = 1;
    path.mFill0StyleIndex = inFill ? 1 : 0;
    path.mLineStyleIndex = inStroke ? 1 : 0;
    return path;
  }

  ZOVGShape* Rect(float inLeft, float inTop, float inRight, float inBottom, ZCFloatColor inColor)
  {
    ZOVGShape* shape = Make<ZOVGShape>();
    shape->mPaths.Append(
        Polygon({{inLeft, inTop}, {inLeft, inBottom}, {inRight, inBottom}, {inRight, inTop}}, true, false));
    ZCVGFillStyle fill{};
    fill.mColor = inColor;
    shape->mFillStyles.Append(fill);
    return shape;
  }

  ZOVGShape* Circle(float inX, float inY, float inRadius)
  {
    ZOVGShape* shape = Make<ZOVGShape>();
    std::vector<ZCVector2> points;
    for (int32 i = 0; i < 32; ++i)
    {
      const float a = -6.2831853f * float(i) / 32.0f;
      points.push_back(ZCVector2(inX + inRadius * std::cos(a), inY + inRadius * std::sin(a)));
    }
    shape->mPaths.Append(Polygon(points, true, false));
    ZCVGFillStyle fill{};
    fill.mColor = ZCFloatColor(1, 1, 1, 1);
    shape->mFillStyles.Append(fill);
    return shape;
  }

  ZCVGFrameData& Place(ZOVGCharacter* inCharacter, int32 inDepth, int32 inClipDepth = 0)
  {
    ZCVGLayer layer{};
    layer.mDepth = inDepth;
    ZCVGFrameData data{};
    data.mMatrix.SetIdentity();
    data.mCharacter = inCharacter;
    data.mClipDepth = inClipDepth;
    data.mColorTransform.mMul = ZCFloatColor(1, 1, 1, 1);
    layer.mFrames.Append(data);
    mGraphic->mLayers.Append(layer);
    return mGraphic->mLayers[mGraphic->mLayers.GetLength() - 1].mFrames[0];
  }

  // The graphic drawn on black; content (x, y) lands at pixel (1.6 x, 1.6 y).
  std::vector<uint32_t> DrawGraphic()
  {
    delete mRoot;
    mRoot = mGraphic->CreateInstanceData(nullptr);
    ZRBeginScene();
    ZRClear(1 | 2 | 4, ZCByteColor(0, 0, 0, 255), 1.0f, 0);
    ZRSetViewport(ZCRect(0.0f, 0.0f, 640.0f, 480.0f));
    ZRSetDepthState(0, 0, 7);
    ZFDrawVGRoot(mRoot, mGraphic->mFrameRect, true, nullptr);
    ZREndScene();
    return Read(mTarget);
  }

  static uint32_t At(const std::vector<uint32_t>& inPixels, float inX, float inY)
  {
    return inPixels[size_t(int32(inY * 1.6f)) * 640 + size_t(int32(inX * 1.6f))] & 0xFFFFFFu;
  }

  ZOVGSprite* mGraphic = nullptr;
  ZUVGCharacterInstanceData* mRoot = nullptr;
  IDirect3DSurface9* mDepth = nullptr;
};

TEST_F(VGPixelTest, FillsStrokesAndColourTransformsLandWhereTheirPathsAre)
{
  ZOVGShape* solid = Rect(20, 20, 120, 100, ZCFloatColor(1, 0, 0, 1));
  ZCVGFrameData& placed = Place(solid, 1);
  ZOVGShape* framed = Rect(200, 150, 300, 250, ZCFloatColor(0, 0, 1, 1));
  ZCVGLineStyle line{};
  line.mWidth = 10.0f;
  line.mColor = ZCFloatColor(1, 1, 1, 1);
  framed->mLineStyles.Append(line);
  framed->mPaths[0].mLineStyleIndex = 1;
  Place(framed, 2);
  std::vector<uint32_t> pixels = DrawGraphic();
  EXPECT_EQ(At(pixels, 70, 60), 0xFF0000u);
  EXPECT_EQ(At(pixels, 130, 60), 0u);
  EXPECT_EQ(At(pixels, 70, 110), 0u);
  EXPECT_EQ(At(pixels, 250, 200), 0x0000FFu);
  EXPECT_EQ(At(pixels, 200, 200), 0xFFFFFFu);  // on the stroke
  EXPECT_EQ(At(pixels, 250, 253), 0xFFFFFFu);  // inside its half width past the edge
  EXPECT_EQ(At(pixels, 250, 260), 0u);

  // Multiplier 0.5 on red, addend 0.25 on green.
  placed.mUsesColorTransform = 1;
  placed.mColorTransform.mMul = ZCFloatColor(0.5f, 1, 1, 1);
  placed.mColorTransform.mAdd = ZCFloatColor(0, 0.25f, 0, 0);
  pixels = DrawGraphic();
  const uint32_t c = At(pixels, 70, 60);
  EXPECT_NEAR(int((c >> 16) & 0xFF), 128, 1);
  EXPECT_NEAR(int((c >> 8) & 0xFF), 64, 1);
}

TEST_F(VGPixelTest, AGradientReadsItsRamp)
{
  ZOVGShape* shape = Rect(20, 20, 220, 120, ZCFloatColor(1, 0, 0, 1));
  shape->mFillStyles[0].mFillStyleType = 1;
  shape->mFillStyles[0].mTexture = nullptr;
  // A ramp of one colour: the fill shows it whatever the coordinates.
  ZO2DTexture* ramp = MakePicture(4, 4, 0xFF00FF00u);
  shape->mFillStyles[0].mTexture = static_cast<ZOVGTexture*>(static_cast<ZOObject*>(ramp));
  shape->mFillStyles[0].mFillTransformMatrix.SetIdentity();
  Place(shape, 1);
  const std::vector<uint32_t> pixels = DrawGraphic();
  EXPECT_EQ(At(pixels, 100, 70), 0x00FF00u);
  EXPECT_EQ(At(pixels, 230, 70), 0u);
}

// Each fill mode reads its own coordinates of the ramp: the texture is 4 x 3, its middle row red in
// the left half and green in the right, its top and bottom rows blue. The fill space spans the
// shape (u = x / 200, v = y / 120), and the point looked at is (u, v) = (0.125, 0.83): a linear
// gradient reads u on the middle row (red), a radial one the distance 0.84 on it (green), a bitmap
// the bottom row (blue), and a flat fill its own colour even when a bitmap fill drawn just before
// left the ramp bound.
struct ZTFillModeRow
{
  const char* mName;
  int32 mFillStyleType;
  uint32_t mExpected;
};

class VGFillModeTest : public VGPixelTest, public ::testing::WithParamInterface<ZTFillModeRow>
{
};

TEST_P(VGFillModeTest, TheFillReadsTheRampWhereItsModeSays)
{
  const uint32_t r = 0xFFFF0000u, g = 0xFF00FF00u, b = 0xFF0000FFu;
  ZO2DTexture* ramp = MakePicture(4, 3, {b, b, b, b, r, r, g, g, b, b, b, b});
  ZOVGTexture* rampTexture = static_cast<ZOVGTexture*>(static_cast<ZOObject*>(ramp));
  // A bitmap-filled square away from the point, drawn first.
  ZOVGShape* before = Rect(300, 10, 340, 50, ZCFloatColor(1, 1, 1, 1));
  before->mFillStyles[0].mFillStyleType = 4;
  before->mFillStyles[0].mTexture = rampTexture;
  before->mFillStyles[0].mFillTransformMatrix.SetIdentity();
  Place(before, 1);
  ZOVGShape* shape = Rect(0, 0, 200, 120, ZCFloatColor(1, 1, 0, 1));
  ZCVGFillStyle& fill = shape->mFillStyles[0];
  fill.mFillStyleType = GetParam().mFillStyleType;
  fill.mTexture = GetParam().mFillStyleType != 0 ? rampTexture : nullptr;
  fill.mFillTransformMatrix.SetIdentity();
  fill.mFillTransformMatrix.mElements[0] = 1.0f / 200.0f;
  fill.mFillTransformMatrix.mElements[5] = 1.0f / 120.0f;
  Place(shape, 2);
  const std::vector<uint32_t> pixels = DrawGraphic();
  EXPECT_EQ(At(pixels, 25, 100), GetParam().mExpected & 0xFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(Modes, VGFillModeTest,
                         ::testing::Values(ZTFillModeRow{"Flat", 0, 0xFFFFFF00u},
                                           ZTFillModeRow{"LinearGradient", 1, 0xFFFF0000u},
                                           ZTFillModeRow{"RadialGradient", 2, 0xFF00FF00u},
                                           ZTFillModeRow{"FocalGradient", 3, 0xFF00FF00u},
                                           ZTFillModeRow{"Bitmap", 4, 0xFF0000FFu}),
                         [](const ::testing::TestParamInfo<ZTFillModeRow>& inInfo) { return inInfo.param.mName; });

TEST_F(VGPixelTest, AMaskShowsItsContentOnlyInsideIt)
{
  Place(Circle(200, 150, 50), 1, 2);
  Place(Rect(100, 50, 300, 250, ZCFloatColor(0, 1, 0, 1)), 2);
  Place(Rect(0, 0, 40, 40, ZCFloatColor(1, 1, 0, 1)), 3);
  const std::vector<uint32_t> pixels = DrawGraphic();
  EXPECT_EQ(At(pixels, 200, 150), 0x00FF00u);  // inside the circle
  EXPECT_EQ(At(pixels, 240, 150), 0x00FF00u);
  EXPECT_EQ(At(pixels, 120, 70), 0u);          // in the rectangle, outside the circle
  EXPECT_EQ(At(pixels, 280, 240), 0u);
  EXPECT_EQ(At(pixels, 20, 20), 0xFFFF00u);    // after the mask: drawn everywhere
}
}  // namespace
