// Device and frame on the recording device: present parameters, creation and reset with their
// states, lost devices, feature checks, display modes, the scene bracket, presents with
// screenshots and movie frames, and the failure report's result names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compat/CompatSystem.h"
#include "compat/CompatText.h"
#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/OptionalDevice.h"
#include "d3d/standin/D3DX9StandIn.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/core/EngineStartup.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/LogCapture.h"
#include "windows/files/WindowsFileManager.h"

namespace
{
// Runs the device and frame functions against a recording device, which keeps the text of its
// calls and can be told to fail a chosen one. SetUp sends fatal errors and message boxes to two
// vectors and selects the recording back end. Create then makes the device and clears the calls
// that creation made, so a test sees its own calls alone. The tested functions work on globals
// that outlive a test, which is why TearDown shuts the device down and puts those globals back.
// The table of result names is checked outside the fixture, without a device.
std::vector<std::string> sFatals;
// At namespace scope, like sFatals, because the hooks are lambdas without captures and cannot
// reach members of a test.
std::vector<std::string> sBoxes;

class DeviceFrameTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    sFatals.clear();
    sBoxes.clear();
    ZFSetFatalErrorHook([](const ZChar* inText) { sFatals.push_back(CFWideToUtf8(inText)); });
    // Answers with EMBA_OK at once, so a failing path that shows a box runs on without waiting for
    // a person.
    ZFSetMessageBoxResponder(
        [](const ZChar* inText, const ZChar*, uint32)
        {
          sBoxes.push_back(CFWideToUtf8(inText));
          return static_cast<int>(EMBA_OK);
        });
    // Must come before a device is created, as creation takes its Direct3D object from the
    // selected back end.
    D3DSetBackEnd(ED3DBE_Recording);
    gFullscreen = 0;
    gScreenWidth = 320;
    gScreenHeight = 240;
  }

  // The hooks are removed last, so an error raised while shutting down is still collected. Also
  // runs after tests that made no device or have already shut it down.
  void TearDown() override
  {
    ZRShutdownDevice();
    // Creation fills this list and shutdown does not empty it, so modes would otherwise carry over
    // into the next test.
    gDisplayResolutions.Clear();
    ZCompatSetDisplayModesForTesting(nullptr, 0);
    gMovieFrameCounter = -1;
    gIsScreenShotRequested = false;
    gFullscreen = 0;
    ZFSetFatalErrorHook(nullptr);
    ZFSetMessageBoxResponder(nullptr);
  }

  // Clears the recorder last, so call lists and counts in the tests start after creation.
  void Create()
  {
    ASSERT_EQ(ZRCreateDevice(nullptr, 320, 240), 1);
    ASSERT_NE(gD3DDevice, nullptr);
    Device()->GetRecorder().ClearCalls();
  }
  static D3DRecordingDevice* Device() { return D3DAsRecordingDevice(gD3DDevice); }
  // Call names only, in order.
  static std::vector<std::string> CallNames()
  {
    std::vector<std::string> names;
    // Cuts each text at its first parenthesis: "Reset(640, 480, ...)" becomes "Reset".
    for (const std::string& call : Device()->GetRecorder().GetCallTexts())
      names.push_back(call.substr(0, call.find('(')));
    return names;
  }
  // Asks the device itself, so the checks see what was really set on it.
  static DWORD State(D3DRENDERSTATETYPE inState)
  {
    DWORD value = 0;
    gD3DDevice->GetRenderState(inState, &value);
    return value;
  }
  static void ExpectInitialStates()
  {
    EXPECT_EQ(State(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
    EXPECT_EQ(State(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
    EXPECT_EQ(State(D3DRS_ZFUNC), static_cast<DWORD>(D3DCMP_LESSEQUAL));
  }
};

TEST_F(DeviceFrameTest, PresentParametersWindowedAndFullScreen)
{
  // The pointer is just passed through to hDeviceWindow, so the address of an int will do as a
  // window.
  int window = 0;
  for (int32 fullScreen : {0, 1})
  {
    gFullscreen = fullScreen;
    const D3DPRESENT_PARAMETERS p = ZRBuildPresentParameters(800, 600, &window);
    EXPECT_EQ(p.BackBufferWidth, 800u);
    EXPECT_EQ(p.BackBufferHeight, 600u);
    // In Direct3D 9 an unknown format is allowed for a window and means the current display
    // format; full screen has to name one.
    EXPECT_EQ(p.BackBufferFormat, fullScreen ? D3DFMT_X8R8G8B8 : D3DFMT_UNKNOWN);
    EXPECT_EQ(p.Windowed, fullScreen ? 0 : 1);
    EXPECT_EQ(p.BackBufferCount, 1u);
    EXPECT_EQ(p.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(p.MultiSampleQuality, 0u);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(p.hDeviceWindow, &window);
    EXPECT_EQ(p.EnableAutoDepthStencil, 1);
    EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(p.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(p.Flags, 0u);
    EXPECT_EQ(p.FullScreen_RefreshRateInHz, 0u);
  }
}

TEST_F(DeviceFrameTest, CreationAndResetSetTheInitialStates)
{
  // Forced to false so that the true expected after Create must come from creation.
  gIsRendererReady = false;
  Create();
  EXPECT_TRUE(gIsRendererReady);
  ExpectInitialStates();
  EXPECT_NE(gBackBuffer, nullptr);
  EXPECT_NE(gBackBufferDepthSurface, nullptr);
  EXPECT_EQ(ZRGetNumSimultaneousRenderTargets(), kRecordingRenderTargets);

  // Reset: surfaces released, Reset, surfaces again, the three states, the shared particle
  // buffers (quad indices and corners filled, the single-sprite records left empty), then a
  // present.
  gD3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // The cull mode was changed just above so that the later check proves the reset sets it again.
  // Clearing here keeps that change out of the expected order.
  Device()->GetRecorder().ClearCalls();
  gIsRendererReady = false;
  EXPECT_EQ(ZRResetDevice(640, 480, true), D3D_OK);
  // The releases before Reset are not among the recorded calls, so the list starts with Reset. The
  // three SetRenderState calls are the states that ExpectInitialStates reads back.
  const std::vector<std::string> order = {"Reset",          "GetBackBuffer",      "GetDepthStencilSurface",
                                          "SetRenderState", "SetRenderState",     "SetRenderState",
                                          "CreateIndexBuffer", "Lock",            "Unlock",
                                          "CreateVertexBuffer", "Lock",           "Unlock",
                                          "CreateVertexBuffer", "Present"};
  EXPECT_EQ(CallNames(), order);
  // rfind with position 0 can match at the start alone, so comparing with 0 is a prefix test; it
  // is used this way throughout.
  EXPECT_EQ(Device()->GetRecorder().GetCallTexts()[0].rfind("Reset(640, 480", 0), 0u);
  ExpectInitialStates();
  EXPECT_TRUE(gIsRendererReady);
  D3DSURFACE_DESC desc = {};
  gBackBuffer->GetDesc(&desc);
  // The new width shows that gBackBuffer was fetched again after the reset and is not the 320-wide
  // surface from creation.
  EXPECT_EQ(desc.Width, 640u);

  // Without restoring, the render objects are not told the device is ready.
  gIsRendererReady = false;
  ZRResetDevice(320, 240, false);
  EXPECT_FALSE(gIsRendererReady);
  EXPECT_TRUE(sFatals.empty());
}

TEST_F(DeviceFrameTest, FailedCreationAndResetShowABoxAndStop)
{
  // Set ahead of time because the object that will fail the call is made inside ZRCreateDevice, so
  // there is no recorder to reach yet.
  D3DRecordingInjectAtCreation("CreateDevice", 1, D3DERR_NOTAVAILABLE);
  EXPECT_EQ(ZRCreateDevice(nullptr, 320, 240), 0);
  // The code is printed as eight hex digits: D3DERR_NOTAVAILABLE is 0x88760000 plus 2154, and 2154
  // is 0x86A.
  const std::string created = "Failed to Initialize Direct3D, CreateDevice returned 8876086A";
  EXPECT_EQ(sBoxes, std::vector<std::string>{created});
  EXPECT_EQ(sFatals, std::vector<std::string>{created});
  EXPECT_EQ(gD3DDevice, nullptr);
  // Clears away what the failed creation left, so the second half starts from nothing.
  ZRShutdownDevice();

  sBoxes.clear();
  sFatals.clear();
  Create();
  // The 1 picks the first Reset after this, which is the one inside ZRResetDevice.
  Device()->GetRecorder().InjectResult("Reset", 1, D3DERR_INVALIDCALL);
  ZRResetDevice(320, 240, true);
  const std::string reset = "Failed to Reset Direct3D, Reset returned 8876086C";
  EXPECT_EQ(sBoxes, std::vector<std::string>{reset});
  EXPECT_EQ(sFatals, std::vector<std::string>{reset});
}

TEST_F(DeviceFrameTest, DeviceUsabilityFollowsTheCooperativeLevel)
{
  EXPECT_EQ(ZRIsDeviceUsable(), 0);  // no device
  Create();
  // Changed after creating at 320 x 240, so a reset that reused the old size would show up in the
  // check for 400 x 300.
  gScreenWidth = 400;
  gScreenHeight = 300;
  struct Case
  {
    HRESULT mLevel;
    int32 mUsable;
    bool mResets;
  };
  // A device that can be reset is reset at once but still answers 0 for this call. A lost device
  // is left alone, because Direct3D 9 refuses Reset until the device reports that it can be reset.
  const Case cases[] = {{D3D_OK, 1, false}, {D3DERR_DEVICENOTRESET, 0, true}, {D3DERR_DEVICELOST, 0, false}};
  for (const Case& c : cases)
  {
    Device()->GetRecorder().ClearCalls();
    // Without an injected result the recording device answers D3D_OK by itself.
    if (c.mLevel != D3D_OK)
      Device()->GetRecorder().InjectResult("TestCooperativeLevel", 1, c.mLevel);
    EXPECT_EQ(ZRIsDeviceUsable(), c.mUsable) << c.mLevel;
    const std::vector<std::string> calls = Device()->GetRecorder().GetCallTexts();
    const auto reset = std::find_if(calls.begin(), calls.end(),
                                    [](const std::string& call) { return call.rfind("Reset(", 0) == 0; });
    EXPECT_EQ(reset != calls.end(), c.mResets) << c.mLevel;
    if (reset != calls.end())
    {
      EXPECT_EQ(reset->rfind("Reset(400, 300", 0), 0u) << *reset;
    }
  }
}

TEST_F(DeviceFrameTest, FeatureAnswersFollowTheFormatCheck)
{
  Create();
  struct Case
  {
    int32 mFeature;
    HRESULT mAnswer;
    int32 mSupported;
  };
  // Feature 0 counts as supported on failures other than D3DERR_NOTAVAILABLE, while for features 1
  // and 2 each failure tried here means unsupported.
  const Case cases[] = {
      {0, D3DERR_NOTAVAILABLE, 0}, {0, D3DERR_INVALIDCALL, 1}, {0, E_FAIL, 1},
      {1, D3DERR_NOTAVAILABLE, 0}, {1, D3DERR_INVALIDCALL, 0}, {2, E_FAIL, 0},
      {2, D3DERR_NOTAVAILABLE, 0},
  };
  // The format check is a call on the Direct3D object and not on the device, so it is recorded and
  // injected there.
  D3DRecording* d3d = D3DAsRecording(gD3D);
  for (const Case& c : cases)
  {
    d3d->GetRecorder().ClearCalls();
    d3d->GetRecorder().InjectResult("CheckDeviceFormat", 1, c.mAnswer);
    EXPECT_EQ(ZRIsFeatureSupported(c.mFeature), c.mSupported) << c.mFeature << " " << c.mAnswer;
  }
  d3d->GetRecorder().ClearCalls();
  EXPECT_EQ(ZRIsFeatureSupported(3), 1);
  EXPECT_EQ(ZRIsFeatureSupported(-1), 1);
  // Numbers outside 0 to 2 are answered with 1 without asking Direct3D at all.
  EXPECT_TRUE(d3d->GetRecorder().GetCalls().empty());
  // What each feature asks: adapter 0, HAL, X8R8G8B8, usage, texture, format.
  ZRIsFeatureSupported(0);
  ZRIsFeatureSupported(1);
  ZRIsFeatureSupported(2);
  // In Direct3D 9's numbering, 75 is D3DFMT_D24S8, asked without a usage; 113 and 116 are the
  // four-channel float formats of 16 and 32 bits a channel, asked as render targets (usage 1).
  const std::vector<std::string> asked = {"CheckDeviceFormat(0, 1, 22, 0, 3, 75)",
                                          "CheckDeviceFormat(0, 1, 22, 1, 3, 113)",
                                          "CheckDeviceFormat(0, 1, 22, 1, 3, 116)"};
  EXPECT_EQ(d3d->GetRecorder().GetCallTexts(), asked);
}

TEST_F(DeviceFrameTest, DisplayResolutionsListEachSizeOnce)
{
  // Five width and height pairs, two of them repeats. The three left keep the order in which they
  // were first seen, so 640 x 480 stays last although it is the smallest.
  const int modes[] = {800, 600, 1024, 768, 800, 600, 640, 480, 1024, 768};
  ZCompatSetDisplayModesForTesting(modes, 5);
  Create();
  ASSERT_EQ(gDisplayResolutions.GetLength(), 3);
  EXPECT_EQ(gDisplayResolutions[0], (ZCDisplayResolution{800, 600}));
  EXPECT_EQ(gDisplayResolutions[1], (ZCDisplayResolution{1024, 768}));
  EXPECT_EQ(gDisplayResolutions[2], (ZCDisplayResolution{640, 480}));
  ZRShutdownDevice();
  // Emptied by hand, so the 0 expected below is not hidden by entries of the first device.
  gDisplayResolutions.Clear();
  // No display: no modes.
  ZCompatSetDisplayModesForTesting(nullptr, 0);
  Create();
  EXPECT_EQ(gDisplayResolutions.GetLength(), 0);
}

TEST_F(DeviceFrameTest, SceneBracketAndPresent)
{
  Create();
  ZRBeginScene();
  ZREndScene();
  // Puts non-zero words in two entries, one of them the unknown marker, to show that a present
  // sets the whole cache back to 0.
  gSamplerStateCache[0] = 5;
  gSamplerStateCache[15] = kUnknownSamplerWord;
  ZRPresent(nullptr);
  const std::vector<std::string> calls = {"BeginScene()", "EndScene()", "Present(0, 0, 0)"};
  std::vector<std::string> recorded;
  // The scene starts with translucent blending applied (the blend cache's states).
  int32 blendStates = 0;
  // Blend states are counted apart from the other calls, so the order check below covers just the
  // begin, the end and the present.
  for (const std::string& call : Device()->GetRecorder().GetCallTexts())
  {
    if (call.rfind("SetRenderState", 0) == 0)
      ++blendStates;
    else
      recorded.push_back(call);
  }
  EXPECT_EQ(blendStates, 4);
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[0], calls[0]);
  EXPECT_EQ(recorded[1], calls[1]);
  EXPECT_EQ(recorded[2].rfind("Present", 0), 0u);
  for (int32 word : gSamplerStateCache)
    EXPECT_EQ(word, 0);

  // BeginScene is checked; EndScene is not.
  Device()->GetRecorder().InjectResult("BeginScene", 1, D3DERR_INVALIDCALL);
  // Both calls are made to fail, yet one fatal text is expected: the failure of EndScene goes
  // unreported.
  Device()->GetRecorder().InjectResult("EndScene", 1, D3DERR_INVALIDCALL);
  ZRBeginScene();
  ZREndScene();
  ASSERT_EQ(sFatals.size(), 1u);
  // The text is checked in two parts around the source position in the parentheses, so moving the
  // call within its source does not break the test.
  EXPECT_EQ(sFatals[0].rfind("Failure: gD3DDevice->BeginScene() \nD3D(", 0), 0u) << sFatals[0];
  EXPECT_NE(sFatals[0].find(") \nD3D Error: D3DERR_INVALIDCALL\n"), std::string::npos);
}

TEST_F(DeviceFrameTest, PresentWritesMovieFramesAndRequestedShots)
{
  namespace fs = std::filesystem;
  // mkdtemp replaces the X's in place, so this must be a writable array, and root may be read from
  // it only afterwards.
  char pattern[] = "/tmp/zarnith_shots_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  fs::create_directories(root / "bin");
  std::u16string bin = CFUtf8ToWide((root / "bin").string().c_str());
  // The file manager works with backslashes, while std::filesystem here needs slashes, so paths
  // are converted on the way in and back again below.
  std::replace(bin.begin(), bin.end(), u'/', u'\\');
  ZUWindowsFileManager* manager = new ZUWindowsFileManager(bin.c_str());
  manager->Init(u"Velmora");
  std::string folder = CFWideToUtf8(manager->GetScreenShotFolder().GetCString());
  std::replace(folder.begin(), folder.end(), '\\', '/');

  Create();
  // A folder that cannot be made (a file stands in its place) writes nothing, stops nothing and
  // is said once, not once a frame.
  fs::create_directories(fs::path(folder).parent_path());
  std::ofstream(folder).put('x');
  {
    ZTestLogCapture log;
    gIsScreenShotRequested = true;
    ZRPresent(nullptr);
    // The request is dropped even though nothing could be written, so a failed shot is not tried
    // again on each later frame.
    EXPECT_FALSE(gIsScreenShotRequested);
    gIsScreenShotRequested = true;
    ZRPresent(nullptr);
    EXPECT_TRUE(fs::is_regular_file(folder));
    // Both presents above failed to write, so a count of 1 shows that the second one kept quiet.
    const auto said = std::count_if(log.Lines().begin(), log.Lines().end(), [](const std::u16string& inLine) {
      return inLine.rfind(u"Screenshot not written: cannot write ", 0) == 0;
    });
    EXPECT_EQ(said, 1);
  }

  // A missing folder is made by the first shot.
  fs::remove(folder);
  // From 0 upwards each present writes one frame, named by the counter in five digits, and then
  // raises it. Three presents give 00000 to 00002 and leave the counter at 3.
  gMovieFrameCounter = 0;
  for (int32 frame = 0; frame < 3; ++frame)
    ZRPresent(nullptr);
  EXPECT_EQ(gMovieFrameCounter, 3);
  for (const char* name : {"shot00000.bmp", "shot00001.bmp", "shot00002.bmp"})
    EXPECT_TRUE(fs::exists(fs::path(folder) / name)) << name;
  EXPECT_FALSE(fs::exists(fs::path(folder) / "shot00003.bmp"));
  EXPECT_FALSE(fs::exists(fs::path(folder) / "shot.bmp"));

  // -1 turns movie frames off, so the next present writes the requested shot alone, under its
  // fixed name.
  gMovieFrameCounter = -1;
  gIsScreenShotRequested = true;
  ZRPresent(nullptr);
  EXPECT_TRUE(fs::exists(fs::path(folder) / "shot.bmp"));
  EXPECT_FALSE(gIsScreenShotRequested);
  EXPECT_TRUE(sFatals.empty());

  // The device goes first, while the file manager still exists; the second shutdown in TearDown
  // then finds nothing to do.
  ZRShutdownDevice();
  ZFDestroyFileManager();
  fs::remove_all(root);
}

TEST_F(DeviceFrameTest, ShutdownReleasesEverythingAndUnbindAllNeedsADevice)
{
  Create();
  ZRUnbindAll();  // the device's unbinding is the foundation's hook while it exists
  // Create cleared the recorder, so all of these calls come from the one ZRUnbindAll.
  EXPECT_EQ(Device()->GetRecorder().GetCallTexts().size(), 22u);
  ZRShutdownDevice();
  EXPECT_EQ(gD3DDevice, nullptr);
  EXPECT_EQ(gD3D, nullptr);
  EXPECT_EQ(gBackBuffer, nullptr);
  EXPECT_EQ(gBackBufferDepthSurface, nullptr);
  // With gD3DDevice null this must return without touching a device.
  ZRUnbindAll();
  ZRShutdownDevice();  // twice is harmless
}

TEST_F(DeviceFrameTest, MultisampledTargetsBindOnlyWhenMade)
{
  Create();
  // The targets do not exist yet, so the call ends in a single fatal error that names the null
  // pointer. The hook merely collects it, and the test goes on.
  ZRBindMSAATargets();
  ASSERT_EQ(sFatals.size(), 1u);
  EXPECT_NE(sFatals[0].find("gMSAARenderTarget"), std::string::npos);

  sFatals.clear();
  // The test fills the globals itself, because creating the device does not make multisampled
  // targets.
  ASSERT_EQ(gD3DDevice->CreateRenderTarget(320, 240, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, 0, 0,
                                           &gMSAARenderTarget, nullptr),
            D3D_OK);
  ASSERT_EQ(gD3DDevice->CreateDepthStencilSurface(320, 240, D3DFMT_D24S8, D3DMULTISAMPLE_4_SAMPLES, 0, 1,
                                                  &gMSAADepthBuffer, nullptr),
            D3D_OK);
  Device()->GetRecorder().ClearCalls();
  ZRBindMSAATargets();
  EXPECT_EQ(CallNames(), (std::vector<std::string>{"SetRenderTarget", "SetDepthStencilSurface"}));
  EXPECT_TRUE(sFatals.empty());
  // A reset releases them with the back-buffer surfaces (they live in the default pool).
  EXPECT_EQ(ZRResetDevice(320, 240, true), D3D_OK);
  // Direct3D 9 refuses Reset while surfaces in the default pool are alive, so they have to be
  // released before it. The null pointers show that nothing can bind the released surfaces
  // afterwards.
  EXPECT_EQ(gMSAARenderTarget, nullptr);
  EXPECT_EQ(gMSAADepthBuffer, nullptr);
}

TEST(D3DResultNames, EveryNamedCodeAndUnknown)
{
  // The last two entries have no name of their own and must still give a printable text, since
  // failure reports put the name straight into their message.
  const std::pair<HRESULT, const char*> names[] = {
      {D3D_OK, "D3D_OK"},
      {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT"},
      {D3DERR_UNSUPPORTEDCOLOROPERATION, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
      {D3DERR_UNSUPPORTEDCOLORARG, "D3DERR_UNSUPPORTEDCOLORARG"},
      {D3DERR_UNSUPPORTEDALPHAOPERATION, "D3DERR_UNSUPPORTEDALPHAOPERATION"},
      {D3DERR_UNSUPPORTEDALPHAARG, "D3DERR_UNSUPPORTEDALPHAARG"},
      {D3DERR_TOOMANYOPERATIONS, "D3DERR_TOOMANYOPERATIONS"},
      {D3DERR_CONFLICTINGTEXTUREFILTER, "D3DERR_CONFLICTINGTEXTUREFILTER"},
      {D3DERR_UNSUPPORTEDFACTORVALUE, "D3DERR_UNSUPPORTEDFACTORVALUE"},
      {D3DERR_CONFLICTINGRENDERSTATE, "D3DERR_CONFLICTINGRENDERSTATE"},
      {D3DERR_UNSUPPORTEDTEXTUREFILTER, "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
      {D3DERR_CONFLICTINGTEXTUREPALETTE, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
      {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"},
      {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
      {D3DERR_MOREDATA, "D3DERR_MOREDATA"},
      {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
      {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
      {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
      {D3DERR_INVALIDDEVICE, "D3DERR_INVALIDDEVICE"},
      {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
      {D3DERR_DRIVERINVALIDCALL, "D3DERR_DRIVERINVALIDCALL"},
      {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
      {D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA"},
      {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {E_FAIL, "UNKNOWN!"},
      {MakeD3DResult(1), "UNKNOWN!"},
  };
  for (const auto& [result, name] : names)
    EXPECT_EQ(CFWideToUtf8(ZRGetD3DResultName(result)), name);
}
// A display size from Config.ini that no device takes is said with the settings as written: the
// run goes on without a device, and the log alone is not where a person looks.
TEST_F(DeviceFrameTest, ARefusedSizeNamesItsSettings)
{
  // The text and the number are given separately because the size is judged by the number passed
  // in, while the message quotes the text from the settings.
  struct SizeCase
  {
    const char16_t* mWidthText;  // as written in Config.ini
    int32 mWidth;                // as read
    const char16_t* mSaid;       // the line's start, or null for none
  };
  // The three refused widths are zero, negative and above the limit of 8192; 'abc' stands for a
  // text that reads as 0. Each expected start ends after the quoted width, and the common rest is
  // added below.
  const SizeCase cases[] = {
      {u"abc", 0, u"No render device: the display size 0 x 240 is refused ([Display] Width = 'abc'"},
      {u"-5", -5, u"No render device: the display size -5 x 240 is refused ([Display] Width = '-5'"},
      {u"100000", 100000, u"No render device: the display size 100000 x 240 is refused ([Display] Width = '100000'"},
      {u"320", 320, nullptr},
  };
  for (const SizeCase& c : cases)
  {
    // Set in each round, since the refusal quotes whatever the settings hold at that moment.
    gIniCache.SetString(u"Config", u"Display", u"Width", c.mWidthText);
    gIniCache.SetString(u"Config", u"Display", u"Height", u"240");
    ZTestLogCapture log;
    EXPECT_EQ(ZRCreateOptionalDevice(nullptr, c.mWidth, 240), c.mSaid ? 0 : 1) << ZTestNarrow(c.mWidthText);
    // For the accepted size this is just the common start of the message, so finding no such line
    // means that nothing at all was said about a refused size.
    const std::u16string said = c.mSaid ? std::u16string(c.mSaid) +
                                              u", Height = '240' in Config.ini; each must be a whole number from 1 to 8192)"
                                        : u"No render device: the display size";
    const bool found = std::any_of(log.Lines().begin(), log.Lines().end(),
                                   [&](const std::u16string& inLine) { return inLine.rfind(said, 0) == 0; });
    EXPECT_EQ(found, c.mSaid != nullptr) << ZTestNarrow(c.mWidthText);
    // Ends each round without a device, so a later case cannot pass on one made earlier.
    ZRShutdownDevice();
  }
}
}  // namespace
