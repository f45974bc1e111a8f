// Bounding volumes (axis-aligned, eight-corner, oriented boxes, box hulls), triangles and the
// intersection and sweep tests that have an axis-aligned box on one side.
//
// All of these are plain values: no virtual functions, no heap storage, member-wise copies.
// Default constructors leave the members unset so arrays of them cost nothing to make.
// Sweep results: t is a fraction of the move (the shape at t is start + t * move); a miss
// returns false and the out values may then hold partial results.
#pragma once

#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

template <class T>
class ZUArray;

struct ZCVertexBox3;
struct ZCTriangle3;
struct ZCBoxFace3;
struct ZCPlane3;

// Axis-aligned box. Well formed when mMin <= mMax on every axis; nothing enforces it
// (SortMinMax repairs a box). Boundaries count as inside in every test.
#define ZCBOX3_MEMBERS(X)                               \
  X(Member, ZCVector3, mMin, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZCVector3, mMax, ZREFL_RECORD(ZCVector3), 0x0)

struct ZCBox3
{
  ZREFL_DECLARE_MEMBERS(ZCBOX3_MEMBERS)

  ZCBox3() = default;
  ZCBox3(float inMinX, float inMinY, float inMinZ, float inMaxX, float inMaxY, float inMaxZ)
      : mMin(inMinX, inMinY, inMinZ), mMax(inMaxX, inMaxY, inMaxZ)
  {
  }
  // A cube of half size inHalfSize around inCenter.
  ZCBox3(const ZCVector3& inCenter, float inHalfSize)
      : mMin(inCenter.mX - inHalfSize, inCenter.mY - inHalfSize, inCenter.mZ - inHalfSize),
        mMax(inCenter.mX + inHalfSize, inCenter.mY + inHalfSize, inCenter.mZ + inHalfSize)
  {
  }

  bool ContainsPoint(const ZCVector3& inPoint) const
  {
    return inPoint.mX >= mMin.mX && inPoint.mX <= mMax.mX && inPoint.mY >= mMin.mY && inPoint.mY <= mMax.mY &&
           inPoint.mZ >= mMin.mZ && inPoint.mZ <= mMax.mZ;
  }

  bool ContainsBox(const ZCBox3& inBox) const
  {
    return inBox.mMin.mX >= mMin.mX && inBox.mMin.mY >= mMin.mY && inBox.mMin.mZ >= mMin.mZ &&
           inBox.mMax.mX <= mMax.mX && inBox.mMax.mY <= mMax.mY && inBox.mMax.mZ <= mMax.mZ;
  }

  // Boxes that only share a face, an edge or a corner intersect.
  bool Intersects(const ZCBox3& inBox) const
  {
    if (mMin.mX > inBox.mMax.mX || mMax.mX < inBox.mMin.mX)
      return false;
    if (mMin.mY > inBox.mMax.mY || mMax.mY < inBox.mMin.mY)
      return false;
    if (mMin.mZ > inBox.mMax.mZ || mMax.mZ < inBox.mMin.mZ)
      return false;
    return true;
  }

  // True when the squared distance from the centre to the box is at most inRadiusSquared.
  bool IntersectsSphereRadiusSquared(const ZCVector3& inCenter, float inRadiusSquared) const;
  bool IntersectsSphere(const ZCVector3& inCenter, float inRadius) const
  {
    return IntersectsSphereRadiusSquared(inCenter, inRadius * inRadius);
  }
  // As IntersectsSphereRadiusSquared; also writes the per-axis distances (each <= 0: negative
  // outside the box's slab on that axis, 0 inside it; the sign does not tell the side).
  bool IntersectsSphereGetOffset(const ZCVector3& inCenter, float inRadiusSquared,
                                 ZCVector3& outOffset) const;

  // Adds inOffset to both corners.
  void Translate(const ZCVector3& inOffset)
  {
    mMin += inOffset;
    mMax += inOffset;
  }

  // Broad-phase bound of this box moved by inMove, widened by 0.1 on every side (a fixed margin
  // regardless of size: the result is only a broad-phase bound). Inline: the box walk of a
  // movement query asks it for every donk it passes.
  void GetSweptBox(ZCBox3& outBox, const ZCVector3& inMove) const
  {
    const float margin = 0.1f;
    outBox.mMin.mX = mMin.mX + ZFMin(inMove.mX, 0.0f) - margin;
    outBox.mMin.mY = mMin.mY + ZFMin(inMove.mY, 0.0f) - margin;
    outBox.mMin.mZ = mMin.mZ + ZFMin(inMove.mZ, 0.0f) - margin;
    outBox.mMax.mX = mMax.mX + ZFMax(inMove.mX, 0.0f) + margin;
    outBox.mMax.mY = mMax.mY + ZFMax(inMove.mY, 0.0f) + margin;
    outBox.mMax.mZ = mMax.mZ + ZFMax(inMove.mZ, 0.0f) + margin;
  }
  void GetVertexBox(ZCVertexBox3& outVerts) const;

