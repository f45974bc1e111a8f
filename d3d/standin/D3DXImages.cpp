// D3DX image calls over the device interface: decode (stb_image for PNG, JPEG, BMP and TGA; our
// DDS reader), scale and build the mip chain (stb_image_resize), convert to the texture's format
// (DXT through DXTCodec), and fill the levels through LockRect. Saving reads a level back (through
// GetRenderTargetData when it lives on the card) and encodes it (stb_image_write for PNG and
// JPEG, our own 24-bit BMP writer).
//
// Image bytes are outside data: every size is checked before anything is allocated
// (8192 x 8192 at most, 14 levels), and bad bytes answer D3DXERR_INVALIDDATA.
#include "d3d/standin/D3DX9StandIn.h"

#include "compat/CompatFile.h"
#include "d3d/standin/DDSFile.h"
#include "d3d/standin/DXTCodec.h"
#include "d3d/standin/StandInLocal.h"

#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kMaxDimension = 8192;
constexpr uint32_t kMaxLevels = 14;
constexpr uint64_t kMaxFileBytes = 256ull << 20;

// 8-bit B, G, R, A texels, top row first, rows packed: the A8R8G8B8 layout.
struct Image
{
  uint32_t mWidth = 0;
  uint32_t mHeight = 0;
  std::vector<uint8_t> mBGRA;
};

// Texels as floats (R, G, B, A), for conversions between any two formats.
struct FloatImage
{
  uint32_t mWidth = 0;
  uint32_t mHeight = 0;
  std::vector<float> mRGBA;
};

template <class T>
struct Releaser
{
  T* mObject = nullptr;
  ~Releaser()
  {
    if (mObject)
      mObject->Release();
  }
};

bool IsDefaultSize(UINT inSize)
{
  return inSize == 0 || inSize == D3DX_DEFAULT || inSize == D3DX_DEFAULT_NONPOW2;
}

uint32_t NextPowerOfTwo(uint32_t inValue)
{
  uint32_t out = 1;
  while (out < inValue)
    out <<= 1;
  return out;
}

// A TGA has no magic: check what its header must hold before stb tries the bytes.
bool LooksLikeTGA(const uint8_t* inBytes, size_t inSize)
{
  if (inSize < 18)
    return false;
  uint8_t colorMapType = inBytes[1], imageType = inBytes[2];
  bool knownType = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 || imageType == 10 ||
                   imageType == 11;
  return colorMapType <= 1 && knownType;
}

// The pixel bytes a TGA or BMP header promises must be there: stb reads them one by one and
// makes up zeros for what is missing, so a header of a few bytes would stand for an image of
// any size (and minutes of reading past the end). An uncompressed TGA's size follows from its
// header; a run-length packet (a count byte and one texel) covers at most 128 texels; a BMP
// that is not run-length (stb reads any other compression number as rows) holds at least its
// packed rows.
bool TGAHoldsItsPixels(const uint8_t* inBytes, size_t inSize)
{
  auto u16 = [&](size_t inAt) { return (uint64_t)inBytes[inAt] | ((uint64_t)inBytes[inAt + 1] << 8); };
  uint8_t imageType = inBytes[2];
  uint64_t texelBytes = (inBytes[16] + 7u) / 8, texels = u16(12) * u16(14);
  uint64_t colorMap = inBytes[1] ? u16(5) * ((inBytes[7] + 7u) / 8) : 0;
  uint64_t pixels = imageType >= 9 ? (texels + 127) / 128 * (1 + texelBytes) : texels * texelBytes;
  return 18 + inBytes[0] + colorMap + pixels <= inSize;
}

bool BMPHoldsItsPixels(const uint8_t* inBytes, size_t inSize)
{
  if (inSize < 30)
    return false;
  auto u16 = [&](size_t inAt) { return (uint64_t)inBytes[inAt] | ((uint64_t)inBytes[inAt + 1] << 8); };
  auto u32 = [&](size_t inAt) { return u16(inAt) | (u16(inAt + 2) << 16); };
  uint64_t width, height, bits;
  if (u32(14) == 12)
  {
    width = u16(18);
    height = u16(20);
    bits = u16(24);
  }
  else
  {
    if (inSize < 34)
      return false;
    uint32_t compression = (uint32_t)u32(30);
    if (compression == 1 || compression == 2)
      return true;  // run-length: stb refuses them
    width = (uint64_t)std::abs((int64_t)(int32_t)u32(18));
    height = (uint64_t)std::abs((int64_t)(int32_t)u32(22));
    bits = u16(28);
  }
  return (width * bits + 7) / 8 * height <= inSize;
}

