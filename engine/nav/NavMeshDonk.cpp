// The nav-mesh donk and the builder records it embeds, and its drawing: the faces as filled fans
// with green edges, and on request the connections, the entity links and the build's walkable
// outlines, all into the frame's debug batch.
#include "engine/nav/NavMeshDonk.h"

#include "engine/mesh/DonkOwner.h"
#include "engine/nav/NavWorldFace.h"
#include "engine/render/CameraView.h"
#include "engine/render/DebugDraw.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/core/TextWriter.h"

// Emits the reflection definitions for the builder records and the donk, then implements the
// donk's loading, bounds and drawing. Loading drops null entity references, checks the mesh,
// empties it on failure and validates what is left before the base class takes over. Bounds are
// rebuilt from the vertices, which the mesh holds in world space. Drawing reads the same mesh and
// the builder's data without changing either, once tests on light, editor, switch and selection
// have passed.
ZREFL_DEFINE_RECORD(ZCNMBVertexAdjecencyInfo, ZCNMBVERTEXADJECENCYINFO_MEMBERS)
ZREFL_DEFINE_RECORD(ZCNMBFloodFillFaceInfo, ZCNMBFLOODFILLFACEINFO_MEMBERS)
ZREFL_DEFINE_RECORD(ZCMBFlatTriangleFloodFill, ZCMBFLATTRIANGLEFLOODFILL_MEMBERS)
ZREFL_DEFINE_RECORD(ZCNMBWalkableSurfaceCutupObstacleFace, ZCNMBWALKABLESURFACECUTUPOBSTACLEFACE_MEMBERS)
ZREFL_DEFINE_RECORD(ZCNMBWalkableSurfaceCutupWalkabkeFace, ZCNMBWALKABLESURFACECUTUPWALKABKEFACE_MEMBERS)
ZREFL_DEFINE_RECORD(ZCNMBWalkableSurfaceCutup, ZCNMBWALKABLESURFACECUTUP_MEMBERS)
ZREFL_DEFINE_RECORD(ZCNavMeshBuilder, ZCNAVMESHBUILDER_MEMBERS)
ZREFL_DEFINE_CLASS(ZONavMeshDonk, ZONAVMESHDONK_MEMBERS)

int32 gDrawNavMesh = 0;

namespace
{
// An object flag of the owner: selected in the editor.
constexpr uint32 kSelectedObjectFlag = 0x40;
// The ambient pass's light type, in which the mesh is drawn once.
constexpr int32 kAmbientLightType = 3;

const ZCByteColor kToggleableFaceColor(255, 165, 0, 255);
const ZCByteColor kFaceColor(0, 125, 0, 50);
const ZCByteColor kEdgeColor(0, 255, 0, 255);
const ZCByteColor kConnectionColor(255, 0, 0, 255);
const ZCByteColor kEntityLinkColor(0, 0, 255, 255);
const ZCByteColor kWalkableSurfaceColor(255, 255, 255, 255);
const ZCByteColor kObstacleColor(255, 0, 0, 255);

// The modulo joins the last point back to the first: four points give 0-1, 1-2, 2-3 and 3-0. An
// empty list draws nothing.
void DrawClosedOutline(const ZUArray<ZCVector3>& inPoints, const ZCByteColor& inColor)
{
  const int32 n = inPoints.GetLength();
  for (int32 k = 0; k < n; ++k)
    ZRDrawDebugLine(inPoints[k], inPoints[(k + 1) % n], inColor);
}
}  // namespace

ZONavMeshDonk::ZONavMeshDonk()
    : mNavMesh(),
      mNavMeshBuilder(),
      mDrawWhenNotSelected(0),
      mDrawConnections(0),
      mDrawEntityLinks(0),
      mDrawDefinedWalkableSurfaces(0),
      mBoundingBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),
      mBoundingSphereRadius(0.0f)
{
}

