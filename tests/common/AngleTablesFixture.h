// Fixture for tests that build rotations: the angle tables exist for the whole suite.
#pragma once

#include <gtest/gtest.h>

#include "foundation/core/Clock.h"
#include "foundation/math/TrigTables.h"
#include "foundation/platform/PlatformFunctions.h"

// Makes the tables when no one has, and frees only what it made; for suites on other fixtures.
struct ZTAngleTables
{
  static void Acquire()
  {
    if (!gCosTable)
    {
      ZFInitPlatform();
      ZFInitTrigTables();
      sOwnsTables = true;
    }
  }
  static void Release()
  {
    if (sOwnsTables)
      ZFFreeTrigTables();
    sOwnsTables = false;
  }

private:
  static inline bool sOwnsTables = false;
};

class AngleTablesTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ZTAngleTables::Acquire(); }
  static void TearDownTestSuite() { ZTAngleTables::Release(); }
};
