// The build entry, the setting checks and the reachability pruning. Settings arrive with sector
// files, so a value that is not a finite, non-negative number, or a flood fill too large to lay,
// builds nothing and says so. The pruning's flood keeps its own stack: its depth can reach the
// face count.
#include "engine/nav/NavMeshBuilder.h"

#include <cmath>

#include "engine/nav/NavWorldFace.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/platform/PlatformFunctions.h"

namespace
{
// The message is passed as an argument of a fixed %ls format, so a percent sign inside it is
// printed as text and not read as a conversion.
void NavReportBuildProblem(const ZUString& inText)
{
  ZFShowMessage(u"%ls", inText.GetCString());
  ZFPrintf(gTextWriter, u"%ls", inText.GetCString());
}

bool NavCheckSetting(const ZChar* inName, float inValue)
{
  // The comparison alone would let positive infinity through, hence isfinite. NaN fails both
  // tests, and zero is accepted.
  if (std::isfinite(inValue) && inValue >= 0.0f)
    return true;
  NavReportBuildProblem(ZUString::Format(
      u"NavMesh: The build setting %ls (%f) is not a finite number of at least 0; nothing was built.", inName,
      double(inValue)));
  return false;
}
}  // namespace

// Checks the shared settings first, then just those of the chosen method, and stops at the first
// bad one, so a refused build gives a single message. It has no branch for a method other than 0
// or 1; Build turns those away before calling it.
bool ZCNavMeshBuilder::CheckSettings()
{
  if (!NavCheckSetting(u"mFaceIncircleRadiusMax", mFaceIncircleRadiusMax) ||
      !NavCheckSetting(u"mFaceAreaMax", mFaceAreaMax) || !NavCheckSetting(u"mFaceAreaMin", mFaceAreaMin) ||
      !NavCheckSetting(u"mDiagonalMaxToMinRatioMax", mDiagonalMaxToMinRatioMax))
    return false;
  if (mBuildMethod == 0)
  {
    const ZCNMBWalkableSurfaceCutup& cutup = mWalkableSurfaceCutup;
    if (!NavCheckSetting(u"mObstacleSurfaceThresholdAngleFromNormal", cutup.mObstacleSurfaceThresholdAngleFromNormal) ||
        !NavCheckSetting(u"mActorMaxHeight", cutup.mActorMaxHeight) ||
        !NavCheckSetting(u"mObjectOffset", cutup.mObjectOffset))
      return false;
    for (const ZCNMBWalkableSurfaceCutupObstacleFace& surface : cutup.mWalkableSurfaces)
    {
      bool finite = surface.mVertices.GetLength() >= 3;
      for (const ZCVector3& point : surface.mVertices)
        finite = finite && std::isfinite(point.mX) && std::isfinite(point.mY) && std::isfinite(point.mZ);
      if (!finite)
      {
        NavReportBuildProblem(ZUString(
            u"NavMesh: A walkable surface needs at least three points, each a finite location; nothing was built."));
        return false;
      }
    }
  }
  else if (mBuildMethod == 1)
  {
    const ZCMBFlatTriangleFloodFill& fill = mFlatTriangleFloodFill;
    if (!NavCheckSetting(u"mFaceIncircleRadiusMin", fill.mFaceIncircleRadiusMin) ||
        !NavCheckSetting(u"mMeshBoundingRadius", fill.mMeshBoundingRadius))
      return false;
    // The comparison is negated so that a NaN estimate, for which <= is false, is refused as well.
    // The limit is inclusive: an estimate of exactly 1048576 triangles still passes.
    if (!(ZFNavEstimateFloodFillTriangles(fill.mFaceIncircleRadiusMin, fill.mMeshBoundingRadius) <=
          kNavMaxFloodFillTriangles))
    {
      NavReportBuildProblem(ZUString::Format(
          u"NavMesh: A flood fill of mMeshBoundingRadius %f over triangles of mFaceIncircleRadiusMin %f would lay more "
          u"than %d triangles; nothing was built.",
          double(fill.mMeshBoundingRadius), double(fill.mFaceIncircleRadiusMin), int32(kNavMaxFloodFillTriangles)));
      return false;
    }
  }
  return true;
}

