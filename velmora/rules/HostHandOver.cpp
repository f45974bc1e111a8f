// The skirmish side of a host hand-over: the machine that has just become the host takes over
// what only a host keeps (the bot coordinator and its roster), puts every ship back in a state
// without the old host's effects, hands each ship its powerup level again, and pushes the
// level's members in full to every connection, since the clients may hold values the old host
// never sent them.
#include "engine/core/Zarnith.h"
#include "engine/net/NetManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/AvatarLogic.h"
#include "engine/world/Entities.h"
#include "engine/world/Inventory.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Universe.h"
#include "foundation/object/ObjectIterators.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/objects/ObjectsUsedForShips.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/GambitPowerups.h"
#include "velmora/rules/SkirmishGameLogic.h"

namespace
{
constexpr int32 kStageNotStarted = 0;
constexpr int32 kStageRunning = 1;
constexpr int32 kStageEnded = 2;

// Every effect template (a class's own object template excluded: no designer made it) ends on
// inShip, so that nothing the old host applied lingers.
void EndEffectsOn(ZEEntity* inShip)
{
  if (!SkirmishGambitPowerupEffect::sClass)
    return;
  // Gathered first: the walk must not see the object table change under it.
  ZUArray<SkirmishGambitPowerupEffect*> templates;
  for (ZUObjectIterator<SkirmishGambitPowerupEffect> it(SkirmishGambitPowerupEffect::sClass,
                                                        EOF_IsGarbage | EOF_IsDestroyed);
       it.IsValid(); it.Next())
  {
    SkirmishGambitPowerupEffect* effect = it.GetCurrent();
    if (effect->IsTemplate() && effect != effect->mClass->mObjectTemplate)
      templates.Append(effect);
  }
  for (SkirmishGambitPowerupEffect* effect : templates)
    effect->OnExpired(inShip);
}

// The first inLevel objects of the last ladder of the common pickup depot that lists the ship's
// template (all of them when it holds fewer), once each.
void HandOutLevel(SkirmishGameLogic* inLogic, ZEEntity* inShip, int32 inLevel)
{
  ZCInventory* inventory = inShip->GetInventory();
  const ObjectsUsedForShips* ladder = ZFLastLadderFor(inLogic->mCommonPickupTemplate, ZFEntityTemplateOf(inShip));
  if (!inventory || !ladder)
    return;
  for (int32 i = 0; i < inLevel && i < ladder->mDispensedObjects.GetLength(); ++i)
    if (ladder->mDispensedObjects[i])
      inventory->AddItem(ladder->mDispensedObjects[i], 1);
}
}  // namespace

void SkirmishGameLogic::HandleBecameHost()
{
  mMasterBrain = ZFCreateObjectOfClass<SkirmishAIMasterBrain>(ZUID(), this);
  if (mMasterBrain)
    mMasterBrain->InitBotNames();

  if (mGameStage == kStageEnded)
    ShowGameEndedMenu();
  else if (mGameStage == kStageNotStarted)
    ShowPregameMenu();

  ZOClass* botBrainClass = ZFFindGameClass(u"SkirmishLocalAIBrain");
  if (gUniverse)
  {
    for (ZOAvatar* avatar : gUniverse->mAvatars)
    {
      if (!avatar)
        continue;
      LinkSkirmishAvatarLogic(avatar);
      ZOObject* brain = avatar->mBrain ? avatar->mBrain->GetInterfaceOwner() : nullptr;
      if (mMasterBrain && botBrainClass && brain && brain->IsOfClass(botBrainClass))
      {
        mMasterBrain->mAIBrains.Append(static_cast<SkirmishLocalAIBrain*>(brain));
        mMasterBrain->mAvailableArvBotNames.Remove(avatar->mPlayerName);
        mMasterBrain->mAvailableKetBotNames.Remove(avatar->mPlayerName);
      }
      if (mGameStage == kStageRunning)
        if (SkirmishLocalHumanBrain* human = ZFGetSkirmishLocalHumanBrain(avatar))
          human->HandlePowerupReceived(nullptr);
      ZEEntity* ship = avatar->mMainEntity;
      if (!ship)
        continue;
      EndEffectsOn(ship);
      const int32 level = SkirmishAvatar::sClass && avatar->IsOfClass(SkirmishAvatar::sClass)
                              ? static_cast<SkirmishAvatar*>(avatar)->mPowerupCount
                              : 0;
      if (level > 0)
        HandOutLevel(this, ship, level);
    }
  }

  if (ZUNetManager* manager = ZUNetManager::sInstance)
  {
    // A copy: sending may drop a connection that fails.
    const ZUArray<ZUNetConnection*> connections = manager->mConnections;
    for (ZUNetConnection* connection : connections)
      SendMemberVarsToConnection(connection, true);
  }

  if (ZOLocalBrain* only = gUniverse ? gUniverse->GetOnlyLocalBrain() : nullptr)
    if (SkirmishLocalHumanBrain::sClass && only->IsOfClass(SkirmishLocalHumanBrain::sClass))
      static_cast<SkirmishLocalHumanBrain*>(only)->mDesiredShipTemplate = nullptr;

  if (CanAddBot() && mMasterBrain)
  {
    mMasterBrain->AddBot();
    BalanceTeams(1, 0);
  }
}