  ZCVector3 GetCenter() const
  {
    return ZCVector3((mMin.mX + mMax.mX) * 0.5f, (mMin.mY + mMax.mY) * 0.5f, (mMin.mZ + mMax.mZ) * 0.5f);
  }
  ZCVector3 GetSize() const { return ZCVector3(mMax.mX - mMin.mX, mMax.mY - mMin.mY, mMax.mZ - mMin.mZ); }

  void SortMinMax();
  // Squared distance from the origin of the box's space to its farthest corner.
  float GetBoundingRadiusSquared() const;
  float GetBoundingRadius() const;
  // With inReset the box first collapses to the origin; then it bounds the points (with
  // inReset the first point seeds the bounds, without it the box grows to include them).
  void SetToBoundPoints(const ZUArray<ZCVector3>& inPoints, bool inReset);
  // Replaces the box by the axis-aligned bounds of its corners transformed as points.
  void Transform(const ZCMatrix& inMatrix);
  // Appends the six outward face planes: the minimum corner with normals -X, -Y, -Z, then the
  // maximum corner with +X, +Y, +Z.
  void AppendFacePlanes(ZUArray<ZCPlane3>& ioPlanes) const;

  // Axis (0 x, 1 y, 2 z) along which inOther penetrates this box least. Boxes separated or
  // touching on an axis return that axis at once with depth 0. outSide is set when inOther
  // overlaps this box's minimum side less deeply than its maximum side.
  int GetLeastPenetrationAxis(const ZCBox3& inOther, float& outDepth, bool& outSide) const;
  // Unit axis of least penetration, pointing from this box towards inOther.
  int GetSeparationNormal(const ZCBox3& inOther, ZCVector3& outNormal, float& outDepth) const;

  void DebugDraw(const ZCByteColor& inColor) const;
  void DebugDrawTransformed(const ZCMatrix& inMatrix, const ZCByteColor& inColor) const;
  void DebugDrawScaled(const ZCVector3& inOffset, const ZCVector3& inScale, const ZCByteColor& inColor) const;
  // The box prepared as the sprite-frame tests see it (pivot added to y and z, y negated when
  // mirrored), drawn under inMatrix.
  void DebugDrawSpriteFrame(const ZCMatrix& inMatrix, bool inMirrored, float inPivotX, float inPivotY,
                            const ZCByteColor& inColor) const;

  // --- Intersection and sweep tests (Sweeps.cpp) ---

  // Segment from inStart to inEnd. outT is measured from inStart; outNormal opposes the
  // segment's direction on the axis of the face crossed. Both ends inside: t 0, zero normal.
  bool PerformAALineSegIntersectCheck(const ZCVector3& inStart, const ZCVector3& inEnd, ZCVector3& outPoint,
                                      float& outT, ZCVector3& outNormal) const;
  // The same with the segment in world space and this box under a world-to-box matrix.
  bool PerformTransformedLineSegCheck(const ZCVector3& inStart, const ZCVector3& inEnd,
                                      const ZCMatrix& inWorldToBox, ZCVector3& outPoint, float& outT) const;
  bool PerformTransformedLineSegCheckWithNormal(const ZCVector3& inStart, const ZCVector3& inEnd,
                                                const ZCMatrix& inWorldToBox, const ZCMatrix& inBoxToWorld,
                                                ZCVector3& outPoint, float& outT, ZCVector3& outNormal) const;

  bool IntersectsTriangle(const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC,
                          const ZCVector3& inNormal) const;
  // Convex polygon, tested as the fan of triangles from its first point.
  bool IntersectsPolygon(const ZUArray<ZCVector3>& inPoints, const ZCVector3& inNormal) const;
  // False when the box lies wholly behind the plane through inCenter facing inDir.
  bool IntersectsSphereInFront(const ZCVector3& inCenter, const ZCVector3& inDir, float inRadius) const;