// stb inflates a PNG's image data into a buffer that grows for as long as the stream goes on,
// reading zeros past its end: a hundred bytes asked for 1.5 GB. The data is inflated here
// first, into no more than the header's image needs; a stream that wants more, or does not end
// inside its chunks, is refused. (Chunk CRCs and the zlib checksum stay unchecked, as stb
// leaves them.)
bool PNGDataFitsItsHeader(const uint8_t* inBytes, size_t inSize)
{
  auto u32 = [&](size_t inAt)
  {
    return ((uint32_t)inBytes[inAt] << 24) | ((uint32_t)inBytes[inAt + 1] << 16) |
           ((uint32_t)inBytes[inAt + 2] << 8) | (uint32_t)inBytes[inAt + 3];
  };
  z_stream stream = {};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
    return false;
  uint64_t rawBytes = 0, inflated = 0;
  bool hasHeader = false, ended = false, fits = true, isApple = false;
  uint32_t zlibHeaderLeft = 2;
  uint8_t scratch[4096];
  for (size_t pos = 8; fits && !ended && inSize - pos >= 12;)
  {
    uint32_t length = u32(pos);
    if (length > inSize - pos - 12)
      break;
    const uint8_t* type = inBytes + pos + 4;
    const uint8_t* data = type + 4;
    if (std::memcmp(type, "CgBI", 4) == 0)
      isApple = true;  // raw deflate data without the zlib header
    else if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13 && !hasHeader)
    {
      uint64_t width = u32(pos + 8), height = u32(pos + 12);
      if (width > kMaxDimension || height > kMaxDimension)
        break;
      static const uint8_t kChannels[] = {1, 0, 3, 1, 2, 0, 4};
      uint8_t bitDepth = data[8], colorType = data[9];
      uint64_t bits = colorType < 7 ? (uint64_t)kChannels[colorType] * bitDepth : 0;
      // The rows of each pass (one for a plain image, seven for Adam7), each with its filter byte.
      static const uint32_t kStart[2][7] = {{0, 4, 0, 2, 0, 1, 0}, {0, 0, 4, 0, 2, 0, 1}};
      static const uint32_t kStep[2][7] = {{8, 8, 4, 4, 2, 2, 1}, {8, 8, 8, 4, 4, 2, 2}};
      bool interlaced = data[12] == 1;
      for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass)
      {
        uint64_t x0 = interlaced ? kStart[0][pass] : 0, dx = interlaced ? kStep[0][pass] : 1;
        uint64_t y0 = interlaced ? kStart[1][pass] : 0, dy = interlaced ? kStep[1][pass] : 1;
        uint64_t passWidth = width > x0 ? (width - x0 + dx - 1) / dx : 0;
        uint64_t passHeight = height > y0 ? (height - y0 + dy - 1) / dy : 0;
        if (passWidth && passHeight)
          rawBytes += passHeight * (1 + (passWidth * bits + 7) / 8);
      }
      hasHeader = true;
    }
    else if (std::memcmp(type, "IDAT", 4) == 0 && hasHeader)
    {
      uint32_t skip = isApple ? 0 : std::min(zlibHeaderLeft, length);
      zlibHeaderLeft -= isApple ? 0 : skip;
      stream.next_in = (Bytef*)data + skip;
      stream.avail_in = length - skip;
      // A full scratch buffer may leave output pending: go on until the input is used and the
      // output has room left (or no progress is possible without the next chunk).
      for (bool more = true; more && fits && !ended;)
      {
        stream.next_out = scratch;
        stream.avail_out = sizeof(scratch);
        int result = inflate(&stream, Z_NO_FLUSH);
        inflated += sizeof(scratch) - stream.avail_out;
        if (result == Z_BUF_ERROR)
          break;
        fits = inflated <= rawBytes && (result == Z_OK || result == Z_STREAM_END);
        ended = result == Z_STREAM_END;
        more = stream.avail_in > 0 || stream.avail_out == 0;
      }
    }
    else if (std::memcmp(type, "IEND", 4) == 0)
      break;
    pos += 12 + (size_t)length;
  }
  inflateEnd(&stream);
  return fits && ended;
}

