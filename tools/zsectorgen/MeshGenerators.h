// Generators of rigid mesh geometry for object texts: a cube and a UV sphere, each one section
// with normals and texture coordinates and the collision shape that matches it.
#pragma once

#include <string>
#include <vector>

class ZOObject;
class ZORigidMesh;
struct ZCMeshSection;

// A generator's first step: the mesh emptied (sections, render units, collision shapes) with one
// new section, returned. Its last: bounds and bounding radius computed from what it made.
ZCMeshSection& ZFStartGeneratedMesh(ZORigidMesh* ioMesh);
void ZFFinishGeneratedMesh(ZORigidMesh* ioMesh);

// A generator argument: a finite number above 0 and at most inMax, read whole.
bool ZFReadGeneratorPositive(const std::string& inWord, float inMax, float& outValue);

// "CubeMesh <half size>": 24 vertices (four per face, normals outward), one box shape.
bool ZFGenerateCubeMesh(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError);
// "SphereMesh <radius> <segments> <rings>": segments around the Z axis (3 to 256), rings from
// pole to pole (2 to 256), one sphere shape.
bool ZFGenerateSphereMesh(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError);
