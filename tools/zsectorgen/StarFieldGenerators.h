// The arenas' backdrop for object texts: a field of small star quads scattered over a disc, for an
// unlit emissive material far below the play plane, so empty space reads as space from the
// camera that looks straight down.
#pragma once

#include <string>
#include <vector>

class ZOObject;

// "StarFieldMesh <count> <radius> <star size> <seed>": count (1 to 20000) square stars of about
// the star size, facing +z at z = 0, spread evenly over the disc of that radius from a fixed
// pseudo-random sequence of the seed (the same numbers give the same sky). One section, no
// collision shape.
bool ZFGenerateStarFieldMesh(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError);
