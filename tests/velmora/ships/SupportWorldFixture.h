// Support ships and their guns among bodied targets: two pilots of faction 1 and one of faction
// 2 are made as the cases need, each ship with a box in the octree so the guns' queries find it.
#pragma once

#include "engine/audio/AmbientSound.h"
#include "engine/net/NetRole.h"
#include "engine/world/LocalBrain.h"
#include "tests/velmora/weapons/MineWorldFixture.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/weapons/SkirmishGun.h"

class ZTSupportWorldTest : public ZTMineWorldTest
{
public:
  void TearDown() override
  {
    // Brains made here are dropped before the world goes.
    for (ZOAvatar* avatar : mBrained)
      avatar->mBrain = nullptr;
    mBrained.clear();
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    ZTMineWorldTest::TearDown();
  }

  // A flown ship of inClass (a plain fighter for null) of inFaction with a body at inLocation.
  SkirmishShip* MakeFlownShip(int32 inFaction, const ZCVector3& inLocation, ZOClass* inClass = nullptr)
  {
    SkirmishShip* ship = MakePilotedShip(inFaction, inLocation, inClass);
    ship->mEverMoves = 1;
    ship->mCanBlock = 1;
    ship->mDamageScaler = 1.0f;
    GiveBody(ship);
    return ship;
  }

  // inShip's avatar gets a local brain of inBrainClass (a plain local brain for null).
  void GiveLocalBrain(SkirmishShip* inShip, ZOClass* inBrainClass = nullptr)
  {
    ZOClass* brainClass = inBrainClass ? inBrainClass : ZOLocalBrain::sClass;
    ZOLocalBrain* brain = static_cast<ZOLocalBrain*>(
        ZFCreateObject(brainClass, ZUID(), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    brain->mAvatar = inShip->mAvatar;
    inShip->mAvatar->mBrain = static_cast<ZOLocalBrainInterface*>(brain);
    mBrained.push_back(inShip->mAvatar);
  }

  // A beam level: two targets locked within 30 and held within 40, power from 0.5 to 1 over two
  // seconds, 5 energy a second; every fraction 0.1 a second, the absolute harms 20.
  static BeamGunLevel MakeBeamLevel()
  {
    BeamGunLevel level;
    level.mMaxTargets = 2;
    level.mRadiusOfLock = 30.0f;
    level.mRadiusToLoseLock = 40.0f;
    level.mTimeToReachMaxPower = 2.0f;
    level.mInitialHitDamageModifier = 0.5f;
    level.mFinalHitDamageModifier = 1.0f;
    level.mCostToFirePerSecond = 5.0f;
    level.mHarmHealthAsteroids = 20.0f;
    level.mHarmHealthTurrets = 20.0f;
    level.mHarmHealthMines = 20.0f;
    level.mHarmHealthAssaultTarget = 20.0f;
    for (float* field : {&level.mHealHealthFighter, &level.mHealEnergyFighter, &level.mHarmHealthFighter,
                         &level.mHarmEnergyFighter, &level.mHarmHealthEscapePod, &level.mHarmEnergyEscapePod,
                         &level.mHealHealthSupport, &level.mHealHealthFlagship})
      *field = 0.1f;
    return level;
  }

  // A support ship of inFaction at inLocation carrying a beam gun of one level as item 0.
  SkirmishSupportShip* MakeSupport(int32 inFaction = 1, const ZCVector3& inLocation = ZCVector3(0, 0, 0))
  {
    SkirmishSupportShip* ship =
        static_cast<SkirmishSupportShip*>(MakeFlownShip(inFaction, inLocation, SkirmishSupportShip::sClass));
    SkirmishSupportBeamGun* gun =
        ZFCreateObjectOfClass<SkirmishSupportBeamGun>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    gun->mBeams.Append(MakeBeamLevel());
    GiveGun(ship, gun);
    ship->mBeamGun = gun;
    return ship;
  }

  static SkirmishSupportBeamGun* BeamGun(SkirmishSupportShip* inShip)
  {
    return static_cast<SkirmishSupportBeamGun*>(inShip->mBeamGun);
  }

  // A looping sound donk owned by inShip (silent until switched on).
  ZOAmbientSoundDonk* MakeLoopDonk(SkirmishShip* inShip)
  {
    ZOAmbientSoundDonk* donk = ZFCreateObjectOfClass<ZOAmbientSoundDonk>(ZUID(), inShip);
    donk->mShouldRepeat = 1;
    return donk;
  }

  std::vector<ZOAvatar*> mBrained;
};

// The aura and cone guns' owner and levels.
class ZTSupportAreaGunTest : public ZTSupportWorldTest
{
public:
  // A support ship of faction 1 at the origin, aiming along +x and firing.
  SkirmishSupportShip* MakeOwner()
  {
    SkirmishSupportShip* owner = MakeSupport(1);
    owner->mIsShooting = 1;
    owner->mEnergy = 100.0f;
    return owner;
  }

  // Heal 0.1 of the maximum a second for fighters, 0.3 for flagships; harm 0.2 for fighters;
  // 20 a second to anything else.
  template <class Level>
  static Level MakeLevel()
  {
    Level level;
    level.mHealHealthFighter = 0.1f;
    level.mHealHealthFlagship = 0.3f;
    level.mHarmHealthFighter = 0.2f;
    level.mHarmEnergyFighter = 0.2f;
    level.mHarmHealthAsteroids = 20.0f;
    return level;
  }

  SkirmishSupportGun* MakeAura(float inRadius)
  {
    auto* gun = ZFCreateObjectOfClass<SkirmishSupportGun>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    SupportLevel level = MakeLevel<SupportLevel>();
    level.mRadius = inRadius;
    gun->mAuras.Append(level);
    return gun;
  }

  template <class T>
  T* MakeCone(float inLock, float inLength = 100.0f, float inHalfAngle = 30.0f)
  {
    T* gun = ZFCreateObjectOfClass<T>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    ConeGunLevel level = MakeLevel<ConeGunLevel>();
    level.mRadiusOfLock = inLock;
    level.mRadiusOfCone = inLength;
    level.mHalfAngleOfCone = inHalfAngle;
    gun->mCones.Append(level);
    return gun;
  }
};
