// The module binding over a small module of compiled types (a parent and a child class with
// user functions, their parameter blocks, a class defined in data alone), whose containers the
// type generator writes into a temporary root (in a child process, so this process loads them
// from the file as a program does): the function tables, the running-flag guard step by step,
// and the exact assertion that stops the binding on data that does not match.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/object/ModuleBinding.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/common/DeathTestText.h"
#include "tests/common/FileManagerFixture.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ReflectionTestSupport.h"

#define ZCPBALPHA_MEMBERS(X)                  \
  X(Member, int32, number, ZREFL_PRIM(Int), 0x0) \
  X(Member, int32, mReturnValue, ZREFL_PRIM(Int), 0x0)
struct ZCPBAlpha
{
  ZREFL_DECLARE_MEMBERS(ZCPBALPHA_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCPBAlpha)
};
#define ZCPBGAMMA_MEMBERS(X) X(Member, int32, mReturnValue, ZREFL_PRIM(Int), 0x0)
struct ZCPBGamma
{
  ZREFL_DECLARE_MEMBERS(ZCPBGAMMA_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCPBGamma)
};

#define ZTBPARENT_MEMBERS(X)              \
  X(Member, int32, mA, ZREFL_PRIM(Int), 0x0) \
  X(Member, float, mB, ZREFL_PRIM(Float), 0x0)
class ZTBParent : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZTBPARENT_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZTBParent)
};
#define ZTBCHILD_MEMBERS(X)               \
  X(Member, int32, mC, ZREFL_PRIM(Int), 0x0) \
  X(Member, int32, mD, ZREFL_PRIM(Int), 0x0) \
  X(Member, int32, mE, ZREFL_PRIM(Int), 0x0)
class ZTBChild : public ZTBParent
{
public:
  ZREFL_DECLARE_MEMBERS(ZTBCHILD_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZTBChild)
};

ZREFL_DEFINE_RECORD(ZCPBAlpha, ZCPBALPHA_MEMBERS)
ZREFL_DEFINE_RECORD(ZCPBGamma, ZCPBGAMMA_MEMBERS)
ZREFL_DEFINE_CLASS(ZTBParent, ZTBPARENT_MEMBERS)
ZREFL_DEFINE_CLASS(ZTBChild, ZTBCHILD_MEMBERS)

namespace
{
int32 InvokeAlpha(ZOObject*, void*)
{
  return 1;
}
int32 InvokeBeta(ZOObject*, void*)
{
  return 2;
}
int32 InvokeGamma(ZOObject*, void*)
{
  return 3;
}
int32 InvokeChildAlpha(ZOObject*, void*)
{
  return 4;
}

ZOClass* sDataOnlyClass = nullptr;

// "Beta" has no parameter block in the module: its entry keeps a null block record.
const ZCFunctionRow kParentFunctions[] = {{u"Alpha", &InvokeAlpha}, {u"Beta", &InvokeBeta}};
// The child adds one function and binds the inherited name "Alpha" again.
const ZCFunctionRow kChildFunctions[] = {{u"Gamma", &InvokeGamma}, {u"Alpha", &InvokeChildAlpha}};

std::vector<ZCTypeRow> ModuleRows()
{
  return {
      ZFRecordTypeRow<ZCPBAlpha>(u"ZCPBAlpha"),
      ZFRecordTypeRow<ZCPBGamma>(u"ZCPBGamma"),
      ZFClassTypeRow<ZTBParent>(u"ZTBParent", nullptr, kParentFunctions),
      ZFClassTypeRow<ZTBChild>(u"ZTBChild", u"ZTBParent", kChildFunctions),
      ZFDataOnlyClassTypeRow<ZTBChild>(u"ZTBDataOnly", u"ZTBChild", &sDataOnlyClass),
  };
}

void ClearStatics()
{
  for (const ZCTypeRow& row : ModuleRows())
    *row.mStaticType = nullptr;
}

// A change the test makes to the generator's types before they are saved.
typedef void (*ZTDataChange)(ZOContainer* ioTypes);

ZORecord* TypeIn(ZOContainer* inTypes, const ZChar* inName)
{
  return DynamicCast<ZORecord>(GetObject(ZUID(inName, 1), inTypes));
}
void RemoveOwnMember(ZORecord* ioType, const ZChar* inName)
{
  for (int32 i = 0; i < ioType->mMemberVars.GetLength(); ++i)
    if (ioType->mMemberVars[i].mID == ZUID(inName, 1))
      ioType->mMemberVars.RemoveAt(i);
}
void MoveOwnMember(ZORecord* ioType, const ZChar* inName, int32 inBytes)
{
  for (ZCMemberVar& member : ioType->mMemberVars)
    if (member.mID == ZUID(inName, 1))
      member.mOffset += inBytes;
}

class ModuleBindingTest : public ZTFileManagerTest
{
protected:
  void SetUp() override
  {
    ZTFileManagerTest::SetUp();
    ZTInitReflectionOnce();
    mRoot.Claim(kRootVariable, mTree.Path());
  }
  void TearDown() override
  {
    mRoot.Release();
    ZTFileManagerTest::TearDown();
  }

