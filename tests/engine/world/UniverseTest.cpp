// The universe: what a fresh one holds, its teardown, the leaderboard warning, spawning (its
// preconditions, the pooled path and the order of its steps), contact delivery, the tick's order
// and the entity iterator.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/GameFlow.h"
#include "engine/core/Zarnith.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/world/WorldFixture.h"

// What a probe saw. Kept beside the probe: a reflected class holds only its listed members.
struct ZTProbeLog
{
  // Stays at its default until AddDonksToWorld runs, so a spawn that built its transform too late
  // would show up here as a value other than the spawn location.
  ZCVector3 mTranslationAtAddDonks;
  ZOAvatar* mAvatarAtOnSpawned = nullptr;
  // Held by value, because the tests read them after the dispatch has emptied the universe's own
  // queue.
  std::vector<ZCPhysicsCallbackRecord> mContacts;
  // Runs parallel to mContacts: entry i is the other entity passed with record i, null when the
  // other body has no owning entity.
  std::vector<ZEEntity*> mContactOthers;
};

// An entity that writes down what it sees when the universe and its sector call it.
#define ZTSPAWNPROBE_MEMBERS(X)

// The overrides write to the shared logs first and then call ZEEntity, so the engine's normal
// behaviour still happens. HandlePhysicsContact is the exception: it only records.
class ZTSpawnProbe : public ZEEntity
{
public:
  // A class registered in code has no template: the unit scale every entity class's data gives.
  ZTSpawnProbe() { mScale = ZCVector3(1.0f, 1.0f, 1.0f); }

  void AddDonksToWorld() override
  {
    sEvents.push_back("AddDonksToWorld");
    // Elements 3, 7 and 11 are the last entries of the first three rows of a row-major 4x4 matrix.
    // A spawn at (5, -2, 7.5) puts 5, -2 and 7.5 there.
    Log().mTranslationAtAddDonks =
        ZCVector3(mObjectToWorld.mElements[3], mObjectToWorld.mElements[7], mObjectToWorld.mElements[11]);
    ZEEntity::AddDonksToWorld();
  }
  void OnSpawned() override
  {
    sEvents.push_back("OnSpawned");
    // Read at the moment of the call: if SpawnEntity assigned the owner after OnSpawned, the log
    // would keep null.
    Log().mAvatarAtOnSpawned = mAvatar;
    ZEEntity::OnSpawned();
  }
  // The label depends on the loop guard, so a test that compares labels has to set mOperationCount
  // to a nonzero value first. A test that leaves it alone should only count the events.
  void Tick() override
  {
    // The script tick resets the loop guard, which the test sets before the universe ticks.
    sEvents.push_back(gUniverse->mDefaultStrudelEnvironment.mOperationCount != 0 ? "Tick" : "Tick after script");
    ZEEntity::Tick();
  }
  // inOther may be null, so it is stored without being followed. The record is copied because the
  // pointer is only used for the length of the call.
  void HandlePhysicsContact(ZCPhysicsCallbackRecord* inContact, ZEEntity* inOther) override
  {
    Log().mContacts.push_back(*inContact);
    Log().mContactOthers.push_back(inOther);
  }

  // The map's operator[] creates an empty log on first use, so asking a probe that received no
  // contact gives empty vectors instead of failing.
  ZTProbeLog& Log() { return sLogs[this]; }

  // One list for all probes, so it shows the order of calls across instances as well as within
  // one.
  static std::vector<std::string> sEvents;
  // Keyed by address. A later probe may be allocated where an earlier one was, which is why SetUp
  // clears the map.
  static std::map<const ZTSpawnProbe*, ZTProbeLog> sLogs;

  ZREFL_REFLECTED_CLASS(ZTSpawnProbe)
};

ZREFL_DEFINE_CLASS(ZTSpawnProbe, ZTSPAWNPROBE_MEMBERS)
std::vector<std::string> ZTSpawnProbe::sEvents;
std::map<const ZTSpawnProbe*, ZTProbeLog> ZTSpawnProbe::sLogs;

