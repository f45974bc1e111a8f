// The navigation-mesh entity, placed in a sector like any other; the universe keeps the primary
// one. Until the navigation module brings meshes it carries nothing of its own, and an entity's
// tracker (engine/nav/NavMeshTracker.h) finds no face on it.
#pragma once

#include "engine/world/Entities.h"
#include "foundation/object/Reflection.h"

#define ZENAVMESH_MEMBERS(X)

class ZENavMesh : public ZEEntity
{
public:
  ZENavMesh() = default;

  ZREFL_REFLECTED_CLASS(ZENavMesh)
};
