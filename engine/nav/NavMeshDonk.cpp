// The nav-mesh donk and the builder records it embeds.
#include "engine/nav/NavMeshDonk.h"

#include "foundation/core/TextWriter.h"

ZREFL_DEFINE_RECORD(ZCNMBVertexAdjecencyInfo, ZCNMBVERTEXADJECENCYINFO_MEMBERS)
ZREFL_DEFINE_RECORD(ZCNMBFloodFillFaceInfo, ZCNMBFLOODFILLFACEINFO_MEMBERS)
ZREFL_DEFINE_RECORD(ZCMBFlatTriangleFloodFill, ZCMBFLATTRIANGLEFLOODFILL_MEMBERS)
ZREFL_DEFINE_RECORD(ZCNMBWalkableSurfaceCutupObstacleFace, ZCNMBWALKABLESURFACECUTUPOBSTACLEFACE_MEMBERS)
ZREFL_DEFINE_RECORD(ZCNMBWalkableSurfaceCutupWalkabkeFace, ZCNMBWALKABLESURFACECUTUPWALKABKEFACE_MEMBERS)
ZREFL_DEFINE_RECORD(ZCNMBWalkableSurfaceCutup, ZCNMBWALKABLESURFACECUTUP_MEMBERS)
ZREFL_DEFINE_RECORD(ZCNavMeshBuilder, ZCNAVMESHBUILDER_MEMBERS)
ZREFL_DEFINE_CLASS(ZONavMeshDonk, ZONAVMESHDONK_MEMBERS)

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
  mBoundingBox = ZCBox3(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  mBoundingSphereRadius = 0.0f;
  for (const ZCNavMeshVertex& vertex : mNavMesh.mVertices)
  {
    const ZCVector3 p = mWorldToObject.TransformPoint(vertex.mLocation);
    mBoundingBox.mMin = ZCVector3(ZFMin(mBoundingBox.mMin.mX, p.mX), ZFMin(mBoundingBox.mMin.mY, p.mY),
                                  ZFMin(mBoundingBox.mMin.mZ, p.mZ));
    mBoundingBox.mMax = ZCVector3(ZFMax(mBoundingBox.mMax.mX, p.mX), ZFMax(mBoundingBox.mMax.mY, p.mY),
                                  ZFMax(mBoundingBox.mMax.mZ, p.mZ));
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
  mNavMesh.Validate(0);
  return kept;
}

void ZONavMeshDonk::PostLoad()
{
  mNavMesh.RemoveNullEntities();
  CheckLoadedMesh();
  ZOVisibleDonk::PostLoad();
}
