// The adapter's scene objects (see PhysicsActors.h): engine types in, the runtime's out.
#include "engine/physics/PhysicsActors.h"

#include <cmath>
#include <limits>
#include <new>

#include "engine/mesh/DonkOwner.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/mesh/Substance.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/CollisionShapes.h"
#include "engine/physics/PhysicsRuntime.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"

// Turns engine calls on opaque void* handles into calls on the physics runtime's scenes, actors,
// joints, wheel shapes, materials and fluids. The create functions translate engine data into a
// runtime description, hand it to a scene, actor or fluid and return the new object as a handle,
// which later calls cast back unchecked. Rotations cross the border as quaternions, while the
// engine side mostly works with row matrices, so the conversion helpers sit under nearly all pose
// calls. A wheel description is filled first, then given its tire functions, used to create the
// shape and finally freed. Collision elements that fail a check are logged and dropped, so an
// actor can come out with fewer shapes than its donk describes.
ZREFL_DEFINE_RECORD(ZCPhysicsJointInfo, ZCPHYSICSJOINTINFO_MEMBERS)
ZREFL_DEFINE_RECORD(ZCFluidParams, ZCFLUIDPARAMS_MEMBERS)
ZREFL_DEFINE_RECORD(ZCFluidEmitterParams, ZCFLUIDEMITTERPARAMS_MEMBERS)

ZCPhysicsJointInfo::ZCPhysicsJointInfo()
    : mXTranslationLimit(0.0f),
      mYTranslationLimit(0.0f),
      mZTranslationLimit(0.0f),
      mXTwistDegreeLimit(0.0f),
      mSwing1DegreeLimit(0.0f),
      mSwing2DegreeLimit(0.0f),
      mMaxForceToBreak(0.0f),
      mMaxTorqueToBreak(0.0f)
{
  // Both joint frames start with the x axis as axis and the y axis as normal, so they are
  // perpendicular and aligned. With the zero limits above, ZPhCreateD6Joint turns an untouched
  // record into a joint with all six motions locked, because MotionOf reads 0 as locked rather
  // than unlimited.
  for (int32 i = 0; i < 2; ++i)
  {
    mLocalAnchor[i] = ZCVector3(0.0f, 0.0f, 0.0f);
    mLocalAxis[i] = ZCVector3(1.0f, 0.0f, 0.0f);
    mLocalNormal[i] = ZCVector3(0.0f, 1.0f, 0.0f);
  }
}

// Seen through ZPhCreateFluid, these defaults mean particles that do not interact with each other
// (interaction type 0), collide with static shapes but not dynamic ones (collision type 1, the
// static bit), feel gravity, and are tried in hardware first. The plane values matter only once
// mProjectToPlane is set.
ZCFluidParams::ZCFluidParams()
    : mDamping(0.0f),
      mRestDensity(1000.0f),
      mRestParticlesPerMeter(50.0f),
      mStiffness(20.0f),
      mSurfaceTension(0.0f),
      mViscosity(6.0f),
      mExternalAcceleration(0.0f, 0.0f, 0.0f),
      mInternalParticleInteractionType(0),
      mEnvironmentCollisionType(1),
      mDynamicFrictionForDynamicShapes(0.5f),
      mDynamicFrictionForStaticShapes(0.05f),
      mRestitutionForDynamicShapes(0.5f),
      mRestitutionForStaticShapes(0.5f),
      mMaxParticles(1000),
      mIgnoresGravity(0),
      mForceCreationInSoftware(0),
      mProjectToPlane(0),
      mPlaneNormal(0.0f, 0.0f, 1.0f),
      mPlanePoint(0.0f, 0.0f, 0.0f)
{
}

// A default emitter has a rate and a speed of zero, so a caller has to set at least
// mParticlesPerSecond here, or call ZPhSetFluidEmitterRate later, before particles flow.
ZCFluidEmitterParams::ZCFluidEmitterParams()
    : mParticlesPerSecond(0.0f),
      mRandomAngle(0.0f),
      mRandomPos(0.0f, 0.0f, 0.0f),
      mSpeed(0.0f),
      mRepulsionCoefficient(1.0f),
      mMaxParticles(0),
      mParticleLifetime(0.0f),
      mRotation(0, 0, 0)
{
  mDimensions[0] = 0.0f;
  mDimensions[1] = 0.0f;
}

// Shared by all donks and not reset in this code, so the first donk without a substance is named
// in the log and later ones pass silently.
bool gPhysicsNoSubstanceLogged = false;

namespace
{
// Pi / 180, for the joint limits, which the engine gives in degrees: 90 becomes about 1.5708.
// Wheel steer angles do not pass through it, as they arrive in radians.
constexpr float kDegreesToRadians = 0.017453292f;

// A static_cast from void* checks nothing, here and in the casts below. A null stays null, and a
// handle of another kind gives undefined behaviour at its first use, so callers must keep the
// kinds of handle apart.
ZUPhysicsActor* Actor(void* inActor)
{
  return static_cast<ZUPhysicsActor*>(inActor);
}

ZUPhysicsShape* Shape(void* inShape)
{
  return static_cast<ZUPhysicsShape*>(inShape);
}

ZUPhysicsWheelShape* Wheel(void* inWheel)
{
  return static_cast<ZUPhysicsWheelShape*>(inWheel);
}

// The rotation part of an engine matrix (rows) as the runtime's quaternion.
ZCQuat RotationOf(const ZCMatrix& inMatrix)
{
  return ZFQuatFromMatrixTrace(inMatrix);
}

// A rotation and translation as an engine matrix, last row 0, 0, 0, 1.
ZCMatrix PoseMatrix(const ZCQuat& inQ, const ZCVector3& inTranslation)
{
  // Expects a unit quaternion; another length would bring scale into the rows. A quarter turn
  // about z is (0, 0, 0.7071, 0.7071): the first row becomes 0, -1, 0 and the second 1, 0, 0, so
  // the x axis turns onto y. The translation goes in the fourth column, elements 3, 7 and 11.
  const float x = inQ.mX, y = inQ.mY, z = inQ.mZ, w = inQ.mW;
  return ZCMatrix(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - z * w), 2.0f * (x * z + y * w), inTranslation.mX,
                  2.0f * (x * y + z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - x * w), inTranslation.mY,
                  2.0f * (x * z - y * w), 2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y), inTranslation.mZ,
                  0.0f, 0.0f, 0.0f, 1.0f);
}

// The Hamilton product: the result turns by inB first and then by inA. The order matters, and
// ZPhGetShapeGlobalPose depends on it by putting the actor's rotation on the left of the shape's
// local one.
ZCQuat Multiply(const ZCQuat& inA, const ZCQuat& inB)
{
  return ZCQuat(inA.mW * inB.mX + inA.mX * inB.mW + inA.mY * inB.mZ - inA.mZ * inB.mY,
                inA.mW * inB.mY - inA.mX * inB.mZ + inA.mY * inB.mW + inA.mZ * inB.mX,
                inA.mW * inB.mZ + inA.mX * inB.mY - inA.mY * inB.mX + inA.mZ * inB.mW,
                inA.mW * inB.mW - inA.mX * inB.mX - inA.mY * inB.mY - inA.mZ * inB.mZ);
}

ZCVector3 Rotate(const ZCQuat& inQ, const ZCVector3& inV)
{
  const ZCMatrix m = PoseMatrix(inQ, ZCVector3(0.0f, 0.0f, 0.0f));
  // Elements are stored row by row, four to a row, so rows start at 0, 4 and 8 and the fourth
  // entry of each, the translation, is skipped.
  const float* e = m.mElements;
  return ZCVector3(e[0] * inV.mX + e[1] * inV.mY + e[2] * inV.mZ, e[4] * inV.mX + e[5] * inV.mY + e[6] * inV.mZ,
                   e[8] * inV.mX + e[9] * inV.mY + e[10] * inV.mZ);
}

bool IsFinite(float inValue)
{
  return std::isfinite(inValue);
}

bool IsFinite(const ZCVector3& inValue)
{
  return IsFinite(inValue.mX) && IsFinite(inValue.mY) && IsFinite(inValue.mZ);
}

