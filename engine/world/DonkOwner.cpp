// The entity's answers to what donks and the octree ask of a donk's owner
// (engine/mesh/DonkOwner.h).
#include "engine/mesh/DonkOwner.h"

#include "engine/mesh/Donks.h"
#include "engine/mesh/Lights.h"
#include "engine/net/NetRole.h"
#include "engine/particles/ParticleNodes.h"
#include "engine/world/Entities.h"
#include "engine/world/LightEntities.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/Universe.h"

// The reference aliases the entity's own matrix, so a holder sees later moves. UpdateTransforms
// rebuilds it; ReadPeriodicReplicationData writes mLocation alone, so the matrix can lag the
// location until the next rebuild.
const ZCMatrix& ZFGetDonkOwnerObjectToWorld(const ZEEntity* inOwner)
{
  return inOwner->mObjectToWorld;
}

// Worked out afresh on each call, so code that changes either hidden member must have the donks
// refreshed, as SetInvisible does through UpdateDonkSkipFlags.
uint32 ZFGetDonkOwnerSkipFlags(ZEEntity* inOwner)
{
  uint32 flags = inOwner->GetDonkSkipFlags();
  if (inOwner->mEditorInvisible)
    flags |= EDSF_EditorInvisible;
  if (inOwner->mInvisible)
    flags |= EDSF_Invisible;
  return flags;
}

// The entity-wide switch, which SetCollisionMembers sets even when there is no main donk.
// ZFShouldDonkOwnerBlock asks about one donk instead, and ZEEntity's own answer there is true.
bool ZFCanDonkOwnerBlock(const ZEEntity* inOwner)
{
  return inOwner->mCanBlock;
}

bool ZFShouldDonkOwnerBlock(ZEEntity* inOwner, ZOVisibleDonk* inDonk)
{
  return inOwner->ShouldBlock(inDonk);
}

bool ZFDonkOwnerShouldCollideWith(ZEEntity* inOwner, ZOVisibleDonk* inDonk, uint32 inFlags)
{
  return inOwner->ShouldCollideWith(inDonk, inFlags);
}

ZCVector3 ZFGetDonkOwnerVelocity(const ZEEntity* inOwner)
{
  return inOwner->mVelocity;
}

ZCVector3 ZFGetDonkOwnerDesiredVelocity(const ZEEntity* inOwner)
{
  return inOwner->mDesiredVelocity;
}

const ZCVector3& ZFGetDonkOwnerScale(const ZEEntity* inOwner)
{
  return inOwner->mScale;
}

const ZCEulerRot& ZFGetDonkOwnerRotation(const ZEEntity* inOwner)
{
  return inOwner->mRotation;
}

float ZFGetDonkOwnerCollisionRadius(ZEEntity* inOwner)
{
  return inOwner->GetCollisionRadius(inOwner->mLocation);
}

ZCBox3 ZFGetDonkOwnerWorldBoundingBox(ZEEntity* inOwner)
{
  // Measured at mLocation as it stands now, which may be newer than mObjectToWorld.
  return inOwner->GetWorldBoundingBoxAt(inOwner->mLocation);
}

bool ZFIsDonkOwnerRotating(const ZEEntity* inOwner)
{
  // Each component is tested by itself, so opposite turns don't cancel: (5, -5, 0) counts as
  // rotating.
  const ZCEulerRot& turn = inOwner->mRotationVelocity;
  return turn.mPitch != 0 || turn.mYaw != 0 || turn.mRoll != 0;
}

ZOVisibleDonk* ZFGetDonkOwnerMainDonk(const ZEEntity* inOwner)
{
  return inOwner->mMainDonk;
}

uint32 ZFGetDonkOwnerObjectFlags(const ZEEntity* inOwner)
{
  return inOwner->mFlags;
}

ZO2DBillboardSpriteDonk* ZFGetDonkOwnerLightSprite(ZEEntity* inOwner)
{
  // The class pointer is tested before IsOfClass uses it, and the cast below is valid only once
  // the owner is known to be a light.
  if (!inOwner || !ZELight::sClass || !inOwner->IsOfClass(ZELight::sClass))
    return nullptr;
  return static_cast<ZELight*>(inOwner)->mLightSprite;
}

ZUArray<ZOLightDonk*>* ZFGetWorldLights()
{
  return gUniverse ? &gUniverse->mLights : nullptr;
}

// Appends without clearing outDonks, and takes hidden entities and hidden donks too;
// ZFCollectWorldDonksForView is the filtered walk.
void ZFCollectWorldEntityDonks(ZUArray<ZOVisibleDonk*>& outDonks)
{
  if (!gUniverse)
    return;
  for (ZUEntityIterator it(ZEEntity::sClass); it.IsValid(); it.Next())
  {
    for (ZOVisibleDonk* donk : it.GetCurrent()->mVisibleDonks)
    {
      if (donk)
        outDonks.Append(donk);
    }
  }
}