  ZCModuleTypes Module(const ZChar* inName)
  {
    mRows = ModuleRows();
    return ZCModuleTypes{inName, mRows.data(), static_cast<int32>(mRows.size())};
  }

  // The generator's container of the module (without the dropped type, with the change made),
  // written in a child process into the temporary root; this process knows it by its file.
  void WriteModule(const ZChar* inName, const ZChar* inDropped = nullptr, ZTDataChange inChange = nullptr)
  {
    const std::vector<ZCTypeRow>& rows = ModuleRows();
    WriteModuleTypes(ZCModuleTypes{inName, rows.data(), static_cast<int32>(rows.size())},
                     ZTEnginePath(mRoot.Path() + "/" + ZTestNarrow(inName) + ".zo"), mRoot.Path(), inDropped, inChange);
  }

  static constexpr const char* kRootVariable = "ZT_MODULE_BINDING_ROOT";
  std::vector<ZCTypeRow> mRows;
  ZTDeathTestRoot mRoot;
};

TEST_F(ModuleBindingTest, ClassesGetTheirParentsTableThenTheirOwnFunctions)
{
  WriteModule(u"BindFunctions");
  ClearStatics();
  ZFBindModule(Module(u"BindFunctions"), "ModuleBindingTest");
  ASSERT_TRUE(ZTBParent::sClass && ZTBChild::sClass && sDataOnlyClass && ZCPBAlpha::sRecord &&
              ZCPBGamma::sRecord);

  struct Entry
  {
    const char16_t* name;
    ZFMemberFunctionInvoke invoke;
    ZORecord* block;
  };
  struct Case
  {
    ZOClass* theClass;
    std::vector<Entry> entries;  // in index order
    std::vector<std::pair<const char16_t*, int32>> map;
  };
  const std::vector<Entry> childEntries = {{u"Alpha", &InvokeAlpha, ZCPBAlpha::sRecord},
                                           {u"Beta", &InvokeBeta, nullptr},
                                           {u"Gamma", &InvokeGamma, ZCPBGamma::sRecord},
                                           {u"Alpha", &InvokeChildAlpha, ZCPBAlpha::sRecord}};
  // The re-bound name maps to the child's entry; the inherited entry keeps its index.
  const std::vector<std::pair<const char16_t*, int32>> childMap = {
      {u"Alpha", 3}, {u"Beta", 1}, {u"Gamma", 2}};
  const Case cases[] = {
      {ZTBParent::sClass,
       {{u"Alpha", &InvokeAlpha, ZCPBAlpha::sRecord}, {u"Beta", &InvokeBeta, nullptr}},
       {{u"Alpha", 0}, {u"Beta", 1}}},
      {ZTBChild::sClass, childEntries, childMap},
      // No functions of its own: exactly its parent's table.
      {sDataOnlyClass, childEntries, childMap},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(ZTestNarrow(c.theClass->mID.ToString().GetCString()));
    ASSERT_EQ(c.theClass->mMemberFunctions.GetLength(), static_cast<int32>(c.entries.size()));
    for (size_t i = 0; i < c.entries.size(); ++i)
    {
      EXPECT_EQ(c.theClass->mMemberFunctions[static_cast<int32>(i)].mInvoke, c.entries[i].invoke) << i;
      EXPECT_EQ(c.theClass->mMemberFunctions[static_cast<int32>(i)].mParamBlockRecord, c.entries[i].block)
          << i;
    }
    ASSERT_EQ(c.theClass->mReceiveFunctionMap.GetLength(), static_cast<int32>(c.map.size()));
    for (const auto& [name, index] : c.map)
    {
      int32 found = -1;
      EXPECT_TRUE(c.theClass->mReceiveFunctionMap.Get(ZUID(name, 1), found));
      EXPECT_EQ(found, index);
    }
  }
  // Copies: the child's additions leave the parent's storage alone.
  EXPECT_NE(ZTBChild::sClass->mMemberFunctions.GetBasePtr(),
            ZTBParent::sClass->mMemberFunctions.GetBasePtr());

  // Binding again starts each table from the parent's: nothing is appended twice.
  ZFBindModule(Module(u"BindFunctions"), "ModuleBindingTest");
  EXPECT_EQ(ZTBChild::sClass->mMemberFunctions.GetLength(), 4);
}

// The class defined in data alone has no creator of its own: it is made by its parent's.
TEST_F(ModuleBindingTest, AClassDefinedInDataAloneIsMadeByItsParentsCreator)
{
  WriteModule(u"BindDataOnly");
  ClearStatics();
  ZFBindModule(Module(u"BindDataOnly"), "ModuleBindingTest");
  ASSERT_NE(sDataOnlyClass, nullptr);
  EXPECT_EQ(sDataOnlyClass->mInPlaceConstructor, &ZTBChild::InPlaceConstruct);
  ZOObject* object = ZFCreateObject(sDataOnlyClass, ZTUniqueID(u"DataOnly"), nullptr, nullptr, nullptr, 0);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->mClass, sDataOnlyClass);
  EXPECT_NE(dynamic_cast<ZTBChild*>(object), nullptr);
}