bool DetectFormat(const uint8_t* inBytes, size_t inSize, D3DXIMAGE_FILEFORMAT& outFormat)
{
  static const uint8_t kPNG[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (inSize >= 8 && std::memcmp(inBytes, kPNG, 8) == 0)
    outFormat = D3DXIFF_PNG;
  else if (inSize >= 3 && inBytes[0] == 0xFF && inBytes[1] == 0xD8 && inBytes[2] == 0xFF)
    outFormat = D3DXIFF_JPG;
  else if (inSize >= 2 && inBytes[0] == 'B' && inBytes[1] == 'M')
    outFormat = D3DXIFF_BMP;
  else if (DDSHasMagic(inBytes, inSize))
    outFormat = D3DXIFF_DDS;
  else if (LooksLikeTGA(inBytes, inSize))
    outFormat = D3DXIFF_TGA;
  else
    return false;
  return true;
}

// The file's bytes as stb reads them, noting a read past the end: stb fills a cut-off file
// with zeros, so a header of a few bytes would stand for an image of any size.
struct StbSource
{
  const uint8_t* mBytes;
  size_t mSize;
  size_t mPos = 0;
  bool mReadPastEnd = false;

  static int Read(void* ioUser, char* outData, int inSize)
  {
    StbSource* source = (StbSource*)ioUser;
    size_t count = std::min<size_t>(inSize > 0 ? (size_t)inSize : 0, source->mSize - source->mPos);
    if (count == 0)
      source->mReadPastEnd = true;
    std::memcpy(outData, source->mBytes + source->mPos, count);
    source->mPos += count;
    return (int)count;
  }
  static void Skip(void* ioUser, int inCount)
  {
    StbSource* source = (StbSource*)ioUser;
    size_t count = inCount > 0 ? (size_t)inCount : 0;
    source->mPos += std::min(count, source->mSize - source->mPos);
  }
  static int AtEnd(void* ioUser)
  {
    StbSource* source = (StbSource*)ioUser;
    return source->mPos >= source->mSize ? 1 : 0;
  }
};

// A JPEG scan may only use Huffman tables defined before it: stb takes a scan on a table never
// defined and then stops the process on an assertion while decoding with it. The markers are
// walked up to the end, skipping each scan's coded data.
bool JPEGTablesAreSound(const uint8_t* inBytes, size_t inSize)
{
  bool defined[2][4] = {};  // DC and AC tables
  bool isProgressive = false;
  size_t pos = 2;
  while (pos + 4 <= inSize)
  {
    uint8_t marker = inBytes[pos + 1];
    if (inBytes[pos] != 0xFF || marker == 0xFF)
    {
      ++pos;
      continue;
    }
    if (marker == 0xD9)
      break;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
    {
      pos += 2;
      continue;
    }
    size_t length = ((size_t)inBytes[pos + 2] << 8) | inBytes[pos + 3];
    if (length < 2 || length > inSize - pos - 2)
      break;
    if (marker == 0xC4)
    {
      for (size_t table = pos + 4, end = pos + 2 + length; table < end;)
      {
        if (end - table < 17)
          return false;
        if ((inBytes[table] >> 4) < 2 && (inBytes[table] & 15) < 4)
          defined[inBytes[table] >> 4][inBytes[table] & 15] = true;
        uint32_t symbols = 0;
        for (uint32_t bits = 1; bits <= 16; ++bits)
          symbols += inBytes[table + bits];
        if (symbols > 256 || end - table - 17 < symbols)
          return false;
        table += 17 + symbols;
      }
    }
    if (marker == 0xC2)
      isProgressive = true;
    if (marker == 0xDA)
    {
      // Components, each with its DC and AC table, then the spectral start and end, and the
      // approximation bits.
      size_t count = length >= 3 ? inBytes[pos + 4] : 0;
      if (length < 6 + 2 * count)
        return false;
      const uint8_t* tail = inBytes + pos + 5 + 2 * count;
      bool needsDC = !isProgressive || (tail[0] == 0 && (tail[2] >> 4) == 0);
      bool needsAC = !isProgressive || tail[0] != 0;
      for (size_t i = 0; i < count; ++i)
      {
        uint8_t tables = inBytes[pos + 6 + 2 * i];
        if ((needsDC && !defined[0][(tables >> 4) & 3]) || (needsAC && !defined[1][tables & 3]))
          return false;
      }
    }
    pos += 2 + length;
    if (marker == 0xDA)
    {
      // The coded data ends at the first marker that is not a stuffed byte or a restart.
      while (pos + 1 < inSize && !(inBytes[pos] == 0xFF && inBytes[pos + 1] != 0 &&
                                   (inBytes[pos + 1] < 0xD0 || inBytes[pos + 1] > 0xD7)))
        ++pos;
    }
  }
  return true;
}

// Every 8 x 8 block of a JPEG's largest component is coded in at least one bit, so a file holds
// at most 512 texels per byte; stb decodes a header's worth of blocks from a scan cut short (or
// absent), which took minutes for a 674-byte file that said 8192 x 8192.
constexpr uint64_t kMaxJPEGTexelsPerByte = 512;

bool DecodeWithStb(const uint8_t* inBytes, size_t inSize, D3DXIMAGE_FILEFORMAT inFormat, Image& outImage)
{
  if (inSize > INT32_MAX)
    return false;
  int width = 0, height = 0, components = 0;
  if (!stbi_info_from_memory(inBytes, (int)inSize, &width, &height, &components) || width <= 0 ||
      height <= 0 || (uint32_t)width > kMaxDimension || (uint32_t)height > kMaxDimension)
    return false;
  if (inFormat == D3DXIFF_JPG &&
      ((uint64_t)width * height > kMaxJPEGTexelsPerByte * inSize || !JPEGTablesAreSound(inBytes, inSize)))
    return false;
  static const stbi_io_callbacks kCallbacks = {StbSource::Read, StbSource::Skip, StbSource::AtEnd};
  StbSource source{inBytes, inSize};
  stbi_uc* rgba = stbi_load_from_callbacks(&kCallbacks, &source, &width, &height, &components, 4);
  if (!rgba)
    return false;
  // A file that ends before its pixels do is refused, not taken with the rest made up.
  if (source.mReadPastEnd)
  {
    stbi_image_free(rgba);
    return false;
  }
  outImage.mWidth = (uint32_t)width;
  outImage.mHeight = (uint32_t)height;
  outImage.mBGRA.assign(rgba, rgba + (size_t)width * height * 4);
  stbi_image_free(rgba);
  for (size_t i = 0; i < outImage.mBGRA.size(); i += 4)
    std::swap(outImage.mBGRA[i], outImage.mBGRA[i + 2]);
  return true;
}

// Packed rows of any known format to floats.
bool ToFloats(D3DFORMAT inFormat, const uint8_t* inRows, size_t inPitch, uint32_t inWidth, uint32_t inHeight,
              FloatImage& outImage)
{
  outImage.mWidth = inWidth;
  outImage.mHeight = inHeight;
  outImage.mRGBA.assign((size_t)inWidth * inHeight * 4, 0.0f);
  if (D3DIsBlockFormat(inFormat))
  {
    std::vector<uint8_t> bgra((size_t)inWidth * inHeight * 4);
    DXTDecompress(inFormat, inRows, inPitch, inWidth, inHeight, bgra.data());
    for (size_t i = 0; i < bgra.size(); i += 4)
    {
      outImage.mRGBA[i + 0] = bgra[i + 2] / 255.0f;
      outImage.mRGBA[i + 1] = bgra[i + 1] / 255.0f;
      outImage.mRGBA[i + 2] = bgra[i + 0] / 255.0f;
      outImage.mRGBA[i + 3] = bgra[i + 3] / 255.0f;
    }
    return true;
  }
  uint32_t bytes = D3DBytesPerPixel(inFormat);
  if (bytes == 0 || D3DIsDepthFormat(inFormat))
    return false;
  for (uint32_t y = 0; y < inHeight; ++y)
    for (uint32_t x = 0; x < inWidth; ++x)
      D3DReadPixel(inFormat, inRows + y * inPitch + (size_t)x * bytes,
                   &outImage.mRGBA[((size_t)y * inWidth + x) * 4]);
  return true;
}

Image ToBGRA(const FloatImage& inImage)
{
  Image out;
  out.mWidth = inImage.mWidth;
  out.mHeight = inImage.mHeight;
  out.mBGRA.resize(inImage.mRGBA.size());
  for (size_t i = 0; i < inImage.mRGBA.size(); i += 4)
    D3DWritePixel(D3DFMT_A8R8G8B8, &out.mBGRA[i], &inImage.mRGBA[i]);
  return out;
}

FloatImage ToFloatImage(const Image& inImage)
{
  FloatImage out;
  ToFloats(D3DFMT_A8R8G8B8, inImage.mBGRA.data(), (size_t)inImage.mWidth * 4, inImage.mWidth, inImage.mHeight,
           out);
  return out;
}

// Writes packed texels of the level's format into locked rows.
bool WriteLevel(D3DFORMAT inFormat, const Image& inImage, uint8_t* outRows, size_t inPitch)
{
  if (inFormat == D3DFMT_A8R8G8B8 || inFormat == D3DFMT_X8R8G8B8)
  {
    for (uint32_t y = 0; y < inImage.mHeight; ++y)
    {
      uint8_t* row = outRows + y * inPitch;
      std::memcpy(row, &inImage.mBGRA[(size_t)y * inImage.mWidth * 4], (size_t)inImage.mWidth * 4);
      if (inFormat == D3DFMT_X8R8G8B8)
        for (uint32_t x = 0; x < inImage.mWidth; ++x)
          row[x * 4 + 3] = 0xFF;
    }
    return true;
  }
  if (D3DIsBlockFormat(inFormat))
    return DXTCompress(inFormat, inImage.mBGRA.data(), inImage.mWidth, inImage.mHeight, outRows, inPitch);
  uint32_t bytes = D3DBytesPerPixel(inFormat);
  if (bytes == 0 || D3DIsDepthFormat(inFormat))
    return false;
  FloatImage floats = ToFloatImage(inImage);
  for (uint32_t y = 0; y < inImage.mHeight; ++y)
    for (uint32_t x = 0; x < inImage.mWidth; ++x)
      D3DWritePixel(inFormat, outRows + y * inPitch + (size_t)x * bytes,
                    &floats.mRGBA[((size_t)y * inImage.mWidth + x) * 4]);
  return true;
}

Image Resize(const Image& inImage, uint32_t inWidth, uint32_t inHeight)
{
  if (inImage.mWidth == inWidth && inImage.mHeight == inHeight)
    return inImage;
  Image out;
  out.mWidth = inWidth;
  out.mHeight = inHeight;
  out.mBGRA.resize((size_t)inWidth * inHeight * 4);
  stbir_resize_uint8(inImage.mBGRA.data(), (int)inImage.mWidth, (int)inImage.mHeight, 0, out.mBGRA.data(),
                     (int)inWidth, (int)inHeight, 0, 4);
  return out;
}

// Locks level inLevel of the texture and hands the rows to inFill.
template <class Fill>
HRESULT FillLevel(IDirect3DTexture9* inTexture, UINT inLevel, Fill inFill)
{
  Releaser<IDirect3DSurface9> surface;
  HRESULT result = inTexture->GetSurfaceLevel(inLevel, &surface.mObject);
  if (FAILED(result))
    return result;
  D3DLOCKED_RECT locked;
  result = surface.mObject->LockRect(&locked, nullptr, 0);
  if (FAILED(result))
    return result;
  bool filled = inFill((uint8_t*)locked.pBits, (size_t)locked.Pitch);
  result = surface.mObject->UnlockRect();
  if (!filled)
    return D3DERR_INVALIDCALL;
  return result;
}

// Texture from a decoded image: scale, chain, convert.
HRESULT CreateFromImage(IDirect3DDevice9* inDevice, const Image& inImage, UINT inWidth, UINT inHeight,
                        UINT inMipLevels, DWORD inUsage, D3DFORMAT inFormat, D3DPOOL inPool,
                        IDirect3DTexture9** outTexture)
{
  uint32_t width = inImage.mWidth, height = inImage.mHeight;
  if (!IsDefaultSize(inWidth))
    width = inWidth;
  else if (inWidth != D3DX_DEFAULT_NONPOW2)
    width = NextPowerOfTwo(width);
  if (!IsDefaultSize(inHeight))
    height = inHeight;
  else if (inHeight != D3DX_DEFAULT_NONPOW2)
    height = NextPowerOfTwo(height);
  if (width > kMaxDimension || height > kMaxDimension)
    return D3DERR_INVALIDCALL;
  D3DFORMAT format = inFormat == D3DFMT_UNKNOWN ? D3DFMT_A8R8G8B8 : inFormat;
  uint32_t full = D3DGetFullMipCount(width, height);
  uint32_t levels =
      (inMipLevels == 0 || inMipLevels == D3DX_DEFAULT) ? full : std::min<uint32_t>(inMipLevels, full);
  if (inUsage & D3DUSAGE_AUTOGENMIPMAP)
    levels = 1;

  Releaser<IDirect3DTexture9> texture;
  HRESULT result =
      inDevice->CreateTexture(width, height, levels, inUsage, format, inPool, &texture.mObject, nullptr);
  if (FAILED(result))
    return result;
  Image level = Resize(inImage, width, height);
  for (uint32_t l = 0; l < texture.mObject->GetLevelCount(); ++l)
  {
    if (l > 0)
      level = Resize(level, std::max(1u, width >> l), std::max(1u, height >> l));
    result = FillLevel(texture.mObject, l,
                       [&](uint8_t* inRows, size_t inPitch)
                       { return WriteLevel(format, level, inRows, inPitch); });
    if (FAILED(result))
      return result;
  }
  *outTexture = texture.mObject;
  texture.mObject = nullptr;
  return D3D_OK;
}

// A DDS whose format, size and levels the request keeps goes to the device as it is.
bool KeepsDDS(const DDSImage& inImage, UINT inWidth, UINT inHeight, UINT inMipLevels, D3DFORMAT inFormat,
              DWORD inUsage)
{
  auto keepsSize = [](UINT inRequest, uint32_t inSize)
  {
    return inRequest == inSize || inRequest == 0 || inRequest == D3DX_DEFAULT_NONPOW2 ||
           (inRequest == D3DX_DEFAULT && NextPowerOfTwo(inSize) == inSize);
  };
  bool keepsLevels = inMipLevels == 0 || inMipLevels == D3DX_DEFAULT || inMipLevels <= inImage.mLevels.size();
  return (inFormat == D3DFMT_UNKNOWN || inFormat == inImage.mFormat) && keepsSize(inWidth, inImage.mWidth) &&
         keepsSize(inHeight, inImage.mHeight) && keepsLevels && !(inUsage & D3DUSAGE_AUTOGENMIPMAP);
}

HRESULT CreateFromDDS(IDirect3DDevice9* inDevice, const DDSImage& inImage, UINT inMipLevels, DWORD inUsage,
                      D3DPOOL inPool, IDirect3DTexture9** outTexture)
{
  uint32_t levels =
      (inMipLevels == 0 || inMipLevels == D3DX_DEFAULT) ? (uint32_t)inImage.mLevels.size() : inMipLevels;
  Releaser<IDirect3DTexture9> texture;
  HRESULT result = inDevice->CreateTexture(inImage.mWidth, inImage.mHeight, levels, inUsage, inImage.mFormat,
                                           inPool, &texture.mObject, nullptr);
  if (FAILED(result))
    return result;
  for (uint32_t l = 0; l < levels; ++l)
  {
    const DDSLevel& level = inImage.mLevels[l];
    result = FillLevel(texture.mObject, l,
                       [&](uint8_t* inRows, size_t inPitch)
                       {
                         for (uint32_t row = 0; row < level.mRowCount; ++row)
                           std::memcpy(inRows + row * inPitch, level.mData + row * level.mRowBytes,
                                       (size_t)level.mRowBytes);
                         return true;
                       });
    if (FAILED(result))
      return result;
  }
  *outTexture = texture.mObject;
  texture.mObject = nullptr;
  return D3D_OK;
}

void ApplyColorKey(Image& ioImage, DWORD inColorKey)
{
  if (inColorKey == 0)
    return;
  for (size_t i = 0; i < ioImage.mBGRA.size(); i += 4)
  {
    uint8_t* texel = &ioImage.mBGRA[i];
    DWORD argb = ((DWORD)texel[3] << 24) | ((DWORD)texel[2] << 16) | ((DWORD)texel[1] << 8) | texel[0];
    if (argb == inColorKey)
      std::memset(texel, 0, 4);
  }
}

// Calls inRead with the surface's rows (its whole top level, locked for reading) and a checked
// rectangle of it (the whole surface without inRect). A surface on the card is read back through
// a system-memory copy first.
template <class Read>
HRESULT ReadSurfaceRows(IDirect3DSurface9* inSurface, const RECT* inRect, const Read& inRead)
{
  D3DSURFACE_DESC desc;
  HRESULT result = inSurface->GetDesc(&desc);
  if (FAILED(result))
    return result;
  RECT rect = inRect ? *inRect : RECT{0, 0, (int32_t)desc.Width, (int32_t)desc.Height};
  if (rect.left < 0 || rect.top < 0 || rect.left >= rect.right || rect.top >= rect.bottom ||
      rect.right > (int32_t)desc.Width || rect.bottom > (int32_t)desc.Height || D3DIsDepthFormat(desc.Format))
    return D3DERR_INVALIDCALL;

  Releaser<IDirect3DTexture9> copy;
  Releaser<IDirect3DSurface9> copyLevel;
  IDirect3DSurface9* readable = inSurface;
  if (desc.Pool == D3DPOOL_DEFAULT)
  {
    Releaser<IDirect3DDevice9> device;
    result = inSurface->GetDevice(&device.mObject);
    if (FAILED(result))
      return result;
    result = device.mObject->CreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM,
                                           &copy.mObject, nullptr);
    if (FAILED(result))
      return result;
    result = copy.mObject->GetSurfaceLevel(0, &copyLevel.mObject);
    if (FAILED(result))
      return result;
    result = device.mObject->GetRenderTargetData(inSurface, copyLevel.mObject);
    if (FAILED(result))
      return result;
    readable = copyLevel.mObject;
  }
  D3DLOCKED_RECT locked;
  result = readable->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  if (FAILED(result))
    return result;
  const bool read = inRead(desc, rect, (const uint8_t*)locked.pBits, (size_t)locked.Pitch);
  readable->UnlockRect();
  return read ? D3D_OK : D3DERR_INVALIDCALL;
}

