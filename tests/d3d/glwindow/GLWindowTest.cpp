// The GL device's window path, run under a virtual X server: what Present puts in the window
// (read before the swap) is the back buffer the device reads back, for a device of its own, for
// a view's corner in an extra window and for the program's main window drawing a sector. Without a display the tests say so and are
// shown as skipped.
#include "compat/CompatGLWindow.h"
#include "compat/CompatWindow.h"
#include "d3d/D3D.h"
#include "d3d/standin/GLDevice.h"
#include "engine/core/EngineStartup.h"
#include "engine/core/MainLoop.h"
#include "engine/core/Zarnith.h"
#include "engine/render/RenderView.h"
#include "foundation/core/FrameClock.h"
#include "testsuite/TestRunner.h"
#include "testsuite/TestSuiteDataTypeLoader.h"
#include "velmora/bindings/VelmoraDataTypeLoader.h"
#include "velmora/rules/GameStartup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// A GL device on inWindow with a back buffer of its size; null when it cannot be made.
IDirect3DDevice9* MakeWindowDevice(CompatGLWindow* inWindow, UINT inWidth, UINT inHeight, IDirect3D9** outD3D)
{
  D3DSetBackEnd(ED3DBE_GL);
  *outD3D = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS parameters = {};
  parameters.BackBufferWidth = inWidth;
  parameters.BackBufferHeight = inHeight;
  parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
  parameters.Windowed = 1;
  parameters.hDeviceWindow = inWindow;
  IDirect3DDevice9* device = nullptr;
  if ((*outD3D)->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, inWindow, 0, &parameters, &device) != D3D_OK)
    return nullptr;
  return device;
}
}  // namespace

