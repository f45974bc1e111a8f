// D3DX image calls on the recording device: what files load as, level chains, DDS kept as it
// is, DXT requests, the saved files, surface copies, and bad bytes.
#include "d3d/standin/D3DX9StandIn.h"
#include "d3d/standin/DXTCodec.h"
#include "d3d/standin/RecordingDevice.h"
#include "tests/common/DDSTestFile.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Texels as A8R8G8B8 words (0xAARRGGBB), top row first.
using Pixels = std::vector<uint32_t>;

// Appends the low 16 bits of inValue, low byte first whatever the host's byte order; higher bits
// are dropped by the casts. The BMP and TGA headers below store their numbers this way.
void PutU16(std::vector<uint8_t>& ioOut, uint32_t inValue)
{
  ioOut.push_back((uint8_t)inValue);
  ioOut.push_back((uint8_t)(inValue >> 8));
}

// Low half first, so 0xFF204060 is stored as 60 40 20 FF. For a texel that is the B, G, R, A order
// a 32-bit TGA wants, which is why MakeTGA32 can write its texels with it.
void PutU32(std::vector<uint8_t>& ioOut, uint32_t inValue)
{
  PutU16(ioOut, inValue & 0xFFFF);
  PutU16(ioOut, inValue >> 16);
}

// Builds an uncompressed 24-bit BMP in memory: 54 bytes of headers, then the rows bottom first.
// The alpha of inPixels is dropped, so a loaded copy is expected to be opaque. inPixels must hold
// at least inWidth * inHeight texels.
std::vector<uint8_t> MakeBMP24(uint32_t inWidth, uint32_t inHeight, const Pixels& inPixels)
{
  // BMP rows are padded to a multiple of four bytes: a width of 5 gives (15 + 3) & ~3 = 16, a
  // width of 2 gives (6 + 3) & ~3 = 8.
  uint32_t rowBytes = (inWidth * 3 + 3) & ~3u;
  std::vector<uint8_t> out = {'B', 'M'};
  // Total file size. The 54 bytes are a 14-byte file header and the 40-byte info header whose size
  // is written three fields further on; an 8 x 8 picture comes to 54 + 24 * 8 = 246 bytes.
  PutU32(out, 54 + rowBytes * inHeight);
  PutU32(out, 0);
  PutU32(out, 54);
  PutU32(out, 40);
  PutU32(out, inWidth);
  // A positive height tells a reader that the rows run bottom to top, so it has to agree with the
  // countdown loop that writes them.
  PutU32(out, inHeight);
  PutU16(out, 1);
  PutU16(out, 24);
  // Six zero fields (24 bytes) follow the 16 bytes written so far and complete the 40-byte info
  // header. The first of them is the compression, zero for plain pixels.
  for (int i = 0; i < 6; ++i)
    PutU32(out, 0);
  // The test runs before the decrement, so the body sees inHeight - 1 down to 0 and an unsigned y
  // never goes below zero inside it. An inHeight of 0 writes no rows.
  for (uint32_t y = inHeight; y-- > 0;)
  {
    for (uint32_t x = 0; x < inWidth; ++x)
    {
      uint32_t p = inPixels[y * inWidth + x];
      out.push_back((uint8_t)p);
      out.push_back((uint8_t)(p >> 8));
      out.push_back((uint8_t)(p >> 16));
    }
    // Fills the row up to rowBytes: one zero byte for a width of 5, two for a width of 2, none for
    // a width of 8.
    out.insert(out.end(), rowBytes - inWidth * 3, 0);
  }
  return out;
}

// Uncompressed 32-bit TGA stored bottom row first (origin bottom left).
std::vector<uint8_t> MakeTGA32(uint32_t inWidth, uint32_t inHeight, const Pixels& inPixels)
{
  // The 2 in the third byte is the TGA type for uncompressed true colour. With these 12 bytes, the
  // two sizes, the depth and the descriptor the header is 18 bytes long, the length the truncation
  // test relies on.
  std::vector<uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  PutU16(out, inWidth);
  PutU16(out, inHeight);
  out.push_back(32);
  // The low four bits of the descriptor give 8 bits of alpha per texel. The bit for a top-left
  // origin is clear, which matches the bottom-up loop that follows.
  out.push_back(0x08);
  for (uint32_t y = inHeight; y-- > 0;)
    for (uint32_t x = 0; x < inWidth; ++x)
      PutU32(out, inPixels[y * inWidth + x]);
  return out;
}

// Puts inData behind the header exactly as given, without checking it against the header's size
// and level count. Callers lay the levels out themselves, largest first and without gaps.
std::vector<uint8_t> MakeDDS(D3DFORMAT inFormat, uint32_t inWidth, uint32_t inHeight, uint32_t inLevels,
                             const std::vector<uint8_t>& inData)
{
  std::vector<uint8_t> out = ZTDDSHeader(inFormat, inWidth, inHeight, inLevels);
  out.insert(out.end(), inData.begin(), inData.end());
  return out;
}

// Returns through a pointer because gtest's ASSERT macros need a function that returns void. The
// surface reference taken here is given back at once, so the caller has nothing to release.
void LevelDesc(IDirect3DTexture9* inTexture, UINT inLevel, D3DSURFACE_DESC* outDesc)
{
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(inTexture->GetSurfaceLevel(inLevel, &surface), D3D_OK);
  EXPECT_EQ(surface->GetDesc(outDesc), D3D_OK);
  surface->Release();
}

