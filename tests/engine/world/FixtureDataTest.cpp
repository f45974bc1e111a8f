// The generated fixtures (sectors and the editor's objects) load and hold what their texts say;
// the generator writes the same bytes every time and refuses a bad text with the line named.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/ui/UIElements.h"
#include "engine/world/Entities.h"
#include "engine/world/Sectors.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/ObjectIterators.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tools/zsectorgen/SectorWriter.h"

namespace
{
// Binary mode keeps the bytes as they are on disk, which the byte-for-byte comparisons below rely
// on. A file that cannot be opened reads as an empty string, not as an error, so a caller that
// compares two files must also check that the result isn't empty.
std::string ReadBytes(const std::filesystem::path& inPath)
{
  std::ifstream in(inPath, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::string kSectorsFolder = std::string(ZT_GAME_FOLDER) + "/ObjectFiles/Sectors/";

// Runs the generator on a text; its exit status, with stderr in outErrors.
int RunGenerator(const std::filesystem::path& inText, const std::filesystem::path& inOut,
                 std::string& outErrors)
{
  // Two levels above the output: for <tree>/one/FixtureArena.zsc the messages go to
  // <tree>/errors.txt. The shell opens this file before the generator starts, so its folder must
  // exist even when the output's own folder does not, as in the refused-text test.
  const std::filesystem::path errors = inOut.parent_path().parent_path() / "errors.txt";
  // The assignment in front of the program sets the variable for that one child process and leaves
  // the test's own environment alone. Single quotes keep a path with spaces together as one
  // argument.
  const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 '") + ZT_SECTORGEN + "' --types '" +
                              ZT_GAME_FOLDER + "/ObjectFiles/CompiledScript' --text '" + inText.string() +
                              "' --out '" + inOut.string() + "' 2>'" + errors.string() + "'";
  const int status = std::system(command.c_str());
  outErrors = ReadBytes(errors);
  // std::system returns a wait status, not the exit code: on Linux an exit code of 1 arrives as
  // 256, so it has to be unpacked. A generator killed by a signal gives -1, which can't be
  // mistaken for the 1 of a refused text.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

// Gives the tests their file tree and type setup through the base class, and adds the steps for
// mapping generated containers and finding objects in them. Loaded objects live in global tables
// that outlast a test, so the teardown here has to unload what a test brought in.
class FixtureDataTest : public ZTEngineTypesTest
{
protected:
  void TearDown() override
  {
    // Unloading collects garbage: the containers are gathered before any is unloaded.
    std::vector<ZOContainer*> written;
    for (ZUObjectIterator<ZOContainer> it(ZOContainer::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
    {
      const ZUString name(it.GetCurrent()->mID.GetName());
      // The names are those of the containers that the tests below load or build; texts built in
      // memory use the name Written. A test that brings in a container of another name has to add
      // it here, or its objects are not released with the rest.
      if (name == u"FixtureArena" || name == u"FixtureOutpost" || name == u"EditorObjects" ||
          name == u"ZarnithObjects" ||
          name == u"Written")
        written.push_back(it.GetCurrent());
    }
    for (ZOContainer* container : written)
    {
      // A collected container does not close its stream itself.
      container->CloseStream();
      // The flag comes off the container and then off the objects inside it, before the one
      // collection below. A container built from a text carries this flag, as the forward
      // reference test checks, so skipping this step would leave flagged objects behind for the
      // next test.
      container->ClearFlags(EOF_IsLoadedForEditing);
      ClearRootsInTree(container);
    }
    ZFCollectGarbage();
    ZTEngineTypesTest::TearDown();
  }

  // Walks the whole global object table, whose slots can be null, and clears the flag on what lies
  // anywhere inside the container, nested objects included.
  static void ClearRootsInTree(ZOContainer* inContainer)
  {
    for (ZOObject* object : ZOObject::sObjectTable)
      if (object && object->IsInContainerTree(inContainer))
        object->ClearFlags(EOF_IsLoadedForEditing);
  }

  // Copies a generated file into the test's tree and maps its container there.
  void Place(const char16_t* inContainer, const std::string& inGenerated)
  {
    // Working on a copy keeps the generated file itself out of the test's reach. The copy keeps
    // its file name and lands in the VelmoraGame folder of the test's own tree.
    const std::filesystem::path copy =
        std::filesystem::path(mTree.Path()) / "VelmoraGame" / std::filesystem::path(inGenerated).filename();
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(inGenerated, copy, std::filesystem::copy_options::overwrite_existing);
    // Loading goes by container name, so this mapping must be made before the first Find of an
    // object in the container.
    mManager->SetContainerFileName(ZUID(inContainer, 1), ZUString(ZTEnginePath(copy).c_str()));
  }

  // The engine's own objects (its cube mesh) that the fixtures name.
  void PlaceEngineObjects()
  {
    // Call this before loading a sector whose donks name the cube mesh; the mesh reference is
    // looked up in this container.
    Place(u"ZarnithObjects", std::string(ZT_ENGINE_FOLDER) + "/ObjectFiles/ZarnithObjects.zo");
  }

  // Loads the object's container on first use and gives null when the object can't be found or has
  // another class. Asking again for a loaded path gives the same object, which is why the tests
  // can compare these pointers with the entries of a sector's arrays.
  template <class T>
  static T* Find(const char16_t* inPath)
  {
    return ZFFindOrLoadObjectOfClass<T>(inPath);
  }
};

TEST_F(FixtureDataTest, ArenaHoldsTheMoverTheDoomedEntityAndTheWall)
{
  Place(u"FixtureArena", kSectorsFolder + "FixtureArena.zsc");
  PlaceEngineObjects();
  ZOSector* sector = Find<ZOSector>(u"FixtureArena.FixtureArenaSector");
  ASSERT_NE(sector, nullptr);
  ZEEntity* mover = Find<ZEEntity>(u"FixtureArena.Mover");
  ZEEntity* doomed = Find<ZEEntity>(u"FixtureArena.Doomed");
  ZEEntity* wall = Find<ZEEntity>(u"FixtureArena.Wall");
  ZEEntity* slider = Find<ZEEntity>(u"FixtureArena.Slider");
  ASSERT_TRUE(mover && doomed && wall && slider);
  ASSERT_EQ(sector->mEntities.GetLength(), 4);
  // The array keeps the order of the entities in the sector, so these checks go by position and
  // not just by membership.
  EXPECT_EQ(sector->mEntities[0], mover);
  EXPECT_EQ(sector->mEntities[1], doomed);
  EXPECT_EQ(sector->mEntities[2], wall);
  EXPECT_EQ(sector->mEntities[3], slider);
  EXPECT_TRUE(slider->mShouldSlideOnMovementCollision);
  EXPECT_EQ(slider->mMainDonk->mAmbulationMass, 1.0f);

  EXPECT_EQ(mover->mLocation.mX, 0.0f);
  EXPECT_EQ(mover->mScale.mX, 1.0f);
  EXPECT_EQ(mover->mScale.mZ, 1.0f);
  EXPECT_TRUE(mover->mEverMoves);
  EXPECT_EQ(mover->mMovementType, 0);
  EXPECT_EQ(mover->mVelocity.mX, 10.0f);
  EXPECT_EQ(mover->mVelocity.mY, 0.0f);
  EXPECT_EQ(mover->mAmbulationType, 1);
  EXPECT_EQ(mover->mMovementHalfCollisionBoxSize.mY, 1.0f);
  EXPECT_TRUE(mover->mShouldCheckForMovementCollisions);
  EXPECT_FALSE(mover->mShouldSlideOnMovementCollision);

  EXPECT_EQ(doomed->mTimeToLive, 1.0f);
  EXPECT_EQ(mover->mTimeToLive, 0.0f);

  ASSERT_EQ(wall->mVisibleDonks.GetLength(), 1);
  // The array holds donks of a general type; the cast gives null for another kind of donk, so it
  // is asserted before the mesh and scale are read.
  auto* box = DynamicCast<ZORigidMeshDonk>(wall->mVisibleDonks[0]);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(wall->mMainDonk, box);
  EXPECT_EQ(box->mOwner, wall);
  EXPECT_TRUE(box->mIsMovementBlocking);
  EXPECT_TRUE(box->mIsMovementColliding);
  EXPECT_TRUE(wall->mCanBlock);
  // The engine's cube (half size 1) stretched across the mover's path (y = 0, z = 0): x 20..22.
  ASSERT_NE(box->mRigidMesh, nullptr);
  EXPECT_EQ(std::u16string(box->mRigidMesh->GetFullPath().GetCString()), u"ZarnithObjects.CubeMesh");
  EXPECT_FALSE(box->mRigidMesh->mCollisionShapeDescription.mBoxes.IsEmpty());
  const ZCBox3& cube = box->mRigidMesh->mBoundingBox;
  // An edge in the world is the wall's location plus the cube's edge times the donk's scale. With
  // the cube running from -1 to 1, the wall stands at x = 21 with a scale of 1: 21 - 1 = 20 and 21
  // + 1 = 22.
  EXPECT_EQ(wall->mLocation.mX + cube.mMin.mX * box->mScale.mX, 20.0f);
  EXPECT_EQ(wall->mLocation.mX + cube.mMax.mX * box->mScale.mX, 22.0f);
  // A scale of 10 on a half size of 1 makes the wall reach 10 units to both sides of its location
  // in y and z, far wider than the mover's box.
  EXPECT_EQ(box->mScale.mY, 10.0f);
  EXPECT_EQ(box->mScale.mZ, 10.0f);
}

TEST_F(FixtureDataTest, OutpostHoldsOneEntity)
{
  Place(u"FixtureOutpost", kSectorsFolder + "FixtureOutpost.zsc");
  ZOSector* sector = Find<ZOSector>(u"FixtureOutpost.FixtureOutpostSector");
  ASSERT_NE(sector, nullptr);
  ASSERT_EQ(sector->mEntities.GetLength(), 1);
  EXPECT_EQ(sector->mEntities[0], Find<ZEEntity>(u"FixtureOutpost.Post"));
}

TEST_F(FixtureDataTest, EditorObjectsHoldTheProgressDialogWithItsBar)
{
  Place(u"EditorObjects", std::string(ZT_ENGINE_FOLDER) + "/ObjectFiles/EditorObjects.zo");
  ZOUIScreen* dialog = Find<ZOUIScreen>(u"EditorObjects.ProgressBarDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsTemplate());
  ASSERT_EQ(dialog->mUIElements.GetLength(), 1);
  ZOUIProgressBar* bar = DynamicCast<ZOUIProgressBar>(dialog->mUIElements[0]);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->mID, ZUID(u"ZOUIProgressBar_1"));
  EXPECT_EQ(bar->mPercentComplete, 0.0f);
  EXPECT_FALSE(bar->IsTaskComplete());
}

TEST_F(FixtureDataTest, GeneratorWritesTheSameBytesEveryRun)
{
  const std::filesystem::path text = std::filesystem::path(ZT_DATA_FOLDER) / "Sectors" / "FixtureArena.txt";
  std::string errors;
  for (const char* run : {"one", "two"})
  {
    // Separate folders keep the second run from overwriting the first result, so two files are
    // left to compare.
    std::filesystem::create_directories(std::filesystem::path(mTree.Path()) / run);
    ASSERT_EQ(RunGenerator(text, std::filesystem::path(mTree.Path()) / run / "FixtureArena.zsc", errors), 0)
        << errors;
  }
  const std::string first = ReadBytes(std::filesystem::path(mTree.Path()) / "one" / "FixtureArena.zsc");
  // Two missing files would both read as empty and compare equal; this check rules that out.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, ReadBytes(std::filesystem::path(mTree.Path()) / "two" / "FixtureArena.zsc"));
  // The file made by the build must match too, so a change to the text or the generator without
  // generating the fixtures again shows up here.
  EXPECT_EQ(first, ReadBytes(kSectorsFolder + "FixtureArena.zsc"));
}

TEST_F(FixtureDataTest, GeneratorRefusesABadLineAndWritesNothing)
{
  const std::filesystem::path text = std::filesystem::path(mTree.Path()) / "Broken.txt";
  std::ofstream(text) << "[Engine.ZOSector Sector]\nmEntities += Broken.Thing\n\n[Engine.ZEEntity Thing]\n"
                         "mVelocity.mX = fast\n";
  std::string errors;
  EXPECT_EQ(RunGenerator(text, std::filesystem::path(mTree.Path()) / "out" / "Broken.zsc", errors), 1);
  EXPECT_NE(errors.find("line 5"), std::string::npos) << errors;
  EXPECT_NE(errors.find("fast"), std::string::npos) << errors;
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(mTree.Path()) / "out" / "Broken.zsc"));
}

// Each bad text is refused with its line named, by the parse or by the build.
TEST_F(FixtureDataTest, BadTextsAreClearErrors)
{
  struct Case
  {
    const char* mText;
    const char* mError;
  };
  const Case cases[] = {
      {"mLocation.mX = 1\n", "line 1: a member line before"},
      {"[Engine.ZEEntity]\n", "line 1: an object block is"},
      {"[Engine.ZEEntity A extra]\n", "line 1: an object block is"},
      {"[Engine.ZEEntity A\n", "line 1: an object block starts"},
      {"[Engine.ZEEntity A]\nmLocation.mX 1\n", "line 2: expected"},
      {"[Engine.ZEEntity A]\nm..X = 1\n", "line 2: 'm..X' is not a member path"},
      {"[Engine.ZEEntity A]\n[Engine.ZEEntity A]\n", "line 2: object 'A' is declared twice"},
      {"[Engine.ZEEntity A.B]\n", "line 1: object 'A' is not declared above"},
      {"[Engine.ZEEntity A]\nmDescription = caf\xc3\xa9\n", "line 2: character 195"},
      {"# comment\n\n[Engine.NoSuchClass A]\n", "line 3: no class 'Engine.NoSuchClass'"},
      {"[Engine.ZEEntity A]\nmNoSuchMember = 1\n", "line 2: no member 'mNoSuchMember'"},
      {"[Engine.ZEEntity A]\nmLocation.mW = 1\n", "line 2: no member 'mW'"},
      {"[Engine.ZEEntity A]\nmHealth = 1.5.2\n", "line 2: '1.5.2' is not a value of 'mHealth'"},
      {"[Engine.ZEEntity A]\nmMovementType = 2.5\n", "line 2: '2.5' is not a value of 'mMovementType'"},
      {"[Engine.ZEEntity A]\nmMovementType = 99999999999\n", "line 2: '99999999999' is not a value"},
      {"[Engine.ZEEntity A]\nmEverMoves = yes\n", "line 2: 'yes' is not a value of 'mEverMoves'"},
      {"[Engine.ZEEntity A]\nmHealth = nan\n", "line 2: 'nan' is not a value"},
      {"[Engine.ZEEntity A]\nmVisibleDonks.0 = Written.A\n",
       "line 2: element 0 of 'mVisibleDonks' does not exist"},
      {"[Engine.ZEEntity A]\nmLocation += 1\n", "line 2: 'mLocation' is not a dynamic array"},
      {"[Engine.ZEEntity A]\nmVisibleDonks = Written.A\n", "line 2: 'mVisibleDonks' is an array"},
      {"[Engine.ZEEntity A]\nmMainDonk = Written.Nowhere\n", "line 2: no object 'Written.Nowhere'"},
      // An object of another class is no value of the reference either.
      {"[Engine.ZEEntity A]\nmMainDonk = Written.A\n", "line 2: no object 'Written.A'"},
      {"[Engine.ZEEntity A]\nmLocation = 1\n", "line 2: '1' is not a value of 'mLocation' (no text form)"},
      {"[Engine.ZEEntity A]\ngenerate\n", "line 2: expected 'generate <Generator>"},
      {"[Engine.ZEEntity A]\ngenerate 12..x\n", "line 2: expected 'generate <Generator>"},
      {"generate Cube\n", "line 1: a member line before"},
      {"[Engine.ZEEntity A]\nmHealth = 1\ngenerate NoSuchGenerator 1 2\n", "line 3: no generator 'NoSuchGenerator'"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mText);
    ZCSectorText text;
    std::string error;
    const bool parsed = ZFParseSectorText(c.mText, std::strlen(c.mText), text, error);
    // The build runs only on a text that parsed, so one error string serves both steps and holds
    // the message of whichever refused it.
    ZOContainer* container = parsed ? ZFBuildSectorContainer(u"Written", text, error) : nullptr;
    EXPECT_EQ(container, nullptr);
    // Position 0 means that the message must begin with the expected text; the rest of its wording
    // is left open.
    EXPECT_EQ(error.find(c.mError), 0u) << error;
    // A build that fails halfway can already have created objects. They must be collectable at
    // once, because nearly all the cases reuse the name Written.A and a leftover would disturb the
    // next one.
    ZFCollectGarbage();
    EXPECT_EQ(ZFGetObjectByPathOrID(u"Written.A"), nullptr);
  }
}

// Appends, element writes, nested records, templates and references to objects further down.
TEST_F(FixtureDataTest, TextBuildsArraysRecordsAndForwardReferences)
{
  // Traced through mEntities: the first append puts Second at index 0, the empty append adds a
  // null element at 1, and the write to element 1 fills it with First, giving {Second, First}.
  // Both entities are declared further down. The lines end in CR LF, and the CR must not become
  // part of a value.
  const char* source =
      "[Engine.ZOSector Sector]\r\n"
      "mEntities += Written.Second\r\n"
      "mEntities += \r\n"
      "mEntities.1 = Written.First\r\n"
      "mEntityGroups +=\r\n"
      "mEntityGroups.0.mDescription = a group of two\r\n"
      "mGameLogicClass = Engine.ZOGameLogic\r\n"
      "mGravity.mZ = -9.5\r\n"
      "[Engine.ZEEntity First template]\r\n"
      "mMainDonk = None\r\n"
      "[Engine.ZEEntity Second]\r\n"
      "mDescription = second one\r\n";
  ZCSectorText text;
  std::string error;
  ASSERT_TRUE(ZFParseSectorText(source, std::strlen(source), text, error)) << error;
  ZOContainer* container = ZFBuildSectorContainer(u"Written", text, error);
  ASSERT_NE(container, nullptr) << error;
  ZOSector* sector = Find<ZOSector>(u"Written.Sector");
  ZEEntity* first = Find<ZEEntity>(u"Written.First");
  ZEEntity* second = Find<ZEEntity>(u"Written.Second");
  ASSERT_TRUE(sector && first && second);
  ASSERT_EQ(sector->mEntities.GetLength(), 2);
  EXPECT_EQ(sector->mEntities[0], second);
  EXPECT_EQ(sector->mEntities[1], first);
  ASSERT_EQ(sector->mEntityGroups.GetLength(), 1);
  EXPECT_TRUE(sector->mEntityGroups[0].mDescription == u"a group of two");
  EXPECT_EQ(sector->mGameLogicClass, ZFFindClass(u"Engine.ZOGameLogic"));
  EXPECT_EQ(sector->mGravity.mZ, -9.5f);
  EXPECT_TRUE(first->IsTemplate());
  EXPECT_FALSE(second->IsTemplate());
  EXPECT_TRUE(second->mDescription == u"second one");
  EXPECT_TRUE(container->IsAnyFlags(EOF_IsLoadedForEditing));
}

TEST_F(FixtureDataTest, GeneratedLargeSectorSavesAndLoadsWhole)
{
  PlaceEngineObjects();
  // Generates a sector text with 50 entities, passed on by length and not by a terminating zero.
  const std::string source = ZFMakeGeneratedSectorText("Written", 50);
  ZCSectorText text;
  std::string error;
  ASSERT_TRUE(ZFParseSectorText(source.data(), source.size(), text, error)) << error;
  const std::u16string file = ZTEnginePath(std::filesystem::path(mTree.Path()) / "Written.zsc");
  ASSERT_TRUE(ZFWriteSectorFile(u"Written", text, file.c_str(), error)) << error;
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(mTree.Path()) / "Written.zsc"));
  // Written and unloaded: loading finds the file again.
  EXPECT_EQ(ZFGetObjectByPathOrID(u"Written.Entity0"), nullptr);
  ZOSector* sector = Find<ZOSector>(u"Written.WrittenSector");
  ASSERT_NE(sector, nullptr);
  // The count and the last element, index 49, together show that the file was not cut short; the
  // donk's owner and mesh show that references inside the sector and into the engine's container
  // were restored.
  ASSERT_EQ(sector->mEntities.GetLength(), 50);
  ZEEntity* last = sector->mEntities[49];
  ASSERT_NE(last, nullptr);
  ASSERT_EQ(last->mVisibleDonks.GetLength(), 1);
  EXPECT_EQ(last->mVisibleDonks[0]->mOwner, last);
  EXPECT_TRUE(last->mVisibleDonks[0]->mIsMovementBlocking);
  auto* donk = DynamicCast<ZORigidMeshDonk>(last->mVisibleDonks[0]);
  ASSERT_NE(donk, nullptr);
  EXPECT_NE(donk->mRigidMesh, nullptr);
}
