/*
 * Checks the world test fixture itself: that its replication recorder, trigger recorder and
 * profile manager see what engine code does through the globals, and that a generated sector can
 * replace the world built in code. Each test acts through an engine entry point, then compares the
 * fixture's records in the order they were made.
 */
#include "tests/engine/world/GameWorldFixture.h"

#include <gtest/gtest.h>

namespace
{
using GameWorldFixtureTest = ZTGameWorldTest;

TEST_F(GameWorldFixtureTest, RecordsReplicationsTriggersAndProfileCalls)
{
  EXPECT_EQ(mEngine->mGameLogic, mGameLogic);
  EXPECT_EQ(gProfileManager, mProfile);

  mGameLogic->ReplicateMemberVar(ZUID(u"mWinnerName", 1), true);
  mGameLogic->ReplicateMemberVar(ZUID(u"mGameStage", 1), false);
  const std::vector<ZTReplication> expected = {{mGameLogic, u"mWinnerName", true},
                                               {mGameLogic, u"mGameStage", false}};
  EXPECT_EQ(mReplications.All(), expected);
  EXPECT_EQ(mReplications.MembersOf(mGameLogic),
            (std::vector<std::u16string>{u"mWinnerName", u"mGameStage"}));

  // Only the watched trigger of the fired class fires, with the caller's output list.
  ZUArray<ZOStrudelPiece*> triggers;
  triggers.Append(mTriggers.Watch(ZOSTDestroyed::sClass));
  triggers.Append(mTriggers.Watch(ZOSTCollision::sClass));
  // The recorder keeps the first element of this list, so the 1 appended here is what
  // mFirstArgument must show below.
  ZUArray<int32> arguments;
  arguments.Append(1);
  ZCStrudelEnvironment::FireTriggersOfClass(&mUniverse->mDefaultStrudelEnvironment, triggers,
                                            ZOSTCollision::sClass, mGameLogic, nullptr, &arguments);
  ASSERT_EQ(mTriggers.All().size(), 1u);
  EXPECT_EQ(mTriggers.ClassNames(), std::vector<std::u16string>{u"ZOSTCollision"});
  EXPECT_EQ(mTriggers.All()[0].mOwner, mGameLogic);
  EXPECT_EQ(mTriggers.All()[0].mFirstArgument, 1);

  mProfile->mActiveController = 2;
  EXPECT_EQ(gProfileManager->GetActiveController(), 2);
  gProfileManager->OnGameStarted();
  gProfileManager->SetMatchOptions(1, 2, 3);
  EXPECT_EQ(mProfile->Names(), (std::vector<std::string>{"OnGameStarted", "SetMatchOptions"}));
  // The options are packed as (1, 2, 3) -> 2 in the upper 32 bits and 1 in the lower; the 3 does
  // not appear in this value.
  EXPECT_EQ(mProfile->mMatchOptions, (uint64{2} << 32) | 1u);
}

TEST_F(GameWorldFixtureTest, LoadsAGeneratedFixtureSectorInPlaceOfTheCodeBuiltWorld)
{
  LoadFixtureSector(u"FixtureOutpost");
  // A fatal assertion inside the helper only leaves the helper, so the test must stop here itself
  // before it indexes mEntities.
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(std::u16string(mSpawnSector->GetFullPath().GetCString()), u"FixtureOutpost.FixtureOutpostSector");
  ASSERT_EQ(mEntities.GetLength(), 1);
  EXPECT_EQ(mEntities[0]->mLocation.mX, 5.0f);
  // Without a template in the sector the configured default logic is made.
  ASSERT_NE(mGameLogic, nullptr);
  EXPECT_EQ(mEngine->mGameLogic, mGameLogic);
  EXPECT_EQ(mProfile->CountOf("OnLoadBegin"), 1);
  EXPECT_EQ(mProfile->CountOf("OnLoadEnd"), 1);
}

}  // namespace
