// Collision shape descriptions: the simple shapes (boxes, spheres, convex and triangle meshes,
// capsules, cylinders, height fields) that stand in for a mesh in collision, each placed by its
// own origin and rotation in the owner's space. The engine's own queries use them for segment
// tests, bounds, oriented boxes and the support points of the convex test; the element kind is
// never trusted from data but rewritten from the list that holds the element.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/math/Geometry.h"
#include "foundation/math/IntersectionTests.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

// Element kinds (mType).
enum ECollisionShapeKind : int32
{
  ECSK_Box = 1,
  ECSK_Sphere = 2,
  ECSK_ConvexMesh = 3,
  ECSK_NonconvexMesh = 4,
  ECSK_Capsule = 5,
  ECSK_Cylinder = 6,
  ECSK_HeightField = 7,
};

// The name of a kind for the editor and logs; "" for an unknown kind.
const ZChar* ZFGetCollisionShapeKindName(int32 inKind);

#define ZCCOLLISIONSHAPEBASE_MEMBERS(X)                         \
  X(Member, ZCVector3, mOrigin, ZREFL_RECORD(ZCVector3), 0x0)    \
  X(Member, ZCEulerRot, mRotation, ZREFL_RECORD(ZCEulerRot), 0x0) \
  X(Member, ZPBool, mUseInPhysicsEngine, ZREFL_PRIM(Bool), 0x0) \
  X(Member, int32, mType, ZREFL_PRIM(Int), 0x0)

struct ZCCollisionShapeBase
{
  ZREFL_DECLARE_MEMBERS(ZCCOLLISIONSHAPEBASE_MEMBERS)

  const ZChar* GetKindName() const { return ZFGetCollisionShapeKindName(mType); }
  // The list member that holds elements of inKind; "" for an unknown kind.
  static const ZChar* GetListName(int32 inKind);
  // mOrigin and mRotation as a matrix (unscaled).
  ZCMatrix GetElementTransform() const;
  // Bounds in the element's own frame; unchanged for height fields and unknown kinds.
  void GetLocalBounds(ZCBox3& outBox) const;
  // The farthest point along inDirection of the shape under inShapeToWorld (the convex test's
  // support function); the zero vector for kinds without one.
  void GetSupportPoint(ZCVector3& outPoint, const ZCMatrix& inShapeToWorld, const ZCMatrix& inWorldToShapeRotation,
                       const ZCVector3& inDirection) const;
  // White unless a colour is given.
  void DrawDebug(const ZCMatrix& inOwnerToWorld, const ZCByteColor* inColor = nullptr) const;

  ZREFL_REFLECTED_RECORD(ZCCollisionShapeBase)
};

// Each element record is stored flat: the head's fields, then its own (the *_RECORD lists).
#define ZCCOLLISIONSHAPEBOX_MEMBERS(X) X(Member, ZCVector3, mDimensions, ZREFL_RECORD(ZCVector3), 0x0)
struct ZCCollisionShapeBox : ZCCollisionShapeBase
{
  ZREFL_DECLARE_MEMBERS(ZCCOLLISIONSHAPEBOX_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCCollisionShapeBox)
};

#define ZCCOLLISIONSHAPESPHERE_MEMBERS(X) X(Member, float, mRadius, ZREFL_PRIM(Float), 0x0)
struct ZCCollisionShapeSphere : ZCCollisionShapeBase
{
  ZREFL_DECLARE_MEMBERS(ZCCOLLISIONSHAPESPHERE_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCCollisionShapeSphere)
};

#define ZCCOLLISIONSHAPEMESH_MEMBERS(X)                            \
  X(Member, ZUArray<ZCVector3>, mVerts, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZUArray<int16>, mIndices, ZREFL_PRIM(Short), 0x0)
struct ZCCollisionShapeConvexMesh : ZCCollisionShapeBase
{
  ZREFL_DECLARE_MEMBERS(ZCCOLLISIONSHAPEMESH_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCCollisionShapeConvexMesh)
};
struct ZCCollisionShapeNonconvexMesh : ZCCollisionShapeBase
{
  ZREFL_DECLARE_MEMBERS(ZCCOLLISIONSHAPEMESH_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCCollisionShapeNonconvexMesh)
};

