// Services the object tables and creation call that belong to components built on top of them
// (the collector, the file manager, container streams), declared here so the tables need not
// include those components.
#pragma once

#include "foundation/object/Reflection.h"

// Collector: whether a cycle is marking, and marking an object created meanwhile.
#include "foundation/object/GarbageCollecting.h"

// File manager: the file registered for a container identifier; false when there is none (or
// no file manager exists yet).
bool ZFGetContainerFileName(const ZUID& inContainerID, ZUString& outFileName);

// Container streams (ZarnithStream.cpp): reads (or finds) an object of an open container stream.
ZOObject* ZFLoadObjectFromStream(ZOContainer* inAbsoluteContainer, ZOObject* inContainer, const ZUID& inID);

// Quit requests: gIsRunning.
#include "foundation/core/RunningFlag.h"
