// The return to the start sector ends the online session and the match search, then saves the
// settings of every local player whose brain is a local brain, through the profile's settings
// manager; a return put off while a sector loads touches none of it, and neither does one that
// the start sector's front end takes by jumping back to its main menu.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "d3d/D3D.h"
#include "engine/core/GameFlow.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/VectorGraphics.h"
#include "engine/ui/VectorGraphicsHost.h"
#include "engine/world/GameConfiguration.h"
#include "foundation/io/IniCache.h"
#include "tests/engine/world/GameWorldFixture.h"
#include "windows/window/HeadlessWindowManager.h"

using ReturnToStartSettingsTest = ZTGameWorldTest;

TEST_F(ReturnToStartSettingsTest, EachLocalPlayersSettingsAreSaved)
{
  AddLocalPlayer(0);
  AddLocalPlayer(2);
  ZOGameConfiguration* nextGame = ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(), nullptr);
  ASSERT_NE(nextGame, nullptr);
  nextGame->mNextSectorName = ZUString(u"SomewhereElse");
  mProfile->mCalls.clear();
  ZFReturnToStartSector(nextGame);
  EXPECT_EQ(mProfile->mMemorySettings->mSaves, (std::vector<std::pair<int32, int32>>{{0, 0}, {2, 0}}));
  EXPECT_EQ(nextGame->mShouldLoadNow, 1);
  const std::vector<std::string> expected = {"EndOnlineSession", "StopSearchingForMatches", "SetMatchOptions"};
  EXPECT_EQ(mProfile->Names(), expected);
  EXPECT_EQ(mProfile->mCalls.back().mArguments[2], 1);
}

TEST_F(ReturnToStartSettingsTest, AReturnPutOffWhileASectorLoadsEndsNothing)
{
  AddLocalPlayer(0);
  ZOGameConfiguration* nextGame = ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(), nullptr);
  ASSERT_NE(nextGame, nullptr);
  nextGame->mNextSectorName = ZUString(u"SomewhereElse");
  mEngine->mIsLoadingThreaded = 1;
  mProfile->mCalls.clear();
  ZFReturnToStartSector(nextGame);
  mEngine->mIsLoadingThreaded = 0;
  EXPECT_EQ(nextGame->mWantsToReturnToStartSector, 10);
  EXPECT_TRUE(mProfile->Names().empty());
  EXPECT_TRUE(mProfile->mMemorySettings->mSaves.empty());
}

TEST_F(ReturnToStartSettingsTest, AJumpBackToTheMainMenuEndsNothing)
{
  AddLocalPlayer(0);
  // The start sector's front end on top of the main window: a screen playing "MainMenu".
  ZUHeadlessWindowManager* manager = new ZUHeadlessWindowManager;
  ZFInitVGScript();
  IDirect3DDevice9* savedDevice = gD3DDevice;
  gD3DDevice = nullptr;
  ZOVGSprite* menu =
      static_cast<ZOVGSprite*>(ZFCreateObject(ZOVGSprite::sClass, ZUID(u"MainMenu"), nullptr, nullptr, nullptr, 0));
  menu->SetIsRoot(true);
  menu->mFrameCount = 1;
  menu->mSecondsPerFrame = 0.1f;
  menu->mFrameRect = ZCRect(0, 0, 400, 300);
  ZOUIScreen* screen =
      static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  screen->SetIsRoot(true);
  screen->mVGSprite = menu;
  manager->mMainWindow->PushScreen(screen);
  screen->RecreateSpriteInstanceData();

  ZOGameConfiguration* nextGame = ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(), nullptr);
  ASSERT_NE(nextGame, nullptr);
  nextGame->mNextSectorName = gIniCache.GetString(u"Config", u"Game", u"StartSector", u"SkirmishStart");
  mProfile->mCalls.clear();
  ZFReturnToStartSector(nextGame);
  EXPECT_TRUE(mProfile->Names().empty());
  EXPECT_TRUE(mProfile->mMemorySettings->mSaves.empty());
  EXPECT_EQ(nextGame->mShouldLoadNow, 0);
  EXPECT_EQ(nextGame->mMultiplayerType, 3);
  EXPECT_EQ(nextGame->mMultiplayerMode, 4);

  while (manager->mMainWindow->GetTopScreen())
    manager->mMainWindow->PopScreen(1);
  screen->DeleteSpriteInstanceData();
  screen->SetIsRoot(false);
  menu->SetIsRoot(false);
  gD3DDevice = savedDevice;
  ZFShutdownVGScript();
  ZFDeleteWindowManager();
}
