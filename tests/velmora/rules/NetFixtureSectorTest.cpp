// The two-machine fixture sector as a host loads it: its replicating entities take, in load
// order, exactly the channels its saved channel pairs name (the pairs the host's welcome sends a
// client), and the game logic is the game module's, with replicating player records.
#include <gtest/gtest.h>

#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "engine/world/Sectors.h"
#include "tests/velmora/rules/VelmoraSessionFixture.h"

class NetFixtureSectorTest : public ZTVelmoraSessionTest
{
};

TEST_F(NetFixtureSectorTest, HostLoadGivesTheEntitiesTheChannelsOfTheSavedPairs)
{
  SetRole(ENPT_Host);
  LoadFixtureSector(u"NetFixture");
  ASSERT_FALSE(HasFatalFailure());
  const ZUArray<ZCEntityNetChannelPair>& pairs = mSpawnSector->mEntityNetChannelPairs;
  ASSERT_EQ(pairs.GetLength(), 3);
  int32 replicating = 0;
  for (int32 i = 0; i < mSpawnSector->mEntities.GetLength(); ++i)
  {
    const ZEEntity* entity = mSpawnSector->mEntities[i];
    ASSERT_NE(entity, nullptr);
    const ZCEntityNetChannelPair* pair = nullptr;
    for (const ZCEntityNetChannelPair& candidate : pairs)
      if (candidate.mEntityIndex == i)
        pair = &candidate;
    if (!entity->mShouldReplicate)
    {
      EXPECT_EQ(pair, nullptr);
      EXPECT_EQ(entity->mNetChannelIndex, -1);
      continue;
    }
    ++replicating;
    ASSERT_NE(pair, nullptr) << "entity " << i << " replicates but no saved pair names it";
    EXPECT_EQ(entity->mNetChannelIndex, pair->mNetChannelIndex) << "entity " << i;
  }
  EXPECT_EQ(replicating, pairs.GetLength());

  ASSERT_NE(mGameLogic, nullptr);
  EXPECT_TRUE(mGameLogic->IsOfClass(SkirmishGameLogic::sClass));
  // The host's own local player: a replicating avatar with a channel, so a joiner can be told of it.
  ASSERT_FALSE(mUniverse->mAvatars.IsEmpty());
  const ZOAvatar* local = mUniverse->mAvatars[0];
  ASSERT_NE(local, nullptr);
  EXPECT_TRUE(local->mShouldReplicate);
  EXPECT_NE(local->mNetChannelIndex, -1);
}
