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

class ZOVisibleDonk;
class ZO2DBillboardSpriteDonk;

// Calls that stock entities make into donks whose classes come later (shatterable donks). Each is recorded under the donk operation it stands for, so what the
// entity asked is visible until the donk answers it itself; only the last kMaxDonkSeamCalls
// are kept.
struct ZCDonkSeamCall
{
  const ZChar* mOperation;
  ZOVisibleDonk* mDonk;
};
constexpr int32 kMaxDonkSeamCalls = 64;
extern ZUArray<ZCDonkSeamCall> gDonkSeamCalls;
void ZFRecordDonkSeamCall(const ZChar* inOperation, ZOVisibleDonk* inDonk);

// A point for scripts and editors; nothing of its own.
#define ZEMARKER_MEMBERS(X)

class ZEMarker : public ZEEntity
{
public:
  ZEMarker() = default;
  ZREFL_REFLECTED_CLASS(ZEMarker)
};

// A camera position; its camera donk shows it in the editor. mSprite is its editor billboard.
#define ZECAMERA_MEMBERS(X)                                                            \
  X(Member, ZPFloat, mFOV, ZREFL_PRIM(Float), 0x0)                                     \
  X(Member, ZO2DBillboardSpriteDonk*, mSprite, ZREFL_CLASS(ZO2DBillboardSpriteDonk), 0x0)

class ZECamera : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZECAMERA_MEMBERS)
  ZECamera() : mFOV(0.0f), mSprite(nullptr) {}
  ZREFL_REFLECTED_CLASS(ZECamera)
};

// A path carried by its curve donk; mIcon is the editor's marker.
#define ZECURVE_MEMBERS(X) X(Member, ZOObject*, mIcon, ZREFL_CLASS(ZOObject), 0x0)

class ZECurve : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZECURVE_MEMBERS)
  ZECurve() : mIcon(nullptr) {}
  ZREFL_REFLECTED_CLASS(ZECurve)
};

// A named region of a sector. With mDontDrawInGame it is hidden outside the editor once loaded.
#define ZEQUADRANT_MEMBERS(X)                                  \
  X(Member, ZPBool, mDontDrawInGame, ZREFL_PRIM(Bool), 0x0)    \
  X(Member, ZOObject*, mIcon, ZREFL_CLASS(ZOObject), 0x0)

class ZEQuadrant : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZEQUADRANT_MEMBERS)
  ZEQuadrant() : mDontDrawInGame(0), mIcon(nullptr) {}
  void PostLoad() override;
  ZREFL_REFLECTED_CLASS(ZEQuadrant)
};

// A billboard sprite.
#define ZESPRITE_MEMBERS(X)

class ZESprite : public ZEEntity
{
public:
  ZESprite() = default;
  ZREFL_REFLECTED_CLASS(ZESprite)
};

// A fluid volume; a move is passed on to its fluid donk (the main donk).
#define ZEFLUIDENTITY_MEMBERS(X) \
  X(Member, ZO2DBillboardSpriteDonk*, mEditorSprite, ZREFL_CLASS(ZO2DBillboardSpriteDonk), 0x0)

class ZEFluidEntity : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZEFLUIDENTITY_MEMBERS)
  ZEFluidEntity() : mEditorSprite(nullptr) {}
  void OnTransformChanged(bool inBroadcast) override;
  ZREFL_REFLECTED_CLASS(ZEFluidEntity)
};

// A cloud volume; a move is passed on to its cloud donk (the main donk).
#define ZECLOUDENTITY_MEMBERS(X) \
  X(Member, ZO2DBillboardSpriteDonk*, mEditorSprite, ZREFL_CLASS(ZO2DBillboardSpriteDonk), 0x0)

class ZECloudEntity : public ZEEntity
{
public:
  ZREFL_DECLARE_MEMBERS(ZECLOUDENTITY_MEMBERS)
  ZECloudEntity() : mEditorSprite(nullptr) {}
  void OnTransformChanged(bool inBroadcast) override;
  ZREFL_REFLECTED_CLASS(ZECloudEntity)
};

// Carries a terrain-mesh donk.
#define ZETERRAINMESHENTITY_MEMBERS(X)

class ZETerrainMeshEntity : public ZEEntity
{
public:
  ZETerrainMeshEntity() = default;
  ZREFL_REFLECTED_CLASS(ZETerrainMeshEntity)
};

// Carries a skinned-mesh donk.
#define ZESKINNEDMESHENTITY_MEMBERS(X)

class ZESkinnedMeshEntity : public ZEEntity
{
public:
  ZESkinnedMeshEntity() = default;
  ZREFL_REFLECTED_CLASS(ZESkinnedMeshEntity)
};

// Breaks apart: a contact that starts touching (flag 0x2) with a normal force longer than
// kShatterForce shatters its main donk at the contact.
#define ZESHATTERABLEENTITY_MEMBERS(X)

class ZEShatterableEntity : public ZEEntity
{
public:
  static constexpr float kShatterForce = 400.0f;
  ZEShatterableEntity() = default;
  void HandlePhysicsContact(ZCPhysicsCallbackRecord* inContact, ZEEntity* inOther) override;
  ZREFL_REFLECTED_CLASS(ZEShatterableEntity)
};

// Scenery simulated by the physics engine.
#define ZEPHYSICSENGINERIGIDMESHENTITY_MEMBERS(X)

class ZEPhysicsEngineRigidMeshEntity : public ZERigidMeshEntity
{
public:
  ZEPhysicsEngineRigidMeshEntity() = default;
  ZREFL_REFLECTED_CLASS(ZEPhysicsEngineRigidMeshEntity)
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