  // This box moves by inMove against inOther moving by inOtherMove. The normal's sign follows
  // this box's own move on the contact axis. outW is only written when the boxes overlap.
  bool PerformSweptBoxCheck(const ZCVector3& inMove, const ZCBox3& inOther, const ZCVector3& inOtherMove,
                            float& outT, ZCVector3& outW, ZCVector3& outNormal) const;
  // This box moves by inMove against inOther (in its own space) carried by inOtherBoxToWorld.
  // The normal points from the other box towards this one.
  bool PerformSweptOrientedBoxCheck(const ZCBox3& inOther, const ZCMatrix& inOtherBoxToWorld,
                                    const ZCVector3& inMove, float& outT, ZCVector3& outNormal) const;
  bool PerformSweptTriangleCheck(const ZCTriangle3& inTriangle, const ZCVector3& inMove, float& outT,
                                 ZCVector3& outNormal) const;
  bool PerformSweptFaceCheck(const ZCBoxFace3& inFace, const ZCVector3& inMove, float& outT,
                             ZCVector3& outNormal) const;
  // A sphere moving by inMove against this static box. inFaceSlack widens the faces sideways;
  // hits later than inLimit are misses.
  bool PerformSweptSphereCheck(const ZCVector3& inCenter, float inRadius, const ZCVector3& inMove,
                               float inFaceSlack, float& outT, ZCVector3& outNormal, float inLimit) const;

  // Sprite-frame boxes: only the min and max corners are used, pivot added to y and z, y
  // negated when mirrored, then carried by each box's own matrix. outPush may be null.
  bool IntersectsSpriteFrameBox(ZCVector3* outPush, const ZCBox3& inOther, const ZCMatrix& inMatrix,
                                const ZCMatrix& inOtherMatrix, const ZCVector2& inPivot,
                                const ZCVector2& inOtherPivot, bool inMirrored, bool inOtherMirrored) const;
  // Overlap in x and y only; outHeight gets the other box's top (its larger world z).
  bool OverlapsSpriteFrameBoxInPlane(float& outHeight, const ZCBox3& inOther, const ZCMatrix& inMatrix,
                                     const ZCMatrix& inOtherMatrix, const ZCVector2& inPivot,
                                     const ZCVector2& inOtherPivot, bool inMirrored,
                                     bool inOtherMirrored) const;

  // --- Sphere tests against this box under a matrix, or attached to an entity by a location,
  // rotation, scale, offset and local rotation (OrientedSweeps.cpp). Centre, move and outputs
  // are in world space. ---

  bool IntersectsSphereOriented(const ZCVector3& inCenter, float inRadius, const ZCMatrix& inBoxToWorld,
                                ZCVector3& outNormal, float& outDistance) const;
  bool PerformSweptSphereOrientedCheck(const ZCMatrix& inBoxToWorld, const ZCVector3& inCenter,
                                       float inRadius, const ZCVector3& inMove, float& outT,
                                       ZCVector3& outNormal) const;
  void GetLocalFrame(const ZCVector3& inPoint, const ZCVector3& inLocation, const ZCEulerRot& inRotation,
                     const ZCVector3& inScale, const ZCVector3& inOffset, const ZCEulerRot& inLocalRotation,
                     ZCBox3& outBox, ZCVector3& outLocalPoint, ZCMatrix& outMatrix,
                     ZCMatrix& outInverse) const;
  bool IntersectsSphereTransformed(const ZCVector3& inCenter, float inRadius, const ZCVector3& inLocation,
                                   const ZCEulerRot& inRotation, const ZCVector3& inScale,
                                   const ZCVector3& inOffset, const ZCEulerRot& inLocalRotation) const;
  bool IntersectsSphereTransformedGetOffset(const ZCVector3& inCenter, float inRadius,
                                            const ZCVector3& inLocation, const ZCEulerRot& inRotation,
                                            const ZCVector3& inScale, const ZCVector3& inOffset,
                                            const ZCEulerRot& inLocalRotation, ZCVector3& outOffset) const;
  bool PerformSweptSphereCheckTransformed(const ZCVector3& inCenter, float inRadius,
                                          const ZCVector3& inLocation, const ZCEulerRot& inRotation,
                                          const ZCVector3& inScale, const ZCVector3& inOffset,
                                          const ZCEulerRot& inLocalRotation, const ZCVector3& inMove,
                                          float inFaceSlack, float& outT, ZCVector3& outNormal,
                                          float inLimit) const;

  ZREFL_REFLECTED_RECORD(ZCBox3)
};

// Eight corners. Made from a ZCBox3 they stand in this order (x, y, z from min or max):
// 0 (min,min,min) 1 (min,max,min) 2 (max,max,min) 3 (max,min,min)
// 4 (min,min,max) 5 (min,max,max) 6 (max,max,max) 7 (max,min,max)
// so 0-3 is the bottom ring and 4-7 the top ring. Algorithms index corners by these numbers.
#define ZCVERTEXBOX3_MEMBERS(X) X(Member, ZCVector3[8], mVerts, ZREFL_RECORD(ZCVector3), 0x0)

