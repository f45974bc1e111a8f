// The paged online scoreboard's event handler: screens in the data may name it and set its
// members (the list, status, title and total elements, the status texts and filter labels, the
// input repeat and buffering times), so the class and its members load; in every operation it
// does what the base handler does. The leaderboard menus are driven by the leaderboard menu
// handler instead.
#pragma once

#include "engine/ui/UIEventHandler.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"
#include "foundation/object/Reflection.h"

class ZOUIElement;
class ZUPlatformLeaderboard;

#define ZOUISCOREBOARDHANDLER_MEMBERS(X)                                                \
  X(Member, ZPInt, mMaxRowsToBuffer, ZREFL_PRIM(Int), 0x0)                              \
  X(Member, ZUID, mListContainerID, ZREFL_PRIM(ID), 0x0)                                \
  X(Member, ZUID, mStatusMessageElementID, ZREFL_PRIM(ID), 0x0)                         \
  X(Member, ZUID, mTitleElementID, ZREFL_PRIM(ID), 0x0)                                 \
  X(Member, ZUID, mTotalScoreElementID, ZREFL_PRIM(ID), 0x0)                            \
  X(Member, ZUString, mRetrievingStatsMessage, ZREFL_PRIM(String), 0x0)                 \
  X(Member, ZUString, mNoStatsFoundMessage, ZREFL_PRIM(String), 0x0)                    \
  X(Member, ZUString, mPlayerHasNotPostedYetMessage, ZREFL_PRIM(String), 0x0)           \
  X(Member, ZUString, mNoFriendsStatsFoundMessage, ZREFL_PRIM(String), 0x0)             \
  X(Member, ZUString, mNotOnlineMessage, ZREFL_PRIM(String), 0x0)                       \
  X(Member, ZUString, mNoLeaderboardsFoundMessage, ZREFL_PRIM(String), 0x0)             \
  X(Member, ZUString, mFriendsFilterLabel, ZREFL_PRIM(String), 0x0)                     \
  X(Member, ZUString, mSelfFilterLabel, ZREFL_PRIM(String), 0x0)                        \
  X(Member, ZUString, mAllFilterLabel, ZREFL_PRIM(String), 0x0)                         \
  X(Member, ZUString, mTotalScoreCountLabel, ZREFL_PRIM(String), 0x0)                   \
  X(Member, ZPFloat, mStartInputRepeatTime, ZREFL_PRIM(Float), 0x0)                     \
  X(Member, ZPFloat, mFinalInputRepeatTime, ZREFL_PRIM(Float), 0x0)                     \
  X(Member, ZPFloat, mInputRepeatAccelerationRate, ZREFL_PRIM(Float), 0x0)              \
  X(Member, ZPFloat, mMinTimeBetweenBuffers, ZREFL_PRIM(Float), 0x0)                    \
  X(Member, ZPInt, mCurrentPageTopItem, ZREFL_PRIM(Int), 0x0)                           \
  X(Member, ZUPlatformLeaderboard*, mLeaderboard, ZREFL_PRIM(PtrMirror), 0x1)           \
  X(Member, ZOUIElement*, mListContainer, ZREFL_CLASS(ZOObject), 0x0)                   \
  X(Member, ZOUIElement*, mStatusMessageElement, ZREFL_CLASS(ZOObject), 0x0)            \
  X(Member, ZOUIElement*, mTitleElement, ZREFL_CLASS(ZOObject), 0x0)                    \
  X(Member, ZOUIElement*, mTotalScoreElement, ZREFL_CLASS(ZOObject), 0x0)               \
  X(Member, ZPInt, mFilter, ZREFL_PRIM(Int), 0x0)                                       \
  X(Member, ZPInt, mDesiredRowToHighlight, ZREFL_PRIM(Int), 0x0)                        \
  X(Member, ZPInt, mNumVisibleContainerRows, ZREFL_PRIM(Int), 0x0)                      \
  X(Member, ZPFloat, mAutoScrollAmount, ZREFL_PRIM(Float), 0x0)                         \
  X(Member, ZPFloat, mRemainingScrollTime, ZREFL_PRIM(Float), 0x0)                      \
  X(Member, ZPFloat, mCurrentInputRepeatTime, ZREFL_PRIM(Float), 0x0)                   \
  X(Member, ZPFloat, mRemainingTimeTillNextBuffer, ZREFL_PRIM(Float), 0x0)              \
  X(Member, ZPBool, mWantsToBuffer, ZREFL_PRIM(Bool), 0x0)

// No operation of its own: the base handler's answers (nothing handled) are its answers.
class ZOUIScoreBoardHandler : public ZOUIEventHandler
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUISCOREBOARDHANDLER_MEMBERS)
  ZOUIScoreBoardHandler() = default;
  ZREFL_REFLECTED_CLASS(ZOUIScoreBoardHandler)
};
