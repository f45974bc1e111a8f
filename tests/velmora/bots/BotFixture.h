// Bots in a running skirmish game: two teams (factions 1 and 2), a master brain with two names
// per faction, a fighter and a support-ship template, and a bot brain template that flies the
// fighter for either faction. Bots are made the way the game makes them (the game logic's
// SpawnAvatar, then SpawnMainEntity); message boxes and fatal errors are recorded, not shown.
// ZTRecordingComponent is an AI component that counts what its controller tells it.
#pragma once

#include <string>
#include <vector>

#include "engine/ai/AIComponents.h"
#include "engine/net/MemberReplicationPending.h"
#include "engine/net/NetRole.h"
#include "engine/world/Teams.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/DesignerStops.h"
#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"

#define ZTRECORDINGCOMPONENT_MEMBERS(X)

class ZTRecordingComponent : public ZOAIComponent
{
public:
  // What the controllers told every recording component, in order (the object is created with
  // its registered layout alone, so the log lives outside it).
  struct Event
  {
    const ZOAIComponent* mComponent;
    char mKind;  // 't' tick, 'a' attacked, 's' state
    int32 mState;
    ZOAvatar* mAttacker;
  };
  static std::vector<Event>& Log()
  {
    static std::vector<Event> sLog;
    return sLog;
  }

  void Tick() override { Log().push_back({this, 't', 0, nullptr}); }
  void OnAttackedBy(ZOAvatar* inAttacker) override { Log().push_back({this, 'a', 0, inAttacker}); }
  void OnAIStateChanged(int32 inKind) override { Log().push_back({this, 's', inKind, nullptr}); }

  int32 Count(char inKind) const
  {
    int32 count = 0;
    for (const Event& event : Log())
      count += event.mComponent == this && event.mKind == inKind ? 1 : 0;
    return count;
  }
  std::vector<int32> States() const
  {
    std::vector<int32> states;
    for (const Event& event : Log())
      if (event.mComponent == this && event.mKind == 's')
        states.push_back(event.mState);
    return states;
  }
  ZOAvatar* LastAttacker() const
  {
    ZOAvatar* attacker = nullptr;
    for (const Event& event : Log())
      if (event.mComponent == this && event.mKind == 'a')
        attacker = event.mAttacker;
    return attacker;
  }

  ZREFL_REFLECTED_CLASS(ZTRecordingComponent)
};

class ZTBotTest : public ZTShipWorldTest, public ZTDesignerStops
{
public:
  void SetUp() override
  {
    ZTShipWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    CaptureDesignerStops();
    RegisterTestClass<ZTRecordingComponent>(u"ZTRecordingComponent", ZOAIComponent::sClass);
    ZTRecordingComponent::Log().clear();

    mSkirmish->mTeamClass = ZOTeam::sClass;
    mSkirmish->mDefaultTeamCount = 2;
    mSkirmish->mTeams.Reset();
    ASSERT_EQ(mSkirmish->CreateTeams(), 2);
    mSkirmish->mAvatarTemplate = SkirmishAvatar::sClass;
    mSkirmish->mAvatarLogicTemplate = SkirmishAvatarLogic::sClass;
    mSkirmish->mGameStage = 1;

    mFighter = ShipTemplate(SkirmishShip::sClass);
    mSupport = ShipTemplate(SkirmishSupportShip::sClass);
    mBrainTemplate = static_cast<SkirmishLocalAIBrain*>(
        ZFCreateObject(SkirmishLocalAIBrain::sClass, ZUID(), mSkirmish, ZO_NO_TEMPLATE, nullptr, 0));
    mBrainTemplate->SetFlags(EOF_IsTemplate);
    for (int32 faction = 1; faction <= 2; ++faction)
      mBrainTemplate->mAvailableShips.Append(Ships(faction, {mFighter}));
    mBrainTemplate->mCanRespawn = 1;
    mBrainTemplate->mDecoyDuration = 10.0f;
    mSkirmish->mAIBrainTemplate = mBrainTemplate;

    mMaster = ZFCreateObjectOfClass<SkirmishAIMasterBrain>(ZUID(u"Master", 2), mSpawnSector->GetAbsoluteContainer());
    mSkirmish->mMasterBrain = mMaster;
    for (const char16_t* name : {u"Arv1", u"Arv2"})
      mMaster->mAvailableArvBotNames.Append(ZUString(name));
    for (const char16_t* name : {u"Ket1", u"Ket2"})
      mMaster->mAvailableKetBotNames.Append(ZUString(name));
    ZFClearPendingMemberReplications();
  }

  void TearDown() override
  {
    ReleaseDesignerStops();
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    mSkirmish->mMasterBrain = nullptr;
    ZTShipWorldTest::TearDown();
  }

  ZEEntity* ShipTemplate(ZOClass* inClass)
  {
    ZEEntity* ship = static_cast<ZEEntity*>(ZFCreateObject(inClass, ZUID(), mSkirmish, ZO_NO_TEMPLATE, nullptr, 0));
    ship->SetFlags(EOF_IsTemplate);
    return ship;
  }

  static ZCSkirmishShipAIBrainFactionSpawnInfo Ships(int32 inFaction, std::initializer_list<ZEEntity*> inTemplates)
  {
    ZCSkirmishShipAIBrainFactionSpawnInfo info;
    info.mFaction = inFaction;
    for (ZEEntity* shipTemplate : inTemplates)
      info.mShipTemplates.Append(shipTemplate);
    return info;
  }

  // A bot made by the game logic on team inTeam (0: faction 1, 1: faction 2), not yet flying and
  // not on the roster.
  SkirmishLocalAIBrain* SpawnBot(int32 inTeam)
  {
    ZOAvatar* avatar = mSkirmish->SpawnAvatar(true, true, mSkirmish->mTeams[inTeam]);
    return ZFGetSkirmishLocalAIBrain(avatar);
  }

  // The bot's avatar logic.
  static SkirmishAvatarLogic* LogicOf(SkirmishLocalAIBrain* inBot)
  {
    ZOObject* owner = inBot->mAvatar->mAvatarLogic ? inBot->mAvatar->mAvatarLogic->GetInterfaceOwner() : nullptr;
    return static_cast<SkirmishAvatarLogic*>(owner);
  }

  // The bot's next ship spawns at the origin; answers it.
  SkirmishShip* Fly(SkirmishLocalAIBrain* inBot)
  {
    const ZCVector3 location(0.0f, 0.0f, 0.0f);
    const ZCEulerRot rotation(0, 0, 0);
    mSkirmish->SpawnMainEntity(inBot->mAvatar, &location, &rotation);
    return inBot->GetShip();
  }

  // A component template of inClass.
  ZOAIComponent* ComponentTemplate(ZOClass* inClass)
  {
    ZOAIComponent* component =
        static_cast<ZOAIComponent*>(ZFCreateObject(inClass, ZUID(), mSkirmish, ZO_NO_TEMPLATE, nullptr, 0));
    component->SetFlags(EOF_IsTemplate);
    return component;
  }

  SkirmishAIMasterBrain* mMaster = nullptr;
  SkirmishLocalAIBrain* mBrainTemplate = nullptr;
  ZEEntity* mFighter = nullptr;
  ZEEntity* mSupport = nullptr;
};
