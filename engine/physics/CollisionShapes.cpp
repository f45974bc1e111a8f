/*
 * Answers geometric questions about a body built from simple shapes: its bounds, oriented boxes,
 * support points, line hits and debug drawing. A description holds one list per shape kind, and
 * each element is placed in the owner's space by its own origin and rotation. Work on a single
 * element switches on mType and casts to the matching type, so SetShapeTypes has to run before
 * bounds, support points or oriented boxes are asked for. The line check and GetBounds walk the
 * typed lists directly and do not read mType. Matrices are chained from element to owner to world,
 * with the element's transform as the right-hand factor.
 */
#include "engine/physics/CollisionShapes.h"

#include "engine/render/DebugDraw.h"

// The convex and nonconvex meshes share one member list, as do the capsule and the cylinder.
// AsMesh and AsRound rely on those pairs staying alike, so a field added to one of a pair belongs
// in the other too.
ZREFL_DEFINE_RECORD(ZCCollisionShapeBase, ZCCOLLISIONSHAPEBASE_MEMBERS)
#define ZCCOLLISIONSHAPEBOX_RECORD(X) ZCCOLLISIONSHAPEBASE_MEMBERS(X) ZCCOLLISIONSHAPEBOX_MEMBERS(X)
#define ZCCOLLISIONSHAPESPHERE_RECORD(X) ZCCOLLISIONSHAPEBASE_MEMBERS(X) ZCCOLLISIONSHAPESPHERE_MEMBERS(X)
#define ZCCOLLISIONSHAPEMESH_RECORD(X) ZCCOLLISIONSHAPEBASE_MEMBERS(X) ZCCOLLISIONSHAPEMESH_MEMBERS(X)
#define ZCCOLLISIONSHAPEROUND_RECORD(X) ZCCOLLISIONSHAPEBASE_MEMBERS(X) ZCCOLLISIONSHAPEROUND_MEMBERS(X)
#define ZCCOLLISIONSHAPEHEIGHTFIELD_RECORD(X) ZCCOLLISIONSHAPEBASE_MEMBERS(X) ZCCOLLISIONSHAPEHEIGHTFIELD_MEMBERS(X)
ZREFL_DEFINE_RECORD(ZCCollisionShapeBox, ZCCOLLISIONSHAPEBOX_RECORD)
ZREFL_DEFINE_RECORD(ZCCollisionShapeSphere, ZCCOLLISIONSHAPESPHERE_RECORD)
ZREFL_DEFINE_RECORD(ZCCollisionShapeConvexMesh, ZCCOLLISIONSHAPEMESH_RECORD)
ZREFL_DEFINE_RECORD(ZCCollisionShapeNonconvexMesh, ZCCOLLISIONSHAPEMESH_RECORD)
ZREFL_DEFINE_RECORD(ZCCollisionShapeCapsule, ZCCOLLISIONSHAPEROUND_RECORD)
ZREFL_DEFINE_RECORD(ZCCollisionShapeCylinder, ZCCOLLISIONSHAPEROUND_RECORD)
ZREFL_DEFINE_RECORD(ZCCollisionShapeHeightField, ZCCOLLISIONSHAPEHEIGHTFIELD_RECORD)
ZREFL_DEFINE_RECORD(ZCCollisionShapeDescription, ZCCOLLISIONSHAPEDESCRIPTION_MEMBERS)

