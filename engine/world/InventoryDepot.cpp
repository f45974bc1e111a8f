// The engine's depots: timing, spin, fade, map icons, the script switch and the pickup.
#include "engine/world/InventoryDepot.h"

#include "engine/mesh/Donks.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/net/NetRole.h"
#include "engine/particles/Particles.h"
#include "engine/render/Materials.h"
#include "engine/render/Textures.h"
#include "engine/script/Strudel.h"
#include "engine/world/MapIcon.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/WideText.h"

ZREFL_DEFINE_CLASS(ZEBaseInventoryObjectDepot, ZEBASEINVENTORYOBJECTDEPOT_MEMBERS)
ZREFL_DEFINE_CLASS(ZEInventoryObjectDepot, ZEINVENTORYOBJECTDEPOT_MEMBERS)

namespace
{
// Only x carries the fade: a reused depot gets 1 back when it spawns, and Tick lowers it towards 0
// as the depot's life runs out.
const ZChar* const kPickupFadeParam = u"PickupFade";

ZORigidMeshDonk* DepotMeshDonk(ZEEntity* inDepot)
{
  ZOVisibleDonk* donk = inDepot->mMainDonk;
  return donk && donk->IsOfClass(ZORigidMeshDonk::sClass) ? static_cast<ZORigidMeshDonk*>(donk) : nullptr;
}

ZORigidMesh* AsRigidMesh(ZOObject* inObject)
{
  return inObject && inObject->IsOfClass(ZORigidMesh::sClass) ? static_cast<ZORigidMesh*>(inObject) : nullptr;
}

ZOTexture* AsTexture(ZOObject* inObject)
{
  return inObject && inObject->IsOfClass(ZOTexture::sClass) ? static_cast<ZOTexture*>(inObject) : nullptr;
}

void SetMainDonkColliding(ZEEntity* inDepot, bool inColliding)
{
  if (inDepot->mMainDonk)
    inDepot->mMainDonk->SetMovementColliding(inColliding ? 1 : 0);
}

void AppendDepotIcon(ZEBaseInventoryObjectDepot* inDepot, ZOObject* inTexture, float inHalfWidth, float inHalfHeight,
                     const ZCVector2& inMapPosition, float inAlpha, bool inClipped,
                     ZUArray<ZCUniverseMapIconDonk>* ioIcons)
{
  ZOTexture* texture = AsTexture(inTexture);
  if (!inDepot->mIsActive || !texture || !ioIcons)
    return;
  const ZCUniverseMapIconDonk defaults;
  // The rectangle is centred on the map position: at (100, 50) with half sizes 8 and 4 it spans 92
  // to 108 in x and 46 to 54 in y.
  ioIcons->Append(ZCUniverseMapIconDonk(
      ZUString(), defaults.mCaptionColor, texture, defaults.mTextureColor,
      ZCRect(inMapPosition.mX - inHalfWidth, inMapPosition.mY - inHalfHeight, inMapPosition.mX + inHalfWidth,
             inMapPosition.mY + inHalfHeight),
      ZCVector2(0.0f, 0.0f), ZCVector2(1.0f, 1.0f), 2, inAlpha, inDepot->mRotation.mYaw, inClipped));
}
}  // namespace

// ---- Base depot ----

ZEBaseInventoryObjectDepot::ZEBaseInventoryObjectDepot()
    : mRespawnTime(0.0f), mRotationsPerSecond(0.0f), mEverRespawns(0), mMaxRespawnCount(0),
      mDeactiveVisibleMesh(nullptr), mPickedUpParticleSystem(nullptr), mTimeToStartFade(0.0f), mMiniMapIcon(nullptr),
      mMiniMapHalfWidth(0.0f), mMiniMapHalfHeight(0.0f), mUniverseMapTexture(nullptr), mUniverseMapHalfWidth(0.0f),
      mUniverseMapHalfHeight(0.0f), mCurRespawnCount(0), mLastTimeUsed(0.0f), mIsActive(0)
{
}

void ZEBaseInventoryObjectDepot::PostLoad()
{
  ZEEntity::PostLoad();
  // Templates stay out of the list. OnSpawned registers the depot as well, so both test Contains
  // first to keep a single entry, whichever runs first.
  if (!IsTemplate() && gUniverse && !gUniverse->mPickups.Contains(this))
    gUniverse->mPickups.Append(this);
}

void ZEBaseInventoryObjectDepot::OnMemberVarReplicated(const ZUID& inMemberID)
{
  // This must be built from the same name and number as the ID that Activate and Deactivate
  // replicate, or a client would not refresh the look.
  static const ZUID sIsActive(u"mIsActive", 1);
  // An earlier member of the same record may have destroyed the depot: nothing is shown then.
  if (inMemberID == sIsActive && !IsAnyFlags(EOF_IsGarbage | EOF_IsDestroyed))
    ShowState();
  ZEEntity::OnMemberVarReplicated(inMemberID);
}

