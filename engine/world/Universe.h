// The universe: the one world object of the running program. It owns the loaded sectors (the
// transient sector first, always), knows the sector that receives spawned entities, keeps the
// player records and the local players' slots, the physics scene, the default script
// environment, the entity pool and the per-game lists the game module fills. gUniverse points to
// it from ZFCreateUniverse (start-up, before the engine object) to ZFDestroyUniverse (shutdown);
// it is a collection root and is registered as "Universe" in the named-object registry.
//
// Everything here runs on the main thread.
//
// mAvatars and mLocalPlayerAvatars are typed but registered as plain object references until the
// avatar's type exists; mScoreboardEntries becomes ZOScoreboardEntry.
#pragma once

#include "engine/mesh/Lights.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/script/Strudel.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "engine/world/Sectors.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

class ZEEntity;
class ZENavMesh;
class ZOAvatar;
class ZODonk;
class ZOLocalBrain;
class ZOVisibleDonk;
class ZUPlatformThread;
class ZUPlatformWindow;

// A game option: mIndex the chosen value, mDefault the default one; mModeFlag has bit n set
// when the option matters for multiplayer mode n.
#define ZUGAMEOPTIONSETTING_MEMBERS(X)             \
  X(Member, ZPInt, mIndex, ZREFL_PRIM(Int), 0x0)      \
  X(Member, ZUString, mName, ZREFL_PRIM(String), 0x0) \
  X(Member, ZPInt, mModeFlag, ZREFL_PRIM(Int), 0x0)   \
  X(Member, ZPInt, mDefault, ZREFL_PRIM(Int), 0x0)

struct ZUGameOptionSetting
{
  ZREFL_DECLARE_MEMBERS(ZUGAMEOPTIONSETTING_MEMBERS)

  ZUGameOptionSetting() : mIndex(0), mModeFlag(0), mDefault(0) {}

  ZREFL_REFLECTED_RECORD(ZUGameOptionSetting)
};

// One player's results of an assault's first round.
#define ZCASSAULTPARTICIPANT_MEMBERS(X)                  \
  X(Member, ZUString, mPlayerName, ZREFL_PRIM(String), 0x0) \
  X(Member, ZPInt, mFaction, ZREFL_PRIM(Int), 0x0)          \
  X(Member, ZPInt, mCompoundScore, ZREFL_PRIM(Int), 0x0)    \
  X(Member, ZPInt, mScore, ZREFL_PRIM(Int), 0x0)            \
  X(Member, ZPInt, mAssists, ZREFL_PRIM(Int), 0x0)          \
  X(Member, ZPInt, mPointsCaptured, ZREFL_PRIM(Int), 0x0)   \
  X(Member, ZPInt, mDeaths, ZREFL_PRIM(Int), 0x0)           \
  X(Member, ZPBool, mIsBot, ZREFL_PRIM(Bool), 0x0)

struct ZCAssaultParticipant
{
  ZREFL_DECLARE_MEMBERS(ZCASSAULTPARTICIPANT_MEMBERS)

  ZCAssaultParticipant()
      : mFaction(0), mCompoundScore(0), mScore(0), mAssists(0), mPointsCaptured(0), mDeaths(0), mIsBot(0)
  {
  }

  ZREFL_REFLECTED_RECORD(ZCAssaultParticipant)
};

// One contacting pair of bodies of a physics step. A body is the donk that carries it; the
// body's owner is that donk's owning entity. The bodies are not references the collector
// follows: the list is emptied every tick.
// The owning entity of a body; null for none.
ZEEntity* ZFGetPhysicsBodyOwner(ZODonk* inBody);

