#include "engine/world/Entities.h"

#include "engine/core/Zarnith.h"
#include "engine/mesh/Donks.h"
#include "engine/physics/Octree.h"
#include "engine/script/StrudelEnvironment.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/math/IntersectionTests.h"
#include "foundation/object/ReflectionConsole.h"

ZR_DEFINE_CLASS(ZOSustainedOperationTargetObject, ZOSUSTAINEDOPERATIONTARGETOBJECT_MEMBERS)
ZR_DEFINE_CLASS(ZEEntity, ZEENTITY_MEMBERS)

namespace
{
bool IsClient()
{
  return gZarnith && gZarnith->IsClient();
}

bool IsHost()
{
  return gZarnith && gZarnith->IsHost();
}

// Removes the entry at inIndex by moving the last one into its place.
void SwapRemove(ZUArray<ZEEntity*>& ioList, int32 inIndex)
{
  ioList[inIndex] = ioList.GetLast();
  ioList.RemoveLast();
}

// Fires the triggers of inOwner's list that are of the trigger kind, in the universe's default
// script environment, with the one-element argument list {inArgument}. An empty list fires
// nothing, so the trigger class is only looked up when there is something to fire.
enum EEntityTrigger
{
  EET_Collision,
  EET_Destroyed,
};

void FireEntityTriggers(ZEEntity* inOwner, ZEEntity* inTriggerer, EEntityTrigger inKind, int32 inArgument)
{
  if (!inOwner || inOwner->mStrudelTriggers.IsEmpty() || !gUniverse)
    return;
  ZOClass* triggerClass =
      ZFFindClass(inKind == EET_Collision ? u"Engine.ZOSTCollision" : u"Engine.ZOSTDestroyed");
  ZUArray<int32> arguments;
  arguments.Append(inArgument);
  ZCStrudelEnvironment::FireTriggersOfClass(&gUniverse->mDefaultStrudelEnvironment, inOwner->mStrudelTriggers,
                                            triggerClass, inOwner, inTriggerer, arguments);
}
}  // namespace

ZEEntity::ZEEntity() : mIndexInPool(-1)
{
}

ZEEntity::~ZEEntity() = default;

void ZEEntity::OnObjectInstanced(ZOObject* inInstancedObject)
{
  ZOSustainedOperationTargetObject::OnObjectInstanced(inInstancedObject);
}

void ZEEntity::PostLoad()
{
  mIndexInPool = -1;
  // Contacts are a run-time state: a saved list is stale.
  mCollidingEntities.Clear();
  for (int32 i = mAttachmentChildren.GetLength() - 1; i >= 0; --i)
    if (!mAttachmentChildren[i])
      mAttachmentChildren.RemoveAt(i);
  // A zero scale would make the transform singular.
  float* scale[3] = {&mScale.mX, &mScale.mY, &mScale.mZ};
  for (float* component : scale)
    if (*component == 0.0f)
      *component = 0.00001f;
  if (gIsEditor)
  {
    // Editor repair of the donk references comes with the editor.
  }
  // Decals are rebuilt by the level rather than owned by the entity.
  for (int32 i = mVisibleDonks.GetLength() - 1; i >= 0; --i)
  {
    ZOVisibleDonk* donk = mVisibleDonks[i];
    if (donk && !donk->IsOfClass(ZODecalDonk::sClass))
      continue;
    if (donk)
      donk->mOwner = nullptr;
    mVisibleDonks.RemoveAt(i);
  }
  ZOSustainedOperationTargetObject::PostLoad();
}

bool ZEEntity::ShouldReplicateToAvatar(ZOAvatar* inAvatar)
{
  return !(mExcludeAvatarFromReplication && inAvatar == mAvatar);
}

void ZEEntity::HandleNoLongerExistsOnHost()
{
  ZOSustainedOperationTargetObject::HandleNoLongerExistsOnHost();
  Destroy();
}

