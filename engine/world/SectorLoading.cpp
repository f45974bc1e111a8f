// Sector loading, unloading and the reset between games (see Universe.h).
//
// A game load runs on the thread "ZOUniverse::LoadSectorThread" while the engine tick only
// sleeps. The hand-over goes through the engine object's mIsLoadingThreaded and
// mDidFinishLoadingThreaded (reached through WorldEngineFace.h), which stay plain reflected
// 32-bit members: the load thread stores mDidFinishLoadingThreaded with release order once
// everything it built is in place, and the main thread (the engine tick) reads both with
// acquire order, so the world the thread made is visible to the main thread before it ticks
// again. The thread's body waits for gMayLoadThreadStart, which the main thread stores (release)
// only once it has reached the engine tick's sleeping branch (or waits for the thread): a load
// asked for in the middle of a frame (a console line, a script operation during a sector's
// tick) must not unload sectors and collect garbage under the rest of that frame, which still
// ticks the sectors. gIsLoadThreadInBody is set before the thread starts and
// cleared (release) as the thread's very last step; shutdown waits on it, so nothing the thread
// still touches is torn down under it.
//
// Sector names are container identifiers looked up in the file manager's table; only a file the
// user picks in the open dialog enters that table here. Sector files are read by the checked
// container reader, which refuses a bad file with a log line.
#include <atomic>
#include <cstring>

#include "engine/mesh/Donks.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/Octree.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/render/RenderView.h"
#include "engine/ui/UIElements.h"
#include "engine/world/Avatar.h"
#include "engine/world/Damage.h"
#include "engine/world/DestructibleEntity.h"
#include "engine/world/Entities.h"
#include "engine/world/GameConfiguration.h"
#include "engine/world/GameLogic.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/StockEntities.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "engine/world/Universe.h"
#include "engine/world/ViewCommands.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/Clock.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/core/Random.h"
#include "foundation/core/RunningFlag.h"
#include "foundation/core/TestEvents.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/io/StreamFormat.h"
#include "foundation/io/ZarnithStream.h"
#include "foundation/object/AbsoluteMemoryReference.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/object/ReferenceSearch.h"
#include "foundation/platform/PlatformFunctions.h"

int32 gIsLoadThreadInBody = 0;
int32 gMayLoadThreadStart = 0;
float gSavedTimeScale = 1.0f;

namespace
{
constexpr const ZChar* kLoadWorkspaceFile = u"Workspace";

ZUPlatformWindow* GetMainWindow()
{
  return gWindowManager ? gWindowManager->mMainWindow : nullptr;
}

int32 LoadFlag(int32& inFlag)
{
  return std::atomic_ref<int32>(inFlag).load(std::memory_order_acquire);
}

void StoreFlag(int32& outFlag, int32 inValue)
{
  std::atomic_ref<int32>(outFlag).store(inValue, std::memory_order_release);
}

// The chains of references that keep inObject alive, one text per line; empty when none does
// (then "Alas, no root" is logged).
ZUString DescribeWhyAlive(ZOObject* inObject)
{
  ZUArray<ZCAbsoluteMemoryReference> path;
  ZFGetPathToRoot(inObject, path);
  if (path.IsEmpty())
    ZFPrintf(gTextWriter, u"Alas, no root");
  ZUString chains;
  for (int32 i = 0; i < path.GetLength(); ++i)
  {
    ZUString text;
    path[i].GetAsText(text);
    ZFPrintf(gTextWriter, u"%ls", text.GetCString());
    if (i > 0)
      chains += ZUString(u"\n");
    chains += text;
  }
  return chains;
}

void StopForSurvivingSector(ZOObject* inObject, const ZUString& inChains)
{
  ZFFatalError(u"FOUND A SECTOR AFTER UNLOADING ALL %ls!\nLet's see why still around: %ls",
               inObject->GetFullPath().GetCString(), inChains.GetCString());
}

// The sector leaves the world: the engine object is told, its script instances stop and its
// entities' donks leave the octree.
void TakeSectorOutOfWorld(ZOUniverse* inUniverse, ZOSector* inSector)
{
  ZFNotifySectorUnloading(inSector);
  inUniverse->mDefaultStrudelEnvironment.RemoveSustainedInstancesInContainer(inSector);
  for (int32 i = 0; i < inSector->mEntities.GetLength(); ++i)
  {
    if (inSector->mEntities[i])
      inSector->mEntities[i]->RemoveDonksFromWorld();
  }
}

bool IsOnContainerChain(ZOObject* inObject, const ZOObject* inAncestor)
{
  for (ZOObject* container = inObject->mLocalContainer; container; container = container->mLocalContainer)
  {
    if (container == inAncestor)
      return true;
  }
  return false;
}

// The first row of an earlier load of inContainer whose object is still alive, or -1.
int32 FindLiveRow(ZOContainer* inContainer)
{
  if (!inContainer->mStream || !inContainer->mStream->HasStreamInfo())
    return -1;
  const ZUArray<ZUStreamObjectTableRow>& rows = inContainer->mStream->mStreamInfo->mObjectTable;
  for (int32 i = 0; i < rows.GetLength(); ++i)
  {
    if (rows[i].mObject)
      return i;
  }
  return -1;
}
}  // namespace

