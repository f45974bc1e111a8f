// Solid-geometry brush meshes and donks (see CSGMesh.h).
#include "engine/mesh/CSGMesh.h"

#include <cmath>

#include "engine/render/DebugDraw.h"
#include "engine/render/RenderEngineFace.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "engine/render/Materials.h"

// Builds box brush geometry from three half extents and turns brush meshes into world-space
// triangles and planes. The constant tables below are the shared source: the box rebuild and the
// box donk's planes both take corners and normals from them, so the two agree. Extents reach the
// mesh through the rebuild, which renews vertices, collision box and bounds together; writing the
// member alone changes none of these. Drawing passes from the box donk through the brush donk to
// the rigid mesh donk, and the box donk then adds its editor lines.
ZREFL_DEFINE_CLASS(ZOCSGMesh, ZOCSGMESH_MEMBERS)
ZREFL_DEFINE_CLASS(ZOCSGBoxMesh, ZOCSGBOXMESH_MEMBERS)
ZREFL_DEFINE_CLASS(ZOCSGMeshDonk, ZOCSGMESHDONK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOCSGBoxMeshDonk, ZOCSGBOXMESHDONK_MEMBERS)

ZFCSGBoolOpLinkQuery gCSGBoolOpLinkQuery = nullptr;

namespace
{
// Corners as ZCBox3::GetVertexBox numbers them, in units of the half extents.
constexpr float kCorners[8][3] = {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1},
                                  {-1, -1, 1},  {-1, 1, 1},  {1, 1, 1},  {1, -1, 1}};
// Each row is wound so that (B - A) x (C - A) of its first three corners points out of the box.
// Face 0 starts (-1,-1,-1), (-1,1,-1), (1,1,-1): (0,2,0) x (2,2,0) gives (0,0,-4), which agrees
// with row 0 of kFaceNormals. Reordering one table alone breaks that match.
constexpr int32 kFaces[6][4] = {{0, 1, 2, 3}, {1, 5, 6, 2}, {2, 6, 7, 3}, {4, 7, 6, 5}, {4, 0, 3, 7}, {4, 5, 1, 0}};
constexpr float kFaceNormals[6][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {-1, 0, 0}};
// Indexed by position in a kFaces row, so every face spans the whole texture once, whatever its
// size.
constexpr float kFaceUVs[4][2] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};

ZCVector3 Corner(int32 inCorner, const ZCVector3& inExtents)
{
  return ZCVector3(kCorners[inCorner][0] * inExtents.mX, kCorners[inCorner][1] * inExtents.mY,
                   kCorners[inCorner][2] * inExtents.mZ);
}

ZCVector3 FaceNormal(int32 inFace)
{
  return ZCVector3(kFaceNormals[inFace][0], kFaceNormals[inFace][1], kFaceNormals[inFace][2]);
}

bool IsMainPass(uint32 inPassKind)
{
  // Only bit 0 is tested, so 0x1 and 0x3 both count as the main pass.
  return (inPassKind & 0x1) != 0;
}
}  // namespace

void ZOCSGMesh::ResetMaterials()
{
  if (mMaterials.GetLength() > 1)
    mMaterials.SetLength(1);
  // Without an engine object there is no default to fetch, and an empty list stays empty.
  if (mMaterials.IsEmpty() && ZFHasEngineObject())
    mMaterials.Append(ZFGetDefaultMaterial());
}

void ZOCSGBoxMesh::OnMemberVarChanged(const ZChar* inPath)
{
  // Whole strings are compared, so a component edit has to arrive as the bare name. A null path
  // rebuilds nothing but still goes on to the base class.
  if (inPath && (ZFStrCmp(inPath, u"mExtents") == 0 || ZFStrCmp(inPath, u"mX") == 0 ||
                 ZFStrCmp(inPath, u"mY") == 0 || ZFStrCmp(inPath, u"mZ") == 0))
    Rebuild();
  ZOCSGMesh::OnMemberVarChanged(inPath);
}

