// Seeds of the d3d stand-in's fuzz targets, made by its own writers: the shader compiler and
// the byte code writer, the PNG, JPEG and BMP savers, and the block encoder for DDS levels.
// TGA and the DDS headers have no writer of ours; they are laid out here as the readers expect.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "d3d/standin/D3DX9StandIn.h"
#include "d3d/standin/DXTCodec.h"
#include "d3d/standin/ShaderByteCode.h"
#include "tests/common/DDSTestFile.h"
#include "tests/fuzz/FuzzD3DDevice.h"

namespace
{
// Makes the starting inputs for three corpus folders, shadercode, dds and image, under one root.
// ZTMakeD3DSeeds drives the rest: it compiles two small shaders, builds DDS files in memory from a
// generated gradient, and saves the same gradient through a device texture. Inputs for the image
// folder carry one request byte in front of the file bytes, while the other two folders hold bare
// data. SaveSeed does the final write for all of them, so what ends up on disk depends on which
// compile and save calls succeeded.
typedef std::vector<uint8_t> Bytes;

// Creates missing parent folders first, because an ofstream does not. Opening truncates, so a
// second run replaces a seed of the same name instead of growing it.
void SaveSeed(const std::filesystem::path& inFolder, const std::string& inName, const Bytes& inBytes)
{
  std::filesystem::create_directories(inFolder);
  std::ofstream(inFolder / inName, std::ios::binary)
      .write(reinterpret_cast<const char*>(inBytes.data()), std::streamsize(inBytes.size()));
}

// Texels 0xAARRGGBB in B, G, R, A bytes: a gradient with some transparent texels.
Bytes Texels(uint32_t inWidth, uint32_t inHeight)
{
  Bytes out;
  for (uint32_t y = 0; y < inHeight; ++y)
    for (uint32_t x = 0; x < inWidth; ++x)
    {
      // The channels wrap at 256 rather than clamp: in an 8 texel row x = 7 gives 280, stored as
      // 24.
      out.push_back(uint8_t(x * 40));
      out.push_back(uint8_t(y * 40));
      out.push_back(uint8_t((x + y) * 20));
      // Alpha is 0 where x + y is a multiple of 3, so texel (0, 0) is transparent and (1, 0)
      // opaque. A 1x1 level is therefore fully transparent.
      out.push_back((x + y) % 3 ? 0xFF : 0x00);
    }
  return out;
}

void ShaderSeeds(const std::filesystem::path& inFolder)
{
  struct Source
  {
    const char* name;
    const char* profile;
    const char* text;
  } sources[] = {
      {"vertex", "vs_3_0",
       "float4x4 gWorldViewProj : register(c0);\n"
       "struct VSOut { float4 pos : POSITION; float2 uv : TEXCOORD0; float4 color : COLOR0; };\n"
       "VSOut main(float4 pos : POSITION, float2 uv : TEXCOORD0, float4 color : COLOR0)\n"
       "{ VSOut o; o.pos = mul(pos, gWorldViewProj); o.uv = uv; o.color = color; return o; }\n"},
      {"pixel", "ps_3_0",
       "sampler2D gTex : register(s1);\nsamplerCUBE gEnv : register(s2);\nfloat4 gTint : register(c3);\n"
       "float4 main(float2 uv : TEXCOORD0, float3 n : TEXCOORD1) : COLOR0\n"
       "{ return tex2D(gTex, uv) * gTint + texCUBE(gEnv, n); }\n"},
  };
  for (const Source& source : sources)
  {
    ID3DXBuffer* code = nullptr;
    // A source that fails to compile is skipped and the others still get their seeds; no buffer is
    // released on that path.
    if (D3DXCompileShader(source.text, UINT(std::strlen(source.text)), nullptr, nullptr, "main",
                          source.profile, 0, &code, nullptr, nullptr) != D3D_OK)
      continue;
    const uint8_t* bytes = static_cast<const uint8_t*>(code->GetBufferPointer());
    // The bytes are copied into a vector here, so the buffer can be released straight afterwards.
    SaveSeed(inFolder, source.name, Bytes(bytes, bytes + code->GetBufferSize()));
    code->Release();
  }
  // Built by hand without the compiler, so this seed exists even if both compiles fail. Its volume
  // sampler is a kind that neither source above declares.
  D3DShaderByteCode small;
  small.mStage = ED3DSS_Pixel;
  small.mFloatRegisterCount = 1;
  small.mGLSL = "void main() {}";
  small.mSamplers.push_back({0, ED3DSK_Volume, "v"});
  SaveSeed(inFolder, "small", D3DWriteShaderByteCode(small));
}

// A texture of the gradient on the recording device, saved by our own savers.
void SavedImageSeeds(const std::filesystem::path& inFolder)
{
  IDirect3DDevice9* device = ZTFuzzD3DDevice::Get().Device();
  IDirect3DTexture9* texture = nullptr;
  // Neither side is a power of two or a multiple of four, so block formats and power of two sizes
  // cannot take the image unchanged.
  const uint32_t width = 7, height = 5;
  if (device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr) !=
      D3D_OK)
    return;
  IDirect3DSurface9* surface = nullptr;
  texture->GetSurfaceLevel(0, &surface);
  D3DLOCKED_RECT locked;
  surface->LockRect(&locked, nullptr, 0);
  const Bytes texels = Texels(width, height);
  // Copied row by row because the pitch of a locked surface may be larger than the 7 * 4 = 28
  // bytes of a row.
  for (uint32_t y = 0; y < height; ++y)
    std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &texels[y * width * 4], width * 4);
  surface->UnlockRect();

  // The first byte is the target's request: format, size, levels, colour key.
  struct Saved
  {
    const char* name;
    D3DXIMAGE_FILEFORMAT format;
    uint8_t request;
  } saved[] = {{"png", D3DXIFF_PNG, 0x00},
               {"png-dxt5-pow2-mips", D3DXIFF_PNG, 0x2C},
               {"jpg", D3DXIFF_JPG, 0x01},
               {"jpg-float-key", D3DXIFF_JPG, 0x87}};
  for (const Saved& s : saved)
  {
    ID3DXBuffer* buffer = nullptr;
    if (D3DXSaveTextureToFileInMemory(&buffer, s.format, texture, nullptr) != D3D_OK)
      continue;
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer->GetBufferPointer());
    Bytes seed = {s.request};
    seed.insert(seed.end(), bytes, bytes + buffer->GetBufferSize());
    SaveSeed(inFolder, s.name, seed);
    buffer->Release();
  }
  // This saver writes to a path, not to a buffer, so the image takes a detour through a temporary
  // file. The process id keeps two runs at once from sharing the name. The folder must exist by
  // now; the saves above create it.
  const std::filesystem::path bmp = inFolder / ("bmp-" + std::to_string(getpid()) + ".tmp");
  if (D3DXSaveSurfaceToFileW(bmp.u16string().c_str(), D3DXIFF_BMP, surface, nullptr, nullptr) == D3D_OK)
  {
    std::ifstream in(bmp, std::ios::binary);
    Bytes seed = {0x0B};
    seed.insert(seed.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    SaveSeed(inFolder, "bmp-dxt1-pow2", seed);
  }
  // Runs whether or not the save worked, as removing a file that is not there is no error. The
  // input stream has already closed with its block.
  std::filesystem::remove(bmp);
  surface->Release();
  texture->Release();
  ZTFuzzD3DDevice::Get().EndInput();
}

