/*
 * Paints 2D textures from the words of an object text and writes the start-up pictures as JPEG
 * files. Each texture generator checks its words before it touches the object, then StartTexture
 * resets the record, the pixels are painted into a B, G, R, A buffer, AppendLevel stores them as a
 * level and mMipCount is set last. The start-up pictures take another path: a texture of a
 * recording device is filled, encoded in memory and written to disk through a temporary file.
 */
#include "tools/zsectorgen/TextureGenerators.h"

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "d3d/standin/D3DX9StandIn.h"
#include "d3d/standin/DXTCodec.h"
#include "engine/render/Textures.h"

namespace
{
// Accepts 1 to inMax and leaves outValue alone on failure. The word must be used up to its end, so
// "64x" fails; a number too large for strtoul comes back as its maximum and fails the range test.
bool ParseSize(const std::string& inWord, uint32 inMax, uint32& outValue)
{
  char* end = nullptr;
  const unsigned long value = std::strtoul(inWord.c_str(), &end, 10);
  if (inWord.empty() || *end != 0 || value == 0 || value > inMax)
    return false;
  outValue = static_cast<uint32>(value);
  return true;
}

// Eight characters are required, so the alpha has to be spelled out and the value fits 32 bits. A
// character that is not a hex digit stops the parse early and fails the word, though outColour has
// been written by then.
bool ParseColour(const std::string& inWord, uint32& outColour)
{
  char* end = nullptr;
  if (inWord.size() != 8)
    return false;
  outColour = static_cast<uint32>(std::strtoul(inWord.c_str(), &end, 16));
  return *end == 0;
}

// Pixels in memory as B, G, R, A (the A8R8G8B8 layout).
void PutPixel(std::vector<uint8_t>& ioPixels, size_t inIndex, uint32 inColour)
{
  // The lowest byte goes first: 0xFF102030 is stored as 30, 20, 10, FF.
  for (int32 c = 0; c < 4; ++c)
    ioPixels[inIndex * 4 + static_cast<size_t>(c)] = static_cast<uint8_t>(inColour >> (8 * c));
}

// One level of the engine's record from B, G, R, A pixels in the texture's format.
bool AppendLevel(ZO2DTexture* ioTexture, const std::vector<uint8_t>& inPixels, uint32 inWidth, uint32 inHeight)
{
  // inPixels must hold exactly inWidth x inHeight x 4 bytes, because the uncompressed case copies
  // the whole vector into a buffer sized from the format's layout.
  uint64 rowBytes = 0;
  uint32 rows = 0;
  if (!ZRGetMipLayout(ioTexture->mPixelFormat, inWidth, inHeight, rowBytes, rows))
    return false;
  // Levels go in at the end, so the caller must append them from the largest down. The reference
  // taken next is only good until the array grows again.
  ioTexture->mMips.InsertZeroed(ioTexture->mMips.GetLength(), 1);
  ZCMipData& mip = ioTexture->mMips.GetLast();
  mip.mFormat = ioTexture->mPixelFormat;
  mip.mWidth = inWidth;
  mip.mHeight = inHeight;
  mip.mPitch = static_cast<int32>(rowBytes);
  const int32 size = static_cast<int32>(rowBytes * rows);
  mip.mTexData.Clear(size);
  mip.mTexData.SetLength(size);
  if (ioTexture->mPixelFormat == EPF_A8R8G8B8)
  {
    std::copy(inPixels.begin(), inPixels.end(), mip.mTexData.GetBasePtr());
    return true;
  }
  // Whatever is not DXT1 by now is encoded as DXT5, so a further compression passed to
  // StartTexture would need its own case here.
  const D3DFORMAT format = ioTexture->mPixelFormat == EPF_DXT1 ? D3DFMT_DXT1 : D3DFMT_DXT5;
  return DXTCompress(format, inPixels.data(), inWidth, inHeight, mip.mTexData.GetBasePtr(), rowBytes);
}

// Has to run before AppendLevel, which reads mPixelFormat from the texture. Emptying the levels
// first keeps a second run on the same object from stacking new levels on old ones.
void StartTexture(ZO2DTexture* ioTexture, uint32 inWidth, uint32 inHeight, int32 inCompression)
{
  ioTexture->mMips.Clear(0);
  ioTexture->mCompressionType = inCompression;
  ioTexture->mPixelFormat = ZRGetFormatForCompression(inCompression, EPF_A8R8G8B8);
  ioTexture->mWidth = inWidth;
  ioTexture->mHeight = inHeight;
  ioTexture->mMipsStartingLevel = 0;
}
}  // namespace

