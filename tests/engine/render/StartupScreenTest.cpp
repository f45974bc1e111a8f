// The start-up pictures over the recording device with a clock the test drives: which picture
// each frame shows, that a late frame never reads past the last one, that a picture which failed
// to load leaves its frames black, and the one-frame-each form of 0 seconds. The pictures the
// build writes load from the root folder as start-up loads them, in shape and colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "d3d/D3D.h"
#include "d3d/D3DTextures.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/FixedShaders.h"
#include "engine/render/Textures.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/RunningFlag.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/d3d/D3DDeviceFixture.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tools/zsectorgen/TextureGenerators.h"

namespace
{
double sNow = 0.0;
double sStep = 0.0;
std::vector<uint32_t> sFrameTextures;
std::vector<int32> sFrameDraws;
D3DRecordingDevice* sRecording = nullptr;

double SteppedClock()
{
  const double now = sNow;
  sNow += sStep;
  return now;
}

int32 CountDraws()
{
  int32 draws = 0;
  for (const std::string& call : sRecording->GetRecorder().GetCallTexts())
    draws += call.rfind("DrawPrimitiveUP", 0) == 0 ? 1 : 0;
  return draws;
}

// Called once after each frame: what the frame bound and drew.
void RecordFrame(int32)
{
  sFrameTextures.push_back(sRecording->GetTextureId(0));
  sFrameDraws.push_back(CountDraws());
  sRecording->GetRecorder().ClearCalls();
}
}  // namespace

class ZTStartupScreenTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(D3DCreateRecordingTestDevice(D3DCREATE_MULTITHREADED, D3DFMT_X8R8G8B8));
    sRecording = D3DAsRecordingDevice(gD3DDevice);
    ZRGetBackBufferSurfaces();
    mSavedReady = gIsRendererReady;
    gIsRendererReady = true;
    mSavedSize[0] = gScreenWidth;
    mSavedSize[1] = gScreenHeight;
    gScreenWidth = 320;
    gScreenHeight = 240;
    gStartupScreenClock = &SteppedClock;
    gStartupScreenSleep = &RecordFrame;
    sNow = 0.0;
    sFrameTextures.clear();
    sFrameDraws.clear();
    // Slot 0 failed to load; slots 1 and 2 hold pictures.
    mPictures[0] = nullptr;
    for (int32 i = 1; i < 3; ++i)
    {
      ZO2DTexture* texture = ZFCreateObjectOfClass<ZO2DTexture>(ZUID(), nullptr);
      texture->SetIsRoot(true);
      texture->mWidth = 8;
      texture->mHeight = 8;
      texture->mMipCount = 1;
      texture->mPixelFormat = EPF_A8R8G8B8;
      texture->CreatePlatformResources();
      ASSERT_NE(texture->mPlatformTextureData, nullptr);
      gD3DDevice->SetTexture(0, texture->mPlatformTextureData->GetDeviceTexture());
      mIds[i] = sRecording->GetTextureId(0);
      mPictures[i] = texture;
    }
    gD3DDevice->SetTexture(0, nullptr);
    sRecording->GetRecorder().ClearCalls();
  }

  void TearDown() override
  {
    for (ZOObject* picture : mPictures)
      if (picture)
        picture->SetIsRoot(false);
    ZFCollectGarbage();
    gStartupScreenClock = &ZFGetTime;
    gStartupScreenSleep = &ZFSleep;
    gScreenWidth = mSavedSize[0];
    gScreenHeight = mSavedSize[1];
    gIsRendererReady = mSavedReady;
    for (IDirect3DSurface9** surface : {&gBackBuffer, &gBackBufferDepthSurface})
    {
      if (*surface)
        (*surface)->Release();
      *surface = nullptr;
    }
    gD3DDevice->Release();
    gD3DDevice = nullptr;
    gD3D->Release();
    gD3D = nullptr;
    sRecording = nullptr;
    ZTEngineTypesTest::TearDown();
  }

  ZOObject* mPictures[3] = {};
  uint32_t mIds[3] = {};
  bool mSavedReady = false;
  int32 mSavedSize[2] = {};
};

