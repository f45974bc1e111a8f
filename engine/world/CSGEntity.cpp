// Solid-geometry brush entities and the sector build (see CSGEntity.h).
#include "engine/world/CSGEntity.h"

#include <cmath>
#include <type_traits>
#include <utility>

#include "engine/mesh/CSGMesh.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/ZUString.h"

ZREFL_DEFINE_CLASS(ZECSGMeshEntity, ZECSGMESHENTITY_MEMBERS)

namespace
{
// Targets come from containers: whatever object the pointer names, only a brush counts.
ZECSGMeshEntity* TargetOf(const ZECSGMeshEntity* inBrush)
{
  // The step down to ZOObject matters: a dynamic_cast from the member's declared type to that same
  // type would check nothing at run time.
  return dynamic_cast<ZECSGMeshEntity*>(static_cast<ZOObject*>(inBrush->mBoolOpTarget));
}

ZOCSGMeshDonk* BrushDonkOf(ZEEntity* inEntity)
{
  return inEntity ? dynamic_cast<ZOCSGMeshDonk*>(inEntity->mMainDonk) : nullptr;
}

// mOnlyDrawWireframe doubles as the mark of a used brush: ShouldCollideWith and ShouldBlock both
// read it. SetFromTriangles sets all three back.
void Consume(ZOCSGMeshDonk* ioDonk)
{
  ioDonk->mOnlyDrawWireframe = 1;
  ioDonk->mIsMovementBlocking = 0;
  ioDonk->SetMovementColliding(0);
}

ZUString IDText(const ZOObject* inObject)
{
  return inObject ? inObject->mID.ToString() : ZUString(u"");
}

bool IsFinite(const ZCVector3& inV)
{
  return std::isfinite(inV.mX) && std::isfinite(inV.mY) && std::isfinite(inV.mZ);
}

// Brush geometry comes from containers: corners that are not numbers would place the result
// nowhere, so such triangles and planes are left out.
void GetFiniteTrianglesAndPlanes(ZOCSGMeshDonk* inDonk, ZCCSGTriangles& outTriangles, ZCCSGPlanes& outPlanes)
{
  ZCCSGTriangles triangles;
  ZCCSGPlanes planes;
  // The donk fills local lists and the survivors are appended, so the caller's lists must start
  // empty. One bad coordinate drops the whole triangle; texture coordinates are not tested.
  inDonk->GetWorldTrianglesAndPlanes(triangles, planes);
  for (const ZCTexturedTriangle3& triangle : triangles)
    if (IsFinite(triangle.A) && IsFinite(triangle.B) && IsFinite(triangle.C) && IsFinite(triangle.normal))
      outTriangles.Append(triangle);
  for (const ZCPlane3& plane : planes)
    if (IsFinite(plane.point) && IsFinite(plane.normal))
      outPlanes.Append(plane);
}

bool QueryBoolOpLink(ZODonk* inDonk, ZCVector3& outFrom, ZCVector3& outTo, int32& outOp)
{
  // A null donk or an owner of another class ends in a null brush, and the outputs stay untouched
  // when the answer is false.
  const ZECSGMeshEntity* brush = dynamic_cast<ZECSGMeshEntity*>(inDonk ? inDonk->mOwner : nullptr);
  const ZECSGMeshEntity* target = brush ? TargetOf(brush) : nullptr;
  if (!target)
    return false;
  outFrom = brush->mObjectToWorld.GetTranslation();
  outTo = target->mObjectToWorld.GetTranslation();
  outOp = brush->mBoolOp;
  return true;
}

// The mesh floor draws brush links through this query.
const bool kLinkQueryInstalled = (gCSGBoolOpLinkQuery = QueryBoolOpLink, true);

// Shared maker of both brush kinds. The mesh comes before the entity, so a mesh that cannot be
// made leaves no entity behind. inExtents may be null except for a box mesh, which dereferences
// it.
template <typename TMesh, typename TDonk>
ZECSGMeshEntity* CreateBrush(ZOContainer* inContainer, const ZChar* inMeshID, const ZCVector3& inLocation,
                             const ZCVector3* inExtents)
{
  (void)kLinkQueryInstalled;
  // Tested before anything is created, so a missing universe or spawn sector leaves no stray mesh
  // in the container.
  if (!gUniverse || !gUniverse->mSpawnSector)
    return nullptr;
  TMesh* mesh = static_cast<TMesh*>(ZFCreateObject(TMesh::sClass, ZUID(inMeshID), inContainer, nullptr, nullptr, 0));
  if (!mesh)
    return nullptr;
  mesh->ResetMaterials();
  if constexpr (std::is_same_v<TMesh, ZOCSGBoxMesh>)
    mesh->SetExtents(*inExtents);
  ZECSGMeshEntity* entity = static_cast<ZECSGMeshEntity*>(
      gUniverse->SpawnEntity(ZECSGMeshEntity::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
  TDonk* donk = static_cast<TDonk*>(ZFCreateObject(TDonk::sClass, ZUID(), entity, nullptr, nullptr, 0));
  // The owner first, so the donk's world transform follows the entity from the start.
  donk->mOwner = entity;
  donk->SetRigidMesh(mesh);
  donk->AddToWorld();
  // Drops whatever visible donks the entity was spawned with, leaving the brush donk as the only
  // one.
  entity->mVisibleDonks.Clear();
  entity->mVisibleDonks.Append(donk);
  entity->mMainDonk = donk;
  if (inExtents)
    entity->UpdateTransforms();
  return entity;
}
}  // namespace

bool ZECSGMeshEntity::ShouldCollideWith(ZOVisibleDonk* inDonk, uint32 inFlags)
{
  (void)inDonk;
  (void)inFlags;
  const ZOCSGMeshDonk* donk = BrushDonkOf(this);
  return donk && !donk->mOnlyDrawWireframe;
}

bool ZECSGMeshEntity::ShouldBlock(ZOVisibleDonk* inDonk)
{
  (void)inDonk;
  const ZOCSGMeshDonk* donk = BrushDonkOf(this);
  return donk && !donk->mOnlyDrawWireframe;
}

void ZECSGMeshEntity::SetFromTriangles(const ZCCSGTriangles& inTriangles)
{
  // An empty list keeps the present location, but scale and rotation are still reset and the mesh
  // is still rebuilt, with no triangles.
  if (!inTriangles.IsEmpty())
  {
    // Starts at a real corner, not at the origin, which would pull the box towards it: corners
    // from x 10 to 14 give centre 12, where a box begun at 0 would give 7.
    ZCBox3 bounds(inTriangles[0].A, 0.0f);
    for (const ZCTexturedTriangle3& triangle : inTriangles)
      for (const ZCVector3* corner : {&triangle.A, &triangle.B, &triangle.C})
      {
        bounds.mMin = ZCVector3(ZFMin(bounds.mMin.mX, corner->mX), ZFMin(bounds.mMin.mY, corner->mY),
                                ZFMin(bounds.mMin.mZ, corner->mZ));
        bounds.mMax = ZCVector3(ZFMax(bounds.mMax.mX, corner->mX), ZFMax(bounds.mMax.mY, corner->mY),
                                ZFMax(bounds.mMax.mZ, corner->mZ));
      }
    mLocation = bounds.GetCenter();
  }
  mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  mRotation = ZCEulerRot(0, 0, 0);
  // Must come before the mesh is rebuilt, which reads mWorldToObject.
  UpdateTransforms();

  ZOCSGMeshDonk* donk = BrushDonkOf(this);
  ZOCSGMesh* mesh = donk ? dynamic_cast<ZOCSGMesh*>(donk->mRigidMesh) : nullptr;
  if (!mesh)
    return;
  ZUArray<ZCTexturedTriangle> triangles;
  for (const ZCTexturedTriangle3& triangle : inTriangles)
  {
    ZCTexturedTriangle& exchange = *new (triangles) ZCTexturedTriangle;
    exchange.mTriangle = triangle;
    for (int32 k = 0; k < 3; ++k)
      exchange.mUVs[k] = triangle.texCoords[k];
  }
  // The corners arrive in world space and are stored relative to the new centre: with the centre
  // at x 12, a corner at 14 becomes 2.
  mesh->SetFromTriangles(triangles, mWorldToObject);
  // The soup has no collision shapes: its triangles collide, also after a save and load.
  mesh->mShouldAllowCollisionChecksWithNoCSD = 1;
  mesh->ComputeBounds(true);
  mesh->UpdateBoundingSphereRadius();
  donk->mIsMovementBlocking = 1;
  donk->SetMovementColliding(1);
  donk->mOnlyDrawWireframe = 0;
  donk->SetRigidMesh(mesh);
}

// Folds the chain from the root outwards, each brush's mBoolOp joining the result so far with its
// target. A with op 2 aimed at B, and B with op 0 aimed at C, gives (A minus B) united with C. The
// last brush's own mBoolOp is not used.
bool ZECSGMeshEntity::EvaluateChain(ZCCSGTriangles& ioOut)
{
  ZOCSGMeshDonk* rootDonk = BrushDonkOf(this);
  // A root without a brush mesh adds nothing and still answers true, so the other chains go on.
  if (!rootDonk || !dynamic_cast<ZOCSGMesh*>(rootDonk->mRigidMesh))
    return true;
  ZUArray<ZECSGMeshEntity*> visited;
  visited.Append(this);
  ZCCSGTriangles current;
  ZCCSGPlanes planes;
  GetFiniteTrianglesAndPlanes(rootDonk, current, planes);
  Consume(rootDonk);
  int32 op = mBoolOp;
  bool withinLimit = true;
  for (ZECSGMeshEntity* next = TargetOf(this); next; next = TargetOf(next))
  {
    // In A to B to C to B, the second B is caught here. What was folded up to C is kept, and the
    // answer stays true.
    if (visited.Contains(next))
    {
      ZFShowMessage(u"CSG Bool Op error: Infinite loop at CSG mesh %ls -\n%ls already exists in the chain!",
                    IDText(this).GetCString(), IDText(TargetOf(this)).GetCString());
      break;
    }
    ZOCSGMeshDonk* donk = BrushDonkOf(next);
    // A target without a brush donk ends the chain quietly with the result so far.
    if (!donk)
      break;
    ZCCSGTriangles triangles;
    ZCCSGPlanes nextPlanes;
    GetFiniteTrianglesAndPlanes(donk, triangles, nextPlanes);
    Consume(donk);
    ZCCSGTriangles result;
    withinLimit = ZFCSGBoolOp(current, planes, triangles, nextPlanes, op, result);
    current = std::move(result);
    if (!withinLimit)
    {
      ZFPrintf(gTextWriter, u"CSG build stopped: the chain of %ls passed %d triangles", IDText(this).GetCString(),
               kCSGMaxTriangles);
      break;
    }
    // Only a further link needs these: op must be this brush's own, and the planes must describe
    // the combined shape, no longer the root alone.
    if (TargetOf(next))
    {
      visited.Append(next);
      op = next->mBoolOp;
      planes.Reset();
      ZFCSGPlanesOfTriangles(current, planes);
    }
  }
  for (const ZCTexturedTriangle3& triangle : current)
    ioOut.Append(triangle);
  return withinLimit;
}

// Gathers the sector's brushes, takes those no other one targets as roots, evaluates each root's
// chain, unites the results and puts them into the master brush.
void ZOSector::BuildCSG()
{
  ZUArray<ZECSGMeshEntity*> brushes;
  for (ZEEntity* entity : mEntities)
  {
    ZECSGMeshEntity* brush = dynamic_cast<ZECSGMeshEntity*>(entity);
    // The master holds the previous build's output, so counting it as a brush would feed that back
    // into the new result.
    if (brush && entity != mCSGEntity)
      brushes.Append(brush);
  }
  if (brushes.IsEmpty())
    return;
  ZUArray<ZECSGMeshEntity*> roots;
  for (ZECSGMeshEntity* brush : brushes)
  {
    bool isTarget = false;
    // Only brushes of this sector are asked, so one targeted solely from another sector still
    // counts as a root here.
    for (ZECSGMeshEntity* other : brushes)
      isTarget = isTarget || TargetOf(other) == brush;
    if (!isTarget)
      roots.Append(brush);
  }
  if (roots.IsEmpty())
  {
    ZFShowMessageBox(u"Warning: no root CSG meshes were found!\nThere is almost certainly an infinite loop in one or "
                     u"more CSG chains!",
                     nullptr, 0);
    return;
  }

  ZCCSGTriangles result;
  for (int32 i = 0; i < roots.GetLength(); ++i)
  {
    ZCCSGTriangles list;
    // The early returns in this loop come before the master is touched, so it keeps its former
    // triangles.
    if (!roots[i]->EvaluateChain(list))
      return;
    if (i == 0)
    {
      result = std::move(list);
      continue;
    }
    ZCCSGPlanes resultPlanes;
    ZCCSGPlanes listPlanes;
    // EvaluateChain hands back triangles only, so the planes of both sides are derived again for
    // each union.
    ZFCSGPlanesOfTriangles(result, resultPlanes);
    ZFCSGPlanesOfTriangles(list, listPlanes);
    ZCCSGTriangles merged;
    const bool withinLimit = ZFCSGBoolOp(result, resultPlanes, list, listPlanes, 0, merged);
    result = std::move(merged);
    if (!withinLimit)
    {
      ZFPrintf(gTextWriter, u"CSG build stopped: the united chains passed %d triangles", kCSGMaxTriangles);
      return;
    }
  }

  // Also null when mCSGEntity is not a brush; a new master then takes its place.
  ZECSGMeshEntity* master = dynamic_cast<ZECSGMeshEntity*>(mCSGEntity);
  if (!master)
  {
    const ZUString meshID = ZUString::Format(u"%lsMasterCSG", IDText(this).GetCString());
    // The origin is only a starting place: SetFromTriangles moves the master to the centre of the
    // result.
    master = ZFCreateCSGMeshEntity(GetAbsoluteContainer(), meshID.GetCString(), ZCVector3(0.0f, 0.0f, 0.0f));
    if (!master)
    {
      ZFPrintf(gTextWriter, u"CSG build: could not create the mesh %ls", meshID.GetCString());
      return;
    }
    // Recorded so that the next build reuses this master and leaves it out of its brushes.
    mCSGEntity = master;
  }
  master->SetFromTriangles(result);
}

ZECSGMeshEntity* ZFCreateCSGMeshEntity(ZOContainer* inContainer, const ZChar* inMeshID, const ZCVector3& inLocation)
{
  // With null extents CreateBrush skips its transform update; SetFromTriangles does its own once
  // it fills the mesh.
  return CreateBrush<ZOCSGMesh, ZOCSGMeshDonk>(inContainer, inMeshID, inLocation, nullptr);
}

ZECSGMeshEntity* ZFCreateCSGBoxEntity(ZOContainer* inContainer, const ZChar* inMeshID, const ZCVector3& inExtents,
                                      const ZCVector3& inLocation)
{
  return CreateBrush<ZOCSGBoxMesh, ZOCSGBoxMeshDonk>(inContainer, inMeshID, inLocation, &inExtents);
}
