// The skinned mesh donk: pose (direct animation or network), root motion, animation events, CPU
// skinning into per-section dynamic buffers, and drawing.
#include "engine/mesh/SkinnedMeshDonk.h"

#include <cmath>
#include <initializer_list>

#include "d3d/D3DGraphicsBuffers.h"
#include "d3d/D3DRenderFunctions.h"
#include "engine/mesh/DonkOwner.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/CameraView.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Fonts.h"
#include "engine/render/Materials.h"
#include "engine/render/PlatformGraphicsBuffers.h"
#include "engine/render/RenderEngineFace.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/Shaders.h"
#include "engine/render/VertexDeclaration.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/core/TextWriter.h"
#include "foundation/object/ObjectIterators.h"

// Poses a skinned mesh and turns that pose into vertices on the CPU. Tick drives it:
// UpdateBoneTransforms writes parent-space matrices from the direct animation or the network,
// composes them into object space, mixes in physics and derives the skinning matrices, and then
// each section's dynamic buffer is locked and filled. Draw only binds those buffers with the index
// buffers and declarations the mesh shares. The three bone arrays run parallel to the skeleton,
// and the buffer and material arrays run parallel to the mesh sections. A buffer needs the stride
// of its render unit, so creation is tried both when a mesh is set and when the donk enters the
// world.
ZREFL_DEFINE_CLASS(ZOSkinnedMeshDonk, ZOSKINNEDMESHDONK_MEMBERS)

void (*gThumbnailDonkListsHook)(ZOVisibleDonk* inDonk, ZUArray<ZUArray<ZOVisibleDonk*>*>& outLists) = nullptr;

namespace
{
const ZCByteColor kSkinnedDonkWhite(255, 255, 255, 255);

// Events come from containers: one whose data does not fit its type is reported once for that
// animation, type and data, however often it fires.
void ReportAnimEventData(const ZC3DAnim* inAnim, const ZCAnimEvent& inEvent)
{
  ZFPrintfOnce(gTextWriter, u"Warning: animation %ls has an event of type %d whose data %ls is not what that type plays",
               inAnim ? inAnim->mID.ToString().GetCString() : u"", inEvent.mType,
               ZOObject::GetFullPath(inEvent.mData).GetCString());
}

// The stream-0 stride of a section's render unit; 0 without one.
int32 SkinnedSectionStride(const ZOSkinnedMesh* inMesh, int32 inSection)
{
  if (!inMesh->mSkinnedMeshRenderUnits.IsValidIndex(inSection))
    return 0;
  const ZCSkinnedMeshRenderUnit* unit = inMesh->mSkinnedMeshRenderUnits[inSection];
  // Releasing platform resources leaves null slots in an array that keeps its length, so a valid
  // index alone does not prove there is a unit. The 0 makes buffer creation skip the section.
  return unit && unit->mVertexDeclaration ? unit->mVertexDeclaration->mStreamStrides[0] : 0;
}

// Any axis other than 0 or 1 selects Z, so callers keep to 0, 1 and 2. GetAxis follows the same
// rule.
void SetAxis(ZCVector3& ioVector, int32 inAxis, float inValue)
{
  (inAxis == 0 ? ioVector.mX : inAxis == 1 ? ioVector.mY : ioVector.mZ) = inValue;
}

float GetAxis(const ZCVector3& inVector, int32 inAxis)
{
  return inAxis == 0 ? inVector.mX : inAxis == 1 ? inVector.mY : inVector.mZ;
}

// Elements 3, 7 and 11 hold the translation.
void SetMatrixTranslationAxis(ZCMatrix& ioMatrix, int32 inAxis, float inValue)
{
  ioMatrix.mElements[inAxis * 4 + 3] = inValue;
}
} // namespace

ZOSkinnedMeshDonk::~ZOSkinnedMeshDonk()
{
  // The donk owns these buffers. After Delete has run the array is already empty, so this second
  // call does nothing.
  DeleteCPUSkinVertexBuffers();
}

void ZOSkinnedMeshDonk::DeleteCPUSkinVertexBuffers()
{
  for (ZUPlatformVertexBuffer*& buffer : mCPUSkinVertexBuffers)
  {
    delete buffer;
    buffer = nullptr;
  }
  mCPUSkinVertexBuffers.Clear();
}

void ZOSkinnedMeshDonk::Delete()
{
  DeleteCPUSkinVertexBuffers();
  ZOVisibleDonk::Delete();
}

// ---- Buffers, pose arrays, mesh ----

void ZOSkinnedMeshDonk::CreateCPUSkinVertexBuffers()
{
  if (!mSkinnedMesh || mSkinnedMesh->mMeshSections.IsEmpty())
    return;
  const int32 sections = mSkinnedMesh->mMeshSections.GetLength();
  // New slots must be null, because the loop below reads null as "not built yet". With 2 slots and
  // 5 sections, 3 nulls are inserted at index 2.
  if (mCPUSkinVertexBuffers.GetLength() < sections)
    mCPUSkinVertexBuffers.InsertZeroed(mCPUSkinVertexBuffers.GetLength(), sections - mCPUSkinVertexBuffers.GetLength());
  for (int32 i = 0; i < sections; ++i)
  {
    // Keeps what is already built, so the method can be called again to fill only the sections
    // that had to wait.
    if (mCPUSkinVertexBuffers[i])
      continue;
    // The stride is the render unit's: without one (no device yet) the section waits.
    const int32 stride = SkinnedSectionStride(mSkinnedMesh, i);
    const int32 count = mSkinnedMesh->mMeshSections[i].mVertPositions.GetLength();
    if (stride <= 0 || count <= 0)
      continue;
    ZUPlatformVertexBuffer* buffer = ZRCreateVertexBuffer();
    if (!buffer)
      continue;
    // Count and stride are fixed here; Tick compares them with the section again before each
    // write.
    buffer->Create(count, stride, 3);
    mCPUSkinVertexBuffers[i] = buffer;
  }
}

