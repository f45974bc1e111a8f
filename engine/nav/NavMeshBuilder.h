// The nav-mesh builder: the build entry, the checks on its settings (which come from sector
// files), and the reachability pruning. The two methods live in NavMeshCutup and
// NavMeshFloodFill, the merging and clean-up in NavMeshMerge.
#pragma once

#include "engine/nav/NavMeshCutup.h"
#include "engine/nav/NavMeshDonk.h"
#include "engine/nav/NavMeshFloodFill.h"
#include "engine/nav/NavMeshMerge.h"

// The most triangles a flood fill may lay; a larger estimate builds nothing.
constexpr double kNavMaxFloodFillTriangles = double(1 << 20);