namespace
{
// Exact comparison with no tolerance. It suits values that are stored and read back unchanged;
// results of arithmetic need EXPECT_NEAR, as the matrix product in the spawn test does.
bool SameVector(const ZCVector3& inA, const ZCVector3& inB)
{
  return inA.mX == inB.mX && inA.mY == inB.mY && inA.mZ == inB.mZ;
}

class UniverseTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    // Remembers which ZOObject class object the probe was registered against. It is static so that
    // it outlives the fixture object, and the class is registered again only when that pointer has
    // changed.
    static ZOClass* sBound = nullptr;
    if (sBound != ZOObject::sClass)
    {
      sBound = ZOObject::sClass;
      // ZEEntity is named as the parent so that the probe passes SpawnEntity's IsChildOf check.
      ZFRegisterCodeClass<ZTSpawnProbe>(u"ZTSpawnProbe", ZEEntity::sClass);
    }
    // Both logs are static and would otherwise carry events from the test before into this one.
    ZTSpawnProbe::sEvents.clear();
    ZTSpawnProbe::sLogs.clear();
  }

  // Spawns without a template into whatever mSpawnSector is at the time of the call, so a test can
  // aim it at another sector by changing that member first.
  ZTSpawnProbe* SpawnProbe(const ZCVector3& inLocation = ZCVector3(0.0f, 0.0f, 0.0f),
                           ZOAvatar* inOwner = nullptr)
  {
    return static_cast<ZTSpawnProbe*>(
        mUniverse->SpawnEntity(ZTSpawnProbe::sClass, inLocation, ZCEulerRot(0, 0, 0), inOwner, nullptr));
  }

  // A template entity of the class (flag 0x8), in the arena.
  ZEEntity* MakeTemplate(ZOClass* inClass, bool inShouldPool)
  {
    ZEEntity* entityTemplate =
        static_cast<ZEEntity*>(ZFCreateObject(inClass, ZUID(), mSpawnSector, nullptr, nullptr, 0));
    // SpawnEntity dies on a template for which IsTemplate() is false, so the flag must be set
    // before the object is passed to it.
    entityTemplate->SetFlags(EOF_IsTemplate);
    entityTemplate->mShouldPool = inShouldPool ? 1 : 0;
    // A zero scale would give an object-to-world matrix that has no inverse.
    entityTemplate->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    // Only listed here. A test that collects garbage must call KeepAlive after making its
    // templates and before the collection.
    mKeep.Append(entityTemplate);
    return entityTemplate;
  }

  // The engine object's next game plays the mode.
  void UseNextGameMode(int32 inMode)
  {
    // The configuration is made once and then reused, so later calls change only the mode. The
    // test for a missing next game depends on never calling this helper.
    if (!gZarnith->mNextGame)
      gZarnith->mNextGame = ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(), gZarnith);
    gZarnith->mNextGame->mMultiplayerMode = inMode;
  }

  // Objects the tests make outside the world, kept alive by the universe's preserved assets.
  void KeepAlive()
  {
    // Appends the whole list on each call, so call it once, after the last object has been added;
    // a second call would append the earlier objects again.
    for (ZOObject* object : mKeep)
      mUniverse->mPreservedAssets.Append(object);
  }

  ZUArray<ZOObject*> mKeep;
};

// ---- A fresh universe ----------------------------------------------------------------------------

class FreshUniverseTest : public ZTEngineTypesTest
{
protected:
  // Builds on the engine types fixture, not the world fixture, so the universe is seen as
  // ZFCreateUniverse leaves it, with no arena sector or fixture entities.
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    // Must be read before ZFInitOctree, after which the root can no longer tell whether this
    // fixture made it.
    mMadeOctree = ZUDynOctreeNode::sRootOctree == nullptr;
    ZFInitOctree();
    ZFCreateUniverse();
  }
  void TearDown() override
  {
    // The reverse of SetUp: the universe goes before the octree. An octree that was there
    // beforehand is left for whoever made it.
    ZFDestroyUniverse();
    if (mMadeOctree)
      ZFDestroyOctree();
    ZTEngineTypesTest::TearDown();
  }
  bool mMadeOctree = false;
};

TEST_F(FreshUniverseTest, HoldsTheTransientSectorAndFourEmptySlotsAsARegisteredRoot)
{
  ASSERT_NE(gUniverse, nullptr);
  EXPECT_EQ(gUniverse->GetName(), ZUString(u"Universe"));
  EXPECT_EQ(gUniverse->mLocalContainer, nullptr);
  // The root flag belongs with the null container above: no other object contains the universe, so
  // it has to count as a root itself to outlive a collection.
  EXPECT_TRUE(gUniverse->IsAnyFlags(EOF_IsRoot));

  ASSERT_EQ(gUniverse->mSectors.GetLength(), 1);
  ZOSector* transient = gUniverse->mSectors[0];
  EXPECT_EQ(transient->GetName(), ZUString(u"TransientSector"));
  EXPECT_EQ(gUniverse->mTransientSector, transient);
  // Until a level supplies a sector of its own, spawned entities go to the transient sector.
  EXPECT_EQ(gUniverse->mSpawnSector, transient);

  // The four slots exist from the start and hold null, so code can index a player slot without
  // growing the array but has to check the entry.
  ASSERT_EQ(gUniverse->mLocalPlayerAvatars.GetLength(), 4);
  for (ZOAvatar* slot : gUniverse->mLocalPlayerAvatars)
    EXPECT_EQ(slot, nullptr);

  EXPECT_EQ(gUniverse->mDefaultStrudelEnvironment.mOwner.GetObject(), gUniverse);
  ASSERT_NE(gUniverse->mParticleAndTemplatePool, nullptr);
  EXPECT_EQ(gUniverse->mParticleAndTemplatePool->mLocalContainer, gUniverse);
  EXPECT_EQ(gUniverse->mPhysicsEnvironment, nullptr);
  EXPECT_EQ(gUniverse->mShouldPostToLeaderboards, 1);
  EXPECT_EQ(gUniverse->mNoLeaderboardWarning.GetStringLength(), 0);

  ZUString text;
  // The lookup starts from the object's registered name and follows the member path, so a number
  // coming back proves that the universe can be found by name. A path that does not resolve comes
  // back as its own text, as the teardown test shows.
  gNamedObjectRegistry.GetValueAsString(u"Universe.mLocalPlayerAvatars.Length", text);
  EXPECT_EQ(text, ZUString(u"4"));
  gNamedObjectRegistry.GetValueAsString(u"Universe.mSectors.Length", text);
  EXPECT_EQ(text, ZUString(u"1"));
}

