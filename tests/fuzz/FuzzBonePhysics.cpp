// Bone physics comes from a skinned mesh's container: random per-bone entries (bone indices in or
// out of the skeleton, boxes of any size), joints between any two bone numbers, a bone-to-entry
// map of any length and contents, and motor rows, put into a recording physics scene through
// AddToPhysics, then posed (physics composition and joint motors), line-checked and drawn.
// Input: u8 bone count (up to 12) with an i8 parent each; u8 entry count (up to 8), per entry an
// i8 bone, a u8 flag byte (bit 0 ignores the motor, bit 1 refuses the actor) and a u8 box count
// (up to 3) with three floats of half extents each; u8 joint count (up to 8), per joint two i16
// bones and three floats (swing 1, swing 2, twist limit); u8 map length (up to 16) of i16
// entries; u8 motor row count (up to 8) of three floats; u8 mode (bit 0 motors, bit 1 editor,
// bits 2-3 influence 0, 0.5, 1, 2); two vectors of three floats and a u8 of line-check flags.
// Checked: one actor slot per entry; every hit names a bone of an entry; RemoveFromPhysics leaves
// nothing in the scene.
#include "tests/fuzz/FuzzTarget.h"

#include <cmath>

#include "engine/mesh/BonePhysics.h"
#include "engine/mesh/SkinnedMesh.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "d3d/D3D.h"
#include "engine/render/DebugDraw.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/math/TrigTables.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/fuzz/FuzzSkinnedTypes.h"
#include "tests/engine/physics/RecordingPhysicsScene.h"
#include "tests/fuzz/FuzzD3DDevice.h"

