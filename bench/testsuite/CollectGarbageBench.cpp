// A full collection over the collector test's graph shapes (references in single members, in
// embedded records, in fixed arrays of records, in dynamic arrays of objects and in dynamic
// arrays inside dynamic arrays of records), repeated until about 10^4 objects are live. The
// time per object compares with foundation_bench's BM_GCFull.
#include <benchmark/benchmark.h>

#include "foundation/core/CRC.h"
#include "foundation/core/ZUID.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/Reflection.h"
#include "testsuite/TesterTypes.h"

namespace
{
MyTesterObj* NewTesterObj()
{
  return static_cast<MyTesterObj*>(
      ZFCreateObject(MyTesterObj::sClass, ZUID::sNullID, nullptr, nullptr, nullptr, 0));
}

// One copy of every shape (37 objects), reachable from the returned head.
MyTesterObj* BuildShapes()
{
  MyTesterObj* head = NewTesterObj();

  MyTesterObj* a = NewTesterObj();
  a->mOtherTesterObj[1] = NewTesterObj();
  a->mOtherTesterObj[0] = NewTesterObj();
  a->mOtherTesterObj[0]->mOtherTesterObj[1] = NewTesterObj();
  head->mDynTesterObjArray.Append(a);

  MyTesterObj* b = NewTesterObj();
  b->mRec.mTesterObjs[1] = NewTesterObj();
  b->mRec.mTesterObjs[0] = NewTesterObj();
  b->mRec.mTesterObjs[0]->mRec.mTesterObjs[1] = NewTesterObj();
  head->mDynTesterObjArray.Append(b);

  MyTesterObj* c = NewTesterObj();
  c->mRecs[1].mTesterObjs[1] = NewTesterObj();
  MyTesterObj* c1 = c->mRecs[0].mTesterObjs[0] = NewTesterObj();
  c1->mRecs[1].mTesterObjs[1] = NewTesterObj();
  MyTesterObj* c2 = c1->mRecs[2].mTesterObjs[1] = NewTesterObj();
  c2->mRecs[1].mTesterObjs[1] = NewTesterObj();
  head->mDynTesterObjArray.Append(c);

  MyTesterObj* d = NewTesterObj();
  for (int32 i = 0; i < 5; ++i)
  {
    d->mDynTesterObjArray.Append(NewTesterObj());
  }
  head->mDynTesterObjArray.Append(d);

  MyTesterObj* e = NewTesterObj();
  e->mDynTesterRecArray.InsertZeroed(0, 3);
  for (int32 i = 0; i < 3; ++i)
  {
    e->mDynTesterRecArray[i].mTesterObjs[0] = NewTesterObj();
    e->mDynTesterRecArray[i].mTesterObjs[1] = NewTesterObj();
  }
  head->mDynTesterObjArray.Append(e);

  MyTesterObj* f = NewTesterObj();
  f->mDynTesterRecArray.InsertZeroed(0, 3);
  for (int32 i = 0; i < 3; ++i)
  {
    for (int32 j = 0; j < 3; ++j)
    {
      f->mDynTesterRecArray[i].mDynRecTesterObjArray.Append(NewTesterObj());
    }
  }
  head->mDynTesterObjArray.Append(f);
  return head;
}

void BM_CollectGarbage(benchmark::State& state)
{
  if (!ZOObject::sClass)
  {
    ZFInitCRCTable();
    ZFInitIDTable();
    ZFInitObjectTables();
  }
  ZFRegisterTesterTypes();
  ZFCollectGarbage();
  const int32 before = ZOObject::GetObjectCount();
  MyTesterObj* root = NewTesterObj();
  root->SetFlags(EOF_IsRoot);
  while (ZOObject::GetObjectCount() - before < int32(state.range(0)))
  {
    root->mDynTesterObjArray.Append(BuildShapes());
  }
  const int32 live = ZOObject::GetObjectCount() - before;
  ZFCollectGarbage();
  for (auto _ : state)
  {
    ZFCollectGarbage();
  }
  state.counters["objects"] = double(live);
  // Time per collected-over object: compare with BM_GCFull's time divided by its objects.
  state.counters["per_object"] = benchmark::Counter(
      double(live), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  root->ClearFlags(EOF_IsRoot);
  ZFCollectGarbage();
}
BENCHMARK(BM_CollectGarbage)->Arg(10000)->Unit(benchmark::kMicrosecond);
}  // namespace