// The generators cast their object to this class without a check, so the caller must match the
// two.
ZOClass* ZFTextureGeneratorClass()
{
  return ZO2DTexture::sClass;
}

bool ZFGenerateSolidTexture(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError)
{
  uint32 width = 0, height = 0, colour = 0;
  if (inArguments.size() != 3 || !ParseSize(inArguments[0], kMaxTextureDimension, width) ||
      !ParseSize(inArguments[1], kMaxTextureDimension, height) || !ParseColour(inArguments[2], colour))
  {
    outError = "expected <width> <height> <AARRGGBB>";
    return false;
  }
  ZO2DTexture* texture = static_cast<ZO2DTexture*>(ioObject);
  StartTexture(texture, width, height, ETCT_None);
  // The first factor is widened so that the whole product is computed in size_t and not in 32
  // bits.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
    PutPixel(pixels, i, colour);
  AppendLevel(texture, pixels, width, height);
  texture->mMipCount = 1;
  return true;
}

bool ZFGenerateMenuGlyphTexture(ZOObject* ioObject, const std::vector<std::string>& inArguments,
                                std::string& outError)
{
  uint32 size = 0;
  if (inArguments.size() != 2 || !ParseSize(inArguments[0], 256, size) || size < 4 ||
      (inArguments[1] != "check" && inArguments[1] != "arrow"))
  {
    outError = "expected <size 4..256> <check|arrow>";
    return false;
  }
  const bool check = inArguments[1] == "check";
  ZO2DTexture* texture = static_cast<ZO2DTexture*>(ioObject);
  StartTexture(texture, size, size, ETCT_None);
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
  // The shapes are laid out in a unit square, so the same numbers serve every size.
  const float s = static_cast<float>(size);
  for (uint32 y = 0; y < size; ++y)
  {
    for (uint32 x = 0; x < size; ++x)
    {
      // Pixel centres in 0..1, y down.
      const float u = (static_cast<float>(x) + 0.5f) / s;
      const float v = (static_cast<float>(y) + 0.5f) / s;
      bool inside = false;
      if (check)
      {
        // Short stroke from (0.2, 0.55) to (0.42, 0.78), long one on to (0.82, 0.25).
        const float width = 0.09f;
        // Distance from the pixel to the segment a-b: t is the foot of the perpendicular, clamped
        // to 0..1 so that the stroke ends in round caps. Both strokes share the point (0.42,
        // 0.78), where the caps overlap and close the corner. Squares are compared to save the
        // root.
        const auto near = [&](float ax, float ay, float bx, float by)
        {
          const float dx = bx - ax, dy = by - ay;
          float t = ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy);
          t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
          const float px = ax + t * dx - u, py = ay + t * dy - v;
          return px * px + py * py <= width * width;
        };
        inside = near(0.2f, 0.55f, 0.42f, 0.78f) || near(0.42f, 0.78f, 0.82f, 0.25f);
      }
      else
      {
        // The triangle (0.35, 0.25), (0.35, 0.75), (0.7, 0.5).
        inside = u >= 0.35f && u <= 0.7f && std::fabs(v - 0.5f) <= 0.25f * (0.7f - u) / 0.35f;
      }
      // Pixels outside keep white with zero alpha, so filtering across the edge blends only the
      // alpha and brings in no dark fringe.
      PutPixel(pixels, static_cast<size_t>(y) * size + x, inside ? 0xFFFFFFFFu : 0x00FFFFFFu);
    }
  }
  AppendLevel(texture, pixels, size, size);
  texture->mMipCount = 1;
  return true;
}