namespace
{
// The ray of the convex mesh support search starts at the shape's origin and has to reach past its
// farthest face, or no face is hit.
constexpr float kSupportRayLength = 262144.0f;
constexpr float kBoundsExtent = 262144.0f;

// A convex or nonconvex element: the mesh fields sit at the same place in both.
const ZCCollisionShapeConvexMesh& AsMesh(const ZCCollisionShapeBase& inShape)
{
  return static_cast<const ZCCollisionShapeConvexMesh&>(inShape);
}

// Capsules and cylinders share their layout.
const ZCCollisionShapeCapsule& AsRound(const ZCCollisionShapeBase& inShape)
{
  return static_cast<const ZCCollisionShapeCapsule&>(inShape);
}

// Minimum and maximum are tested independently, because the first point put into an inverted box
// has to set both sides.
void GrowBox(ZCVector3& ioMin, ZCVector3& ioMax, const ZCVector3& inPoint)
{
  ioMin.mX = inPoint.mX < ioMin.mX ? inPoint.mX : ioMin.mX;
  ioMin.mY = inPoint.mY < ioMin.mY ? inPoint.mY : ioMin.mY;
  ioMin.mZ = inPoint.mZ < ioMin.mZ ? inPoint.mZ : ioMin.mZ;
  ioMax.mX = inPoint.mX > ioMax.mX ? inPoint.mX : ioMax.mX;
  ioMax.mY = inPoint.mY > ioMax.mY ? inPoint.mY : ioMax.mY;
  ioMax.mZ = inPoint.mZ > ioMax.mZ ? inPoint.mZ : ioMax.mZ;
}

ZCVector3 Normalized(ZCVector3 inVector)
{
  inVector.NormalizeIfNonZero();
  return inVector;
}

// A template, because the lists hold elements of different types by value and so cannot be walked
// as one list of the base type.
template <class TElement>
void SetTypes(ZUArray<TElement>& ioList, int32 inKind)
{
  for (TElement& element : ioList)
    element.mType = inKind;
}

// The pointers lead into the list itself, which keeps ownership; they go stale once its storage
// moves or its elements are removed.
template <class TElement>
void AppendAll(ZUArray<TElement>& ioList, ZUArray<ZCCollisionShapeBase*>& outShapes)
{
  for (TElement& element : ioList)
    outShapes.Append(&element);
}

// Reads mType through GetLocalBounds; for a kind without local bounds, mBox stays as it was
// constructed.
ZCOrientedBox3 MakeOrientedBox(const ZCCollisionShapeBase& inShape, const ZCMatrix& inToWorld)
{
  ZCOrientedBox3 box;
  inShape.GetLocalBounds(box.mBox);
  box.mBoxToWorld.SetToProduct(inToWorld, inShape.GetElementTransform());
  box.mWorldToBox.SetInverse(box.mBoxToWorld);
  return box;
}
}  // namespace

const ZChar* ZFGetCollisionShapeKindName(int32 inKind)
{
  switch (inKind)
  {
    case ECSK_Box:
      return u"box";
    case ECSK_Sphere:
      return u"sphere";
    case ECSK_ConvexMesh:
      return u"convex mesh";
    case ECSK_NonconvexMesh:
      return u"nonconvex mesh";
    case ECSK_Capsule:
      return u"capsule";
    case ECSK_Cylinder:
      return u"cylinder";
    case ECSK_HeightField:
      return u"height field";
    default:
      return u"";
  }
}

// The strings repeat the list names of ZCCollisionShapeDescription, so a list renamed there has to
// be renamed here as well.
const ZChar* ZCCollisionShapeBase::GetListName(int32 inKind)
{
  switch (inKind)
  {
    case ECSK_Box:
      return u"mBoxes";
    case ECSK_Sphere:
      return u"mSpheres";
    case ECSK_ConvexMesh:
      return u"mConvexMeshes";
    case ECSK_NonconvexMesh:
      return u"mNonconvexMeshes";
    case ECSK_Capsule:
      return u"mCapsules";
    case ECSK_Cylinder:
      return u"mCylinders";
    case ECSK_HeightField:
      return u"mHeightFields";
    default:
      return u"";
  }
}

ZCMatrix ZCCollisionShapeBase::GetElementTransform() const
{
  ZCMatrix transform;
  transform.SetFromTranslationAndEulerRot(mOrigin, mRotation);
  return transform;
}

// The box is in the element's own space, before its origin and rotation. Height fields and
// elements with an unset mType leave outBox untouched, so a caller cannot rely on it being
// written.
void ZCCollisionShapeBase::GetLocalBounds(ZCBox3& outBox) const
{
  switch (mType)
  {
    case ECSK_Box:
    {
      // The dimensions are half sizes: (10, 20, 30) gives a box of 20 by 40 by 60 centred on the
      // element.
      const ZCVector3& d = static_cast<const ZCCollisionShapeBox*>(this)->mDimensions;
      outBox = ZCBox3(-d.mX, -d.mY, -d.mZ, d.mX, d.mY, d.mZ);
      break;
    }
    case ECSK_Sphere:
    {
      const float r = static_cast<const ZCCollisionShapeSphere*>(this)->mRadius;
      outBox = ZCBox3(-r, -r, -r, r, r, r);
      break;
    }
    case ECSK_ConvexMesh:
    case ECSK_NonconvexMesh:
      outBox.SetToBoundPoints(AsMesh(*this).mVerts, true);
      break;
    case ECSK_Capsule:
    case ECSK_Cylinder:
    {
      const ZCCollisionShapeCapsule& round = AsRound(*this);
      outBox = ZCBox3(0.0f, 0.0f, 0.0f, round.mLength, 2.0f * round.mRadius, 2.0f * round.mRadius);
      break;
    }
    default:
      break;
  }
}

