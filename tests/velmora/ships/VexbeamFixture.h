// A flagship with automatic Vexbeams among enemy ships whose box donks stand in the octree, so
// the beams' sweeps meet them there.
#pragma once

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/particles/Particles.h"
#include "engine/physics/Octree.h"
#include "tests/velmora/ships/BoxSweeps.h"
#include "tests/velmora/weapons/MineWorldFixture.h"
#include "velmora/ships/ShipVariants.h"

class ZTVexbeamTest : public ZTMineWorldTest
{
public:
  void SetUp() override
  {
    ZTMineWorldTest::SetUp();
    ZUDynOctreeNode::sSweepOverride = &mSweeps;
  }

  void TearDown() override
  {
    ZUDynOctreeNode::sSweepOverride = nullptr;
    ZTMineWorldTest::TearDown();
  }

  // A box body of half size inHalf that the beams' sweeps meet.
  ZOVisibleDonk* Body(ZEEntity* inEntity, float inHalf = 1.0f)
  {
    ZOVisibleDonk* body = GiveBody(inEntity, inHalf);
    mSweeps.mBodies.push_back(body);
    return body;
  }

  // A flagship of faction 1 at inLocation with a flagship gun of one beam level (inDamage per
  // beam, inBeams beams, range inRange), a beam (a particle donk) per muzzle and an origin per
  // entry of inOffsets; a damage step every 0.5 s; every damage factor 1.
  SkirmishFlagShip* MakeFlagship(const ZCVector3& inLocation, const std::vector<ZCVector3>& inOffsets,
                                 int32 inBeams, int32 inMuzzles, float inDamage = 10.0f, float inRange = 100.0f,
                                 bool inArmed = true)
  {
    SkirmishFlagShip* flagship = static_cast<SkirmishFlagShip*>(MakePilotedShip(1, inLocation, SkirmishFlagShip::sClass));
    flagship->mCanBlock = 1;
    Body(flagship, 2.0f);
    mGun = ZFCreateObjectOfClass<SkirmishFlagShipGun>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    VexbeamLevel level;
    level.mDamagePerVexbeam = inDamage;
    level.mNumberOfVexbeamsToFire = inBeams;
    level.mRadiusToAutoFire = inRange;
    mGun->mVexbeamLevels.Append(level);
    if (inArmed)
      GiveGun(flagship, mGun);
    for (const ZCVector3& offset : inOffsets)
      flagship->mVexbeamOffsets.Append(offset);
    for (int32 i = 0; i < inMuzzles; ++i)
    {
      ZOParticleSystemDonk* beam = ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), flagship);
      beam->SetParticleSystem(ZFCreateObjectOfClass<ZOParticleSystem>(ZUID(), flagship));
      flagship->AddVisibleDonk(beam);
      SkirmishMuzzle muzzle;
      muzzle.mFlashDonk = beam;
      flagship->mVexbeamMuzzles.Append(muzzle);
    }
    flagship->mUseAutoVexbeams = 1;
    flagship->mVexbeamBeamHalfWidth = 0.5f;
    flagship->mTimeBetweenVexbeamDamageReplication = 0.5f;
    flagship->mLastVexbeamDamageReplication = gGameTime;
    flagship->mDamageScaler = 1.0f;
    flagship->mVexbeamDamageToFlagShipScaler = 1.0f;
    flagship->mVexbeamDamageToBomberScaler = 1.0f;
    flagship->mVexbeamDamageToFighterScaler = 1.0f;
    flagship->mVexbeamDamageToMissileFrigateScaler = 1.0f;
    return flagship;
  }

  // An enemy (faction 2) ship of inClass with a body and health 100.
  SkirmishShip* MakeEnemy(const ZCVector3& inLocation, ZOClass* inClass = nullptr)
  {
    SkirmishShip* ship = MakePilotedShip(2, inLocation, inClass);
    ship->mCanBlock = 1;
    Body(ship);
    return ship;
  }

  static ZOParticleSystemDonk* Beam(SkirmishFlagShip* inFlagship, int32 inMuzzle)
  {
    return static_cast<ZOParticleSystemDonk*>(inFlagship->mVexbeamMuzzles[inMuzzle].mFlashDonk);
  }

  // Which muzzles' beams are lit, as a string of 0 and 1.
  static std::string LitBeams(SkirmishFlagShip* inFlagship)
  {
    std::string lit;
    for (int32 i = 0; i < inFlagship->mVexbeamMuzzles.GetLength(); ++i)
      lit += Beam(inFlagship, i)->IsSpawning() ? '1' : '0';
    return lit;
  }

  // The beams' targets, their muzzles and their trace, as one frame runs them.
  static void RunBeams(SkirmishFlagShip* inFlagship)
  {
    inFlagship->FindVexbeamTargets();
    inFlagship->UpdateVexbeams();
  }

  SkirmishFlagShipGun* mGun = nullptr;
  ZTBoxSweeps mSweeps;
};
