// Bone physics and the skinned mesh donk's physics operations: actors per described bone, joints
// between them and to the world, motors toward the animated pose, the owner following actor 0,
// line checks against the bones' boxes, debug drawing of shapes and joints, and the editor's
// joint shaping and pick proxies.
//
// Creation may fail (the runtime refuses a shape or a joint): every operation skips an entry
// without an actor, and a joint left with the world on both sides is never made.
#include "engine/mesh/BonePhysics.h"

#include <cmath>
#include <initializer_list>

#include "d3d/D3DRenderFunctions.h"
#include "engine/mesh/DonkOwner.h"
#include "engine/mesh/SkinnedMesh.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/RenderStateCache.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/math/TrigTables.h"

// Turns the bone physics description into runtime actors and joints for a skinned mesh donk and
// keeps the two in step. The actor list runs parallel to the per-bone entries and the
// bone-to-world joint list parallel to the mesh's bones, with null in slots that have nothing, so
// an index always keeps its meaning. AddToPhysics makes actors first, then the joints between
// them, then the motor joints; DriveJointMotors then aims those motors at the animated pose, and
// RemoveFromPhysics releases joints before actors. Drawing, handle and pick code reads the same
// description together with the bones' transforms and needs no actors.
ZREFL_DEFINE_RECORD(ZC3DAnimSetPickInfo, ZC3DANIMSETPICKINFO_MEMBERS)
ZREFL_DEFINE_RECORD(ZCPerBonePhysics, ZCPERBONEPHYSICS_MEMBERS)
ZREFL_DEFINE_RECORD(ZCBonePhysicsJoint, ZCBONEPHYSICSJOINT_MEMBERS)
ZREFL_DEFINE_RECORD(ZCJointMotorParams, ZCJOINTMOTORPARAMS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOBonePhysics, ZOBONEPHYSICS_MEMBERS)

namespace
{
// The length of the debug joint axes.
constexpr float kBoneDebugJointAxisLength = 1.0f;
// Radians are what the arc and cone drawing calls take; the handle code uses table units instead.
constexpr float kBoneDegreesToRadiansForDrawing = 0.017453292f;
// Degrees to 65536ths of a turn.
constexpr float kBoneDegreesToAngleUnits = 182.04445f;

const ZCByteColor kBoneLineCheckArrowColor(255, 255, 192, 255);
const ZCByteColor kBoneLineCheckBoundsColor(255, 255, 0, 255);
const ZCByteColor kBoneLineCheckBoxColor(0, 255, 255, 255);
const ZCByteColor kBoneCollisionShapeColor(255, 0, 0, 255);

// The operand order sets the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1). Callers pass axis,
// then normal, to get the joint's third direction.
ZCVector3 BoneCross(const ZCVector3& inA, const ZCVector3& inB)
{
  return ZCVector3(inA.mY * inB.mZ - inA.mZ * inB.mY, inA.mZ * inB.mX - inA.mX * inB.mZ,
                   inA.mX * inB.mY - inA.mY * inB.mX);
}

float BoneDot(const ZCVector3& inA, const ZCVector3& inB)
{
  return inA.mX * inB.mX + inA.mY * inB.mY + inA.mZ * inB.mZ;
}

ZCVector3 BoneScaled(const ZCVector3& inV, float inScale)
{
  return ZCVector3(inV.mX * inScale, inV.mY * inScale, inV.mZ * inScale);
}

// A zero vector comes back unchanged, which avoids a division by zero; callers therefore can't
// count on unit length for such input.
ZCVector3 BoneNormalized(const ZCVector3& inV)
{
  const float length = std::sqrt(BoneDot(inV, inV));
  return length > 0.0f ? BoneScaled(inV, 1.0f / length) : inV;
}

// The rotation part of a matrix applied to a direction.
ZCVector3 BoneRotate(const ZCMatrix& inMatrix, const ZCVector3& inV)
{
  return inMatrix.TransformDirection(inV);
}

// Without a mesh the count is 0, so every range check made against it fails.
int32 BPBoneCountOf(const ZOSkinnedMeshDonk* inDonk)
{
  return inDonk->mSkinnedMesh ? inDonk->mSkinnedMesh->mBones.GetLength() : 0;
}

// A joint with one side held to the world has no valid bone on that side, so it fails here and is
// neither synced nor drawn.
bool BoneBothBonesValid(const ZOSkinnedMeshDonk* inDonk, const ZCBonePhysicsJoint& inJoint)
{
  const int32 count = BPBoneCountOf(inDonk);
  return inJoint.mBoneIndices[0] >= 0 && inJoint.mBoneIndices[0] < count && inJoint.mBoneIndices[1] >= 0 &&
         inJoint.mBoneIndices[1] < count;
}

// Null covers both an index outside the list and an entry whose actor wasn't made, so callers need
// a single test.
void* BoneActorAt(const ZOSkinnedMeshDonk* inDonk, int32 inEntry)
{
  return inDonk->mPhActors.IsValidIndex(inEntry) ? inDonk->mPhActors[inEntry] : nullptr;
}

// The bone's current world transform; the donk's own without that bone.
ZCMatrix BPBoneWorld(const ZOSkinnedMeshDonk* inDonk, int32 inBone)
{
  return inDonk->GetBoneWorldTransform(inBone);
}

// Drawing reads the eight slots by position: 0 and 1 colour the anchors and limits of the two
// sides, 2 to 4 the axis, normal and cross arrows of side 0, and 5 to 7 those of side 1.
const ZUArray<ZCByteColor>& BoneDefaultJointColors()
{
  // Built on the first call and kept for the life of the process, so the returned reference stays
  // valid.
  static ZUArray<ZCByteColor>* sColors = nullptr;
  if (!sColors)
  {
    sColors = new ZUArray<ZCByteColor>;
    const ZCByteColor colors[8] = {ZCByteColor(200, 200, 0, 255), ZCByteColor(128, 128, 0, 255),
                                   ZCByteColor(200, 0, 0, 255),   ZCByteColor(0, 128, 0, 255),
                                   ZCByteColor(0, 0, 192, 255),   ZCByteColor(255, 0, 0, 255),
                                   ZCByteColor(0, 255, 0, 255),   ZCByteColor(0, 0, 255, 255)};
    for (const ZCByteColor& color : colors)
      sColors->Append(color);
  }
  return *sColors;
}

// The lookup tables take the low 16 bits of an angle in 65536ths of a turn.
float BoneTableCos(int32 inAngle)
{
  // The mask also wraps negative angles: -16384, a quarter turn back, becomes 49152, three
  // quarters of a turn forward.
  return gCosTable[inAngle & 0xFFFF];
}

float BoneTableSin(int32 inAngle)
{
  return gSinTable[inAngle & 0xFFFF];
}
}  // namespace

