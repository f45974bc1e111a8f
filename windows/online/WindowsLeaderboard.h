// The offline leaderboard: one text file of "name score" pairs, ranked in memory. Scores posted
// during a game raise a row or add one; the profile manager saves the changed boards at game end.
// Requests are answered by the per-frame step after a short delay, as the online board's are.
#pragma once

#include "engine/bindings/EngineHeaders.h"
#include "engine/platform/PlatformLeaderboard.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"

class ZUWindowsLeaderboard : public ZUPlatformLeaderboard
{
public:
  // Rows and friends' names taken from one file at most; the rest is ignored.
  static constexpr int32 kMaxRows = 10000;
  // A longer name is cut to this many UTF-16 units.
  static constexpr int32 kMaxNameLength = 256;
  static constexpr float kAnswerDelay = 0.5f;

  // Loads the file at once (none without a path).
  ZUWindowsLeaderboard(int32 inID, const ZChar* inTitle, const ZChar* inFilePath, int32 inView);
  ZUWindowsLeaderboard(const ZUWindowsLeaderboard&) = delete;
  ZUWindowsLeaderboard& operator=(const ZUWindowsLeaderboard&) = delete;
  // Does not save.
  ~ZUWindowsLeaderboard() override = default;

  void ReservedOperation1(int32 inValue) override { (void)inValue; }
  int32 GetRowCount() override { return mAllRows.GetLength(); }
  int32 GetPageRowCount() override { return mPageRows.GetLength(); }
  int32 GetViewRowCount() override { return mCurrentView ? mCurrentView->GetLength() : 0; }
  int32 GetRowRank(int32 inPageRow) override { return mPageRows[inPageRow].mRank; }
  ZUString GetRowPlayerName(int32 inPageRow) override { return mPageRows[inPageRow].mName; }
  int64 GetRowScore(int32 inPageRow) override { return static_cast<int64>(mPageRows[inPageRow].mScore); }
  uint64 GetRowOnlineID(int32 inPageRow, int32 inValue) override
  {
    (void)inPageRow;
    (void)inValue;
    return 0;
  }
  ZUString ReservedText1(int32 inA, int32 inB) override
  {
    (void)inA;
    (void)inB;
    return ZUString();
  }
  ZUString ReservedText2(int32 inValue) override
  {
    (void)inValue;
    return ZUString();
  }
  ZUString GetName() override { return mTitle; }
  int32 IsIdle() override { return mRequestPending ? 0 : 1; }
  void ReservedOperation2() override {}
  void ReservedOperation3() override {}
  // A request made while one waits only replaces the listener.
  void RequestRows(int32 inFilter, ZILeaderboardListener* inListener, int32 inFirstRow, int32 inRowCount) override;

  // Replaces the rows by the file's (at most kMaxRows); remembers the path for SaveToFile.
  void LoadFromFile(const ZChar* inPath);
  // Raises the row of exactly this name when the score is higher, or adds a row.
  void PostScore(const ZChar* inName, uint64 inScore);
  // Writes every row when there is a path and a score was posted; false when the write failed
  // (the rows stay in memory and the board stays changed).
  bool SaveToFile();
  // Answers a waiting request once its delay has passed.
  void Tick();

  // The text the file holds for the rows: "name score " per row, spaces in names as '_'.
  ZUString BuildFileText() const;

  const ZUArray<ZCLeaderboardRow>& GetAllRows() const { return mAllRows; }
  const ZUArray<ZCLeaderboardRow>& GetPageRows() const { return mPageRows; }
  bool IsChanged() const { return mChanged; }
  int32 GetFirstRow() const { return mFirstRow; }
  int32 GetRequestFilter() const { return mFilter; }
  int32 GetRequestRowCount() const { return mRowCount; }
  const ZUArray<ZCLeaderboardRow>* GetCurrentView() const { return mCurrentView; }

private:
  void SortAndRank();
  void CopyPage(const ZUArray<ZCLeaderboardRow>& inRows);
  // The first page row with the name, -1 when none.
  int32 FindInPage(const ZUString& inName) const;

  ZUArray<ZCLeaderboardRow> mFriendsRows;
  ZUArray<ZCLeaderboardRow> mAllRows;
  const ZUArray<ZCLeaderboardRow>* mCurrentView = nullptr;
  ZUArray<ZCLeaderboardRow> mPageRows;
  ZUString mTitle;
  ZUString mFilePath;
  bool mChanged = false;
  int32 mFilter = 0;
  int32 mFirstRow = 0;
  int32 mRowCount = 0;
  bool mRequestPending = false;
  float mAnswerDelay = kAnswerDelay;
  float mCountdown = 0.0f;
};

// The whitespace-separated tokens of a leaderboard or friends file, '_' in each read as a space,
// each cut to kMaxNameLength units; at most inMaxTokens.
void ZFReadLeaderboardTokens(const ZUString& inText, ZUArray<ZUString>& outTokens, int32 inMaxTokens);
// An unsigned 32-bit decimal number, saturating at 4294967295; 0 for an empty token.
uint64 ZFParseLeaderboardScore(const ZUString& inToken);
