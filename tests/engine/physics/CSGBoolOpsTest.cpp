// Solid-geometry boolean operations: clipping a soup by a plane set in both modes, flipping, the
// planes of a soup, and union, intersection and subtraction of two overlapping boxes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/CSGBoolOps.h"
#include "tests/engine/physics/CSGTestSupport.h"

namespace
{
ZCTexturedTriangle3 Triangle(float inX)
{
  // A triangle in the plane x = inX, facing +x.
  return ZCTexturedTriangle3(ZCTriangle3(ZCVector3(inX, 0, 0), ZCVector3(inX, 1, 0), ZCVector3(inX, 0, 1),
                                         ZCVector3(1, 0, 0)),
                             ZCVector2(0, 0), ZCVector2(1, 0), ZCVector2(0, 1));
}

ZCTexturedTriangle3 Straddling()
{
  // Crosses the plane x = 0 (one corner behind, two in front).
  return ZCTexturedTriangle3(ZCTriangle3(ZCVector3(-1, 0, 0), ZCVector3(1, 1, 0), ZCVector3(1, -1, 0),
                                         ZCVector3(0, 0, 1)),
                             ZCVector2(0, 0), ZCVector2(1, 0), ZCVector2(0, 1));
}
}  // namespace

TEST(CSGBoolOpsTest, ClipByModeAndPlaneSide)
{
  struct Case
  {
    const char* name;
    int32 mode;
    ZCTexturedTriangle3 triangle;
    bool withPlane;
    int32 outCount;
  };
  // The plane x = 0, facing +x: the solid lies behind it.
  const Case cases[] = {
      {"outside kept by mode 0", 0, Triangle(1), true, 1},
      {"inside dropped by mode 0", 0, Triangle(-1), true, 0},
      {"on the plane goes out in mode 0", 0, Triangle(0), true, 1},
      {"straddling: the front pieces in mode 0", 0, Straddling(), true, 2},
      {"outside dropped by mode 1", 1, Triangle(1), true, 0},
      {"inside kept by mode 1", 1, Triangle(-1), true, 1},
      {"on the plane goes on in mode 1", 1, Triangle(0), true, 1},
      {"straddling: the back piece in mode 1", 1, Straddling(), true, 1},
      {"no planes: mode 0 copies", 0, Triangle(-1), false, 1},
      {"no planes: mode 1 adds nothing", 1, Triangle(-1), false, 0},
      {"other modes add nothing", 7, Triangle(-1), true, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZCCSGPlanes planes;
    if (c.withPlane)
      planes.Append(ZCPlane3(ZCVector3(0, 0, 0), ZCVector3(1, 0, 0)));
    ZCCSGTriangles in;
    in.Append(c.triangle);
    ZCCSGTriangles out;
    EXPECT_TRUE(ZFCSGClipTriangles(c.mode, out, in, planes));
    EXPECT_EQ(out.GetLength(), c.outCount);
    EXPECT_TRUE(in.IsEmpty());
  }
}

TEST(CSGBoolOpsTest, FlipSwapsTheLastTwoCornersAndTheirCoordinates)
{
  ZCCSGTriangles triangles;
  triangles.Append(Straddling());
  ZFCSGFlipTriangles(triangles);
  const ZCTexturedTriangle3& t = triangles[0];
  EXPECT_EQ(t.normal, ZCVector3(0, 0, -1));
  EXPECT_EQ(t.A, ZCVector3(-1, 0, 0));
  EXPECT_EQ(t.B, ZCVector3(1, -1, 0));
  EXPECT_EQ(t.C, ZCVector3(1, 1, 0));
  EXPECT_EQ(t.texCoords[1].mX, 0.0f);
  EXPECT_EQ(t.texCoords[1].mY, 1.0f);
  EXPECT_EQ(t.texCoords[2].mX, 1.0f);

  ZCCSGPlanes planes;
  ZFCSGPlanesOfTriangles(triangles, planes);
  ASSERT_EQ(planes.GetLength(), 1);
  EXPECT_EQ(planes[0].point, t.A);
  EXPECT_EQ(planes[0].normal, t.normal);
}

TEST(CSGBoolOpsTest, BoxOperations)
{
  // A: half size 2 at the origin; B: half size 1 at (2, 2, 2), overlapping A's corner by a unit
  // cube. A's surface is 96, B's 24; each has three unit squares inside the other.
  struct Case
  {
    const char* name;
    int32 op;
    float area;
    float flippedArea;  // B's parts inside A, turned to face into the notch
  };
  const Case cases[] = {
      {"union", 0, 93.0f + 21.0f, 0.0f},
      {"intersection", 1, 6.0f, 0.0f},
      {"subtraction leaves a notch", 2, 93.0f + 3.0f, 3.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZCCSGTriangles a, b, out;
    ZCCSGPlanes planesA, planesB;
    ZTAppendBoxSoup(ZCVector3(0, 0, 0), ZCVector3(2, 2, 2), a, planesA);
    ZTAppendBoxSoup(ZCVector3(2, 2, 2), ZCVector3(1, 1, 1), b, planesB);
    EXPECT_TRUE(ZFCSGBoolOp(a, planesA, b, planesB, c.op, out));
    EXPECT_NEAR(ZTSoupArea(out), c.area, 1e-3f);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_TRUE(b.IsEmpty());
    ZCCSGTriangles flipped;
    for (const ZCTexturedTriangle3& t : out)
    {
      const ZCVector3 centre = (t.A + t.B + t.C) * (1.0f / 3.0f);
      // Nothing of the result lies strictly inside the unit cube where the boxes overlap.
      const bool inside = centre.mX > 1.001f && centre.mX < 1.999f && centre.mY > 1.001f && centre.mY < 1.999f &&
                          centre.mZ > 1.001f && centre.mZ < 1.999f;
      EXPECT_FALSE(inside);
      // B's faces at 1 turned to face +x, +y or +z: only flipped parts of B lie there so.
      const bool onNotch = (t.normal.mX > 0.5f && t.A.mX == 1.0f && t.B.mX == 1.0f && t.C.mX == 1.0f) ||
                           (t.normal.mY > 0.5f && t.A.mY == 1.0f && t.B.mY == 1.0f && t.C.mY == 1.0f) ||
                           (t.normal.mZ > 0.5f && t.A.mZ == 1.0f && t.B.mZ == 1.0f && t.C.mZ == 1.0f);
      if (onNotch)
        flipped.Append(t);
    }
    EXPECT_NEAR(ZTSoupArea(flipped), c.flippedArea, 1e-3f);
  }
}

TEST(CSGBoolOpsTest, ClipStopsPastTheTriangleLimit)
{
  ZCCSGTriangles in;
  in.SetCapacity(kCSGMaxTriangles + 1);
  in.SetLength(kCSGMaxTriangles + 1);
  ZCCSGTriangles out;
  ZCCSGPlanes none;
  EXPECT_FALSE(ZFCSGClipTriangles(0, out, in, none));
  EXPECT_TRUE(out.IsEmpty());
  EXPECT_TRUE(in.IsEmpty());
}
