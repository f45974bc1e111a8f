// Build method 0, the walkable-surface cut-up: designer polygons cut around every obstacle box
// near them, the pieces inside obstacles removed, the rest merged, pruned and linked. The
// operations are those of ZCNMBWalkableSurfaceCutup (NavMeshDonk.h).
#pragma once

#include "engine/nav/NavMeshDonk.h"

// The clearance on one axis: inOffset world units under a total scale; none on a zero scale.
float ZFNavClearance(float inOffset, float inDonkScale, float inOwnerScale);
