/*
 * Holds a skinned mesh's skeleton, blend shapes and per-section render units, and skins its
 * vertices on the CPU. Each section gets a unit with an index buffer and a vertex declaration, but
 * no vertices. Those are produced by FillVertices, which takes the bone matrices and the blend
 * shape animation from a donk, moves the vertices by the active shapes, then applies the weighted
 * bones. Blend shapes are stored as deltas over one run of vertices. Bones and shapes are looked
 * up by ID, with -1 for no match.
 */
#include "engine/mesh/SkinnedMesh.h"

#include <cstring>

#include "d3d/D3DGraphicsBuffers.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/render/PlatformGraphicsBuffers.h"
#include "engine/render/VertexDeclaration.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/WideText.h"
#include "foundation/core/TextWriter.h"

ZREFL_DEFINE_RECORD(ZCBone, ZCBONE_MEMBERS)
ZREFL_DEFINE_RECORD(ZCAttachmentPoint, ZCATTACHMENTPOINT_MEMBERS)
ZREFL_DEFINE_RECORD(ZCBlendShapeSection, ZCBLENDSHAPESECTION_MEMBERS)
ZREFL_DEFINE_RECORD(ZCBlendShape, ZCBLENDSHAPE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSkinnedMesh, ZOSKINNEDMESH_MEMBERS)

namespace
{
// Blend shapes applied at once; further non-zero channels are ignored.
constexpr int32 kMaxActiveBlendShapes = 16;

// Entry i of a per-vertex array, or zero when the array is short.
template <class T>
inline T ReadOrZero(const ZUArray<T>& inArray, int32 inIndex)
{
  // Only the upper bound is tested, so the index must not be negative.
  if (inIndex < inArray.GetLength())
    return inArray[inIndex];
  T zero;
  // Cleared by hand, so the result does not depend on whether T's default constructor sets its
  // members.
  std::memset(static_cast<void*>(&zero), 0, sizeof(T));
  return zero;
}
}  // namespace

// The second matrix is the parent's object-space transform, so a parent has to be worked out
// before its children. With a parent at x = 10 and a child offset of 5, the child's object-space x
// is 15, and the stored inverse takes 15 back to 0. That inverse must be renewed whenever the
// reference pose changes.
void ZCBone::SetFromParent(const ZUID& inID, int32 inParentIndex, const ZCMatrix& inParentSpaceTransform,
                           const ZCMatrix& inParentObjectSpaceTransform)
{
  mID = inID;
  mParentIndex = inParentIndex;
  mReferenceParentSpaceTransform = inParentSpaceTransform;
  mReferenceObjectSpaceTransform = inParentObjectSpaceTransform * inParentSpaceTransform;
  mInverseReferenceObjectSpaceTransform.SetInverse(mReferenceObjectSpaceTransform);
}

ZOSkinnedMesh::~ZOSkinnedMesh()
{
  DestroyRenderUnits();
}

void ZOSkinnedMesh::Delete()
{
  // The destructor destroys the units again. That is harmless, since DestroyRenderUnits leaves
  // both arrays empty.
  DestroyRenderUnits();
  ZOObject::Delete();
}

void ZOSkinnedMesh::OnMemberVarChanged(const ZChar* inPath)
{
  if (inPath && ZFStrCmp(inPath, u"mBoneID") == 0)
    UpdateAttachmentBoneIndices();
  ZOMesh::OnMemberVarChanged(inPath);
}

void ZOSkinnedMesh::UpdateAttachmentBoneIndices()
{
  // The bone index is a cached lookup of the bone ID and goes stale when bones are added, removed
  // or reordered. An ID that is not in the skeleton gives -1.
  for (ZCAttachmentPoint& point : mAttachmentPoints)
    point.mBoneIndex = FindBoneIndex(point.mBoneID);
}

void ZOSkinnedMesh::DeleteRenderUnit(ZCSkinnedMeshRenderUnit*& ioUnit)
{
  if (!ioUnit)
    return;
  delete ioUnit->mIndexBuffer;
  // Gives up this section's share of the device declaration.
  delete ioUnit->mVertexDeclaration;
  delete ioUnit;
  ioUnit = nullptr;
}