void ZOCSGBoxMesh::SetExtents(const ZCVector3& inExtents)
{
  mExtents = inExtents;
  Rebuild();
}

void ZOCSGBoxMesh::Rebuild()
{
  // Face normals are constants, so a negative extent would move a face to the other side while its
  // normal stayed: with mX = -2 the +X face would lie at x = -2. The positive values are stored
  // back into the member.
  mExtents = ZCVector3(std::fabs(mExtents.mX), std::fabs(mExtents.mY), std::fabs(mExtents.mZ));
  // Render units go before the sections are cleared, and CreatePlatformResources runs only once
  // the new section is full.
  DestroyRenderUnits();
  mMeshSections.Clear();
  mMeshSections.Append(ZCMeshSection{});
  ZCMeshSection& section = mMeshSections[0];
  for (int32 face = 0; face < 6; ++face)
  {
    const int32 base = section.mVertPositions.GetLength();
    for (int32 k = 0; k < 4; ++k)
    {
      // Neighbouring faces share no vertices, because a box corner needs a different normal on
      // each of its three faces.
      section.mVertPositions.Append(Corner(kFaces[face][k], mExtents));
      section.mVertNormals.Append(FaceNormal(face));
      section.mTextureCoordinates.Append(ZCVector2(kFaceUVs[k][0], kFaceUVs[k][1]));
    }
    // Two triangles fan out from the face's first corner. Face 2 has base 8 and gets 8, 9, 10 and
    // 8, 10, 11.
    const int32 indices[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    for (int32 index : indices)
      section.mIndices.Append(index);
  }
  CreatePlatformResources();
  ZUArray<ZCCollisionShapeBox>& boxes = mCollisionShapeDescription.mBoxes;
  // Only box 0 follows the extents; further boxes in the description are left as they are.
  if (boxes.IsEmpty())
  {
    ZCCollisionShapeBox box = {};
    box.mType = ECSK_Box;
    boxes.Append(box);
  }
  boxes[0].mOrigin = ZCVector3(0.0f, 0.0f, 0.0f);
  boxes[0].mRotation = ZCEulerRot(0, 0, 0);
  boxes[0].mDimensions = mExtents;
  ComputeBounds(true);
  UpdateBoundingSphereRadius();
}

void ZOCSGMeshDonk::Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind)
{
  // Other passes of a wireframe-only brush still reach the rigid mesh donk.
  if (!mOnlyDrawWireframe || !IsMainPass(inPassKind))
    ZORigidMeshDonk::Draw(inView, inLight, inPickIndex, inPassKind);
}

void ZOCSGMeshDonk::DrawBoolOpLink()
{
  ZCVector3 from, to;
  int32 op = 0;
  if (!gCSGBoolOpLinkQuery || !gCSGBoolOpLinkQuery(this, from, to, op))
    return;
  const ZCByteColor colors[3] = {kDebugHitColor, kDebugNoHitColor, kDebugWhiteColor};
  // The operation is clamped before it indexes the colours: -1 takes entry 0 and 7 takes entry 2.
  ZRDrawDebugArrow(from, to, 0.2f, colors[op < 0 ? 0 : (op > 2 ? 2 : op)]);
}

