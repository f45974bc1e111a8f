// The Transporter brain's input, row by row of its table: the answer, the cursor and the level
// after each call; then what it does after the game is over, on a client, and with analog input.
#include <gtest/gtest.h>

#include "engine/net/NetRole.h"
#include "engine/ui/PlatformWindowManager.h"
#include "foundation/core/RunningFlag.h"
#include "tests/velmora/prototypes/TransporterFixture.h"

class TransporterInputTest : public ZTTransporterTest
{
public:
  void SetUp() override
  {
    ZTTransporterTest::SetUp();
    if (HasFatalFailure())
      return;
    mBoard = MakeBoard({{{H, 1}, {B, 1}, {P, 1}}, {{H, 2}}, {}});
    mPlayer = AddLocalPlayer(0, TransporterPlayerBrain::sClass);
    mBrain = BrainOf(mPlayer);
    ASSERT_NE(mBrain, nullptr);
  }

  TransporterGameLogic* mBoard = nullptr;
  ZOAvatar* mPlayer = nullptr;
  ZOLocalBrain* mBrain = nullptr;
};

TEST_F(TransporterInputTest, EveryRowOfTheTable)
{
  const struct
  {
    const char* mWhat;
    int32 mCode;
    int32 mEventType;
    int32 mScoreBefore;  // -1: as it is
    int32 mAnswer;
    int32 mColumn;
    int32 mRow;
    int32 mLevel;
  } steps[] = {
      {"left arrow", 37, EIET_Press, -1, 1, 1, 0, 1},
      {"'['", 219, EIET_Press, -1, 1, 2, 0, 1},
      {"pad left wraps to 0", 1009, EIET_Press, -1, 1, 0, 0, 1},
      {"right arrow wraps to the last", 39, EIET_Press, -1, 1, 2, 0, 1},
      {"']'", 221, EIET_Press, -1, 1, 1, 0, 1},
      {"pad right", 1011, EIET_Press, -1, 1, 0, 0, 1},
      {"down arrow", 40, EIET_Press, -1, 1, 0, 1, 1},
      {"pad down", 1010, EIET_Press, -1, 1, 0, 2, 1},
      {"down on the last piece stays", 40, EIET_Press, -1, 1, 0, 2, 1},
      {"up arrow", 38, EIET_Press, -1, 1, 0, 1, 1},
      {"up on row 1 stays", 1008, EIET_Press, -1, 1, 0, 1, 1},
      {"'1' takes the body", 49, EIET_Press, -1, 1, 0, 1, 1},
      {"release does nothing", 37, EIET_Release, -1, 0, 0, 1, 1},
      {"repeat does nothing", 37, EIET_Repeat, -1, 0, 0, 1, 1},
      {"unused code", 65, EIET_Press, -1, 0, 0, 1, 1},
      {"pad A sends it back", 1000, EIET_Press, 499, 1, 0, 1, 1},
      {"any call sets the level", 65, EIET_Release, 500, 0, 0, 1, 2},
      {"'4' on an empty pad and row", 52, EIET_Press, 1499, 1, 0, 1, 3},
      {"pad Y", 1003, EIET_Press, -1, 1, 0, 1, 3},
  };
  for (const auto& step : steps)
  {
    if (step.mScoreBefore >= 0)
      mPlayer->mScore = step.mScoreBefore;
    EXPECT_EQ(mBrain->HandleInput(0, step.mCode, step.mEventType, 1.0f), step.mAnswer) << step.mWhat;
    EXPECT_EQ(mBoard->mActiveColumn, step.mColumn) << step.mWhat;
    EXPECT_EQ(mBoard->mActiveRow, step.mRow) << step.mWhat;
    EXPECT_EQ(mBoard->mLevel, step.mLevel) << step.mWhat;
  }
  // '1' took the body onto pad 0 and pad A sent it back under the hips; '4' took the piece at
  // row 1 (the hips) onto pad 3 and pad Y sent it back.
  EXPECT_EQ(Layout(mBoard)[0], (std::vector<ZTPiece>{{H, 1}, {B, 1}, {P, 1}}));
  for (BaseTransporterPiece* pad : mBoard->mPads)
    EXPECT_EQ(pad, nullptr);
}

TEST_F(TransporterInputTest, PadsScoreIntoTheAvatarAndSetTheLevel)
{
  // Legs on pad 0 sent to a column of head, body and hips: 200 points.
  mBoard->mPads[0] = MakePiece({L, 1});
  mPlayer->mScore = 350;
  EXPECT_EQ(mBrain->HandleInput(0, 49, EIET_Press, 1.0f), 1);
  EXPECT_EQ(mPlayer->mScore, 550);
  EXPECT_EQ(mBoard->mLevel, 2);
}

TEST_F(TransporterInputTest, NothingActsAfterTheGameOrOnAClientOrFromAnAxis)
{
  mBoard->mIsGameOver = 1;
  EXPECT_EQ(mBrain->HandleInput(0, 37, EIET_Press, 1.0f), 0);
  EXPECT_EQ(mBrain->HandleInput(0, 49, EIET_Press, 1.0f), 0);
  EXPECT_EQ(mBoard->mActiveColumn, 0);
  EXPECT_EQ(mBoard->mPads[0], nullptr);
  EXPECT_TRUE(gIsRunning);
  EXPECT_EQ(mBrain->HandleInput(0, 1006, EIET_Press, 1.0f), 0);
  EXPECT_TRUE(gIsRunning) << "no quit request after the game";

  // A client never runs the board's rules.
  mBoard->mIsGameOver = 0;
  SetRole(ENPT_Client);
  EXPECT_EQ(mBrain->HandleInput(0, 37, EIET_Press, 1.0f), 0);
  EXPECT_EQ(mBrain->HandleInput(0, 49, EIET_Press, 1.0f), 0);
  EXPECT_EQ(mBoard->mActiveColumn, 0);
  EXPECT_EQ(Layout(mBoard)[0].size(), 3u);
  SetRole(ENPT_SinglePlayer);

  for (int32 code : {1016, 1017, 1018, 2000, 37})
    EXPECT_EQ(mBrain->HandleAnalogInput(0, code, 0, 20000.0f), 0);
}

TEST_F(TransporterInputTest, TheCursorFollowsItsPlaceAndTheCameraLooksDownTheBoard)
{
  mPlayer->mMainEntity = Spawn<TransporterPointer>();
  mBoard->mActiveColumn = 2;
  mBoard->mActiveRow = 1;
  mBoard->mVerticalOffset = 0.25f;
  mBrain->UpdateAvatarNetStats();
  EXPECT_EQ(mPlayer->mMainEntity->mLocation, ZCVector3(-1.0f, 0.0f, 7.0f - 1.0f - 0.25f + 0.5f));
  // A replicated main entity of another class is left alone.
  ZEEntity* other = Spawn<ZEEntity>(ZCVector3(5.0f, 5.0f, 5.0f));
  mPlayer->mMainEntity = other;
  mBrain->UpdateAvatarNetStats();
  EXPECT_EQ(other->mLocation, ZCVector3(5.0f, 5.0f, 5.0f));
}
