/*
 * Turns mesh sections held in system memory into device buffers, then draws and ray-tests them.
 * Loading repairs the material list, computes the bounds and builds one render unit per section;
 * drawing walks those units with the donk's materials, and line checks use the units only to
 * choose which sections' triangles to test. Unit i belongs to section i throughout, so code that
 * adds or drops units has to keep the two arrays aligned. Building is skipped while the first unit
 * exists, so geometry changes must destroy the units before creating them again.
 */
#include "engine/mesh/RigidMesh.h"

#include "foundation/core/WideText.h"

#include <cstring>

#include "d3d/D3D.h"
#include "d3d/D3DGraphicsBuffers.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/D3DShaders.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/Lights.h"
#include "engine/render/CameraView.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/Materials.h"
#include "engine/render/PostEffects.h"
#include "engine/render/RenderEngineFace.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/object/ObjectIterators.h"

ZREFL_DEFINE_CLASS(ZOMesh, ZOMESH_MEMBERS)
ZREFL_DEFINE_CLASS(ZORigidMesh, ZORIGIDMESH_MEMBERS)

namespace
{
// Above this many vertices a 16-bit index cannot name every vertex.
constexpr int32 kMaxShortIndexVertices = 65536;
}  // namespace

// Without a buffer object or without indices nothing is created, so the unit simply has no index
// data. Bad indices are replaced rather than dropped, which keeps the triangle count equal to the
// one derived from the section.
void ZFFillSectionIndexBuffer(ZUPlatformIndexBuffer* ioBuffer, const ZUArray<int32>& inIndices, int32 inVertexCount,
                              ZOObject* inMesh)
{
  const int32 indexCount = inIndices.GetLength();
  if (!ioBuffer || indexCount <= 0)
    return;
  // At exactly 65,536 vertices the highest index is 65,535, which still fits 16 bits; one vertex
  // more makes the buffer wide.
  const bool wide = inVertexCount > kMaxShortIndexVertices;
  ioBuffer->Create(indexCount, wide ? 4 : 2, 0);
  // Lock reports success as 0; the area pointer is checked as well because the loop writes
  // straight through it.
  if (ioBuffer->Lock(0, 0, 0) != 0 || !ioBuffer->mLockedBufferArea)
    return;
  bool loggedBadIndex = false;
  for (int32 i = 0; i < indexCount; ++i)
  {
    int32 index = inIndices[i];
    if (index < 0 || index >= inVertexCount)
    {
      if (!loggedBadIndex)
        ZFPrintf(gTextWriter, u"Warning: mesh %ls has an index %d outside its %d vertices",
                 inMesh ? inMesh->GetFullPath().GetCString() : u"", index, inVertexCount);
      loggedBadIndex = true;
      index = 0;
    }
    if (wide)
      static_cast<uint32*>(ioBuffer->mLockedBufferArea)[i] = static_cast<uint32>(index);
    else
      static_cast<uint16*>(ioBuffer->mLockedBufferArea)[i] = static_cast<uint16>(index & 0xFFFF);
  }
  ioBuffer->Unlock();
}

// Both conditions count: a device pointer alone is not enough until the renderer has also reported
// itself ready.
bool ZFIsMeshDeviceAvailable()
{
  return gIsRendererReady && gD3DDevice != nullptr;
}

// A null path, an unknown path and an object of another class all give null, so callers have one
// case to test. The class check comes before the static cast, which checks nothing itself.
ZORigidMesh* FindRigidMeshByName(const ZChar* inPath)
{
  ZOObject* object = inPath ? ZFFindObject(inPath) : nullptr;
  if (!object || !ZORigidMesh::sClass || !object->IsOfClass(ZORigidMesh::sClass))
    return nullptr;
  return static_cast<ZORigidMesh*>(object);
}

// ---- ZOMesh ----

ZOMesh::ZOMesh()
    : mImportTime(0),
      mShouldSwitchYAndZ(0),
      mMinAngleToSmoothInDegrees(0.0f),
      mBoundingBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),
      mBoundingSphereRadius(0.0f)
{
}

