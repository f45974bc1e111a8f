// The universe (see Universe.h).
#include "engine/world/Universe.h"

#include "engine/render/CameraView.h"
#include "engine/render/FramePasses.h"

#include "engine/mesh/Donks.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/render/RenderView.h"
#include "engine/world/Entities.h"
#include "engine/world/GameConfiguration.h"
#include "engine/world/GameLogic.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/StockEntities.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/GarbageCollecting.h"
#include "foundation/object/NamedObjectRegistry.h"

ZREFL_DEFINE_RECORD(ZUGameOptionSetting, ZUGAMEOPTIONSETTING_MEMBERS)
ZREFL_DEFINE_RECORD(ZCAssaultParticipant, ZCASSAULTPARTICIPANT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUniverse, ZOUNIVERSE_MEMBERS)

ZOUniverse* gUniverse = nullptr;

namespace
{
// Perspective camera views take their clip planes from the last loaded sector.
bool GetLastSectorPlanes(float& outNear, float& outFar)
{
  if (!gUniverse || gUniverse->mSectors.IsEmpty() || !gUniverse->mSectors.GetLast())
    return false;
  outNear = gUniverse->mSectors.GetLast()->mNearPlaneDistance;
  outFar = gUniverse->mSectors.GetLast()->mFarPlaneDistance;
  return true;
}

// The comma expression sets the hook while the program's statics are initialised; the constant
// exists only to make that assignment run.
const bool sCameraPlanesHooked = (gCameraViewSectorPlanes = &GetLastSectorPlanes, true);

// The views light with the ambient colour of sector 1, or of sector 0 while it is the only one.
bool GetSectorAmbient(ZCByteColor& outColor, float& outBrightness)
{
  if (!gUniverse || gUniverse->mSectors.IsEmpty())
    return false;
  const ZOSector* sector = gUniverse->mSectors[gUniverse->mSectors.GetLength() > 1 ? 1 : 0];
  if (!sector)
    return false;
  outColor = sector->mAmbientLightColor;
  outBrightness = sector->mAmbientLightBrightness;
  return true;
}

const ZUArray<ZOLightDonk*>* GetWorldLights()
{
  return gUniverse ? &gUniverse->mLights : nullptr;
}

// The brain comes as a plain object. One that is not local, or whose avatar has no main entity,
// gives false and leaves outLocation untouched.
bool GetFocusLocation(ZOObject* inBrain, ZCVector3& outLocation)
{
  ZOLocalBrain* brain = dynamic_cast<ZOLocalBrain*>(inBrain);
  if (!brain || !brain->mAvatar || !brain->mAvatar->mMainEntity)
    return false;
  outLocation = brain->mAvatar->mMainEntity->mLocation;
  return true;
}

void SetInvisiblePerBrain(ZOObject* inBrain, const ZUArray<ZOVisibleDonk*>& inDonks)
{
  if (ZOLocalBrain* brain = dynamic_cast<ZOLocalBrain*>(inBrain))
    brain->ClearPerBrainInvisibility(inDonks);
}

// Set during static initialisation like the camera hook above. The hooks are filled by position,
// so their order must follow the fields of ZCFrameWorldHooks.
const bool sFrameHooksSet = (gFrameWorldHooks = ZCFrameWorldHooks{&GetSectorAmbient, &GetWorldLights,
                                                                  &GetFocusLocation, &SetInvisiblePerBrain},
                             true);
}  // namespace

// Switched on when a sector named "CastleTestSector" has loaded; it then steps the physics scene
// itself, twice a frame.
int32 gIsCastleTest = 0;

namespace
{
// A root-level object of the class under a one-word name (no container).
ZOObject* CreateNamedObject(ZOClass* inClass, const ZChar* inName)
{
  // Resolving the path fills in both the id and the container for the creation below. Null comes
  // back when the class is missing or the name does not resolve, and the callers assert on it.
  ZUID id;
  ZOObject* container = nullptr;
  if (!inClass || !ZFResolveObjectPath(id, container, inName, 1, 0))
    return nullptr;
  return ZFCreateObject(inClass, id, container, nullptr, nullptr, 0);
}
}  // namespace

// Accepts null, so a contact record with a missing donk simply has no owner on that side.
ZEEntity* ZFGetPhysicsBodyOwner(ZODonk* inBody)
{
  return inBody ? inBody->mOwner : nullptr;
}

ZUArray<ZCPhysicsCallbackRecord>* ZFGetPhysicsCallbackRecords()
{
  return gUniverse ? &gUniverse->mPhysicsCallbackRecords : nullptr;
}

