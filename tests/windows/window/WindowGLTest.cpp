// The SDL window manager with a real display (under a virtual X server): the main window's
// title, its GL device made by InitRenderDevice, a cleared frame read back from the window, and a
// key pushed into SDL's queue reaching the window's input. Without a display the test says so
// and is shown as skipped.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compat/CompatGLWindow.h"
#include "compat/CompatWindow.h"
#include "d3d/D3D.h"
#include "d3d/standin/GLDevice.h"
#include "engine/render/DisplaySettings.h"
#include "engine/ui/UIElements.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "tests/engine/EngineTypesFixture.h"
#include "windows/window/WindowsWindowManager.h"

namespace
{
std::vector<int32> sKeys;

class WindowGLTest : public ZTEngineTypesTest
{
};

TEST_F(WindowGLTest, TheMainWindowDrawsThroughItsGLDeviceAndTakesKeys)
{
  if (!CompatWindowHasDisplay())
  {
    GTEST_SKIP() << "gl-window skipped: no display";
    return;
  }
  gScreenWidth = 64;
  gScreenHeight = 48;
  gFullscreen = 0;
  gIniCache.LoadText(u"Workspace", u"[Empty]\r\n");
  D3DSetBackEnd(ED3DBE_GL);
  ZUWindowsWindowManager* manager = new ZUWindowsWindowManager(nullptr);
  auto* main = static_cast<ZUWindowsWindow*>(manager->mMainWindow);
  ASSERT_TRUE(main);

  ZChar title[128] = {};
  main->GetTitle(title);
  EXPECT_EQ(std::u16string(title), u"Voxaran: Q\u00B7L\u00B7M");

  ASSERT_TRUE(gD3DDevice);
  EXPECT_TRUE(D3DGLGetDeviceInfo(gD3DDevice).mHasWindow);
  EXPECT_EQ(CompatGLWindowFromHandle(main->GetWindowHandle()), main->GetHWND());
  ASSERT_EQ(gD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0), D3D_OK);
  D3DGLCaptureWindowOnPresent(gD3DDevice, true);
  ASSERT_EQ(gD3DDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  std::vector<uint8_t> shown;
  int width = 0, height = 0;
  ASSERT_TRUE(D3DGLGetWindowCapture(gD3DDevice, &shown, &width, &height));
  ASSERT_GT(width * height, 0);
  // B, G, R, A of the clear colour in the middle of the window.
  const size_t middle = (static_cast<size_t>(height / 2) * width + width / 2) * 4;
  EXPECT_EQ(shown[middle + 0], 0x60);
  EXPECT_EQ(shown[middle + 1], 0x40);
  EXPECT_EQ(shown[middle + 2], 0x20);

  auto* screen = static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  screen->SetIsRoot(true);
  main->PushScreen(screen);
  sKeys.clear();
  gUIScreenHooks.mHandleInput = [](ZOUIScreen*, int32, int32 inCode, int32 inType, float)
  {
    if (inType == 0)
      sKeys.push_back(inCode);
    return true;
  };
  SDL_Event key = {};
  key.type = SDL_KEYDOWN;
  key.key.windowID = CompatWindowGetId(main->GetHWND());
  key.key.keysym.scancode = SDL_SCANCODE_GRAVE;
  key.key.keysym.sym = SDLK_BACKQUOTE;
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  manager->PumpMessages();
  EXPECT_EQ(sKeys, std::vector<int32>{192});

  gUIScreenHooks = kDefaultUIScreenHooks;
  ZFDeleteWindowManager();
  ZRShutdownDevice();
  screen->SetIsRoot(false);
}
}  // namespace
