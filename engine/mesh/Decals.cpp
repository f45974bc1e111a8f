// Decal donks (see Decals.h).
#include "engine/mesh/Decals.h"

#include <cmath>

#include "engine/mesh/DonkOwner.h"
#include "engine/render/DebugDraw.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/math/Plane3.h"

// Projects a box onto rigid meshes and keeps the triangles it may touch as the decal's own mesh.
// Both projection calls first store box, transform, material, lifetime and surface distance, then
// pass a target list to one builder that reads those members. The builder works in world space: it
// culls against the box planes, takes texture coordinates from the box's frame and shifts the
// corners along the projection axis, converting to object space at the end. Ticking runs the
// lifetime down and takes the decal out of the world.
ZREFL_DEFINE_CLASS(ZODecalDonk, ZODECALDONK_MEMBERS)

namespace
{
// Decals of one entity stand this far apart so that none hides another.
constexpr float kDecalSpacing = 0.001f;
// Room for the triangles of a typical projection before the list grows.
constexpr int32 kDecalTriangleReserve = 1000;
}  // namespace

ZODecalDonk::ZODecalDonk()
    : mDecalBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),
      mDecalMaterial(nullptr),
      mDecalSurfaceDist(0.0f),
      mTimeToLive(0.0f),
      mBoundingSphereRadius(0.0f)
{
  mDecalBoxWorldTransform.SetIdentity();
  mLighters.Clear();
  mMaterials.Clear();
  mMaterialToUse.Clear();
}

void ZODecalDonk::Tick()
{
  ZORigidMeshDonk::Tick();
  // Zero or less means no time limit, which is also the constructor's default. It makes expiry run
  // once too, as the counter is no longer positive afterwards.
  if (mTimeToLive <= 0.0f)
    return;
  mTimeToLive -= gFrameDeltaTime;
  // With 0.05 left and frames of 0.03, the first tick leaves 0.02 and the second reaches -0.01,
  // which removes the decal. Hitting exactly 0 also counts as expired.
  if (mTimeToLive > 0.0f)
    return;
  RemoveFromWorld();
  if (mOwner)
    ZFDetachDonkFromOwner(mOwner, this);
  // Cleared last, because the detach call above still needs the owner.
  mOwner = nullptr;
}

bool ZODecalDonk::ShouldDrawBox()
{
  if (gDrawDecalBoxes)
    return true;
  // Without the global switch, the box is shown only in the editor and only for the main donk of a
  // decal entity, not for decals on other owners.
  if (!gIsEditor || !mOwner || ZFGetDonkOwnerMainDonk(mOwner) != this)
    return false;
  static ZOClass* sDecalEntityClass = nullptr;
  // The class is looked up by name and cached; while the lookup fails it is repeated on the next
  // call.
  if (!sDecalEntityClass)
    sDecalEntityClass = ZFFindClass(u"Engine.ZEDecalEntity");
  ZOObject* owner = ZFGetDonkOwnerAsObject(mOwner);
  return sDecalEntityClass && owner && owner->IsOfClass(sDecalEntityClass);
}

void ZODecalDonk::Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind)
{
  ZORigidMeshDonk::Draw(inView, inLight, inPickIndex, inPassKind);
  if (!ShouldDrawBox())
    return;
  const ZCByteColor white(255, 255, 255, 255);
  ZCVector3 corners[8];
  for (int32 i = 0; i < 8; ++i)
  {
    // Bits 0, 1 and 2 of the corner number choose max over min on X, Y and Z: corner 5 is max X,
    // min Y, max Z.
    const ZCVector3 local((i & 1) ? mDecalBox.mMax.mX : mDecalBox.mMin.mX, (i & 2) ? mDecalBox.mMax.mY : mDecalBox.mMin.mY,
                          (i & 4) ? mDecalBox.mMax.mZ : mDecalBox.mMin.mZ);
    corners[i] = mDecalBoxWorldTransform.TransformPoint(local);
  }
  // The twelve edges join corners that differ in one bit.
  for (int32 i = 0; i < 8; ++i)
    for (int32 bit = 1; bit < 8; bit <<= 1)
      if (!(i & bit))
        ZRDrawDebugLine(corners[i], corners[i | bit], white);
  const ZCVector3 centre = mDecalBoxWorldTransform.TransformPoint(mDecalBox.GetCenter());
  ZRDrawDebugArrow(centre, centre + GetProjectionAxis() * 5.0f, 0.6f, white);
}

