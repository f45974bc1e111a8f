// Wormhole triggers in the pilot's world: a local human pilot (faction 1) flying a fighter at the
// origin, wormholes without tubes, triggers with their script triggers counted, the designers'
// message boxes and fatal stops recorded, and the member replications the code asks for.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/net/MemberReplicationPending.h"
#include "engine/net/NetManager.h"
#include "foundation/io/IniCache.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/DesignerStops.h"
#include "tests/velmora/pilots/PilotFixture.h"
#include "velmora/rules/GameTriggers.h"
#include "velmora/rules/Skirmhole.h"
#include "velmora/rules/WormholeTrigger.h"

class ZTWormholeTest : public ZTPilotTest, public ZTDesignerStops
{
public:
  void SetUp() override
  {
    ZTPilotTest::SetUp();
    if (HasFatalFailure())
      return;
    CaptureDesignerStops();
    ZFClearPendingMemberReplications();
  }

  void TearDown() override
  {
    ReleaseDesignerStops();
    ZTPilotTest::TearDown();
  }

  Skirmhole* MakeSkirmhole(const ZCVector3& inLocation = ZCVector3(0.0f, 0.0f, 0.0f))
  {
    return static_cast<Skirmhole*>(
        mUniverse->SpawnEntity(Skirmhole::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
  }

  // A closed trigger at inLocation with inWormholes wormholes, opening 1 s, open 3 s, closing 4 s,
  // on a channel of its own (a host replicates it).
  WormholeTrigger* MakeTrigger(int32 inWormholes = 1, const ZCVector3& inLocation = ZCVector3(0.0f, 0.0f, 0.0f))
  {
    WormholeTrigger* trigger = static_cast<WormholeTrigger*>(
        mUniverse->SpawnEntity(WormholeTrigger::sClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
    for (int32 i = 0; i < inWormholes; ++i)
      trigger->mSkirmhole.Append(MakeSkirmhole());
    trigger->mOpeningDuration = 1.0f;
    trigger->mOpenDuration = 3.0f;
    trigger->mClosingDuration = 4.0f;
    trigger->mShouldReplicate = 1;
    trigger->mShouldCreateNetChannel = 1;
    trigger->mNetChannelIndex = 40 + mTriggerCount++;
    return trigger;
  }

  // A script trigger of class T on inTrigger's own list, ready to fire.
  template <class T>
  ZOStrudelTrigger* Listen(WormholeTrigger* inTrigger)
  {
    T* listener = ZFCreateObjectOfClass<T>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    listener->mIsTriggerable = 1;
    listener->mHasTriggered = 1;
    inTrigger->mStrudelTriggers.Append(listener);
    return listener;
  }

  // inShip starts touching inTrigger, as the collision code reports it.
  static void Touch(WormholeTrigger* inTrigger, SkirmishShip* inShip)
  {
    inTrigger->mCollidingEntities.Append(inShip);
    inShip->mCollidingEntities.Append(inTrigger);
    ZCHitRecord hit{};
    inTrigger->HandleImpact(inShip, &hit);
  }

  // The members replicated since the last clear, by name, in order.
  static std::vector<std::u16string> Replicated(const ZONetworkObject* inObject)
  {
    std::vector<std::u16string> names;
    for (const ZCPendingMemberReplication& sent : ZFGetPendingMemberReplications())
      if (sent.mObject == inObject)
        names.emplace_back(sent.mMemberID.ToString().GetCString());
    return names;
  }

  static ZUString Localized(const ZChar* inKey) { return gIniCache.GetLocalizedString(inKey); }

  int32 mTriggerCount = 0;
};