// Gives each test a fresh recording device with a 32 x 32 back buffer and checks at the end that
// nothing made on it is still alive. A test therefore has to release each surface and texture it
// gets and must not leave its own render target bound.
class D3DXImagesTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Chosen before the Direct3D object is made, so that the device created from it is the
    // recording one that TearDown and the copy test cast to.
    D3DSetBackEnd(ED3DBE_Recording);
    mD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = 32;
    parameters.BackBufferHeight = 32;
    parameters.Windowed = 1;
    parameters.EnableAutoDepthStencil = 1;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    ASSERT_EQ(mD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MULTITHREADED, &parameters, &mDevice),
              D3D_OK);
  }

  void TearDown() override
  {
    // The count is asked for while the device still exists; a texture or surface a test forgot to
    // release shows up here. The device must then drop to zero references before the Direct3D
    // object goes.
    EXPECT_EQ(D3DAsRecordingDevice(mDevice)->GetLiveResourceCount(), 0u);
    EXPECT_EQ(mDevice->Release(), 0u);
    mD3D->Release();
  }

  // Saves a target (3 x 2 unless told; top row 0xAABBCC, the rest 0x112233) to inPath in
  // inFormat, with the back buffer bound again afterwards.
  HRESULT SaveTwoRowTarget(const std::u16string& inPath, D3DXIMAGE_FILEFORMAT inFormat, UINT inWidth = 3,
                           UINT inHeight = 2)
  {
    IDirect3DSurface9* target = nullptr;
    EXPECT_EQ(mDevice->CreateRenderTarget(inWidth, inHeight, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &target,
                                          nullptr),
              D3D_OK);
    if (!target)
      return E_FAIL;
    // Clear fills the bound render target, so the new surface has to be bound before the two
    // clears can paint it.
    mDevice->SetRenderTarget(0, target);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233u, 1.0f, 0);
    // Right and bottom edges are exclusive, so this covers row 0 alone. It is cleared second and
    // overwrites the first colour there.
    RECT topRow = {0, 0, (int32_t)inWidth, 1};
    mDevice->Clear(1, &topRow, D3DCLEAR_TARGET, 0xFFAABBCCu, 1.0f, 0);
    const HRESULT result = D3DXSaveSurfaceToFileW(inPath.c_str(), inFormat, target, nullptr, nullptr);
    // A D3D9 device holds a reference to its bound target. Binding the back buffer again drops
    // that reference, and the Release calls below can then really free the target. GetBackBuffer
    // adds a reference of its own, which is given back too.
    IDirect3DSurface9* backBuffer = nullptr;
    mDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    mDevice->SetRenderTarget(0, backBuffer);
    backBuffer->Release();
    target->Release();
    return result;
  }
  // A file that cannot be opened gives an empty vector instead of an error, so the size or load
  // check that follows in the caller is what fails.
  static std::vector<uint8_t> ReadBytes(const std::filesystem::path& inPath)
  {
    std::ifstream file(inPath, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }

  // Runs the in-memory loader with the defaults the tests share: one level, the file's own size
  // and the format the loader picks. Passing 0 or D3DX_DEFAULT for inMips asks for a chain. On
  // success the caller owns *outTexture; on failure the tests expect it to be null.
  HRESULT Load(const std::vector<uint8_t>& inBytes, IDirect3DTexture9** outTexture, UINT inMips = 1,
               D3DFORMAT inFormat = D3DFMT_UNKNOWN, UINT inWidth = D3DX_DEFAULT_NONPOW2,
               UINT inHeight = D3DX_DEFAULT_NONPOW2, D3DXIMAGE_INFO* outInfo = nullptr)
  {
    return D3DXCreateTextureFromFileInMemoryEx(mDevice, inBytes.data(), (UINT)inBytes.size(), inWidth,
                                               inHeight, inMips, 0, inFormat, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, outInfo, nullptr, outTexture);
  }

  // The bytes of one level as its rows hold them (packed, without the pitch's padding).
  static std::vector<uint8_t> LevelBytes(IDirect3DTexture9* inTexture, UINT inLevel)
  {
    D3DSURFACE_DESC desc;
    LevelDesc(inTexture, inLevel, &desc);
    uint64_t rowBytes;
    uint32_t rows;
    // For the block formats a row here is a row of 4 x 4 blocks: an 8 x 8 DXT1 level has 2 rows of
    // 16 bytes, not 8 rows. The copy loop works for both kinds because it uses only rowBytes and
    // rows.
    D3DGetLevelLayout(desc.Format, desc.Width, desc.Height, &rowBytes, &rows);
    IDirect3DSurface9* surface = nullptr;
    inTexture->GetSurfaceLevel(inLevel, &surface);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<uint8_t> out;
    for (uint32_t row = 0; row < rows; ++row)
    {
      // Locked rows lie Pitch bytes apart, which can be more than rowBytes, so each row's start is
      // worked out from the pitch.
      const uint8_t* start = (const uint8_t*)locked.pBits + row * locked.Pitch;
      out.insert(out.end(), start, start + rowBytes);
    }
    surface->UnlockRect();
    surface->Release();
    return out;
  }

  // One level as 32-bit words, built on LevelBytes. DXT1 and DXT5 are decoded first; any other
  // format is copied straight over, so it must have four bytes per texel, as A8R8G8B8 and X8R8G8B8
  // do.
  static Pixels LevelPixels(IDirect3DTexture9* inTexture, UINT inLevel)
  {
    D3DSURFACE_DESC desc;
    LevelDesc(inTexture, inLevel, &desc);
    std::vector<uint8_t> bytes = LevelBytes(inTexture, inLevel);
    Pixels out(desc.Width * desc.Height);
    if (D3DIsBlock(desc.Format))
    {
      uint64_t rowBytes;
      uint32_t rows;
      D3DGetLevelLayout(desc.Format, desc.Width, desc.Height, &rowBytes, &rows);
      DXTDecompress(desc.Format, bytes.data(), rowBytes, desc.Width, desc.Height, (uint8_t*)out.data());
    }
    else
      std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
  }

  // Knows just the two block formats used in these tests. A level in another compressed format
  // would fall into LevelPixels' plain copy and read beyond its bytes, so add the format here
  // before testing it.
  static bool D3DIsBlock(D3DFORMAT inFormat) { return inFormat == D3DFMT_DXT1 || inFormat == D3DFMT_DXT5; }

  IDirect3D9* mD3D = nullptr;
  IDirect3DDevice9* mDevice = nullptr;
};