// The menus step six game options by index (the game-option host functions refuse any option the
// universe does not hold), so a fresh universe holds all six, each at its default and marked for
// the multiplayer modes it matters to.
TEST_F(FreshUniverseTest, HoldsTheSixMenuOptionsAtTheirDefaults)
{
  // Length (deathmatch, capture), kill goal (deathmatch), bot skill (all), the two assault times
  // (assault) and sudden death (capture).
  const int32 modeFlags[] = {0x3, 0x1, 0xf, 0x4, 0x4, 0x2};
  // Bit n of a flag stands for mode n: 0x3 covers modes 0 and 1, 0x4 covers mode 2 and 0xf covers
  // modes 0 to 3. The length is asserted first because the loop below indexes all six.
  ASSERT_EQ(gUniverse->mGameOptions.GetLength(), 6);
  for (int32 i = 0; i < 6; ++i)
  {
    const ZUGameOptionSetting& option = gUniverse->mGameOptions[i];
    EXPECT_EQ(option.mModeFlag, modeFlags[i]) << i;
    // With each index at its default, a fresh universe gives UpdateNoLeaderboardWarning nothing to
    // warn about.
    EXPECT_EQ(option.mIndex, option.mDefault) << i;
  }
}

TEST_F(FreshUniverseTest, SurvivesACollection)
{
  // Nothing is added to the preserved assets here, so the sector and the pool have to survive
  // through the universe alone.
  ZFCollectGarbage();
  ASSERT_NE(gUniverse, nullptr);
  EXPECT_FALSE(gUniverse->IsGarbage());
  EXPECT_EQ(gUniverse->mSectors.GetLength(), 1);
  EXPECT_NE(gUniverse->mParticleAndTemplatePool, nullptr);
}

// ---- Teardown ------------------------------------------------------------------------------------

int32 CountLive(ZOClass* inClass)
{
  int32 count = 0;
  // The flags passed are the ones to leave out: garbage objects and templates are not counted.
  for (ZUObjectIterator<ZOObject> it(inClass, EOF_IsGarbage | EOF_IsTemplate); it.IsValid(); it.Next())
    ++count;
  return count;
}

TEST_F(UniverseTest, DestroyFreesTheWorldAndEmptiesTheOctree)
{
  // The transient sector and the fixture's arena. These checks come first so that the zeros after
  // the teardown mean something was really freed.
  ASSERT_EQ(CountLive(ZOSector::sClass), 2);
  ASSERT_GE(CountLive(ZEEntity::sClass), kEntityCount);
  EXPECT_FALSE(ZFIsOctreeEmpty(ZUDynOctreeNode::sRootOctree));

  ZFDestroyUniverse();

  EXPECT_EQ(gUniverse, nullptr);
  EXPECT_EQ(CountLive(ZOUniverse::sClass), 0);
  EXPECT_EQ(CountLive(ZOSector::sClass), 0);
  EXPECT_EQ(CountLive(ZEEntity::sClass), 0);
  EXPECT_EQ(CountLive(ZOParticleAndTemplatePool::sClass), 0);
  EXPECT_TRUE(ZFIsOctreeEmpty(ZUDynOctreeNode::sRootOctree));
  ZUString text;
  gNamedObjectRegistry.GetValueAsString(u"Universe.mSectors.Length", text);
  // With the universe gone the path no longer resolves, and the registry hands back the path
  // itself instead of a number.
  EXPECT_EQ(text, ZUString(u"Universe.mSectors.Length"));
  // A second teardown finds nothing to do.
  ZFDestroyUniverse();
}

TEST_F(UniverseTest, DestroyInTheEditorClearsNeedsSaveInsteadOfPrompting)
{
  ZOContainer* container = mSpawnSector->GetAbsoluteContainer();
  ASSERT_NE(container, nullptr);
  // Marks the arena's container as having unsaved changes, the state in which an editor teardown
  // might ask the user.
  container->mNeedsSave = 1;
  const int32 wasEditor = gIsEditor;
  gIsEditor = 1;
  // The responder lambda captures nothing, so it can reach only a variable with static storage.
  // The separate reset is needed because a static keeps its value if the test is run again in the
  // same process.
  static int sPrompts;
  sPrompts = 0;
  ZFSetMessageBoxResponder(
      [](const ZChar*, const ZChar*, uint32)
      {
        ++sPrompts;
        return 1;
      });
  ZFDestroyUniverse();
  // The responder and gIsEditor are global, so both are put back before the checks and cannot leak
  // into later tests.
  ZFSetMessageBoxResponder(nullptr);
  gIsEditor = wasEditor;
  EXPECT_EQ(sPrompts, 0);
  EXPECT_EQ(CountLive(ZOSector::sClass), 0);
}

