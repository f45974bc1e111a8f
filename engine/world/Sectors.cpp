#include "engine/world/Sectors.h"

#include "engine/mesh/Donks.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/PhysicsActors.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/render/RenderView.h"
#include "engine/world/Entities.h"
#include "engine/world/GameLogic.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"

ZREFL_DEFINE_RECORD(ZCEditorEntityGroup, ZCEDITORENTITYGROUP_MEMBERS)
ZREFL_DEFINE_RECORD(ZCEntityNetChannelPair, ZCENTITYNETCHANNELPAIR_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSector, ZOSECTOR_MEMBERS)

namespace
{
constexpr const ZChar* kSectorWorkspaceFile = u"Workspace";

ZURenderView* GetMainWindowView()
{
  return gWindowManager ? gWindowManager->mMainWindow : nullptr;
}

// The bookmark section: the name part of the sector's container; null without a container.
const ZChar* GetBookmarkSection(ZOSector* inSector)
{
  ZOContainer* container = inSector->GetAbsoluteContainer();
  return container ? container->mID.GetName() : nullptr;
}

ZUString BookmarkKey(const ZChar* inName, int32 inView)
{
  return ZUString::Format(u"%ls%i", inName, inView);
}

bool IsEnginePaused()
{
  return ZFIsGamePaused() != 0;
}
}  // namespace

void ZOSector::OnMemberVarChanged(const ZChar* inPath)
{
  const ZUString path(inPath);
  if (path == u"mNearPlaneDistance" || path == u"mFarPlaneDistance")
  {
    // Seen at once in the editor's views; a view setting is not a change to the level.
    if (GetMainWindowView())
      ApplyCameraPlanes();
    return;
  }
  if (path == u"mEntityGroups" || path == u"mDescription")
    return;
  ZOObject::OnMemberVarChanged(inPath);
}

void ZOSector::PostLoad()
{
  if (IsTemplate())
  {
    ZOObject::PostLoad();
    return;
  }
  if (gIsEditor)
  {
    ZURenderView* view = GetMainWindowView();
    const ZChar* section = GetBookmarkSection(this);
    if (view && section)
    {
      for (int32 i = 0; i < view->mCameraViews.GetLength(); ++i)
      {
        ZUCameraView* cameraView = &view->mCameraViews[i];
        if (!cameraView)
          continue;
        const ZCVector3 location(
            gIniCache.GetFloat(kSectorWorkspaceFile, section, BookmarkKey(u"X", i).GetCString(), 0.0f),
            gIniCache.GetFloat(kSectorWorkspaceFile, section, BookmarkKey(u"Y", i).GetCString(), 0.0f),
            gIniCache.GetFloat(kSectorWorkspaceFile, section, BookmarkKey(u"Z", i).GetCString(), 0.0f));
        const int32 pitch =
            gIniCache.GetInt(kSectorWorkspaceFile, section, BookmarkKey(u"Pitch", i).GetCString(), 0);
        const int32 roll = gIniCache.GetInt(kSectorWorkspaceFile, section, BookmarkKey(u"Roll", i).GetCString(), 0);
        const int32 yaw = gIniCache.GetInt(kSectorWorkspaceFile, section, BookmarkKey(u"Yaw", i).GetCString(), 0);
        // No bookmark (or an unreadable one) leaves the view where it is.
        if (location.mX == 0.0f && location.mY == 0.0f && location.mZ == 0.0f && pitch == 0 && roll == 0 &&
            yaw == 0)
          continue;
        cameraView->mFieldOfView =
            gIniCache.GetFloat(kSectorWorkspaceFile, section, BookmarkKey(u"FOV", i).GetCString(), 0.0f);
        cameraView->SetLocationAndRotation(location, ZCEulerRot(pitch, yaw, roll));
      }
    }
    ApplyCameraPlanes();
  }
  else
  {
    mEntityGroups.Clear();
  }
  ZOObject::PostLoad();
}