void ZODecalDonk::UpdateLocalBounds()
{
  float sum = 0.0f;
  const float mins[3] = {mDecalBox.mMin.mX, mDecalBox.mMin.mY, mDecalBox.mMin.mZ};
  const float maxs[3] = {mDecalBox.mMax.mX, mDecalBox.mMax.mY, mDecalBox.mMax.mZ};
  for (int32 axis = 0; axis < 3; ++axis)
  {
    // The sphere is centred on the box frame's origin, not on the box, so each axis counts its
    // farther side. Sides -1..3, -2..2 and 0..6 give 3, 2 and 6, and a radius of sqrt(49) = 7.
    const float larger = std::fmax(std::fabs(mins[axis]), std::fabs(maxs[axis]));
    sum += larger * larger;
  }
  mBoundingSphereRadius = std::sqrt(sum);
}

void ZODecalDonk::SettleSurfaceDistance(float inSurfaceDistance)
{
  // The sign selects the mode: zero or more is used exactly as given, while a negative value asks
  // for its magnitude, raised if another decal of the owner is too close.
  if (inSurfaceDistance >= 0.0f)
  {
    mDecalSurfaceDist = inSurfaceDistance;
    return;
  }
  mDecalSurfaceDist = std::fabs(inSurfaceDistance);
  // Starts below any non-negative distance, so the first decal found sets it.
  float highest = -2.0f * mDecalSurfaceDist;
  bool conflict = false;
  ZUArray<ZOVisibleDonk*>* donks = ZFGetDonkOwnerVisibleDonks(mOwner);
  if (!donks)
    return;
  for (ZOVisibleDonk* donk : *donks)
  {
    if (!donk || donk == this || !donk->IsOfClass(ZODecalDonk::sClass))
      continue;
    const float other = static_cast<ZODecalDonk*>(donk)->mDecalSurfaceDist;
    if (std::fabs(mDecalSurfaceDist - other) < kDecalSpacing)
      conflict = true;
    // The maximum covers decals seen before the conflict, and the flag stays set so that later
    // ones still raise the result. Asking for -0.01 beside decals at 0.01 and 0.02 gives 0.011
    // after the first and 0.021 after the second.
    highest = std::fmax(highest, other);
    if (conflict)
      mDecalSurfaceDist = highest + kDecalSpacing;
  }
}

void ZODecalDonk::ProjectOntoOwner(const ZCBox3& inBox, const ZCMatrix& inTransform, ZODerivedMaterial* inMaterial,
                                   float inTimeToLive, float inSurfaceDistance)
{
  mDecalBox = inBox;
  mDecalBoxWorldTransform = inTransform;
  mTimeToLive = inTimeToLive;
  mDecalMaterial = inMaterial;
  // Must come before BuildDecalMesh, which shifts the corners by the settled distance.
  SettleSurfaceDistance(inSurfaceDistance);
  ZUArray<ZORigidMeshDonk*> targets;
  if (ZUArray<ZOVisibleDonk*>* donks = ZFGetDonkOwnerVisibleDonks(mOwner))
    for (ZOVisibleDonk* donk : *donks)
    {
      // Decal donks are rigid mesh donks too, so they are excluded by name of class; otherwise
      // decals would be projected onto each other and onto themselves.
      if (!donk || !donk->IsOfClass(ZORigidMeshDonk::sClass) || donk->IsOfClass(ZODecalDonk::sClass))
        continue;
      ZORigidMeshDonk* mesh = static_cast<ZORigidMeshDonk*>(donk);
      if (mesh->mRigidMesh && !mesh->mInvisible)
        targets.Append(mesh);
    }
  BuildDecalMesh(targets);
}

void ZODecalDonk::ProjectOntoDonk(ZORigidMeshDonk* inTarget, const ZCBox3& inBox, const ZCMatrix& inTransform,
                                  ZODerivedMaterial* inMaterial, float inTimeToLive, float inSurfaceDistance)
{
  mDecalBox = inBox;
  mDecalBoxWorldTransform = inTransform;
  mTimeToLive = inTimeToLive;
  mDecalMaterial = inMaterial;
  // Stored as given, sign included; the owner's other decals are not consulted here.
  mDecalSurfaceDist = inSurfaceDistance;
  ZUArray<ZORigidMeshDonk*> targets;
  if (inTarget)
    targets.Append(inTarget);
  BuildDecalMesh(targets);
}