TEST_F(UniverseTest, EntitiesOfTheBoundClassGetAUnitScaleAndNoPoolIndex)
{
  for (ZEEntity* entity : mEntities)
  {
    EXPECT_TRUE(SameVector(entity->mScale, ZCVector3(1.0f, 1.0f, 1.0f)));
    // An index of -1 means no pool index. In the pooling test the template's index stops being -1
    // once one of its entities has been returned.
    EXPECT_EQ(entity->mIndexInPool, -1);
  }
}

TEST_F(UniverseTest, ConsoleLinesPassThroughTheUniverseToTheObjectModel)
{
  // Neither the engine, the universe nor the sector knows SET: the line reaches the interpreter
  // at the end of the chain.
  EXPECT_EQ(mUniverse->mNumberOfBotsToSpawn, 0);
  // The line enters at the engine here and at the universe below. The two different values, 7 and
  // 3, keep the first command from hiding a failure of the second.
  mEngine->ExecuteCommand(u"SET Universe mNumberOfBotsToSpawn 7");
  EXPECT_EQ(mUniverse->mNumberOfBotsToSpawn, 7);
  mUniverse->ExecuteCommand(u"SET Universe mNumberOfBotsToSpawn 3");
  EXPECT_EQ(mUniverse->mNumberOfBotsToSpawn, 3);
}

// ---- Leaderboard warning -------------------------------------------------------------------------

struct WarningCase
{
  const char* mName;
  int32 mMode;
  std::vector<ZUGameOptionSetting> mOptions;
  bool mWarns;
};

// Takes the flag unsigned so that a caller can write the top bit as 0x80000000u; the cast then
// stores it in the signed field, where it reads as a negative number.
ZUGameOptionSetting Option(int32 inIndex, int32 inDefault, uint32 inModeFlag)
{
  ZUGameOptionSetting option;
  option.mIndex = inIndex;
  option.mDefault = inDefault;
  option.mModeFlag = static_cast<int32>(inModeFlag);
  return option;
}

// An option counts when its index differs from its default and its flag has the bit of the next
// game's mode, taken from the low five bits of the mode. Mode 33 gives 33 & 31 = 1, so flag 1u <<
// 1 matches; mode -1 gives 31, so only the top bit matches.
TEST_F(UniverseTest, LeaderboardWarningFollowsTheFirstChangedOptionOfTheNextMode)
{
  const WarningCase cases[] = {
      {"no options", 2, {}, false},
      {"option at its default", 2, {Option(3, 3, 1u << 2)}, false},
      {"changed option of another mode", 2, {Option(1, 0, 1u << 1)}, false},
      {"changed option of the mode", 2, {Option(1, 0, 1u << 2)}, true},
      {"later option changed", 0, {Option(0, 0, 1u), Option(4, 1, 1u)}, true},
      {"mode above 31 wraps", 33, {Option(1, 0, 1u << 1)}, true},
      {"mode 31 uses the top bit", 31, {Option(1, 0, 0x80000000u)}, true},
      {"negative mode stays in range", -1, {Option(1, 0, 0x80000000u)}, true},
  };
  for (const WarningCase& test : cases)
  {
    SCOPED_TRACE(test.mName);
    UseNextGameMode(test.mMode);
    // The universe starts with its own menu options, which must go so that only the case's options
    // decide the result.
    mUniverse->mGameOptions.Clear();
    for (const ZUGameOptionSetting& option : test.mOptions)
      mUniverse->mGameOptions.Append(option);
    // Stale values from before are replaced.
    mUniverse->mNoLeaderboardWarning = ZUString(u"stale");
    // Set to the opposite of the expected result, so an update that wrote nothing would fail in
    // both directions.
    mUniverse->mShouldPostToLeaderboards = test.mWarns ? 1 : 0;
    mUniverse->UpdateNoLeaderboardWarning();
    EXPECT_EQ(mUniverse->mShouldPostToLeaderboards, test.mWarns ? 0 : 1);
    EXPECT_EQ(mUniverse->mNoLeaderboardWarning,
              test.mWarns ? ZUString(u"[NoLeaderboardWarning]") : ZUString());
  }
}

TEST_F(UniverseTest, LeaderboardWarningWithoutANextGameStaysOff)
{
  ASSERT_EQ(mEngine->mNextGame, nullptr);
  // The option is changed and its flag has all 32 bits set, so it would match whatever the mode.
  // Only the missing next game can keep the warning off.
  mUniverse->mGameOptions.Append(Option(1, 0, 0xffffffffu));
  mUniverse->UpdateNoLeaderboardWarning();
  EXPECT_EQ(mUniverse->mShouldPostToLeaderboards, 1);
  EXPECT_EQ(mUniverse->mNoLeaderboardWarning.GetStringLength(), 0);
}

