// The ships' hulls for object texts: a low-polygon, flat-shaded rigid mesh per ship kind, lofted
// along +x (the nose) through four diamond cross-sections. The hull only draws, so the mesh has
// no collision shape: a ship collides with the shape its own data gives it.
#pragma once

#include <string>
#include <vector>

class ZOObject;

// "ShipHullMesh <kind> <length>": kind fighter, bomber, flagship, frigate or support; the hull runs
// from -length/2 (tail) to +length/2 (nose) along x, one section, every face wound outward.
bool ZFGenerateShipHullMesh(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError);
