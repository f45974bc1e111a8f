/*
 * Keeps a ranked score table in memory, fed from a text file of name and score tokens, and answers
 * requests for a page of it. Loaded and posted rows go through SortAndRank, so a row's rank is its
 * place in the sorted table. RequestRows only notes what is wanted; Tick counts the delay down,
 * picks the rows for the filter, copies the page and then tells the listener and the menu handler.
 * A request therefore stays open until Tick has run often enough. In the file names carry '_' for
 * each space, because whitespace separates the tokens.
 */
#include "windows/online/WindowsLeaderboard.h"

#include "engine/platform/PlatformProfileManager.h"
#include "engine/ui/LeaderboardMenuHandler.h"
#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "windows/online/WindowsProfileManager.h"

namespace
{
bool IsLeaderboardSpace(ZChar inChar)
{
  // 0x3000 is the ideographic space, so full-width spaces separate tokens too.
  return inChar == u' ' || inChar == u'\t' || inChar == u'\r' || inChar == u'\n' || inChar == 0x3000;
}

// The avatar of the active controller's local brain, or null.
ZOAvatar* FindLocalPlayer()
{
  if (!gUniverse || !gProfileManager)
    return nullptr;
  const int32 controller = gProfileManager->GetActiveController();
  for (ZOAvatar* avatar : gUniverse->mAvatars)
  {
    ZOLocalBrain* brain = avatar ? avatar->GetLocalBrain() : nullptr;
    if (brain && brain->mControllerId == controller)
      return avatar;
  }
  return nullptr;
}

void AppendDecimal(ZUString& ioText, int64 inValue)
{
  ZChar digits[24];
  int32 count = 0;
  // Negating as unsigned also works for the lowest int64, whose magnitude does not fit an int64.
  uint64 magnitude = inValue < 0 ? uint64(0) - static_cast<uint64>(inValue) : static_cast<uint64>(inValue);
  // Digits come out lowest first and are copied back in reverse: 340 is collected as 0, 4, 3. The
  // test stands at the end so that 0 still yields one digit.
  do
  {
    digits[count++] = static_cast<ZChar>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  ZChar text[26];
  int32 length = 0;
  if (inValue < 0)
    text[length++] = u'-';
  while (count > 0)
    text[length++] = digits[--count];
  ioText.Append(ZUString(text, length));
}
}  // namespace

void ZFReadLeaderboardTokens(const ZUString& inText, ZUArray<ZUString>& outTokens, int32 inMaxTokens)
{
  outTokens.Clear();
  const ZChar* text = inText.GetCString();
  // The text ends at its first zero character, as a C string does.
  int32 length = 0;
  while (length < inText.GetStringLength() && text[length] != 0)
    ++length;
  int32 i = 0;
  while (outTokens.GetLength() < inMaxTokens)
  {
    while (i < length && IsLeaderboardSpace(text[i]))
      ++i;
    if (i >= length)
      break;
    const int32 start = i;
    while (i < length && !IsLeaderboardSpace(text[i]))
      ++i;
    // Names are outside data: a longer one is cut rather than kept whole.
    const int32 count = i - start < ZUWindowsLeaderboard::kMaxNameLength ? i - start
                                                                         : ZUWindowsLeaderboard::kMaxNameLength;
    ZUString token(text + start, count);
    // Done after the split: replaced any earlier, "Ann_Lee" would fall apart into two tokens.
    token.ReplaceChar(u'_', u' ');
    outTokens.Append(token);
  }
}

uint64 ZFParseLeaderboardScore(const ZUString& inToken)
{
  uint64 value = 0;
  for (int32 i = 0; i < inToken.GetStringLength(); ++i)
  {
    const ZChar c = inToken[i];
    // Parsing stops at the first other character, so "12ab" gives 12 and "-5" gives 0.
    if (c < u'0' || c > u'9')
      break;
    value = value * 10 + static_cast<uint64>(c - u'0');
    // Tested after each digit, so value is at most 4294967295 before the next step and a long run
    // of digits cannot wrap the 64-bit number.
    if (value > 0xFFFFFFFFull)
      return 0xFFFFFFFFull;
  }
  return value;
}

ZUWindowsLeaderboard::ZUWindowsLeaderboard(int32 inID, const ZChar* inTitle, const ZChar* inFilePath, int32 inView)
{
  mLeaderboardID = inID;
  // Points into this same object, so a member-wise copy would look at the source's rows.
  mCurrentView = &mAllRows;
  mTitle = inTitle ? ZUString(inTitle) : ZUString();
  LoadFromFile(inFilePath);
  mView = inView;
}

void ZUWindowsLeaderboard::LoadFromFile(const ZChar* inPath)
{
  mAllRows.Clear();
  mPageRows.Clear();
  mFilePath = inPath ? ZUString(inPath) : ZUString();
  if (mFilePath.GetStringLength() == 0)
    return;
  ZUString text;
  text.LoadFromFile(mFilePath.GetCString());
  ZUArray<ZUString> tokens;
  // Two tokens make one row, hence twice kMaxRows.
  ZFReadLeaderboardTokens(text, tokens, 2 * kMaxRows);
  for (int32 i = 0; i < tokens.GetLength() && mAllRows.GetLength() < kMaxRows; i += 2)
  {
    // A name without a score token scores 0.
    const uint64 score = i + 1 < tokens.GetLength() ? ZFParseLeaderboardScore(tokens[i + 1]) : 0;
    new (mAllRows.AddEmpty()) ZCLeaderboardRow(tokens[i].GetCString(), score);
  }
  SortAndRank();
  mChanged = false;
}

void ZUWindowsLeaderboard::SortAndRank()
{
  mAllRows.Sort(ZFCompareLeaderboardRows);
  // Ranks run from 1 without gaps or sharing, so rows with equal scores still get different ranks.
  for (int32 i = 0; i < mAllRows.GetLength(); ++i)
    mAllRows[i].mRank = i + 1;
}

void ZUWindowsLeaderboard::PostScore(const ZChar* inName, uint64 inScore)
{
  ZUString name = inName ? ZUString(inName) : ZUString();
  // Cut before the search: the file reader cuts at the same length, and an uncut name would never
  // match its own loaded row.
  if (name.GetStringLength() > kMaxNameLength)
    name = ZUString(name.GetCString(), kMaxNameLength);
  for (ZCLeaderboardRow& row : mAllRows)
  {
    if (row.mName == name)
    {
      if (row.mScore < inScore)
      {
        row.mScore = inScore;
        mChanged = true;
        SortAndRank();
      }
      // Leaving here also ends the walk over an array that SortAndRank may just have reordered.
      return;
    }
  }
  // The cap holds for posted names too: a full board keeps its rows.
  if (mAllRows.GetLength() >= kMaxRows)
    return;
  new (mAllRows.AddEmpty()) ZCLeaderboardRow(name.GetCString(), inScore);
  mChanged = true;
  SortAndRank();
}

ZUString ZUWindowsLeaderboard::BuildFileText() const
{
  ZUString text(u"");
  for (const ZCLeaderboardRow& row : mAllRows)
  {
    // Works on a copy, so the row in memory keeps its spaces: "Ann Lee" with 300 is written as
    // "Ann_Lee 300 ".
    ZUString name = row.mName;
    name.ReplaceChar(u' ', u'_');
    text.Append(name);
    text.Append(ZUString(u" "));
    AppendDecimal(text, static_cast<int64>(row.mScore));
    text.Append(ZUString(u" "));
  }
  return text;
}

bool ZUWindowsLeaderboard::SaveToFile()
{
  if (mFilePath.GetStringLength() == 0 || !mChanged)
    return true;
  return BuildFileText().SaveToFile(mFilePath.GetCString(), 0);
}

void ZUWindowsLeaderboard::RequestRows(int32 inFilter, ZILeaderboardListener* inListener, int32 inFirstRow,
                                       int32 inRowCount)
{
  mListener = inListener;
  if (mRequestPending)
    return;
  // Emptied at once, so the page count is 0 while the request waits.
  mPageRows.Clear();
  mFilter = inFilter;
  mFirstRow = inFirstRow;
  mRowCount = inRowCount;
  mCountdown = mAnswerDelay;
  mRequestPending = true;
}

void ZUWindowsLeaderboard::CopyPage(const ZUArray<ZCLeaderboardRow>& inRows)
{
  mPageRows.Clear();
  // Rows are requested from 1, the array counts from 0. Row 11 with a count of 10 on a board of 15
  // gives begin 10 and end 15, so five rows are copied. The 64-bit sum cannot overflow for large
  // requests.
  const int64 begin = int64(mFirstRow) - 1;
  const int64 end = begin + mRowCount < inRows.GetLength() ? begin + mRowCount : inRows.GetLength();
  for (int64 i = begin < 0 ? 0 : begin; i < end; ++i)
    mPageRows.Append(inRows[static_cast<int32>(i)]);
}

int32 ZUWindowsLeaderboard::FindInPage(const ZUString& inName) const
{
  for (int32 i = 0; i < mPageRows.GetLength(); ++i)
    if (mPageRows[i].mName == inName)
      return i;
  return -1;
}

void ZUWindowsLeaderboard::Tick()
{
  if (!mRequestPending)
    return;
  mCountdown -= gFrameDeltaTime;
  if (mCountdown > 0.0f)
    return;
  // Cleared before the listener runs, so that it may place its next request from inside the
  // callback.
  mRequestPending = false;
  if (mRowCount <= 0 || mFirstRow <= 0)
    return;

  ZOAvatar* player = FindLocalPlayer();
  int32 selfIndex = -1;
  if (mFilter == ELF_Friends)
  {
    mCurrentView = &mFriendsRows;
    mFriendsRows.Clear();
    // Null under any other kind of manager; the friends view is then empty.
    ZUWindowsProfileManager* offline = dynamic_cast<ZUWindowsProfileManager*>(gProfileManager);
    if (offline && !offline->GetFriends().IsEmpty())
    {
      // Walking the whole board keeps its order, and the copied rows keep their overall ranks.
      for (const ZCLeaderboardRow& row : mAllRows)
        if (offline->GetFriends().Contains(row.mName))
          mFriendsRows.Append(row);
    }
    CopyPage(mFriendsRows);
    if (player)
      selfIndex = FindInPage(player->mPlayerName);
  }
  else if (mFilter == ELF_AroundSelf)
  {
    mCurrentView = &mPageRows;
    mPageRows.Clear();
    int32 found = -1;
    if (player)
      for (int32 i = 0; i < mAllRows.GetLength() && found < 0; ++i)
        if (mAllRows[i].mName == player->mPlayerName)
          found = i;
    if (found >= 0)
    {
      // Puts the player mid-page. Found at 20 with a count of 10, the page starts at row 16 and
      // selfIndex is 5; found at 2, the start is held at row 1 and selfIndex is 2.
      const int32 start = found - mRowCount / 2;
      mFirstRow = (start > 0 ? start : 0) + 1;
      CopyPage(mAllRows);
      selfIndex = found + 1 - mFirstRow;
    }
  }
  else
  {
    mCurrentView = &mAllRows;
    CopyPage(mAllRows);
    if (player)
      selfIndex = FindInPage(player->mPlayerName);
  }

  if (mListener)
  {
    ZILeaderboardListener* listener = mListener;
    // Forgotten before the call; cleared afterwards, it would wipe a listener set by a new request
    // made in the callback.
    mListener = nullptr;
    listener->OnLeaderboardRowsArrived(this, selfIndex);
  }
  if (gProfileManager && gProfileManager->mLeaderboardMenuHandler)
    static_cast<ZOLeaderboardMenuHandler*>(gProfileManager->mLeaderboardMenuHandler)
        ->HandleReadComplete(selfIndex, 0);
}
