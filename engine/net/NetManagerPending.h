// What the socket functions need of the net manager before the manager exists: the count of
// bytes sent in its current statistics slot. Every datagram a NetAddress sends is counted
// here (its length plus the IP and UDP headers); the manager takes the count over.
#pragma once

#include "foundation/core/ZarnithTypes.h"

void ZFNetAddSentBytes(int32 inBytes);
// The bytes counted so far.
int64 ZFNetGetSentBytes();
