// The octree and its queries on 10,000 donks (boxes of 1 to 3 units in a 1000-unit cube): the
// build, an 80-unit box query (and the brute-force scan it replaces; a box of that size finds
// about 5 donks there), a segment from a point to a donk, one frame of every donk moving at up to
// 10 units/s, a cluster inserted at one point, a sphere overlap of radius 40 against sphere
// shapes, and the convex test on boxes and on 64-point hulls; then the growth with the world on
// the anchors' layouts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "bench/anchors/BoxLayouts.h"
#include "bench/anchors/HashedGrid.h"
#include "bench/common/WarmPair.h"
#include "bench/engine/world/WorldBench.h"
#include "engine/mesh/Donks.h"
#include "engine/physics/CollisionShapes.h"
#include "engine/physics/ConvexIntersection.h"
#include "engine/physics/Octree.h"
#include "foundation/math/TrigTables.h"

std::map<const ZOVisibleDonk*, ZCCollisionShapeDescription> sBenchDescriptions;

#define ZBSHAPEDONK_MEMBERS(X)
// A donk with a sphere shape (its description lives beside it: code classes keep the parent's size).
class ZBShapeDonk : public ZOVisibleDonk
{
public:
  ZCCollisionShapeDescription* GetCollisionShapeDescription() override { return &sBenchDescriptions[this]; }
  ZREFL_REFLECTED_CLASS(ZBShapeDonk)
};
ZREFL_DEFINE_CLASS(ZBShapeDonk, ZBSHAPEDONK_MEMBERS)

