// The entity's answers to what donks and the octree ask of a donk's owner
// (engine/mesh/DonkOwner.h).
#include "engine/mesh/DonkOwner.h"

#include "engine/mesh/Donks.h"
#include "engine/net/NetRole.h"
#include "engine/particles/ParticleNodes.h"
#include "engine/world/Entities.h"

const ZCMatrix& ZFGetDonkOwnerObjectToWorld(const ZEEntity* inOwner)
{
  return inOwner->mObjectToWorld;
}

uint32 ZFGetDonkOwnerSkipFlags(ZEEntity* inOwner)
{
  uint32 flags = inOwner->GetDonkSkipFlags();
  if (inOwner->mEditorInvisible)
    flags |= EDSF_EditorInvisible;
  if (inOwner->mInvisible)
    flags |= EDSF_Invisible;
  return flags;
}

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

const ZCVector3& ZFGetDonkOwnerScale(const ZEEntity* inOwner)
{
  return inOwner->mScale;
}

const ZCEulerRot& ZFGetDonkOwnerRotation(const ZEEntity* inOwner)
{
  return inOwner->mRotation;
}

ZOVisibleDonk* ZFGetDonkOwnerMainDonk(const ZEEntity* inOwner)
{
  return inOwner->mMainDonk;
}

// Particles tick on clients too; damage is the authority's alone.
void ZFDealParticleHitDamage(ZEEntity* inOwner, float inDamage)
{
  if (inOwner && ZFIsAuthority())
    inOwner->TakeDamage(inDamage, nullptr);
}
