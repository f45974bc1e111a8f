// Nav-mesh building: the flood fill laying about 1k, 4k and 16k grid triangles among 20 blocks
// (time per 1k triangles: the frontier search and the repeated merge runs grow faster than the
// count), the walkable-surface cut-up of a square of side 200 around 20 and 100 blocks, and the
// merge of a 4k-triangle grid until nothing changes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/nav/NavMeshBuilder.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/physics/Octree.h"
#include "engine/world/Sectors.h"
#include "foundation/math/TrigTables.h"
#include "tests/engine/nav/NavMeshFixture.h"

namespace
{
// Donks made outside the object system, their object fields zeroed as creation leaves them.
template <typename T>
T* NewZeroed()
{
  void* memory = ::operator new(sizeof(T));
  std::memset(memory, 0, sizeof(T));
  return new (memory) T();
}
template <typename T>
void DeleteZeroed(T* inObject)
{
  inObject->~T();
  ::operator delete(static_cast<void*>(inObject));
}

// A world octree with inCount blocks scattered over the square of half side inHalf, clear of the
// origin.
struct BenchWorld
{
  std::vector<ZORigidMeshDonk*> mBlocks;
  std::vector<ZORigidMesh*> mMeshes;
  ZONavMeshDonk* mNav = NewZeroed<ZONavMeshDonk>();
  // Holds the blocks: a donk no container holds stays out of the octree.
  ZOSector* mHolder = NewZeroed<ZOSector>();
  bool mMadeOctree = ZUDynOctreeNode::sRootOctree == nullptr;
  bool mMadeTables = gCosTable == nullptr;

