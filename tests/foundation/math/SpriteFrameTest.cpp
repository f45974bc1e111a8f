/*
 * Tests the overlap of two sprite frame boxes, each placed by a matrix, a 2D pivot and a mirror
 * flag. The full test compares x, y and z and can return a push vector; the in-plane test ignores
 * z and returns the other box's top instead. One table feeds both, so a row states how the two
 * answers differ for the same placement.
 */
#include <gtest/gtest.h>

#include "foundation/math/Geometry.h"
#include "tests/common/GeometryTestHelpers.h"

namespace
{
// Both boxes carry the same four inputs: box, matrix, pivot and mirror flag. The two expected
// flags differ only where the boxes are apart on z alone.
struct SpriteCase
{
  const char* name;
  ZCBox3 a;
  ZCMatrix aMatrix;
  ZCVector2 aPivot;
  bool aMirrored;
  ZCBox3 b;
  ZCMatrix bMatrix;
  ZCVector2 bPivot;
  bool bMirrored;
  bool intersects;
  bool overlapsInPlane;
  float height;  // the other box's top
};

TEST(SpriteFrameTest, FrameBoxOverlap)
{
  const ZCMatrix id = gIdentityMatrix;
  const ZCVector2 none(0, 0);
  const ZCBox3 unit(0, 0, 0, 1, 1, 1);
  // Mirroring negates y before the matrix applies: y 1 to 2 becomes -2 to -1, and a move by 10
  // takes it to 8 to 9, which meets the other box at 8 to 8.5. The pivot's first value goes to y
  // and its second to z, so a pivot of (3, 4) puts the unit box at y 3 to 4 and z 4 to 5.
  // Boundaries are inclusive.
  const SpriteCase cases[] = {
      {"sharing a face", unit, id, none, false, ZCBox3(1, 0, 0, 2, 1, 1), id, none, false, true, true, 1},
      {"sharing an edge", unit, id, none, false, ZCBox3(1, 1, 0, 2, 2, 1), id, none, false, true, true, 1},
      {"apart on x", unit, id, none, false, ZCBox3(1.5f, 0, 0, 2, 1, 1), id, none, false, false, false, 1},
      {"apart on z only: still overlapping in the plane", unit, id, none, false, ZCBox3(0, 0, 5, 1, 1, 6), id,
       none, false, false, true, 6},
      {"y side of the sprite, unmirrored", ZCBox3(0, 1, 0, 1, 2, 1), id, none, false,
       ZCBox3(0, -2, 0, 1, -1, 1), id, none, false, false, false, 1},
      {"mirroring moves the box to the other side", ZCBox3(0, 1, 0, 1, 2, 1), id, none, true,
       ZCBox3(0, -2, 0, 1, -1, 1), id, none, false, true, true, 1},
      {"mirroring takes the box off its own side", ZCBox3(0, 1, 0, 1, 2, 1), id, none, true,
       ZCBox3(0, 1, 0, 1, 2, 1), id, none, false, false, false, 1},
      {"the pivot is added to y and z", unit, id, ZCVector2(3, 4), false, ZCBox3(0, 3.5f, 4.5f, 1, 5, 5), id,
       none, false, true, true, 5},
      {"without the pivot the same boxes are apart", unit, id, none, false, ZCBox3(0, 3.5f, 4.5f, 1, 5, 5),
       id, none, false, false, false, 5},
      {"the other box's pivot and matrix", unit, id, none, false, unit, TranslationMatrix(0.5f, 0, -3),
       ZCVector2(0.5f, 2.5f), false, true, true, 0.5f},
      {"the mirrored y is carried by the matrix", ZCBox3(0, 1, 0, 1, 2, 1), TranslationMatrix(0, 10, 0), none,
       true, ZCBox3(0, 8, 0, 1, 8.5f, 1), id, none, false, true, true, 1},
  };
  for (const SpriteCase& c : cases)
  {
    ZCVector3 push(9, 9, 9);
    EXPECT_EQ(c.a.IntersectsSpriteFrameBox(&push, c.b, c.aMatrix, c.bMatrix, c.aPivot, c.bPivot, c.aMirrored,
                                           c.bMirrored),
              c.intersects)
        << c.name;
    // The push vector is optional: passing null must give the same answer as the call above.
    EXPECT_EQ(c.a.IntersectsSpriteFrameBox(nullptr, c.b, c.aMatrix, c.bMatrix, c.aPivot, c.bPivot,
                                           c.aMirrored, c.bMirrored),
              c.intersects)
        << c.name;
    float height = -99.0f;
    EXPECT_EQ(c.a.OverlapsSpriteFrameBoxInPlane(height, c.b, c.aMatrix, c.bMatrix, c.aPivot, c.bPivot,
                                                c.aMirrored, c.bMirrored),
              c.overlapsInPlane)
        << c.name;
    // The height is compared on rows without overlap too, so it has to be written whatever the
    // function returns. It is measured after placement: z 0 to 1 with pivot 2.5 and a move of -3
    // has its top at 0.5.
    EXPECT_FLOAT_EQ(height, c.height) << c.name;
  }
}

TEST(SpriteFrameTest, PushVectorPointsAwayFromTheOtherBox)
{
  const ZCMatrix id = gIdentityMatrix;
  const ZCVector2 none(0, 0);
  ZCVector3 push;
  ASSERT_TRUE(
      ZCBox3(0, 0, 0, 2, 2, 2)
          .IntersectsSpriteFrameBox(&push, ZCBox3(1, 1.5f, -1, 3, 4, 1), id, id, none, none, false, false));
  // Per axis the smaller of the two overlaps, negated where this box's centre is below the
  // other's: x min(1, 3) below, y min(0.5, 4) below, z min(3, 1) above.
  EXPECT_TRUE(VectorEq(push, ZCVector3(-1, -0.5f, 1)));

  // Sharing a face: nothing to push on that axis.
  ASSERT_TRUE(
      ZCBox3(0, 0, 0, 1, 1, 1)
          .IntersectsSpriteFrameBox(&push, ZCBox3(1, 0, 0, 2, 1, 1), id, id, none, none, false, false));
  // The smaller overlap on x is 1 - 1 = 0. Negating it could give -0, which this comparison
  // accepts as 0. The other axes are not checked because the centres coincide there, which leaves
  // the direction of the push open.
  EXPECT_FLOAT_EQ(push.mX, 0.0f);
}
}  // namespace
