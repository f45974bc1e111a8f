// The rigid mesh donk: places a rigid mesh in the world, resolves its section materials, draws
// it, and owns the physics actor made from the mesh's collision shapes.
#include <cmath>

#include "d3d/D3DRenderFunctions.h"
#include "engine/mesh/DonkOwner.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/PhysicsActors.h"
#include "engine/render/CameraView.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Materials.h"
#include "engine/render/RenderEngineFace.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"

// The reflected member lists of all four types are expanded here, although the methods below
// belong to ZORigidMeshDonk alone.
ZREFL_DEFINE_CLASS(ZORigidMeshDonk, ZORIGIDMESHDONK_MEMBERS)
ZREFL_DEFINE_RECORD(ZCRMPickInfo, ZCRMPICKINFO_MEMBERS)
ZREFL_DEFINE_CLASS(ZORMPickDonk, ZORMPICKDONK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSkinnedMeshPickDonk, ZOSKINNEDMESHPICKDONK_MEMBERS)

namespace
{
constexpr ZCByteColor kBlue = {0, 0, 255, 255};
constexpr ZCByteColor kRed = {255, 0, 0, 255};
constexpr ZCByteColor kGreen = {0, 255, 0, 255};

// The box draw takes half extents around the matrix's own origin, so the box's middle has to be
// folded into the matrix. A box from (0, 0, 0) to (4, 2, 2) is drawn with half size (2, 1, 1)
// around (2, 1, 1) in object space. The offset sits on the right of the product, so the object's
// rotation and scale act on it as well.
void DrawBoundingBox(const ZCBox3& inBox, const ZCMatrix& inObjectToWorld)
{
  ZCMatrix centre;
  centre.SetIdentity();
  const ZCVector3 middle = (inBox.mMin + inBox.mMax) * 0.5f;
  centre.mElements[3] = middle.mX;
  centre.mElements[7] = middle.mY;
  centre.mElements[11] = middle.mZ;
  ZCMatrix boxToWorld;
  boxToWorld.SetToProduct(inObjectToWorld, centre);
  ZRDrawDebugOrientedBox(inBox.GetSize() * 0.5f, boxToWorld, kBlue);
}
}  // namespace

void ZORigidMeshDonk::OnMemberVarChanged(const ZChar* inPath)
{
  // Both properties feed the resolved material list, so a change to either rebuilds it. A null
  // path skips the rebuild and still reaches the base class.
  if (inPath && (ZFStrCmp(inPath, u"mMaterials") == 0 || ZFStrCmp(inPath, u"mRigidMesh") == 0))
    UpdateMaterials();
  ZOVisibleDonk::OnMemberVarChanged(inPath);
}

void ZORigidMeshDonk::PostLoad()
{
  // Movement collision is switched off only when there is a mesh, its shape description is empty
  // and the mesh does not allow checks without one. A donk with no mesh keeps its flag.
  if (mIsMovementColliding && mRigidMesh && !mRigidMesh->mShouldAllowCollisionChecksWithNoCSD &&
      mRigidMesh->mCollisionShapeDescription.IsEmpty())
  {
    SetMovementColliding(0);
    ZFPrintf(gTextWriter, u"Set rigid mesh donk <%ls> with no rigid mesh collision to be non-colliding",
             GetFullPath().GetCString());
  }
  ZOVisibleDonk::PostLoad();
}

void ZORigidMeshDonk::AddToWorld()
{
  // The world box (what the octree files the donk by) follows the mesh's bounds.
  if (mRigidMesh)
  {
    mLocalBoundingBox = mRigidMesh->mBoundingBox;
    UpdateWorldTransform();
  }
  UpdateMaterials();
  ZOVisibleDonk::AddToWorld();
  // Takes effect only while the stored mass is negative, so a mass that was set by hand survives
  // being added to the world.
  UpdateAmbulationMass();
}