// The texels of a surface (or a rectangle of it) as floats.
HRESULT ReadSurface(IDirect3DSurface9* inSurface, const RECT* inRect, FloatImage& outImage)
{
  return ReadSurfaceRows(
      inSurface, inRect,
      [&](const D3DSURFACE_DESC& inDesc, const RECT& inRectangle, const uint8_t* inRows, size_t inPitch)
      {
        FloatImage whole;
        if (!ToFloats(inDesc.Format, inRows, inPitch, inDesc.Width, inDesc.Height, whole))
          return false;
        outImage.mWidth = (uint32_t)(inRectangle.right - inRectangle.left);
        outImage.mHeight = (uint32_t)(inRectangle.bottom - inRectangle.top);
        outImage.mRGBA.resize((size_t)outImage.mWidth * outImage.mHeight * 4);
        for (uint32_t y = 0; y < outImage.mHeight; ++y)
          std::memcpy(&outImage.mRGBA[(size_t)y * outImage.mWidth * 4],
                      &whole.mRGBA[(((size_t)inRectangle.top + y) * inDesc.Width + inRectangle.left) * 4],
                      (size_t)outImage.mWidth * 16);
        return true;
      });
}

// The texels of an 8-bit ARGB surface (or a rectangle of it) as they are: what ReadSurface and
// ToBGRA would make of them (an X8 texel's alpha reads 255), without the floats between, for the
// screenshots a movie writes every frame. D3DERR_WRONGTEXTUREFORMAT for any other format.
HRESULT ReadSurfaceBGRA8(IDirect3DSurface9* inSurface, const RECT* inRect, Image& outImage)
{
  D3DSURFACE_DESC desc;
  HRESULT result = inSurface->GetDesc(&desc);
  if (FAILED(result))
    return result;
  if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8)
    return D3DERR_WRONGTEXTUREFORMAT;
  return ReadSurfaceRows(
      inSurface, inRect,
      [&](const D3DSURFACE_DESC& inDesc, const RECT& inRectangle, const uint8_t* inRows, size_t inPitch)
      {
        outImage.mWidth = (uint32_t)(inRectangle.right - inRectangle.left);
        outImage.mHeight = (uint32_t)(inRectangle.bottom - inRectangle.top);
        const size_t rowBytes = (size_t)outImage.mWidth * 4;
        outImage.mBGRA.resize(rowBytes * outImage.mHeight);
        for (uint32_t y = 0; y < outImage.mHeight; ++y)
          std::memcpy(&outImage.mBGRA[y * rowBytes],
                      inRows + ((size_t)inRectangle.top + y) * inPitch + (size_t)inRectangle.left * 4, rowBytes);
        if (inDesc.Format == D3DFMT_X8R8G8B8)
          for (size_t i = 3; i < outImage.mBGRA.size(); i += 4)
            outImage.mBGRA[i] = 0xFF;
        return true;
      });
}