ZCSkinnedMeshRenderUnit* ZOSkinnedMesh::BuildRenderUnit(int32 inSectionIndex)
{
  const ZCMeshSection& section = mMeshSections[inSectionIndex];
  ZCSkinnedMeshRenderUnit* unit = new ZCSkinnedMeshRenderUnit;
  unit->mIndexBuffer = ZRCreateIndexBuffer();
  ZUCPUSkinnedMeshVertexDeclarationAssembler assembler(this, &section, inSectionIndex);
  unit->mVertexDeclaration = assembler.Assemble();

  const int32 vertexCount = section.mVertPositions.GetLength();
  // A section without vertices still gets a unit, so units and sections keep matching indices. It
  // also leaves slot 0 filled, which is what CreatePlatformResources checks to see whether the
  // work is done.
  if (vertexCount <= 0)
    return unit;
  const int32 indexCount = section.mIndices.GetLength();
  ZFFillSectionIndexBuffer(unit->mIndexBuffer, section.mIndices, vertexCount, this);
  unit->mPrimitiveType = 3;
  // Whole triangles only: 8 indices give 2. The highest vertex index set below is inclusive, hence
  // the minus one.
  unit->mPrimitiveCount = indexCount / 3;
  unit->mMinVertexIndex = 0;
  unit->mMaxVertexIndex = vertexCount - 1;
  return unit;
}

void ZOSkinnedMesh::CreatePlatformResources()
{
  if (!ZFIsMeshDeviceAvailable())
    return;
  // Slot 0 stands for all of them, because units are built and deleted together. After
  // ReleasePlatformResources the array still has its length but holds nulls, so the build goes
  // ahead.
  if (!mSkinnedMeshRenderUnits.IsEmpty() && mSkinnedMeshRenderUnits[0])
    return;
  const int32 sectionCount = mMeshSections.GetLength();
  if (sectionCount == 0)
    return;
  for (ZCSkinnedMeshRenderUnit*& unit : mSkinnedMeshRenderUnits)
    DeleteRenderUnit(unit);
  mSkinnedMeshRenderUnits.Clear();
  mSkinnedMeshRenderUnits.InsertZeroed(0, sectionCount);
  for (int32 i = 0; i < sectionCount; ++i)
    mSkinnedMeshRenderUnits[i] = BuildRenderUnit(i);
}

void ZOSkinnedMesh::ReleasePlatformResources()
{
  // Leaves null slots in place and keeps the GPU skin vertex buffers; DestroyRenderUnits is the
  // call that drops those too and empties both arrays.
  for (ZCSkinnedMeshRenderUnit*& unit : mSkinnedMeshRenderUnits)
    DeleteRenderUnit(unit);
}

void ZOSkinnedMesh::DestroyRenderUnits()
{
  for (ZCSkinnedMeshRenderUnit*& unit : mSkinnedMeshRenderUnits)
    DeleteRenderUnit(unit);
  mSkinnedMeshRenderUnits.Clear();
  for (ZUPlatformVertexBuffer*& buffer : mGPUSkinVertexBuffers)
  {
    delete buffer;
    buffer = nullptr;
  }
  mGPUSkinVertexBuffers.Clear();
}

int32 ZOSkinnedMesh::FindBoneIndex(const ZUID& inBoneID) const
{
  // Linear search; if two bones share an ID, the lower index wins.
  for (int32 i = 0; i < mBones.GetLength(); ++i)
  {
    if (mBones[i].mID == inBoneID)
      return i;
  }
  return -1;
}

int32 ZOSkinnedMesh::FindBlendShapeIndex(const ZUID& inBlendShapeID) const
{
  for (int32 i = 0; i < mBlendShapes.GetLength(); ++i)
  {
    if (mBlendShapes[i].mID == inBlendShapeID)
      return i;
  }
  return -1;
}

void ZOSkinnedMesh::GetChildBoneIndices(int32 inParentIndex, ZUArray<uint16>& outIndices) const
{
  for (int32 i = 0; i < mBones.GetLength(); ++i)
  {
    // Finds direct children only, not deeper descendants, and appends to whatever the array
    // already holds.
    if (mBones[i].mParentIndex == inParentIndex)
      outIndices.Append(uint16(i));
  }
}

void ZOSkinnedMesh::ResetMirrorBoneIndices()
{
  for (int32 i = 0; i < mBones.GetLength(); ++i)
    mBones[i].mMirrorBoneIndex = i;
}

