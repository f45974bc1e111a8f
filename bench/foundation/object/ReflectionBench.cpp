// Lookup by identifier with many live objects, and instancing of owned trees.
#include "bench/foundation/object/BenchObjectsLocal.h"
#include "foundation/core/CRC.h"
#include "foundation/core/ZUID.h"
#include "foundation/object/Reflection.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#define ZBNODE_MEMBERS(X)                                           \
  X(Member, ZUArray<ZOObject*>, mChildren, ZREFL_CLASS(ZOObject), 0x4) \
  X(Member, ZUString, mName, ZREFL_PRIM(String), 0x0)                  \
  X(Member, int32, mValue, ZREFL_PRIM(Int), 0x0)

class ZBNode : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZBNODE_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZBNode)
};

ZREFL_DEFINE_CLASS(ZBNode, ZBNODE_MEMBERS)

namespace
{

void InitReflectionOnce()
{
  ZBBindClassOnce<ZBNode>(u"ZBNode");
}

// Frees one object at once, without a garbage collection. It must leave the object tables before
// it is deleted, and the pointer is dead afterwards. Callers compact the table themselves, once
// per batch.
void Destroy(ZOObject* inObject)
{
  inObject->RemoveFromObjectTables();
  inObject->Delete();
}

// Puts the number into the name itself: prefix "Looked" and 42 give the name "Looked42", so each
// object has a name of its own. Decimal digits are plain ASCII, so widening them one by one is
// exact.
ZUID NumberedID(const char16_t* inPrefix, int inNumber)
{
  std::u16string text(inPrefix);
  for (char c : std::to_string(inNumber))
  {
    text += static_cast<char16_t>(c);
  }
  return ZUID(text.c_str(), 1);
}

void BM_GetObject(benchmark::State& state)
{
  InitReflectionOnce();
  const int count = static_cast<int>(state.range(0));
  ZOObject* container = ZFCreateObject(ZOContainer::sClass, ZUID::sNullID, nullptr, nullptr, nullptr, 0);
  std::vector<ZOObject*> objects;
  std::vector<ZUID> ids;
  for (int i = 0; i < count; ++i)
  {
    // ids and objects stay parallel, so the loop can check that a lookup returns the very object
    // made for that identifier.
    ids.push_back(NumberedID(u"Looked", i));
    objects.push_back(ZFCreateObject(ZOObject::sClass, ids.back(), container, ZO_NO_TEMPLATE, nullptr, 0));
  }
  size_t next = 0;
  int64_t found = 0;
  for (auto _ : state)
  {
    ZOObject* object = GetObject(ids[next], container);
    benchmark::DoNotOptimize(object);
    found += object == objects[next] ? 1 : 0;
    // 7919 shares no factor with the counts used, which are powers of ten, so each identifier is
    // visited once before any repeats. With 1000 objects the order starts 0, 919, 838, 757.
    next = (next + 7919) % ids.size();
  }
  state.counters["found"] = double(found);
  for (ZOObject* object : objects)
  {
    Destroy(object);
  }
  Destroy(container);
  ZFCompactObjectTable();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetObject)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_InstanceTemplate(benchmark::State& state)
{
  InitReflectionOnce();
  const int count = static_cast<int>(state.range(0));
  ZOObject* templates =
      ZFCreateObject(ZOContainer::sClass, ZUID::sNullID, nullptr, nullptr, nullptr, EOF_IsTemplate);
  ZBNode* root = static_cast<ZBNode*>(
      ZFCreateObject(ZBNode::sClass, ZUID::sNullID, templates, ZO_NO_TEMPLATE, nullptr, EOF_IsTemplate));
  root->mName = ZUString(u"root");
  // Starts at 1 because the root counts as one object: an argument of 100 means the root and 99
  // children.
  for (int i = 1; i < count; ++i)
  {
    ZBNode* child = static_cast<ZBNode*>(ZFCreateObject(ZBNode::sClass, NumberedID(u"Child", i), root,
                                                        ZO_NO_TEMPLATE, nullptr, EOF_IsTemplate));
    child->mName = ZUString(u"child");
    root->mChildren.Append(child);
  }
  ZOObject* level = ZFCreateObject(ZOContainer::sClass, ZUID::sNullID, nullptr, nullptr, nullptr, 0);

  int64_t copied = 0;
  for (auto _ : state)
  {
    ZBNode* copy =
        static_cast<ZBNode*>(ZFCreateObject(ZBNode::sClass, ZUID::sNullID, level, root, nullptr, 0));
    // Counting and cleanup stay out of the measured time. Destroying each copy also keeps the
    // number of live objects the same for every iteration.
    state.PauseTiming();
    // Read before the children go. A complete copy of a 1000-object tree adds 1 + 999, so the
    // total should match the items processed.
    copied += 1 + copy->mChildren.GetLength();
    for (int32 i = 0; i < copy->mChildren.GetLength(); ++i)
    {
      // Relies on instancing having made new children; if the copy shared the template's, this
      // would destroy the source of the next iteration. The copy goes last because its array is
      // still being read.
      Destroy(copy->mChildren[i]);
    }
    Destroy(copy);
    ZFCompactObjectTable();
    state.ResumeTiming();
  }
  state.counters["objects_copied"] = double(copied);
  state.SetItemsProcessed(state.iterations() * count);

  // The template tree is the source of every copy, so it is torn down only after the loop,
  // children before the root that lists them.
  for (int32 i = 0; i < root->mChildren.GetLength(); ++i)
  {
    Destroy(root->mChildren[i]);
  }
  Destroy(root);
  Destroy(templates);
  Destroy(level);
  ZFCompactObjectTable();
}
BENCHMARK(BM_InstanceTemplate)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
