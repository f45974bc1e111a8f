// Terrain work done when a heightmap changes, on a 2048-sample heightmap (7 levels): the packing
// of the import, the normal map, and the physics samples of all 128 x 128 patches. The smoke run
// checks that the work runs on a 256-sample heightmap (4 levels, 16 x 16 patches).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/common/BenchSmoke.h"
#include "engine/mesh/TerrainMesh.h"
#include "engine/render/Textures.h"

namespace
{
// Samples a side, patch-tree levels and patches a side (16 samples a patch).
const uint32 kSamples = ZBIsSmokeRun() ? 256 : 2048;
const int32 kLevels = ZBIsSmokeRun() ? 4 : 7;
const int32 kPatches = int32(kSamples / 16);

const std::vector<float>& Image()
{
  static const std::vector<float> image = [] {
    std::vector<float> heights(size_t(kSamples) * kSamples);
    for (uint32 z = 0; z < kSamples; ++z)
      for (uint32 x = 0; x < kSamples; ++x)
        heights[size_t(z) * kSamples + x] = float((x * 7919u + z * 104729u) % 1000u) / 1000.0f;
    return heights;
  }();
  return image;
}

const ZUArray<ZCMipData>& Mips()
{
  static ZUArray<ZCMipData>* mips = [] {
    auto* packed = new ZUArray<ZCMipData>;
    ZFPackTerrainHeightmap(Image().data(), kSamples, kSamples, 15, *packed);
    return packed;
  }();
  return *mips;
}

void BM_TerrainPackHeightmap2048(benchmark::State& ioState)
{
  int64_t levels = 0;
  for (auto _ : ioState)
  {
    ZUArray<ZCMipData> mips;
    benchmark::DoNotOptimize(ZFPackTerrainHeightmap(Image().data(), kSamples, kSamples, 15, mips));
    levels += mips.GetLength();
  }
  ioState.counters["mip_levels"] = double(levels);
  ioState.SetLabel("ms per heightmap");
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_TerrainPackHeightmap2048)->Unit(benchmark::kMillisecond);

void BM_TerrainNormalMap2048(benchmark::State& ioState)
{
  const ZUArray<ZCMipData>& mips = Mips();
  ZUArray<uint8> bytes;
  for (auto _ : ioState)
  {
    ZFBuildTerrainNormalBytes(mips[0], 15, kLevels, ZCVector3(200.0f, 200.0f, 30.0f), bytes);
    benchmark::DoNotOptimize(bytes.GetBasePtr());
  }
  ioState.counters["normals"] = double(bytes.GetLength() / 4);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_TerrainNormalMap2048)->Unit(benchmark::kMillisecond);

void BM_TerrainPhysicsSamples2048(benchmark::State& ioState)
{
  const ZUArray<ZCMipData>& mips = Mips();
  ZUArray<uint32> samples;
  int64_t built = 0;
  for (auto _ : ioState)
  {
    for (int32 j = 0; j < kPatches; ++j)
      for (int32 k = 0; k < kPatches; ++k)
      {
        ZFBuildTerrainHeightFieldSamples(mips[0], 15, j, k, samples);
        benchmark::DoNotOptimize(samples.GetBasePtr());
        built += samples.GetLength();
      }
  }
  ioState.counters["samples"] = double(built);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_TerrainPhysicsSamples2048)->Unit(benchmark::kMillisecond);
}  // namespace