void ZOSkinnedMesh::AddBlendShape(const ZCBlendShape& inBlendShape)
{
  // A shape with a known ID is replaced in place, so its index does not change. Animation channels
  // refer to shapes by index and would otherwise move the wrong one.
  int32 index = FindBlendShapeIndex(inBlendShape.mID);
  if (index >= 0)
  {
    ZCBlendShape& shape = mBlendShapes[index];
    // The caller may pass the very entry that is stored here; then there is nothing to copy.
    if (&shape != &inBlendShape)
    {
      shape.mID = inBlendShape.mID;
      shape.mImportTime = inBlendShape.mImportTime;
      shape.mImportedFileName = inBlendShape.mImportedFileName;
      shape.mSections = inBlendShape.mSections;
    }
  }
  else
  {
    mBlendShapes.Append(inBlendShape);
    index = mBlendShapes.GetLength() - 1;
  }
  // The shape just added or replaced becomes the default at full weight, which the editor shows on
  // donks that have no blend shape animation.
  mDefaultBlendShapeIndex = index;
  mDefaultBlendShapeAmount = 1.0f;
}

void ZOSkinnedMesh::ComputeBlendShapeSection(ZCBlendShapeSection& outSection, const ZCMeshSection& inTarget,
                                             const ZCMeshSection& inBase) const
{
  // A start of -1 with empty arrays means the shape moves nothing in this section;
  // GatherBlendShapes skips such sections.
  outSection.mStartVertIndex = -1;
  outSection.mVertPositionDeltas.Clear();
  outSection.mVertNormalDeltas.Clear();
  outSection.mTextureTangentDeltas.Clear();
  outSection.mTextureBinormalDeltas.Clear();

  // Only vertices both sections hold in all four arrays are compared.
  int32 count = inBase.mVertPositions.GetLength();
  const ZUArray<ZCVector3>* arrays[8] = {&inTarget.mVertPositions,    &inBase.mVertPositions,
                                         &inTarget.mVertNormals,      &inBase.mVertNormals,
                                         &inTarget.mTextureTangents,  &inBase.mTextureTangents,
                                         &inTarget.mTextureBinormals, &inBase.mTextureBinormals};
  for (const ZUArray<ZCVector3>* array : arrays)
    count = array->GetLength() < count ? array->GetLength() : count;

  int32 first = -1;
  int32 last = -1;
  for (int32 i = 0; i < count; ++i)
  {
    const bool differs = !(inTarget.mVertPositions[i] == inBase.mVertPositions[i]) ||
                         !(inTarget.mVertNormals[i] == inBase.mVertNormals[i]) ||
                         !(inTarget.mTextureTangents[i] == inBase.mTextureTangents[i]) ||
                         !(inTarget.mTextureBinormals[i] == inBase.mTextureBinormals[i]);
    if (differs)
    {
      if (first < 0)
        first = i;
      last = i;
    }
  }
  if (first < 0)
    return;
  // The run covers everything from the first to the last changed vertex, unchanged ones included.
  // Changes at vertices 10 and 13 give a start of 10 and four entries, the middle two holding the
  // differences of vertices 11 and 12. This lets a vertex find its delta by subtraction alone.
  outSection.mStartVertIndex = first;
  for (int32 i = first; i <= last; ++i)
  {
    outSection.mVertPositionDeltas.Append(inTarget.mVertPositions[i] - inBase.mVertPositions[i]);
    outSection.mVertNormalDeltas.Append(inTarget.mVertNormals[i] - inBase.mVertNormals[i]);
    outSection.mTextureTangentDeltas.Append(inTarget.mTextureTangents[i] - inBase.mTextureTangents[i]);
    outSection.mTextureBinormalDeltas.Append(inTarget.mTextureBinormals[i] - inBase.mTextureBinormals[i]);
  }
}

// ---------------------------------------------------------------------------------------------
// CPU skinning.

