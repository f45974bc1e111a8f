// Growth series of the object model: collecting unreachable objects, lookups by identifier and
// instancing owned trees, at sizes from a thousand to a million objects. Each reports the cost
// per object, so a cost that grows faster than the work shows as a rising figure.
#include "bench/foundation/object/BenchObjectsLocal.h"
#include "foundation/core/CRC.h"
#include "foundation/core/ZUID.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/Reflection.h"

#include <benchmark/benchmark.h>

#include <vector>

#define ZBSCALENODE_MEMBERS(X)                                      \
  X(Member, ZUArray<ZOObject*>, mChildren, ZREFL_CLASS(ZOObject), 0x4) \
  X(Member, ZOObject*, mNext, ZREFL_CLASS(ZOObject), 0x0)              \
  X(Member, int32, mValue, ZREFL_PRIM(Int), 0x0)

class ZBScaleNode : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZBSCALENODE_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZBScaleNode)
};

ZREFL_DEFINE_CLASS(ZBScaleNode, ZBSCALENODE_MEMBERS)

namespace
{

void InitScaleOnce()
{
  ZBBindClassOnce<ZBScaleNode>(u"ZBScaleNode");
}

// An object with no name of its own: it gets the next number of its class's name, as most
// created objects do.
ZBScaleNode* NewNode(ZOObject* inContainer, uint32 inFlags = 0)
{
  return static_cast<ZBScaleNode*>(
      ZFCreateObject(ZBScaleNode::sClass, ZUID::sNullID, inContainer, ZO_NO_TEMPLATE, nullptr, inFlags));
}

// Seconds per object, shown by the benchmark's SI formatting (e.g. "18n" for 18 ns).
benchmark::Counter PerObject(int64 inCount)
{
  return benchmark::Counter(static_cast<double>(inCount),
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A full collection that finds n freshly created objects unreachable.
void BM_CollectUnreachable(benchmark::State& state)
{
  InitScaleOnce();
  const int64 count = state.range(0);
  ZFCollectGarbage();
  for (auto _ : state)
  {
    state.PauseTiming();
    for (int64 i = 0; i < count; ++i)
    {
      NewNode(nullptr);
    }
    state.ResumeTiming();
    ZFCollectGarbage();
  }
  state.counters["per_object"] = PerObject(count);
}
BENCHMARK(BM_CollectUnreachable)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// Lookups of live objects, in a scattered order, with n objects of one class name (numbers 1..n)
// in one container.
void BM_GetObjectNumbered(benchmark::State& state)
{
  InitScaleOnce();
  const int64 count = state.range(0);
  ZOObject* container = ZFCreateObject(ZOContainer::sClass, ZUID::sNullID, nullptr, nullptr, nullptr, 0);
  container->SetIsRoot(true);
  std::vector<ZUID> ids;
  ids.reserve(size_t(count));
  for (int64 i = 0; i < count; ++i)
  {
    ids.push_back(NewNode(container, EOF_IsRoot)->mID);
  }
  size_t next = 0;
  int64_t found = 0;
  for (auto _ : state)
  {
    ZOObject* object = GetObject(ids[next], container);
    benchmark::DoNotOptimize(object);
    found += object ? 1 : 0;
    next = (next + 7919) % ids.size();
  }
  state.counters["found"] = double(found);
  for (ZOObject* object : ZOObject::sObjectTable)
  {
    if (object && object->IsOfClass(ZBScaleNode::sClass))
    {
      object->SetIsRoot(false);
    }
  }
  container->SetIsRoot(false);
  ZFCollectGarbage();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetObjectNumbered)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);

// Instancing an owned tree of n objects (a root and n - 1 children it owns), per object.
void BM_InstanceOwnedTree(benchmark::State& state)
{
  InitScaleOnce();
  const int64 count = state.range(0);
  ZOObject* templates = ZFCreateObject(ZOContainer::sClass, ZUID::sNullID, nullptr, nullptr, nullptr,
                                       EOF_IsTemplate | EOF_IsRoot);
  ZBScaleNode* root = NewNode(templates, EOF_IsTemplate | EOF_IsRoot);
  for (int64 i = 1; i < count; ++i)
  {
    root->mChildren.Append(NewNode(root, EOF_IsTemplate));
  }
  for (auto _ : state)
  {
    ZOObject* copy = ZFCreateObject(ZBScaleNode::sClass, ZUID::sNullID, nullptr, root, nullptr, 0);
    benchmark::DoNotOptimize(copy);
    state.PauseTiming();
    ZFCollectGarbage();
    state.ResumeTiming();
  }
  state.counters["per_object"] = PerObject(count);
  templates->SetIsRoot(false);
  root->SetIsRoot(false);
  ZFCollectGarbage();
}
BENCHMARK(BM_InstanceOwnedTree)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond);

}  // namespace