// Each bad element is logged with its donk and left out; the rest of the actor is still built.
void LogBadShape(const ZODonk* inDonk, const ZCCollisionShapeBase& inShape, int32 inIndex, const ZChar* inReason)
{
  const ZUString name = ZOObject::GetName(inDonk);
  ZFPrintf(gTextWriter, u"Skipping physics shape %ls %i of %ls: %ls", ZFGetCollisionShapeKindName(inShape.mType),
           inIndex, name.GetCString(), inReason);
}

// The vertices of a mesh element, checked: finite, at least inMinimum of them.
bool CheckVertices(const ZUArray<ZCVector3>& inVerts, int32 inMinimum, const ZChar*& outReason)
{
  // A null array and an array that is too short both end here before the vertices are read.
  // outReason is written only on failure, so it is worth reading only after a false result.
  if (inVerts.GetLength() < inMinimum)
  {
    outReason = u"too few vertices";
    return false;
  }
  for (const ZCVector3& vertex : inVerts)
  {
    if (!IsFinite(vertex))
    {
      outReason = u"a vertex is not a number";
      return false;
    }
  }
  return true;
}

// Indices (three a triangle, a partial last triangle ignored) must name vertices that exist and
// fit 16 bits.
bool CheckIndices(const ZUArray<int16>& inIndices, int32 inVertexCount, const ZChar*& outReason)
{
  // Integer division gives the number of whole triangles: 2 indices give 0 and are refused, while
  // 7 give 2 triangles, and the seventh index is neither checked nor used.
  if (inIndices.GetLength() / 3 <= 0)
  {
    outReason = u"no whole triangle";
    return false;
  }
  const int32 used = inIndices.GetLength() / 3 * 3;
  for (int32 i = 0; i < used; ++i)
  {
    // The indices are signed 16-bit values, so the highest vertex they can name is 32767 and a
    // negative one must be refused before it is used as an offset into the vertices.
    if (inIndices[i] < 0 || inIndices[i] >= inVertexCount)
    {
      outReason = u"an index is out of range";
      return false;
    }
  }
  return true;
}

// The density of the donk's substance; a donk without one is given 1.0, said once a run.
float DonkDensity(ZODonk* inDonk)
{
  // The substance hangs on visible donks, so a donk of another kind, like a null one, falls
  // through to the default density.
  auto* visible = dynamic_cast<ZOVisibleDonk*>(inDonk);
  auto* substance = visible ? dynamic_cast<ZOSubstance*>(visible->GetSubstance()) : nullptr;
  if (substance)
    return substance->mDensity;
  // A null donk has no name to report, so it gets 1.0 without a message and leaves the flag unset
  // for the first real donk.
  if (inDonk && !gPhysicsNoSubstanceLogged)
  {
    gPhysicsNoSubstanceLogged = true;
    const ZUString name = ZOObject::GetName(inDonk);
    ZFPrintf(gTextWriter, u"Physics actor for %ls has no substance; using density 1.0", name.GetCString());
  }
  return 1.0f;
}

// A mesh cooked into a stream and read back by the SDK; null when cooking refuses it.
template <typename Mesh, typename Description, typename Cook, typename Create>
Mesh* CookMesh(const Description& inDescription, Cook inCook, Create inCreate)
{
  // The stream lives only for this call: cooking writes the mesh into it and inCreate reads it
  // back before it is destroyed. The arrays the description points to must therefore last until
  // this function returns. Null also comes back when there is no cooking object, or when inCreate
  // itself yields null.
  ZUAgeiaPhysXStream stream;
  if (!gCooking || !inCook(inDescription, stream))
    return nullptr;
  return inCreate(stream);
}
}  // namespace

ZCQuat ZFQuatFromMatrixTrace(const ZCMatrix& inMatrix)
{
  // Picks the quaternion component that can be found by a square root without coming near zero,
  // then gets the other three by dividing by it. The upper 3 x 3 must be a pure rotation; scale in
  // it would give a quaternion that is not of unit length.
  const float* m = inMatrix.mElements;
  const float m00 = m[0], m01 = m[1], m02 = m[2];
  const float m10 = m[4], m11 = m[5], m12 = m[6];
  const float m20 = m[8], m21 = m[9], m22 = m[10];
  const float trace = m00 + m11 + m22;
  ZCQuat q;
  // For a rotation the trace equals 4w² - 1, so a trace of at least 0 means w is at least 0.5 and
  // root at least 1, which keeps the division well away from zero. The identity has trace 3: root
  // is 2, half is 0.25, and the result is (0, 0, 0, 1).
  if (trace >= 0.0f)
  {
    const float root = std::sqrt(trace + 1.0f);
    const float half = 0.5f / root;
    q = ZCQuat((m21 - m12) * half, (m02 - m20) * half, (m10 - m01) * half, root * 0.5f);
  }
  else if (m00 >= m11 && m00 >= m22)
  {
    // Here w is small, so the largest diagonal element names the largest of x, y and z, and root
    // is twice that component. A half turn about x has diagonal 1, -1, -1 and trace -1: root is 2,
    // so x is 1 and the others are 0. The next two branches do the same for y and z.
    const float root = std::sqrt(m00 - m11 - m22 + 1.0f);
    const float half = 0.5f / root;
    q = ZCQuat(root * 0.5f, (m01 + m10) * half, (m02 + m20) * half, (m21 - m12) * half);
  }
  else if (m11 >= m22)
  {
    const float root = std::sqrt(m11 - m00 - m22 + 1.0f);
    const float half = 0.5f / root;
    q = ZCQuat((m01 + m10) * half, root * 0.5f, (m12 + m21) * half, (m02 - m20) * half);
  }
  else
  {
    const float root = std::sqrt(m22 - m00 - m11 + 1.0f);
    const float half = 0.5f / root;
    q = ZCQuat((m02 + m20) * half, (m12 + m21) * half, root * 0.5f, (m10 - m01) * half);
  }
  return q;
}

// ---- Actors ----

