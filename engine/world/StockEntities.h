// Ready entity classes that carry a particular main donk and add nothing else to the entity.
#pragma once

#include "engine/world/Entities.h"
#include "foundation/object/Reflection.h"

// Carries a rigid-mesh donk; the base of static scenery, destructibles and the game's ships.
#define ZERIGIDMESHENTITY_MEMBERS(X)

class ZERigidMeshEntity : public ZEEntity
{
public:
  ZERigidMeshEntity() = default;

  ZREFL_REFLECTED_CLASS(ZERigidMeshEntity)
};

// Static scenery.
#define ZENONMOVINGRIGIDMESHENTITY_MEMBERS(X)

class ZENonMovingRigidMeshEntity : public ZERigidMeshEntity
{
public:
  ZENonMovingRigidMeshEntity() = default;

  ZREFL_REFLECTED_CLASS(ZENonMovingRigidMeshEntity)
};

// The nav-mesh entity: its main donk holds the sector's navigation mesh, and the universe makes
// the first one loaded its primary. mIcon is the editor's marker; mIsNavMeshBuilt is set once a
// build has filled the mesh.
#define ZENAVMESH_MEMBERS(X)                               \
  X(Member, ZOObject*, mIcon, ZREFL_CLASS(ZOObject), 0x0)  \
  X(Member, ZPBool, mIsNavMeshBuilt, ZREFL_PRIM(Bool), 0x0)

class ZENavMesh : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZENAVMESH_MEMBERS)

  ZENavMesh() : mIcon(nullptr), mIsNavMeshBuilt(0) {}

  // The entity's post-load, then null entity references leave the mesh of its main donk; a main
  // donk that is no nav-mesh donk is left alone.
  void PostLoad() override;
  void OnSpawned() override;

  ZREFL_REFLECTED_CLASS(ZENavMesh)
};

// A volume that keeps the navigation mesh out.
#define ZENAVMESHBLOCKINGENTITY_MEMBERS(X)

class ZENavMeshBlockingEntity : public ZEEntity
{
public:
  ZENavMeshBlockingEntity() = default;

  ZREFL_REFLECTED_CLASS(ZENavMeshBlockingEntity)
};

class ZODecalDonk;

// A placed decal: its main donk is a decal projected onto the rigid meshes of other entities in
// its box; the entity's scale, rotation and location size and aim it. The decal is rebuilt
// whenever the entity's transform changes and is only ever loaded in the editor.
#define ZEDECALENTITY_MEMBERS(X)

class ZEDecalEntity : public ZERigidMeshEntity
{
public:
  ZEDecalEntity() = default;

  void PostCreate() override;
  void OnTransformChanged(bool inBroadcast) override;

  // The main decal's targets, then its mesh.
  void RebuildDecal();
  // The rigid mesh donks (decals too) of other, non-decal entities in the world box of the
  // decal, in the octree's order.
  void GatherDecalTargets(ZUArray<ZORigidMeshDonk*>& outTargets);
  // Copy this decal onto other entities as their own decals (for tools; nothing calls them).
  void StampOnTargets();
  void StampOnEntity(ZEEntity* inEntity);

  ZODecalDonk* GetMainDecal();

  ZREFL_REFLECTED_CLASS(ZEDecalEntity)
};
