// The sector: its tick (removal of destroyed entities without skipping the next, pausing,
// pooling), joining and leaving the universe, camera planes, channel pairs, bookmarks and the
// rename on save, member edits and the console words.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/mesh/Donks.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/render/RenderView.h"
#include "engine/script/Strudel.h"
#include "engine/script/StrudelSustained.h"
#include "engine/world/CSGEntity.h"
#include "engine/world/Entities.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/world/WorldFixture.h"
#include "windows/window/HeadlessWindowManager.h"

// An entity whose tick can destroy another one, and which notes whether impact effects were on
// when it was hit (in sImpacts: the entity and its switch at that moment).
#define ZTSCRIPTEDENTITY_MEMBERS(X)                      \
  X(Member, ZOObject*, mVictim, ZREFL_CLASS(ZOObject), 0x0) \
  X(Member, ZPInt, mTickCount, ZREFL_PRIM(Int), 0x0)

// Drives a sector directly and compares its entity list, its entities' flags and the global state
// around it with expected values. ZTScriptedEntity is the probe: it counts its ticks, can destroy
// a victim during one and records the impacts it receives. SectorTest registers that class, gives
// each test a new sector and a one-second frame, and puts the globals back afterwards.
// MakeScripted only appends to the sector's list, so tests that need contacts or world membership
// add donks and then call AddToUniverse.
class ZTScriptedEntity : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZTSCRIPTEDENTITY_MEMBERS)

  ZTScriptedEntity() : mVictim(nullptr), mTickCount(0) {}

  void Tick() override
  {
    // Counted before the base tick, so a tick in which the entity's own time runs out still
    // counts. The victim is destroyed last, and mVictim is not cleared: a second tick would
    // destroy it again.
    ++mTickCount;
    ZEEntity::Tick();
    if (mVictim)
      static_cast<ZEEntity*>(mVictim)->Destroy();
  }
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override
  {
    // Noted before the base handler runs, so the switch is recorded as the caller left it.
    sImpacts.emplace_back(this, mShouldPlaySubstanceImpactEffects);
    ZEEntity::HandleImpact(inOther, inHit);
  }

  // Shared by all instances and not emptied by the fixture; a test that reads it clears it first.
  static std::vector<std::pair<ZEEntity*, int32>> sImpacts;

  ZREFL_REFLECTED_CLASS(ZTScriptedEntity)
};

std::vector<std::pair<ZEEntity*, int32>> ZTScriptedEntity::sImpacts;

ZREFL_DEFINE_CLASS(ZTScriptedEntity, ZTSCRIPTEDENTITY_MEMBERS)

namespace
{
class SectorTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    // Remembers which ZEEntity class object the registration was made under. While that stays the
    // same, later SetUps skip the registration; if the class object has been replaced, the
    // scripted class is registered again under the new parent.
    static ZOClass* sBoundFor = nullptr;
    if (sBoundFor != ZEEntity::sClass)
    {
      sBoundFor = ZEEntity::sClass;
      ZFRegisterCodeClass<ZTScriptedEntity>(u"ZTScriptedEntity", ZEEntity::sClass);
    }
    mSavedFrameDelta = gFrameDeltaTime;
    // A whole second per tick, so a time to live of 0.5 runs out in a single tick.
    gFrameDeltaTime = 1.0f;
    gIniCache.LoadText(u"Workspace", u"[Empty]\r\n");
    mSector = MakeSector(u"Ticking");
  }
  void TearDown() override
  {
    // Only some tests make a window manager, and those that loop delete it themselves, so there
    // may be none left here.
    if (gWindowManager)
      ZFDeleteWindowManager();
    gIsEditor = 0;
    gFrameDeltaTime = mSavedFrameDelta;
    gIniCache.LoadText(u"Workspace", u"[Empty]\r\n");
    ZTWorldTest::TearDown();
  }

  ZTScriptedEntity* MakeScripted(ZOSector* inSector)
  {
    auto* entity = static_cast<ZTScriptedEntity*>(
        ZFCreateObject(ZTScriptedEntity::sClass, ZUID(), inSector, nullptr, nullptr, 0));
    // Unit scale keeps the box from MakeLooseDonk two units wide.
    entity->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
    inSector->mEntities.Append(entity);
    return entity;
  }

  // A colliding two-unit box donk owned by the entity, not yet in the world.
  static ZOVisibleDonk* MakeLooseDonk(ZEEntity* inEntity)
  {
    ZOVisibleDonk* donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), inEntity);
    donk->mOwner = inEntity;
    donk->mIsMovementColliding = 1;
    donk->mLocalBoundingBox = ZCBox3(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);
    inEntity->mVisibleDonks.Append(donk);
    // Comes after the append so that the new donk is among those updated. mMainDonk stays unset;
    // the contact test sets it on just one entity to choose which one starts contacts.
    inEntity->UpdateTransforms();
    return donk;
  }

  // A main window with inCount camera views, each at a distinct place.
  ZUPlatformWindow* MakeMainWindow(int32 inCount)
  {
    // The result is not kept: the manager is reached through gWindowManager and freed with
    // ZFDeleteWindowManager. Tests that call this in a loop delete it at the end of each pass.
    new ZUHeadlessWindowManager;
    ZUPlatformWindow* window = gWindowManager->mMainWindow;
    window->SetCameraViewLayout(inCount);
    return window;
  }

  float mSavedFrameDelta = 0.0f;
  ZOSector* mSector = nullptr;
};

