/*
 * Registers the navigation-mesh entity's class, whose member list is empty.
 */
#include "engine/world/NavMeshEntity.h"

ZREFL_DEFINE_CLASS(ZENavMesh, ZENAVMESH_MEMBERS)