// Clearing comes before the checks, so a refused build leaves an empty mesh when inClearFirst is
// set and the old mesh when it is not. The bounds update and the save mark follow in every case,
// since the mesh may have changed either way.
void ZCNavMeshBuilder::Build(ZONavMeshDonk* inDonk, ZPBool inClearFirst)
{
  if (inClearFirst)
    inDonk->mNavMesh.Clear();
  if (mBuildMethod != 0 && mBuildMethod != 1)
    ZFShowMessageBox(u"NavMesh: This NavMesh build method is not supported yet. Check back in a while!", nullptr, 0);
  else if (CheckSettings())
  {
    if (mBuildMethod == 0)
      mWalkableSurfaceCutup.Build(inDonk, *this);
    else
      mFlatTriangleFloodFill.Build(inDonk, *this);
  }
  inDonk->UpdateLocalBounds();
  inDonk->MarkContainerNeedsSave();
}

// Works by elimination: unflagged faces are switched off, the flood from each entry point switches
// the reachable ones back on, and compaction removes the rest. With no entry point classes the
// mesh is left alone, as otherwise every unflagged face would go.
void ZCNavMeshBuilder::PruneUnreachableFaces(ZCNavMesh& ioMesh)
{
  if (ioMesh.mReachabilityEntryPointClasses.IsEmpty())
    return;
  for (ZCNavMeshFace& face : ioMesh.mFaces)
    if (face.mShouldNotOptimizeOutFace != 1)
      face.mIsActive = 0;
  ZUArray<ZEEntity*> entities;
  ZFNavCollectUniverseEntities(entities);
  for (ZEEntity* entity : entities)
  {
    bool isEntryPoint = false;
    for (ZOClass* entryClass : ioMesh.mReachabilityEntryPointClasses)
      isEntryPoint = isEntryPoint || ZFNavIsEntityOfClass(entity, entryClass);
    if (!isEntryPoint)
      continue;
    int32 face = INVALID_NAV_MESH_ID;
    int32 inside = 0;
    int32 edge = -1;
    ioMesh.FindFaceBruteForce(ZFNavGetLocation(entity), face, inside, edge, -1.0f, nullptr, 0);
    if (inside)
    {
      // A second entry point in a region that is already flooded finds its face active and starts
      // no new flood.
      if (!ioMesh.mFaces[face].mIsActive)
        MarkReachable(ioMesh, face);
      continue;
    }
    const ZUString path = ZFNavGetFullPath(entity);
    const ZUString text = ZUString::Format(
        u"DESIGNER/ARTIS:\n\nThe Reachability Entry Point entity %ls is NOT on a NavMesh, which may end up removing "
        u"nearby faces as they appear unreachable!",
        path.GetCString());
    ZFShowMessage(u"%ls", text.GetCString());
    ZFPrintf(gTextWriter, u"%ls", text.GetCString());
  }
  ioMesh.CompactFaces();
}

// Expects a valid, inactive face. A face is marked when it is pushed, not when it is popped, so it
// enters the stack at most once even if several neighbours reach it. In a row of faces 0, 1, 2
// started at 0, face 1 is pushed from 0 and face 2 from 1, while the links back find active faces
// and end there.
void ZCNavMeshBuilder::MarkReachable(ZCNavMesh& ioMesh, int32 inFace)
{
  ZUArray<int32> pending;
  ioMesh.mFaces[inFace].mIsActive = 1;
  pending.Append(inFace);
  while (!pending.IsEmpty())
  {
    const int32 f = pending.GetLast();
    pending.RemoveLast();
    for (const ZCNavMeshFaceEdge& edge : ioMesh.mFaces[f].mEdges)
    {
      const int32 g = edge.mAdjecentFace;
      if (g == INVALID_NAV_MESH_ID || ioMesh.mFaces[g].mIsActive)
        continue;
      ioMesh.mFaces[g].mIsActive = 1;
      pending.Append(g);
    }
  }
}
