// One frame through the engine's device layer on the GL device without a window: the movie
// frame written by the present is the back buffer as the device reads it back, quad included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compat/CompatText.h"
#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/standin/D3DX9StandIn.h"
#include "d3d/standin/GLDevice.h"
#include "engine/core/EngineStartup.h"
#include "foundation/io/PlatformFileManager.h"
#include "windows/files/WindowsFileManager.h"

namespace
{
namespace fs = std::filesystem;

// Compiles the entry point "main" for the given profile and returns the bytecode. A failed compile
// gives an empty vector, and any message from the compiler is added as a non-fatal test failure,
// so the caller carries on and fails at its own assertions.
std::vector<uint8_t> CompileForDevice(const char* inSource, const char* inProfile)
{
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  const HRESULT result = D3DXCompileShader(inSource, static_cast<UINT>(std::strlen(inSource)), nullptr,
                                           nullptr, "main", inProfile, 0, &code, &errors, nullptr);
  std::vector<uint8_t> bytes;
  // Checked apart from the result, so a message fails the test even when the compile succeeds.
  if (errors)
  {
    ADD_FAILURE() << static_cast<const char*>(errors->GetBufferPointer());
    errors->Release();
  }
  if (result == D3D_OK && code)
  {
    const uint8_t* data = static_cast<const uint8_t*>(code->GetBufferPointer());
    // Copied out because the buffer's memory goes with its release below.
    bytes.assign(data, data + code->GetBufferSize());
  }
  if (code)
    code->Release();
  return bytes;
}

// Four floats and a packed colour, 20 bytes. The colour's offset of 16 is repeated in the vertex
// declaration below, so the two must change together.
struct QuadVertex
{
  float mX, mY, mZ, mW;
  uint32_t mColor;
};

TEST(HeadlessFrame, MovieFrameEqualsTheBackBufferAndShowsTheQuad)
{
  std::string reason;
  // Skips before the temporary folder, file manager or device exist, so there is nothing to undo.
  if (!D3DGLDeviceAvailable(&reason))
    GTEST_SKIP() << "no EGL device: " << reason;

  // A writable array, since mkdtemp replaces the X's in place with the name it chose.
  char pattern[] = "/tmp/zarnith_frame_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  fs::create_directories(root / "bin");
  std::u16string bin = CFUtf8ToWide((root / "bin").string().c_str());
  std::replace(bin.begin(), bin.end(), u'/', u'\\');
  ZUWindowsFileManager* manager = new ZUWindowsFileManager(bin.c_str());
  manager->Init(u"Velmora");
  std::string folder = CFWideToUtf8(manager->GetScreenShotFolder().GetCString());
  // The manager works with backslashes, so its answer is turned back into a host path, used both
  // to create the folder and to open the frame later.
  std::replace(folder.begin(), folder.end(), '\\', '/');
  fs::create_directories(folder);

  // The back end is picked before the device is created; the null window below makes it a device
  // without one.
  D3DSetBackEnd(ED3DBE_GL);
  gFullscreen = 0;
  ASSERT_EQ(ZRCreateDevice(nullptr, 320, 240), 1);

  const std::vector<uint8_t> vs = CompileForDevice(
      "struct O { float4 p : POSITION; float4 c : COLOR0; };\n"
      "O main(float4 p : POSITION, float4 c : COLOR0) { O o; o.p = p; o.c = c; return o; }",
      "vs_3_0");
  const std::vector<uint8_t> ps =
      CompileForDevice("float4 main(float4 c : COLOR0) : COLOR0 { return c; }", "ps_3_0");
  IDirect3DVertexShader9* vertexShader = nullptr;
  IDirect3DPixelShader9* pixelShader = nullptr;
  IDirect3DVertexDeclaration9* declaration = nullptr;
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
                                        {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                        D3DDECL_END()};
  ASSERT_EQ(gD3DDevice->CreateVertexShader(vs.data(), static_cast<UINT>(vs.size()), &vertexShader), D3D_OK);
  ASSERT_EQ(gD3DDevice->CreatePixelShader(ps.data(), static_cast<UINT>(ps.size()), &pixelShader), D3D_OK);
  ASSERT_EQ(gD3DDevice->CreateVertexDeclaration(elements, &declaration), D3D_OK);

  ZRBeginScene();
  ZRClear(7, ZCByteColor(0, 0, 255, 255), 1.0f, 0);
  gD3DDevice->SetVertexDeclaration(declaration);
  gD3DDevice->SetVertexShader(vertexShader);
  gD3DDevice->SetPixelShader(pixelShader);
  ZRSetCullMode(0);
  // The middle half of the target, in clip space, red.
  const QuadVertex quad[4] = {{-0.5f, 0.5f, 0.5f, 1.0f, 0xFFFF0000u},
                              {0.5f, 0.5f, 0.5f, 1.0f, 0xFFFF0000u},
                              {-0.5f, -0.5f, 0.5f, 1.0f, 0xFFFF0000u},
                              {0.5f, -0.5f, 0.5f, 1.0f, 0xFFFF0000u}};
  ZRDrawPrimitiveUP(4, 2, quad, sizeof(QuadVertex));
  ZREndScene();
  // The counter is 0 for this one present, which matches the shot00000 name read below, and goes
  // back to -1 straight after.
  gMovieFrameCounter = 0;
  ZRPresent(nullptr);
  gMovieFrameCounter = -1;

  // The back buffer as the device reads it back.
  D3DSURFACE_DESC desc = {};
  ASSERT_EQ(gBackBuffer->GetDesc(&desc), D3D_OK);
  IDirect3DTexture9* copy = nullptr;
  // GetRenderTargetData needs a system-memory surface of the same size and format as its source,
  // hence the values from the description.
  ASSERT_EQ(gD3DDevice->CreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                      nullptr),
            D3D_OK);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(copy->GetSurfaceLevel(0, &level), D3D_OK);
  ASSERT_EQ(gD3DDevice->GetRenderTargetData(gBackBuffer, level), D3D_OK);
  D3DLOCKED_RECT locked = {};
  ASSERT_EQ(level->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);

