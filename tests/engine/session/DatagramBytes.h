// Game datagrams written by hand for the tests that play a stranger against running programs:
// little-endian values and one datagram of unreliable channel-0 messages.
#pragma once

#include <cstdint>
#include <vector>

namespace zt_datagram
{
typedef std::vector<uint8_t> Bytes;

inline void PutU16(Bytes& ioBytes, uint16_t inValue)
{
  ioBytes.push_back(uint8_t(inValue));
  ioBytes.push_back(uint8_t(inValue >> 8));
}

inline void PutU32(Bytes& ioBytes, uint32_t inValue)
{
  PutU16(ioBytes, uint16_t(inValue));
  PutU16(ioBytes, uint16_t(inValue >> 16));
}

// One datagram of unreliable channel-0 messages, sequence inFirstSequence on, each header word
// with inParity added.
inline Bytes Datagram(const std::vector<Bytes>& inMessages, uint32_t inParity, uint32_t inFirstSequence = 0)
{
  Bytes messages;
  uint32_t seq = inFirstSequence;
  for (const Bytes& data : inMessages)
  {
    PutU16(messages, 0);
    PutU32(messages, inParity | seq++);
    PutU16(messages, uint16_t(data.size()));
    messages.insert(messages.end(), data.begin(), data.end());
  }
  Bytes datagram;
  PutU16(datagram, uint16_t(messages.size()));
  datagram.insert(datagram.end(), messages.begin(), messages.end());
  return datagram;
}
}  // namespace zt_datagram