// The test keeps a universe that is not the current one from clearing the pointer. In
// ZFDestroyUniverse the pointer is already null by the time the collection runs.
ZOUniverse::~ZOUniverse()
{
  if (gUniverse == this)
    gUniverse = nullptr;
}

ZOUniverse::ZOUniverse()
    : mParticleAndTemplatePool(nullptr),
      mDyingParticleSystemsStorage(nullptr),
      mTransientSector(nullptr),
      mSpawnSector(nullptr),
      mPhysicsEnvironment(nullptr),
      mPrimaryNavMesh(nullptr)
{
}

// The order within a frame matters: the sectors tick first, then the physics contacts are handed
// to their entities, and only then do the local brains tick, so a brain sees what the sectors and
// contacts did in this frame.
void ZOUniverse::Tick()
{
  if (gUseExternalPhysicsEngine && mPhysicsEnvironment)
    ZPhDrawDebugVisualization(mPhysicsEnvironment);
  // A sector ticked here may load another; the count is read on every pass.
  for (int32 i = 0; i < mSectors.GetLength(); ++i)
    mSectors[i]->Tick();
  UpdateLocalBrainNetStats();
  if (gUseExternalPhysicsEngine && mPhysicsEnvironment)
  {
    if (gIsCastleTest)
    {
      // Two half steps add up to the whole frame: a frame of 1/30 s is stepped as two of 1/60 s.
      // They come before the dispatch below.
      for (int32 step = 0; step < 2; ++step)
        ZPhStepSceneBlocking(mPhysicsEnvironment, gFrameDeltaTime * 0.5f);
    }
    DispatchPhysicsCallbackRecords();
  }
  for (int32 i = 0; i < mLocalPlayerAvatars.GetLength(); ++i)
  {
    if (ZOLocalBrain* brain = GetLocalPlayerBrain(i))
      brain->Tick();
  }
  mDefaultStrudelEnvironment.TickSustainedOperations();
}

void ZOUniverse::UpdateLocalBrainNetStats()
{
  for (int32 i = 0; i < mLocalPlayerAvatars.GetLength(); ++i)
  {
    if (ZOLocalBrain* brain = GetLocalPlayerBrain(i))
      brain->UpdateAvatarNetStats();
  }
}

// Slots may be empty and the index may be out of range; both give null, which lets callers walk
// the slots without checks of their own.
ZOLocalBrain* ZOUniverse::GetLocalPlayerBrain(int32 inIndex)
{
  if (inIndex < 0 || inIndex >= mLocalPlayerAvatars.GetLength())
    return nullptr;
  ZOAvatar* avatar = mLocalPlayerAvatars[inIndex];
  return avatar ? avatar->GetLocalBrain() : nullptr;
}

// For code that expects at most one local brain: a second one trips the assertion, and none gives
// null.
ZOLocalBrain* ZOUniverse::GetOnlyLocalBrain()
{
  ZOLocalBrain* toRet = nullptr;
  for (int32 i = 0; i < mLocalPlayerAvatars.GetLength(); ++i)
  {
    ZOLocalBrain* brain = GetLocalPlayerBrain(i);
    if (!brain)
      continue;
    ZFAssert(!toRet);
    toRet = brain;
  }
  return toRet;
}

ZOAvatar* ZOUniverse::GetFirstLocalPlayerAvatar()
{
  for (int32 i = 0; i < mLocalPlayerAvatars.GetLength(); ++i)
  {
    if (mLocalPlayerAvatars[i])
      return mLocalPlayerAvatars[i];
  }
  return nullptr;
}

// The slot index is the controller id. With the player in slot 0 and the brain on controller 2,
// slot 2 takes the avatar and slot 0 becomes empty. Only the first occupied slot other than the
// target is moved.
void ZOUniverse::MoveLocalPlayerToController(ZOLocalBrain* inBrain)
{
  const int32 controller = inBrain->mControllerId;
  // A controller without a slot has nowhere to move the player to.
  if (controller < 0 || controller >= mLocalPlayerAvatars.GetLength())
    return;
  for (int32 i = 0; i < mLocalPlayerAvatars.GetLength(); ++i)
  {
    if (i == controller || !mLocalPlayerAvatars[i])
      continue;
    mLocalPlayerAvatars[controller] = mLocalPlayerAvatars[i];
    mLocalPlayerAvatars[i] = nullptr;
    return;
  }
}

