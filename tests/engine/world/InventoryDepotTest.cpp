// Depots: the pickup (who gets the item, the time it marks, the respawn budget), the respawn
// rule of the tick with its replication from a host, the script switch that pins a depot on or
// off, the spin, the universe's list of pickups and the map icons.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/mesh/Donks.h"
#include "engine/render/Textures.h"
#include "engine/script/Strudel.h"
#include "engine/world/InventoryDepot.h"
#include "engine/world/MapIcon.h"
#include "foundation/core/FrameClock.h"
#include "tests/engine/world/GameWorldFixture.h"

// A toucher with an inventory of its own (statics: a code class has no room for members the data
// does not list).
#define ZTDEPOTTOUCHER_MEMBERS(X)

class ZTDepotToucher : public ZEEntity
{
public:
  ZCInventory* GetInventory() override { return sInventory; }
  // Shared by every toucher. SetUp points it at the fixture's inventory, and a test sets it to
  // null to play an entity that has none.
  static ZCInventory* sInventory;
  ZREFL_REFLECTED_CLASS(ZTDepotToucher)
};
ZREFL_DEFINE_CLASS(ZTDepotToucher, ZTDEPOTTOUCHER_MEMBERS)
ZCInventory* ZTDepotToucher::sInventory = nullptr;

