/*
 * Finds a board at the online service and turns its downloaded scores into a ranked list and one
 * page of it. The constructor asks for the board and RequestRows for the rows; each stores a call
 * id, and the answer with that id fills in the handle or the rows. Arrived rows only set a flag.
 * Tick then cuts the page, looks for the local player in it and tells the listener and the menu,
 * so these are never called from inside the service's answer.
 */
#include "windows/online/SteamLeaderboard.h"

#include <algorithm>

#include "compat/CompatOnline.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/ui/LeaderboardMenuHandler.h"
#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Universe.h"
#include "foundation/io/IniCache.h"

// The leaderboard id is the index, so the order must not change. Weekly boards do not follow the
// order of the plain ones: 4 is Conquest and 5 Assault, but 7 is Assault Weekly and 8 Conquest
// Weekly. Ids out of range use entry 0.
const char* const ZUSteamLeaderboard::kAPINames[kAPINameCount] = {
    "INVALID LEADERBOARD",
    "INVALID LEADERBOARD",
    "INVALID LEADERBOARD",
    "Versus Team Deathmatch",
    "Versus Conquest",
    "Versus Assault",
    "Versus Team Deathmatch Weekly",
    "Versus Assault Weekly",
    "Versus Conquest Weekly",
    "Solo Assault",
    "Solo Assault Weekly",
    "Solo Conquest",
    "Solo Conquest Weekly",
    "Solo Team Deathmatch",
    "Solo Team Deathmatch Weekly",
    "Co-Op Assault",
    "Co-Op Assault Weekly",
    "Co-Op Conquest",
    "Co-Op Conquest Weekly",
    "Co-Op Team Deathmatch",
    "Co-Op Team Deathmatch Weekly",
    "Survival Fighter",
    "Survival Fighter Weekly",
    "Survival Bomber",
    "Survival Bomber Weekly",
    "Survival Flagship",
    "Survival Flagship Weekly",
    "Survival Missile Corvette",
    "Survival Missile Corvette Weekly",
};

namespace
{
// The player whose page "around me" is: the first avatar with the active controller's brain.
ZOAvatar* FindActivePlayer()
{
  if (!gUniverse || !gProfileManager)
    return nullptr;
  const int32 controller = gProfileManager->mActiveController;
  for (ZOAvatar* avatar : gUniverse->mAvatars)
  {
    ZOLocalBrain* brain = avatar && avatar->HasLocalBrain() ? avatar->GetLocalBrain() : nullptr;
    if (brain && brain->mControllerId == controller)
      return avatar;
  }
  return nullptr;
}

// Rows keep the signed score in their 64 bits: the highest first.
int CompareSignedScores(const void* inA, const void* inB)
{
  // Compared as signed values: unsigned, a score of -1 would be the largest of all. Subtracting
  // the two instead of comparing could overflow.
  const int64 a = int64(static_cast<const ZCLeaderboardRow*>(inA)->mScore);
  const int64 b = int64(static_cast<const ZCLeaderboardRow*>(inB)->mScore);
  if (a == b)
    return 0;
  return a > b ? -1 : 1;
}
}  // namespace

ZUSteamLeaderboard::ZUSteamLeaderboard(COOnlineClient* inClient, int32 inID, const ZChar* inTitle, int32 inView)
    : mClient(inClient)
{
  mLeaderboardID = inID;
  mView = inView;
  mTitle = inTitle ? ZUString(inTitle) : ZUString();
  if (inView == 2)
  {
    mTitle.Append(u" ");
    mTitle.Append(gIniCache.GetLocalizedString(u"Weekly"));
  }
  const char* name = inID >= 0 && inID < kAPINameCount ? kAPINames[inID] : kAPINames[0];
  if (mClient)
    mFindCall = mClient->FindOrCreateLeaderboard(name, 2, 1);
}

void ZUSteamLeaderboard::OnLeaderboardFound(uint32_t inCall, uint64_t inBoard, bool inFound)
{
  // The manager hands each answer to all boards, so a board must pick out its own. The zero test
  // keeps a board with no call pending from matching a call id of 0.
  if (inCall != mFindCall || !mFindCall)
    return;
  mFindCall = 0;
  if (inFound)
    mHandle = inBoard;
}

void ZUSteamLeaderboard::RequestRows(int32 inFilter, ZILeaderboardListener* inListener, int32 inFirstRow,
                                     int32 inRowCount)
{
  // A new request replaces the page, the listener and the call id, so a late answer to an earlier
  // request is ignored.
  mFilter = inFilter;
  mFirstRow = inFirstRow;
  mRowCount = inRowCount;
  // A board not found yet is asked for with handle 0: the answer holds no rows.
  const int64 last = int64(inFirstRow) + int64(inRowCount);
  // Added in 64 bits and clamped, so a huge count cannot wrap. Ten rows from 1 give 11; CopyPage
  // later trims the page to the row count.
  const int32 clampedLast = last > 0x7FFFFFFF ? 0x7FFFFFFF : last < -0x7FFFFFFF ? -0x7FFFFFFF : int32(last);
  if (mClient)
    mDownloadCall = mClient->DownloadLeaderboardEntries(mHandle, inFilter == ELF_Friends ? 2 : 0, inFirstRow,
                                                        clampedLast);
  mListener = inListener;
}

