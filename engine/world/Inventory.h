// Items and the inventories that hold them. Items are plain reflected objects, usually given as
// templates and instantiated per owner; items are matched by name. A timed item works for a
// while and then removes itself. The owner entity (the game's ships) keeps a ZCInventory and is
// told of every change through OnInventoryChanged.
#pragma once

#include "engine/world/Entities.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/object/Reflection.h"

// mMeshForDepot and mPickupSound become the rigid-mesh and sound classes.
#define ZOINVENTORYOBJECT_MEMBERS(X)                                \
  X(Member, ZUString, mName, ZREFL_PRIM(String), 0x0)                  \
  X(Member, ZPInt, mNumberOfUsesRemaining, ZREFL_PRIM(Int), 0x0)       \
  X(Member, ZPBool, mIsStackable, ZREFL_PRIM(Bool), 0x0)               \
  X(Member, ZPInt, mMaxStackSize, ZREFL_PRIM(Int), 0x0)                \
  X(Member, ZOObject*, mMeshForDepot, ZREFL_CLASS(ZOObject), 0x0)      \
  X(Member, ZOObject*, mPickupSound, ZREFL_CLASS(ZOObject), 0x0)

class ZOInventoryObject : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOINVENTORYOBJECT_MEMBERS)

  ZOInventoryObject()
      : mNumberOfUsesRemaining(0), mIsStackable(0), mMaxStackSize(0), mMeshForDepot(nullptr), mPickupSound(nullptr)
  {
  }

  virtual void Use(ZEEntity* inUser) { (void)inUser; }
  virtual void Tick(ZEEntity* inOwner) { (void)inOwner; }
  virtual bool CanBeAddedTo(ZEEntity* inOwner)
  {
    (void)inOwner;
    return true;
  }

  ZREFL_REFLECTED_CLASS(ZOInventoryObject)
};

// mTimer: seconds left; mUseConstantly: Use every tick; mUsed: Use has run once.
#define ZOTIMEDINVENTORYOBJECT_MEMBERS(X)             \
  X(Member, ZPFloat, mTimer, ZREFL_PRIM(Float), 0x0)     \
  X(Member, ZPBool, mUseConstantly, ZREFL_PRIM(Bool), 0x0) \
  X(Member, ZPBool, mUsed, ZREFL_PRIM(Bool), 0x0)

class ZOTimedInventoryObject : public ZOInventoryObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOTIMEDINVENTORYOBJECT_MEMBERS)

  ZOTimedInventoryObject() : mTimer(0.0f), mUseConstantly(0), mUsed(0) {}

  // Uses the item (once, or every tick), counts its time down and, when it has run out, takes
  // one of its name out of the owner's inventory; the last one gone calls OnExpired.
  void Tick(ZEEntity* inOwner) override;
  virtual void OnExpired(ZEEntity* inOwner) { (void)inOwner; }

  ZREFL_REFLECTED_CLASS(ZOTimedInventoryObject)
};

#define ZCINVENTORYSLOT_MEMBERS(X)                                          \
  X(Member, ZOInventoryObject*, mObject, ZREFL_CLASS(ZOInventoryObject), 0x0) \
  X(Member, ZPInt, mCount, ZREFL_PRIM(Int), 0x0)

struct ZCInventorySlot
{
  ZREFL_DECLARE_MEMBERS(ZCINVENTORYSLOT_MEMBERS)

  ZCInventorySlot() : mObject(nullptr), mCount(0) {}
  ZCInventorySlot(ZOInventoryObject* inObject, int32 inCount) : mObject(inObject), mCount(inCount) {}

  ZREFL_REFLECTED_RECORD(ZCInventorySlot)
};

// mActiveItemIndices: per active slot, an index into mItems or -1. mInventorySize and
// mMaxActiveItems: 0 means no limit. mOwner is set by SetOwner and never stored.
#define ZCINVENTORY_MEMBERS(X)                                                  \
  X(Member, ZUArray<ZCInventorySlot>, mItems, ZREFL_RECORD(ZCInventorySlot), 0x0) \
  X(Member, ZUArray<ZPInt>, mActiveItemIndices, ZREFL_PRIM(Int), 0x0)             \
  X(Member, ZPInt, mInventorySize, ZREFL_PRIM(Int), 0x0)                          \
  X(Member, ZPInt, mMaxActiveItems, ZREFL_PRIM(Int), 0x0)                         \
  X(Member, ZPInt, mActiveItemCount, ZREFL_PRIM(Int), 0x0)                        \
  X(Member, ZEEntity*, mOwner, ZREFL_PRIM(PtrMirror), 0x1)

struct ZCInventory
{
  ZREFL_DECLARE_MEMBERS(ZCINVENTORY_MEMBERS)

  ZCInventory() : mInventorySize(0), mMaxActiveItems(0), mActiveItemCount(0), mOwner(nullptr) {}

  // Stores the owner; every non-stackable template held becomes an instance made in the owner.
  void SetOwner(ZEEntity* inOwner);
  // Adds number units of the object; the object added or updated, or null when nothing changed.
  ZOInventoryObject* AddItem(ZOInventoryObject* inObject, int32 inNumber);
  // Takes number units of the name from its first slot (the whole slot unless a larger stack
  // remains); whether a slot matched.
  bool RemoveItems(const ZUString& inName, int32 inNumber);
  bool RemoveItem(ZOInventoryObject* inObject, int32 inNumber);
  // The units held of the object's name (saturating at the largest int).
  int32 CountItems(ZOInventoryObject* inObject) const;
  int32 CountItemsByName(const ZUString& inName) const;
  bool HasItems(const ZUString& inName, int32 inNumber) const;
  ZOInventoryObject* FindItemByName(const ZUString& inName) const;
  ZOInventoryObject* FindItemOfClass(ZOClass* inClass, int32* outIndex) const;
  int32 FindIndexOfClass(ZOClass* inClass) const;
  // The first slot holding an item of the object's name, or -1.
  int32 FindIndexByName(ZOInventoryObject* inObject) const;
  int32 FindIndexByName(const ZUString& inName) const;
  // Active slot inSlot points at item inItemIndex; 0 when the slot is at or beyond a non-zero
  // mMaxActiveItems (or negative).
  int32 SetActiveItemIndex(int32 inItemIndex, int32 inSlot);
  int32 SetActiveItemByName(const ZUString& inName, int32 inSlot);
  ZOInventoryObject* GetActiveItem(int32 inSlot) const;
  void UseActiveItem(int32 inSlot, ZEEntity* inUser);
  // Every item's Tick, in order.
  void TickItems(ZEEntity* inOwner);

  ZREFL_REFLECTED_RECORD(ZCInventory)
};

// inValue brought into [0, inRange] by whole ranges, in single precision; 0 for a range of 0 or
// less. A positive multiple of the range gives the range, a negative one 0.
float ZFWrap(float inValue, float inRange);
