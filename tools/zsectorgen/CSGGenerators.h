// Generators of solid-geometry brush data (rows in SectorGenerators.cpp).
#pragma once

#include <string>
#include <vector>

class ZOClass;
class ZOObject;

ZOClass* ZFCSGBoxMeshClass();
// "CSGBoxMesh": rebuilds a box brush mesh from its mExtents (no arguments).
bool ZFGenerateCSGBoxMesh(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError);