// ---- Spawning ------------------------------------------------------------------------------------

TEST_F(UniverseTest, SpawnPlacesTheEntityInTheSpawnSector)
{
  // This spawn writes its own pair of events, which is why the expected list at the end holds
  // AddDonksToWorld and OnSpawned twice.
  ZEEntity* owner = SpawnProbe();
  ZOAvatar* avatar = reinterpret_cast<ZOAvatar*>(owner);  // any live object stands in for the avatar
  const ZCVector3 location(5.0f, -2.0f, 7.5f);
  // Taken after the owner has been spawned, so the expected growth of one belongs to the second
  // probe alone.
  const int32 before = mSpawnSector->mEntities.GetLength();
  ZTSpawnProbe* probe = SpawnProbe(location, avatar);

  ASSERT_EQ(mSpawnSector->mEntities.GetLength(), before + 1);
  EXPECT_EQ(mSpawnSector->mEntities.GetLast(), probe);
  EXPECT_EQ(probe->mSector, mSpawnSector);
  EXPECT_EQ(probe->mLocalContainer, mSpawnSector);
  EXPECT_TRUE(SameVector(probe->mLocation, location));
  EXPECT_EQ(probe->mAvatar, avatar);
  EXPECT_FALSE(probe->IsAnyFlags(EOF_IsDestroyed | EOF_IsPooled));
  // The template defaults give a unit scale, so the transform is invertible.
  EXPECT_TRUE(SameVector(probe->mScale, ZCVector3(1.0f, 1.0f, 1.0f)));
  EXPECT_EQ(probe->mIndexInPool, -1);
  // Multiplying the two matrices must give the identity, which shows that mWorldToObject was
  // rebuilt for the new location. The tolerance allows for float rounding.
  ZCMatrix product = probe->mObjectToWorld * probe->mWorldToObject;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(product.mElements[r * 4 + c], r == c ? 1.0f : 0.0f, 1e-5f);

  // Transforms are built before the donks enter the world; OnSpawned sees its owner.
  EXPECT_TRUE(SameVector(probe->Log().mTranslationAtAddDonks, location));
  EXPECT_EQ(probe->Log().mAvatarAtOnSpawned, avatar);
  const std::vector<std::string> expected = {"AddDonksToWorld", "OnSpawned", "AddDonksToWorld", "OnSpawned"};
  EXPECT_EQ(ZTSpawnProbe::sEvents, expected);
}

// Follows one entity through a full round: spawned from a poolable template, destroyed, returned
// to the pool and handed out again as the same object, with its state made fresh.
TEST_F(UniverseTest, PoolableTemplateReusesAPooledEntity)
{
  ZEEntity* entityTemplate = MakeTemplate(ZEEntity::sClass, true);
  KeepAlive();
  ZEEntity* first = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(1.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0),
                                           nullptr, entityTemplate);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->mTemplate, entityTemplate);
  // The donk shows that pooling takes an entity's parts out of the world and that reuse puts the
  // same parts back.
  ZOVisibleDonk* donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), first);
  first->AddVisibleDonk(donk);

  // Destroyed and handed back as the sector does.
  first->Destroy();
  // Has to leave the sector's list before it is pooled; otherwise the respawn, which appends it
  // again, would leave the same entity in the list twice.
  mSpawnSector->mEntities.RemoveAt(mSpawnSector->mEntities.Find(first));
  mUniverse->mParticleAndTemplatePool->ReturnToPool(first);
  EXPECT_TRUE(first->IsAnyFlags(EOF_IsPooled | EOF_IsDestroyed));
  EXPECT_NE(entityTemplate->mIndexInPool, -1);
  EXPECT_FALSE(donk->IsInWorld());
  // No sector lists the entity now, so only the pool and its template can be keeping it from being
  // collected.
  ZFCollectGarbage();
  ASSERT_FALSE(first->IsGarbage());

  const ZCVector3 location(-4.0f, 3.0f, 2.0f);
  ZEEntity* again =
      mUniverse->SpawnEntity(ZEEntity::sClass, location, ZCEulerRot(0, 0, 0), nullptr, entityTemplate);
  EXPECT_EQ(again, first);
  // Reuse must clear both flags. An entity still marked destroyed or pooled would look dead while
  // standing in the world.
  EXPECT_FALSE(again->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_FALSE(again->IsAnyFlags(EOF_IsPooled));
  EXPECT_EQ(mSpawnSector->mEntities.GetLast(), again);
  EXPECT_TRUE(SameVector(again->mLocation, location));
  EXPECT_TRUE(donk->IsInWorld());
  // Taking the entity out empties the pool; if it stayed there, the next spawn would hand out an
  // entity already in use.
  EXPECT_EQ(mUniverse->mParticleAndTemplatePool->GetPooledCount(entityTemplate), 0);

  // An empty pool makes a new one.
  ZEEntity* third =
      mUniverse->SpawnEntity(ZEEntity::sClass, location, ZCEulerRot(0, 0, 0), nullptr, entityTemplate);
  EXPECT_NE(third, first);
}

