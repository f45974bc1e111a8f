// The start-up video-memory check at the thresholds that change what it does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compat/CompatSystem.h"
#include "engine/core/EngineStartup.h"
#include "foundation/io/IniCache.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/LogCapture.h"

namespace
{
constexpr long long kMegabyte = 1ll << 20;

// The responder is a plain function with no object to write to, so its count lives here; SetUp and
// each table row set it back to 0.
int sBoxCount = 0;
int CountBox(const ZChar*, const ZChar*, uint32)
{
  ++sBoxCount;
  return EMBA_OK;
}

class VideoMemoryTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    sBoxCount = 0;
    ZFSetMessageBoxResponder(CountBox);
    gTopMipCountToSkip = 0;
    gIniCache.mFiles.Clear();
  }
  void TearDown() override
  {
    // The override and the responder outlive the fixture object, so both are taken back here, or
    // later tests in the process would inherit them.
    ZCompatSetVideoMemoryOverride(-1);
    ZFSetMessageBoxResponder(nullptr);
    gTopMipCountToSkip = 0;
    gIniCache.mFiles.Clear();
  }

  bool Logged(const std::u16string& inLine) const
  {
    for (const std::u16string& line : mLog.Lines())
      if (line == inLine)
        return true;
    return false;
  }

  ZTestLogCapture mLog;
};

TEST_F(VideoMemoryTest, EnoughOrUnknownMemoryGoesOnAndTooLittleLowersTextureQuality)
{
  struct Case
  {
    long long mBytes;
    int32 mStartMipSkip;
    int32 mMipSkip;         // afterwards
    int32 mWrittenMipSkip;  // the configuration's value afterwards; -1: not written
    int mBoxes;
    // Compared as a whole line. The number is in whole megabytes, rounded down: 240 * 1048576 - 1
    // bytes prints 239 and still falls under the 240 limit.
    std::u16string mLine;
  } const cases[] = {
      {0, 0, 0, -1, 0, u"Failed to detect VRAM! Will continue at your own risk!"},
      // Less than a megabyte reads as none detected.
      {kMegabyte - 1, 0, 0, -1, 0, u"Failed to detect VRAM! Will continue at your own risk!"},
      {120 * kMegabyte, 0, 1, 1, 1, u"You have 120 MB of VRAM, disabling High Quality Textures!"},
      {239 * kMegabyte, 2, 1, 1, 1, u"You have 239 MB of VRAM, disabling High Quality Textures!"},
      {240 * kMegabyte - 1, 0, 1, 1, 1, u"You have 239 MB of VRAM, disabling High Quality Textures!"},
      // Already lowered: no box, nothing written again.
      {200 * kMegabyte, 1, 1, -1, 0, u"You have 200 MB of VRAM, disabling High Quality Textures!"},
      {240 * kMegabyte, 0, 0, -1, 0, u"You have 240 MB of VRAM, and you're good to go!"},
      {4096 * kMegabyte, 2, 2, -1, 0, u"You have 4096 MB of VRAM, and you're good to go!"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mBytes);
    sBoxCount = 0;
    // Emptied per row, so that reading the -1 default below means this check wrote nothing.
    gIniCache.mFiles.Clear();
    // From 2, 239 MB ends at 1: the low-memory path sets the skip to 1 and doesn't add to it.
    gTopMipCountToSkip = c.mStartMipSkip;
    ZCompatSetVideoMemoryOverride(c.mBytes);
    ZFCheckVideoMemory();
    EXPECT_EQ(gTopMipCountToSkip, c.mMipSkip);
    EXPECT_EQ(gIniCache.GetInt(u"Config", u"Display", u"TopMipCountToSkip", -1), c.mWrittenMipSkip);
    EXPECT_EQ(sBoxCount, c.mBoxes);
    EXPECT_TRUE(Logged(c.mLine));
  }
}

TEST_F(VideoMemoryTest, TooLittleMemoryQuitsWithStatusZero)
{
  for (long long megabytes : {1ll, 119ll})
  {
    ZCompatSetVideoMemoryOverride(megabytes * kMegabyte);
    // EXPECT_EXIT runs the check in a child process, so the quit ends that one and the loop goes
    // on. 119 MB still quits, while 120 in the table above doesn't.
    EXPECT_EXIT(ZFCheckVideoMemory(), ::testing::ExitedWithCode(0), "") << megabytes;
  }
}

TEST(VideoMemoryQueryTest, AnswersUnknownWithoutAnOverride)
{
  // Outside the fixture, so the test clears the override itself.
  ZCompatSetVideoMemoryOverride(-1);
  EXPECT_EQ(ZCompatQueryVideoMemory(), 0ull);
}
}  // namespace