// Compares the four channels one by one, alpha included. The bytes become int before the
// subtraction so that a negative difference does not wrap. With a tolerance of 3, 0xFF3080C0 and
// 0xFF3282BF match (differences 0, 2, 2 and 1); a tolerance of 0 means equality.
bool Near(uint32_t inA, uint32_t inB, int inTolerance)
{
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs((int)((inA >> shift) & 0xFF) - (int)((inB >> shift) & 0xFF)) > inTolerance)
      return false;
  return true;
}

// Four different colours, so a flip, a mirror or swapped channels change the result, and three
// different alpha values, so lost alpha shows as well.
const Pixels kQuad = {0xFFFF0000u, 0x8000FF00u, 0xFF0000FFu, 0x40FFFFFFu};  // 2x2, top row first

TEST_F(D3DXImagesTest, FilesLoadAsA8R8G8B8TopRowFirst)
{
  // PNG and JPEG fixtures come from the saver itself, from a texture holding the quad.
  IDirect3DTexture9* source = nullptr;
  // The source comes from a TGA because that fixture carries alpha; a BMP would already have lost
  // the values the PNG case expects back.
  ASSERT_EQ(Load(MakeTGA32(2, 2, kQuad), &source), D3D_OK);
  // Captures source by reference: the later JPEG part points source at another texture and calls
  // the same lambda to save that one.
  auto save = [&](D3DXIMAGE_FILEFORMAT inFormat)
  {
    ID3DXBuffer* buffer = nullptr;
    EXPECT_EQ(D3DXSaveTextureToFileInMemory(&buffer, inFormat, source, nullptr), D3D_OK);
    // The bytes are copied out while the buffer is still held, since GetBufferPointer points into
    // memory that belongs to it.
    std::vector<uint8_t> bytes((uint8_t*)buffer->GetBufferPointer(),
                               (uint8_t*)buffer->GetBufferPointer() + buffer->GetBufferSize());
    buffer->Release();
    return bytes;
  };
  // What the BMP case must give: the same colours with alpha 255, because the file stores no
  // alpha.
  Pixels opaque = kQuad;
  for (uint32_t& p : opaque)
    p |= 0xFF000000u;
  struct Case
  {
    const char* mName;
    std::vector<uint8_t> mBytes;
    D3DXIMAGE_FILEFORMAT mFileFormat;
    Pixels mExpected;
    int mTolerance;
  };
  const Case cases[] = {
      {"bmp", MakeBMP24(2, 2, kQuad), D3DXIFF_BMP, opaque, 0},
      {"tga", MakeTGA32(2, 2, kQuad), D3DXIFF_TGA, kQuad, 0},
      {"png", save(D3DXIFF_PNG), D3DXIFF_PNG, kQuad, 0},
  };
  for (const Case& test : cases)
  {
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info = {};
    ASSERT_EQ(
        Load(test.mBytes, &texture, 1, D3DFMT_UNKNOWN, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, &info),
        D3D_OK)
        << test.mName;
    EXPECT_EQ(info.ImageFileFormat, test.mFileFormat) << test.mName;
    D3DSURFACE_DESC desc;
    LevelDesc(texture, 0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8) << test.mName;
    EXPECT_EQ(LevelPixels(texture, 0), test.mExpected) << test.mName;
    texture->Release();
  }
  source->Release();

  // JPEG is lossy: a flat picture comes back close.
  Pixels flat(64, 0xFF3080C0u);
  ASSERT_EQ(Load(MakeBMP24(8, 8, flat), &source), D3D_OK);
  std::vector<uint8_t> jpeg = save(D3DXIFF_JPG);
  source->Release();
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(Load(jpeg, &texture), D3D_OK);
  // All 64 texels have one colour, so only rounding in the colour conversion and coding can move
  // them; 3 steps per channel are allowed for that.
  for (uint32_t p : LevelPixels(texture, 0))
    EXPECT_TRUE(Near(p, 0xFF3080C0u, 3)) << std::hex << p;
  texture->Release();
}

// Each level halves the one above, rounding down and stopping at 1: 5 x 3, 2 x 1, 1 x 1. The
// picture is one flat grey, so averaging while scaling down must leave it grey on each level.
TEST_F(D3DXImagesTest, LevelChainsAndSizes)
{
  Pixels pixels(5 * 3, 0xFF808080u);
  std::vector<uint8_t> bmp = MakeBMP24(5, 3, pixels);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(Load(bmp, &texture, D3DX_DEFAULT), D3D_OK);
  ASSERT_EQ(texture->GetLevelCount(), 3u);
  const UINT sizes[3][2] = {{5, 3}, {2, 1}, {1, 1}};
  for (UINT level = 0; level < 3; ++level)
  {
    D3DSURFACE_DESC desc;
    LevelDesc(texture, level, &desc);
    EXPECT_EQ(desc.Width, sizes[level][0]);
    EXPECT_EQ(desc.Height, sizes[level][1]);
    for (uint32_t p : LevelPixels(texture, level))
      EXPECT_TRUE(Near(p, 0xFF808080u, 1));
  }
  texture->Release();

  // D3DX_DEFAULT rounds up to powers of two; NONPOW2 keeps the file's size.
  ASSERT_EQ(Load(bmp, &texture, 1, D3DFMT_UNKNOWN, D3DX_DEFAULT, D3DX_DEFAULT), D3D_OK);
  D3DSURFACE_DESC desc;
  LevelDesc(texture, 0, &desc);
  // The next powers of two above the file's 5 x 3 are 8 and 4.
  EXPECT_EQ(desc.Width, 8u);
  EXPECT_EQ(desc.Height, 4u);
  texture->Release();

  ASSERT_EQ(Load(MakeBMP24(300, 200, Pixels(300 * 200, 0xFF000000u)), &texture, 0), D3D_OK);
  LevelDesc(texture, 0, &desc);
  EXPECT_EQ(desc.Width, 300u);
  EXPECT_EQ(desc.Height, 200u);
  // A level count of 0 also asks for the full chain. The longer side goes 300, 150, 75, 37, 18, 9,
  // 4, 2, 1, which makes 9 levels.
  EXPECT_EQ(texture->GetLevelCount(), 9u);
  texture->Release();
}

