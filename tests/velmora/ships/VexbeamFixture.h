// A flagship with automatic Vexbeams among enemy ships whose box donks stand in the octree, so
// the beams' sweeps meet them there.
#pragma once

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/particles/Particles.h"
#include "engine/physics/Octree.h"
#include "tests/velmora/weapons/MineWorldFixture.h"
#include "velmora/ships/ShipVariants.h"

// The sweeps against the boxes of the bodies given (plain box donks answer no sweep of their
// own): a sphere's path through each box grown by its radius, the nearest blocking hit first.
class ZTBoxSweeps : public ZISweepOverride
{
public:
  bool Sweep(int32, ZCSweepInfo& ioSweep, uint32) override
  {
    ioSweep.mHits.Reset();
    ioSweep.mFirstMovementBlockingHit = ZCSweepInfo::NoBlockingHit();
    float nearest = kNoBlockingHitT;
    for (ZOVisibleDonk* body : mBodies)
    {
      if (body == ioSweep.mMainDonk || !body->mIsMovementColliding || !body->mOwner)
        continue;
      float t = 0.0f;
      if (!Enters(ioSweep, body, t))
        continue;
      ZCHitRecord hit = {};
      hit.mHitDonk = body;
      hit.mTParam = t;
      hit.mLocation = ioSweep.mCurLocation + ioSweep.mDeltaMove * t;
      hit.mNormal = ioSweep.mDeltaMove * -1.0f;
      hit.mNormal.NormalizeIfNonZero();
      ioSweep.mHits.Append(hit);
      if (body->mIsMovementBlocking && t < nearest)
      {
        nearest = t;
        ioSweep.mFirstMovementBlockingHit = hit;
      }
    }
    return !ioSweep.mHits.IsEmpty();
  }

  // Where along the move (0 to 1) the sphere first touches the body's box, if it does.
  static bool Enters(const ZCSweepInfo& inSweep, ZOVisibleDonk* inBody, float& outT)
  {
    const ZCVector3 at = inBody->mOwner->mLocation;
    const ZCBox3& box = inBody->mLocalBoundingBox;
    const float low[3] = {at.mX + box.mMin.mX - inSweep.mRadius, at.mY + box.mMin.mY - inSweep.mRadius,
                          at.mZ + box.mMin.mZ - inSweep.mRadius};
    const float high[3] = {at.mX + box.mMax.mX + inSweep.mRadius, at.mY + box.mMax.mY + inSweep.mRadius,
                           at.mZ + box.mMax.mZ + inSweep.mRadius};
    const float start[3] = {inSweep.mCurLocation.mX, inSweep.mCurLocation.mY, inSweep.mCurLocation.mZ};
    const float move[3] = {inSweep.mDeltaMove.mX, inSweep.mDeltaMove.mY, inSweep.mDeltaMove.mZ};
    float enter = 0.0f;
    float leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
      if (move[axis] == 0.0f)
      {
        if (start[axis] < low[axis] || start[axis] > high[axis])
          return false;
        continue;
      }
      float a = (low[axis] - start[axis]) / move[axis];
      float b = (high[axis] - start[axis]) / move[axis];
      if (a > b)
        std::swap(a, b);
      enter = std::max(enter, a);
      leave = std::min(leave, b);
      if (enter > leave)
        return false;
    }
    outT = enter;
    return true;
  }

  std::vector<ZOVisibleDonk*> mBodies;
};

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
