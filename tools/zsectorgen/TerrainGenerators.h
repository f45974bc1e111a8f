// Generators of terrain heightmaps for object texts (see SectorGenerators.h):
//   generate TerrainHeightmap <samples> Hill|Step|Flat
//       a square source image of <samples> heights (a power of two, 32 to 2048) packed into the
//       terrain's heightmap layout for the grid's block size (15). Hill: a round bump over the
//       samples the terrain uses ((B - 1) 2^L + 1 a side), 1 at their middle falling smoothly to 0
//       at half their width from it; Step: 0 on the left half, 1 on
//       the right; Flat: 0.5 everywhere.
// The texture gets the layout's format, sizes and levels, point filtered.
#pragma once

#include <string>
#include <vector>

class ZOClass;
class ZOObject;

// The class whose objects it fills in (ZO2DTexture).
ZOClass* ZFTerrainGeneratorClass();

bool ZFGenerateTerrainHeightmap(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError);