// The indices (into the original list) of the entities still listed, as text: "023".
std::string Remaining(ZOSector* inSector, const std::vector<ZTScriptedEntity*>& inEntities)
{
  // Walks the sector's list, so a changed order shows too: entities 0 and 2 swapped would give
  // "20". One digit per entity limits this to ten, and a listed entity that is not in inEntities
  // adds nothing.
  std::string text;
  for (ZEEntity* entity : inSector->mEntities)
    for (size_t i = 0; i < inEntities.size(); ++i)
      if (inEntities[i] == entity)
        text += char('0' + i);
  return text;
}

// Reads the test's own vector instead of the sector, so entities that were removed from the list
// are still asked.
std::string Ticked(const std::vector<ZTScriptedEntity*>& inEntities)
{
  std::string text;
  for (size_t i = 0; i < inEntities.size(); ++i)
    if (inEntities[i]->mTickCount > 0)
      text += char('0' + i);
  return text;
}

TEST_F(SectorTest, TickRemovesDestroyedEntitiesWhenReachedWithoutSkippingTheNext)
{
  // Layout: one letter per entity. a alive, d destroyed before the tick, p alive and ticking
  // while paused, q destroyed and ticking while paused, k alive and destroying the next entity
  // from its tick.
  struct Case
  {
    const char* layout;
    int32 paused;
    const char* remaining;
    const char* ticked;
  };
  // In "adda" removing entity 1 moves the second destroyed one into its place, where a loop that
  // stepped on would miss it. In "kka" entity 0 destroys 1, which is removed before it ticks and
  // so never destroys 2. In "apdq" under pause, p ticks and q is removed, while a and d do not
  // tick and stay listed: "012" remain, "1" ticked.
  const Case cases[] = {
      {"ada", 0, "02", "02"}, {"adda", 0, "03", "03"}, {"ddd", 0, "", ""},  {"kaa", 0, "02", "02"},
      {"kka", 0, "02", "02"}, {"apdq", 1, "012", "1"}, {"da", 1, "01", ""}, {"qp", 1, "1", "1"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.layout);
    ZOSector* sector = mSector;
    sector->mEntities.Clear();
    std::vector<ZTScriptedEntity*> entities;
    for (const char* letter = c.layout; *letter; ++letter)
    {
      ZTScriptedEntity* entity = MakeScripted(sector);
      entity->mTickWhenGamePaused = (*letter == 'p' || *letter == 'q');
      entities.push_back(entity);
    }
    // A second pass, because k points at the entity after it, which must already exist. A layout
    // therefore cannot end in k.
    for (size_t i = 0; c.layout[i]; ++i)
    {
      if (c.layout[i] == 'd' || c.layout[i] == 'q')
        entities[i]->Destroy();
      if (c.layout[i] == 'k')
        entities[i]->mVictim = entities[i + 1];
    }
    mEngine->mIsPaused = c.paused;
    sector->Tick();
    mEngine->mIsPaused = 0;
    EXPECT_EQ(Remaining(sector, entities), c.remaining);
    EXPECT_EQ(Ticked(entities), c.ticked);
    for (size_t i = 0; i < entities.size(); ++i)
    {
      const bool removed = Remaining(sector, entities).find(char('0' + i)) == std::string::npos;
      // Leaving the list and becoming garbage go together. The d of "da" was destroyed too, but
      // the pause keeps it listed, so it is not garbage yet.
      EXPECT_EQ(entities[i]->IsGarbage(), removed) << i;
    }
  }
}

