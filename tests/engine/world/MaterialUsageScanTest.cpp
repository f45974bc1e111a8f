// What fills the material usage table: one object of every scanned class (first matching row
// wins, null materials skipped, derived materials under their parent, the six draw states of a
// UI element), the walk over live objects, which containers the caching pass takes, and the
// two passes' logs, flag and file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "compat/CompatText.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/mesh/SkinnedMesh.h"
#include "engine/mesh/SkinnedMeshDonk.h"
#include "engine/mesh/SpriteDonks.h"
#include "engine/particles/ParticleShaft.h"
#include "engine/particles/ParticleSprite.h"
#include "engine/render/MaterialUsage.h"
#include "engine/render/Materials.h"
#include "engine/ui/UIElements.h"
#include "foundation/object/GarbageCollecting.h"
#include "engine/world/MaterialUsageScan.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/io/PlatformFileManager.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/EngineTypesFixture.h"

namespace
{
using ScanPairs = std::vector<std::pair<std::u16string, int32>>;

// Copies the table in its own order, so comparing the result checks the order of the entries as
// well as their paths and flags.
ScanPairs ScanContents(const ZCMaterialUsageTable& inTable)
{
  ScanPairs pairs;
  for (const ZCMaterialUsagePair& pair : inTable.mUsageTable)
    pairs.emplace_back(pair.mIDString.GetCString(), pair.mVDAUsageFlags);
  return pairs;
}

// Holds four materials and one derived material in a container of their own. Each object a test
// makes is rooted and listed in mMade, and TearDown uses that list to release them all.
class MaterialUsageScanTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    mMats = ZFCreateContainerAtPath(u"ScanMats", nullptr, nullptr);
    ASSERT_NE(mMats, nullptr);
    mMats->SetIsRoot(true);
    // Rooted: the passes collect garbage.
    for (const char16_t* name : {u"Glow", u"Hull", u"Skin", u"Spark"})
    {
      // The tests address these by position: 0 is Glow, 1 is Hull, 2 is Skin and 3 is Spark.
      mMaterials.push_back(ZFCreateObjectOfClass<ZOMaterial>(ZUID(name), mMats));
      mMade.push_back(mMaterials.back());
    }
    mDerived = ZFCreateObjectOfClass<ZODerivedMaterial>(ZUID(u"HullRed"), mMats);
    mMade.push_back(mDerived);
    // Gives HullRed a parent, so its use has to be counted under the path of Hull.
    mDerived->mParentMaterial = mMaterials[1];
    for (ZOObject* object : mMade)
      object->SetIsRoot(true);
  }
  void TearDown() override
  {
    // The hook and the caching flag are globals that outlive the fixture, so they are cleared here
    // even if a test stopped halfway.
    gMaterialUsageScanHook = nullptr;
    gIsCachingMaterialUsage = 0;
    // SetUp may have stopped at its assertion with no container made, and TearDown still runs
    // then.
    if (mMats)
      mMats->SetIsRoot(false);
    for (ZOObject* object : mMade)
      object->SetIsRoot(false);
    // Has to come after the roots are dropped; objects still rooted would survive and be found by
    // the next test's scan.
    ZFCollectGarbage();
    ZTEngineTypesTest::TearDown();
  }
  template <class T>
  T* Make()
  {
    // Rooted straight after creation, since nothing else refers to the object and a pass that
    // collects garbage would take it.
    T* object = ZFCreateObjectOfClass<T>(ZUID(), nullptr);
    object->SetIsRoot(true);
    mMade.push_back(object);
    return object;
  }
  std::u16string PathOf(int inIndex) const { return std::u16string(mMaterials[inIndex]->GetFullPath().GetCString()); }

  // Turns engine separators into forward slashes for the host's file system. Each character is cut
  // down to one byte, so this holds for ASCII paths.
  static std::string HostPath(const std::u16string& inEnginePath)
  {
    std::string path;
    for (char16_t c : inEnginePath)
      path += char(c == u'\\' ? '/' : c);
    return path;
  }
  std::filesystem::path ScanTableFile() const
  {
    std::string path;
    const ZUString engineName = ZFGetMaterialUsageTableFileName();
    for (const ZChar* c = engineName.GetCString(); *c; ++c)
      path += char(*c == u'\\' ? '/' : *c);
    return path;
  }

  ZOContainer* mMats = nullptr;
  std::vector<ZOMaterial*> mMaterials;
  ZODerivedMaterial* mDerived = nullptr;
  std::vector<ZOObject*> mMade;
};
}  // namespace

