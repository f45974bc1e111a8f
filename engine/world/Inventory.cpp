/*
 * Keeps an entity's items as slots of object and count, matched by name rather than by pointer.
 * Through AddItem a stackable item gathers its units in one slot, while a non-stackable one
 * becomes an instance for the owner. Adding and removing both report to the owner when one is set,
 * and dropping a slot also shifts the active slots, which refer to items by index. A timed item
 * calls back into the inventory to remove itself, so the list can shrink while it is being ticked.
 */
#include "engine/world/Inventory.h"

#include <climits>

#include "foundation/core/FrameClock.h"

ZREFL_DEFINE_CLASS(ZOInventoryObject, ZOINVENTORYOBJECT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOTimedInventoryObject, ZOTIMEDINVENTORYOBJECT_MEMBERS)
ZREFL_DEFINE_RECORD(ZCInventorySlot, ZCINVENTORYSLOT_MEMBERS)
ZREFL_DEFINE_RECORD(ZCInventory, ZCINVENTORY_MEMBERS)

namespace
{
// A new instance of the template, made in the owner.
ZOInventoryObject* InventoryInstanceFor(ZOInventoryObject* inTemplate, ZEEntity* inOwner)
{
  return static_cast<ZOInventoryObject*>(ZFCreateObject(inTemplate->mClass, ZUID(), inOwner, inTemplate, nullptr, 0));
}

int64 InventoryCountByName(const ZUArray<ZCInventorySlot>& inItems, const ZUString& inName)
{
  int64 count = 0;
  for (const ZCInventorySlot& slot : inItems)
    if (slot.mObject && slot.mObject->mName == inName)
      count += slot.mCount;
  return count;
}

// A stack count never wraps: it stops at the largest int.
int32 InventorySaturatingAdd(int32 inA, int32 inB)
{
  // Widened before adding, since signed int overflow is undefined. Only the upper end is capped,
  // which is enough because the caller adds a positive number.
  const int64 sum = static_cast<int64>(inA) + static_cast<int64>(inB);
  return sum > INT_MAX ? INT_MAX : static_cast<int32>(sum);
}
}  // namespace

void ZOTimedInventoryObject::Tick(ZEEntity* inOwner)
{
  // The first tick uses the item even when its timer is already 0. AddItem refreshes the timer but
  // not mUsed, so a held single-use item lasts longer without being used again.
  if (mUseConstantly || !mUsed)
  {
    Use(inOwner);
    mUsed = 1;
  }
  mTimer -= gFrameDeltaTime;
  if (mTimer > 0.0f || !inOwner)
    return;
  ZCInventory* inventory = inOwner->GetInventory();
  if (!inventory)
    return;
  // The name outlives a removal that frees this item.
  const ZUString name = mName;
  inventory->RemoveItems(name, 1);
  if (!inventory->HasItems(name, 1))
    OnExpired(inOwner);
}

void ZCInventory::SetOwner(ZEEntity* inOwner)
{
  mOwner = inOwner;
  for (ZCInventorySlot& slot : mItems)
    if (slot.mObject && !slot.mObject->mIsStackable && slot.mObject->IsTemplate())
      slot.mObject = InventoryInstanceFor(slot.mObject, inOwner);
}