#define ZCCOLLISIONSHAPEROUND_MEMBERS(X)          \
  X(Member, float, mRadius, ZREFL_PRIM(Float), 0x0) \
  X(Member, float, mLength, ZREFL_PRIM(Float), 0x0)
struct ZCCollisionShapeCapsule : ZCCollisionShapeBase
{
  ZREFL_DECLARE_MEMBERS(ZCCOLLISIONSHAPEROUND_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCCollisionShapeCapsule)
};
struct ZCCollisionShapeCylinder : ZCCollisionShapeBase
{
  ZREFL_DECLARE_MEMBERS(ZCCOLLISIONSHAPEROUND_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCCollisionShapeCylinder)
};

// mSamples: the runtime's height-field samples (16-bit height and material bits).
#define ZCCOLLISIONSHAPEHEIGHTFIELD_MEMBERS(X)  \
  X(Member, int32, mWidth, ZREFL_PRIM(Int), 0x0)  \
  X(Member, int32, mHeight, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZUArray<uint32>, mSamples, ZREFL_PRIM(UInt), 0x0)
struct ZCCollisionShapeHeightField : ZCCollisionShapeBase
{
  ZREFL_DECLARE_MEMBERS(ZCCOLLISIONSHAPEHEIGHTFIELD_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCCollisionShapeHeightField)
};

#define ZCCOLLISIONSHAPEDESCRIPTION_MEMBERS(X)                                                   \
  X(Member, ZUArray<ZCCollisionShapeBox>, mBoxes, ZREFL_RECORD(ZCCollisionShapeBox), 0x0)          \
  X(Member, ZUArray<ZCCollisionShapeSphere>, mSpheres, ZREFL_RECORD(ZCCollisionShapeSphere), 0x0) \
  X(Member, ZUArray<ZCCollisionShapeConvexMesh>, mConvexMeshes, ZREFL_RECORD(ZCCollisionShapeConvexMesh), 0x0) \
  X(Member, ZUArray<ZCCollisionShapeNonconvexMesh>, mNonconvexMeshes,                                  \
    ZREFL_RECORD(ZCCollisionShapeNonconvexMesh), 0x0)                                                  \
  X(Member, ZUArray<ZCCollisionShapeCapsule>, mCapsules, ZREFL_RECORD(ZCCollisionShapeCapsule), 0x0) \
  X(Member, ZUArray<ZCCollisionShapeCylinder>, mCylinders, ZREFL_RECORD(ZCCollisionShapeCylinder), 0x0) \
  X(Member, ZUArray<ZCCollisionShapeHeightField>, mHeightFields, ZREFL_RECORD(ZCCollisionShapeHeightField), 0x0)

struct ZCCollisionShapeDescription
{
  ZREFL_DECLARE_MEMBERS(ZCCOLLISIONSHAPEDESCRIPTION_MEMBERS)

  void SetShapeTypes();
  bool IsEmpty() const;
  // Appends every element, list by list in declared order.
  void GetAllShapes(ZUArray<ZCCollisionShapeBase*>& outShapes);
  // Owner-space bounds of the boxes and spheres; answers whether they are not empty.
  bool GetBounds(ZCVector3& outMin, ZCVector3& outMax, bool inReset) const;
  // One oriented box per element but height fields.
  void GetOrientedBoxes(ZUArray<ZCOrientedBox3>& outBoxes, const ZCMatrix& inToWorld) const;
  // The segment against spheres, boxes and convex meshes (bit 0 of inFlags: closest hits only);
  // hits are appended in the order found; answers whether any was appended.
  bool LineCheck(const ZCMatrix& inWorldToOwner, const ZCMatrix& inOwnerToWorld, const ZCVector3& inStart,
                 const ZCVector3& inEnd, uint32 inFlags, ZUArray<ZCHitRecord>& outHits) const;
  // The last hit LineCheck appends.
  bool LineCheckNearest(const ZCMatrix& inWorldToOwner, const ZCMatrix& inOwnerToWorld, const ZCVector3& inStart,
                        const ZCVector3& inEnd, uint32 inFlags, ZCHitRecord& outHit) const;
  void DrawDebug(const ZCMatrix& inOwnerToWorld, const ZCByteColor* inColor = nullptr);

  ZREFL_REFLECTED_RECORD(ZCCollisionShapeDescription)
};