void ZFCollectWorldDonksForView(bool inEditor, ZUArray<ZOVisibleDonk*>& outDonks)
{
  if (!gUniverse)
    return;
  for (ZUEntityIterator it(ZEEntity::sClass); it.IsValid(); it.Next())
  {
    ZEEntity* entity = it.GetCurrent();
    // Only the flag of the asking view counts: an entity with mInvisible 1 and mEditorInvisible 0
    // is skipped in the game but collected for the editor. A donk's own mInvisible, tested below,
    // hides it in both.
    if (inEditor ? entity->mEditorInvisible : entity->mInvisible)
      continue;
    for (ZOVisibleDonk* donk : entity->mVisibleDonks)
    {
      if (donk && !donk->mInvisible)
        outDonks.Append(donk);
    }
  }
}

// Particles tick on clients too; damage is the authority's alone.
void ZFDealParticleHitDamage(ZEEntity* inOwner, float inDamage)
{
  if (inOwner && ZFIsAuthority())
    inOwner->TakeDamage(inDamage, nullptr);
}

// Answers for mInvisible alone; mEditorInvisible shows up only in the skip flags.
bool ZFIsDonkOwnerInvisible(const ZEEntity* inOwner)
{
  return inOwner->mInvisible != 0;
}

bool ZFDoesDonkOwnerEverMove(const ZEEntity* inOwner)
{
  return inOwner->mEverMoves != 0;
}

int32 ZFGetDonkOwnerAmbulationType(const ZEEntity* inOwner)
{
  return inOwner->mAmbulationType;
}

int32 ZFGetDonkOwnerMovementType(const ZEEntity* inOwner)
{
  return static_cast<int32>(inOwner->mMovementType);
}

void ZFSetDonkOwnerLocationAndRotation(ZEEntity* inOwner, const ZCVector3& inLocation, const ZCEulerRot& inRotation)
{
  inOwner->SetLocationAndRotation(inLocation, inRotation, 0);
}

const ZCVector3& ZFGetDonkOwnerLocation(const ZEEntity* inOwner)
{
  return inOwner->mLocation;
}

void ZFSweepDonkOwnerTo(ZEEntity* inOwner, const ZCVector3& inLocation)
{
  // Keeps the current rotation, and passes 1 where ZFSetDonkOwnerLocationAndRotation passes 0.
  inOwner->SetLocationAndRotation(inLocation, inOwner->mRotation, 1);
}

void ZFSendAnimEventToDonkOwner(ZEEntity* inOwner, const ZUID& inEventID)
{
  inOwner->HandleAnimationEvent(inEventID);
}

void ZFAddVisibleDonkToOwner(ZEEntity* inOwner, ZOVisibleDonk* inDonk)
{
  inOwner->AddVisibleDonk(inDonk);
}

void* ZFGetWorldPhysicsEnvironment()
{
  return gUniverse ? gUniverse->mPhysicsEnvironment : nullptr;
}

bool ZFDoesUniverseExist()
{
  return gUniverse != nullptr;
}

void ZFResetMainWindowRenderTime()
{
  if (gWindowManager && gWindowManager->mMainWindow)
    gWindowManager->mMainWindow->mTimeOfLastRender = 0.0f;
}

ZOObject* ZFGetDonkOwnerAsObject(ZEEntity* inOwner)
{
  // The implicit conversion to the base class needs ZEEntity's full definition, which a forward
  // declaration can't give.
  return inOwner;
}

ZUArray<ZOVisibleDonk*>* ZFGetDonkOwnerVisibleDonks(ZEEntity* inOwner)
{
  return inOwner ? &inOwner->mVisibleDonks : nullptr;
}

// Cuts only the entity's side: the donk's mOwner, containers and place in the world stay as they
// were.
void ZFDetachDonkFromOwner(ZEEntity* inOwner, ZOVisibleDonk* inDonk)
{
  if (!inOwner)
    return;
  // Walking backwards keeps the unvisited indices valid after RemoveAt, and going on after a match
  // clears duplicates: detaching A from {A, B, A} leaves {B}.
  for (int32 i = inOwner->mVisibleDonks.GetLength() - 1; i >= 0; --i)
    if (inOwner->mVisibleDonks[i] == inDonk)
      inOwner->mVisibleDonks.RemoveAt(i);
  // The main donk is a second reference beside the list; left set, it would keep naming a donk the
  // entity no longer holds.
  if (inOwner->mMainDonk == inDonk)
    inOwner->mMainDonk = nullptr;
}

// The result points into the window's view array, so it shouldn't be kept across a change to that
// array. Null means no window manager, no main window or no views.
ZUCameraView* ZFGetMainWindowEyeView()
{
  ZURenderView* view = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  if (!view || view->mCameraViews.IsEmpty())
    return nullptr;
  // Only the editor's four-view layout moves the eye to the last view; two or three use the first.
  return view->mCameraViews.GetLength() == 4 ? &view->mCameraViews[3] : &view->mCameraViews[0];
}