ZOInventoryObject* ZCInventory::AddItem(ZOInventoryObject* inObject, int32 inNumber)
{
  if (!inObject || inNumber <= 0 || !inObject->CanBeAddedTo(mOwner))
    return nullptr;
  ZOInventoryObject* result = nullptr;
  const int32 maxStack = inObject->mMaxStackSize;
  if (inObject->mIsStackable)
  {
    const int32 index = FindIndexByName(inObject);
    if (index == -1)
    {
      // mInventorySize counts slots, not units, so it matters only when a new slot is opened; an
      // existing stack can still grow in a full inventory.
      if (mInventorySize != 0 && mItems.GetLength() >= mInventorySize)
        return nullptr;
      mItems.Append(ZCInventorySlot(inObject, maxStack != 0 && inNumber > maxStack ? maxStack : inNumber));
      result = inObject;
    }
    else
    {
      ZCInventorySlot& slot = mItems[index];
      if (maxStack != 0 && slot.mCount >= maxStack)
        return nullptr;
      // Limited to the int range first and then to the stack size: with a maximum of 10, 8 held
      // plus 5 gives 13 and ends at 10. The surplus is dropped and the call still succeeds.
      slot.mCount = InventorySaturatingAdd(slot.mCount, inNumber);
      if (maxStack != 0 && slot.mCount > maxStack)
        slot.mCount = maxStack;
      result = slot.mObject;
    }
  }
  else
  {
    ZOInventoryObject* unit = inObject;
    const bool isTimed = inObject->IsOfClass(ZOTimedInventoryObject::sClass);
    for (int32 n = 0; n < inNumber; ++n)
    {
      // A timed item already held is refreshed, not added again. Adding 3 to an empty inventory
      // opens one slot; the other two passes find its timer already equal and change nothing.
      if (isTimed && InventoryCountByName(mItems, unit->mName) >= 1)
      {
        const float timer = static_cast<ZOTimedInventoryObject*>(unit)->mTimer;
        for (ZCInventorySlot& slot : mItems)
        {
          if (!slot.mObject || !(slot.mObject->mName == unit->mName) ||
              !slot.mObject->IsOfClass(ZOTimedInventoryObject::sClass))
            continue;
          ZOTimedInventoryObject* held = static_cast<ZOTimedInventoryObject*>(slot.mObject);
          // Skipping equal timers lets each pass reach a further held item, and result stays null
          // when there was nothing to refresh.
          if (held->mTimer == timer)
            continue;
          held->mTimer = timer;
          result = held;
          break;
        }
        continue;
      }
      // For non-stackable items the stack size limits how many slots share a name. Reaching either
      // limit keeps the units already added.
      if ((maxStack != 0 && InventoryCountByName(mItems, unit->mName) >= maxStack) ||
          (mInventorySize != 0 && mItems.GetLength() >= mInventorySize))
        break;
      if (unit->IsTemplate())
        unit = InventoryInstanceFor(unit, mOwner);
      if (!unit)
        break;
      mItems.Append(ZCInventorySlot(unit, 1));
      result = unit;
    }
  }
  if (result && mOwner)
    mOwner->OnInventoryChanged(result, true);
  return result;
}

bool ZCInventory::RemoveItems(const ZUString& inName, int32 inNumber)
{
  const int32 index = FindIndexByName(inName);
  if (index == -1)
    return false;
  ZOInventoryObject* object = mItems[index].mObject;
  // A stack of 5 less 2 keeps its slot with 3, while taking 5 or more drops it. A non-stackable
  // item loses its slot whatever the number.
  if (object->mIsStackable && InventoryCountByName(mItems, inName) > static_cast<int64>(inNumber))
  {
    mItems[index].mCount -= inNumber;
  }
  else
  {
    // Active slots store positions, so they must follow the shift that RemoveAt causes: removing
    // index 1 turns 0, 1, 3 into 0, -1, 2.
    for (ZPInt& active : mActiveItemIndices)
    {
      if (active == index)
        active = -1;
      else if (active > index)
        --active;
    }
    mItems.RemoveAt(index);
  }
  if (mOwner)
    mOwner->OnInventoryChanged(object, false);
  return true;
}

bool ZCInventory::RemoveItem(ZOInventoryObject* inObject, int32 inNumber)
{
  return inObject ? RemoveItems(inObject->mName, inNumber) : false;
}

int32 ZCInventory::CountItems(ZOInventoryObject* inObject) const
{
  return inObject ? CountItemsByName(inObject->mName) : 0;
}

int32 ZCInventory::CountItemsByName(const ZUString& inName) const
{
  const int64 count = InventoryCountByName(mItems, inName);
  return count > INT_MAX ? INT_MAX : static_cast<int32>(count);
}

