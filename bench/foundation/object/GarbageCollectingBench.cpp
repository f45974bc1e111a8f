// The collector on a large live graph: a full collection, and the longest single step of an
// incremental cycle (what one frame feels).
#include "bench/foundation/object/BenchObjectsLocal.h"
#include "foundation/core/CRC.h"
#include "foundation/core/ZUID.h"
#include "foundation/object/GarbageCollectingLocal.h"
#include "foundation/object/Reflection.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

#define ZBGCNODE_MEMBERS(X)                                  \
  X(Member, ZOObject*, mNext, ZREFL_CLASS(ZOObject), 0x0)       \
  X(Member, ZOObject* [2], mOthers, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, int32, mValue, ZREFL_PRIM(Int), 0x0)

class ZBGCNode : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZBGCNODE_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZBGCNode)
};

ZREFL_DEFINE_CLASS(ZBGCNode, ZBGCNODE_MEMBERS)

namespace
{

const int kNumNodes = 100000;

void InitCollectingOnce()
{
  ZBBindClassOnce<ZBGCNode>(u"ZBGCNode");
}

ZBGCNode* NewNode()
{
  return static_cast<ZBGCNode*>(
      ZFCreateObject(ZBGCNode::sClass, ZUID::sNullID, nullptr, ZO_NO_TEMPLATE, nullptr, 0));
}

// inNumNodes live objects with three references each: a chain from the root through every node
// (so all stay reachable) and two to pseudo-random nodes.
ZBGCNode* BuildLiveGraph(int inNumNodes = kNumNodes)
{
  std::vector<ZBGCNode*> nodes(inNumNodes);
  for (ZBGCNode*& node : nodes)
  {
    node = NewNode();
  }
  uint32 seed = 12345;
  for (int i = 0; i < inNumNodes; ++i)
  {
    nodes[i]->mNext = i + 1 < inNumNodes ? nodes[i + 1] : nullptr;
    for (ZOObject*& other : nodes[i]->mOthers)
    {
      seed = seed * 1664525u + 1013904223u;
      other = nodes[(seed >> 8) % inNumNodes];
    }
  }
  nodes[0]->SetFlags(EOF_IsRoot);
  return nodes[0];
}

void ReleaseLiveGraph(ZBGCNode* inRoot)
{
  inRoot->ClearFlags(EOF_IsRoot);
  ZFCollectGarbage();
}

void BM_GCFull(benchmark::State& state)
{
  InitCollectingOnce();
  ZBGCNode* root = BuildLiveGraph();
  ZFCollectGarbage();
  for (auto _ : state)
  {
    ZFCollectGarbage();
  }
  state.counters["objects"] = static_cast<double>(ZOObject::GetObjectCount());
  ReleaseLiveGraph(root);
}
BENCHMARK(BM_GCFull)->Unit(benchmark::kMillisecond);

// Each iteration runs one whole incremental cycle over the live graph plus a batch of fresh
// garbage, timing every step; the reported time is the longest step of the cycle.
void BM_GCIncrementalStep(benchmark::State& state)
{
  InitCollectingOnce();
  const int numGarbage = static_cast<int>(state.range(0));
  ZBGCNode* root = BuildLiveGraph();
  ZFCollectGarbage();
  double numSteps = 0;
  double longestStepState = 0;
  double sumLongestDestroyingStep = 0;
  double numCycles = 0;
  for (auto _ : state)
  {
    for (int i = 0; i < numGarbage; ++i)
    {
      NewNode();
    }
    double longest = 0;
    double longestDestroying = 0;
    int steps = 0;
    do
    {
      const int32 stateBefore = sGarbageCollectionState;
      const auto start = std::chrono::steady_clock::now();
      ZFGarbageCollectionStep();
      const auto end = std::chrono::steady_clock::now();
      const double seconds = std::chrono::duration<double>(end - start).count();
      if (seconds > longest)
      {
        longest = seconds;
        longestStepState = stateBefore;
      }
      if (stateBefore == EGCS_Destroying && seconds > longestDestroying)
      {
        longestDestroying = seconds;
      }
      ++steps;
    } while (sGarbageCollectionState != EGCS_Idle);
    numSteps = steps;
    sumLongestDestroyingStep += longestDestroying;
    numCycles += 1;
    state.SetIterationTime(longest);
  }
  state.counters["steps_per_cycle"] = numSteps;
  // The state the longest step started in (0 begin, 1 mark, 2 finish, 3 destroy).
  state.counters["longest_step_state"] = longestStepState;
  // The longest of the sweep slices and deletion batches after the finishing step, in ms
  // (mean over the cycles).
  state.counters["longest_destroying_step_ms"] =
      numCycles > 0 ? sumLongestDestroyingStep / numCycles * 1000.0 : 0.0;
  ReleaseLiveGraph(root);
}
BENCHMARK(BM_GCIncrementalStep)->Arg(1000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A full collection of a graph where everything is live, per object.
void BM_GCFullPerObject(benchmark::State& state)
{
  InitCollectingOnce();
  ZBGCNode* root = BuildLiveGraph(static_cast<int>(state.range(0)));
  ZFCollectGarbage();
  for (auto _ : state)
  {
    ZFCollectGarbage();
  }
  state.counters["per_object"] =
      benchmark::Counter(static_cast<double>(ZOObject::GetObjectCount()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  ReleaseLiveGraph(root);
}
BENCHMARK(BM_GCFullPerObject)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The lower bound a collector over these heap blocks can reach: a plain mark-sweep that knows the
// node layout at compile time (an explicit stack, one mark bit, a sweep that clears the marks).
void BM_PlainMarkSweepBound(benchmark::State& state)
{
  InitCollectingOnce();
  ZBGCNode* root = BuildLiveGraph(static_cast<int>(state.range(0)));
  ZFCollectGarbage();
  std::vector<ZOObject*> stack;
  for (auto _ : state)
  {
    for (ZOObject* object : ZOObject::sObjectTable)
    {
      if (object && (object->mFlags & (EOF_IsRoot | EOF_IsLoadedForEditing)))
      {
        object->mFlags |= EOF_IsReached;
        stack.push_back(object);
      }
    }
    while (!stack.empty())
    {
      ZOObject* object = stack.back();
      stack.pop_back();
      if (object->mClass != ZBGCNode::sClass)
      {
        continue;
      }
      ZBGCNode* node = static_cast<ZBGCNode*>(object);
      ZOObject* const targets[] = {node->mNext,  node->mOthers[0],      node->mOthers[1],
                                   node->mClass, node->mLocalContainer, node->mTemplate};
      for (ZOObject* target : targets)
      {
        if (target && !(target->mFlags & EOF_IsReached))
        {
          target->mFlags |= EOF_IsReached;
          stack.push_back(target);
        }
      }
    }
    for (ZOObject* object : ZOObject::sObjectTable)
    {
      if (object)
      {
        object->mFlags &= ~uint32(EOF_IsReached);
      }
    }
  }
  state.counters["per_object"] =
      benchmark::Counter(static_cast<double>(ZOObject::GetObjectCount()),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  ReleaseLiveGraph(root);
}
BENCHMARK(BM_PlainMarkSweepBound)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