// The guarded steps of the module, in order: the record lookups, each class lookup followed by
// its function bindings, then per type the size check and its member checks.
TEST_F(ModuleBindingTest, AClearedRunningFlagSkipsEveryLaterStep)
{
  WriteModule(u"BindSteps");
  enum : int32
  {
    kRecordAlpha = 1,
    kRecordGamma = 2,
    kParent = 3,  // then Alpha 4, Beta 5
    kChild = 6,   // then Gamma 7, Alpha 8
    kDataOnly = 9,
    kAllSteps = 22,  // sizes and members: 3 + 2 + 3 + 4 + 1 (the class defined in data alone)
  };
  static int32 sReadsLeft = 0;
  static int32 sReads = 0;
  const auto isRunning = []() -> int32
  {
    ++sReads;
    return sReadsLeft-- > 0;
  };
  // k: the reads that still find the flag set.
  for (const int32 k : {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 15, 21, static_cast<int32>(kAllSteps)})
  {
    SCOPED_TRACE(k);
    ClearStatics();
    sReadsLeft = k;
    sReads = 0;
    ZFBindModule(Module(u"BindSteps"), "ModuleBindingTest", isRunning);
    // The routine returns at the first read that finds the flag cleared.
    EXPECT_EQ(sReads, k < kAllSteps ? k + 1 : kAllSteps);
    EXPECT_EQ(ZCPBAlpha::sRecord != nullptr, k >= kRecordAlpha);
    EXPECT_EQ(ZCPBGamma::sRecord != nullptr, k >= kRecordGamma);
    EXPECT_EQ(ZTBParent::sClass != nullptr, k >= kParent);
    EXPECT_EQ(ZTBChild::sClass != nullptr, k >= kChild);
    EXPECT_EQ(sDataOnlyClass != nullptr, k >= kDataOnly);
    if (ZTBParent::sClass)
    {
      EXPECT_EQ(ZTBParent::sClass->mMemberFunctions.GetLength(), std::min(k - kParent, 2));
    }
    // Phase 1 is not guarded: every creator is registered even when nothing else runs.
    if (k == 0)
    {
      for (const ZChar* name : {u"ZTBParent", u"ZTBChild"})
      {
        ZFInPlaceConstructor creator = nullptr;
        EXPECT_TRUE(sClassCreators.Get(ZUID(name, 1), creator));
      }
      EXPECT_EQ(GetObject(ZUID(u"BindSteps", 1), nullptr), nullptr) << "nothing is looked up";
    }
  }
}