// The names are literals that the caller must not free, and an unknown type gives empty text,
// never null.
const ZChar* ZFGetJointVectorTypeName(int32 inType)
{
  switch (inType)
  {
    case 0:
      return u"axis";
    case 1:
      return u"normal";
    case 2:
      return u"swing extent 1";
    case 3:
      return u"swing extent 2";
    case 4:
      return u"twist extent";
    default:
      return u"";
  }
}

// ---- ZOBonePhysics ----

void ZOBonePhysics::OnMemberVarChanged(const ZChar* inPath)
{
  // DriveJointMotors reads the ignore flag from the entry on each call, so changing it needs no
  // rebuild. Any other path, and a null one, counts as a change to the description.
  const bool motorFlagOnly = inPath && ZFStrCmp(inPath, u"mShouldIgnoreJointMotor") == 0;
  if (!motorFlagOnly && mSkinnedMesh)
  {
    mSkinnedMesh->DestroyRenderUnits();
    mSkinnedMesh->CreatePlatformResources();
  }
  ZOObject::OnMemberVarChanged(inPath);
}

// The limits are cleaned before the base class finishes loading, so later code sees only finite
// limits within the allowed range.
void ZOBonePhysics::PostLoad()
{
  FreeUnusableJointLimits();
  ZOObject::PostLoad();
}

// Returns how many joints were changed, not how many limits: a joint with three bad limits counts
// once and prints one line. A limit of -1 means free.
int32 ZOBonePhysics::FreeUnusableJointLimits()
{
  int32 refused = 0;
  for (int32 j = 0; j < mJoints.GetLength(); ++j)
  {
    ZCPhysicsJointInfo& info = mJoints[j].mJointInfo;
    bool found = false;
    for (float* limit : {&info.mXTwistDegreeLimit, &info.mSwing1DegreeLimit, &info.mSwing2DegreeLimit})
    {
      // Negative limits within the range pass untouched. NaN, infinity and huge values must go
      // because the handle code converts degrees to int32, which has no defined result for a value
      // that doesn't fit.
      if (std::isfinite(*limit) && std::fabs(*limit) <= kMaxJointDegreeLimit)
        continue;
      *limit = -1.0f;
      found = true;
    }
    if (!found)
      continue;
    ++refused;
    ZFPrintf(gTextWriter, u"Bone physics %ls: joint %d has a limit that is no usable number of degrees, taken as free",
             GetFullPath().GetCString(), j);
  }
  return refused;
}

// Looks the bone up in the prepared table, then checks the result against the entry list, so a
// table that no longer matches the list gives -1 and never a bad index.
int32 ZOBonePhysics::GetEntryOfBone(int32 inBone) const
{
  if (!mBoneToPerBonePhysics.IsValidIndex(inBone))
    return -1;
  const int32 entry = mBoneToPerBonePhysics[inBone];
  return mPerBonePhysics.IsValidIndex(entry) ? entry : -1;
}

// Scans the entries themselves and doesn't depend on the bone table; if two entries name the same
// bone, the first one wins.
int32 ZOBonePhysics::FindEntryWithBone(int32 inBone) const
{
  for (int32 i = 0; i < mPerBonePhysics.GetLength(); ++i)
  {
    if (mPerBonePhysics[i].mBoneIndex == inBone)
      return i;
  }
  return -1;
}

// ---- Joint shaping ----

void ZCBonePhysicsJoint::SyncAnchor(const ZOSkinnedMeshDonk* inDonk)
{
  // Both bones are needed because the anchor is carried from one bone's frame to the other's;
  // otherwise the joint is left as it is.
  if (!inDonk || !BoneBothBonesValid(inDonk, *this))
    return;
  // The reference pose is used, not the animated one, so the result doesn't depend on where the
  // animation stands.
  const ZCMatrix a = inDonk->GetBoneReferenceWorldTransform(mBoneIndices[0]);
  const ZCMatrix b = inDonk->GetBoneReferenceWorldTransform(mBoneIndices[1]);
  ZCMatrix inverseA;
  inverseA.SetInverse(a);
  // Side 1 is the source here, while for axis and normal it is side 0. With unrotated bones at x =
  // 10 and x = 15, a side 1 anchor of (1, 0, 0) lies at x = 16, so side 0 gets (6, 0, 0).
  mJointInfo.mLocalAnchor[0] = inverseA.TransformPoint(b.TransformPoint(mJointInfo.mLocalAnchor[1]));
}

namespace
{
// Side 1's vector: side 0's (normalised) carried from bone 0's frame into bone 1's.
void BoneSyncVector(const ZOSkinnedMeshDonk* inDonk, const ZCBonePhysicsJoint& inJoint, ZCVector3 (&ioVectors)[2])
{
  const ZCMatrix a = inDonk->GetBoneReferenceWorldTransform(inJoint.mBoneIndices[0]);
  const ZCMatrix b = inDonk->GetBoneReferenceWorldTransform(inJoint.mBoneIndices[1]);
  ZCMatrix inverseB;
  inverseB.SetInverse(b);
  // The source vector is written back too, so a sync also normalises what was typed in for side 0.
  ioVectors[0] = BoneNormalized(ioVectors[0]);
  // Goes from bone 0's frame to the world and from there into bone 1's. Normalising again removes
  // any scale the two matrices bring in.
  ioVectors[1] = BoneNormalized(BoneRotate(inverseB, BoneRotate(a, ioVectors[0])));
}
}  // namespace

void ZCBonePhysicsJoint::SyncAxis(const ZOSkinnedMeshDonk* inDonk)
{
  if (inDonk && BoneBothBonesValid(inDonk, *this))
    BoneSyncVector(inDonk, *this, mJointInfo.mLocalAxis);
}

void ZCBonePhysicsJoint::SyncNormal(const ZOSkinnedMeshDonk* inDonk)
{
  if (inDonk && BoneBothBonesValid(inDonk, *this))
    BoneSyncVector(inDonk, *this, mJointInfo.mLocalNormal);
}

// The three syncs write separate fields, so their order doesn't matter.
void ZCBonePhysicsJoint::SyncAll(const ZOSkinnedMeshDonk* inDonk)
{
  SyncAnchor(inDonk);
  SyncAxis(inDonk);
  SyncNormal(inDonk);
}