TEST_F(UniverseTest, TemplateThatDoesNotPoolAlwaysMakesANewEntity)
{
  ZEEntity* entityTemplate = MakeTemplate(ZEEntity::sClass, false);
  KeepAlive();
  ZEEntity* first = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0),
                                           nullptr, entityTemplate);
  first->Destroy();
  // The pool accepts the entity even though its template does not pool, so there is something it
  // could wrongly reuse.
  mUniverse->mParticleAndTemplatePool->ReturnToPool(first);
  ZEEntity* second = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(0.0f, 0.0f, 0.0f),
                                            ZCEulerRot(0, 0, 0), nullptr, entityTemplate);
  EXPECT_NE(second, first);
  // The returned entity is still waiting, so it was the template's mShouldPool that made the
  // second spawn create a new entity, not an empty pool.
  EXPECT_EQ(mUniverse->mParticleAndTemplatePool->GetPooledCount(entityTemplate), 1);
}

using UniverseDeathTest = UniverseTest;

// EXPECT_DEATH runs its statement in a child process, so clearing mSpawnSector in the first case
// does not affect the later ones. The expected texts are regular expressions, hence the escaped
// brackets and bars.
TEST_F(UniverseDeathTest, SpawnPreconditionsAreFatalWithTheirConditionText)
{
  ZEEntity* notATemplate = SpawnProbe();
  ZEEntity* entityTemplate = MakeTemplate(ZEEntity::sClass, false);
  const ZCVector3 at(0.0f, 0.0f, 0.0f);
  const ZCEulerRot rot(0, 0, 0);
  EXPECT_DEATH(
      {
        mUniverse->mSpawnSector = nullptr;
        mUniverse->SpawnEntity(ZEEntity::sClass, at, rot, nullptr, nullptr);
      },
      "Failure: mSpawnSector \n");
  EXPECT_DEATH(mUniverse->SpawnEntity(nullptr, at, rot, nullptr, nullptr), "Failure: inToSpawn \n");
  EXPECT_DEATH(mUniverse->SpawnEntity(ZOSector::sClass, at, rot, nullptr, nullptr),
               "Failure: inToSpawn->IsChildOf\\( ZEEntity::sClass \\) \n");
  const char* templateText =
      "Failure: !inTemplate \\|\\| \\( inTemplate->IsTemplate\\(\\) && inTemplate->IsOfClass\\( inToSpawn "
      "\\) \\) \n";
  // Fails on the first half of the condition, the template flag. The next case passes a real
  // template, but one of ZEEntity, which is not of the particle class being spawned.
  EXPECT_DEATH(mUniverse->SpawnEntity(ZEEntity::sClass, at, rot, nullptr, notATemplate), templateText);
  EXPECT_DEATH(mUniverse->SpawnEntity(ZEParticleSystemEntity::sClass, at, rot, nullptr, entityTemplate),
               templateText);
}

TEST_F(UniverseDeathTest, PoolTakesBackOnlyDestroyedEntities)
{
  // A fixture entity that is still alive. Pooling it would let a later spawn hand out an entity
  // that is in use, so the pool stops the program instead.
  ZEEntity* entity = mEntities[0];
  EXPECT_DEATH(mUniverse->mParticleAndTemplatePool->ReturnToPool(entity),
               "Failure: inE->IsDestroyed\\(\\) \n");
}

// ---- Contacts ------------------------------------------------------------------------------------

class ContactTest : public UniverseTest
{
protected:
  void SetUp() override
  {
    UniverseTest::SetUp();
    for (int i = 0; i < 3; ++i)
    {
      mProbes[i] = SpawnProbe(ZCVector3(static_cast<float>(i), 0.0f, 0.0f));
      // The probe is passed as the donk's container and the donk is then added to its visible
      // donks, so a contact on body i can be traced back to probe i.
      mBodies[i] = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), mProbes[i]);
      mProbes[i]->AddVisibleDonk(mBodies[i]);
    }
    // A body that no entity owns (a static part of the level).
    mLooseBody = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), mSpawnSector);
    mKeep.Append(mLooseBody);
    // Comes after the loose body has been added to the list, since KeepAlive passes on only what
    // is there at the time.
    KeepAlive();
  }

  // The force is (F, 2F, -F), so the three components differ and each axis can be checked for its
  // sign: 10 gives (10, 20, -10), and the swapped record must show (-10, -20, 10).
  ZCPhysicsCallbackRecord Record(ZODonk* inA, ZODonk* inB, float inForce, int32 inShapeA, int32 inShapeB)
  {
    ZCPhysicsCallbackRecord record;
    record.mContactType = 4;
    record.mSumNormalForce = ZCVector3(inForce, 2.0f * inForce, -inForce);
    record.mDonkA = inA;
    record.mDonkB = inB;
    record.mContactLocation = ZCVector3(1.0f, 2.0f, 3.0f);
    record.mContactNormal = ZCVector3(0.0f, 0.0f, 1.0f);
    record.mSubIndexA = inShapeA;
    record.mSubIndexB = inShapeB;
    return record;
  }

  ZTSpawnProbe* mProbes[3] = {};
  ZOVisibleDonk* mBodies[3] = {};
  ZOVisibleDonk* mLooseBody = nullptr;
};

