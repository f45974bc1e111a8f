// Pilots that fly in formations: each a skirmish avatar in the universe's list with its avatar
// logic and a ship of its own, in the session world of ZTShipWorldTest.
#pragma once

#include <vector>

#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"

class ZTFormationTest : public ZTShipWorldTest
{
public:
  struct Pilot
  {
    SkirmishAvatar* mAvatar = nullptr;
    SkirmishAvatarLogic* mLogic = nullptr;
    SkirmishShip* mShip = nullptr;
  };

  // A pilot of inFaction whose ship is at inLocation, in no formation.
  Pilot MakePilot(const ZCVector3& inLocation = ZCVector3(0.0f, 0.0f, 0.0f), int32 inFaction = 1)
  {
    Pilot pilot;
    ZOObject* container = mSpawnSector->GetAbsoluteContainer();
    pilot.mAvatar = ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(u"Wingpilot", 2), container);
    pilot.mAvatar->mFaction = inFaction;
    mUniverse->mAvatars.Append(pilot.mAvatar);
    pilot.mLogic = ZFCreateObjectOfClass<SkirmishAvatarLogic>(ZUID(u"WingpilotLogic", 2), container);
    pilot.mLogic->mAvatar = pilot.mAvatar;
    pilot.mAvatar->mAvatarLogic = pilot.mLogic;
    pilot.mShip = MakeShip(nullptr, inLocation);
    pilot.mShip->mAvatar = pilot.mAvatar;
    pilot.mShip->mFaction = inFaction;
    pilot.mShip->mLocationInWing = -1;
    pilot.mShip->mIsFormationLeader = 0;
    pilot.mShip->mOurCurrentFormation = nullptr;
    pilot.mAvatar->mMainEntity = pilot.mShip;
    return pilot;
  }

  std::vector<Pilot> MakePilots(int32 inCount)
  {
    std::vector<Pilot> pilots;
    for (int32 i = 0; i < inCount; ++i)
      pilots.push_back(MakePilot(ZCVector3(float(i) * 10.0f, 0.0f, 0.0f)));
    return pilots;
  }

  // A formation in the game logic's list, free, as an earlier game left it.
  SkirmishFormation* AddFreeFormation()
  {
    SkirmishFormation* formation = ZFCreateObjectOfClass<SkirmishFormation>(ZUID(), mSkirmish);
    formation->mIsInUse = 0;
    mSkirmish->mFormations.Append(formation);
    return formation;
  }

  // inLeader leads and inWingmen follow, joined one after the other.
  static void Form(const Pilot& inLeader, std::initializer_list<Pilot> inWingmen)
  {
    for (const Pilot& wingman : inWingmen)
      wingman.mLogic->JoinFormation(inLeader.mShip);
  }

  static std::vector<SkirmishShip*> Wingmen(const SkirmishFormation* inFormation)
  {
    std::vector<SkirmishShip*> ships;
    for (SkirmishShip* ship : inFormation->mWingmen)
      ships.push_back(ship);
    return ships;
  }

  static bool IsFree(const SkirmishShip* inShip)
  {
    return !inShip->mOurCurrentFormation && !inShip->mIsFormationLeader;
  }
};
