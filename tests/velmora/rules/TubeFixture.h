// Wormholes and their tubes in the ship world: a tube over a curve of given keys, a wormhole that
// owns one, and a local pilot whose ship may travel it.
#pragma once

#include <initializer_list>

#include "engine/world/LocalBrain.h"
#include "foundation/object/Interpolator.h"
#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/rules/Skirmhole.h"
#include "velmora/rules/SkirmholeDonk.h"
#include "velmora/rules/WormholeTrigger.h"

class ZTTubeTest : public ZTShipWorldTest
{
public:
  // A wormhole trigger at inLocation whose animations take no time.
  WormholeTrigger* MakeTriggerAt(const ZCVector3& inLocation)
  {
    auto* trigger = static_cast<WormholeTrigger*>(
        mUniverse->SpawnEntity(WormholeTrigger::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
    if (trigger)
    {
      trigger->mOpeningDuration = 0.0f;
      trigger->mClosingDuration = 0.0f;
      trigger->mWormholeZOffset = 0.0f;
    }
    return trigger;
  }

  struct Key
  {
    float mInput;
    ZCVector3 mPoint;
    ZCVector3 mTangent;
    int32 mType;
  };

  // A tube over inKeys with frames every inSpacing, cached; no owner.
  SkirmholeDonk* MakeTube(std::initializer_list<Key> inKeys, float inSpacing)
  {
    SkirmholeDonk* tube = ZFCreateObjectOfClass<SkirmholeDonk>(ZUID(), nullptr);
    tube->mCurve.mCurveData.Clear();
    for (const Key& key : inKeys)
      tube->mCurve.AddPoint(key.mInput, key.mPoint, key.mTangent, key.mType);
    tube->mDistBetweenCachedPoints = inSpacing;
    tube->mUVTiling = ZCVector2(1.0f, 1.0f);
    tube->CacheCurvePoints();
    return tube;
  }

  // A straight tube along +X: inLength units with the curve's parameter equal to the distance.
  SkirmholeDonk* MakeStraightTube(float inLength, float inSpacing)
  {
    return MakeTube({{0.0f, ZCVector3(0, 0, 0), ZCVector3(1, 0, 0), EIT_Linear},
                     {inLength, ZCVector3(inLength, 0, 0), ZCVector3(1, 0, 0), EIT_Linear}},
                    inSpacing);
  }

  // A wormhole at inLocation owning a straight tube of inLength (spacing 1).
  Skirmhole* MakeTubeWormhole(const ZCVector3& inLocation, float inLength)
  {
    Skirmhole* wormhole = MakeSkirmhole(inLocation);
    if (!wormhole)
      return nullptr;
    SkirmholeDonk* tube = MakeStraightTube(inLength, 1.0f);
    tube->mOwner = wormhole;
    wormhole->mMainDonk = tube;
    return wormhole;
  }

  // A local human pilot (controller 0) flying inShip.
  ZOAvatar* MakeLocalPilot(SkirmishShip* inShip)
  {
    ZOAvatar* avatar = MakeAvatar(true);
    ZOLocalBrain* brain = ZFCreateObjectOfClass<ZOLocalBrain>(ZUID(), nullptr);
    brain->mAvatar = avatar;
    avatar->mBrain = brain;
    avatar->mMainEntity = inShip;
    inShip->mAvatar = avatar;
    if (mUniverse->mLocalPlayerAvatars.GetLength() == 0)
      mUniverse->mLocalPlayerAvatars.Append(avatar);
    else
      mUniverse->mLocalPlayerAvatars[0] = avatar;
    return avatar;
  }
};