TEST_F(ContactTest, SecondBodyWithoutOwnerGivesOneUnswappedCallPerRecord)
{
  mUniverse->mPhysicsCallbackRecords.Append(Record(mBodies[0], mLooseBody, 10.0f, 1, 2));
  // A null second body is treated like a body without an owner: one call to the first body's
  // entity, with a null other entity.
  mUniverse->mPhysicsCallbackRecords.Append(Record(mBodies[1], nullptr, 20.0f, 3, 4));
  mUniverse->DispatchPhysicsCallbackRecords();

  for (int i = 0; i < 2; ++i)
  {
    SCOPED_TRACE(i);
    ASSERT_EQ(mProbes[i]->Log().mContacts.size(), 1u);
    const ZCPhysicsCallbackRecord& seen = mProbes[i]->Log().mContacts[0];
    EXPECT_EQ(seen.mDonkA, mBodies[i]);
    // The shape indices passed were 1, 2 for the first record and 3, 4 for the second, so 1 + 2i
    // and 2 + 2i show that each probe got its own record, unswapped.
    EXPECT_EQ(seen.mSubIndexA, 1 + 2 * i);
    EXPECT_EQ(seen.mSubIndexB, 2 + 2 * i);
    EXPECT_EQ(seen.mSumNormalForce.mX, 10.0f * static_cast<float>(i + 1));
    EXPECT_EQ(mProbes[i]->Log().mContactOthers[0], nullptr);
  }
  EXPECT_TRUE(mProbes[2]->Log().mContacts.empty());
}

TEST_F(ContactTest, OwnedSecondBodyGetsTheRecordSwappedWithTheForceNegated)
{
  mUniverse->mPhysicsCallbackRecords.Append(Record(mBodies[0], mBodies[1], 10.0f, 5, 6));
  mUniverse->mPhysicsCallbackRecords.Append(Record(mLooseBody, mBodies[2], 30.0f, 7, 8));
  // Read after the appends, which may grow the array. Dispatch must empty the queue yet keep this
  // storage.
  const int32 capacity = mUniverse->mPhysicsCallbackRecords.GetCapacity();
  mUniverse->DispatchPhysicsCallbackRecords();

  ASSERT_EQ(mProbes[0]->Log().mContacts.size(), 1u);
  const ZCPhysicsCallbackRecord& asA = mProbes[0]->Log().mContacts[0];
  EXPECT_EQ(asA.mDonkA, mBodies[0]);
  EXPECT_EQ(asA.mDonkB, mBodies[1]);
  EXPECT_EQ(asA.mSubIndexA, 5);
  EXPECT_TRUE(SameVector(asA.mSumNormalForce, ZCVector3(10.0f, 20.0f, -10.0f)));
  EXPECT_EQ(mProbes[0]->Log().mContactOthers[0], mProbes[1]);

  ASSERT_EQ(mProbes[1]->Log().mContacts.size(), 1u);
  const ZCPhysicsCallbackRecord& asB = mProbes[1]->Log().mContacts[0];
  // Each owner sees itself as side A, so a handler can read mDonkA and mSubIndexA as its own:
  // shape indices 5, 6 arrive here as 6, 5.
  EXPECT_EQ(asB.mDonkA, mBodies[1]);
  EXPECT_EQ(asB.mDonkB, mBodies[0]);
  EXPECT_EQ(asB.mSubIndexA, 6);
  EXPECT_EQ(asB.mSubIndexB, 5);
  EXPECT_TRUE(SameVector(asB.mSumNormalForce, ZCVector3(-10.0f, -20.0f, 10.0f)));
  // Only the bodies, the shape indices and the force change with the side. Location, normal and
  // contact type come through as recorded, so the normal is not flipped for the second body.
  EXPECT_TRUE(SameVector(asB.mContactLocation, ZCVector3(1.0f, 2.0f, 3.0f)));
  EXPECT_TRUE(SameVector(asB.mContactNormal, ZCVector3(0.0f, 0.0f, 1.0f)));
  EXPECT_EQ(asB.mContactType, 4u);
  EXPECT_EQ(mProbes[1]->Log().mContactOthers[0], mProbes[0]);

  // A first body without an owner: only the second body's owner hears of it, swapped.
  ASSERT_EQ(mProbes[2]->Log().mContacts.size(), 1u);
  EXPECT_EQ(mProbes[2]->Log().mContacts[0].mDonkA, mBodies[2]);
  EXPECT_EQ(mProbes[2]->Log().mContacts[0].mSubIndexA, 8);
  EXPECT_EQ(mProbes[2]->Log().mContactOthers[0], nullptr);

  EXPECT_EQ(mUniverse->mPhysicsCallbackRecords.GetLength(), 0);
  EXPECT_EQ(mUniverse->mPhysicsCallbackRecords.GetCapacity(), capacity);
}

