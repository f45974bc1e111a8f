// Inventories: stacks and their limits, templates made into one instance per call, timed items
// refreshed instead of added, removal keeping the active slots pointing right, the active-slot
// limit, the owner told of every change, the timed item's run-out, and ZFWrap.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/world/Inventory.h"
#include "foundation/core/FrameClock.h"
#include "tests/engine/world/WorldFixture.h"

// The owner: it holds the one test inventory and records what it is told (statics: a code class
// has no room for members the data does not list).
#define ZTHOLDERENTITY_MEMBERS(X)

class ZTHolderEntity : public ZEEntity
{
public:
  ZCInventory* GetInventory() override { return sInventory; }
  void OnInventoryChanged(ZOObject* inItem, bool inWasAdded) override
  {
    sChanges.push_back({inItem, inWasAdded});
  }
  struct Change
  {
    ZOObject* mItem;
    bool mWasAdded;
    // Lets whole lists of changes be compared in one assertion. Items are compared by address, so
    // a template and its instance count as different.
    bool operator==(const Change& inOther) const
    {
      return mItem == inOther.mItem && mWasAdded == inOther.mWasAdded;
    }
  };
  static ZCInventory* sInventory;
  // Changes in the order they were reported. Tests clear it after their own preparation, so that
  // it holds just the step being checked.
  static std::vector<Change> sChanges;
  ZREFL_REFLECTED_CLASS(ZTHolderEntity)
};
ZREFL_DEFINE_CLASS(ZTHolderEntity, ZTHOLDERENTITY_MEMBERS)
ZCInventory* ZTHolderEntity::sInventory = nullptr;
std::vector<ZTHolderEntity::Change> ZTHolderEntity::sChanges;

// A timed item that counts its uses and its expiry.
#define ZTCOUNTINGTIMEDITEM_MEMBERS(X)

class ZTCountingTimedItem : public ZOTimedInventoryObject
{
public:
  // Replaces the effect of the item with a count, so that a test can tell a single use from one on
  // every tick.
  void Use(ZEEntity* inUser) override
  {
    (void)inUser;
    ++sUses;
  }
  void OnExpired(ZEEntity* inOwner) override
  {
    (void)inOwner;
    ++sExpiries;
  }
  static int sUses;
  static int sExpiries;
  ZREFL_REFLECTED_CLASS(ZTCountingTimedItem)
};
ZREFL_DEFINE_CLASS(ZTCountingTimedItem, ZTCOUNTINGTIMEDITEM_MEMBERS)
int ZTCountingTimedItem::sUses = 0;
int ZTCountingTimedItem::sExpiries = 0;

namespace
{
void RegisterInventoryClasses()
{
  // Holds the ZOObject class used at the last registration; the two classes are registered again
  // only when that pointer has changed.
  static ZOClass* sBound = nullptr;
  if (sBound == ZOObject::sClass)
    return;
  sBound = ZOObject::sClass;
  ZFRegisterCodeClass<ZTHolderEntity>(u"ZTHolderEntity", ZEEntity::sClass);
  ZFRegisterCodeClass<ZTCountingTimedItem>(u"ZTCountingTimedItem", ZOTimedInventoryObject::sClass);
}

// Gives each test an empty inventory owned by a spawned holder entity, with a fixed frame time.
// The inventory is deleted by the fixture; the items belong to the holder's container.
class InventoryTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    RegisterInventoryClasses();
    mInventory = new ZCInventory;
    ZTHolderEntity::sInventory = mInventory;
    // Statics outlive a test, so the records and counters of the previous one are reset here,
    // before the owner is set.
    ZTHolderEntity::sChanges.clear();
    ZTCountingTimedItem::sUses = 0;
    ZTCountingTimedItem::sExpiries = 0;
    mOwner = static_cast<ZTHolderEntity*>(mUniverse->SpawnEntity(ZTHolderEntity::sClass, ZCVector3(0.0f, 0.0f, 0.0f),
                                                                 ZCEulerRot(0, 0, 0), nullptr, nullptr));
    mInventory->SetOwner(mOwner);
    mSavedFrameTime = gFrameDeltaTime;
    // The step that TickItems takes from a timed item's timer; the timed test counts its ticks by
    // it.
    gFrameDeltaTime = 0.25f;
  }
  void TearDown() override
  {
    gFrameDeltaTime = mSavedFrameTime;
    // The holder must stop handing out the inventory before it is freed, because the holder itself
    // lives until the base TearDown.
    ZTHolderEntity::sInventory = nullptr;
    delete mInventory;
    ZTWorldTest::TearDown();
  }

  // An item kept alive by the owner's container.
  template <class T = ZOInventoryObject>
  T* Item(const char16_t* inName, bool inStackable, int32 inMaxStack, bool inTemplate = false)
  {
    // Every call makes a new object, even for a name used before. Two items with the same name are
    // thus different objects of one kind, which the stacking and refresh tests rely on.
    T* item = static_cast<T*>(ZFCreateObject(T::sClass, ZUID(), mOwner, nullptr, nullptr, 0));
    item->mName = inName;
    item->mIsStackable = inStackable;
    item->mMaxStackSize = inMaxStack;
    if (inTemplate)
      item->SetFlags(EOF_IsTemplate);
    return item;
  }

  ZCInventory* mInventory = nullptr;
  ZTHolderEntity* mOwner = nullptr;
  float mSavedFrameTime = 0.0f;
};

