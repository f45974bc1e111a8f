// One ranked list of player scores for one game mode and one time span, as the rest of the
// engine sees it. The profile manager owns the leaderboards and hands them out by id or in a
// ring; the leaderboard menu requests pages of rows and reads them back.
#pragma once

#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

class ZUPlatformLeaderboard;

// What a leaderboard tells when requested rows have arrived: itself and the local player's index
// within the page (-1 when absent).
class ZILeaderboardListener
{
public:
  virtual ~ZILeaderboardListener() = default;
  virtual void OnLeaderboardRowsArrived(ZUPlatformLeaderboard* inLeaderboard, int32 inSelfIndex) = 0;
};

// Request filters (the menu handler's mCurrentLeaderboardFilter).
enum ELeaderboardFilter
{
  ELF_Friends = 1,
  ELF_AroundSelf = 2,
};

class ZUPlatformLeaderboard
{
public:
  ZUPlatformLeaderboard() = default;
  virtual ~ZUPlatformLeaderboard() = default;

  virtual void ReservedOperation1(int32 inValue) = 0;
  // Every row received or loaded.
  virtual int32 GetRowCount() = 0;
  virtual int32 GetPageRowCount() = 0;
  // Rows of the current view; 0 when none is set.
  virtual int32 GetViewRowCount() = 0;
  // Of a page row; callers keep the index below GetPageRowCount.
  virtual int32 GetRowRank(int32 inPageRow) = 0;
  virtual ZUString GetRowPlayerName(int32 inPageRow) = 0;
  virtual int64 GetRowScore(int32 inPageRow) = 0;
  virtual uint64 GetRowOnlineID(int32 inPageRow, int32 inValue) = 0;
  virtual ZUString ReservedText1(int32 inA, int32 inB) = 0;
  virtual ZUString ReservedText2(int32 inValue) = 0;
  // The title the menus show.
  virtual ZUString GetName() = 0;
  // 1 unless a request waits for its answer.
  virtual int32 IsIdle() = 0;
  virtual void ReservedOperation2() = 0;
  virtual void ReservedOperation3() = 0;
  // Asks for inRowCount rows from inFirstRow (counted from 1) under a filter; the listener is
  // told when they arrive.
  virtual void RequestRows(int32 inFilter, ZILeaderboardListener* inListener, int32 inFirstRow,
                           int32 inRowCount) = 0;

  // 0 all time, 1 monthly, 2 weekly.
  int32 mView = 0;
  ZILeaderboardListener* mListener = nullptr;
  int32 mLeaderboardID = 0;
};