// Data that does not match the compiled layout stops the binding with exactly the text of the
// first failed lookup or check.
TEST_F(ModuleBindingTest, DataThatDoesNotMatchStopsWithTheTextOfTheFirstFailedCheck)
{
  struct Case
  {
    const ZChar* module;
    const ZChar* dropped;
    ZTDataChange change;
    std::string text;
  };
  const std::string childSize = "sizeof( ZTBChild ) == ZTBChild::sClass->mSize";
  const Case cases[] = {
      {u"BindDroppedRecord", u"ZCPBGamma", nullptr, "ZCPBGamma::sRecord"},
      {u"BindDroppedClass", u"ZTBDataOnly", nullptr, "ZTBDataOnly::sClass"},
      {u"BindRecordSize", nullptr, [](ZOContainer* t) { TypeIn(t, u"ZCPBGamma")->mSize += 8; },
       "sizeof( ZCPBGamma ) == ZCPBGamma::sRecord->mSize"},
      // The size is checked before the type's members.
      {u"BindClassSize", nullptr,
       [](ZOContainer* t)
       {
         TypeIn(t, u"ZTBChild")->mSize += 8;
         MoveOwnMember(TypeIn(t, u"ZTBChild"), u"mC", 4);
       },
       childSize},
      {u"BindOffset", nullptr, [](ZOContainer* t) { MoveOwnMember(TypeIn(t, u"ZTBChild"), u"mC", 8); },
       "ZTBChild::sClass->GetMemberVar( ZUID( L\"mC\" ) )->mOffset == ( ZPUInt ) ( ( ( ZPByte* ) & ( "
       "sampleObjectPtr->mC ) ) - ( ( ZPByte* ) sampleObjectPtr ) )"},
      {u"BindRecordMember", nullptr,
       [](ZOContainer* t) { RemoveOwnMember(TypeIn(t, u"ZCPBAlpha"), u"number"); },
       "ZCPBAlpha::sRecord->GetMemberVar( ZUID( L\"number\" ) )->mOffset == ( ZPUInt ) ( ( ( ZPByte* ) & ( "
       "sampleObjectPtr->number ) ) - ( ( ZPByte* ) sampleObjectPtr ) )"},
      {u"BindClassMember", nullptr, [](ZOContainer* t) { RemoveOwnMember(TypeIn(t, u"ZTBChild"), u"mD"); },
       "ZTBChild::sClass->GetMemberVar( ZUID( L\"mD\" ) )->mOffset == ( ZPUInt ) ( ( ( ZPByte* ) & ( "
       "sampleObjectPtr->mD ) ) - ( ( ZPByte* ) sampleObjectPtr ) )"},
      // Smaller in data than compiled: refused as it is read, before its template is made in
      // too little storage.
      {u"BindClassSmaller", nullptr, [](ZOContainer* t) { TypeIn(t, u"ZTBChild")->mSize -= 8; }, childSize},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    WriteModule(c.module, c.dropped, c.change);
    EXPECT_DEATH(ZFBindModule(Module(c.module), "ModuleBindingTest"),
                 "Failure: " + ZTEscapeRegex(c.text) + " .ModuleBindingTest\\(");
  }
}
}  // namespace