  BenchWorld(int32 inCount, float inHalf)
  {
    if (mMadeTables)
      ZFInitTrigTables();
    if (mMadeOctree)
      ZFInitOctree();
    mNav->UpdateWorldTransform();
    ZTNavRandom random(uint32(inCount) * 7 + 3);
    while (int32(mBlocks.size()) < inCount)
    {
      const float x = (random.Unit() * 2.0f - 1.0f) * inHalf * 0.9f;
      const float y = (random.Unit() * 2.0f - 1.0f) * inHalf * 0.9f;
      const float w = 1.0f + random.Unit() * inHalf * 0.1f;
      if (std::fabs(x) < inHalf * 0.15f && std::fabs(y) < inHalf * 0.15f)
        continue;
      ZORigidMeshDonk* donk = NewZeroed<ZORigidMeshDonk>();
      donk->mLocation = ZCVector3(x, y, 2.0f);
      donk->mLocalBoundingBox = ZCBox3(-w, -w, -3.0f, w, w, 3.0f);
      // A rigid mesh donk's box is its mesh's.
      ZORigidMesh* mesh = NewZeroed<ZORigidMesh>();
      mesh->mBoundingBox = donk->mLocalBoundingBox;
      donk->mRigidMesh = mesh;
      mMeshes.push_back(mesh);
      donk->mIsMovementColliding = 1;
      donk->mLocalContainer = mHolder;
      donk->AddToWorld();
      // Classless here, so not taken for a mesh donk: the flood fill would skip it.
      donk->mSkipFlags = 0;
      mBlocks.push_back(donk);
    }
  }
  ~BenchWorld()
  {
    for (ZORigidMeshDonk* donk : mBlocks)
    {
      donk->RemoveFromWorld();
      DeleteZeroed(donk);
    }
    for (ZORigidMesh* mesh : mMeshes)
      DeleteZeroed(mesh);
    DeleteZeroed(mNav);
    DeleteZeroed(mHolder);
    if (mMadeOctree)
      ZFDestroyOctree();
    if (mMadeTables)
      ZFFreeTrigTables();
  }
};

float MeshArea(const ZCNavMesh& inMesh)
{
  float area = 0.0f;
  ZUArray<ZCVector3> outline;
  for (const ZCNavMeshFace& face : inMesh.mFaces)
  {
    outline.Reset();
    face.AppendVertexLocations(inMesh, outline);
    area += ZFGetPolygonArea(outline);
  }
  return area;
}

void BM_BuildFloodFill(benchmark::State& ioState)
{
  const double triangles = double(ioState.range(0));
  // About 2.42 (R / r)^2 triangles fit in the disc of radius R.
  const float radiusMin = 1.0f;
  const float bound = radiusMin * float(std::sqrt(triangles / 2.418));
  BenchWorld world(20, bound);
  ZCNavMeshBuilder& builder = world.mNav->mNavMeshBuilder;
  builder.mBuildMethod = 1;
  builder.mFlatTriangleFloodFill.mFaceIncircleRadiusMin = radiusMin;
  builder.mFlatTriangleFloodFill.mMeshBoundingRadius = bound;
  double laid = 0.0;
  for (auto _ : ioState)
  {
    builder.Build(world.mNav, 1);
    const float l = std::sqrt(3.0f) * radiusMin;
    laid = double(MeshArea(world.mNav->mNavMesh)) / (std::sqrt(3.0) * 0.25 * double(l) * double(l));
  }
  ioState.counters["triangles"] = laid;
  ioState.counters["faces"] = double(world.mNav->mNavMesh.GetFaceCount());
  ioState.counters["ms_per_1k_triangles"] =
      benchmark::Counter(laid / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildFloodFill)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_BuildWalkableSurface(benchmark::State& ioState)
{
  BenchWorld world(int32(ioState.range(0)), 100.0f);
  ZCNavMeshBuilder& builder = world.mNav->mNavMeshBuilder;
  builder.mBuildMethod = 0;
  ZCNMBWalkableSurfaceCutup& cutup = builder.mWalkableSurfaceCutup;
  cutup.mObstacleSurfaceThresholdAngleFromNormal = 45.0f;
  cutup.mActorMaxHeight = 10.0f;
  cutup.mObjectOffset = 2.0f;
  ZCNMBWalkableSurfaceCutupObstacleFace* surface =
      new (cutup.mWalkableSurfaces.AddEmpty()) ZCNMBWalkableSurfaceCutupObstacleFace();
  for (const ZCVector3& p : {ZCVector3(100, 100, 0), ZCVector3(-100, 100, 0), ZCVector3(-100, -100, 0), ZCVector3(100, -100, 0)})
    surface->mVertices.Append(p);
  for (auto _ : ioState)
    builder.Build(world.mNav, 1);
  ioState.counters["faces"] = double(world.mNav->mNavMesh.GetFaceCount());
}
BENCHMARK(BM_BuildWalkableSurface)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_MergeFaces(benchmark::State& ioState)
{
  // 45 x 45 squares, each split into two triangles: 4050 triangles.
  ZCNavMesh grid = {};
  ZTMakeNavGrid(grid, 45, 45, 1.0f, 0.0f, 1);
  ZCNavMesh triangles = {};
  triangles.mVertices = grid.mVertices;
  for (const ZCNavMeshFace& face : grid.mFaces)
  {
    triangles.AddTriangleFace(face.mVertices[0], face.mVertices[1], face.mVertices[2]);
    triangles.AddTriangleFace(face.mVertices[0], face.mVertices[2], face.mVertices[3]);
  }
  triangles.RebuildAdjacency();
  ZCNavMeshBuilder builder = {};
  int32 merged = 0;
  for (auto _ : ioState)
  {
    ioState.PauseTiming();
    ZCNavMesh mesh = triangles;
    ZUArray<ZCNMBVertexAdjecencyInfo> lists;
    ZCNavMeshBuilder::BuildVertexAdjacency(mesh, lists);
    ioState.ResumeTiming();
    builder.MergeFaces(mesh, lists, true, true);
    benchmark::DoNotOptimize(mesh.mFaces.GetLength());
    // A face merged into its neighbour stays in the list, inactive.
    ioState.PauseTiming();
    merged = 0;
    for (const ZCNavMeshFace& face : mesh.mFaces)
      merged += face.mIsActive ? 0 : 1;
    ioState.ResumeTiming();
  }
  ioState.SetItemsProcessed(ioState.iterations());
  // The faces one merge took away.
  ioState.counters["faces_merged"] = double(merged);
}
BENCHMARK(BM_MergeFaces)->Unit(benchmark::kMillisecond);
}  // namespace
