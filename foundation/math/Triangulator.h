// Ear-clipping triangulation of a simple 2D polygon into 16-bit corner indices.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/math/ZarnithMath.h"

// 1 when both coordinate differences b - a lie within +-inTolerance.
int ZFIsNearlyEqual2D(const ZCVector2& inA, const ZCVector2& inB, float inTolerance);

// A corner whose turn (previous, corner, next) has a cross product >= 0 is reflex, so the
// polygon is expected clockwise with +y up (counter-clockwise on a y-down screen). Output
// triangles keep the polygon's winding. A polygon that runs out of ears (self-intersecting, or
// given the other way round) yields fewer than count - 2 triangles; that is not reported.
//
// The corners are the caller's and must outlive the triangulator. At most 32767 corners.
class ZUTriangulator
{
public:
  struct RingEntry
  {
    int16 mPrev;
    int16 mNext;
    int16 mReflexIndex;  // position in the reflex list, -1 when not reflex
  };

  ZUTriangulator(const ZCVector2* inVerts, int inVertCount);
  ~ZUTriangulator();
  ZUTriangulator(const ZUTriangulator&) = delete;
  ZUTriangulator& operator=(const ZUTriangulator&) = delete;

  // Fills outIndices with up to (count - 2) * 3 indices, three per triangle: previous, ear, next.
  // Clipping is quadratic in the corners and linear in the reflex ones on top: an outline that
  // would take more than kMaxWork steps (corners visited plus reflex corners tested) stops there
  // with the triangles found so far, and RanOutOfWork tells.
  void Triangulate(ZUArray<int16>& outIndices);
  bool RanOutOfWork() const { return mRanOutOfWork; }
  static constexpr int64 kMaxWork = int64(1) << 26;

  int IsEar(int inCorner, const RingEntry& inEntry) const;
  void RemoveCorner(int inCorner, const RingEntry& inEntry);
  int IsReflexTurn(int inU, int inV, int inW) const;

private:
  void RemoveFromReflexList(int inCorner);

  ZUArray<int16> mReflexList;
  ZUArray<RingEntry> mRing;
  const ZCVector2* mVerts;
  int mVertCount;
  bool mRanOutOfWork = false;
};