namespace
{
constexpr int32 kDonkCount = 10000;
constexpr float kWorldSize = 1000.0f;
// The box query's half size and the overlap sphere's radius.
constexpr float kQueryHalf = 40.0f;


void StartTypes()
{
  ZBEngineTypes();
  if (!gCosTable)
    ZFInitTrigTables();
  static ZOClass* sBound = nullptr;
  if (sBound != ZOObject::sClass)
  {
    sBound = ZOObject::sClass;
    ZFRegisterCodeClass<ZBShapeDonk>(u"ZBShapeDonk", ZOVisibleDonk::sClass);
  }
}

void Place(ZOVisibleDonk* ioDonk, const ZCVector3& inCenter, float inHalf)
{
  ioDonk->mObjectToWorld.SetFromTranslation(inCenter);
  ioDonk->mWorldToObject.SetInverse(ioDonk->mObjectToWorld);
  ioDonk->mLocalBoundingBox = ZCBox3(ZCVector3(0.0f, 0.0f, 0.0f), inHalf);
  ioDonk->mWorldSpaceBoundingBox = ZCBox3(inCenter, inHalf);
  ioDonk->mIsMovementColliding = 1;
}

// kDonkCount donks spread over the cube, made once and reused by every benchmark.
const std::vector<ZOVisibleDonk*>& Donks()
{
  static std::vector<ZOVisibleDonk*> sDonks;
  if (sDonks.empty())
  {
    StartTypes();
    std::mt19937 random(7u);
    std::uniform_real_distribution<float> coordinate(0.0f, kWorldSize);
    std::uniform_real_distribution<float> half(0.5f, 1.5f);
    // The donks first, side by side in memory as a sector's would be; their shapes after.
    for (int32 i = 0; i < kDonkCount; ++i)
    {
      ZBShapeDonk* donk = ZFCreateObjectOfClass<ZBShapeDonk>(ZUID(), nullptr);
      Place(donk, ZCVector3(coordinate(random), coordinate(random), coordinate(random)), half(random));
      sDonks.push_back(donk);
    }
    for (ZOVisibleDonk* donk : sDonks)
    {
      ZCCollisionShapeSphere sphere = {};
      sphere.mType = ECSK_Sphere;
      sphere.mRadius = donk->mLocalBoundingBox.mMax.mX;
      sBenchDescriptions[donk].mSpheres.Append(sphere);
    }
  }
  return sDonks;
}

// A tree holding every donk; the donks leave it when it goes.
struct ZBTree
{
  ZBTree()
  {
    for (ZOVisibleDonk* donk : Donks())
      mTree.AddDonk(donk);
  }
  ZUDynOctreeNode mTree;
};

std::vector<ZCVector3> QueryPoints(int32 inCount)
{
  std::mt19937 random(11u);
  std::uniform_real_distribution<float> coordinate(0.0f, kWorldSize);
  std::vector<ZCVector3> points;
  for (int32 i = 0; i < inCount; ++i)
    points.emplace_back(coordinate(random), coordinate(random), coordinate(random));
  return points;
}

// A fresh tree built from inDonks per iteration (its deletion untimed). "donks_in_tree": the
// donks the last tree took (each knows the node holding it until the tree goes).
void TimeBuilds(benchmark::State& ioState, const std::vector<ZOVisibleDonk*>& inDonks)
{
  int64_t held = 0;
  for (auto _ : ioState)
  {
    ZUDynOctreeNode* tree = new ZUDynOctreeNode;
    for (ZOVisibleDonk* donk : inDonks)
      tree->AddDonk(donk);
    ioState.PauseTiming();
    held = 0;
    for (ZOVisibleDonk* donk : inDonks)
      held += donk->mOctreeNode ? 1 : 0;
    delete tree;
    ioState.ResumeTiming();
  }
  ioState.SetItemsProcessed(ioState.iterations() * int64_t(inDonks.size()));
  ioState.counters["donks_in_tree"] = double(held);
}

void BM_OctreeBuild(benchmark::State& ioState)
{
  TimeBuilds(ioState, Donks());
}
BENCHMARK(BM_OctreeBuild)->Unit(benchmark::kMillisecond);

void BM_CollectDonksInBox(benchmark::State& ioState)
{
  ZBTree tree;
  const std::vector<ZCVector3> points = QueryPoints(1024);
  ZUArray<ZOVisibleDonk*> found;
  size_t next = 0;
  int64_t hits = 0;
  for (auto _ : ioState)
  {
    found.Reset();
    tree.mTree.CollectDonksInBox(nullptr, ZCBox3(points[next++ & 1023], kQueryHalf), 0, found);
    hits += found.GetLength();
    benchmark::DoNotOptimize(found.GetBasePtr());
  }
  ioState.counters["hits/query"] = double(hits) / double(ioState.iterations());
}
BENCHMARK(BM_CollectDonksInBox);

// The scan every query was before the tree: each donk's world box against the query box.
void BM_CollectDonksInBoxBruteForce(benchmark::State& ioState)
{
  const std::vector<ZOVisibleDonk*>& donks = Donks();
  const std::vector<ZCVector3> points = QueryPoints(1024);
  ZUArray<ZOVisibleDonk*> found;
  size_t next = 0;
  int64_t hits = 0;
  for (auto _ : ioState)
  {
    found.Reset();
    const ZCBox3 box(points[next++ & 1023], kQueryHalf);
    for (ZOVisibleDonk* donk : donks)
      if (donk->mWorldSpaceBoundingBox.Intersects(box))
        found.Append(donk);
    hits += found.GetLength();
    benchmark::DoNotOptimize(found.GetBasePtr());
  }
  ioState.counters["hits/query"] = double(hits) / double(ioState.iterations());
}
BENCHMARK(BM_CollectDonksInBoxBruteForce);

void BM_LineCheckAny(benchmark::State& ioState)
{
  ZBTree tree;
  const std::vector<ZCVector3> points = QueryPoints(1024);
  const std::vector<ZOVisibleDonk*>& donks = Donks();
  // From each point to the first donk in index order within 60 units: the segment's box holds
  // candidates (a plain donk has no geometry to hit; the walk and the candidate tests are timed).
  std::vector<ZCVector3> ends;
  for (size_t query = 0; query < 1024; ++query)
  {
    ends.push_back(donks[query]->mObjectToWorld.GetTranslation());
    for (size_t i = query; i < donks.size(); i += 1024)
      if ((donks[i]->mObjectToWorld.GetTranslation() - points[query]).GetLengthSquared() < 3600.0f)
      {
        ends.back() = donks[i]->mObjectToWorld.GetTranslation();
        break;
      }
  }
  size_t next = 0;
  for (auto _ : ioState)
  {
    const size_t query = next++ & 1023;
    ZCHitRecord hit = {};
    benchmark::DoNotOptimize(tree.mTree.LineCheckAny(nullptr, points[query], ends[query], 0, hit));
  }
  ZUArray<ZOVisibleDonk*> candidates;
  for (size_t query = 0; query < 1024; ++query)
    tree.mTree.CollectDonksAlongSegment(nullptr, points[query], ends[query], 0, candidates);
  ioState.counters["candidates/query"] = double(candidates.GetLength()) / 1024.0;
}
BENCHMARK(BM_LineCheckAny);

// One frame (1/60 s) of every donk moving at up to 10 units/s: world box moved, then (with
// range 1) UpdateDonk; range 0 is the same loop without the tree, the floor of the figure.
void MoveFrame(benchmark::State& ioState, bool inUpdateTree)
{
  ZBTree tree;
  const std::vector<ZOVisibleDonk*>& donks = Donks();
  std::mt19937 random(3u);
  std::uniform_real_distribution<float> speed(-10.0f / std::sqrt(3.0f), 10.0f / std::sqrt(3.0f));
  std::vector<ZCVector3> velocities;
  for (size_t i = 0; i < donks.size(); ++i)
    velocities.emplace_back(speed(random), speed(random), speed(random));
  std::vector<ZCBox3> startBoxes;
  for (ZOVisibleDonk* donk : donks)
    startBoxes.push_back(donk->mWorldSpaceBoundingBox);
  const float frame = 1.0f / 60.0f;
  for (auto _ : ioState)
  {
    for (size_t i = 0; i < donks.size(); ++i)
    {
      ZOVisibleDonk* donk = donks[i];
      const ZCVector3 move = velocities[i] * frame;
      donk->mWorldSpaceBoundingBox.mMin += move;
      donk->mWorldSpaceBoundingBox.mMax += move;
      if (inUpdateTree)
        donk->mOctreeNode->UpdateDonk(donk);
    }
    benchmark::ClobberMemory();
  }
  ioState.SetItemsProcessed(ioState.iterations() * int64_t(donks.size()));
  // How far the boxes went, per donk and frame; with the tree, the donks held by a node that
  // holds their moved box.
  double moved = 0.0;
  int64_t placed = 0;
  for (size_t i = 0; i < donks.size(); ++i)
  {
    const ZOVisibleDonk* donk = donks[i];
    moved += double((donk->mWorldSpaceBoundingBox.mMin - startBoxes[i].mMin).GetLength());
    placed += donk->mOctreeNode && donk->mOctreeNode->mNodeBounds.ContainsBox(donk->mWorldSpaceBoundingBox) ? 1 : 0;
  }
  ioState.counters["move_per_frame"] =
      donks.empty() ? 0.0 : moved / double(donks.size()) / double(ioState.iterations());
  if (inUpdateTree)
    ioState.counters["donks_placed"] = double(placed);
  // The later benchmarks take the donks where they were made.
  for (size_t i = 0; i < donks.size(); ++i)
    donks[i]->mWorldSpaceBoundingBox = startBoxes[i];
}
void BM_OctreeMoveFrame(benchmark::State& ioState)
{
  MoveFrame(ioState, true);
}
BENCHMARK(BM_OctreeMoveFrame)->Unit(benchmark::kMicrosecond);
void BM_OctreeMoveFrameBoxesOnly(benchmark::State& ioState)
{
  MoveFrame(ioState, false);
}
BENCHMARK(BM_OctreeMoveFrameBoxesOnly)->Unit(benchmark::kMicrosecond);

// The growth with the world: the layouts of bench/anchors/BoxLayouts.h (1k, 10k and 100k boxes
// through a cube or over a flat square), a 10-unit box query and a segment's candidates per
// query, and the build; their anchor is bench/anchors' hashed grid of the same boxes, whose hit
// counts are the same, timed in the same run (vs_grid: the tree's time over the grid's, each
// warm and alone; vs_grid_in_turns: the same with their passes in turns, which flatters the tree).
const std::vector<ZOVisibleDonk*>& LayoutDonks(int inLayout, int inCount)
{
  static std::map<std::pair<int, int>, std::vector<ZOVisibleDonk*>> sDonks;
  std::vector<ZOVisibleDonk*>& donks = sDonks[{inLayout, inCount}];
  if (donks.empty())
  {
    StartTypes();
    for (const zbench::ZBLayoutBox& box : zbench::LayoutBoxes(inLayout, inCount))
    {
      ZOVisibleDonk* donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), nullptr);
      Place(donk, ZCVector3(box.mCenter[0], box.mCenter[1], box.mCenter[2]), box.mHalf);
      donks.push_back(donk);
    }
  }
  return donks;
}

