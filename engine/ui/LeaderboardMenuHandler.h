// The leaderboard menu's handler object: which leaderboard, filter and page the menu shows, and
// what the last request answered. The profile manager creates it once the start-up screens are
// gone and registers it as the root object "Board"; the leaderboards tell it when rows arrive.
#pragma once

#include "foundation/object/Reflection.h"

class ZUPlatformLeaderboard;

// mCurrentLeaderboardFilter: 1 friends, 2 around the local player, other values all players.
// mSelfIndex: the local player's row in the page, -1 when absent. mLeaderboardReadStatus: 0
// waiting or none, 1 rows arrived, 2 the read failed.
#define ZOLEADERBOARDMENUHANDLER_MEMBERS(X)                                                    \
  X(Member, int32, mMaxLeaderboardRowsToBuffer, ZREFL_PRIM(Int), 0x0)                          \
  X(Member, int32, mSelfIndex, ZREFL_PRIM(Int), 0x0)                                           \
  X(Member, int32, mCurrentPageTopItem, ZREFL_PRIM(Int), 0x0)                                  \
  X(Member, int32, mCurrentLeaderboardFilter, ZREFL_PRIM(Int), 0x0)                            \
  X(Member, ZUPlatformLeaderboard*, mCurrentLeaderboard, ZREFL_PRIM(PtrMirror), 0x3)           \
  X(Member, int32, mLeaderboardReadStatus, ZREFL_PRIM(Int), 0x0)                               \
  X(Member, int32, mCachedPageTopItem, ZREFL_PRIM(Int), 0x0)                                   \
  X(Member, int32, mCachedLeaderboardFilter, ZREFL_PRIM(Int), 0x0)                             \
  X(Member, ZUPlatformLeaderboard*, mCachedLeaderboard, ZREFL_PRIM(PtrMirror), 0x3)

class ZOLeaderboardMenuHandler : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOLEADERBOARDMENUHANDLER_MEMBERS)

  // Requested rows arrived: the player's index in the page (-1 when absent) and whether the
  // read failed.
  virtual void OnLeaderboardRowsArrived(int32 inSelfIndex, int32 inFailed);

  ZREFL_REFLECTED_CLASS(ZOLeaderboardMenuHandler)
};