void ZOUniverse::LoadSector(ZUString inName)
{
  gTimeScale = 1.0f;
  gSavedTimeScale = 1.0f;

  if (inName.GetStringLength() == 0 && gFileManager)
  {
    ZUArray<ZUFileDialogFilter> filters;
    ZUFileDialogFilter filter;
    filter.mDescription = ZUString(u"Sector File");
    filter.mPattern = ZUString(u"*.zsc");
    filters.Append(filter);
    const ZUString initialFolder =
        gIniCache.GetString(kLoadWorkspaceFile, u"FilePaths", u"OpenSectorInitialDir", u"");
    ZUString path;
    if (gFileManager->ShowOpenDialog(path, &filters, 0, nullptr, initialFolder.GetCString()))
    {
      inName = ZUPlatformFileManager::GetFileNameWithoutExtension(path);
      ZUString folder;
      path.GetPathPart(folder);
      gIniCache.SetString(kLoadWorkspaceFile, u"FilePaths", u"OpenSectorInitialDir", folder.GetCString());
      const ZUID containerID(inName.GetCString(), 1);
      const ZUString mapped = gFileManager->GetContainerFileName(containerID);
      if (mapped.GetStringLength() > 0 && !(mapped == path))
      {
        ZFShowMessage(
            u"There's already a container with name '%ls' mapped to file '%ls', so we can't open another",
            inName.GetCString(), mapped.GetCString());
        return;
      }
      if (mapped.GetStringLength() == 0)
        gFileManager->SetContainerFileName(containerID, path);
    }
  }

  // A sector name is only ever a container of the file manager's table: one without a file
  // (the configured start sector of a tree that has none, a mistyped console line) loads nothing.
  if (inName.GetStringLength() > 0 &&
      (!gFileManager ||
       gFileManager->GetContainerFileName(ZUID(inName.GetCString(), 1)).GetStringLength() == 0))
  {
    ZFPrintf(gTextWriter, u"No sector file for '%ls': nothing is loaded", inName.GetCString());
    inName = ZUString();
  }

  if (inName.GetStringLength() > 0)
  {
    ZFPrintf(gTextWriter, u"Starting to load sector %ls", inName.GetCString());
    if (gIsEditor)
    {
      ZUPlatformWindow* window = OpenProgressWindow();
      ZUPlatformThread* thread = nullptr;
      if (window && gThreadManager)
        thread = gThreadManager->CreateThread(
            LoadSectorProgressBarThread, u"ZOUniverse::LoadSectorProgressBarThread", window, ETF_Waitable);
      // The window's copy of the dialog is referenced by nothing the collector follows, and
      // the load collects garbage while the progress thread reads the bar.
      ZOUIScreen* screen = window ? window->GetBottomScreen() : nullptr;
      const bool wasRoot = screen && screen->IsAnyFlags(EOF_IsRoot);
      if (screen)
        screen->SetIsRoot(true);
      FinishLoadingSector(inName);
      ZFNoteTestEvent(u"loaded");
      // The thread asks the window to close; the window manager deletes it on its next pass.
      EndProgressWindow(window, thread);
      if (screen && !wasRoot)
        screen->SetIsRoot(false);
    }
    else if (ZFHasEngineObject() && gThreadManager)
    {
      StoreFlag(ZFEngineLoadingThreadedFlag(), 1);
      if (ZUPlatformWindow* mainWindow = GetMainWindow())
        mainWindow->mShouldRenderCameraViews = 0;
      ZUString* heapName = new ZUString(inName);
      StoreFlag(ZFEngineDidFinishLoadingThreadedFlag(), 0);
      if (ZOGameConfiguration* nextGame = ZFGetNextGame())
        nextGame->mNextSectorName = inName;
      if (ZUNetManager* netManager = ZUNetManager::sInstance)
      {
        netManager->mDiscardIncoming = 1;
        netManager->SetTimeoutsSuspended(1);
      }
      StoreFlag(gMayLoadThreadStart, 0);
      StoreFlag(gIsLoadThreadInBody, 1);
      gThreadManager->CreateThread(LoadSectorThread, u"ZOUniverse::LoadSectorThread", heapName, 0);
    }
  }

  if (ZUPlatformWindow* mainWindow = GetMainWindow())
    mainWindow->SetTitle(u"Voxaran: Q\u00b7L\u00b7M");
}

