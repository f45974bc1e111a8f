// A survival logic running in the gun world: two teams (the enemy's named "Kethrin"), human
// faction 1 against bot faction 2, the game under way; ships flown by skirmish avatars.
#pragma once

#include "engine/ui/UIElements.h"
#include "engine/world/Teams.h"
#include "engine/world/WorldEngineFace.h"
#include "tests/velmora/weapons/GunWorldFixture.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/SkirmishSurvivalGameLogic.h"

class ZTSurvivalTest : public ZTGunWorldTest
{
public:
  void SetUp() override
  {
    ZTGunWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    mSurvival = static_cast<SkirmishSurvivalGameLogic*>(MakeGameLogic(SkirmishSurvivalGameLogic::sClass));
    ASSERT_NE(mSurvival, nullptr);
    mSurvival->mTeamClass = ZOTeam::sClass;
    mSurvival->mDefaultTeamCount = 2;
    mSurvival->mTeams.Reset();
    mSurvival->CreateTeams();
    ASSERT_EQ(mSurvival->mTeams.GetLength(), 2);
    mSurvival->mTeams[1]->mTeamName = u"Kethrin";
    mSurvival->mPlayerFaction = 1;
    mSurvival->mAIFaction = 2;
    mSurvival->mGameStage = 1;
    mSavedTimeScale = gTimeScale;
    mSavedSavedTimeScale = gSavedTimeScale;
  }

  void TearDown() override
  {
    ZFSetGamePaused(0);
    gTimeScale = mSavedTimeScale;
    gSavedTimeScale = mSavedSavedTimeScale;
    ZTGunWorldTest::TearDown();
  }

  // A ship flown by a new skirmish avatar (human or bot); a human is the only local player, in
  // controller slot inSlot.
  SkirmishShip* Pilot(bool inHuman, int32 inSlot = 0)
  {
    SkirmishShip* ship = MakeShip();
    SkirmishAvatar* avatar = ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    avatar->mIsHumanControlled = inHuman ? 1 : 0;
    avatar->mFaction = inHuman ? 1 : 2;
    mUniverse->mAvatars.Append(avatar);
    avatar->mMainEntity = ship;
    ship->mAvatar = avatar;
    ship->mFaction = avatar->mFaction;
    if (inHuman)
    {
      while (mUniverse->mLocalPlayerAvatars.GetLength() <= inSlot)
        mUniverse->mLocalPlayerAvatars.Append(nullptr);
      for (int32 i = 0; i < mUniverse->mLocalPlayerAvatars.GetLength(); ++i)
        mUniverse->mLocalPlayerAvatars[i] = i == inSlot ? avatar : nullptr;
    }
    return ship;
  }

  // The first local player with a human pilot's brain and no ship.
  SkirmishLocalHumanBrain* LocalHuman()
  {
    ZOAvatar* avatar = AddLocalPlayer(0, SkirmishLocalHumanBrain::sClass);
    return static_cast<SkirmishLocalHumanBrain*>(avatar->GetLocalBrain());
  }

  static SkirmishAvatar* AvatarOf(SkirmishShip* inShip) { return static_cast<SkirmishAvatar*>(inShip->mAvatar); }

  SkirmishSurvivalGameLogic* mSurvival = nullptr;
  float mSavedTimeScale = 1.0f;
  float mSavedSavedTimeScale = 1.0f;
};