void ZOSector::PreSave()
{
  ZOContainer* container = GetAbsoluteContainer();
  // The transient sector has no container and is never saved.
  if (!container)
    return;
  const ZChar* section = container->mID.GetName();
  if (ZURenderView* view = GetMainWindowView())
  {
    for (int32 i = 0; i < view->mCameraViews.GetLength(); ++i)
    {
      const ZUCameraView* cameraView = &view->mCameraViews[i];
      if (!cameraView)
        continue;
      gIniCache.SetFloat(kSectorWorkspaceFile, section, BookmarkKey(u"X", i).GetCString(),
                         cameraView->mLocation.mX);
      gIniCache.SetFloat(kSectorWorkspaceFile, section, BookmarkKey(u"Y", i).GetCString(),
                         cameraView->mLocation.mY);
      gIniCache.SetFloat(kSectorWorkspaceFile, section, BookmarkKey(u"Z", i).GetCString(),
                         cameraView->mLocation.mZ);
      gIniCache.SetInt(kSectorWorkspaceFile, section, BookmarkKey(u"Pitch", i).GetCString(),
                       cameraView->mRotation.mPitch);
      gIniCache.SetInt(kSectorWorkspaceFile, section, BookmarkKey(u"Roll", i).GetCString(),
                       cameraView->mRotation.mRoll);
      gIniCache.SetInt(kSectorWorkspaceFile, section, BookmarkKey(u"Yaw", i).GetCString(),
                       cameraView->mRotation.mYaw);
      gIniCache.SetFloat(kSectorWorkspaceFile, section, BookmarkKey(u"FOV", i).GetCString(),
                         cameraView->mFieldOfView);
    }
  }
  // Saved sectors are named after their container; SetID re-enters the object under the new name.
  const ZUString name = ZUString::Format(u"%lsSector", section);
  SetID(ZUID(name.GetCString(), 1));
}

void ZOSector::Tick()
{
  const bool isPaused = IsEnginePaused();
  // Ticks may spawn (appending) or destroy entities: the count is read again every step.
  for (int32 i = 0; i < mEntities.GetLength(); ++i)
  {
    // An idle entity's tick is a few reads spread over the entity, its donk list and its donks,
    // each found through the one before: they are fetched a few entities ahead, in three stages.
    const int32 count = mEntities.GetLength();
    if (i + 8 < count && mEntities[i + 8])
      mEntities[i + 8]->PrefetchTickState(0);
    if (i + 5 < count && mEntities[i + 5])
      mEntities[i + 5]->PrefetchTickState(1);
    if (i + 2 < count && mEntities[i + 2])
      mEntities[i + 2]->PrefetchTickState(2);
    ZEEntity* entity = mEntities[i];
    if (!entity)
      continue;
    if (isPaused && !entity->mTickWhenGamePaused)
      continue;
    if (!entity->IsAnyFlags(EOF_IsDestroyed))
    {
      entity->Tick();
      continue;
    }
    // The next entry moves into this index and is visited next.
    mEntities.RemoveAt(i);
    --i;
    if (entity->mShouldPool)
    {
      ZOParticleAndTemplatePool* pool = gUniverse->mParticleAndTemplatePool;
      if (entity->mClass == ZEParticleSystemEntity::sClass)
        pool->ReturnParticleSystemEntity(entity);
      else
        pool->ReturnToPool(entity);
    }
    else
    {
      entity->SetIsGarbage(true);
    }
  }
}

void ZOSector::AddToUniverse()
{
  gUniverse->mSectors.Append(this);
  for (int32 i = mEntities.GetLength() - 1; i >= 0; --i)
  {
    if (!mEntities[i])
      mEntities.RemoveAt(i);
    else
      mEntities[i]->AddDonksToWorld();
  }
  // Overlaps present at load time start their contacts without impact effects.
  for (int32 i = mEntities.GetLength() - 1; i >= 0; --i)
  {
    ZEEntity* entity = mEntities[i];
    if (!entity || !entity->mMainDonk || !entity->mMainDonk->mIsMovementColliding)
      continue;
    const ZPBool playsImpactEffects = entity->mShouldPlaySubstanceImpactEffects;
    entity->mShouldPlaySubstanceImpactEffects = 0;
    entity->BeginInitialCollisions();
    entity->mShouldPlaySubstanceImpactEffects = playsImpactEffects;
  }
}