namespace
{
struct ZCActiveBlendShape
{
  // Points into the mesh's blend shape array, so it is valid only while that array stays
  // unchanged.
  const ZCBlendShapeSection* mSection;
  float mWeight;
};

// The active shapes' sections of this mesh section, at most 16. A shape without a section here
// moves nothing and is left out.
int32 GatherBlendShapes(const ZOSkinnedMesh* inMesh, int32 inSectionIndex, const ZOSkinnedMeshDonk* inDonk,
                        ZCActiveBlendShape* outShapes)
{
  int32 count = 0;
  // Does not check for room in outShapes. The channel loop tests the count before each call, and
  // the default shape is added only when the array is still empty.
  auto add = [&](int32 inShapeIndex, float inWeight) {
    if (!inMesh->mBlendShapes.IsValidIndex(inShapeIndex))
      return;
    const ZCBlendShape& shape = inMesh->mBlendShapes[inShapeIndex];
    if (!shape.mSections.IsValidIndex(inSectionIndex))
      return;
    const ZCBlendShapeSection& section = shape.mSections[inSectionIndex];
    if (section.mStartVertIndex < 0 || section.mVertPositionDeltas.IsEmpty())
      return;
    outShapes[count].mSection = &section;
    outShapes[count].mWeight = inWeight;
    ++count;
  };
  // An animation on the donk takes over completely: even if all its channels are zero, the
  // editor's default shape is not used.
  if (inDonk->mBlendShapeAnimPtr)
  {
    for (const ZCBlendShapeAnimChannel& channel : inDonk->mBlendShapeAnimPtr->mChannels)
    {
      // The limit counts shapes that were added, so channels at zero or without data in this
      // section take up no slot.
      if (count >= kMaxActiveBlendShapes)
        break;
      float value = 0.0f;
      int32 segment = 0;
      float t = 0.0f;
      if (!channel.mInterpolator.FindSegment(inDonk->mBlendShapeAnimPos, segment, t) ||
          !channel.mInterpolator.EvaluateSegment(segment, t, value))
        continue;
      if (value != 0.0f)
        add(channel.mBlendShapeIndex, value);
    }
  }
  else if (gIsEditor && inMesh->mDefaultBlendShapeIndex >= 0 &&
           inMesh->mDefaultBlendShapeIndex < inMesh->mBlendShapes.GetLength())
  {
    add(inMesh->mDefaultBlendShapeIndex, inMesh->mDefaultBlendShapeAmount);
  }
  return count;
}

inline void WriteVector(uint8*& ioOut, const ZCVector3& inV)
{
  // Three floats, packed with no gap after the previous field. Moving the pointer on is what sets
  // the record's layout.
  std::memcpy(ioOut, &inV, 12);
  ioOut += 12;
}
}  // namespace

