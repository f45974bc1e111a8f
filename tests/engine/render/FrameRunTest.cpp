// The first picture of a generated sector, in the program: a headless run of FixtureRender with
// "dumpmovie" writes a PNG per present; the last one shows the glowing block in the middle and
// the clear colour in the corner (the first frames, drawn while the sector loads, show only the
// screens). The picture is small: the run draws with the software rasterizer on one thread.
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"

namespace
{
using namespace zt_program_run;

constexpr int kWidth = 320;
constexpr int kHeight = 180;

struct ZTPicture
{
  uint32_t mWidth = 0;
  uint32_t mHeight = 0;
  std::vector<uint8_t> mRGBA;
};

uint32_t BigEndian(const uint8_t* inBytes)
{
  return (uint32_t(inBytes[0]) << 24) | (uint32_t(inBytes[1]) << 16) | (uint32_t(inBytes[2]) << 8) | inBytes[3];
}

// The program's screenshots: 8-bit RGBA, unfiltered rows (anything else is refused).
bool ReadScreenShot(const std::string& inBytes, ZTPicture& outPicture)
{
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(inBytes.data());
  if (inBytes.size() < 8 || std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) != 0)
    return false;
  std::vector<uint8_t> packed;
  for (size_t at = 8; at + 12 <= inBytes.size();)
  {
    const uint32_t length = BigEndian(bytes + at);
    if (at + 12 + length > inBytes.size())
      return false;
    const std::string type(inBytes, at + 4, 4);
    const uint8_t* data = bytes + at + 8;
    if (type == "IHDR" && length >= 13)
    {
      outPicture.mWidth = BigEndian(data);
      outPicture.mHeight = BigEndian(data + 4);
      if (data[8] != 8 || data[9] != 6 || outPicture.mWidth > 8192 || outPicture.mHeight > 8192)
        return false;
    }
    else if (type == "IDAT")
    {
      packed.insert(packed.end(), data, data + length);
    }
    at += 12 + length;
  }
  const size_t rowBytes = 1 + size_t(outPicture.mWidth) * 4;
  std::vector<uint8_t> raw(rowBytes * outPicture.mHeight);
  uLongf rawSize = uLongf(raw.size());
  if (raw.empty() || uncompress(raw.data(), &rawSize, packed.data(), uLong(packed.size())) != Z_OK ||
      rawSize != raw.size())
    return false;
  outPicture.mRGBA.clear();
  for (uint32_t y = 0; y < outPicture.mHeight; ++y)
  {
    if (raw[y * rowBytes] != 0)
      return false;
    outPicture.mRGBA.insert(outPicture.mRGBA.end(), raw.begin() + long(y * rowBytes + 1),
                            raw.begin() + long((y + 1) * rowBytes));
  }
  return true;
}

TEST(FrameRunTest, TheMovieOfFixtureRenderEndsOnTheBlockInItsColour)
{
  TempFolder root;
  const fs::path tree = MakeScreenshotTree(root.Path(), "render", kWidth, kHeight, kRunClearColour);
  const fs::path shots = tree / "VelmoraGame" / "ScreenShots";
  ZTProgramRun run;
  const std::vector<std::string> environment = ZTRunEnvironment(
      tree, {"ZARNITH_STARTUP_SECONDS=0", "ZARNITH_SCREENSHOT_PNG=1", "ZARNITH_QUIT_AFTER_FRAMES=40"});
  ASSERT_TRUE(run.Start(tree, {"FixtureRender", "dumpmovie"}, environment));
  int status = 0;
  ASSERT_TRUE(run.WaitForEnd(Clock::now() + std::chrono::seconds(240), status)) << Tail(run.Output());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(run.Output());

  ASSERT_TRUE(fs::exists(shots / "shot00000.png")) << Tail(run.Log());
  // The last picture of the movie.
  char name[32];
  int last = 0;
  for (;; ++last)
  {
    std::snprintf(name, sizeof(name), "shot%05d.png", last + 1);
    if (!fs::exists(shots / name))
      break;
  }
  std::snprintf(name, sizeof(name), "shot%05d.png", last);
  ZTPicture picture;
  ASSERT_TRUE(ReadScreenShot(ReadFile(shots / name), picture)) << name;
  ASSERT_EQ(picture.mWidth, uint32_t(kWidth));
  ASSERT_EQ(picture.mHeight, uint32_t(kHeight));
  const uint8_t* centre = &picture.mRGBA[(size_t(kHeight / 2) * kWidth + kWidth / 2) * 4];
  EXPECT_NEAR(centre[0], 64, 2);
  EXPECT_NEAR(centre[1], 128, 2);
  EXPECT_NEAR(centre[2], 191, 2);
  const uint8_t* corner = &picture.mRGBA[0];
  EXPECT_EQ(corner[0], 16);
  EXPECT_EQ(corner[1], 32);
  EXPECT_EQ(corner[2], 48);
}
}  // namespace