bool ZCInventory::HasItems(const ZUString& inName, int32 inNumber) const
{
  return InventoryCountByName(mItems, inName) >= static_cast<int64>(inNumber);
}

ZOInventoryObject* ZCInventory::FindItemByName(const ZUString& inName) const
{
  const int32 index = FindIndexByName(inName);
  return index == -1 ? nullptr : mItems[index].mObject;
}

ZOInventoryObject* ZCInventory::FindItemOfClass(ZOClass* inClass, int32* outIndex) const
{
  const int32 index = FindIndexOfClass(inClass);
  if (outIndex)
    *outIndex = index;
  return index == -1 ? nullptr : mItems[index].mObject;
}

int32 ZCInventory::FindIndexOfClass(ZOClass* inClass) const
{
  for (int32 i = 0; i < mItems.GetLength(); ++i)
    if (mItems[i].mObject && mItems[i].mObject->IsOfClass(inClass))
      return i;
  return -1;
}

int32 ZCInventory::FindIndexByName(ZOInventoryObject* inObject) const
{
  return inObject ? FindIndexByName(inObject->mName) : -1;
}

int32 ZCInventory::FindIndexByName(const ZUString& inName) const
{
  for (int32 i = 0; i < mItems.GetLength(); ++i)
    if (mItems[i].mObject && mItems[i].mObject->mName == inName)
      return i;
  return -1;
}

int32 ZCInventory::SetActiveItemIndex(int32 inItemIndex, int32 inSlot)
{
  if (inSlot < 0 || (mMaxActiveItems != 0 && inSlot >= mMaxActiveItems))
    return 0;
  // Setting slot 2 on an empty list gives -1, -1, then the index. The item index is stored
  // unchecked; GetActiveItem tests its range on each read.
  while (mActiveItemIndices.GetLength() <= inSlot)
    mActiveItemIndices.Append(-1);
  mActiveItemIndices[inSlot] = inItemIndex;
  return 1;
}

int32 ZCInventory::SetActiveItemByName(const ZUString& inName, int32 inSlot)
{
  const int32 index = FindIndexByName(inName);
  return index == -1 ? 0 : SetActiveItemIndex(index, inSlot);
}

ZOInventoryObject* ZCInventory::GetActiveItem(int32 inSlot) const
{
  if (inSlot < 0 || inSlot >= mActiveItemIndices.GetLength())
    return nullptr;
  const int32 index = mActiveItemIndices[inSlot];
  if (index < 0 || index >= mItems.GetLength())
    return nullptr;
  return mItems[index].mObject;
}

void ZCInventory::UseActiveItem(int32 inSlot, ZEEntity* inUser)
{
  if (ZOInventoryObject* item = GetActiveItem(inSlot))
    item->Use(inUser);
}

void ZCInventory::TickItems(ZEEntity* inOwner)
{
  // An item may take itself out while it ticks: the next one then moves into its index.
  for (int32 i = 0; i < mItems.GetLength();)
  {
    ZOInventoryObject* item = mItems[i].mObject;
    if (item)
      item->Tick(inOwner);
    // The pointer tells whether the item kept its place: when A leaves A, B, C, index 0 holds B,
    // which is ticked next instead of being skipped.
    if (i < mItems.GetLength() && mItems[i].mObject == item)
      ++i;
  }
}

float ZFWrap(float inValue, float inRange)
{
  if (!(inRange > 0.0f))
    return 0.0f;
  float result = inValue;
  while (result < 0.0f)
  {
    const float next = result + inRange;
    // Too far out for the range to move it in single precision.
    if (next == result)
      break;
    result = next;
  }
  // The strict comparison leaves a value equal to the range alone. With a range of 360, 750 goes
  // to 390 and then to 30.
  while (result > inRange)
  {
    const float next = result - inRange;
    if (next == result)
      break;
    result = next;
  }
  return result;
}