void ZEBaseInventoryObjectDepot::GetUniverseMapIcons(const ZCVector2& inMapPosition, float inAlpha,
                                                     ZUArray<ZCUniverseMapIconDonk>* ioIcons)
{
  AppendDepotIcon(this, mUniverseMapTexture, mUniverseMapHalfWidth, mUniverseMapHalfHeight, inMapPosition, inAlpha,
                  false, ioIcons);
}

void ZEBaseInventoryObjectDepot::GetMiniMapIcons(const ZCVector2& inMapPosition, float inAlpha,
                                                 ZUArray<ZCUniverseMapIconDonk>* ioIcons)
{
  AppendDepotIcon(this, mMiniMapIcon, mMiniMapHalfWidth, mMiniMapHalfHeight, inMapPosition, inAlpha, true, ioIcons);
}

void ZEBaseInventoryObjectDepot::HandleStrudelOperation(ZOStrudelOperation* inOperation, int32 inInput,
                                                        ZUArray<int32>* ioOutputs)
{
  if (!inOperation || !inOperation->IsOfClass(ZOSOToggleEntity::sClass))
  {
    ZEEntity::HandleStrudelOperation(inOperation, inInput, ioOutputs);
    return;
  }
  // An input outside the three cases leaves the state alone, yet the depot is still pinned to that
  // state below.
  switch (inInput)
  {
    case ETEK_On:
      Activate();
      break;
    case ETEK_Off:
      Deactivate();
      break;
    case ETEK_Toggle:
      if (mIsActive)
        Deactivate();
      else
        Activate();
      break;
    default:
      break;
  }
  // Pins the switch: the respawn rule of the tick then agrees with it.
  mLastTimeUsed = mIsActive ? 0.0f : kDepotSwitchedOffTime;
}

void ZEBaseInventoryObjectDepot::Tick()
{
  if (mMainDonk)
  {
    // A full turn is 65536 yaw units, so half a turn per second over a 0.02 s frame adds 655.36;
    // the cast then drops the fraction.
    const float yaw = static_cast<float>(mMainDonk->mRotation.mYaw) + mRotationsPerSecond * 65536.0f * gFrameDeltaTime;
    mMainDonk->mRotation.mYaw = static_cast<int32>(yaw);
  }
  // A life of 0 or less is skipped, and the two time tests together keep the divisor above 0. With
  // a fade start of 4 and 1 left, the parameter is 0.25.
  if (mTimeToLive > 0.0f && mTimeToLive <= mTimeToStartFade && mInventoryObjectDerivedMats.GetLength() > 0)
  {
    const ZCVector4 fade(mTimeToLive / mTimeToStartFade, 0.0f, 0.0f, 0.0f);
    for (ZODerivedMaterial* material : mInventoryObjectDerivedMats)
      if (material)
        material->SetVectorParam(kPickupFadeParam, fade);
  }
  ZEEntity::Tick();
  // The entity's tick may have destroyed the depot. Clients stop here because they get mIsActive
  // from the host.
  if (ZFIsClient() || IsAnyFlags(EOF_IsDestroyed))
    return;
  // After a pickup at 100 with a respawn time of 30 this is false until the game time passes 130,
  // so the next tick turns the depot off and a later one turns it on. A script switch stores 0,
  // which is true at once, or a huge time that makes the difference negative.
  const bool shouldBeActive = mLastTimeUsed == 0.0f || gGameTime - mLastTimeUsed > mRespawnTime;
  if (shouldBeActive != (mIsActive != 0))
  {
    if (shouldBeActive)
      Activate();
    else
      Deactivate();
  }
}

void ZEBaseInventoryObjectDepot::OnSpawned()
{
  ZEEntity::OnSpawned();
  if (gUniverse && !gUniverse->mPickups.Contains(this))
    gUniverse->mPickups.Append(this);
  // A pooled depot may still carry the state of its last use, so the active flag comes from the
  // template, the pickup time is cleared and collision is matched to the flag. Without a depot
  // template the flag stays as it was.
  if (IsAnyFlags(EOF_IsPooled))
  {
    const ZEBaseInventoryObjectDepot* pattern =
        mTemplate && mTemplate->IsOfClass(ZEBaseInventoryObjectDepot::sClass)
            ? static_cast<const ZEBaseInventoryObjectDepot*>(mTemplate)
            : nullptr;
    if (pattern)
      mIsActive = pattern->mIsActive;
    mLastTimeUsed = 0.0f;
    SetMainDonkColliding(this, mIsActive != 0);
  }
  ZORigidMeshDonk* donk = DepotMeshDonk(this);
  const int32 materialCount = donk ? donk->GetMaterialCount() : 0;
  // Derived materials are created once per material of the donk and put in its place. A later
  // spawn finds the list long enough and only resets the fade.
  if (mInventoryObjectDerivedMats.GetLength() < materialCount)
  {
    for (int32 i = mInventoryObjectDerivedMats.GetLength(); i < materialCount; ++i)
    {
      ZODerivedMaterial* material = ZODerivedMaterial::Create(donk->GetOwnMaterial(i), nullptr);
      mInventoryObjectDerivedMats.Append(material);
      donk->SetMaterial(i, material);
    }
  }
  else
  {
    for (ZODerivedMaterial* material : mInventoryObjectDerivedMats)
      if (material)
        material->SetVectorParam(kPickupFadeParam, ZCVector4(1.0f, 0.0f, 0.0f, 0.0f));
  }
}

