/*
 * Keeps a position in the platform's leaderboards (board, filter and first row of the page) and
 * turns menu actions into page requests. An action that changes the position ends in
 * RetrieveStats, which asks the current leaderboard for one page. The outcome arrives later
 * through HandleReadComplete, which settles the status and notifies the top screen, whose elements
 * read their texts through GetMemberVarAsString. Stepping to another leaderboard or page does
 * nothing while a read is running, so the rows on show and the position stay in step.
 */
#include "engine/ui/LeaderboardMenuHandler.h"

#include "engine/platform/PlatformLeaderboard.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIEngineFace.h"
#include "engine/ui/UIScreen.h"
#include "foundation/core/LogWriters.h"
#include "foundation/core/WideText.h"
#include "foundation/io/IniCache.h"

ZREFL_DEFINE_CLASS(ZOLeaderboardMenuHandler, ZOLEADERBOARDMENUHANDLER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTLeaderboardReadCompleted, ZOSTLEADERBOARDREADCOMPLETED_MEMBERS)

namespace
{
// A row number longer than this cannot be below any page's row count.
constexpr int32 kMaxRowDigits = 9;

ZUString Localized(const ZChar* inKey)
{
  return gIniCache.GetLocalizedString(inKey);
}

// The next (or previous) leaderboard of the platform's list.
ZUPlatformLeaderboard* Step(ZUPlatformLeaderboard* inFrom, bool inForward)
{
  // Without a profile manager there is no list to step through; Walk takes the null as the end of
  // its search.
  if (!gProfileManager)
    return nullptr;
  return inForward ? gProfileManager->GetNextLeaderboard(inFrom) : gProfileManager->GetPreviousLeaderboard(inFrom);
}

// "N.field" with N a plain decimal: the row number and the field, else false.
bool ParseRowName(const ZUString& inName, int32& outRow, ZUString& outField)
{
  const ZChar* text = inName.GetCString();
  int32 i = 0;
  int32 row = 0;
  while (text[i] >= u'0' && text[i] <= u'9')
  {
    // At most nine digits are read, so the largest row, 999999999, still fits an int32 and the
    // multiplication below cannot overflow. A tenth digit rejects the name.
    if (i >= kMaxRowDigits)
      return false;
    row = row * 10 + (text[i] - u'0');
    ++i;
  }
  // At least one digit and then a dot are required: "12.mscore" gives row 12 and field "mscore",
  // while ".mscore" and "12" fail. The outputs are written only on success.
  if (i == 0 || text[i] != u'.')
    return false;
  outRow = row;
  outField = ZUString(text + i + 1);
  return true;
}
}  // namespace

ZUString ZFMarkupSafeName(const ZUString& inName)
{
  ZUString safe(inName);
  // Each replacement is a single ZChar, like the character it replaces, so the length stays the
  // same and the copy can be edited in place.
  ZUArray<ZChar>& chars = safe.GetArray();
  for (int32 i = 0; i < safe.GetStringLength(); ++i)
  {
    if (chars[i] == u'<')
      chars[i] = 0x2264;
    else if (chars[i] == u'{')
      chars[i] = 0x2193;
  }
  return safe;
}

ZOLeaderboardMenuHandler::ZOLeaderboardMenuHandler()
{
  mCurrentLeaderboard = nullptr;
  mCachedLeaderboard = nullptr;
}

void ZOLeaderboardMenuHandler::NotifyScreen()
{
  // A read can finish when no menu is there to show it, so a missing window, top screen or trigger
  // class ends the call quietly and callers need no checks of their own.
  if (!gWindowManager || !gWindowManager->mMainWindow || !ZOSTLeaderboardReadCompleted::sClass)
    return;
  ZOUIScreen* screen = gWindowManager->mMainWindow->GetTopScreen();
  if (!screen)
    return;
  ZCStrudelEnvironment::FireTriggersOfClass(&screen->mStrudelEnv, screen->mStrudelPieces,
                                            ZOSTLeaderboardReadCompleted::sClass, screen,
                                            gUIEngineObjectHooks.mGetEngineObject(), nullptr);
}