// Length 0 means the section lacks this attribute and is not worth a warning. The logged flag
// belongs to the mesh, not the section, so a second bad array is rejected silently.
bool ZOMesh::HasVertexArray(const ZCMeshSection& inSection, int32 inLength)
{
  if (inLength == 0)
    return false;
  if (inLength == inSection.mVertPositions.GetLength())
    return true;
  if (!mLoggedBadArray)
  {
    mLoggedBadArray = true;
    ZFPrintf(gTextWriter, u"Warning: mesh %ls has a vertex array of %d entries for %d positions; it is not used",
             GetFullPath().GetCString(), inLength, inSection.mVertPositions.GetLength());
  }
  return false;
}

void ZOMesh::RepairMaterials()
{
  // Growing comes before the engine test, so the list matches the sections even when no default
  // material can be had yet; the new entries then stay null.
  while (mMaterials.GetLength() < mMeshSections.GetLength())
    mMaterials.Append(nullptr);
  if (!ZFHasEngineObject())
    return;
  for (ZODerivedMaterial*& material : mMaterials)
  {
    if (!material)
      material = ZFGetDefaultMaterial();
  }
}

void ZOMesh::UpdateBoundingSphereRadius()
{
  // Reads the box as it stands, so the bounds have to be computed first.
  mBoundingSphereRadius = ZFSqrt(mBoundingBox.GetBoundingRadiusSquared());
}