// ---- Stacks ------------------------------------------------------------------------------------------

TEST_F(InventoryTest, StackableCountsStopAtTheirLimit)
{
  struct Case
  {
    int32 mMaxStack;
    int32 mHeld;   // 0: none held yet
    int32 mAdded;
    bool mExpectResult;
    int32 mExpectedCount;
  };
  // Held and added counts are summed and then cut: 3 + 4 = 7 becomes 5 under a limit of 5. A limit
  // of 0 means none, where INT_MAX - 1 plus 10 must stop at INT_MAX. Adding zero or less returns
  // null and leaves the count as it was.
  const Case cases[] = {
      {5, 3, 4, true, 5},       // cut to the limit
      {5, 5, 1, false, 5},      // already full
      {5, 0, 9, true, 5},       // a new slot is cut too
      {0, 3, 1000, true, 1003}, // no limit
      {0, INT_MAX - 1, 10, true, INT_MAX}, // saturates rather than wraps
      {5, 2, 0, false, 2},      // nothing to add
      {5, 2, -3, false, 2},
  };
  for (const Case& c : cases)
  {
    mInventory->mItems.Clear();
    ZOInventoryObject* ammo = Item(u"Ammo", true, c.mMaxStack);
    // The slot is put in directly instead of through AddItem, so the starting count is exactly the
    // one in the table.
    if (c.mHeld > 0)
      mInventory->mItems.Append(ZCInventorySlot(ammo, c.mHeld));
    ZOInventoryObject* result = mInventory->AddItem(ammo, c.mAdded);
    EXPECT_EQ(result != nullptr, c.mExpectResult) << c.mMaxStack << " " << c.mHeld << " " << c.mAdded;
    EXPECT_EQ(mInventory->CountItems(ammo), c.mExpectedCount) << c.mMaxStack << " " << c.mHeld << " " << c.mAdded;
    // Refused or not, the row ends with a single slot: a held stack grows in place, and only the
    // row with nothing held makes a new one.
    EXPECT_EQ(mInventory->mItems.GetLength(), 1);
  }
}

TEST_F(InventoryTest, FullInventoryRefusesANewKindButNotMoreOfAHeldStack)
{
  // Room for one slot. The size limits the number of slots, not the count inside a stack.
  mInventory->mInventorySize = 1;
  ZOInventoryObject* ammo = Item(u"Ammo", true, 0);
  EXPECT_EQ(mInventory->AddItem(ammo, 2), ammo);
  EXPECT_EQ(mInventory->AddItem(Item(u"Fuel", true, 0), 1), nullptr);
  EXPECT_EQ(mInventory->AddItem(Item(u"Gun", false, 0), 1), nullptr);
  // A different object with the same name joins the stack already held, and AddItem returns the
  // held object rather than the one passed in: 2 + 3 = 5.
  EXPECT_EQ(mInventory->AddItem(Item(u"Ammo", true, 0), 3), ammo);
  EXPECT_EQ(mInventory->CountItems(ammo), 5);
}