bool ZOLeaderboardMenuHandler::IsCurrentReady()
{
  return mCurrentLeaderboard && mCurrentLeaderboard->IsIdle();
}

void ZOLeaderboardMenuHandler::RetrieveStats()
{
  // The old index belongs to the page being replaced; -1 stands until HandleReadComplete brings
  // the new one.
  mSelfIndex = -1;
  if (!mCurrentLeaderboard && gProfileManager)
  {
    mCurrentLeaderboard = gProfileManager->GetFirstLeaderboard();
    mCurrentPageTopItem = 0;
  }
  if (!mCurrentLeaderboard)
  {
    mLeaderboardReadStatus = ELRS_NoLeaderboard;
    NotifyScreen();
    return;
  }
  // One request at a time: a busy leaderboard gets no second one, and the menu is only told that a
  // read is going on.
  if (!mCurrentLeaderboard->IsIdle())
  {
    mLeaderboardReadStatus = ELRS_Retrieving;
    NotifyScreen();
    return;
  }
  if (mCurrentLeaderboardFilter == 0)
    mCurrentLeaderboardFilter = 3;
  const ZUString name = mCurrentLeaderboard->GetName();
  ZFPrintf(gTextWriter, u"Rebuffering stats for leaderboard %ls - view %d - filter %d", name.GetCString(), mCurrentLeaderboard->mView,
        mCurrentLeaderboardFilter);
  // A not-online status outlives the start of a request, so the menu keeps that message until
  // HandleReadComplete replaces it with the outcome.
  if (mLeaderboardReadStatus != ELRS_NotOnline)
    mLeaderboardReadStatus = ELRS_Retrieving;
  // The page top counts from 0 and the request from 1: with pages of 25 rows, the third page has
  // top item 50 and asks for 25 rows from 51. The screen is not notified here; that happens when
  // the read completes.
  mCurrentLeaderboard->RequestRows(mCurrentLeaderboardFilter, nullptr, mCurrentPageTopItem + 1,
                                   mMaxLeaderboardRowsToBuffer);
}

void ZOLeaderboardMenuHandler::HandleReadComplete(int32 inSelfIndex, int32 inFailed)
{
  mSelfIndex = inSelfIndex;
  // Failure is tested first, so rows left in the leaderboard cannot make a failed read look
  // available. Only a successful read without rows goes on to the filter, which picks the message
  // explaining the empty page.
  if (inFailed)
    mLeaderboardReadStatus = ELRS_Failed;
  else if (mCurrentLeaderboard && mCurrentLeaderboard->GetPageRowCount() > 0)
    mLeaderboardReadStatus = ELRS_Available;
  else if (mCurrentLeaderboardFilter == 1)
    mLeaderboardReadStatus = ELRS_NoFriendsRows;
  else if (mCurrentLeaderboardFilter == 2)
    mLeaderboardReadStatus = ELRS_NoSelfRows;
  else
    mLeaderboardReadStatus = ELRS_NoRows;
  NotifyScreen();
}

void ZOLeaderboardMenuHandler::GetFirstLeaderboard()
{
  if (mCurrentLeaderboard && !mCurrentLeaderboard->IsIdle())
    return;
  // A null result is not handled here: RetrieveStats tries the list once more and then reports
  // that there is no leaderboard.
  mCurrentLeaderboard = gProfileManager ? gProfileManager->GetFirstLeaderboard() : nullptr;
  mCurrentPageTopItem = 0;
  mCurrentLeaderboardFilter = 1;
  RetrieveStats();
}