void ZONavMeshDonk::UpdateLocalBounds()
{
  // The box grows from a point at the origin, so it contains the donk's origin even when the
  // vertices lie to one side: x values from 3 to 5 give a box from 0 to 5. An empty mesh leaves a
  // zero box and radius.
  mBoundingBox = ZCBox3(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  mBoundingSphereRadius = 0.0f;
  for (const ZCNavMeshVertex& vertex : mNavMesh.mVertices)
  {
    // Vertices are in world space and the bounds in donk space, so the result depends on the
    // current mWorldToObject.
    const ZCVector3 p = mWorldToObject.TransformPoint(vertex.mLocation);
    mBoundingBox.mMin = ZCVector3(ZFMin(mBoundingBox.mMin.mX, p.mX), ZFMin(mBoundingBox.mMin.mY, p.mY),
                                  ZFMin(mBoundingBox.mMin.mZ, p.mZ));
    mBoundingBox.mMax = ZCVector3(ZFMax(mBoundingBox.mMax.mX, p.mX), ZFMax(mBoundingBox.mMax.mY, p.mY),
                                  ZFMax(mBoundingBox.mMax.mZ, p.mZ));
    // Measured from the donk's origin, not from the middle of the box.
    mBoundingSphereRadius = ZFMax(mBoundingSphereRadius, p.GetLength());
  }
}

bool ZONavMeshDonk::CheckLoadedMesh()
{
  ZUString problem;
  const bool kept = mNavMesh.CheckLoaded(problem);
  if (!kept)
  {
    ZFPrintf(gTextWriter, u"NavMesh %ls: %ls; the mesh is emptied", GetFullPath().GetCString(), problem.GetCString());
    mNavMesh.Clear();
  }
  // Runs after a failed check too, then on the emptied mesh.
  mNavMesh.Validate(0);
  return kept;
}

void ZONavMeshDonk::PostLoad()
{
  mNavMesh.RemoveNullEntities();
  CheckLoadedMesh();
  // The base post-load comes last, so it sees the mesh as checked or emptied.
  ZOVisibleDonk::PostLoad();
}

void ZONavMeshDonk::Draw(ZUCameraView* inView, ZCRenderLight* inLight, int32 inPickIndex, uint32 inPassKind)
{
  (void)inView;
  (void)inPickIndex;
  (void)inPassKind;
  if (inLight && inLight->mLightType != kAmbientLightType)
    return;
  // In the editor the switch is not consulted; the selection test below decides there.
  if (!gIsEditor && !gDrawNavMesh)
    return;
  // A donk without an owner counts as not selected, so in the editor it shows only with
  // mDrawWhenNotSelected.
  const bool selected = mOwner && (ZFGetDonkOwnerObjectFlags(mOwner) & kSelectedObjectFlag);
  if (gIsEditor && !mDrawWhenNotSelected && !selected)
    return;

  const ZCNavMesh& mesh = mNavMesh;
  const int32 vertexCount = mesh.mVertices.GetLength();
  const int32 faceCount = mesh.GetFaceCount();
  ZUArray<ZCVector3> points;
  for (const ZCNavMeshFace& face : mesh.mFaces)
  {
    if (!face.mIsActive)
      continue;
    points.Reset();
    bool valid = true;
    for (int32 index : face.mVertices)
    {
      // A mesh being edited may hold an index the load checks never saw: no face is drawn
      // from outside the vertex list.
      if (index < 0 || index >= vertexCount)
      {
        valid = false;
        break;
      }
      points.Append(mesh.mVertices[index].mLocation);
    }
    // The test for zero also protects the division by n below.
    const int32 n = points.GetLength();
    if (!valid || n == 0)
      continue;
    ZCVector3 center(0.0f, 0.0f, 0.0f);
    for (const ZCVector3& point : points)
      center += point;
    center = center * (1.0f / static_cast<float>(n));
    const ZCByteColor& fill = face.mShouldNotOptimizeOutFace == 1 ? kToggleableFaceColor : kFaceColor;
    // k runs up to n so that points[k % n] closes the fan: a quad gives the sides 0-1, 1-2, 2-3
    // and 3-0 around the centre.
    for (int32 k = 1; k <= n; ++k)
      ZRDrawDebugTriangle(center, points[k - 1], points[k % n], fill);
    for (int32 k = 1; k <= n; ++k)
      ZRDrawDebugLine(points[k - 1], points[k % n], kEdgeColor);

    if (mDrawConnections)
    {
      // The second bound protects points[e] when a face has more edges than vertices.
      for (int32 e = 0; e < face.mEdges.GetLength() && e < n; ++e)
      {
        const int32 other = face.mEdges[e].mAdjecentFace;
        if (other == INVALID_NAV_MESH_ID || other < 0 || other >= faceCount)
          continue;
        // The line goes from the edge's middle halfway to the neighbour's centre: from x 0 towards
        // a centre at x 4 it ends at x 2.
        const ZCVector3 middle = (points[e] + points[(e + 1) % n]) * 0.5f;
        ZRDrawDebugLine(middle, middle + (mesh.mFaces[other].mCenter - middle) * 0.5f, kConnectionColor);
      }
    }
    if (mDrawEntityLinks)
    {
      for (ZEEntity* entity : face.mEntities)
        if (entity)
          ZRDrawDebugLine(ZFNavGetLocation(entity), face.mCenter, kEntityLinkColor);
    }
  }

  if (mNavMeshBuilder.mBuildMethod != 0)
    return;
  const ZCNMBWalkableSurfaceCutup& cutup = mNavMeshBuilder.mWalkableSurfaceCutup;
  if (mDrawDefinedWalkableSurfaces)
  {
    for (const ZCNMBWalkableSurfaceCutupObstacleFace& surface : cutup.mWalkableSurfaces)
    {
      if (surface.mVertices.GetLength() <= 2)
        continue;
      points.Reset();
      // Defined surfaces are stored in donk space and need the transform; the obstacle faces below
      // are drawn as stored, in world space.
      for (const ZCVector3& corner : surface.mVertices)
        points.Append(mObjectToWorld.TransformPoint(corner));
      DrawClosedOutline(points, kWalkableSurfaceColor);
    }
  }
  // Not tied to mDrawDefinedWalkableSurfaces: obstacle faces show whenever the cutup holds some.
  for (const ZCNMBWalkableSurfaceCutupObstacleFace& obstacle : cutup.mInBuildObstacleFaces)
  {
    const int32 n = obstacle.mVertices.GetLength();
    if (n == 0)
      continue;
    DrawClosedOutline(obstacle.mVertices, kObstacleColor);
    ZCVector3 average(0.0f, 0.0f, 0.0f);
    for (const ZCVector3& vertex : obstacle.mVertices)
      average += vertex;
    average = average * (1.0f / static_cast<float>(n));
    ZRDrawDebugLine(average, average + obstacle.mNormal * 5.0f, kObstacleColor);
  }
}
