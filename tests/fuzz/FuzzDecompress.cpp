// ZFDecompress on corrupt and truncated input with destinations of any room, and the
// compression type read from data. A refusal leaves the length alone; a success stays inside
// the room; what ZFCompress wrote always comes back.
#include "tests/fuzz/FuzzTarget.h"

#include <vector>

#include "foundation/io/Compression.h"

static int FuzzDecompress(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  ZTFuzzInput input(inData, inSize);
  const int32 typeNumber = input.Take<int32>();
  ECompressionType type = ECT_ZLIB;
  const bool known = ZFToCompressionType(typeNumber, &type);
  ZT_FUZZ_CHECK(known == (typeNumber == 0));
  const int room = int(input.Take<uint16_t>()) * 4;  // 0 .. 256 KiB
  const uint8_t* source = input.Here();
  const int sourceLength = int(input.Left());

  // Exactly the room on the heap: a write past it is a sanitizer finding.
  std::vector<uint8_t> dest(static_cast<size_t>(room));
  int destLength = room;
  if (ZFDecompress(ECT_ZLIB, dest.data(), &destLength, source, sourceLength))
    ZT_FUZZ_CHECK(destLength >= 0 && destLength <= room);
  else
    ZT_FUZZ_CHECK(destLength == room);

  // Round trip of the input itself at every level.
  const int bound = ZFGetMaxCompressedSize(ECT_ZLIB, sourceLength);
  ZT_FUZZ_CHECK(bound >= sourceLength);
  std::vector<uint8_t> packed(static_cast<size_t>(bound));
  int packedLength = bound;
  ZT_FUZZ_CHECK(ZFCompress(ECT_ZLIB, packed.data(), &packedLength, source, sourceLength, typeNumber & 3));
  std::vector<uint8_t> restored(size_t(sourceLength) + 1);
  int restoredLength = sourceLength;
  ZT_FUZZ_CHECK(ZFDecompress(ECT_ZLIB, restored.data(), &restoredLength, packed.data(), packedLength));
  ZT_FUZZ_CHECK(restoredLength == sourceLength &&
                std::memcmp(restored.data(), source, size_t(sourceLength)) == 0);
  // One byte short of room is refused.
  if (sourceLength > 0)
  {
    int shortLength = sourceLength - 1;
    ZT_FUZZ_CHECK(!ZFDecompress(ECT_ZLIB, restored.data(), &shortLength, packed.data(), packedLength));
    ZT_FUZZ_CHECK(shortLength == sourceLength - 1);
  }
  return 0;
}

ZT_FUZZ_TARGET(decompress, FuzzDecompress)