void ZOLeaderboardMenuHandler::ChangeFilter()
{
  // The filter cycles 1, 2, 3 and back to 1; any other value, such as an unset 0, also restarts at
  // 1. The page goes back to the top because each filter has its own set of rows.
  mCurrentLeaderboardFilter = (mCurrentLeaderboardFilter == 1 || mCurrentLeaderboardFilter == 2)
                                  ? mCurrentLeaderboardFilter + 1
                                  : 1;
  mCurrentPageTopItem = 0;
  RetrieveStats();
}

template <class F>
ZUPlatformLeaderboard* ZOLeaderboardMenuHandler::Walk(bool inForward, F inAccept)
{
  // The count bounds the loop even if the list is a ring that never leads back to the current
  // leaderboard. Coming back to the current one means that nothing else matched, so it is never
  // offered to the test itself.
  const int32 count = gProfileManager ? gProfileManager->GetLeaderboardCount() : 0;
  ZUPlatformLeaderboard* at = mCurrentLeaderboard;
  for (int32 step = 0; step < count; ++step)
  {
    at = Step(at, inForward);
    if (!at || at == mCurrentLeaderboard)
      return nullptr;
    if (inAccept(at))
      return at;
  }
  return nullptr;
}

void ZOLeaderboardMenuHandler::ChangeLeaderboard(ZUPlatformLeaderboard* inLeaderboard)
{
  // Null is what Walk gives when nothing matched; the position then stays as it is and no request
  // is sent.
  if (!inLeaderboard)
    return;
  mCurrentLeaderboard = inLeaderboard;
  mCurrentPageTopItem = 0;
  RetrieveStats();
}

void ZOLeaderboardMenuHandler::GetNextLeaderboardMode()
{
  StepLeaderboardMode(true);
}

void ZOLeaderboardMenuHandler::GetPreviousLeaderboardMode()
{
  StepLeaderboardMode(false);
}

void ZOLeaderboardMenuHandler::StepLeaderboardMode(bool inForward)
{
  if (!IsCurrentReady())
    return;
  // The view is held fixed while the name changes, so a monthly leaderboard leads only to another
  // monthly one, and entries that share the current name are passed over.
  const ZUString name = mCurrentLeaderboard->GetName();
  const int32 view = mCurrentLeaderboard->mView;
  ChangeLeaderboard(Walk(inForward, [&](ZUPlatformLeaderboard* inAt)
                         { return !(inAt->GetName() == name) && inAt->mView == view; }));
}

void ZOLeaderboardMenuHandler::GetNextLeaderboardView()
{
  if (!IsCurrentReady())
    return;
  const ZUString name = mCurrentLeaderboard->GetName();
  const int32 view = mCurrentLeaderboard->mView;
  const ZUString weekly = Localized(u"Weekly");
  ChangeLeaderboard(Walk(true,
                         [&](ZUPlatformLeaderboard* inAt)
                         {
                           // Weekly leaderboards are paired with the others by name, the weekly
                           // one carrying the localized word as a suffix. From "Wins" the walk
                           // looks for "Wins Weekly"; from "Wins Weekly" (view 2) it looks for a
                           // name that gives "Wins Weekly" once the suffix is added.
                           if (inAt->mView == view)
                             return false;
                           const ZUString other = inAt->GetName();
                           if (view == 2)
                             return ZUString::Format(u"%ls %ls", other.GetCString(), weekly.GetCString()) == name;
                           return other == ZUString::Format(u"%ls %ls", name.GetCString(), weekly.GetCString());
                         }));
}

void ZOLeaderboardMenuHandler::GetPreviousLeaderboardView()
{
  if (!IsCurrentReady())
    return;
  const ZUString name = mCurrentLeaderboard->GetName();
  const int32 view = mCurrentLeaderboard->mView;
  ChangeLeaderboard(Walk(false, [&](ZUPlatformLeaderboard* inAt)
                         { return inAt->GetName() == name && inAt->mView != view; }));
}

