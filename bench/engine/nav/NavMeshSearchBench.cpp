// Nav-mesh searches and lookups on square grids with 20% holes: A* and Dijkstra between random
// distant faces of 10k- and 100k-face grids against a textbook binary-heap A* over the same faces,
// costs and estimate; the tree lookup at a point inside a face and the brute-force scan; the
// table-driven relinking of a 10k-face grid; and the checks of a loaded 100k-face mesh.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

#include "engine/nav/NavMeshDonk.h"
#include "engine/nav/NavMeshSearch.h"
#include "tests/engine/nav/NavMeshFixture.h"

namespace
{
// Builds square grids with holes, keeps them for the life of the process and times searches and
// lookups on them. The search benchmarks go through GridWithPairs, which adds start and target
// faces already proven connected; the lookups and the load check need just the mesh from Grid.
// Since the kept grids are shared between benchmarks, the relinking benchmark works on a mesh of
// its own.
struct BenchGrid
{
  std::unique_ptr<ZONavMeshDonk> mDonk = std::make_unique<ZONavMeshDonk>();
  std::vector<std::pair<int32, int32>> mPairs;
};

// Side 112 for about 10k faces, 354 for about 100k (20% of the cells are holes).
BenchGrid& Grid(int32 inSide)
{
  static BenchGrid* sGrids[2] = {nullptr, nullptr};
  // There are two slots, split at side 200: 112 uses the first, 354 the second. The side is not
  // stored, so asking for 150 after 112 would return the 112 grid; keep to one side per slot.
  BenchGrid*& grid = sGrids[inSide > 200 ? 1 : 0];
  if (grid)
    return *grid;
  grid = new BenchGrid;
  ZCNavMesh& mesh = grid->mDonk->mNavMesh;
  ZTMakeNavGrid(mesh, inSide, inSide, 1.0f, 0.2f, 17);
  // The tree is built from the finished faces, so it has to follow the grid's creation.
  mesh.BuildQuadTree();
  return *grid;
}

// The grid with its connected pairs at least half the grid apart, found on first use: the
// searches on the large grid cost many times the load check that needs only the mesh.
BenchGrid& GridWithPairs(int32 inSide)
{
  BenchGrid* grid = &Grid(inSide);
  const ZCNavMesh& mesh = grid->mDonk->mNavMesh;
  ZTNavRandom random(23);
  ZCNavMeshAStar probe;
  // The size test doubles as the cache check: a later call finds 64 pairs and draws nothing. The
  // loop ends only if the grid has connected faces far enough apart.
  while (grid->mPairs.size() < 64)
  {
    const int32 a = random.Below(mesh.GetFaceCount());
    const int32 b = random.Below(mesh.GetFaceCount());
    // With side 112, pairs closer than 56 are redrawn, which also rules out a face paired with
    // itself.
    if ((mesh.mFaces[a].mCenter - mesh.mFaces[b].mCenter).GetLength() < float(inSide) * 0.5f)
      continue;
    probe.Setup(grid->mDonk.get(), a, b, 0.0f);
    // Holes can cut a face off from the rest, so a pair counts only once a search has joined it.
    if (probe.Search())
      grid->mPairs.push_back({a, b});
  }
  return *grid;
}

// Record needs a Setup taking donk, start, target and a float, and a Search. One record serves all
// iterations, and Setup is part of the measured time.
template <class Record>
void SearchBench(benchmark::State& ioState)
{
  BenchGrid& grid = GridWithPairs(int32(ioState.range(0)));
  Record search;
  size_t next = 0;
  for (auto _ : ioState)
  {
    const auto& pair = grid.mPairs[next++ % grid.mPairs.size()];
    search.Setup(grid.mDonk.get(), pair.first, pair.second, 0.0f);
    benchmark::DoNotOptimize(search.Search());
  }
  ioState.counters["faces"] = double(grid.mDonk->mNavMesh.GetFaceCount());
}

void BM_NavMeshAStar(benchmark::State& ioState)
{
  SearchBench<ZCNavMeshAStar>(ioState);
}
BENCHMARK(BM_NavMeshAStar)->Arg(112)->Arg(354)->Unit(benchmark::kMillisecond);

void BM_NavMeshDijkstra(benchmark::State& ioState)
{
  SearchBench<ZCNavMeshDijkstra>(ioState);
}
BENCHMARK(BM_NavMeshDijkstra)->Arg(112)->Arg(354)->Unit(benchmark::kMillisecond);

// The baseline: a binary-heap A* with lazy deletion, same costs and estimate, path rebuilt.
void BM_PlainAStar(benchmark::State& ioState)
{
  BenchGrid& grid = GridWithPairs(int32(ioState.range(0)));
  const ZCNavMesh& mesh = grid.mDonk->mNavMesh;
  const int32 n = mesh.GetFaceCount();
  std::vector<float> cost(static_cast<size_t>(n));
  std::vector<int32> from(static_cast<size_t>(n));
  std::vector<uint8> state(static_cast<size_t>(n));
  std::vector<int32> path;
  size_t next = 0;
  int64_t steps = 0;
  for (auto _ : ioState)
  {
    const auto& pair = grid.mPairs[next++ % grid.mPairs.size()];
    // States are 0 unseen, 1 open, 2 closed. Clearing them is enough: cost and from keep old
    // values, but these are not read for a face until this search has written them.
    std::fill(state.begin(), state.end(), 0);
    const ZCVector3 target = mesh.mFaces[pair.second].mCenter;
    using Entry = std::pair<float, int32>;
    // std::greater puts the smallest estimated total on top; equal totals fall back to the lower
    // face index.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    cost[size_t(pair.first)] = 0.0f;
    state[size_t(pair.first)] = 1;
    // The start goes in with 0 instead of its estimate, which changes nothing because it is the
    // sole entry.
    open.push({0.0f, pair.first});
    while (!open.empty())
    {
      const int32 f = open.top().second;
      open.pop();
      // A face whose cost improves is pushed again and its old entry stays. If it was queued at
      // 9.0 and then 7.5, the 7.5 entry closes it and the 9.0 one is dropped here.
      if (state[size_t(f)] == 2)
        continue;
      state[size_t(f)] = 2;
      // The search stops when the target is popped, not when first reached, as a cheaper route may
      // turn up in between.
      if (f == pair.second)
        break;
      const ZCNavMeshFace& face = mesh.mFaces[f];
      for (int32 i = 0; i < face.mEdges.GetLength(); ++i)
      {
        const ZCNavMeshFaceEdge& edge = face.mEdges[i];
        const int32 g = edge.mAdjecentFace;
        // The sign test must come first: a negative index means no neighbour and would be used to
        // index the arrays.
        if (g < 0 || !mesh.mFaces[g].mIsActive || state[size_t(g)] == 2)
          continue;
        const float real = cost[size_t(f)] + edge.mAdjecentFaceDistance;
        // The state test comes before the cost comparison because an unseen face may still hold a
        // cost from an earlier search.
        if (state[size_t(g)] == 0 || real < cost[size_t(g)])
        {
          state[size_t(g)] = 1;
          cost[size_t(g)] = real;
          from[size_t(g)] = f;
          open.push({real + (target - mesh.mFaces[g].mCenter).GetLength(), g});
        }
      }
    }
    path.clear();
    // Walks back from target to start, leaving the start out: a route over three faces adds two.
    // It relies on the pair being connected, since otherwise from would hold no chain for this
    // search.
    for (int32 f = pair.second; f != pair.first; f = from[size_t(f)])
      path.push_back(f);
    benchmark::DoNotOptimize(path.data());
    steps += int64_t(path.size());
  }
  // This is a sum over all iterations, so it grows with their number.
  ioState.counters["path_faces"] = double(steps);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_PlainAStar)->Arg(112)->Arg(354)->Unit(benchmark::kMillisecond);

void BM_FindFace(benchmark::State& ioState)
{
  const ZCNavMesh& mesh = Grid(112).mDonk->mNavMesh;
  ZTNavRandom random(5);
  std::vector<ZCVector3> points;
  for (int32 i = 0; i < 256; ++i)
    points.push_back(mesh.mFaces[random.Below(mesh.GetFaceCount())].mCenter + ZCVector3(0.1f, 0.2f, 0.0f));
  size_t next = 0;
  int64_t found = 0;
  for (auto _ : ioState)
  {
    int32 face = -1;
    int32 inside = 0;
    mesh.FindFace(points[next++ % points.size()], face, inside, 0.5f, nullptr, 0);
    benchmark::DoNotOptimize(face);
    // A hit needs both a face and the inside flag, so a nearest face without the flag is not
    // counted.
    found += inside != 0 && face >= 0 ? 1 : 0;
  }
  ioState.counters["inside_found"] = double(found);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_FindFace)->Unit(benchmark::kMicrosecond);

void BM_FindFaceBruteForce(benchmark::State& ioState)
{
  const ZCNavMesh& mesh = Grid(112).mDonk->mNavMesh;
  // The same seed and grid as in BM_FindFace draw the same 256 faces, here queried at their exact
  // centres.
  ZTNavRandom random(5);
  size_t next = 0;
  std::vector<ZCVector3> points;
  for (int32 i = 0; i < 256; ++i)
    points.push_back(mesh.mFaces[random.Below(mesh.GetFaceCount())].mCenter);
  int64_t found = 0;
  for (auto _ : ioState)
  {
    int32 face = -1;
    int32 inside = 0;
    int32 edge = 0;
    mesh.FindFaceBruteForce(points[next++ % points.size()], face, inside, edge, -1.0f, nullptr, 0);
    benchmark::DoNotOptimize(face);
    found += face >= 0 ? 1 : 0;
  }
  ioState.counters["faces_found"] = double(found);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_FindFaceBruteForce)->Unit(benchmark::kMillisecond);

void BM_RebuildAdjacency(benchmark::State& ioState)
{
  ZCNavMesh mesh;
  // With no holes the grid has 100 x 100 = 10,000 faces. From the second iteration on, the links
  // being rebuilt already exist.
  ZTMakeNavGrid(mesh, 100, 100, 1.0f, 0.0f, 3);
  for (auto _ : ioState)
    mesh.RebuildAdjacency();
  ioState.counters["faces"] = double(mesh.GetFaceCount());
}
BENCHMARK(BM_RebuildAdjacency)->Name("BM_RebuildAdjacency/10k")->Unit(benchmark::kMillisecond);

void BM_NavMeshLoadCheck(benchmark::State& ioState)
{
  const ZCNavMesh& mesh = Grid(354).mDonk->mNavMesh;
  for (auto _ : ioState)
  {
    // A new string for each check keeps one result's text out of the next; making and freeing it
    // is timed too.
    ZUString problem;
    benchmark::DoNotOptimize(mesh.CheckLoaded(problem));
  }
  ioState.counters["faces"] = double(mesh.GetFaceCount());
}
BENCHMARK(BM_NavMeshLoadCheck)->Unit(benchmark::kMillisecond);
}  // namespace
