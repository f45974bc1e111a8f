// The Transporter board: dealing from the bag (and an empty bag), building the board, the
// spawner choice, sinking and dealing rows, the end of the game, pads, figures with their chain
// bonus, bombs, and the rise of a piece sent down.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/net/NetRole.h"
#include "engine/world/EntityFactory.h"
#include "tests/velmora/prototypes/TransporterFixture.h"

// Checks the board's rules on boards written out as literal columns. A test sets the state that
// decides the outcome (offset, last bomb time, cursor, pads), makes a call such as Tick,
// ActivatePad or PostSectorLoad, and reads the result back from the layout, piece locations,
// scores and queued sounds. Dealing needs the piece templates, so tests that expect dealt pieces
// call MakeTheoryObjects before the board deals. Bombs and sinking depend on the global game time
// and frame time.
class TransporterBoardTest : public ZTTransporterTest
{
};

TEST_F(TransporterBoardTest, TheBagHoldsEachPartOnceInEachColour)
{
  MakeTheoryObjects();
  TransporterGameLogic* board = MakeBoard({});
  board->FillRandomSet();
  ASSERT_EQ(board->mRandomSet.GetLength(), 12);
  for (int32 i = 0; i < 12; ++i)
  {
    // The bag is filled kind by kind, with the three colours inside each kind: index 7 is kind 7 /
    // 3 = 2 (hips) and colour 7 % 3 + 1 = 2 (green).
    BaseTransporterPiece* piece = board->mRandomSet[i];
    EXPECT_TRUE(piece->IsOfClass(ClassOf(i / 3))) << i;
    EXPECT_EQ(piece->mType, i % 3 + 1) << i;
    EXPECT_EQ(piece->mLocation, ZCVector3(0.0f, 0.0f, -10.0f));
  }
  // Twelve deals empty the bag without repeating a piece; the thirteenth refills it.
  std::vector<BaseTransporterPiece*> dealt;
  for (int32 i = 0; i < 12; ++i)
  {
    BaseTransporterPiece* piece = board->DealPiece();
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(std::count(dealt.begin(), dealt.end(), piece), 0);
    dealt.push_back(piece);
  }
  EXPECT_TRUE(board->mRandomSet.IsEmpty());
  EXPECT_NE(board->DealPiece(), nullptr);
  EXPECT_EQ(board->mRandomSet.GetLength(), 11);
}

