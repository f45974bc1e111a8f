// The sector build's solid-geometry step. The physics runtime's entries are the adapter's
// (AgeiaPhysXStuff.h).
#pragma once

class ZOSector;

// Builds the sector's constructive-solid-geometry meshes. No solid-geometry mesh exists in this
// build, so it finds no root mesh and says so.
void ZFBuildSectorCSG(ZOSector* inSector);
