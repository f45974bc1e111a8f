// A human pilot's fighter next to a wormhole whose tube runs straight along +X from the wormhole's
// place: 100 units long, radius 10, speed multipliers 1; frame time 0.5 s.
#pragma once

#include "foundation/object/Interpolator.h"
#include "tests/velmora/pilots/PilotFixture.h"
#include "velmora/rules/Skirmhole.h"
#include "velmora/rules/SkirmholeDonk.h"
#include "velmora/rules/WormholeTrigger.h"

class ZTWormholeTravelTest : public ZTPilotTest
{
public:
  static constexpr float kTubeLength = 100.0f;
  static constexpr float kTubeRadius = 10.0f;

  void SetUp() override
  {
    ZTPilotTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so without this check
    // the code below would go on with a half-built world.
    if (HasFatalFailure())
      return;
    mWormhole = MakeTubeWormhole(ZCVector3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(mWormhole, nullptr);
    mShip->mMaxWormholeSpeed = 20.0f;
    mShip->mMinWormholeSpeed = 5.0f;
    mShip->mWormholeAcceleration = 4.0f;
    mShip->mMaxWormholeRollSpeed = 8000.0f;
    // In a half-second frame this allows a change of 50000, so any roll speed up to the maximum is
    // reached in one frame.
    mShip->mWormholeRollAcceleration = 100000.0f;
    mShip->mMovementDeadZone = 0.2f;
  }

  Skirmhole* MakeTubeWormhole(const ZCVector3& inLocation)
  {
    Skirmhole* wormhole = MakeSkirmhole(inLocation);
    if (!wormhole)
      return nullptr;
    SkirmholeDonk* tube = ZFCreateObjectOfClass<SkirmholeDonk>(ZUID(), nullptr);
    // Points the new donk may start with go first, so that the tube has just the two below, keyed
    // 0 and 100: the curve's parameter equals the distance along X.
    tube->mCurve.mCurveData.Clear();
    tube->mCurve.AddPoint(0.0f, ZCVector3(0, 0, 0), ZCVector3(1, 0, 0), EIT_Linear);
    tube->mCurve.AddPoint(kTubeLength, ZCVector3(kTubeLength, 0, 0), ZCVector3(1, 0, 0), EIT_Linear);
    tube->mDistBetweenCachedPoints = 1.0f;
    tube->mUVTiling = ZCVector2(1.0f, 1.0f);
    tube->mRadius = kTubeRadius;
    // Runs after the curve, spacing and radius are set, so that what it caches describes this
    // tube.
    tube->CacheCurvePoints();
    tube->mOwner = wormhole;
    wormhole->mMainDonk = tube;
    wormhole->mMinSpeedMultiplier = 1.0f;
    wormhole->mMaxSpeedMultiplier = 1.0f;
    return wormhole;
  }

  WormholeTrigger* MakeExit(const ZCVector3& inLocation)
  {
    WormholeTrigger* exit = static_cast<WormholeTrigger*>(
        mUniverse->SpawnEntity(WormholeTrigger::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
    // A later call replaces the exit. Without one the ship loops back to the start at the tube's
    // end.
    mWormhole->mExitWormholeTrigger = exit;
    return exit;
  }

  // The ship travelling mWormhole at inSpeed.
  void Enter(float inSpeed)
  {
    mShip->SetSkirmhole(mWormhole);
    mShip->mWormholeSpeed = inSpeed;
  }

  Skirmhole* mWormhole = nullptr;
};
