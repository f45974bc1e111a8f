// The prototype modes' shared code: the proxies' reflection, the test-mode start, the main
// entity's replication and the brains' common duties.
#include "velmora/prototypes/PrototypeModes.h"

#include "engine/audio/AudioDriver.h"
#include "engine/mesh/AnimNetwork.h"
#include "engine/net/NetRole.h"
#include "engine/render/RenderView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"
#include "velmora/prototypes/CommandoBrain.h"
#include "velmora/prototypes/KlonkParts.h"

// Gives the prototype modes a few free functions, and most act on an avatar's local brain. A main
// entity, whether built by a brain or set by an avatar logic, goes through
// ZFSetPrototypeMainEntity, which stores it, tells the brain and, on a host, replicates it. The
// brains then get it back through ZFPrototypeMainEntityOf, which filters by class. The ears are
// created, applied and freed as one record held by the brain.
ZREFL_DEFINE_CLASS(TransporterAvatarLogicProxy, TRANSPORTERAVATARLOGICPROXY_MEMBERS)
ZREFL_DEFINE_CLASS(TransporterPlayerBrainProxy, TRANSPORTERPLAYERBRAINPROXY_MEMBERS)
ZREFL_DEFINE_CLASS(InterpTestAvatarLogicProxy, INTERPTESTAVATARLOGICPROXY_MEMBERS)

void ZFRespawnEveryAvatar(ZOGameLogic* inLogic)
{
  if (!inLogic || !gUniverse)
    return;
  // A respawn may add avatars (none of the modes does); the count is read on every pass.
  for (int32 i = 0; i < gUniverse->mAvatars.GetLength(); ++i)
    inLogic->SpawnMainEntity(gUniverse->mAvatars[i], nullptr, nullptr);
}

void ZFSetPrototypeMainEntity(ZOAvatar* inAvatar, ZEEntity* inEntity)
{
  if (!inAvatar)
    return;
  inAvatar->mMainEntity = inEntity;
  // The entity is stored before this call, so a brain that reads mMainEntity while handling the
  // change sees the new one.
  if (ZOLocalBrain* brain = inAvatar->GetLocalBrain())
    brain->OnMainEntityChanged();
  if (ZFIsHost())
  {
    static const ZUID sMainEntityID(u"mMainEntity", 1);
    inAvatar->ReplicateMemberVar(sMainEntityID, true);
  }
}

bool ZFBuildPrototypeBody(ZOAvatar* inAvatar, const ZCVector3& inLocation, const ZCEulerRot& inRotation,
                          const ZChar* inWho)
{
  // The brains with BuildBody, most derived first.
  static const struct
  {
    // The address of the class pointer, read at each use; a class that is still null is passed
    // over.
    ZOClass** mClass;
    void (*mBuild)(ZOLocalBrain*, const ZCVector3&, const ZCEulerRot&);
  } kBuilders[] = {
      {&KlonkPlayerBrain::sClass, [](ZOLocalBrain* inBrain, const ZCVector3& inAt, const ZCEulerRot& inRot)
       { static_cast<KlonkPlayerBrain*>(inBrain)->BuildBody(inAt, inRot); }},
      {&CommandoPlayerBrain::sClass, [](ZOLocalBrain* inBrain, const ZCVector3& inAt, const ZCEulerRot& inRot)
       { static_cast<CommandoPlayerBrain*>(inBrain)->BuildBody(inAt, inRot); }},
  };
  ZOLocalBrain* brain = inAvatar ? inAvatar->GetLocalBrain() : nullptr;
  for (const auto& builder : kBuilders)
  {
    if (brain && *builder.mClass && brain->IsOfClass(*builder.mClass))
    {
      builder.mBuild(brain, inLocation, inRotation);
      // BuildBody leaves its result in the avatar's mMainEntity. Storing it again changes nothing;
      // the call is made for the brain's notice and the host's replication.
      ZFSetPrototypeMainEntity(inAvatar, inAvatar->mMainEntity);
      return true;
    }
  }
  ZFPrintfOnce(gTextWriter, u"%ls: the avatar's brain cannot build a body", inWho);
  return false;
}

ZEEntity* ZFPrototypeMainEntityOf(ZOLocalBrain* inBrain, ZOClass* inClass)
{
  ZEEntity* entity = inBrain && inBrain->mAvatar ? inBrain->mAvatar->mMainEntity : nullptr;
  // A destroyed entity counts as none, so a brain that asks every frame stops steering it even
  // while the avatar still points to it.
  if (!entity || !inClass || !entity->IsOfClass(inClass) || entity->IsAnyFlags(EOF_IsDestroyed))
    return nullptr;
  return entity;
}

void ZFCreatePrototypeEars(ZOLocalBrain* ioBrain)
{
  if (!ioBrain)
    return;
  // Ears that exist are kept, so a second call only applies them again.
  if (!ioBrain->mEars)
    ioBrain->mEars = new ZUEars;
  ZFApplyPrototypeEars(ioBrain);
}

void ZFFreePrototypeEars(ZOLocalBrain* ioBrain)
{
  if (!ioBrain || !ioBrain->mEars)
    return;
  delete ioBrain->mEars;
  // The null makes a second free do nothing, which lets a brain free its ears both in Delete and
  // in its destructor.
  ioBrain->mEars = nullptr;
}

void ZFApplyPrototypeEars(ZOLocalBrain* inBrain)
{
  if (!inBrain || !inBrain->mEars || !gAudioDriver)
    return;
  gAudioDriver->SetEars(0, *inBrain->mEars);
  gAudioDriver->SetActiveListener(0);
}

void ZFBindPrototypeCameraView(ZOLocalBrain* ioBrain)
{
  ZURenderView* view = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  // The result may be null, so code that places the camera has to test mCameraView first. The
  // brain itself must not be null.
  ioBrain->mCameraView = view && !view->mCameraViews.IsEmpty() ? &view->mCameraViews[0] : nullptr;
  if (ioBrain->mCameraView)
    ioBrain->mCameraView->mBrain = ioBrain;
}

void ZFRequestPrototypeQuit()
{
  ZFRequestQuit(0);
}

ZOObject* ZFFindPrototypeObject(const ZChar* inPath, ZOClass* inClass, const ZChar* inWho)
{
  ZOObject* object = inPath ? ZFFindOrLoadObject(inPath) : nullptr;
  // A null inClass fails as a wrong class does, so callers may cast the result to the class they
  // asked for.
  if (object && inClass && object->IsOfClass(inClass))
    return object;
  ZFPrintfOnce(gTextWriter, u"%ls: missing or wrong class: %ls", inWho, inPath ? inPath : u"");
  return nullptr;
}

ZO3DAnimNetworkNode* ZFFindAnimNetworkNode(ZO3DAnimNetwork* inNetwork, const ZUID& inID)
{
  if (!inNetwork)
    return nullptr;
  for (ZO3DAnimNetworkNode* node : inNetwork->mAllNodes)
    if (node && node->mID == inID)
      return node;
  return nullptr;
}
