#include "tools/zsectorgen/SkinnedMeshGenerators.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "engine/mesh/AnimSet.h"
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

// Appends one vertex bound to one or two bones (inBones[1] -1: the first alone).
void AddSkinnedVertex(ZCMeshSection& ioSection, const ZCVector3& inPosition, const ZCVector3& inNormal,
                      const ZCVector2& inUV, const int32 (&inBones)[2], float inSecondWeight)
{
  ioSection.mVertPositions.Append(inPosition);
  ioSection.mVertNormals.Append(inNormal);
  ioSection.mTextureCoordinates.Append(inUV);
  const int32 bones[4] = {inBones[0], inBones[1], -1, -1};
  const float weights[4] = {1.0f - inSecondWeight, inSecondWeight, 0.0f, 0.0f};
  for (int32 k = 0; k < 4; ++k)
  {
    ioSection.mBoneIndices.Append(bones[k]);
    ioSection.mBoneWeights.Append(weights[k]);
  }
}

// Appends one vertex of the strip skinned by x: the root's left of the joint, the tip's right of
// it, half each on the joint's ring.
void StripAddVertex(ZCMeshSection& ioSection, const ZCVector3& inPosition, const ZCVector3& inNormal,
               const ZCVector2& inUV)
{
  const float tip = inPosition.mX > 0.0f ? 1.0f : (inPosition.mX < 0.0f ? 0.0f : 0.5f);
  AddSkinnedVertex(ioSection, inPosition, inNormal, inUV, {0, 1}, tip);
}

// A quad whose corners wind counter-clockwise seen from the side inNormal points to; its
// corners are skinned by x (inBone -1) or bound to inBone alone.
void StripAddQuad(ZCMeshSection& ioSection, const ZCVector3 (&inCorners)[4], const ZCVector3& inNormal,
             const ZCVector2 (&inUVs)[4], int32 inBone = -1)
{
  const int32 first = ioSection.mVertPositions.GetLength();
  for (int32 i = 0; i < 4; ++i)
  {
    if (inBone < 0)
      StripAddVertex(ioSection, inCorners[i], inNormal, inUVs[i]);
    else
      AddSkinnedVertex(ioSection, inCorners[i], inNormal, inUVs[i], {inBone, -1}, 0.0f);
  }
  const ZCVector3 facing = StripCross(inCorners[1] - inCorners[0], inCorners[2] - inCorners[0]);
  const bool counterClockwise = facing.Dot(inNormal) > 0.0f;
  const int32 order[2][6] = {{0, 2, 1, 0, 3, 2}, {0, 1, 2, 0, 2, 3}};
  for (int32 index : order[counterClockwise ? 1 : 0])
    ioSection.mIndices.Append(first + index);
}