// ---- The skinned mesh donk's physics ----

ZOBonePhysics* ZOSkinnedMeshDonk::GetBonePhysics() const
{
  return mSkinnedMesh ? mSkinnedMesh->mBonePhysics : nullptr;
}

// An index that names no bone leaves the identity in place, so the result is the donk's own frame.
// Without an owner the transform comes from mDonkToEntity if that is in use, and otherwise stays
// in object space.
ZCMatrix ZOSkinnedMeshDonk::GetBoneReferenceWorldTransform(int32 inBoneIndex) const
{
  ZCMatrix reference;
  reference.SetIdentity();
  if (mSkinnedMesh && mSkinnedMesh->mBones.IsValidIndex(inBoneIndex))
    reference = mSkinnedMesh->mBones[inBoneIndex].mReferenceObjectSpaceTransform;
  ZCMatrix result;
  if (mOwner)
    result.SetToProduct(mObjectToWorld, reference);
  else if (mShouldUseDonkToEntity)
    result.SetToProduct(mDonkToEntity, reference);
  else
    result = reference;
  return result;
}

// Actors and joints are made only while the actor list is empty, so a second call doesn't double
// them. The collision, motor and gravity steps below run on every call.
void ZOSkinnedMeshDonk::AddToPhysics()
{
  ZOBonePhysics* physics = GetBonePhysics();
  // A vehicle's donk makes only the chassis actor; the vehicle hangs its wheels on it.
  const bool isVehicle = mOwner && ZFIsDonkOwnerVehicle(mOwner);
  if (physics && mPhActors.IsEmpty() && isVehicle)
  {
    AddVehicleChassisToPhysics(physics);
  }
  else if (physics && mPhActors.IsEmpty())
  {
    // A donk without an owner counts as movable.
    const bool isStatic = mOwner && !ZFDoesDonkOwnerEverMove(mOwner);
    const ZCVector3 noScaleOverride(0.0f, 0.0f, 0.0f);
    for (int32 i = 0; i < physics->mPerBonePhysics.GetLength(); ++i)
    {
      ZCPerBonePhysics& entry = physics->mPerBonePhysics[i];
      void* actor = nullptr;
      // An entry naming no bone of the mesh gets no actor.
      if (mSkinnedMesh->mBones.IsValidIndex(entry.mBoneIndex))
        actor = ZPhCreateActor(mPhysicsEnvironment, &entry.mCSD, this,
                               GetBoneReferenceWorldTransform(entry.mBoneIndex), i, isStatic ? 1 : 0,
                               noScaleOverride);
      // Null is appended as well: the slot number must remain the entry number, because joints,
      // motors and poses find their actor by it.
      mPhActors.Append(actor);
    }
    const ZCVector3 worldAnchor = mOwner ? ZFGetDonkOwnerLocation(mOwner) : mLocation;
    for (int32 j = 0; j < physics->mJoints.GetLength(); ++j)
    {
      // A copy, because the world anchor filled in below belongs to this one donk and must not end
      // up in the shared bone physics.
      ZCPhysicsJointInfo info = physics->mJoints[j].mJointInfo;
      void* actors[2];
      for (int32 side = 0; side < 2; ++side)
        actors[side] = BoneActorAt(this, physics->FindEntryWithBone(physics->mJoints[j].mBoneIndices[side]));
      if (!actors[0] && !actors[1])
        continue;
      for (int32 side = 0; side < 2; ++side)
      {
        // A side without an actor is the world, so its anchor must be a world position and not one
        // in a bone's frame.
        if (!actors[side])
          info.mLocalAnchor[side] = worldAnchor;
      }
      // Refused joints are left out, so unlike the actors, positions in mPhJoints don't match
      // those in the bone physics' joint list.
      if (void* joint = ZPhCreateD6Joint(mPhysicsEnvironment, actors[0], actors[1], info))
        mPhJoints.Append(joint);
    }
  }
  // The donk's own actors never collide with each other.
  for (int32 a = 0; a < mPhActors.GetLength(); ++a)
  {
    // Starting at a + 1 visits each pair once and never pairs an actor with itself: four actors
    // give six calls.
    for (int32 b = a + 1; b < mPhActors.GetLength(); ++b)
    {
      if (mPhActors[a] && mPhActors[b])
        ZPhSetActorsCollide(mPhActors[a], mPhActors[b], 0);
    }
  }
  // A vehicle's chassis is driven by its wheels, never by motor joints.
  if (!isVehicle && mShouldUseJointMotors)
    CreateBoneToWorldJoints();
  else if (!isVehicle)
    ReleaseBoneToWorldJoints();
  // Runs last because it works on the actors already in the list; those made later would keep
  // their gravity.
  if (mShouldIgnoreGravity && physics)
    SetActorsGravityDisabled(1);
}

// Called only for a vehicle, so mOwner is set, and the mesh exists because the bone physics came
// from it. Entry 0 is taken as the chassis and the other entries get no actor.
void ZOSkinnedMeshDonk::AddVehicleChassisToPhysics(ZOBonePhysics* ioPhysics)
{
  if (ioPhysics->mPerBonePhysics.IsEmpty())
    return;
  const bool isStatic = !ZFDoesDonkOwnerEverMove(mOwner);
  ZCPerBonePhysics& chassis = ioPhysics->mPerBonePhysics[0];
  void* actor = nullptr;
  if (mSkinnedMesh->mBones.IsValidIndex(chassis.mBoneIndex))
    actor = ZPhCreateActor(mPhysicsEnvironment, &chassis.mCSD, this, GetBoneReferenceWorldTransform(chassis.mBoneIndex),
                           0, isStatic ? 1 : 0, ZCVector3(0.0f, 0.0f, 0.0f));
  // A null is stored too, which fills the list, so AddToPhysics won't try again until
  // RemoveFromPhysics has cleared it.
  mPhActors.Append(actor);
  if (ioPhysics->mJoints.IsEmpty())
    return;
  // The first joint becomes a joint free on every axis, written back into the bone physics.
  ZCPhysicsJointInfo& info = ioPhysics->mJoints[0].mJointInfo;
  info.mXTranslationLimit = info.mYTranslationLimit = info.mZTranslationLimit = -1.0f;
  info.mXTwistDegreeLimit = info.mSwing1DegreeLimit = info.mSwing2DegreeLimit = -1.0f;
  // Only side 1's anchor is reset; side 0 keeps the one it had.
  info.mLocalAnchor[1] = ZCVector3(0.0f, 0.0f, 0.0f);
  // Axis and normal have to stay at right angles to each other, here Z and X, for the joint frame
  // to be well formed.
  info.mLocalAxis[0] = info.mLocalAxis[1] = ZCVector3(0.0f, 0.0f, 1.0f);
  info.mLocalNormal[0] = info.mLocalNormal[1] = ZCVector3(1.0f, 0.0f, 0.0f);
  // The joint data above has been rewritten by now even if neither side turns out to be the
  // chassis; only the runtime joint depends on this test.
  bool onChassis = false;
  for (int32 side = 0; side < 2; ++side)
    onChassis = onChassis || ioPhysics->FindEntryWithBone(ioPhysics->mJoints[0].mBoneIndices[side]) == 0;
  if (!onChassis || !actor)
    return;
  // The chassis against the world, whichever side it was on.
  const bool chassisFirst = ioPhysics->FindEntryWithBone(ioPhysics->mJoints[0].mBoneIndices[0]) == 0;
  // The chassis stays on its own side, as the anchors, axes and normals in the info are stored per
  // side.
  if (void* joint = ZPhCreateD6Joint(mPhysicsEnvironment, chassisFirst ? actor : nullptr,
                                     chassisFirst ? nullptr : actor, info))
    mPhJoints.Append(joint);
}

