// A whole frame of a generated sector on the GL device: the program started in-process on a copy
// of the built game data, FixtureRender loaded on the main thread, and one render of the
// 1280 x 720 main window. The movie frame the present writes is the back buffer as the device
// reads it back; the glowing block fills the centre, the clear colour the corner, and the floor
// is brighter under the lamp than at its far edge. Post-processing with bloom, and the distortion
// pass on top, keep the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/d3d/gl/InProcessProgram.h"

#include "d3d/D3D.h"
#include "d3d/D3DRenderFunctions.h"
#include "d3d/standin/GLDevice.h"
#include "engine/core/EngineStartup.h"
#include "engine/core/Zarnith.h"
#include "engine/render/PostEffects.h"
#include "engine/render/RenderView.h"
#include "engine/world/Universe.h"
#include "engine/ui/PlatformWindowManager.h"
#include "foundation/core/FrameClock.h"

namespace zt_sector_frame
{
namespace fs = std::filesystem;

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

struct ZTRGB
{
  int mR, mG, mB;
  int Sum() const { return mR + mG + mB; }
};

// shot00000.bmp: 24-bit, bottom-up rows; empty when it is not that.
std::vector<uint8_t> ReadMovieFrame(const fs::path& inFile, size_t& outOffset)
{
  std::ifstream file(inFile, std::ios::binary);
  std::vector<uint8_t> bmp((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  int32_t width = 0;
  int32_t height = 0;
  uint32_t offset = 0;
  if (bmp.size() < 54)
    return {};
  std::memcpy(&offset, &bmp[10], 4);
  std::memcpy(&width, &bmp[18], 4);
  std::memcpy(&height, &bmp[22], 4);
  const size_t stride = size_t(kWidth) * 3;
  if (width != kWidth || height != kHeight || bmp.size() < offset + stride * kHeight)
    return {};
  outOffset = offset;
  return bmp;
}

class SectorFrameTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string reason;
    if (!D3DGLDeviceAvailable(&reason))
      GTEST_SKIP() << "no EGL device: " << reason;
    // The test loads its own sector, on this thread.
    mProgram.Start("sector_frame", kWidth, kHeight);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(gD3DDevice, nullptr);
    ASSERT_NE(gUniverse, nullptr);
    gUniverse->FinishLoadingSector(ZUString(u"FixtureRender"));
    ASSERT_EQ(gUniverse->mSectors.GetLength(), 2);
    mView = gWindowManager ? gWindowManager->mMainWindow : nullptr;
    ASSERT_NE(mView, nullptr);
    ASSERT_EQ(gScreenWidth, kWidth);
    ASSERT_EQ(gScreenHeight, kHeight);
  }
  void TearDown() override
  {
    gMovieFrameCounter = -1;
    mProgram.Stop();
  }

  // One render of the main window as a movie frame; the back buffer's read-back in mPixels,
  // checked against the frame the present wrote.
  void RenderOneFrame()
  {
    const fs::path shot = mProgram.Root() / "VelmoraGame" / "ScreenShots" / "shot00000.bmp";
    fs::remove(shot);
    gMovieFrameCounter = 0;
    mView->Render();
    gMovieFrameCounter = -1;

    D3DSURFACE_DESC desc = {};
    ASSERT_EQ(gBackBuffer->GetDesc(&desc), D3D_OK);
    IDirect3DTexture9* copy = nullptr;
    ASSERT_EQ(gD3DDevice->CreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                        nullptr),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(copy->GetSurfaceLevel(0, &level), D3D_OK);
    ASSERT_EQ(gD3DDevice->GetRenderTargetData(gBackBuffer, level), D3D_OK);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(level->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    mPixels.assign(size_t(kWidth) * kHeight * 4, 0);
    for (int32_t y = 0; y < kHeight; ++y)
      std::memcpy(&mPixels[size_t(y) * kWidth * 4], static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch,
                  size_t(kWidth) * 4);
    level->UnlockRect();
    level->Release();
    copy->Release();

    size_t offset = 0;
    const std::vector<uint8_t> bmp = ReadMovieFrame(shot, offset);
    ASSERT_FALSE(bmp.empty()) << shot;
    int32_t differing = 0;
    for (int32_t y = 0; y < kHeight; ++y)
    {
      const uint8_t* fileRow = &bmp[offset + size_t(kHeight - 1 - y) * kWidth * 3];
      for (int32_t x = 0; x < kWidth; ++x)
        differing += std::memcmp(&mPixels[(size_t(y) * kWidth + x) * 4], fileRow + x * 3, 3) != 0;
    }
    EXPECT_EQ(differing, 0);
  }

  ZTRGB Pixel(int32_t inX, int32_t inY) const
  {
    const uint8_t* p = &mPixels[(size_t(inY) * kWidth + inX) * 4];
    return {p[2], p[1], p[0]};  // B8G8R8X8
  }

  void ExpectBlockAndCorner(int inTolerance)
  {
    const ZTRGB centre = Pixel(kWidth / 2, kHeight / 2);
    EXPECT_NEAR(centre.mR, 64, inTolerance);
    EXPECT_NEAR(centre.mG, 128, inTolerance);
    EXPECT_NEAR(centre.mB, 191, inTolerance);
    const ZTRGB corner = Pixel(0, 0);
    EXPECT_EQ(corner.mR, 16);
    EXPECT_EQ(corner.mG, 32);
    EXPECT_EQ(corner.mB, 48);
  }

  ZTInProcessProgram mProgram;
  ZURenderView* mView = nullptr;
  std::vector<uint8_t> mPixels;
};

TEST_F(SectorFrameTest, TheFrameShowsTheBlockTheClearColourAndTheLitFloor)
{
  ASSERT_EQ(gZarnith->mUsePostProcessing, 0);
  RenderOneFrame();
  ASSERT_FALSE(HasFatalFailure());
  ExpectBlockAndCorner(1);
  // The floor straight below the lamp (20 units ahead of the eye, 16 degrees down) against a
  // point just inside its far edge (50 units ahead, beside the block), at the lamp's reach.
  const ZTRGB underLamp = Pixel(kWidth / 2, 609);
  const ZTRGB farEdge = Pixel(390, 468);
  EXPECT_GT(underLamp.Sum(), farEdge.Sum() + 6)
      << underLamp.mR << "," << underLamp.mG << "," << underLamp.mB << " against " << farEdge.mR << ","
      << farEdge.mG << "," << farEdge.mB;
  // Not the clear colour: the far point is on the floor.
  EXPECT_NE(farEdge.mB, 48);

  // Post-processing with bloom at threshold 1.0 keeps the block's colour (nothing is that
  // bright), also with the distortion pass drawing into the scene texture.
  const int32 bloom = gBloomEnabled;
  const float threshold = gBloomThreshold;
  gZarnith->mUsePostProcessing = 1;
  gBloomEnabled = 1;
  gBloomThreshold = 1.0f;
  for (const int32 distortion : {0, 1})
  {
    SCOPED_TRACE(distortion ? "post-processing, bloom and distortion" : "post-processing and bloom");
    gZarnith->mUseDistortionPass = distortion;
    RenderOneFrame();
    ASSERT_FALSE(HasFatalFailure());
    ExpectBlockAndCorner(2);
  }
  gZarnith->mUsePostProcessing = 0;
  gZarnith->mUseDistortionPass = 0;
  gBloomEnabled = bloom;
  gBloomThreshold = threshold;
}
}  // namespace zt_sector_frame