// The direction comes in world space and the point goes out in world space. The element's own
// origin and rotation are not applied here, so inShapeToWorld has to include them already. Kinds
// without a case answer the zero vector, which is the world's origin and not the shape's.
void ZCCollisionShapeBase::GetSupportPoint(ZCVector3& outPoint, const ZCMatrix& inShapeToWorld,
                                           const ZCMatrix& inWorldToShapeRotation,
                                           const ZCVector3& inDirection) const
{
  const ZCVector3 zero(0.0f, 0.0f, 0.0f);
  switch (mType)
  {
    case ECSK_Box:
    {
      const ZCVector3& d = static_cast<const ZCCollisionShapeBox*>(this)->mDimensions;
      const ZCVector3 local = inWorldToShapeRotation.TransformDirection(inDirection);
      // The farthest corner follows from the signs alone, so the direction needs no normalising; a
      // zero component takes the positive side. Half sizes (10, 20, 30) with local direction (-1,
      // 0, 2) pick (-10, 20, 30).
      const ZCVector3 corner(local.mX < 0.0f ? -d.mX : d.mX, local.mY < 0.0f ? -d.mY : d.mY,
                             local.mZ < 0.0f ? -d.mZ : d.mZ);
      outPoint = inShapeToWorld.TransformPoint(corner);
      return;
    }
    case ECSK_Sphere:
    {
      if (inDirection.IsZero())
      {
        outPoint = zero;
        return;
      }
      const float radius =
          static_cast<const ZCCollisionShapeSphere*>(this)->mRadius * inShapeToWorld.GetScale().GetMaxAbsComponent();
      outPoint = inShapeToWorld.GetTranslation() + Normalized(inDirection) * radius;
      return;
    }
    case ECSK_ConvexMesh:
    {
      outPoint = zero;
      if (inDirection.IsZero())
        return;
      const ZCCollisionShapeConvexMesh& mesh = AsMesh(*this);
      // The point is where the direction pierces the surface, not the farthest vertex. The first
      // face hit is taken without comparing distances, which suits a convex mesh around its own
      // origin, since a ray from inside leaves it once. If no face is hit, outPoint keeps the zero
      // set above.
      const ZCVector3 ray = Normalized(inWorldToShapeRotation.TransformDirection(inDirection)) * kSupportRayLength;
      for (int32 first = 0; first + 2 < mesh.mIndices.GetLength(); first += 3)
      {
        // The test takes a normal of any length, so the unnormalised one saves a root per face.
        const ZCTriangle3 triangle(mesh.mIndices, mesh.mVerts, first, false);
        ZCVector3 normal;
        (triangle.B - triangle.A).Cross(triangle.C - triangle.A, normal);
        ZCHitRecord hit = {};
        if (ZFTriangleLineCheck(zero, ray, triangle.A, triangle.B, triangle.C, normal, hit))
        {
          outPoint = inShapeToWorld.TransformPoint(hit.mLocation);
          return;
        }
      }
      return;
    }
    default:
      outPoint = zero;
      return;
  }
}

