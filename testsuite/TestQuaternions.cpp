// Quaternion test of "math": quarter turns about +z, then random axes and angles, each turn
// made by a quaternion and by matrices and the results compared.
#include "foundation/core/Random.h"
#include "foundation/math/TrigTables.h"
#include "foundation/math/ZarnithMatrix.h"
#include "testsuite/TestSuite.h"

static const ZChar* const kTestSourceFile = u".\\Src\\TestQuaternions";

// The turn by inAngle angle units about inAxis (any length above zero); the units become
// radians through the float 2 pi / 65536.
static ZCQuat& SetQuatFromAxisAngleUnits(ZCQuat& outQuat, const ZCVector3& inAxis, int32 inAngle)
{
  return outQuat.SetFromAxisAngle(inAxis, ZFAngleUnitsToRadians(inAngle));
}

static ZCVector3 RandomUnitFloatVector()
{
  ZCVector3 v;
  v.mX = ZFRandomUnitFloat();
  v.mY = ZFRandomUnitFloat();
  v.mZ = ZFRandomUnitFloat();
  return v;
}

// A random axis and angle; with 15-bit draws the angle lands in -65535 .. -32768, and every
// check must hold for any angle.
static void DrawAxisAndAngle(ZCVector3& outAxis, int32& outAngle)
{
  outAxis = RandomUnitFloatVector();
  outAxis.Normalize();
  outAngle = ZFRand() % 131071 - 65535;
}

static void TestQuaternionsAgainstKnownTurns()
{
  const ZCVector3 zAxis(0.0f, 0.0f, 1.0f);
  ZCQuat testQuat;
  ZCVector3 testVector;

  testQuat.SetFromAxisAngle(zAxis, 1.5707964f);
  testVector = ZCVector3(1.0f, 0.0f, 0.0f);
  testVector.RotateByQuat(testQuat);
  ZTEST_CHECK( testVector.IsAlmostEqual( ZCVector3( 0, 1, 0 ) ) );

  testQuat.SetFromAxisAngle(zAxis, -1.5707964f);
  testVector = ZCVector3(1.0f, 0.0f, 0.0f);
  testVector.RotateByQuat(testQuat);
  ZTEST_CHECK( testVector.IsAlmostEqual( ZCVector3( 0, -1, 0 ) ) );

  testVector = ZCVector3(0.0f, 0.0f, 1.0f);
  testVector.RotateByQuat(testQuat);
  ZTEST_CHECK( testVector.IsAlmostEqual( ZCVector3( 0, 0, 1 ) ) );

  for (int32 i = 0; i < 100; ++i)
  {
    ZCVector3 axis;
    int32 angle;
    DrawAxisAndAngle(axis, angle);
    ZCMatrix rotMat;
    rotMat.SetAxisAngleRotation(axis, angle);
    ZCQuat q;
    SetQuatFromAxisAngleUnits(q, axis, angle);

    const ZCVector3 randomVectorToRotate = RandomUnitFloatVector();
    ZCVector3 otherRandomVectorToRotate1 = randomVectorToRotate;
    otherRandomVectorToRotate1.RotateByQuat(q);
    const ZCVector3 otherRandomVectorToRotate2 = rotMat.TransformPoint(randomVectorToRotate);
    ZTEST_CHECK( otherRandomVectorToRotate1.IsAlmostEqual( otherRandomVectorToRotate2 ) );
  }
}

// The quaternion, the axis-angle matrix and the matrix made from the quaternion must all turn
// a vector alike.
static void TestQuaternionsAgainstMatrices()
{
  for (int32 i = 0; i < 100; ++i)
  {
    ZCVector3 axis;
    int32 angle;
    DrawAxisAndAngle(axis, angle);
    ZCMatrix rotMat;
    rotMat.SetAxisAngleRotation(axis, angle);
    ZCQuat q;
    SetQuatFromAxisAngleUnits(q, axis, angle);

    const ZCVector3 s = RandomUnitFloatVector();
    ZCVector3 vecRotByQuat = s;
    vecRotByQuat.RotateByQuat(q);
    const ZCVector3 vecRotByMatrix = rotMat.TransformPoint(s);
    ZCMatrix matFromQuat;
    matFromQuat.SetFromQuat(q);
    const ZCVector3 vecRotByMatrixFromQuat = matFromQuat.TransformPoint(s);
    ZTEST_CHECK( vecRotByQuat.IsAlmostEqual( vecRotByMatrix ) );
    ZTEST_CHECK( vecRotByQuat.IsAlmostEqual( vecRotByMatrixFromQuat ) );
    ZTEST_CHECK( vecRotByMatrix.IsAlmostEqual( vecRotByMatrixFromQuat ) );
  }
}

void TestQuaternions()
{
  TestQuaternionsAgainstKnownTurns();
  TestQuaternionsAgainstMatrices();
}
