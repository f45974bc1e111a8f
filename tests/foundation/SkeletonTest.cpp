/*
 * Checks that a failed ZFAssert ends the process and prints its condition.
 */
#include <gtest/gtest.h>

#include "GlobalFunctions.h"

TEST(AssertDeathTest, FailedConditionStopsTheProcess)
{
  EXPECT_DEATH(ZFAssert(1 == 2), "1 == 2");
}