void ZOSkinnedMeshDonk::RemoveFromPhysics()
{
  // Joints go before the actors they hold.
  ReleaseBoneToWorldJoints();
  for (void* joint : mPhJoints)
  {
    if (joint)
      ZPhReleaseJoint(joint);
  }
  // Emptying both lists drops the released pointers, and the empty actor list is what lets
  // AddToPhysics build again.
  mPhJoints.Clear();
  for (void* actor : mPhActors)
  {
    if (actor)
      ZPhReleaseActor(actor);
  }
  mPhActors.Clear();
}

void ZOSkinnedMeshDonk::SetPhysicsKinematic(int32 inKinematic)
{
  if (!GetBonePhysics())
    return;
  for (void* actor : mPhActors)
  {
    if (actor)
      ZPhSetActorKinematic(actor, inKinematic);
  }
}

void ZOSkinnedMeshDonk::SetActorsGravityDisabled(int32 inDisabled)
{
  if (!GetBonePhysics())
    return;
  for (void* actor : mPhActors)
  {
    if (actor)
      ZPhSetActorGravityDisabled(actor, inDisabled);
  }
}

// There is no blend at this point: any influence other than zero, even 0.01, makes the actors
// dynamic, and exactly zero makes them kinematic. The value is stored even when the mesh has no
// bone physics.
void ZOSkinnedMeshDonk::SetPhysicsInfluence(float inInfluence)
{
  SetPhysicsKinematic(inInfluence != 0.0f ? 0 : 1);
  mPhysicsInfluence = inInfluence;
}

void ZOSkinnedMeshDonk::UpdateOwnerFromPhysics()
{
  void* actor = BoneActorAt(this, 0);
  if (!actor || !mOwner || !mSkinnedMesh || mSkinnedMesh->mBones.IsEmpty())
    return;
  ZCMatrix pose;
  ZPhGetActorGlobalPose(actor, pose);
  ZCMatrix entity;
  // The actor's pose is the owner's transform times bone 0's reference, so multiplying by the
  // inverse reference leaves the owner's. Without rotation, a bone 50 above the origin and an
  // actor at height 170 put the owner at 120. This relies on entry 0 describing bone 0.
  entity.SetToProduct(pose, mSkinnedMesh->mBones[0].mInverseReferenceObjectSpaceTransform);
  if (mShouldUseDonkToEntity)
  {
    // The product so far is the donk's frame; when the donk sits offset in its entity, this step
    // leads back to the entity's own frame.
    const ZCMatrix withDonk = entity * mEntityToDonk;
    entity = withDonk;
  }
  ZFSetDonkOwnerLocationAndRotation(mOwner, entity.GetTranslation(), entity.GetEulerRot());
}

namespace
{
// Shared walk for setting and moving actors, which differ only in the call applied to each
// animated world pose.
template <class Apply>
void BoneForEachActorPose(ZOSkinnedMeshDonk* inDonk, Apply inApply)
{
  ZOBonePhysics* physics = inDonk->GetBonePhysics();
  if (!physics)
    return;
  // Both lengths are checked because a vehicle has a single actor however many entries are
  // described.
  for (int32 i = 0; i < inDonk->mPhActors.GetLength() && i < physics->mPerBonePhysics.GetLength(); ++i)
  {
    const int32 bone = physics->mPerBonePhysics[i].mBoneIndex;
    // Entries without an actor or without an animated transform are passed over and keep their
    // last pose.
    if (!inDonk->mPhActors[i] || !inDonk->mObjectSpaceBoneTransforms.IsValidIndex(bone))
      continue;
    ZCMatrix pose;
    pose.SetToProduct(inDonk->mObjectToWorld, inDonk->mObjectSpaceBoneTransforms[bone]);
    inApply(inDonk->mPhActors[i], pose);
  }
}
}  // namespace

void ZOSkinnedMeshDonk::SetPhysicsPose()
{
  BoneForEachActorPose(this, [](void* inActor, const ZCMatrix& inPose) { ZPhSetActorGlobalPose(inActor, inPose); });
}

void ZOSkinnedMeshDonk::MovePhysicsPose()
{
  BoneForEachActorPose(this, [](void* inActor, const ZCMatrix& inPose) { ZPhMoveActorGlobalPose(inActor, inPose); });
}

