// Drawing vector graphics: path flattening and stroke meshes, the render-unit cache and its
// limits, the shader constants of each fill kind, colour transforms, the projection of screens
// that keep their aspect ratio, and masks through the stencil buffer.
#include <cmath>
#include <limits>

#include "engine/ui/VectorGraphicsHost.h"
#include "tests/engine/ui/VGDrawFixture.h"

namespace
{
using VGRenderTest = ZTVGDrawTest;

// Each edge pair is a control point followed by the end vertex. An edge starts where the one
// before it ended, the first at inStart, so two pairs describe a path through three vertices.
ZCVGPath CurvePath(ZCVector2 inStart, std::vector<std::pair<ZCVector2, ZCVector2>> inEdges, bool inClosed)
{
  ZCVGPath path{};
  path.mPathStartPos = inStart;
  for (const auto& edge : inEdges)
  {
    ZCVGEdge e{};
    e.mCurveControlPoint = edge.first;
    e.mVertex = edge.second;
    path.mEdges.Append(e);
  }
  path.mIsClosed = inClosed ? 1 : 0;
  return path;
}

// Each case flattens one path and compares the number of points, which includes the start: one
// straight edge gives 2. A refused path must return false and leave the array without points.
TEST_F(VGRenderTest, FlatteningFollowsEdgesCurvesAndRefusesNonFinitePoints)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct
  {
    // Doubles as the failure message, since the rows have no other name.
    const char* what;
    ZCVGPath path;
    // The greatest distance allowed between the middle of a curve piece and the middle of its
    // chord. For the curve from (0, 0) by (5, 10) to (10, 0) the distances are 5, then 1.25, then
    // 0.3125 as it is halved. Tolerance 1 therefore splits twice into four pieces and 5 points, 3
    // splits once, and 6 not at all. The perpendicular distance of a half would be only about 0.88
    // and would stop at 3 points.
    float tolerance;
    bool ok;
    // A negative value stands for a range: more than 2 points, and at most 65537, one more than
    // the 65536 pieces a depth of 16 allows.
    int32 points;
  } cases[] = {
      {"a straight edge whose control is its end gives one point", CurvePath({0, 0}, {{{5, 0}, {5, 0}}}, false), 1,
       true, 2},
      {"a control at the previous point is straight too", CurvePath({0, 0}, {{{0, 0}, {5, 0}}}, false), 1, true, 2},
      {"a closed path drops the repeated start",
       CurvePath({0, 0}, {{{0, 4}, {0, 4}}, {{4, 4}, {4, 4}}, {{0, 0}, {0, 0}}}, true), 1, true, 3},
      // The curve's midpoint is 5 from the chord's, each half's 1.25 from theirs.
      {"a curve splits until within the tolerance", CurvePath({0, 0}, {{{5, 10}, {10, 0}}}, false), 1, true, 5},
      {"a looser tolerance splits once", CurvePath({0, 0}, {{{5, 10}, {10, 0}}}, false), 3, true, 3},
      {"a tolerance past the bend does not split", CurvePath({0, 0}, {{{5, 10}, {10, 0}}}, false), 6, true, 2},
      {"a non-finite point draws nothing", CurvePath({0, 0}, {{{nan, 1}, {3, 3}}}, false), 1, false, 0},
      {"a non-finite start draws nothing", CurvePath({nan, 0}, {{{1, 1}, {1, 1}}}, false), 1, false, 0},
      // The depth limit ends the split at 2^16 pieces at most (-1: a count up to that).
      {"a huge curve ends", CurvePath({0, 0}, {{{1e30f, 1e30f}, {1, 0}}}, false), 1, true, -1},
      {"an infinite control point draws nothing",
       CurvePath({0, 0}, {{{std::numeric_limits<float>::infinity(), 0}, {1, 0}}}, false), 1, false, 0},
  };
  for (const auto& c : cases)
  {
    // A new array for each case, so a refused path can't show points left by the case before it.
    ZUArray<ZCVector2> points;
    EXPECT_EQ(ZFFlattenVGPath(c.path, c.tolerance, points), c.ok) << c.what;
    if (c.points >= 0)
      EXPECT_EQ(points.GetLength(), c.points) << c.what;
    else
      EXPECT_TRUE(points.GetLength() > 2 && points.GetLength() <= 65537) << c.what << points.GetLength();
  }
}