namespace
{
// Whether the pixel centre (inX, inY) of the 32 x 32 cursor lies in the shape: the pointer's
// outline, or a double-headed arrow through the middle, turned by eighths of a turn.
bool InsideCursorShape(const std::string& inShape, float inX, float inY)
{
  if (inShape == "arrow")
  {
    // The pointer, tip at (1, 1): its outline walked round, tested by the crossing rule.
    static const float kPoints[][2] = {{1.0f, 1.0f},   {1.0f, 23.0f},  {6.5f, 17.5f}, {10.5f, 26.5f},
                                       {14.0f, 25.0f}, {10.0f, 16.5f}, {17.5f, 16.5f}};
    constexpr int32 kCount = static_cast<int32>(sizeof(kPoints) / sizeof(kPoints[0]));
    bool inside = false;
    // j trails i by one and starts at the last point, which brings in the edge that closes the
    // outline.
    for (int32 i = 0, j = kCount - 1; i < kCount; j = i++)
    {
      const float xi = kPoints[i][0], yi = kPoints[i][1], xj = kPoints[j][0], yj = kPoints[j][1];
      // An edge counts when its ends lie on different sides of inY, so level edges are skipped and
      // yj - yi is never 0. For (2.5, 10.5) the slanted edge is crossed at about x = 11.1, to the
      // right, and the left edge at x = 1, to the left: one crossing, so inside.
      if ((yi > inY) != (yj > inY) && inX < (xj - xi) * (inY - yi) / (yj - yi) + xi)
        inside = !inside;
    }
    return inside;
  }
  // "nwse" falls to the last case, 3 turns; the caller has already refused unknown names. With y
  // down, one turn makes the long axis run from lower left to upper right.
  const int32 turns = inShape == "we" ? 0 : inShape == "nesw" ? 1 : inShape == "ns" ? 2 : 3;
  const float angle = static_cast<float>(turns) * 0.78539816f;
  const float dx = inX - 16.0f, dy = inY - 16.0f;
  // Along the arrow and across it.
  const float along = std::fabs(dx * std::cos(angle) - dy * std::sin(angle));
  const float across = std::fabs(dx * std::sin(angle) + dy * std::cos(angle));
  if (along > 13.0f)
    return false;
  // A shaft 3 wide and, from 7 to 13 along, a head narrowing from 6 to 0 on either side; the
  // absolute values cover both ends at once. At 10 along the head reaches 3 across, while at 5
  // along only the shaft's 1.5 counts.
  return across <= 1.5f || (along >= 7.0f && across <= 13.0f - along);
}
}  // namespace

bool ZFGenerateCursorTexture(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError)
{
  const std::string shape = inArguments.size() == 1 ? inArguments[0] : std::string();
  if (shape != "arrow" && shape != "we" && shape != "ns" && shape != "nwse" && shape != "nesw")
  {
    outError = "expected <arrow|we|ns|nwse|nesw>";
    return false;
  }
  constexpr uint32 kSize = 32;
  ZO2DTexture* texture = static_cast<ZO2DTexture*>(ioObject);
  StartTexture(texture, kSize, kSize, ETCT_None);
  std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4);
  // Samples at pixel centres. A position beyond the picture counts as outside, so a shape touching
  // the border would get its rim there too.
  const auto inside = [&](int32 x, int32 y)
  {
    return x >= 0 && y >= 0 && x < static_cast<int32>(kSize) && y < static_cast<int32>(kSize) &&
           InsideCursorShape(shape, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
  };
  for (int32 y = 0; y < static_cast<int32>(kSize); ++y)
    for (int32 x = 0; x < static_cast<int32>(kSize); ++x)
    {
      uint32 colour = 0x00000000u;
      if (inside(x, y))
      {
        // White, with a black rim where a neighbour lies outside, so it reads on any background.
        bool rim = false;
        // All eight neighbours are asked, so the rim has no gaps on diagonal edges. The pixel
        // itself is among them but never makes a rim, being inside.
        for (int32 j = -1; j <= 1; ++j)
          for (int32 i = -1; i <= 1; ++i)
            rim = rim || !inside(x + i, y + j);
        colour = rim ? 0xFF000000u : 0xFFFFFFFFu;
      }
      PutPixel(pixels, static_cast<size_t>(y) * kSize + static_cast<size_t>(x), colour);
    }
  AppendLevel(texture, pixels, kSize, kSize);
  texture->mMipCount = 1;
  return true;
}

