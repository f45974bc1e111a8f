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
  // The length word first, filled in at the end; bytes pushed one by one, as GCC 12's optimiser
  // takes an insert of one vector into another for an overflow.
  Bytes datagram(2);
  uint32_t seq = inFirstSequence;
  for (const Bytes& data : inMessages)
  {
    PutU16(datagram, 0);
    PutU32(datagram, inParity | seq++);
    PutU16(datagram, uint16_t(data.size()));
    for (uint8_t byte : data)
      datagram.push_back(byte);
  }
  const uint16_t length = uint16_t(datagram.size() - 2);
  datagram[0] = uint8_t(length);
  datagram[1] = uint8_t(length >> 8);
  return datagram;
}
}  // namespace zt_datagram
