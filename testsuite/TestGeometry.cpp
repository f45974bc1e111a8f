// Geometry test of "math" and "geometry": segments against an axis-aligned box and against
// triangles, checked against hand-worked points, t values and normals, then three swept-sphere
// runs that only have to come back.
#include "foundation/math/Geometry.h"
#include "foundation/math/IntersectionTests.h"
#include "testsuite/TestSuite.h"

#include <cmath>

static const ZChar* const kTestSourceFile = u".\\Src\\TestGeometry";

bool RoughTestVec3Equality(const ZCVector3& a, const ZCVector3& b, float inTolerance)
{
  // Written so that a NaN difference fails every comparison.
  return std::fabs(a.mX - b.mX) <= inTolerance && std::fabs(a.mY - b.mY) <= inTolerance &&
         std::fabs(a.mZ - b.mZ) <= inTolerance;
}

// The box (-1, 4, -1) - (1, 6, 1) against five segments. The point is compared even when the
// hit check failed, so it starts at zero: a miss then reads a defined value.
static void TestBoxAgainstSegments()
{
  const ZCBox3 testBox(-1.0f, 4.0f, -1.0f, 1.0f, 6.0f, 1.0f);
  ZCVector3 segStart, segEnd, intersect, surfaceNormal;
  float tParam;

  intersect = ZCVector3(0.0f, 0.0f, 0.0f);
  segStart = ZCVector3(0.0f, 0.0f, 0.0f);
  segEnd = ZCVector3(0.0f, 300.0f, 0.0f);
  ZTEST_CHECK( testBox.PerformAALineSegIntersectCheck( segStart, segEnd, intersect, tParam, surfaceNormal ) );
  ZTEST_CHECK( intersect.mX == 0.000f );
  ZTEST_CHECK( intersect.mY == 4.000f );
  ZTEST_CHECK( intersect.mZ == 0.000f );

  // Away from the box.
  segEnd = ZCVector3(0.0f, -300.0f, 0.0f);
  ZTEST_CHECK( !testBox.PerformAALineSegIntersectCheck( segStart, segEnd, intersect, tParam, surfaceNormal ) );

  // Ends short of it.
  segEnd = ZCVector3(0.0f, 1.0f, 0.0f);
  ZTEST_CHECK( !testBox.PerformAALineSegIntersectCheck( segStart, segEnd, intersect, tParam, surfaceNormal ) );

  // Passes beside it.
  segStart = ZCVector3(0.0f, 0.0f, 5.0f);
  segEnd = ZCVector3(0.0f, 0.0f, -5.0f);
  ZTEST_CHECK( !testBox.PerformAALineSegIntersectCheck( segStart, segEnd, intersect, tParam, surfaceNormal ) );

  // Enters through the y = 4 face on its z = 1 edge: a hit on the boundary counts.
  intersect = ZCVector3(0.0f, 0.0f, 0.0f);
  segStart = ZCVector3(0.0f, 0.0f, 5.0f);
  segEnd = ZCVector3(0.0f, 5.0f, 0.0f);
  ZTEST_CHECK( testBox.PerformAALineSegIntersectCheck( segStart, segEnd, intersect, tParam, surfaceNormal ) );
  ZTEST_CHECK( intersect.mX == 0.000f );
  ZTEST_CHECK( intersect.mY == 4.000f );
  ZTEST_CHECK( intersect.mZ == 1.000f );
}

