// Entities. The movement message (entity message kind 13, unreliable, on the entity's channel),
// 21 bytes in the sender's byte order (read with the connection's swap flag):
//   u8 13, f32 location x, f32 location y, u16 yaw (low 16 bits), u16 heading, u16 speed,
//   u16 desired heading, u16 desired speed, u16 desired yaw.
// A heading is atan2(vy, vx) in 1/65536 turns, read back signed; a speed is the horizontal
// magnitude in 1/255 units per second, unsigned. Only the horizontal plane travels: the
// receiver keeps its location z and only rescales its velocities' z.
// Outside values: a speed past the field's range is sent as 65535 (logged once per entity), a
// non-finite velocity as heading 0 and speed 0; a received message that is short or whose
// location is not finite is refused and changes nothing.
#include "engine/world/Entities.h"

#include <cmath>
#include <unordered_set>

#include "engine/mesh/Decals.h"
#include "engine/mesh/Donks.h"
#include "engine/render/Materials.h"
#include "engine/mesh/Substance.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/PacketStream.h"
#include "engine/physics/Octree.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/script/Strudel.h"
#include "engine/world/Avatar.h"
#include "engine/world/EntityFactory.h"
#include "engine/world/JointEntities.h"
#include "engine/world/MovementEncoding.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/io/StreamFormat.h"
#include "foundation/math/IntersectionTests.h"
#include "foundation/object/AbsoluteMemoryReference.h"
#include "foundation/object/ReflectionConsole.h"

ZREFL_DEFINE_CLASS(ZOSustainedOperationTargetObject, ZOSUSTAINEDOPERATIONTARGETOBJECT_MEMBERS)
ZREFL_DEFINE_CLASS(ZEEntity, ZEENTITY_MEMBERS)

namespace
{
// Removes the entry at inIndex by moving the last one into its place.
void SwapRemove(ZUArray<ZEEntity*>& ioList, int32 inIndex)
{
  ioList[inIndex] = ioList.GetLast();
  ioList.RemoveLast();
}

// Fires the triggers of inOwner's list that are of the trigger kind, in the universe's default
// script environment, with the one-element output list {inArgument}.
enum EEntityTrigger
{
  EET_Collision,
  EET_Destroyed,
};

void FireEntityTriggers(ZEEntity* inOwner, ZEEntity* inTriggerer, EEntityTrigger inKind, int32 inArgument)
{
  if (!inOwner || inOwner->mStrudelTriggers.IsEmpty() || !gUniverse)
    return;
  ZOClass* triggerClass = inKind == EET_Collision ? ZOSTCollision::sClass : ZOSTDestroyed::sClass;
  ZUArray<int32> arguments;
  arguments.Append(inArgument);
  ZCStrudelEnvironment::FireTriggersOfClass(&gUniverse->mDefaultStrudelEnvironment, inOwner->mStrudelTriggers,
                                            triggerClass, inOwner, inTriggerer, &arguments);
}
// Calls inVisit (slot) for every reference to a donk among the reflected members of the record
// at inBase: class by class up the parent chain, into nested records, arrays element by element.
// Only members typed as donks are followed, so no other kind of reference is ever read as one.
template <class Visit>
void VisitDonkReferences(ZORecord* inRecord, void* inBase, Visit& inVisit)
{
  for (ZORecord* record = inRecord; record; record = record->mParent)
  {
    for (int32 m = 0; m < record->mMemberVars.GetLength(); ++m)
    {
      const ZCMemberVar& member = record->mMemberVars[m];
      ZODataType* type = member.mDataType;
      if (!type)
        continue;
      const int32 code = type->mPrimitiveDataType;
      if (code != ZODataType::EPDT_Record && code != ZODataType::EPDT_Class)
        continue;
      ZORecord* memberRecord = static_cast<ZORecord*>(type);
      if (code == ZODataType::EPDT_Class && !memberRecord->IsChildOf(ZODonk::sClass))
        continue;
      uint8* elements = static_cast<uint8*>(inBase) + member.mOffset;
      int32 count = member.mArrayCount;
      if (member.mArrayCount == 0)
      {
        // A dynamic array member is a ZUArray whatever its element type.
        ZUArray<uint8>& array = *reinterpret_cast<ZUArray<uint8>*>(elements);
        count = array.mCount;
        elements = array.mData;
      }
      const uint32 room = type->GetCalcdSizeInRecord();
      for (int32 e = 0; e < count; ++e)
      {
        uint8* element = elements + static_cast<size_t>(e) * room;
        if (code == ZODataType::EPDT_Record)
          VisitDonkReferences(memberRecord, element, inVisit);
        else
          inVisit(*reinterpret_cast<ZODonk**>(element));
      }
    }
  }
}

// A donk made without a container becomes its entity's child: an entity's donks are its
// local-container children, which entering the world requires.
void AdoptDonk(ZEEntity* inEntity, ZOVisibleDonk* ioDonk)
{
  if (ioDonk->mLocalContainer)
    return;
  ioDonk->mLocalContainer = inEntity;
  ioDonk->mAbsoluteContainer = inEntity->GetAbsoluteContainer();
}

void ResetMainWindowRenderTime()
{
  if (gWindowManager && gWindowManager->mMainWindow)
    gWindowManager->mMainWindow->mTimeOfLastRender = 0.0f;
}

void TellEngineOfChange(ZOObject* inObject, const ZChar* inWhat)
{
  ZFNotifyObjectChanged(inObject, inWhat);
}
}  // namespace

