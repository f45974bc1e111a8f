// Navigation-mesh test of "navmesh" (and of "all"): twenty cubes scattered over a square walkable
// area, two hundred meshes built over it with random settings (a hundred with each build
// method), each validated, and on each a hundred searches between random faces by A* and by
// Dijkstra, whose paths must both exist and be the same or equally long.
//
// The universe is the test's own for its run and is destroyed at the end, even when one existed
// before. The spawned entities get their main donks here when their class's template gives them
// none.
#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/nav/NavMeshDonk.h"
#include "engine/nav/NavMeshSearch.h"
#include "engine/world/Entities.h"
#include "engine/world/StockEntities.h"
#include "engine/world/Universe.h"
#include "foundation/core/Random.h"
#include "foundation/core/TextWriter.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/ObjectIterators.h"
#include "testsuite/TestSuite.h"

static const ZChar* const kTestSourceFile = u".\\Src\\TestNavMesh";

namespace
{
constexpr int32 kCubeCount = 20;
constexpr int32 kMeshesPerMethod = 100;
constexpr int32 kSearchesPerMesh = 100;

// The entity's main donk, of inDonkClass, made and put into the world when its template gave
// none.
template <class T>
T* GetOrMakeMainDonk(ZEEntity* ioEntity)
{
  if (ioEntity->mMainDonk)
    return dynamic_cast<T*>(ioEntity->mMainDonk);
  T* donk = ZFCreateObjectOfClass<T>(ZUID(), ioEntity);
  if (!donk)
    return nullptr;
  donk->mOwner = ioEntity;
  ioEntity->mVisibleDonks.Append(donk);
  ioEntity->mMainDonk = donk;
  donk->UpdateWorldTransform();
  donk->AddToWorld();
  return donk;
}

// The length of the polyline through the centres of a path's faces, the first included.
template <class Search>
float GetPathLength(const Search& inSearch)
{
  ZUArray<ZCVector3> points;
  inSearch.GetPathFaceCenters(points, true);
  float length = 0.0f;
  for (int32 i = 1; i < points.GetLength(); ++i)
    length += (points[i] - points[i - 1]).GetLength();
  return length;
}

bool ArePathsSame(const ZUArray<ZCNavMeshPathStep>& inA, const ZUArray<ZCNavMeshPathStep>& inB)
{
  if (inA.GetLength() != inB.GetLength())
    return false;
  for (int32 i = 0; i < inA.GetLength(); ++i)
    if (inA[i].mFaceID != inB[i].mFaceID || inA[i].mExitEdgeID != inB[i].mExitEdgeID)
      return false;
  return true;
}

// Setup: the cubes and the nav-mesh entity over the square; null when the world cannot hold them.
ZONavMeshDonk* SetUpWorld()
{
  if (!gUniverse)
    ZFCreateUniverse();
  // The engine's objects are not loaded before the game starts: the lookup loads them first.
  ZFFindOrLoadObject(u"ZarnithObjects.CubeMesh");
  ZORigidMesh* cubeMesh = FindRigidMeshByName(u"ZarnithObjects.CubeMesh");
  for (int32 i = 0; i < kCubeCount; ++i)
  {
    const float x = ZFRandomFloat(-100.0f, 100.0f);
    const float y = ZFRandomFloat(-100.0f, 100.0f);
    ZEEntity* cube = gUniverse->SpawnEntity(ZENonMovingRigidMeshEntity::sClass, ZCVector3(x, y, 0.0f),
                                            ZCEulerRot(0, 0, 0), nullptr, nullptr);
    ZORigidMeshDonk* donk = cube ? GetOrMakeMainDonk<ZORigidMeshDonk>(cube) : nullptr;
    if (!donk)
      continue;
    donk->SetRigidMesh(cubeMesh);
    donk->mIsMovementBlocking = 1;
    donk->mIsMovementColliding = 1;
  }
  ZEEntity* navMesh =
      gUniverse->SpawnEntity(ZENavMesh::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr);
  ZONavMeshDonk* donk = navMesh ? GetOrMakeMainDonk<ZONavMeshDonk>(navMesh) : nullptr;
  if (!donk)
    return nullptr;
  ZCNavMeshBuilder& builder = donk->mNavMeshBuilder;
  ZCNMBWalkableSurfaceCutup& cutup = builder.mWalkableSurfaceCutup;
  if (cutup.mObstacleSurfaceThresholdAngleFromNormal == 0.0f && cutup.mActorMaxHeight == 0.0f)
  {
    // A template with no builder values of its own: a floor's slope limit, a ship's height and
    // a small clearance.
    cutup.mObstacleSurfaceThresholdAngleFromNormal = 45.0f;
    cutup.mActorMaxHeight = 10.0f;
    cutup.mObjectOffset = 1.0f;
  }
  cutup.mWalkableSurfaces.Clear();
  ZUArray<ZCVector3>* corners = new ZUArray<ZCVector3>();
  corners->Append(ZCVector3(100.0f, 100.0f, 0.0f));
  corners->Append(ZCVector3(-100.0f, 100.0f, 0.0f));
  corners->Append(ZCVector3(-100.0f, -100.0f, 0.0f));
  corners->Append(ZCVector3(100.0f, -100.0f, 0.0f));
  ZCNMBWalkableSurfaceCutupObstacleFace* surface =
      new (cutup.mWalkableSurfaces.AddEmpty()) ZCNMBWalkableSurfaceCutupObstacleFace();
  surface->mVertices = *corners;
  // The square faces up.
  surface->mNormal = ZCVector3(0.0f, 0.0f, 1.0f);
  delete corners;
  return donk;
}

void TestMesh(ZONavMeshDonk* ioDonk, uint32 inBuildMethod, int32 inMeshNumber)
{
  ZCNavMesh& mesh = ioDonk->mNavMesh;
  ZCNavMeshBuilder& builder = ioDonk->mNavMeshBuilder;
  bool meshFailed = false;
  builder.mBuildMethod = inBuildMethod;
  builder.mFlatTriangleFloodFill.mFaceIncircleRadiusMin = ZFRandomFloat(5.0f, 20.0f);
  ZFRand();
  builder.mFaceIncircleRadiusMax = 0.0f;
  ZFRand();
  builder.mDiagonalMaxToMinRatioMax = 0.0f;
  ZFRand();
  builder.mFaceAreaMax = 0.0f;
  builder.mFlatTriangleFloodFill.mMeshBoundingRadius = 100.0f;
  builder.Build(ioDonk, 1);
  if (!mesh.Validate(0))
  {
    ++gTestFailureCount;
    meshFailed = true;
  }
  const int32 faceCount = mesh.GetFaceCount();
  if (faceCount == 1)
    return;
  for (int32 searchNumber = 0; searchNumber < kSearchesPerMesh; ++searchNumber)
  {
    const int32 from = ZFRandomInt(faceCount - 1);
    const int32 to = ZFRandomInt(faceCount - 1);
    if (from == to)
      continue;
    ZCNavMeshAStar aStar(ioDonk, from, to, 0.0f);
    ZCNavMeshDijkstra dijkstra(ioDonk, from, to, 0.0f);
    ZTEST_CHECK(aStar.Search());
    ZTEST_CHECK(dijkstra.Search());
    if (ArePathsSame(aStar.mPath, dijkstra.mPath))
      continue;
    const float aStarLength = GetPathLength(aStar);
    const float dijkstraLength = GetPathLength(dijkstra);
    if (!ZFIsNearlyEqual(aStarLength, dijkstraLength, 0.0001f))
    {
      ++gTestFailureCount;
      meshFailed = true;
      ZFPrintf(gTextWriter,
               u"NavMesh search test failed: A* and Dijkstra searches are different for test mesh #%d and test earch #%d, "
               u"from face %d to %d. A start length: %f, Dijkstra length: %f",
               inMeshNumber, searchNumber, from, to, aStarLength, dijkstraLength);
    }
  }
  if (meshFailed)
    ZFPrintf(gTextWriter,
             u"^^^^^^^The ABOVE errors are for a NavMesh # %d with the properties: Incircle(%f,%f), DiagRatioMax(%f), "
             u"AreaMax(%f), Radius(%f)",
             inMeshNumber, builder.mFlatTriangleFloodFill.mFaceIncircleRadiusMin, builder.mFaceIncircleRadiusMax,
             builder.mDiagonalMaxToMinRatioMax, builder.mFaceAreaMax, builder.mFlatTriangleFloodFill.mMeshBoundingRadius);
}
}  // namespace

void TestNavMesh()
{
  ZONavMeshDonk* donk = SetUpWorld();
  ZTEST_CHECK(donk != nullptr);
  if (donk)
  {
    // Mesh numbers restart for each method; the lines do not name the method.
    for (uint32 buildMethod = 0; buildMethod < 2; ++buildMethod)
      for (int32 meshNumber = 0; meshNumber < kMeshesPerMethod; ++meshNumber)
        TestMesh(donk, buildMethod, meshNumber);
  }
  ZFDestroyUniverse();
}