// Segments against triangles. The normal passed is the unnormalised cross product of the
// edges, and a hit stores it as passed. Every case reads the record whether or not the call
// hit, so each starts with a zeroed record (the record has no initialisers): a miss then fails
// the checks on defined values.
static void TestTriangleAgainstSegments()
{
  ZCVector3 segStart, segDir, triA, triB, triC;
  ZCHitRecord hitInfo;
  bool didHit;

  // Along +x onto the plane x = 1: a segDir of length 10 meets it at t 0.1.
  hitInfo = ZCHitRecord{};
  segStart = ZCVector3(0.0f, 0.0f, 0.0f);
  segDir = ZCVector3(10.0f, 0.0f, 0.0f);
  triA = ZCVector3(1.0f, -5.0f, -5.0f);
  triB = ZCVector3(1.0f, 5.0f, -5.0f);
  triC = ZCVector3(1.0f, 0.0f, 5.0f);
  ZTEST_CHECK( ZFTriangleLineCheck( segStart, segDir, triA, triB, triC, ( triB - triA ) ^ ( triC - triA ), hitInfo ) );
  ZTEST_CHECK( RoughTestVec3Equality( hitInfo.mLocation, ZCVector3( 1.f, 0.f, 0.f ) ) );
  ZTEST_CHECK( hitInfo.mTParam == 0.1f );
  ZTEST_CHECK( hitInfo.mLocation.mX == 1.0f );
  ZTEST_CHECK( hitInfo.mLocation.mY == 0.0f );
  ZTEST_CHECK( hitInfo.mLocation.mZ == 0.0f );
  ZTEST_CHECK( hitInfo.mNormal.mX == 100.0f );
  ZTEST_CHECK( hitInfo.mNormal.mY == 0.0f );
  ZTEST_CHECK( hitInfo.mNormal.mZ == 0.0f );

  // Along +y onto y = 1; the normal passed is (0, -100, 0).
  hitInfo = ZCHitRecord{};
  segDir = ZCVector3(0.0f, 10.0f, 0.0f);
  triA = ZCVector3(-5.0f, 1.0f, -5.0f);
  triB = ZCVector3(5.0f, 1.0f, -5.0f);
  triC = ZCVector3(0.0f, 1.0f, 5.0f);
  didHit = ZFTriangleLineCheck(segStart, segDir, triA, triB, triC, (triB - triA) ^ (triC - triA), hitInfo);
  ZTEST_CHECK( RoughTestVec3Equality( hitInfo.mLocation, ZCVector3( 0.f, 1.f, 0.f ) ) );
  ZTEST_CHECK( didHit );
  ZTEST_CHECK( hitInfo.mTParam == 0.1f );
  ZTEST_CHECK( hitInfo.mLocation.mX == 0.0f );
  ZTEST_CHECK( hitInfo.mLocation.mY == 1.0f );
  ZTEST_CHECK( hitInfo.mLocation.mZ == 0.0f );
  ZTEST_CHECK( hitInfo.mNormal.mX == 0.0f );
  ZTEST_CHECK( hitInfo.mNormal.mY == -100.0f );
  ZTEST_CHECK( hitInfo.mNormal.mZ == 0.0f );

  // Along +z onto z = 1.
  hitInfo = ZCHitRecord{};
  segDir = ZCVector3(0.0f, 0.0f, 10.0f);
  triA = ZCVector3(-5.0f, -5.0f, 1.0f);
  triB = ZCVector3(5.0f, -5.0f, 1.0f);
  triC = ZCVector3(0.0f, 5.0f, 1.0f);
  didHit = ZFTriangleLineCheck(segStart, segDir, triA, triB, triC, (triB - triA) ^ (triC - triA), hitInfo);
  ZTEST_CHECK( RoughTestVec3Equality( hitInfo.mLocation, ZCVector3( 0.f, 0.f, 1.f ) ) );
  ZTEST_CHECK( didHit );
  ZTEST_CHECK( hitInfo.mTParam == 0.1f );
  ZTEST_CHECK( hitInfo.mLocation.mX == 0.0f );
  ZTEST_CHECK( hitInfo.mLocation.mY == 0.0f );
  ZTEST_CHECK( hitInfo.mLocation.mZ == 1.0f );
  ZTEST_CHECK( hitInfo.mNormal.mX == 0.0f );
  ZTEST_CHECK( hitInfo.mNormal.mY == 0.0f );
  ZTEST_CHECK( hitInfo.mNormal.mZ == 100.0f );

  // The same plane with a segDir of length 0.9: ends short of it.
  hitInfo = ZCHitRecord{};
  segDir = ZCVector3(0.0f, 0.0f, 0.9f);
  didHit = ZFTriangleLineCheck(segStart, segDir, triA, triB, triC, (triB - triA) ^ (triC - triA), hitInfo);
  ZTEST_CHECK( !didHit );

  // A slanted triangle, met at t 0.4875 at (-2.5, 0, 0). Its normal, normalised, is about
  // (-0.3714, -0.5571, 0.7428); the corner directions seen from the hit point give the same.
  hitInfo = ZCHitRecord{};
  segStart = ZCVector3(-100.0f, 0.0f, 0.0f);
  segDir = ZCVector3(200.0f, 0.0f, 0.0f);
  triA = ZCVector3(-5.0f, -5.0f, -5.0f);
  triB = ZCVector3(5.0f, -5.0f, 0.0f);
  triC = ZCVector3(0.0f, 5.0f, 5.0f);
  didHit = ZFTriangleLineCheck(segStart, segDir, triA, triB, triC, (triB - triA) ^ (triC - triA), hitInfo);
  hitInfo.mNormal.Normalize();
  ZCVector3 altNormal = (hitInfo.mLocation - triA) ^ (hitInfo.mLocation - triB);
  altNormal.Normalize();
  ZTEST_CHECK( RoughTestVec3Equality( hitInfo.mNormal, altNormal ) );
  ZTEST_CHECK( didHit );
  ZTEST_CHECK( hitInfo.mTParam >= 0.487 && hitInfo.mTParam <= 0.489 );
  ZTEST_CHECK( hitInfo.mLocation.mX == -2.500f );
  ZTEST_CHECK( hitInfo.mLocation.mY == 0.0f );
  ZTEST_CHECK( hitInfo.mLocation.mZ == 0.0f );
  ZTEST_CHECK( hitInfo.mNormal.mX <= -0.370f && hitInfo.mNormal.mX >= -0.372f );
  ZTEST_CHECK( hitInfo.mNormal.mY <= -0.556f && hitInfo.mNormal.mY >= -0.558f );
  ZTEST_CHECK( hitInfo.mNormal.mZ <= 0.744f && hitInfo.mNormal.mZ >= 0.742f );
  ZTEST_CHECK( altNormal.mX <= -0.370f && altNormal.mX >= -0.372f );
  ZTEST_CHECK( altNormal.mY <= -0.556f && altNormal.mY >= -0.558f );
  ZTEST_CHECK( altNormal.mZ <= 0.744f && altNormal.mZ >= 0.742f );
}

