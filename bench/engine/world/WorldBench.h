// The world the engine benchmarks share: one object model with the engine's types, the angle
// tables, the octree and a universe, made once for the whole program (another benchmark may
// have started the object model or the universe already).
#pragma once

#include "bench/common/ObjectModelBench.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/physics/Octree.h"
#include "engine/world/Entities.h"
#include "engine/world/Universe.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/Reflection.h"

// The object model with the engine's types bound.
inline void ZBEngineTypes()
{
  if (!ZOObject::sClass || !ZEEntity::sClass)
  {
    if (!ZOObject::sClass)
      ZBStartObjectModel();
    ZBUseCompiledScripts({"Engine", "Editor"});
    ZFLoadEngineDataTypes();
  }
}

inline ZOUniverse* ZBEngineWorld()
{
  ZBEngineTypes();
  if (!gCosTable)
    ZFInitTrigTables();
  ZFInitOctree();
  if (!gUniverse)
    ZFCreateUniverse();
  return gUniverse;
}
