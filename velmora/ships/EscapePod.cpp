// The escape pod: a small ship that is invulnerable for a moment after launch, plays its launch
// sound once on every machine, and drops its parent ship's first pickup when it dies. Also the
// check every ship answers before its pilot ejects: is there room for the pod here?
#include "engine/audio/AudioDriver.h"
#include "engine/core/Zarnith.h"
#include "engine/mesh/Donks.h"
#include "engine/physics/Octree.h"
#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/platform/PlatformFunctions.h"
#include "velmora/objects/ObjectsUsedForShips.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"

namespace
{
// The octree query of the eject check: blocking and colliding donks, through the entities'
// collision filter.
constexpr uint32 kEjectCheckFlags = 34;
// The pod collides as a sphere.
constexpr int32 kSphereAmbulation = 1;
}  // namespace

void EscapePod::PlayEjectSound()
{
  if (mHasPlayedEjectSound)
    return;
  if (gAudioDriver && mEjectSound)
  {
    const float falloff = gZarnith ? gZarnith->mDefaultSoundMaxFalloffDistance : 0.0f;
    gAudioDriver->PlayPositionalSound(mEjectSound, mLocation, GetVelocity(), falloff, 0, 1.0f, 1.0f, 1);
  }
  mHasPlayedEjectSound = 1;
}

void EscapePod::HandleClientReceivedReplication()
{
  SkirmishShip::HandleClientReceivedReplication();
  PlayEjectSound();
  mShouldUseInvulnerableMaterial = 1;
}

void EscapePod::Tick()
{
  if (mSpawnTime > 0.0f && mShouldUseInvulnerableMaterial && gGameTime > mSpawnTime + mInvulnerableTime)
  {
    mShouldUseInvulnerableMaterial = 0;
    mIsDamageable = 1;
    UpdateMainMaterial();
  }
  SkirmishShip::Tick();
}

void EscapePod::OnSpawned()
{
  SkirmishShip::OnSpawned();
  PlayEjectSound();
  if (!mAvatar)
    return;
  mAvatar->mMainEntity = this;
  if (mAvatar->HasLocalBrain())
    if (ZOLocalBrain* brain = mAvatar->GetLocalBrain())
      brain->OnMainEntityChanged();
}

void EscapePod::Die()
{
  if (ZFIsAuthority())
  {
    SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
    const ObjectsUsedForShips* entry =
        logic ? ZFLastLadderFor(logic->mCommonPickupTemplate, mParentShipTemplate) : nullptr;
    if (entry && entry->mDispensedObjects.GetLength() > 0 && mParentShipTemplate)
      SpewPickup(entry->mDispensedObjects[0], true);
  }
  SkirmishShip::Die();
}

bool SkirmishShip::CanEjectEscapePod()
{
  if (!mEsapePodToUse)
    return false;
  if (mEsapePodToUse->mAmbulationType != kSphereAmbulation)
  {
    const ZChar* text = u"DESIGNER: The eject check supports only sphere collision for escape pods, and %ls is no "
                        u"sphere";
    const ZUString name = mEsapePodToUse->GetName();
    ZFShowMessage(text, name.GetCString());
    ZFFatalError(text, name.GetCString());
    return false;
  }
  ZUDynOctreeNode* octree = ZUDynOctreeNode::sRootOctree;
  if (!octree)
    return true;
  ZUArray<ZCHitRecord> hits;
  octree->CheckSphereOverlap(this, mLocation, mEsapePodToUse->GetCollisionRadius(mLocation), kEjectCheckFlags, hits);
  for (const ZCHitRecord& hit : hits)
    if (hit.mHitDonk && hit.mHitDonk->IsOfClass(ZOVisibleDonk::sClass) &&
        static_cast<ZOVisibleDonk*>(hit.mHitDonk)->mIsMovementBlocking)
      return false;
  return true;
}
