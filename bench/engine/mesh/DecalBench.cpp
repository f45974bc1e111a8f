// A decal's mesh built against one rigid mesh of 10,082 triangles (a 72 x 72 grid facing +z): the
// whole build (gathering, clipping to the box, mapping and lifting) against the gathering of the
// world triangles alone, which every build starts with (goal: the build within 1.5 times it).
#include <benchmark/benchmark.h>

#include "bench/engine/world/WorldBench.h"
#include "engine/mesh/Decals.h"
#include "engine/mesh/RigidMesh.h"

namespace decal_bench
{
// With 72 vertices a side there are 71 x 71 = 5,041 cells, and two triangles per cell give the
// 10,082.
constexpr int32 kSide = 72;

ZORigidMeshDonk* GridDonk()
{
  ZORigidMesh* mesh = ZFCreateObjectOfClass<ZORigidMesh>(ZUID(), nullptr);
  mesh->SetIsRoot(true);
  mesh->mMeshSections.Append(ZCMeshSection{});
  ZCMeshSection& section = mesh->mMeshSections[0];
  for (int32 y = 0; y < kSide; ++y)
    for (int32 x = 0; x < kSide; ++x)
    {
      section.mVertPositions.Append(ZCVector3(float(x), float(y), 0.0f));
      section.mTextureCoordinates.Append(ZCVector2(float(x), float(y)));
    }
  for (int32 y = 0; y + 1 < kSide; ++y)
    for (int32 x = 0; x + 1 < kSide; ++x)
    {
      // Here a is the cell's corner with the lowest x and y. Cell 0 gives triangles 0, 1, 73 and
      // 0, 73, 72, whose cross products point to +z; reversing the order would turn the grid away
      // from the direction the gathering below is given.
      const int32 a = y * kSide + x;
      for (int32 index : {a, a + 1, a + kSide + 1, a, a + kSide + 1, a + kSide})
        section.mIndices.Append(index);
    }
  mesh->ComputeBounds(true);
  ZORigidMeshDonk* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), nullptr);
  donk->SetIsRoot(true);
  donk->SetRigidMesh(mesh);
  return donk;
}

void BM_DecalGetWorldTrianglesAlone10k(benchmark::State& ioState)
{
  ZBEngineWorld();
  ZORigidMeshDonk* target = GridDonk();
  // The grid faces +z, so the dot product of its normals with this direction is -1, well past the
  // -0.01 passed with it.
  const ZCVector3 against(0.0f, 0.0f, -1.0f);
  ZUArray<ZCTexturedTriangle> triangles;
  int64_t gathered = 0;
  for (auto _ : ioState)
  {
    // Emptied on each pass, so the length added below is that of one gathering; the counter is the
    // sum over the passes, not a figure per pass.
    triangles.Clear(0);
    target->GetWorldTriangles(triangles, &against, -0.01f);
    benchmark::DoNotOptimize(triangles.GetBasePtr());
    gathered += triangles.GetLength();
  }
  ioState.counters["triangles"] = double(gathered);
  ioState.SetItemsProcessed(ioState.iterations());
  ioState.SetLabel("items: gatherings");
  // The mesh is reached through the donk, so its root flag is dropped while the donk still holds
  // its own.
  target->mRigidMesh->SetIsRoot(false);
  target->SetIsRoot(false);
}
BENCHMARK(BM_DecalGetWorldTrianglesAlone10k)->Unit(benchmark::kMillisecond);

void BM_DecalBuildMesh10k(benchmark::State& ioState)
{
  ZBEngineWorld();
  ZORigidMeshDonk* target = GridDonk();
  ZODecalDonk* decal = ZFCreateObjectOfClass<ZODecalDonk>(ZUID(), nullptr);
  decal->SetIsRoot(true);
  decal->mDecalBox = ZCBox3(-2.0f, -2.0f, -2.0f, 2.0f, 2.0f, 2.0f);
  // The grid spans 0 to 71, so 35.5 is its middle and the box covers 33.5 to 37.5 in x and y, with
  // the plane z = 0 halfway up. Its sides run through the middle of cells, so triangles have to be
  // cut, and only 5 x 5 of the 5,041 cells are touched: nearly all gathered triangles fall
  // outside.
  decal->mDecalBoxWorldTransform.SetFromTranslation(ZCVector3(35.5f, 35.5f, 0.0f));
  decal->mDecalSurfaceDist = 0.001f;
  ZUArray<ZORigidMeshDonk*> targets;
  targets.Append(target);
  int64_t built = 0;
  for (auto _ : ioState)
  {
    decal->BuildDecalMesh(targets);
    benchmark::DoNotOptimize(decal->mRigidMesh);
    built += decal->mRigidMesh ? 1 : 0;
  }
  ioState.counters["meshes_built"] = double(built);
  ioState.SetItemsProcessed(ioState.iterations());
  ioState.SetLabel("items: decals");
  decal->SetIsRoot(false);
  target->mRigidMesh->SetIsRoot(false);
  target->SetIsRoot(false);
}
BENCHMARK(BM_DecalBuildMesh10k)->Unit(benchmark::kMillisecond);
}  // namespace decal_bench
