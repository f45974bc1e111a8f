/*
 * Checks that a failed ZFAssert ends the process and prints the condition's source text.
 */
#include <gtest/gtest.h>

#include "foundation/core/GlobalFunctions.h"

TEST(AssertDeathTest, FailedConditionStopsTheProcess)
{
  EXPECT_DEATH(ZFAssert(1 == 2), "1 == 2");
}
