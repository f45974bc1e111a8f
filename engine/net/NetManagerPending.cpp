// The sent-bytes count that the net manager takes over once it exists.
#include "engine/net/NetManagerPending.h"

namespace
{
int64 sSentBytes = 0;
}

void ZFNetAddSentBytes(int32 inBytes)
{
  sSentBytes += inBytes;
}

int64 ZFNetGetSentBytes()
{
  return sSentBytes;
}