  std::ifstream file(fs::path(folder) / "shot00000.bmp", std::ios::binary);
  ASSERT_TRUE(file.good());
  const std::vector<uint8_t> bmp((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The two BMP headers take 14 and 40 bytes, so this keeps the header reads below inside the
  // data.
  ASSERT_GT(bmp.size(), 54u);
  uint32_t offset = 0;
  int32_t width = 0;
  int32_t height = 0;
  // Copied by memcpy because offset 10 is not aligned for a 32-bit read.
  std::memcpy(&offset, &bmp[10], 4);
  std::memcpy(&width, &bmp[18], 4);
  std::memcpy(&height, &bmp[22], 4);
  ASSERT_EQ(width, 320);
  ASSERT_EQ(height, 240);  // bottom-up rows
  // BMP rows are padded to a multiple of 4 bytes. 320 * 3 is 960, which is one already, so no
  // padding is added here.
  const size_t stride = (320 * 3 + 3) & ~size_t(3);
  ASSERT_GE(bmp.size(), offset + stride * 240);

  int32_t differing = 0;
  for (int32_t y = 0; y < 240; ++y)
  {
    const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
    // The file holds the bottom row first: row 0 of the back buffer is row 239 of the file.
    const uint8_t* fileRow = &bmp[offset + (239 - y) * stride];
    for (int32_t x = 0; x < 320; ++x)
    {
      // Both sides start with blue, green and red. The back buffer's fourth byte has no
      // counterpart in the 24-bit file and is left out.
      if (std::memcmp(row + x * 4, fileRow + x * 3, 3) != 0)
        ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
  // Reads from the locked copy, so it may only be called before UnlockRect. The mask drops the top
  // byte.
  auto pixel = [&](int32_t inX, int32_t inY)
  {
    uint32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(locked.pBits) + inY * locked.Pitch + inX * 4, 4);
    return value & 0xFFFFFFu;
  };
  EXPECT_EQ(pixel(160, 120), 0xFF0000u);  // the quad
  EXPECT_EQ(pixel(100, 70), 0xFF0000u);
  EXPECT_EQ(pixel(5, 5), 0x0000FFu);  // the clear colour
  EXPECT_EQ(pixel(300, 230), 0x0000FFu);

  // The order matters: unlock before release, the device's objects before the device, and the
  // folder last, once the file manager is gone.
  level->UnlockRect();
  level->Release();
  copy->Release();
  declaration->Release();
  vertexShader->Release();
  pixelShader->Release();
  ZRShutdownDevice();
  ZFDestroyFileManager();
  fs::remove_all(root);
}
}  // namespace
