// The compiled-script container of TestModule, written by the build's type generator: it loads,
// binds to the compiled classes (every size and member offset checked), and makes objects with
// the template defaults; data that does not match the compiled layout is refused.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/object/ObjectIterators.h"
#include "foundation/object/TypeTable.h"
#include "tests/common/FileManagerFixture.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tools/zotypegen/TestModule.h"

namespace
{
// One loaded and bound container is shared by the tests through sModule and sIsBound. Each test
// asserts sIsBound first, since after a failed bind the class pointers it goes on to use could
// still be null.
class TypeContainerTest : public ZTFileManagerTest
{
protected:
  void SetUp() override
  {
    ZTFileManagerTest::SetUp();
    ZTInitReflectionOnce();
    static ZOClass* sBound = nullptr;
    // sBound remembers the ZOObject class the container was bound under. While it is unchanged,
    // later tests skip the block and reuse sModule; if reflection were set up again with a new
    // class object, the load and the bind would run again.
    if (sBound != ZOObject::sClass)
    {
      sBound = ZOObject::sClass;
      const ZCModuleTypes& module = ZFGetTestModuleTypes();
      const ZUID id(module.mName, 1);
      // The file name is stored under the same id that the container object is created with below,
      // and the creators are registered as well, both before Load runs.
      mManager->SetContainerFileName(id, ZUString(ZTEnginePath(ZT_TESTMODULE_ZO).c_str()));
      ZFRegisterModuleCreators(module);
      sModule =
          static_cast<ZOContainer*>(ZFCreateObject(ZOContainer::sClass, id, nullptr, nullptr, nullptr, 0));
      sModule->SetIsRoot(true);
      sModule->Load();
      sIsBound = ZFBindModuleTypes(module, sModule);
    }
  }
  static ZOContainer* sModule;
  static bool sIsBound;
};
ZOContainer* TypeContainerTest::sModule = nullptr;
bool TypeContainerTest::sIsBound = false;

TEST_F(TypeContainerTest, TheGeneratedContainerBindsToTheCompiledTypes)
{
  ASSERT_TRUE(sIsBound);
  ASSERT_NE(ZTMWorldSettings::sClass, nullptr);
  EXPECT_EQ(ZTMWorldSettings::sClass->mSize, sizeof(ZTMWorldSettings));
  EXPECT_EQ(ZTMSettings::sClass->mSize, sizeof(ZTMSettings));
  EXPECT_EQ(ZTMVitals::sRecord->mSize, sizeof(ZTMVitals));
  EXPECT_EQ(ZTMWorldSettings::sClass->mParent, ZTMSettings::sClass);
  EXPECT_EQ(ZTMSettings::sClass->mParent, ZOObject::sClass);
  EXPECT_EQ(ZTMSettings::sClass->mInPlaceConstructor, &ZTMSettings::InPlaceConstruct);
  EXPECT_EQ(ZTMWorldSettings::sClass->GetAbsoluteContainer(), sModule);

  // What the one member list says of a member travels with the data.
  const ZCMemberVar* gc = nullptr;
  const ZCMemberVar* target = nullptr;
  // Members are looked up by ID, so the test does not depend on their order in the class. The
  // ASSERT after the loop stops the test before a member that was not found is dereferenced.
  for (const ZCMemberVar& member : ZTMSettings::sClass->mMemberVars)
  {
    if (member.mID == ZUID(u"mTimeBetweenGC", 1))
      gc = &member;
    if (member.mID == ZUID(u"mTarget", 1))
      target = &member;
  }
  ASSERT_TRUE(gc && target);
  EXPECT_EQ(gc->mEditorSection, ZUID(u"Collector", 1));
  EXPECT_EQ(gc->mMinSliderVal, 0.1f);
  EXPECT_EQ(gc->mMaxSliderVal, 600.0f);
  EXPECT_EQ(gc->mIsSliderLogarithmic, 1);
  EXPECT_EQ(gc->mComment, u"Seconds between collections");
  EXPECT_EQ(target->mFlags & 0x10, 0x10u);
}

TEST_F(TypeContainerTest, ObjectsMadeByClassNameStartWithTheTemplateDefaults)
{
  ASSERT_TRUE(sIsBound);
  ZOClass* worldClass = ZFFindClass(u"TestModule.ZTMWorldSettings");
  ASSERT_EQ(worldClass, ZTMWorldSettings::sClass);
  ASSERT_NE(worldClass->mObjectTemplate, nullptr);
  EXPECT_TRUE(worldClass->mObjectTemplate->IsTemplate());

  // With null as the fourth argument the object starts from the class's own template, which is
  // where the values below come from.
  ZTMWorldSettings* world = static_cast<ZTMWorldSettings*>(
      ZFCreateObject(worldClass, ZTUniqueID(u"World"), nullptr, nullptr, nullptr, 0));
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->mTimeBetweenGC, 30.0f);
  EXPECT_EQ(world->mTitle, u"World");
  EXPECT_EQ(world->mVitals.mHealth, 100);
  EXPECT_EQ(world->mVitals.mArmour, 0.5f);
  ASSERT_EQ(world->mCounts.GetLength(), 2);
  EXPECT_EQ(world->mCounts[1], 2);
  EXPECT_EQ(world->mMaxPlayers, 8);
  EXPECT_EQ(world->mGravity.mZ, -9.8f);
  // A copy of its own, not the template's storage.
  world->mCounts.Append(3);
  EXPECT_EQ(static_cast<ZTMWorldSettings*>(worldClass->mObjectTemplate)->mCounts.GetLength(), 2);

