// The prototype modes on scenes built in code: the session world with the game's types bound, a
// fake clock (frame step and game time set by the test), the 15-bit generator seeded, the
// assertion and fatal-error hook recording instead of stopping, and the quit request undone.
#pragma once

#include <string>
#include <vector>

#include "engine/world/Avatar.h"
#include "engine/world/Universe.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/RunningFlag.h"
#include "foundation/core/Random.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/velmora/rules/VelmoraSessionFixture.h"

class ZTPrototypeTest : public ZTVelmoraSessionTest
{
public:
  void SetUp() override
  {
    ZTVelmoraSessionTest::SetUp();
    if (HasFatalFailure())
      return;
    Fatals().clear();
    ZFSetFatalErrorHook([](const ZChar* inText) { Fatals().push_back(inText); });
    mSavedFrameTime = gFrameDeltaTime;
    mSavedGameTime = gGameTime;
    gFrameDeltaTime = 0.05f;
    gGameTime = 100.0f;
    gIsEditor = 0;
    ZFSRand(1);
  }

  void TearDown() override
  {
    ZFSetFatalErrorHook(nullptr);
    gFrameDeltaTime = mSavedFrameTime;
    gGameTime = mSavedGameTime;
    gIsRunning = 1;
    gExitCode = 0;
    ZTVelmoraSessionTest::TearDown();
  }

  static std::vector<std::u16string>& Fatals()
  {
    static std::vector<std::u16string> sFatals;
    return sFatals;
  }

  // Whether a recorded assertion or fatal error names inText.
  static bool SawFatal(const std::u16string& inText)
  {
    for (const std::u16string& fatal : Fatals())
      if (fatal.find(inText) != std::u16string::npos)
        return true;
    return false;
  }

  // A spawned entity of inClass at the location, from no template.
  template <class T>
  T* Spawn(const ZCVector3& inLocation = ZCVector3(0.0f, 0.0f, 0.0f))
  {
    return static_cast<T*>(mUniverse->SpawnEntity(T::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
  }

  float mSavedFrameTime = 0.0f;
  float mSavedGameTime = 0.0f;
};
