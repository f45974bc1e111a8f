#include "engine/world/StockEntities.h"

#include "engine/mesh/CSGMesh.h"
#include "engine/mesh/SpriteDonks.h"
#include "engine/nav/NavMeshDonk.h"
#include "engine/physics/AgeiaPhysXStuff.h"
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
ZREFL_DEFINE_CLASS(ZECubeMapRenderer, ZECUBEMAPRENDERER_MEMBERS)
ZREFL_DEFINE_CLASS(ZETerrainMeshEntity, ZETERRAINMESHENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZESkinnedMeshEntity, ZESKINNEDMESHENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZEShatterableEntity, ZESHATTERABLEENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZEPhysicsEngineRigidMeshEntity, ZEPHYSICSENGINERIGIDMESHENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZEDecalEntity, ZEDECALENTITY_MEMBERS)

ZUArray<ZCDonkSeamCall> gDonkSeamCalls;

void ZFRecordDonkSeamCall(const ZChar* inOperation, ZOVisibleDonk* inDonk)
{
  if (gDonkSeamCalls.GetLength() >= kMaxDonkSeamCalls)
    gDonkSeamCalls.RemoveAt(0);
  gDonkSeamCalls.Append(ZCDonkSeamCall{inOperation, inDonk});
}

void ZENavMesh::PostLoad()
{
  ZEEntity::PostLoad();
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

void ZEFluidEntity::OnTransformChanged(bool inBroadcast)
{
  ZEEntity::OnTransformChanged(inBroadcast);
  if (mMainDonk)
    ZFRecordDonkSeamCall(u"ZOFluidDonk::OnOwnerMoved", mMainDonk);
}

void ZECloudEntity::OnTransformChanged(bool inBroadcast)
{
  ZEEntity::OnTransformChanged(inBroadcast);
  if (mMainDonk)
    ZFRecordDonkSeamCall(u"ZOCloudDonk::OnOwnerMoved", mMainDonk);
}

void ZECubeMapRenderer::PostLoad()
{
  ZEEntity::PostLoad();
}

void ZECubeMapRenderer::Tick()
{
  // Once in the list however many frames pass before the renderer takes it.
  if (ZUArray<ZOObject*>* queue = ZFGetCubeMapRenderersNeedingUpdate())
    queue->AddUnique(this);
}

void ZEShatterableEntity::HandlePhysicsContact(ZCPhysicsCallbackRecord* inContact, ZEEntity* inOther)
{
  (void)inOther;
  if (!inContact || !(inContact->mContactType & 0x2) || !mMainDonk)
    return;
  if (!(inContact->mSumNormalForce.GetLength() > kShatterForce))
    return;
  ZFRecordDonkSeamCall(u"ZOShatterableDonk::Shatter", mMainDonk);
}

void ZEDecalEntity::PostCreate()
{
  ZERigidMeshEntity::PostCreate();
  if (mMainDonk)
    ZFRecordDonkSeamCall(u"ZEDecalEntity::RebuildDecal", mMainDonk);
}

void ZEDecalEntity::OnTransformChanged(bool inBroadcast)
{
  ZERigidMeshEntity::OnTransformChanged(inBroadcast);
  if (mMainDonk)
    ZFRecordDonkSeamCall(u"ZEDecalEntity::RebuildDecal", mMainDonk);
}