#define ZOUNIVERSE_MEMBERS(X)                                                                               \
  X(Member, ZUArray<ZOObject*>, mPreservedAssets, ZREFL_CLASS(ZOObject), 0x0)                                  \
  X(Member, ZOParticleAndTemplatePool*, mParticleAndTemplatePool, ZREFL_CLASS(ZOParticleAndTemplatePool), 0x0) \
  X(Member, ZPBool, mSwapAssaultFactions, ZREFL_PRIM(Bool), 0x0)                                               \
  X(Member, ZPInt, mAssaultRoundNumber, ZREFL_PRIM(Int), 0x0)                                                  \
  X(Member, ZPInt, mAssaultFirstRoundPointsTaken, ZREFL_PRIM(Int), 0x0)                                        \
  X(Member, ZPFloat, mAssaultFirstRoundTime, ZREFL_PRIM(Float), 0x0)                                           \
  X(Member, ZUArray<ZUGameOptionSetting>, mGameOptions, ZREFL_RECORD(ZUGameOptionSetting), 0x0)                \
  X(Member, ZUArray<ZCAssaultParticipant>, mAssaultParticipants, ZREFL_RECORD(ZCAssaultParticipant), 0x0)      \
  X(Member, ZPFloat, mGameDurationCache, ZREFL_PRIM(Float), 0x0)                                               \
  X(Member, ZPFloat, mGameDurationIncreaseValueCache, ZREFL_PRIM(Float), 0x0)                                  \
  X(Member, ZPInt, mNumberOfBotsToSpawn, ZREFL_PRIM(Int), 0x0)                                                 \
  X(Member, ZOObject*, mDyingParticleSystemsStorage, ZREFL_CLASS(ZOObject), 0x0)                               \
  X(Member, ZOSector*, mTransientSector, ZREFL_CLASS(ZOSector), 0x0)                                           \
  X(Member, ZOSector*, mSpawnSector, ZREFL_CLASS(ZOSector), 0x0)                                               \
  X(Member, ZUArray<ZOSector*>, mSectors, ZREFL_CLASS(ZOSector), 0x0)                                          \
  X(Member, ZUArray<ZOAvatar*>, mAvatars, ZREFL_CLASS(ZOObject), 0x0)                                          \
  X(Member, ZUArray<ZOAvatar*>, mLocalPlayerAvatars, ZREFL_CLASS(ZOObject), 0x0)                               \
  X(Member, ZUArray<ZOLightDonk*>, mLights, ZREFL_CLASS(ZOLightDonk), 0x0)                                     \
  X(Member, ZUArray<ZPInt>, mDestroyedEntityChannels, ZREFL_PRIM(Int), 0x0)                                    \
  X(Member, ZUArray<ZCPhysicsCallbackRecord>, mPhysicsCallbackRecords, ZREFL_RECORD(ZCPhysicsCallbackRecord),  \
    0x0)                                                                                                    \
  X(Member, ZCStrudelEnvironment, mDefaultStrudelEnvironment, ZREFL_RECORD(ZCStrudelEnvironment), 0x0)         \
  X(Member, void*, mPhysicsEnvironment, ZREFL_PRIM(PtrMirror), 0x1)                                            \
  X(Member, ZUArray<ZCEntityNetChannelPair>, mEntityNetChannelPairsForNextLoadedSector,                     \
    ZREFL_RECORD(ZCEntityNetChannelPair), 0x0)                                                                 \
  X(Member, ZENavMesh*, mPrimaryNavMesh, ZREFL_CLASS(ZENavMesh), 0x0)                                          \
  X(Member, ZUArray<ZOObject*>, mScoreboardEntries, ZREFL_CLASS(ZOObject), 0x0)                                \
  X(Member, ZUArray<ZOObject*>, mPickups, ZREFL_CLASS(ZOObject), 0x0)                                          \
  X(Member, ZUArray<ZOObject*>, mObjectsWithSpawnablePickups, ZREFL_CLASS(ZOObject), 0x0)                      \
  X(Member, ZUString, mNoLeaderboardWarning, ZREFL_PRIM(String), 0x0)                                          \
  X(Member, ZPBool, mShouldPostToLeaderboards, ZREFL_PRIM(Bool), 0x0)

