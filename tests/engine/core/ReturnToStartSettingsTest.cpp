// The return to the start sector ends the online session and the match search, then saves the
// settings of every local player whose brain is a local brain, through the profile's settings
// manager; a return put off while a sector loads touches none of it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameFlow.h"
#include "engine/world/GameConfiguration.h"
#include "tests/engine/world/GameWorldFixture.h"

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