TEST_F(SectorTest, AnEntityDestroyedByItsOwnTickLeavesAtTheNextTick)
{
  ZTScriptedEntity* first = MakeScripted(mSector);
  ZTScriptedEntity* second = MakeScripted(mSector);
  first->mTimeToLive = 0.5f;
  mSector->Tick();
  // The sector had already reached this entity when its time ran out, so it is flagged but stays
  // listed until the next tick reaches it.
  EXPECT_TRUE(first->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_TRUE(mSector->mEntities.Contains(first));
  EXPECT_EQ(second->mTickCount, 1);
  mSector->Tick();
  EXPECT_FALSE(mSector->mEntities.Contains(first));
  EXPECT_TRUE(first->IsGarbage());
  // Two ticks for the second entity: removing the first one ahead of it did not cost it a turn.
  EXPECT_EQ(second->mTickCount, 2);
}

TEST_F(SectorTest, DestroyedPoolableEntitiesGoBackToThePoolInsteadOfTheCollector)
{
  ZOParticleAndTemplatePool* pool = gUniverse->mParticleAndTemplatePool;
  for (ZOClass* entityClass : {ZEEntity::sClass, ZEParticleSystemEntity::sClass})
  {
    SCOPED_TRACE(entityClass == ZEEntity::sClass ? "entity" : "particle system");
    auto* entityTemplate = static_cast<ZEEntity*>(
        ZFCreateObject(entityClass, ZUID(), gUniverse, nullptr, nullptr, EOF_IsTemplate));
    // The switch is set on the template before the entity is made from it; nothing sets it on the
    // entity itself.
    entityTemplate->mShouldPool = 1;
    auto* entity =
        static_cast<ZEEntity*>(ZFCreateObject(entityClass, ZUID(), mSector, entityTemplate, nullptr, 0));
    mSector->mEntities.Append(entity);
    ZOParticleSystem* system = nullptr;
    if (entityClass == ZEParticleSystemEntity::sClass)
    {
      // A particle system entity is parked by the system its main donk plays.
      system = ZFCreateObjectOfClass<ZOParticleSystem>(ZUID(), mSector);
      auto* donk = ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), entity);
      donk->mParticleSystem = system;
      entity->mMainDonk = donk;
    }
    entity->Destroy();
    mSector->Tick();
    EXPECT_FALSE(mSector->mEntities.Contains(entity));
    EXPECT_FALSE(entity->IsGarbage());
    EXPECT_TRUE(entity->IsAnyFlags(EOF_IsPooled));
    // The two classes are parked in different places: a particle system entity under its system's
    // index in the pool, a plain one under its template.
    const int32 parked = system ? pool->mPerSystemPools[system->mIndexInPool].mParticleSystemEntities.GetLength()
                                : pool->GetPooledCount(entityTemplate);
    EXPECT_EQ(parked, 1);
  }
}