void ZOSkinnedMeshDonk::ResetPoseToReference()
{
  // Without a mesh the arrays stay as they are; the pose methods return early in that state too.
  if (!mSkinnedMesh)
    return;
  const int32 count = mSkinnedMesh->mBones.GetLength();
  for (ZUArray<ZCMatrix>* array : {&mObjectSpaceBoneTransforms, &mParentSpaceBoneTransforms, &mVertTransformBoneMatrix})
  {
    // All three arrays end up with exactly one entry per bone. Entries added as zero are
    // overwritten in the loop below, so no zero matrix remains.
    if (array->GetLength() > count)
      array->SetLength(count);
    else if (array->GetLength() < count)
      array->InsertZeroed(array->GetLength(), count - array->GetLength());
  }
  for (int32 i = 0; i < count; ++i)
  {
    const ZCBone& bone = mSkinnedMesh->mBones[i];
    mParentSpaceBoneTransforms[i] = bone.mReferenceParentSpaceTransform;
    mObjectSpaceBoneTransforms[i] = bone.mReferenceObjectSpaceTransform;
    // The skinning matrix of the reference pose (set here so the arrays never hold garbage).
    mVertTransformBoneMatrix[i].SetToProduct(bone.mReferenceObjectSpaceTransform,
                                             bone.mInverseReferenceObjectSpaceTransform);
  }
}

// The order matters: the old buffers carry the previous mesh's counts and strides, so they go
// before new ones are made, and the pose arrays are resized before Tick reads them. A null mesh
// frees the buffers, and the steps that need a mesh return early.
void ZOSkinnedMeshDonk::SetSkinnedMesh(ZOSkinnedMesh* inMesh)
{
  mSkinnedMesh = inMesh;
  DeleteCPUSkinVertexBuffers();
  CreateCPUSkinVertexBuffers();
  ResetPoseToReference();
  UpdateLocalBounds();
  UpdateWorldTransform();
  UpdateMaterials();
  Tick();
}

void ZOSkinnedMeshDonk::AddToWorld()
{
  // Gives a buffer to sections that were skipped when the mesh was set because their render unit
  // did not exist yet.
  CreateCPUSkinVertexBuffers();
  UpdateMaterials();
  // FireAnimEvents returns at once while this is 0.
  mUseAnimationEvents = 1;
  if (mSkinnedMesh)
  {
    ResetPoseToReference();
    // A network shared with other donks (a template's, or one set by data) is copied into this
    // donk, so its state is this donk's alone and the shared one never changes.
    if (m3DAnimNetwork && !m3DAnimNetwork->IsInContainerTree(this))
    {
      if (ZO3DAnimNetwork* own = m3DAnimNetwork->MakePrivateCopy(this))
        m3DAnimNetwork = own;
    }
    if (m3DAnimNetwork)
      m3DAnimNetwork->Bind(this);
    // Poses and skins once before the base class adds the donk, so the buffers that exist already
    // hold a pose, unless the animation is frozen.
    Tick();
  }
  ZOVisibleDonk::AddToWorld();
}

void ZOSkinnedMeshDonk::SetAnimNetwork(ZO3DAnimNetwork* inNetwork)
{
  // The network is taken as given, without the private copy AddToWorld makes. Binding matters
  // because EvaluateNetwork ignores a network whose mSkinnedMeshDonk is not this donk. Null leaves
  // the donk without a network.
  m3DAnimNetwork = inNetwork;
  if (m3DAnimNetwork)
    m3DAnimNetwork->Bind(this);
}

// ---- Bounds, queries, materials ----

void ZOSkinnedMeshDonk::UpdateLocalBounds()
{
  if (!mSkinnedMesh)
    return;
  // The result is stored on the mesh, so donks showing the same mesh read the same box and radius,
  // and neither follows the current pose.
  mSkinnedMesh->ComputeBounds(false);
  const ZCBox3& box = mSkinnedMesh->mBoundingBox;
  // The radius is measured from the local origin, not from the box centre, so each axis
  // contributes its larger magnitude. A box from (-1, -2, 0) to (3, 2, 6) gives 9 + 4 + 36 = 49, a
  // radius of 7.
  float sum = 0.0f;
  for (int32 axis = 0; axis < 3; ++axis)
  {
    const float a = std::fabs(GetAxis(box.mMin, axis));
    const float b = std::fabs(GetAxis(box.mMax, axis));
    const float larger = a > b ? a : b;
    sum += larger * larger;
  }
  mSkinnedMesh->mBoundingSphereRadius = std::sqrt(sum);
}

