// No online platform yet: no peer, and no datagram but those a test queues.
#include "compat/CompatOnline.h"

#include <cstring>
#include <deque>
#include <vector>

namespace
{
struct Incoming
{
  uint64_t mUserID;
  std::vector<uint8_t> mData;
};
std::deque<Incoming>& Queue()
{
  static std::deque<Incoming> sQueue;
  return sQueue;
}
}  // namespace

bool COSendP2PPacket(uint64_t, const void*, uint32_t, int)
{
  return false;
}

bool COIsP2PPacketAvailable(uint32_t* outSize)
{
  const bool waiting = !Queue().empty();
  if (outSize)
    *outSize = waiting ? uint32_t(Queue().front().mData.size()) : 0;
  return waiting;
}

bool COReadP2PPacket(void* outData, uint32_t inSize, uint32_t* outSizeRead, uint64_t* outUserID)
{
  if (outSizeRead)
    *outSizeRead = 0;
  if (outUserID)
    *outUserID = 0;
  if (Queue().empty() || outData == nullptr)
    return false;
  const Incoming& next = Queue().front();
  const uint32_t size = uint32_t(next.mData.size()) < inSize ? uint32_t(next.mData.size()) : inSize;
  if (size > 0)
    std::memcpy(outData, next.mData.data(), size);
  if (outSizeRead)
    *outSizeRead = size;
  if (outUserID)
    *outUserID = next.mUserID;
  Queue().pop_front();
  return true;
}

void COQueueIncomingP2PPacketForTest(uint64_t inUserID, const void* inData, uint32_t inSize)
{
  const uint8_t* bytes = static_cast<const uint8_t*>(inData);
  Queue().push_back(Incoming{inUserID, std::vector<uint8_t>(bytes, bytes + inSize)});
}

void COClearIncomingP2PPacketsForTest()
{
  Queue().clear();
}