struct ZCVertexBox3
{
  ZREFL_DECLARE_MEMBERS(ZCVERTEXBOX3_MEMBERS)

  // Carries the corners as points.
  void Transform(const ZCMatrix& inMatrix);
  // Smallest and largest corner . inAxis (the axis need not be unit length).
  void ProjectOntoAxis(const ZCVector3& inAxis, float& outMin, float& outMax) const;

  ZREFL_REFLECTED_RECORD(ZCVertexBox3)
};

// mBox: the extents in box space.
#define ZCORIENTEDBOX3_MEMBERS(X)                            \
  X(Member, ZCBox3, mBox, ZREFL_RECORD(ZCBox3), 0x0)            \
  X(Member, ZCMatrix, mWorldToBox, ZREFL_RECORD(ZCMatrix), 0x0) \
  X(Member, ZCMatrix, mBoxToWorld, ZREFL_RECORD(ZCMatrix), 0x0)

struct ZCOrientedBox3
{
  ZREFL_DECLARE_MEMBERS(ZCORIENTEDBOX3_MEMBERS)

  ZREFL_REFLECTED_RECORD(ZCOrientedBox3)
};

struct ZCTriangle3
{
  ZCVector3 A;
  ZCVector3 B;
  ZCVector3 C;
  ZCVector3 normal;

  ZCTriangle3() = default;
  ZCTriangle3(const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC, bool inCalculateNormal)
      : A(inA), B(inB), C(inC)
  {
    if (inCalculateNormal)
      CalculateNormal();
  }
  ZCTriangle3(const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC, const ZCVector3& inNormal)
      : A(inA), B(inB), C(inC), normal(inNormal)
  {
  }

  // Unit (B - A) x (C - A); a degenerate triangle keeps the zero vector.
  void CalculateNormal();
  void GetBounds(ZCVector3& outMin, ZCVector3& outMax) const;
  // Moves the corners; the normal is unchanged.
  ZCTriangle3& operator-=(const ZCVector3& inOffset);

  // --- Point, corner and sphere tests (TriangleHelpers.cpp) ---

  // Corners from entries inFirst .. inFirst + 2 of the index list. Invalid indices (or entries
  // past the index list's end) log a warning and give the corners (1,0,0), (0,1,0), (0,0,1).
  ZCTriangle3(const ZUArray<int>& inIndices, const ZUArray<ZCVector3>& inVertices, int inFirst,
              bool inCalculateNormal);
  ZCTriangle3(const ZUArray<int16>& inIndices, const ZUArray<ZCVector3>& inVertices, int inFirst,
              bool inCalculateNormal);

  // Strict: a point on an edge or a corner is outside. Points off the plane are tested by their
  // foot point; a degenerate triangle contains nothing.
  bool ContainsProjectedPoint(const ZCVector3& inPoint) const;
  // Each corner of this triangle lies within the tolerance of some corner of the other.
  bool HasSameCorners(const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC,
                      float inTolerance) const;
  // The midpoint between A and the middle of BC.
  ZCVector3 GetInnerPoint() const;
  // outDistance is the centre's distance from the plane; false beyond inMaxDistance.
  bool IntersectsSphere(const ZCVector3& inCenter, float inRadius, float& outDistance,
                        float inMaxDistance) const;
  // A sphere moving by inMove against the front side. t is not capped at 1 for corners and
  // edges: callers compare it with their own limit.
  bool PerformSweptSphereCheck(const ZCVector3& inCenter, float inRadius, const ZCVector3& inMove,
                               ZCVector3& outContact, float& outT) const;
};

// A planar quadrilateral, corners in ring order.
struct ZCBoxFace3
{
  ZCVector3 P0;
  ZCVector3 P1;
  ZCVector3 P2;
  ZCVector3 P3;
  ZCVector3 normal;

  ZCBoxFace3() = default;
  ZCBoxFace3(const ZCVector3& inP0, const ZCVector3& inP1, const ZCVector3& inP2, const ZCVector3& inP3,
             bool inCalculateNormal)
      : P0(inP0), P1(inP1), P2(inP2), P3(inP3)
  {
    if (inCalculateNormal)
      CalculateNormal();
  }
  ZCBoxFace3(const ZCVector3& inP0, const ZCVector3& inP1, const ZCVector3& inP2, const ZCVector3& inP3,
             const ZCVector3& inNormal)
      : P0(inP0), P1(inP1), P2(inP2), P3(inP3), normal(inNormal)
  {
  }