TEST_F(D3DXImagesTest, DDSKeepsFormatAndLevelsAndRefusesTruncation)
{
  struct Case
  {
    D3DFORMAT mFormat;
    uint32_t mSize;
    uint32_t mLevels;
  };
  // The DXT1 and A8R8G8B8 chains run down to 1 x 1, while the DXT5 one stops at 4 x 4. Loaded with
  // D3DX_DEFAULT it must still report 2 levels: the file's own count is kept and no further levels
  // are made.
  const Case cases[] = {{D3DFMT_DXT1, 8, 4}, {D3DFMT_DXT5, 8, 2}, {D3DFMT_A8R8G8B8, 4, 3}};
  for (const Case& test : cases)
  {
    std::vector<std::vector<uint8_t>> levels;
    std::vector<uint8_t> data;
    for (uint32_t l = 0; l < test.mLevels; ++l)
    {
      uint64_t rowBytes;
      uint32_t rows;
      uint32_t size = std::max(1u, test.mSize >> l);
      // The 2 x 2 and 1 x 1 levels of a DXT1 texture still take one whole 8-byte block, so the
      // sizes come from the layout function and not from width times height.
      D3DGetLevelLayout(test.mFormat, size, size, &rowBytes, &rows);
      std::vector<uint8_t> level(rowBytes * rows);
      // The level number shifts the pattern, so a level loaded from the wrong offset differs:
      // level 0 starts 1, 8, 15 and level 1 starts 32, 39, 46.
      for (size_t i = 0; i < level.size(); ++i)
        level[i] = (uint8_t)(i * 7 + l * 31 + 1);
      data.insert(data.end(), level.begin(), level.end());
      levels.push_back(level);
    }
    std::vector<uint8_t> file = MakeDDS(test.mFormat, test.mSize, test.mSize, test.mLevels, data);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(Load(file, &texture, D3DX_DEFAULT), D3D_OK) << test.mFormat;
    ASSERT_EQ(texture->GetLevelCount(), test.mLevels);
    D3DSURFACE_DESC desc;
    LevelDesc(texture, 0, &desc);
    EXPECT_EQ(desc.Format, test.mFormat);
    for (uint32_t l = 0; l < test.mLevels; ++l)
      EXPECT_EQ(LevelBytes(texture, l), levels[l]) << test.mFormat << " level " << l;
    texture->Release();

    // Tries each possible cut, from no bytes to one byte short, so cuts inside the header and
    // inside any level are covered. No bytes at all count as a bad call; any other cut is bad
    // data.
    for (size_t size = 0; size < file.size(); ++size)
    {
      std::vector<uint8_t> cut(file.begin(), file.begin() + (ptrdiff_t)size);
      HRESULT result = size == 0 ? D3DERR_INVALIDCALL : D3DXERR_INVALIDDATA;
      ASSERT_EQ(Load(cut.empty() ? std::vector<uint8_t>{} : cut, &texture, D3DX_DEFAULT), result) << size;
      // texture still holds the pointer released above, so a null here proves that the failing
      // call itself clears the output.
      ASSERT_EQ(texture, nullptr);
    }
  }
}

// Expanding 5:6:5 repeats the top bits below: red 6 gives 48 + 1 = 0x31, green 25 gives 100 + 1 =
// 0x65, blue 19 gives 152 + 4 = 0x9C. The flat colour thus loses nothing to the block's endpoints,
// and a tolerance of 1 is enough.
TEST_F(D3DXImagesTest, DXTRequestsCompress)
{
  // 0xFF31659C holds exactly the 5:6:5 colour (6, 25, 19) expanded.
  const uint32_t flat = 0xFF31659Cu;
  for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT5})
  {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(Load(MakeBMP24(8, 8, Pixels(64, flat)), &texture, 0, format), D3D_OK);
    D3DSURFACE_DESC desc;
    LevelDesc(texture, 0, &desc);
    EXPECT_EQ(desc.Format, format);
    // 8, 4, 2, 1. The last two levels are smaller than a block and are still compressed and
    // checked.
    EXPECT_EQ(texture->GetLevelCount(), 4u);
    for (UINT level = 0; level < 4; ++level)
      for (uint32_t p : LevelPixels(texture, level))
        EXPECT_TRUE(Near(p, flat, 1)) << std::hex << p << " level " << level;
    texture->Release();
  }
  // DXT5 keeps graded alpha.
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(Load(MakeTGA32(4, 4, Pixels(16, 0x80FFFFFFu)), &texture, 1, D3DFMT_DXT5), D3D_OK);
  // Index 5 is the texel at (1, 1). DXT1 could only make it opaque or clear, while DXT5 keeps
  // 8-bit alpha endpoints, so 0x80 comes back within 2.
  EXPECT_TRUE(Near(LevelPixels(texture, 0)[5], 0x80FFFFFFu, 2));
  texture->Release();
}

