// The tool step that cuts a closed rigid mesh into tetrahedra for shattering (row in
// SectorGenerators.cpp).
#pragma once

#include <string>
#include <vector>

class ZOObject;

// "TetraMesh" (no arguments) on a rigid mesh: its tetrahedral mesh "<mesh path>-Tetra", made
// beside it in the same container, from its first section (which must already hold the
// geometry, e.g. from an earlier "generate CubeMesh"). Fails when the mesh is not a closed
// surface TetGen can fill.
bool ZFGenerateTetraMesh(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError);
