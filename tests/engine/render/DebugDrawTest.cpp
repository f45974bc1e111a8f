// Debug shapes in the 3D batch: the lines each shape adds (zero-length arrows, empty arcs,
// degenerate capsules, closed rings, box corners, the open cone-pair rings), the foundation's
// line and box calls, and the flush and reset of the batch.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/2DDrawer.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/RenderStateCache.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/math/TrigTables.h"
#include "tests/engine/render/TextureFixture.h"

namespace
{
struct ZTLine
{
  ZCVector3 mA;
  ZCVector3 mB;
};

class DebugDrawTest : public ZTTextureTest
{
protected:
  void SetUp() override
  {
    ZTTextureTest::SetUp();
    ZRResetDebugDraw();
  }
  void TearDown() override
  {
    ZRResetDebugDraw();
    ZRSetDebugDrawHandlers(nullptr, nullptr);
    ZTTextureTest::TearDown();
  }

  static std::vector<ZTLine> Lines()
  {
    std::vector<ZTLine> lines;
    const ZUArray<uint16>& indices = gDebugDrawBatch.mLineIndices.mIndices;
    for (int32 i = 0; i + 1 < indices.GetLength(); i += 2)
    {
      const ZCPrimitiveVertex& a = gDebugDrawBatch.mVertices[indices[i]];
      const ZCPrimitiveVertex& b = gDebugDrawBatch.mVertices[indices[i + 1]];
      lines.push_back({ZCVector3(a.mX, a.mY, a.mZ), ZCVector3(b.mX, b.mY, b.mZ)});
    }
    return lines;
  }

  static void ExpectNear(const ZCVector3& inActual, const ZCVector3& inExpected, const char* inWhat)
  {
    EXPECT_NEAR(inActual.mX, inExpected.mX, 1e-4f) << inWhat;
    EXPECT_NEAR(inActual.mY, inExpected.mY, 1e-4f) << inWhat;
    EXPECT_NEAR(inActual.mZ, inExpected.mZ, 1e-4f) << inWhat;
  }

