// Garbage-collection test of "reflection" and "all": graphs of tester objects, each collected
// once nothing rooted reaches it. References are followed in single members, in members of
// embedded records, in fixed arrays of records, in dynamic arrays of objects (null entries
// skipped) and in dynamic arrays inside dynamic arrays of records. Every check is fatal.
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/ReferenceSearch.h"
#include "foundation/object/Reflection.h"
#include "testsuite/TestSuite.h"
#include "testsuite/TesterTypes.h"

static const char* const kFatalSourceFile = "TestGC";

static MyTesterObj* NewTesterObj(const ZUID& inID = ZUID::sNullID)
{
  return static_cast<MyTesterObj*>(ZFCreateObject(MyTesterObj::sClass, inID, nullptr, nullptr, nullptr, 0));
}

// One full collection must free exactly itemDropCount objects.
static void CheckDrop(int32 itemDropCount)
{
  const int32 savedObjectCount = ZOObject::GetObjectCount();
  ZFCollectGarbage();
  const int32 newSavedObjectCount = ZOObject::GetObjectCount();
  ZTEST_FATAL(newSavedObjectCount == savedObjectCount - itemDropCount);
}

void TestGC()
{
  // The types come from the reflection test; alone they are registered here.
  ZFRegisterTesterTypes();
  // Whatever earlier tests left unreachable must not count below.
  ZFCollectGarbage();

  // A named object that nothing references.
  NewTesterObj(ZUID(u"testgc_1", 1));
  CheckDrop(1);

  {
    MyTesterObj* a = NewTesterObj();
    MyTesterObj* b = NewTesterObj();
    a->SetFlags(EOF_IsRoot);
    a->mOtherTesterObj[0] = b;
    ZUArray<ZCAbsoluteMemoryReference> referencers;
    ZFFindReferencers(a, referencers);
    CheckDrop(0);
    a->ClearFlags(EOF_IsRoot);
    CheckDrop(2);
  }
  {
    MyTesterObj* a = NewTesterObj();
    MyTesterObj* b = NewTesterObj();
    MyTesterObj* c = NewTesterObj();
    MyTesterObj* d = NewTesterObj();
    a->SetFlags(EOF_IsRoot);
    a->mOtherTesterObj[1] = d;
    a->mOtherTesterObj[0] = b;
    b->mOtherTesterObj[1] = c;
    CheckDrop(0);
    a->mOtherTesterObj[0] = nullptr;
    CheckDrop(2);
    a->ClearFlags(EOF_IsRoot);
    CheckDrop(2);
  }
  {
    MyTesterObj* a = NewTesterObj();
    MyTesterObj* b = NewTesterObj();
    MyTesterObj* c = NewTesterObj();
    MyTesterObj* d = NewTesterObj();
    a->SetFlags(EOF_IsRoot);
    a->mRec.mTesterObjs[1] = d;
    a->mRec.mTesterObjs[0] = b;
    b->mRec.mTesterObjs[1] = c;
    CheckDrop(0);
    a->mRec.mTesterObjs[0] = nullptr;
    CheckDrop(2);
    a->ClearFlags(EOF_IsRoot);
    CheckDrop(2);
  }
  {
    MyTesterObj* a = NewTesterObj();
    MyTesterObj* b = NewTesterObj();
    MyTesterObj* c = NewTesterObj();
    MyTesterObj* d = NewTesterObj();
    MyTesterObj* e = NewTesterObj();
    MyTesterObj* f = NewTesterObj();
    a->SetFlags(EOF_IsRoot);
    a->mRecs[1].mTesterObjs[1] = d;
    a->mRecs[0].mTesterObjs[0] = b;
    b->mRecs[1].mTesterObjs[1] = c;
    b->mRecs[2].mTesterObjs[1] = e;
    e->mRecs[1].mTesterObjs[1] = f;
    CheckDrop(0);
    a->mRecs[0].mTesterObjs[0] = nullptr;
    CheckDrop(4);
    a->ClearFlags(EOF_IsRoot);
    CheckDrop(2);
  }
  {
    MyTesterObj* a = NewTesterObj();
    for (int32 i = 0; i < 5; ++i)
    {
      a->mDynTesterObjArray.Append(NewTesterObj());
    }
    a->SetFlags(EOF_IsRoot);
    CheckDrop(0);
    a->mDynTesterObjArray[1] = nullptr;
    a->mDynTesterObjArray[3] = nullptr;
    CheckDrop(2);
    a->ClearFlags(EOF_IsRoot);
    CheckDrop(4);
  }
  {
    MyTesterObj* a = NewTesterObj();
    a->mDynTesterRecArray.InsertZeroed(0, 3);
    for (int32 i = 0; i < 3; ++i)
    {
      a->mDynTesterRecArray[i].mTesterObjs[0] = NewTesterObj();
      a->mDynTesterRecArray[i].mTesterObjs[1] = NewTesterObj();
    }
    a->SetFlags(EOF_IsRoot);
    CheckDrop(0);
    a->ClearFlags(EOF_IsRoot);
    CheckDrop(7);
  }
  {
    MyTesterObj* a = NewTesterObj();
    a->mDynTesterRecArray.InsertZeroed(0, 3);
    for (int32 i = 0; i < 3; ++i)
    {
      for (int32 j = 0; j < 3; ++j)
      {
        a->mDynTesterRecArray[i].mDynRecTesterObjArray.Append(NewTesterObj());
      }
    }
    a->SetFlags(EOF_IsRoot);
    CheckDrop(0);
    a->ClearFlags(EOF_IsRoot);
    CheckDrop(10);
  }

  ZTEST_FATAL(ZOObject::sObjectTable.GetLength() == ZOObject::GetObjectCount());
}
