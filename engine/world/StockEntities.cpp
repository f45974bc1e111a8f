/*
 * Adds the small behaviours by which stock entities drive their main donk: cleaning a loaded nav
 * mesh, passing moves to fluid donks, shattering on hard contacts and projecting decals. A main
 * donk of an unexpected class is skipped, since its class is checked before each cast. Decals do
 * the most work: a transform change leads to RebuildDecal, which gathers rigid meshes from the
 * octree around the decal's box and hands them to the donk to build its mesh.
 */
#include "engine/world/StockEntities.h"

#include "engine/mesh/CSGMesh.h"
#include "engine/mesh/Decals.h"
#include "engine/mesh/FluidDonk.h"
#include "engine/mesh/SpriteDonks.h"
#include "engine/nav/NavMeshDonk.h"
#include "engine/physics/AgeiaPhysXStuff.h"
#include "engine/physics/Broadphase.h"
#include "engine/physics/Octree.h"
#include "engine/physics/ShatterableDonk.h"
#include "engine/render/Materials.h"
#include "engine/render/RenderEngineFace.h"
#include "foundation/core/FoundationInit.h"

ZREFL_DEFINE_CLASS(ZERigidMeshEntity, ZERIGIDMESHENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZENonMovingRigidMeshEntity, ZENONMOVINGRIGIDMESHENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZENavMesh, ZENAVMESH_MEMBERS)
ZREFL_DEFINE_CLASS(ZENavMeshBlockingEntity, ZENAVMESHBLOCKINGENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZEMarker, ZEMARKER_MEMBERS)
ZREFL_DEFINE_CLASS(ZECamera, ZECAMERA_MEMBERS)
ZREFL_DEFINE_CLASS(ZECurve, ZECURVE_MEMBERS)
ZREFL_DEFINE_CLASS(ZEQuadrant, ZEQUADRANT_MEMBERS)
ZREFL_DEFINE_CLASS(ZESprite, ZESPRITE_MEMBERS)
ZREFL_DEFINE_CLASS(ZEFluidEntity, ZEFLUIDENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZECloudEntity, ZECLOUDENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZETerrainMeshEntity, ZETERRAINMESHENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZESkinnedMeshEntity, ZESKINNEDMESHENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZEShatterableEntity, ZESHATTERABLEENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZEPhysicsEngineRigidMeshEntity, ZEPHYSICSENGINERIGIDMESHENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZEDecalEntity, ZEDECALENTITY_MEMBERS)

ZUArray<ZCDonkSeamCall> gDonkSeamCalls;

// Keeps the newest calls by dropping the oldest: with 64 entries stored, the next call removes
// entry 0 and goes in at the end. Only the pointers are stored, so the operation text must outlive
// the list; a string literal does.
void ZFRecordDonkSeamCall(const ZChar* inOperation, ZOVisibleDonk* inDonk)
{
  if (gDonkSeamCalls.GetLength() >= kMaxDonkSeamCalls)
    gDonkSeamCalls.RemoveAt(0);
  gDonkSeamCalls.Append(ZCDonkSeamCall{inOperation, inDonk});
}

void ZENavMesh::PostLoad()
{
  ZEEntity::PostLoad();
  // The class pointer is tested first so that IsOfClass is not asked about a null class.
  if (mMainDonk && ZONavMeshDonk::sClass && mMainDonk->IsOfClass(ZONavMeshDonk::sClass))
    static_cast<ZONavMeshDonk*>(mMainDonk)->mNavMesh.RemoveNullEntities();
}

void ZENavMesh::OnSpawned()
{
  ZEEntity::OnSpawned();
}

void ZEQuadrant::PostLoad()
{
  ZEEntity::PostLoad();
  if (mDontDrawInGame && !gIsEditor)
    SetInvisible(1);
}

