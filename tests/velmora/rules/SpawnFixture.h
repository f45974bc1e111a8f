// The survival game ready to make bots the way a level's spawners do: avatars and avatar logic
// from their classes, bot brains from a template, a master brain, ship templates "A" and "B", and
// player generators placed where the test wants them. Frame(clock) ticks one run of a spawner at that
// game clock and answers the outputs it chose.
#pragma once

#include <memory>
#include <vector>

#include "engine/net/NetRole.h"
#include "engine/world/EntityFactory.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/script/StrudelOpsFixture.h"
#include "tests/velmora/rules/SurvivalFixture.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/rules/SpawnOperations.h"

class ZTSpawnTest : public ZTStrudelOpsTestOn<ZTSurvivalTest>
{
public:
  void SetUp() override
  {
    ZTStrudelOpsTestOn<ZTSurvivalTest>::SetUp();
    if (HasFatalFailure())
      return;
    mSurvival->mAvatarTemplate = SkirmishAvatar::sClass;
    mSurvival->mAvatarLogicTemplate = SkirmishAvatarLogic::sClass;
    mSurvival->mInSurvivalMode = 1;
    mSurvival->mMaxNumberOfBots = 100;
    mMaster = ZFCreateObjectOfClass<SkirmishAIMasterBrain>(ZUID(u"Master", 2),
                                                           mSpawnSector->GetAbsoluteContainer());
    mSurvival->mMasterBrain = mMaster;
    mShipA = ShipTemplate(u"ShipA");
    mShipB = ShipTemplate(u"ShipB");
    // The bot brain's template: ship A for either faction, and the player-attack state, whose
    // bots carry no name.
    SkirmishLocalAIBrain* brain = static_cast<SkirmishLocalAIBrain*>(ZFCreateObject(
        SkirmishLocalAIBrain::sClass, ZUID(u"BotBrain", 1), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    for (int32 faction = 1; faction <= 2; ++faction)
    {
      ZCSkirmishShipAIBrainFactionSpawnInfo ships;
      ships.mFaction = faction;
      ships.mShipTemplates.Append(mShipA);
      brain->mAvailableShips.Append(ships);
    }
    brain->mCurrentState = ESBS_PlayerAttack;
    brain->mCanRespawn = 1;
    mSurvival->mAIBrainTemplate = brain;
    gGameTime = 0.0f;
  }

  void TearDown() override
  {
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    mSurvival->mMasterBrain = nullptr;
    mRecord.mOperationInstanceData = nullptr;
    mData.reset();
    ZTStrudelOpsTestOn<ZTSurvivalTest>::TearDown();
  }

  ZEEntity* ShipTemplate(const char16_t* inName)
  {
    ZEEntity* ship = static_cast<ZEEntity*>(ZFCreateObject(
        SkirmishShip::sClass, ZUID(inName, 1), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    ship->SetFlags(EOF_IsTemplate);
    return ship;
  }

  ZEPlayerGenerator* Generator(const ZCVector3& inLocation, int32 inYaw = 0)
  {
    return static_cast<ZEPlayerGenerator*>(mUniverse->SpawnEntity(ZEPlayerGenerator::sClass, inLocation,
                                                                  ZCEulerRot(0, inYaw, 0), nullptr, nullptr));
  }

  // The run record a spawner ticks, with inData as its instance data (owned here).
  void StartRun(ZOStrudelSustainedOperation* inOperation, ZUOperationInstanceData* inData)
  {
    mData.reset(inData);
    mRecord.mSustainedOperation = inOperation;
    mRecord.mDurationInstanced = 0.0f;
    mRecord.mIsPaused = 0;
    mRecord.mInstancingInputIndex = 0;
    mRecord.mOperationInstanceData = inData;
  }

  struct FrameResult
  {
    bool mFinished = false;
    std::vector<int32> mOutputs;
  };
  FrameResult Frame(float inClock)
  {
    gGameTime = inClock;
    ZUArray<int32> outputs;
    FrameResult result;
    result.mFinished = mRecord.mSustainedOperation->Tick(&mEnv, &mRecord, &outputs);
    result.mOutputs.assign(outputs.begin(), outputs.end());
    return result;
  }

  // Every avatar the game logic made for a bot, in order.
  std::vector<ZOAvatar*> Bots() const
  {
    std::vector<ZOAvatar*> bots;
    for (ZOAvatar* avatar : mUniverse->mAvatars)
      if (avatar && avatar->IsAIControlled())
        bots.push_back(avatar);
    return bots;
  }

  // The templates of the bots' ships in spawn order (null for a bot without a ship).
  std::vector<const ZEEntity*> BotShipTemplates() const
  {
    std::vector<const ZEEntity*> templates;
    for (const ZOAvatar* bot : Bots())
      templates.push_back(bot->mMainEntity ? bot->mMainEntity->mTemplate->AsEntity() : nullptr);
    return templates;
  }

  SkirmishAIMasterBrain* mMaster = nullptr;
  ZEEntity* mShipA = nullptr;
  ZEEntity* mShipB = nullptr;
  ZCStrudelSustainedOperationInstance mRecord{};
  std::unique_ptr<ZUOperationInstanceData> mData;
};