TEST_F(SectorTest, AddToUniverseDropsNullsAndStartsLoadTimeContactsWithoutImpactEffects)
{
  // Two overlapping colliding donks; only the second entity's main donk starts contacts.
  ZOSector* sector = MakeSector(u"Overlaps");
  ZTScriptedEntity* first = MakeScripted(sector);
  // One null sits between the entities and one at the end, so dropping them has to move the second
  // entity from index 2 to index 1.
  sector->mEntities.Append(nullptr);
  ZTScriptedEntity* second = MakeScripted(sector);
  sector->mEntities.Append(nullptr);
  for (ZTScriptedEntity* entity : {first, second})
  {
    entity->mShouldPlaySubstanceImpactEffects = 1;
    MakeLooseDonk(entity);
  }
  second->mMainDonk = second->mVisibleDonks[0];

  // Emptied right before the call, so the impacts read below all come from AddToUniverse or later.
  ZTScriptedEntity::sImpacts.clear();
  sector->AddToUniverse();

  EXPECT_EQ(gUniverse->mSectors.GetLast(), sector);
  ASSERT_EQ(sector->mEntities.GetLength(), 2);
  EXPECT_EQ(sector->mEntities[0], first);
  EXPECT_EQ(sector->mEntities[1], second);
  // AddToUniverse sets this bit on the entities it takes in; the unload test expects it to be gone
  // again.
  EXPECT_TRUE(first->IsAnyFlags(0x800));
  EXPECT_TRUE(second->IsAnyFlags(0x800));
  EXPECT_TRUE(first->mCollidingEntities.Contains(second));
  EXPECT_TRUE(second->mCollidingEntities.Contains(first));
  // The starting entity's effects are off for the call, the other's untouched; both are on
  // afterwards.
  int32 secondImpacts = 0;
  for (const auto& impact : ZTScriptedEntity::sImpacts)
  {
    EXPECT_EQ(impact.second, impact.first == second ? 0 : 1);
    secondImpacts += impact.first == second;
  }
  // Without an impact on the second entity the loop above could pass without having checked the
  // switched-off case.
  EXPECT_GT(secondImpacts, 0);
  for (ZTScriptedEntity* entity : {first, second})
    EXPECT_EQ(entity->mShouldPlaySubstanceImpactEffects, 1);
}

TEST_F(SectorTest, UnloadTakesEntitiesOutOfTheWorldAndTheSectorOutOfTheUniverse)
{
  ZOSector* sector = MakeSector(u"Leaving");
  ZTScriptedEntity* entity = MakeScripted(sector);
  MakeDonk(entity);
  sector->AddToUniverse();
  ASSERT_TRUE(entity->IsAnyFlags(0x800));
  // A running operation inside the leaving sector stops; one elsewhere runs on.
  ZCStrudelEnvironment& scripts = gUniverse->mDefaultStrudelEnvironment;
  ZCStrudelSustainedOperationInstance inside = {};
  // The two operations differ in the object they are created in: this one lives in the leaving
  // sector, the other in the universe's first sector. That is what decides which instance is
  // dropped.
  inside.mSustainedOperation = static_cast<ZOStrudelSustainedOperation*>(
      ZFCreateObject(ZOStrudelSustainedOperation::sClass, ZUID(), sector, nullptr, nullptr, 0));
  ZCStrudelSustainedOperationInstance elsewhere = {};
  elsewhere.mSustainedOperation = static_cast<ZOStrudelSustainedOperation*>(
      ZFCreateObject(ZOStrudelSustainedOperation::sClass, ZUID(), gUniverse->mSectors[0], nullptr, nullptr, 0));
  scripts.mSustainedStrudelOperationInstances.Append(inside);
  scripts.mSustainedStrudelOperationInstances.Append(elsewhere);

  EXPECT_TRUE(sector->Unload());

  EXPECT_FALSE(gUniverse->mSectors.Contains(sector));
  EXPECT_TRUE(sector->mEntities.IsEmpty());
  // Zero capacity means the list's memory was given back, not just its length reset.
  EXPECT_EQ(sector->mEntities.GetCapacity(), 0);
  EXPECT_FALSE(entity->IsAnyFlags(0x800));
  ASSERT_EQ(scripts.mSustainedStrudelOperationInstances.GetLength(), 1);
  EXPECT_EQ(scripts.mSustainedStrudelOperationInstances[0].mSustainedOperation, elsewhere.mSustainedOperation);
  scripts.mSustainedStrudelOperationInstances.Clear();

  // The first sector stays listed; only its entity list goes.
  ZOSector* transient = gUniverse->mSectors[0];
  MakeScripted(transient);
  EXPECT_TRUE(transient->Unload());
  EXPECT_EQ(gUniverse->mSectors[0], transient);
  EXPECT_TRUE(transient->mEntities.IsEmpty());
}

TEST_F(SectorTest, UnloadInTheEditorRefusesASectorWithoutContainer)
{
  gIsEditor = 1;
  ZOSector* transient = gUniverse->mSectors[0];
  ZTScriptedEntity* entity = MakeScripted(transient);
  // The same kind of sector unloads without complaint outside the editor, as the previous test
  // shows. Here the refusal must come before anything is taken out, so the entity is still listed.
  EXPECT_FALSE(transient->Unload());
  EXPECT_TRUE(transient->mEntities.Contains(entity));
}