void ZODecalDonk::BuildDecalMesh(const ZUArray<ZORigidMeshDonk*>& inTargets)
{
  // The mesh is created on the first projection and reused by later ones.
  if (!mRigidMesh)
    mRigidMesh = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), this);
  if (mMaterials.IsEmpty())
    mMaterials.Append(nullptr);
  // Slot 0 is set in both the donk's and the mesh's list; further slots are not touched.
  mMaterials[0] = mDecalMaterial;
  if (mRigidMesh->mMaterials.IsEmpty())
    mRigidMesh->mMaterials.Append(nullptr);
  mRigidMesh->mMaterials[0] = mDecalMaterial;

  ZUArray<ZCPlane3> planes;
  mDecalBox.AppendFacePlanes(planes);
  for (ZCPlane3& plane : planes)
  {
    // The target triangles arrive in world space, so the box planes are moved there before the two
    // are compared.
    plane.point = mDecalBoxWorldTransform.TransformPoint(plane.point);
    plane.normal = mDecalBoxWorldTransform.TransformDirection(plane.normal);
  }

  const ZCVector3 axis = GetProjectionAxis();
  const ZCVector3 against = axis * -1.0f;
  ZUArray<ZCTexturedTriangle> triangles;
  triangles.SetCapacity(kDecalTriangleReserve);
  for (ZORigidMeshDonk* target : inTargets)
    if (target && !target->mInvisible)
      target->GetWorldTriangles(triangles, &against, -0.01f);

  ZUArray<ZCTexturedTriangle> kept;
  const float width = mDecalBox.mMax.mX - mDecalBox.mMin.mX;
  const float height = mDecalBox.mMax.mY - mDecalBox.mMin.mY;
  // A flat box maps nothing: the mapping would divide by its zero side.
  if (width != 0.0f && height != 0.0f)
  {
    ZCMatrix boxToUnit;
    boxToUnit.SetInverse(mDecalBoxWorldTransform);
    for (const ZCTexturedTriangle& triangle : triangles)
    {
      const ZCVector3 corners[3] = {triangle.mTriangle.A, triangle.mTriangle.B, triangle.mTriangle.C};
      bool outside = false;
      for (const ZCPlane3& plane : planes)
      {
        ZCVector3 distances;
        // One plane reporting the triangle outside is enough to drop it. A kept triangle stays
        // whole, as nothing here cuts it at the box sides.
        if (plane.ClassifyTriangle(corners, distances) == 2)
        {
          outside = true;
          break;
        }
      }
      if (outside)
        continue;
      ZCTexturedTriangle copy = triangle;
      ZCVector3* points[3] = {&copy.mTriangle.A, &copy.mTriangle.B, &copy.mTriangle.C};
      for (int32 k = 0; k < 3; ++k)
      {
        const ZCVector3 inBox = boxToUnit.TransformPoint(*points[k]);
        // Measured from the origin of the box's frame, so a box centred there maps side to side
        // onto 0..1. With width 4, x = 1 gives 0.75, and x = 3 gives 1.25, which is clamped to 1.
        // The coordinates are taken before the corner is shifted, so the surface distance does not
        // affect them.
        const float u = inBox.mX / width + 0.5f;
        const float v = inBox.mY / height + 0.5f;
        copy.mUVs[k] = ZCVector2(std::fmin(std::fmax(u, 0.0f), 1.0f), std::fmin(std::fmax(v, 0.0f), 1.0f));
        *points[k] = *points[k] + axis * mDecalSurfaceDist;
      }
      kept.Append(copy);
    }
  }
  // Brings the world-space corners into this donk's object space, using mWorldToObject as it
  // stands before the UpdateWorldTransform call below. An empty list is passed on as well.
  mRigidMesh->SetFromTriangles(kept, mWorldToObject);
  UpdateLocalBounds();
  UpdateWorldTransform();
  UpdateMaterials();
}