  const ZCByteColor kColor = ZCByteColor(1, 2, 3, 4);
};

TEST_F(DebugDrawTest, AZeroArrowHasTwoHeadStrokesAlongZ)
{
  const ZCVector3 point(1.0f, 2.0f, 3.0f);
  ZRDrawDebugArrow(point, point, 2.0f, kColor);
  const std::vector<ZTLine> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  ExpectNear(lines[0].mA, point, "shaft");
  ExpectNear(lines[0].mB, point, "shaft");
  ExpectNear(lines[1].mB, ZCVector3(1.0f, 2.0f, 1.0f), "-Z stroke");
  ExpectNear(lines[2].mB, ZCVector3(1.0f, 2.0f, 5.0f), "+Z stroke");
  EXPECT_EQ(gDebugDrawBatch.mVertices[0].mColor, 0x04010203u);
}

TEST_F(DebugDrawTest, ArcsStepThroughTheTablesAndStopAtTheirAngle)
{
  for (float angle : {0.0f, -1.0f})
  {
    ZRDrawDebugArc(ZCVector3(0, 0, 0), ZCVector3(1, 0, 0), ZCVector3(0, 0, 1), angle, 1, 8, nullptr, kColor);
    EXPECT_TRUE(Lines().empty()) << angle;
  }
  // 1 radian is 10430 units: ten steps of 1043, then the spokes.
  ZCVector3 end;
  ZRDrawDebugArc(ZCVector3(5, 0, 0), ZCVector3(0, 2, 0), ZCVector3(0, 0, 1), 1.0f, 1, 10, &end, kColor);
  const std::vector<ZTLine> lines = Lines();
  ASSERT_EQ(lines.size(), 12u);
  ExpectNear(lines[0].mB, ZCVector3(5, 2, 0), "first spoke");
  // u = +Y, k = +Z, w = u x k = +X.
  const ZCVector3 expectedEnd(5.0f + 2.0f * gSinTable[10430], 2.0f * gCosTable[10430], 0.0f);
  ExpectNear(end, expectedEnd, "end point");
  ExpectNear(lines.back().mB, expectedEnd, "last spoke");
}

TEST_F(DebugDrawTest, AFourSegmentSphereIsThreeClosedSquares)
{
  ZRDrawDebugSphere(ZCVector3(1, 1, 1), 2.0f, kColor, 4);
  const std::vector<ZTLine> lines = Lines();
  ASSERT_EQ(lines.size(), 15u);
  for (int32 circle = 0; circle < 3; ++circle)
  {
    const ZTLine& first = lines[circle * 5];
    ExpectNear(first.mA, first.mB, "the zero-length first line");
    ExpectNear(lines[circle * 5 + 4].mB, first.mA, "closed");
  }
  ExpectNear(lines[0].mA, ZCVector3(3, 1, 1), "XY starts on +X");
  ExpectNear(lines[5].mA, ZCVector3(3, 1, 1), "XZ starts on +X");
  ExpectNear(lines[10].mA, ZCVector3(1, 1, 3), "YZ starts on +Z");
  ExpectNear(lines[1].mB, ZCVector3(1, 3, 1), "a quarter turn in XY");
}

TEST_F(DebugDrawTest, AZeroAxisCapsuleIsTheSphere)
{
  ZRDrawDebugSphere(ZCVector3(4, 5, 6), 1.5f, kColor, 8);
  const std::vector<ZTLine> sphere = Lines();
  ZRResetDebugDraw();
  ZRDrawDebugCapsule(ZCVector3(4, 5, 6), ZCVector3(0, 0, 0), 1.5f, 8, kColor);
  const std::vector<ZTLine> capsule = Lines();
  ASSERT_EQ(capsule.size(), sphere.size());
  for (size_t i = 0; i < sphere.size(); ++i)
  {
    ExpectNear(capsule[i].mA, sphere[i].mA, "same lines");
    ExpectNear(capsule[i].mB, sphere[i].mB, "same lines");
  }
  // A real axis: four half circles of 4 lines, then 5 steps of 3 lines.
  ZRResetDebugDraw();
  ZRDrawDebugCapsule(ZCVector3(0, 0, 0), ZCVector3(0, 4, 0), 1.0f, 4, kColor);
  const std::vector<ZTLine> lines = Lines();
  ASSERT_EQ(lines.size(), 31u);
  // Every side line runs the length of the axis.
  for (size_t i = 16; i < lines.size(); i += 3)
    EXPECT_NEAR(lines[i].mB.mY - lines[i].mA.mY, 4.0f, 1e-5f);
}

TEST_F(DebugDrawTest, BoxesKeepTheirCornerOrder)
{
  ZRInstallDebugDrawHandlers();
  ZRDrawDebugBox(ZCVector3(0, 0, 0), ZCVector3(1, 2, 3), kColor);
  std::vector<ZTLine> lines = Lines();
  ASSERT_EQ(lines.size(), 12u);
  // c0 -> c1, c4 -> c5, c0 -> c4, then c1 -> c2 ...
  ExpectNear(lines[0].mA, ZCVector3(0, 0, 0), "c0");
  ExpectNear(lines[0].mB, ZCVector3(0, 2, 0), "c1");
  ExpectNear(lines[1].mA, ZCVector3(1, 0, 0), "c4");
  ExpectNear(lines[1].mB, ZCVector3(1, 2, 0), "c5");
  ExpectNear(lines[2].mB, ZCVector3(1, 0, 0), "c4");
  ExpectNear(lines[3].mB, ZCVector3(0, 2, 3), "c2");
  ExpectNear(lines[9].mA, ZCVector3(0, 0, 3), "c3");
  ExpectNear(lines[9].mB, ZCVector3(0, 0, 0), "back to c0");
  // The foundation's line call lands in the batch too.
  ZRDrawDebugLine(ZCVector3(7, 7, 7), ZCVector3(8, 8, 8), kColor);
  EXPECT_EQ(Lines().size(), 13u);

  ZRResetDebugDraw();
  ZCMatrix moved;
  moved.SetIdentity();
  moved.mElements[3] = 10.0f;
  ZRDrawDebugOrientedBox(ZCVector3(1, 2, 3), moved, kColor);
  lines = Lines();
  ASSERT_EQ(lines.size(), 12u);
  ExpectNear(lines[0].mA, ZCVector3(9, -2, -3), "c0 = -e moved");
  ExpectNear(lines[0].mB, ZCVector3(9, 2, -3), "c1");
}

TEST_F(DebugDrawTest, ConesAndConePairs)
{
  // Eight segments: each ring of the pair stops one point short, 7 points of 4 lines.
  ZRDrawDebugConePair(ZCVector3(0, 0, 0), ZCVector3(1, 0, 0), ZCVector3(0, 0, 1), 0.5f, 8, kColor);
  EXPECT_EQ(Lines().size(), 28u);
  ZRResetDebugDraw();
  ZRDrawDebugConePair(ZCVector3(0, 0, 0), ZCVector3(1, 0, 0), ZCVector3(0, 0, 1), 0.5f, 1, kColor);
  EXPECT_TRUE(Lines().empty());

  // A cone of 4 segments: 5 ring points of 2 lines each, then two outlines of 8 lines.
  ZRDrawDebugCone(ZCVector3(0, 0, 0), 2.0f, ZCVector3(1, 0, 0), 0.5f, 4, kColor);
  std::vector<ZTLine> lines = Lines();
  ASSERT_EQ(lines.size(), 26u);
  ExpectNear(lines[0].mA, ZCVector3(0, 0, 0), "from the apex");
  EXPECT_NEAR(lines[0].mB.mX, 2.0f * std::cos(0.5f), 1e-5f);
  // A closed cone does not loop forever on a zero step.
  ZRResetDebugDraw();
  ZRDrawDebugCone(ZCVector3(0, 0, 0), 2.0f, ZCVector3(1, 0, 0), 0.0f, 4, kColor);
  EXPECT_EQ(Lines().size(), 10u);
}

TEST_F(DebugDrawTest, FlushDrawsOpaqueAndEmptiesTheBatchResetDrawsNothing)
{
  ZRDrawDebugTriangle(ZCVector3(0, 0, 0), ZCVector3(1, 0, 0), ZCVector3(0, 1, 0), kColor);
  ZRResetBlendCache();
  ClearCalls();
  ZRFlushDebugDraw();
  EXPECT_EQ(gLastBlendMode, EBM_Opaque);
  EXPECT_EQ(CallsNamed("DrawIndexedPrimitiveUP"), std::vector<std::string>{"DrawIndexedPrimitiveUP(2, 0, 6, 3, 101, 28)"});
  EXPECT_TRUE(gDebugDrawBatch.mVertices.IsEmpty());
  EXPECT_TRUE(gDebugDrawShapeCalls.IsEmpty());
  ZRDrawDebugTriangle(ZCVector3(0, 0, 0), ZCVector3(1, 0, 0), ZCVector3(0, 1, 0), kColor);
  ClearCalls();
  ZRResetDebugDraw();
  EXPECT_TRUE(CallsNamed("DrawIndexedPrimitiveUP").empty());
  EXPECT_TRUE(gDebugDrawBatch.mVertices.IsEmpty());
}
}  // namespace