  ZTMSettings* settings = static_cast<ZTMSettings*>(ZFCreateObject(
      ZFFindClass(u"TestModule.ZTMSettings"), ZTUniqueID(u"Plain"), nullptr, nullptr, nullptr, 0));
  ASSERT_NE(settings, nullptr);
  // The parent class has its own title, so u"World" above is the derived template's value, while
  // 30.0f is the same in both.
  EXPECT_EQ(settings->mTitle, u"Settings");
  EXPECT_EQ(settings->mTimeBetweenGC, 30.0f);
}

TEST_F(TypeContainerTest, DataThatDoesNotMatchTheCompiledLayoutIsRefused)
{
  ASSERT_TRUE(sIsBound);
  const ZCModuleTypes& module = ZFGetTestModuleTypes();
  struct Case
  {
    const char* name;
    void (*change)(ZCTypeRow& ioRow);
  };
  const Case cases[] = {
      {"size", [](ZCTypeRow& r) { r.mSize += 8; }},
      {"member offsets", [](ZCTypeRow& r) { r.mCheckMembers = [](ZORecord*) { return false; }; }},
      {"a type the data lacks", [](ZCTypeRow& r) { r.mName = u"ZTMNoSuchType"; }},
      {"a record where the data has a class", [](ZCTypeRow& r) { r.mKind = ETRK_Record; }},
      {"another creator", [](ZCTypeRow& r) { r.mCreator = &ZTMSettings::InPlaceConstruct; }},
  };
  for (const Case& c : cases)
  {
    // Each case changes a fresh copy of the rows, so the module's own table stays as it is and a
    // refusal has just one cause.
    std::vector<ZCTypeRow> rows(module.mRows, module.mRows + module.mCount);
    ZOClass* bound = ZTMWorldSettings::sClass;
    ZOClass* unset = nullptr;
    // The changed row writes to a local pointer instead of ZTMWorldSettings::sClass, so a refused
    // bind that had already stored a type would show up in unset. Row 2 has to be a class row
    // other than that of ZTMSettings, or the changes of kind and creator would leave it as it was.
    rows[2].mStaticType = reinterpret_cast<ZORecord**>(&unset);
    c.change(rows[2]);
    const ZCModuleTypes changed = {module.mName, rows.data(), module.mCount};
    ZTestLogCapture log;
    EXPECT_FALSE(ZFBindModuleTypes(changed, sModule)) << c.name;
    EXPECT_EQ(unset, nullptr) << c.name;
    EXPECT_FALSE(log.Lines().empty()) << c.name;
    EXPECT_EQ(ZTMWorldSettings::sClass, bound) << c.name;
  }
}
}  // namespace