void ZEEntity::OnMemberVarReplicated(const ZUID& inMemberID)
{
  if (inMemberID == ZUID(u"mReplicationDestroyStage", 1) &&
      (mReplicationDestroyStage == 3 || mReplicationDestroyStage == 4))
    Destroy();
}

void ZEEntity::GetUniverseMapIcons(const ZCVector2& inMapPosition, float inAlpha, ZUArray<ZCMapIcon>* ioIcons)
{
  (void)inMapPosition;
  (void)inAlpha;
  (void)ioIcons;
}

void ZEEntity::GetMiniMapIcons(const ZCVector2& inMapPosition, float inAlpha, ZUArray<ZCMapIcon>* ioIcons)
{
  (void)inMapPosition;
  (void)inAlpha;
  (void)ioIcons;
}

void ZEEntity::HandleStrudelOperation(ZOStrudelOperation* inOperation, int32 inKind, int32 inArgument)
{
  (void)inOperation;
  (void)inKind;
  (void)inArgument;
}

void ZEEntity::OnInventoryChanged(ZOObject* inItem, bool inWasAdded)
{
  (void)inItem;
  (void)inWasAdded;
}

void ZEEntity::Tick()
{
  // A replicated copy on a client waits for the host's destroy stage instead.
  const bool waitsForHost = IsClient() && mNetChannelIndex != -1 && mReplicationDestroyStage != 0;
  if (!waitsForHost && mTimeToLive != 0.0f)
  {
    mTimeToLive -= gFrameDeltaTime;
    if (mTimeToLive <= 0.0f)
    {
      Destroy();
      return;
    }
  }
  if (mEverMoves)
    UpdateMovement();
  if (IsAnyFlags(EOF_IsDestroyed))
    return;
  for (int32 i = mVisibleDonks.GetLength() - 1; i >= 0; --i)
    if (mVisibleDonks[i])
      mVisibleDonks[i]->UpdateAttachment();
}

void ZEEntity::OnSpawned()
{
  if (!mShouldReplicate)
    mReplicationDestroyStage = 0;
  if (mShouldPool && mTemplate)
  {
    // A pooled entity may come back from a destroyed life with stage 3 or 4.
    if (ZEEntity* entityTemplate = mTemplate->AsEntity())
      mReplicationDestroyStage = entityTemplate->mReplicationDestroyStage;
  }
  mNavMeshTracker.SetEntityBeingTracked(this);
}

void ZEEntity::AddDonksToWorld()
{
  if (IsAnyFlags(EOF_EntityDonksInWorld))
    return;
  for (int32 i = mVisibleDonks.GetLength() - 1; i >= 0; --i)
  {
    ZOVisibleDonk* donk = mVisibleDonks[i];
    if (!donk)
      continue;
    if (!donk->mShouldOnlyLoadInEditor || gIsEditor)
    {
      donk->mOwner = this;
      donk->AddToWorld();
      continue;
    }
    donk->RemoveFromWorld();
    donk->SetFlags(EOF_IsGarbage);
    mVisibleDonks.RemoveAt(i);
    donk->mOwner = nullptr;
    // The dropped donk is garbage now: nothing may keep using it.
    if (mMainDonk == donk)
      mMainDonk = nullptr;
  }
  SetFlags(EOF_EntityDonksInWorld);
}

void ZEEntity::RemoveDonksFromWorld()
{
  for (ZOVisibleDonk* donk : mVisibleDonks)
    if (donk)
      donk->RemoveFromWorld();
  ClearFlags(EOF_EntityDonksInWorld);
}

