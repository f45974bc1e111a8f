// Pictures compared with checked-in references (tests/d3d/gl/reference/<name>.png). A pixel
// matches when no channel differs by more than 3; a picture matches when at most 0.5 % of its
// pixels do not. A mismatch writes "<name>.actual.png" and "<name>.difference.png" (white where a
// pixel differs) into the given output folder. With ZARNITH_UPDATE_REFERENCES=1 the picture is
// written over the reference instead (look at a new reference before committing it).
//
// The PNG files read and written here are the program's own: 8-bit RGBA, one zlib stream,
// unfiltered rows; any other kind is refused.
#pragma once

#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Holds an RGBA picture in memory, turns it into PNG bytes and back, and judges a rendered picture
// against a stored one. The comparison loads the reference bytes, decodes them, checks the sizes
// and then counts differing pixels; the encoder serves the update mode and the mismatch pictures.
// Encoder and decoder share one narrow form of PNG, so a change to the row layout or header in one
// needs the same change in the other. Nothing is kept between calls except the files on disk.
struct ZTRGBAPicture
{
  uint32_t mWidth = 0;
  uint32_t mHeight = 0;
  // Four bytes per pixel in R, G, B, A order, without row padding: pixel (x, y) starts at (y *
  // mWidth + x) * 4. Encoding and comparing index by the size fields, so the length must be mWidth
  // * mHeight * 4.
  std::vector<uint8_t> mRGBA;
};

namespace zt_reference_image
{
// Reads four bytes unconditionally; the caller makes sure they exist.
inline uint32_t BigEndian(const uint8_t* inBytes)
{
  return (uint32_t(inBytes[0]) << 24) | (uint32_t(inBytes[1]) << 16) | (uint32_t(inBytes[2]) << 8) | inBytes[3];
}

// Most significant byte first: 320 (0x140) becomes 00 00 01 40.
inline void PutBigEndian(std::string& ioOut, uint32_t inValue)
{
  for (int shift = 24; shift >= 0; shift -= 8)
    ioOut.push_back(char((inValue >> shift) & 0xFFu));
}

inline void PutChunk(std::string& ioOut, const char* inType, const std::string& inData)
{
  PutBigEndian(ioOut, uint32_t(inData.size()));
  // The checksum covers the type and the data but not the length, so those two are joined first.
  const std::string typed = std::string(inType, 4) + inData;
  ioOut += typed;
  PutBigEndian(ioOut, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}
}  // namespace zt_reference_image

// On false, outPicture may be untouched, empty or partly filled, so its content counts only after
// true.
inline bool ZTDecodePNG(const std::string& inBytes, ZTRGBAPicture& outPicture)
{
  using namespace zt_reference_image;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(inBytes.data());
  if (inBytes.size() < 8 || std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) != 0)
    return false;
  std::vector<uint8_t> packed;
  outPicture = ZTRGBAPicture();
  // A chunk takes 12 bytes besides its data: length, type and checksum, 4 each.
  for (size_t at = 8; at + 12 <= inBytes.size();)
  {
    const uint32_t length = BigEndian(bytes + at);
    // Testing length alone first keeps the sum from wrapping where size_t has 32 bits.
    if (length > inBytes.size() || at + 12 + length > inBytes.size())
      return false;
    const std::string type(inBytes, at + 4, 4);
    const uint8_t* data = bytes + at + 8;
    if (type == "IHDR" && length >= 13)
    {
      outPicture.mWidth = BigEndian(data);
      outPicture.mHeight = BigEndian(data + 4);
      // Bit depth 8 and colour type 6 mean 8-bit RGBA. The 8192 limit bounds the buffer allocated
      // below to about 256 MiB.
      if (data[8] != 8 || data[9] != 6 || outPicture.mWidth == 0 || outPicture.mHeight == 0 ||
          outPicture.mWidth > 8192 || outPicture.mHeight > 8192)
        return false;
    }
    else if (type == "IDAT")
    {
      // The zlib stream may be split over several IDAT chunks at any byte, so they are joined
      // before unpacking.
      packed.insert(packed.end(), data, data + length);
    }
    at += 12 + length;
  }
  // Each row starts with a filter byte: a 2 x 3 picture unpacks to 3 * 9 = 27 bytes.
  const size_t rowBytes = 1 + size_t(outPicture.mWidth) * 4;
  std::vector<uint8_t> raw(rowBytes * outPicture.mHeight);
  uLongf rawSize = uLongf(raw.size());
  // Without an IHDR the height stays 0 and raw is empty. The size test catches a stream that ends
  // early.
  if (raw.empty() || uncompress(raw.data(), &rawSize, packed.data(), uLong(packed.size())) != Z_OK ||
      rawSize != raw.size())
    return false;
  for (uint32_t y = 0; y < outPicture.mHeight; ++y)
  {
    if (raw[y * rowBytes] != 0)
      return false;
    outPicture.mRGBA.insert(outPicture.mRGBA.end(), raw.begin() + long(y * rowBytes + 1),
                            raw.begin() + long((y + 1) * rowBytes));
  }
  return true;
}