void* ZPhCreateActor(void* inScene, ZCCollisionShapeDescription* inShapes, ZODonk* inDonk, const ZCMatrix& inGlobalPose,
                     int32 inSubIndex, int32 inIsStatic, const ZCVector3& inScaleOverride)
{
  ZFAssert(gUseExternalPhysicsEngine);
  ZFAssert(inSubIndex >= 0);
  // Checked before the donk or scene is touched: nothing to build gives null without a log line.
  if (!inShapes || inShapes->IsEmpty())
    return nullptr;
  auto* scene = static_cast<ZUPhysicsScene*>(inScene);
  auto* visible = dynamic_cast<ZOVisibleDonk*>(inDonk);
  ZEEntity* owner = inDonk ? inDonk->mOwner : nullptr;

  // The scale is worked out here because the runtime's poses carry none: it is multiplied into the
  // sizes and origins of the shapes. A donk that is not visible keeps 1, 1, 1 unless the override
  // replaces it.
  ZCVector3 scale(1.0f, 1.0f, 1.0f);
  if (visible)
  {
    scale = visible->mScale;
    if (owner)
    {
      const ZCVector3& ownerScale = ZFGetDonkOwnerScale(owner);
      // Donk and owner scale multiply per axis: donk (1, 2, 1) under an owner scaled (3, 3, 3)
      // gives (3, 6, 3).
      scale = ZCVector3(scale.mX * ownerScale.mX, scale.mY * ownerScale.mY, scale.mZ * ownerScale.mZ);
    }
  }
  // An override of exactly 0, 0, 0 means none was given. If even one component is non-zero the
  // override replaces the whole product, zeros included, so a caller must fill in all three.
  if (inScaleOverride.mX != 0.0f || inScaleOverride.mY != 0.0f || inScaleOverride.mZ != 0.0f)
    scale = inScaleOverride;
  // Spheres and capsules cannot stretch along one axis, so their sizes take one factor, the
  // largest: with scale (1, 2, 3) a radius of 5 becomes 15.
  const float largest = std::max(scale.mX, std::max(scale.mY, scale.mZ));
  // Box sizes use the magnitudes, so a mirrored donk with a scale of -1 on one axis still gets a
  // positive size there. The element origins keep the signed scale and so move to the mirrored
  // side.
  const ZCVector3 absolute(std::fabs(scale.mX), std::fabs(scale.mY), std::fabs(scale.mZ));

  // The donk-to-entity frame the elements sit in (not for skinned meshes, whose bones place them).
  const bool useDonkToEntity =
      visible && visible->mShouldUseDonkToEntity && !dynamic_cast<ZOSkinnedMeshDonk*>(inDonk);
  // Stays the identity when the donk does not ask for its own frame. It is taken without scale
  // because the scale above is applied to the elements separately and would otherwise count twice.
  ZCMatrix donkToEntity;
  donkToEntity.SetIdentity();
  if (useDonkToEntity)
    donkToEntity.SetWithoutScale(visible->mDonkToEntity);

  ZUArray<ZCPhysicsShapeDescription> shapes;
  // Meshes made for this actor; the actor keeps what it needs, these are released after.
  ZUArray<ZUPhysicsConvexMesh*> convexMeshes;
  ZUArray<ZUPhysicsTriangleMesh*> triangleMeshes;
  ZUArray<ZUPhysicsHeightField*> heightFields;

  // Fills in the fields that all shape kinds share. The element's rotation is kept, and its
  // translation is replaced by the scaled origin: origin (10, 0, 0) under scale (2, 1, 1) lands at
  // (20, 0, 0).
  auto place = [&](const ZCCollisionShapeBase& inElement, ZCPhysicsShapeDescription& ioShape)
  {
    ZCMatrix local = inElement.GetElementTransform();
    const ZCVector3 origin = inElement.mOrigin;
    local.mElements[3] = origin.mX * scale.mX;
    local.mElements[7] = origin.mY * scale.mY;
    local.mElements[11] = origin.mZ * scale.mZ;
    // The element's own transform applies first, then the donk-to-entity frame, so the order of
    // the product must stay as it is.
    const ZCMatrix pose = useDonkToEntity ? donkToEntity * local : local;
    ioShape.mLocalPosition = pose.GetTranslation();
    ioShape.mLocalOrientation = RotationOf(pose);
    ioShape.mMaterialIndex = 0;
    // The shape carries the sub-index while the actor carries the donk, so a shape found later
    // leads to the donk through its actor and to the part through itself.
    ioShape.mUserData = inSubIndex;
  };
  // The last step for each kind of element. It checks the place, which the checks on size and mesh
  // data do not cover, and appends a copy of the description, so the caller's local one can go out
  // of scope.
  auto add = [&](const ZCCollisionShapeBase& inElement, ZCPhysicsShapeDescription& ioShape)
  {
    place(inElement, ioShape);
    if (!IsFinite(ioShape.mLocalPosition))
    {
      LogBadShape(inDonk, inElement, 0, u"its place is not a number");
      return;
    }
    shapes.Append(ioShape);
  };

  for (int32 i = 0; i < inShapes->mSpheres.GetLength(); ++i)
  {
    const ZCCollisionShapeSphere& sphere = inShapes->mSpheres[i];
    if (!sphere.mUseInPhysicsEngine)
      continue;
    ZCPhysicsShapeDescription shape;
    shape.mType = EPST_Sphere;
    shape.mRadius = sphere.mRadius * largest;
    // Written as not greater than zero, instead of less than or equal, so that a radius that is
    // not a number is caught too: any comparison with NaN is false. The finite test then catches
    // infinity.
    if (!(shape.mRadius > 0.0f) || !IsFinite(shape.mRadius))
    {
      LogBadShape(inDonk, sphere, i, u"its radius is not positive");
      continue;
    }
    add(sphere, shape);
  }
  for (int32 i = 0; i < inShapes->mBoxes.GetLength(); ++i)
  {
    const ZCCollisionShapeBox& box = inShapes->mBoxes[i];
    if (!box.mUseInPhysicsEngine)
      continue;
    ZCPhysicsShapeDescription shape;
    shape.mType = EPST_Box;
    shape.mDimensions = ZCVector3(box.mDimensions.mX * absolute.mX, box.mDimensions.mY * absolute.mY,
                                  box.mDimensions.mZ * absolute.mZ);
    // A size of zero on an axis passes; the scale factors are magnitudes, so a negative size can
    // only come from the element itself.
    if (!IsFinite(shape.mDimensions) || shape.mDimensions.mX < 0.0f || shape.mDimensions.mY < 0.0f ||
        shape.mDimensions.mZ < 0.0f)
    {
      LogBadShape(inDonk, box, i, u"its size is negative or not a number");
      continue;
    }
    add(box, shape);
  }
  for (int32 i = 0; i < inShapes->mConvexMeshes.GetLength(); ++i)
  {
    const ZCCollisionShapeConvexMesh& mesh = inShapes->mConvexMeshes[i];
    if (!mesh.mUseInPhysicsEngine)
      continue;
    const ZChar* reason = nullptr;
    const bool hasIndices = !mesh.mIndices.IsEmpty();
    // Four points are the fewest that can enclose a volume. Indices are optional for a convex mesh
    // and are checked only if present, and the short circuit keeps reason set by the check that
    // failed.
    if (!CheckVertices(mesh.mVerts, 4, reason) || (hasIndices && !CheckIndices(mesh.mIndices, mesh.mVerts.GetLength(), reason)))
    {
      LogBadShape(inDonk, mesh, i, reason);
      continue;
    }
    // Vertices are cooked as stored: scale reaches a mesh only through its place.
    ZCPhysicsConvexMeshDescription description;
    description.mPoints = mesh.mVerts.GetBasePtr();
    description.mPointCount = mesh.mVerts.GetLength();
    if (hasIndices)
    {
      description.mTriangles = mesh.mIndices.GetBasePtr();
      description.mTriangleCount = mesh.mIndices.GetLength() / 3;
      // The stored indices are handed over unconverted, so the flag has to tell the cooker their
      // width. Without indices the other branch asks the cooker to compute the hull from the
      // points alone.
      description.mFlags = kPhysicsMeshFlag16BitIndices;
    }
    else
    {
      description.mFlags = kPhysicsConvexComputeConvex | kPhysicsConvexInflateConvex;
    }
    ZUPhysicsConvexMesh* made = CookMesh<ZUPhysicsConvexMesh>(
        description,
        [](const ZCPhysicsConvexMeshDescription& inDescription, ZUAgeiaPhysXStream& ioStream)
        { return gCooking->CookConvexMesh(inDescription, ioStream); },
        [](ZUAgeiaPhysXStream& ioStream) { return gPhysicsSDK->CreateConvexMesh(ioStream); });
    if (!made)
    {
      LogBadShape(inDonk, mesh, i, u"it does not cook (flat or degenerate)");
      continue;
    }
    // Recorded for release before the shape is added, so the mesh is still released at the end if
    // add turns the shape down for its place.
    convexMeshes.Append(made);
    ZCPhysicsShapeDescription shape;
    shape.mType = EPST_Convex;
    shape.mConvexMesh = made;
    add(mesh, shape);
  }
  for (int32 i = 0; i < inShapes->mNonconvexMeshes.GetLength(); ++i)
  {
    const ZCCollisionShapeNonconvexMesh& mesh = inShapes->mNonconvexMeshes[i];
    if (!mesh.mUseInPhysicsEngine)
      continue;
    const ZChar* reason = nullptr;
    // Unlike a convex mesh, this one needs indices, since there is no hull to compute from bare
    // points. Three vertices are enough for one triangle.
    if (!CheckVertices(mesh.mVerts, 3, reason) || !CheckIndices(mesh.mIndices, mesh.mVerts.GetLength(), reason))
    {
      LogBadShape(inDonk, mesh, i, reason);
      continue;
    }
    // The 16-bit indices are widened to 32 bits here, so no 16-bit flag is set on the description.
    // The array must outlive the CookMesh call below, as the description only points into it. With
    // 7 indices, used is 6 and 2 triangles are cooked.
    ZUArray<int32> triangles;
    const int32 used = mesh.mIndices.GetLength() / 3 * 3;
    triangles.SetCapacity(used);
    for (int32 k = 0; k < used; ++k)
      triangles.Append(mesh.mIndices[k]);
    ZCPhysicsTriangleMeshDescription description;
    description.mPoints = mesh.mVerts.GetBasePtr();
    description.mPointCount = mesh.mVerts.GetLength();
    description.mTriangles = triangles.GetBasePtr();
    description.mTriangleCount = used / 3;
    ZUPhysicsTriangleMesh* made = CookMesh<ZUPhysicsTriangleMesh>(
        description,
        [](const ZCPhysicsTriangleMeshDescription& inDescription, ZUAgeiaPhysXStream& ioStream)
        { return gCooking->CookTriangleMesh(inDescription, ioStream); },
        [](ZUAgeiaPhysXStream& ioStream) { return gPhysicsSDK->CreateTriangleMesh(ioStream); });
    if (!made)
    {
      LogBadShape(inDonk, mesh, i, u"it does not cook");
      continue;
    }
    triangleMeshes.Append(made);
    ZCPhysicsShapeDescription shape;
    shape.mType = EPST_TriangleMesh;
    shape.mTriangleMesh = made;
    add(mesh, shape);
  }
  for (int32 i = 0; i < inShapes->mHeightFields.GetLength(); ++i)
  {
    const ZCCollisionShapeHeightField& field = inShapes->mHeightFields[i];
    if (!field.mUseInPhysicsEngine)
      continue;
    // Its scales divide by one less than each side, so a side needs two samples.
    if (field.mWidth < 2 || field.mHeight < 2)
    {
      LogBadShape(inDonk, field, i, u"it has fewer than 2 x 2 samples");
      continue;
    }
    // The product is formed in 64 bits so that large sides cannot overflow and slip past the test.
    // More samples than width times height are accepted.
    if (int64(field.mWidth) * int64(field.mHeight) > int64(field.mSamples.GetLength()))
    {
      LogBadShape(inDonk, field, i, u"it is short of samples");
      continue;
    }
    ZUPhysicsHeightField* made = gPhysicsSDK ? gPhysicsSDK->CreateHeightField(field.mHeight, field.mWidth,
                                                                              field.mSamples.GetBasePtr())
                                             : nullptr;
    if (!made)
    {
      LogBadShape(inDonk, field, i, u"the runtime refuses it");
      continue;
    }
    // Recorded before the scale check below, so a field skipped for its scale is still released at
    // the end.
    heightFields.Append(made);
    ZCPhysicsShapeDescription shape;
    shape.mType = EPST_HeightField;
    shape.mHeightField = made;
    // The scale is the size of the whole field, not of a cell. Samples 65535 apart differ by
    // scale.mZ in height, and a width of 65 with scale.mX of 128 gives 128 / 64 = 2 units between
    // neighbouring samples.
    shape.mHeightScale = scale.mZ / 65535.0f;
    shape.mRowScale = scale.mX / float(field.mWidth - 1);
    shape.mColumnScale = scale.mY / float(field.mHeight - 1);
    if (!IsFinite(shape.mHeightScale) || !IsFinite(shape.mRowScale) || !IsFinite(shape.mColumnScale))
    {
      LogBadShape(inDonk, field, i, u"its scale is not a number");
      continue;
    }
    add(field, shape);
  }
  for (int32 i = 0; i < inShapes->mCapsules.GetLength(); ++i)
  {
    const ZCCollisionShapeCapsule& capsule = inShapes->mCapsules[i];
    if (!capsule.mUseInPhysicsEngine)
      continue;
    ZCPhysicsShapeDescription shape;
    shape.mType = EPST_Capsule;
    shape.mRadius = capsule.mRadius * largest;
    shape.mHeight = capsule.mLength * largest;
    // The radius must be positive, but a length of zero passes, which leaves a capsule shaped like
    // a sphere. Both tests are worded so that NaN fails them.
    if (!(shape.mRadius > 0.0f) || !IsFinite(shape.mRadius) || !(shape.mHeight >= 0.0f) || !IsFinite(shape.mHeight))
    {
      LogBadShape(inDonk, capsule, i, u"its radius or length is not positive");
      continue;
    }
    add(capsule, shape);
  }
  // Cylinders give no physics shape.

  void* result = nullptr;
  // If no element survived, or there is no scene, the result stays null without the creation error
  // below; dropped elements were already logged one by one.
  if (!shapes.IsEmpty() && scene)
  {
    ZCMatrix pose;
    // Scale must be gone before RotationOf: an identity scaled by 2 has trace 6 and would give w =
    // 1.32 instead of 1.
    pose.SetWithoutScale(inGlobalPose);
    ZCPhysicsBodyDescription body;
    body.mMaxAngularVelocity = 100.0f;
    // A body is kinematic, moved by the engine rather than by forces, unless its owner has
    // movement type 1. ZPhSetActorKinematic can switch this later.
    if (!(owner && ZFGetDonkOwnerMovementType(owner) == 1))
      body.mFlags |= kPhysicsBodyKinematic;
    ZCPhysicsActorDescription actor;
    actor.mShapes = shapes.GetBasePtr();
    actor.mShapeCount = shapes.GetLength();
    // A static actor gets no body description at all, so the flags and the angular velocity cap
    // set above do not reach it.
    actor.mBody = inIsStatic ? nullptr : &body;
    actor.mDensity = DonkDensity(inDonk);
    actor.mPosition = pose.GetTranslation();
    actor.mOrientation = RotationOf(pose);
    actor.mUserData = inDonk;
    // A position that is not finite never reaches the scene; the result stays null and is logged
    // below like a refusal by the runtime.
    if (IsFinite(actor.mPosition) && IsFinite(actor.mOrientation.mW))
      result = scene->CreateActor(actor);
    if (!result)
    {
      const ZUString name = ZOObject::GetName(inDonk);
      ZFPrintf(gTextWriter, u"Error creating phsics actor for %ls subindex %i", name.GetCString(), inSubIndex);
    }
  }
  // The actor holds its own copy of what the meshes describe.
  for (ZUPhysicsConvexMesh* mesh : convexMeshes)
    gPhysicsSDK->ReleaseConvexMesh(mesh);
  for (ZUPhysicsTriangleMesh* mesh : triangleMeshes)
    gPhysicsSDK->ReleaseTriangleMesh(mesh);
  for (ZUPhysicsHeightField* field : heightFields)
    gPhysicsSDK->ReleaseHeightField(field);
  return result;
}

