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

// "SkinnedFigureMesh": a small standing figure about 1.6 high, centred on its hips, facing +x:
// seven bones (Hips, Spine, Head, ArmL, ArmR, LegL, LegR), one box bound to each.
bool ZFGenerateSkinnedFigureMesh(ZOObject* ioObject, const std::vector<std::string>& inArguments,
                                 std::string& outError);
// "SkinnedFigureAnimSet": the figure's animations: "walk" (1 s, looping, footstep events
// "footstepLeft" and "footstepRight") and "punch" (0.5 s, event "punchHit"), every bone a channel.
bool ZFGenerateSkinnedFigureAnimSet(ZOObject* ioObject, const std::vector<std::string>& inArguments,
                                    std::string& outError);

// The Jeep's car: a chassis bone and four wheel bones, each with a box drawn and simulated (the
// chassis box is the vehicle's body actor). No arguments.
bool ZFGenerateSkinnedCarMesh(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError);