void ZOSustainedOperationTargetObject::OnMemberVarChanged(const ZChar* inPath)
{
  TellEngineOfChange(this, inPath);
  ZONetworkObject::OnMemberVarChanged(inPath);
}

void ZOSustainedOperationTargetObject::Delete()
{
  if (mSustainedOperationInstanceData)
    mSustainedOperationInstanceData->ForgetTarget(this);
  ZONetworkObject::Delete();
}

ZEEntity::ZEEntity() : mIndexInPool(-1), mFactoryWhoCreatedMe(nullptr)
{
}

namespace
{
void ForgetSpeedClamp(const ZEEntity* inEntity);
}

ZEEntity::~ZEEntity()
{
  ForgetSpeedClamp(this);
}

void ZEEntity::OnMemberVarChanged(const ZChar* inPath)
{
  static const ZChar* const kTransformComponents[] = {u"mX", u"mY", u"mZ", u"mPitch", u"mYaw", u"mRoll"};
  bool isTransformComponent = false;
  for (const ZChar* component : kTransformComponents)
    if (ZFStrStr(inPath, component))
      isTransformComponent = true;
  const bool isDescription = ZFStrCmp(inPath, u"mDescription") == 0;

  if (isTransformComponent)
  {
    if (!IsTemplate())
      OnTransformChanged(true);
  }
  else if (ZFStrCmp(inPath, u"mAttachmentParent") == 0)
  {
    // The edit wrote the member directly: restore the real parent, then attach properly. A
    // parent in another sector, or the entity itself, is refused.
    ZEEntity* requested = mAttachmentParent;
    FindAttachmentParent();
    if (!requested || (requested != this && requested->mSector == mSector))
      SetAttachmentParent(requested);
  }
  else if (!isDescription)
  {
    if (ZFStrCmp(inPath, u"mInvisible") == 0)
    {
      // A shown rigid main donk takes back its materials' flags; a hidden one keeps only the
      // first bit, and every donk in the octree is marked to be relit, as on entering the world.
      if (!mInvisible)
      {
        if (mMainDonk && ZORigidMeshDonk::sClass && mMainDonk->IsOfClass(ZORigidMeshDonk::sClass))
        {
          ZORigidMeshDonk* rigid = static_cast<ZORigidMeshDonk*>(mMainDonk);
          for (ZODerivedMaterial* material : rigid->mMaterialToUse)
            if (material)
              rigid->mUsedMaterialFlags |= static_cast<uint32>(material->UpdateMaterialFlags());
        }
      }
      else
      {
        if (mMainDonk)
          mMainDonk->mUsedMaterialFlags = 1;
        for (ZOVisibleDonk* donk : mVisibleDonks)
          if (donk && donk->mOctreeNode)
            donk->mAreLightersInvalid = 1;
      }
    }
    else if (!IsTemplate())
    {
      UpdateTransforms();
    }
  }

  if (isDescription)
  {
    for (ZUEntityIterator it(ZEEntity::sClass); it.IsValid(); it.Next())
    {
      ZEEntity* other = it.GetCurrent();
      if (other != this && other->mDescription == mDescription)
        ZFPrintf(gTextWriter,
                 u"another entity exists with the description %ls, so you'd better change this one or all "
                 u"purgatory will break loose.",
                 mDescription.GetCString());
    }
  }

  // mInvisible, mEditorInvisible or what a subclass's GetDonkSkipFlags reads may have changed.
  UpdateDonkSkipFlags();
  ResetMainWindowRenderTime();
  ZOSustainedOperationTargetObject::OnMemberVarChanged(inPath);
}

