// The nav-mesh step of zsectorgen: a sector whose text holds nav-mesh entities is opened again
// as the editor would have it (its donks in a world, its entities in a universe), each mesh is
// built from its builder settings, and the sector is saved once more.
#pragma once

#include <string>

#include "foundation/core/ZarnithTypes.h"
#include "tools/zsectorgen/SectorWriter.h"

// Whether the text declares a nav-mesh entity (templates aside) not marked built already.
bool ZFSectorTextHasNavMesh(const ZCSectorText& inText);

// Rebuilds the container from the text, builds each such nav-mesh entity's main donk's mesh
// (clearing it first), sets its mIsNavMeshBuilt and saves the container to inFile. A message box
// or a "NavMesh" log line during a build fails the step; the file is then removed. False with
// outError on any failure.
bool ZFBuildSectorNavMeshes(const ZChar* inContainerName, const ZCSectorText& inText, const ZChar* inFile,
                            std::string& outError);