void ZCCollisionShapeBase::DrawDebug(const ZCMatrix& inOwnerToWorld, const ZCByteColor* inColor) const
{
  const ZCByteColor color = inColor ? *inColor : kDebugWhiteColor;
  ZCMatrix toWorld;
  toWorld.SetToProduct(inOwnerToWorld, GetElementTransform());
  switch (mType)
  {
    case ECSK_Box:
      ZRDrawDebugOrientedBox(static_cast<const ZCCollisionShapeBox*>(this)->mDimensions, toWorld, color);
      break;
    case ECSK_Sphere:
    {
      const float radius = static_cast<const ZCCollisionShapeSphere*>(this)->mRadius;
      // The element's transform has no scale, so the owner's largest one sizes the sphere: radius
      // 10 under scale (1, 2, 3) is drawn at 30.
      if (radius > 0.0f)
        ZRDrawDebugSphere(toWorld.GetTranslation(), radius * inOwnerToWorld.GetScale().GetMaxAbsComponent(),
                          color, 16);
      break;
    }
    case ECSK_ConvexMesh:
    case ECSK_NonconvexMesh:
    {
      const ZCCollisionShapeConvexMesh& mesh = AsMesh(*this);
      for (int32 first = 0; first + 2 < mesh.mIndices.GetLength(); first += 3)
      {
        const ZCTriangle3 triangle(mesh.mIndices, mesh.mVerts, first, false);
        ZRDrawDebugTriangle(toWorld.TransformPoint(triangle.A), toWorld.TransformPoint(triangle.B),
                            toWorld.TransformPoint(triangle.C), color);
      }
      break;
    }
    case ECSK_Capsule:
    {
      const ZCCollisionShapeCapsule& round = AsRound(*this);
      if (round.mRadius > 0.0f)
        ZRDrawDebugCapsule(toWorld.GetTranslation(), toWorld.TransformDirection(ZCVector3(0.0f, round.mLength, 0.0f)),
                           round.mRadius, 10, color);
      break;
    }
    // Cylinders, height fields and elements with an unset mType draw nothing.
    default:
      break;
  }
}

// The list an element sits in decides its kind, so this has to run again after elements are added;
// until then the switches on mType may miss them.
void ZCCollisionShapeDescription::SetShapeTypes()
{
  SetTypes(mBoxes, ECSK_Box);
  SetTypes(mSpheres, ECSK_Sphere);
  SetTypes(mConvexMeshes, ECSK_ConvexMesh);
  SetTypes(mNonconvexMeshes, ECSK_NonconvexMesh);
  SetTypes(mCapsules, ECSK_Capsule);
  SetTypes(mCylinders, ECSK_Cylinder);
  SetTypes(mHeightFields, ECSK_HeightField);
}

bool ZCCollisionShapeDescription::IsEmpty() const
{
  return mBoxes.IsEmpty() && mSpheres.IsEmpty() && mConvexMeshes.IsEmpty() && mNonconvexMeshes.IsEmpty() &&
         mCapsules.IsEmpty() && mCylinders.IsEmpty() && mHeightFields.IsEmpty();
}

// Appends without clearing outShapes, kind by kind in a fixed order. The pointers are valid only
// while the lists stay unchanged.
void ZCCollisionShapeDescription::GetAllShapes(ZUArray<ZCCollisionShapeBase*>& outShapes)
{
  AppendAll(mBoxes, outShapes);
  AppendAll(mSpheres, outShapes);
  AppendAll(mConvexMeshes, outShapes);
  AppendAll(mNonconvexMeshes, outShapes);
  AppendAll(mCapsules, outShapes);
  AppendAll(mCylinders, outShapes);
  AppendAll(mHeightFields, outShapes);
}

// Bounds in the owner's space, taken from boxes and spheres alone; the other kinds do not count.
// With inReset false the caller's box is grown instead, so several descriptions can be merged into
// one, and a true answer may then come from that earlier box.
bool ZCCollisionShapeDescription::GetBounds(ZCVector3& outMin, ZCVector3& outMax, bool inReset) const
{
  if (inReset)
  {
    // Starts inverted, so that the first point replaces both ends. If nothing is added, the
    // minimum stays above the maximum and the answer is false.
    outMin = ZCVector3(kBoundsExtent, kBoundsExtent, kBoundsExtent);
    outMax = ZCVector3(-kBoundsExtent, -kBoundsExtent, -kBoundsExtent);
  }
  for (const ZCCollisionShapeBox& box : mBoxes)
  {
    const ZCVector3& d = box.mDimensions;
    // Every corner has to be turned, not just two opposite ones: with half sizes (10, 10, 1)
    // turned 45 degrees about Z, the corners (10, 10) and (-10, -10) alone would span 28.3 on one
    // axis and nothing on the other.
    ZCVertexBox3 corners;
    ZCBox3(-d.mX, -d.mY, -d.mZ, d.mX, d.mY, d.mZ).GetVertexBox(corners);
    corners.Transform(box.GetElementTransform());
    for (const ZCVector3& corner : corners.mVerts)
      GrowBox(outMin, outMax, corner);
  }
  for (const ZCCollisionShapeSphere& sphere : mSpheres)
  {
    // A rotation does not change a sphere, so two opposite points are enough: centre 5 and radius
    // 2 cover 3 to 7.
    const ZCVector3 extent(sphere.mRadius, sphere.mRadius, sphere.mRadius);
    GrowBox(outMin, outMax, sphere.mOrigin - extent);
    GrowBox(outMin, outMax, sphere.mOrigin + extent);
  }
  return outMin.mX <= outMax.mX && outMin.mY <= outMax.mY && outMin.mZ <= outMax.mZ;
}

