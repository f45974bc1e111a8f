// Fixture for tests that build rotations: the angle tables exist for the whole suite.
#pragma once

#include <gtest/gtest.h>

#include "foundation/core/Clock.h"
#include "foundation/math/TrigTables.h"
#include "foundation/platform/PlatformFunctions.h"

class AngleTablesTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    if (!gCosTable)
    {
      ZFInitPlatform();
      ZFInitTrigTables();
      sOwnsTables = true;
    }
  }
  static void TearDownTestSuite()
  {
    if (sOwnsTables)
      ZFFreeTrigTables();
    sOwnsTables = false;
  }

private:
  static inline bool sOwnsTables = false;
};