inline std::string ZTEncodePNG(const ZTRGBAPicture& inPicture)
{
  using namespace zt_reference_image;
  std::string raw;
  const size_t rowBytes = size_t(inPicture.mWidth) * 4;
  for (uint32_t y = 0; y < inPicture.mHeight; ++y)
  {
    raw.push_back('\0');
    raw.append(reinterpret_cast<const char*>(inPicture.mRGBA.data()) + y * rowBytes, rowBytes);
  }
  std::vector<Bytef> packed(compressBound(uLong(raw.size())));
  uLongf packedSize = uLongf(packed.size());
  compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 6);
  std::string header;
  PutBigEndian(header, inPicture.mWidth);
  PutBigEndian(header, inPicture.mHeight);
  // The explicit length keeps the zero bytes, which would otherwise end the string.
  header += std::string("\x08\x06\x00\x00\x00", 5);
  std::string out("\x89PNG\r\n\x1a\n", 8);
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
  PutChunk(out, "IEND", std::string());
  return out;
}

inline bool ZTWriteFileBytes(const std::filesystem::path& inPath, const std::string& inBytes)
{
  std::ofstream file(inPath, std::ios::binary);
  file.write(inBytes.data(), std::streamsize(inBytes.size()));
  return bool(file);
}

// The reference folder of the source tree (ZT_REFERENCE_DIR, set by the build).
inline std::filesystem::path ZTReferencePath(const std::string& inName)
{
  return std::filesystem::path(ZT_REFERENCE_DIR) / (inName + ".png");
}

// Compares inActual with reference inName; on a mismatch writes the actual and difference
// pictures into inOutputFolder.
inline ::testing::AssertionResult ZTMatchesReference(const ZTRGBAPicture& inActual, const std::string& inName,
                                                     const std::filesystem::path& inOutputFolder)
{
  const std::filesystem::path reference = ZTReferencePath(inName);
  const char* update = std::getenv("ZARNITH_UPDATE_REFERENCES");
  if (update && std::string(update) == "1")
  {
    std::error_code error;
    // The error code overload reports a failure without throwing; the write below then fails and
    // is reported.
    std::filesystem::create_directories(reference.parent_path(), error);
    if (!ZTWriteFileBytes(reference, ZTEncodePNG(inActual)))
      return ::testing::AssertionFailure() << "cannot write " << reference;
    return ::testing::AssertionSuccess() << "reference " << reference << " written";
  }
  std::ifstream file(reference, std::ios::binary);
  // A missing file gives an empty string, which the decoder refuses, so one message covers both
  // cases.
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ZTRGBAPicture expected;
  if (!ZTDecodePNG(bytes, expected))
    return ::testing::AssertionFailure() << "no readable reference " << reference;
  if (expected.mWidth != inActual.mWidth || expected.mHeight != inActual.mHeight)
    return ::testing::AssertionFailure() << "size " << inActual.mWidth << " x " << inActual.mHeight
                                         << ", reference " << expected.mWidth << " x " << expected.mHeight;
  ZTRGBAPicture difference = inActual;
  // Counts pixels, not channels. On a 32 x 32 picture 5 may differ (1000 <= 1024), 6 may not
  // (1200).
  size_t differing = 0;
  const size_t pixels = size_t(inActual.mWidth) * inActual.mHeight;
  for (size_t i = 0; i < pixels; ++i)
  {
    bool same = true;
    for (size_t c = 0; c < 4; ++c)
    {
      // Widened to int so the difference can be negative; alpha is compared like the colours.
      const int delta = int(inActual.mRGBA[i * 4 + c]) - int(expected.mRGBA[i * 4 + c]);
      same = same && delta >= -3 && delta <= 3;
    }
    differing += same ? 0 : 1;
    const uint8_t shade = same ? 0 : 255;
    std::memset(&difference.mRGBA[i * 4], shade, 3);
    // Opaque even where the actual picture is transparent, so the marks stay visible.
    difference.mRGBA[i * 4 + 3] = 255;
  }
  // At most 0.5 % of the pixels may differ.
  if (differing * 200 <= pixels)
    return ::testing::AssertionSuccess();
  ZTWriteFileBytes(inOutputFolder / (inName + ".actual.png"), ZTEncodePNG(inActual));
  ZTWriteFileBytes(inOutputFolder / (inName + ".difference.png"), ZTEncodePNG(difference));
  return ::testing::AssertionFailure() << differing << " of " << pixels << " pixels differ from " << reference
                                       << "; actual and difference written to " << inOutputFolder;
}