bool ZOSector::Unload()
{
  ZOContainer* container = GetAbsoluteContainer();
  if (gIsEditor && (!container || !container->PromptSaveBeforeUnload()))
    return false;
  ZFNotifySectorUnloading(this);
  gUniverse->mDefaultStrudelEnvironment.RemoveSustainedInstancesInContainer(this);
  for (int32 i = 0; i < mEntities.GetLength(); ++i)
  {
    if (mEntities[i])
      mEntities[i]->RemoveDonksFromWorld();
  }
  ZUArray<ZOSector*>& sectors = gUniverse->mSectors;
  if (sectors.IsEmpty() || sectors[0] != this)
    sectors.Remove(this);
  // The list is emptied before the container's collection, which may free this sector.
  mEntities.Clear();
  if (gIsEditor)
    container->Unload();
  return true;
}

void ZOSector::ApplyCameraPlanes()
{
  ZURenderView* view = GetMainWindowView();
  if (!view || view->mCameraViews.IsEmpty())
    return;
  // One view, or the last of several: the editor's four-view layout puts the perspective view
  // last, and a layout of two or three views has no fourth.
  ZUCameraView* cameraView = &view->mCameraViews.GetLast();
  if (!cameraView)
    return;
  cameraView->SetNearPlane(mNearPlaneDistance);
  cameraView->SetFarPlane(mFarPlaneDistance);
}

void ZOSector::ApplyPhysicsSettings()
{
  if (!gUseExternalPhysicsEngine || !gUniverse || !gUniverse->mPhysicsEnvironment)
    return;
  ZPhSetSceneGravity(gUniverse->mPhysicsEnvironment, mGravity.mX, mGravity.mY, mGravity.mZ);
  ZPhSetSceneTiming(gUniverse->mPhysicsEnvironment, mMaxTimestep, mMaxIterations);
}

void ZOSector::BuildEntityNetChannelPairs()
{
  mEntityNetChannelPairs.Clear(mEntities.GetLength());
  for (int32 i = 0; i < mEntities.GetLength(); ++i)
  {
    const ZEEntity* entity = mEntities[i];
    if (!entity || entity->mNetChannelIndex == -1)
      continue;
    const int32 channel = entity->mNetChannelIndex;
    // A pair holds 16 bits of each: a larger value would bind another entity or channel.
    if (i > kMaxEntityNetChannelPairValue || channel < 0 || channel > kMaxEntityNetChannelPairValue)
    {
      ZFPrintf(gTextWriter, u"Entity %i (%ls) with channel %i does not fit an entity channel pair: left out",
               i, entity->GetName().GetCString(), channel);
      continue;
    }
    ZCEntityNetChannelPair pair;
    pair.mEntityIndex = i;
    pair.mNetChannelIndex = channel;
    mEntityNetChannelPairs.Append(pair);
  }
}

int32 ZOSector::ExecuteCommand(const ZChar* inCommand)
{
  const ZChar* cursor = inCommand;
  ZUString word;
  ZFGetNextWord(word, cursor);
  word = word.ToUpper();
  if (word == u"POOP" || word == u"SECTORSETTINGS")
    return 1;
  if (word == u"BUILD")
  {
    ZUString what;
    ZFGetNextWord(what, cursor);
    what = what.ToUpper();
    if ((what == u"ALL" || what == u"CSG") && gUniverse && gUniverse->mSpawnSector)
      gUniverse->mSpawnSector->BuildCSG();
    return 1;
  }
  return HandleEntityConsoleCommand(inCommand);
}
