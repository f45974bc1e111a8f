// The online leaderboard: one board of the online service, found (or made) by its API name when
// the leaderboard is created, its rows downloaded on request. The answers arrive inside the
// service client's pump; the page is cut and the listeners are told at the next per-frame step.
#pragma once

#include "engine/bindings/EngineHeaders.h"
#include "engine/platform/PlatformLeaderboard.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"

class COOnlineClient;

class ZUSteamLeaderboard : public ZUPlatformLeaderboard
{
public:
  // The API names, by leaderboard id (0 to 28).
  static constexpr int32 kAPINameCount = 29;
  static const char* const kAPINames[kAPINameCount];

  // Asks the service for the board of the id's API name (sort 2: highest first, display 1:
  // numeric). inTitle may be null.
  ZUSteamLeaderboard(COOnlineClient* inClient, int32 inID, const ZChar* inTitle, int32 inView);
  ZUSteamLeaderboard(const ZUSteamLeaderboard&) = delete;
  ZUSteamLeaderboard& operator=(const ZUSteamLeaderboard&) = delete;
  ~ZUSteamLeaderboard() override = default;

  void ReservedOperation1(int32 inValue) override { (void)inValue; }
  int32 GetRowCount() override { return mAllRows.GetLength(); }
  int32 GetPageRowCount() override { return mPageRows.GetLength(); }
  int32 GetViewRowCount() override { return mCurrentView ? mCurrentView->GetLength() : 0; }
  int32 GetRowRank(int32 inPageRow) override { return mPageRows[inPageRow].mRank; }
  ZUString GetRowPlayerName(int32 inPageRow) override { return mPageRows[inPageRow].mName; }
  int64 GetRowScore(int32 inPageRow) override { return int64(mPageRows[inPageRow].mScore); }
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
    return mReservedText1;
  }
  ZUString ReservedText2(int32 inValue) override
  {
    (void)inValue;
    return mReservedText2;
  }
  ZUString GetName() override { return mTitle; }
  int32 IsIdle() override { return mResultsArrived ? 0 : 1; }
  void ReservedOperation2() override {}
  void ReservedOperation3() override {}
  void RequestRows(int32 inFilter, ZILeaderboardListener* inListener, int32 inFirstRow, int32 inRowCount) override;

  // The service's answers (from the manager's events); answers to other calls are not ours.
  void OnLeaderboardFound(uint32_t inCall, uint64_t inBoard, bool inFound);
  void OnScoresDownloaded(uint32_t inCall, uint64_t inBoard, uint32_t inCount);
  // The per-frame step: cuts the page and tells the listeners once rows have arrived.
  void Tick();
  // Uploads the low 32 bits of the score, the service keeping the best.
  void UploadScore(int64 inScore);

  const ZUArray<ZCLeaderboardRow>& GetAllRows() const { return mAllRows; }
  const ZUArray<ZCLeaderboardRow>& GetPageRows() const { return mPageRows; }
  const ZUArray<ZCLeaderboardRow>* GetCurrentView() const { return mCurrentView; }
  uint64 GetHandle() const { return mHandle; }
  int32 GetFirstRow() const { return mFirstRow; }

private:
  void CopyPage(const ZUArray<ZCLeaderboardRow>& inRows);
  bool IsRangedDownload() const;

  COOnlineClient* mClient;
  ZUArray<ZCLeaderboardRow> mAllRows;
  ZUArray<ZCLeaderboardRow> mPageRows;
  ZUArray<ZCLeaderboardRow>* mCurrentView = nullptr;
  ZUString mTitle;
  ZUString mReservedText1;
  ZUString mReservedText2;
  int32 mFilter = 0;
  int32 mFirstRow = 0;
  int32 mRowCount = 0;
  int32 mResultsArrived = 0;
  uint32_t mFindCall = 0;
  uint32_t mDownloadCall = 0;
  uint64 mHandle = 0;
  float mUnused1 = 0.5f;
  float mUnused2 = 0.0f;
};
