// The default-value test over the test suite's module as the build writes it: every check holds
// on the generated templates, also after a full collection; data that lacks a reference, an
// element or an exact value fails exactly the checks that read it, without reading through null;
// and a container generated with one size or offset off stops the loader with the check's text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/common/DeathTestText.h"
#include "tests/common/LogCapture.h"
#include "tests/testsuite/TestSuiteTypesFixture.h"
#include "testsuite/TestRunner.h"
#include "testsuite/TestSuite.h"
#include "testsuite/TestSuiteHeaders.h"
#include "testsuite/TestSuiteTypes.h"

namespace
{
using DefaultValuesTest = ZTTestSuiteTypesTest;

// The failure lines one run of the test writes; the failure count must agree with them.
std::vector<std::u16string> RunDefaultValues()
{
  ZTestLogCapture log;
  const int32 failuresBefore = gTestFailureCount;
  TestDefaultValues();
  std::vector<std::u16string> failures;
  for (const std::u16string& line : log.Lines())
    if (line.find(u"failed:") != std::u16string::npos)
      failures.push_back(line.substr(line.find(u"failed: ") + 8));
  EXPECT_EQ(gTestFailureCount - failuresBefore, static_cast<int32>(failures.size()));
  gTestFailureCount = failuresBefore;
  return failures;
}

std::string Joined(const std::vector<std::u16string>& inLines)
{
  std::string text;
  for (const std::u16string& line : inLines)
    text += ZTestNarrow(line) + "\n";
  return text;
}

ZOBaseCompiledObj* BaseTemplate()
{
  return static_cast<ZOBaseCompiledObj*>(ZOBaseCompiledObj::sClass->mObjectTemplate);
}
ZOExtendingCompiledObj* ExtendingTemplate()
{
  return static_cast<ZOExtendingCompiledObj*>(ZOExtendingCompiledObj::sClass->mObjectTemplate);
}
InstanceTestBase* InstanceBaseTemplate()
{
  return static_cast<InstanceTestBase*>(InstanceTestBase::sClass->mObjectTemplate);
}

TEST_F(DefaultValuesTest, EveryCheckHoldsOnTheGeneratedTemplates)
{
  EXPECT_EQ(Joined(RunDefaultValues()), "");
}

// The reflection suite collects garbage before this test: the templates' sub-objects and the
// object the derived template names are reached through the class types.
TEST_F(DefaultValuesTest, EveryCheckHoldsAfterAFullCollection)
{
  ZFCollectGarbage();
  EXPECT_EQ(Joined(RunDefaultValues()), "");
  // The test's own objects are no roots: the next collection takes every one of them.
  ZFCollectGarbage();
  const int32 before = ZOObject::GetObjectCount();
  TestDefaultValues();
  EXPECT_GT(ZOObject::GetObjectCount(), before);
  ZFCollectGarbage();
  EXPECT_EQ(ZOObject::GetObjectCount(), before);
}

// Each change is made to the loaded templates and undone by the second call.
struct DataChange
{
  const char* name;
  void (*toggle)();
  std::vector<std::u16string> failures;
};

TEST_F(DefaultValuesTest, DataThatLacksAValueFailsExactlyTheChecksThatReadIt)
{
  const DataChange changes[] = {
      {"no object named by the derived template",
       []
       {
         static ZOObject* sStash = nullptr;
         std::swap(ExtendingTemplate()->mTestObject, sStash);
       },
       {u"extendindObject->mTestObject->mID == ZUID( TEXT( \"CubeMesh\" ) )"}},
      {"too few strings in the embedded record",
       []
       {
         static ZUArray<ZUString> sStash;
         ZUArray<ZUString>& strings = ExtendingTemplate()->mMagicPoopRecord.mMagicalString;
         if (sStash.IsEmpty())
         {
           sStash = strings;
           strings.Clear();
           strings.Append(ZUString(u""));
           strings.Append(ZUString(u""));
           strings.Append(ZUString(u""));
           strings.Append(ZUString(u"What's"));
         }
         else
         {
           strings = sStash;
           sStash.Clear();
         }
       },
       {u"extendindObject->mMagicPoopRecord.mMagicalString[ 4 ] == TEXT( \"Up,\" )",
        u"extendindObject->mMagicPoopRecord.mMagicalString[ 5 ] == TEXT( \"Doctor?\" )"}},
      {"an empty element in the array of sub-objects",
       []
       {
         static InstanceTestInstancedClass* sStash = nullptr;
         std::swap(InstanceBaseTemplate()->mArray[1], sStash);
       },
       {u"tbo->mArray[ 1 ]->mMyName == TEXT( \"InstancedObject2\" )"}},
      {"no overridden sub-object in the base template",
       []
       {
         static MyCompiledSubObj* sStash = nullptr;
         std::swap(BaseTemplate()->mOverridenSubObject, sStash);
       },
       {u"baseObject->mOverridenSubObject->mSubObjInt == -69",
        u"baseObject->mOverridenSubObject->mSubObjFloat == 12.2f",
        u"baseObject->mOverridenSubObject->mLocalContainer == baseObject",
        u"extendindObject->mOverridenSubObject->mTemplate->mTemplate == "
        u"baseObject->mOverridenSubObject->mTemplate",
        u"NULL != baseObject->mOverridenSubObject->mTemplate",
        u"baseObject->mOverridenSubObject->mUnchangedString == TEXT( \"Don't Change Me!\" )",
        u"baseObject2->mOverridenSubObject->mUnchangedString == TEXT( \"Don't Change Me!\" )"}},
      // Floats compare exactly: one step off in the last bit fails.
      {"a default one bit away from the constant",
       []
       {
         static float sStash = std::nextafter(4.3f, 5.0f);
         std::swap(BaseTemplate()->floating, sStash);
       },
       {u"baseObject->floating == 4.3f"}},
  };
  for (const DataChange& change : changes)
  {
    SCOPED_TRACE(change.name);
    change.toggle();
    const std::vector<std::u16string> failures = RunDefaultValues();
    change.toggle();
    EXPECT_EQ(Joined(failures), Joined(change.failures));
  }
  EXPECT_EQ(Joined(RunDefaultValues()), "") << "every change was undone";
}

// Without the module bound in this process: each case writes the module's container as the
// generator does, with one change, into a temporary root (in a child process), and the loader
// then reads it.
class GeneratedTestSuiteTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    mRoot.Claim(kRootVariable, mTree.Path());
  }
  void TearDown() override
  {
    mRoot.Release();
    ZTEngineTypesTest::TearDown();
  }

  void WriteModule(const std::string& inFile, void (*inChange)(ZOContainer*))
  {
    WriteModuleTypes(ZFGetTestSuiteModuleTypes(), ZTEnginePath(mRoot.Path() + "/" + inFile), mRoot.Path(), nullptr,
                     inChange);
  }

  static constexpr const char* kRootVariable = "ZT_GENERATED_TESTSUITE_ROOT";
  ZTDeathTestRoot mRoot;
};

