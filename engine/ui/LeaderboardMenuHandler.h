// The view model behind the leaderboard menus: which leaderboard, view and filter the menu
// shows, the current page, a saved position and the read status; it requests pages from the
// platform and gives menu elements the texts they bind to. The profile manager creates it once
// the start-up screens are gone and registers it as the root object "Board"; a leaderboard
// reports finished reads through HandleReadComplete.
//
// Every change of status (and paging that finds nothing to do) fires the main window's top
// screen's ZOSTLeaderboardReadCompleted triggers with the engine object as triggering object.
//
// Player names come from the online service and bound texts are parsed as mark-up, so a name is
// handed out with '<' and '{' replaced by look-alikes that start no mark-up.
#pragma once

#include "engine/script/Strudel.h"
#include "foundation/object/Reflection.h"

class ZUPlatformLeaderboard;

// Filters: 1 friends, 2 rows around the local player, 3 all (0 is read as 3).
// Status: 0 rows available, 1 retrieving, 2 player not online (set by the platform, kept here),
// 3 / 4 / 5 no rows for the friends / self / all filter, 6 no leaderboard, 7 the read failed.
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

enum ELeaderboardReadStatus
{
  ELRS_Available = 0,
  ELRS_Retrieving = 1,
  ELRS_NotOnline = 2,
  ELRS_NoFriendsRows = 3,
  ELRS_NoSelfRows = 4,
  ELRS_NoRows = 5,
  ELRS_NoLeaderboard = 6,
  ELRS_Failed = 7,
};

class ZOLeaderboardMenuHandler : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZOLEADERBOARDMENUHANDLER_MEMBERS)

  ZOLeaderboardMenuHandler();

  void RetrieveStats();
  // A read finished: the local player's row in the page (-1 when absent) and whether it failed.
  virtual void HandleReadComplete(int32 inSelfIndex, int32 inFailed);
  void GetFirstLeaderboard();
  void ChangeFilter();
  void GetNextLeaderboardMode();
  void GetPreviousLeaderboardMode();
  void GetNextLeaderboardView();
  void GetPreviousLeaderboardView();
  void GetNextPage();
  void GetPreviousPage();
  void SavePosition();
  void LoadPosition();
  void ShowPlayerProfile(int32 inRow);
  int32 GetLastPageTopItem();
  bool IsLastPage();
  // The bound texts; the name is compared in lower case.
  int GetMemberVarAsString(const ZChar* inPath, ZUString& outValue) override;

  // Fires the read-completed triggers of the main window's top screen.
  void NotifyScreen();

  ZREFL_REFLECTED_CLASS(ZOLeaderboardMenuHandler)

private:
  // The next leaderboard (forward or backward) of the same view under another name.
  void StepLeaderboardMode(bool inForward);
  // Present and not busy: the navigation operations need it.
  bool IsCurrentReady();
  // Walks the platform's list from the current leaderboard (forward or backward) for the first
  // one the test accepts; stops after as many steps as there are leaderboards, at a null entry
  // or back at the current one.
  template <class F>
  ZUPlatformLeaderboard* Walk(bool inForward, F inAccept);
  void ChangeLeaderboard(ZUPlatformLeaderboard* inLeaderboard);
  ZUString RowText(const ZUString& inName);
};

// A player name made safe for mark-up: '<' becomes U+2264 and '{' U+2193.
ZUString ZFMarkupSafeName(const ZUString& inName);

#define ZOSTLEADERBOARDREADCOMPLETED_MEMBERS(X)
class ZOSTLeaderboardReadCompleted : public ZOStrudelTrigger
{
public:
  ZREFL_REFLECTED_CLASS(ZOSTLeaderboardReadCompleted)
};
