// The retired operations: firing one, or loading an instance of one, only shows its warning; a
// template, or the shader-usage caching run that loads every container, shows nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/particles/ParticleSprite.h"
#include "tests/engine/script/StrudelOpsFixture.h"
#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/rules/PlayerOperations.h"

// Fires and loads each retired operation and compares the warnings recorded in sBoxes. All pairs a
// class with its exact text, and Make creates an operation of that class. Loading is imitated by
// calling PostLoad on the new object, which lets a test set the template flag or the caching
// switch first.
class RetiredOperationTest : public ZTStrudelOpsTestOn<ZTShipWorldTest>
{
public:
  struct Retired
  {
    ZOClass* mClass;
    std::u16string mText;
  };
  // Built on each call, so the sClass pointers are read while a test runs and not when the program
  // starts.
  static std::vector<Retired> All()
  {
    return {{ZOSODisableRespawnTrigger::sClass,
             u"The Strudel DisableRespawnTrigger is now deprecated.  Please use ToggleEntity instead."},
            {ZOSOEnableRespawnTrigger::sClass,
             u"The Strudel EnableRespawnTrigger is now deprecated.  Please use ToggleEntity instead."},
            {ZOSODisableSpawnPoint::sClass,
             u"The Strudel DisableSpawnPoint is now deprecated.  Please use ToggleEntity instead."},
            {ZOSOEnableSpawnPoint::sClass,
             u"The Strudel EnableSpawnPoint is now deprecated.  Please use ToggleEntity instead."}};
  }
  ZOStrudelOperation* Make(ZOClass* inClass)
  {
    ZOStrudelOperation* op =
        static_cast<ZOStrudelOperation*>(ZFCreateObject(inClass, ZUID(u"Retired", 2), nullptr, nullptr, nullptr, 0));
    // The operation has no container to hold it, so it is rooted to stay alive, and mRootedOps
    // keeps track of it.
    op->SetIsRoot(true);
    mRootedOps.push_back(op);
    return op;
  }
};

TEST_F(RetiredOperationTest, FiringAndLoadingAnInstanceWarnAndDoNothingElse)
{
  for (const Retired& retired : All())
  {
    sBoxes.clear();
    ZOStrudelOperation* op = Make(retired.mClass);
    EXPECT_TRUE(Fire(op).empty());
    op->PostLoad();
    // One text comes from the fire and one from PostLoad.
    EXPECT_EQ(sBoxes, (std::vector<std::u16string>{retired.mText, retired.mText}));
    EXPECT_TRUE(sFatal.empty());
  }
}

// Two separate reasons for silence are checked for each class, and neither load may leave a box.
TEST_F(RetiredOperationTest, TemplatesAndTheShaderCachingRunLoadQuietly)
{
  const int32 savedCaching = gIsCachingShaderUsage;
  for (const Retired& retired : All())
  {
    sBoxes.clear();
    ZOStrudelOperation* shipped = Make(retired.mClass);
    // The flag must be set before PostLoad, which decides there whether to warn.
    shipped->SetFlags(EOF_IsTemplate);
    shipped->PostLoad();
    gIsCachingShaderUsage = 1;
    Make(retired.mClass)->PostLoad();
    // Restored within the loop, because a switch left on would silence the next class's template
    // load and hide a missing template check.
    gIsCachingShaderUsage = savedCaching;
    EXPECT_TRUE(sBoxes.empty());
  }
  gIsCachingShaderUsage = savedCaching;
}