TEST_F(SectorTest, CameraPlanesGoToTheOnlyViewOrTheLastOfSeveral)
{
  for (int32 count : {1, 2, 3, 4})
  {
    SCOPED_TRACE(count);
    ZUPlatformWindow* window = MakeMainWindow(count);
    mSector->mNearPlaneDistance = 2.5f;
    mSector->mFarPlaneDistance = 9000.0f;
    // A value the sector does not hold, so a view that was not written to can be told from one
    // that was.
    for (ZUCameraView& view : window->mCameraViews)
      view.mNearPlane = view.mFarPlane = -1.0f;
    mSector->ApplyCameraPlanes();
    for (int32 i = 0; i < count; ++i)
    {
      // With one view this is index 0, with four it is index 3.
      const bool chosen = (i == count - 1);
      EXPECT_EQ(window->mCameraViews[i].mNearPlane, chosen ? 2.5f : -1.0f) << i;
      EXPECT_EQ(window->mCameraViews[i].mFarPlane, chosen ? 9000.0f : -1.0f) << i;
    }
    // Makes room for the next pass and, after the last one, leaves no manager for the call below
    // the loop.
    ZFDeleteWindowManager();
  }
  // No window: nothing to do.
  mSector->ApplyCameraPlanes();
}

TEST_F(SectorTest, ChannelPairsSkipEntitiesWithoutChannelAndValuesBeyondSixteenBits)
{
  ZOSector* sector = mSector;
  // 0xffff is the largest channel that fits and 0x10000 the first that does not; 0 is a valid
  // channel, while the negative ones give no pair.
  const int32 channels[] = {-1, 7, 0xffff, 0x10000, 0, -5};
  std::vector<ZTScriptedEntity*> entities;
  for (int32 channel : channels)
  {
    entities.push_back(MakeScripted(sector));
    entities.back()->mNetChannelIndex = channel;
  }
  ZTestLogCapture log;
  sector->BuildEntityNetChannelPairs();
  struct Pair
  {
    int32 index, channel;
  };
  // The index is the position in the entity list, so skipped entities leave gaps: 1, 2 and 4
  // rather than 0, 1 and 2.
  const Pair expected[] = {{1, 7}, {2, 0xffff}, {4, 0}};
  ASSERT_EQ(sector->mEntityNetChannelPairs.GetLength(), 3);
  for (int32 i = 0; i < 3; ++i)
  {
    EXPECT_EQ(sector->mEntityNetChannelPairs[i].mEntityIndex, expected[i].index);
    EXPECT_EQ(sector->mEntityNetChannelPairs[i].mNetChannelIndex, expected[i].channel);
  }
  // Three entities were left out but two lines were logged, so not every skip has a line of its
  // own.
  EXPECT_EQ(log.Lines().size(), 2u);

  // An entity at an index beyond 16 bits is left out as well; the one before it is kept.
  sector->mEntities.Clear();
  // The nulls fill indices 0 to 0xfffe. The next entity lands on 0xffff, the last index that fits,
  // and the one after it on 0x10000. Nulls give no pair themselves, and the pairs of the first
  // build must be gone.
  for (int32 i = 0; i < 0xffff; ++i)
    sector->mEntities.Append(nullptr);
  sector->mEntities.Append(entities[1]);
  sector->mEntities.Append(entities[2]);
  sector->BuildEntityNetChannelPairs();
  ASSERT_EQ(sector->mEntityNetChannelPairs.GetLength(), 1);
  EXPECT_EQ(sector->mEntityNetChannelPairs[0].mEntityIndex, 0xffff);
  EXPECT_EQ(sector->mEntityNetChannelPairs[0].mNetChannelIndex, 7);
  sector->mEntities.Clear();
}