void ZOUniverse::LoadSectorThread(ZUPlatformThread* inThread)
{
  // Acquire: what the main thread's frame did to the world is visible before the unload.
  while (!LoadFlag(gMayLoadThreadStart))
    ZFSleep(1);
  ZUString* name = static_cast<ZUString*>(inThread->mUserData);
  const float now = static_cast<float>(ZFGetTime());
  uint32 seed = 0;
  std::memcpy(&seed, &now, sizeof(seed));
  ZFSeedRandom(seed);
  inThread->SetHardwareThread(2);

  gUniverse->FinishLoadingSector(*name);
  // A quit during the load: the program is stopping and the engine object is not told.
  if (!gIsRunning)
  {
    delete name;
    StoreFlag(gIsLoadThreadInBody, 0);
    return;
  }

  // Carried out by the main thread at the hand-over.
  ZFRequestUpdateNetworking();
  if (ZOGameConfiguration* nextGame = ZFGetNextGame())
    nextGame->mPreserveConnectedClients = 0;
  delete name;
  if (gShouldMarkOldGeneration)
    ZFMarkOldGeneration();
  StoreFlag(ZFEngineDidFinishLoadingThreadedFlag(), 1);
  if (ZUNetManager* netManager = ZUNetManager::sInstance)
  {
    netManager->mDiscardIncoming = 0;
    netManager->SetTimeoutsSuspended(0);
    ZFPrintf(gTextWriter, u"DONE LOADING SECTOR SHOULD BE ABLE TO GET PACKETS AND STUFF NOW");
  }
  // Last: from here on shutdown may tear down what the load used.
  StoreFlag(gIsLoadThreadInBody, 0);
}

