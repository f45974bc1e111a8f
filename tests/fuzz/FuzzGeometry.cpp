// The triangulator and the geometry tests on random and degenerate input: NaN, infinities,
// zero-length axes and moves, coincident corners. Every call must end, stay in bounds and
// keep its documented output ranges.
#include "tests/fuzz/FuzzTarget.h"

#include <cmath>
#include <limits>
#include <vector>

#include "foundation/core/Array.h"
#include "foundation/math/Geometry.h"
#include "foundation/math/IntersectionTests.h"
#include "foundation/math/Triangulator.h"
#include "foundation/math/ZarnithMatrix.h"

namespace
{
// A float that is often special: one byte picks a value from a short list of awkward ones, or
// four raw bytes.
float TakeFloat(ZTFuzzInput& ioInput)
{
  // The 15 entries mix ordinary values with signed zeros, NaN, both infinities and the extremes of
  // the float range.
  static const float kSpecial[] = {0.0f,
                                   -0.0f,
                                   1.0f,
                                   -1.0f,
                                   0.5f,
                                   2.0f,
                                   1e-30f,
                                   1e30f,
                                   std::numeric_limits<float>::quiet_NaN(),
                                   std::numeric_limits<float>::infinity(),
                                   -std::numeric_limits<float>::infinity(),
                                   std::numeric_limits<float>::denorm_min(),
                                   std::numeric_limits<float>::max(),
                                   10.0f,
                                   -10.0f};
  // Half of the 256 picks take a table value, a quarter a small integer, a quarter raw bits.
  const uint8_t pick = ioInput.Byte();
  // The modulo keeps the index inside the table: a pick of 23 gives 23 % 15 = 8, the NaN.
  if (pick < 0x80)
    return kSpecial[pick % (sizeof(kSpecial) / sizeof(kSpecial[0]))];
  // The signed cast gives -128 to 127, so a byte of 0xFE becomes -2.
  if (pick < 0xC0)
    return float(int8_t(ioInput.Byte()));  // small integers: coincident and collinear points
  // Raw bits reach values the table lacks, including other NaN patterns and denormals.
  return ioInput.Take<float>();
}

ZCVector3 TakeVector(ZTFuzzInput& ioInput)
{
  // Named locals fix the order of the reads. C++ leaves the evaluation order of function arguments
  // open, so reading inside the constructor call could turn the same input into a different vector
  // under another compiler.
  const float x = TakeFloat(ioInput);
  const float y = TakeFloat(ioInput);
  const float z = TakeFloat(ioInput);
  return ZCVector3(x, y, z);
}

ZCMatrix TakeMatrix(ZTFuzzInput& ioInput)
{
  ZCMatrix matrix;
  // Each element is drawn on its own, so the matrix need not be a rotation or even invertible.
  for (float& element : matrix.mElements)
    element = TakeFloat(ioInput);
  return matrix;
}

void FuzzTriangulator(ZTFuzzInput& ioInput)
{
  // A count of 0 or less is the caller's error (an assertion); any positive count is fair.
  const int count = 1 + ioInput.Byte() % 48;
  std::vector<ZCVector2> corners;
  for (int i = 0; i < count; ++i)
  {
    const float x = TakeFloat(ioInput);
    const float y = TakeFloat(ioInput);
    corners.emplace_back(x, y);
  }
  // The corner list is complete before its data pointer is taken, since growing the vector could
  // move its storage.
  ZUTriangulator triangulator(corners.data(), count);
  ZUArray<int16> indices;
  triangulator.Triangulate(indices);
  ZT_FUZZ_CHECK(indices.GetLength() % 3 == 0);
  // A simple polygon of n corners splits into n - 2 triangles, so 5 corners allow at most 9
  // indices, and 1 or 2 corners allow none. It is an upper bound, so fewer triangles for
  // degenerate corners still pass.
  ZT_FUZZ_CHECK(indices.GetLength() <= (count > 2 ? (count - 2) * 3 : 0));
  for (int32 i = 0; i < indices.GetLength(); ++i)
    ZT_FUZZ_CHECK(indices[i] >= 0 && indices[i] < count);
}

void FuzzTests(ZTFuzzInput& ioInput)
{
  // The same few values serve as points, directions, radii and moves in the calls below, which
  // makes shared corners and touching shapes common. Changing the order of these reads changes
  // what a saved input means.
  const ZCVector3 a = TakeVector(ioInput);
  const ZCVector3 b = TakeVector(ioInput);
  const ZCVector3 c = TakeVector(ioInput);
  const ZCVector3 d = TakeVector(ioInput);
  const ZCVector3 move = TakeVector(ioInput);
  const float r1 = TakeFloat(ioInput);
  const float r2 = TakeFloat(ioInput);
  // Results land in these shared variables and are not checked; a problem shows only if a call
  // itself fails or does not end.
  float t = 0, t2 = 0;
  ZCVector3 point, normal, w;

  ZCHitRecord hit{};
  (void)ZFTriangleLineCheck(a, b, c, d, move, ZCVector3(0, 0, 1), hit, r1);
  (void)ZFSphereLineCheck(a, b, c, r1, t, t2);
  (void)ZFSolveQuadratic(r1, r2, a.mX, t, t2);
  (void)ZFSweptSpheresCheck(a, r1, b, c, r2, move, t, normal);
  (void)ZFGetSegmentsDistanceSquared(a, b, c, d);
  (void)ZFCapsulesOverlap(a, b, r1, c, d, r2);
  ZCVector2 crossing;
  (void)ZFGetSegmentIntersection2D(ZCVector2(a.mX, a.mY), ZCVector2(b.mX, b.mY), ZCVector2(c.mX, c.mY),
                                   ZCVector2(d.mX, d.mY), crossing);
  (void)ZFGetPerpendicularFromLine(a, b, c, point);

  ZCCone cone{};
  cone.mAxis = b;
  cone.mApex = a;
  cone.mLength = r2;
  cone.SetHalfAngle(r1);
  (void)cone.IntersectsSphere(c, r2);

  // Boxes whose axes may be of zero length (min == max) or NaN.
  ZCBox3 box(a.mX, a.mY, a.mZ, b.mX, b.mY, b.mZ);
  // Neither box has its corners put in order first, so a minimum may exceed its maximum.
  const ZCBox3 other(c.mX, c.mY, c.mZ, d.mX, d.mY, d.mZ);
  (void)box.PerformAALineSegIntersectCheck(c, d, point, t, normal);
  (void)box.IntersectsTriangle(a, c, d, move);
  (void)box.IntersectsSphereInFront(c, move, r1);
  (void)box.PerformSweptBoxCheck(move, other, b, t, w, normal);
  (void)box.PerformSweptSphereCheck(c, r1, move, r2, t, normal, 1.0f);
  bool side = false;
  float depth = 0;
  (void)box.GetLeastPenetrationAxis(other, depth, side);
  (void)box.GetSeparationNormal(other, normal, depth);
  const ZCMatrix matrix = TakeMatrix(ioInput);
  (void)box.PerformTransformedLineSegCheck(c, d, matrix, point, t);
  (void)box.PerformSweptOrientedBoxCheck(other, matrix, move, t, normal);
  (void)box.IntersectsSphereOriented(c, r1, matrix, normal, t);
  (void)box.PerformSweptSphereOrientedCheck(matrix, c, r1, move, t, normal);
  const ZCTriangle3 triangle(a, c, d, true);
  (void)box.PerformSweptTriangleCheck(triangle, move, t, normal);
  (void)triangle.IntersectsSphere(b, r1, t, r2);
  (void)triangle.PerformSweptSphereCheck(b, r1, move, point, t);
  (void)triangle.ContainsProjectedPoint(b);
  // Sorting comes last so that the checks above meet the corners as the input gave them; only the
  // radius is taken from the sorted box.
  box.SortMinMax();
  (void)box.GetBoundingRadius();
}
}  // namespace

static int FuzzGeometry(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  ZTFuzzInput input(inData, inSize);
  // The lowest bit of the first byte picks the half: odd runs the triangulator, even the geometry
  // tests.
  if (input.Byte() & 1)
    FuzzTriangulator(input);
  else
    FuzzTests(input);
  return 0;
}

ZT_FUZZ_TARGET(geometry, FuzzGeometry)