void ZOLeaderboardMenuHandler::GetNextPage()
{
  if (!IsCurrentReady())
    return;
  const int32 rows = mCurrentLeaderboard->GetViewRowCount();
  const int32 page = mMaxLeaderboardRowsToBuffer;
  // A page size that is not positive (bad data) shows everything as one page.
  if (page <= 0)
  {
    NotifyScreen();
    return;
  }
  // With 60 rows and pages of 25 the top item goes 0, 25, 50 and then back to 0. When the first
  // page already holds every row there is nothing to request, so only the triggers are fired.
  if (mCurrentPageTopItem + page < rows)
  {
    mCurrentPageTopItem += page;
  }
  else if (mCurrentPageTopItem == 0)
  {
    NotifyScreen();
    return;
  }
  else
  {
    mCurrentPageTopItem = 0;
  }
  RetrieveStats();
}

void ZOLeaderboardMenuHandler::GetPreviousPage()
{
  if (!IsCurrentReady())
    return;
  const int32 rows = mCurrentLeaderboard->GetViewRowCount();
  const int32 page = mMaxLeaderboardRowsToBuffer;
  // A page size that is not positive (bad data) shows everything as one page.
  if (page <= 0)
  {
    NotifyScreen();
    return;
  }
  // On the first page with no further rows, going back would land on the same page, so no request
  // is made. Past this test a top item of 0 means there are more rows than one page holds, and
  // going back wraps to the last page.
  if (mCurrentPageTopItem == 0 && mCurrentPageTopItem + page >= rows)
  {
    NotifyScreen();
    return;
  }
  if (mCurrentPageTopItem <= 0)
    mCurrentPageTopItem = GetLastPageTopItem();
  else
    mCurrentPageTopItem -= page;
  RetrieveStats();
}

void ZOLeaderboardMenuHandler::SavePosition()
{
  mCachedPageTopItem = mCurrentPageTopItem;
  mCachedLeaderboardFilter = mCurrentLeaderboardFilter;
  mCachedLeaderboard = mCurrentLeaderboard;
  mCurrentPageTopItem = 0;
  RetrieveStats();
}

void ZOLeaderboardMenuHandler::LoadPosition()
{
  mCurrentLeaderboardFilter = mCachedLeaderboardFilter;
  // If the saved leaderboard is null, RetrieveStats falls back on the first one in the list.
  mCurrentLeaderboard = mCachedLeaderboard;
  mCurrentPageTopItem = 0;
  RetrieveStats();
}

void ZOLeaderboardMenuHandler::ShowPlayerProfile(int32 inRow)
{
  // The row is an index into the loaded page, not a rank. Readiness must be tested first, because
  // the row count is read through the current leaderboard.
  if (!IsCurrentReady() || !gProfileManager || inRow < 0 || inRow >= mCurrentLeaderboard->GetPageRowCount())
    return;
  gProfileManager->OpenPlayerProfileByID(gProfileManager->GetActiveController(),
                                         mCurrentLeaderboard->GetRowOnlineID(inRow, 0), 0);
}

int32 ZOLeaderboardMenuHandler::GetLastPageTopItem()
{
  const int32 page = mMaxLeaderboardRowsToBuffer;
  if (!mCurrentLeaderboard || page <= 0)
    return 0;
  const int32 rows = mCurrentLeaderboard->GetViewRowCount();
  // Subtracting 1 keeps an exactly full last page from being followed by an empty one: with pages
  // of 25, 50 rows give 25 and 51 rows give 50.
  return page * ((rows - 1) / page);
}

bool ZOLeaderboardMenuHandler::IsLastPage()
{
  const int32 rows = mCurrentLeaderboard ? mCurrentLeaderboard->GetViewRowCount() : 0;
  return !(mCurrentPageTopItem + mMaxLeaderboardRowsToBuffer < rows);
}

