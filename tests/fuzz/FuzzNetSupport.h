// The socket layer as the net fuzz targets, their seed writers and the net benchmarks run it:
// loopback only, on the in-memory link, so no datagram leaves the process and nothing waits.
#pragma once

#include <stdlib.h>

#include "compat/CompatSocket.h"
#include "engine/net/NetFunctions.h"

// inQueueDepth: datagrams each port of the link holds before it drops.
inline void ZTStartMemoryLinkSockets(int32 inQueueDepth)
{
  setenv("ZARNITH_NET_LOOPBACK_ONLY", "1", 1);
  ZFStartSockets();
  CSSetBackend(ECSB_Memory);
  CSSetMemoryLink(0, inQueueDepth);
}
