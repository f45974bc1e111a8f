// The rigid mesh donk's sweeps: a sphere against a 10-box collision description, a box against
// 10,000 render triangles (no shapes), and one octree sphere sweep among 100 candidate donks.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/engine/world/WorldBench.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/physics/Octree.h"

namespace
{
// Times the collision sweeps of rigid mesh donks against hand-built meshes. Each benchmark builds
// a mesh of boxes or triangles, places it on one or more donks and repeats one unchanged sweep.
// The two single-donk cases call the donk's own sweep and never add it to the world, while the
// octree case adds its donks first and sweeps through the root octree. Objects are marked as root
// when made and only unmarked at the end, not deleted.
ZORigidMesh* SweepBenchMesh()
{
  ZORigidMesh* mesh = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), nullptr);
  mesh->SetIsRoot(true);
  return mesh;
}

// inCount unit boxes along x, 3 apart.
ZORigidMesh* SweepBenchBoxes(int32 inCount)
{
  ZORigidMesh* mesh = SweepBenchMesh();
  for (int32 i = 0; i < inCount; ++i)
  {
    ZCCollisionShapeBox box = {};
    box.mOrigin = ZCVector3(float(i) * 3.0f, 0.0f, 0.0f);
    box.mRotation = ZCEulerRot(0, 0, 0);
    box.mDimensions = ZCVector3(1.0f, 1.0f, 1.0f);
    mesh->mCollisionShapeDescription.mBoxes.Append(box);
  }
  mesh->mCollisionShapeDescription.SetShapeTypes();
  // Set by hand, as this mesh has no render vertices to measure. For ten boxes x runs from -1 to
  // 30, past the last box at 27. The radius is updated after the box is in place.
  mesh->mBoundingBox = ZCBox3(-1.0f, -1.0f, -1.0f, float(inCount) * 3.0f, 1.0f, 1.0f);
  mesh->UpdateBoundingSphereRadius();
  return mesh;
}

// A grid of inSide x inSide vertices in the plane x = 0, two triangles per cell.
ZORigidMesh* FacingGridMesh(int32 inSide)
{
  ZORigidMesh* mesh = SweepBenchMesh();
  mesh->mMeshSections.Append(ZCMeshSection{});
  ZCMeshSection& section = mesh->mMeshSections[0];
  for (int32 y = 0; y < inSide; ++y)
    for (int32 z = 0; z < inSide; ++z)
      section.mVertPositions.Append(ZCVector3(0.0f, float(y), float(z)));
  for (int32 y = 0; y + 1 < inSide; ++y)
    for (int32 z = 0; z + 1 < inSide; ++z)
    {
      // Both triangles of a cell wind the same way: for a at the origin, the edges (0, 1, 1) and
      // (0, 1, 0) have the cross product (-1, 0, 0), towards the side the sweep comes from. Keep
      // the two orders in step when changing either.
      const int32 a = y * inSide + z;
      for (int32 index : {a, a + inSide + 1, a + inSide, a, a + 1, a + inSide + 1})
        section.mIndices.Append(index);
    }
  mesh->ComputeBounds(true);
  return mesh;
}

ZORigidMeshDonk* SweepBenchDonk(ZORigidMesh* inMesh, const ZCVector3& inLocation)
{
  auto* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), ZBDonkHolder());
  donk->SetIsRoot(true);
  donk->mLocation = inLocation;
  donk->mIsMovementBlocking = 1;
  donk->mIsMovementColliding = 1;
  donk->SetRigidMesh(inMesh);
  return donk;
}

void SweepBenchRelease(ZOObject* inObject)
{
  inObject->SetIsRoot(false);
}

