// No online platform yet: no peer, no datagram.
#include "compat/CompatOnline.h"

bool COSendP2PPacket(uint64_t, const void*, uint32_t, int)
{
  return false;
}

bool COIsP2PPacketAvailable(uint32_t* outSize)
{
  if (outSize)
    *outSize = 0;
  return false;
}

bool COReadP2PPacket(void*, uint32_t, uint32_t* outSizeRead, uint64_t* outUserID)
{
  if (outSizeRead)
    *outSizeRead = 0;
  if (outUserID)
    *outUserID = 0;
  return false;
}