void ZOMesh::OnMemberVarChanged(const ZChar* inPath)
{
  if (inPath && ZFStrCmp(inPath, u"mMaterials") == 0)
  {
    RepairMaterials();
    if (ZORigidMeshDonk::sClass)
    {
      for (ZUObjectIterator<ZORigidMeshDonk> it(ZORigidMeshDonk::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
      {
        // The cast serves only to compare addresses; nothing is read through it.
        if (reinterpret_cast<ZOMesh*>(it.GetCurrent()->mRigidMesh) == this)
          it.GetCurrent()->UpdateMaterials();
      }
    }
  }
  ZOObject::OnMemberVarChanged(inPath);
}

void ZOMesh::PostLoad()
{
  // A stored list shorter than the sections would leave sections without a material.
  if (mMaterials.GetLength() < mMeshSections.GetLength())
  {
    ZFPrintf(gTextWriter, u"Warning: mesh %ls has %d materials for %d sections; the others use the default material",
             GetFullPath().GetCString(), mMaterials.GetLength(), mMeshSections.GetLength());
    while (mMaterials.GetLength() < mMeshSections.GetLength())
      mMaterials.Append(nullptr);
  }
  if (ZFHasEngineObject())
  {
    for (ZODerivedMaterial*& material : mMaterials)
    {
      if (!material)
        material = ZFGetDefaultMaterial();
    }
  }
  // ComputeBounds(false) takes a non-zero radius to mean that the stored box is good. The radius
  // is therefore refreshed only afterwards: refreshed first, it could become non-zero from an old
  // box and suppress the computation.
  ComputeBounds(false);
  UpdateBoundingSphereRadius();
  CreatePlatformResources();
  ZOObject::PostLoad();
}

void ZOMesh::PreSave()
{
  // Forced, because positions may have changed while the old non-zero radius would make an
  // unforced call return at once.
  ComputeBounds(true);
  UpdateBoundingSphereRadius();
}

void ZOMesh::ComputeBounds(bool inForce)
{
  if (!inForce && mBoundingSphereRadius != 0.0f)
    return;
  // Only section 0 passes true, which starts the box afresh; later sections extend it. A mesh
  // without sections keeps its previous box.
  for (int32 i = 0; i < mMeshSections.GetLength(); ++i)
    mBoundingBox.SetToBoundPoints(mMeshSections[i].mVertPositions, i == 0);
}

// ---- ZORigidMesh ----

ZORigidMesh::~ZORigidMesh()
{
  DestroyRenderUnits();
}

void ZORigidMesh::Delete()
{
  // Leaves the unit array empty, so the destructor's own call later finds nothing to free twice.
  DestroyRenderUnits();
  ZOObject::Delete();
}

void ZORigidMesh::ComputeBounds(bool inForce)
{
  if (!inForce && mBoundingSphereRadius != 0.0f)
    return;
  // The radius test has already been made here, so the base is forced. It must run before the
  // collision shapes, which are handed the box filled from the positions.
  ZOMesh::ComputeBounds(true);
  mCollisionShapeDescription.SetShapeTypes();
  mCollisionShapeDescription.GetBounds(mBoundingBox.mMin, mBoundingBox.mMax, false);
}

void ZORigidMesh::AppendCollisionOrientedBoxes(ZUArray<ZCOrientedBox3>& ioBoxes, const ZCMatrix& inToWorld)
{
  mCollisionShapeDescription.GetOrientedBoxes(ioBoxes, inToWorld);
}

// Builds one section's buffers, interleaving the usable arrays into a single vertex stream. The
// caller owns the result and frees it with ReleaseRenderUnit.
ZCRigidMeshRenderUnit* ZORigidMesh::BuildRenderUnit(const ZCMeshSection& inSection)
{
  const int32 vertexCount = inSection.mVertPositions.GetLength();
  const bool hasNormals = HasVertexArray(inSection, inSection.mVertNormals.GetLength());
  const bool hasColors = HasVertexArray(inSection, inSection.mVertColors.GetLength());
  const bool hasUVs = HasVertexArray(inSection, inSection.mTextureCoordinates.GetLength());
  // Tangents are used only with normals and binormals only with tangents, as each is stored or
  // derived relative to the one before.
  const bool hasTangents = hasNormals && HasVertexArray(inSection, inSection.mTextureTangents.GetLength());
  const bool hasBinormals = hasTangents && HasVertexArray(inSection, inSection.mTextureBinormals.GetLength());

  ZCRigidMeshRenderUnit* unit = new ZCRigidMeshRenderUnit;
  unit->mVertexBuffer = ZRCreateVertexBuffer();
  unit->mIndexBuffer = ZRCreateIndexBuffer();
  // The rigid-mesh layout of what this section can use (a rejected array is left out).
  unit->mVertexDeclaration = new ZUVertexDeclaration(0);
  // The order and sizes written in the loop below must match this layout. Normals bring tangent
  // and binormal with them, so a full vertex takes 12 + 36 + 4 + 8 = 60 bytes.
  ZFAddMeshSectionElements(*unit->mVertexDeclaration, true, hasNormals, hasColors, hasUVs);
  unit->mVertexDeclaration->CreatePlatformData();
  const int32 stride = unit->mVertexDeclaration->mStreamStrides[0];

  unit->mVertexBuffer->Create(vertexCount, stride, 0);
  if (unit->mVertexBuffer->Lock(0, 0, 0) == 0 && unit->mVertexBuffer->mLockedBufferArea)
  {
    uint8* out = static_cast<uint8*>(unit->mVertexBuffer->mLockedBufferArea);
    const ZCVector3 zAxis(0.0f, 0.0f, 1.0f);
    for (int32 i = 0; i < vertexCount; ++i)
    {
      // The offset is widened to 64 bits before multiplying, so a large vertex count cannot
      // overflow it.
      uint8* vertex = out + int64(i) * stride;
      std::memcpy(vertex, &inSection.mVertPositions[i], 12);
      vertex += 12;
      if (hasNormals)
      {
        const ZCVector3& normal = inSection.mVertNormals[i];
        ZCVector3 tangent;
        ZCVector3 binormal;
        if (hasTangents)
        {
          tangent = inSection.mTextureTangents[i];
          binormal = hasBinormals ? inSection.mTextureBinormals[i] : tangent ^ normal;
        }
        else
        {
          // For a normal along Z the projection below would give a zero vector: (0,0,1) - (0,0,1)
          // * 1. The X axis stands in for it.
          if (normal == ZCVector3(0.0f, 0.0f, 1.0f) || normal == ZCVector3(0.0f, 0.0f, -1.0f))
            tangent = ZCVector3(1.0f, 0.0f, 0.0f);
          else
          {
            // Removes from the Z axis its part along the normal, leaving a vector perpendicular to
            // a unit normal. For normal (1,0,0) the dot product is 0, the tangent is (0,0,1) and
            // the binormal (0,1,0).
            tangent = zAxis - normal * normal.Dot(zAxis);
            tangent.NormalizeIfNonZero();
          }
          binormal = tangent ^ normal;
        }
        std::memcpy(vertex, &normal, 12);
        std::memcpy(vertex + 12, &tangent, 12);
        std::memcpy(vertex + 24, &binormal, 12);
        vertex += 36;
      }
      if (hasColors)
      {
        std::memcpy(vertex, &inSection.mVertColors[i], 4);
        vertex += 4;
      }
      if (hasUVs)
        std::memcpy(vertex, &inSection.mTextureCoordinates[i], 8);
    }
    unit->mVertexBuffer->Unlock();
  }

  const int32 indexCount = inSection.mIndices.GetLength();
  ZFFillSectionIndexBuffer(unit->mIndexBuffer, inSection.mIndices, vertexCount, this);

  unit->mPrimitiveType = 3;
  unit->mMinVertexIndex = 0;
  unit->mMaxVertexIndex = unit->mVertexBuffer->mElementCount - 1;
  // Integer division drops an incomplete last triangle: 10 indices give 3 triangles.
  // LineCheckAllHits loops to this count too, so it stays within the index array.
  unit->mPrimitiveCount = indexCount / 3;
  return unit;
}

// Clears the caller's pointer through the reference, so releasing the same slot again does nothing
// and an emptied slot can be rebuilt.
void ZORigidMesh::ReleaseRenderUnit(ZCRigidMeshRenderUnit*& ioUnit)
{
  if (!ioUnit)
    return;
  delete ioUnit->mVertexBuffer;
  delete ioUnit->mIndexBuffer;
  delete ioUnit->mVertexDeclaration;
  delete ioUnit;
  ioUnit = nullptr;
}

void ZORigidMesh::CreatePlatformResources()
{
  if (!ZFIsMeshDeviceAvailable())
    return;
  // Units are built from slot 0 upwards, so a filled first slot means the build has been done.
  // Slots emptied by ReleasePlatformResources pass this test and are built again.
  if (!mRigidMeshRenderUnits.IsEmpty() && mRigidMeshRenderUnits[0])
    return;
  const int32 sectionCount = mMeshSections.GetLength();
  // The added slots are zeroed, which lets the build loop call ReleaseRenderUnit on them before
  // anything was built.
  if (mRigidMeshRenderUnits.GetLength() < sectionCount)
    mRigidMeshRenderUnits.InsertZeroed(0, sectionCount - mRigidMeshRenderUnits.GetLength());
  else if (mRigidMeshRenderUnits.GetLength() > sectionCount)
  {
    // The array holds plain pointers, so the surplus units have to be freed before the length is
    // cut.
    for (int32 i = sectionCount; i < mRigidMeshRenderUnits.GetLength(); ++i)
      ReleaseRenderUnit(mRigidMeshRenderUnits[i]);
    mRigidMeshRenderUnits.SetLength(sectionCount);
  }
  for (int32 i = 0; i < sectionCount; ++i)
  {
    // The first section without positions ends the list of drawn sections.
    if (mMeshSections[i].mVertPositions.IsEmpty())
    {
      // With five sections and no positions in section 2, units 0 and 1 stay and the last 5 - 2 =
      // 3 slots are freed and removed. Later sections are not drawn even if they have positions,
      // which keeps unit and section numbers equal.
      for (int32 j = i; j < mRigidMeshRenderUnits.GetLength(); ++j)
        ReleaseRenderUnit(mRigidMeshRenderUnits[j]);
      mRigidMeshRenderUnits.RemoveAt(i, mRigidMeshRenderUnits.GetLength() - i);
      break;
    }
    ReleaseRenderUnit(mRigidMeshRenderUnits[i]);
    mRigidMeshRenderUnits[i] = BuildRenderUnit(mMeshSections[i]);
  }
}

void ZORigidMesh::ReleasePlatformResources()
{
  if (!ZFIsMeshDeviceAvailable())
    return;
  for (ZCRigidMeshRenderUnit*& unit : mRigidMeshRenderUnits)
    ReleaseRenderUnit(unit);
}

// Unlike ReleasePlatformResources this does not ask for a ready device, and it drops the slots
// too, so it also serves teardown and geometry replacement.
void ZORigidMesh::DestroyRenderUnits()
{
  for (ZCRigidMeshRenderUnit*& unit : mRigidMeshRenderUnits)
    ReleaseRenderUnit(unit);
  mRigidMeshRenderUnits.Clear();
}

bool ZORigidMesh::LineCheck(const ZCMatrix& inWorldToObject, const ZCMatrix& inObjectToWorld, const ZCVector3& inStart,
                            const ZCVector3& inEnd, uint32 inFlags, ZCHitRecord& outHit)
{
  ZUArray<ZCHitRecord> hits;
  // All hits are gathered and scanned for the smallest parameter, so the result is the nearest
  // with or without flag 0x1. On a miss outHit is left untouched.
  const bool found = LineCheckAllHits(inWorldToObject, inObjectToWorld, inStart, inEnd, inFlags, hits);
  if (found)
  {
    int32 nearest = 0;
    for (int32 i = 1; i < hits.GetLength(); ++i)
    {
      if (hits[i].mTParam < hits[nearest].mTParam)
        nearest = i;
    }
    outHit = hits[nearest];
  }
  hits.Clear();
  return found;
}

// Tests in object space and reports in world space. Hits are appended to outHits, whose earlier
// entries stay; the return value speaks only for this call.
bool ZORigidMesh::LineCheckAllHits(const ZCMatrix& inWorldToObject, const ZCMatrix& inObjectToWorld,
                                   const ZCVector3& inStart, const ZCVector3& inEnd, uint32 inFlags,
                                   ZUArray<ZCHitRecord>& outHits)
{
  const ZCVector3 objectStart = inWorldToObject.TransformPoint(inStart);
  // The direction keeps its full length, so the hit parameter runs from 0 at the start to 1 at the
  // end and means the same in both spaces. For a world segment from x = 0 to x = 10, a parameter
  // of 0.25 lies at x = 2.5.
  const ZCVector3 objectDirection = inWorldToObject.TransformPoint(inEnd) - objectStart;
  const ZCVector3 worldDirection = inEnd - inStart;
  float maxT = 1.0f;
  bool found = false;
  // Sections without a render unit are passed over, so a mesh whose device data has not been built
  // reports no hits.
  for (int32 u = 0; u < mRigidMeshRenderUnits.GetLength() && u < mMeshSections.GetLength(); ++u)
  {
    const ZCRigidMeshRenderUnit* unit = mRigidMeshRenderUnits[u];
    if (!unit)
      continue;
    const ZCMeshSection& section = mMeshSections[u];
    for (int32 t = 0; t < unit->mPrimitiveCount; ++t)
    {
      const ZCTriangle3 triangle(section.mIndices, section.mVertPositions, 3 * t, false);
      const ZCVector3 normal = (triangle.B - triangle.A) ^ (triangle.C - triangle.A);
      ZCHitRecord hit = {};
      if (!ZFTriangleLineCheck(objectStart, objectDirection, triangle.A, triangle.B, triangle.C, normal, hit, maxT))
        continue;
      ZCHitRecord record = {};
      record.mHitDonk = nullptr;
      // The matrix may scale, so the normal is brought back to unit length after the transform.
      record.mNormal = inObjectToWorld.TransformDirection(hit.mNormal).GetNormalized();
      record.mLocation = inStart + worldDirection * hit.mTParam;
      record.mTParam = hit.mTParam;
      record.mBoneIndex = 0;
      outHits.Append(record);
      found = true;
      // Shortens the segment to this hit, so farther triangles fail the test from here on.
      if (inFlags & 0x1)
        maxT = hit.mTParam;
    }
  }
  return found;
}

// Corners are not shared between triangles, so each one can carry its own normal and UVs. Bounds
// and mMaterials are left as they are. An empty input leaves one section without positions, and so
// no render units.
void ZORigidMesh::SetFromTriangles(const ZUArray<ZCTexturedTriangle>& inTriangles, const ZCMatrix& inMatrix)
{
  // Must come first: CreatePlatformResources at the end returns early while a first unit exists,
  // and the old buffers would go on being drawn.
  DestroyRenderUnits();
  mMeshSections.Clear();
  mMeshSections.Append(ZCMeshSection{});
  ZCMeshSection& section = mMeshSections[0];
  const int32 count = inTriangles.GetLength() * 3;
  section.mIndices.InsertZeroed(0, count);
  section.mVertPositions.InsertZeroed(0, count);
  section.mVertNormals.InsertZeroed(0, count);
  section.mTextureCoordinates.InsertZeroed(0, count);
  for (int32 j = 0; j < inTriangles.GetLength(); ++j)
  {
    const ZCTexturedTriangle& triangle = inTriangles[j];
    const ZCVector3 corners[3] = {triangle.mTriangle.A, triangle.mTriangle.B, triangle.mTriangle.C};
    // The normal is carried through the matrix as it is: a scaled mesh keeps its scaled normal.
    const ZCVector3 normal = inMatrix.TransformDirection(triangle.mTriangle.normal);
    for (int32 k = 0; k < 3; ++k)
    {
      // Triangle 1, corner 2 lands in entry 5, and the index there is 5 as well.
      const int32 entry = 3 * j + k;
      section.mIndices[entry] = entry;
      section.mVertPositions[entry] = inMatrix.TransformPoint(corners[k]);
      section.mVertNormals[entry] = normal;
      section.mTextureCoordinates[entry] = triangle.mUVs[k];
    }
  }
  CreatePlatformResources();
}

namespace
{
// Vertex constants of the extra lights of a lit translucent draw: each light has its own nine
// vertex and two pixel registers, so a second light does not overwrite the first.
constexpr int32 kExtraLightVertexRegisters[2] = {109, 118};
// The first extra light fills pixel registers 102 and 103, the second 104 and 105.
constexpr int32 kExtraLightPixelRegisters[2] = {102, 104};

// Adds up to two more of the donk's lights to a draw, and only when the light being drawn has a
// view of its own.
void BindExtraLights(ZORigidMeshDonk* inDonk, ZCRenderLight* inLight)
{
  if (!inLight->mLight || !inLight->mLight->GetLightView())
    return;
  int32 slot = 0;
  for (ZOLightDonk* light : inDonk->mLighters)
  {
    // Skipped entries use up no slot, so the register blocks fill without gaps.
    if (!light || light == inLight->mLight)
      continue;
    if (slot >= 2)
      break;
    ZUCameraView* lightView = light->GetLightView();
    ZCRenderLight record = {};
    light->GetRenderLight(record);
    const int32 vertexBase = kExtraLightVertexRegisters[slot];
    ZRSetVertexShaderConstants(vertexBase, &record.mPosition.mX, 1);
    if (lightView)
    {
      ZCMatrix lightObject;
      lightObject.SetToProduct(lightView->mView, inDonk->mObjectToWorld);
      // In the first slot the position is in register 109, the light's view matrix in 110 to 113
      // and the object-to-light matrix in 114 to 117.
      ZRSetVertexShaderConstants(vertexBase + 1, lightView->mView.mElements, 4);
      ZRSetVertexShaderConstants(vertexBase + 5, lightObject.mElements, 4);
    }
    const int32 pixelBase = kExtraLightPixelRegisters[slot];
    ZRSetPixelShaderConstants(pixelBase, &record.mSpotParams.mX, 1);
    const float color[4] = {record.mColor.mR, record.mColor.mG, record.mColor.mB, record.mColor.mA};
    ZRSetPixelShaderConstants(pixelBase + 1, color, 1);
    ++slot;
  }
}
}  // namespace

// Draws the sections whose material takes part in this pass. Materials come from the donk rather
// than the mesh, so two donks can show the same mesh differently.
void ZORigidMesh::DrawSections(ZUCameraView* inView, ZCRenderLight* inLight, ZORigidMeshDonk* inDonk, int32 inPickID,
                               uint32 inPassKind)
{
  int32 cullSet = 0;
  for (int32 i = 0; i < mRigidMeshRenderUnits.GetLength(); ++i)
  {
    ZCRigidMeshRenderUnit* unit = mRigidMeshRenderUnits[i];
    // The donk's list may be shorter than the unit array; sections beyond it are not drawn.
    if (!unit || i >= inDonk->mMaterialToUse.GetLength())
      continue;
    ZOObject* chosen = nullptr;
    const int32 variant = inDonk->GetMaterialForDraw(chosen, inPickID, inDonk->mMaterialToUse[i]);
    ZODerivedMaterial* material = static_cast<ZODerivedMaterial*>(chosen);
    if (!material)
      continue;
    const uint32 flags = static_cast<uint32>(material->mMaterialFlags);
    // One shared bit is enough, except that a pass with 0x400 also demands 0x400 from the
    // material. Pass 0x401 with flags 0x001 shares a bit and is still skipped.
    if (!(inPassKind & flags) || ((inPassKind & 0x400) && !(flags & 0x400)))
      continue;

    ZCMatrix objectToView;
    objectToView.SetToProduct(inView->mView, inDonk->mObjectToWorld);
    const bool velocity = gMotionBlurEnabled && inLight->mLightType == ELT_DOFVelocity;
    // On the first velocity draw there is no earlier matrix, so the current one is stored as the
    // previous and the donk shows no motion.
    if (velocity && !inDonk->mDontNeedToResetPrevObjectToView)
    {
      inDonk->mPrevObjectToView = objectToView;
      inDonk->mDontNeedToResetPrevObjectToView = 1;
    }
    material->ApplyForLight(inView, inLight, inDonk, unit->mVertexDeclaration, inPassKind == 4 ? 0 : variant,
                            &cullSet);
    if (gUseLitAlpha && inLight->mLightType > ELT_AmbientEmissive)
    {
      ZOMaterial* root = material->GetRootMaterial();
      if (root && root->mBlendMode == EBM_Translucent)
        BindExtraLights(inDonk, inLight);
    }
    ZRSetVertexBuffer(0, unit->mVertexBuffer);
    ZRSetIndexBuffer(unit->mIndexBuffer);
    // A unit with fewer than three indices draws nothing, but the steps after the draw still run
    // for it.
    if (unit->mPrimitiveCount > 0)
      ZRDrawIndexedPrimitive(unit->mPrimitiveType, unit->mMinVertexIndex, unit->mMaxVertexIndex, 0,
                             unit->mPrimitiveCount);
    if (velocity)
      inDonk->mPrevObjectToView = objectToView;
    // ApplyForLight reports through cullSet that the cull mode was changed. The view's own mode is
    // put back so that the next section, or whatever is drawn next, does not inherit it.
    if (cullSet)
    {
      cullSet = 0;
      ZRSetCullMode(inView->mCullClockwise ? 1 : 2);
    }
  }
}