void CountWalk(const ZUDynOctreeNode* inNode, const ZCBox3& inBox, int64_t& ioNodes, int64_t& ioTested)
{
  ++ioNodes;
  if (!inNode->mOwnIndex)
    ioTested += inNode->mDonkCount;
  if (inNode->HasChildren())
    for (const ZUDynOctreeNode* child : inNode->mChildren)
      if (child->IsNonEmpty() && child->mNodeBounds.Intersects(inBox))
        CountWalk(child, inBox, ioNodes, ioTested);
}

void LayoutQueries(benchmark::State& ioState, bool inSegment)
{
  const int layout = int(ioState.range(0));
  const int count = int(ioState.range(1));
  ZUDynOctreeNode tree;
  for (ZOVisibleDonk* donk : LayoutDonks(layout, count))
    tree.AddDonk(donk);
  const std::vector<zbench::ZBLayoutBox> points = zbench::LayoutQueries(layout, count);
  const ZCVector3 move(zbench::kSegmentMove[0], zbench::kSegmentMove[1], zbench::kSegmentMove[2]);
  ZUArray<ZOVisibleDonk*> found;
  const auto query = [&](const zbench::ZBLayoutBox& inPoint)
  {
    const ZCVector3 at(inPoint.mCenter[0], inPoint.mCenter[1], inPoint.mCenter[2]);
    if (inSegment)
      tree.CollectDonksAlongSegment(nullptr, at, at + move, 0, found);
    else
      tree.CollectDonksInBox(nullptr, ZCBox3(at, zbench::kQueryHalf), 0, found);
  };
  size_t next = 0;
  for (auto _ : ioState)
  {
    found.Reset();
    query(points[next++ & 1023]);
    benchmark::DoNotOptimize(found.GetBasePtr());
  }
  // Over all the query points, whatever the number of iterations: the anchor's figure.
  found.Reset();
  for (const zbench::ZBLayoutBox& point : points)
    query(point);
  ioState.counters["hits/query"] = double(found.GetLength()) / double(points.size());
  ioState.counters["boxes"] = double(count);
  // The walk's own work over the same queries, counted by a replica of its descent: the nodes
  // visited and the listed donks scanned one by one, outside the lists' grid views.
  int64_t nodes = 0;
  int64_t tested = 0;
  for (const zbench::ZBLayoutBox& point : points)
  {
    const ZCVector3 at(point.mCenter[0], point.mCenter[1], point.mCenter[2]);
    ZCBox3 box(at, zbench::kQueryHalf);
    if (inSegment)
    {
      box = ZCBox3(at.mX, at.mY, at.mZ, at.mX + move.mX, at.mY + move.mY, at.mZ + move.mZ);
      box.SortMinMax();
      box.mMin -= ZCVector3(0.1f, 0.1f, 0.1f);
      box.mMax += ZCVector3(0.1f, 0.1f, 0.1f);
    }
    CountWalk(&tree, box, nodes, tested);
  }
  ioState.counters["nodes/query"] = double(nodes) / double(points.size());
  ioState.counters["scanned/query"] = double(tested) / double(points.size());

  // The anchor in the same run: all the query points through the hashed grid of the same boxes.
  // vs_grid: each timed warm and alone; vs_grid_in_turns: a pass of each in turns, where the
  // tree's pass evicts the grid's cells and the ratio flatters the tree.
  zbench::ZBGrid grid(zbench::LayoutBoxes(layout, count));
  std::vector<int32_t> gridHits;
  int64_t gridFound = 0;
  const ZBPairTimes times = ZBTimePair(
      10,
      [&]
      {
        for (const zbench::ZBLayoutBox& point : points)
        {
          found.Reset();
          query(point);
        }
        benchmark::DoNotOptimize(found.GetBasePtr());
      },
      [&]
      {
        for (const zbench::ZBLayoutBox& point : points)
        {
          float lo[3];
          float hi[3];
          zbench::QueryReach(point, inSegment, lo, hi);
          gridHits.clear();
          grid.Query(lo, hi, gridHits);
          gridFound += int64_t(gridHits.size());
        }
        benchmark::DoNotOptimize(gridHits.data());
      });
  ioState.counters["grid_hits"] = double(gridFound);
  ioState.counters["tree_ns/query"] = times.mSubjectNs / double(points.size());
  ioState.counters["grid_ns/query"] = times.mAnchorNs / double(points.size());
  ioState.counters["vs_grid"] = times.Ratio();
  ioState.counters["vs_grid_in_turns"] = times.RatioInTurns();
}
void BM_OctreeBoxQuery(benchmark::State& ioState)
{
  LayoutQueries(ioState, false);
}
void BM_OctreeSegmentQuery(benchmark::State& ioState)
{
  LayoutQueries(ioState, true);
}