// Builds one motor joint per bone. The joints hold nothing by themselves until DriveJointMotors
// gives them springs and a target.
void ZOSkinnedMeshDonk::CreateBoneToWorldJoints()
{
  ZOBonePhysics* physics = GetBonePhysics();
  if (!physics)
    return;
  // AddToPhysics may get here again with joints still in place; releasing them first avoids two
  // motors pulling on one bone.
  ReleaseBoneToWorldJoints();
  const int32 count = BPBoneCountOf(this);
  for (int32 i = 0; i < count; ++i)
  {
    ZCPhysicsJointInfo info;
    // Every limit is -1, free, so that only the drives act on the bone and no limit works against
    // the animation.
    info.mXTranslationLimit = info.mYTranslationLimit = info.mZTranslationLimit = -1.0f;
    info.mXTwistDegreeLimit = info.mSwing1DegreeLimit = info.mSwing2DegreeLimit = -1.0f;
    info.mMaxForceToBreak = info.mMaxTorqueToBreak = -1.0f;
    for (int32 side = 0; side < 2; ++side)
    {
      // Zero anchors and plain axes on the world side make the joint's frame the world frame, so
      // drive targets can be given directly as world transforms.
      info.mLocalAnchor[side] = ZCVector3(0.0f, 0.0f, 0.0f);
      info.mLocalAxis[side] = ZCVector3(1.0f, 0.0f, 0.0f);
      info.mLocalNormal[side] = ZCVector3(0.0f, 1.0f, 0.0f);
    }
    mBoneToWorldJointInfos.Append(info);
    void* actor = BoneActorAt(this, physics->GetEntryOfBone(i));
    // Null keeps the slot for bones without an actor, since DriveJointMotors uses the bone index
    // for this list.
    mPhBoneToWorldJoints.Append(actor ? ZPhCreateD6Joint(mPhysicsEnvironment, nullptr, actor, info) : nullptr);
  }
}

void ZOSkinnedMeshDonk::ReleaseBoneToWorldJoints()
{
  for (void* joint : mPhBoneToWorldJoints)
  {
    if (joint)
      ZPhReleaseJoint(joint);
  }
  mPhBoneToWorldJoints.Clear();
  mBoneToWorldJointInfos.Clear();
}

// Call it once the parent-space pose is up to date; each call sets the springs and the target
// again, so changed motor parameters take effect at the next one.
void ZOSkinnedMeshDonk::DriveJointMotors()
{
  ZOBonePhysics* physics = GetBonePhysics();
  if (!physics || !mSkinnedMesh)
    return;
  const int32 bones = mSkinnedMesh->mBones.GetLength();
  for (int32 i = 0; i < mPhBoneToWorldJoints.GetLength() && i < bones; ++i)
  {
    const int32 entry = physics->GetEntryOfBone(i);
    // Bones without an entry have no actor to pull, and a flagged entry receives no new drive or
    // target.
    if (entry < 0 || physics->mPerBonePhysics[entry].mShouldIgnoreJointMotor)
      continue;
    void* joint = mPhBoneToWorldJoints[i];
    void* actor = BoneActorAt(this, entry);
    if (!joint || !actor || !mParentSpaceBoneTransforms.IsValidIndex(i))
      continue;
    // The target from the freshly animated parent-space pose.
    const int32 parent = mSkinnedMesh->mBones[i].mParentIndex;
    ZCMatrix objectSpace = mParentSpaceBoneTransforms[i];
    // The parent must come earlier in the bone list. A root, or a bone whose parent fails the
    // test, uses its parent-space transform as its object-space one.
    if (parent >= 0 && parent < i && mObjectSpaceBoneTransforms.IsValidIndex(parent))
      objectSpace.SetToProduct(mObjectSpaceBoneTransforms[parent], mParentSpaceBoneTransforms[i]);
    ZCMatrix target;
    target.SetToProduct(mObjectToWorld, objectSpace);
    const ZCVector3 position = target.GetTranslation();

    float spring;
    float angularSpring;
    float damping;
    // The parameters are indexed by bone, not by entry, and a list shorter than the bones leaves
    // the rest to the mass-based defaults.
    if (physics->mJointMotorParams.IsValidIndex(i))
    {
      const ZCJointMotorParams& params = physics->mJointMotorParams[i];
      spring = params.mLinearDrive;
      angularSpring = params.mAngularDrive;
      damping = params.mDampingFactor;
    }
    else
    {
      // Stiffness in proportion to the actor's mass.
      const float mass = ZPhGetActorMass(actor);
      // Scaling with mass makes light and heavy bones follow alike: a mass of 2 gives a spring of
      // 60000 and a damping of 2000.
      spring = mass * 10000.0f * 3.0f;
      angularSpring = spring;
      damping = mass * 10000.0f * 0.1f;
    }
    // The same spring and damping serve all three directions, so the pull doesn't depend on how
    // the bone is turned.
    ZPhSetJointLinearDrive(joint, spring, damping, spring, damping, spring, damping);
    ZPhSetJointAngularDrive(joint, angularSpring, damping, angularSpring, damping);
    ZPhSetJointDriveOrientationFromMatrix(joint, target);
    ZPhSetJointDrivePosition(joint, position);

    if (gIsEditor)
    {
      static const ZCByteColor kSphereColors[3] = {ZCByteColor(255, 200, 200, 255), ZCByteColor(200, 255, 200, 255),
                                                   ZCByteColor(200, 200, 255, 255)};
      static const ZCByteColor kAxisColors[3] = {ZCByteColor(128, 0, 0, 255), ZCByteColor(0, 128, 0, 255),
                                                 ZCByteColor(0, 0, 128, 255)};
      ZRDrawDebugSphere(position, 0.5f, kSphereColors[i % 3], 10);
      for (int32 axis = 0; axis < 3; ++axis)
      {
        // Elements 1, 5 and 9, for example, form the second column, which is the world direction
        // of the bone's own Y axis.
        const ZCVector3 column(target.mElements[axis], target.mElements[4 + axis], target.mElements[8 + axis]);
        ZRDrawDebugArrow(position, position + BoneScaled(column, 0.5f), 0.1f, kAxisColors[axis]);
      }
    }
  }
}