namespace
{
// The volume's fluid (or cloud) donk, once the entity's own transform was handled.
void PassMoveToFluidDonk(ZOVisibleDonk* inMainDonk)
{
  if (inMainDonk && ZOFluidDonk::sClass && inMainDonk->IsOfClass(ZOFluidDonk::sClass))
    static_cast<ZOFluidDonk*>(inMainDonk)->OnOwnerMoved();
}
}  // namespace

void ZEFluidEntity::OnTransformChanged(bool inBroadcast)
{
  ZEEntity::OnTransformChanged(inBroadcast);
  PassMoveToFluidDonk(mMainDonk);
}

void ZECloudEntity::OnTransformChanged(bool inBroadcast)
{
  ZEEntity::OnTransformChanged(inBroadcast);
  PassMoveToFluidDonk(mMainDonk);
}

namespace
{
// The shatterable donk changes the hitter's course only when the hitter is a rigid mesh that
// moves by physics.
ZOVisibleDonk* ShatterHitterPhysicsDonk(ZOObject* inHitter)
{
  if (!inHitter || !inHitter->IsOfClass(ZEEntity::sClass))
    return nullptr;
  ZEEntity* hitter = static_cast<ZEEntity*>(inHitter);
  if (hitter->mMovementType != 1 || !hitter->mMainDonk || !hitter->mMainDonk->IsOfClass(ZORigidMeshDonk::sClass))
    return nullptr;
  return hitter->mMainDonk;
}
// The comma expression installs the hook as a side effect of initialising this constant, whose
// value is always true. HandlePhysicsContact names the constant only so that it counts as used.
const bool kShatterHitterHookSet = (gShatterHitterPhysicsDonkHook = &ShatterHitterPhysicsDonk, true);
}  // namespace

void ZEShatterableEntity::HandlePhysicsContact(ZCPhysicsCallbackRecord* inContact, ZEEntity* inOther)
{
  (void)inOther;
  (void)kShatterHitterHookSet;
  if (!inContact || !(inContact->mContactType & 0x2) || !mMainDonk)
    return;
  const float force = inContact->mSumNormalForce.GetLength();
  // Exactly 400 does not shatter, and the negated test also turns away a NaN length. A force of
  // (240, 0, 320) has length 400 and is ignored; (300, 0, 400) has length 500 and goes on.
  if (!(force > kShatterForce))
    return;
  if (!ZOShatterableDonk::sClass || !mMainDonk->IsOfClass(ZOShatterableDonk::sClass))
    return;
  // Side A of the contact is taken as this entity and side B as the hitter, which stays null when
  // B has no donk.
  ZEEntity* hitter = inContact->mDonkB ? inContact->mDonkB->mOwner : nullptr;
  static_cast<ZOShatterableDonk*>(mMainDonk)
      ->Shatter(inContact->mSubIndexA, inContact->mContactLocation, inContact->mSumNormalForce, force, hitter);
}

// ---- ZEDecalEntity ----

ZODecalDonk* ZEDecalEntity::GetMainDecal()
{
  return mMainDonk && mMainDonk->IsOfClass(ZODecalDonk::sClass) ? static_cast<ZODecalDonk*>(mMainDonk) : nullptr;
}

void ZEDecalEntity::PostCreate()
{
  ZERigidMeshEntity::PostCreate();
  ZODecalDonk* decal = ZFCreateObjectOfClass<ZODecalDonk>(ZUID(), this);
  // Set before the RebuildDecal call below, which finds the decal through mMainDonk and would
  // otherwise return without building anything.
  mMainDonk = decal;
  decal->mRigidMesh = nullptr;
  decal->UpdateLocalBounds();
  decal->UpdateWorldTransform();
  decal->UpdateMaterials();
  decal->mOwner = this;
  mVisibleDonks.Append(decal);
  // The generated decal belongs to the editor's scene only.
  for (ZOVisibleDonk* donk : mVisibleDonks)
    if (donk)
      donk->mShouldOnlyLoadInEditor = 1;
  UpdateTransforms();
  // The box is in the entity's local space, two units along each side, so the entity's transform
  // sizes it: a uniform scale of 50 makes it 100 units wide in the world.
  decal->mDecalBox = ZCBox3(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);
  decal->mDecalBoxWorldTransform = mObjectToWorld;
  decal->mDecalMaterial = ZFGetDefaultMaterial();
  // Needs the box and material set above. The donk joins the world only after this, with its mesh
  // already built.
  RebuildDecal();
  decal->AddToWorld();
}