void ZUSteamLeaderboard::OnScoresDownloaded(uint32_t inCall, uint64_t inBoard, uint32_t inCount)
{
  (void)inBoard;
  if (inCall != mDownloadCall || !mDownloadCall)
    return;
  mDownloadCall = 0;
  mPageRows.Clear();
  mAllRows.Clear();
  for (uint32_t i = 0; i < inCount; ++i)
  {
    COLeaderboardEntry entry;
    // An entry that cannot be read ends the list, and the rows before it are kept.
    if (!mClient->GetDownloadedLeaderboardEntry(i, &entry))
      break;
    const ZUString name(mClient->GetFriendPersonaName(entry.mUser));
    // The score widened with its sign; the service's rank is not kept.
    new (mAllRows.AddEmpty()) ZCLeaderboardRow(name.GetCString(), uint64(int64(entry.mScore)));
  }
  mAllRows.Sort(CompareSignedScores);
  // A ranged download starts at the asked rank, so its rows are ranked from there.
  const int32 firstRank = IsRangedDownload() && mFirstRow > 0 ? mFirstRow : 1;
  // Equal scores still get different, consecutive ranks.
  for (int32 i = 0; i < mAllRows.GetLength(); ++i)
    mAllRows[i].mRank = firstRank + i;
  mResultsArrived = 1;
}

bool ZUSteamLeaderboard::IsRangedDownload() const
{
  return mFilter != ELF_Friends && mFilter != ELF_AroundSelf;
}

void ZUSteamLeaderboard::CopyPage(const ZUArray<ZCLeaderboardRow>& inRows)
{
  mPageRows.Clear();
  // A ranged download holds only the asked ranks: its page is its first rows. Counting from the
  // first asked row again would drop the ranks before it (ranks 3-4 for a page of 2 from rank 2).
  const int64 begin = IsRangedDownload() ? 0 : int64(mFirstRow) - 1;
  const int64 end = std::min<int64>(inRows.GetLength(), begin + mRowCount);
  for (int64 i = std::max<int64>(begin, 0); i < end; ++i)
    mPageRows.Append(inRows[int32(i)]);
}

void ZUSteamLeaderboard::Tick()
{
  if (!mResultsArrived)
    return;
  mResultsArrived = 0;
  if (mRowCount <= 0 || mFirstRow <= 0)
    return;
  ZOAvatar* player = FindActivePlayer();
  int32 selfIndex = -1;
  if (mFilter == ELF_AroundSelf)
  {
    mCurrentView = &mPageRows;
    mPageRows.Clear();
    int32 found = -1;
    for (int32 i = 0; player && i < mAllRows.GetLength() && found < 0; ++i)
      if (mAllRows[i].mName == player->mPlayerName)
        found = i;
    if (found >= 0)
    {
      // Puts the player in the middle and stops at the top of the list. Found at index 10 with 5
      // rows, the page starts at row 9, covers indexes 8 to 12, and the player is at page index 2.
      mFirstRow = std::max(0, found - mRowCount / 2) + 1;
      CopyPage(mAllRows);
      selfIndex = found - mFirstRow + 1;
    }
  }
  else
  {
    mCurrentView = &mAllRows;
    CopyPage(mAllRows);
    for (int32 i = 0; player && i < mPageRows.GetLength() && selfIndex < 0; ++i)
      if (mPageRows[i].mName == player->mPlayerName)
        selfIndex = i;
  }
  if (mListener)
  {
    ZILeaderboardListener* listener = mListener;
    // Cleared before the call, so a listener that asks for new rows from inside it keeps its new
    // registration.
    mListener = nullptr;
    listener->OnLeaderboardRowsArrived(this, selfIndex);
  }
  if (gProfileManager && gProfileManager->mLeaderboardMenuHandler)
    static_cast<ZOLeaderboardMenuHandler*>(gProfileManager->mLeaderboardMenuHandler)->HandleReadComplete(selfIndex, 0);
}

// Only the low half of the score is sent: 4294967301 would go up as 5.
void ZUSteamLeaderboard::UploadScore(int64 inScore)
{
  // Not awaited: the service keeps the better of the two.
  if (mClient)
    mClient->UploadLeaderboardScore(mHandle, 1, int32_t(uint32_t(uint64(inScore) & 0xFFFFFFFFu)));
}
