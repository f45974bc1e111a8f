// The session fixture with the game module's classes bound (VelmoraTypesFixture.h), for the
// game's rules and objects that take part in a session.
#pragma once

#include <gtest/gtest.h>

#include "tests/engine/session/SessionFixture.h"
#include "tests/velmora/VelmoraTypesFixture.h"
#include "velmora/rules/SkirmishGameLogic.h"

class ZTVelmoraSessionTest : public ZTSessionTest
{
public:
  void SetUp() override
  {
    ZTSessionTest::SetUp();
    if (HasFatalFailure())
      return;
    ZTBindVelmoraTypesOnce(mManager);
    ASSERT_NE(SkirmishGameLogic::sClass, nullptr);
  }
};
