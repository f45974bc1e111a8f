// Sectors: one level (or one part of a world) with its entities, its visual-script pieces, the
// game logic it asks for, and the settings that apply while it is loaded (camera planes,
// physics gravity and timing, ambient light). The universe keeps the loaded sectors in order,
// the transient sector first, and ticks each once per frame.
//
// Camera bookmarks: the editor keeps, per sector, where each camera view of the main window
// was looking, in the ini file "Workspace", section = the name part of the sector's container,
// keys per view i (from 0): "X%i" "Y%i" "Z%i" (eye location, "%f"), "Pitch%i" "Roll%i" "Yaw%i"
// (engine angle units, "%d") and "FOV%i" (float). A view whose six location and rotation
// values are all zero (or unreadable) is left where it is.
//
// Entity channel pairs hold both values in 16 bits: an entity whose index or channel does not
// fit is left out of the pairs (and logged), never truncated onto another entity or channel.
//
// mGameStartCam holds a camera entity (ZECamera) as a plain object reference.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

class ZOStrudelPiece;

class ZEEntity;
class ZOGameLogic;
class ZOSector;

// One of the editor's named groups of entities.
#define ZCEDITORENTITYGROUP_MEMBERS(X)                              \
  X(Member, ZUString, mDescription, ZREFL_PRIM(String), 0x0)           \
  X(Member, ZOSector*, mSector, ZREFL_CLASS(ZOSector), 0x0)            \
  X(Member, ZUArray<ZEEntity*>, mEntities, ZREFL_CLASS(ZEEntity), 0x0) \
  X(Member, ZPBool, mIsHidden, ZREFL_PRIM(Bool), 0x0)

struct ZCEditorEntityGroup
{
  ZREFL_DECLARE_MEMBERS(ZCEDITORENTITYGROUP_MEMBERS)

  ZCEditorEntityGroup() : mSector(nullptr), mIsHidden(0) {}
  ZREFL_REFLECTED_RECORD(ZCEditorEntityGroup)
};

// Which saved entity (index into its sector's mEntities) uses which network channel; both at
// most 0xffff.
#define ZCENTITYNETCHANNELPAIR_MEMBERS(X)           \
  X(Member, ZPInt, mEntityIndex, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZPInt, mNetChannelIndex, ZREFL_PRIM(Int), 0x0)

struct ZCEntityNetChannelPair
{
  ZREFL_DECLARE_MEMBERS(ZCENTITYNETCHANNELPAIR_MEMBERS)

  ZCEntityNetChannelPair() : mEntityIndex(0), mNetChannelIndex(0) {}
  ZREFL_REFLECTED_RECORD(ZCEntityNetChannelPair)
};

// The largest entity index and channel a pair can hold.
constexpr int32 kMaxEntityNetChannelPairValue = 0xffff;

#define ZOSECTOR_MEMBERS(X)                                                                                  \
  X(Member, ZPInt, mCapturePointLayoutFrameIndex, ZREFL_PRIM(Int), 0x0)                                         \
  X(Member, ZUArray<ZCEditorEntityGroup>, mEntityGroups, ZREFL_RECORD(ZCEditorEntityGroup), 0x0)                \
  X(Member, ZCByteColor, mAmbientLightColor, ZREFL_RECORD(ZCByteColor), 0x0)                                    \
  X(Member, ZPFloat, mAmbientLightBrightness, ZREFL_PRIM(Float), 0x0)                                           \
  X(Member, ZPFloat, mFarPlaneDistance, ZREFL_PRIM(Float), 0x0)                                                 \
  X(Member, ZPFloat, mNearPlaneDistance, ZREFL_PRIM(Float), 0x0)                                                \
  X(Member, ZPBool, mUsePreGameMenu, ZREFL_PRIM(Bool), 0x0)                                                     \
  X(Member, ZOObject*, mGameStartCam, ZREFL_CLASS(ZOObject), 0x0)                                               \
  X(Member, ZOGameLogic*, mGameLogicTemplate, ZREFL_CLASS(ZOGameLogic), 0x0)                                    \
  X(Member, ZOClass*, mPlayerClassToAutoSpawn, ZREFL_CLASS(ZOClass), 0x0)                                       \
  X(Member, ZPInt, mMaxIterations, ZREFL_PRIM(Int), 0x0)                                                        \
  X(Member, ZPFloat, mMaxTimestep, ZREFL_PRIM(Float), 0x0)                                                      \
  X(Member, ZCVector3, mGravity, ZREFL_RECORD(ZCVector3), 0x0)                                                  \
  X(Member, ZOClass*, mGameLogicClass, ZREFL_CLASS(ZOClass), 0x0)                                               \
  X(Member, ZUArray<ZEEntity*>, mEntities, ZREFL_CLASS(ZEEntity), 0x0)                                          \
  X(Member, ZUArray<ZOStrudelPiece*>, mStrudelPieces, ZREFL_CLASS(ZOStrudelPiece), 0x0)                         \
  X(Member, ZUArray<ZCEntityNetChannelPair>, mEntityNetChannelPairs, ZREFL_RECORD(ZCEntityNetChannelPair), 0x0) \
  X(Member, ZEEntity*, mCSGEntity, ZREFL_CLASS(ZEEntity), 0x0)

class ZOSector : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSECTOR_MEMBERS)

  // Arrays start empty; every other value comes from the class's template.
  ZOSector() = default;

  // Member paths compare case-sensitively: the camera planes apply at once without marking the
  // container for a save, the groups and their descriptions mark nothing, anything else is
  // the object's own handling.
  void OnMemberVarChanged(const ZChar* inPath) override;
  ZOSector* AsSector() override { return this; }
  // Templates get only the object's post-load. Editor: restores the camera bookmarks, then the
  // camera planes. Elsewhere: the editor's entity groups are dropped.
  void PostLoad() override;
  // Writes the camera bookmarks, then renames the sector "<container name>Sector".
  void PreSave() override;

  // Ticks every entity, re-reading the count each step; a destroyed entity leaves mEntities
  // when it is reached (back to the pool, or flagged garbage). While the game is paused only
  // entities with mTickWhenGamePaused are looked at.
  void Tick();
  // Joins gUniverse->mSectors: donks into the world (last to first, nulls dropped), then the
  // initial collisions of colliding entities without impact effects.
  void AddToUniverse();
  // Leaves the universe (the first sector stays listed) and empties mEntities. Editor: false
  // when the sector has no container or its save prompt is cancelled.
  bool Unload();
  // Near then far plane onto the main window's camera view: the only one, or the last.
  void ApplyCameraPlanes();
  // Gravity, then fixed-step timing, onto the universe's physics scene when the runtime is on.
  void ApplyPhysicsSettings();
  // Rebuilds mEntityNetChannelPairs from the entities' channels (-1: none).
  void BuildEntityNetChannelPairs();
  // Folds the solid-geometry brush chains into the master CSG entity (CSGEntity.cpp).
  void BuildCSG();

  // The sector's console words (POOP, SECTORSETTINGS, BUILD ALL|CSG on the spawn sector), 1 for
  // them; any other line goes to the entities' handler, whose answer is returned.
  static int32 ExecuteCommand(const ZChar* inCommand);

  ZREFL_REFLECTED_CLASS(ZOSector)
};
