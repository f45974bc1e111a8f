#include <gtest/gtest.h>

#include <iterator>

#include "compat/CompatRumble.h"

namespace
{
// A write reaches only a plugged-in pad in range, and every write is recorded with its outcome.
TEST(CompatRumbleTest, WritesReachOnlyPluggedPadsAndAreAllRecorded)
{
  CompatRumbleReset();
  CompatRumblePlugPad(1, true);
  CompatRumblePlugPad(7, true);  // out of range: ignored
  struct Case
  {
    int32_t pad;
    bool succeeds;
  };
  const Case cases[] = {{1, true}, {0, false}, {-1, false}, {4, false}, {7, false}};
  for (const Case& c : cases)
    EXPECT_EQ(CompatRumbleSetMotors(c.pad, 100, 200), c.succeeds) << c.pad;

  const std::vector<CompatRumbleWrite> writes = CompatRumbleTakeWrites();
  ASSERT_EQ(writes.size(), std::size(cases));
  for (size_t i = 0; i < writes.size(); ++i)
  {
    EXPECT_EQ(writes[i].mPad, cases[i].pad);
    EXPECT_EQ(writes[i].mSucceeded, cases[i].succeeds);
    EXPECT_EQ(writes[i].mLeftSpeed, 100);
    EXPECT_EQ(writes[i].mRightSpeed, 200);
  }
  EXPECT_TRUE(CompatRumbleTakeWrites().empty());

  uint16_t left = 0, right = 0;
  ASSERT_TRUE(CompatRumbleGetMotors(1, &left, &right));
  EXPECT_EQ(left, 100);
  EXPECT_EQ(right, 200);
  EXPECT_FALSE(CompatRumbleGetMotors(0, &left, &right));

  // Pulling a pad out and plugging it in again gives a still pad.
  CompatRumblePlugPad(1, false);
  EXPECT_FALSE(CompatRumbleSetMotors(1, 1, 1));
  CompatRumblePlugPad(1, true);
  ASSERT_TRUE(CompatRumbleGetMotors(1, &left, &right));
  EXPECT_EQ(left, 0);
  CompatRumbleReset();
  EXPECT_TRUE(CompatRumbleTakeWrites().empty());
  EXPECT_FALSE(CompatRumbleGetMotors(1, &left, &right));
}
}  // namespace