void ZEDecalEntity::OnTransformChanged(bool inBroadcast)
{
  ZERigidMeshEntity::OnTransformChanged(inBroadcast);
  RebuildDecal();
}

void ZEDecalEntity::GatherDecalTargets(ZUArray<ZORigidMeshDonk*>& outTargets)
{
  // Brings mObjectToWorld up to date before it is copied into the decal below. Targets are
  // appended to outTargets without clearing it, so callers pass an empty array.
  UpdateTransforms();
  ZODecalDonk* decal = GetMainDecal();
  if (!decal)
    return;
  decal->mDecalBoxWorldTransform = mObjectToWorld;
  ZUDynOctreeNode* root = ZUDynOctreeNode::sRootOctree;
  if (!root)
    return;
  // A copy is transformed, because mDecalBox must stay in local space for the next gather.
  ZCBox3 worldBox = decal->mDecalBox;
  worldBox.Transform(decal->mDecalBoxWorldTransform);
  ZUArray<ZOVisibleDonk*> donks;
  root->CollectDonksInBox(nullptr, worldBox, EQF_MovementColliding, donks);
  for (ZOVisibleDonk* donk : donks)
  {
    if (!donk || !donk->IsOfClass(ZORigidMeshDonk::sClass))
      continue;
    // Without this the decal could pick up its own donk, or another placed decal, as a surface to
    // project onto. A donk with no owner passes.
    if (donk->mOwner && donk->mOwner->IsOfClass(ZEDecalEntity::sClass))
      continue;
    outTargets.Append(static_cast<ZORigidMeshDonk*>(donk));
  }
}

void ZEDecalEntity::RebuildDecal()
{
  ZODecalDonk* decal = GetMainDecal();
  if (!decal)
    return;
  ZUArray<ZORigidMeshDonk*> targets;
  GatherDecalTargets(targets);
  // Also called with an empty list, as when the octree has no root or nothing lies in the box.
  decal->BuildDecalMesh(targets);
}

void ZEDecalEntity::StampOnTargets()
{
  ZODecalDonk* decal = GetMainDecal();
  if (!decal)
    return;
  ZUArray<ZORigidMeshDonk*> targets;
  GatherDecalTargets(targets);
  ZUArray<ZEEntity*> stamped;
  for (ZORigidMeshDonk* target : targets)
  {
    // An entity is stamped once however many of its meshes were gathered: three targets, two of
    // them sharing an owner, give two AddDecal calls. Donks without an owner have no entity to
    // take the decal.
    if (!target->mOwner || stamped.Contains(target->mOwner))
      continue;
    stamped.Append(target->mOwner);
    target->mOwner->AddDecal(decal->mDecalBox, decal->mDecalBoxWorldTransform, decal->mDecalMaterial,
                             decal->mTimeToLive, -1.0f);
  }
}

void ZEDecalEntity::StampOnEntity(ZEEntity* inEntity)
{
  ZODecalDonk* decal = GetMainDecal();
  // Gathers nothing, so the box transform is the one stored by the last gather or by PostCreate.
  // The first -1 stands where StampOnTargets passes the decal's mTimeToLive.
  if (decal && inEntity)
    inEntity->AddDecal(decal->mDecalBox, decal->mDecalBoxWorldTransform, decal->mDecalMaterial, -1.0f, -1.0f);
}