void ZEEntity::OnObjectInstanced(ZOObject* inInstancedObject)
{
  // clang-format off
  ZFAssert(inInstancedObject && inInstancedObject->IsOfClass( ZODonk::sClass ));
  // clang-format on
  if (!inInstancedObject || !inInstancedObject->IsOfClass(ZODonk::sClass))
    return;
  RepairInstancedDonk(static_cast<ZODonk*>(inInstancedObject), gIsEditor != 0);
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
    RepairDonkReferences();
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

void ZEEntity::OnMemberVarRefChanged(ZCAbsoluteMemoryReference* inReference)
{
  if (!inReference || inReference->mMVList.IsEmpty())
    return;
  const ZCMemberVar* last = inReference->mMVList.GetLast().mMV;
  if (last && last->mID == ZUID(u"mScale", 1))
    SetScale(mScale);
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

void ZEEntity::HandleClientReceivedReplication()
{
  UpdateTransforms();
  UpdateDonkSkipFlags();
  // Its references arrive later: until then it is in no sector's list.
  if (mDanglingReferenceCount > 0)
  {
    if (gUniverse && gUniverse->mSpawnSector)
      gUniverse->mSpawnSector->mEntities.Remove(this);
    mSector = nullptr;
  }
  mNavMeshTracker.SetEntityBeingTracked(this);
}

void ZEEntity::OnMemberVarReplicated(const ZUID& inMemberID)
{
  if (inMemberID == ZUID(u"mReplicationDestroyStage", 1) &&
      (mReplicationDestroyStage == 3 || mReplicationDestroyStage == 4))
    Destroy();
}

void ZEEntity::GetUniverseMapIcons(const ZCVector2& inMapPosition, float inAlpha, ZUArray<ZCUniverseMapIconDonk>* ioIcons)
{
  (void)inMapPosition;
  (void)inAlpha;
  (void)ioIcons;
}

void ZEEntity::GetMiniMapIcons(const ZCVector2& inMapPosition, float inAlpha, ZUArray<ZCUniverseMapIconDonk>* ioIcons)
{
  (void)inMapPosition;
  (void)inAlpha;
  (void)ioIcons;
}

void ZEEntity::HandleStrudelOperation(ZOStrudelOperation* inOperation, int32 inInput, ZUArray<int32>* ioOutputs)
{
  (void)inInput;
  (void)ioOutputs;
  if (!inOperation)
    return;
  if (inOperation->IsOfClass(ZOSOSetVisible::sClass))
  {
    SetInvisible(!static_cast<ZOSOSetVisible*>(inOperation)->mIsVisible);
    return;
  }
  ZUString operationName;
  inOperation->GetDisplayName(operationName);
  ZFPrintf(gTextWriter, u"%ls can't handle the strudel operation %ls", GetDisplayName().GetCString(),
           operationName.GetCString());
}

void ZEEntity::OnInventoryChanged(ZOObject* inItem, bool inWasAdded)
{
  (void)inItem;
  (void)inWasAdded;
}

void ZEEntity::Tick()
{
  // A replicated copy on a client waits for the host's destroy stage instead. Most entities live
  // until destroyed: the network role is asked only of those with a time to live.
  if (mTimeToLive != 0.0f &&
      !(ZFIsClient() && mNetChannelIndex != -1 && mReplicationDestroyStage != 0))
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
      mVisibleDonks[i]->Tick();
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
      AdoptDonk(this, donk);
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
  if (mFactoryWhoCreatedMe && mFactoryWhoCreatedMe->IsOfClass(ZEEntityFactory::sClass))
    static_cast<ZEEntityFactory*>(mFactoryWhoCreatedMe)->RemoveActiveEntity(this);
  if (!ZFIsClient())
    FireEntityTriggers(this, this, EET_Destroyed, 0);
  if (ZFIsHost() && (mReplicationDestroyStage == 1 || mReplicationDestroyStage == 2))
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

void ZEEntity::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  if (!inOther || !inHit || !inHit->mHitDonk)
    return;
  if (!mShouldPlaySubstanceImpactEffects || !inOther->mShouldPlaySubstanceImpactEffects)
    return;
  if (ZOSubstance* substance = ZFGetDonkSubstance(inHit->mHitDonk))
    substance->PlayImpactEffect(inOther, this, inHit);
}

bool ZEEntity::ShouldBlock(ZOVisibleDonk* inDonk)
{
  (void)inDonk;
  return true;
}

void ZEEntity::OnTransformChanged(bool inBroadcast)
{
  // Edits are sent to the connected peers only by the editor: the entity's path and its new
  // place, as an object update by name (read by the engine object's session channel).
  if (inBroadcast && ZUNetManager::sInstance && ZUNetManager::sInstance->mIsBound)
  {
    ZFAssert(gIsEditor);
    ZUPacketOutputStream packet(1024);
    packet.WriteByte(PKT_TYPE_UPDATE_OBJECT_BY_NAME);
    ZUString path = GetFullPath();
    ZFSerializeString(&packet, path);
    packet.Write32Bits(2);
    for (const ZChar* member : {u"mLocation", u"mRotation"})
      packet.WriteMemberVar(ZEEntity::sClass, ZEEntity::sClass->GetMemberVar(ZUID(member, 1)), this);
    // Unreliable: a lost edit is overtaken by the next one.
    ZUNetManager::sInstance->SendPacket(packet.GetData(), int32(packet.GetSize()), false);
  }
  float* scale[3] = {&mScale.mX, &mScale.mY, &mScale.mZ};
  for (float* component : scale)
    if (*component == 0.0f)
      *component = 1.0f;
  UpdateTransforms();
  // After the move, so the joints anchor against where this entity's body now is.
  ZFUpdateJointsOf(this);
  // An edit moves hidden donks too (UpdateTransforms skips them); each donk then settles its
  // culling side and whatever it keeps of the owner's place (lighting, bounds).
  for (ZOVisibleDonk* donk : mVisibleDonks)
  {
    if (!donk)
      continue;
    if (donk->mInvisible)
      donk->UpdateWorldTransform();
    donk->UpdateFlipCulling();
    donk->HandleOwnerTransformEdited();
  }
  for (int32 i = mAttachmentChildren.GetLength() - 1; i >= 0; --i)
  {
    if (i >= mAttachmentChildren.GetLength())
      continue;
    ZEEntity* child = mAttachmentChildren[i];
    if (!child)
    {
      mAttachmentChildren.RemoveAt(i);
      continue;
    }
    ZCMatrix childToWorld;
    childToWorld.SetToProduct(mObjectToWorld, child->mAttachmentTransform);
    child->mLocation = childToWorld.GetTranslation();
    child->mRotation = childToWorld.GetEulerRot();
    // Detached for the call, so the child keeps its attachment transform.
    ZEEntity* parent = child->mAttachmentParent;
    child->mAttachmentParent = nullptr;
    child->OnTransformChanged(true);
    child->mAttachmentParent = parent;
  }
  if (mAttachmentParent)
    UpdateAttachmentTransform();
  mNavMeshTracker.UpdateCurrentFace(this);
  MarkContainerNeedsSave();
  TellEngineOfChange(this, u"motion");
}

void ZEEntity::HandlePhysicsContact(ZCPhysicsCallbackRecord* inContact, ZEEntity* inOther)
{
  (void)inContact;
  (void)inOther;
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

int32 ZEEntity::GetRelationTo(ZEEntity* inOther)
{
  if (!inOther || !inOther->mAvatar || inOther->mAvatar->mFaction == 0)
    return 0;
  // Without an avatar of its own the entity is neither friend nor foe.
  if (!mAvatar)
    return 0;
  return mAvatar->IsFriendly(inOther->mAvatar) ? -1 : 1;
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
  AdoptDonk(this, inDonk);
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
  root->CollectDonksInBox(mMainDonk, mMainDonk->mWorldSpaceBoundingBox, EQF_MovementColliding, donks);
  for (ZOVisibleDonk* donk : donks)
  {
    // The entity's own other donks are not something it collides with.
    if (!donk->mOwner || donk->mOwner == this)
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

void ZEEntity::SetScale(const ZCVector3& inScale)
{
  // A component near 0 would make the transform singular.
  const auto raise = [](float inValue) { return std::fabs(inValue) < 0.0001f ? 0.0001f : inValue; };
  mScale = ZCVector3(raise(inScale.mX), raise(inScale.mY), raise(inScale.mZ));
  UpdateTransforms();
  // What each donk derives from its owner's scale: the culling side and the mass its shapes
  // give at that scale.
  for (ZOVisibleDonk* donk : mVisibleDonks)
  {
    if (!donk)
      continue;
    donk->UpdateFlipCulling();
    donk->UpdateAmbulationMass();
  }
  if (IsAnyFlags(EOF_IsDestroyed))
    return;
  for (int32 i = 0; i < mAttachmentChildren.GetLength(); ++i)
  {
    ZEEntity* child = mAttachmentChildren[i];
    if (!child || !child->mScalesWithParent)
      continue;
    ZCMatrix childToWorld;
    childToWorld.SetToProduct(mObjectToWorld, child->mAttachmentTransform);
    child->SetScale(childToWorld.GetScale());
  }
}

void ZEEntity::SetInvisible(ZPBool inInvisible)
{
  if (inInvisible == mInvisible)
    return;
  // Hidden donks skip their transform updates.
  if (!inInvisible)
    UpdateTransforms();
  mInvisible = inInvisible;
  UpdateDonkSkipFlags();
}

void ZEEntity::UpdateDonkSkipFlags()
{
  for (ZOVisibleDonk* donk : mVisibleDonks)
    if (donk)
      donk->UpdateSkipFlags();
}

int32 ZEEntity::SetMovementType(int32 inMovementType)
{
  ZFAssert(mEverMoves);
  int32 result = 1;
  if (mMainDonk && inMovementType == 1 && mMovementType != 1)
    result = mMainDonk->SetKinematic(0);
  else if (mMainDonk && inMovementType != 1 && mMovementType == 1)
    result = mMainDonk->SetKinematic(1);
  mMovementType = inMovementType;
  return result;
}

void ZEEntity::FindAttachmentParent()
{
  mAttachmentParent = nullptr;
  for (ZOObject* object : ZOObject::sObjectTable)
  {
    if (!object || object->IsGarbage() || object->IsTemplate())
      continue;
    ZEEntity* entity = object->AsEntity();
    if (entity && entity->mAttachmentChildren.Contains(this))
    {
      mAttachmentParent = entity;
      return;
    }
  }
}

ZCVector3 ZEEntity::GetForwardDirection() const
{
  return mObjectToWorld.GetAxis(0).GetNormalized();
}

ZCVector3 ZEEntity::GetLeftDirection() const
{
  return mObjectToWorld.GetAxis(1).GetNormalized();
}

ZCVector3 ZEEntity::GetUpDirection() const
{
  return mObjectToWorld.GetAxis(2).GetNormalized();
}

float ZEEntity::GetDistanceBetweenSphereBounds(ZEEntity* inOther)
{
  const ZCVector3 aToB = inOther->mLocation - mLocation;
  const float distance = aToB.GetLength();
  if (distance == 0.0f)
    return 0.0f;
  // A radius scaled along the line: |M (A - B)| measures the line in the donk's own units.
  const auto scaledRadius = [distance](ZOVisibleDonk* inDonk, const ZCVector3& inAway)
  {
    if (!inDonk)
      return 0.0f;
    const float local = inDonk->mWorldToObject.TransformDirection(inAway).GetLength();
    return local == 0.0f ? 0.0f : inDonk->GetBoundingSphereRadius() * distance / local;
  };
  return distance - scaledRadius(mMainDonk, -aToB) - scaledRadius(inOther->mMainDonk, aToB);
}

void ZEEntity::RepairInstancedDonk(ZODonk* inDonk, bool inWarn)
{
  if (!inDonk)
    return;
  ZODonk* donk = inDonk;
  bool replaced = false;
  if (!inDonk->IsInContainerTree(this))
  {
    // The donk is one of a template's: this entity gets its own copy of it.
    bool didFind = false;
    for (ZOObject* entityTemplate = mTemplate; entityTemplate && !didFind;
         entityTemplate = entityTemplate->mTemplate)
      didFind = inDonk->IsInContainerTree(entityTemplate);
    ZFAssert(didFind);
    ZFAssert(inDonk->IsTemplate());
    ZODonk* copy = static_cast<ZODonk*>(ZFCreateObject(inDonk->mClass, ZUID(), this, inDonk, nullptr,
                                                       IsTemplate() ? uint32(EOF_IsTemplate) : 0u));
    if (!copy)
      return;
    copy->mOwner = this;
    const ZUString oldPath = inDonk->GetFullPath();
    const ZUString entityPath = GetFullPath();
    auto redirect = [&](ZODonk*& ioSlot)
    {
      if (ioSlot != inDonk)
        return;
      ioSlot = copy;
      ZFPrintf(gTextWriter, u"Invalid Donk: %ls in %ls", oldPath.GetCString(), entityPath.GetCString());
    };
    VisitDonkReferences(mClass, this, redirect);
    donk = copy;
    replaced = true;
  }
  bool added = false;
  if (donk->IsOfClass(ZOVisibleDonk::sClass))
  {
    ZOVisibleDonk* visible = static_cast<ZOVisibleDonk*>(donk);
    if (!mVisibleDonks.Contains(visible))
    {
      mVisibleDonks.Append(visible);
      added = true;
    }
  }
  if (!replaced && !added)
    return;
  MarkContainerNeedsSave();
  if (!inWarn)
    return;
  const ZUString path = GetFullPath();
  if (replaced)
    ZFShowMessage(
        u"The template '%ls' had a donk  in it that belonged to another entity. \n A correct version "
        u"of the donk was instanced and installed, but you will need to save the container to "
        u"preserve the change.",
        path.GetCString());
  else
    ZFShowMessage(
        u"The template '%ls' had a donk in it that wasn't in the visible donk list.\n It's been "
        u"added now, but you can remove it if you want to.",
        path.GetCString());
}

void ZEEntity::RepairDonkReferences()
{
  // Collected first: a repair changes the very members being walked.
  ZUArray<ZODonk*> donks;
  auto collect = [&donks](ZODonk*& ioSlot)
  {
    if (ioSlot && !donks.Contains(ioSlot))
      donks.Append(ioSlot);
  };
  VisitDonkReferences(mClass, this, collect);
  for (ZODonk* donk : donks)
    RepairInstancedDonk(donk, true);
}

ZPInt ZEEntity::SetCollisionMembers(ZPBool inMovementBlocking, ZPBool inMovementColliding)
{
  // Only the members and the skip flags that follow them (no per-frame update refreshes them
  // later): physics and the octree follow elsewhere. An entity without a main donk still takes
  // its blocking switch.
  mCanBlock = inMovementBlocking;
  if (mMainDonk)
  {
    mMainDonk->mIsMovementBlocking = inMovementBlocking;
    mMainDonk->SetMovementColliding(inMovementColliding);
  }
  return 0;
}

int32 InvokeSetCollisionMembers(ZOObject* inObject, void* inParamBlock)
{
  ZCPBSetCollisionMembers* block = static_cast<ZCPBSetCollisionMembers*>(inParamBlock);
  block->mReturnValue = static_cast<ZEEntity*>(inObject)->SetCollisionMembers(block->inMovementBlocking,
                                                                              block->inMovementColliding);
  return block->mReturnValue;
}

int HandleEntityConsoleCommand(const ZChar* inLine)
{
  const ZChar* cursor = inLine;
  ZUString word;
  ZFGetNextWord(word, cursor);
  if (word.ToUpper() != u"DESTROY")
    return ZFExecuteReflectionCommand(inLine);
  ZUString name;
  ZFGetNextWord(name, cursor);
  ZOObject* object = name.GetStringLength() > 0 ? ZFGetObjectByPathOrID(name.GetCString()) : nullptr;
  ZEEntity* entity = object ? object->AsEntity() : nullptr;
  if (entity)
  {
    ZFPrintf(gTextWriter, u"Destroying %ls!\n", entity->GetName().GetCString());
    entity->Destroy();
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// The movement message
// ---------------------------------------------------------------------------------------------

namespace
{
const int32 kMovementCapacity = 1024;
const uint32 kMovementBodySize = 20;
// 65536 / 2pi and 2pi / 65536, as the peers compute them.
const float kAngleUnitsPerRadian = 10430.3779296875f;
const float kRadiansPerAngleUnit = 9.58738019107841e-05f;
const float kSpeedScale = 255.0f;
const float kMaxEncodableSpeed = 256.0f;

struct ZCEncodedVelocity
{
  uint16 mHeading;
  uint16 mSpeed;
  bool mWasClamped;
};

ZCEncodedVelocity EncodeHorizontalVelocity(const ZCVector3& inVelocity)
{
  const float vx = inVelocity.mX;
  const float vy = inVelocity.mY;
  if (!std::isfinite(vx) || !std::isfinite(vy))
    return {0, 0, false};
  const float angle = static_cast<float>(std::atan2(static_cast<double>(vy), static_cast<double>(vx)));
  const uint16 heading = static_cast<uint16>(ZFFloatToInt(angle * kAngleUnitsPerRadian));
  const float magnitude = std::sqrt(vx * vx + vy * vy);
  // The field ends at 256; a faster entity travels at the top speed rather than stopping the host.
  if (!(magnitude < kMaxEncodableSpeed))
    return {heading, 65535, true};
  return {heading, static_cast<uint16>(ZFFloatToInt(magnitude * kSpeedScale)), false};
}

// Both scaled by speed / 255; z is not carried, so only the old z is rescaled.
void DecodeHorizontalVelocity(int16 inHeading, uint16 inSpeed, ZCVector3& ioVelocity)
{
  const float angle = static_cast<float>(inHeading) * kRadiansPerAngleUnit;
  const float scale = static_cast<float>(inSpeed) / kSpeedScale;
  ioVelocity.mX = std::cos(angle) * scale;
  ioVelocity.mY = std::sin(angle) * scale;
  ioVelocity.mZ = ioVelocity.mZ * scale;
}

int32 WrapAngle(int32 inAngle)
{
  return static_cast<int32>(static_cast<uint32>(inAngle) & 0xFFFFu);
}

void WrapRotation(ZCEulerRot& ioRotation)
{
  ioRotation.mPitch = WrapAngle(ioRotation.mPitch);
  ioRotation.mYaw = WrapAngle(ioRotation.mYaw);
  ioRotation.mRoll = WrapAngle(ioRotation.mRoll);
}

// Never freed: entities may still go while statics are torn down at exit.
std::unordered_set<const ZEEntity*>& SpeedClampedEntities()
{
  static auto* sEntities = new std::unordered_set<const ZEEntity*>;
  return *sEntities;
}

void ForgetSpeedClamp(const ZEEntity* inEntity)
{
  SpeedClampedEntities().erase(inEntity);
}
}  // namespace

void ZEEntity::SendPeriodicReplicationData(ZOAvatar* inAvatar)
{
  ZUPacketOutputStream packet(kMovementCapacity);
  WritePeriodicReplicationData(packet);
  SendPacketOnChannel(inAvatar, packet);
}

void ZEEntity::WritePeriodicReplicationData(ZUPacketOutputStream& ioPacket)
{
  uint8 kind = PKT_TYPE_ENTITY_MOVEMENT;
  ioPacket.SerializeByte(kind);

  const ZCEncodedVelocity velocity = EncodeHorizontalVelocity(mVelocity);
  const ZCEncodedVelocity desired = EncodeHorizontalVelocity(mDesiredVelocity);
  if ((velocity.mWasClamped || desired.mWasClamped) && SpeedClampedEntities().insert(this).second)
    ZFPrintf(gTextWriter, u"Entity '%ls' moves at 256 or faster: its movement is sent at the top speed",
             GetName().GetCString());

  WrapRotation(mRotation);
  WrapRotation(mDesiredRotation);

  float x = mLocation.mX;
  float y = mLocation.mY;
  uint16 yaw = static_cast<uint16>(mRotation.mYaw);
  uint16 heading = velocity.mHeading;
  uint16 speed = velocity.mSpeed;
  uint16 desiredHeading = desired.mHeading;
  uint16 desiredSpeed = desired.mSpeed;
  uint16 desiredYaw = static_cast<uint16>(mDesiredRotation.mYaw);
  ioPacket.SerializeFloat(x).SerializeFloat(y);
  ioPacket.Serialize16Bits(yaw).Serialize16Bits(heading).Serialize16Bits(speed);
  ioPacket.Serialize16Bits(desiredHeading).Serialize16Bits(desiredSpeed).Serialize16Bits(desiredYaw);
}

void ZFEncodeMovementVelocity(ZEEntity* inEntity, const ZCVector3& inVelocity, uint16& outHeading, uint16& outSpeed)
{
  const ZCEncodedVelocity velocity = EncodeHorizontalVelocity(inVelocity);
  if (velocity.mWasClamped && inEntity && SpeedClampedEntities().insert(inEntity).second)
    ZFPrintf(gTextWriter, u"Entity '%ls' moves at 256 or faster: its movement is sent at the top speed",
             inEntity->GetName().GetCString());
  outHeading = velocity.mHeading;
  outSpeed = velocity.mSpeed;
}

void ZFDecodeMovementVelocity(uint16 inHeading, uint16 inSpeed, ZCVector3& ioVelocity)
{
  DecodeHorizontalVelocity(static_cast<int16>(inHeading), inSpeed, ioVelocity);
}

void ZEEntity::ReadPeriodicReplicationData(ZUBasePacketInputStream& inStream)
{
  // Read whole before anything is set: a refused message changes nothing.
  if (!inStream.CheckRead(kMovementBodySize, u"movement body"))
  {
    ZFRefuseMessage(inStream.GetConnection(), u"short movement message");
    return;
  }
  float x = 0.0f;
  float y = 0.0f;
  uint16 yaw = 0;
  uint16 heading = 0;
  uint16 speed = 0;
  uint16 desiredHeading = 0;
  uint16 desiredSpeed = 0;
  uint16 desiredYaw = 0;
  inStream.SerializeFloat(x).SerializeFloat(y);
  inStream.Serialize16Bits(yaw).Serialize16Bits(heading).Serialize16Bits(speed);
  inStream.Serialize16Bits(desiredHeading).Serialize16Bits(desiredSpeed).Serialize16Bits(desiredYaw);
  if (!std::isfinite(x) || !std::isfinite(y))
  {
    ZFRefuseMessage(inStream.GetConnection(), u"movement to a location that is not finite");
    return;
  }

  mLocation.mX = x;
  mLocation.mY = y;
  DecodeHorizontalVelocity(static_cast<int16>(heading), speed, mVelocity);
  DecodeHorizontalVelocity(static_cast<int16>(desiredHeading), desiredSpeed, mDesiredVelocity);
  mRotation.mYaw = static_cast<int16>(yaw);
  mDesiredRotation.mYaw = static_cast<int16>(desiredYaw);
}

void ZEEntity::SendPacketOnChannel(ZOAvatar* inAvatar, ZUPacketOutputStream& inPacket)
{
  ZUNetConnection* connection = nullptr;
  if (inAvatar)
  {
    if (!inAvatar->mHasLoadedSector || !inAvatar->mConnection)
      return;
    connection = inAvatar->mConnection;
  }
  else
  {
    // Only a client sends to its host without a receiver.
    if (!ZFIsClient())
    {
      ZFAssertFailed("gZarnith->IsClient()", __FILE__, __LINE__);
      return;
    }
    if (!ZUNetManager::sInstance || ZUNetManager::sInstance->mConnections.GetLength() == 0)
    {
      ZFAssertFailed("ZUNetManager::sInstance->mConnections.GetLength() > 0", __FILE__, __LINE__);
      return;
    }
    connection = ZUNetManager::sInstance->mConnections[0];
  }
  if (mNetChannelIndex == -1 || inPacket.GetSize() > 0xFFFFu)
    return;
  NetChannel* channel = GetChannelForConnection(connection);
  if (channel)
    channel->SendPacket(inPacket.GetData(), static_cast<uint16>(inPacket.GetSize()), false);
}

ZODecalDonk* ZEEntity::AddDecal(const ZCBox3& inBox, const ZCMatrix& inTransform, ZODerivedMaterial* inMaterial,
                                float inTimeToLive, float inSurfaceDistance)
{
  if (IsAnyFlags(EOF_IsDestroyed))
    return nullptr;
  ZODecalDonk* decal = ZFCreateObjectOfClass<ZODecalDonk>(ZUID(), this);
  decal->mRigidMesh = nullptr;
  decal->UpdateLocalBounds();
  decal->UpdateWorldTransform();
  decal->UpdateMaterials();
  decal->mOwner = this;
  mVisibleDonks.Append(decal);
  decal->UpdateDonkToEntity();
  decal->UpdateWorldTransform();
  decal->ProjectOntoOwner(inBox, inTransform, inMaterial, inTimeToLive, inSurfaceDistance);
  decal->AddToWorld();
  return decal;
}