// Being const, it cannot set the types itself, so SetShapeTypes must have run before. Boxes are
// appended, and height fields get none.
void ZCCollisionShapeDescription::GetOrientedBoxes(ZUArray<ZCOrientedBox3>& outBoxes, const ZCMatrix& inToWorld) const
{
  for (const ZCCollisionShapeBox& shape : mBoxes)
    outBoxes.Append(MakeOrientedBox(shape, inToWorld));
  for (const ZCCollisionShapeSphere& shape : mSpheres)
    outBoxes.Append(MakeOrientedBox(shape, inToWorld));
  for (const ZCCollisionShapeConvexMesh& shape : mConvexMeshes)
    outBoxes.Append(MakeOrientedBox(shape, inToWorld));
  for (const ZCCollisionShapeNonconvexMesh& shape : mNonconvexMeshes)
    outBoxes.Append(MakeOrientedBox(shape, inToWorld));
  for (const ZCCollisionShapeCapsule& shape : mCapsules)
    outBoxes.Append(MakeOrientedBox(shape, inToWorld));
  for (const ZCCollisionShapeCylinder& shape : mCylinders)
    outBoxes.Append(MakeOrientedBox(shape, inToWorld));
}

// Tests spheres, boxes and convex meshes in the owner's space. The matrices are affine, so a
// fraction t along the segment is the same in either space, and hit locations are read off the
// world segment. Hits are appended; the answer tells whether this call added one. With bit 0 of
// inFlags set, each kept hit is nearer than the one before, so the last is the nearest: hits found
// at 0.6, 0.8 and 0.3 leave 0.6 and 0.3.
bool ZCCollisionShapeDescription::LineCheck(const ZCMatrix& inWorldToOwner, const ZCMatrix& inOwnerToWorld,
                                            const ZCVector3& inStart, const ZCVector3& inEnd, uint32 inFlags,
                                            ZUArray<ZCHitRecord>& outHits) const
{
  const bool closestOnly = (inFlags & 1) != 0;
  const ZCVector3 start = inWorldToOwner.TransformPoint(inStart);
  const ZCVector3 end = inWorldToOwner.TransformPoint(inEnd);
  const ZCVector3 direction = end - start;
  const ZCVector3 worldDirection = inEnd - inStart;
  const int32 countBefore = outHits.GetLength();
  // Above any fraction on the segment, so the first hit is always kept.
  float best = 2.0f;
  // A hit is kept in closest mode only when it is nearer than every kept one.
  const auto keep = [&](float inT) {
    if (!closestOnly)
      return true;
    // Written as a negation so that a NaN is refused too; of two equal hits the earlier stays.
    if (!(inT < best))
      return false;
    best = inT;
    return true;
  };
  const auto append = [&](float inT, const ZCVector3& inNormal) {
    ZCHitRecord hit = {};
    hit.mLocation = inStart + worldDirection * inT;
    hit.mNormal = inNormal;
    hit.mTParam = inT;
    outHits.Append(hit);
  };

  for (const ZCCollisionShapeSphere& sphere : mSpheres)
  {
    float tNear = 0.0f;
    float tFar = 0.0f;
    if (ZFSphereLineCheck(start, direction, sphere.mOrigin, sphere.mRadius, tNear, tFar) == 0)
      continue;
    // A start inside the sphere hits at the start.
    const float t = tNear < 0.0f ? 0.0f : tNear;
    if (!keep(t))
      continue;
    // The normal runs from the sphere's centre to the hit, so a start inside the sphere gets the
    // direction from the centre to that start.
    const ZCVector3 location = inStart + worldDirection * t;
    append(t, Normalized(location - inOwnerToWorld.TransformPoint(sphere.mOrigin)));
  }

  for (const ZCCollisionShapeBox& box : mBoxes)
  {
    const ZCVector3& d = box.mDimensions;
    // An element at the owner's origin without rotation shares its space, so the matrix inverse
    // can be skipped.
    const bool placed = !box.mOrigin.IsZero() || box.mRotation.mPitch != 0 || box.mRotation.mYaw != 0 ||
                        box.mRotation.mRoll != 0;
    const ZCMatrix elementToOwner = box.GetElementTransform();
    ZCVector3 boxStart = start;
    ZCVector3 boxEnd = end;
    if (placed)
    {
      ZCMatrix ownerToElement;
      ownerToElement.SetInverse(elementToOwner);
      boxStart = ownerToElement.TransformPoint(start);
      boxEnd = ownerToElement.TransformPoint(end);
    }
    ZCVector3 point;
    ZCVector3 normal;
    float t = 0.0f;
    if (!ZCBox3(-d.mX, -d.mY, -d.mZ, d.mX, d.mY, d.mZ).PerformAALineSegIntersectCheck(boxStart, boxEnd, point, t,
                                                                                         normal))
      continue;
    if (!keep(t))
      continue;
    // The normal is in the element's space and needs both transforms. The product is built only
    // for hits that are kept.
    ZCMatrix elementToWorld;
    elementToWorld.SetToProduct(inOwnerToWorld, elementToOwner);
    append(t, Normalized(elementToWorld.TransformDirection(normal)));
  }

  for (const ZCCollisionShapeConvexMesh& mesh : mConvexMeshes)
  {
    const ZCMatrix elementToOwner = mesh.GetElementTransform();
    for (int32 first = 0; first + 2 < mesh.mIndices.GetLength(); first += 3)
    {
      // Here the corners move to the owner's space instead of the segment moving to the element's.
      // The normal is therefore computed after the move, and below it needs only the owner's
      // transform.
      ZCTriangle3 triangle(mesh.mIndices, mesh.mVerts, first, false);
      triangle.A = elementToOwner.TransformPoint(triangle.A);
      triangle.B = elementToOwner.TransformPoint(triangle.B);
      triangle.C = elementToOwner.TransformPoint(triangle.C);
      triangle.CalculateNormal();
      ZCHitRecord hit = {};
      // Never past the segment's end, whatever the closest hit so far.
      const float limit = best < 1.0f ? best : 1.0f;
      // In closest mode a best of 0.3 makes the limit 0.3, while in the mode that keeps all hits
      // best stays 2 and the limit 1.
      if (!ZFTriangleLineCheck(start, direction, triangle.A, triangle.B, triangle.C, triangle.normal, hit, limit))
        continue;
      if (!keep(hit.mTParam))
        continue;
      append(hit.mTParam, Normalized(inOwnerToWorld.TransformDirection(triangle.normal)));
    }
  }
  return outHits.GetLength() > countBefore;
}

// Takes the last hit, which is the nearest only when the caller sets bit 0 of inFlags; with hits
// at 0.3 and then 0.6 and the bit clear, it would answer 0.6. On a miss outHit is left as it was.
bool ZCCollisionShapeDescription::LineCheckNearest(const ZCMatrix& inWorldToOwner, const ZCMatrix& inOwnerToWorld,
                                                   const ZCVector3& inStart, const ZCVector3& inEnd, uint32 inFlags,
                                                   ZCHitRecord& outHit) const
{
  ZUArray<ZCHitRecord> hits;
  if (!LineCheck(inWorldToOwner, inOwnerToWorld, inStart, inEnd, inFlags, hits))
    return false;
  outHit = hits.GetLast();
  return true;
}

void ZCCollisionShapeDescription::DrawDebug(const ZCMatrix& inOwnerToWorld, const ZCByteColor* inColor)
{
  // Each shape's DrawDebug switches on mType, so the types are set first; this is why the method
  // is not const.
  SetShapeTypes();
  ZUArray<ZCCollisionShapeBase*> shapes;
  GetAllShapes(shapes);
  for (const ZCCollisionShapeBase* shape : shapes)
    shape->DrawDebug(inOwnerToWorld, inColor);
}