void ZUCPUSkinnedMeshVertexDeclarationAssembler::FillVertices(void* outDestination, ZOSkinnedMeshDonk* inDonk)
{
  // The destination must have room for every vertex of the section. With normals, colours and
  // texture coordinates a record takes 12 + 36 + 4 + 8 = 60 bytes.
  const ZOSkinnedMesh* mesh = static_cast<const ZOSkinnedMesh*>(mObject);
  const ZCMeshSection* section = mMeshSection;
  if (!outDestination || !inDonk || !mesh || !section)
    return;

  ZCActiveBlendShape shapes[kMaxActiveBlendShapes];
  const int32 shapeCount = GatherBlendShapes(mesh, mSectionIndex, inDonk, shapes);

  // The layout Assemble builds: an array takes part when it is not empty.
  const int32 vertexCount = section->mVertPositions.GetLength();
  const bool hasNormals = !section->mVertNormals.IsEmpty();
  // Each array counts only if the one before it is there, so tangents without normals are ignored.
  // Once there are normals, a tangent and a binormal are written in any case, made up where the
  // section has none.
  const bool hasTangents = hasNormals && !section->mTextureTangents.IsEmpty();
  const bool hasBinormals = hasTangents && !section->mTextureBinormals.IsEmpty();
  const bool hasColors = !section->mVertColors.IsEmpty();
  const bool hasUVs = !section->mTextureCoordinates.IsEmpty();

  // Limited to the shorter of skeleton and matrix list, so a donk whose matrices are not all
  // filled in cannot cause a read past the end.
  int32 boneCount = mesh->mBones.GetLength();
  if (inDonk->mVertTransformBoneMatrix.GetLength() < boneCount)
    boneCount = inDonk->mVertTransformBoneMatrix.GetLength();
  const ZCMatrix* boneMatrices = inDonk->mVertTransformBoneMatrix.GetBasePtr();
  // Counted in slots, not vertices: each vertex owns four in a row, so vertex 2 uses slots 8 to
  // 11.
  const int32 influenceCount =
      section->mBoneIndices.GetLength() < section->mBoneWeights.GetLength() ? section->mBoneIndices.GetLength()
                                                                           : section->mBoneWeights.GetLength();
  const ZCVector3 zAxis(0.0f, 0.0f, 1.0f);

  uint8* out = static_cast<uint8*>(outDestination);
  for (int32 v = 0; v < vertexCount; ++v)
  {
    // The weighted sum of the bone matrices, over all 16 elements.
    ZCMatrix s;
    // Starts from zero because the influences are summed. Weights 0.75 and 0.25 on bones that
    // shift x by 4 and 8 give a shift of 3 + 2 = 5. The sum is not rescaled, so a vertex's weights
    // have to add up to 1.
    std::memset(s.mElements, 0, sizeof(s.mElements));
    for (int32 k = 0; k < 4; ++k)
    {
      const int32 slot = v * 4 + k;
      if (slot >= influenceCount)
        break;
      const int32 bone = section->mBoneIndices[slot];
      // -1 is no influence; so is a bone outside the skeleton.
      if (bone < 0 || bone >= boneCount)
        continue;
      const float weight = section->mBoneWeights[slot];
      const float* m = boneMatrices[bone].mElements;
      for (int32 e = 0; e < 16; ++e)
        s.mElements[e] += weight * m[e];
    }

    ZCVector3 p = section->mVertPositions[v];
    ZCVector3 n = hasNormals ? ReadOrZero(section->mVertNormals, v) : ZCVector3(0.0f, 0.0f, 0.0f);
    ZCVector3 t = hasTangents ? ReadOrZero(section->mTextureTangents, v) : ZCVector3(0.0f, 0.0f, 0.0f);
    ZCVector3 b = hasBinormals ? ReadOrZero(section->mTextureBinormals, v) : ZCVector3(0.0f, 0.0f, 0.0f);

    for (int32 i = 0; i < shapeCount; ++i)
    {
      const ZCBlendShapeSection& shape = *shapes[i].mSection;
      // Turns the vertex number into a position in the shape's run. With a start of 10, vertex 12
      // reads entry 2, while vertex 9 gives -1 and is left alone.
      const int32 j = v - shape.mStartVertIndex;
      if (j < 0 || j >= shape.mVertPositionDeltas.GetLength())
        continue;
      const float w = shapes[i].mWeight;
      // Deltas are added before skinning because they were taken between unskinned sections, so
      // the bones then carry the changed shape along.
      p += shape.mVertPositionDeltas[j] * w;
      // Shorter delta arrays move only what they hold.
      if (j < shape.mVertNormalDeltas.GetLength())
        n += shape.mVertNormalDeltas[j] * w;
      if (j < shape.mTextureTangentDeltas.GetLength())
        t += shape.mTextureTangentDeltas[j] * w;
      if (j < shape.mTextureBinormalDeltas.GetLength())
        b += shape.mTextureBinormalDeltas[j] * w;
      // Done after every shape and not once at the end, so with several shapes the order of the
      // channels has a slight effect on the directions.
      n.NormalizeIfNonZero();
      t.NormalizeIfNonZero();
      b.NormalizeIfNonZero();
    }

    WriteVector(out, s.TransformPoint(p));
    if (hasNormals)
    {
      WriteVector(out, s.TransformDirection(n));
      if (hasTangents)
      {
        WriteVector(out, s.TransformDirection(t));
        // A missing binormal is the cross product of tangent and normal, in the same order as in
        // the branch without tangents, so both give the same handedness.
        WriteVector(out, s.TransformDirection(hasBinormals ? b : (t ^ n)));
      }
      else
      {
        // Without tangents, one is made by flattening the z axis onto the plane of the normal. For
        // n = (0.6, 0, 0.8) the projection is (-0.48, 0, 0.36) with length 0.6, which gives (-0.8,
        // 0, 0.6), at right angles to n. A normal along z leaves nothing to project, so the x axis
        // is used.
        ZCVector3 tangent(1.0f, 0.0f, 0.0f);
        if (!(n == zAxis))
        {
          // A normal along -z (or a zero one) has no projection; it keeps the x axis too.
          const ZCVector3 projected = zAxis - n * n.mZ;
          if (!projected.IsZero())
            tangent = projected * projected.GetInverseLength();
        }
        WriteVector(out, s.TransformDirection(tangent));
        WriteVector(out, s.TransformDirection(tangent ^ n));
      }
    }
    if (hasColors)
    {
      // A colour array that is too short gives zero, but the four bytes are still written; leaving
      // them out would shift every record after this one. The same holds for the texture
      // coordinates below.
      const uint32 color = ReadOrZero(section->mVertColors, v);
      std::memcpy(out, &color, 4);
      out += 4;
    }
    if (hasUVs)
    {
      const ZCVector2 uv = ReadOrZero(section->mTextureCoordinates, v);
      std::memcpy(out, &uv, 8);
      out += 8;
    }
  }
}
