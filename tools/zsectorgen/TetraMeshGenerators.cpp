/*
 * Refuses any argument, hands the tetrahedra builder the object's full path instead of its
 * pointer, and turns a failure there into one message that sends the reader to the log.
 */
#include "tools/zsectorgen/TetraMeshGenerators.h"

#include "engine/physics/TetraMeshBuilder.h"
#include "foundation/core/ZUString.h"
#include "foundation/object/Reflection.h"

bool ZFGenerateTetraMesh(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError)
{
  if (!inArguments.empty())
  {
    outError = "TetraMesh takes no arguments";
    return false;
  }
  const ZUString path = ioObject->GetFullPath();
  if (!ZFBuildTetraMesh(path.GetCString()))
  {
    outError = "TetraMesh: the mesh is not a closed surface that can be cut into tetrahedra (see the log)";
    return false;
  }
  return true;
}