// Spheres swept against boxes (the radius also widens the faces). The results are not
// examined: the runs only have to return.
static void TestSweptSpheres()
{
  struct SweptSphereRun
  {
    ZCBox3 mBox;
    ZCVector3 mCenter;
    float mRadius;
    ZCVector3 mMove;
  };
  static const SweptSphereRun kRuns[3] = {
      {ZCBox3(-5.0f, -2.5f, -8.0f, 5.0f, 2.5f, 8.0f), ZCVector3(6.0118656f, 0.8482704f, 0.59778404f),
       0.7814854f, ZCVector3(-0.00431824f, 0.01031035f, 0.00726581f)},
      {ZCBox3(-1718.4438f, -466.14288f, -961.2314f, 1718.4438f, 466.14288f, 961.2314f),
       ZCVector3(273.0351f, 1854.8086f, -225.98166f), 0.7814854f, ZCVector3(-1.0288239f, 0.0f, 0.0f)},
      {ZCBox3(-7.6997104f, -18.550432f, -10.294421f, 7.6997104f, 18.550432f, 10.294421f),
       ZCVector3(-7.5044746f, -19.55674f, -0.09794465f), 1.0f, ZCVector3(0.00706443f, 0.00783144f, 0.0f)},
  };
  for (const SweptSphereRun& run : kRuns)
  {
    float hitT = 0.0f;
    ZCVector3 hitNormal(0.0f, 0.0f, 0.0f);
    run.mBox.PerformSweptSphereCheck(run.mCenter, run.mRadius, run.mMove, run.mRadius, hitT, hitNormal, 1.0f);
  }
}

void TestGeometry()
{
  TestBoxAgainstSegments();
  TestTriangleAgainstSegments();
  TestSweptSpheres();
}
