// Depots: entities placed in a sector that hand an item to a living entity with an inventory
// when it touches them, then go dark and come back after their respawn time. The base holds the
// timing, the spin, the fade, the map icons and the script switch; ZEInventoryObjectDepot hands
// out one kind of item. The game builds its random, planned and flag depots on these. Every
// depot sits in the universe's mPickups while it exists (the bots' spotters read that list).
#pragma once

#include "engine/world/Entities.h"
#include "engine/world/Inventory.h"
#include "foundation/core/Array.h"
#include "foundation/object/Reflection.h"

class ZODerivedMaterial;

// mRotationsPerSecond spins the main donk about its yaw; mMaxRespawnCount below 1 means no
// limit; mLastTimeUsed is the game time of the last pickup (0: never). mIsActive is replicated
// from the host. The mesh, particle-system and texture references are held as plain objects
// and checked by class where they are used.
#define ZEBASEINVENTORYOBJECTDEPOT_MEMBERS(X)                                                        \
  X(Member, ZPFloat, mRespawnTime, ZREFL_PRIM(Float), 0x0)                                           \
  X(Member, ZPFloat, mRotationsPerSecond, ZREFL_PRIM(Float), 0x0)                                    \
  X(Member, ZPBool, mEverRespawns, ZREFL_PRIM(Bool), 0x0)                                            \
  X(Member, ZPInt, mMaxRespawnCount, ZREFL_PRIM(Int), 0x0)                                           \
  X(Member, ZOObject*, mDeactiveVisibleMesh, ZREFL_CLASS(ZOObject), 0x0)                             \
  X(Member, ZOObject*, mPickedUpParticleSystem, ZREFL_CLASS(ZOObject), 0x0)                          \
  X(Member, ZPFloat, mTimeToStartFade, ZREFL_PRIM(Float), 0x0)                                       \
  X(Member, ZOObject*, mMiniMapIcon, ZREFL_CLASS(ZOObject), 0x0)                                     \
  X(Member, ZPFloat, mMiniMapHalfWidth, ZREFL_PRIM(Float), 0x0)                                      \
  X(Member, ZPFloat, mMiniMapHalfHeight, ZREFL_PRIM(Float), 0x0)                                     \
  X(Member, ZOObject*, mUniverseMapTexture, ZREFL_CLASS(ZOObject), 0x0)                              \
  X(Member, ZPFloat, mUniverseMapHalfWidth, ZREFL_PRIM(Float), 0x0)                                  \
  X(Member, ZPFloat, mUniverseMapHalfHeight, ZREFL_PRIM(Float), 0x0)                                 \
  X(Member, ZPInt, mCurRespawnCount, ZREFL_PRIM(Int), 0x0)                                           \
  X(Member, ZPFloat, mLastTimeUsed, ZREFL_PRIM(Float), 0x0)                                          \
  X(Member, ZPBool, mIsActive, ZREFL_PRIM(Bool), 0x0)                                                \
  X(Member, ZUArray<ZODerivedMaterial*>, mInventoryObjectDerivedMats, ZREFL_CLASS(ZOObject), 0x0)

class ZEBaseInventoryObjectDepot : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZEBASEINVENTORYOBJECTDEPOT_MEMBERS)

  ZEBaseInventoryObjectDepot();

  void PostLoad() override;
  void OnMemberVarReplicated(const ZUID& inMemberID) override;
  bool ShouldTrackOnNavMesh() override { return true; }
  // One icon each while active and the texture is set; the minimap's is clipped.
  void GetUniverseMapIcons(const ZCVector2& inMapPosition, float inAlpha,
                           ZUArray<ZCUniverseMapIconDonk>* ioIcons) override;
  void GetMiniMapIcons(const ZCVector2& inMapPosition, float inAlpha, ZUArray<ZCUniverseMapIconDonk>* ioIcons) override;
  bool HasMapIcons() override { return true; }
  // ZOSOToggleEntity: 0 on, 1 off, 2 the opposite; the switch then holds (an inactive depot
  // stays off, an active one stays on) until a pickup or another switch.
  void HandleStrudelOperation(ZOStrudelOperation* inOperation, int32 inInput, ZUArray<int32>* ioOutputs) override;
  // Spin, fade, the entity's tick, then (not on a client) active once the respawn time is over.
  void Tick() override;
  void OnSpawned() override;
  void OnDestroyed() override;

  // The look of the current state: inactive plays the pick-up particle system.
  virtual void ShowState();

  // mIsActive set or cleared, replicated reliably from a host, then the look.
  void Activate();
  void Deactivate();

  // Leaves the universe's list of pickups (once).
  void LeavePickups();

  ZREFL_REFLECTED_CLASS(ZEBaseInventoryObjectDepot)
};

// mDispensedObject: the item handed out (usually a template); mQuantity: how many per pickup.
#define ZEINVENTORYOBJECTDEPOT_MEMBERS(X)                                                   \
  X(Member, ZOInventoryObject*, mDispensedObject, ZREFL_CLASS(ZOInventoryObject), 0x0)     \
  X(Member, ZPInt, mQuantity, ZREFL_PRIM(Int), 0x0)

class ZEInventoryObjectDepot : public ZEBaseInventoryObjectDepot
{
public:
  ZREFL_DECLARE_MEMBERS(ZEINVENTORYOBJECTDEPOT_MEMBERS)

  ZEInventoryObjectDepot() : mDispensedObject(nullptr), mQuantity(0) {}

  void OnMemberVarChanged(const ZChar* inPath) override;
  void AddDonksToWorld() override;
  // The pickup: the substance effect, then (not on a client) the item to a living toucher with
  // an inventory; a taken item marks the time and uses one respawn, or ends the depot.
  void HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit) override;
  // Active shows the item's depot mesh and collides; inactive shows the inactive mesh or hides,
  // and stops colliding, so nobody touches it.
  void ShowState() override;

  // The main donk shows the dispensed item's depot mesh when it has one.
  void ShowDispensedMesh();

  ZREFL_REFLECTED_CLASS(ZEInventoryObjectDepot)
};

// The 32-bit float a script switch writes into mLastTimeUsed to keep a depot off.
constexpr float kDepotSwitchedOffTime = 1e37f;