void ZOCSGMeshDonk::GetWorldTrianglesAndPlanes(ZUArray<ZCTexturedTriangle3>& outTriangles,
                                               ZUArray<ZCPlane3>& outPlanes)
{
  if (!mRigidMesh)
    return;
  for (const ZCMeshSection& section : mRigidMesh->mMeshSections)
  {
    const int32 vertexCount = section.mVertPositions.GetLength();
    // All or nothing per section: with equal counts, one range check on the index covers both
    // arrays.
    const bool hasUVs = section.mTextureCoordinates.GetLength() == vertexCount;
    // A trailing partial triangle is ignored: 38 indices are read as 36, that is 12 triangles.
    const int32 wholeIndices = section.mIndices.GetLength() - section.mIndices.GetLength() % 3;
    for (int32 first = 0; first < wholeIndices; first += 3)
    {
      ZCVector3 corners[3];
      ZCVector2 uvs[3];
      bool valid = true;
      for (int32 k = 0; k < 3; ++k)
      {
        const int32 index = section.mIndices[first + k];
        if (index < 0 || index >= vertexCount)
        {
          valid = false;
          break;
        }
        corners[k] = mObjectToWorld.TransformPoint(section.mVertPositions[index]);
        uvs[k] = hasUVs ? section.mTextureCoordinates[index] : ZCVector2(0.0f, 0.0f);
      }
      if (!valid)
      {
        // Container data: a bad index drops the triangle rather than invent corners.
        ZFPrintf(gTextWriter, u"Warning: Tried to create a triangle from index and vertex buffers with invalid indices");
        continue;
      }
      const ZCTexturedTriangle3 triangle(ZCTriangle3(corners[0], corners[1], corners[2], true), uvs[0], uvs[1], uvs[2]);
      outTriangles.Append(triangle);
      outPlanes.Append(ZCPlane3(triangle.A, triangle.normal));
    }
  }
}

void ZOCSGBoxMeshDonk::Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind)
{
  ZOCSGMeshDonk::Draw(inView, inLight, inPickIndex, inPassKind);
  if (!gIsEditor || !IsMainPass(inPassKind) || !mRigidMesh)
    return;
  const ZCVector3 scale = mObjectToWorld.GetScale();
  // A zero scale on one axis flattens the box; both the outlines and the link are then left out.
  if (ZFMin(ZFMin(std::fabs(scale.mX), std::fabs(scale.mY)), std::fabs(scale.mZ)) <= 0.0f)
    return;
  for (const ZCMeshSection& section : mRigidMesh->mMeshSections)
  {
    // Relies on Rebuild storing each face as four consecutive vertices in outline order. Every
    // group is drawn as a closed loop, (k + 1) % 4 joining corner 3 back to corner 0.
    const int32 whole = section.mVertPositions.GetLength() - section.mVertPositions.GetLength() % 4;
    for (int32 first = 0; first < whole; first += 4)
      for (int32 k = 0; k < 4; ++k)
        ZRDrawDebugLine(mObjectToWorld.TransformPoint(section.mVertPositions[first + k]),
                        mObjectToWorld.TransformPoint(section.mVertPositions[first + (k + 1) % 4]), kDebugWhiteColor);
  }
  DrawBoolOpLink();
}

void ZOCSGBoxMeshDonk::GetWorldTrianglesAndPlanes(ZUArray<ZCTexturedTriangle3>& outTriangles,
                                                  ZUArray<ZCPlane3>& outPlanes)
{
  // The base call's planes go to a local list, since a box wants six planes rather than one for
  // each of its 12 triangles. The triangles go straight to the caller's list.
  ZUArray<ZCPlane3> perTriangle;
  ZOCSGMeshDonk::GetWorldTrianglesAndPlanes(outTriangles, perTriangle);
  const ZOCSGBoxMesh* box = dynamic_cast<ZOCSGBoxMesh*>(mRigidMesh);
  // With a mesh of another class the per-triangle planes are handed on unchanged.
  if (!box)
  {
    for (const ZCPlane3& plane : perTriangle)
      outPlanes.Append(plane);
    return;
  }
  for (int32 face = 0; face < 6; ++face)
  {
    ZCVector3 normal = mObjectToWorld.TransformDirection(FaceNormal(face));
    // Scale in mObjectToWorld also stretches the direction, so it is brought back to unit length
    // for the plane.
    normal.NormalizeIfNonZero();
    outPlanes.Append(ZCPlane3(mObjectToWorld.TransformPoint(Corner(kFaces[face][0], box->mExtents)), normal));
  }
}
