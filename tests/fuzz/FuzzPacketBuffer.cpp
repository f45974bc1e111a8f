// Reads from a packet buffer as a networking layer drives them from a datagram: sizes and
// positions taken from the datagram itself, negative ones included. Checked against the
// written bytes.
#include "tests/fuzz/FuzzTarget.h"

#include <vector>

#include "foundation/io/PacketBuffer.h"

static int FuzzPacketBuffer(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  ZTFuzzInput input(inData, inSize);
  const int32 size = input.Take<uint16_t>() % 1400;
  const int32 length = size == 0 ? 0 : int32(input.Take<uint16_t>() % uint32(size + 1));
  ZUPacketBuffer buffer(size);
  // The datagram: the next bytes of the input.
  std::vector<uint8_t> datagram(size_t(length), 0);
  for (uint8_t& byte : datagram)
    byte = input.Byte();
  buffer.Write(datagram.data(), length);
  buffer.mPosition = 0;
  while (!input.AtEnd())
  {
    const uint8_t op = input.Byte();
    if (op == 0xFF)
    {
      // A position from the datagram (a malformed offset field).
      buffer.mPosition = input.Take<int32>();
      continue;
    }
    const int32 readSize = (op & 0x80) ? input.Take<int32>() : int32(op);
    const int32 before = buffer.mPosition;
    std::vector<uint8_t> out(readSize > 0 && readSize < 4096 ? size_t(readSize) : 1, 0xEE);
    if (readSize >= 4096)
    {
      // Larger than any datagram: must be refused without touching out.
      ZT_FUZZ_CHECK(!buffer.Read(out.data(), readSize));
      ZT_FUZZ_CHECK(buffer.mPosition == before);
      continue;
    }
    const bool ok = buffer.Read(out.data(), readSize);
    const bool fits = readSize >= 0 && before >= 0 && int64(before) + readSize <= int64(length);
    ZT_FUZZ_CHECK(ok == fits);
    if (ok)
    {
      ZT_FUZZ_CHECK(buffer.mPosition == before + readSize);
      ZT_FUZZ_CHECK(readSize == 0 ||
                    std::memcmp(out.data(), datagram.data() + before, size_t(readSize)) == 0);
    }
    else
    {
      ZT_FUZZ_CHECK(buffer.mPosition == before);
    }
  }
  return 0;
}

ZT_FUZZ_TARGET(packetbuffer, FuzzPacketBuffer)
