#include "engine/world/NavMeshTracker.h"

#include "engine/mesh/Donks.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshDonk.h"
#include "engine/world/Entities.h"
#include "engine/world/StockEntities.h"
#include "engine/world/Universe.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"

ZREFL_DEFINE_RECORD(ZCNavMeshEntityTracker, ZCNAVMESHENTITYTRACKER_MEMBERS)

namespace
{
// The primary entity last reported as having no nav-mesh donk: a hostile sector logs once, not
// once per move of every entity.
ZEEntity* sReportedPrimary = nullptr;

// inBox (donk space) meets the face, taken into the donk's object space, as a fan from vertex 0.
bool IsOnFace(const ZCNavMesh& inMesh, int32 inFace, const ZOVisibleDonk& inDonk, const ZCBox3& inBox,
              ZUArray<ZCVector3>& ioPoints)
{
  const ZCNavMeshFace& face = inMesh.mFaces[inFace];
  ioPoints.Reset();
  face.AppendTransformedVertexLocations(inMesh, inDonk.mWorldToObject, ioPoints);
  const ZCVector3 normal = inDonk.mWorldToObject.TransformDirection(face.mNormal);
  for (int32 i = 1; i + 1 < ioPoints.GetLength(); ++i)
    if (inBox.IntersectsTriangle(ioPoints[0], ioPoints[i], ioPoints[i + 1], normal))
      return true;
  return false;
}
} // namespace

ZCNavMesh* ZCNavMeshEntityTracker::GetPrimaryNavMesh()
{
  if (!gUniverse || !gUniverse->mPrimaryNavMesh)
  {
    sReportedPrimary = nullptr;
    return nullptr;
  }
  ZEEntity* primary = gUniverse->mPrimaryNavMesh;
  ZOVisibleDonk* donk = primary->mMainDonk;
  if (!donk || !donk->IsOfClass(ZONavMeshDonk::sClass))
  {
    if (sReportedPrimary != primary)
    {
      sReportedPrimary = primary;
      ZFPrintf(gTextWriter, u"Face tracking: the primary nav-mesh entity has no nav-mesh donk; no face is tracked");
    }
    return nullptr;
  }
  sReportedPrimary = nullptr;
  return &static_cast<ZONavMeshDonk*>(donk)->mNavMesh;
}

void ZCNavMeshEntityTracker::SetEntityBeingTracked(ZEEntity* inEntity)
{
  mCurrentFace = INVALID_NAV_MESH_ID;
  if (!mShouldTrack)
    return;
  mEntityBeingTracked = inEntity;
  UpdateCurrentFace(inEntity);
}

void ZCNavMeshEntityTracker::UpdateCurrentFace(ZEEntity* inEntity)
{
  if (!mShouldTrack || !inEntity)
    return;
  ZCNavMesh* mesh = GetPrimaryNavMesh();
  if (!mesh)
    return;
  const int32 faceCount = mesh->GetFaceCount();
  // A face from another mesh (a new primary, or stored data) names nothing here.
  if (mCurrentFace < INVALID_NAV_MESH_ID || mCurrentFace >= faceCount)
    mCurrentFace = INVALID_NAV_MESH_ID;
  // Without a main donk there is no object space to test in: the face is kept.
  ZOVisibleDonk* donk = inEntity->mMainDonk;
  if (!donk)
    return;
  ZUArray<ZCVector3> points;
  if (mCurrentFace != INVALID_NAV_MESH_ID && IsOnFace(*mesh, mCurrentFace, *donk, donk->GetLocalBoundingBox(), points))
    return;

  const ZCBox3 originBox(ZCVector3(0.0f, 0.0f, 0.0f), 0.01f);
  const int32 leaf = mesh->FindLeaf(inEntity->mLocation);
  if (leaf < 0)
  {
    // A mesh without a quad tree is one leaf of every face.
    for (int32 face = 0; face < faceCount; ++face)
      if (face != mCurrentFace && IsOnFace(*mesh, face, *donk, originBox, points))
      {
        mCurrentFace = face;
        return;
      }
    return;
  }
  const ZUArray<int32>& faces = mesh->mQuadTree[leaf].mFaceIndex;
  for (int32 k = 0; k < faces.GetLength(); ++k)
  {
    const int32 face = faces[k];
    if (face == mCurrentFace || face < 0 || face >= faceCount)
      continue;
    if (IsOnFace(*mesh, face, *donk, originBox, points))
    {
      mCurrentFace = face;
      return;
    }
  }
}

void ZCNavMeshEntityTracker::SetCurrentFaceActive(bool inActive)
{
  if (mCurrentFace == INVALID_NAV_MESH_ID || !mEntityBeingTracked)
    return;
  ZOVisibleDonk* donk = mEntityBeingTracked->mMainDonk;
  if (!donk || !donk->mShouldCreateToggleableNavMeshFace)
    return;
  ZEEntity* navMeshEntity = gUniverse ? gUniverse->mPrimaryNavMesh : nullptr;
  // A primary entity without a nav-mesh donk comes from data (a hostile sector): no mesh to
  // switch. A face tracked with no primary entity at all is a code error.
  if (navMeshEntity && navMeshEntity->mMainDonk && !navMeshEntity->mMainDonk->IsOfClass(ZONavMeshDonk::sClass))
  {
    GetPrimaryNavMesh();
    return;
  }
  if (!(navMeshEntity && navMeshEntity->mMainDonk && navMeshEntity->mMainDonk->IsOfClass(ZONavMeshDonk::sClass)))
  {
    ZFAssertFailed("navMeshEntity && navMeshEntity->mMainDonk->IsOfClass( ZONavMeshDonk::sClass )", __FILE__, __LINE__);
    return;
  }
  ZCNavMesh& mesh = static_cast<ZONavMeshDonk*>(navMeshEntity->mMainDonk)->mNavMesh;
  if (mCurrentFace < 0 || mCurrentFace >= mesh.GetFaceCount())
    return;
  mesh.mFaces[mCurrentFace].mIsActive = inActive ? 1 : 0;
}