void ZEBaseInventoryObjectDepot::OnDestroyed()
{
  ZEEntity::OnDestroyed();
  LeavePickups();
}

void ZEBaseInventoryObjectDepot::LeavePickups()
{
  if (gUniverse)
    gUniverse->mPickups.Remove(this);
}

void ZEBaseInventoryObjectDepot::ShowState()
{
  if (mIsActive || !mPickedUpParticleSystem || !mPickedUpParticleSystem->IsOfClass(ZOParticleSystem::sClass))
    return;
  SpawnParticleSystem(static_cast<ZOParticleSystem*>(mPickedUpParticleSystem), mLocation, ZCEulerRot(0, 0, 0), true,
                      ZCVector3(0.0f, 0.0f, 0.0f));
}

void ZEBaseInventoryObjectDepot::Activate()
{
  // ShowState reads the flag, so it must be set first. A client receiving the change runs
  // ShowState from OnMemberVarReplicated.
  mIsActive = 1;
  if (ZFIsHost())
    ReplicateMemberVar(ZUID(u"mIsActive", 1), true);
  ShowState();
}

void ZEBaseInventoryObjectDepot::Deactivate()
{
  mIsActive = 0;
  if (ZFIsHost())
    ReplicateMemberVar(ZUID(u"mIsActive", 1), true);
  ShowState();
}

// ---- Depot of one item ----

void ZEInventoryObjectDepot::OnMemberVarChanged(const ZChar* inPath)
{
  if (inPath && ZFStrCmp(inPath, u"mDispensedObject") == 0)
    ShowDispensedMesh();
  ZEBaseInventoryObjectDepot::OnMemberVarChanged(inPath);
}

void ZEInventoryObjectDepot::AddDonksToWorld()
{
  ZEBaseInventoryObjectDepot::AddDonksToWorld();
  ShowDispensedMesh();
}

void ZEInventoryObjectDepot::ShowDispensedMesh()
{
  ZORigidMesh* mesh = mDispensedObject ? AsRigidMesh(mDispensedObject->mMeshForDepot) : nullptr;
  ZORigidMeshDonk* donk = DepotMeshDonk(this);
  if (mesh && donk)
    donk->SetRigidMesh(mesh);
}

void ZEInventoryObjectDepot::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  ZEEntity::HandleImpact(inOther, inHit);
  if (ZFIsClient() || !inOther || !(inOther->mHealth > 0.0f))
    return;
  ZCInventory* inventory = inOther->GetInventory();
  // AddItem returns null when nothing was taken, for example when the toucher's stack is full, no
  // item is set or mQuantity is 0. The depot then stays available and no respawn is used.
  if (!inventory || !inventory->AddItem(mDispensedObject, mQuantity))
    return;
  mLastTimeUsed = gGameTime;
  // With a maximum of 2, the first two pickups raise the count to 1 and 2, and the third gets the
  // short life instead. Going inactive is left to the next Tick.
  if (mEverRespawns && (mMaxRespawnCount < 1 || mCurRespawnCount < mMaxRespawnCount))
    ++mCurRespawnCount;
  else
    mTimeToLive = 0.001f;
}

void ZEInventoryObjectDepot::ShowState()
{
  ZORigidMeshDonk* donk = DepotMeshDonk(this);
  if (mIsActive)
  {
    ZORigidMesh* mesh = mDispensedObject ? AsRigidMesh(mDispensedObject->mMeshForDepot) : nullptr;
    // Undoes the hiding of an earlier inactive state. Without a depot mesh, visibility is left
    // alone but the depot still collides.
    if (mesh)
    {
      if (donk)
        donk->SetRigidMesh(mesh);
      SetInvisible(0);
    }
    SetMainDonkColliding(this, true);
    return;
  }
  // A null reference or an object of another class counts as no inactive mesh, and the depot is
  // then hidden.
  if (ZORigidMesh* inactiveMesh = AsRigidMesh(mDeactiveVisibleMesh))
  {
    if (donk)
      donk->SetRigidMesh(inactiveMesh);
  }
  else
  {
    SetInvisible(1);
  }
  SetMainDonkColliding(this, false);
}
