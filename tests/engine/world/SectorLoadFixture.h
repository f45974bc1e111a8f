// A universe with an engine object (gZarnith, initialised as start-up leaves it) on a temporary
// root holding the generated fixture sectors "FixtureArena", "FixtureOutpost" and "FixtureGame", and sectors
// the test writes itself through the sector writer. TearDown waits for any load thread, tears
// the universe down and leaves no engine object, octree or angle tables it did not find.
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/EngineStartup.h"
#include "engine/physics/Octree.h"
#include "engine/script/Strudel.h"
#include "engine/world/Entities.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/core/RunningFlag.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tools/zsectorgen/SectorWriter.h"

class ZTSectorLoadTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    mMadeTrigTables = gCosTable == nullptr;
    if (mMadeTrigTables)
      ZFInitTrigTables();
    mMadeOctree = ZUDynOctreeNode::sRootOctree == nullptr;
    ZFInitOctree();
    mOwnsThreadManager = gThreadManager == nullptr;
    if (mOwnsThreadManager)
    {
      ZFCreateThreadManager();
      gThreadManager->CreateManagerLock();
    }
    ASSERT_EQ(gZarnith, nullptr);
    StartEngineObject();
    ZFCreateUniverse();
    mUniverse = gUniverse;
    ASSERT_NE(mUniverse, nullptr);
    for (const char16_t* name : {u"FixtureArena", u"FixtureOutpost", u"FixtureGame"})
    {
      const std::string file =
          std::string(ZT_GAME_FOLDER) + "/ObjectFiles/Sectors/" + ZTestNarrow(std::u16string(name)) + ".zsc";
      const std::filesystem::path copy =
          std::filesystem::path(mTree.Path()) / "Sectors" / (ZTestNarrow(name) + ".zsc");
      std::filesystem::create_directories(copy.parent_path());
      std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
      mManager->SetContainerFileName(ZUID(name, 1), ZUString(ZTEnginePath(copy).c_str()));
    }
  }

  void TearDown() override
  {
    ZFWaitForLoadThread(100000);
    gIsRunning = 1;
    gIsEditor = 0;
    if (gZarnith)
    {
      gZarnith->SetIsRoot(false);
      gZarnith = nullptr;
    }
    ZFDestroyUniverse();
    ZFCollectGarbage();
    if (mOwnsThreadManager)
    {
      gNamedObjectRegistry.ReleaseLock();
      ZFDestroyThreadManager();
    }
    if (mMadeOctree)
      ZFDestroyOctree();
    if (mMadeTrigTables)
      ZFFreeTrigTables();
    ZTEngineTypesTest::TearDown();
  }

  // Writes the object text as the sector file of container inName and maps the container to it.
  void WriteSector(const char16_t* inName, const std::string& inText)
  {
    ZCSectorText text;
    std::string error;
    ASSERT_TRUE(ZFParseSectorText(inText.data(), inText.size(), text, error)) << error;
    const std::filesystem::path file =
        std::filesystem::path(mTree.Path()) / "Sectors" / (ZTestNarrow(inName) + ".zsc");
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(ZFWriteSectorFile(inName, text, ZTEnginePath(file).c_str(), error)) << error;
    mManager->SetContainerFileName(ZUID(inName, 1), ZUString(ZTEnginePath(file).c_str()));
  }

  // The loaded sector (the one after the transient sector), or null.
  ZOSector* LoadedSector() const
  {
    return mUniverse->mSectors.GetLength() == 2 ? mUniverse->mSectors[1] : nullptr;
  }

  bool Logged(const std::u16string& inText) const
  {
    for (const std::u16string& line : mLog.Lines())
      if (line.find(inText) != std::u16string::npos)
        return true;
    return false;
  }

  ZOUniverse* mUniverse = nullptr;
  ZTestLogCapture mLog;
  bool mOwnsThreadManager = false;
  bool mMadeOctree = false;
  bool mMadeTrigTables = false;
};
