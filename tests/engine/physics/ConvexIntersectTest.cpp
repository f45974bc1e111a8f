// The convex (GJK) test: separated and overlapping pairs of boxes, spheres and hulls under their
// donks' transforms, and the iteration limit that reports an overlap.
#include <gtest/gtest.h>

#include "engine/physics/CollisionShapes.h"
#include "engine/physics/ConvexIntersection.h"
#include "tests/common/AngleTablesFixture.h"

namespace
{
class ConvexIntersectTest : public AngleTablesTest
{
protected:
  static ZCMatrix At(const ZCVector3& inLocation, const ZCEulerRot& inRotation = ZCEulerRot(0, 0, 0))
  {
    ZCMatrix m;
    m.SetFromTranslationAndEulerRot(inLocation, inRotation);
    return m;
  }
  static ZCCollisionShapeSphere Sphere(float inRadius)
  {
    ZCCollisionShapeSphere sphere = {};
    sphere.mType = ECSK_Sphere;
    sphere.mRadius = inRadius;
    return sphere;
  }
  static ZCCollisionShapeBox Box(const ZCVector3& inDimensions)
  {
    ZCCollisionShapeBox box = {};
    box.mType = ECSK_Box;
    box.mDimensions = inDimensions;
    return box;
  }
};

TEST_F(ConvexIntersectTest, PairsOverlapOrNot)
{
  const ZCCollisionShapeSphere unitSphere = Sphere(1.0f);
  const ZCCollisionShapeBox unitBox = Box(ZCVector3(1.0f, 1.0f, 1.0f));
  ZCCollisionShapeBox placedBox = Box(ZCVector3(1.0f, 1.0f, 1.0f));
  placedBox.mOrigin = ZCVector3(0.0f, 3.0f, 0.0f);  // the shape's own place within its donk
  const ZCVector3 x(1.0f, 0.0f, 0.0f);
  struct Case
  {
    const char* name;
    const ZCCollisionShapeBase* a;
    ZCVector3 atA;
    const ZCCollisionShapeBase* b;
    ZCVector3 atB;
    ZCEulerRot turnB;
    bool overlap;
  };
  const Case cases[] = {
      {"unit spheres 3 apart", &unitSphere, ZCVector3(0, 0, 0), &unitSphere, ZCVector3(3, 0, 0), ZCEulerRot(0, 0, 0), false},
      {"unit spheres 1.5 apart", &unitSphere, ZCVector3(0, 0, 0), &unitSphere, ZCVector3(1.5f, 0, 0), ZCEulerRot(0, 0, 0), true},
      {"identical spheres in one place", &unitSphere, ZCVector3(4, 4, 4), &unitSphere, ZCVector3(4, 4, 4), ZCEulerRot(0, 0, 0), true},
      {"identical boxes in one place", &unitBox, ZCVector3(0, 0, 0), &unitBox, ZCVector3(0, 0, 0), ZCEulerRot(0, 0, 0), true},
      {"boxes apart on y", &unitBox, ZCVector3(0, 0, 0), &unitBox, ZCVector3(0, 2.5f, 0), ZCEulerRot(0, 0, 0), false},
      {"boxes overlapping diagonally", &unitBox, ZCVector3(0, 0, 0), &unitBox, ZCVector3(1.5f, 1.5f, 1.5f), ZCEulerRot(0, 0, 0), true},
      {"a turned box's corner reaches", &unitBox, ZCVector3(0, 0, 0), &unitBox, ZCVector3(2.3f, 0, 0), ZCEulerRot(0, 8192, 0), true},
      {"an unturned box there does not", &unitBox, ZCVector3(0, 0, 0), &unitBox, ZCVector3(2.3f, 0, 0), ZCEulerRot(0, 0, 0), false},
      {"box and sphere apart", &unitBox, ZCVector3(0, 0, 0), &unitSphere, ZCVector3(0, 0, 2.5f), ZCEulerRot(0, 0, 0), false},
      {"box and sphere touching deep", &unitBox, ZCVector3(0, 0, 0), &unitSphere, ZCVector3(0, 0, 1.5f), ZCEulerRot(0, 0, 0), true},
      {"a shape placed off its donk", &unitBox, ZCVector3(0, 0, 0), &placedBox, ZCVector3(0, 0, 0), ZCEulerRot(0, 0, 0), false},
      {"the donk brings it back", &unitBox, ZCVector3(0, 0, 0), &placedBox, ZCVector3(0, -2.5f, 0), ZCEulerRot(0, 0, 0), true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ZFConvexShapesIntersect(x, At(c.atA), *c.a, At(c.atB, c.turnB), *c.b), c.overlap);
    EXPECT_EQ(ZFConvexShapesIntersect(x, At(c.atB, c.turnB), *c.b, At(c.atA), *c.a), c.overlap);
  }
}

// Two unit spheres 3 apart are separated by the first support point of the loop.
TEST_F(ConvexIntersectTest, SeparationShowsInTheFirstIteration)
{
  const ZCCollisionShapeSphere sphere = Sphere(1.0f);
  // The loop's first step by hand: w0 along x, then the support along -w0.
  const ZCMatrix a = At(ZCVector3(0, 0, 0));
  const ZCMatrix b = At(ZCVector3(3, 0, 0));
  ZCVector3 onA;
  ZCVector3 onB;
  sphere.GetSupportPoint(onA, a, a, ZCVector3(1, 0, 0));
  sphere.GetSupportPoint(onB, b, b, ZCVector3(-1, 0, 0));
  const ZCVector3 w0 = onA - onB;
  EXPECT_EQ(w0, ZCVector3(-1.0f, 0.0f, 0.0f));
  sphere.GetSupportPoint(onA, a, a, -w0);
  sphere.GetSupportPoint(onB, b, b, w0);
  EXPECT_LT((onA - onB).Dot(-w0), 0.0f);
  EXPECT_FALSE(ZFConvexShapesIntersect(ZCVector3(1, 0, 0), a, sphere, b, sphere));
}

// Shapes without a support function give the zero vector everywhere: the simplex never grows a
// volume, and the limit reports an overlap.
TEST_F(ConvexIntersectTest, TheIterationLimitCountsAsOverlap)
{
  ZCCollisionShapeCapsule capsule = {};
  capsule.mType = ECSK_Capsule;
  capsule.mRadius = 1.0f;
  capsule.mLength = 1.0f;
  EXPECT_TRUE(ZFConvexShapesIntersect(ZCVector3(1, 0, 0), At(ZCVector3(0, 0, 0)), capsule,
                                      At(ZCVector3(1000, 0, 0)), capsule));
}

// The tetrahedron step: an enclosed origin ends the test; with every face in front and A nearest
// the origin, only A is kept.
TEST_F(ConvexIntersectTest, TetrahedronStepEnclosesOrReduces)
{
  struct Case
  {
    const char* name;
    ZCVector3 a;
    bool enclosed;
    int32 keptAfter;
  };
  // B, C, D below the origin; A above it encloses, A below leaves the origin outside.
  const Case cases[] = {
      {"origin inside", ZCVector3(0.0f, 0.0f, 1.0f), true, 3},
      {"origin beyond A, in front of all three faces", ZCVector3(0.0f, 0.0f, -0.5f), false, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZCSimplex simplex;
    simplex.Keep(ZCVector3(1.0f, 0.0f, -1.0f), ZCVector3(-1.0f, 1.0f, -1.0f), ZCVector3(-1.0f, -1.0f, -1.0f));
    ZCVector3 direction(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(simplex.DoTetrahedron(c.a, direction), c.enclosed);
    EXPECT_EQ(simplex.mCount, c.keptAfter);
    if (!c.enclosed)
    {
      EXPECT_GT(direction.Dot(-c.a), 0.0f);
      EXPECT_EQ(simplex.mPoints[0], c.a);
    }
  }
}
}  // namespace