TEST_F(ZTStartupScreenTest, EachPictureForItsSecondsAndNeverPastTheLast)
{
  struct Case
  {
    const char* mName;
    double mStep;
    std::vector<int32> mSlots;
  };
  // Every clock read moves the clock by the step: the loop test, then the picture's read.
  const Case cases[] = {
      {"on time", 1.0, {1, 1, 2, 2, 2}},
      // The second frame's picture read lands at 12 s of 10: still the last picture.
      {"late frames", 3.0, {2, 2}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    sNow = 0.0;
    sStep = c.mStep;
    sFrameTextures.clear();
    ZRShowStartupScreens(mPictures, 1, 2, 5.0f);
    std::vector<uint32_t> expected;
    for (int32 slot : c.mSlots)
      expected.push_back(mIds[slot]);
    EXPECT_EQ(sFrameTextures, expected);
  }
  // Unbound afterwards.
  EXPECT_EQ(sRecording->GetTextureId(0), 0u);
}

// A stop asked for during the pictures ends them after the frame that saw it, in the timed form
// (which would otherwise draw 15 s of frames) and in the one-frame-each form alike.
TEST_F(ZTStartupScreenTest, AStopEndsThePicturesAfterTheFrameThatSawIt)
{
  static int32 sQuestions = 0;
  for (float seconds : {5.0f, 0.0f})
  {
    SCOPED_TRACE(seconds);
    sNow = 0.0;
    sStep = 0.1;
    sFrameTextures.clear();
    sQuestions = 0;
    sRecording->GetRecorder().ClearCalls();
    ZRShowStartupScreens(mPictures, 0, 3, seconds, [] { return ++sQuestions == 2; });
    // Frames before a sleep were recorded by it; the rest are still in the recorder.
    size_t frames = sFrameTextures.size();
    for (const std::string& call : sRecording->GetRecorder().GetCallTexts())
      frames += call.rfind("Present", 0) == 0 ? 1 : 0;
    EXPECT_EQ(sQuestions, 2);
    EXPECT_EQ(frames, 2u);
  }
}

TEST_F(ZTStartupScreenTest, AFailedPictureLeavesItsFramesBlack)
{
  sStep = 0.0;
  // 0 seconds: one frame per picture, no waiting.
  ZRShowStartupScreens(mPictures, 0, 3, 0.0f);
  ASSERT_EQ(sFrameTextures.size(), 0u);
  std::vector<std::string> calls = sRecording->GetRecorder().GetCallTexts();
  int32 presents = 0;
  int32 draws = 0;
  int32 clears = 0;
  for (const std::string& call : calls)
  {
    presents += call.rfind("Present", 0) == 0 ? 1 : 0;
    draws += call.rfind("DrawPrimitiveUP", 0) == 0 ? 1 : 0;
    clears += call.rfind("Clear(0, 1, 4278190080", 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(presents, 3);
  EXPECT_EQ(clears, 3);
  // The failed slot draws no quad.
  EXPECT_EQ(draws, 2);
}

namespace
{
// Channel distance between a B, G, R, A texel and 0xAARRGGBB (alpha not compared).
int32 ColourDistance(const uint8_t* inTexel, uint32_t inColour)
{
  int32 largest = 0;
  for (int32 c = 0; c < 3; ++c)
    largest = std::max(largest, std::abs(static_cast<int32>(inTexel[c]) - static_cast<int32>((inColour >> (8 * c)) & 0xFF)));
  return largest;
}
}  // namespace

// Start-up names its pictures <root>\StartupScreens\Startup<n>.jpg (the root is the program's
// folder); the build's pictures load there whole: 1280 x 720, the flat colour inside, the white
// frame line at every edge.
TEST_F(ZTStartupScreenTest, TheBuildsPicturesLoadFromTheRootFolder)
{
  const std::u16string root = ZTEnginePath(std::filesystem::path(ZT_VELMORA).parent_path().string());
  const int32 savedRunning = gIsRunning;
  gIsRunning = 1;
  for (int32 number = 1; number <= kStartupPictureCount; ++number)
  {
    SCOPED_TRACE(number);
    const ZUString path = ZUString::Format(u"%ls\\StartupScreens\\Startup%d.jpg", root.c_str(), number);
    ZO2DTexture* picture = ZFLoadStartupTexture(path.GetCString());
    ASSERT_NE(picture, nullptr);
    picture->SetIsRoot(true);
    EXPECT_EQ(picture->mWidth, kStartupPictureWidth);
    EXPECT_EQ(picture->mHeight, kStartupPictureHeight);
    auto* texture = static_cast<IDirect3DTexture9*>(picture->mPlatformTextureData->GetDeviceTexture());
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    D3DSURFACE_DESC desc = {};
    level->GetDesc(&desc);
    ASSERT_TRUE(desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_X8R8G8B8);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(level->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    auto texel = [&](uint32_t inX, uint32_t inY)
    { return static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(inY) * locked.Pitch + inX * 4; };
    // JPEG blurs a little; the tolerance is far below the distance between the colours.
    const uint32_t colour = ZFStartupPictureColour(number);
    EXPECT_LE(ColourDistance(texel(640, 360), colour), 6);
    EXPECT_LE(ColourDistance(texel(20, 20), colour), 6);
    for (const auto& [x, y] : {std::pair<uint32_t, uint32_t>{640, 2}, {640, 717}, {2, 360}, {1277, 360}, {1, 1}})
      EXPECT_LE(ColourDistance(texel(x, y), 0xFFFFFFFFu), 12) << x << "," << y;
    // The three are told apart by colour.
    for (int32 other = 1; other <= kStartupPictureCount; ++other)
    {
      if (other != number)
      {
        EXPECT_GT(ColourDistance(texel(640, 360), ZFStartupPictureColour(other)), 40);
      }
    }
    level->UnlockRect();
    level->Release();
    picture->SetIsRoot(false);
  }
  gIsRunning = savedRunning;
}