ZCBox3 ZOSkinnedMeshDonk::GetLocalBoundingBox()
{
  return mSkinnedMesh ? mSkinnedMesh->mBoundingBox : ZCBox3(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

float ZOSkinnedMeshDonk::GetBoundingSphereRadius()
{
  return mSkinnedMesh ? mSkinnedMesh->mBoundingSphereRadius : 0.0f;
}

// Reports no hit and leaves outHit untouched; bone hits come through LineCheckFirst.
bool ZOSkinnedMeshDonk::LineCheck(const ZCVector3& inStart, const ZCVector3& inEnd, uint32 inFlags, ZCHitRecord& outHit)
{
  (void)inStart;
  (void)inEnd;
  (void)inFlags;
  (void)outHit;
  return false;
}

bool ZOSkinnedMeshDonk::LineCheckAllHits(const ZCVector3& inStart, const ZCVector3& inEnd, uint32 inFlags,
                                         ZUArray<ZCHitRecord>& ioHits)
{
  (void)inStart;
  (void)inEnd;
  (void)inFlags;
  (void)ioHits;
  return false;
}

bool ZOSkinnedMeshDonk::LineCheckFirst(const ZCVector3& inStart, const ZCVector3& inEnd, uint32 inFlags,
                                       ZCHitRecord& outHit)
{
  ZUArray<ZCHitRecord> hits;
  if (!LineCheckBones(inStart, inEnd, inFlags, hits) || hits.IsEmpty())
    return false;
  // Takes the last entry, so the answer depends on the order in which LineCheckBones leaves its
  // hits. outHit is written only on success.
  outHit = hits[hits.GetLength() - 1];
  return true;
}

ZOObject* ZOSkinnedMeshDonk::GetSubstance()
{
  return mSubstance ? mSubstance : ZFGetDefaultRigidMeshSubstance();
}

void ZOSkinnedMeshDonk::UpdateMaterials()
{
  if (!mSkinnedMesh)
    return;
  const int32 count = mSkinnedMesh->mMeshSections.GetLength();
  if (mMaterialToUse.GetLength() > count)
    mMaterialToUse.SetLength(count);
  else if (mMaterialToUse.GetLength() < count)
    mMaterialToUse.InsertZeroed(mMaterialToUse.GetLength(), count - mMaterialToUse.GetLength());
  ClearLighters();
  // Rebuilt from zero so that a replaced material's flags do not linger. Draw tests this union
  // first and skips the whole mesh when no section can take part in the pass.
  mUsedMaterialFlags = 0;
  for (int32 i = 0; i < count; ++i)
  {
    ZODerivedMaterial* material = nullptr;
    // The donk's own material wins, then the mesh's, then the default. Overrides {null, A} over
    // mesh materials {B, C, null} give B, A and the default.
    if (i < mMaterials.GetLength() && mMaterials[i])
      material = mMaterials[i];
    else if (i < mSkinnedMesh->mMaterials.GetLength() && mSkinnedMesh->mMaterials[i])
      material = mSkinnedMesh->mMaterials[i];
    else
      material = ZFGetDefaultMaterial();
    mMaterialToUse[i] = material;
    if (material)
      mUsedMaterialFlags |= static_cast<uint32>(material->UpdateMaterialFlags());
  }
  mAreLightersInvalid = 1;
}

void ZOSkinnedMeshDonk::SetMaterial(int32 inIndex, ZODerivedMaterial* inMaterial)
{
  if (inIndex < 0)
    return;
  // Gaps are filled with null, which UpdateMaterials reads as "no override". Setting index 3 on an
  // empty list leaves sections 0 to 2 with the mesh's materials.
  while (mMaterials.GetLength() <= inIndex)
    mMaterials.Append(nullptr);
  mMaterials[inIndex] = inMaterial;
  UpdateMaterials();
}

// ---- Playback ----

ZC3DAnim* ZOSkinnedMeshDonk::PlayAnim(const ZUID& inID, float inRate)
{
  // Without an animation set this becomes null, which stops direct playback and lets the network
  // pose the donk. The cast is unchecked, so the set has to hold ZC3DAnim entries.
  mAnimPtr = m3DAnimSet ? static_cast<ZC3DAnim*>(m3DAnimSet->FindAnimation(inID)) : nullptr;
  mAnimRate = inRate;
  // Starts from the beginning even when the same animation is already playing.
  mAnimPos = 0.0f;
  return mAnimPtr;
}

ZCBlendShapeAnim* ZOSkinnedMeshDonk::PlayBlendShapeAnim(const ZUID& inID, float inRate)
{
  mBlendShapeAnimPtr =
      mBlendShapeAnimSet ? static_cast<ZCBlendShapeAnim*>(mBlendShapeAnimSet->FindAnimation(inID)) : nullptr;
  mBlendShapeAnimRate = inRate;
  mBlendShapeAnimPos = 0.0f;
  return mBlendShapeAnimPtr;
}

void ZOSkinnedMeshDonk::SetAnimPos(float inSeconds)
{
  // Stores the position one step early, because AdvanceAnim adds the step back. For 2.0 seconds at
  // rate 1 and a frame of 0.25, 1.75 is stored and the pose is sampled at 2.0. Events between the
  // two positions fire as in normal play, and the vertices are not rewritten until a Tick.
  mAnimPos = inSeconds - mAnimRate * gFrameDeltaTime;
  UpdateBoneTransforms();
}

void ZOSkinnedMeshDonk::SetBlendShapeAnimPos(float inSeconds)
{
  if (!mBlendShapeAnimPtr)
    return;
  const float length = mBlendShapeAnimPtr->mDuration;
  float pos = inSeconds;
  // An infinite or NaN position would make the wrap below produce NaN, so it restarts at 0.
  if (!std::isfinite(pos))
    pos = 0.0f;
  // A position exactly at the length is kept, so the last frame can be shown.
  if (pos > length || pos < 0.0f)
  {
    if (length > 0.001f)
    {
      // The repeated subtraction (or addition) in one step.
      if (pos > length)
      {
        // With length 2, position 5 gives ceil(1.5) = 2 and ends at 1, while position 4 gives
        // ceil(1) = 1 and ends at 2, the end rather than the start. The check that follows catches
        // rounding.
        pos -= std::ceil(pos / length - 1.0f) * length;
        if (pos > length)
          pos -= length;
      }
      else
      {
        // With length 2, position -0.5 gives floor(-0.25) = -1 and ends at 1.5.
        pos -= std::floor(pos / length) * length;
        if (pos < 0.0f)
          pos = 0.0f;
      }
    }
    else
    {
      // The length is too short to divide by sensibly, so the position stays at the start.
      pos = 0.0f;
    }
  }
  mBlendShapeAnimPos = pos;
}

void ZOSkinnedMeshDonk::SetRootDeltaTransferType(int32 inBits)
{
  const bool hasRoot = !mParentSpaceBoneTransforms.IsEmpty();
  const ZCVector3 current = hasRoot ? mParentSpaceBoneTransforms[0].GetTranslation() : ZCVector3(0.0f, 0.0f, 0.0f);
  ZCVector3 ownerMove(0.0f, 0.0f, 0.0f);
  bool moveOwner = false;
  for (int32 axis = 0; axis < 3; ++axis)
  {
    // Bit 0 is X, bit 1 is Y and bit 2 is Z, so a value of 5 selects X and Z.
    const int32 bit = 1 << axis;
    if (inBits & bit)
    {
      // The axis is transferred from now on, and the root will be pinned to this origin. Taking
      // the current position as the origin keeps the root from jumping at the switch.
      SetAxis(mRootTranslationOrigin, axis, GetAxis(current, axis));
    }
    else if (mOwner)
    {
      // The axis is not transferred, so the owner is shifted by the difference. An origin of 1
      // with the root at 4 gives -3. The axes are gathered first so that the owner is swept once.
      SetAxis(ownerMove, axis, GetAxis(mRootTranslationOrigin, axis) - GetAxis(current, axis));
      moveOwner = true;
    }
  }
  if (moveOwner)
    ZFSweepDonkOwnerTo(mOwner, ZFGetDonkOwnerLocation(mOwner) + ownerMove);
  mRootDeltaTransferType = inBits;
}

ZCMatrix ZOSkinnedMeshDonk::GetBoneWorldTransform(int32 inBoneIndex) const
{
  ZCMatrix world = mObjectToWorld;
  // An index outside the pose leaves the donk's own world transform as the result.
  if (mObjectSpaceBoneTransforms.IsValidIndex(inBoneIndex))
    world.SetToProduct(mObjectToWorld, mObjectSpaceBoneTransforms[inBoneIndex]);
  return world;
}

// ---- The per-frame pose ----

void ZOSkinnedMeshDonk::Tick()
{
  // While frozen, neither the pose nor the vertices change, so Draw keeps showing what was last
  // written to the buffers.
  if (!mSkinnedMesh || mShouldFreezeAnimation)
    return;
  // Must come before the buffers are filled, because the assembler is handed this donk and skins
  // from its current bone matrices.
  UpdateBoneTransforms();
  const int32 sections = mSkinnedMesh->mMeshSections.GetLength();
  for (int32 i = 0; i < sections && i < mCPUSkinVertexBuffers.GetLength(); ++i)
  {
    ZUPlatformVertexBuffer* buffer = mCPUSkinVertexBuffers[i];
    const ZCMeshSection& section = mSkinnedMesh->mMeshSections[i];
    // A section edited since its buffer was made no longer fits it: it waits for the next mesh.
    if (!buffer || buffer->mElementCount < section.mVertPositions.GetLength() ||
        buffer->mElementSize != SkinnedSectionStride(mSkinnedMesh, i))
      continue;
    // Lock returns 0 on success. A section that cannot be locked is passed over for this Tick, and
    // the others are still filled.
    if (buffer->Lock(0, 0, 0) != 0 || !buffer->mLockedBufferArea)
      continue;
    ZUCPUSkinnedMeshVertexDeclarationAssembler assembler(mSkinnedMesh, &section, i);
    assembler.FillVertices(buffer->mLockedBufferArea, this);
    buffer->Unlock();
  }
}

void ZOSkinnedMeshDonk::UpdateBoneTransforms()
{
  if (!mSkinnedMesh)
    return;
  const int32 count = mSkinnedMesh->mBones.GetLength();
  // The arrays hold one entry per bone, whatever happened to the mesh since they were sized.
  if (mObjectSpaceBoneTransforms.GetLength() != count || mParentSpaceBoneTransforms.GetLength() != count ||
      mVertTransformBoneMatrix.GetLength() != count)
    ResetPoseToReference();

  // The direct animation takes precedence over the network; above 1 physics alone poses.
  if (mPhysicsInfluence <= 1.0f)
  {
    if (mAnimPtr)
      AdvanceAnim();
    else if (m3DAnimNetwork)
      EvaluateNetwork();
  }

  // Runs after the animation step, so the parent-space pose is already this frame's.
  if (mShouldUseJointMotors)
    DriveJointMotors();

  ZOBonePhysics* physics = GetBonePhysics();
  // Movement type 1 turns animation-only mode off even at influence 0. The mix below then leaves
  // the animated pose unchanged, but MovePhysicsPose is not called for the bodies.
  const bool ownerMovesByPhysics = mOwner && ZFGetDonkOwnerMovementType(mOwner) == 1;
  const bool animationOnly =
      !physics || !mPhysicsEnvironment || (mPhysicsInfluence <= 0.0f && !ownerMovesByPhysics);
  const float w = mPhysicsInfluence;
  ZCMatrix actorPose;
  ZCMatrix actorInObject;
  // Parents before children.
  for (int32 i = 0; i < count; ++i)
  {
    const ZCBone& bone = mSkinnedMesh->mBones[i];
    const int32 parent = bone.mParentIndex;
    // A reference, so the product and the mix both write the stored entry. A later child
    // multiplies with its parent's mixed pose, so a bone without an actor still follows a parent
    // moved by physics.
    ZCMatrix& objectSpace = mObjectSpaceBoneTransforms[i];
    // A parent that does not come before its child (stored data) counts as none.
    if (parent >= 0 && parent < i)
      objectSpace.SetToProduct(mObjectSpaceBoneTransforms[parent], mParentSpaceBoneTransforms[i]);
    else
      objectSpace = mParentSpaceBoneTransforms[i];
    if (!animationOnly)
    {
      const int32 entry = physics->GetEntryOfBone(i);
      // A bone whose entry is outside mPhActors has no actor and, unless it is a wheel, keeps its
      // animated pose.
      void* actor = mPhActors.IsValidIndex(entry) ? mPhActors[entry] : nullptr;
      // A vehicle's wheel bones (entries past the chassis) follow its wheels.
      const bool isWheel = entry > 0 && ZFGetDonkOwnerWheelPose(mOwner, entry - 1, actorPose);
      // Entry 0 is never asked for as a wheel, and entry 3 means wheel 2. For a wheel actorPose is
      // already filled, so the actor is not queried.
      if (actor || isWheel)
      {
        // A plain element-wise mix, not re-orthonormalised.
        if (!isWheel)
          ZPhGetActorGlobalPose(actor, actorPose);
        // Actor poses are in world space while the bones are in object space, so they are
        // converted before mixing.
        actorInObject.SetToProduct(mWorldToObject, actorPose);
        // At w = 0.25, an animated element of 4 and an actor element of 8 give 3 + 2 = 5.
        for (int32 e = 0; e < 16; ++e)
          objectSpace.mElements[e] = (1.0f - w) * objectSpace.mElements[e] + w * actorInObject.mElements[e];
      }
    }
    // The inverse reference takes a vertex from the mesh into the bone's own space, and the
    // object-space pose brings it back at the bone's new place. In the reference pose the two
    // cancel out and the vertices stay put.
    mVertTransformBoneMatrix[i].SetToProduct(objectSpace, bone.mInverseReferenceObjectSpaceTransform);
  }
  // Waits for the loop to end, so every bone's object-space transform is this frame's.
  if (animationOnly && physics)
    MovePhysicsPose();
}

void ZOSkinnedMeshDonk::AdvanceAnim()
{
  ZC3DAnim* anim = mAnimPtr;
  if (!anim || !mSkinnedMesh)
    return;
  const float length = anim->mDuration;
  // An animation of no length has nothing to play through: it stops as at its end.
  if (!(length > 0.0f))
  {
    // Clearing the pointer is what stops playback; from the next update the network, if there is
    // one, poses the donk.
    mAnimPtr = nullptr;
    return;
  }
  const float oldPos = mAnimPos;
  float pos = mAnimPos + mAnimRate * gFrameDeltaTime;
  float wraps = 0.0f;
  if (!std::isfinite(pos))
  {
    mAnimPtr = nullptr;
    return;
  }
  if (pos >= length || pos < 0.0f)
  {
    if (!anim->mShouldLoop)
    {
      // An animation that does not loop ends here without sampling, so the bones keep the pose
      // last sampled.
      mAnimPos = pos;
      mAnimPtr = nullptr;
      return;
    }
    // Every wrap at once, however far the rate carried the position.
    wraps = std::floor(pos / length);
    // With length 2, position 5 gives 2 wraps and ends at 1. Playing backwards, -0.5 gives -1
    // wraps and ends at 1.5, and the negative count subtracts root travel further down.
    pos -= wraps * length;
    // A tiny negative position can round up to exactly the length. It then becomes 0 and the wrap
    // is taken back, since the count goes from -1 to 0.
    if (pos >= length)
    {
      pos -= length;
      wraps += 1.0f;
    }
    if (pos < 0.0f)
      pos = 0.0f;
  }
  // Stored before the events fire, so a handler that calls PlayAnim keeps its reset to 0 instead
  // of having it overwritten.
  mAnimPos = pos;

  FireAnimEvents(oldPos, mAnimPos, mAnimRate, anim);
  // An event's handler may have stopped or replaced the animation; its channels are not read.
  if (mAnimPtr != anim || !mSkinnedMesh)
    return;

  const ZUArray<ZCBone>& bones = mSkinnedMesh->mBones;
  // The smaller of both lengths bounds every index below, since a handler may also have changed
  // the mesh.
  const int32 boneCount = bones.GetLength() < mParentSpaceBoneTransforms.GetLength() ? bones.GetLength()
                                                                                    : mParentSpaceBoneTransforms.GetLength();
  for (const ZC3DAnimChannel& channel : anim->mChannels)
  {
    const int32 bone = channel.mBoneIndex;
    if (bone < 0 || bone >= boneCount)
      continue;
    int32 target = bone;
    if (mAnimShouldMirror)
    {
      // A mirror bone outside the skeleton (stored data) leaves the channel on its own bone.
      const int32 mirror = bones[bone].mMirrorBoneIndex;
      if (mirror >= 0 && mirror < boneCount)
        target = mirror;
    }
    ZCMatrix& out = mParentSpaceBoneTransforms[target];
    channel.Sample(mAnimPos, out);
    if (mAnimShouldMirror)
    {
      // Negates the X and Z rows, including the translation in elements 3 and 11, and leaves row Y
      // alone. It runs before the reference translation is added, so that offset is not flipped.
      for (int32 e = 0; e < 4; ++e)
      {
        out.mElements[e] = -out.mElements[e];
        out.mElements[8 + e] = -out.mElements[8 + e];
      }
    }
    // Sampled translations are offsets from the reference pose: a reference Y of 10 and a sampled
    // Y of 2 give 12. A mirrored channel uses the offset of the bone it lands on.
    out.AddTranslation(bones[target].mReferenceParentSpaceTranslation);
  }

  // ApplyRootDeltaTransfer adds to this value, so it has to start at zero. When a loop wraps, the
  // root jumps back: going from 9 to 1 gives -8, and with a travel of 10 per cycle one wrap leaves
  // 2, the true movement at scale 1.
  mRootDeltaTransferTranslation = ZCVector3(0.0f, 0.0f, 0.0f);
  ApplyRootDeltaTransfer();
  // Whole cycles passed carry the animation's travel per cycle, when root motion is collected.
  if (wraps != 0.0f && mRootDeltaTransferType >= 1)
    mRootDeltaTransferTranslation += anim->mRootDeltaTransferCumulativeTranslation * wraps;

  // Bones listed as empty return to their reference transform, so a pose left by an earlier
  // animation does not stay on them.
  for (int16 empty : anim->mEmptyChannels)
    if (empty >= 0 && empty < boneCount)
      mParentSpaceBoneTransforms[empty] = bones[empty].mReferenceParentSpaceTransform;
}

void ZOSkinnedMeshDonk::ApplyRootDeltaTransfer()
{
  if (mParentSpaceBoneTransforms.IsEmpty() || mRootDeltaTransferType < 1)
    return;
  ZCMatrix& root = mParentSpaceBoneTransforms[0];
  ZCVector3 r = root.GetTranslation();
  const ZCVector3 delta = r - mLastFrameRootTranslation;
  // Recorded before the root is pinned; otherwise the next delta would be measured from the origin
  // instead of from the animated position.
  mLastFrameRootTranslation = r;
  // The movement is scaled by both the donk and its owner: a root delta of 2 with scales 1.5 and 2
  // is collected as 6.
  ZCVector3 s = mScale;
  if (mOwner)
  {
    const ZCVector3& ownerScale = ZFGetDonkOwnerScale(mOwner);
    s = ZCVector3(s.mX * ownerScale.mX, s.mY * ownerScale.mY, s.mZ * ownerScale.mZ);
  }
  for (int32 axis = 0; axis < 3; ++axis)
  {
    if (!(mRootDeltaTransferType & (1 << axis)))
      continue;
    SetAxis(mRootDeltaTransferTranslation, axis,
            GetAxis(mRootDeltaTransferTranslation, axis) + GetAxis(s, axis) * GetAxis(delta, axis));
    // The movement now lives in the collected translation, so the root itself is held at the
    // origin and is not moved twice. Axes without a bit keep their animated value.
    SetAxis(r, axis, GetAxis(mRootTranslationOrigin, axis));
  }
  for (int32 axis = 0; axis < 3; ++axis)
    SetMatrixTranslationAxis(root, axis, GetAxis(r, axis));
}

void ZOSkinnedMeshDonk::EvaluateNetwork()
{
  ZO3DAnimNetwork* network = m3DAnimNetwork;
  // A network bound to another donk poses that donk, never this one.
  if (!network || network->mSkinnedMeshDonk != this)
    return;
  // Cleared so that what is read after Evaluate belongs to this evaluation alone.
  mRootDeltaTransferTranslation = ZCVector3(0.0f, 0.0f, 0.0f);
  network->Evaluate();
  ZCVector3 delta = mRootDeltaTransferTranslation;
  // The root's blend weight is used to normalise the collected movement: 1.5 gathered at a weight
  // of 0.75 becomes 2. A weight of zero, or no transforms, leaves the movement as collected.
  const float weight = network->mTempTransforms && network->mBoneCount > 0 ? network->mTempTransforms[0].mWeight : 0.0f;
  if (weight != 0.0f)
    delta = delta * (1.0f / weight);
  // Rebuilt from zero so that only axes whose bit is set report any movement.
  mRootDeltaTransferTranslation = ZCVector3(0.0f, 0.0f, 0.0f);
  for (int32 axis = 0; axis < 3; ++axis)
  {
    if (!(mRootDeltaTransferType & (1 << axis)))
      continue;
    SetAxis(mRootDeltaTransferTranslation, axis, GetAxis(delta, axis));
    if (!mParentSpaceBoneTransforms.IsEmpty())
      SetMatrixTranslationAxis(mParentSpaceBoneTransforms[0], axis, GetAxis(mRootTranslationOrigin, axis));
  }
}

// ---- Animation events ----

void ZOSkinnedMeshDonk::FireAnimEvents(float inOldPos, float inNewPos, float inRate, ZC3DAnim* inAnim)
{
  ZC3DAnim* anim = inAnim ? inAnim : mAnimPtr;
  // Equal positions sweep nothing, so an event does not fire again while playback stands still.
  if (!anim || !mUseAnimationEvents || inRate == 0.0f || inOldPos == inNewPos)
    return;
  const float a = inOldPos;
  const float b = inNewPos;
  const float length = anim->mDuration;
  // The positions swept this frame as up to two half-open intervals [from, to).
  float from[2] = {0.0f, 0.0f};
  float to[2] = {0.0f, 0.0f};
  int32 intervals = 0;
  if (inRate > 0.0f)
  {
    // An event exactly at the new position is left for the next step, whose interval begins there;
    // it fires once, not twice.
    if (a < b)
    {
      from[0] = a, to[0] = b;
      intervals = 1;
    }
    else
    {
      // Playing forward with a smaller new position means a wrap. With length 2, going from 1.9 to
      // 0.1 sweeps [1.9, 2) and [0, 0.1).
      from[0] = a, to[0] = length;
      from[1] = 0.0f, to[1] = b;
      intervals = 2;
    }
  }
  else
  {
    if (a > b)
    {
      from[0] = b, to[0] = a;
      intervals = 1;
    }
    else
    {
      // The backward wrap: with length 2, going from 0.1 to 1.9 sweeps [0, 0.1) and [1.9, 2).
      from[0] = 0.0f, to[0] = a;
      from[1] = b, to[1] = length;
      intervals = 2;
    }
  }
  // By index, with a copy of each event: a handler may change what this donk plays.
  for (int32 i = 0; i < anim->mEventTrack.mEvents.GetLength(); ++i)
  {
    const float t = anim->mEventTrack.mEvents[i].mTime;
    bool swept = false;
    // The loop stops at the first matching interval, so an event fires at most once per call, even
    // after several wraps.
    for (int32 k = 0; k < intervals && !swept; ++k)
      swept = t >= from[k] && t < to[k];
    if (!swept)
      continue;
    const ZCAnimEvent event = anim->mEventTrack.mEvents[i];
    HandleAnimEvent(event, inNewPos, anim);
  }
}

void ZOSkinnedMeshDonk::GetThumbnailDonkLists(ZUArray<ZUArray<ZOVisibleDonk*>*>& outLists)
{
  // Without a hook outLists is left as it came, so callers must cope with an empty list.
  if (gThumbnailDonkListsHook)
    gThumbnailDonkListsHook(this, outLists);
}

void ZOSkinnedMeshDonk::HandleAnimEvent(const ZCAnimEvent& inEvent, float inNewPos, ZC3DAnim* inAnim)
{
  switch (inEvent.mType)
  {
  case 0:
    if (mOwner)
      ZFSendAnimEventToDonkOwner(mOwner, inEvent.mID);
    break;
  case 1:
    if (inEvent.mData && !ZFPlayAnimEventSound(inEvent.mData, mObjectToWorld.GetTranslation()))
      ReportAnimEventData(inAnim, inEvent);
    break;
  case 2:
  {
    if (!inEvent.mData)
      break;
    // Checked before the effect is created, so unsuitable data leaves no stray donk behind.
    if (!ZFIsParticleSystem(inEvent.mData))
    {
      ReportAnimEventData(inAnim, inEvent);
      break;
    }
    ZOVisibleDonk* effect = ZFCreateAnimEventParticleDonk(mOwner ? ZFGetDonkOwnerAsObject(mOwner) : nullptr);
    if (!effect)
      break;
    // The parent is set before the location is derived from the attachment below.
    effect->mAttachmentParentDonk = this;
    if (mSkinnedMesh)
    {
      for (ZCAttachmentPoint& point : mSkinnedMesh->mAttachmentPoints)
      {
        if (point.mID != inEvent.mID)
          continue;
        // Points into the mesh's own array, which is why the loop takes references. The array must
        // not be reallocated while the effect still uses the point.
        effect->mAttachmentPoint = &point;
        effect->UpdateLocationFromAttachment();
        break;
      }
    }
    if (mOwner)
    {
      ZFAddVisibleDonkToOwner(mOwner, effect);
    }
    else
    {
      // Without an owner, the effect is added to the lists the thumbnail hook supplies.
      ZUArray<ZUArray<ZOVisibleDonk*>*> lists;
      GetThumbnailDonkLists(lists);
      for (ZUArray<ZOVisibleDonk*>* list : lists)
        if (list)
          list->AddUnique(effect);
    }
    // Started last, once the effect has been placed and added to its lists.
    ZFStartAnimEventParticles(effect, inEvent.mData);
    break;
  }
  case 4:
    if (m3DAnimNetwork)
    {
      const float length = inAnim ? inAnim->mDuration : 0.0f;
      // With length 2, an event at 1.5 and a new position of 1.6, the transition gets 0.4. After a
      // wrap, or when playing backwards, the event is not before the new position and 0 is passed.
      m3DAnimNetwork->StartTransition(inEvent.mID, inEvent.mTime < inNewPos ? length - inNewPos : 0.0f);
    }
    break;
  case 5:
  {
    const ZUArray<ZOVisibleDonk*>* donks = nullptr;
    ZUArray<ZUArray<ZOVisibleDonk*>*> lists;
    if (mOwner)
    {
      donks = ZFGetDonkOwnerVisibleDonks(mOwner);
    }
    else
    {
      GetThumbnailDonkLists(lists);
      // Without an owner, only the last of the thumbnail lists is searched.
      if (!lists.IsEmpty())
        donks = lists[lists.GetLength() - 1];
    }
    if (!donks)
      break;
    for (int32 i = 0; i < donks->GetLength(); ++i)
    {
      ZOVisibleDonk* donk = (*donks)[i];
      ZOObject* system = nullptr;
      if (!donk || !ZFGetParticleDonkSystem(donk, system))
        continue;
      // An event without data matches every particle system, and one with a default ID matches at
      // any attachment point or none. When both are given, both must match.
      if (inEvent.mData && system != inEvent.mData)
        continue;
      if (inEvent.mID != ZUID() && (!donk->mAttachmentPoint || donk->mAttachmentPoint->mID != inEvent.mID))
        continue;
      ZFStopParticleDonkSpawning(donk);
    }
    break;
  }
  default:
    break;
  }
}

// ---- Drawing ----

void ZOSkinnedMeshDonk::Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind)
{
  if (!inView || !inLight)
    return;
  if (mSkinnedMesh && !(inView->mDebugDrawFlags & ECDF_HideMesh) && (inPassKind & mUsedMaterialFlags))
  {
    int32 cullSet = 0;
    const ZUArray<ZCSkinnedMeshRenderUnit*>& units = mSkinnedMesh->mSkinnedMeshRenderUnits;
    for (int32 i = 0; i < units.GetLength(); ++i)
    {
      ZCSkinnedMeshRenderUnit* unit = units[i];
      // Materials and buffers are filled separately from the units, so each array is checked
      // before it is indexed by section.
      if (!unit || i >= mMaterialToUse.GetLength() || i >= mCPUSkinVertexBuffers.GetLength() ||
          !mCPUSkinVertexBuffers[i])
        continue;
      ZOObject* chosen = nullptr;
      const int32 variant = GetMaterialForDraw(chosen, inPickIndex, mMaterialToUse[i]);
      ZODerivedMaterial* material = DynamicCast<ZODerivedMaterial>(chosen);
      if (!material)
        continue;
      const uint32 flags = static_cast<uint32>(material->mMaterialFlags);
      // Sharing one bit with the pass is enough, except that a pass with 0x400 also requires it of
      // the material: pass 0x401 skips a material whose flags are 0x1.
      if (!(inPassKind & flags) || ((inPassKind & 0x400) && !(flags & 0x400)))
        continue;
      material->ApplyForLight(inView, inLight, this, unit->mVertexDeclaration, variant, &cullSet);
      ZRSetVertexBuffer(0, mCPUSkinVertexBuffers[i]);
      ZRSetIndexBuffer(unit->mIndexBuffer);
      if (unit->mPrimitiveCount > 0)
        ZRDrawIndexedPrimitive(unit->mPrimitiveType, unit->mMinVertexIndex, unit->mMaxVertexIndex, 0,
                               unit->mPrimitiveCount);
      ZRSetVertexBuffer(0, nullptr);
      ZRSetIndexBuffer(nullptr);
      // ApplyForLight reports a changed cull mode through cullSet. The view's mode is restored
      // here so that the change does not reach the next section.
      if (cullSet)
      {
        cullSet = 0;
        ZRSetCullMode(inView->mCullClockwise ? 1 : 2);
      }
    }
  }

  const uint32 debug = inView->mDebugDrawFlags;
  // Debug shapes are tied to one light type, so they are not repeated for the other lights.
  if (debug == 0 || inLight->mLightType != ELT_AmbientEmissive)
    return;
  if (debug & ECDF_Collisions)
  {
    DrawCollisionShapes();
    // Only the owner's main donk draws the owner's box, so an owner with several donks does not
    // get it several times.
    if (mOwner && ZFGetDonkOwnerMainDonk(mOwner) == this)
    {
      const ZCBox3 box = ZFGetDonkOwnerWorldBoundingBox(mOwner);
      ZRDrawDebugBox(box.mMin, box.mMax, kSkinnedDonkWhite);
    }
  }
  if (debug & ECDF_Skeletons)
    DrawSkeleton(inView);
  if (debug & ECDF_Joints)
    DrawJoints();
}

void ZOSkinnedMeshDonk::DrawSkeleton(ZUCameraView* inView)
{
  if (!mSkinnedMesh)
    return;
  const ZUArray<ZCBone>& bones = mSkinnedMesh->mBones;
  const int32 count = bones.GetLength() < mObjectSpaceBoneTransforms.GetLength() ? bones.GetLength()
                                                                                : mObjectSpaceBoneTransforms.GetLength();
  const uint32 debug = inView->mDebugDrawFlags;
  const bool names = (debug & (ECDF_BoneIDs | ECDF_AttachmentPoints)) != 0;
  // One batch for every text of the frame's skeletons, kept to the end of the run.
  static ZU2DDrawer* sBoneTextDrawer = nullptr;
  // Created the first time names are wanted and reused by every skeleton after that.
  if (names && !sBoneTextDrawer)
    sBoneTextDrawer = new ZU2DDrawer;
  if (names)
  {
    sBoneTextDrawer->SetTextureState(nullptr, EBM_Translucent, nullptr, ZCRect(0.0f, 0.0f, 0.0f, 0.0f));
    sBoneTextDrawer->SetColor(kSkinnedDonkWhite);
    sBoneTextDrawer->SetFont(DynamicCast<ZOFont>(ZFGetLittleFont()));
  }
  // A text goes only where its point projects inside the view.
  auto drawText = [&](const ZCVector3& inWorld, const ZUID& inID) {
    float u = 0.0f;
    float v = 0.0f;
    if (!inView->ProjectToUnit(inWorld, u, v) || u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f)
      return;
    float x = 0.0f;
    float y = 0.0f;
    inView->WorldToScreen(inWorld, x, y);
    sBoneTextDrawer->DrawText(x, y, inID.ToString());
  };
  for (int32 i = 0; i < count; ++i)
  {
    const ZCMatrix world = GetBoneWorldTransform(i);
    const int32 parent = bones[i].mParentIndex;
    // A root bone has no parent to connect to, so it gets no line.
    if (parent >= 0 && parent < count)
      ZRDrawDebugLine(GetBoneWorldTransform(parent).GetTranslation(), world.GetTranslation(), kSkinnedDonkWhite);
    if (debug & ECDF_BoneIDs)
      drawText(world.GetTranslation(), bones[i].mID);
    if (debug & ECDF_AttachmentPoints)
    {
      for (const ZCAttachmentPoint& point : mSkinnedMesh->mAttachmentPoints)
      {
        // An attachment point whose bone was not found has index -1 and matches no bone here.
        if (point.mBoneIndex != i)
          continue;
        ZCMatrix offset;
        offset.SetFromTranslationAndEulerRot(point.mOffsetTranslation, point.mOffsetRotation);
        ZCMatrix placed;
        // The offset is relative to the bone, so it is applied first and the bone's world
        // transform second.
        placed.SetToProduct(world, offset);
        drawText(placed.GetTranslation(), point.mID);
      }
    }
  }
  if (names)
  {
    // The batched texts are flushed before the blend and depth states are set again, so they are
    // drawn with their own state.
    sBoneTextDrawer->Flush();
    ZRSetBlendMode(0, 0.0f, 0);
    ZRSetDepthState(1, 1, 3);
  }
}