void ZPhReleaseActor(void* inActor)
{
  ZFAssert(gUseExternalPhysicsEngine);
  // A null actor, or one that reports no scene, is ignored.
  if (ZUPhysicsScene* scene = inActor ? Actor(inActor)->GetScene() : nullptr)
    scene->ReleaseActor(Actor(inActor));
}

void ZPhSetActorKinematic(void* inActor, int32 inKinematic)
{
  ZFAssert(gUseExternalPhysicsEngine);
  if (inKinematic)
    Actor(inActor)->RaiseBodyFlag(kPhysicsBodyKinematic);
  else
    Actor(inActor)->ClearBodyFlag(kPhysicsBodyKinematic);
}

void ZPhSetActorGravityDisabled(void* inActor, int32 inDisabled)
{
  ZFAssert(gUseExternalPhysicsEngine);
  if (inDisabled)
    Actor(inActor)->RaiseBodyFlag(kPhysicsBodyDisableGravity);
  else
    Actor(inActor)->ClearBodyFlag(kPhysicsBodyDisableGravity);
}

// The matrix is built from a quaternion and so has no scale: the donk's scale is in the shapes'
// sizes and places. A caller that needs a scaled transform has to apply it itself.
void ZPhGetActorGlobalPose(void* inActor, ZCMatrix& outPose)
{
  outPose = PoseMatrix(Actor(inActor)->GetGlobalOrientation(), Actor(inActor)->GetGlobalPosition());
}

// The getters with an out parameter return that same reference, so the call can be used inside an
// expression.
ZCVector3& ZPhGetActorGlobalPosition(void* inActor, ZCVector3& outPosition)
{
  outPosition = Actor(inActor)->GetGlobalPosition();
  return outPosition;
}

ZCMatrix& ZPhGetActorGlobalOrientation(void* inActor, ZCMatrix& outOrientation)
{
  outOrientation = PoseMatrix(Actor(inActor)->GetGlobalOrientation(), ZCVector3(0.0f, 0.0f, 0.0f));
  return outOrientation;
}

ZCQuat& ZPhGetActorGlobalOrientationQuat(void* inActor, ZCQuat& outOrientation)
{
  outOrientation = Actor(inActor)->GetGlobalOrientation();
  return outOrientation;
}