class ZOUniverse : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUNIVERSE_MEMBERS)

  ZOUniverse();
  // A freed universe is nobody's world any more: objects freed after it must not reach it.
  ~ZOUniverse() override;

  // One frame of the world (the engine tick, when not paused and no threaded load runs).
  void Tick();
  // The local brains' network statistics (the tick, or the engine tick while paused).
  void UpdateLocalBrainNetStats();

  // Local players. A slot's index is the controller number of the brain that drives it.
  // The local brain of slot inIndex; null outside the slots, for an empty slot, or an avatar
  // without a local brain.
  ZOLocalBrain* GetLocalPlayerBrain(int32 inIndex);
  // The brain of the single local player that has one (single-player paths); a second one is
  // a fatal assertion.
  ZOLocalBrain* GetOnlyLocalBrain();
  ZOAvatar* GetFirstLocalPlayerAvatar();
  // The first occupied slot other than inBrain's controller moves to that controller's slot.
  void MoveLocalPlayerToController(ZOLocalBrain* inBrain);
  // Some local player's camera eye is within inDistance of inLocation.
  bool IsNearLocalCamera(const ZCVector3& inLocation, float inDistance);

  // Whether another human may join. With inUsePlayerLimit: the humans reach the game logic's
  // GetMaxPlayers. Without: the humans beyond mPrivateSlots reach mPublicSlots. The engine's
  // game logic must exist.
  bool IsGameFull(bool inUsePlayerLimit);
  // Hands every contact record of the last step to the entities that own its donks, then
  // empties the list (its storage is kept).
  void DispatchPhysicsCallbackRecords();

  // mNoLeaderboardWarning and mShouldPostToLeaderboards from the game options and the next
  // game's multiplayer mode.
  void UpdateNoLeaderboardWarning();
  void ClearPreservedAssets();

  // A new entity of inToSpawn (or a pooled one of inTemplate) in mSpawnSector at the location.
  ZEEntity* SpawnEntity(ZOClass* inToSpawn, const ZCVector3& inLocation, const ZCEulerRot& inRotation,
                        ZOAvatar* inOwner, ZEEntity* inTemplate);

  // Console lines that reach the universe: its words (sectors, collection, debugging switches)
  // answer 1, also with missing or bad arguments; every other line goes on to the sectors'
  // handler. Main thread only.
  int32 ExecuteCommand(const ZChar* inCommand);
  // The editor's question about a view setting (LIGHTINGTYPE or LT, SHOW); 1 when outValue
  // was written.
  int32 QueryViewSetting(const ZChar* inQuery, int32& outValue);

  // Sector loading (SectorLoading.cpp). A sector name is a container identifier looked up in the
  // file manager's table; an empty name asks the user for a file first. In the editor the load
  // is done on return; in the game it runs on the thread "ZOUniverse::LoadSectorThread" and the
  // engine tick takes it over (ZOZarnith::HandleSectorFinishedLoading).
  void LoadSector(ZUString inName);
  // Body of the game's load thread; its user data is a heap ZUString the thread frees.
  static void LoadSectorThread(ZUPlatformThread* inThread);
  // The load itself: unload all, load the container, join its sectors, create the game logic.
  void FinishLoadingSector(ZUString inName);
  // Unloads every sector but the transient one; false when the editor user cancels a save
  // prompt (nothing is unloaded then).
  bool UnloadAllSectors();
  // Empties the per-game state between games; a sector still alive afterwards is fatal.
  void ResetForNewGame();
  // Before reloading the loaded sector: keeps the meshes, particle systems and sounds of other
  // containers alive in mPreservedAssets through the unload's collections.
  void PreserveAssetsForReload(const ZChar* inNextSectorName);
  // Saves the container of mSpawnSector (editor: behind the progress window); the result of
  // ZOContainer::Save, 0 when there is no container to save.
  int32 SaveSector(bool inSaveAs);
  // Bodies of the editor's progress-bar threads; user data is the progress window.
  static void LoadSectorProgressBarThread(ZUPlatformThread* inThread);
  static void SaveSectorProgressBarThread(ZUPlatformThread* inThread);
  // The editor's progress window for a load or save: the dialog "EditorObjects.ProgressBarDialog"
  // (missing: fatal "theScreen") in a window "ProgressBar!" at (100, 100), cleared grey, its
  // bar at 0 and not done. Null without a window manager.
  static ZUPlatformWindow* OpenProgressWindow();
  // Sets the window's bar done and waits for its progress thread (100000 ms), which closes it.
  static void EndProgressWindow(ZUPlatformWindow* inWindow, ZUPlatformThread* inThread);

private:
  // Step 8 of the load outside the editor: navigation, game logic, camera planes, pregame menu.
  void StartLoadedSector(ZOSector* inSector);

public:
  ZREFL_REFLECTED_CLASS(ZOUniverse)
};

extern ZOUniverse* gUniverse;

// Creates the universe with its transient sector (start-up, before the engine object).
void ZFCreateUniverse();
// Unloads every sector without a save prompt, drops the universe's root and runs a full
// collection (shutdown). Nothing when there is no universe.
void ZFDestroyUniverse();

// Debug-drawing switches of the universe's console words: 2D sprite collision outlines,
// navigation meshes, the ships' AI; gBotsBrainDead stops the game's bots from thinking and
// gGJKSwitch is read by nothing.
extern int32 gDrawSpriteCollision;  // defined with the animated sprite that reads it
extern int32 gDrawNavMesh;  // defined with the nav-mesh donk that reads it
extern int32 gDrawAIDebug;
extern int32 gBotsBrainDead;
extern int32 gGJKSwitch;
// TESTSWEEPS: the sweep test and profile of the spawn sector (engine/script/SweepTestStrudel.cpp).
void ZFRunSweepTestAndProfile(ZOSector* inSector);

// The time scale the game's survival mode keeps aside; a load resets it with gTimeScale.
extern float gSavedTimeScale;

// Set while a threaded load's body runs (up to and including its last step): shutdown waits
// for it before tearing down what the load thread uses.
extern int32 gIsLoadThreadInBody;
// The main thread, out of the frame that asked for a threaded load, lets the load thread's body
// start (it waits until then). The engine tick calls it while it sleeps through a load.
void ZFLetLoadThreadStart();
// Waits (at most inMilliseconds) until no load thread runs its body; a load still running after
// that is fatal ("didFinish"). Quit, before the shutdown stages.
void ZFWaitForLoadThread(int32 inMilliseconds);

// True when the engine object has a next-game configuration that is a system-link game.
bool ZFIsSystemLinkGame();

// The entities of every sector of the universe, in sector order, that are not garbage and whose
// class is inClass or derives from it.
class ZUEntityIterator
{
public:
  explicit ZUEntityIterator(ZOClass* inClass);

  bool IsValid() const { return mCurrent != nullptr; }
  ZEEntity* GetCurrent() const { return mCurrent ? *mCurrent : nullptr; }
  void Next();

private:
  void SkipToValid();
  bool StartSector(int32 inSectorIndex);

  int32 mSectorIndex;
  ZOSector* mSector;
  ZEEntity** mCurrent;
  ZEEntity** mEnd;
  ZOClass* mClass;
};