void AppendU16(std::vector<uint8_t>& ioOut, uint32_t inValue)
{
  ioOut.push_back((uint8_t)inValue);
  ioOut.push_back((uint8_t)(inValue >> 8));
}

void AppendU32(std::vector<uint8_t>& ioOut, uint32_t inValue)
{
  AppendU16(ioOut, inValue & 0xFFFF);
  AppendU16(ioOut, inValue >> 16);
}

// 24-bit BMP: file header (14 bytes), info header (40 bytes), rows bottom-up, B, G, R, each
// row padded to 4 bytes.
std::vector<uint8_t> EncodeBMP(const Image& inImage)
{
  uint32_t rowBytes = (inImage.mWidth * 3 + 3) & ~3u;
  uint32_t dataBytes = rowBytes * inImage.mHeight;
  std::vector<uint8_t> out;
  out.reserve(54 + dataBytes);
  out.push_back('B');
  out.push_back('M');
  AppendU32(out, 54 + dataBytes);
  AppendU32(out, 0);
  AppendU32(out, 54);
  AppendU32(out, 40);
  AppendU32(out, inImage.mWidth);
  AppendU32(out, inImage.mHeight);
  AppendU16(out, 1);
  AppendU16(out, 24);
  AppendU32(out, 0);
  AppendU32(out, dataBytes);
  AppendU32(out, 2835);
  AppendU32(out, 2835);
  AppendU32(out, 0);
  AppendU32(out, 0);
  for (uint32_t y = inImage.mHeight; y-- > 0;)
  {
    const uint8_t* row = &inImage.mBGRA[(size_t)y * inImage.mWidth * 4];
    for (uint32_t x = 0; x < inImage.mWidth; ++x)
      out.insert(out.end(), row + x * 4, row + x * 4 + 3);
    out.insert(out.end(), rowBytes - inImage.mWidth * 3, 0);
  }
  return out;
}

