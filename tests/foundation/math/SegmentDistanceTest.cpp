/*
 * Tests distances between segments, the capsule overlap, the crossing of 2D segments and the
 * perpendicular from a line. In the 3D distance and capsule calls a segment is a start and a full
 * direction vector, so it ends at start + direction and a zero direction makes it a point. The 2D
 * crossing takes four end points instead. Distances are compared squared.
 */
#include <gtest/gtest.h>

#include "foundation/math/IntersectionTests.h"
#include "tests/common/GeometryExpect.h"

TEST(SegmentDistanceTest, SmallestSquaredDistanceBetweenSegments)
{
  struct Case
  {
    const char* name;
    ZCVector3 start1, direction1, start2, direction2;
    float distanceSquared;
  };
  // The expected values add up the gaps per axis. In the second row x runs 0 to 1 against 3 to 4
  // and y is one apart, giving 2 * 2 + 1 = 5. Where the infinite lines come closest outside a
  // segment, the end point counts: x stops at 1 against 5, with z one apart, giving 16 + 1 = 17.
  const Case cases[] = {
      {"parallel, one apart", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, 1},
      {"parallel, offset along their line", {0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {1, 0, 0}, 5},
      {"skew, closest inside both", {0, 0, 0}, {2, 0, 0}, {1, -1, 3}, {0, 2, 0}, 9},
      {"crossing", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, -2, 0}, 0},
      {"collinear and overlapping", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0},
      {"closest at two ends", {0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {0, 1, 0}, 5},
      {"lines closest outside the first", {0, 0, 0}, {1, 0, 0}, {5, -1, 1}, {0, 2, 0}, 17},
      {"second is a point", {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 0, 0}, 1},
      {"both are points", {0, 0, 0}, {0, 0, 0}, {3, 4, 0}, {0, 0, 0}, 25},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(ZFGetSegmentsDistanceSquared(c.start1, c.direction1, c.start2, c.direction2),
                c.distanceSquared, 1e-5f);
    // The measure is symmetric.
    EXPECT_NEAR(ZFGetSegmentsDistanceSquared(c.start2, c.direction2, c.start1, c.direction1),
                c.distanceSquared, 1e-5f);
  }

  // Measures at given fractions without searching for the minimum: the two points are 0.5 apart on
  // x and 1 apart on y, so 0.25 + 1 = 1.25, although the segments come as close as 1.
  EXPECT_FLOAT_EQ(ZFGetSegmentsDistanceSquaredAt(ZCVector3(0, 0, 0), ZCVector3(1, 0, 0), ZCVector3(0, 1, 0),
                                                 ZCVector3(1, 0, 0), 0.5f, 0.0f),
                  1.25f);
}

// The axes are 1 apart, so the radii must add up to at least 1. The sums are 1 (just touching, a
// hit), 1.25 and 0.75.
TEST(SegmentDistanceTest, CapsulesOverlapIncludingTouching)
{
  const ZCVector3 start1(0, 0, 0), start2(0, 1, 0), along(1, 0, 0);
  EXPECT_TRUE(ZFCapsulesOverlap(start1, along, 0.5f, start2, along, 0.5f));
  EXPECT_TRUE(ZFCapsulesOverlap(start1, along, 0.25f, start2, along, 1.0f));
  EXPECT_FALSE(ZFCapsulesOverlap(start1, along, 0.25f, start2, along, 0.5f));
}

TEST(SegmentDistanceTest, CrossingOfSegmentsIn2D)
{
  struct Case
  {
    const char* name;
    ZCVector2 p, q, r, s;
    bool crossing;
    ZCVector2 point;
  };
  // The point is where the infinite lines meet, and the flag says whether both segments reach it,
  // ends included. In the third row the lines meet at (2, 0) while the first segment stops at x =
  // 1.
  const Case cases[] = {
      {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
      {"meeting at an end", {0, 0}, {1, 0}, {1, -1}, {1, 1}, true, {1, 0}},
      {"lines meet past the first", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false, {2, 0}},
      {"lines meet past the second", {0, 0}, {4, 0}, {2, 1}, {2, 3}, false, {2, 0}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZCVector2 point(9, 9);
    EXPECT_EQ(ZFGetSegmentIntersection2D(c.p, c.q, c.r, c.s, point), c.crossing);
    EXPECT_TRUE(ZTestVector2Near(point, c.point, 1e-6f)) << "the point is written either way";
  }

  ZCVector2 point;
  // Parallel lines have no single meeting point, so the result is false even for the second pair,
  // which lies on one line and shares x from 0.5 to 1. The point is not checked here.
  EXPECT_FALSE(
      ZFGetSegmentIntersection2D(ZCVector2(0, 0), ZCVector2(1, 0), ZCVector2(0, 1), ZCVector2(1, 1), point));
  EXPECT_FALSE(ZFGetSegmentIntersection2D(ZCVector2(0, 0), ZCVector2(1, 0), ZCVector2(0.5f, 0),
                                          ZCVector2(2, 0), point));
}

// The part along the line is removed and the rest returned: (1, 3, 0) against the x axis leaves
// (0, 3, 0), and a point on the line leaves zero.
TEST(SegmentDistanceTest, PerpendicularFromALine)
{
  struct Case
  {
    ZCVector3 c, perpendicular;
  };
  const Case cases[] = {
      {{1, 3, 0}, {0, 3, 0}},
      {{1, 0, 0}, {0, 0, 0}},
      {{5, 1, 1}, {0, 1, 1}},  // the line is infinite
      {{-1, -2, 0}, {0, -2, 0}},
  };
  for (const Case& c : cases)
  {
    ZCVector3 out;
    EXPECT_TRUE(ZTestVectorNear(ZFGetPerpendicularFromLine(ZCVector3(0, 0, 0), ZCVector3(2, 0, 0), c.c, out),
                                c.perpendicular, 1e-6f));
  }
}