void ZEEntity::OnDestroyed()
{
  // The creating factory forgets the entity once factories exist.
  if (!IsClient())
    FireEntityTriggers(this, this, EET_Destroyed, 0);
  if (IsHost() && (mReplicationDestroyStage == 1 || mReplicationDestroyStage == 2))
  {
    ZFAssert(mShouldReplicate);
    mReplicationDestroyStage += 2;
    ReplicateMemberVar(ZUID(u"mReplicationDestroyStage", 1), true);
  }
  // Joining clients learn which entities of loaded sectors are gone. An entity without a
  // channel has nothing to tell them, and -1 would end the list they receive early.
  if (gUniverse && mSector != gUniverse->mSpawnSector && mNetChannelIndex != -1)
    gUniverse->mDestroyedEntityChannels.Append(mNetChannelIndex);
}

void ZEEntity::SetAttachmentParent(ZEEntity* inParent)
{
  if (inParent == mAttachmentParent)
    return;
  if (ZEEntity* oldParent = mAttachmentParent)
  {
    oldParent->mAttachmentChildren.Remove(this);
    oldParent->OnAttachmentChildRemoved(this);
  }
  mAttachmentParent = inParent;
  if (inParent)
  {
    inParent->mAttachmentChildren.Append(this);
    UpdateAttachmentTransform();
    inParent->OnAttachmentChildAdded(this);
  }
}

// Substances play impact effects; the donks have none yet.
void ZEEntity::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  (void)inOther;
  (void)inHit;
}

bool ZEEntity::ShouldBlock(ZOVisibleDonk* inDonk)
{
  (void)inDonk;
  return true;
}

void ZEEntity::OnTransformChanged(bool inBroadcast)
{
  (void)inBroadcast;
  UpdateTransforms();
}

void ZEEntity::HandlePhysicsContact(ZCPhysicsCallbackRecord* inContact, ZEEntity* inOther)
{
  (void)inContact;
  (void)inOther;
}

void ZEEntity::TakeDamage(float inAmount, ZOAvatar* inSourceAvatar)
{
  (void)inAmount;
  (void)inSourceAvatar;
}

void ZEEntity::HandleHit(ZCHitRecord* inHit, ZPBool inFlag, ZOAvatar* inSourceAvatar)
{
  (void)inHit;
  (void)inFlag;
  (void)inSourceAvatar;
}

void ZEEntity::Die()
{
  Destroy();
}

// Factions come with the avatars; until then no entity is friend or foe.
int32 ZEEntity::GetRelationTo(ZEEntity* inOther)
{
  (void)inOther;
  return 0;
}

void ZEEntity::Destroy()
{
  if (IsAnyFlags(EOF_IsDestroyed))
    return;
  SetFlags(EOF_IsDestroyed);
  for (int32 i = mCollidingEntities.GetLength() - 1; i >= 0; --i)
    if (i < mCollidingEntities.GetLength())
      EndCollision(i, mCollidingEntities[i]);
  OnDestroyed();
  SetAttachmentParent(nullptr);
  for (int32 i = mAttachmentChildren.GetLength() - 1; i >= 0; --i)
  {
    if (i >= mAttachmentChildren.GetLength())
      continue;
    ZEEntity* child = mAttachmentChildren[i];
    if (child && child->mAttachmentParent == this)
      child->SetAttachmentParent(nullptr);
    else
      mAttachmentChildren.RemoveAt(i);
  }
  if (mExportParticleSystemsAfterDeath)
    ExportParticleSystems();
  RemoveDonksFromWorld();
}

void ZEEntity::AddVisibleDonk(ZOVisibleDonk* inDonk)
{
  // clang-format off
  ZFAssert(!IsAnyFlags( EOF_IsGarbage | EOF_IsDestroyed ));
  // clang-format on
  if (!inDonk)
    return;
  inDonk->mOwner = this;
  if (!IsTemplate())
    inDonk->AddToWorld();
  mVisibleDonks.Append(inDonk);
}

void ZEEntity::UpdateTransforms()
{
  mObjectToWorld.SetFromTranslationEulerRotAndScale(mLocation, mRotation, mScale);
  mWorldToObject.SetInverse(mObjectToWorld);
  for (ZOVisibleDonk* donk : mVisibleDonks)
    if (donk && !donk->mInvisible)
      donk->UpdateWorldTransform();
}

