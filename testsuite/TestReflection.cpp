// Reflection test of "reflection" and "all": registers the tester types in code, duplicates an
// object through its template machinery and compares one member in two objects.
//
// A duplicate owns its own string buffers and array storage; a reference to the source becomes
// one to the duplicate; a plain reference to another object is copied unchanged; a reference
// through a member flagged 0x4 to an object inside the source becomes a new, equal object. Every
// duplication check is fatal; the member comparisons at the end are counted.
#include "foundation/core/TextWriter.h"
#include "foundation/object/Reflection.h"
#include "testsuite/TestSuite.h"
#include "testsuite/TesterTypes.h"

#include <cstring>

static const ZChar* const kTestSourceFile = u".\\Src\\TestReflection";
static const char* const kFatalSourceFile = "TestReflection";

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

ZREFL_DEFINE_RECORD(MyTesterRec, MYTESTERREC_MEMBERS)
ZREFL_DEFINE_CLASS(MyTesterObj, MYTESTEROBJ_MEMBERS)

ZODataType* ZFFindTesterDataType(const ZChar* inName)
{
  ZOObject* object = GetObject(ZUID(inName, 1), nullptr);
  return object && object->IsOfClass(ZODataType::sClass) ? static_cast<ZODataType*>(object) : nullptr;
}

void ZFRegisterTesterTypes()
{
  if (MyTesterObj::sClass)
  {
    return;
  }
  MyTesterRec::sRecord = ZFCreateRecordType(ZUID(u"MyTesterRec", 1), nullptr, nullptr, 0);
  ZOClass* testerClass = ZFCreateClassType(ZUID(u"MyTesterObj", 1), ZOObject::sClass, nullptr, 0);
  testerClass->mInPlaceConstructor = &MyTesterObj::InPlaceConstruct;
  testerClass->mSerializeRecord = &ZFSerializeRecord;
  MyTesterObj::sClass = testerClass;

  // The record's members name the class, so both types exist before either gets members.
  MyTesterRec::ZReflRegisterMembers(MyTesterRec::sRecord);
  MyTesterObj::ZReflRegisterMembers(testerClass);
  // The record's size is worked out on its first use, inside the class's.
  testerClass->CalcSize();
  testerClass->BuildGarbageCollectionOffsets();
}

// The checks print exactly as written: no reformatting below.
// clang-format off
void MyTesterObj::CheckEqualTo(const MyTesterObj& other) const
{
  ZTEST_FATAL(mByte == other.mByte);
  ZTEST_FATAL(mChar == other.mChar);
  ZTEST_FATAL(mFloat == other.mFloat);
  ZTEST_FATAL(mInt == other.mInt);
  ZTEST_FATAL(mUInt == other.mUInt);
  ZTEST_FATAL(mString == other.mString);
  ZTEST_FATAL(mRec.mX == other.mRec.mX && mRec.mY == other.mRec.mY && mRec.mZ == other.mRec.mZ);
  ZTEST_FATAL(mDynIntArray == other.mDynIntArray);
  ZTEST_FATAL(mDynStringArray == other.mDynStringArray);
}

static MyTesterObj* NewTesterObj(ZOObject* inContainer)
{
  return static_cast<MyTesterObj*>(
      ZFCreateObject(MyTesterObj::sClass, ZUID::sNullID, inContainer, nullptr, nullptr, 0));
}

static void TestDuplication()
{
  MyTesterObj* testObject1 = NewTesterObj(nullptr);
  testObject1->mFloat = 6.9f;
  testObject1->mByte = 69;
  testObject1->mChar = 69;
  testObject1->mInt = 6969;
  testObject1->mUInt = 6969;
  testObject1->mString = u"wordup";
  testObject1->mRec.mX = 6.6f;
  testObject1->mRec.mY = 9.9f;
  testObject1->mRec.mZ = 69.69f;
  testObject1->mDynIntArray.Append(100);
  testObject1->mDynIntArray.Append(1000);
  testObject1->mDynIntArray.Append(2000);
  testObject1->mDynStringArray.Append(ZUString(u"Stringthing1"));
  testObject1->mDynStringArray.Append(ZUString(u"Stringthong2"));

  MyTesterObj* testObject2 = NewTesterObj(nullptr);
  testObject2->mByte = 40;
  testObject2->mChar = 65;

  MyTesterObj* testObject3 = NewTesterObj(testObject1);
  testObject3->mByte = 101;
  testObject3->mChar = 77;

  testObject1->mDynTesterRecArray.InsertZeroed(testObject1->mDynTesterRecArray.GetLength(), 1);
  testObject1->mDynTesterRecArray[ 0 ].mTesterObjs[ 0 ] = testObject3;

  testObject1->mOtherTesterObj[ 0 ] = testObject1;
  testObject1->mOtherTesterObj[ 1 ] = testObject2;

  MyTesterObj* dupObj =
      static_cast<MyTesterObj*>(testObject1->Instantiate(nullptr, testObject1->mLocalContainer, ZUID::sNullID));

  ZTEST_FATAL(testObject1 != dupObj);
  testObject1->CheckEqualTo(*dupObj);
  ZTEST_FATAL(testObject1->mString.GetBasePtr() != dupObj->mString.GetBasePtr() || testObject1->mString.GetBasePtr() == 0);
  ZTEST_FATAL(testObject1->mDynIntArray.GetBasePtr() != dupObj->mDynIntArray.GetBasePtr());
  ZTEST_FATAL(testObject1->mDynStringArray.GetBasePtr() != dupObj->mDynStringArray.GetBasePtr());
  ZTEST_FATAL(testObject1->mDynStringArray[ 0 ].GetBasePtr() != dupObj->mDynStringArray[ 0 ].GetBasePtr());
  ZTEST_FATAL(testObject1->mDynStringArray[ 1 ].GetBasePtr() != dupObj->mDynStringArray[ 1 ].GetBasePtr());
  ZTEST_FATAL(dupObj->mOtherTesterObj[ 0 ] == dupObj);
  ZTEST_FATAL(dupObj->mOtherTesterObj[ 1 ] == testObject2);
  dupObj->mDynTesterRecArray[ 0 ].mTesterObjs[ 0 ]->CheckEqualTo(*testObject3);
  ZTEST_FATAL(dupObj->mDynTesterRecArray[ 0 ].mTesterObjs[ 0 ] != testObject3);
}

static void TestIsValueEqual()
{
  MyTesterObj* testObject2 = NewTesterObj(nullptr);
  testObject2->mByte = 40;
  testObject2->mChar = 65;
  MyTesterObj* testObject3 = NewTesterObj(nullptr);
  testObject3->mByte = 40;
  testObject3->mChar = 65;

  ZTEST_CHECK(MyTesterObj::sClass->mMemberVars[ 0 ].IsValueEqual( testObject2, testObject3 ));
  testObject3->mByte = 60;
  ZTEST_CHECK(!MyTesterObj::sClass->mMemberVars[ 0 ].IsValueEqual( testObject2, testObject3 ));
  ZTEST_CHECK(MyTesterObj::sClass->mMemberVars[ 2 ].IsValueEqual( testObject2, testObject3 ));
  testObject3->mChar = 66;
  ZTEST_CHECK(!MyTesterObj::sClass->mMemberVars[ 2 ].IsValueEqual( testObject2, testObject3 ));
}
// clang-format on

void TestReflection()
{
  ZFRegisterTesterTypes();
  TestDuplication();
  TestIsValueEqual();
}
