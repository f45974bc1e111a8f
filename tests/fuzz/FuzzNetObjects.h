// What the net fuzz targets that read objects' messages start with: the fuzz process's
// foundation, the test and replica types, and the socket layer on the in-memory link.
#pragma once

#include "engine/world/Universe.h"
#include "tests/common/ReflectionTestSupport.h"
#include "tests/engine/net/ReplicaTestTypes.h"
#include "tests/fuzz/FuzzNetSupport.h"
#include "tests/fuzz/FuzzTarget.h"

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
