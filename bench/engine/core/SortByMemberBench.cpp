// Ordering players by score: object arrays of 16, 64 and 256 entries in a shuffled order,
// sorted descending by a float member.
#include <benchmark/benchmark.h>

#include "engine/core/ObjectSorting.h"
#include "foundation/core/CRC.h"
#include "foundation/object/Reflection.h"

#define ZBSCORED_MEMBERS(X) X(Member, float, mScore, ZREFL_PRIM(Float), 0x0)

class ZBScored : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZBSCORED_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZBScored)
};

ZREFL_DEFINE_CLASS(ZBScored, ZBSCORED_MEMBERS)

namespace
{
void BindOnce()
{
  if (ZOObject::sClass)
    return;
  ZFInitCRCTable();
  ZFInitIDTable();
  ZFInitObjectTables();
  ZFRegisterCodeClass<ZBScored>(u"ZBScored", ZOObject::sClass);
}

void BM_SortObjectsByMember(benchmark::State& ioState)
{
  BindOnce();
  const int32 count = int32(ioState.range(0));
  ZUArray<ZOObject*> unsorted;
  uint32 seed = 12345;
  for (int32 i = 0; i < count; ++i)
  {
    auto* object =
        static_cast<ZBScored*>(ZFCreateObject(ZBScored::sClass, ZUID::sNullID, nullptr, nullptr, nullptr, 0));
    seed = seed * 1664525u + 1013904223u;
    object->mScore = float(seed >> 16);
    unsorted.Append(object);
  }
  const ZUID member(u"mScore", 1);
  for (auto _ : ioState)
  {
    ZUArray<ZOObject*> objects(unsorted);
    ZFSortObjectsByMember(objects, member, 1);
    benchmark::DoNotOptimize(objects.GetBasePtr());
  }
  ioState.SetItemsProcessed(ioState.iterations());
  // One more sort, untimed, read back: its entries, 0 when any pair is out of order.
  ZUArray<ZOObject*> objects(unsorted);
  ZFSortObjectsByMember(objects, member, 1);
  int32 ordered = objects.GetLength();
  for (int32 i = 1; i < objects.GetLength(); ++i)
    if (static_cast<ZBScored*>(objects[i - 1])->mScore < static_cast<ZBScored*>(objects[i])->mScore)
      ordered = 0;
  ioState.counters["sorted_entries"] = double(ordered);
}
BENCHMARK(BM_SortObjectsByMember)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
}  // namespace