bool ZOUniverse::IsNearLocalCamera(const ZCVector3& inLocation, float inDistance)
{
  for (int32 i = 0; i < mLocalPlayerAvatars.GetLength(); ++i)
  {
    ZOLocalBrain* brain = GetLocalPlayerBrain(i);
    if (!brain || !brain->mCameraView)
      continue;
    const ZCVector3 offset = inLocation - brain->mCameraView->mLocation;
    // Comparing squares spares the root, and the border counts as near: an offset of (3, 4, 0)
    // gives 25 and passes for a distance of 5.
    if (offset.Dot(offset) <= inDistance * inDistance)
      return true;
  }
  return false;
}

bool ZOUniverse::IsGameFull(bool inUsePlayerLimit)
{
  ZOGameLogic* gameLogic = static_cast<ZOGameLogic*>(ZFGetGameLogic());
  // The condition is reported in the engine object's terms, as it always was.
  if (!gameLogic)
    ZFAssertFailed("gZarnith && gZarnith->mGameLogic", __FILE__, __LINE__);
  // Bots are not counted, so they do not make a game full.
  int32 humans = 0;
  for (int32 i = 0; i < mAvatars.GetLength(); ++i)
  {
    if (mAvatars[i] && mAvatars[i]->mIsHumanControlled)
      ++humans;
  }
  if (inUsePlayerLimit)
    return humans >= gameLogic->GetMaxPlayers();
  // Humans are taken to fill the private slots first. With 2 private and 6 public slots, 7 humans
  // leave 5 public ones and the game is open; 8 leave 6 and it is full. The comparison keeps the
  // count from going below zero.
  const int32 publicHumans = humans > gameLogic->mPrivateSlots ? humans - gameLogic->mPrivateSlots : 0;
  return publicHumans >= gameLogic->mPublicSlots;
}

// Shows each contact to both owners, and each one finds itself on the A side of the record. The
// record is turned round in place between the two calls, so an entity that wants to keep a contact
// should copy it and not hold the pointer.
void ZOUniverse::DispatchPhysicsCallbackRecords()
{
  for (int32 i = 0; i < mPhysicsCallbackRecords.GetLength(); ++i)
  {
    ZCPhysicsCallbackRecord& record = mPhysicsCallbackRecords[i];
    ZEEntity* ownerA = ZFGetPhysicsBodyOwner(record.mDonkA);
    ZEEntity* ownerB = ZFGetPhysicsBodyOwner(record.mDonkB);
    if (ownerA)
      ownerA->HandlePhysicsContact(&record, ownerB);
    // Runs even when side A has no owner; the entity is then told of a contact with null as the
    // other party.
    if (ownerB)
    {
      ZODonk* donk = record.mDonkA;
      record.mDonkA = record.mDonkB;
      record.mDonkB = donk;
      const ZPInt subIndex = record.mSubIndexA;
      record.mSubIndexA = record.mSubIndexB;
      record.mSubIndexB = subIndex;
      // The force on one body is the opposite of the force on the other, so its sign changes along
      // with the sides.
      record.mSumNormalForce = -record.mSumNormalForce;
      ownerB->HandlePhysicsContact(&record, ownerA);
    }
  }
  // The records are emptied once handled, so a contact is not delivered again in the next frame.
  mPhysicsCallbackRecords.Reset();
}

// One option away from its default is enough, provided it matters to the next game's mode. With
// mode bit 0x2, a changed option flagged 0x3 blocks posting, while one flagged 0x4 is ignored.
void ZOUniverse::UpdateNoLeaderboardWarning()
{
  // Both results go back to "no warning" first, so setting an option back to its default lifts the
  // warning at the next call.
  mNoLeaderboardWarning = ZUString();
  mShouldPostToLeaderboards = 1;
  // Start-up calls this before the engine object and its next game exist; without a next game
  // there is no mode for an option to matter to.
  const ZOGameConfiguration* nextGame = ZFGetNextGame();
  if (!nextGame)
    return;
  const uint32 modeBit = nextGame->GetModeBit();
  for (int32 i = 0; i < mGameOptions.GetLength(); ++i)
  {
    const ZUGameOptionSetting& option = mGameOptions[i];
    if (option.mIndex != option.mDefault && (static_cast<uint32>(option.mModeFlag) & modeBit))
    {
      mNoLeaderboardWarning = gIniCache.GetLocalizedString(u"NoLeaderboardWarning");
      mShouldPostToLeaderboards = 0;
      return;
    }
  }
}

void ZOUniverse::ClearPreservedAssets()
{
  mPreservedAssets.Clear();
}