void BM_OctreeBuildLayout(benchmark::State& ioState)
{
  const std::vector<ZOVisibleDonk*>& donks = LayoutDonks(int(ioState.range(0)), int(ioState.range(1)));
  TimeBuilds(ioState, donks);
  ioState.counters["boxes"] = double(donks.size());
}

void LayoutArgs(benchmark::internal::Benchmark* ioBenchmark)
{
  for (int layout : {zbench::EBL_Cube, zbench::EBL_Flat})
    for (int count : {1000, 10000, 100000})
      ioBenchmark->Args({layout, count});
  ioBenchmark->ArgNames({"layout", "boxes"});
}
BENCHMARK(BM_OctreeBoxQuery)->Apply(LayoutArgs);
BENCHMARK(BM_OctreeSegmentQuery)->Apply(LayoutArgs);
BENCHMARK(BM_OctreeBuildLayout)->Apply(LayoutArgs)->Unit(benchmark::kMillisecond);

// The split-and-undo of a cluster: every insertion past 31 collapses and tries to split again.
void BM_OctreeInsertClustered(benchmark::State& ioState)
{
  StartTypes();
  const int32 count = static_cast<int32>(ioState.range(0));
  std::vector<ZOVisibleDonk*> cluster;
  for (int32 i = 0; i < count; ++i)
  {
    ZOVisibleDonk* donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), nullptr);
    Place(donk, ZCVector3(500.0f, 500.0f, 500.0f), 1.0f);
    cluster.push_back(donk);
  }
  TimeBuilds(ioState, cluster);
}
BENCHMARK(BM_OctreeInsertClustered)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_CheckSphereOverlap(benchmark::State& ioState)
{
  ZBTree tree;
  const std::vector<ZCVector3> points = QueryPoints(1024);
  ZUArray<ZCHitRecord> hits;
  size_t next = 0;
  int64_t found = 0;
  for (auto _ : ioState)
  {
    hits.Reset();
    tree.mTree.CheckSphereOverlap(nullptr, points[next++ & 1023], kQueryHalf, 0, hits);
    found += hits.GetLength();
    benchmark::DoNotOptimize(hits.GetBasePtr());
  }
  ioState.counters["hits/query"] = double(found) / double(ioState.iterations());
}
BENCHMARK(BM_CheckSphereOverlap);

