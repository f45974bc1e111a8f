// Generators: the contents of an object that its text cannot state (a mesh's geometry, a
// texture's levels), made through the engine's own classes when zsectorgen builds a container
// ("generate <Generator> [<word> ...]" in an object's block, see SectorWriter.h).
//
// A generator is a function of the object and the statement's words. It answers false with a
// short reason (without the line, which the caller adds) on arguments it cannot use, and then
// leaves the object as it was or to the garbage collector with the rest of the container.
#pragma once

#include <string>
#include <vector>

class ZOClass;
class ZOObject;

using ZFSectorGeneratorFunction = bool (*)(ZOObject* ioObject, const std::vector<std::string>& inArguments,
                                           std::string& outError);

struct ZCSectorGenerator
{
  const char* mName;
  // The class whose objects (and subclasses') the generator fills in; the builder checks it.
  ZOClass* (*mClass)();
  ZFSectorGeneratorFunction mFunction;
};

// The generator named inName (exact, case-sensitive), or null.
const ZCSectorGenerator* ZFFindSectorGenerator(const std::string& inName);