namespace fuzz_bone_physics
{
void InitOnce()
{
  static bool sDone = false;
  if (sDone)
    return;
  sDone = true;
  ZTFuzzInitOnce();
  ZTInitReflectionOnce();
  if (!gCosTable)
    ZFInitTrigTables();
  ZTEnsureSkinnedMeshDonkTypes();
  ZTEnsureClassType<ZOBonePhysics>(u"ZOBonePhysics", ZOObject::sClass);
}

ZCVector3 Vector(ZTFuzzInput& ioInput)
{
  const float x = ioInput.Take<float>();
  const float y = ioInput.Take<float>();
  const float z = ioInput.Take<float>();
  return ZCVector3(x, y, z);
}

int FuzzBonePhysics(const uint8_t* inData, size_t inSize)
{
  InitOnce();
  ZTFuzzInput input(inData, inSize);
  // The debug drawing resets render states on a device.
  ZTFuzzD3DDevice& device = ZTFuzzD3DDevice::Get();
  IDirect3DDevice9* savedDevice = gD3DDevice;
  gD3DDevice = device.Device();
  const int32 savedExternal = gUseExternalPhysicsEngine;
  const int32 savedEditor = gIsEditor;
  gUseExternalPhysicsEngine = 1;
  gPhysicsNoSubstanceLogged = true;
  ZTRecordingScene scene;

  ZOSkinnedMesh* mesh = ZTMakeLooseObject<ZOSkinnedMesh>();
  const int32 bones = input.Byte() % 13;
  for (int32 b = 0; b < bones; ++b)
  {
    ZCBone bone{};
    ZCMatrix local;
    local.SetFromTranslation(ZCVector3(1.0f, 0.0f, 0.0f));
    ZCMatrix parentObject;
    parentObject.SetIdentity();
    const int32 parent = input.Take<int8_t>();
    bone.SetFromParent(ZUID(), parent, local, parentObject);
    mesh->mBones.Append(bone);
  }
  mesh->mBoundingBox = ZCBox3(-20.0f, -20.0f, -20.0f, 20.0f, 20.0f, 20.0f);

  ZOBonePhysics* physics = ZTMakeLooseObject<ZOBonePhysics>();
  physics->mSkinnedMesh = mesh;
  mesh->mBonePhysics = physics;
  const int32 entries = input.Byte() % 9;
  for (int32 e = 0; e < entries; ++e)
  {
    ZCPerBonePhysics entry;
    entry.mBoneIndex = input.Take<int8_t>();
    const uint8_t flags = input.Byte();
    entry.mShouldIgnoreJointMotor = flags & 1;
    if (flags & 2)
      scene.mRefusedSubIndices.insert(e);
    const int32 boxes = input.Byte() % 4;
    for (int32 k = 0; k < boxes; ++k)
    {
      ZCCollisionShapeBox box{};
      box.mRotation = ZCEulerRot(0, 0, 0);
      box.mUseInPhysicsEngine = 1;
      box.mType = ECSK_Box;
      box.mDimensions = Vector(input);
      entry.mCSD.mBoxes.Append(box);
    }
    physics->mPerBonePhysics.Append(entry);
  }
  const int32 joints = input.Byte() % 9;
  for (int32 j = 0; j < joints; ++j)
  {
    ZCBonePhysicsJoint joint;
    joint.mBoneIndices[0] = input.Take<int16_t>();
    joint.mBoneIndices[1] = input.Take<int16_t>();
    joint.mJointInfo.mSwing1DegreeLimit = input.Take<float>();
    joint.mJointInfo.mSwing2DegreeLimit = input.Take<float>();
    joint.mJointInfo.mXTwistDegreeLimit = input.Take<float>();
    physics->mJoints.Append(joint);
  }
  const int32 mapLength = input.Byte() % 17;
  for (int32 m = 0; m < mapLength; ++m)
    physics->mBoneToPerBonePhysics.Append(input.Take<int16_t>());
  const int32 motors = input.Byte() % 9;
  for (int32 m = 0; m < motors; ++m)
  {
    ZCJointMotorParams params;
    params.mLinearDrive = input.Take<float>();
    params.mAngularDrive = input.Take<float>();
    params.mDampingFactor = input.Take<float>();
    physics->mJointMotorParams.Append(params);
  }
  // What a load leaves of the stored limits.
  physics->FreeUnusableJointLimits();
  const uint8_t mode = input.Byte();
  static const float kInfluences[4] = {0.0f, 0.5f, 1.0f, 2.0f};

  ZOSkinnedMeshDonk* donk = ZTMakeLooseObject<ZOSkinnedMeshDonk>();
  donk->mSkinnedMesh = mesh;
  donk->mObjectToWorld.SetIdentity();
  donk->mWorldToObject.SetIdentity();
  donk->mDonkToEntity.SetIdentity();
  donk->mEntityToDonk.SetIdentity();
  donk->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  donk->mPhysicsEnvironment = &scene;
  donk->mShouldUseJointMotors = mode & 1;
  gIsEditor = (mode >> 1) & 1;
  donk->ResetPoseToReference();
  donk->AddToPhysics();
  ZT_FUZZ_CHECK(donk->mPhActors.GetLength() == entries);
  donk->SetPhysicsInfluence(kInfluences[(mode >> 2) & 3]);
  donk->UpdateBoneTransforms();
  donk->SetPhysicsPose();
  donk->UpdateOwnerFromPhysics();

  const ZCVector3 start = Vector(input);
  const ZCVector3 end = Vector(input);
  const uint8_t checkFlags = input.Byte();
  ZUArray<ZCHitRecord> hits;
  donk->LineCheckBones(start, end, checkFlags, hits);
  for (const ZCHitRecord& hit : hits)
  {
    bool named = false;
    for (const ZCPerBonePhysics& entry : physics->mPerBonePhysics)
      named = named || entry.mBoneIndex == hit.mBoneIndex;
    ZT_FUZZ_CHECK(named && hit.mBoneIndex >= 0 && hit.mBoneIndex < bones);
  }
  donk->DrawJoints();
  donk->DrawCollisionShapes();
  ZUArray<ZOSkinnedMeshPickDonk*> picks;
  for (ZCBonePhysicsJoint& joint : physics->mJoints)
  {
    joint.SyncAll(donk);
    ZCVector3 first;
    ZCVector3 second;
    ZCMatrix world;
    world.SetIdentity();
    donk->GetSwingHandles(joint, world, 1, first, second);
    donk->GetTwistHandles(joint, world, first, second);
  }

  donk->RemoveFromPhysics();
  ZT_FUZZ_CHECK(scene.mActors.empty() && scene.mJoints.empty());
  ZRResetDebugDraw();
  donk->ZOObject::Delete();
  physics->ZOObject::Delete();
  mesh->ZOObject::Delete();
  device.EndInput();
  gD3DDevice = savedDevice;
  gIsEditor = savedEditor;
  gUseExternalPhysicsEngine = savedExternal;
  return 0;
}
}  // namespace fuzz_bone_physics

ZT_FUZZ_TARGET(bone_physics, fuzz_bone_physics::FuzzBonePhysics)
