// The call stack a fatal error reports: each frame names its function and, from the debug
// information, its source file and line; inSkip leaves the caller's innermost frames out.
#include <gtest/gtest.h>

#include <string>

#include "compat/CompatCrash.h"

namespace
{
[[gnu::noinline]] std::string DescribeFromHere(int inSkip)
{
  std::string stack = ZCompatDescribeStack(inSkip);
  // Keeps the call above from becoming a tail call.
  asm volatile("" ::: "memory");
  return stack;
}

[[gnu::noinline]] std::string CallerOfDescribe(int inSkip)
{
  std::string stack = DescribeFromHere(inSkip);
  asm volatile("" ::: "memory");
  return stack;
}

std::string FirstLine(const std::string& inText)
{
  return inText.substr(0, inText.find('\n'));
}

TEST(CompatCrashTest, FramesNameTheirFunctionFileAndLine)
{
  struct Case
  {
    int mSkip;
    const char* mFirstFunction;
  } const cases[] = {
      {0, "DescribeFromHere"},
      {1, "CallerOfDescribe"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mSkip);
    const std::string stack = CallerOfDescribe(c.mSkip);
    const std::string first = FirstLine(stack);
    EXPECT_NE(first.find(c.mFirstFunction), std::string::npos) << stack;
    if (ZT_HAS_LINE_INFO)
    {
      EXPECT_NE(first.find("CompatCrashTest.cpp:"), std::string::npos) << stack;
    }
    EXPECT_EQ(first.find("ZCompatDescribeStack"), std::string::npos) << stack;
  }
}
}  // namespace
