// Ships that fly: each has a main donk in the world (the tick requires one) and plain flight
// values; frames of a fixed length on the fake clock; sounds played on the recording back end.
#pragma once

#include <limits>

#include "engine/mesh/Donks.h"
#include "engine/particles/Particles.h"
#include "engine/render/Materials.h"
#include "tests/engine/audio/PlayedSounds.h"
#include "tests/velmora/weapons/GunWorldFixture.h"
#include "velmora/pilots/SkirmishHumanBrain.h"

class ZTShipFlightTest : public ZTGunWorldTest
{
public:
  void SetUp() override
  {
    ZTGunWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    gFrameDeltaTime = 0.1f;
  }

  // A flying ship: main donk spanning x -1..1, acceleration 1 with air acceleration and
  // deceleration 10, air speed 40, top yaw rate 16384 units a second.
  SkirmishShip* MakeFlyingShip(const ZCVector3& inLocation = ZCVector3(0.0f, 0.0f, 0.0f),
                               ZOClass* inClass = nullptr)
  {
    SkirmishShip* ship = MakeShip(inClass, inLocation);
    if (!ship)
      return nullptr;
    ZOVisibleDonk* hull = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), ship);
    hull->mLocalBoundingBox = ZCBox3(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);
    hull->mIsMovementBlocking = 0;
    hull->mIsMovementColliding = 0;
    ship->AddVisibleDonk(hull);
    ship->mMainDonk = hull;
    ship->mEverMoves = 1;
    ship->mCachedAcceleration = 1.0f;
    ship->mAirAccel = 10.0f;
    ship->mAirDecel = 10.0f;
    ship->mAirSpeed = 40.0f;
    ship->mCachedYawSpeed = 1.0f;
    ship->mMaxYawSpeed = 16384;
    ship->mBoostAmount = 2.0f;
    ship->mLocationInWing = -1;
    ship->mEngineSoundSwitchPeriod = 1.0f;
    ship->mHealingReceivedEffectFadeTime = 1.0f;
    ship->mWarpTime = 1.0f;
    return ship;
  }

  enum EPilot
  {
    ERemoteHuman,
    ELocalHuman,
    EBot,
  };
  // A flying ship of inFaction with a pilot of that kind; a local human takes controller
  // inController's slot of the local players.
  SkirmishShip* MakePilotedFlyingShip(int32 inFaction, const ZCVector3& inLocation, EPilot inPilot,
                                      int32 inController = 0)
  {
    SkirmishShip* ship = MakeFlyingShip(inLocation);
    ZOAvatar* avatar = inPilot == ELocalHuman ? AddLocalPlayer(inController) : MakeAvatar(inPilot == ERemoteHuman);
    avatar->mFaction = inFaction;
    avatar->mMainEntity = ship;
    ship->mAvatar = avatar;
    ship->mFaction = inFaction;
    return ship;
  }

  // A flying ship of faction 1 flown from this machine by a human with the game's own pilot
  // brain (MakePilotedFlyingShip's local human has a plain engine brain).
  SkirmishShip* MakeLocalPilotFlyingShip(int32 inController = 0)
  {
    SkirmishShip* ship = MakeFlyingShip();
    ZOAvatar* avatar = AddLocalPlayer(inController, SkirmishLocalHumanBrain::sClass);
    avatar->mFaction = 1;
    avatar->mMainEntity = ship;
    ship->mAvatar = avatar;
    ship->mFaction = 1;
    return ship;
  }

  ZOParticleSystem* MakeParticleSystem()
  {
    return ZFCreateObjectOfClass<ZOParticleSystem>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  }

  ZOParticleSystemDonk* MakeTrail(SkirmishShip* inShip)
  {
    ZOParticleSystemDonk* trail = ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), inShip);
    inShip->AddVisibleDonk(trail);
    // A trail plays a system: without one a donk only records what it is asked.
    trail->SetParticleSystem(ZFCreateObjectOfClass<ZOParticleSystem>(ZUID(), inShip));
    return trail;
  }

  // A material listing the parameter names the ship's effects write.
  ZOMaterial* MakeMaterial(std::initializer_list<const ZChar*> inParams)
  {
    ZOMaterial* material = ZFCreateObjectOfClass<ZOMaterial>(ZUID(), gZarnith);
    for (const ZChar* name : inParams)
    {
      ZCMaterialParam param;
      param.mID = ZUID(name, 1);
      material->mMaterialParams.Append(param);
    }
    return material;
  }

  static ZCVector4 MaterialParam(ZODerivedMaterial* inMaterial, const ZChar* inName)
  {
    const ZCMaterialParam* param = inMaterial ? inMaterial->FindParam(inName) : nullptr;
    if (!param)
    {
      const float nan = std::numeric_limits<float>::quiet_NaN();
      return ZCVector4(nan, nan, nan, nan);
    }
    return param->mVectorValue;
  }
};