ZCBox3 ZORigidMeshDonk::GetLocalBoundingBox()
{
  // Without a mesh the box is a point at the origin, which UpdateAmbulationMass turns into its
  // fallback mass.
  return mRigidMesh ? mRigidMesh->mBoundingBox : ZCBox3(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

float ZORigidMeshDonk::GetBoundingSphereRadius()
{
  return mRigidMesh ? mRigidMesh->mBoundingSphereRadius : 0.0f;
}

ZCCollisionShapeDescription* ZORigidMeshDonk::GetCollisionShapeDescription()
{
  // Points into the mesh rather than at a copy: the result lasts no longer than the mesh, and a
  // change made through it shows in every donk that uses the same mesh.
  return mRigidMesh ? &mRigidMesh->mCollisionShapeDescription : nullptr;
}

void ZORigidMeshDonk::GetAllCollisionShapes(ZUArray<ZCCollisionShapeBase*>& outShapes)
{
  if (mRigidMesh)
    mRigidMesh->mCollisionShapeDescription.GetAllShapes(outShapes);
}

void ZORigidMeshDonk::AppendCollisionOrientedBoxes(ZUArray<ZCOrientedBox3>& ioBoxes)
{
  if (mRigidMesh)
    mRigidMesh->AppendCollisionOrientedBoxes(ioBoxes, mObjectToWorld);
}

ZOObject* ZORigidMeshDonk::GetSubstance()
{
  // A substance set on the donk wins over the engine-wide default.
  return mSubstance ? mSubstance : ZFGetDefaultRigidMeshSubstance();
}

// ---- Materials ----

void ZORigidMeshDonk::UpdateMaterials()
{
  // Keeps one resolved slot per mesh section. Slots added at the end start out null and are filled
  // by the loop below. Without a mesh the list keeps its length, and its slots are resolved again
  // from the overrides or the default.
  if (mRigidMesh && mMaterialToUse.GetLength() != mRigidMesh->mMeshSections.GetLength())
  {
    const int32 count = mRigidMesh->mMeshSections.GetLength();
    if (mMaterialToUse.GetLength() > count)
      mMaterialToUse.SetLength(count);
    else
      mMaterialToUse.InsertZeroed(mMaterialToUse.GetLength(), count - mMaterialToUse.GetLength());
  }
  ClearLighters();
  mUsedMaterialFlags = 0;
  for (int32 i = 0; i < mMaterialToUse.GetLength(); ++i)
  {
    // The donk's override comes first, then the mesh's material, then the default. With three
    // sections, overrides {null, M} and mesh materials {A, B}, the slots become A, M and the
    // default material.
    ZODerivedMaterial* material = nullptr;
    if (i < mMaterials.GetLength() && mMaterials[i])
      material = mMaterials[i];
    else if (mRigidMesh && i < mRigidMesh->mMaterials.GetLength() && mRigidMesh->mMaterials[i])
      material = mRigidMesh->mMaterials[i];
    else
      material = ZFGetDefaultMaterial();
    mMaterialToUse[i] = material;
    // The union of all the materials' flags lets Draw reject a pass for the whole mesh with a
    // single test.
    if (material)
      mUsedMaterialFlags |= static_cast<uint32>(material->UpdateMaterialFlags());
  }
  // Replaces the union, so in the editor a donk with an invisible owner draws its mesh only in
  // passes that carry bit 0, whatever its materials ask for.
  if (gIsEditor && mOwner && ZFIsDonkOwnerInvisible(mOwner))
    mUsedMaterialFlags = 1;
  // Set on every resolve, even when each slot ended up with the material it had before.
  mAreLightersInvalid = 1;
}

void ZORigidMeshDonk::SetMaterial(int32 inIndex, ZODerivedMaterial* inMaterial)
{
  if (inIndex < 0)
    return;
  // Gaps are padded with null, which UpdateMaterials reads as "no override". Setting index 2 on an
  // empty list gives {null, null, M}, so sections 0 and 1 keep the mesh's materials. Passing a
  // null material removes the override of that one section in the same way.
  while (mMaterials.GetLength() <= inIndex)
    mMaterials.Append(nullptr);
  mMaterials[inIndex] = inMaterial;
  UpdateMaterials();
}

void ZORigidMeshDonk::ClearMaterialOverrides()
{
  mMaterials.Clear();
  UpdateMaterials();
}

int32 ZORigidMeshDonk::GetMaterialCount() const
{
  // With a mesh this counts resolved slots, one per section, and not the overrides, which may be
  // fewer or more.
  return mRigidMesh ? mMaterialToUse.GetLength() : mMaterials.GetLength();
}

ZODerivedMaterial* ZORigidMeshDonk::GetMaterial(int32 inIndex) const
{
  // Prefers the resolved slot. The raw override is the fallback for an index the resolved list
  // does not reach, as with overrides set before there is a mesh. An index outside both lists
  // gives null.
  if (inIndex >= 0 && inIndex < mMaterialToUse.GetLength() && mMaterialToUse[inIndex])
    return mMaterialToUse[inIndex];
  return inIndex >= 0 && inIndex < mMaterials.GetLength() ? mMaterials[inIndex] : nullptr;
}

ZODerivedMaterial* ZORigidMeshDonk::GetOwnMaterial(int32 inIndex) const
{
  // Leaves the donk's overrides out, so this is what the section would show without one. While
  // there is a mesh, an index out of range gives the default material and not null.
  if (mRigidMesh && inIndex >= 0 && inIndex < mRigidMesh->mMaterials.GetLength() && mRigidMesh->mMaterials[inIndex])
    return mRigidMesh->mMaterials[inIndex];
  return mRigidMesh ? ZFGetDefaultMaterial() : nullptr;
}

void ZORigidMeshDonk::SetRigidMesh(ZORigidMesh* inMesh)
{
  mRigidMesh = inMesh;
  // The local box has to be replaced before UpdateWorldTransform, which works the world box out
  // from it. A null mesh leaves the previous box in place.
  if (inMesh)
    mLocalBoundingBox = inMesh->mBoundingBox;
  UpdateDonkToEntity();
  UpdateWorldTransform();
  UpdateMaterials();
}

void ZORigidMeshDonk::InitWithMeshAndTransform(ZORigidMesh* inMesh, const ZCMatrix& inParent,
                                               const ZCVector3& inLocation, const ZCEulerRot& inRotation,
                                               const ZCVector3& inScale)
{
  // The local placement is the right-hand factor, so it is applied first and the parent's
  // transform after it. Location and rotation are then read back from the product, which makes
  // them world values and not the arguments that were passed in.
  ZCMatrix local;
  local.SetFromTranslationEulerRotAndScale(inLocation, inRotation, inScale);
  ZCMatrix product;
  product.SetToProduct(inParent, local);
  mLocation = product.GetTranslation();
  mScale = inScale;
  mRotation = product.GetEulerRot();
  mObjectToWorld = product;
  mDonkToEntity = product;
  mShouldUseDonkToEntity = 1;
  mRigidMesh = inMesh;
  UpdateWorldTransform();
  UpdateMaterials();
}

bool ZORigidMeshDonk::GetFirstTriangleNormalInBox(const ZCBox3& inBox, ZCVector3& outNormal)
{
  if (!mRigidMesh)
    return false;
  // An owned donk is tested at its owner's transform; only a donk without an owner uses its own
  // matrix.
  const ZCMatrix& toWorld = mOwner ? ZFGetDonkOwnerObjectToWorld(mOwner) : mObjectToWorld;
  for (const ZCMeshSection& section : mRigidMesh->mMeshSections)
  {
    // Drops a trailing partial triangle: 8 indices give 6, that is two triangles, so the triangle
    // constructor never reads past the end of the list.
    const int32 wholeIndices = section.mIndices.GetLength() - section.mIndices.GetLength() % 3;
    for (int32 first = 0; first < wholeIndices; first += 3)
    {
      const ZCTriangle3 local(section.mIndices, section.mVertPositions, first, false);
      // The normal is built from the corners after they are transformed, so it stays perpendicular
      // to the face even under uneven scale. The object-space triangle only supplies corners and
      // needs no normal.
      const ZCTriangle3 world(toWorld.TransformPoint(local.A), toWorld.TransformPoint(local.B),
                              toWorld.TransformPoint(local.C), true);
      // The first hit in section and index order wins, which need not be the one nearest to the
      // box's middle. When nothing hits, outNormal keeps the caller's value.
      if (inBox.IntersectsTriangle(world.A, world.B, world.C, world.normal))
      {
        outNormal = world.normal;
        return true;
      }
    }
  }
  return false;
}

bool ZORigidMeshDonk::OwnerAmbulates()
{
  if (!mOwner)
    return false;
  const int32 ambulation = ZFGetDonkOwnerAmbulationType(mOwner);
  // Ambulation types 0 and 3 never count. For the others the owner must be able both to move and
  // to block, and this donk must block movement itself.
  return ambulation != 0 && ambulation != 3 && ZFDoesDonkOwnerEverMove(mOwner) && ZFCanDonkOwnerBlock(mOwner) &&
         mIsMovementBlocking;
}

// ---- Drawing ----

void ZORigidMeshDonk::Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind)
{
  if (!inView || !inLight)
    return;
  // A mesh that is hidden by these tests does not end the call: the debug shapes below are still
  // drawn, which is how a nav mesh blocker can be seen outside the editor.
  if ((inPassKind & mUsedMaterialFlags) && !(inView->mDebugDrawFlags & 0x40) && (!mIsNavMeshBlocking || gIsEditor) &&
      mRigidMesh)
    mRigidMesh->DrawSections(inView, inLight, this, inPickIndex, inPassKind);

  const uint32 debug = inView->mDebugDrawFlags;
  // Draw is called with a light and a pass, so debug shapes are tied to one light type and to
  // passes with bit 0. Without this they would be drawn again for other lights and passes.
  if (debug == 0 || inLight->mLightType != 3 || !(inPassKind & 0x1))
    return;
  ZCCollisionShapeDescription* shapes = GetCollisionShapeDescription();
  // This view takes the place of the plain collision view: with 0x400 set, 0x2 is not looked at.
  // It shows the collision shapes when nav mesh generation is set to use them and the bounding box
  // otherwise.
  if (debug & 0x400)
  {
    if (mIsNavMeshBlocking || (mIsMovementBlocking && mIsMovementColliding))
    {
      if (mShouldNavMeshGenerationUseCSD && shapes)
        shapes->DrawDebug(mObjectToWorld);
      else
        DrawBoundingBox(GetLocalBoundingBox(), mObjectToWorld);
    }
  }
  else if ((debug & 0x2) && mIsMovementColliding && shapes)
    shapes->DrawDebug(mObjectToWorld);
  if (debug & 0x1)
    DrawBoundingBox(GetLocalBoundingBox(), mObjectToWorld);
  if (debug & 0x100)
  {
    const ZCVector3 origin = mObjectToWorld.GetTranslation();
    const ZCByteColor colors[3] = {kRed, kGreen, kBlue};
    for (int32 axis = 0; axis < 3; ++axis)
    {
      // The tip is transformed as a point, so the arrows follow the object's scale: at scale 2 the
      // 5-unit axis is drawn 10 units long. Red is x, green is y and blue is z.
      ZCVector3 direction(axis == 0 ? 5.0f : 0.0f, axis == 1 ? 5.0f : 0.0f, axis == 2 ? 5.0f : 0.0f);
      ZRDrawDebugArrow(origin, mObjectToWorld.TransformPoint(direction), 1.25f, colors[axis]);
    }
  }
}

// ---- Mass and physics ----

void ZORigidMeshDonk::UpdateAmbulationMass()
{
  // A negative mass means "not set yet". The result stored at the end is always positive, so later
  // calls return here; to have the mass worked out again, for example after a change of scale, it
  // must first be made negative.
  if (mAmbulationMass >= 0.0f)
    return;
  const ZCVector3 scale = mOwner ? ZFGetDonkOwnerScale(mOwner) : mScale;
  float mass = 0.0f;
  if (mRigidMesh && !mRigidMesh->mCollisionShapeDescription.IsEmpty())
  {
    // The mass is the scaled volume, with overlapping shapes counted in full. A 2 x 3 x 4 box at
    // scale (2, 1, 1) adds 4 * 3 * 4 = 48. The absolute values keep a mirrored, negative scale
    // from taking mass away.
    const ZCCollisionShapeDescription& shapes = mRigidMesh->mCollisionShapeDescription;
    for (const ZCCollisionShapeBox& box : shapes.mBoxes)
      mass += std::fabs(box.mDimensions.mX * scale.mX) * std::fabs(box.mDimensions.mY * scale.mY) *
              std::fabs(box.mDimensions.mZ * scale.mZ);
    // A sphere stays a sphere under uneven scale by taking the largest factor. With 4/3 pi as the
    // constant, radius 1 at scale (2, 1, 1) adds about 4.19 * 8 = 33.5.
    const float largest = scale.GetMaxAbsComponent();
    for (const ZCCollisionShapeSphere& sphere : shapes.mSpheres)
    {
      const float r = sphere.mRadius * largest;
      mass += 4.1887903f * r * r * r;
    }
  }
  else
  {
    const ZCVector3 size = GetLocalBoundingBox().GetSize();
    mass = std::fabs(size.mX * scale.mX) * std::fabs(size.mY * scale.mY) * std::fabs(size.mZ * scale.mZ);
  }
  // A sum of zero, as for a donk without a mesh, becomes 1. This keeps the stored value positive,
  // so it is never mistaken for an unset one.
  mAmbulationMass = mass > 0.0f ? mass : 1.0f;
}

void ZORigidMeshDonk::AddToPhysics()
{
  if (!gUseExternalPhysicsEngine)
  {
    // The flag is cleared only in the game; in the editor the donk's setting is kept as it was.
    if (!gIsEditor)
      mUseInPhysicsEngine = 0;
    return;
  }
  if (!mRigidMesh)
    return;
  // A donk without an owner is never static.
  const bool isStatic = mOwner && !ZFDoesDonkOwnerEverMove(mOwner);
  ZCMatrix pose;
  if (mOwner)
    pose = ZFGetDonkOwnerObjectToWorld(mOwner);
  else
    pose.SetIdentity();
  // Overwrites mPhActor, so RemoveFromPhysics has to come before a second call. The shapes are
  // passed by pointer into the mesh.
  mPhActor = ZPhCreateActor(ZFGetWorldPhysicsEnvironment(), &mRigidMesh->mCollisionShapeDescription, this,
                            pose, 0, isStatic ? 1 : 0, ZCVector3(0.0f, 0.0f, 0.0f));
  if (!mPhActor)
    mUseInPhysicsEngine = 0;
}

void ZORigidMeshDonk::RemoveFromPhysics()
{
  // Clearing the pointer after the release makes a second call harmless and turns the other
  // physics methods into no-ops.
  if (!mPhActor)
    return;
  ZPhReleaseActor(mPhActor);
  mPhActor = nullptr;
}

void ZORigidMeshDonk::SetPhysicsKinematic(int32 inKinematic)
{
  if (mPhActor)
    ZPhSetActorKinematic(mPhActor, inKinematic);
}

void ZORigidMeshDonk::UpdateOwnerFromPhysics()
{
  if (!mPhActor || !mOwner)
    return;
  // Here the simulation drives the owner; SetPhysicsPose and MovePhysicsPose go the other way and
  // hand the donk's matrix to the actor. Only location and rotation are passed on, so the owner's
  // scale stays out of it.
  ZCMatrix pose;
  pose.SetIdentity();
  ZPhGetActorGlobalPose(mPhActor, pose);
  ZFSetDonkOwnerLocationAndRotation(mOwner, pose.GetTranslation(), pose.GetEulerRot());
}

void ZORigidMeshDonk::SetPhysicsPose()
{
  if (mPhActor)
    ZPhSetActorGlobalPose(mPhActor, mObjectToWorld);
}

void ZORigidMeshDonk::MovePhysicsPose()
{
  if (mPhActor)
    ZPhMoveActorGlobalPose(mPhActor, mObjectToWorld);
}

void ZORigidMeshDonk::AddPhysicsImpulse(const ZCVector3& inVector)
{
  if (mPhActor)
    ZPhAddActorImpulse(mPhActor, inVector);
}

void ZORigidMeshDonk::AddPhysicsForce(const ZCVector3& inVector)
{
  if (mPhActor)
    ZPhAddActorForce(mPhActor, inVector);
}

void ZORigidMeshDonk::AddPhysicsTorqueImpulse(const ZCVector3& inVector)
{
  if (mPhActor)
    ZPhAddActorTorqueImpulse(mPhActor, inVector);
}

// ---- Triangles ----

void ZORigidMeshDonk::GetWorldTriangles(ZUArray<ZCTexturedTriangle>& outTriangles, const ZCVector3* inDirection,
                                        float inThreshold)
{
  if (!mRigidMesh)
    return;
  ZCVector3 direction(0.0f, 0.0f, 0.0f);
  // The direction is brought into object space once, so triangles facing the wrong way can be
  // dropped before the cost of transforming their corners.
  if (inDirection)
    direction = mWorldToObject.TransformDirection(*inDirection);
  for (const ZCMeshSection& section : mRigidMesh->mMeshSections)
  {
    const int32 vertexCount = section.mVertPositions.GetLength();
    // A section without (or with a broken list of) texture coordinates gives (0, 0).
    const bool hasUVs = section.mTextureCoordinates.GetLength() == vertexCount;
    const int32 wholeIndices = section.mIndices.GetLength() - section.mIndices.GetLength() % 3;
    for (int32 first = 0; first < wholeIndices; first += 3)
    {
      ZCTexturedTriangle triangle;
      triangle.mTriangle = ZCTriangle3(section.mIndices, section.mVertPositions, first, true);
      for (int32 k = 0; k < 3; ++k)
      {
        const int32 index = section.mIndices[first + k];
        // The index is checked against the vertex count before it is used to read a coordinate;
        // one out of range gives (0, 0) for that corner only.
        triangle.mUVs[k] = hasUVs && index >= 0 && index < vertexCount ? section.mTextureCoordinates[index]
                                                                        : ZCVector2(0.0f, 0.0f);
      }
      // Keeps triangles that face against the direction. With threshold 0, direction (0, 0, -1)
      // and no rotation, an upward face scores -1 and stays, while a downward one scores 1 and is
      // skipped. Written as a negated "less than", the test also drops a triangle whose normal is
      // not a number.
      if (inDirection && !(triangle.mTriangle.normal.Dot(direction) < inThreshold))
        continue;
      // Rebuilt from the world-space corners so that the stored normal is a world one too. Results
      // are appended, so whatever the caller already had in the array stays.
      triangle.mTriangle = ZCTriangle3(mObjectToWorld.TransformPoint(triangle.mTriangle.A),
                                       mObjectToWorld.TransformPoint(triangle.mTriangle.B),
                                       mObjectToWorld.TransformPoint(triangle.mTriangle.C), true);
      outTriangles.Append(triangle);
    }
  }
}