void AppendBytes(void* ioContext, void* inData, int inSize)
{
  std::vector<uint8_t>* out = (std::vector<uint8_t>*)ioContext;
  out->insert(out->end(), (uint8_t*)inData, (uint8_t*)inData + inSize);
}

void AppendChunk(std::vector<uint8_t>& ioOut, const char* inType, const std::vector<uint8_t>& inData)
{
  const uint32_t length = (uint32_t)inData.size();
  const uint8_t lengthBytes[4] = {(uint8_t)(length >> 24), (uint8_t)(length >> 16), (uint8_t)(length >> 8),
                                  (uint8_t)length};
  ioOut.insert(ioOut.end(), lengthBytes, lengthBytes + 4);
  const size_t typeAt = ioOut.size();
  ioOut.insert(ioOut.end(), inType, inType + 4);
  ioOut.insert(ioOut.end(), inData.begin(), inData.end());
  // The CRC covers the type and the data.
  const uLong crc = crc32(0L, &ioOut[typeAt], (uInt)(ioOut.size() - typeAt));
  const uint8_t crcBytes[4] = {(uint8_t)(crc >> 24), (uint8_t)(crc >> 16), (uint8_t)(crc >> 8), (uint8_t)crc};
  ioOut.insert(ioOut.end(), crcBytes, crcBytes + 4);
}

// An 8-bit RGBA PNG, rows top first with no filter, its data deflated at zlib's fastest level: a
// movie writes one a frame, and a frame's flat colours pack to a small part of their size.
bool EncodeFastPNG(const Image& inImage, std::vector<uint8_t>& outBytes)
{
  const uint32_t width = inImage.mWidth, height = inImage.mHeight;
  if (width == 0 || height == 0)
    return false;
  // Each row: its filter byte (0), then R, G, B, A per texel.
  const size_t rowBytes = 1 + (size_t)width * 4;
  std::vector<uint8_t> raw((size_t)height * rowBytes);
  for (uint32_t y = 0; y < height; ++y)
  {
    uint8_t* out = &raw[y * rowBytes];
    *out++ = 0;
    const uint8_t* in = &inImage.mBGRA[(size_t)y * width * 4];
    const uint8_t* const end = in + (size_t)width * 4;
    for (; in != end; in += 4, out += 4)
    {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = in[3];
    }
  }
  uLongf packedSize = compressBound((uLong)raw.size());
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), (uLong)raw.size(), Z_BEST_SPEED) != Z_OK)
    return false;
  packed.resize(packedSize);
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  outBytes.assign(signature, signature + 8);
  std::vector<uint8_t> header = {(uint8_t)(width >> 24), (uint8_t)(width >> 16), (uint8_t)(width >> 8), (uint8_t)width,
                                 (uint8_t)(height >> 24), (uint8_t)(height >> 16), (uint8_t)(height >> 8),
                                 (uint8_t)height, 8, 6, 0, 0, 0};
  AppendChunk(outBytes, "IHDR", header);
  AppendChunk(outBytes, "IDAT", packed);
  AppendChunk(outBytes, "IEND", {});
  return true;
}

bool Encode(D3DXIMAGE_FILEFORMAT inFormat, const FloatImage& inImage, std::vector<uint8_t>& outBytes)
{
  Image bgra = ToBGRA(inImage);
  if (inFormat == D3DXIFF_BMP)
  {
    outBytes = EncodeBMP(bgra);
    return true;
  }
  std::vector<uint8_t> rgba = bgra.mBGRA;
  for (size_t i = 0; i < rgba.size(); i += 4)
    std::swap(rgba[i], rgba[i + 2]);
  int width = (int)bgra.mWidth, height = (int)bgra.mHeight;
  if (inFormat == D3DXIFF_PNG)
    return stbi_write_png_to_func(AppendBytes, &outBytes, width, height, 4, rgba.data(), width * 4) != 0;
  if (inFormat == D3DXIFF_JPG)
  {
    std::vector<uint8_t> rgb((size_t)width * height * 3);
    for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3)
      std::memcpy(&rgb[j], &rgba[i], 3);
    return stbi_write_jpg_to_func(AppendBytes, &outBytes, width, height, 3, rgb.data(), 90) != 0;
  }
  return false;
}