void ZEEntity::UpdateAttachmentTransform()
{
  if (!mAttachmentParent)
    return;
  ZCMatrix parentWorldToObject;
  parentWorldToObject.SetInverse(mAttachmentParent->mObjectToWorld);
  mAttachmentTransform.SetToProduct(parentWorldToObject, mObjectToWorld);
}

void ZEEntity::BeginCollision(ZCHitRecord* inHit)
{
  if (!inHit || !inHit->mHitDonk)
    return;
  ZEEntity* other = static_cast<ZODonk*>(inHit->mHitDonk)->mOwner;
  // An entity never touches itself (its own donks overlap its main donk).
  if (!other || other == this || mCollidingEntities.Contains(other))
    return;
  FireEntityTriggers(this, other, EET_Collision, 0);
  FireEntityTriggers(other, this, EET_Collision, 0);
  HandleImpact(other, inHit);
  if (IsAnyFlags(EOF_IsDestroyed) || other->IsAnyFlags(EOF_IsDestroyed))
    return;
  other->HandleImpact(this, inHit);
  if (IsAnyFlags(EOF_IsDestroyed) || other->IsAnyFlags(EOF_IsDestroyed))
    return;
  mCollidingEntities.Append(other);
  other->mCollidingEntities.Append(this);
}

void ZEEntity::EndCollision(int32 inIndex, ZEEntity* inOther)
{
  // The index is a hint: a stale one is looked up again.
  if (!mCollidingEntities.IsValidIndex(inIndex) || mCollidingEntities[inIndex] != inOther)
    inIndex = mCollidingEntities.Find(inOther);
  if (inIndex != -1)
    SwapRemove(mCollidingEntities, inIndex);
  if (inOther)
  {
    const int32 otherIndex = inOther->mCollidingEntities.Find(this);
    if (otherIndex != -1)
      SwapRemove(inOther->mCollidingEntities, otherIndex);
  }
  if (!IsAnyFlags(EOF_IsDestroyed))
  {
    FireEntityTriggers(this, inOther, EET_Collision, 1);
    OnCollisionEnded(inOther);
  }
  if (inOther && !inOther->IsAnyFlags(EOF_IsDestroyed))
  {
    FireEntityTriggers(inOther, this, EET_Collision, 1);
    inOther->OnCollisionEnded(this);
  }
}

void ZEEntity::BeginInitialCollisions()
{
  ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree;
  if (!mMainDonk || !root)
    return;
  ZUArray<ZOVisibleDonk*> donks;
  root->CollectDonksInBox(mMainDonk->mWorldSpaceBoundingBox, EDSF_NotMovementColliding, mMainDonk, donks);
  for (ZOVisibleDonk* donk : donks)
  {
    if (!donk->mOwner)
      continue;
    ZCHitRecord hit = {};
    hit.mHitDonk = donk;
    hit.mBoneIndex = -1;
    BeginCollision(&hit);
  }
}

ZUString ZEEntity::GetDisplayName() const
{
  if (mDescription.GetStringLength() > 0)
    return mDescription;
  return GetFullPath();
}

ZPInt ZEEntity::SetCollisionMembers(ZPBool inMovementBlocking, ZPBool inMovementColliding)
{
  (void)inMovementBlocking;
  (void)inMovementColliding;
  return 0;
}

int32 InvokeSetCollisionMembers(ZOObject* inObject, void* inParamBlock)
{
  ZCPBSetCollisionMembers* block = static_cast<ZCPBSetCollisionMembers*>(inParamBlock);
  block->mReturnValue = static_cast<ZEEntity*>(inObject)->SetCollisionMembers(block->inMovementBlocking,
                                                                              block->inMovementColliding);
  return block->mReturnValue;
}

// The destroy command joins this link of the chain with the entity's console words.
int HandleEntityConsoleCommand(const ZChar* inLine)
{
  return ZFExecuteReflectionCommand(inLine);
}