ZCMatrix At(const ZCVector3& inLocation, int32 inYaw)
{
  ZCMatrix m;
  m.SetFromTranslationAndEulerRot(inLocation, ZCEulerRot(0, inYaw, 0));
  return m;
}

void BM_GJK_BoxBox(benchmark::State& ioState)
{
  StartTypes();
  ZCCollisionShapeBox box = {};
  box.mType = ECSK_Box;
  box.mDimensions = ZCVector3(1.0f, 1.0f, 1.0f);
  const ZCMatrix a = At(ZCVector3(0.0f, 0.0f, 0.0f), 0);
  const ZCMatrix b = At(ZCVector3(1.8f, 0.4f, 0.3f), 5000);
  int64_t intersections = 0;
  for (auto _ : ioState)
    intersections += ZFConvexShapesIntersect(ZCVector3(1.0f, 0.0f, 0.0f), a, box, b, box) ? 1 : 0;
  ioState.counters["intersections"] = double(intersections);
}
BENCHMARK(BM_GJK_BoxBox);

// A convex hull of 64 points on the unit sphere: two rings of 31 and the poles.
ZCCollisionShapeConvexMesh Hull64()
{
  ZCCollisionShapeConvexMesh hull = {};
  hull.mType = ECSK_ConvexMesh;
  constexpr int16 kRing = 31;
  hull.mVerts.Append(ZCVector3(0.0f, 0.0f, 1.0f));
  for (int ring = 0; ring < 2; ++ring)
  {
    const float z = ring == 0 ? 0.5f : -0.5f;
    const float r = std::sqrt(1.0f - z * z);
    for (int16 i = 0; i < kRing; ++i)
    {
      const float angle = 6.2831853f * float(i) / float(kRing);
      hull.mVerts.Append(ZCVector3(r * std::cos(angle), r * std::sin(angle), z));
    }
  }
  hull.mVerts.Append(ZCVector3(0.0f, 0.0f, -1.0f));
  const int16 bottom = 2 * kRing + 1;
  const auto triangle = [&](int16 inA, int16 inB, int16 inC) {
    hull.mIndices.Append(inA);
    hull.mIndices.Append(inB);
    hull.mIndices.Append(inC);
  };
  for (int16 i = 0; i < kRing; ++i)
  {
    const int16 j = static_cast<int16>((i + 1) % kRing);
    triangle(0, static_cast<int16>(1 + i), static_cast<int16>(1 + j));
    triangle(static_cast<int16>(1 + i), static_cast<int16>(1 + kRing + i), static_cast<int16>(1 + kRing + j));
    triangle(static_cast<int16>(1 + i), static_cast<int16>(1 + kRing + j), static_cast<int16>(1 + j));
    triangle(bottom, static_cast<int16>(1 + kRing + j), static_cast<int16>(1 + kRing + i));
  }
  return hull;
}

void BM_GJK_Hull64(benchmark::State& ioState)
{
  StartTypes();
  const ZCCollisionShapeConvexMesh hull = Hull64();
  const ZCMatrix a = At(ZCVector3(0.0f, 0.0f, 0.0f), 0);
  // 1.64 apart: the hulls' equators (radius 0.866, 0.862 across a flat) overlap by about 0.08.
  const ZCMatrix b = At(ZCVector3(1.6f, 0.3f, 0.2f), 7000);
  int64_t intersections = 0;
  for (auto _ : ioState)
    intersections += ZFConvexShapesIntersect(ZCVector3(1.0f, 0.0f, 0.0f), a, hull, b, hull) ? 1 : 0;
  ioState.counters["intersections"] = double(intersections);
}
BENCHMARK(BM_GJK_Hull64);
}  // namespace