// A hit means crossing a bone's collision box; crossing the donk's bounds alone isn't enough. Hits
// are appended, so records the caller already holds remain.
bool ZOSkinnedMeshDonk::LineCheckBones(const ZCVector3& inStart, const ZCVector3& inEnd, uint32 inFlags,
                                       ZUArray<ZCHitRecord>& ioHits)
{
  if (inFlags & 0x10)
    ZRDrawDebugArrow(inStart, inEnd, 1.0f, kBoneLineCheckArrowColor);
  ZOBonePhysics* physics = GetBonePhysics();
  if (!physics)
    return false;
  ZCBox3 bounds = GetLocalBoundingBox();
  bounds.Transform(mObjectToWorld);
  ZRDrawDebugBox(bounds.mMin, bounds.mMax, kBoneLineCheckBoundsColor);
  ZCVector3 point;
  ZCVector3 normal;
  float t = 0.0f;
  // A cheap early exit: a segment that misses the whole donk's bounds skips the matrix work for
  // every box.
  if (!bounds.PerformAALineSegIntersectCheck(inStart, inEnd, point, t, normal))
    return false;

  const int32 before = ioHits.GetLength();
  // Starts beyond 1, the end of the segment, so that the first hit always counts as nearer.
  float best = 2.0f;
  for (const ZCPerBonePhysics& entry : physics->mPerBonePhysics)
  {
    if (!mObjectSpaceBoneTransforms.IsValidIndex(entry.mBoneIndex))
      continue;
    const ZCMatrix boneWorld = BPBoneWorld(this, entry.mBoneIndex);
    for (const ZCCollisionShapeBox& box : entry.mCSD.mBoxes)
    {
      ZCMatrix local;
      local.SetFromTranslationAndEulerRot(box.mOrigin, box.mRotation);
      ZCMatrix boxToWorld;
      boxToWorld.SetToProduct(boneWorld, local);
      // The dimensions are half extents: (2, 3, 4) gives a box from -2 to 2 along X.
      const ZCVector3& half = box.mDimensions;
      const ZCBox3 boxLocal(-half.mX, -half.mY, -half.mZ, half.mX, half.mY, half.mZ);
      // The world-aligned bounds are only drawn; the test below takes the segment into the box's
      // own space, which keeps it exact for rotated boxes.
      ZCBox3 worldBounds = boxLocal;
      worldBounds.Transform(boxToWorld);
      ZRDrawDebugBox(worldBounds.mMin, worldBounds.mMax, kBoneLineCheckBoxColor);
      ZCMatrix worldToBox;
      worldToBox.SetInverse(boxToWorld);
      if (!boxLocal.PerformTransformedLineSegCheck(inStart, inEnd, worldToBox, point, t))
        continue;
      // With bit 0x1, only hits nearer than the best so far are added, so the last one added is
      // the nearest: values of 0.6, 0.8 and 0.3 add 0.6 and 0.3. Without it, every box hit is
      // added in entry order.
      if ((inFlags & 0x1) && !(t < best))
        continue;
      best = t;
      ZCHitRecord hit{};
      hit.mHitDonk = this;
      hit.mLocation = point;
      // The box test gives a point and a parameter but no normal, so callers must not rely on this
      // one.
      hit.mNormal = ZCVector3(0.0f, 0.0f, 0.0f);
      hit.mTParam = t;
      hit.mBoneIndex = entry.mBoneIndex;
      ioHits.Append(hit);
    }
  }
  // Compares with the count at entry, so hits from earlier checks in the same list don't make this
  // one succeed.
  return ioHits.GetLength() > before;
}

// ---- Debug drawing ----

void ZOSkinnedMeshDonk::DrawCollisionShapes()
{
  ZOBonePhysics* physics = GetBonePhysics();
  if (!physics)
    return;
  for (ZCPerBonePhysics& entry : physics->mPerBonePhysics)
  {
    // The index must be valid, as an entry that names no posed bone would otherwise be drawn at
    // the donk's own origin.
    if (!mObjectSpaceBoneTransforms.IsValidIndex(entry.mBoneIndex))
      continue;
    entry.mCSD.DrawDebug(BPBoneWorld(this, entry.mBoneIndex), &kBoneCollisionShapeColor);
  }
  ZRSetBlendMode(0, 0.0f, 0);
  ZRSetDepthState(1, 1, 3);
}

void ZOSkinnedMeshDonk::DrawJoints()
{
  ZOBonePhysics* physics = GetBonePhysics();
  if (!physics)
    return;
  ZRSetBlendMode(2, 0.0f, 0);
  for (const ZCBonePhysicsJoint& joint : physics->mJoints)
    DrawJoint(joint, nullptr);
  // The blend mode was changed for the joints and has to be put back, or whatever is drawn next
  // would inherit it.
  ZRSetBlendMode(0, 0.0f, 0);
  ZRSetDepthState(1, 1, 3);
}

void ZOSkinnedMeshDonk::DrawJoint(const ZCBonePhysicsJoint& inJoint, const ZUArray<ZCByteColor>* inColors)
{
  // The caller's list is used only when it has all eight slots; null or a shorter list falls back
  // to the defaults.
  const ZUArray<ZCByteColor>& colors =
      inColors && inColors->GetLength() >= 8 ? *inColors : BoneDefaultJointColors();
  // Existing in the mesh isn't enough: both bones also need a current object-space transform to be
  // drawn from.
  if (!BoneBothBonesValid(this, inJoint) || !mObjectSpaceBoneTransforms.IsValidIndex(inJoint.mBoneIndices[0]) ||
      !mObjectSpaceBoneTransforms.IsValidIndex(inJoint.mBoneIndices[1]))
    return;
  DrawJointInfo(inJoint.mJointInfo, BPBoneWorld(this, inJoint.mBoneIndices[0]), BPBoneWorld(this, inJoint.mBoneIndices[1]),
                colors);
}