TEST_F(D3DXImagesTest, SavesHoldLevelZero)
{
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(mDevice->CreateTexture(4, 4, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  for (UINT level = 0; level < 3; ++level)
  {
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(level, &surface);
    D3DLOCKED_RECT locked;
    surface->LockRect(&locked, nullptr, 0);
    // Level 0 gets the colour and the smaller levels white, so a save that took the wrong level
    // would load back white. The row address uses the pitch in bytes; only then is x counted in
    // texels.
    for (UINT y = 0; y < (4u >> level); ++y)
      for (UINT x = 0; x < (4u >> level); ++x)
        ((uint32_t*)((uint8_t*)locked.pBits + y * locked.Pitch))[x] = level == 0 ? 0xFF204060u : 0xFFFFFFFFu;
    surface->UnlockRect();
    surface->Release();
  }
  for (D3DXIMAGE_FILEFORMAT format : {D3DXIFF_PNG, D3DXIFF_JPG})
  {
    ID3DXBuffer* buffer = nullptr;
    ASSERT_EQ(D3DXSaveTextureToFileInMemory(&buffer, format, texture, nullptr), D3D_OK);
    std::vector<uint8_t> bytes((uint8_t*)buffer->GetBufferPointer(),
                               (uint8_t*)buffer->GetBufferPointer() + buffer->GetBufferSize());
    buffer->Release();
    IDirect3DTexture9* back = nullptr;
    D3DXIMAGE_INFO info;
    ASSERT_EQ(Load(bytes, &back, 1, D3DFMT_UNKNOWN, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, &info),
              D3D_OK);
    EXPECT_EQ(info.Width, 4u);
    // PNG loses nothing and must match exactly; JPEG may be 3 off in a channel.
    for (uint32_t p : LevelPixels(back, 0))
      EXPECT_TRUE(Near(p, 0xFF204060u, format == D3DXIFF_PNG ? 0 : 3)) << std::hex << p;
    back->Release();
  }
  ID3DXBuffer* buffer = nullptr;
  EXPECT_EQ(D3DXSaveTextureToFileInMemory(&buffer, D3DXIFF_DDS, texture, nullptr), D3DERR_INVALIDCALL);
  texture->Release();
}

TEST_F(D3DXImagesTest, BMPSaveIsBottomUp24BitWithPaddedRows)
{
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folders.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("d3dx_bmp_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "ScreenShots");

  // The engine's path form: backslashes, and letter case the folder does not have.
  std::u16string path = std::u16string(folder.u16string()) + u"\\screenshots\\shot.bmp";
  ASSERT_EQ(SaveTwoRowTarget(path, D3DXIFF_BMP), D3D_OK);

  std::vector<uint8_t> bytes = ReadBytes(folder / "ScreenShots" / "shot.bmp");
  // Three texels take 9 bytes, padded to 12, so two rows and the headers make 78 bytes.
  ASSERT_EQ(bytes.size(), 54u + 2 * 12);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[28], 24);                    // bits per pixel
  EXPECT_EQ(bytes[22] | (bytes[23] << 8), 2);  // positive height: bottom-up
  const uint8_t bottomRow[12] = {0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0, 0, 0};
  const uint8_t topRowBytes[12] = {0xCC, 0xBB, 0xAA, 0xCC, 0xBB, 0xAA, 0xCC, 0xBB, 0xAA, 0, 0, 0};
  // The first stored row, at offset 54, is the picture's bottom one; the top row follows 12 bytes
  // later at 66.
  EXPECT_EQ(std::memcmp(&bytes[54], bottomRow, 12), 0);
  EXPECT_EQ(std::memcmp(&bytes[66], topRowBytes, 12), 0);
  // No file with .tmp added to the name may remain beside the finished picture.
  EXPECT_FALSE(std::filesystem::exists(folder / "ScreenShots" / "shot.bmp.tmp"));

  // A missing folder means no file and a failure, nothing half-written.
  std::u16string missing = std::u16string(folder.u16string()) + u"\\NoSuchFolder\\shot.bmp";
  IDirect3DSurface9* backBuffer = nullptr;
  mDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
  // The back buffer is a valid surface, so the missing folder is the only reason to fail. Any
  // failure code is accepted.
  EXPECT_NE(D3DXSaveSurfaceToFileW(missing.c_str(), D3DXIFF_BMP, backBuffer, nullptr, nullptr), D3D_OK);
  backBuffer->Release();
  std::filesystem::remove_all(folder);
}

TEST_F(D3DXImagesTest, PNGSaveIsDeflatedOpaqueAndTopRowFirst)
{
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("d3dx_png_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "ScreenShots");
  std::u16string path = std::u16string(folder.u16string()) + u"\\ScreenShots\\shot00000.png";
  ASSERT_EQ(SaveTwoRowTarget(path, D3DXIFF_PNG), D3D_OK);

  std::vector<uint8_t> bytes = ReadBytes(folder / "ScreenShots" / "shot00000.png");
  // 8 bytes of signature, 25 for the IHDR chunk (13 of data and 12 around it) and 12 for the empty
  // IEND; a file with image data has to be longer.
  ASSERT_GT(bytes.size(), 8u + 25 + 12);
  EXPECT_EQ(std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8), 0);

  // A movie writes one a frame: a frame of flat colours must not cost its raw size on disk.
  ASSERT_EQ(SaveTwoRowTarget(path, D3DXIFF_PNG, 640, 360), D3D_OK);
  const size_t packed = ReadBytes(folder / "ScreenShots" / "shot00000.png").size();
  // 640 * 360 * 4 is 921600 raw bytes, so the limit is 18432, a fiftieth of that.
  EXPECT_LT(packed, size_t(640) * 360 * 4 / 50) << packed;

  IDirect3DTexture9* back = nullptr;
  ASSERT_EQ(Load(bytes, &back), D3D_OK);
  const Pixels expected = {0xFFAABBCCu, 0xFFAABBCCu, 0xFFAABBCCu, 0xFF112233u, 0xFF112233u, 0xFF112233u};
  EXPECT_EQ(LevelPixels(back, 0), expected);
  back->Release();
  std::filesystem::remove_all(folder);
}

// A PNG save keeps the texels of the saved rectangle as they are: an 8-bit target's bytes (its
// alpha, or 255 for X8), and any other format through its floats.
TEST_F(D3DXImagesTest, PNGSaveKeepsTheRectanglesTexelsOfEachFormat)
{
  struct Case
  {
    const char* mName;
    D3DFORMAT mFormat;
    uint32_t mColour;  // the whole target; then its top row 0xFFAABBCC, then its left column 0xFF445566
    RECT mRect;
    Pixels mExpected;
  };
  // The expected texels follow from the clears and the rectangle, whose right and bottom edges are
  // exclusive. {1, 0, 3, 2} leaves out the left column and keeps two texels of each row; {0, 1, 2,
  // 2} is the bottom row's first two. The X8 colour has alpha 0 and must still come back as 0xFF.
  const Case cases[] = {
      {"A8R8G8B8 whole", D3DFMT_A8R8G8B8, 0x80112233u, {0, 0, 3, 2},
       {0xFF445566u, 0xFFAABBCCu, 0xFFAABBCCu, 0xFF445566u, 0x80112233u, 0x80112233u}},
      {"X8R8G8B8 right part", D3DFMT_X8R8G8B8, 0x00112233u, {1, 0, 3, 2},
       {0xFFAABBCCu, 0xFFAABBCCu, 0xFF112233u, 0xFF112233u}},
      {"A32B32G32R32F bottom row", D3DFMT_A32B32G32R32F, 0x40112233u, {0, 1, 2, 2}, {0xFF445566u, 0x40112233u}},
  };
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("d3dx_png_formats_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::u16string path = std::u16string(folder.u16string()) + u"\\shot.png";
  for (const Case& test : cases)
  {
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(mDevice->CreateRenderTarget(3, 2, test.mFormat, D3DMULTISAMPLE_NONE, 0, 0, &target, nullptr), D3D_OK)
        << test.mName;
    mDevice->SetRenderTarget(0, target);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, test.mColour, 1.0f, 0);
    RECT topRow = {0, 0, 3, 1};
    mDevice->Clear(1, &topRow, D3DCLEAR_TARGET, 0xFFAABBCCu, 1.0f, 0);
    RECT leftColumn = {0, 0, 1, 2};
    // Cleared last, so the top left texel belongs to the column and not to the top row; the
    // expected lists start with 0xFF445566 for that reason.
    mDevice->Clear(1, &leftColumn, D3DCLEAR_TARGET, 0xFF445566u, 1.0f, 0);
    EXPECT_EQ(D3DXSaveSurfaceToFileW(path.c_str(), D3DXIFF_PNG, target, nullptr, &test.mRect), D3D_OK) << test.mName;
    IDirect3DSurface9* backBuffer = nullptr;
    mDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    mDevice->SetRenderTarget(0, backBuffer);
    backBuffer->Release();
    target->Release();

    IDirect3DTexture9* back = nullptr;
    // The cases share one path, so this reads the file just written over the previous case's.
    ASSERT_EQ(Load(ReadBytes(folder / "shot.png"), &back), D3D_OK) << test.mName;
    EXPECT_EQ(LevelPixels(back, 0), test.mExpected) << test.mName;
    back->Release();
  }
  std::filesystem::remove_all(folder);
}

TEST_F(D3DXImagesTest, FileLoadGoesThroughTheEngineFileLayer)
{
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("d3dx_load_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "Textures");
  {
    std::vector<uint8_t> bmp = MakeBMP24(2, 2, kQuad);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the load.
    std::ofstream(folder / "Textures" / "Quad.bmp", std::ios::binary)
        .write((const char*)bmp.data(), bmp.size());
  }
  IDirect3DTexture9* texture = nullptr;
  D3DXIMAGE_INFO info = {};
  // Backslashes and the wrong letter case in both folder and file name: the load works only if the
  // path is resolved the way the engine's file layer does it.
  std::u16string path = std::u16string(folder.u16string()) + u"\\textures\\QUAD.BMP";
  ASSERT_EQ(D3DXCreateTextureFromFileExW(mDevice, path.c_str(), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 0,
                                         0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                         &info, nullptr, &texture),
            D3D_OK);
  EXPECT_EQ(info.Width, 2u);
  // A level count of 0 builds the chain for 2 x 2: 2 x 2 and 1 x 1.
  EXPECT_EQ(texture->GetLevelCount(), 2u);
  texture->Release();
  std::u16string missing = std::u16string(folder.u16string()) + u"\\Textures\\None.bmp";
  EXPECT_EQ(D3DXCreateTextureFromFileExW(mDevice, missing.c_str(), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2,
                                         0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                         nullptr, nullptr, &texture),
            D3DXERR_INVALIDDATA);
  // The pointer was left over from the released texture, so the failing call must have cleared it.
  EXPECT_EQ(texture, nullptr);
  std::filesystem::remove_all(folder);
}

TEST_F(D3DXImagesTest, BadBytesAreInvalidData)
{
  std::vector<uint8_t> bmp = MakeBMP24(4, 4, Pixels(16, 0xFF000000u));
  std::vector<uint8_t> huge = bmp;
  // Width is stored low byte first at offsets 18 to 21. With byte 20 set to 1 and the others 0 it
  // reads 0x00010000.
  huge[18] = 0x00;  // width 0x10000 (beyond 8192) claimed by the header
  huge[20] = 0x01;
  std::vector<uint8_t> noise(200);
  for (size_t i = 0; i < noise.size(); ++i)
    noise[i] = (uint8_t)(i * 37 + 11);
  // The third case ends inside the 54-byte BMP header. The last has its full data, 4096 blocks of
  // 8 bytes, so it is the width of 16384 that must be refused and not a missing byte.
  const std::vector<uint8_t> cases[] = {
      noise,
      huge,
      std::vector<uint8_t>(bmp.begin(), bmp.begin() + 40),
      {'D', 'D', 'S', ' ', 1, 2, 3},
      MakeDDS(D3DFMT_DXT1, 16384, 4, 1, std::vector<uint8_t>(16384 / 4 * 8, 0))};
  for (const std::vector<uint8_t>& bytes : cases)
  {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(Load(bytes, &texture), D3DXERR_INVALIDDATA) << bytes.size();
    EXPECT_EQ(texture, nullptr);
  }
}

// A file that ends before its pixels do is refused: read as zeros, a header of a few bytes
// would stand for a texture of any size (a 38-byte TGA header made an 8192 x 8192 texture).
TEST_F(D3DXImagesTest, FilesCutShortAreInvalidData)
{
  Pixels gradient(8 * 8);
  // Neighbouring texels differ, which gives the JPEG real detail to code. The largest product, 63
  // * 0x030507, fits in 24 bits, so alpha stays 0xFF.
  for (size_t i = 0; i < gradient.size(); ++i)
    gradient[i] = 0xFF000000u | (uint32_t)(i * 0x030507);
  IDirect3DTexture9* source = nullptr;
  ASSERT_EQ(Load(MakeBMP24(8, 8, gradient), &source), D3D_OK);
  ID3DXBuffer* buffer = nullptr;
  ASSERT_EQ(D3DXSaveTextureToFileInMemory(&buffer, D3DXIFF_JPG, source, nullptr), D3D_OK);
  const std::vector<uint8_t> jpeg((uint8_t*)buffer->GetBufferPointer(),
                                  (uint8_t*)buffer->GetBufferPointer() + buffer->GetBufferSize());
  buffer->Release();
  source->Release();
  // The same JPEG with a header that says 2048 x 2048: more texels than its bytes can code.
  std::vector<uint8_t> jpegTooLarge = jpeg;
  // Looks for the FF C0 frame header. After the marker come two length bytes and one precision
  // byte, then height at i + 5 and width at i + 7, both high byte first; 08 00 is 2048.
  for (size_t i = 0; i + 8 < jpegTooLarge.size(); ++i)
    if (jpegTooLarge[i] == 0xFF && jpegTooLarge[i + 1] == 0xC0)
    {
      jpegTooLarge[i + 5] = jpegTooLarge[i + 7] = 0x08;
      jpegTooLarge[i + 6] = jpegTooLarge[i + 8] = 0x00;
      break;
    }
  // The same JPEG with its scan's first component on DC and AC tables 3, never defined.
  std::vector<uint8_t> jpegUndefinedTable = jpeg;
  // FF DA starts the scan header: two length bytes, the component count, the first component's id,
  // then its table byte at i + 6 with the DC table in the high half and the AC table in the low
  // half.
  for (size_t i = 0; i + 6 < jpegUndefinedTable.size(); ++i)
    if (jpegUndefinedTable[i] == 0xFF && jpegUndefinedTable[i + 1] == 0xDA)
    {
      jpegUndefinedTable[i + 6] = 0x33;
      break;
    }
  // A flat 256 x 256 picture codes in few bytes, and still loads.
  ASSERT_EQ(Load(MakeBMP24(256, 256, Pixels(256 * 256, 0xFF406080u)), &source), D3D_OK);
  // Guards the other side of the oversize check: many texels in few bytes are normal for a flat
  // picture and must not be refused.
  ASSERT_EQ(D3DXSaveTextureToFileInMemory(&buffer, D3DXIFF_JPG, source, nullptr), D3D_OK);
  const std::vector<uint8_t> flatJpeg((uint8_t*)buffer->GetBufferPointer(),
                                      (uint8_t*)buffer->GetBufferPointer() + buffer->GetBufferSize());
  buffer->Release();
  source->Release();
  const std::vector<uint8_t> bmp = MakeBMP24(8, 8, gradient);
  const std::vector<uint8_t> tga = MakeTGA32(8, 8, gradient);
  // Run-length TGA, 8 x 8: one run of 64 texels (a count byte 0x80 | 63 and the texel).
  std::vector<uint8_t> runs(tga.begin(), tga.begin() + 18);
  // Type 10 is run-length true colour. The rest of the 18-byte header, with its 8 x 8 size, is
  // reused from the plain TGA.
  runs[2] = 10;
  // The low seven bits hold the count less one, so 63 stands for 64 texels, the whole picture. The
  // texel follows as B, G, R, A.
  runs.insert(runs.end(), {0x80 | 63, 0x10, 0x20, 0x30, 0xFF});
  struct Case
  {
    const char* mName;
    std::vector<uint8_t> mBytes;
  };
  // The cuts match the layouts: an 8-texel BMP row is 24 bytes without padding, a TGA texel is 4,
  // and the run is 5 bytes, which leaves a bare header.
  const Case cases[] = {
      {"bmp without its last row", std::vector<uint8_t>(bmp.begin(), bmp.end() - 24)},
      {"bmp header only", std::vector<uint8_t>(bmp.begin(), bmp.begin() + 54)},
      {"tga without its last texel", std::vector<uint8_t>(tga.begin(), tga.end() - 4)},
      {"tga header only", std::vector<uint8_t>(tga.begin(), tga.begin() + 18)},
      {"run-length tga without its run", std::vector<uint8_t>(runs.begin(), runs.end() - 5)},
      {"jpeg cut in its scan", std::vector<uint8_t>(jpeg.begin(), jpeg.end() - 40)},
      {"jpeg saying more texels than its bytes code", jpegTooLarge},
      {"jpeg scan on a table never defined", jpegUndefinedTable},
  };
  for (const Case& test : cases)
  {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(Load(test.mBytes, &texture), D3DXERR_INVALIDDATA) << test.mName;
    EXPECT_EQ(texture, nullptr) << test.mName;
  }
  // Whole, the same files load.
  for (const std::vector<uint8_t>* whole :
       std::initializer_list<const std::vector<uint8_t>*>{&bmp, &tga, &runs, &jpeg, &flatJpeg})
  {
    IDirect3DTexture9* texture = nullptr;
    // Shows that the refusals above come from the damage and not from the fixtures. EXPECT carries
    // on after a failure, hence the null check before Release.
    EXPECT_EQ(Load(*whole, &texture), D3D_OK) << whole->size();
    if (texture)
      texture->Release();
  }
}

// A PNG of 8-bit RGBA rows (each with its filter byte) as one zlib stream, cut short by
// inCutBytes bytes.
std::vector<uint8_t> MakePNG(uint32_t inWidth, uint32_t inHeight, bool inInterlaced,
                             const std::vector<uint8_t>& inRows, size_t inCutBytes = 0)
{
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // Writes one PNG chunk: the data's length, the four-letter type, the data and a CRC. The length
  // counts the data alone while the CRC covers type and data; both numbers go high byte first.
  auto chunk = [&](const char* inType, const std::vector<uint8_t>& inData)
  {
    std::vector<uint8_t> body(inType, inType + 4);
    body.insert(body.end(), inData.begin(), inData.end());
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back((uint8_t)(inData.size() >> shift));
    out.insert(out.end(), body.begin(), body.end());
    uint32_t crc = (uint32_t)crc32(0, body.data(), (uInt)body.size());
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back((uint8_t)(crc >> shift));
  };
  std::vector<uint8_t> header;
  for (uint32_t value : {inWidth, inHeight})
    for (int shift = 24; shift >= 0; shift -= 8)
      header.push_back((uint8_t)(value >> shift));
  // 8 bits per channel, colour type 6 (RGBA), the standard compression and filter methods, and 1
  // for the seven-pass interlace.
  header.insert(header.end(), {8, 6, 0, 0, (uint8_t)(inInterlaced ? 1 : 0)});
  chunk("IHDR", header);
  // compressBound gives room for the worst case; compress then replaces packedSize with the length
  // really used.
  uLongf packedSize = compressBound((uLong)inRows.size());
  std::vector<uint8_t> packed(packedSize);
  compress(packed.data(), &packedSize, inRows.data(), (uLong)inRows.size());
  // The cut comes before the chunk is written, so its length and CRC are right for the shortened
  // data and only the zlib stream inside is incomplete. inCutBytes must not exceed the packed
  // size, or the unsigned subtraction wraps.
  packed.resize(packedSize - inCutBytes);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return out;
}

// The image data must end inside the image the header describes: stb inflated it into a buffer
// that grew with the stream (a 111-byte file asked for 1.5 GB).
TEST_F(D3DXImagesTest, PNGDataEndsInsideItsImage)
{
  // 3 x 3 RGBA rows with their filter bytes: 3 x 13 plain, 42 in the seven interlaced passes.
  struct Case
  {
    const char* mName;
    std::vector<uint8_t> mBytes;
    HRESULT mResult;
  };
  // A plain row is 1 + 3 * 4 = 13 bytes, so 39 in all. Interlaced, passes 2 and 3 are empty at
  // this size and the others take 5, 5, 9, 10 and 13 bytes, together 42. Cutting 6 bytes removes
  // the stream's 4-byte checksum and part of its coded data; the two oversized cases inflate to
  // 52039 and 52 bytes.
  const Case cases[] = {
      {"plain", MakePNG(3, 3, false, std::vector<uint8_t>(39, 0)), D3D_OK},
      {"interlaced", MakePNG(3, 3, true, std::vector<uint8_t>(42, 0)), D3D_OK},
      {"stream cut short", MakePNG(3, 3, false, std::vector<uint8_t>(39, 0), 6), D3DXERR_INVALIDDATA},
      {"data for a larger image", MakePNG(3, 3, false, std::vector<uint8_t>(39 + 13 * 4000, 0)),
       D3DXERR_INVALIDDATA},
      {"interlaced data of a plain image", MakePNG(3, 3, true, std::vector<uint8_t>(39 + 13, 0)),
       D3DXERR_INVALIDDATA},
  };
  for (const Case& test : cases)
  {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(Load(test.mBytes, &texture), test.mResult) << test.mName;
    if (texture)
    {
      D3DSURFACE_DESC desc;
      LevelDesc(texture, 0, &desc);
      EXPECT_EQ(desc.Width, 3u) << test.mName;
      texture->Release();
    }
  }
}

TEST_F(D3DXImagesTest, SurfaceCopiesConvertAndScale)
{
  IDirect3DTexture9* target = nullptr;
  IDirect3DTexture9* managed = nullptr;
  IDirect3DTexture9* other = nullptr;
  ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                   nullptr),
            D3D_OK);
  ASSERT_EQ(mDevice->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
  ASSERT_EQ(mDevice->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &other,
                                   nullptr),
            D3D_OK);
  IDirect3DSurface9 *targetLevel, *managedLevel, *otherLevel;
  target->GetSurfaceLevel(0, &targetLevel);
  managed->GetSurfaceLevel(0, &managedLevel);
  other->GetSurfaceLevel(0, &otherLevel);
  mDevice->SetRenderTarget(0, targetLevel);
  mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80405060u, 1.0f, 0);

  // Card to CPU memory: read back, converted (no alpha) and scaled down.
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(managedLevel, nullptr, nullptr, targetLevel, nullptr, nullptr,
                                       D3DX_FILTER_NONE, 0),
            D3D_OK);
  // One flat colour scales to itself whatever the filter, so the values can be compared exactly.
  // The source alpha of 0x80 is gone, since the X8 target reads as opaque.
  for (uint32_t p : LevelPixels(managed, 0))
    EXPECT_EQ(p, 0xFF405060u);
  // Card to card: the device copies.
  D3DAsRecordingDevice(mDevice)->GetRecorder().ClearCalls();
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(otherLevel, nullptr, nullptr, targetLevel, nullptr, nullptr,
                                       D3DX_FILTER_NONE, 0),
            D3D_OK);
  bool stretched = false;
  // rfind with position 0 only tests whether the text starts with the name.
  for (const std::string& call : D3DAsRecordingDevice(mDevice)->GetRecorder().GetCallTexts())
    stretched = stretched || call.rfind("StretchRect(", 0) == 0;
  EXPECT_TRUE(stretched);

  IDirect3DSurface9* backBuffer = nullptr;
  mDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
  // Takes targetLevel off the device before it is released; a target still bound would stay alive
  // and be counted in TearDown.
  mDevice->SetRenderTarget(0, backBuffer);
  backBuffer->Release();
  targetLevel->Release();
  managedLevel->Release();
  otherLevel->Release();
  target->Release();
  managed->Release();
  other->Release();
}
}  // namespace