TEST_F(SectorTest, PreSaveWritesBookmarksPerViewAndRenamesAfterTheContainer)
{
  ZUPlatformWindow* window = MakeMainWindow(2);
  // Three different angles reveal a mix-up: the arguments are pitch, yaw and roll, so 100, 300,
  // 200 must come out as Pitch0 100, Yaw0 300 and Roll0 200.
  window->mCameraViews[0].SetLocationAndRotation(ZCVector3(1.5f, -2.0f, 3.25f), ZCEulerRot(100, 300, 200));
  window->mCameraViews[0].mFieldOfView = 75.0f;
  window->mCameraViews[1].SetLocationAndRotation(ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, -7));
  window->mCameraViews[1].mFieldOfView = 60.0f;
  ZOSector* sector = MakeSector(u"Arena");

  sector->PreSave();

  EXPECT_EQ(sector->GetName(), ZUString(u"ArenaSector"));
  // Looks the sector up under its new name, so the rename must have reached the object lookup and
  // not just the name.
  EXPECT_EQ(GetObject(ZUID(u"ArenaSector", 0), sector->mLocalContainer), sector);
  struct Key
  {
    const char16_t* key;
    const char16_t* value;
  };
  const Key keys[] = {{u"X0", u"1.500000"},    {u"Y0", u"-2.000000"}, {u"Z0", u"3.250000"},
                      {u"Pitch0", u"100"},     {u"Roll0", u"200"},    {u"Yaw0", u"300"},
                      {u"FOV0", u"75.000000"}, {u"X1", u"0.000000"},  {u"Roll1", u"-7"},
                      {u"FOV1", u"60.000000"}};
  // The fallback text tells a key that was never written from one that holds zero, such as X1.
  for (const Key& k : keys)
    EXPECT_EQ(gIniCache.GetString(u"Workspace", u"Arena", k.key, u"missing"), ZUString(k.value))
        << int(&k - keys);
  // Seven keys (three for place, three for rotation, one for field of view) for each of two views.
  EXPECT_EQ(gIniCache.FindSection(u"Workspace", u"Arena")->mValues.GetLength(), 14);
}

TEST_F(SectorTest, PostLoadRestoresBookmarksOnlyInTheEditorAndKeepsViewsWithoutOne)
{
  // The first view's bookmark has zero angles but a place other than zero, so it counts and its
  // rotation is restored as 0. The second has no angle keys at all, and its field of view of 33 is
  // not enough to make it a bookmark.
  gIniCache.LoadText(
      u"Workspace",
      u"[Arena]\r\nX0 = 10.0\r\nY0 = 20.0\r\nZ0 = 30.0\r\nPitch0 = 0\r\nRoll0 = 0\r\nYaw0 = 0\r\n"
      u"FOV0 = 80.0\r\nX1 = 0\r\nY1 = junk\r\nZ1 = 0\r\nFOV1 = 33.0\r\n");
  ZOSector* sector = MakeSector(u"Arena");
  for (int32 editor : {0, 1})
  {
    SCOPED_TRACE(editor);
    gIsEditor = editor;
    ZUPlatformWindow* window = MakeMainWindow(2);
    for (ZUCameraView& view : window->mCameraViews)
    {
      view.SetLocationAndRotation(ZCVector3(5.0f, 5.0f, 5.0f), ZCEulerRot(1, 2, 3));
      view.mFieldOfView = 45.0f;
      view.mFarPlane = 1.0f;
    }
    // Both passes use the same sector, so the list is emptied to start each with exactly one
    // group. Outside the editor PostLoad drops that group; in the editor it stays.
    sector->mEntityGroups.Clear();
    sector->mFarPlaneDistance = 500.0f;
    sector->mEntityGroups.Append(ZCEditorEntityGroup());
    sector->PostLoad();

    EXPECT_EQ(sector->mEntityGroups.GetLength(), editor ? 1 : 0);
    const ZUCameraView* first = &window->mCameraViews[0];
    const ZUCameraView* second = &window->mCameraViews[1];
    EXPECT_EQ(first->mLocation.mX, editor ? 10.0f : 5.0f);
    EXPECT_EQ(first->mLocation.mZ, editor ? 30.0f : 5.0f);
    EXPECT_EQ(first->mRotation.mPitch, editor ? 0 : 1);
    EXPECT_EQ(first->mFieldOfView, editor ? 80.0f : 45.0f);
    // Six zeros (one unreadable) leave the second view alone.
    EXPECT_EQ(second->mLocation.mX, 5.0f);
    EXPECT_EQ(second->mFieldOfView, 45.0f);
    // The planes follow the bookmarks, on the last view.
    EXPECT_EQ(second->mFarPlane, editor ? 500.0f : 1.0f);
    ZFDeleteWindowManager();
  }
}

