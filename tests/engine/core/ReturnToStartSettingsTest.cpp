// The return to the start sector saves the settings of every local player whose brain is a
// local brain, through the profile's settings manager.
#include <gtest/gtest.h>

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
  ZFReturnToStartSector(nextGame);
  EXPECT_EQ(mProfile->mMemorySettings->mSaves, (std::vector<std::pair<int32, int32>>{{0, 0}, {2, 0}}));
  EXPECT_EQ(nextGame->mShouldLoadNow, 1);
}