// Uncompressed 32-bit TGA, bottom row first.
Bytes TGA32(uint32_t inWidth, uint32_t inHeight)
{
  // These twelve bytes and the six pushed below form the 18 byte header. Width and height are
  // stored low byte first, so 3 becomes 03 00.
  Bytes out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  out.push_back(uint8_t(inWidth));
  out.push_back(uint8_t(inWidth >> 8));
  out.push_back(uint8_t(inHeight));
  out.push_back(uint8_t(inHeight >> 8));
  out.push_back(32);
  out.push_back(0x08);
  const Bytes texels = Texels(inWidth, inHeight);
  // The decrement sits in the condition because y is unsigned: for height 4 the body sees 3, 2, 1,
  // 0 and then stops, where a test of y >= 0 would never end.
  for (uint32_t y = inHeight; y-- > 0;)
    out.insert(out.end(), texels.begin() + y * inWidth * 4, texels.begin() + (y + 1) * inWidth * 4);
  return out;
}

// A DDS of the gradient: every level from the top one, DXT levels by the block encoder.
Bytes DDS(D3DFORMAT inFormat, uint32_t inWidth, uint32_t inHeight, uint32_t inLevels)
{
  Bytes out = ZTDDSHeader(inFormat, inWidth, inHeight, inLevels);
  for (uint32_t level = 0; level < inLevels; ++level)
  {
    // Each side halves per level but stays at least 1: 5x3 with three levels gives 5x3, 2x1 and
    // 1x1.
    const uint32_t width = std::max(1u, inWidth >> level), height = std::max(1u, inHeight >> level);
    uint64_t rowBytes = 0;
    uint32_t rows = 0;
    D3DGetLevelLayout(inFormat, width, height, &rowBytes, &rows);
    Bytes data(size_t(rowBytes * rows), 0);
    const Bytes texels = Texels(width, height);
    // Other formats get the texel bytes as they are, repeated to fill the level, with no
    // conversion. A 1x1 A16B16G16R16F level needs 8 bytes, so its 4 texel bytes go in twice, and
    // the floats are just those bit patterns.
    if (inFormat == D3DFMT_DXT1 || inFormat == D3DFMT_DXT5)
      DXTCompress(inFormat, texels.data(), width, height, data.data(), size_t(rowBytes));
    else
      for (size_t i = 0; i < data.size(); ++i)
        data[i] = texels[i % texels.size()];
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

// Describes one DDS file. The name is used as it is in the dds folder and with the prefix "dds-"
// in the image folder.
struct DDSSeed
{
  const char* name;
  D3DFORMAT format;
  uint32_t width, height, levels;
};
// Row order matters: the image loop in ZTMakeD3DSeeds takes rows 0, 2, 4 and 6, so inserting a row
// changes which files it wraps.
const DDSSeed kDDSSeeds[] = {
    {"dxt1-mips", D3DFMT_DXT1, 8, 8, 4},     {"dxt5", D3DFMT_DXT5, 6, 5, 1},
    {"argb-mips", D3DFMT_A8R8G8B8, 5, 3, 3}, {"xrgb", D3DFMT_X8R8G8B8, 2, 2, 1},
    {"r32f", D3DFMT_R32F, 2, 2, 2},          {"rgba16f", D3DFMT_A16B16G16R16F, 1, 1, 1},
    {"rg16", D3DFMT_G16R16, 4, 2, 1},
};
}  // namespace

void ZTMakeD3DSeeds(const std::filesystem::path& inRoot)
{
  ShaderSeeds(inRoot / "shadercode");
  for (const DDSSeed& seed : kDDSSeeds)
    SaveSeed(inRoot / "dds", seed.name, DDS(seed.format, seed.width, seed.height, seed.levels));

  const std::filesystem::path images = inRoot / "image";
  SavedImageSeeds(images);
  Bytes tga = {0x08};
  const Bytes tgaFile = TGA32(3, 4);
  tga.insert(tga.end(), tgaFile.begin(), tgaFile.end());
  SaveSeed(images, "tga-default", tga);
  // DDS through the image calls: kept as it is, converted, scaled.
  const uint8_t requests[] = {0x00, 0x45, 0x3B};
  // Steps through every second row and cycles the request bytes: rows 0, 2, 4 and 6 get 0x00,
  // 0x45, 0x3B and 0x00 again.
  for (size_t i = 0; i < std::size(kDDSSeeds); i += 2)
  {
    Bytes seed = {requests[i / 2 % std::size(requests)]};
    const Bytes file = DDS(kDDSSeeds[i].format, kDDSSeeds[i].width, kDDSSeeds[i].height, kDDSSeeds[i].levels);
    seed.insert(seed.end(), file.begin(), file.end());
    SaveSeed(images, std::string("dds-") + kDDSSeeds[i].name, seed);
  }
}
