// The bit-stream readers over a buffer of a size the input picks, with fields of every width
// at positions the input picks (negative, past the end, straddling bytes). A refused read
// leaves the position alone; an accepted one matches a plain bit-by-bit model.
#include "tests/fuzz/FuzzTarget.h"

#include <vector>

#include "foundation/io/BitStreamUtils.h"

namespace
{
uint32 ModelBits(const std::vector<uint8_t>& inBuffer, int inPos, unsigned inCount)
{
  uint32 value = 0;
  for (unsigned i = 0; i < inCount; ++i)
  {
    const int bit = inPos + int(i);
    value = (value << 1) | ((inBuffer[size_t(bit >> 3)] >> (7 - (bit & 7))) & 1u);
  }
  return value;
}

bool Inside(int inSize, int inPos, unsigned inCount)
{
  return inPos >= 0 && int64(inPos) + inCount <= int64(inSize) * 8;
}
}  // namespace

static int FuzzBitStream(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  ZTFuzzInput input(inData, inSize);
  const int size = input.Byte() % 64;
  // Exactly the buffer's bytes on the heap: any read past them is a sanitizer finding.
  std::vector<uint8_t> buffer(static_cast<size_t>(size));
  for (uint8_t& byte : buffer)
    byte = input.Byte();
  int pos = 0;
  while (!input.AtEnd())
  {
    const uint8_t op = input.Byte();
    const unsigned count = input.Byte();
    const bool signExtend = op & 0x80;
    switch (op & 7)
    {
      case 0:  // jump anywhere, far outside included
        pos = input.Take<int16_t>();
        break;
      case 1:
        pos = input.Take<int32_t>();
        break;
      case 2:
      case 3:
      {
        const int n = int(count % 8) + 1;
        const int before = pos;
        ZPByte value = 0xCC;
        const bool ok = ZFReadBits(&value, buffer.data(), size, &pos, n, signExtend);
        ZT_FUZZ_CHECK(ok == Inside(size, before, unsigned(n)));
        if (!ok)
        {
          ZT_FUZZ_CHECK(pos == before && value == 0);
          break;
        }
        uint32 expected = ModelBits(buffer, before, unsigned(n));
        if (signExtend && (expected >> (n - 1)) & 1)
          expected |= ~((1u << n) - 1);
        ZT_FUZZ_CHECK(value == ZPByte(expected) && pos == before + n);
        break;
      }
      case 4:
      case 5:
      {
        const unsigned n = count % 17;
        const int before = pos;
        int16 value = 0x5555;
        const bool ok = ZFReadBitsOf(&value, buffer.data(), size, &pos, n, signExtend);
        ZT_FUZZ_CHECK(ok == Inside(size, before, n));
        if (!ok)
        {
          ZT_FUZZ_CHECK(pos == before && value == 0);
          break;
        }
        uint32 expected = ModelBits(buffer, before, n);
        if (signExtend && n > 0 && n < 32 && (expected >> (n - 1)) & 1)
          expected |= ~uint32(0) << n;
        ZT_FUZZ_CHECK(uint16(value) == uint16(expected) && pos == before + int(n));
        break;
      }
      default:
      {
        const unsigned n = count % 33;
        const int before = pos;
        int32 value = 0x5555;
        const bool ok = ZFReadBitsOf(&value, buffer.data(), size, &pos, n, signExtend);
        ZT_FUZZ_CHECK(ok == Inside(size, before, n));
        if (!ok)
        {
          ZT_FUZZ_CHECK(pos == before && value == 0);
          break;
        }
        uint32 expected = ModelBits(buffer, before, n);
        if (signExtend && n > 0 && n < 32 && (expected >> (n - 1)) & 1)
          expected |= ~uint32(0) << n;
        ZT_FUZZ_CHECK(uint32(value) == expected && pos == before + int(n));
        break;
      }
    }
  }

  // What the writers lay out reads back the same: the input's own bytes, re-written as fields
  // of the widths it picks.
  ZTFuzzInput again(inData, inSize);
  std::vector<uint8_t> written(64, 0);
  int writePos = 0;
  std::vector<std::pair<uint32, unsigned>> fields;
  while (!again.AtEnd() && writePos + 32 <= 64 * 8)
  {
    const unsigned n = again.Byte() % 33;
    const uint32 value = again.Take<uint32>() & (n == 32 ? ~0u : ((1u << n) - 1));
    ZFWriteBitsOf(written.data(), &writePos, value, n);
    fields.emplace_back(value, n);
  }
  int readPos = 0;
  for (const auto& [value, n] : fields)
  {
    uint32 read = 0;
    ZT_FUZZ_CHECK(ZFReadBitsOf(&read, written.data(), 64, &readPos, n, false));
    ZT_FUZZ_CHECK(read == value);
  }
  ZT_FUZZ_CHECK(readPos == writePos);
  return 0;
}

ZT_FUZZ_TARGET(bitstream, FuzzBitStream)