// ---- Single items ------------------------------------------------------------------------------------

TEST_F(InventoryTest, TemplateBecomesOneInstanceFillingEveryNewSlot)
{
  // Three are asked for but only two slots fit, so the request is filled as far as it goes instead
  // of being refused.
  mInventory->mInventorySize = 2;
  ZOInventoryObject* gunTemplate = Item(u"Gun", false, 0, true);
  ZOInventoryObject* result = mInventory->AddItem(gunTemplate, 3);
  ASSERT_NE(result, nullptr);
  EXPECT_NE(result, gunTemplate);
  EXPECT_EQ(result->mTemplate, gunTemplate);
  // The new instance is made inside the owner, not beside the template.
  EXPECT_EQ(result->mLocalContainer, mOwner);
  ASSERT_EQ(mInventory->mItems.GetLength(), 2);
  EXPECT_EQ(mInventory->mItems[0].mObject, result);
  EXPECT_EQ(mInventory->mItems[1].mObject, result);
  EXPECT_EQ(mInventory->mItems[1].mCount, 1);
  // Two slots were filled, yet the owner is told once, and with the instance rather than the
  // template.
  EXPECT_EQ(ZTHolderEntity::sChanges, (std::vector<ZTHolderEntity::Change>{{result, true}}));
}

TEST_F(InventoryTest, PlainItemIsAddedAsItIsUpToItsLimit)
{
  // For an item that does not stack, mMaxStackSize limits how many slots it may fill: 5 asked for
  // gives 2 slots, and one more is then refused with null.
  ZOInventoryObject* shield = Item(u"Shield", false, 2);
  EXPECT_EQ(mInventory->AddItem(shield, 5), shield);
  EXPECT_EQ(mInventory->mItems.GetLength(), 2);
  EXPECT_EQ(mInventory->AddItem(shield, 1), nullptr);
  EXPECT_EQ(mInventory->AddItem(nullptr, 1), nullptr);
}

TEST_F(InventoryTest, TimedItemPickedUpAgainRefreshesTheHeldOne)
{
  ZOTimedInventoryObject* held = Item<ZOTimedInventoryObject>(u"Boost", false, 0);
  held->mTimer = 2.0f;
  mInventory->AddItem(held, 1);
  // Forgets the report of the first add, so that only the refresh is compared below.
  ZTHolderEntity::sChanges.clear();

  ZOTimedInventoryObject* again = Item<ZOTimedInventoryObject>(u"Boost", false, 0);
  again->mTimer = 10.0f;
  // The held item is returned, not the new one. Its timer goes from 2 to 10, no slot is added, and
  // the owner still hears of it as an addition.
  EXPECT_EQ(mInventory->AddItem(again, 1), held);
  EXPECT_EQ(held->mTimer, 10.0f);
  EXPECT_EQ(mInventory->mItems.GetLength(), 1);
  EXPECT_EQ(ZTHolderEntity::sChanges, (std::vector<ZTHolderEntity::Change>{{held, true}}));
  // The same timer again changes nothing.
  EXPECT_EQ(mInventory->AddItem(again, 1), nullptr);
}

TEST_F(InventoryTest, SetOwnerInstancesHeldNonStackableTemplates)
{
  // A separate inventory whose slots are filled before it has an owner. SetOwner is the step that
  // must turn its templates into instances.
  ZCInventory fresh;
  ZOInventoryObject* gunTemplate = Item(u"Gun", false, 0, true);
  ZOInventoryObject* ammoTemplate = Item(u"Ammo", true, 0, true);
  fresh.mItems.Append(ZCInventorySlot(gunTemplate, 1));
  fresh.mItems.Append(ZCInventorySlot(ammoTemplate, 5));
  fresh.SetOwner(mOwner);
  EXPECT_EQ(fresh.mOwner, mOwner);
  EXPECT_NE(fresh.mItems[0].mObject, gunTemplate);
  EXPECT_EQ(fresh.mItems[0].mObject->mTemplate, gunTemplate);
  // A stackable template stays in its slot as it is; only the gun, which does not stack, gets an
  // instance.
  EXPECT_EQ(fresh.mItems[1].mObject, ammoTemplate);
}

