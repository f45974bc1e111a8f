// The tetrahedral mesh builder and the crack. BM_BuildTetraMesh: the 24-vertex cube (Arg 0) and
// the 16 x 8 UV sphere with its pole and seam copies (Arg 1), from the section to the render
// surface; the counters "gate_share" and "tetgen_share" are the parts spent in the gate and in
// TetGen, the rest being the face search and the attribute mapping. BM_Crack: a crack through the sphere's tetrahedra
// with its chunks, one chunk kept and its surface rebuilt. BM_BuildTris: the face search alone
// over a grid of n x n x n cubes of six tetrahedra each (Arg n); items are tetrahedra, so equal
// items per second at n = 10 and n = 20 (eight times the tetrahedra) show a search that does not
// grow with the faces already found.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "engine/physics/TetraMeshBuilder.h"
#include "engine/render/VertexDeclaration.h"

namespace
{
ZCMeshSection CubeSection()
{
  ZCMeshSection section{};
  const ZCVector3 faces[6][3] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, -1, 0}, {0, 0, -1}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& face : faces)
  {
    const int32 first = section.mVertPositions.GetLength();
    for (const auto& corner : corners)
    {
      section.mVertPositions.Append(face[0] + face[1] * corner[0] + face[2] * corner[1]);
      section.mVertNormals.Append(face[0]);
      section.mTextureCoordinates.Append(ZCVector2((corner[0] + 1.0f) * 0.5f, (1.0f - corner[1]) * 0.5f));
    }
    for (int32 index : {0, 1, 2, 0, 2, 3})
      section.mIndices.Append(first + index);
  }
  return section;
}

ZCMeshSection SphereSection(int32 inSegments, int32 inRings)
{
  ZCMeshSection section{};
  constexpr float kPi = 3.14159265358979f;
  for (int32 ring = 0; ring <= inRings; ++ring)
  {
    const float theta = kPi * float(ring) / float(inRings);
    for (int32 segment = 0; segment <= inSegments; ++segment)
    {
      const float phi = 2.0f * kPi * float(segment % inSegments) / float(inSegments);
      const ZCVector3 normal(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
      section.mVertPositions.Append(normal);
      section.mVertNormals.Append(normal);
      section.mTextureCoordinates.Append(ZCVector2(float(segment) / float(inSegments), float(ring) / float(inRings)));
    }
  }
  const int32 row = inSegments + 1;
  for (int32 ring = 0; ring < inRings; ++ring)
    for (int32 segment = 0; segment < inSegments; ++segment)
    {
      const int32 a = ring * row + segment;
      const int32 b = a + row;
      if (ring != inRings - 1)
        for (int32 index : {a, b, b + 1})
          section.mIndices.Append(index);
      if (ring != 0)
        for (int32 index : {a, b + 1, a + 1})
          section.mIndices.Append(index);
    }
  return section;
}

bool Build(const ZCMeshSection& inSection, ZCTetraMeshData& outData, double& ioGateSeconds, double& ioTetGenSeconds)
{
  const auto start = std::chrono::steady_clock::now();
  ZCTetraInput input;
  if (ZFCheckTetraInput(inSection.mVertPositions, inSection.mIndices, input) != ETBR_Ok)
    return false;
  const auto gated = std::chrono::steady_clock::now();
  ioGateSeconds += std::chrono::duration<double>(gated - start).count();
  if (ZFTetrahedralize(input, outData) != ETBR_Ok)
    return false;
  ioTetGenSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - gated).count();
  outData.BuildTris();
  outData.MapSurfaceAttributes(inSection);
  return true;
}

void BM_BuildTetraMesh(benchmark::State& ioState)
{
  const ZCMeshSection section = ioState.range(0) == 0 ? CubeSection() : SphereSection(16, 8);
  double gate = 0.0;
  double tetGen = 0.0;
  double total = 0.0;
  int64_t tetras = 0;
  for (auto _ : ioState)
  {
    const auto start = std::chrono::steady_clock::now();
    ZCTetraMeshData data;
    if (!Build(section, data, gate, tetGen))
    {
      ioState.SkipWithError("the mesh did not build");
      break;
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    tetras = data.mTetras.GetLength();
    benchmark::DoNotOptimize(data.mSurfaceTris.GetBasePtr());
  }
  ioState.counters["tetras"] = double(tetras);
  ioState.counters["gate_share"] = total > 0.0 ? gate / total : 0.0;
  ioState.counters["tetgen_share"] = total > 0.0 ? tetGen / total : 0.0;
}
BENCHMARK(BM_BuildTetraMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Crack(benchmark::State& ioState)
{
  const ZCMeshSection section = SphereSection(16, 8);
  ZCTetraMeshData source;
  double unused = 0.0;
  if (!Build(section, source, unused, unused))
  {
    ioState.SkipWithError("the sphere did not build");
    return;
  }
  int64_t chunks = 0;
  for (auto _ : ioState)
  {
    ioState.PauseTiming();
    ZCTetraMeshData data = source;
    ioState.ResumeTiming();
    data.Crack(ZCVector3(-1.0f, 0.05f, 0.1f), ZCVector3(1.0f, 0.0f, 0.0f));
    ZUArray<int32> ids;
    ZUArray<int32> statics;
    int32 count = 0;
    data.FindSubChunks(ids, count, statics);
    if (count > 0)
      data.KeepOnlyChunk(ids, 0);
    data.RebuildSurface();
    chunks = count;
    benchmark::DoNotOptimize(data.mSurfaceTris.GetBasePtr());
  }
  ioState.counters["tetras"] = double(source.mTetras.GetLength());
  ioState.counters["chunks"] = double(chunks);
}
BENCHMARK(BM_Crack)->Unit(benchmark::kMillisecond);

// Six tetrahedra per cube along the paths from its lowest to its highest corner, so neighbouring
// cubes share their faces.
ZCTetraMeshData CubeGrid(int32 inCubes)
{
  ZCTetraMeshData data;
  const int32 side = inCubes + 1;
  auto vertex = [side](int32 inX, int32 inY, int32 inZ) { return (inZ * side + inY) * side + inX; };
  for (int32 z = 0; z < side; ++z)
    for (int32 y = 0; y < side; ++y)
      for (int32 x = 0; x < side; ++x)
      {
        ZCTetraMeshVert vert;
        vert.mPos = ZCVector3(float(x), float(y), float(z));
        data.mVerts.Append(vert);
      }
  const int32 orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (int32 z = 0; z < inCubes; ++z)
    for (int32 y = 0; y < inCubes; ++y)
      for (int32 x = 0; x < inCubes; ++x)
        for (const auto& order : orders)
        {
          int32 at[3] = {x, y, z};
          ZCTetraMeshTetra tetra;
          tetra.mVertIndex[0] = vertex(at[0], at[1], at[2]);
          for (int32 step = 0; step < 3; ++step)
          {
            ++at[order[step]];
            tetra.mVertIndex[step + 1] = vertex(at[0], at[1], at[2]);
          }
          data.mTetras.Append(tetra);
        }
  return data;
}

void BM_BuildTris(benchmark::State& ioState)
{
  ZCTetraMeshData data = CubeGrid(int32(ioState.range(0)));
  int64_t faces = 0;
  for (auto _ : ioState)
  {
    data.BuildTris();
    faces = data.mTris.GetLength();
    benchmark::DoNotOptimize(data.mTris.GetBasePtr());
  }
  ioState.SetItemsProcessed(int64_t(ioState.iterations()) * data.mTetras.GetLength());
  ioState.counters["faces"] = double(faces);
}
BENCHMARK(BM_BuildTris)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
}  // namespace