// A stroke of n points has 2n vertices and six indices for each quad. An open one has n - 1 quads,
// a closed one n, because the last point is joined to the first: 4 points give 18 or 24 indices.
TEST_F(VGRenderTest, StrokesMakeTwoVerticesPerPointAndQuadsBetween)
{
  // The cases pass a count with this array, so a shorter stroke is simply its first points.
  const ZCVector2 square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const struct
  {
    const char* what;
    int32 count;
    bool closed;
    int32 vertices;
    int32 indices;
  } cases[] = {
      {"closed, 4 points", 4, true, 8, 24},
      {"open, 4 points", 4, false, 8, 18},
      {"open, 2 points", 2, false, 4, 6},
      {"a single point draws nothing", 1, false, 0, 0},
  };
  for (const auto& c : cases)
  {
    ZUArray<ZCVector2> vertices;
    ZUArray<uint16> indices;
    ZFTessellateVGStroke(square, c.count, 2.0f, c.closed, vertices, indices);
    EXPECT_EQ(vertices.GetLength(), c.vertices) << c.what;
    EXPECT_EQ(indices.GetLength(), c.indices) << c.what;
  }
  // One segment along +x: the offsets lie along (d.y, -d.x) at half the width.
  ZUArray<ZCVector2> vertices;
  ZUArray<uint16> indices;
  // With width 2 the half width is 1, and the direction (1, 0) gives the offset (0, -1). Point i
  // puts its vertex 2i at the point plus the offset and 2i + 1 at the point minus it, so point 0
  // yields (0, -1) and then (0, 1).
  ZFTessellateVGStroke(square, 2, 2.0f, false, vertices, indices);
  const float expected[4][2] = {{0, -1}, {0, 1}, {10, -1}, {10, 1}};
  for (int32 i = 0; i < 4; ++i)
  {
    EXPECT_FLOAT_EQ(vertices[i].mX, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(vertices[i].mY, expected[i][1]) << i;
  }
  // Both triangles of the quad turn the same way: 0, 1, 2 and then 1, 3, 2 share the edge between
  // vertices 1 and 2.
  EXPECT_EQ(std::vector<uint16>(indices.GetBasePtr(), indices.GetBasePtr() + 6),
            (std::vector<uint16>{0, 1, 2, 1, 3, 2}));
  // Closed: the last pair joins the first.
  ZFTessellateVGStroke(square, 4, 2.0f, true, vertices, indices);
  // The arrays still held the open stroke before this call, so the closing quad is found at index
  // 18 only if the call replaces their contents. Vertices 6 and 7 belong to point 3, 0 and 1 to
  // point 0. Point 0 is the origin, so the length of vertex 0 measured below is the offset itself.
  EXPECT_EQ(std::vector<uint16>(indices.GetBasePtr() + 18, indices.GetBasePtr() + 24),
            (std::vector<uint16>{6, 7, 0, 7, 1, 0}));
  // A closed corner's offset lies on the bisector, h from the point (no miter lengthening).
  EXPECT_NEAR(std::hypot(vertices[0].mX, vertices[0].mY), 1.0f, 1e-5f);
}

// The first half builds units directly to test the limit of the cache, the second draws a graphic
// to test that a cached unit is found again.
TEST_F(VGRenderTest, RenderUnitsAreCachedPerScaleAndAtMostFour)
{
  ZOVGShape* shape = Rect(0, 0, 10, 10);
  ZCVGPath& path = shape->mPaths[0];
  // The reference is read only before the next build, because later builds change the same path's
  // list of units.
  ZCVGCachedRenderUnit& first = ZFBuildVGRenderUnit(*shape, path, 1.0f);
  // A unit built at scale 1 serves scales from 0 up to 1.2, so a small zoom needs no new one.
  EXPECT_FLOAT_EQ(first.mMaxAcceptableScale, 1.2f);
  EXPECT_EQ(first.mMinAcceptableScale, 0.0f);
  // Four corners make two triangles, and the highest vertex index is 3.
  EXPECT_EQ(first.mNumFillPrims, 2);
  EXPECT_EQ(first.mMaxFillVertexIndex, 3);
  // With the first build these make five, one more than the cache holds. Scale 0.5 is neither the
  // oldest nor the newest, so evicting by age would drop scale 1 instead and leave 0.5 to fail the
  // check below.
  for (float scale : {3.0f, 0.5f, 2.0f, 4.0f})
    ZFBuildVGRenderUnit(*shape, path, scale);
  // The loop below indexes four entries, so a shorter list has to stop the test here.
  ASSERT_EQ(path.mRenderUnits.GetLength(), 4);
  // The smallest scale went first.
  for (int32 i = 0; i < 4; ++i)
    EXPECT_NE(path.mRenderUnits[i].mScale, 0.5f);
  // Drawing at scale 1 uses the cached unit that accepts it and builds none.
  ZOVGSprite* graphic = Graphic(100, 100);
  Place(graphic, shape, 1, Identity());
  // Empties the list so that the count after drawing shows only what the draws built.
  ZFReleaseVGRenderUnits(path);
  // The first draw builds the unit for scale 1, and the second finds that scale within its range.
  Draw(graphic);
  Draw(graphic);
  EXPECT_EQ(path.mRenderUnits.GetLength(), 1);
  EXPECT_EQ(Draws().size(), 1u);
}

// Going past a limit must leave that part with no primitives and log one message for it, while a
// part the path doesn't use logs nothing.
TEST_F(VGRenderTest, PathsPastTheIndexLimitsAreNotDrawnAndSaySo)
{
  // A fill takes at most 32,767 corners (the triangulator); a stroke two vertices a point under
  // the 16-bit indices.
  const struct
  {
    // At 32767 points a stroke needs 65534 vertices, which 16-bit indices can still address. At
    // 40000 it needs 80000, and the fill is over its own limit too, hence two messages.
    int32 points;
    bool fill;
    bool stroke;
    bool strokeDrawn;
    int32 lines;
  } cases[] = {
      {32767, false, true, true, 0},
      {40000, true, true, false, 2},
      {70000, true, false, false, 1},
  };
  for (const auto& c : cases)
  {
    ZOVGShape* shape = Make<ZOVGShape>();
    std::vector<ZCVector2> points;
    // Lays the points out in rows of 200: point 199 is (199, 0) and point 200 is (0, 1). No two
    // coincide, so none could be merged to bring the count under a limit.
    for (int32 i = 0; i < c.points; ++i)
      points.push_back(ZCVector2(float(i % 200), float(i / 200)));
    shape->mPaths.Append(Path(points, c.fill, c.stroke, false));
    shape->mFillStyles.Append(ZCVGFillStyle{});
    ZCVGLineStyle line{};
    line.mWidth = 1.0f;
    shape->mLineStyles.Append(line);
    // A new capture for each case keeps the messages of the previous one out of the count.
    delete mLog;
    mLog = new ZTestLogCapture;
    ZCVGCachedRenderUnit& unit = ZFBuildVGRenderUnit(*shape, shape->mPaths[0], 1.0f);
    // Zero in each case, for two reasons: the first path has no fill, and the other two have more
    // corners than a fill takes.
    EXPECT_EQ(unit.mNumFillPrims, 0) << c.points;
    EXPECT_EQ(unit.mNumLinePrims > 0, c.strokeDrawn) << c.points;
    int32 said = 0;
    for (const std::u16string& logged : mLog->Lines())
      said += logged.find(u"too big") != std::u16string::npos ? 1 : 0;
    EXPECT_EQ(said, c.lines) << c.points;
  }
}

// Each case draws one path and reads back the registers and the sampler calls that the fill kind
// decides.
TEST_F(VGRenderTest, FillKindsSetTheirModeConstantsAndTextures)
{
  ZOVGTexture* texture = Make<ZOVGTexture>();
  ZCMatrix fillTransform = Identity();
  // A marker looked for later in the first component of vertex constant 42, which shows whether
  // the fill transform reached the shader.
  fillTransform.mElements[0] = 0.25f;
  const struct
  {
    const char* what;
    int32 fillType;
    bool asStroke;
    bool strokeUsesFill;
    // 0 is a plain colour, 1 a bitmap, 2 a linear gradient and 3 a radial or focal one. A kind
    // that isn't known falls back to 0.
    float mode;
    bool clampU;
    bool fillTransformSet;
  } cases[] = {
      {"solid", 0, false, false, 0, false, false},
      {"linear gradient", 1, false, false, 2, true, true},
      {"radial gradient", 2, false, false, 3, true, true},
      {"focal gradient", 3, false, false, 3, true, true},
      {"bitmap", 5, false, false, 1, false, true},
      {"unknown kind", 9, false, false, 0, false, false},
      {"stroke with its fill", 1, true, true, 2, true, true},
      {"plain stroke", 1, true, false, 0, false, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    ZOVGShape* shape = Rect(0, 0, 10, 10);
    ZCVGFillStyle style{};
    style.mFillStyleType = c.fillType;
    style.mColor = ZCFloatColor(0.25f, 0.5f, 0.75f, 1.0f);
    style.mTexture = texture;
    style.mFillTransformMatrix = fillTransform;
    if (c.asStroke)
    {
      // Index 0 means no fill, which leaves the stroke as the only draw. Line style 1 is the one
      // appended below, stored at position 0.
      shape->mPaths[0].mFill0StyleIndex = 0;
      shape->mPaths[0].mLineStyleIndex = 1;
      ZCVGLineStyle line{};
      line.mWidth = 2.0f;
      line.mColor = ZCFloatColor(0.1f, 0.2f, 0.3f, 0.4f);
      line.mUseFillType = c.strokeUsesFill ? 1 : 0;
      // Set even for the plain stroke, so that case proves the line's fill style is ignored unless
      // mUseFillType is on.
      line.mFillStyle = style;
      shape->mLineStyles.Append(line);
    }
    else
    {
      shape->mFillStyles[0] = style;
    }
    // Registers of an earlier case must not pass for this one's.
    const float clear[4 * 8] = {-7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7,
                                -7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7};
    // Covers pixel constants 8 to 11 and vertex constants 41 to 45. No case expects -7, so a
    // register that the draw leaves alone can't match by chance.
    gD3DDevice->SetPixelShaderConstantF(8, clear, 4);
    gD3DDevice->SetVertexShaderConstantF(41, clear, 5);
    ZOVGSprite* graphic = Graphic(100, 100);
    Place(graphic, shape, 1, Identity());
    Draw(graphic);
    ASSERT_EQ(Draws().size(), 1u);
    // The pixel and the vertex shader each get the mode in a register of their own, and the two
    // must agree.
    EXPECT_EQ(PixelConstant(11)[0], c.mode);
    EXPECT_EQ(VertexConstant(41)[0], c.mode);
    // Only the plain colour modes are checked for a colour. For a stroke it has to be the line's
    // colour, not that of the fill style it carries.
    if (c.fillType == 0 || (c.asStroke && !c.strokeUsesFill))
    {
      const float* color = PixelConstant(8);
      const ZCFloatColor expected = c.asStroke ? ZCFloatColor(0.1f, 0.2f, 0.3f, 0.4f) : style.mColor;
      EXPECT_EQ(color[0], expected.mR);
      EXPECT_EQ(color[3], expected.mA);
    }
    EXPECT_EQ(VertexConstant(42)[0] == 0.25f, c.fillTransformSet);
    bool clamped = false;
    // In Direct3D 9 sampler state 1 is the U address mode and 3 is clamping. Gradients need it so
    // that colours past one end don't wrap round to the other, while a bitmap fill must not set
    // it.
    for (const std::string& call : mRecording->GetRecorder().GetCallTexts())
      clamped = clamped || call == "SetSamplerState(0, 1, 3)";
    EXPECT_EQ(clamped, c.clampU);
  }
}

TEST_F(VGRenderTest, TransformsComposeIntoTheConstants)
{
  // A 16:9 screen for a 4:3 graphic, so that keeping the aspect ratio changes the horizontal terms
  // only.
  OpenDevice(320, 180);
  ZOVGShape* shape = Rect(0, 0, 10, 10);
  ZOVGSprite* inner = Make<ZOVGSprite>();
  inner->mFrameCount = 1;
  inner->mSecondsPerFrame = 0.1f;
  // The shape is two levels deep, and its offset and colours have to be combined with those of the
  // sprite's own placement.
  ZCVGFrameData& leaf = Place(inner, shape, 1, Translation(5, 0));
  leaf.mUsesColorTransform = 1;
  leaf.mColorTransform.mMul = ZCFloatColor(0.5f, 0.5f, 0.5f, 1.0f);
  leaf.mColorTransform.mAdd = ZCFloatColor(0.2f, 0.0f, 0.0f, 0.0f);
  ZOVGSprite* graphic = Graphic(400, 300);
  ZCVGFrameData& outer = Place(graphic, inner, 1, Translation(10, 20));
  outer.mUsesColorTransform = 1;
  outer.mColorTransform.mMul = ZCFloatColor(0.5f, 1.0f, 1.0f, 1.0f);
  outer.mColorTransform.mAdd = ZCFloatColor(0.1f, 0.0f, 0.0f, 0.0f);
  // The second argument asks for the aspect ratio to be kept, which the row values below depend
  // on.
  Draw(graphic, true);
  ASSERT_EQ(Draws().size(), 1u);
  // multiplier x multiplier; addend + multiplier x addend.
  EXPECT_FLOAT_EQ(PixelConstant(9)[0], 0.25f);
  // 0.1 + 0.5 x 0.2 is 0.2. Applying the two transforms in the opposite order would give 0.2 + 0.5
  // x 0.1, which is 0.25, so this check fixes the order.
  EXPECT_FLOAT_EQ(PixelConstant(10)[0], 0.1f + 0.5f * 0.2f);
  // 4:3 on 16:9: W' = 300 x 320 / 180; x = 0 maps to -W / W', the content x 15 (10 + 5) to
  // (2 x 15 - W) / W'; y = 20 maps to 1 - 2 x 20 / H.
  const float wp = 300.0f * 320.0f / 180.0f;
  const float* row0 = VertexConstant(14);
  const float* row1 = VertexConstant(15);
  EXPECT_FLOAT_EQ(row0[0], 2.0f / wp);
  // W' is 533.33, so the shape's left edge lands at -370 / 533.33, about -0.694. The graphic's own
  // left edge lands at -0.75, which is pixel 40 of 320.
  EXPECT_FLOAT_EQ(row0[3], (2.0f * 15.0f - 400.0f) / wp);
  EXPECT_FLOAT_EQ(row1[1], -2.0f / 300.0f);
  EXPECT_FLOAT_EQ(row1[3], 1.0f - 40.0f / 300.0f);
  EXPECT_EQ(VertexConstant(46)[0], 1.0f);
  // Culling is off for the graphic and back on after it.
  std::vector<std::string> culls;
  // The comma in the prefix keeps out states whose numbers merely begin with 22. State 22 is the
  // cull mode, 1 is none and 2 is clockwise.
  for (const std::string& call : mRecording->GetRecorder().GetCallTexts())
    if (call.rfind("SetRenderState(22,", 0) == 0)
      culls.push_back(call);
  EXPECT_EQ(culls, (std::vector<std::string>{"SetRenderState(22, 1)", "SetRenderState(22, 2)"}));
}

TEST_F(VGRenderTest, ScreenMappingCentresAKeptAspectAndStretchesOtherwise)
{
  OpenDevice(320, 180);
  const struct
  {
    bool keep;
    ZCVector2 content;
    ZCVector2 pixels;
  } cases[] = {
      {true, {0, 0}, {40, 0}},      // bars of 40 pixels each side: 4:3 in 320 x 180 is 240 wide
      {true, {400, 300}, {280, 180}},
      {true, {200, 150}, {160, 90}},
      {false, {0, 0}, {0, 0}},
      {false, {400, 300}, {320, 180}},
  };
  for (const auto& c : cases)
  {
    // Keeping the aspect uses the smaller scale, 180 / 300 = 0.6, for both axes: 400 becomes 240
    // pixels, and half of the remaining 80 goes to each side. The centre (200, 150) maps to (40 +
    // 120, 90). Stretching scales x by 320 / 400 = 0.8 and y by 0.6.
    const ZCVGScreenMapping mapping = ZFGetVGScreenMapping(ZCRect(0, 0, 400, 300), c.keep);
    ASSERT_TRUE(mapping.IsValid());
    const ZCVector2 p = mapping.ToPixels(c.content);
    EXPECT_NEAR(p.mX, c.pixels.mX, 1e-3f) << c.keep << " " << c.content.mX;
    EXPECT_NEAR(p.mY, c.pixels.mY, 1e-3f) << c.keep << " " << c.content.mY;
  }
  // A width of 0 leaves nothing to divide by, so the mapping reports itself invalid, and callers
  // must ask before converting points.
  EXPECT_FALSE(ZFGetVGScreenMapping(ZCRect(0, 0, 0, 300), false).IsValid());
}

TEST_F(VGRenderTest, AMaskClipsTheLayersUpToItsClipDepth)
{
  // Shapes told apart by their vertex counts: the mask 3 corners, the clipped ones 4 and 5, the
  // free one 6.
  auto polygon = [this](int32 inCorners) {
    ZOVGShape* shape = Make<ZOVGShape>();
    std::vector<ZCVector2> points;
    for (int32 i = 0; i < inCorners; ++i)
    {
      // The corners lie on a circle of radius 40 round (50, 50), inside the graphic. The negative
      // angle fixes the direction in which they are listed.
      const float a = -6.2831853f * float(i) / float(inCorners);
      points.push_back(ZCVector2(50 + 40 * std::cos(a), 50 + 40 * std::sin(a)));
    }
    shape->mPaths.Append(Path(points, true, false));
    shape->mFillStyles.Append(ZCVGFillStyle{});
    return shape;
  };
  ZOVGSprite* graphic = Graphic(100, 100);
  // The mask sits at depth 2 and clips up to depth 5 inclusive. The shape at 5 tests that
  // boundary, and the one at 6 the first depth beyond it.
  Place(graphic, polygon(3), 2, Identity(), 5);
  Place(graphic, polygon(4), 3, Identity());
  Place(graphic, polygon(5), 5, Identity());
  Place(graphic, polygon(6), 6, Identity());
  Draw(graphic);
  const std::vector<DrawState> draws = Draws();
  // Four shapes give five draws, since the mask is drawn once to begin and once to end.
  ASSERT_EQ(draws.size(), 5u);
  const struct
  {
    int32 vertices;
    // The reference is the level a pixel must already have. The mask raises pixels at 0 to 1, the
    // clipped shapes draw where it is 1, and the closing pass lowers 1 back to 0, leaving the
    // buffer as it was.
    uint32 stencil, ref, pass, colorWrite;
  } expected[] = {
      {3, 1, 0, D3DSTENCILOP_INCR, 0},    // the mask raises the stencil, drawing no colour
      {4, 1, 1, D3DSTENCILOP_KEEP, 0xF},  // clipped to the mask
      {5, 1, 1, D3DSTENCILOP_KEEP, 0xF},
      {3, 1, 1, D3DSTENCILOP_DECR, 0},    // the mask ends: drawn again, lowering the stencil
      {6, 0, 1, D3DSTENCILOP_DECR, 0xF},  // past the clip depth: the test is off
  };
  for (size_t i = 0; i < draws.size(); ++i)
  {
    EXPECT_EQ(draws[i].mVertexCount, expected[i].vertices) << i;
    EXPECT_EQ(draws[i].mStencilEnable, expected[i].stencil) << i;
    // With the stencil off, its comparison and reference have no effect on the draw, so only
    // enabled draws are held to them.
    if (expected[i].stencil)
    {
      EXPECT_EQ(draws[i].mStencilFunc, uint32(D3DCMP_EQUAL)) << i;
      EXPECT_EQ(draws[i].mStencilRef, expected[i].ref) << i;
    }
    EXPECT_EQ(draws[i].mStencilPass, expected[i].pass) << i;
    EXPECT_EQ(draws[i].mColorWrite, expected[i].colorWrite) << i;
  }
  EXPECT_EQ(ZFGetVGStencilLevel(), 0);
}

// Checks that masks within masks intersect, and that the counters and device states are back to
// normal when the graphic ends.
TEST_F(VGRenderTest, NestedMasksRaiseTheLevelToTwoAndEndWithTheTestOff)
{
  // An inner sprite: a mask (clip depth 9) over a shape. The graphic masks that sprite.
  ZOVGSprite* inner = Make<ZOVGSprite>();
  inner->mFrameCount = 1;
  inner->mSecondsPerFrame = 0.1f;
  // No layer of this sprite lies beyond depth 9, so the mask has to be ended by the end of the
  // sprite's layers rather than by a deeper one.
  Place(inner, Rect(0, 0, 50, 50), 1, Identity(), 9);
  Place(inner, Rect(10, 10, 40, 40), 2, Identity());
  ZOVGSprite* graphic = Graphic(100, 100);
  // The same holds here: the graphic stops at depth 2, before the clip depth 3 is passed.
  Place(graphic, Rect(0, 0, 100, 100), 1, Identity(), 3);
  Place(graphic, inner, 2, Identity());
  Draw(graphic);
  uint32 highest = 0;
  // Keeps only draws of visible content. The passes that raise or lower the stencil would
  // otherwise count with references of their own. A highest reference of 2 means that the inner
  // shape needs both masks.
  for (const DrawState& draw : Draws())
    if (draw.mStencilEnable && draw.mStencilPass == D3DSTENCILOP_KEEP && draw.mColorWrite)
      highest = std::max(highest, draw.mStencilRef);
  EXPECT_EQ(highest, 2u);
  EXPECT_EQ(ZFGetVGStencilLevel(), 0);
  EXPECT_EQ(ZFGetVGMaskNesting(), 0);
  // Starts at the opposite of the expected value, as colorWrite does below, so a query that writes
  // nothing fails the test.
  DWORD enabled = 1;
  gD3DDevice->GetRenderState(D3DRS_STENCILENABLE, &enabled);
  EXPECT_EQ(enabled, 0u);
  DWORD colorWrite = 0;
  gD3DDevice->GetRenderState(D3DRS_COLORWRITEENABLE, &colorWrite);
  EXPECT_EQ(colorWrite, 0xFu);
}

TEST_F(VGRenderTest, ADeviceResetEmptiesEveryShapesCache)
{
  ZOVGShape* shape = Rect(0, 0, 10, 10);
  ZOVGSprite* graphic = Graphic(100, 100);
  Place(graphic, shape, 1, Identity());
  Draw(graphic);
  ASSERT_EQ(shape->mPaths[0].mRenderUnits.GetLength(), 1);
  // Called directly, without resetting the device. It isn't given the shape, so it has to find the
  // cached paths by itself.
  ZRClearVectorGraphicsCaches();
  EXPECT_EQ(shape->mPaths[0].mRenderUnits.GetLength(), 0);
}
}  // namespace