void ZOUniverse::FinishLoadingSector(ZUString inName)
{
  if (gProfileManager)
    gProfileManager->OnLoadBegin();
  if (!ZFIsClient())
    ZFClearLevelContainerRequirements();

  if (UnloadAllSectors())
  {
    const ZUID containerID(inName.GetCString(), 1);
    // Kept assets are only a cache: one that still holds part of the earlier load of this
    // sector (a shared mesh using the sector's own material) would pass for a leak below, so
    // they all go and the collector frees what only they held.
    if (!mPreservedAssets.IsEmpty() && !gIsEditor)
    {
      ZOObject* previous = GetObject(containerID, nullptr);
      if (previous && previous->IsOfClass(ZOContainer::sClass) &&
          FindLiveRow(static_cast<ZOContainer*>(previous)) >= 0)
      {
        ZFPrintf(gTextWriter, u"Kept assets hold objects of %ls: letting them go before the reload",
                 inName.GetCString());
        mPreservedAssets.Clear();
        ZFCollectGarbage();
      }
    }
    ZOObject* found = GetObject(containerID, nullptr);
    ZOContainer* container =
        found && found->IsOfClass(ZOContainer::sClass) ? static_cast<ZOContainer*>(found) : nullptr;
    if (!container)
      container = ZFCreateContainerAtPath(inName.GetCString(), nullptr, nullptr);
    if (!container)
    {
      ZFPrintf(gTextWriter, u"Unable to make the container '%ls' of the sector", inName.GetCString());
      return;
    }

    // Rows of an earlier load of this container whose objects outlived the unload.
    const int32 liveRow = gIsEditor ? -1 : FindLiveRow(container);
    if (liveRow >= 0)
    {
      const ZUStreamObjectTableRow& row = container->mStream->mStreamInfo->mObjectTable[liveRow];
      ZOObject* object = row.mObject;
      ZFPrintf(gTextWriter, u"found a weird row at %i, with object id '%ls' and object %x", liveRow,
               row.mID.ToString().GetCString(),
               static_cast<uint32>(reinterpret_cast<std::uintptr_t>(object)));
      StopForSurvivingSector(object, DescribeWhyAlive(object));
      return;
    }

    container->Load();
    if (!gIsRunning)
      return;

    ZUArray<ZOSector*> loaded;
    for (ZUObjectIterator<ZOSector> it(ZOSector::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
    {
      if (it.GetCurrent()->IsInContainerTree(container))
        loaded.Append(it.GetCurrent());
    }
    for (int32 i = 0; i < loaded.GetLength(); ++i)
      loaded[i]->AddToUniverse();
    if (gIsEditor)
      mSpawnSector = mSectors.GetLast();
    // Whatever the load brought in that nothing references goes now.
    // The container itself outlives the collection even when nothing of it is referenced (a
    // file that held no sector): it is flagged again right after.
    const bool wasRoot = container->IsAnyFlags(EOF_IsRoot);
    container->SetIsRoot(true);
    container->Unload();
    container->SetIsRoot(wasRoot);
    container->SetFlags(EOF_IsLoadedForEditing);

    if (!gIsEditor && mSectors.GetLength() == 2)
      StartLoadedSector(mSectors[1]);
  }

  ZFPrintf(gTextWriter, u"Done loading sector %ls", inName.GetCString());

  ZUNetManager* netManager = ZUNetManager::sInstance;
  if (ZFIsHost() && netManager)
  {
    netManager->mAcceptingHellos = 1;
    netManager->SetTimeoutsSuspended(0);
    ZFPrintf(gTextWriter, u"SWAPPING PARITY");
    netManager->mParity = netManager->mParity == 0 ? 1 : 0;
    ZFPrintf(gTextWriter, u"Okay, now accepting them again, and game logic is %ls",
             ZOObject::GetName(ZFGetGameLogic()).GetCString());
  }

  if (gProfileManager)
    gProfileManager->OnLoadEnd();
  mPreservedAssets.Clear();
}

void ZOUniverse::StartLoadedSector(ZOSector* inSector)
{
  for (int32 i = 0; i < inSector->mEntities.GetLength(); ++i)
  {
    ZEEntity* entity = inSector->mEntities[i];
    if (entity && ZENavMesh::sClass && entity->IsOfClass(ZENavMesh::sClass))
    {
      mPrimaryNavMesh = static_cast<ZENavMesh*>(entity);
      ZFPrintf(gTextWriter, u"FOUND A NAVMESH ENTITY, MAKING IT THE PRIMARY!");
      break;
    }
  }
  for (ZUEntityIterator it(ZEEntity::sClass); it.IsValid(); it.Next())
  {
    ZEEntity* entity = it.GetCurrent();
    if (!entity->ShouldTrackOnNavMesh())
      continue;
    entity->mNavMeshTracker.mShouldTrack = 1;
    entity->mNavMeshTracker.SetEntityBeingTracked(entity);
  }

  ZOGameLogic* logicTemplate = inSector->mGameLogicTemplate;
  ZOClass* logicClass = nullptr;
  if (logicTemplate)
    logicClass = logicTemplate->mClass;
  else if (inSector->mGameLogicClass)
    logicClass = inSector->mGameLogicClass;
  else
    logicClass = ZFFindClass(
        gIniCache.GetString(u"Config", u"Game", u"DefaultLogic", u"Engine.ZOGameLogic").GetCString());
  // A class name in the configuration that names no game-logic class leaves the game without one.
  if (!logicClass || !ZOGameLogic::sClass || !logicClass->IsChildOf(ZOGameLogic::sClass))
  {
    ZFPrintf(gTextWriter, u"No game logic class for sector %ls", inSector->GetFullPath().GetCString());
    return;
  }
  ZOGameLogic* logic =
      static_cast<ZOGameLogic*>(ZFCreateObject(logicClass, ZUID(), nullptr, logicTemplate, nullptr, 0));
  ZFSetGameLogic(logic);
  gNamedObjectRegistry.Register(u"Game", logic);
  gMaxQueuesInUseSinceLastLoad = 0;
  logic->PostSectorLoad();
  mSectors.GetLast()->ApplyCameraPlanes();
  if (!ZFIsClient())
  {
    ZFBuildLevelContainerRequirements();
    if (mSectors.GetLast()->mUsePreGameMenu)
      logic->ShowPregameMenu();
  }
}

bool ZOUniverse::UnloadAllSectors()
{
  mPrimaryNavMesh = nullptr;
  // The parked objects belong to what is unloaded: forgotten first, the collector frees them.
  if (mParticleAndTemplatePool)
    mParticleAndTemplatePool->Clear();
  const ZUArray<ZOSector*> sectors = mSectors;
  if (sectors.GetLength() > 1)
  {
    if (gIsEditor)
    {
      for (int32 i = 1; i < sectors.GetLength(); ++i)
      {
        ZOContainer* container = sectors[i]->GetAbsoluteContainer();
        if (container && !container->PromptSaveBeforeUnload())
          return false;
      }
    }
    while (mSectors.GetLength() > 1)
      mSectors.RemoveAt(mSectors.GetLastIndex());
    for (int32 i = 1; i < sectors.GetLength(); ++i)
    {
      ZOSector* sector = sectors[i];
      TakeSectorOutOfWorld(this, sector);
      if (ZOContainer* container = sector->GetAbsoluteContainer())
        container->Unload();
    }
  }
  mSpawnSector = mTransientSector;
  mTransientSector->Unload();
  ZFCollectGarbage();
  if (!gIsEditor)
  {
    const bool isEmpty = ZFIsOctreeEmpty(ZUDynOctreeNode::sRootOctree);
    ZFPrintf(gTextWriter, u"And Octree empty: %ls", isEmpty ? u"true" : u"false");
    // The condition is reported as written.
    // clang-format off
    ZFAssert(ZFIsOctreeEmpty( ZUDynOctreeNode::sRootOctree ));
    // clang-format on
  }
  return true;
}

void ZOUniverse::ResetForNewGame()
{
  if (mParticleAndTemplatePool)
    mParticleAndTemplatePool->Clear();
  mDestroyedEntityChannels.Clear();
  mPickups.Clear();
  mObjectsWithSpawnablePickups.Clear();

  for (int32 i = 0; i < mAvatars.GetLength(); ++i)
  {
    if (mAvatars[i])
      mAvatars[i]->SetIsGarbage(true);
  }
  for (int32 i = 0; i < mLocalPlayerAvatars.GetLength(); ++i)
  {
    if (!mLocalPlayerAvatars[i])
      continue;
    mLocalPlayerAvatars[i]->ReleaseLocalBrainState();
    mLocalPlayerAvatars[i]->SetIsGarbage(true);
  }

  if (ZUPlatformWindow* mainWindow = GetMainWindow())
    mainWindow->ShowLoadingScreen();
  mAvatars.Clear();
  mLocalPlayerAvatars.Clear();
  for (int32 i = 0; i < 4; ++i)
    mLocalPlayerAvatars.Append(nullptr);

  if (gProfileManager)
    gProfileManager->OnAllSectorsUnloaded();
  mDefaultStrudelEnvironment.Reset();

  if (mSpawnSector)
    mSpawnSector->mEntities.Clear();
  mLights.Clear();
  mPhysicsCallbackRecords.Clear();
  ZFClearPostponedDistortionSet();
  ZFSetGameLogic(nullptr);
  mDyingParticleSystemsStorage = nullptr;

  ZFCollectGarbage();

  for (ZUObjectIterator<ZOSector> it(ZOSector::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
  {
    ZOSector* sector = it.GetCurrent();
    if (sector->IsTemplate() || sector == mTransientSector)
      continue;
    const ZUString path = sector->GetFullPath();
    ZFPrintf(gTextWriter, u"WAH! FOUND A SECTOR AFTER UNLOADING ALL (%ls)! LET'S SEE WHY IT'S AROUND!",
             path.GetCString());
    StopForSurvivingSector(sector, DescribeWhyAlive(sector));
    return;
  }
}

void ZOUniverse::PreserveAssetsForReload(const ZChar* inNextSectorName)
{
  if (mSectors.GetLength() != 2)
    return;
  ZOContainer* container = mSectors[1]->GetAbsoluteContainer();
  if (!container || !(ZUString(container->mID.GetName()) == ZUString(inNextSectorName)))
    return;
  // The condition is reported as written.
  // clang-format off
  ZFAssert(mPreservedAssets.IsEmpty());
  // clang-format on
  if (!mPreservedAssets.IsEmpty())
    return;
  ZOClass* kept[] = {ZFFindClass(u"Engine.ZORigidMesh"), ZFFindClass(u"Engine.ZOParticleSystem"),
                     ZFFindClass(u"Engine.ZOSound")};
  for (int32 i = 0; i < ZOObject::sObjectTable.GetLength(); ++i)
  {
    ZOObject* object = ZOObject::sObjectTable[i];
    if (!object || object->IsGarbage())
      continue;
    bool isKeptClass = false;
    for (ZOClass* keptClass : kept)
      isKeptClass = isKeptClass || (keptClass && object->mClass == keptClass);
    if (!isKeptClass)
      continue;
    // What the sectors spawned or hold goes with them, and so does everything of the sector's
    // own container: the reload reads those objects afresh from its file, and one kept alive
    // would be found there as a survivor of the unload.
    if (IsOnContainerChain(object, mTransientSector) || IsOnContainerChain(object, container))
      continue;
    mPreservedAssets.Append(object);
  }
}

int32 gDrawAIDebug = 0;
int32 gBotsBrainDead = 0;
int32 gGJKSwitch = 0;

namespace
{
// The console's sector words name a container, never a file or a path out of the tree.
bool IsContainerIdentifier(const ZUString& inName)
{
  if (inName.GetStringLength() == 0)
    return false;
  const ZChar* text = inName.GetCString();
  for (int32 i = 0; text[i]; ++i)
  {
    if (text[i] == u'/' || text[i] == u'\\' || text[i] == u':' || (text[i] == u'.' && text[i + 1] == u'.'))
      return false;
  }
  return true;
}

// The loaded sector of a container: "<name>.Sector" as created, or "<name>.<name>Sector" as
// PreSave names a saved one. Nothing is loaded.
ZOSector* FindLoadedSector(const ZUString& inName)
{
  if (inName.GetStringLength() == 0)
    return nullptr;
  const ZUString paths[] = {ZUString::Format(u"%ls.Sector", inName.GetCString()),
                            ZUString::Format(u"%ls.%lsSector", inName.GetCString(), inName.GetCString())};
  for (const ZUString& path : paths)
  {
    ZOObject* object = ZFFindObject(path.GetCString());
    if (object && !object->IsGarbage() && object->IsOfClass(ZOSector::sClass))
      return static_cast<ZOSector*>(object);
  }
  return nullptr;
}

void SetPlayerName(ZOUniverse& ioUniverse, const ZChar* inArguments)
{
  ZUString name;
  ZFGetNextWord(name, inArguments);
  ZOAvatar* avatar = ioUniverse.GetFirstLocalPlayerAvatar();
  ZOLocalBrain* brain = avatar ? avatar->GetLocalBrain() : nullptr;
  if (!brain || name.GetStringLength() == 0)
    return;
  if (avatar->mAvatarLogic)
    avatar->mAvatarLogic->SetPlayerName(name);
  if (gProfileManager)
    gProfileManager->SetPlayerName(brain->mControllerId, name.GetCString());
}

void FireCommanderTriggers(ZOUniverse& ioUniverse, const ZChar* inArguments)
{
  ZUString name;
  ZFGetNextWord(name, inArguments);
  if (ZUPlatformWindow* mainWindow = GetMainWindow())
  {
    if (ZOUIScreen* top = mainWindow->GetTopScreen())
      top->FireCommanderTriggers(name);
  }
  const ZUString upper = name.ToUpper();
  for (int32 i = 0; i < ioUniverse.mSectors.GetLength(); ++i)
  {
    ZOSector* sector = ioUniverse.mSectors[i];
    if (!sector)
      continue;
    for (int32 j = 0; j < sector->mStrudelPieces.GetLength(); ++j)
    {
      ZOStrudelPiece* piece = sector->mStrudelPieces[j];
      if (piece && piece->IsOfClass(ZOSTCommander::sClass) && static_cast<ZOSTCommander*>(piece)->mName == upper)
        static_cast<ZOSTCommander*>(piece)->Trigger(&ioUniverse.mDefaultStrudelEnvironment, nullptr, nullptr, nullptr);
    }
  }
}

void AddSector(ZOUniverse& ioUniverse, const ZChar* inArguments)
{
  ZUString name;
  ZFGetNextWord(name, inArguments);
  if (!IsContainerIdentifier(name))
    return;
  const ZUString path = ZUString::Format(u"%ls.Sector", name.GetCString());
  // A second object of the same identifier in the container would shadow the first: a sector
  // already there is taken instead, and listed once.
  ZOObject* object = ZFFindObject(path.GetCString());
  if (!object || object->IsGarbage())
    object = ZFCreateObjectAtPath(ZOSector::sClass, path.GetCString(), nullptr, nullptr, 0);
  if (!object || !object->IsOfClass(ZOSector::sClass))
    return;
  ZOSector* sector = static_cast<ZOSector*>(object);
  if (ioUniverse.mSectors.Find(sector) < 0)
    ioUniverse.mSectors.Append(sector);
  ioUniverse.mSpawnSector = sector;
}

void EditSector(ZOUniverse& ioUniverse, const ZChar* inArguments)
{
  ZUString name;
  ZFGetNextWord(name, inArguments);
  if (!IsContainerIdentifier(name))
    return;
  if (ZOSector* sector = FindLoadedSector(name))
    ioUniverse.mSpawnSector = sector;
}

void QueryText()
{
  ZUString result;
  if (ZFQueryText(result, u"Test Query", u"I want text:", u"default text") == 0)
    ZFPrintf(gTextWriter, u"Query text resulted in %ls", result.GetCString());
  else
    ZFPrintf(gTextWriter, u"Query text was cancelled");
}

void UpdateAllDonks()
{
  for (ZUEntityIterator it(ZEEntity::sClass); it.IsValid(); it.Next())
    it.GetCurrent()->UpdateTransforms();
}
}  // namespace

int32 ZOUniverse::ExecuteCommand(const ZChar* inCommand)
{
  ZFAssert(!gThreadManager || ZFIsMainThread());
  const ZChar* cursor = inCommand ? inCommand : u"";
  ZUString word;
  ZFGetNextWord(word, cursor);
  word = word.ToUpper();
  if (word == u"GC")
  {
    ZFCollectGarbage();
    return 1;
  }
  if (word == u"TGC")
  {
    ZFCollectGarbageInSteps();
    return 1;
  }
  if (word == u"SETPLAYERNAME")
  {
    SetPlayerName(*this, cursor);
    return 1;
  }
  if (word == u"KILLFACTION")
  {
    ZUString faction;
    ZFGetNextWord(faction, cursor);
    ZFKillFaction(faction);
    return 1;
  }
  if (word == u"TS" || word == u"TESTSTRUDEL")
  {
    FireCommanderTriggers(*this, cursor);
    return 1;
  }
  if (word == u"ADDSECTOR")
  {
    AddSector(*this, cursor);
    return 1;
  }
  if (word == u"EDITSECTOR")
  {
    EditSector(*this, cursor);
    return 1;
  }
  if (word == u"LOADSECTOR")
  {
    ZUString name;
    ZFGetNextWord(name, cursor);
    // In a running game the level goes as between two games: its players and the game logic
    // that held the level's objects are let go, so nothing keeps the old sector alive.
    if (!gIsEditor && ZFHasEngineObject() && mSectors.GetLength() > 1 && !ZFEngineLoadingThreadedFlag())
    {
      UnloadAllSectors();
      ResetForNewGame();
      ZFCollectGarbage();
    }
    LoadSector(name);
    const ZUString path =
        mSpawnSector ? ZOObject::GetFullPath(mSpawnSector->GetAbsoluteContainer()) : ZUString();
    if (gIsEditor)
    {
      if (!(path == u"NewFile"))
        gIniCache.AddToRecentList(kLoadWorkspaceFile, u"LastFiveSectors", path.GetCString(), 5);
    }
    else if (ZFHasEngineObject())
    {
      // A load still running on its thread does it at the hand-over.
      if (ZFEngineLoadingThreadedFlag())
        ZFRequestUpdateNetworking();
      else
        ZFUpdateNetworking();
    }
    return 1;
  }
  if (word == u"UNLOADSECTOR")
  {
    ZUString name;
    ZFGetNextWord(name, cursor);
    if (ZOSector* sector = FindLoadedSector(name))
    {
      sector->Unload();
      ZFCollectGarbage();
    }
    else
    {
      ZFPrintf(gTextWriter, u"UNLOADSECTOR: no sector '%ls' is loaded", name.GetCString());
    }
    return 1;
  }
  if (word == u"SHADOWS")
  {
    ZFToggleEngineShadows();
    return 1;
  }
  if (word == u"SHADOWDIST")
  {
    ZFSetShadowDistance(cursor);
    return 1;
  }
  if (word == u"FARPLANE" || word == u"FARCLIP")
  {
    ZFSetFirstViewFarPlane(cursor);
    return 1;
  }
  if (word == u"NEARPLANE" || word == u"NEARCLIP")
  {
    ZFSetFirstViewNearPlane(cursor);
    return 1;
  }
  if (word == u"POSTPROCESS")
  {
    ZFToggleEnginePostProcessing();
    return 1;
  }
  if (word == u"SHOWDEPTH")
  {
    ZFToggleShowDepth();
    return 1;
  }
  if (word == u"DOF")
  {
    ZFDepthOfFieldCommand(cursor);
    return 1;
  }
  if (word == u"BLOOM")
  {
    ZFBloomCommand(cursor);
    return 1;
  }
  if (word == u"MOTIONBLUR")
  {
    ZFMotionBlurCommand(cursor);
    return 1;
  }
  if (word == u"QUERYTEXT")
  {
    QueryText();
    return 1;
  }
  if (word == u"COLLISION")
  {
    gDrawSpriteCollision = !gDrawSpriteCollision;
    return 1;
  }
  if (word == u"TOGGLEAI")
    return 1;
  if (word == u"FPS")
  {
    gShowFrameRate = !gShowFrameRate;
    return 1;
  }
  if (word == u"NAVMESH")
  {
    gDrawNavMesh = !gDrawNavMesh;
    return 1;
  }
  if (word == u"AIDEBUG")
  {
    gDrawAIDebug = !gDrawAIDebug;
    return 1;
  }
  if (word == u"BRAINDEAD")
  {
    gBotsBrainDead = !gBotsBrainDead;
    return 1;
  }
  if (word == u"SUICIDE" || word == u"OUCH")
  {
    ZFForceDamageFirstLocalPlayer(word == u"SUICIDE" ? 100000.0f : 100.0f);
    return 1;
  }
  if (word == u"STATS" || word == u"RESETSTATS")
  {
    ZFShowMessageBox(u"Stats are disabled in the current build.", nullptr, 0);
    return 1;
  }
  if (word == u"GJK")
  {
    gGJKSwitch = !gGJKSwitch;
    return 1;
  }
  if (word == u"CAMERAPRESET" || word == u"CP")
  {
    ZFCameraPresetCommand(cursor);
    return 1;
  }
  if (word == u"LIGHTINGTYPE" || word == u"LT")
  {
    ZFLightingTypeCommand(cursor);
    return 1;
  }
  if (word == u"SHOW")
  {
    ZFShowCommand(cursor);
    return 1;
  }
  if (word == u"FRUSTUM")
  {
    ZFToggleFrustumUpdate();
    return 1;
  }
  if (word == u"DEPTHBIAS")
  {
    ZFSetShadowDepthBias(cursor);
    return 1;
  }
  if (word == u"DEPTHSLOPESCALE")
  {
    ZFSetShadowDepthSlopeScale(cursor);
    return 1;
  }
  if (word == u"UPDATEALLDONKS")
  {
    UpdateAllDonks();
    return 1;
  }
  if (word == u"FRUSTUMCULLING")
  {
    ZFToggleFrustumCulling();
    return 1;
  }
  if (word == u"TESTSWEEPS")
  {
    ZFRunSweepTestAndProfile(mSpawnSector);
    return 1;
  }
  if (word == u"TOGGLEPARTICLETICK")
  {
    gTickParticles = !gTickParticles;
    return 1;
  }
  if (word == u"CHECKOCTREE")
  {
    ZFCheckOctree();
    return 1;
  }
  if (word == u"REBUILDOCTREE")
  {
    if (ZUDynOctreeNode::sRootOctree)
      ZUDynOctreeNode::sRootOctree->Rebuild();
    return 1;
  }
  if (word == u"PHYSDEBUG")
  {
    ZPhDebug();
    return 1;
  }
  return ZOSector::ExecuteCommand(inCommand);
}

void ZFLetLoadThreadStart()
{
  StoreFlag(gMayLoadThreadStart, 1);
}

void ZFWaitForLoadThread(int32 inMilliseconds)
{
  // The waiting main thread touches nothing the load uses.
  ZFLetLoadThreadStart();
  const double start = ZFGetTime();
  while (LoadFlag(gIsLoadThreadInBody) && (ZFGetTime() - start) * 1000.0 < inMilliseconds)
    ZFSleep(10);
  const bool didFinish = LoadFlag(gIsLoadThreadInBody) == 0;
  ZFAssert(didFinish);
}