// ---- Removal and active slots --------------------------------------------------------------------

TEST_F(InventoryTest, RemovingASlotRepointsTheActiveSlots)
{
  ZOInventoryObject* a = Item(u"A", false, 0);
  ZOInventoryObject* b = Item(u"B", true, 0);
  ZOInventoryObject* c = Item(u"C", false, 0);
  mInventory->AddItem(a, 1);
  mInventory->AddItem(b, 1);
  mInventory->AddItem(c, 1);
  // The first argument is the index of the item in mItems and the second the active slot that
  // should point to it.
  ASSERT_EQ(mInventory->SetActiveItemIndex(0, 0), 1);
  ASSERT_EQ(mInventory->SetActiveItemIndex(1, 1), 1);
  ASSERT_EQ(mInventory->SetActiveItemIndex(2, 3), 1);
  // Setting slot 3 while only slots 0 and 1 existed makes the list longer, and the skipped slot 2
  // is filled with -1, which means empty.
  EXPECT_EQ(mInventory->mActiveItemIndices[2], -1);
  ZTHolderEntity::sChanges.clear();

  // b sits at index 1. Slot 0 points before it and keeps 0, slot 1 pointed at b and becomes -1,
  // and slot 3 moves from 2 to 1 because c has shifted down.
  EXPECT_TRUE(mInventory->RemoveItem(b, 1));
  EXPECT_EQ(mInventory->mItems.GetLength(), 2);
  EXPECT_EQ(mInventory->mActiveItemIndices[0], 0);
  EXPECT_EQ(mInventory->mActiveItemIndices[1], -1);
  EXPECT_EQ(mInventory->mActiveItemIndices[3], 1);
  EXPECT_EQ(mInventory->GetActiveItem(3), c);
  EXPECT_EQ(mInventory->GetActiveItem(1), nullptr);
  // A slot past the end of the list reads as empty, just like one that holds -1.
  EXPECT_EQ(mInventory->GetActiveItem(7), nullptr);
  EXPECT_EQ(ZTHolderEntity::sChanges, (std::vector<ZTHolderEntity::Change>{{b, false}}));
  EXPECT_FALSE(mInventory->RemoveItems(u"Nothing", 1));
}

TEST_F(InventoryTest, RemovingFromALargerStackKeepsTheSlot)
{
  struct Case
  {
    int32 mHeld;
    int32 mRemoved;
    int32 mExpectedSlots;
    int32 mExpectedCount;
  };
  // Each row gives held, removed, slots left and count left. Taking 2 of 5 keeps the slot with 3;
  // taking as many as are held, or more, up to INT_MAX, removes the slot and still counts as
  // success.
  const Case cases[] = {{1, 1, 0, 0}, {5, 2, 1, 3}, {5, 5, 0, 0}, {5, 9, 0, 0}, {5, INT_MAX, 0, 0}};
  for (const Case& c : cases)
  {
    mInventory->mItems.Clear();
    ZOInventoryObject* ammo = Item(u"Ammo", true, 0);
    mInventory->AddItem(ammo, c.mHeld);
    EXPECT_TRUE(mInventory->RemoveItems(u"Ammo", c.mRemoved));
    EXPECT_EQ(mInventory->mItems.GetLength(), c.mExpectedSlots) << c.mHeld << " - " << c.mRemoved;
    EXPECT_EQ(mInventory->CountItems(ammo), c.mExpectedCount) << c.mHeld << " - " << c.mRemoved;
  }
}

