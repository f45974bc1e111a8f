// Generators of solid-geometry brush data (see CSGGenerators.h).
#include "tools/zsectorgen/CSGGenerators.h"

#include "engine/mesh/CSGMesh.h"
#include "foundation/math/TrigTables.h"

ZOClass* ZFCSGBoxMeshClass()
{
  return ZOCSGBoxMesh::sClass;
}

bool ZFGenerateCSGBoxMesh(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError)
{
  if (!inArguments.empty())
  {
    outError = "CSGBoxMesh takes no arguments: the extents are the mesh's own";
    return false;
  }
  // The bounds of the box shape turn its rotation through the angle tables.
  if (!gCosTable)
    ZFInitTrigTables();
  static_cast<ZOCSGBoxMesh*>(ioObject)->Rebuild();
  return true;
}
