// The scoreboard handler: a screen's handler made from a template that sets every member gets
// every member (texts, identifiers, times and the running state), and on its screen it leaves
// commands and input unhandled, as the base handler does.
#include <gtest/gtest.h>

#include "engine/ui/UIScreen.h"
#include "tests/velmora/VelmoraTypesFixture.h"
#include "velmora/maps/ScoreBoardHandler.h"

namespace
{
using ScoreBoardHandlerTest = ZTVelmoraTypesTest;

// Builds one handler by hand, passes it as the template for a second, compares the two member by
// member, then puts the second on a screen and calls its hooks. The steps share state: the checks
// after popping and ticking compare with values that first came from the template, so changing a
// number in the setup means changing it in both places.
TEST_F(ScoreBoardHandlerTest, EveryMemberLoadsAndInputIsLeftUnhandled)
{
  // The fourth argument, the template, is null here, so the values checked later come from the
  // assignments below.
  auto* source = static_cast<ZOUIScoreBoardHandler*>(
      ZFCreateObject(ZOUIScoreBoardHandler::sClass, ZUID(u"ScoreBoardTemplate_1"), nullptr, nullptr, nullptr, 0));
  ASSERT_NE(source, nullptr);
  source->SetIsRoot(true);
  // Within each kind of member the values all differ (the integers are 25, 7, 3, 2, 10 and 1), so
  // a member loaded from its neighbour's value fails its check instead of passing by chance.
  source->mMaxRowsToBuffer = 25;
  source->mListContainerID = ZUID(u"List_1");
  source->mStatusMessageElementID = ZUID(u"Status_1");
  source->mTitleElementID = ZUID(u"Title_1");
  source->mTotalScoreElementID = ZUID(u"Total_1");
  source->mRetrievingStatsMessage = ZUString(u"Retrieving");
  source->mNoStatsFoundMessage = ZUString(u"None");
  source->mPlayerHasNotPostedYetMessage = ZUString(u"Not posted");
  source->mNoFriendsStatsFoundMessage = ZUString(u"No friends");
  source->mNotOnlineMessage = ZUString(u"Offline");
  source->mNoLeaderboardsFoundMessage = ZUString(u"No boards");
  source->mFriendsFilterLabel = ZUString(u"Friends");
  source->mSelfFilterLabel = ZUString(u"Self");
  source->mAllFilterLabel = ZUString(u"All");
  source->mTotalScoreCountLabel = ZUString(u"Total");
  source->mStartInputRepeatTime = 0.5f;
  source->mFinalInputRepeatTime = 0.05f;
  source->mInputRepeatAccelerationRate = 2.0f;
  source->mMinTimeBetweenBuffers = 1.5f;
  source->mCurrentPageTopItem = 7;
  source->mFilter = 3;
  source->mDesiredRowToHighlight = 2;
  source->mNumVisibleContainerRows = 10;
  source->mAutoScrollAmount = 0.25f;
  source->mRemainingScrollTime = 0.75f;
  source->mCurrentInputRepeatTime = 0.125f;
  source->mRemainingTimeTillNextBuffer = 3.0f;
  source->mWantsToBuffer = 1;

  // The template must be fully set before this call. Nothing assigns the new handler's members
  // between here and the checks, so what they hold came from its creation.
  auto* handler = static_cast<ZOUIScoreBoardHandler*>(
      ZFCreateObject(ZOUIScoreBoardHandler::sClass, ZUID(), nullptr, source, nullptr, 0));
  ASSERT_NE(handler, nullptr);
  handler->SetIsRoot(true);
  EXPECT_EQ(handler->mMaxRowsToBuffer, 25);
  EXPECT_EQ(handler->mListContainerID, ZUID(u"List_1"));
  EXPECT_EQ(handler->mStatusMessageElementID, ZUID(u"Status_1"));
  EXPECT_EQ(handler->mTitleElementID, ZUID(u"Title_1"));
  EXPECT_EQ(handler->mTotalScoreElementID, ZUID(u"Total_1"));
  // The texts are compared through their own equality operator inside EXPECT_TRUE, so a failure
  // reports the expression but not the two strings.
  EXPECT_TRUE(handler->mRetrievingStatsMessage == ZUString(u"Retrieving"));
  EXPECT_TRUE(handler->mNoStatsFoundMessage == ZUString(u"None"));
  EXPECT_TRUE(handler->mPlayerHasNotPostedYetMessage == ZUString(u"Not posted"));
  EXPECT_TRUE(handler->mNoFriendsStatsFoundMessage == ZUString(u"No friends"));
  EXPECT_TRUE(handler->mNotOnlineMessage == ZUString(u"Offline"));
  EXPECT_TRUE(handler->mNoLeaderboardsFoundMessage == ZUString(u"No boards"));
  EXPECT_TRUE(handler->mFriendsFilterLabel == ZUString(u"Friends"));
  EXPECT_TRUE(handler->mSelfFilterLabel == ZUString(u"Self"));
  EXPECT_TRUE(handler->mAllFilterLabel == ZUString(u"All"));
  EXPECT_TRUE(handler->mTotalScoreCountLabel == ZUString(u"Total"));
  // The texts are the handler's own copies.
  source->mAllFilterLabel = ZUString(u"Changed");
  // This label already matched before the template's was changed, so a failure here can only mean
  // that the handler's text followed the template's.
  EXPECT_TRUE(handler->mAllFilterLabel == ZUString(u"All"));
  // Exact comparison is right even for 0.05f, which has no exact binary form: both sides start
  // from the same literal and no arithmetic happens in between.
  EXPECT_EQ(handler->mStartInputRepeatTime, 0.5f);
  EXPECT_EQ(handler->mFinalInputRepeatTime, 0.05f);
  EXPECT_EQ(handler->mInputRepeatAccelerationRate, 2.0f);
  EXPECT_EQ(handler->mMinTimeBetweenBuffers, 1.5f);
  EXPECT_EQ(handler->mCurrentPageTopItem, 7);
  EXPECT_EQ(handler->mFilter, 3);
  EXPECT_EQ(handler->mDesiredRowToHighlight, 2);
  EXPECT_EQ(handler->mNumVisibleContainerRows, 10);
  EXPECT_EQ(handler->mAutoScrollAmount, 0.25f);
  EXPECT_EQ(handler->mRemainingScrollTime, 0.75f);
  EXPECT_EQ(handler->mCurrentInputRepeatTime, 0.125f);
  EXPECT_EQ(handler->mRemainingTimeTillNextBuffer, 3.0f);
  EXPECT_EQ(handler->mWantsToBuffer, 1);

  // On its screen: the screen is kept, nothing is handled, popping and ticking change nothing.
  auto* screen = static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  screen->SetIsRoot(true);
  handler->SetScreen(screen);
  // Checked before the hooks run, so that the same check at the end shows whether popping cleared
  // the pointer.
  EXPECT_EQ(handler->mForScreen, screen);
  EXPECT_FALSE(handler->HandleCommand(nullptr, ZUString(u"NextPage")));
  EXPECT_FALSE(handler->HandleInput(screen, 0, 13, 0, 1.0f));
  EXPECT_FALSE(handler->HandleAnalogInput(screen, 0, 1016, 0, 0.5f));
  handler->OnScreenPopped(screen);
  handler->Tick();
  // Still the template's 7 and 1: neither the NextPage command nor the tick has moved the page or
  // used up the buffering request.
  EXPECT_EQ(handler->mCurrentPageTopItem, 7);
  EXPECT_EQ(handler->mWantsToBuffer, 1);
  EXPECT_EQ(handler->mForScreen, screen);
  // Each object made a root above is released from it here, the template last.
  screen->SetIsRoot(false);
  handler->SetIsRoot(false);
  source->SetIsRoot(false);
}
}  // namespace