TEST_F(InventoryTest, ActiveSlotLimitRefusesSlotsAtOrBeyondIt)
{
  struct Case
  {
    int32 mMaxActive;
    int32 mSlot;
    int32 mExpected;
  };
  // A limit of 2 allows slots 0 and 1, so 2 and 5 are refused. A limit of 0 means no limit, which
  // lets slot 9 through, but a negative slot is refused even then.
  const Case cases[] = {{0, 9, 1}, {2, 1, 1}, {2, 2, 0}, {2, 5, 0}, {0, -1, 0}};
  mInventory->AddItem(Item(u"Gun", false, 0), 1);
  for (const Case& c : cases)
  {
    mInventory->mActiveItemIndices.Clear();
    mInventory->mMaxActiveItems = c.mMaxActive;
    EXPECT_EQ(mInventory->SetActiveItemIndex(0, c.mSlot), c.mExpected) << c.mMaxActive << " " << c.mSlot;
    // The same rule must hold when the item is found by name. Where the call above succeeded, this
    // sets the same slot again and still reports 1.
    EXPECT_EQ(mInventory->SetActiveItemByName(u"Gun", c.mSlot), c.mExpected) << c.mMaxActive << " " << c.mSlot;
  }
  // A name that is not held gives 0 although the slot itself would be allowed.
  EXPECT_EQ(mInventory->SetActiveItemByName(u"Nothing", 0), 0);
}

// ---- Timed items -------------------------------------------------------------------------------

TEST_F(InventoryTest, TimedItemUsesItselfAndLeavesWhenItsTimeIsUp)
{
  for (const bool constantly : {false, true})
  {
    mInventory->mItems.Clear();
    ZTCountingTimedItem::sUses = 0;
    ZTCountingTimedItem::sExpiries = 0;
    ZTCountingTimedItem* boost = Item<ZTCountingTimedItem>(u"Boost", false, 0);
    // With steps of 0.25 the timer runs 0.35, 0.10, -0.15, so the item outlasts two ticks and
    // leaves on the third.
    boost->mTimer = 0.6f;
    boost->mUseConstantly = constantly;
    mInventory->AddItem(boost, 1);
    mInventory->TickItems(mOwner);
    mInventory->TickItems(mOwner);
    EXPECT_EQ(mInventory->mItems.GetLength(), 1);
    EXPECT_EQ(ZTCountingTimedItem::sExpiries, 0);
    mInventory->TickItems(mOwner);
    EXPECT_EQ(mInventory->mItems.GetLength(), 0);
    // A constantly used item is used on each of the three ticks, the one that ends it included;
    // otherwise there is one use in all. Expiry is reported once either way.
    EXPECT_EQ(ZTCountingTimedItem::sUses, constantly ? 3 : 1);
    EXPECT_EQ(ZTCountingTimedItem::sExpiries, 1);
  }
}

// ---- ZFWrap --------------------------------------------------------------------------------------

TEST(WrapTest, BringsValuesIntoTheRangeWithBothEndsPossible)
{
  struct Case
  {
    float mValue;
    float mRange;
    float mExpected;
  };
  // Whole ranges are added or taken off until the value fits: -30 + 360 = 330 and 1080.5 - 3 * 360
  // = 0.5. 720 stops at 360 because the upper end counts as inside, while -360 stops at 0. A range
  // of zero or below gives 0.
  const Case cases[] = {
      {-30.0f, 360.0f, 330.0f}, {1080.5f, 360.0f, 0.5f}, {720.0f, 360.0f, 360.0f}, {-360.0f, 360.0f, 0.0f},
      {45.0f, 0.0f, 0.0f},      {45.0f, -1.0f, 0.0f},    {0.0f, 360.0f, 0.0f},     {360.0f, 360.0f, 360.0f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZFWrap(c.mValue, c.mRange), c.mExpected) << c.mValue << " " << c.mRange;
  // Too far out for a range to move it: it comes back as it is instead of looping for ever.
  EXPECT_EQ(ZFWrap(1.0e30f, 1.0f), 1.0e30f);
}
}  // namespace
