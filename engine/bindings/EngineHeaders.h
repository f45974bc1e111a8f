// Small inline helpers the engine, game and platform modules compile into their own code.
//
// Records of the engine that declare no constructor or destructor of their own and hold dynamic
// arrays or strings rely on the compiler's: the default constructor leaves every array and
// string empty (no storage) and gives no value to any other member; the destructor releases
// them in reverse declaration order, so a record whose arrays own nothing frees nothing.
//
// ZUPlatformWindow::SetShouldAlwaysRender(flag) stores the flag unchanged (any non-zero value
// counts as set) and returns the window; the window manager then draws that window on every
// pass. A window is made with the flag clear.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

// The difference *inA - *inB in 32-bit arithmetic (wrapping when it overflows), not a sign.
inline int32 ZFCompareInts(const int32* inA, const int32* inB)
{
  return static_cast<int32>(static_cast<uint32>(*inA) - static_cast<uint32>(*inB));
}

// One row of a leaderboard as the platform layer shows it.
struct ZCLeaderboardRow
{
  // 1 for the highest score; -1 until the leaderboard numbers its rows.
  int32 mRank;
  ZUString mName;
  uint64 mScore;
  // Further values of the entry; the offline leaderboard leaves them empty.
  ZUArray<uint64> mDetails;

  // A null name gives the empty name.
  ZCLeaderboardRow(const ZChar* inName, uint64 inScore)
      : mRank(-1), mName(inName ? ZUString(inName) : ZUString()), mScore(inScore)
  {
  }
  ZCLeaderboardRow(const ZCLeaderboardRow& inOther)
      : mRank(inOther.mRank), mName(inOther.mName), mScore(inOther.mScore), mDetails(inOther.mDetails)
  {
  }
  ZCLeaderboardRow& operator=(const ZCLeaderboardRow& inOther) = default;
};

// ZUArray::Sort's comparator over rows: the higher score first (-1 when *inA's score is the
// greater, 1 when it is the smaller, 0 when they are equal); equal scores keep no fixed order.
inline int ZFCompareLeaderboardRows(const void* inA, const void* inB)
{
  const uint64 a = static_cast<const ZCLeaderboardRow*>(inA)->mScore;
  const uint64 b = static_cast<const ZCLeaderboardRow*>(inB)->mScore;
  if (a == b)
    return 0;
  return a > b ? -1 : 1;
}
