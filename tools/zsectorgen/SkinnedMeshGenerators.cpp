#include "tools/zsectorgen/SkinnedMeshGenerators.h"

#include <cmath>

#include "engine/mesh/BonePhysics.h"
#include "engine/mesh/SkinnedMesh.h"
#include "foundation/math/TrigTables.h"
#include "tools/zsectorgen/MeshGenerators.h"

namespace
{
ZCVector3 StripCross(const ZCVector3& inA, const ZCVector3& inB)
{
  return ZCVector3(inA.mY * inB.mZ - inA.mZ * inB.mY, inA.mZ * inB.mX - inA.mX * inB.mZ,
                   inA.mX * inB.mY - inA.mY * inB.mX);
}

// Appends one vertex skinned by x: the root's left of the joint, the tip's right of it, half each
// on the joint's ring.
void StripAddVertex(ZCMeshSection& ioSection, const ZCVector3& inPosition, const ZCVector3& inNormal,
               const ZCVector2& inUV)
{
  ioSection.mVertPositions.Append(inPosition);
  ioSection.mVertNormals.Append(inNormal);
  ioSection.mTextureCoordinates.Append(inUV);
  const float tip = inPosition.mX > 0.0f ? 1.0f : (inPosition.mX < 0.0f ? 0.0f : 0.5f);
  const int32 bones[4] = {0, 1, -1, -1};
  const float weights[4] = {1.0f - tip, tip, 0.0f, 0.0f};
  for (int32 k = 0; k < 4; ++k)
  {
    ioSection.mBoneIndices.Append(bones[k]);
    ioSection.mBoneWeights.Append(weights[k]);
  }
}

// A quad whose corners wind counter-clockwise seen from the side inNormal points to.
void StripAddQuad(ZCMeshSection& ioSection, const ZCVector3 (&inCorners)[4], const ZCVector3& inNormal,
             const ZCVector2 (&inUVs)[4])
{
  const int32 first = ioSection.mVertPositions.GetLength();
  for (int32 i = 0; i < 4; ++i)
    StripAddVertex(ioSection, inCorners[i], inNormal, inUVs[i]);
  const ZCVector3 facing = StripCross(inCorners[1] - inCorners[0], inCorners[2] - inCorners[0]);
  const bool counterClockwise = facing.Dot(inNormal) > 0.0f;
  const int32 order[2][6] = {{0, 2, 1, 0, 3, 2}, {0, 1, 2, 0, 2, 3}};
  for (int32 index : order[counterClockwise ? 1 : 0])
    ioSection.mIndices.Append(first + index);
}

void StripAddBone(ZOSkinnedMesh* ioMesh, const char16_t* inName, int32 inParent, const ZCVector3& inOffset)
{
  ZCMatrix parentObject;
  parentObject.SetIdentity();
  if (inParent >= 0)
    parentObject = ioMesh->mBones[inParent].mReferenceObjectSpaceTransform;
  ZCMatrix local;
  local.SetFromTranslation(inOffset);
  ZCBone bone{};
  bone.SetFromParent(ZUID(inName), inParent, local, parentObject);
  bone.mMirrorBoneIndex = -1;
  bone.mReferenceParentSpaceRotation = ZCQuat(0.0f, 0.0f, 0.0f, 1.0f);
  bone.mReferenceParentSpaceTranslation = inOffset;
  ioMesh->mBones.Append(bone);
}
}  // namespace

