// What the net fuzz targets that read objects' messages start with: the fuzz process's
// foundation, the test and replica types, and the socket layer on the in-memory link.
#pragma once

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