void BM_SweepSphereAgainstTenBoxes(benchmark::State& ioState)
{
  ZBEngineWorld();
  ZORigidMesh* mesh = SweepBenchBoxes(10);
  ZORigidMeshDonk* donk = SweepBenchDonk(mesh, ZCVector3(0.0f, 0.0f, 0.0f));
  // The path runs from x = -5 to 35, past the whole row of boxes at 0 to 27, and only slightly off
  // their centres.
  ZCSweepInfo sweep(nullptr, ZCVector3(-5.0f, 0.2f, 0.1f), ZCVector3(40.0f, 0.0f, 0.0f), 0.016f, 0);
  sweep.mRadius = 0.5f;
  ZCHitRecord hit = {};
  int64_t done = 0;
  for (auto _ : ioState)
  {
    const auto result = donk->SweepSphere(sweep, 0, hit, nullptr);
    benchmark::DoNotOptimize(result);
    done += result ? 1 : 0;
  }
  ioState.counters["hits"] = double(done);
  SweepBenchRelease(donk);
  SweepBenchRelease(mesh);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_SweepSphereAgainstTenBoxes)->Unit(benchmark::kNanosecond);

void BM_SweepBoxAgainst10kTriangles(benchmark::State& ioState)
{
  ZBEngineWorld();
  ZORigidMesh* mesh = FacingGridMesh(72);  // 71 x 71 x 2 = 10,082 triangles
  ZORigidMeshDonk* donk = SweepBenchDonk(mesh, ZCVector3(0.0f, 0.0f, 0.0f));
  // Crosses the grid's plane halfway along the path. The grid spans 0 to 71 in y and z, so the box
  // meets its interior, not an edge.
  ZCSweepInfo sweep(nullptr, ZCVector3(-5.0f, 30.3f, 40.7f), ZCVector3(10.0f, 0.0f, 0.0f), 0.016f, 0);
  sweep.mBox = ZCBox3(sweep.mCurLocation, 0.5f);
  ZCHitRecord hit = {};
  int64_t done = 0;
  for (auto _ : ioState)
  {
    const auto result = donk->SweepBox(sweep, 0, hit, nullptr);
    benchmark::DoNotOptimize(result);
    done += result ? 1 : 0;
  }
  ioState.counters["hits"] = double(done);
  SweepBenchRelease(donk);
  SweepBenchRelease(mesh);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_SweepBoxAgainst10kTriangles)->Unit(benchmark::kMicrosecond);

void BM_OctreeSphereSweepAmong100Donks(benchmark::State& ioState)
{
  ZBEngineWorld();
  ZORigidMesh* mesh = SweepBenchBoxes(1);
  std::vector<ZORigidMeshDonk*> donks;
  // A 10 x 10 wall of cubes 2.5 apart across the sweep's path, all within its bounds.
  for (int32 y = 0; y < 10; ++y)
    for (int32 z = 0; z < 10; ++z)
    {
      ZORigidMeshDonk* donk = SweepBenchDonk(mesh, ZCVector3(5000.0f, 5000.0f + float(y) * 2.5f, float(z) * 2.5f));
      donk->AddToWorld();
      donks.push_back(donk);
    }
  ZCSweepInfo sweep(nullptr, ZCVector3(4990.0f, 5011.0f, 11.0f), ZCVector3(20.0f, 0.0f, 0.0f), 0.016f, 0);
  // The wall's centres span 22.5 units in y and z, so a radius of 12.5 about (5011, 11) bounds
  // them all. The sphere itself is round: the corner cube at (5000, 0) is about 15.6 from its
  // axis, so the octree offers cubes that the sphere misses.
  sweep.mRadius = 12.5f;
  for (auto _ : ioState)
    benchmark::DoNotOptimize(ZUDynOctreeNode::sRootOctree->SweepShape(ESSK_Sphere, sweep, 0));
  ioState.counters["hits"] = double(sweep.mHits.GetLength());
  for (ZORigidMeshDonk* donk : donks)
  {
    donk->RemoveFromWorld();
    SweepBenchRelease(donk);
  }
  SweepBenchRelease(mesh);
}
BENCHMARK(BM_OctreeSphereSweepAmong100Donks)->Unit(benchmark::kMicrosecond);
}  // namespace
