// The DDS reader on any bytes: a file it takes has levels that halve from the top one, lie
// one after the other inside the bytes, and decode (the block formats) without reading past
// them.
#include "tests/fuzz/FuzzTarget.h"

#include <vector>

#include "d3d/standin/DDSFile.h"
#include "d3d/standin/DXTCodec.h"

static int FuzzDDS(const uint8_t* inData, size_t inSize)
{
  DDSImage image;
  if (!DDSRead(inData, inSize, image))
  {
    ZT_FUZZ_CHECK(image.mLevels.empty());
    return 0;
  }
  ZT_FUZZ_CHECK(image.mWidth >= 1 && image.mWidth <= kDDSMaxDimension && image.mHeight >= 1 &&
                image.mHeight <= kDDSMaxDimension);
  ZT_FUZZ_CHECK(!image.mLevels.empty() && image.mLevels.size() <= kDDSMaxLevels);
  const uint8_t* next = inData + 128;
  for (size_t level = 0; level < image.mLevels.size(); ++level)
  {
    const DDSLevel& entry = image.mLevels[level];
    ZT_FUZZ_CHECK(entry.mWidth == std::max<uint32_t>(1, image.mWidth >> level));
    ZT_FUZZ_CHECK(entry.mHeight == std::max<uint32_t>(1, image.mHeight >> level));
    ZT_FUZZ_CHECK(entry.mData == next);
    const uint64_t bytes = entry.mRowBytes * entry.mRowCount;
    ZT_FUZZ_CHECK(bytes > 0 && bytes <= uint64_t(inData + inSize - entry.mData));
    next += bytes;
  }
  // The block formats decode from exactly their bytes (a copy of that size: a read past it is
  // a sanitizer finding).
  if (image.mFormat == D3DFMT_DXT1 || image.mFormat == D3DFMT_DXT5)
  {
    const DDSLevel& top = image.mLevels[0];
    const std::vector<uint8_t> blocks(top.mData, top.mData + top.mRowBytes * top.mRowCount);
    std::vector<uint8_t> bgra(size_t(top.mWidth) * top.mHeight * 4);
    ZT_FUZZ_CHECK(
        DXTDecompress(image.mFormat, blocks.data(), top.mRowBytes, top.mWidth, top.mHeight, bgra.data()));
  }
  return 0;
}

ZT_FUZZ_TARGET(dds, FuzzDDS)
