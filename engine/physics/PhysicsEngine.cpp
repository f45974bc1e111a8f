// The sector build's solid-geometry step (see PhysicsEngine.h).
#include "engine/physics/PhysicsEngine.h"

#include "foundation/core/TextWriter.h"

void ZFBuildSectorCSG(ZOSector*)
{
  ZFPrintf(gTextWriter, u"Warning: no root CSG meshes were found!");
}