// Takes the two frames as parameters, so joint data can be drawn without the bones it belongs to.
// Each side's anchor, axis and normal are read in that side's own frame.
void ZOSkinnedMeshDonk::DrawJointInfo(const ZCPhysicsJointInfo& inInfo, const ZCMatrix& inM0, const ZCMatrix& inM1,
                                      const ZUArray<ZCByteColor>& inColors)
{
  if (inColors.GetLength() < 8)
    return;
  const float s = kBoneDebugJointAxisLength;
  const ZCMatrix* frames[2] = {&inM0, &inM1};
  ZCVector3 anchor[2];
  ZCVector3 x[2];
  ZCVector3 n[2];
  ZCVector3 b[2];
  for (int32 k = 0; k < 2; ++k)
  {
    anchor[k] = frames[k]->TransformPoint(inInfo.mLocalAnchor[k]);
    ZRDrawDebugSphere(anchor[k], s / 8.0f, inColors[k], 10);
    x[k] = BoneRotate(*frames[k], inInfo.mLocalAxis[k]);
    n[k] = BoneRotate(*frames[k], inInfo.mLocalNormal[k]);
    // The cross product is taken before the axis and normal are scaled; afterwards, the scale
    // would enter it three times.
    b[k] = BoneScaled(BoneCross(x[k], n[k]), s);
    x[k] = BoneScaled(x[k], s);
    n[k] = BoneScaled(n[k], s);
  }
  const float twist = inInfo.mXTwistDegreeLimit;
  // Only a positive twist limit is drawn; free and locked twist show nothing. A limit of 30
  // degrees becomes about 0.52 radians.
  if (twist > 0.0f)
  {
    const float angle = twist * kBoneDegreesToRadiansForDrawing;
    ZRDrawDebugArc(anchor[1], n[1], x[1], angle, 1, 16, nullptr, inColors[1]);
    ZRDrawDebugArc(anchor[1], n[1], BoneScaled(x[1], -1.0f), angle, 1, 16, nullptr, inColors[1]);
  }
  const float s1 = inInfo.mSwing1DegreeLimit;
  const float s2 = inInfo.mSwing2DegreeLimit;
  const float fullTurn = 6.2831855f;
  // For swing, negative means free and zero means locked. Both free gives a sphere, one free with
  // the other locked a full circle, one free with the other limited a pair of cones, and otherwise
  // each limited swing gets two arcs. With both locked nothing is drawn.
  if (s1 < 0.0f && s2 < 0.0f)
  {
    ZRDrawDebugSphere(anchor[0], s, inColors[0], 20);
  }
  else if (s1 < 0.0f && s2 == 0.0f)
  {
    ZRDrawDebugArc(anchor[0], x[0], n[0], fullTurn, 0, 20, nullptr, inColors[0]);
  }
  else if (s1 == 0.0f && s2 < 0.0f)
  {
    ZRDrawDebugArc(anchor[0], x[0], b[0], fullTurn, 0, 20, nullptr, inColors[0]);
  }
  else
  {
    if (s1 > 0.0f)
    {
      const float angle = s1 * kBoneDegreesToRadiansForDrawing;
      if (s2 < 0.0f)
      {
        ZRDrawDebugConePair(anchor[0], x[0], b[0], angle, 40, inColors[0]);
      }
      else
      {
        ZRDrawDebugArc(anchor[0], x[0], n[0], angle, 1, 16, nullptr, inColors[0]);
        ZRDrawDebugArc(anchor[0], x[0], BoneScaled(n[0], -1.0f), angle, 1, 16, nullptr, inColors[0]);
      }
    }
    if (s2 > 0.0f)
    {
      const float angle = s2 * kBoneDegreesToRadiansForDrawing;
      if (s1 < 0.0f)
      {
        ZRDrawDebugConePair(anchor[0], b[0], n[0], angle, 40, inColors[0]);
      }
      else
      {
        ZRDrawDebugArc(anchor[0], x[0], b[0], angle, 1, 16, nullptr, inColors[0]);
        ZRDrawDebugArc(anchor[0], x[0], BoneScaled(b[0], -1.0f), angle, 1, 16, nullptr, inColors[0]);
      }
    }
  }
  for (int32 k = 0; k < 2; ++k)
  {
    // Side 0 takes colours 2, 3 and 4 and side 1 takes 5, 6 and 7, which is why the list needs
    // eight.
    ZRDrawDebugArrow(anchor[k], anchor[k] + x[k], s / 4.0f, inColors[3 * k + 2]);
    ZRDrawDebugArrow(anchor[k], anchor[k] + n[k], s / 4.0f, inColors[3 * k + 3]);
    ZRDrawDebugArrow(anchor[k], anchor[k] + b[k], s / 4.0f, inColors[3 * k + 4]);
  }
}

// ---- Editor handles and pick proxies ----

int32 ZOSkinnedMeshDonk::GetSwingHandles(const ZCBonePhysicsJoint& inJoint, const ZCMatrix& inBoneWorld,
                                         int32 inExtent, ZCVector3& outFirst, ZCVector3& outSecond) const
{
  // The swing is measured on side 0 of the joint, so the matrix passed in must be that of bone 0.
  const ZCVector3 x = BoneRotate(inBoneWorld, inJoint.mJointInfo.mLocalAxis[0]);
  const ZCVector3 n = BoneRotate(inBoneWorld, inJoint.mJointInfo.mLocalNormal[0]);
  const ZCVector3 c = BoneCross(x, n);
  const float limit = inExtent == 1 ? inJoint.mJointInfo.mSwing1DegreeLimit : inJoint.mJointInfo.mSwing2DegreeLimit;
  const ZCVector3 side = inExtent == 1 ? c : n;
  // The cast drops the fraction: 30 degrees gives 5461 units. Free, locked and tiny limits all
  // fall below 1, and then both handles lie on the axis and 0 tells the caller that there is no
  // spread.
  const int32 angle = int32(limit * kBoneDegreesToAngleUnits);
  if (angle < 1)
  {
    outFirst = x;
    outSecond = x;
    return 0;
  }
  const float length = std::sqrt(BoneDot(x, x));
  // Turns the axis toward the side direction by the limit. With axis (1, 0, 0), side (0, 0, 1) and
  // 30 degrees, the first handle is about (0.87, 0, 0.5).
  outFirst = BoneScaled(BoneScaled(x, BoneTableCos(angle)) + BoneScaled(side, BoneTableSin(angle)), length);
  // Mirrors the first handle by taking away its side part twice, which gives (0.87, 0, -0.5) in
  // that example. This holds only while the side vector has unit length.
  outSecond = outFirst - BoneScaled(side, 2.0f * BoneDot(outFirst, side));
  return 1;
}

int32 ZOSkinnedMeshDonk::GetTwistHandles(const ZCBonePhysicsJoint& inJoint, const ZCMatrix& inBoneWorld,
                                         ZCVector3& outFirst, ZCVector3& outSecond) const
{
  // Twist is measured on side 1, so this needs bone 1's matrix, unlike the swing handles.
  const ZCVector3 x = BoneRotate(inBoneWorld, inJoint.mJointInfo.mLocalAxis[1]);
  const ZCVector3 n = BoneRotate(inBoneWorld, inJoint.mJointInfo.mLocalNormal[1]);
  const ZCVector3 c = BoneCross(x, n);
  // Whole turns are dropped: 400 degrees gives 72817 units, which leaves 7281, or 40 degrees.
  const int32 angle = int32(inJoint.mJointInfo.mXTwistDegreeLimit * kBoneDegreesToAngleUnits) % 65536;
  const float length = std::sqrt(BoneDot(n, n));
  outFirst = BoneScaled(BoneScaled(n, BoneTableCos(angle)) + BoneScaled(c, BoneTableSin(angle)), length);
  // The same mirroring as for swing, here across the plane of axis and normal.
  outSecond = outFirst - BoneScaled(c, 2.0f * BoneDot(outFirst, c));
  return 1;
}