HRESULT ReadWholeFile(const char16_t* inPath, std::vector<uint8_t>& outBytes)
{
  int file = CFOpenForReading(inPath);
  if (file < 0)
    return D3DXERR_INVALIDDATA;
  uint64_t size = 0, read = 0;
  bool ok = CFGetFileSize(file, &size) && size > 0 && size <= kMaxFileBytes;
  if (ok)
  {
    outBytes.resize((size_t)size);
    ok = CFRead(file, outBytes.data(), (uint32_t)size, &read) && read == size;
  }
  CFClose(file);
  return ok ? D3D_OK : D3DXERR_INVALIDDATA;
}
}  // namespace

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* inDevice, const void* inData, UINT inDataSize,
                                            UINT inWidth, UINT inHeight, UINT inMipLevels, DWORD inUsage,
                                            D3DFORMAT inFormat, D3DPOOL inPool, DWORD inFilter,
                                            DWORD inMipFilter, DWORD inColorKey, D3DXIMAGE_INFO* outInfo,
                                            PALETTEENTRY* outPalette, IDirect3DTexture9** outTexture)
{
  // Filters choose among resamplers; one box-like resampler serves every request here.
  (void)inFilter;
  (void)inMipFilter;
  (void)outPalette;
  if (outTexture)
    *outTexture = nullptr;
  if (!inDevice || !inData || inDataSize == 0 || !outTexture)
    return D3DERR_INVALIDCALL;
  if (inMipLevels != D3DX_DEFAULT && inMipLevels > kMaxLevels)
    return D3DERR_INVALIDCALL;
  const uint8_t* bytes = (const uint8_t*)inData;
  D3DXIMAGE_FILEFORMAT fileFormat;
  if (!DetectFormat(bytes, inDataSize, fileFormat))
    return D3DXERR_INVALIDDATA;

  D3DXIMAGE_INFO info = {};
  info.Depth = 1;
  info.ResourceType = D3DRTYPE_TEXTURE;
  info.ImageFileFormat = fileFormat;
  Image image;
  HRESULT result;
  if (fileFormat == D3DXIFF_DDS)
  {
    DDSImage dds;
    if (!DDSRead(bytes, inDataSize, dds))
      return D3DXERR_INVALIDDATA;
    info.Width = dds.mWidth;
    info.Height = dds.mHeight;
    info.MipLevels = (UINT)dds.mLevels.size();
    info.Format = dds.mFormat;
    if (KeepsDDS(dds, inWidth, inHeight, inMipLevels, inFormat, inUsage) && inColorKey == 0)
      result = CreateFromDDS(inDevice, dds, inMipLevels, inUsage, inPool, outTexture);
    else
    {
      const DDSLevel& top = dds.mLevels[0];
      FloatImage floats;
      if (!ToFloats(dds.mFormat, top.mData, (size_t)top.mRowBytes, top.mWidth, top.mHeight, floats))
        return D3DXERR_INVALIDDATA;
      image = ToBGRA(floats);
      ApplyColorKey(image, inColorKey);
      result = CreateFromImage(inDevice, image, inWidth, inHeight, inMipLevels, inUsage,
                               inFormat == D3DFMT_UNKNOWN ? dds.mFormat : inFormat, inPool, outTexture);
    }
  }
  else
  {
    if ((fileFormat == D3DXIFF_TGA && !TGAHoldsItsPixels(bytes, inDataSize)) ||
        (fileFormat == D3DXIFF_BMP && !BMPHoldsItsPixels(bytes, inDataSize)) ||
        (fileFormat == D3DXIFF_PNG && !PNGDataFitsItsHeader(bytes, inDataSize)))
      return D3DXERR_INVALIDDATA;
    if (!DecodeWithStb(bytes, inDataSize, fileFormat, image))
      return D3DXERR_INVALIDDATA;
    info.Width = image.mWidth;
    info.Height = image.mHeight;
    info.MipLevels = 1;
    info.Format = D3DFMT_A8R8G8B8;
    ApplyColorKey(image, inColorKey);
    result = CreateFromImage(inDevice, image, inWidth, inHeight, inMipLevels, inUsage, inFormat, inPool,
                             outTexture);
  }
  if (SUCCEEDED(result) && outInfo)
    *outInfo = info;
  return result;
}

HRESULT D3DXCreateTextureFromFileExW(IDirect3DDevice9* inDevice, const char16_t* inPath, UINT inWidth,
                                     UINT inHeight, UINT inMipLevels, DWORD inUsage, D3DFORMAT inFormat,
                                     D3DPOOL inPool, DWORD inFilter, DWORD inMipFilter, DWORD inColorKey,
                                     D3DXIMAGE_INFO* outInfo, PALETTEENTRY* outPalette,
                                     IDirect3DTexture9** outTexture)
{
  if (outTexture)
    *outTexture = nullptr;
  if (!inDevice || !inPath || !outTexture)
    return D3DERR_INVALIDCALL;
  std::vector<uint8_t> bytes;
  HRESULT result = ReadWholeFile(inPath, bytes);
  if (FAILED(result))
    return result;
  return D3DXCreateTextureFromFileInMemoryEx(inDevice, bytes.data(), (UINT)bytes.size(), inWidth, inHeight,
                                             inMipLevels, inUsage, inFormat, inPool, inFilter, inMipFilter,
                                             inColorKey, outInfo, outPalette, outTexture);
}

HRESULT D3DXSaveTextureToFileInMemory(ID3DXBuffer** outBuffer, D3DXIMAGE_FILEFORMAT inFormat,
                                      IDirect3DBaseTexture9* inTexture, const PALETTEENTRY* inPalette)
{
  (void)inPalette;
  if (outBuffer)
    *outBuffer = nullptr;
  if (!outBuffer || !inTexture || inTexture->GetType() != D3DRTYPE_TEXTURE ||
      (inFormat != D3DXIFF_PNG && inFormat != D3DXIFF_JPG))
    return D3DERR_INVALIDCALL;
  Releaser<IDirect3DSurface9> level;
  HRESULT result = static_cast<IDirect3DTexture9*>(inTexture)->GetSurfaceLevel(0, &level.mObject);
  if (FAILED(result))
    return result;
  FloatImage image;
  result = ReadSurface(level.mObject, nullptr, image);
  if (FAILED(result))
    return result;
  std::vector<uint8_t> bytes;
  if (!Encode(inFormat, image, bytes))
    return E_FAIL;
  ID3DXBuffer* buffer = D3DXCreateBufferStandIn((DWORD)bytes.size());
  if (!buffer)
    return E_OUTOFMEMORY;
  std::memcpy(buffer->GetBufferPointer(), bytes.data(), bytes.size());
  *outBuffer = buffer;
  return D3D_OK;
}