// The geometry, skeleton and bone physics a generator writes replace whatever the mesh held;
// answers the one section it writes into.
ZCMeshSection& ClearSkinnedMesh(ZOSkinnedMesh* ioMesh)
{
  ioMesh->DestroyRenderUnits();
  ioMesh->mMeshSections.Clear();
  ioMesh->mMeshSections.Append(ZCMeshSection{});
  ioMesh->mBones.Clear();
  ioMesh->mAttachmentPoints.Clear();
  return ioMesh->mMeshSections[0];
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

// The mesh's bone physics: bone i a box of half size inHalves[i] at the bone, in the physics
// engine, in bone order.
ZOBonePhysics* MakeBoxBonePhysics(ZOSkinnedMesh* ioMesh, std::initializer_list<ZCVector3> inHalves,
                                  std::string& outError)
{
  ZOBonePhysics* physics = ZFCreateObjectOfClass<ZOBonePhysics>(ZUID(u"BonePhysics"), ioMesh);
  if (!physics)
  {
    outError = "the bone physics could not be made";
    return nullptr;
  }
  physics->mSkinnedMesh = ioMesh;
  int16 bone = 0;
  for (const ZCVector3& half : inHalves)
  {
    ZCPerBonePhysics entry;
    entry.mBoneIndex = bone;
    ZCCollisionShapeBox box{};
    box.mType = ECSK_Box;
    box.mUseInPhysicsEngine = 1;
    box.mOrigin = ZCVector3(0.0f, 0.0f, 0.0f);
    box.mRotation = ZCEulerRot(0, 0, 0);
    box.mDimensions = half;
    entry.mCSD.mBoxes.Append(box);
    physics->mPerBonePhysics.Append(entry);
    physics->mBoneToPerBonePhysics.Append(bone);
    ++bone;
  }
  return physics;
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
  ZCMeshSection& section = ClearSkinnedMesh(mesh);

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

  const ZCVector3 half(0.5f * length, width, thickness);
  ZOBonePhysics* physics = MakeBoxBonePhysics(mesh, {half, half}, outError);
  if (!physics)
    return false;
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

namespace
{
// The figure's bones: name, parent, offset from the parent, and the box (centre relative to the
// bone, half extents) that it carries. Hips first, at the figure's middle height.
struct FigureBone
{
  const char16_t* mName;
  int32 mParent;
  ZCVector3 mOffset;
  ZCVector3 mBoxCentre;
  ZCVector3 mBoxHalf;
};
constexpr int32 kFigureBoneCount = 7;
const FigureBone kFigureBones[kFigureBoneCount] = {
    {u"Hips", -1, ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(0.0f, 0.0f, 0.0f), ZCVector3(0.12f, 0.2f, 0.1f)},
    {u"Spine", 0, ZCVector3(0.0f, 0.0f, 0.1f), ZCVector3(0.0f, 0.0f, 0.25f), ZCVector3(0.12f, 0.22f, 0.25f)},
    {u"Head", 1, ZCVector3(0.0f, 0.0f, 0.5f), ZCVector3(0.0f, 0.0f, 0.15f), ZCVector3(0.13f, 0.13f, 0.15f)},
    {u"ArmL", 1, ZCVector3(0.0f, 0.3f, 0.45f), ZCVector3(0.0f, 0.0f, -0.25f), ZCVector3(0.06f, 0.06f, 0.25f)},
    {u"ArmR", 1, ZCVector3(0.0f, -0.3f, 0.45f), ZCVector3(0.0f, 0.0f, -0.25f), ZCVector3(0.06f, 0.06f, 0.25f)},
    {u"LegL", 0, ZCVector3(0.0f, 0.1f, -0.1f), ZCVector3(0.0f, 0.0f, -0.35f), ZCVector3(0.08f, 0.08f, 0.35f)},
    {u"LegR", 0, ZCVector3(0.0f, -0.1f, -0.1f), ZCVector3(0.0f, 0.0f, -0.35f), ZCVector3(0.08f, 0.08f, 0.35f)},
};
enum EFigureBone
{
  EFB_Hips,
  EFB_Spine,
  EFB_Head,
  EFB_ArmL,
  EFB_ArmR,
  EFB_LegL,
  EFB_LegR,
};

// A box of six quads bound to one bone, its centre and half extents in object space.
void FigureAddBox(ZCMeshSection& ioSection, const ZCVector3& inCentre, const ZCVector3& inHalf, int32 inBone)
{
  const ZCVector2 uvs[4] = {ZCVector2(0, 0), ZCVector2(1, 0), ZCVector2(1, 1), ZCVector2(0, 1)};
  for (int32 axis = 0; axis < 3; ++axis)
  {
    for (float side : {-1.0f, 1.0f})
    {
      // The face's two in-plane axes.
      const int32 u = (axis + 1) % 3;
      const int32 v = (axis + 2) % 3;
      ZCVector3 corners[4];
      const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (int32 k = 0; k < 4; ++k)
      {
        float point[3] = {0.0f, 0.0f, 0.0f};
        const float half[3] = {inHalf.mX, inHalf.mY, inHalf.mZ};
        point[axis] = side * half[axis];
        point[u] = signs[k][0] * half[u];
        point[v] = signs[k][1] * half[v];
        corners[k] = inCentre + ZCVector3(point[0], point[1], point[2]);
      }
      float normal[3] = {0.0f, 0.0f, 0.0f};
      normal[axis] = side;
      StripAddQuad(ioSection, corners, ZCVector3(normal[0], normal[1], normal[2]), uvs, inBone);
    }
  }
}

// A rotation of inAngle radians about y (a swing forward or back in the figure's frame).
ZCQuat FigureSwing(float inAngle)
{
  return ZCQuat(0.0f, std::sin(0.5f * inAngle), 0.0f, std::cos(0.5f * inAngle));
}

// One animation of the figure: every bone has a channel of inSamples rotation samples, inSwing
// giving bone b's angle at sample s; events at the given times.
ZC3DAnim FigureAnimation(const char16_t* inName, float inDuration, int32 inSamples, bool inLoop,
                         float (*inSwing)(int32 inBone, float inPhase),
                         std::initializer_list<std::pair<const char16_t*, float>> inEvents)
{
  ZC3DAnim anim{};
  anim.mID = ZUID(inName);
  anim.mDuration = inDuration;
  anim.mShouldLoop = inLoop ? 1 : 0;
  for (int32 bone = 0; bone < kFigureBoneCount; ++bone)
  {
    ZC3DAnimChannel channel{};
    channel.mBoneIndex = bone;
    channel.mSecondsPerSample = inDuration / float(inSamples - 1);
    for (int32 s = 0; s < inSamples; ++s)
      channel.mBoneRotationSamples.Append(FigureSwing(inSwing(bone, float(s) / float(inSamples - 1))));
    anim.mChannels.Append(channel);
  }
  for (const auto& event : inEvents)
  {
    ZCAnimEvent entry{};
    entry.mID = ZUID(event.first);
    entry.mTime = event.second;
    anim.mEventTrack.mEvents.Append(entry);
  }
  anim.BuildReverseChannelMap(kFigureBoneCount);
  return anim;
}

// The walk: legs and arms swing opposite, half a radian each way, once a cycle.
float WalkSwing(int32 inBone, float inPhase)
{
  const float swing = 0.5f * std::sin(6.2831853f * inPhase);
  switch (inBone)
  {
    case EFB_LegL:
    case EFB_ArmR:
      return swing;
    case EFB_LegR:
    case EFB_ArmL:
      return -swing;
    default:
      return 0.0f;
  }
}

// The punch: the right arm swings up to point forward and back, the body leans into it.
float PunchSwing(int32 inBone, float inPhase)
{
  const float reach = std::sin(3.1415927f * inPhase);
  switch (inBone)
  {
    case EFB_ArmR:
      return -1.5f * reach;
    case EFB_Spine:
      return 0.2f * reach;
    default:
      return 0.0f;
  }
}
// The jump: the legs tuck and the arms rise while airborne, straight again at both ends.
float JumpSwing(int32 inBone, float inPhase)
{
  const float tuck = std::sin(3.1415927f * inPhase);
  switch (inBone)
  {
    case EFB_LegL:
    case EFB_LegR:
      return 0.8f * tuck;
    case EFB_ArmL:
    case EFB_ArmR:
      return -1.0f * tuck;
    default:
      return 0.0f;
  }
}
}  // namespace

bool ZFGenerateSkinnedFigureMesh(ZOObject* ioObject, const std::vector<std::string>& inArguments,
                                 std::string& outError)
{
  if (!inArguments.empty())
  {
    outError = "SkinnedFigureMesh takes no arguments";
    return false;
  }
  ZOSkinnedMesh* mesh = static_cast<ZOSkinnedMesh*>(ioObject);
  ZCMeshSection& section = ClearSkinnedMesh(mesh);
  // Bones first: each box is placed at its bone's reference position in object space.
  for (const FigureBone& bone : kFigureBones)
    StripAddBone(mesh, bone.mName, bone.mParent, bone.mOffset);
  for (int32 b = 0; b < kFigureBoneCount; ++b)
  {
    const ZCVector3 at = mesh->mBones[b].mReferenceObjectSpaceTransform.GetTranslation();
    FigureAddBox(section, at + kFigureBones[b].mBoxCentre, kFigureBones[b].mBoxHalf, b);
  }
  mesh->UpdateAttachmentBoneIndices();
  if (!gCosTable)
    ZFInitTrigTables();
  mesh->ComputeBounds(true);
  mesh->UpdateBoundingSphereRadius();
  return true;
}

bool ZFGenerateSkinnedFigureAnimSet(ZOObject* ioObject, const std::vector<std::string>& inArguments,
                                    std::string& outError)
{
  if (!inArguments.empty())
  {
    outError = "SkinnedFigureAnimSet takes no arguments";
    return false;
  }
  ZO3DAnimSet* set = static_cast<ZO3DAnimSet*>(ioObject);
  set->mAnimations.Clear();
  set->mAnimations.Append(
      FigureAnimation(u"walk", 1.0f, 9, true, &WalkSwing, {{u"footstepLeft", 0.25f}, {u"footstepRight", 0.75f}}));
  set->mAnimations.Append(FigureAnimation(u"punch", 0.5f, 5, false, &PunchSwing, {{u"punchHit", 0.25f}}));
  // The jump's events drive a jumping character: it leaves the ground, flies, lands.
  set->mAnimations.Append(FigureAnimation(u"jump", 0.8f, 9, false, &JumpSwing,
                                          {{u"TakeOff", 0.15f}, {u"InAir", 0.3f}, {u"Landing", 0.65f}}));
  return true;
}

bool ZFGenerateSkinnedCarMesh(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError)
{
  if (!inArguments.empty())
  {
    outError = "SkinnedCarMesh takes no arguments";
    return false;
  }
  // A chassis bone at the car's centre and four wheel bones: front at x 1.2, rear at -1.2, 0.8 to
  // each side, hanging just under the chassis. Each bone carries a box, drawn and simulated.
  const ZCVector3 wheels[4] = {ZCVector3(1.2f, 0.8f, -0.2f), ZCVector3(1.2f, -0.8f, -0.2f),
                               ZCVector3(-1.2f, 0.8f, -0.2f), ZCVector3(-1.2f, -0.8f, -0.2f)};
  const char16_t* const names[5] = {u"Chassis", u"Wheel0", u"Wheel1", u"Wheel2", u"Wheel3"};
  const ZCVector3 chassisHalf(1.5f, 0.8f, 0.25f);
  const ZCVector3 wheelHalf(0.4f, 0.1f, 0.4f);
  ZOSkinnedMesh* mesh = static_cast<ZOSkinnedMesh*>(ioObject);
  ZCMeshSection& section = ClearSkinnedMesh(mesh);
  for (int32 b = 0; b < 5; ++b)
  {
    const ZCVector3 offset = b == 0 ? ZCVector3(0.0f, 0.0f, 0.0f) : wheels[b - 1];
    StripAddBone(mesh, names[b], b == 0 ? -1 : 0, offset);
    FigureAddBox(section, offset, b == 0 ? chassisHalf : wheelHalf, b);
  }
  mesh->UpdateAttachmentBoneIndices();

  ZOBonePhysics* physics =
      MakeBoxBonePhysics(mesh, {chassisHalf, wheelHalf, wheelHalf, wheelHalf, wheelHalf}, outError);
  if (!physics)
    return false;
  mesh->mBonePhysics = physics;
  if (!gCosTable)
    ZFInitTrigTables();
  mesh->ComputeBounds(true);
  mesh->UpdateBoundingSphereRadius();
  return true;
}
