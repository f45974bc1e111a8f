// Ear-clipping test of "earclip": triangulates a notched pentagon and logs each triangle's
// corner indices for a person to read.
#include "foundation/core/Array.h"
#include "foundation/core/TextWriter.h"
#include "foundation/math/Triangulator.h"
#include "foundation/math/ZarnithMath.h"
#include "testsuite/TestSuite.h"

void TestEarClip()
{
  ZUArray<ZCVector2> points;
  points.Append(ZCVector2(10.0f, 10.0f));
  points.Append(ZCVector2(0.0f, 10.0f));
  points.Append(ZCVector2(0.0f, 0.0f));
  points.Append(ZCVector2(5.0f, 5.0f));
  points.Append(ZCVector2(10.0f, 0.0f));

  ZUArray<int16> indices;
  {
    ZUTriangulator triangulator(points.GetBasePtr(), points.GetLength());
    triangulator.Triangulate(indices);
  }
  for (int32 i = 0; i + 2 < indices.GetLength(); i += 3)
    ZFPrintf(gTextWriter, u"A tri: %i, %i, %i", int(indices[i]), int(indices[i + 1]), int(indices[i + 2]));
}