// ---- Tick ----------------------------------------------------------------------------------------

TEST_F(UniverseTest, TickRunsTheSectorsBeforeTheScripts)
{
  SpawnProbe();
  // Any nonzero value would do. The probe sees it if sectors tick first; the script tick then sets
  // it back to 0, which the last check confirms.
  mUniverse->mDefaultStrudelEnvironment.mOperationCount = 7;
  // Drops the events of the spawn so that only those of the tick are compared.
  ZTSpawnProbe::sEvents.clear();
  mUniverse->Tick();
  const std::vector<std::string> expected = {"Tick"};
  EXPECT_EQ(ZTSpawnProbe::sEvents, expected);
  EXPECT_EQ(mUniverse->mDefaultStrudelEnvironment.mOperationCount, 0);
}

TEST_F(UniverseTest, TickReachesEntitiesOfEverySector)
{
  // Aims the next spawn at the transient sector, then the arena is put back, which leaves one
  // probe in each.
  mUniverse->mSpawnSector = mUniverse->mTransientSector;
  SpawnProbe();
  mUniverse->mSpawnSector = mSpawnSector;
  SpawnProbe();
  ZTSpawnProbe::sEvents.clear();
  mUniverse->Tick();
  // Counts events without comparing labels, as this test does not set the loop guard.
  EXPECT_EQ(ZTSpawnProbe::sEvents.size(), 2u);
}

// ---- Entity iterator -----------------------------------------------------------------------------

std::vector<ZEEntity*> Walk(ZOClass* inClass)
{
  std::vector<ZEEntity*> seen;
  for (ZUEntityIterator it(inClass); it.IsValid(); it.Next())
    seen.push_back(it.GetCurrent());
  return seen;
}

TEST_F(UniverseTest, IteratorWalksEverySectorSkippingNullGarbageAndOtherClasses)
{
  // Transient: a particle entity, a null entry, a garbage entity. Then an empty sector, then the
  // arena with the fixture's entities and one more particle entity.
  mUniverse->mSpawnSector = mUniverse->mTransientSector;
  ZEEntity* transientParticle = mUniverse->SpawnEntity(
      ZEParticleSystemEntity::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr);
  // A null entry in the middle of a sector's list must be stepped over, not taken as the end of
  // the list.
  mUniverse->mTransientSector->mEntities.Append(nullptr);
  ZEEntity* garbage = mUniverse->SpawnEntity(ZEEntity::sClass, ZCVector3(0.0f, 0.0f, 0.0f),
                                             ZCEulerRot(0, 0, 0), nullptr, nullptr);
  // Flagged after the spawn, so the entity is still in the sector's list and the iterator has to
  // reject it by its flag.
  garbage->SetFlags(EOF_IsGarbage);
  ZOSector* empty = static_cast<ZOSector*>(
      ZFCreateObjectAtPath(ZOSector::sClass, u"FixtureEmpty.Sector", nullptr, nullptr, 0));
  // Placed between the transient sector and the arena, so the walk has to cross a sector with no
  // entities and carry on.
  mUniverse->mSectors.InsertAt(1, empty);
  mUniverse->mSpawnSector = mSpawnSector;
  ZEEntity* arenaParticle = mUniverse->SpawnEntity(
      ZEParticleSystemEntity::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr);

  // Order matters in the comparison: sectors in the order of mSectors, and entities in list order
  // within each.
  std::vector<ZEEntity*> all = {transientParticle};
  for (ZEEntity* entity : mEntities)
    all.push_back(entity);
  all.push_back(arenaParticle);
  EXPECT_EQ(Walk(ZEEntity::sClass), all);
  EXPECT_EQ(Walk(ZEParticleSystemEntity::sClass), (std::vector<ZEEntity*>{transientParticle, arenaParticle}));
  // A class that is not an entity class matches nothing and gives an empty walk, not a failure.
  EXPECT_TRUE(Walk(ZOParticleAndTemplatePool::sClass).empty());

  // Garbage is not wanted by the teardown either.
  garbage->ClearFlags(EOF_IsGarbage);
}

TEST_F(UniverseTest, IteratorOverAnEmptyWorldIsInvalidAtOnce)
{
  // Empties the arena; the transient sector holds no entities in this test, so nothing is left to
  // find.
  mSpawnSector->mEntities.Clear();
  ZUEntityIterator it(ZEEntity::sClass);
  EXPECT_FALSE(it.IsValid());
  EXPECT_EQ(it.GetCurrent(), nullptr);
  // Advancing an iterator that is already at its end must leave it invalid, without reading past
  // the last sector.
  it.Next();
  EXPECT_FALSE(it.IsValid());
}
}  // namespace
