#include "engine/world/StockEntities.h"

#include "engine/nav/NavMeshDonk.h"

ZREFL_DEFINE_CLASS(ZERigidMeshEntity, ZERIGIDMESHENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZENonMovingRigidMeshEntity, ZENONMOVINGRIGIDMESHENTITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZENavMesh, ZENAVMESH_MEMBERS)
ZREFL_DEFINE_CLASS(ZENavMeshBlockingEntity, ZENAVMESHBLOCKINGENTITY_MEMBERS)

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
