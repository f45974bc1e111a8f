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