bool ZFGenerateSkinnedStripMesh(ZOObject* ioObject, const std::vector<std::string>& inArguments,
                                std::string& outError)
{
  float length = 0.0f;
  float width = 0.0f;
  float thickness = 0.0f;
  if (inArguments.size() != 3 || !ZFReadGeneratorPositive(inArguments[0], 1.0e6f, length) ||
      !ZFReadGeneratorPositive(inArguments[1], 1.0e6f, width) ||
      !ZFReadGeneratorPositive(inArguments[2], 1.0e6f, thickness))
  {
    outError = "SkinnedStripMesh takes a bone length, a half width and a half thickness, each above 0";
    return false;
  }
  ZOSkinnedMesh* mesh = static_cast<ZOSkinnedMesh*>(ioObject);
  // The geometry, skeleton and bone physics replace whatever the mesh held.
  mesh->DestroyRenderUnits();
  mesh->mMeshSections.Clear();
  mesh->mMeshSections.Append(ZCMeshSection{});
  mesh->mBones.Clear();
  mesh->mAttachmentPoints.Clear();
  ZCMeshSection& section = mesh->mMeshSections[0];

  // Four segments along x, so the joint's ring (x = 0) bends between them.
  constexpr int32 kSegments = 4;
  const float halfLength = length;
  float columns[kSegments + 1];
  for (int32 c = 0; c <= kSegments; ++c)
    columns[c] = -halfLength + 2.0f * halfLength * float(c) / float(kSegments);
  // The long faces: normal and the two edges (y, z) they run between.
  struct Side
  {
    ZCVector3 mNormal;
    float mY[2];
    float mZ[2];
  };
  const Side sides[4] = {{ZCVector3(0, 0, 1), {-width, width}, {thickness, thickness}},
                         {ZCVector3(0, 0, -1), {width, -width}, {-thickness, -thickness}},
                         {ZCVector3(0, 1, 0), {width, width}, {-thickness, thickness}},
                         {ZCVector3(0, -1, 0), {-width, -width}, {thickness, -thickness}}};
  for (const Side& side : sides)
  {
    for (int32 s = 0; s < kSegments; ++s)
    {
      const float x0 = columns[s];
      const float x1 = columns[s + 1];
      const ZCVector3 corners[4] = {ZCVector3(x0, side.mY[0], side.mZ[0]), ZCVector3(x1, side.mY[0], side.mZ[0]),
                                    ZCVector3(x1, side.mY[1], side.mZ[1]), ZCVector3(x0, side.mY[1], side.mZ[1])};
      const float u0 = float(s) / float(kSegments);
      const float u1 = float(s + 1) / float(kSegments);
      const ZCVector2 uvs[4] = {ZCVector2(u0, 0.0f), ZCVector2(u1, 0.0f), ZCVector2(u1, 1.0f), ZCVector2(u0, 1.0f)};
      StripAddQuad(section, corners, side.mNormal, uvs);
    }
  }
  for (float end : {-1.0f, 1.0f})
  {
    const float x = end * halfLength;
    const ZCVector3 corners[4] = {ZCVector3(x, -width, -thickness), ZCVector3(x, width, -thickness),
                                  ZCVector3(x, width, thickness), ZCVector3(x, -width, thickness)};
    const ZCVector2 uvs[4] = {ZCVector2(0, 0), ZCVector2(1, 0), ZCVector2(1, 1), ZCVector2(0, 1)};
    StripAddQuad(section, corners, ZCVector3(end, 0.0f, 0.0f), uvs);
  }

  // Each bone sits at the middle of its half, so its box is centred on it.
  StripAddBone(mesh, u"Root", -1, ZCVector3(-0.5f * length, 0.0f, 0.0f));
  StripAddBone(mesh, u"Tip", 0, ZCVector3(length, 0.0f, 0.0f));
  mesh->UpdateAttachmentBoneIndices();

  ZOBonePhysics* physics = ZFCreateObjectOfClass<ZOBonePhysics>(ZUID(u"BonePhysics"), mesh);
  if (!physics)
  {
    outError = "the bone physics could not be made";
    return false;
  }
  physics->mSkinnedMesh = mesh;
  for (int32 bone = 0; bone < 2; ++bone)
  {
    ZCPerBonePhysics entry;
    entry.mBoneIndex = bone;
    ZCCollisionShapeBox box{};
    box.mType = ECSK_Box;
    box.mUseInPhysicsEngine = 1;
    box.mOrigin = ZCVector3(0.0f, 0.0f, 0.0f);
    box.mRotation = ZCEulerRot(0, 0, 0);
    box.mDimensions = ZCVector3(0.5f * length, width, thickness);
    entry.mCSD.mBoxes.Append(box);
    physics->mPerBonePhysics.Append(entry);
    physics->mBoneToPerBonePhysics.Append(int16(bone));
  }
  ZCBonePhysicsJoint joint;
  joint.mBoneIndices[0] = 0;
  joint.mBoneIndices[1] = 1;
  ZCPhysicsJointInfo& info = joint.mJointInfo;
  info.mSwing1DegreeLimit = 45.0f;
  info.mSwing2DegreeLimit = 45.0f;
  info.mMaxForceToBreak = -1.0f;
  info.mMaxTorqueToBreak = -1.0f;
  info.mLocalAnchor[0] = ZCVector3(0.5f * length, 0.0f, 0.0f);
  info.mLocalAnchor[1] = ZCVector3(-0.5f * length, 0.0f, 0.0f);
  physics->mJoints.Append(joint);
  mesh->mBonePhysics = physics;

  // Saving recomputes the bounds through the shapes' placement, which reads the angle tables; the
  // tool starts without them.
  if (!gCosTable)
    ZFInitTrigTables();
  mesh->ComputeBounds(true);
  mesh->UpdateBoundingSphereRadius();
  return true;
}
