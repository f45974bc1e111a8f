// Generators of skinned mesh geometry for object texts.
#pragma once

#include <string>
#include <vector>

class ZOObject;

// "SkinnedStripMesh <bone length> <half width> <half thickness>": a flat bar along x, centred on
// the origin, skinned to two bones ("Root" then its child "Tip", each at the middle of its half
// and one bone length apart), with bone physics: one box entry per bone the size of its half and
// one joint at the point between them (no stretch or twist, swing limits of 45 degrees).
bool ZFGenerateSkinnedStripMesh(ZOObject* ioObject, const std::vector<std::string>& inArguments,
                                std::string& outError);
