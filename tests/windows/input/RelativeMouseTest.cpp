// Exclusive relative mouse mode: the frame's motion records summed into one event whose type is
// the vertical count, window-mode motion muted while it lasts, and the buffer growing on
// overflow (a frame that overflows sends nothing).
#include <gtest/gtest.h>

#include "tests/windows/window/SDLWindowFixture.h"

namespace
{
class RelativeMouseTest : public ZTSDLWindowTest
{
protected:
  void TearDown() override
  {
    mMain->SetMouseExclusive(false);
    ZTSDLWindowTest::TearDown();
  }
};

TEST_F(RelativeMouseTest, TheFramesMotionIsSummedIntoOneEvent)
{
  mMain->SetMouseExclusive(true);
  ASSERT_EQ(mManager->mExclusiveMouseWindow, mMain);
  struct
  {
    std::vector<CompatMouseMotion> mRecords;
    std::vector<ZTInputRecord> mExpected;
  } cases[] = {
      {{{10, 0}, {0, 3}}, {Analog(2000, 3, 10.0f)}},
      {{}, {}},
      {{{4, -2}, {-4, 2}}, {}},
      {{{-7, 0}}, {Analog(2000, 0, -7.0f)}},
      {{{0, -1}, {0, -1}}, {Analog(2000, -2, 0.0f)}},
  };
  for (const auto& frame : cases)
  {
    for (const CompatMouseMotion& record : frame.mRecords)
      CompatWindowAddMotion(record.mDX, record.mDY);
    EXPECT_EQ(Pump(), frame.mExpected);
  }
}

TEST_F(RelativeMouseTest, WindowModeMotionIsMutedWhileExclusive)
{
  mMain->SetMouseExclusive(true);
  SDL_Event event = {};
  event.type = SDL_MOUSEMOTION;
  event.motion.windowID = IdOf(mMain);
  event.motion.x = 40;
  event.motion.y = 50;
  event.motion.xrel = 0;
  event.motion.yrel = 0;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  EXPECT_TRUE(Pump().empty());
  mMain->SetMouseExclusive(false);
  EXPECT_EQ(mManager->mExclusiveMouseWindow, nullptr);
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  EXPECT_EQ(Pump(), (std::vector<ZTInputRecord>{Analog(2000, 2, 1.0f)}));
  // Motion of a frame without the mode is not gathered.
  CompatWindowAddMotion(5, 5);
  mMain->SetMouseExclusive(true);
  EXPECT_TRUE(Pump().empty());
}

TEST_F(RelativeMouseTest, AnOverflowingFrameSendsNothingAndDoublesTheBuffer)
{
  mMain->SetMouseExclusive(true);
  ASSERT_EQ(mManager->mMouseBuffer.size(), 16u);
  for (int i = 0; i < 17; ++i)
    CompatWindowAddMotion(1, 0);
  EXPECT_TRUE(Pump().empty());
  EXPECT_EQ(mManager->mMouseBuffer.size(), 32u);
  for (int i = 0; i < 17; ++i)
    CompatWindowAddMotion(1, 0);
  EXPECT_EQ(Pump(), (std::vector<ZTInputRecord>{Analog(2000, 0, 17.0f)}));
  // The buffer grows only up to 32768 records.
  for (int round = 0; round < 14; ++round)
  {
    for (size_t i = 0; i <= mManager->mMouseBuffer.size(); ++i)
      CompatWindowAddMotion(1, 0);
    Pump();
  }
  EXPECT_EQ(mManager->mMouseBuffer.size(), 32768u);
}
}  // namespace