bool ZFGenerateMapIconTexture(ZOObject* ioObject, const std::vector<std::string>& inArguments,
                              std::string& outError)
{
  uint32 size = 0, colour = 0;
  const std::string kind = inArguments.size() == 3 ? inArguments[1] : std::string();
  if (inArguments.size() != 3 || !ParseSize(inArguments[0], 256, size) || size < 8 ||
      (kind != "arrow" && kind != "disc" && kind != "ring") || !ParseColour(inArguments[2], colour))
  {
    outError = "expected <size 8..256> <arrow|disc|ring> <AARRGGBB>";
    return false;
  }
  ZO2DTexture* texture = static_cast<ZO2DTexture*>(ioObject);
  StartTexture(texture, size, size, ETCT_None);
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
  const float s = static_cast<float>(size);
  // The ring is a 32nd of the size thick but at least one pixel, so small icons keep it: size 16
  // gives 1 / 16 and an inner radius of 0.4375, size 128 gives 4 / 128 and 0.46875.
  const float ringInner = 0.5f - std::max(1.0f, s / 32.0f) / s;
  // Whether the point (u, v) of the unit square, y down, lies in the shape.
  const auto inside = [&](float u, float v)
  {
    const float du = u - 0.5f, dv = v - 0.5f;
    // Compared as squares: 0.25 is the square of the radius 0.5, which touches the picture's
    // sides.
    const float r2 = du * du + dv * dv;
    if (kind == "disc")
      return r2 <= 0.25f;
    if (kind == "ring")
      return r2 <= 0.25f && r2 >= ringInner * ringInner;
    // A dart: the triangle with its tip at (0.5, 0.05) and its base from (0.2, 0.95) to
    // (0.8, 0.95), notched up to (0.5, 0.7), so that it reads as pointing whichever way it turns.
    return v >= 0.05f && v <= 0.95f && std::fabs(du) <= 0.3f * (v - 0.05f) / 0.9f &&
           (v <= 0.7f || std::fabs(du) >= 0.3f * (v - 0.7f) / 0.25f);
  };
  // 4 x 4 samples a pixel: the edges fade over a pixel instead of stepping.
  constexpr int32 kSamples = 4;
  const uint32 alpha = colour >> 24;
  for (uint32 y = 0; y < size; ++y)
    for (uint32 x = 0; x < size; ++x)
    {
      // Counts the hits among 16 points set at 0.125, 0.375, 0.625 and 0.875 of the pixel each
      // way.
      int32 covered = 0;
      for (int32 j = 0; j < kSamples; ++j)
        for (int32 i = 0; i < kSamples; ++i)
          covered += inside((static_cast<float>(x) + (static_cast<float>(i) + 0.5f) / kSamples) / s,
                            (static_cast<float>(y) + (static_cast<float>(j) + 0.5f) / kSamples) / s)
                         ? 1
                         : 0;
      // Half the divisor is added to round to nearest: alpha 255 with 8 hits gives (2040 + 8) / 16
      // = 128, and 16 hits give back 255.
      const uint32 a =
          (alpha * static_cast<uint32>(covered) + kSamples * kSamples / 2) / (kSamples * kSamples);
      // The colour is the same at each pixel, even at zero alpha; only the alpha carries the
      // shape.
      PutPixel(pixels, static_cast<size_t>(y) * size + x, (a << 24) | (colour & 0x00FFFFFFu));
    }
  AppendLevel(texture, pixels, size, size);
  texture->mMipCount = 1;
  return true;
}