ZORecord* TypeIn(ZOContainer* inTypes, const ZChar* inName)
{
  return DynamicCast<ZORecord>(GetObject(ZUID(inName, 1), inTypes));
}

TEST_F(GeneratedTestSuiteTest, OneSizeOrOffsetOffStopsTheLoaderWithItsCheck)
{
  // The child binds the types itself: it must start afresh, not from a process whose earlier
  // tests bound them already.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case
  {
    const char* file;
    void (*change)(ZOContainer*);
    std::string text;
  };
  const Case cases[] = {
      {"RecordSize.zo", [](ZOContainer* t) { TypeIn(t, u"MyMagicalRecord")->mSize += 8; },
       "sizeof( MyMagicalRecord ) == MyMagicalRecord::sRecord->mSize"},
      {"MemberOffset.zo",
       [](ZOContainer* t)
       {
         // Onto the record's two plain integers, so that reading the templates stays within
         // plain data and the loader's own check is what stops.
         ZORecord* base = TypeIn(t, u"ZOBaseCompiledObj");
         const uint32 plainInts = base->GetMemberVar(ZUID(u"mMagicPoopRecord", 1))->mOffset;
         for (ZCMemberVar& member : base->mMemberVars)
           if (member.mID == ZUID(u"mImportantID", 1))
             member.mOffset = plainInts;
       },
       "ZOBaseCompiledObj::sClass->GetMemberVar( ZUID( L\"mImportantID\" ) )->mOffset == ( ZPUInt ) ( ( ( "
       "ZPByte* ) & ( sampleObjectPtr->mImportantID ) ) - ( ( ZPByte* ) sampleObjectPtr ) )"},
      // Four bytes on, into the words of a string: refused before a template is read over them.
      {"MemberIntoString.zo",
       [](ZOContainer* t)
       {
         for (ZCMemberVar& member : TypeIn(t, u"ZOBaseCompiledObj")->mMemberVars)
           if (member.mID == ZUID(u"mImportantID", 1))
             member.mOffset += 4;
       },
       "ZOBaseCompiledObj::sClass->GetMemberVar( ZUID( L\"mImportantID\" ) )->mOffset == ( ZPUInt ) ( ( ( "
       "ZPByte* ) & ( sampleObjectPtr->mImportantID ) ) - ( ( ZPByte* ) sampleObjectPtr ) )"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    WriteModule(c.file, c.change);
    EXPECT_DEATH(TestSuiteDataTypeLoader(),
                 "Failure: " + ZTEscapeRegex(c.text) + " .*TestSuiteDataTypeLoader\\(");
  }
}
}  // namespace
