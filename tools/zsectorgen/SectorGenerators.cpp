/*
 * Maps the generator names used in object texts to the function that fills an object in and the
 * class that object must have. ZFBuildSectorContainer looks a row up by name, checks the object
 * against the row's class, then calls its function with the statement's words. Adding a generator
 * takes a row here and the function it points to.
 */
#include "tools/zsectorgen/SectorGenerators.h"

#include "engine/mesh/AnimSet.h"
#include "engine/mesh/RigidMesh.h"
#include "engine/mesh/SkinnedMesh.h"
#include "tools/zsectorgen/CSGGenerators.h"
#include "tools/zsectorgen/FontGenerators.h"
#include "tools/zsectorgen/MeshGenerators.h"
#include "tools/zsectorgen/ShipHullGenerators.h"
#include "tools/zsectorgen/SkinnedMeshGenerators.h"
#include "tools/zsectorgen/SoundGenerators.h"
#include "tools/zsectorgen/StarFieldGenerators.h"
#include "tools/zsectorgen/TerrainGenerators.h"
#include "tools/zsectorgen/TetraMeshGenerators.h"
#include "tools/zsectorgen/TextureGenerators.h"

namespace
{
// One row per generator, ended by the empty row. Each subsystem's generators live beside its
// data (their own files in this folder); only their rows are gathered here.
ZOClass* RigidMeshClass() { return ZORigidMesh::sClass; }
// The table holds functions that return the class, not the class pointer itself, so sClass is read
// when a generator is used and not while static data is being set up.
ZOClass* SkinnedMeshClass() { return ZOSkinnedMesh::sClass; }
ZOClass* AnimSetClass() { return ZO3DAnimSet::sClass; }

// The lookup stops at the first null name, so new rows belong above the last one.
const ZCSectorGenerator kGenerators[] = {
    {"SolidTexture", &ZFTextureGeneratorClass, &ZFGenerateSolidTexture},
    {"CheckerTexture", &ZFTextureGeneratorClass, &ZFGenerateCheckerTexture},
    {"MenuGlyphTexture", &ZFTextureGeneratorClass, &ZFGenerateMenuGlyphTexture},
    {"MapIconTexture", &ZFTextureGeneratorClass, &ZFGenerateMapIconTexture},
    {"CursorTexture", &ZFTextureGeneratorClass, &ZFGenerateCursorTexture},
    {"CubeMesh", &RigidMeshClass, &ZFGenerateCubeMesh},
    {"SphereMesh", &RigidMeshClass, &ZFGenerateSphereMesh},
    {"ShipHullMesh", &RigidMeshClass, &ZFGenerateShipHullMesh},
    {"StarFieldMesh", &RigidMeshClass, &ZFGenerateStarFieldMesh},
    {"SkinnedStripMesh", &SkinnedMeshClass, &ZFGenerateSkinnedStripMesh},
    {"SkinnedFigureMesh", &SkinnedMeshClass, &ZFGenerateSkinnedFigureMesh},
    {"SkinnedCarMesh", &SkinnedMeshClass, &ZFGenerateSkinnedCarMesh},
    {"SkinnedFigureAnimSet", &AnimSetClass, &ZFGenerateSkinnedFigureAnimSet},
    {"CSGBoxMesh", &ZFCSGBoxMeshClass, &ZFGenerateCSGBoxMesh},
    {"TetraMesh", &RigidMeshClass, &ZFGenerateTetraMesh},
    {"Font", &ZFFontGeneratorClass, &ZFGenerateFont},
    {"TerrainHeightmap", &ZFTerrainGeneratorClass, &ZFGenerateTerrainHeightmap},
    {"WaveSound", &ZFSoundGeneratorClass, &ZFGenerateWaveSound},
    {nullptr, nullptr, nullptr},
};
}  // namespace

// Compares names in table order; "cubemesh" does not find "CubeMesh". The result points into the
// static table, so the caller must not free it.
const ZCSectorGenerator* ZFFindSectorGenerator(const std::string& inName)
{
  for (const ZCSectorGenerator* row = kGenerators; row->mName; ++row)
  {
    if (inName == row->mName)
      return row;
  }
  return nullptr;
}