namespace
{
// The class is checked before the cast, so an object of another type under that path gives null,
// just like a missing one.
ZORigidMesh* BoneFindPlaceholderMesh(const ZChar* inPath)
{
  ZOObject* found = ZFFindObject(inPath);
  return found && ZORigidMesh::sClass && found->IsOfClass(ZORigidMesh::sClass) ? static_cast<ZORigidMesh*>(found)
                                                                               : nullptr;
}

// 2 / (max - min) per axis: a factor times a half extent scales the unit mesh to that size.
ZCVector3 BoneUnitFactor(const ZORigidMesh* inMesh)
{
  const ZCBox3& box = inMesh->mBoundingBox;
  // A flat axis would divide by zero and takes 1 instead. A mesh from -50 to 50 gives 0.02, so a
  // half extent of 25 scales it by 0.5 to a width of 50.
  auto factor = [](float inMin, float inMax) { return inMax > inMin ? 2.0f / (inMax - inMin) : 1.0f; };
  return ZCVector3(factor(box.mMin.mX, box.mMax.mX), factor(box.mMin.mY, box.mMax.mY),
                   factor(box.mMin.mZ, box.mMax.mZ));
}
}  // namespace

// The counter is the next slot to use and moves on by one per shape, so several donks can fill one
// list in turn. Pick donks from an earlier pass are reused, and those past the final counter are
// left as they were.
void ZOSkinnedMeshDonk::CreateCollisionPickDonks(ZUArray<ZOSkinnedMeshPickDonk*>& ioPickDonks, int32& ioCounter)
{
  ZOBonePhysics* physics = GetBonePhysics();
  if (!physics)
    return;
  ZORigidMesh* cube = BoneFindPlaceholderMesh(u"ZarnithObjects.CubeMesh");
  ZORigidMesh* sphere = BoneFindPlaceholderMesh(u"ZarnithObjects.SphereMesh");
  // When a placeholder mesh isn't found, the proxies are still made, with unit factors and a null
  // mesh.
  const ZCVector3 cubeFactor = cube ? BoneUnitFactor(cube) : ZCVector3(1.0f, 1.0f, 1.0f);
  const ZCVector3 sphereFactor = sphere ? BoneUnitFactor(sphere) : ZCVector3(1.0f, 1.0f, 1.0f);

  auto place = [&](int32 inEntry, const ZCPerBonePhysics& inBone, const ZCCollisionShapeBase& inShape,
                   int32 inType, int32 inIndex, ZORigidMesh* inMesh, const ZCVector3& inScale)
  {
    if (ioCounter < 0)
      return;
    ZOSkinnedMeshPickDonk* pick = nullptr;
    if (ioCounter < ioPickDonks.GetLength())
      pick = ioPickDonks[ioCounter];
    if (!pick)
    {
      pick = ZFCreateObjectOfClass<ZOSkinnedMeshPickDonk>(ZUID(), this);
      // The counter hasn't moved yet, so a failed creation leaves no gap and the next shape tries
      // the same slot.
      if (!pick)
        return;
      // An empty slot inside the list is filled in place, so the proxies after it keep their
      // positions.
      if (ioCounter < ioPickDonks.GetLength())
        ioPickDonks[ioCounter] = pick;
      else
        ioPickDonks.Append(pick);
    }
    ++ioCounter;
    pick->mPickInfo.mType = 1;
    pick->mPickInfo.mIDString = mSkinnedMesh->mBones[inBone.mBoneIndex].mID.ToString();
    // This is the entry's index, not the bone's; the bone is named by the ID string, and type and
    // index then pick the shape inside the entry.
    pick->mPickInfo.mPartIndex = inEntry;
    pick->mPickInfo.mCSDType = inType;
    pick->mPickInfo.mCSDIndex = inIndex;
    ZCMatrix local;
    // The scale is part of the local matrix, so the world matrix below already contains it.
    local.SetFromTranslationEulerRotAndScale(inShape.mOrigin, inShape.mRotation, inScale);
    ZCMatrix world;
    world.SetToProduct(BPBoneWorld(this, inBone.mBoneIndex), local);
    pick->mLocation = world.GetTranslation();
    pick->mScale = inScale;
    pick->mRotation = world.GetEulerRot();
    pick->mObjectToWorld = world;
    pick->mDonkToEntity = world;
    pick->mShouldUseDonkToEntity = 1;
    pick->mRigidMesh = inMesh;
    // A missing mesh or material still leaves one slot holding null, so a reused proxy never keeps
    // the material of its former shape.
    ZODerivedMaterial* material = inMesh && !inMesh->mMaterials.IsEmpty() ? inMesh->mMaterials[0] : nullptr;
    if (pick->mMaterials.IsEmpty())
      pick->mMaterials.Append(material);
    else
      pick->mMaterials[0] = material;
    pick->mUsedMaterialFlags = 1;
  };

  for (int32 i = 0; i < physics->mPerBonePhysics.GetLength(); ++i)
  {
    const ZCPerBonePhysics& entry = physics->mPerBonePhysics[i];
    // The lambda reads the bone's ID without a check of its own, so entries naming no bone must be
    // stopped here.
    if (!mSkinnedMesh->mBones.IsValidIndex(entry.mBoneIndex))
      continue;
    for (int32 s = 0; s < entry.mCSD.mBoxes.GetLength(); ++s)
    {
      const ZCCollisionShapeBox& box = entry.mCSD.mBoxes[s];
      // Box dimensions are half extents, which is what the unit factors expect.
      place(i, entry, box, ECSK_Box, s, cube,
            ZCVector3(cubeFactor.mX * box.mDimensions.mX, cubeFactor.mY * box.mDimensions.mY,
                      cubeFactor.mZ * box.mDimensions.mZ));
    }
    for (int32 s = 0; s < entry.mCSD.mSpheres.GetLength(); ++s)
    {
      const ZCCollisionShapeSphere& ball = entry.mCSD.mSpheres[s];
      place(i, entry, ball, ECSK_Sphere, s, sphere,
            ZCVector3(sphereFactor.mX * ball.mRadius, sphereFactor.mY * ball.mRadius, sphereFactor.mZ * ball.mRadius));
    }
    for (int32 s = 0; s < entry.mCSD.mCapsules.GetLength(); ++s)
    {
      const ZCCollisionShapeCapsule& capsule = entry.mCSD.mCapsules[s];
      // Capsules are shown as boxes standing along Y. Half the height is half the length plus one
      // end cap: length 4 and radius 1 give 3, so the proxy is 6 high and 2 wide.
      place(i, entry, capsule, ECSK_Capsule, s, cube,
            ZCVector3(cubeFactor.mX * capsule.mRadius, cubeFactor.mY * (capsule.mLength / 2.0f + capsule.mRadius),
                      cubeFactor.mZ * capsule.mRadius));
    }
  }
}