bool ZFGenerateCheckerTexture(ZOObject* ioObject, const std::vector<std::string>& inArguments, std::string& outError)
{
  uint32 size = 0, cells = 0, first = 0, second = 0;
  // Stays -1 for a wrong argument count as well as an unknown word.
  int32 compression = -1;
  if (inArguments.size() == 5)
    compression = inArguments[4] == "DXT1" ? ETCT_DXT1 : inArguments[4] == "DXT5" ? ETCT_DXT5
                                                      : inArguments[4] == "None" ? ETCT_None
                                                                                 : -1;
  // The order matters: the compression test comes first so that no missing argument is read, and
  // size is parsed before it serves as the limit for cells, which keeps a cell at least one texel
  // wide.
  if (compression < 0 || !ParseSize(inArguments[0], 2048, size) || (size & (size - 1)) != 0 ||
      !ParseSize(inArguments[1], size, cells) || !ParseColour(inArguments[2], first) ||
      !ParseColour(inArguments[3], second))
  {
    outError = "expected <power-of-2 size up to 2048> <cells> <AARRGGBB> <AARRGGBB> <DXT1|DXT5|None>";
    return false;
  }
  ZO2DTexture* texture = static_cast<ZO2DTexture*>(ioObject);
  StartTexture(texture, size, size, compression);
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
  // Multiplying before dividing spreads an uneven fit: 3 cells over 8 texels become 3, 3 and 2
  // wide. The product stays below 2048 x 2048, well within 32 bits.
  for (uint32 y = 0; y < size; ++y)
    for (uint32 x = 0; x < size; ++x)
      PutPixel(pixels, static_cast<size_t>(y) * size + x, ((x * cells / size + y * cells / size) & 1) ? second : first);
  // Runs down to the 1 x 1 level and leaves by the break there: size 8 stores 8, 4, 2 and 1. The
  // power-of-two size makes each halving exact.
  for (uint32 edge = size;; edge /= 2)
  {
    if (!AppendLevel(texture, pixels, edge, edge))
    {
      outError = "the level could not be encoded";
      return false;
    }
    if (edge == 1)
      break;
    // The next level: each texel the mean of the 2 x 2 above it.
    const uint32 half = edge / 2;
    std::vector<uint8_t> next(static_cast<size_t>(half) * half * 4);
    for (uint32 y = 0; y < half; ++y)
      for (uint32 x = 0; x < half; ++x)
        for (uint32 c = 0; c < 4; ++c)
        {
          // k walks the four texels, k / 2 choosing the row and k % 2 the column. Adding 2 rounds
          // to nearest: 255, 255, 0, 0 gives 512 / 4 = 128.
          uint32 sum = 0;
          for (uint32 k = 0; k < 4; ++k)
            sum += pixels[((static_cast<size_t>(2 * y + k / 2) * edge) + 2 * x + k % 2) * 4 + c];
          next[(static_cast<size_t>(y) * half + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
        }
    // The next level is averaged from these uncompressed pixels, not from the encoded level, so
    // compression losses do not build up down the chain.
    pixels.swap(next);
  }
  texture->mMipCount = texture->mMips.GetLength();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Start-up pictures

uint32_t ZFStartupPictureColour(int inNumber)
{
  // Dark enough that the white frame stands out, far enough apart to tell the three apart.
  static const uint32_t kColours[kStartupPictureCount] = {0xFF1E3A78u, 0xFF7A2A1Eu, 0xFF1E6A36u};
  // Pictures are numbered from 1; other numbers get opaque black instead of an index outside the
  // table.
  if (inNumber < 1 || inNumber > kStartupPictureCount)
    return 0xFF000000u;
  return kColours[inNumber - 1];
}

namespace
{
// Releases a device object when the scope ends.
template <typename T>
struct Held
{
  // Starts null and is filled through its address by the calls that create objects, so an early
  // return releases just what was made. It must not be copied, as each copy would release the same
  // object.
  T* mObject = nullptr;
  ~Held()
  {
    if (mObject)
      mObject->Release();
  }
};

bool FillStartupPicture(IDirect3DTexture9* ioTexture, int inNumber, std::string& outError)
{
  Held<IDirect3DSurface9> level;
  D3DLOCKED_RECT locked = {};
  // The tests run left to right, so the surface is locked only once it has been obtained.
  if (FAILED(ioTexture->GetSurfaceLevel(0, &level.mObject)) || FAILED(level.mObject->LockRect(&locked, nullptr, 0)) ||
      !locked.pBits)
  {
    outError = "the picture's texture cannot be locked";
    return false;
  }
  const uint32_t colour = ZFStartupPictureColour(inNumber);
  const uint32_t white = 0xFFFFFFFFu;
  for (uint32_t y = 0; y < kStartupPictureHeight; ++y)
  {
    // Rows are stepped by the locked pitch, which may be larger than width x 4.
    uint8_t* row = static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(y) * static_cast<size_t>(locked.Pitch);
    const bool edgeRow = y < kStartupPictureFrameWidth || y >= kStartupPictureHeight - kStartupPictureFrameWidth;
    for (uint32_t x = 0; x < kStartupPictureWidth; ++x)
    {
      const bool edge = edgeRow || x < kStartupPictureFrameWidth || x >= kStartupPictureWidth - kStartupPictureFrameWidth;
      const uint32_t value = edge ? white : colour;
      std::memcpy(row + static_cast<size_t>(x) * 4, &value, 4);
    }
  }
  // Unlocked before returning, since the caller goes on to encode this texture.
  level.mObject->UnlockRect();
  return true;
}
}  // namespace

bool ZFEncodeStartupPicture(int inNumber, std::vector<uint8_t>& outBytes, std::string& outError)
{
  // Emptied first, so a failure leaves no bytes of an earlier picture behind.
  outBytes.clear();
  if (inNumber < 1 || inNumber > kStartupPictureCount)
  {
    outError = "no start-up picture " + std::to_string(inNumber);
    return false;
  }
  // The recording device keeps textures in memory: no GL driver is needed at build time.
  const ED3DBackEnd savedBackEnd = D3DGetBackEnd();
  D3DSetBackEnd(ED3DBE_Recording);
  Held<IDirect3D9> d3d;
  d3d.mObject = Direct3DCreate9(D3D_SDK_VERSION);
  // Restored before the result is checked, so the caller's back end is in force again even when
  // creation fails.
  D3DSetBackEnd(savedBackEnd);
  if (!d3d.mObject)
  {
    outError = "no device to encode the start-up pictures with";
    return false;
  }
  D3DPRESENT_PARAMETERS parameters = {};
  // Nothing is presented, and the picture has a texture of its own size, so the back buffer can be
  // tiny.
  parameters.BackBufferWidth = 16;
  parameters.BackBufferHeight = 16;
  parameters.BackBufferCount = 1;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.Windowed = 1;
  // Declared after d3d so that scope exit releases in reverse: file, texture, device, then d3d.
  Held<IDirect3DDevice9> device;
  Held<IDirect3DTexture9> texture;
  Held<ID3DXBuffer> file;
  if (FAILED(d3d.mObject->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &device.mObject)) ||
      FAILED(device.mObject->CreateTexture(kStartupPictureWidth, kStartupPictureHeight, 1, 0, D3DFMT_A8R8G8B8,
                                           D3DPOOL_MANAGED, &texture.mObject, nullptr)))
  {
    outError = "no texture to encode the start-up pictures from";
    return false;
  }
  if (!FillStartupPicture(texture.mObject, inNumber, outError))
    return false;
  if (FAILED(D3DXSaveTextureToFileInMemory(&file.mObject, D3DXIFF_JPG, texture.mObject, nullptr)) || !file.mObject)
  {
    outError = "the start-up picture could not be encoded";
    return false;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(file.mObject->GetBufferPointer());
  // Copied out because the buffer is released when this function returns.
  outBytes.assign(bytes, bytes + file.mObject->GetBufferSize());
  return true;
}

bool ZFWriteStartupPictures(const std::string& inFolder, std::string& outError)
{
  const std::filesystem::path folder(inFolder);
  std::error_code error;
  // A folder that already exists is not an error here.
  std::filesystem::create_directories(folder, error);
  if (error)
  {
    outError = "cannot make " + inFolder + ": " + error.message();
    return false;
  }
  // Stops at the first failure; pictures already moved into place stay there.
  for (int number = 1; number <= kStartupPictureCount; ++number)
  {
    std::vector<uint8_t> bytes;
    if (!ZFEncodeStartupPicture(number, bytes, outError))
      return false;
    const std::filesystem::path target = folder / ("Startup" + std::to_string(number) + ".jpg");
    // Written beside the target and renamed once complete, so a failed write cannot leave half a
    // picture under the final name.
    std::filesystem::path temporary = target;
    temporary += ".tmp";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      // Closed before the check, so an error on flushing the last bytes is caught too.
      out.close();
      if (!out)
      {
        std::filesystem::remove(temporary, error);
        outError = "cannot write " + temporary.string();
        return false;
      }
    }
    std::filesystem::rename(temporary, target, error);
    if (error)
    {
      std::filesystem::remove(temporary, error);
      outError = "cannot move the picture to " + target.string();
      return false;
    }
  }
  return true;
}
