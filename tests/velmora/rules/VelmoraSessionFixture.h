// The session fixture with the game module's classes bound (its compiled script container
// registered, its type loader run once per object model), for the game's rules that take part
// in a session.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/session/SessionFixture.h"
#include "velmora/bindings/VelmoraDataTypeLoader.h"
#include "velmora/rules/SkirmishGameLogic.h"

class ZTVelmoraSessionTest : public ZTSessionTest
{
public:
  void SetUp() override
  {
    ZTSessionTest::SetUp();
    if (HasFatalFailure())
      return;
    const std::string file = std::string(ZT_GAME_FOLDER) + "/ObjectFiles/CompiledScript/Velmora.zo";
    mManager->SetContainerFileName(ZUID(u"Velmora", 1), ZUString(ZTEnginePath(file).c_str()));
    static ZOClass* sBound = nullptr;
    if (sBound != ZOObject::sClass)
    {
      sBound = ZOObject::sClass;
      VelmoraDataTypeLoader();
    }
    ASSERT_NE(SkirmishGameLogic::sClass, nullptr);
  }
};
