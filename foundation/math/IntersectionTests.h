// Stateless intersection and distance tests: segment against triangle, segment against sphere,
// moving spheres, sphere against cone, segment distances, 2D segment crossing and the
// perpendicular from a point to a line.
//
// A segment is a start and a direction; its points are start + t * direction for t from 0 to
// a maximum (1 unless said). Misses are reported only through the results. Degenerate input
// (a zero direction, a zero-area triangle) misses where the function says so and otherwise
// gives values the caller must not use.
#pragma once

#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZODonk;
struct ZCMatrix;
struct ZCTriangle3;

// One hit of a line check or sweep. The hit donk is stored as a plain object reference.
#define ZCHITRECORD_MEMBERS(X)                               \
  X(Member, ZODonk*, mHitDonk, ZREFL_CLASS(ZOObject), 0x0)      \
  X(Member, ZCVector3, mLocation, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZCVector3, mNormal, ZREFL_RECORD(ZCVector3), 0x0)   \
  X(Member, float, mTParam, ZREFL_PRIM(Float), 0x0)             \
  X(Member, int32, mBoneIndex, ZREFL_PRIM(Int), 0x0)

struct ZCHitRecord
{
  ZREFL_DECLARE_MEMBERS(ZCHITRECORD_MEMBERS)

  ZREFL_REFLECTED_RECORD(ZCHitRecord)
};

// An infinite cone (the octree limits its length separately). Set mAxis (unit length) first,
// then SetHalfAngle, which derives the other values from both.
struct ZCCone
{
  ZCVector3 mAxis;
  float mHalfAngle;  // radians
  float mSin;
  float mInvSin;
  float mSinSquared;
  float mCosSquared;
  ZCVector3 mAxisOverSin;
  ZCVector3 mApex;
  float mLength;

  void SetHalfAngle(float inHalfAngle);
  // True when the sphere meets the cone; behind the apex only a sphere around the apex does.
  bool IntersectsSphere(const ZCVector3& inCenter, float inRadius) const;
};

// The segment against the triangle A, B, C in the plane through A with normal inNormal (any
// length and orientation; only an exactly parallel segment misses). t must lie in
// [0, inMaxT), the whole segment by default; edges and corners count. A hit fills all but
// mBoneIndex, mHitDonk null; a miss leaves the record as it was.
bool ZFTriangleLineCheck(const ZCVector3& inStart, const ZCVector3& inDirection, const ZCVector3& inA,
                         const ZCVector3& inB, const ZCVector3& inC, const ZCVector3& inNormal,
                         ZCHitRecord& outHit, float inMaxT = 1.0f);

// Crossings of the segment (t in [0, 1]) with the sphere: 0, 1 (tangent; outTFar untouched) or
// 2. A start inside the sphere gives 2 with a negative outTNear.
int ZFSphereLineCheck(const ZCVector3& inStart, const ZCVector3& inDirection, const ZCVector3& inCenter,
                      float inRadius, float& outTNear, float& outTFar);

// Real roots of a x^2 + b x + c: 0, 1 (written to both) or 2 (smaller first). The one solver
// of the engine: every sweep goes through it, so the same roots round the same way.
int ZFSolveQuadratic(float inA, float inB, float inC, float& outLow, float& outHigh);

// Two spheres moving by their moves: true when they touch within the move. outNormal points
// from B towards A at the contact; overlapping spheres give t 0.
bool ZFSweptSpheresCheck(const ZCVector3& inCenterA, float inRadiusA, const ZCVector3& inMoveA,
                         const ZCVector3& inCenterB, float inRadiusB, const ZCVector3& inMoveB, float& outT,
                         ZCVector3& outNormal);

// Squared distance between the point at s on segment 1 and the point at t on segment 2.
float ZFGetSegmentsDistanceSquaredAt(const ZCVector3& inStart1, const ZCVector3& inDirection1,
                                     const ZCVector3& inStart2, const ZCVector3& inDirection2, float inS,
                                     float inT);
// Smallest squared distance between the segments (parameters in [0, 1]).
float ZFGetSegmentsDistanceSquared(const ZCVector3& inStart1, const ZCVector3& inDirection1,
                                   const ZCVector3& inStart2, const ZCVector3& inDirection2);
bool ZFCapsulesOverlap(const ZCVector3& inStart1, const ZCVector3& inDirection1, float inRadius1,
                       const ZCVector3& inStart2, const ZCVector3& inDirection2, float inRadius2);

// Segments p-q and r-s in 2D. The point on p-q where the lines cross is always written; true
// when it lies on both segments. Parallel segments never cross.
bool ZFGetSegmentIntersection2D(const ZCVector2& inP, const ZCVector2& inQ, const ZCVector2& inR,
                                const ZCVector2& inS, ZCVector2& outPoint);

// A collision face (a triangle in its own space) placed by inFaceToWorld against a sphere:
// outDistance is the distance from the centre to the face's closest point, outNormal the unit
// direction from that point to the centre (the placed face normal when the centre lies on the
// face). True when the distance is at most the radius; both outputs are written either way.
bool ZFSphereFaceTest(const ZCTriangle3& inFace, const ZCMatrix& inFaceToWorld, const ZCVector3& inCenter,
                      float inRadius, ZCVector3& outNormal, float& outDistance);

// c minus its projection onto the line through a and b.
ZCVector3& ZFGetPerpendicularFromLine(const ZCVector3& inA, const ZCVector3& inB, const ZCVector3& inC,
                                      ZCVector3& outVector);