TEST_F(MaterialUsageScanTest, EveryScannedClassAddsItsMaterialsWithItsFlags)
{
  // The rows hold functions instead of objects, so an object comes into being when its row is run.
  // The functions capture the local material pointers by reference, which works because the table
  // does not outlive them.
  struct Case
  {
    const char* mName;
    std::function<ZOObject*()> mMake;
    ScanPairs mExpected;
  };
  ZOMaterial* glow = mMaterials[0];
  ZOMaterial* skin = mMaterials[2];
  ZOMaterial* spark = mMaterials[3];
  const std::u16string hull = PathOf(1);
  const std::vector<Case> cases = {
      {"rigid mesh: every material, null skipped, derived under its parent",
       [&] {
         auto* mesh = Make<ZORigidMesh>();
         mesh->mMaterials.Append(glow);
         // The null sits between two materials to show that the scan goes on past it and does not
         // stop there.
         mesh->mMaterials.Append(nullptr);
         mesh->mMaterials.Append(mDerived);
         return mesh;
       },
       {{PathOf(0), 1}, {hull, 1}}},
      {"rigid mesh donk",
       [&] {
         auto* donk = Make<ZORigidMeshDonk>();
         donk->mMaterials.Append(mDerived);
         return donk;
       },
       {{hull, 1}}},
      {"skinned mesh",
       [&] {
         auto* mesh = Make<ZOSkinnedMesh>();
         mesh->mMaterials.Append(skin);
         return mesh;
       },
       {{PathOf(2), 8}}},
      {"skinned mesh donk",
       [&] {
         auto* donk = Make<ZOSkinnedMeshDonk>();
         // Skin is added before Glow, yet the expected list has Glow first: the entries come out
         // in path order, not in the order of the mesh.
         donk->mMaterials.Append(skin);
         donk->mMaterials.Append(glow);
         return donk;
       },
       {{PathOf(0), 8}, {PathOf(2), 8}}},
      {"billboard sprite donk",
       [&] {
         auto* sprite = Make<ZO2DBillboardSpriteDonk>();
         sprite->mMaterial = glow;
         return sprite;
       },
       {{PathOf(0), 2}}},
      {"film-strip unit counts as film strip, not as a sprite unit",
       [&] {
         // The expected flag is 0x80 alone. If the row for sprite units were applied as well, the
         // value would be 0x82.
         auto* unit = Make<ZOSpriteFilmStripParticleUnit>();
         unit->mMaterial = spark;
         return unit;
       },
       {{PathOf(3), 0x80}}},
      {"sprite particle unit",
       [&] {
         auto* unit = Make<ZOParticleUnit>();
         unit->mMaterial = spark;
         return unit;
       },
       {{PathOf(3), 2}}},
      {"shaft unit",
       [&] {
         auto* unit = Make<ZOShaftParticleUnit>();
         unit->mMaterial = spark;
         return unit;
       },
       {{PathOf(3), 0x40}}},
      {"sprite without material", [&] { return Make<ZO2DBillboardSpriteDonk>(); }, {}},
      {"UI element: each of its six draw states",
       [&] {
         auto* element = Make<ZOUIElement>();
         // States 0, 2 and 5 cover the first, a middle and the last of the six. The states left
         // without a material must add nothing.
         ZCDrawStateInfo* states = element->mDrawStateInfos.mDrawStateInfos;
         states[0].mBackgroundMaterial = glow;
         states[2].mBackgroundMaterial = mMaterials[1];
         states[5].mBackgroundMaterial = spark;
         return element;
       },
       {{PathOf(0), 2}, {hull, 2}, {PathOf(3), 2}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // A fresh table for each row, because several rows use the same materials and their flags
    // would otherwise run together.
    ZCMaterialUsageTable table;
    ZOObject* object = c.mMake();
    ASSERT_NE(object, nullptr);
    // True even for the sprite that has no material: the result says that the object's class is
    // one the scan knows, not that an entry was added.
    EXPECT_TRUE(ZFScanObjectMaterialUsage(table, object));
    EXPECT_EQ(ScanContents(table), c.mExpected);
  }
  // A material itself is no user of materials.
  ZCMaterialUsageTable table;
  EXPECT_FALSE(ZFScanObjectMaterialUsage(table, glow));
  EXPECT_TRUE(table.mUsageTable.IsEmpty());
}

TEST_F(MaterialUsageScanTest, TheScanWalksLiveObjectsAndSkipsGarbage)
{
  auto* live = Make<ZORigidMesh>();
  live->mMaterials.Append(mMaterials[0]);
  auto* dead = Make<ZOSkinnedMesh>();
  dead->mMaterials.Append(mMaterials[2]);
  // The object is still rooted and in memory, so the flag alone must be what makes the walk pass
  // over it.
  dead->SetFlags(EOF_IsGarbage);
  // ScanLoadedObjects reaches the walk over objects through a hook, which has to be installed
  // first. TearDown clears it again.
  ZFInstallMaterialUsageScan();
  ZCMaterialUsageTable table;
  table.ScanLoadedObjects();
  // Taken back before the checks, so that TearDown unroots and collects an ordinary object.
  dead->ClearFlags(EOF_IsGarbage);
  EXPECT_EQ(table.GetUsage(mMaterials[0]), 1);
  EXPECT_EQ(table.GetUsage(mMaterials[2]), 0);
}

TEST_F(MaterialUsageScanTest, TheCachingPassTakesSectorContainersOnly)
{
  const std::pair<const char16_t*, bool> cases[] = {
      {u"C:\\G\\ObjectFiles\\Sectors\\Arena.zo", true},
      {u"C:\\G\\ObjectFiles\\Sectors\\Deep\\Arena.zsc", true},
      {u"C:\\G\\objectfiles\\sectors\\Arena.zo", false},
      {u"C:\\G\\ObjectFiles\\Props.zo", false},
      {u"C:\\G\\ObjectFiles\\Sectors\\SkirmishTestAndOldMaps\\Old.zo", false},
      {u"C:\\G\\ObjectFiles\\Sectors\\NonSkirmishMaps\\Jeep.zo", false},
      {u"C:\\G\\ObjectFiles\\DataContainers\\DemoAndTestStuff\\ObjectFiles\\Sectors\\T.zo", false},
      {u"C:\\G\\ObjectFiles\\Sectors\\ShaderTable.zo", false},
      {u"C:\\G\\ObjectFiles\\Sectors\\TerrainObjects.zo", false},
      {u"C:/G/ObjectFiles/Sectors/Arena.zo", false},
  };
  for (const auto& [path, taken] : cases)
    EXPECT_EQ(ZFIsTakenByUsageCaching(ZUString(path)), taken) << CFWideToUtf8(path);
}

namespace
{
// Filled while the scans run, because the flag is back at 0 by the time the pass returns and could
// not be checked then.
std::vector<int32> sCachingFlagSeenByScans;
void NoteCachingFlag(ZCMaterialUsageTable* ioTable)
{
  // Notes the flag first and then hands over to the real scan, so the table is filled just as it
  // would be without the recording.
  sCachingFlagSeenByScans.push_back(gIsCachingMaterialUsage);
  ZFScanLoadedObjectsMaterialUsage(ioTable);
}
}  // namespace

TEST_F(MaterialUsageScanTest, TheCachingPassLoadsScansAndSavesEverySectorContainer)
{
  const ZUString folder(Under("bin").c_str());
  // One sector container already in memory, one only on disk, one the pass leaves alone; all
  // three saved as files.
  std::filesystem::create_directories(HostPath(Under("bin")) + "/ObjectFiles/Sectors");
  const std::pair<const char16_t*, const char16_t*> files[] = {
      {u"ScanSectorLoaded", u"\\ObjectFiles\\Sectors\\ScanSectorLoaded.zo"},
      {u"ScanSectorOnDisk", u"\\ObjectFiles\\Sectors\\ScanSectorOnDisk.zo"},
      {u"ScanProps", u"\\ObjectFiles\\ScanProps.zo"},
  };
  for (const auto& [name, file] : files)
  {
    // The name is tied to its file before the container is created, so that the save below goes
    // into the test's own folder.
    mManager->SetContainerFileName(ZUID(name), folder + ZUString(file));
    ZOContainer* container = ZFCreateContainerAtPath(name, nullptr, nullptr);
    ASSERT_NE(container, nullptr);
    container->SetFlags(EOF_IsLoadedForEditing);
    ASSERT_EQ(container->Save(EFSM_UpdatingContainers), 1);
    container->ClearFlags(EOF_IsLoadedForEditing);
  }
  // None of the three containers is rooted, so this leaves them as files on disk. ScanSectorLoaded
  // is then brought back into memory and rooted, which makes it the one the pass finds already
  // loaded.
  ZFCollectGarbage();
  ZOContainer* loaded = ZFCreateContainerAtPath(u"ScanSectorLoaded", nullptr, nullptr);
  ASSERT_NE(loaded, nullptr);
  loaded->SetIsRoot(true);
  // The material user the final check counts on: its Glow entry with flag 1 is all the saved table
  // should hold.
  auto* mesh = Make<ZORigidMesh>();
  mesh->mMaterials.Append(mMaterials[0]);
  // A line the pass must not keep: the table starts empty.
  std::filesystem::create_directories(ScanTableFile().parent_path());
  std::ofstream(ScanTableFile(), std::ios::binary) << "Old.Material 4\r\n";

  sCachingFlagSeenByScans.clear();
  // Set directly instead of through ZFInstallMaterialUsageScan, so that the recording function
  // stands in front of the real scan.
  gMaterialUsageScanHook = &NoteCachingFlag;
  std::vector<std::u16string> lines;
  {
    ZTestLogCapture log;
    ZFCacheShaderUsage(ZUString(u"cacheshaderusage"));
    lines = log.Lines();
  }
  loaded->SetIsRoot(false);
  EXPECT_EQ(gIsCachingMaterialUsage, 0);
  EXPECT_EQ(gIsCachingForPS3, 0);
  // Two entries for the two sector containers, both noted while the flag was set; ScanProps causes
  // no scan.
  EXPECT_EQ(sCachingFlagSeenByScans, std::vector<int32>({1, 1}));
  auto has = [&](const std::u16string& inLine) { return std::count(lines.begin(), lines.end(), inLine); };
  EXPECT_EQ(has(u"caching vda usage for materials!!"), 1);
  EXPECT_EQ(has(u"Using previously loaded container 'ScanSectorLoaded'"), 1);
  // A container already in memory is reported as such and still force loaded, whereas the one on
  // disk has just the second line.
  EXPECT_EQ(has(u"Force loading container 'ScanSectorLoaded'"), 1);
  EXPECT_EQ(has(u"Force loading container 'ScanSectorOnDisk'"), 1);
  EXPECT_EQ(has(u"Using previously loaded container 'ScanSectorOnDisk'"), 0);
  EXPECT_EQ(has(u"Force loading container 'ScanProps'"), 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), u"MATERIAL VDA UPDATING SUCCESSFUL!");

  // Reading the file back checks what was really written. The old line is gone, unlike after an
  // editor save, which keeps it.
  ZCMaterialUsageTable saved;
  saved.Load();
  EXPECT_EQ(ScanContents(saved), ScanPairs({{PathOf(0), 1}}));
}

TEST_F(MaterialUsageScanTest, ThePlatformOptionPicksThePS3Materials)
{
  // The option may stand before or after the command, and neither its name nor its value depends
  // on case. Without it, or with pc, the flag stays 0.
  const std::pair<const char16_t*, int32> cases[] = {
      {u"cacheshaderusage", 0},
      {u"cacheshaderusage platform=pc", 0},
      {u"cacheshaderusage Platform=ps3", 1},
      {u"platform=Ps3 cacheshaderusage", 1},
  };
  for (const auto& [line, ps3] : cases)
  {
    ZTestLogCapture log;
    ZFCacheShaderUsage(ZUString(line));
    EXPECT_EQ(gIsCachingForPS3, ps3) << CFWideToUtf8(line);
    // The pass leaves the flag as the option set it, so it is reset here or a ps3 row would carry
    // over into whatever runs next.
    gIsCachingForPS3 = 0;
  }
}

// An editor save refreshes the file: what it held stays, what is loaded is added, and the save
// is told what it cost.
TEST_F(MaterialUsageScanTest, AnEditorSaveAddsTheLoadedUsageToTheFile)
{
  // Opening an output stream does not create missing folders, so the table's folder has to be
  // there first.
  std::filesystem::create_directories(ScanTableFile().parent_path());
  std::ofstream(ScanTableFile(), std::ios::binary) << "Old.Material 4\r\n";
  auto* donk = Make<ZOSkinnedMeshDonk>();
  donk->mMaterials.Append(mMaterials[2]);
  ZFInstallMaterialUsageScan();
  std::vector<std::u16string> lines;
  {
    ZTestLogCapture log;
    ZFCacheShaderUsageForContainer(nullptr);
    lines = log.Lines();
  }
  ASSERT_FALSE(lines.empty());
  const std::u16string& last = lines.back();
  // The time taken differs from run to run, so just the start and the end of the line are checked.
  // Searching backwards from position 0 can match at the very start and nowhere else.
  EXPECT_EQ(last.rfind(u"ZFCacheShaderUsageForContainer took ", 0), 0u);
  EXPECT_NE(last.find(u" seconds of your save, sorry!"), std::u16string::npos);
  ZCMaterialUsageTable saved;
  saved.Load();
  // The first entry comes from the file alone, since no material of that name is made here, and
  // the second from the donk in memory with the skinned flag 8.
  EXPECT_EQ(ScanContents(saved), ScanPairs({{u"Old.Material", 4}, {PathOf(2), 8}}));
}