  // Unit (P1 - P0) x (P2 - P0). A degenerate face gets non-finite components.
  void CalculateNormal();
  float GetPlaneDistance(const ZCVector3& inPoint, float inOffset) const;
  // Triangles (P0, P1, P3) and (P1, P2, P3), both with this face's normal.
  void Split(ZCTriangle3& outFirst, ZCTriangle3& outSecond) const;

  // --- Point and sphere tests (TriangleHelpers.cpp, OrientedSweeps.cpp) ---

  // Strictly inside the face: only its outline is outside (the diagonal P1-P3 is inside).
  bool ContainsProjectedPoint(const ZCVector3& inPoint) const;
  // The contact normal of a sphere whose centre lies within its radius of the face's plane
  // (inDistance from it): the face normal over the face, else from the first corner, then the
  // first edge, within reach. False when nothing is within reach.
  bool GetSphereContactNormal(const ZCVector3& inCenter, float inRadius, float inDistance,
                              ZCVector3& outNormal) const;
  // The time the moving sphere's surface first reaches the face from the front, when strictly
  // before inLimit and within the move. outContact is written even on a miss.
  bool PerformSweptSphereCheck(const ZCVector3& inCenter, float inRadius, const ZCVector3& inMove,
                               ZCVector3& outContact, float& outT, float inLimit) const;
  // As above, also against the face's corners and edges.
  bool PerformSweptSphereCheckWithEdges(const ZCVector3& inCenter, float inRadius, const ZCVector3& inMove,
                                        ZCVector3& outContact, float& outT) const;
};

struct ZCSegment3
{
  ZCVector3 start;
  ZCVector3 delta;

  ZCSegment3() = default;
  ZCSegment3(const ZCVector3& inStart, const ZCVector3& inEnd)
      : start(inStart), delta(inEnd.mX - inStart.mX, inEnd.mY - inStart.mY, inEnd.mZ - inStart.mZ)
  {
  }

  ZCVector3 GetEnd() const
  {
    return ZCVector3(start.mX + delta.mX, start.mY + delta.mY, start.mZ + delta.mZ);
  }
  ZCVector3 GetPointAt(float inT) const
  {
    return ZCVector3(start.mX + inT * delta.mX, start.mY + inT * delta.mY, start.mZ + inT * delta.mZ);
  }
};

// A box carried into world space by a matrix.
// Faces: 0 max x, 1 max y, 2 max z, 3 min x, 4 min y, 5 min z; 3-5 carry the negated normals
// of 0-2. Under a mirroring matrix every normal points inwards.
// Edges (start -> end corner): 0-1, 1-2, 2-3, 3-0, 4-7, 5-4, 6-5, 7-6, 0-4, 1-5, 2-6, 3-7.
struct ZCBoxHull3
{
  ZCVertexBox3 mCorners;
  ZCBoxFace3 mFaces[6];
  ZCSegment3 mEdges[12];  // left unset unless built with edges

  ZCBoxHull3() = default;
  ZCBoxHull3(const ZCBox3& inBox, const ZCMatrix& inMatrix, bool inWithEdges)
  {
    Build(inBox, inMatrix, inWithEdges);
  }

  void Build(const ZCBox3& inBox, const ZCMatrix& inMatrix, bool inWithEdges);

  // A sphere against the hull: outDistance is the largest signed distance of the centre from
  // the six face planes (negative inside); outNormal the contact normal.
  bool GetSphereContact(const ZCVector3& inCenter, float inRadius, ZCVector3& outNormal,
                        float& outDistance) const;
};

// Interval [inMin1, inMax1] moving at inSpeed (fractions of the move) against the fixed
// interval [inMin2, inMax2]. Writes the entry and exit times where the motion decides them and
// leaves the caller's values otherwise (overlapping or motionless intervals). Touching
// intervals overlap. Separated intervals that do not approach get -1 for both and false.
bool ZFSweepIntervals(float inMin1, float inMax1, float inMin2, float inMax2, float inSpeed, float& ioTEnter,
                      float& ioTExit);

// Projects both corner sets onto inAxis and sweeps the intervals (speed inMove . inAxis).
bool ZFSweepVertexBoxesOnAxis(const ZCVertexBox3& inA, const ZCVertexBox3& inB, const ZCVector3& inMove,
                              const ZCVector3& inAxis, float& ioTEnter, float& ioTExit);

// inA when inSign >= 0, else inB.
inline const float& ZFSelectBySign(const float& inSign, const float& inA, const float& inB)
{
  return inSign >= 0.0f ? inA : inB;
}

inline void ZFSwap(float& ioA, float& ioB)
{
  float temp = ioA;
  ioA = ioB;
  ioB = temp;
}