ZUString ZOLeaderboardMenuHandler::RowText(const ZUString& inName)
{
  int32 row = 0;
  ZUString field;
  // While a read is running the page may be about to change, so row texts stay empty until it is
  // over. ParseRowName cannot give a negative row, so only the upper bound needs a test.
  if (!IsCurrentReady() || mLeaderboardReadStatus != ELRS_Available || !ParseRowName(inName, row, field) ||
      row >= mCurrentLeaderboard->GetPageRowCount())
    return ZUString();
  if (field == u"mrank")
    return ZUString::Format(u"%d", mCurrentLeaderboard->GetRowRank(row));
  if (field == u"mplayername")
    return ZFMarkupSafeName(mCurrentLeaderboard->GetRowPlayerName(row));
  if (field == u"mscore")
    return ZUString::Format(u"%I64d", static_cast<int64>(mCurrentLeaderboard->GetRowScore(row)));
  if (field == u"monlineid")
    return ZUString::Format(u"%I64d", static_cast<int64>(mCurrentLeaderboard->GetRowOnlineID(row, 0)));
  return ZUString();
}

int ZOLeaderboardMenuHandler::GetMemberVarAsString(const ZChar* inPath, ZUString& outValue)
{
  // Lower-casing the whole path lets menus bind in any case, but every name compared here and in
  // RowText must then be written in lower case.
  const ZUString name = ToLowerCopy(ZUString(inPath ? inPath : u""));
  if (name == u"mfilter")
  {
    outValue = mCurrentLeaderboardFilter == 1   ? u"[Friends]"
               : mCurrentLeaderboardFilter == 2 ? u"[Self]"
                                                : u"[All]";
  }
  else if (name == u"mview")
  {
    const int32 view = mCurrentLeaderboard ? mCurrentLeaderboard->mView : 0;
    outValue = !mCurrentLeaderboard ? u"" : view == 1 ? u"[Monthly]" : view == 2 ? u"[Weekly]" : u"[AllTime]";
  }
  else if (name == u"mmode")
  {
    outValue = mCurrentLeaderboard ? mCurrentLeaderboard->GetName() : ZUString();
  }
  else if (name == u"mscorecount")
  {
    outValue = ZUString::Format(u"%d", mCurrentLeaderboard ? mCurrentLeaderboard->GetRowCount() : 0);
  }
  else if (name == u"state")
  {
    // The menu sees three states: 0 while reading, 1 when there is a message to show and 2 when
    // rows are ready. An available status still gives 0 if the leaderboard has become busy again.
    if (mLeaderboardReadStatus == ELRS_Available)
      outValue = mCurrentLeaderboard && !mCurrentLeaderboard->IsIdle() ? u"0" : u"2";
    else
      outValue = mLeaderboardReadStatus == ELRS_Retrieving ? u"0" : u"1";
  }
  else if (name == u"retrievalmessage")
  {
    // Indexed by ELeaderboardReadStatus, so the order must follow the enum and a new status needs
    // a key here. Slot 0 is null because the available status is answered before the lookup.
    static const ZChar* const kKeys[] = {nullptr,
                                         u"RetrievingStats",
                                         u"PlayerNotOnline",
                                         u"NoFriendsStatsFound",
                                         u"PlayerHasNotPostedYet",
                                         u"NoStatsFound",
                                         u"NoLeaderboardsFound",
                                         u"UnableToGetStats"};
    const int32 status = mLeaderboardReadStatus;
    if (status == ELRS_Available)
      outValue = ZUString();
    else if (status > 0 && status <= ELRS_Failed)
      outValue = Localized(kKeys[status]);
    else
      outValue = u"[UnknownError]";
  }
  else if (name == u"selfindex")
  {
    outValue = ZUString::Format(u"%d", mSelfIndex);
  }
  else if (ZFIsDigit(name.GetCString()[0]))
  {
    outValue = RowText(name);
  }
  else
  {
    // The base class gets the path as it was passed, not the lower-case copy.
    return ZOObject::GetMemberVarAsString(inPath, outValue);
  }
  return 1;
}