TEST_F(SectorTest, PostLoadOfATemplateKeepsItsGroups)
{
  auto* sectorTemplate = static_cast<ZOSector*>(
      ZFCreateObject(ZOSector::sClass, ZUID(), gUniverse, nullptr, nullptr, EOF_IsTemplate));
  sectorTemplate->mEntityGroups.Append(ZCEditorEntityGroup());
  // The editor is off here, where an ordinary sector would lose its group, so it is being a
  // template that keeps it.
  sectorTemplate->PostLoad();
  EXPECT_EQ(sectorTemplate->mEntityGroups.GetLength(), 1);
}

TEST_F(SectorTest, MemberEditsMarkASaveExceptForCameraPlanesAndGroups)
{
  struct Case
  {
    const char16_t* path;
    int32 marksSave;
    int32 movesFarPlane;
  };
  // Member names are matched by exact case: the lower-case spelling of the far plane is treated
  // like any other member, so it marks a save and leaves the view alone.
  const Case cases[] = {
      {u"mFarPlaneDistance", 0, 1}, {u"mNearPlaneDistance", 0, 1}, {u"mEntityGroups", 0, 0},
      {u"mDescription", 0, 0},      {u"mfarplanedistance", 1, 0},  {u"mGravity", 1, 0},
  };
  ZUPlatformWindow* window = MakeMainWindow(1);
  ZOSector* sector = MakeSector(u"Edited");
  ZOContainer* container = sector->GetAbsoluteContainer();
  ASSERT_TRUE(container);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::u16string(c.path).size());
    container->mNeedsSave = 0;
    // Reset for each case, so a far plane of 777 can only come from this case's edit.
    window->mCameraViews[0].mFarPlane = 1.0f;
    sector->mFarPlaneDistance = 777.0f;
    sector->OnMemberVarChanged(c.path);
    EXPECT_EQ(container->mNeedsSave, c.marksSave);
    EXPECT_EQ(window->mCameraViews[0].mFarPlane, c.movesFarPlane ? 777.0f : 1.0f);
  }
}

// Kept outside the responder because that is a plain function with no state of its own.
int sNoRootBoxes = 0;
int CountNoRootBox(const ZChar* inText, const ZChar*, uint32)
{
  // Boxes with other texts are answered in the same way but not counted.
  if (std::u16string(inText).find(u"no root CSG meshes") != std::u16string::npos)
    ++sNoRootBoxes;
  return 1;
}

TEST_F(SectorTest, ConsoleWordsAreTakenAndOtherLinesGoToTheEntities)
{
  struct Case
  {
    const char16_t* line;
    int32 result;
    bool buildsSolidGeometry;
  };
  // Case does not matter, and a known first word is enough for the line to be taken: "build" and
  // "BUILD FOO" return 1 yet build nothing. Only the unknown word returns 0, as no entity takes it
  // either.
  const Case cases[] = {
      {u"POOP", 1, false},     {u"sectorsettings", 1, false}, {u"BUILD FOO", 1, false},  {u"build", 1, false},
      {u"Build all", 1, true}, {u"BUILD csg", 1, true},       {u"NOSUCHWORD", 0, false},
  };
  // Two brushes targeting each other: a build finds no root and says so.
  ZECSGMeshEntity* a = ZFCreateObjectOfClass<ZECSGMeshEntity>(ZUID(), nullptr);
  ZECSGMeshEntity* b = ZFCreateObjectOfClass<ZECSGMeshEntity>(ZUID(), nullptr);
  a->mBoolOpTarget = b;
  b->mBoolOpTarget = a;
  mSpawnSector->mEntities.Append(a);
  mSpawnSector->mEntities.Append(b);
  ZFSetMessageBoxResponder(&CountNoRootBox);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::u16string(c.line).size());
    // Each building line must bring up exactly one box, so the count starts anew for every case.
    sNoRootBoxes = 0;
    EXPECT_EQ(ZOSector::ExecuteCommand(c.line), c.result);
    EXPECT_EQ(sNoRootBoxes, c.buildsSolidGeometry ? 1 : 0);
  }
  ZFSetMessageBoxResponder(nullptr);
  // Cuts the two brushes off the end, which relies on their still being the last entries of the
  // list.
  mSpawnSector->mEntities.SetLength(mSpawnSector->mEntities.GetLength() - 2);
}
}  // namespace