// Sets place and turn directly. inPose must carry no scale, since its rotation part is converted
// as it stands; ZPhCreateActor strips the scale itself, this call does not.
void ZPhSetActorGlobalPose(void* inActor, const ZCMatrix& inPose)
{
  Actor(inActor)->SetGlobalPosition(inPose.GetTranslation());
  Actor(inActor)->SetGlobalOrientation(RotationOf(inPose));
}

void ZPhMoveActorGlobalPose(void* inActor, const ZCMatrix& inPose)
{
  // The runtime moves a kinematic actor's place; its turn is set at once.
  Actor(inActor)->SetGlobalOrientation(RotationOf(inPose));
  Actor(inActor)->MoveGlobalPosition(inPose.GetTranslation());
}

void ZPhSetActorGlobalPosition(void* inActor, float inX, float inY, float inZ)
{
  Actor(inActor)->SetGlobalPosition(ZCVector3(inX, inY, inZ));
}

// The arguments run row by row, the first digit being the row: a quarter turn about z is 0, -1, 0,
// then 1, 0, 0, then 0, 0, 1. The translation column is filled with zeros and not used, so the
// actor keeps its place.
void ZPhSetActorGlobalOrientation(void* inActor, float in00, float in01, float in02, float in10, float in11, float in12,
                                  float in20, float in21, float in22)
{
  const ZCMatrix rows(in00, in01, in02, 0.0f, in10, in11, in12, 0.0f, in20, in21, in22, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
  Actor(inActor)->SetGlobalOrientation(RotationOf(rows));
}

// The four components go through as given, without normalising, so the caller must pass a unit
// quaternion.
void ZPhSetActorGlobalOrientationQuat(void* inActor, float inX, float inY, float inZ, float inW)
{
  Actor(inActor)->SetGlobalOrientation(ZCQuat(inX, inY, inZ, inW));
}

void ZPhAddActorImpulse(void* inActor, const ZCVector3& inVector)
{
  Actor(inActor)->AddForce(inVector, EPFM_Impulse, true);
}

void ZPhAddActorForce(void* inActor, const ZCVector3& inVector)
{
  Actor(inActor)->AddForce(inVector, EPFM_Force, true);
}

void ZPhAddActorTorqueImpulse(void* inActor, const ZCVector3& inVector)
{
  Actor(inActor)->AddTorque(inVector, EPFM_Impulse, true);
}

void ZPhAddActorForceAtLocalPos(void* inActor, const ZCVector3& inForce, const ZCVector3& inLocalPosition)
{
  Actor(inActor)->AddForceAtLocalPosition(inForce, inLocalPosition, EPFM_Force, true);
}

void ZPhSetActorLinearVelocity(void* inActor, const ZCVector3& inVelocity)
{
  Actor(inActor)->SetLinearVelocity(inVelocity);
}

void ZPhSetActorAngularVelocity(void* inActor, const ZCVector3& inVelocity)
{
  Actor(inActor)->SetAngularVelocity(inVelocity);
}

ZCVector3& ZPhGetActorLinearVelocity(void* inActor, ZCVector3& outVelocity)
{
  outVelocity = Actor(inActor)->GetLinearVelocity();
  return outVelocity;
}

ZCVector3& ZPhGetActorAngularVelocity(void* inActor, ZCVector3& outVelocity)
{
  outVelocity = Actor(inActor)->GetAngularVelocity();
  return outVelocity;
}

ZCVector3& ZPhGetActorLocalPointVelocity(void* inActor, ZCVector3& outVelocity, const ZCVector3& inLocalPoint)
{
  outVelocity = Actor(inActor)->GetLocalPointVelocity(inLocalPoint);
  return outVelocity;
}

float ZPhGetActorMass(void* inActor)
{
  return Actor(inActor)->GetMass();
}

void ZPhSetActorCMassOffsetLocalPosition(void* inActor, float inX, float inY, float inZ)
{
  Actor(inActor)->SetCMassOffsetLocalPosition(ZCVector3(inX, inY, inZ));
}

bool ZPhIsActorDynamic(void* inActor)
{
  return Actor(inActor)->IsDynamic();
}

bool ZPhIsActorSleeping(void* inActor)
{
  return Actor(inActor)->IsSleeping();
}

void ZPhWakeUpActor(void* inActor, float inWakeCounter)
{
  Actor(inActor)->WakeUp(inWakeCounter);
}

void* ZPhGetActorScene(void* inActor)
{
  return Actor(inActor)->GetScene();
}

void ZPhSetActorShapesVisualization(void* inActor, int32 inOn)
{
  ZUPhysicsActor* actor = Actor(inActor);
  for (int32 i = 0; i < actor->GetShapeCount(); ++i)
  {
    if (ZUPhysicsShape* shape = actor->GetShape(i))
      shape->mVisualization = inOn != 0;
  }
}

void ZPhSetActorsCollide(void* inActorA, void* inActorB, int32 inCollide)
{
  ZFAssert(gUseExternalPhysicsEngine);
  // A missing actor, or an actor paired with itself, has no pair to change and is ignored.
  // Otherwise both must be in the same scene, because the flags are kept by the scene.
  if (!inActorA || !inActorB || inActorA == inActorB)
    return;
  ZUPhysicsScene* scene = Actor(inActorA)->GetScene();
  ZFAssert(scene && scene == Actor(inActorB)->GetScene());
  // The flags are read first and only the ignore bit is changed, so other settings on the pair
  // survive. The bit means ignore, so asking for collision clears it.
  uint32 flags = scene->GetActorPairFlags(Actor(inActorA), Actor(inActorB));
  if (inCollide)
    flags &= ~kPhysicsPairIgnore;
  else
    flags |= kPhysicsPairIgnore;
  scene->SetActorPairFlags(Actor(inActorA), Actor(inActorB), flags);
}

// Takes the description built by ZPhSetWheelShapeDescription. It is only read through here and not
// freed, so the caller still passes it to ZPhFreeWheelShapeDescription afterwards.
void* ZPhCreateActorShape(void* inActor, void* inWheelShapeDescription)
{
  if (!inActor || !inWheelShapeDescription)
    return nullptr;
  return Actor(inActor)->CreateWheelShape(*static_cast<ZCPhysicsWheelShapeDescription*>(inWheelShapeDescription));
}

// ---- Joints ----

namespace
{
// The sign of a limit picks the motion: -1 leaves the axis free, 0 locks it, and 30 allows
// movement up to that limit. The test is exact, so even a tiny positive value counts as limited,
// not locked.
EPhysicsD6Motion MotionOf(float inLimit)
{
  if (inLimit < 0.0f)
    return EPD6M_Free;
  return inLimit == 0.0f ? EPD6M_Locked : EPD6M_Limited;
}

ZUPhysicsJoint* Joint(void* inJoint)
{
  return static_cast<ZUPhysicsJoint*>(inJoint);
}
}  // namespace

void* ZPhCreateD6Joint(void* inScene, void* inActorA, void* inActorB, const ZCPhysicsJointInfo& inInfo)
{
  ZFAssert(gUseExternalPhysicsEngine);
  ZUPhysicsScene* scene = nullptr;
  // The scene of an actor takes precedence over inScene, and actor B is asked only when A is null.
  // inScene is used when this yields no scene.
  if (inActorA)
    scene = Actor(inActorA)->GetScene();
  else if (inActorB)
    scene = Actor(inActorB)->GetScene();
  if (!scene)
    scene = static_cast<ZUPhysicsScene*>(inScene);
  if (!scene)
    return nullptr;
  ZCPhysicsD6JointDescription description;
  description.mActors[0] = Actor(inActorA);
  description.mActors[1] = Actor(inActorB);
  description.mXMotion = MotionOf(inInfo.mXTranslationLimit);
  description.mYMotion = MotionOf(inInfo.mYTranslationLimit);
  description.mZMotion = MotionOf(inInfo.mZTranslationLimit);
  description.mTwistMotion = MotionOf(inInfo.mXTwistDegreeLimit);
  description.mSwing1Motion = MotionOf(inInfo.mSwing1DegreeLimit);
  description.mSwing2Motion = MotionOf(inInfo.mSwing2DegreeLimit);
  // The three linear axes share one limit, the largest of the three. With limits x 2, y 5 and z 0,
  // z is locked by its motion, but x and y are both limited at 5.
  description.mLinearLimit.mValue =
      std::max(inInfo.mXTranslationLimit, std::max(inInfo.mYTranslationLimit, inInfo.mZTranslationLimit));
  description.mSwing1Limit.mValue = inInfo.mSwing1DegreeLimit * kDegreesToRadians;
  description.mSwing2Limit.mValue = inInfo.mSwing2DegreeLimit * kDegreesToRadians;
  description.mTwistLimitHigh.mValue = inInfo.mXTwistDegreeLimit * kDegreesToRadians;
  // Twist is symmetric about the rest pose: a limit of 45 degrees gives a range from -0.785 to
  // 0.785 radians.
  description.mTwistLimitLow.mValue = -description.mTwistLimitHigh.mValue;
  for (int32 i = 0; i < 2; ++i)
  {
    description.mLocalAnchor[i] = inInfo.mLocalAnchor[i];
    description.mLocalAxis[i] = inInfo.mLocalAxis[i];
    description.mLocalNormal[i] = inInfo.mLocalNormal[i];
  }
  ZUPhysicsJoint* joint = scene->CreateJoint(description);
  if (joint && !joint->IsD6Joint())
    return nullptr;
  return joint;
}

void ZPhReleaseJoint(void* inJoint)
{
  ZFAssert(inJoint);
  // The scene comes from the joint, so the joint must still belong to one; unlike ZPhReleaseActor,
  // this does not accept null.
  ZUPhysicsScene* scene = Joint(inJoint)->GetScene();
  ZFAssert(scene);
  scene->ReleaseJoint(Joint(inJoint));
}

void ZPhSetJointAngularDrive(void* inJoint, float inSwingSpring, float inSwingDamping, float inTwistSpring,
                             float inTwistDamping)
{
  ZFAssert(inJoint);
  // The description is edited in place, and the references below alias its drive types.
  // DescriptionChanged comes last, once all fields agree, so the joint is not told of a half-made
  // change.
  ZCPhysicsD6JointDescription& description = Joint(inJoint)->EditDescription();
  uint32& swing = description.mSwingDrive.mDriveType;
  uint32& twist = description.mTwistDrive.mDriveType;
  uint32& slerp = description.mSlerpDrive.mDriveType;
  // At most one kind of drive is on afterwards. Springs of 100 swing and 50 twist select the slerp
  // drive, 100 and 0 the swing drive, 0 and 50 the twist drive, and 0 and 0 switch all three off.
  // The types not chosen must be cleared, since an earlier call may have set them.
  if (inSwingSpring > 0.0f)
  {
    if (inTwistSpring > 0.0f)
    {
      description.mFlags |= kPhysicsD6SlerpDrive;
      slerp = kPhysicsD6DrivePosition;
      swing = 0;
    }
    else
    {
      description.mFlags &= ~kPhysicsD6SlerpDrive;
      swing = kPhysicsD6DrivePosition;
      slerp = 0;
    }
    twist = 0;
  }
  else if (inTwistSpring > 0.0f)
  {
    description.mFlags &= ~kPhysicsD6SlerpDrive;
    twist = kPhysicsD6DrivePosition;
    swing = 0;
    slerp = 0;
  }
  else
  {
    description.mFlags &= ~kPhysicsD6SlerpDrive;
    swing = twist = slerp = 0;
  }
  description.mSwingDrive.mSpring = inSwingSpring;
  description.mSwingDrive.mDamping = inSwingDamping;
  description.mTwistDrive.mSpring = inTwistSpring;
  description.mTwistDrive.mDamping = inTwistDamping;
  // Slerp has a single spring for the whole rotation and takes the swing values; when both springs
  // are positive, the twist spring helps to choose the drive but does not set its strength.
  description.mSlerpDrive.mSpring = inSwingSpring;
  description.mSlerpDrive.mDamping = inSwingDamping;
  Joint(inJoint)->DescriptionChanged();
}

void ZPhSetJointLinearDrive(void* inJoint, float inXSpring, float inXDamping, float inYSpring, float inYDamping,
                            float inZSpring, float inZDamping)
{
  ZFAssert(inJoint);
  ZCPhysicsD6JointDescription& description = Joint(inJoint)->EditDescription();
  // Each axis is driven on its own. A spring of zero or less only turns the drive type off and
  // leaves the old spring and damping in the description, where a later positive spring overwrites
  // them.
  auto set = [](ZCPhysicsJointDrive& ioDrive, float inSpring, float inDamping)
  {
    if (inSpring > 0.0f)
    {
      ioDrive.mDriveType = kPhysicsD6DrivePosition;
      ioDrive.mSpring = inSpring;
      ioDrive.mDamping = inDamping;
    }
    else
    {
      ioDrive.mDriveType = 0;
    }
  };
  set(description.mXDrive, inXSpring, inXDamping);
  set(description.mYDrive, inYSpring, inYDamping);
  set(description.mZDrive, inZSpring, inZDamping);
  Joint(inJoint)->DescriptionChanged();
}

void ZPhSetJointDriveOrientation(void* inJoint, const ZCQuat& inOrientation)
{
  ZFAssert(inJoint);
  // Joints of another kind have no such drive target and are left alone; the two functions below
  // do the same.
  if (Joint(inJoint)->IsD6Joint())
    Joint(inJoint)->SetDriveOrientation(inOrientation);
}

void ZPhSetJointDriveOrientationFromMatrix(void* inJoint, const ZCMatrix& inMatrix)
{
  ZFAssert(inJoint);
  if (Joint(inJoint)->IsD6Joint())
    Joint(inJoint)->SetDriveOrientation(ZFQuatFromMatrixTrace(inMatrix));
}

void ZPhSetJointDrivePosition(void* inJoint, const ZCVector3& inPosition)
{
  ZFAssert(inJoint);
  if (Joint(inJoint)->IsD6Joint())
    Joint(inJoint)->SetDrivePosition(inPosition);
}

// ---- Shapes and wheels ----

ZCMatrix& ZPhGetShapeGlobalPose(void* inShape, ZCMatrix& outPose)
{
  ZUPhysicsShape* shape = Shape(inShape);
  ZUPhysicsActor* actor = shape->GetActor();
  // A shape without an actor is treated as if its actor stood at the origin unturned, so its local
  // pose comes back.
  const ZCQuat actorRotation = actor ? actor->GetGlobalOrientation() : ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
  const ZCVector3 actorPosition = actor ? actor->GetGlobalPosition() : ZCVector3(0.0f, 0.0f, 0.0f);
  // The local offset has to be turned by the actor before it is added. With an actor at (10, 0, 0)
  // turned a quarter about z, a shape at local (1, 0, 0) ends up at (10, 1, 0).
  outPose = PoseMatrix(Multiply(actorRotation, shape->GetLocalOrientation()),
                       actorPosition + Rotate(actorRotation, shape->GetLocalPosition()));
  return outPose;
}

ZCMatrix& ZPhGetShapeLocalPose(void* inShape, ZCMatrix& outPose)
{
  outPose = PoseMatrix(Shape(inShape)->GetLocalOrientation(), Shape(inShape)->GetLocalPosition());
  return outPose;
}

ZCVector3& ZPhGetShapeLocalPosition(void* inShape, ZCVector3& outPosition)
{
  outPosition = Shape(inShape)->GetLocalPosition();
  return outPosition;
}

void ZPhSetShapeGlobalPose(void* inShape, float in00, float in01, float in02, float in10, float in11, float in12,
                           float in20, float in21, float in22, float inX, float inY, float inZ)
{
  const ZCMatrix rows(in00, in01, in02, inX, in10, in11, in12, inY, in20, in21, in22, inZ, 0.0f, 0.0f, 0.0f, 1.0f);
  Shape(inShape)->SetGlobalPose(rows.GetTranslation(), RotationOf(rows));
}

void ZPhSetWheelRadius(void* inWheel, float inRadius)
{
  Wheel(inWheel)->SetRadius(inRadius);
}

float ZPhGetWheelRadius(void* inWheel)
{
  return Wheel(inWheel)->GetRadius();
}

float ZPhGetWheelSuspensionTravel(void* inWheel)
{
  return Wheel(inWheel)->GetSuspensionTravel();
}

void ZPhSetWheelSuspension(void* inWheel, float inRadius, float inTravel, float inSpring, float inDamper, float inTarget)
{
  // Spring, damper and target are all raised by the same factor: radius 0.5 and travel 0.25 give k
  // = 3, so a spring of 100 is set as 300. inTravel must not be zero. The radius only feeds this
  // factor; the wheel's own radius is set by ZPhSetWheelRadius.
  const float k = (inRadius + inTravel) / inTravel;
  Wheel(inWheel)->SetSuspension(inSpring * k, inDamper * k, inTarget * k);
  Wheel(inWheel)->SetSuspensionTravel(inTravel);
}

namespace
{
// The arguments come asymptote first, then extremum, the order of the callers' numbered
// parameters, while the fields are set by name. Swapping two of these floats would still compile,
// so keep the order in step with both callers.
ZCPhysicsTireFunction Tire(float inAsymptoteSlip, float inAsymptoteValue, float inExtremumSlip, float inExtremumValue,
                           float inStiffness)
{
  ZCPhysicsTireFunction function;
  function.mExtremumSlip = inExtremumSlip;
  function.mExtremumValue = inExtremumValue;
  function.mAsymptoteSlip = inAsymptoteSlip;
  function.mAsymptoteValue = inAsymptoteValue;
  function.mStiffnessFactor = inStiffness;
  return function;
}
}  // namespace

void ZPhSetWheelTireFunctions(void* inWheel, float inA1, float inA2, float inA3, float inA4, float inA5, float inA6,
                              float inA7, float inA8, float inA9, float inA10)
{
  // The first five values are the sideways grip and the last five the grip along the rolling
  // direction. The fifth of each group is a stiffness in millions: 1.5 is set as 1500000.
  Wheel(inWheel)->SetLateralTireForceFunction(Tire(inA1, inA2, inA3, inA4, inA5 * 1000000.0f));
  Wheel(inWheel)->SetLongitudinalTireForceFunction(Tire(inA6, inA7, inA8, inA9, inA10 * 1000000.0f));
}

void ZPhSetWheelMotorTorque(void* inWheel, float inTorque)
{
  Wheel(inWheel)->SetMotorTorque(inTorque);
}

void ZPhSetWheelBrakeTorque(void* inWheel, float inTorque)
{
  Wheel(inWheel)->SetBrakeTorque(inTorque);
}

void ZPhSetWheelSteerAngle(void* inWheel, float inRadians)
{
  Wheel(inWheel)->SetSteerAngle(inRadians);
}

float ZPhGetWheelSteerAngle(void* inWheel)
{
  return Wheel(inWheel)->GetSteerAngle();
}

float ZPhGetWheelAxleSpeed(void* inWheel)
{
  return Wheel(inWheel)->GetAxleSpeed();
}

void* ZPhGetWheelContact(void* inWheel, void** outContactData)
{
  // With outContactData the record passes to the caller, even when the wheel touches nothing and
  // the result is null, so the caller must free it with ZFFree in both cases. Without it, the
  // record only serves the query and is freed before returning.
  void* memory = ZFAlloc(int32(sizeof(ZCPhysicsWheelContactData)), 8);
  auto* contact = new (memory) ZCPhysicsWheelContactData();
  if (outContactData)
    *outContactData = contact;
  ZUPhysicsShape* touched = Wheel(inWheel)->GetContact(contact);
  if (!outContactData)
    ZFFree(memory);
  return touched;
}

void* ZPhGetWheelContactActor(void* inWheel)
{
  // Only the actor is wanted, so the contact record stays on the stack and nothing is left for the
  // caller to free.
  ZCPhysicsWheelContactData contact;
  ZUPhysicsShape* touched = Wheel(inWheel)->GetContact(&contact);
  return touched ? touched->GetActor() : nullptr;
}

void ZPhSetWheelShapeDescription(void** ioDescription, const ZCMatrix& inLocalPose, int32 inMaterialIndex, float inSpring,
                                 float inDamper, float inTarget, float inRadius, float inTravel, float inInverseWheelMass)
{
  if (!ioDescription)
    return;
  // A null slot gets a new description; a filled one is reused and its fields overwritten, so
  // repeated calls do not allocate again. The tire functions are not touched here and keep their
  // earlier values on reuse.
  if (!*ioDescription)
    *ioDescription = new (ZFAlloc(int32(sizeof(ZCPhysicsWheelShapeDescription)), 8)) ZCPhysicsWheelShapeDescription();
  auto* description = static_cast<ZCPhysicsWheelShapeDescription*>(*ioDescription);
  description->mLocalPosition = inLocalPose.GetTranslation();
  description->mLocalOrientation = RotationOf(inLocalPose);
  // Only the low 16 bits are kept, so the index must lie between 0 and 65535: -1 would turn into
  // 65535.
  description->mMaterialIndex = static_cast<uint16>(inMaterialIndex);
  // Stored as given, unlike in ZPhSetWheelSuspension, which multiplies spring, damper and target
  // by its factor k.
  description->mSpring = inSpring;
  description->mDamper = inDamper;
  description->mTargetValue = inTarget;
  description->mRadius = inRadius;
  description->mSuspensionTravel = inTravel;
  description->mInverseWheelMass = inInverseWheelMass;
}

void ZPhSetWheelDescriptionTireFunctions(void* inDescription, float inA1, float inA2, float inA3, float inA4,
                                         float inA5, float inA6, float inA7, float inA8, float inA9, float inA10)
{
  auto* description = static_cast<ZCPhysicsWheelShapeDescription*>(inDescription);
  // inA5 and inA10 are factors on the stiffness already in the description, not absolute values as
  // in ZPhSetWheelTireFunctions. The old stiffness is read while the new function is being built,
  // before the assignment replaces it, and a second call multiplies on top of the first.
  description->mLateralTireForceFunction =
      Tire(inA1, inA2, inA3, inA4, inA5 * description->mLateralTireForceFunction.mStiffnessFactor);
  description->mLongitudinalTireForceFunction =
      Tire(inA6, inA7, inA8, inA9, inA10 * description->mLongitudinalTireForceFunction.mStiffnessFactor);
}

void ZPhFreeWheelShapeDescription(void* inDescription)
{
  if (!inDescription)
    return;
  // The description was made with placement new on memory from ZFAlloc, so the destructor is
  // called by hand and the memory then goes back through ZFFree; a plain delete would not match
  // that allocation.
  static_cast<ZCPhysicsWheelShapeDescription*>(inDescription)->~ZCPhysicsWheelShapeDescription();
  ZFFree(inDescription);
}

// ---- Materials ----

void* ZPhCreateMaterial(void* inScene, float inDynamicFriction, float inStaticFriction, float inRestitution,
                        int32 inCombineMode)
{
  ZCPhysicsMaterialDescription description;
  description.mDynamicFriction = inDynamicFriction;
  description.mStaticFriction = inStaticFriction;
  description.mRestitution = inRestitution;
  description.mDirOfAnisotropy = ZCVector3(1.0f, 0.0f, 0.0f);
  // Only mode 2 is passed on; all other values fall back to 0.
  description.mFrictionCombineMode = inCombineMode == 2 ? 2 : 0;
  return inScene ? static_cast<ZUPhysicsScene*>(inScene)->CreateMaterial(description) : nullptr;
}

uint16 ZPhGetMaterialIndex(void* inMaterial)
{
  return static_cast<ZUPhysicsMaterial*>(inMaterial)->GetMaterialIndex();
}

void ZPhReleaseMaterial(void* inScene, void* inMaterial)
{
  if (inScene && inMaterial)
    static_cast<ZUPhysicsScene*>(inScene)->ReleaseMaterial(static_cast<ZUPhysicsMaterial*>(inMaterial));
}

// ---- Fluids ----

void* ZPhCreateFluid(void* inPhysEnv, const ZCFluidParams& inParams, uint32* ioParticleCount, void** outParticleData,
                     int32, const ZUArray<ZCVector3>* inInitialParticlePositions, ZUArray<uint32>* outCreatedIds,
                     uint32* outCreatedIdCount)
{
  // The caller's pointer must be null on entry because it is overwritten with a new buffer below,
  // and an older one would be lost.
  ZFAssert(outParticleData && *outParticleData == nullptr);
  ZFAssert(gUseExternalPhysicsEngine);
  ZFAssert(inPhysEnv);
  ZFAssert(ioParticleCount);
  // A negative maximum counts as 0 instead of wrapping to a huge unsigned number.
  const uint32 maxParticles = inParams.mMaxParticles > 0 ? uint32(inParams.mMaxParticles) : 0;

  ZCPhysicsFluidDescription description;
  description.mMaxParticles = maxParticles;
  description.mRestParticlesPerMeter = inParams.mRestParticlesPerMeter;
  description.mRestDensity = inParams.mRestDensity;
  description.mStiffness = inParams.mStiffness;
  description.mViscosity = inParams.mViscosity;
  description.mSurfaceTension = inParams.mSurfaceTension;
  description.mDamping = inParams.mDamping;
  // The multipliers, the static friction, the attraction and the response coefficient are fixed
  // for all fluids; ZCFluidParams offers no setting for them.
  description.mKernelRadiusMultiplier = 2.1f;
  description.mMotionLimitMultiplier = 10.0f;
  description.mCollisionDistanceMultiplier = 0.12f;
  description.mPacketSizeMultiplier = 8;
  description.mExternalAcceleration = inParams.mExternalAcceleration;
  description.mRestitutionForStaticShapes = inParams.mRestitutionForStaticShapes;
  description.mDynamicFrictionForStaticShapes = inParams.mDynamicFrictionForStaticShapes;
  description.mRestitutionForDynamicShapes = inParams.mRestitutionForDynamicShapes;
  description.mDynamicFrictionForDynamicShapes = inParams.mDynamicFrictionForDynamicShapes;
  description.mStaticFrictionForStaticShapes = 0.05f;
  description.mStaticFrictionForDynamicShapes = 0.5f;
  description.mAttractionForStaticShapes = 0.0f;
  description.mAttractionForDynamicShapes = 0.0f;
  description.mCollisionResponseCoefficient = 0.2f;
  switch (inParams.mInternalParticleInteractionType)
  {
    case 0:
      description.mSimulationMethod = EPFSM_NoParticleInteraction;
      break;
    case 2:
      description.mSimulationMethod = EPFSM_MixedMode;
      break;
    default:
      // Type 1 and any unknown value end up here, with full interaction between particles; only 0
      // and 2 select something else.
      description.mSimulationMethod = EPFSM_SPH;
      break;
  }
  description.mCollisionMethod = 0;
  // The collision type is a set of bits: 1 is static shapes, 2 is dynamic ones, 3 is both, and 0
  // lets the particles pass through everything.
  if (inParams.mEnvironmentCollisionType & 1)
    description.mCollisionMethod |= kPhysicsFluidCollideStatic;
  if (inParams.mEnvironmentCollisionType & 2)
    description.mCollisionMethod |= kPhysicsFluidCollideDynamic;

  // The caller's own count is lowered, not a copy: asking for 1500 particles with a maximum of
  // 1000 leaves 1000 in it.
  if (*ioParticleCount > maxParticles)
    *ioParticleCount = maxParticles;
  if (inInitialParticlePositions)
  {
    ZFAssert(inInitialParticlePositions->GetLength() >= inParams.mMaxParticles);
    description.mInitialPositions = inInitialParticlePositions->GetBasePtr();
    // The start count is held to the number of positions supplied as well, so the runtime is not
    // told to read past the array.
    description.mInitialCount = std::min<uint32>(*ioParticleCount, uint32(inInitialParticlePositions->GetLength()));
  }

  // The runtime writes the particles here after every fetch, never more than it holds.
  *outParticleData = ZFAlloc(int32(std::min<int64>(int64(maxParticles) * kPhysicsFluidParticleStride,
                                                   std::numeric_limits<int32>::max())),
                             8);
  description.mParticleBuffer = static_cast<uint8*>(*outParticleData);
  // If the allocation fails the capacity is 0, which fits the null buffer.
  description.mParticleCapacity = *outParticleData ? maxParticles : 0;
  // The description holds the address of the caller's counter, not its value, so the variable must
  // stay alive as long as the runtime uses it.
  description.mParticleCount = ioParticleCount;
  if (outCreatedIds)
  {
    description.mCreatedIds = outCreatedIds->GetBasePtr();
    // The array's current length is the room for ids, so it must be sized before the call; an
    // empty array leaves no room for any.
    description.mCreatedIdCapacity = uint32(outCreatedIds->GetLength());
    description.mCreatedIdCount = outCreatedIdCount;
  }

  description.mFlags = kPhysicsFluidDefaultFlags & ~kPhysicsFluidVisualization;
  if (inParams.mIgnoresGravity)
    description.mFlags |= kPhysicsFluidDisableGravity;
  if (inParams.mProjectToPlane)
  {
    description.mFlags |= kPhysicsFluidProjectToPlane;
    description.mProjectionPlaneNormal = inParams.mPlaneNormal;
    // The plane is stored as normal and distance, with n · x + d = 0 for points on it: normal (0,
    // 0, 1) through point (0, 0, 5) gives -5. The normal should have unit length for d to be a
    // true distance.
    description.mProjectionPlaneDistance = -(inParams.mPlaneNormal.mX * inParams.mPlanePoint.mX +
                                             inParams.mPlaneNormal.mY * inParams.mPlanePoint.mY +
                                             inParams.mPlaneNormal.mZ * inParams.mPlanePoint.mZ);
  }

  auto* scene = static_cast<ZUPhysicsScene*>(inPhysEnv);
  ZUPhysicsFluid* fluid = nullptr;
  if (!inParams.mForceCreationInSoftware)
    fluid = scene->CreateFluid(description);
  if (!fluid)
  {
    ZFPrintf(gTextWriter, u"Unable to create fluid in hardware; attempting software");
    // The second attempt uses the same description with only the hardware flag removed, so a fluid
    // made in software has the same settings and buffers.
    description.mFlags &= ~kPhysicsFluidHardware;
    fluid = scene->CreateFluid(description);
  }
  ZUPhysicsFluid* outFluid = fluid;
  ZFAssert(outFluid);
  return fluid;
}

void ZPhReleaseFluid(void* inFluid)
{
  if (!inFluid)
    return;
  auto* fluid = static_cast<ZUPhysicsFluid*>(inFluid);
  // The scene is reached through the fluid and not checked, so the fluid must be released while
  // its scene still exists.
  fluid->GetScene()->ReleaseFluid(fluid);
}

void* ZPhCreateFluidEmitter(void* inFluid, const ZCFluidEmitterParams& inParams)
{
  ZCPhysicsFluidEmitterDescription description;
  // Emitters made here release particles at a steady rate from an elliptical opening whose two
  // sizes come from mDimensions. Their pose is not set here but through ZPhSetFluidEmitterPose.
  description.mType = kPhysicsEmitterConstantFlowRate;
  description.mShape = kPhysicsEmitterShapeEllipse;
  description.mDimensionX = inParams.mDimensions[0];
  description.mDimensionY = inParams.mDimensions[1];
  description.mRate = inParams.mParticlesPerSecond;
  description.mRandomAngle = inParams.mRandomAngle;
  description.mRandomPos = inParams.mRandomPos;
  description.mFluidVelocityMagnitude = inParams.mSpeed;
  description.mParticleLifetime = inParams.mParticleLifetime;
  description.mRepulsionCoefficient = inParams.mRepulsionCoefficient;
  description.mMaxParticles = 0;
  description.mFlags = kPhysicsEmitterDefaultFlags;
  return static_cast<ZUPhysicsFluid*>(inFluid)->CreateEmitter(description);
}

void ZPhSetFluidEmitterPose(void* inEmitter, const ZCMatrix& inPose)
{
  static_cast<ZUPhysicsFluidEmitter*>(inEmitter)->SetLocalPose(inPose.GetTranslation(), RotationOf(inPose));
}

void ZPhSetFluidEmitterRate(void* inEmitter, float inParticlesPerSecond)
{
  static_cast<ZUPhysicsFluidEmitter*>(inEmitter)->SetRate(inParticlesPerSecond);
}

void ZPhReleaseFluidEmitter(void* inEmitter)
{
  if (!inEmitter)
    return;
  auto* emitter = static_cast<ZUPhysicsFluidEmitter*>(inEmitter);
  // An emitter is owned by its fluid and released through it, so this has to happen before
  // ZPhReleaseFluid is called on that fluid.
  emitter->GetFluid()->ReleaseEmitter(emitter);
}