// Takes an entity from the pool or creates one, then runs both through the same steps: placement,
// sector, transforms, donks, owner and spawn notice. The entity always goes into mSpawnSector.
ZEEntity* ZOUniverse::SpawnEntity(ZOClass* inToSpawn, const ZCVector3& inLocation,
                                  const ZCEulerRot& inRotation, ZOAvatar* inOwner, ZEEntity* inTemplate)
{
  // The conditions are reported as written.
  // clang-format off
  ZFAssert(mSpawnSector);
  ZFAssert(inToSpawn);
  ZFAssert(inToSpawn->IsChildOf( ZEEntity::sClass ));
  // The template has to be marked as one and be of the class asked for or derived from it, since
  // the new entity is built from it.
  ZFAssert(!inTemplate || ( inTemplate->IsTemplate() && inTemplate->IsOfClass( inToSpawn ) ));
  // clang-format on

  ZEEntity* entity = nullptr;
  // The pool may have nothing to give; the null it then returns leads to the ordinary creation
  // below.
  if (inTemplate && inTemplate->mShouldPool && inTemplate->mIndexInPool != -1 && mParticleAndTemplatePool)
    entity = mParticleAndTemplatePool->TakeFromTemplatePool(inTemplate);
  if (!entity)
    entity = static_cast<ZEEntity*>(ZFCreateObject(inToSpawn, ZUID(), mSpawnSector,
                                                   inTemplate ? static_cast<ZOObject*>(inTemplate) : nullptr,
                                                   nullptr, 0));
  // The arguments replace the placement the entity brought from its template or from an earlier
  // use in the pool.
  entity->mLocation = inLocation;
  entity->mRotation = inRotation;
  // The sector's list and the entity's mSector are set together, so that each side names the
  // other.
  mSpawnSector->mEntities.Append(entity);
  entity->mSector = mSpawnSector;
  // Both matrices are ready before the donks are added, so the donks join the world when their
  // owner already stands in its place.
  entity->mObjectToWorld.SetFromTranslationEulerRotAndScale(inLocation, inRotation, entity->mScale);
  entity->mWorldToObject.SetInverse(entity->mObjectToWorld);
  entity->AddDonksToWorld();
  if (gIsEditor)
    entity->MarkContainerNeedsSave();
  // Set before OnSpawned, so that the spawn code can already read the owning avatar.
  entity->mAvatar = inOwner;
  entity->OnSpawned();
  if (entity->mShouldCheckForMovementCollisions)
    entity->BeginInitialCollisions();
  // Comes last: if an entity from the pool still carries these flags, they stay set through
  // OnSpawned and the first collisions.
  entity->ClearFlags(EOF_IsDestroyed | EOF_IsPooled);
  return entity;
}

void ZFCreateUniverse()
{
  gUniverse = static_cast<ZOUniverse*>(CreateNamedObject(ZOUniverse::sClass, u"Universe"));
  ZFAssert(gUniverse);
  // As a root object the universe survives garbage collection until ZFDestroyUniverse takes the
  // mark away.
  gUniverse->SetIsRoot(true);

  ZOSector* sector = static_cast<ZOSector*>(CreateNamedObject(ZOSector::sClass, u"TransientSector"));
  ZFAssert(sector);
  // The transient sector becomes sector 0 and also the spawn sector, which SpawnEntity asserts to
  // be set.
  gUniverse->mTransientSector = sector;
  gUniverse->mSectors.Append(sector);
  gUniverse->mSpawnSector = sector;

  gUniverse->mDefaultStrudelEnvironment.mOwner = ZCEditNetworkOwner::Object(gUniverse);
  // Makes four empty slots, one for each controller id from 0 to 3. The array is never empty after
  // this, so code that looks for players has to test the entries and not the length.
  for (int32 i = 0; i < 4; ++i)
    gUniverse->mLocalPlayerAvatars.InsertFirst(nullptr);
  if (gUseExternalPhysicsEngine)
    gUniverse->mPhysicsEnvironment = ZPhCreateScene();
  gUniverse->mParticleAndTemplatePool =
      ZFCreateObjectOfClass<ZOParticleAndTemplatePool>(ZUID(), gUniverse, nullptr, nullptr);
  gNamedObjectRegistry.Register(u"Universe", gUniverse);
  // The six options the menus step (the game-option host functions): each is an index into the
  // game logic's table of that option, at its default, marked with the multiplayer modes it matters
  // to (length 0 and 1, kill goal 0, bot skill all, the assault times 2, sudden death 1).
  static const int32 kModeFlags[] = {0x3, 0x1, 0xf, 0x4, 0x4, 0x2};
  // Option order is part of the contract: the menus address an option by its place in this list.
  for (const int32 flags : kModeFlags)
  {
    ZUGameOptionSetting option;
    option.mModeFlag = flags;
    gUniverse->mGameOptions.Append(option);
  }
  gUniverse->UpdateNoLeaderboardWarning();
}

