// Euler rotation test of "math": a rotation against itself a whole turn on, against the one read
// back from its matrix, and random rotations read back from matrices that also translate and
// scale.
#include "foundation/core/Random.h"
#include "foundation/math/TrigTables.h"
#include "foundation/math/ZarnithMatrix.h"
#include "testsuite/TestSuite.h"

static const ZChar* const kTestSourceFile = u".\\Src\\TestMiscMath";

void TestMiscMath()
{
  // (4370, 4182, 9283).
  const ZCEulerRot testRot(ZFRadianToShort(0.419f), ZFRadianToShort(0.401f), ZFRadianToShort(0.89f));
  const ZCMatrix testMat(testRot);

  // The pitch here is 69906, one whole turn past 4370.
  ZTEST_CHECK( testRot.IsCongruent( ZCEulerRot( ZFRadianToShort( ( 2.0f * PI ) + 0.419f ) , ZFRadianToShort( 0.401f ), ZFRadianToShort( 0.89f ) ) ) );
  ZTEST_CHECK( testRot.IsCongruent( testMat.GetEulerRot() ) );
  ZTEST_CHECK( ZCMatrix( testRot ).IsAlmostEqual( testMat, 0.001f ) );

  const ZCVector3 translation(10.0f, 20.0f, -40.0f);
  const ZCVector3 scale(100.0f, 100.0f, 200.0f);
  for (int32 i = 0; i < 20; ++i)
  {
    // With 15-bit draws these land in -65535 .. -32768; the read-back must hold for any angle.
    ZCEulerRot randomRot;
    randomRot.mPitch = ZFRand() % 131070 - 65535;
    randomRot.mYaw = ZFRand() % 131070 - 65535;
    randomRot.mRoll = ZFRand() % 131070 - 65535;

    ZCMatrix transform;
    transform.SetFromTranslationEulerRotAndScale(translation, randomRot, scale);
    const ZCMatrix noScaling(transform.GetEulerRot());
    const ZCMatrix justRotation(randomRot);
    ZTEST_CHECK( noScaling.IsAlmostEqual( justRotation, 0.001f ) );
  }
}
