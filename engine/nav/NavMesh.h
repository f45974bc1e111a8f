// Navigation as the world uses it until the navigation module brings meshes: an entity's tracker
// keeps whether it tracks, the tracked entity and its current face, and with no mesh loaded
// every face lookup finds none (-1).
#pragma once

#include "engine/world/Entities.h"
#include "foundation/object/Reflection.h"

// The navigation-mesh entity. It carries nothing of its own yet.
#define ZENAVMESH_MEMBERS(X)

class ZENavMesh : public ZEEntity
{
public:
  ZENavMesh() = default;

  ZREFL_REFLECTED_CLASS(ZENavMesh)
};