TEST(GLWindow, PresentShowsTheBackBufferUnflipped)
{
  std::string reason;
  CompatGLWindow* window = CompatGLWindowCreate("gl-window", 32, 16, &reason);
  if (!window)
  {
    GTEST_SKIP() << "gl-window skipped: no window: " << reason;
    return;
  }
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = MakeWindowDevice(window, 32, 16, &d3d);
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(D3DGLGetDeviceInfo(device).mHasWindow);

  // Rows and columns that differ, so that a flip or a mirror shows.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0), D3D_OK);
  RECT top = {0, 0, 32, 4}, left = {0, 0, 3, 16};
  ASSERT_EQ(device->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->Clear(1, &left, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), D3D_OK);

  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  IDirect3DTexture9* copy = nullptr;
  ASSERT_EQ(device->CreateTexture(32, 16, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(copy->GetSurfaceLevel(0, &level), D3D_OK);
  ASSERT_EQ(device->GetRenderTargetData(back, level), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(level->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  std::vector<uint8_t> expected(32 * 16 * 4);
  for (int y = 0; y < 16; ++y)
    std::memcpy(&expected[y * 32 * 4], (uint8_t*)locked.pBits + y * locked.Pitch, 32 * 4);
  level->UnlockRect();

  D3DGLCaptureWindowOnPresent(device, true);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  std::vector<uint8_t> shown;
  int width = 0, height = 0;
  ASSERT_TRUE(D3DGLGetWindowCapture(device, &shown, &width, &height));
  ASSERT_EQ(width, 32);
  ASSERT_EQ(height, 16);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(expected[(1 * 32 + 10) * 4 + 2], 0xFF);  // the top rows red (B, G, R, A)
  EXPECT_EQ(expected[(8 * 32 + 1) * 4 + 1], 0xFF);   // the left columns green

  // An override window of ours gets the same picture, stretched to its size.
  CompatGLWindow* other = CompatGLWindowCreate("gl-window override", 64, 32, &reason);
  ASSERT_NE(other, nullptr) << reason;
  ASSERT_EQ(device->Present(nullptr, nullptr, other, nullptr), D3D_OK);
  ASSERT_TRUE(D3DGLGetWindowCapture(device, &shown, &width, &height));
  ASSERT_EQ(width, 64);
  EXPECT_EQ(shown[(2 * 64 + 20) * 4 + 2], 0xFF);   // red top rows
  EXPECT_EQ(shown[(20 * 64 + 1) * 4 + 1], 0xFF);   // green left columns
  EXPECT_EQ(shown[(28 * 64 + 40) * 4 + 0], 0x30);  // the clear colour elsewhere
  // And the device's own window still works afterwards.
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  ASSERT_TRUE(D3DGLGetWindowCapture(device, &shown, &width, &height));
  EXPECT_EQ(shown, expected);
  CompatGLWindowDestroy(other);

  level->Release();
  copy->Release();
  back->Release();
  EXPECT_EQ(device->Release(), 0u);
  d3d->Release();
  CompatGLWindowDestroy(window);
}

// A view's present: the view's own corner of the back buffer, one to one, in its own window.
// A 160 x 90 extra window shows the top-left 160 x 90 of a 320 x 180 back buffer.
TEST(GLWindow, AnExtraWindowShowsTheBackBuffersCornerOfItsSize)
{
  std::string reason;
  CompatGLWindow* window = CompatGLWindowCreate("gl-window main", 320, 180, &reason);
  if (!window)
  {
    GTEST_SKIP() << "gl-window skipped: no window: " << reason;
    return;
  }
  CompatGLWindow* extra = CompatGLWindowCreate("gl-window extra", 160, 90, &reason);
  ASSERT_NE(extra, nullptr) << reason;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = MakeWindowDevice(window, 320, 180, &d3d);
  ASSERT_NE(device, nullptr);
  // Blue beyond the corner; in it a red top strip, a green left strip and grey elsewhere.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), D3D_OK);
  RECT corner = {0, 0, 160, 90}, top = {0, 0, 160, 4}, left = {0, 0, 3, 90};
  ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF808080u, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->Clear(1, &left, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), D3D_OK);

  D3DGLCaptureWindowOnPresent(device, true);
  const RECT view = {0, 0, 160, 90};
  ASSERT_EQ(device->Present(&view, &view, extra, nullptr), D3D_OK);
  std::vector<uint8_t> shown;
  int width = 0, height = 0;
  ASSERT_TRUE(D3DGLGetWindowCapture(device, &shown, &width, &height));
  ASSERT_EQ(width, 160);
  ASSERT_EQ(height, 90);
  // B, G, R, A per pixel, top row first.
  auto pixel = [&](int x, int y) { return &shown[(size_t(y) * 160 + x) * 4]; };
  EXPECT_EQ(pixel(80, 1)[2], 0xFF);  // red top strip
  EXPECT_EQ(pixel(1, 45)[1], 0xFF);  // green left strip
  int blue = 0;
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 160; ++x)
      blue += pixel(x, y)[0] > 0xC0 && pixel(x, y)[2] < 0x40 ? 1 : 0;
  EXPECT_EQ(blue, 0) << "nothing beyond the corner";
  EXPECT_EQ(pixel(159, 89)[0], 0x80);  // grey to the corner's last pixel
  EXPECT_EQ(pixel(159, 89)[2], 0x80);

  EXPECT_EQ(device->Release(), 0u);
  d3d->Release();
  CompatGLWindowDestroy(extra);
  CompatGLWindowDestroy(window);
}

namespace
{
// The back buffer as the device reads it back (B, G, R, A, top row first).
std::vector<uint8_t> ReadBackBuffer(int* outWidth, int* outHeight)
{
  std::vector<uint8_t> pixels;
  D3DSURFACE_DESC desc = {};
  if (!gBackBuffer || gBackBuffer->GetDesc(&desc) != D3D_OK)
    return pixels;
  IDirect3DTexture9* copy = nullptr;
  IDirect3DSurface9* level = nullptr;
  if (gD3DDevice->CreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr) !=
      D3D_OK)
    return pixels;
  D3DLOCKED_RECT locked = {};
  if (copy->GetSurfaceLevel(0, &level) == D3D_OK && gD3DDevice->GetRenderTargetData(gBackBuffer, level) == D3D_OK &&
      level->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK)
  {
    pixels.resize(size_t(desc.Width) * desc.Height * 4);
    for (UINT y = 0; y < desc.Height; ++y)
      std::memcpy(&pixels[size_t(y) * desc.Width * 4], (uint8_t*)locked.pBits + size_t(y) * locked.Pitch,
                  size_t(desc.Width) * 4);
    level->UnlockRect();
    *outWidth = int(desc.Width);
    *outHeight = int(desc.Height);
  }
  if (level)
    level->Release();
  copy->Release();
  return pixels;
}

// The program in this process on a generated sector, as "velmora FixtureRender" runs it with the
// frame-time line switched on at frame 10. From frame 21 every present also reads the
// window before the swap; after each such pass the window must equal the back buffer. Ends the
// process: 0 when every compared frame matched with the frame-time line on.
[[noreturn]] void RunSectorInTheWindow()
{
  setenv("ZARNITH_QUIT_AFTER_FRAMES", "30", 1);
  setenv("ZARNITH_TEST_COMMANDS", "10:FPS", 1);
  setenv("ZARNITH_STARTUP_SECONDS", "0", 1);
  gModuleEntries.mGameDataTypeLoader = ZFLoadGameScriptClasses;
  gModuleEntries.mTestSuiteDataTypeLoader = TestSuiteDataTypeLoader;
  gModuleEntries.mRunTestSuite = RunTestSuite;
  gModuleEntries.mGameStartupHook = ZFGameStartupHook;
  const int32 outcome = ZFStartProgram(u"FixtureRender");
  // 0: the start-up left the main loop to run.
  if (outcome != 0 || !gD3DDevice || !D3DGLGetDeviceInfo(gD3DDevice).mHasWindow)
  {
    std::fprintf(stderr, "no main window with a GL device (start-up outcome %d)\n", int(outcome));
    std::_Exit(2);
  }
  ZFReadTestAidsFromEnvironment();
  gIsMainLoopRunning = 1;
  int32 compared = 0;
  int32 differing = 0;
  bool frameTimeShown = true;
  while (ZFIsRunning())
  {
    const bool capture = gZarnith && gZarnith->mFrameCount >= 20;
    D3DGLCaptureWindowOnPresent(gD3DDevice, capture);
    ZFMainLoopPass(1);
    std::vector<uint8_t> shown;
    int width = 0, height = 0, backWidth = 0, backHeight = 0;
    if (!capture || !D3DGLGetWindowCapture(gD3DDevice, &shown, &width, &height))
      continue;
    const std::vector<uint8_t> back = ReadBackBuffer(&backWidth, &backHeight);
    ++compared;
    differing += (width != backWidth || height != backHeight || shown != back) ? 1 : 0;
    frameTimeShown = frameTimeShown && gShowFrameRate;
  }
  gIsMainLoopRunning = 0;
  ZFClearTestAids();
  const int32 code = ZFEndProgram(outcome);
  std::fprintf(stderr, "compared %d, differing %d, frame time shown %d, exit %d\n", int(compared),
               int(differing), int(frameTimeShown), int(code));
  std::_Exit(code == 0 && compared > 0 && differing == 0 && frameTimeShown ? 0 : 3);
}
}  // namespace

TEST(GLWindowProgram, ASectorFrameWithTheFrameTimeShowsInTheMainWindowAsDrawn)
{
  if (!CompatWindowHasDisplay())
  {
    GTEST_SKIP() << "gl-window skipped: no display";
    return;
  }
  // A process of its own: the program's start-up and shutdown run once per process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunSectorInTheWindow(), ::testing::ExitedWithCode(0), "compared [1-9][0-9]*, differing 0");
}