HRESULT D3DXSaveSurfaceToFileW(const char16_t* inPath, D3DXIMAGE_FILEFORMAT inFormat,
                               IDirect3DSurface9* inSurface, const PALETTEENTRY* inPalette,
                               const RECT* inRect)
{
  (void)inPalette;
  if (!inPath || !inSurface || (inFormat != D3DXIFF_BMP && inFormat != D3DXIFF_PNG))
    return D3DERR_INVALIDCALL;
  std::vector<uint8_t> bytes;
  // Screenshots are written every frame of a movie: an 8-bit surface goes to the PNG as its bytes
  // are, deflated at the fastest level, to keep that cheap.
  Image bgra;
  HRESULT result = inFormat == D3DXIFF_PNG ? ReadSurfaceBGRA8(inSurface, inRect, bgra) : D3DERR_WRONGTEXTUREFORMAT;
  if (result == D3DERR_WRONGTEXTUREFORMAT)
  {
    FloatImage image;
    result = ReadSurface(inSurface, inRect, image);
    if (FAILED(result))
      return result;
    if (inFormat == D3DXIFF_PNG)
      bgra = ToBGRA(image);
    else if (!Encode(inFormat, image, bytes))
      return E_FAIL;
  }
  else if (FAILED(result))
    return result;
  if (inFormat == D3DXIFF_PNG && !EncodeFastPNG(bgra, bytes))
    return E_FAIL;
  // Written beside the target and moved over it, so a failed save leaves no half file.
  std::u16string temporary = std::u16string(inPath) + u".tmp";
  int file = CFOpenForWriting(temporary.c_str());
  if (file < 0)
    return D3DERR_INVALIDCALL;
  uint64_t written = 0;
  bool ok = CFWrite(file, bytes.data(), (uint32_t)bytes.size(), &written) && written == bytes.size();
  ok = CFClose(file) && ok;
  ok = ok && CFMoveFile(temporary.c_str(), inPath, true);
  if (!ok)
  {
    CFDeleteFile(temporary.c_str());
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* inDest, const PALETTEENTRY* inDestPalette,
                                   const RECT* inDestRect, IDirect3DSurface9* inSource,
                                   const PALETTEENTRY* inSourcePalette, const RECT* inSourceRect,
                                   DWORD inFilter, DWORD inColorKey)
{
  (void)inDestPalette;
  (void)inSourcePalette;
  (void)inFilter;
  if (!inDest || !inSource)
    return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC destDesc, sourceDesc;
  HRESULT result = inDest->GetDesc(&destDesc);
  if (FAILED(result))
    return result;
  result = inSource->GetDesc(&sourceDesc);
  if (FAILED(result))
    return result;
  RECT to = inDestRect ? *inDestRect : RECT{0, 0, (int32_t)destDesc.Width, (int32_t)destDesc.Height};
  if (to.left < 0 || to.top < 0 || to.left >= to.right || to.top >= to.bottom ||
      to.right > (int32_t)destDesc.Width || to.bottom > (int32_t)destDesc.Height)
    return D3DERR_INVALIDCALL;

  // Both on the card: the device copies (a render target into a render-target texture).
  if (destDesc.Pool == D3DPOOL_DEFAULT && sourceDesc.Pool == D3DPOOL_DEFAULT && inColorKey == 0)
  {
    Releaser<IDirect3DDevice9> device;
    result = inDest->GetDevice(&device.mObject);
    if (FAILED(result))
      return result;
    return device.mObject->StretchRect(inSource, inSourceRect, inDest, inDestRect, D3DTEXF_NONE);
  }
  if (destDesc.Pool == D3DPOOL_DEFAULT)
    return D3DERR_INVALIDCALL;

  FloatImage source;
  result = ReadSurface(inSource, inSourceRect, source);
  if (FAILED(result))
    return result;
  uint32_t width = (uint32_t)(to.right - to.left), height = (uint32_t)(to.bottom - to.top);
  // Nearest texel when the sizes differ.
  FloatImage scaled;
  scaled.mWidth = width;
  scaled.mHeight = height;
  scaled.mRGBA.resize((size_t)width * height * 4);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
    {
      uint32_t sx = (uint32_t)((uint64_t)x * source.mWidth / width);
      uint32_t sy = (uint32_t)((uint64_t)y * source.mHeight / height);
      std::memcpy(&scaled.mRGBA[((size_t)y * width + x) * 4],
                  &source.mRGBA[((size_t)sy * source.mWidth + sx) * 4], 16);
    }
  if (inColorKey != 0)
  {
    Image keyed = ToBGRA(scaled);
    ApplyColorKey(keyed, inColorKey);
    scaled = ToFloatImage(keyed);
  }

  D3DLOCKED_RECT locked;
  result = inDest->LockRect(&locked, nullptr, 0);
  if (FAILED(result))
    return result;
  // Block formats take whole blocks: rewrite the level with the rectangle placed in it.
  bool ok = true;
  if (D3DIsBlockFormat(destDesc.Format))
  {
    FloatImage whole;
    ToFloats(destDesc.Format, (const uint8_t*)locked.pBits, (size_t)locked.Pitch, destDesc.Width,
             destDesc.Height, whole);
    for (uint32_t y = 0; y < height; ++y)
      std::memcpy(&whole.mRGBA[(((size_t)to.top + y) * destDesc.Width + to.left) * 4],
                  &scaled.mRGBA[(size_t)y * width * 4], (size_t)width * 16);
    Image bgra = ToBGRA(whole);
    ok = DXTCompress(destDesc.Format, bgra.mBGRA.data(), bgra.mWidth, bgra.mHeight, (uint8_t*)locked.pBits,
                     (size_t)locked.Pitch);
  }
  else
  {
    uint32_t bytes = D3DBytesPerPixel(destDesc.Format);
    for (uint32_t y = 0; y < height && ok; ++y)
      for (uint32_t x = 0; x < width && ok; ++x)
        ok = D3DWritePixel(
            destDesc.Format,
            (uint8_t*)locked.pBits + ((size_t)to.top + y) * locked.Pitch + ((size_t)to.left + x) * bytes,
            &scaled.mRGBA[((size_t)y * width + x) * 4]);
  }
  HRESULT unlock = inDest->UnlockRect();
  if (!ok)
    return D3DERR_INVALIDCALL;
  return unlock;
}
