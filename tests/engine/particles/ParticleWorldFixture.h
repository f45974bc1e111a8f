// Particle systems in a small world: the game-world fixture (universe, spawn sector, octree, one
// local player whose camera sits at the origin), a fixed step of 0.25 s, and fatal errors and
// message boxes caught and kept for the test to read. MakeSystem makes a system of one sprite
// unit with a constant lifetime.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/particles/ParticleSprite.h"
#include "engine/particles/Particles.h"
#include "engine/render/CameraView.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/Random.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/engine/world/GameWorldFixture.h"

class ZTParticleWorldTest : public ZTGameWorldTest
{
protected:
  void SetUp() override
  {
    ZTGameWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    sFatals().clear();
    sBoxes().clear();
    ZFSetFatalErrorHook(RecordFatal);
    ZFSetMessageBoxResponder(RecordBox);
    mSavedDelta = gFrameDeltaTime;
    gFrameDeltaTime = 0.25f;
    ZFSRand(1);
    AddLocalPlayer(0);
    mBrain = mUniverse->GetLocalPlayerBrain(0);
    ASSERT_NE(mBrain, nullptr);
    mCamera.mLocation = ZCVector3(0.0f, 0.0f, 0.0f);
    mBrain->mCameraView = &mCamera;
  }
  void TearDown() override
  {
    if (mBrain)
      mBrain->mCameraView = nullptr;
    gFrameDeltaTime = mSavedDelta;
    gTickParticles = 1;
    ZFSetFatalErrorHook(nullptr);
    ZFSetMessageBoxResponder(nullptr);
    ZTGameWorldTest::TearDown();
  }

  // A system of one sprite unit (inRate particles a second, each living inLifetime seconds).
  ZOParticleSystem* MakeSystem(float inDuration, bool inLoops, bool inThreadable, float inRate = 200.0f,
                               float inLifetime = 0.5f, int32 inMax = 500)
  {
    ZOParticleSystem* system =
        ZFCreateObjectOfClass<ZOParticleSystem>(ZUID(u"Sparks", 2), mSpawnSector->GetAbsoluteContainer());
    system->mDuration = inDuration;
    system->mShouldLoopInGame = inLoops ? 1 : 0;
    system->mIsThreadable = inThreadable ? 1 : 0;
    system->mTimeScale = 1.0f;
    system->mBoundingSphereRadius = 4.0f;
    ZOParticleUnit* unit = ZFCreateObjectOfClass<ZOParticleUnit>(ZUID(), system);
    unit->mParticleSystem = system;
    unit->mMaxParticleCount = inMax;
    unit->mParticlesPerSecond = inRate;
    unit->mTimeToLive.mFunctionType = EUFT_Constant;
    unit->mTimeToLive.mMin = inLifetime;
    system->mParticleUnits.Append(unit);
    return system;
  }

  // A new particle system entity playing inSystem (not pooled).
  ZEParticleSystemEntity* Spawn(ZOParticleSystem* inSystem, const ZCVector3& inLocation = ZCVector3(5.0f, 0.0f, 0.0f))
  {
    return SpawnParticleSystem(inSystem, inLocation, ZCEulerRot(0, 0, 0), false, ZCVector3(0.0f, 0.0f, 0.0f));
  }

  static ZOParticleSystemDonk* DonkOf(ZEEntity* inEntity)
  {
    return static_cast<ZEParticleSystemEntity*>(inEntity)->GetParticleDonk();
  }

  // The sector's per-frame entity pass, which hands destroyed entities on.
  void TickSector() { mSpawnSector->Tick(); }

  static bool Said(const std::vector<std::u16string>& inTexts, const std::u16string& inPart)
  {
    for (const std::u16string& text : inTexts)
      if (text.find(inPart) != std::u16string::npos)
        return true;
    return false;
  }
  static std::vector<std::u16string>& sFatals()
  {
    static std::vector<std::u16string> texts;
    return texts;
  }
  static std::vector<std::u16string>& sBoxes()
  {
    static std::vector<std::u16string> texts;
    return texts;
  }
  static void RecordFatal(const ZChar* inText) { sFatals().push_back(inText ? inText : u""); }
  static int RecordBox(const ZChar* inText, const ZChar*, uint32)
  {
    sBoxes().push_back(inText ? inText : u"");
    return EMBA_OK;
  }

  float mSavedDelta = 0.0f;
  ZUCameraView mCamera;
  ZOLocalBrain* mBrain = nullptr;
};
