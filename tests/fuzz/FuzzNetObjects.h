// What the net fuzz targets that read objects' messages start with: the fuzz process's
// foundation, the test and replica types, and the socket layer on the in-memory link.
#pragma once

#include "engine/bindings/EngineDataTypeLoader.h"
#include "engine/physics/Octree.h"
#include "engine/world/Universe.h"
#include "foundation/math/TrigTables.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/engine/net/ReplicaTestTypes.h"
#include "tests/fuzz/FuzzFileFolder.h"
#include "tests/fuzz/FuzzNetSupport.h"
#include "tests/fuzz/FuzzTarget.h"
#include "velmora/bindings/VelmoraDataTypeLoader.h"

inline void ZTStartNetObjectFuzzing()
{
  ZTFuzzInitOnce();
  ZTRegisterTestTypesOnce();
  ZTRegisterReplicaTypesOnce();
  ZTStartMemoryLinkSockets(64);
}

// The game targets' one universe (the seed writer runs every target in one process, and the
// universe's objects have fixed names): made at the first call, made gUniverse at each.
inline ZOUniverse* ZTFuzzGameUniverse()
{
  static ZOUniverse* sUniverse = nullptr;
  if (!sUniverse)
  {
    ZFCreateUniverse();
    sUniverse = gUniverse;
  }
  gUniverse = sUniverse;
  return sUniverse;
}

// What the targets that read into the game's objects start with: the above, the engine's and the
// game's types as start-up binds them (once a process), the angle tables spawning builds
// transforms from, the octree and the game targets' universe.
inline void ZTStartGameObjectFuzzing()
{
  static bool sGameTypesBound = false;
  ZTStartNetObjectFuzzing();
  ZTFuzzUseCompiledScripts({"Engine", "Editor", "Velmora"});
  if (!ZEEntity::sClass)
    ZFLoadEngineDataTypes();
  if (!sGameTypesBound)
  {
    ZFLoadGameScriptClasses();
    sGameTypesBound = true;
  }
  if (!gCosTable)
    ZFInitTrigTables();
  ZFInitOctree();
  ZTFuzzGameUniverse();
}
