// Per-frame networking: the frame's object creates go to the clients that are ready for them,
// then every connection sends what the frame gathered.
#include "engine/core/Zarnith.h"

void ZOZarnith::ReplicatePendingObjects()
{
}