TEST_F(TransporterBoardTest, AnEmptyBagDealsNothing)
{
  // No template anywhere: the bag stays empty and nothing is dealt, also when a row is due.
  TransporterGameLogic* board = MakeBoard({{}, {}});
  EXPECT_EQ(board->DealPiece(), nullptr);
  EXPECT_TRUE(board->mRandomSet.IsEmpty());
  board->mLastBombTime = gGameTime;
  // The tick itself has to carry the offset over a full row. At level 1 a row lasts 20 / 1.1 =
  // 18.18 s, so the missing 0.001 takes a frame of about 0.018 s.
  board->mVerticalOffset = 0.999f;
  board->Tick();
  EXPECT_EQ(board->mColumns[0].mPieces.GetLength(), 0);
  // The cursor row moves although no piece came, which shows that the row step did run and found
  // nothing to deal.
  EXPECT_EQ(board->mActiveRow, 1);
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(TransporterBoardTest, LoadBuildsTheColumnsWithABombWhenOneIsDue)
{
  MakeTheoryObjects();
  Spawn<ZEPlayerGenerator>(ZCVector3(0.0f, 0.0f, 0.0f));
  auto* board = static_cast<TransporterGameLogic*>(MakeGameLogic(TransporterGameLogic::sClass));
  board->mAvatarTemplate = ZOAvatar::sClass;
  board->mAvatarLogicTemplate = TransporterAvatarLogic::sClass;
  board->mPlayerBrainTemplate = TransporterPlayerBrain::sClass;
  board->mNumColumns = 3;
  board->mNumStartingRows = 3;
  // With game time 0 the last bomb lies 31 s back, so one is due at the first deal. That deal
  // moves the bomb time to 0, and the other eight pieces of the 3 by 3 board are ordinary ones.
  board->mLastBombTime = -31.0f;
  gGameTime = 0.0f;
  board->PostSectorLoad();
  EXPECT_EQ(sMaxDonksPerNode, 100);
  ASSERT_EQ(board->mColumns.GetLength(), 3);
  const auto layout = Layout(board);
  EXPECT_EQ(layout[0][0].mKind, X) << "the first piece is the bomb that was due";
  int32 bombs = 0;
  for (const auto& column : layout)
  {
    EXPECT_EQ(column.size(), 3u);
    for (const ZTPiece& piece : column)
      bombs += piece.mKind == X ? 1 : 0;
  }
  EXPECT_EQ(bombs, 1);
  EXPECT_FLOAT_EQ(board->mLastBombTime, 0.0f);
  // The local player came with its cursor.
  ASSERT_EQ(mUniverse->mAvatars.GetLength(), 1);
  ZOAvatar* player = mUniverse->mAvatars[0];
  ASSERT_NE(player->mMainEntity, nullptr);
  EXPECT_TRUE(player->mMainEntity->IsOfClass(TransporterPointer::sClass));
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(TransporterBoardTest, TheSpawnerFarthestFromTheNearestCursorIsBest)
{
  TransporterGameLogic* board = MakeBoard({});
  EXPECT_EQ(board->FindBestSpawner(), nullptr);
  EXPECT_TRUE(SawFatal(u"bestSpawner"));
  // The first fatal is dropped so that the same check at the end can only be met by a second
  // report.
  Fatals().clear();

  ZEEntity* near = Spawn<ZEPlayerGenerator>(ZCVector3(2.0f, 0.0f, 0.0f));
  ZEEntity* far = Spawn<ZEPlayerGenerator>(ZCVector3(-20.0f, 0.0f, 0.0f));
  // Without a cursor both score the same: the earlier one stays.
  EXPECT_EQ(board->FindBestSpawner(), near);
  Spawn<TransporterPointer>(ZCVector3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(board->FindBestSpawner(), far);
  // A generator on a cursor scores 0 and is never best.
  far->mLocation = ZCVector3(0.0f, 0.0f, 0.0f);
  // Both generators have to move, since one still away from the cursor would score above 0 and be
  // returned.
  near->mLocation = ZCVector3(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(board->FindBestSpawner(), nullptr);
  EXPECT_TRUE(SawFatal(u"bestSpawner"));
}

TEST_F(TransporterBoardTest, TheBoardSinksFasterAtHigherLevels)
{
  const struct
  {
    // A row takes 20 / (1 + level / 10) seconds: 18.18 at level 1, 20 / 1.5 = 13.33 at level 5 and
    // 10 at level 10. The offset counts rows, so half a second at level 10 adds 0.05.
    int32 mLevel;
    float mSecondsPerRow;
  } cases[] = {{1, 20.0f / 1.1f}, {10, 10.0f}, {5, 20.0f / 1.5f}};
  for (const auto& c : cases)
  {
    TransporterGameLogic* board = MakeBoard({{}});
    board->mLevel = c.mLevel;
    gFrameDeltaTime = 0.5f;
    board->Tick();
    EXPECT_NEAR(board->mVerticalOffset, 0.5f / c.mSecondsPerRow, 1e-6f) << "level " << c.mLevel;
  }
}

TEST_F(TransporterBoardTest, ARowIsDealtOnTopAndTheTwelfthPieceEndsTheGame)
{
  MakeTheoryObjects();
  const struct
  {
    int32 mPiecesBefore;
    bool mOver;
  } cases[] = {{10, false}, {11, true}};
  for (const auto& c : cases)
  {
    // Identical heads cannot form a figure, so the length changes only by the dealt piece: 10
    // becomes 11 and play goes on, 11 becomes 12 and the game ends.
    std::vector<ZTPiece> full(c.mPiecesBefore, ZTPiece{H, 1});
    TransporterGameLogic* board = MakeBoard({full, {{L, 2}}});
    board->mActiveRow = 0;
    board->mLastBombTime = gGameTime;
    BaseTransporterPiece* oldTop = board->mColumns[1].mPieces[0];
    board->mVerticalOffset = 1.0f;
    board->Tick();
    EXPECT_EQ(board->mColumns[0].mPieces.GetLength(), c.mPiecesBefore + 1);
    ASSERT_EQ(board->mColumns[1].mPieces.GetLength(), 2);
    EXPECT_EQ(board->mColumns[1].mPieces[1], oldTop) << "new pieces go on top";
    EXPECT_EQ(board->mActiveRow, 1) << "the cursor stays on its piece";
    // Dealing takes one whole row off the offset and leaves just the part the frame added beyond
    // it.
    EXPECT_LT(board->mVerticalOffset, 0.1f);
    EXPECT_EQ(static_cast<bool>(board->mIsGameOver), c.mOver) << c.mPiecesBefore;
    // Laid out: column c, row r at (c - 3, 0, 7 - r - offset).
    const float offset = board->mVerticalOffset;
    EXPECT_EQ(oldTop->mLocation, ZCVector3(-2.0f, 0.0f, 7.0f - 1.0f - offset));
    // A finished game no longer sinks.
    if (c.mOver)
    {
      board->Tick();
      EXPECT_EQ(board->mVerticalOffset, offset);
    }
  }
}

TEST_F(TransporterBoardTest, ABombIsDealtIntoItsColumnWhenOneIsDue)
{
  MakeTheoryObjects();
  TransporterGameLogic* board = MakeBoard({{}, {}, {}, {}, {}, {}});
  board->mLastBombTime = gGameTime - 31.0f;
  board->mVerticalOffset = 1.0f;
  board->Tick();
  // Which of the six columns gets the bomb is left open, so bombs are counted over the whole
  // board.
  int32 bombs = 0;
  for (const auto& column : Layout(board))
  {
    ASSERT_EQ(column.size(), 1u);
    bombs += column[0].mKind == X ? 1 : 0;
  }
  EXPECT_EQ(bombs, 1);
  EXPECT_FLOAT_EQ(board->mLastBombTime, gGameTime);
}

TEST_F(TransporterBoardTest, PadsTakeAndSendPiecesAndFiguresScoreWithAChainBonus)
{
  MakeTheoryObjects();
  struct Case
  {
    const char* mName;
    std::vector<std::vector<ZTPiece>> mBoard;
    int32 mPadPiece;  // the kind sent from pad 0 (-1: pad empty), of type mPadType
    int32 mPadType;
    int32 mColumn;
    int32 mRow;
    // What ActivatePad returns. Figures completed by one send pay 200, 400 or 800 for one, two or
    // three; the bomb pays 20 for the two pieces it clears and nothing on an empty column.
    int32 mScore;
    std::vector<std::vector<ZTPiece>> mAfter;
  };
  // A sent piece lands at the bottom of the active column. A figure has one colour and reads head
  // to legs down a column, or either way along a row. In the three-figure case the legs complete
  // column 0, while row 0 of columns 1 to 4 and rows 1 to 4 of column 4 already hold the others,
  // so a send checks more than the place where its piece lands.
  const std::vector<Case> cases = {
      {"legs under a red figure", {{{H, 3}, {B, 3}, {P, 3}}}, L, 3, 0, 0, 200, {{}}},
      {"legs of another colour", {{{H, 3}, {B, 3}, {P, 3}}}, L, 1, 0, 0, 0, {{{H, 3}, {B, 3}, {P, 3}, {L, 1}}}},
      {"a head under the hips", {{{H, 3}, {B, 3}, {P, 3}}}, H, 3, 0, 0, 0, {{{H, 3}, {B, 3}, {P, 3}, {H, 3}}}},
      {"a row of four, head first", {{{H, 2}}, {{B, 2}}, {{P, 2}}, {}}, L, 2, 3, 0, 200, {{}, {}, {}, {}}},
      {"a row of four, legs first", {{}, {{P, 1}}, {{B, 1}}, {{H, 1}}}, L, 1, 0, 0, 200, {{}, {}, {}, {}}},
      {"a row with a short column",
       {{{H, 2}, {H, 2}}, {{L, 2}, {B, 2}}, {{L, 2}}, {{L, 1}}},
       P,
       2,
       2,
       1,
       0,
       {{{H, 2}, {H, 2}}, {{L, 2}, {B, 2}}, {{L, 2}, {P, 2}}, {{L, 1}}}},
      {"two figures at once",
       {{{H, 1}, {B, 1}, {P, 1}}, {{H, 2}}, {{B, 2}}, {{P, 2}}, {{L, 2}}},
       L,
       1,
       0,
       0,
       400,
       {{}, {}, {}, {}, {}}},
      {"three figures at once",
       {{{H, 1}, {B, 1}, {P, 1}}, {{H, 2}}, {{B, 2}}, {{P, 2}}, {{L, 2}, {H, 3}, {B, 3}, {P, 3}, {L, 3}}},
       L,
       1,
       0,
       0,
       800,
       {{}, {}, {}, {}, {}}},
      {"a bomb clears its column", {{{H, 1}, {L, 2}}, {{B, 3}}}, X, 0, 0, 0, 20, {{}, {{B, 3}}}},
      {"a bomb on an empty column", {{}, {{B, 3}}}, X, 0, 0, 0, 0, {{}, {{B, 3}}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    TransporterGameLogic* board = MakeBoard(c.mBoard);
    board->mActiveColumn = c.mColumn;
    board->mActiveRow = c.mRow;
    board->mPads[0] = MakePiece({c.mPadPiece, c.mPadType});
    // The recorded sounds pile up over the cases, so each case counts only what came after this
    // point.
    const size_t soundsBefore = Played().size();
    // Listed before the call because cleared pieces can no longer be reached through the columns.
    std::vector<BaseTransporterPiece*> before;
    for (const ZCTransporterColumn& column : board->mColumns)
      for (BaseTransporterPiece* piece : column.mPieces)
        before.push_back(piece);
    EXPECT_EQ(board->ActivatePad(0), c.mScore);
    EXPECT_EQ(board->mPads[0], nullptr);
    EXPECT_EQ(Layout(board), c.mAfter);
    // Every piece that left the board goes within 2 s; a bomb plays the beam, a figure the transport.
    for (BaseTransporterPiece* piece : before)
    {
      bool onBoard = false;
      for (const ZCTransporterColumn& column : board->mColumns)
        onBoard = onBoard || column.mPieces.Find(piece) >= 0;
      EXPECT_FLOAT_EQ(piece->mTimeToLive, onBoard ? 0.0f : 2.0f);
    }
    const std::vector<ZORawSoundData*> played = Played();
    // Turns the score back into a figure count, with one transport sound for each: 200 gives 1,
    // 400 gives 2, 800 gives 3. The bomb's single beam sounds even when its column was empty and
    // the score is 0.
    const size_t figures = c.mScore >= 200 && c.mPadPiece != X ? static_cast<size_t>(c.mScore == 200 ? 1 : c.mScore == 400 ? 2 : 3) : 0;
    const size_t expected = c.mPadPiece == X ? 1 : figures;
    ASSERT_EQ(played.size() - soundsBefore, expected);
    for (size_t i = soundsBefore; i < played.size(); ++i)
      EXPECT_EQ(played[i], c.mPadPiece == X ? board->mVexbeamSound : board->mTransportSound);
  }
}

TEST_F(TransporterBoardTest, AnEmptyPadTakesThePieceUnderTheCursor)
{
  TransporterGameLogic* board = MakeBoard({{{H, 1}, {B, 2}}});
  BaseTransporterPiece* body = board->mColumns[0].mPieces[1];
  board->mActiveRow = 1;
  EXPECT_EQ(board->ActivatePad(3), 0);
  EXPECT_EQ(board->mPads[3], body);
  EXPECT_EQ(board->mColumns[0].mPieces.GetLength(), 1);
  EXPECT_EQ(body->mLocation, ZCVector3(-7.0f, 1.0f, 0.5f));
  // A row past the column takes nothing; a bad pad is refused.
  board->mActiveRow = 5;
  EXPECT_EQ(board->ActivatePad(1), 0);
  EXPECT_EQ(board->mPads[1], nullptr);
  for (int32 bad : {-1, 4})
    EXPECT_EQ(board->ActivatePad(bad), 0);
  EXPECT_EQ(board->mColumns[0].mPieces.GetLength(), 1);
}

TEST_F(TransporterBoardTest, APieceSentDownRisesToItsPlaceInAQuarterSecond)
{
  TransporterGameLogic* board = MakeBoard({{}, {{H, 1}}});
  board->mActiveColumn = 1;
  BaseTransporterPiece* piece = MakePiece({L, 2});
  board->mPads[2] = piece;
  EXPECT_EQ(board->ActivatePad(2), 0);
  ASSERT_EQ(board->mColumns[1].mPieces.GetLength(), 2);
  // Column 1 gives x = 1 - 3 = -2. The rise starts at z = -3 and ends at row 1, 7 - 1 = 6, with
  // the board's offset still 0.
  EXPECT_EQ(piece->mStartingLocation, ZCVector3(-2.0f, 0.0f, -3.0f));
  EXPECT_EQ(piece->mFinalDestination, ZCVector3(-2.0f, 0.0f, 6.0f));
  EXPECT_FLOAT_EQ(piece->mStartMovementTime, gGameTime);
  // Half way through the rise it is half way up.
  gGameTime += 0.125f;
  piece->Tick();
  // Half of the 0.25 s covers half of the 9 units from -3 to 6, so z is 1.5.
  EXPECT_NEAR(piece->mLocation.mZ, -3.0f + 4.5f, 1e-4f);
  // Once risen, the layout keeps it in the column.
  gGameTime += 1.0f;
  piece->Tick();
  // The piece ticks first, so its rise is over when the board lays it out. The board's own tick
  // sinks it a little, hence the offset in the expected place.
  board->Tick();
  EXPECT_NEAR(piece->mLocation.mZ, 6.0f - board->mVerticalOffset, 1e-4f);
}

TEST_F(TransporterBoardTest, AClientNeverRunsTheBoardsRules)
{
  MakeTheoryObjects();
  SetRole(ENPT_Client);
  TransporterGameLogic* board = MakeBoard({{{H, 1}}});
  // Differs from the single column built above, so a load that did run on a client would change
  // the column count.
  board->mNumColumns = 2;
  board->mNumStartingRows = 2;
  board->mVerticalOffset = 0.5f;
  board->Tick();
  EXPECT_EQ(board->mVerticalOffset, 0.5f);
  board->PostSectorLoad();
  EXPECT_EQ(board->mColumns.GetLength(), 1);
  EXPECT_TRUE(mUniverse->mAvatars.IsEmpty());
  SetRole(ENPT_SinglePlayer);
}
