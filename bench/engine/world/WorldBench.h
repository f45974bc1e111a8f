// The world the engine benchmarks share: one object model with the engine's types, the angle
// tables, the octree and a universe, made once for the whole program (another benchmark may
// have started the object model or the universe already).
#pragma once

#include "bench/common/ObjectModelBench.h"
#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/physics/Octree.h"
#include "engine/world/Entities.h"
#include "engine/world/Sectors.h"
#include "engine/world/Universe.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/Reflection.h"

#include <string>

// The object model with the engine's types bound.
inline void ZBEngineTypes()
{
  // The model that the types were bound in; a stopped model took its types and world with it.
  static int32 sTypesFor = -1;
  const int32 generation = ZBObjectModelGeneration();
  const bool stopped = generation > 0 && !(generation & 1);
  if (stopped || !ZOObject::sClass || !ZEEntity::sClass || (sTypesFor != -1 && sTypesFor != generation))
  {
    if (stopped || !ZOObject::sClass)
    {
      gUniverse = nullptr;
      ZBStartObjectModel();
    }
    sTypesFor = ZBObjectModelGeneration();
    ZBUseCompiledScripts({"Engine", "Editor"});
#ifdef ZB_ENGINE_FOLDER
    // The engine's stock objects (meshes, materials) that generated sectors name.
    gFileManager->SetContainerFileName(
        ZUID(u"ZarnithObjects", 1),
        ZUString(ZBWide(std::string(ZB_ENGINE_FOLDER).append("/ObjectFiles/ZarnithObjects.zo")).c_str()));
#endif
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

// The container that holds the benchmarks' ownerless donks: the universe's transient sector. A
// donk enters the octree only when some container holds it.
inline ZOObject* ZBDonkHolder()
{
  return ZBEngineWorld()->mTransientSector;
}