namespace
{
void RegisterDepotTestClasses()
{
  // Remembers which ZOObject class the registration was made against. While that pointer is
  // unchanged a second call does nothing; when it differs, the class is registered again.
  static ZOClass* sBound = nullptr;
  if (sBound == ZOObject::sClass)
    return;
  sBound = ZOObject::sClass;
  ZFRegisterCodeClass<ZTDepotToucher>(u"ZTDepotToucher", ZEEntity::sClass);
}

// Gives each test a living toucher with an empty inventory, a stackable item to dispense and a
// clock it controls. Tests move gGameTime by hand and call Tick themselves, so no time passes
// between two steps unless a test says so.
class InventoryDepotTest : public ZTGameWorldTest
{
protected:
  void SetUp() override
  {
    ZTGameWorldTest::SetUp();
    // A fatal failure in the base SetUp does not end this function, so it is checked before
    // mUniverse is used.
    if (HasFatalFailure())
      return;
    RegisterDepotTestClasses();
    mSavedFrameTime = gFrameDeltaTime;
    mSavedGameTime = gGameTime;
    // A quarter second has an exact float value, which keeps the spin test's arithmetic
    // predictable. The clock starts at 100 so that a marked pickup time differs from the 0 of an
    // unused depot.
    gFrameDeltaTime = 0.25f;
    gGameTime = 100.0f;
    mInventory = new ZCInventory;
    ZTDepotToucher::sInventory = mInventory;
    mToucher = static_cast<ZTDepotToucher*>(mUniverse->SpawnEntity(
        ZTDepotToucher::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
    // A toucher without health is refused by the depot, so the default case needs some.
    mToucher->mHealth = 100.0f;
    mInventory->SetOwner(mToucher);
    mItem = ZFCreateObjectOfClass<ZOInventoryObject>(ZUID(u"Repair", 1), mToucher);
    mItem->mName = u"Repair";
    mItem->mIsStackable = 1;
    mToggle = ZFCreateObjectOfClass<ZOSOToggleEntity>(ZUID(), nullptr);
  }
  void TearDown() override
  {
    gFrameDeltaTime = mSavedFrameTime;
    gGameTime = mSavedGameTime;
    // Cleared before the delete, so that GetInventory cannot return a freed inventory while the
    // base class takes the world down.
    ZTDepotToucher::sInventory = nullptr;
    delete mInventory;
    // Tests switch to host or client play; single player is put back before the base TearDown
    // runs.
    mEngine->SetNetPlayType(ENPT_SinglePlayer);
    ZTGameWorldTest::TearDown();
  }

  // An active depot of mItem, 10 s to respawn.
  ZEInventoryObjectDepot* MakeDepot()
  {
    ZEInventoryObjectDepot* depot = static_cast<ZEInventoryObjectDepot*>(mUniverse->SpawnEntity(
        ZEInventoryObjectDepot::sClass, ZCVector3(0.0f, 50.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
    depot->mDispensedObject = mItem;
    depot->mQuantity = 1;
    depot->mRespawnTime = 10.0f;
    depot->mIsActive = 1;
    ZORigidMeshDonk* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), depot);
    depot->AddVisibleDonk(donk);
    depot->mMainDonk = donk;
    // Starts set, so that a test can see the tick clear it when the depot goes dark and set it
    // again on respawn.
    donk->mIsMovementColliding = 1;
    return depot;
  }

  int32 Held() const { return mInventory->CountItemsByName(ZUString(u"Repair")); }

  ZCInventory* mInventory = nullptr;
  ZTDepotToucher* mToucher = nullptr;
  ZOInventoryObject* mItem = nullptr;
  ZOSOToggleEntity* mToggle = nullptr;
  float mSavedFrameTime = 0.0f;
  float mSavedGameTime = 0.0f;
};

TEST_F(InventoryDepotTest, PickupMarksTheTimeThenTheTickSwitchesOffAndBackAfterTheRespawnTime)
{
  mEngine->SetNetPlayType(ENPT_Host);
  ZEInventoryObjectDepot* depot = MakeDepot();
  depot->mEverRespawns = 1;
  // Drops whatever was recorded so far, so that the final list holds only what the pickup and the
  // ticks replicate.
  mReplications.Clear();

  depot->HandleImpact(mToucher, nullptr);
  EXPECT_EQ(Held(), 1);
  EXPECT_EQ(depot->mLastTimeUsed, 100.0f);
  EXPECT_EQ(depot->mCurRespawnCount, 1);
  EXPECT_EQ(depot->mIsActive, 1) << "the depot goes dark on its next tick, not at once";

  // 5 of the 10 seconds have passed since the pickup at 100, so this tick finds the depot used and
  // still waiting.
  gGameTime = 105.0f;
  depot->Tick();
  EXPECT_EQ(depot->mIsActive, 0);
  EXPECT_EQ(depot->mMainDonk->mIsMovementColliding, 0) << "an inactive depot is not touched";
  // Its skip flags follow at once (no per-frame update refreshes them).
  EXPECT_NE(depot->mMainDonk->mSkipFlags & EDSF_NotMovementColliding, 0u);
  gGameTime = 110.0f;  // exactly the respawn time: not over yet
  depot->Tick();
  EXPECT_EQ(depot->mIsActive, 0);
  // 110.5 - 100 = 10.5, now more than the respawn time of 10, so the depot returns.
  gGameTime = 110.5f;
  depot->Tick();
  EXPECT_EQ(depot->mIsActive, 1);
  EXPECT_EQ(depot->mMainDonk->mIsMovementColliding, 1);
  EXPECT_EQ(depot->mMainDonk->mSkipFlags & EDSF_NotMovementColliding, 0u);
  // One entry for going off and one for coming back. The tick at 110 changed nothing and so added
  // none.
  EXPECT_EQ(mReplications.MembersOf(depot), (std::vector<std::u16string>{u"mIsActive", u"mIsActive"}));
}

TEST_F(InventoryDepotTest, TheRespawnBudgetEndsTheDepot)
{
  struct Case
  {
    ZPBool mEverRespawns;
    int32 mMaxRespawnCount;
    int32 mPickupsThatStay;  // pickups before the one that ends it
  };
  const Case cases[] = {
      {1, 2, 2},  // the third pickup ends it
      {0, 5, 0},  // never respawns: the first ends it
      {1, 0, 4},  // below 1: no limit (four tried)
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.mEverRespawns << " " << c.mMaxRespawnCount);
    ZEInventoryObjectDepot* depot = MakeDepot();
    depot->mEverRespawns = c.mEverRespawns;
    depot->mMaxRespawnCount = c.mMaxRespawnCount;
    // One more pickup than the number that stay. For {1, 2, 2} that is three: i = 0 and i = 1
    // leave the depot alone and i = 2 ends it.
    const int32 tries = c.mPickupsThatStay + 1;
    for (int32 i = 0; i < tries; ++i)
    {
      // Emptied before each pickup, so that a stack left from the last one cannot decide whether
      // the item is accepted.
      mInventory->RemoveItems(ZUString(u"Repair"), 100);
      depot->HandleImpact(mToucher, nullptr);
      // An ended depot is not destroyed at once: it gets this very short time to live, which is
      // what the test looks for.
      const bool ended = depot->mTimeToLive == 0.001f;
      // The first condition covers the row without a limit, where even the last pickup, i = 4,
      // must not end the depot.
      EXPECT_EQ(ended, c.mMaxRespawnCount >= 1 && i == c.mPickupsThatStay) << "pickup " << i;
    }
  }
}

TEST_F(InventoryDepotTest, NothingIsHandedToTheDeadTheInventorylessOrOnAClient)
{
  struct Case
  {
    const char* mName;
    float mHealth;
    bool mHasInventory;
    ENetPlayType mPlayType;
  };
  const Case cases[] = {
      {"dead toucher", 0.0f, true, ENPT_SinglePlayer},
      {"no inventory", 100.0f, false, ENPT_SinglePlayer},
      {"on a client", 100.0f, true, ENPT_Client},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mEngine->SetNetPlayType(c.mPlayType);
    ZEInventoryObjectDepot* depot = MakeDepot();
    mToucher->mHealth = c.mHealth;
    // The null stands in only for the impact; the inventory is put back right after it.
    ZTDepotToucher::sInventory = c.mHasInventory ? mInventory : nullptr;
    depot->HandleImpact(mToucher, nullptr);
    ZTDepotToucher::sInventory = mInventory;
    EXPECT_EQ(Held(), 0);
    // A refused pickup must leave no time mark. The tick that follows confirms it, since a depot
    // marked at 100 would switch itself off.
    EXPECT_EQ(depot->mLastTimeUsed, 0.0f);
    depot->Tick();
    EXPECT_EQ(depot->mIsActive, 1);
  }
}

TEST_F(InventoryDepotTest, AScriptSwitchPinsTheDepot)
{
  ZEInventoryObjectDepot* depot = MakeDepot();
  depot->HandleStrudelOperation(mToggle, ETEK_Off, nullptr);
  EXPECT_EQ(depot->mIsActive, 0);
  EXPECT_EQ(depot->mLastTimeUsed, kDepotSwitchedOffTime);
  // Far beyond the 10 second respawn time, so only the special switched-off mark can be keeping
  // the depot dark.
  gGameTime = 1.0e6f;
  depot->Tick();
  EXPECT_EQ(depot->mIsActive, 0) << "switched off by a script, it never comes back by itself";

  depot->HandleStrudelOperation(mToggle, ETEK_Toggle, nullptr);
  EXPECT_EQ(depot->mIsActive, 1);
  // Toggling on replaces the special mark with 0. At a game time of 1.0e6 the respawn time since 0
  // is long over, so the next tick leaves the depot on.
  EXPECT_EQ(depot->mLastTimeUsed, 0.0f);
  depot->Tick();
  EXPECT_EQ(depot->mIsActive, 1);
}

TEST_F(InventoryDepotTest, TheMainDonkSpinsByTruncatedTurns)
{
  ZEInventoryObjectDepot* depot = MakeDepot();
  ASSERT_NE(depot->mMainDonk, nullptr);
  depot->mMainDonk->mRotation.mYaw = 100;
  depot->mRotationsPerSecond = 0.3f;  // 0.3 * 65536 * 0.25 = 4915.2
  depot->Tick();
  // The step of 4915.2 is cut to 4915 before it is added: 100 + 4915 = 5015.
  EXPECT_EQ(depot->mMainDonk->mRotation.mYaw, 5015);
}

TEST_F(InventoryDepotTest, DepotsStayInTheListOfPickupsWhileTheyExist)
{
  ZEInventoryObjectDepot* depot = MakeDepot();
  // Spawning alone has put the depot in the list, as its last entry. The explicit OnSpawned below
  // is therefore a second call and must not add it again.
  EXPECT_EQ(mUniverse->mPickups.Find(depot), mUniverse->mPickups.GetLength() - 1);
  depot->OnSpawned();
  int32 count = 0;
  for (ZOObject* pickup : mUniverse->mPickups)
    count += pickup == depot ? 1 : 0;
  EXPECT_EQ(count, 1) << "joining twice would leave a stale entry";
  depot->Destroy();
  EXPECT_FALSE(mUniverse->mPickups.Contains(depot));
}

TEST_F(InventoryDepotTest, MapIconsShowOnlyWhileActive)
{
  ZEInventoryObjectDepot* depot = MakeDepot();
  ZOTexture* texture = ZFCreateObjectOfClass<ZOTexture>(ZUID(), depot);
  depot->mMiniMapIcon = texture;
  depot->mMiniMapHalfWidth = 2.0f;
  depot->mMiniMapHalfHeight = 3.0f;
  depot->mUniverseMapTexture = texture;
  depot->mRotation.mYaw = 77;
  ZUArray<ZCUniverseMapIconDonk> icons;
  depot->GetMiniMapIcons(ZCVector2(10.0f, 20.0f), 0.5f, &icons);
  depot->GetUniverseMapIcons(ZCVector2(10.0f, 20.0f), 0.5f, &icons);
  // The order follows the calls: icons[0] is the mini-map icon, which is clipped, and icons[1] the
  // universe map icon, which is not.
  ASSERT_EQ(icons.GetLength(), 2);
  EXPECT_EQ(icons[0].mShouldUseClippingMask, 1);
  EXPECT_EQ(icons[1].mShouldUseClippingMask, 0);
  // The icon is centred on the given point: left is 10 - 2 = 8 and bottom is 20 + 3 = 23. The 0.5
  // passed in does not scale these half sizes.
  EXPECT_EQ(icons[0].mRect.mTopLeft.mX, 8.0f);
  EXPECT_EQ(icons[0].mRect.mBottomRight.mY, 23.0f);
  EXPECT_EQ(icons[0].mRotation, 77);
  EXPECT_EQ(icons[0].mBlendMode, 2);

  depot->mIsActive = 0;
  // The icons from the active depot are dropped, so the count of 0 speaks for the two calls below
  // alone.
  icons.Clear();
  depot->GetMiniMapIcons(ZCVector2(10.0f, 20.0f), 0.5f, &icons);
  depot->GetUniverseMapIcons(ZCVector2(10.0f, 20.0f), 0.5f, &icons);
  EXPECT_EQ(icons.GetLength(), 0);
}
}  // namespace
