// Reading members by dotted path, directly and through the named-object registry (the text
// expansion of user-interface strings does this for every variable it shows).
#include "foundation/core/CRC.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/core/ZUID.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/object/Reflection.h"

#include <benchmark/benchmark.h>

// The list is expanded twice, by the declaration inside the class and by ZREFL_DEFINE_CLASS below,
// so a member is added or changed here only.
#define ZBPATHITEM_MEMBERS(X) X(Member, ZUString, mName, ZREFL_PRIM(String), 0x0)

class ZBPathItem : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZBPATHITEM_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZBPathItem)
};

#define ZBPATHHOLDER_MEMBERS(X)                                      \
  X(Member, ZUArray<ZBPathItem*>, mItems, ZREFL_CLASS(ZBPathItem), 0x0) \
  X(Member, int32, mValue, ZREFL_PRIM(Int), 0x0)

class ZBPathHolder : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZBPATHHOLDER_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZBPathHolder)
};

ZREFL_DEFINE_CLASS(ZBPathItem, ZBPATHITEM_MEMBERS)
ZREFL_DEFINE_CLASS(ZBPathHolder, ZBPATHHOLDER_MEMBERS)

namespace
{

// A holder with four named items, registered as "Player".
ZBPathHolder* Holder()
{
  // The holder is cached per set of object tables. If another benchmark has started the tables
  // anew, ZOObject::sClass differs from the remembered pointer, and the classes are registered and
  // the holder built again.
  static ZOClass* sBoundObjectClass = nullptr;
  static ZBPathHolder* sHolder = nullptr;
  if (!ZOObject::sClass)
  {
    ZFInitCRCTable();
    ZFInitIDTable();
    ZFInitObjectTables();
  }
  if (sBoundObjectClass != ZOObject::sClass)
  {
    sBoundObjectClass = ZOObject::sClass;
    // Both classes are registered before the first ZFCreateObject, which is passed their sClass.
    ZFRegisterCodeClass<ZBPathItem>(u"ZBPathItem", ZOObject::sClass);
    ZFRegisterCodeClass<ZBPathHolder>(u"ZBPathHolder", ZOObject::sClass);
    sHolder = static_cast<ZBPathHolder*>(
        ZFCreateObject(ZBPathHolder::sClass, ZUID(u"PathHolder", 1), nullptr, ZO_NO_TEMPLATE, nullptr, 0));
    // The paths below read index 2, so at least three items are needed. All carry the same name,
    // which the benchmarks expect as the result.
    for (int i = 0; i < 4; ++i)
    {
      ZBPathItem* item = static_cast<ZBPathItem*>(
          ZFCreateObject(ZBPathItem::sClass, ZUID::sNullID, sHolder, ZO_NO_TEMPLATE, nullptr, 0));
      item->mName = ZUString(u"Item");
      sHolder->mItems.Append(item);
    }
    sHolder->mValue = 42;
  }
  return sHolder;
}

void BM_GetMemberVarAsString(benchmark::State& state)
{
  ZBPathHolder* holder = Holder();
  // Argument 0 reads an integer straight from the holder; argument 1 goes through the array, its
  // third item and that item's string. The expected texts repeat the values set in Holder() and
  // must change with them.
  const ZChar* path = state.range(0) == 0 ? u"mValue" : u"mItems.2.mName";
  const ZUString expected(state.range(0) == 0 ? u"42" : u"Item");
  ZUString text;
  int64_t read = 0;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(holder->GetMemberVarAsString(path, text));
    // The comparison is part of the timed work. When every read is right, the counter equals the
    // number of iterations.
    read += text == expected ? 1 : 0;
  }
  state.counters["values_read"] = double(read);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetMemberVarAsString)->Arg(0)->Arg(1);

// Every lookup takes the registry's lock.
void BM_RegistryGetValueAsString(benchmark::State& state)
{
  ZBPathHolder* holder = Holder();
  // Another benchmark in the program may already have made the thread manager, so it is created,
  // with its lock, only when absent.
  if (!gThreadManager)
  {
    ZFCreateThreadManager();
    gThreadManager->CreateManagerLock();
  }
  ZUNamedObjectRegistry registry;
  // One holder goes in under three names, but only "Player" is looked up. The rest of that path is
  // the one BM_GetMemberVarAsString reads with argument 1, so the gap between the two timings
  // shows what the registry adds.
  registry.Register(u"Zarnith", holder);
  registry.Register(u"Game", holder);
  registry.Register(u"Player", holder);
  ZUString text;
  const ZUString expected(u"Item");
  int64_t read = 0;
  for (auto _ : state)
  {
    registry.GetValueAsString(u"Player.mItems.2.mName", text);
    benchmark::DoNotOptimize(text.GetCString());
    read += text == expected ? 1 : 0;
  }
  state.counters["values_read"] = double(read);
  // Comes after the last lookup, since lookups take this lock, and while the registry still
  // exists.
  registry.ReleaseLock();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegistryGetValueAsString);

}  // namespace
