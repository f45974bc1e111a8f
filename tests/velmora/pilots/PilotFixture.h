// A human pilot in the session world: a skirmish avatar of faction 1 on controller 0 with a
// SkirmishLocalHumanBrain, its HUD on top of the headless main window, flying a fighter at the
// origin (top speed 1, air speed 10, yaw speed 1, boost from half energy).
#pragma once

#include "engine/ui/UIElements.h"
#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "windows/window/HeadlessWindowManager.h"

class ZTPilotTest : public ZTShipWorldTest
{
public:
  void SetUp() override
  {
    ZTShipWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_EQ(gWindowManager, nullptr);
    new ZUHeadlessWindowManager;
    mView = gWindowManager->mMainWindow;
    mHUDTemplate = MakeScreenTemplate();

    mAvatar = ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(u"Avatar", 2), mSpawnSector->GetAbsoluteContainer());
    mAvatar->mIsHumanControlled = 1;
    mAvatar->mFaction = 1;
    mUniverse->mAvatars.Append(mAvatar);
    mBrain = static_cast<SkirmishLocalHumanBrain*>(ZFCreateObject(
        SkirmishLocalHumanBrain::sClass, ZUID(u"Pilot", 2), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    mBrain->mControllerId = 0;
    mBrain->mAvatar = mAvatar;
    mAvatar->mBrain = static_cast<ZOLocalBrainInterface*>(static_cast<ZOLocalBrain*>(mBrain));
    while (mUniverse->mLocalPlayerAvatars.GetLength() < 1)
      mUniverse->mLocalPlayerAvatars.Append(nullptr);
    mUniverse->mLocalPlayerAvatars[0] = mAvatar;
    mBrain->mHUDScreenTemplate = mHUDTemplate;
    mBrain->ZOLocalBrain::CreateHUDScreen();
    mBrain->mCanShoot = 1;

    mShip = MakeShip();
    ASSERT_NE(mShip, nullptr);
    mShip->mAvatar = mAvatar;
    mAvatar->mMainEntity = mShip;
    mShip->mMaxYawSpeed = 10000;
    mShip->mCachedYawSpeed = 1.0f;
    mShip->mAirSpeed = 10.0f;
    mShip->mCachedTopSpeed = 1.0f;
    mShip->mTopSpeedMod = 1.0f;
    mShip->mBoostAmount = 2.0f;
    mShip->mEnableBoostMode = 1;
    mShip->mBoostMinimumPercentEnergyNeeded = 0.5f;
  }

  void TearDown() override
  {
    // The brain lets go of the window's HUD and camera view before the window goes.
    if (mBrain)
      mBrain->ReleaseLocalState();
    ZFDeleteWindowManager();
    for (ZOUIScreen* screen : mTemplates)
      screen->SetIsRoot(false);
    ZTShipWorldTest::TearDown();
  }

  ZOUIScreen* MakeScreenTemplate()
  {
    ZOUIScreen* screen =
        static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    screen->SetIsRoot(true);
    screen->SetFlags(EOF_IsTemplate);
    mTemplates.push_back(screen);
    return screen;
  }

  // The achievements the pilot unlocked through the profile, in order.
  std::vector<int64> Achievements() const
  {
    std::vector<int64> ids;
    for (const auto& call : mProfile->mCalls)
      if (call.mName == "UnlockAchievement")
        ids.push_back(call.mArguments[1]);
    return ids;
  }

  int32 Press(int32 inCode) { return mBrain->HandleInput(0, inCode, EIET_Press, 1.0f); }
  int32 Release(int32 inCode) { return mBrain->HandleInput(0, inCode, EIET_Release, 0.0f); }
  int32 Stick(int32 inCode, float inValue) { return mBrain->HandleAnalogInput(0, inCode, 0, inValue); }

  ZURenderView* mView = nullptr;
  ZOUIScreen* mHUDTemplate = nullptr;
  std::vector<ZOUIScreen*> mTemplates;
  SkirmishAvatar* mAvatar = nullptr;
  SkirmishLocalHumanBrain* mBrain = nullptr;
  SkirmishShip* mShip = nullptr;
};