// Empties the world before freeing it: player lists, sectors and lights go first, then the
// collection deletes the objects, and the physics scene goes last. Without a universe it does
// nothing, so a second call has no effect.
void ZFDestroyUniverse()
{
  ZOUniverse* universe = gUniverse;
  if (!universe)
    return;
  universe->mPrimaryNavMesh = nullptr;
  universe->mAvatars.Clear();
  universe->mLocalPlayerAvatars.Clear();
  // Walking backwards keeps the remaining indices valid even if a sector leaves the list while it
  // unloads. The lights below are walked the same way for the same reason.
  for (int32 i = universe->mSectors.GetLastIndex(); i >= 0; --i)
  {
    ZOSector* sector = universe->mSectors[i];
    // Shutdown asks nobody to save.
    if (ZOContainer* container = sector->GetAbsoluteContainer())
      container->mNeedsSave = 0;
    sector->Unload();
  }
  for (int32 i = universe->mLights.GetLastIndex(); i >= 0; --i)
  {
    if (universe->mLights[i])
      universe->mLights[i]->RemoveFromWorld();
  }
  // With the root mark gone, the collection below is free to take the universe.
  universe->SetIsRoot(false);
  for (int32 i = 0; i < ZOObject::sObjectTable.GetLength(); ++i)
  {
    if (ZOObject* object = ZOObject::sObjectTable[i])
      object->ClearFlags(EOF_IsLoadedForEditing);
  }
  // The scene is kept in a local because the universe that held it is gone after the collection,
  // and the scene is released only then.
  void* scene = universe->mPhysicsEnvironment;
  universe->mPhysicsEnvironment = nullptr;
  // The collection frees the universe: nothing may reach it any more, not even the donks it
  // deletes in the same sweep (they find no universe and so no world to leave).
  gUniverse = nullptr;
  ZFCollectGarbage();
  if (gUseExternalPhysicsEngine && scene)
    ZPhReleaseScene(scene);
}

bool ZFIsSystemLinkGame()
{
  const ZOGameConfiguration* nextGame = ZFGetNextGame();
  return nextGame && nextGame->mIsSystemLink;
}

// Stands on the first matching entity once built, or on null when there is none. Callers read
// mCurrent, call Next and stop at null; the entities come sector by sector in list order.
ZUEntityIterator::ZUEntityIterator(ZOClass* inClass)
    : mSectorIndex(0), mSector(nullptr), mCurrent(nullptr), mEnd(nullptr), mClass(inClass)
{
  if (StartSector(0))
    SkipToValid();
}

// At the end mCurrent is null, and further calls leave it so.
void ZUEntityIterator::Next()
{
  if (!mCurrent)
    return;
  ++mCurrent;
  SkipToValid();
}

bool ZUEntityIterator::StartSector(int32 inSectorIndex)
{
  // Everything is cleared before the range test, so a failed start leaves the null that marks the
  // end of the walk.
  mSectorIndex = inSectorIndex;
  mSector = nullptr;
  mCurrent = nullptr;
  mEnd = nullptr;
  if (!gUniverse || inSectorIndex >= gUniverse->mSectors.GetLength())
    return false;
  mSector = gUniverse->mSectors[inSectorIndex];
  // The walk holds raw pointers into the sector's array. Code inside a loop must not make that
  // array grow, as SpawnEntity may do when it appends to the spawn sector.
  mCurrent = mSector->mEntities.GetBasePtr();
  mEnd = mCurrent + mSector->mEntities.GetLength();
  return true;
}

void ZUEntityIterator::SkipToValid()
{
  // An empty sector has mCurrent equal to mEnd and is passed over at once. The sector index rises
  // by one on each pass, so the loop ends at a match or when StartSector runs out of sectors.
  for (;;)
  {
    for (; mCurrent < mEnd; ++mCurrent)
    {
      ZEEntity* entity = *mCurrent;
      // Null places and entities marked as garbage are skipped; derived classes of mClass match as
      // well.
      if (entity && !entity->IsGarbage() && entity->IsOfClass(mClass))
        return;
    }
    if (!StartSector(mSectorIndex + 1))
      return;
  }
}
