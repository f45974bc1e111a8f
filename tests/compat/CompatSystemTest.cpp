// The host's stand-ins for start-up facts: Shift held at start, and the stop signals.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "compat/CompatSystem.h"

namespace
{
TEST(CompatSystemTest, ShiftCountsAsHeldOnlyWhenTheVariableIsOne)
{
  struct Case
  {
    const char* mValue;  // null: unset
    // Only the exact text "1" counts: "11" shows that a matching first character is not enough,
    // and an empty value is treated like an unset one.
    bool mHeld;
  } const cases[] = {{nullptr, false}, {"1", true}, {"0", false}, {"", false}, {"11", false}, {"yes", false}};
  for (const Case& c : cases)
  {
    if (c.mValue)
      setenv("ZARNITH_SHIFT_HELD", c.mValue, 1);
    else
      unsetenv("ZARNITH_SHIFT_HELD");
    EXPECT_EQ(ZCompatIsShiftHeldAtStart(), c.mHeld) << (c.mValue ? c.mValue : "(unset)");
  }
  unsetenv("ZARNITH_SHIFT_HELD");
}

TEST(CompatSystemTest, AStopSignalIsRecordedOnceInsteadOfEndingTheProcess)
{
  // Must come before the first raise, as these signals end a process by default.
  ZCompatInstallStopSignalHandlers();
  EXPECT_FALSE(ZCompatTakeStopSignal());
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
  {
    // raise returns after the handler has run, so the record can be taken straight away.
    std::raise(signal);
    EXPECT_TRUE(ZCompatTakeStopSignal()) << signal;
    EXPECT_FALSE(ZCompatTakeStopSignal()) << signal;
  }
}
}  // namespace
