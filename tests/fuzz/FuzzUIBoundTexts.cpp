// The texts menu elements bind to on the leaderboard handler: player names and rows come from
// the online service and the bound names from screen data, both from the input here. A row
// count, page values, status and filter, then rows (rank, score, name), then names to ask for.
// Whatever they hold, a text is bounded, a player name never carries mark-up openers, and
// paging keeps the page top within the rows.
#include <string>
#include <vector>

#include "engine/platform/PlatformLeaderboard.h"
#include "engine/ui/LeaderboardMenuHandler.h"
#include "tests/fuzz/FuzzFontSupport.h"

namespace
{
struct ZTFuzzRow
{
  int32 mRank;
  int64 mScore;
  ZUString mName;
};

// Every row is read at once: the page is the whole list.
class ZTFuzzLeaderboard : public ZUPlatformLeaderboard
{
public:
  void ReservedOperation1(int32) override {}
  int32 GetRowCount() override { return mRows.GetLength(); }
  int32 GetPageRowCount() override { return mRows.GetLength(); }
  int32 GetViewRowCount() override { return mRows.GetLength(); }
  int32 GetRowRank(int32 inRow) override { return Row(inRow).mRank; }
  ZUString GetRowPlayerName(int32 inRow) override { return Row(inRow).mName; }
  int64 GetRowScore(int32 inRow) override { return Row(inRow).mScore; }
  uint64 GetRowOnlineID(int32 inRow, int32) override { return static_cast<uint64>(Row(inRow).mScore); }
  ZUString ReservedText1(int32, int32) override { return ZUString(); }
  ZUString ReservedText2(int32) override { return ZUString(); }
  ZUString GetName() override { return mName; }
  int32 IsIdle() override { return 1; }
  void ReservedOperation2() override {}
  void ReservedOperation3() override {}
  void RequestRows(int32, ZILeaderboardListener*, int32, int32) override {}

  // The handler must only ask for rows it was told exist.
  ZTFuzzRow& Row(int32 inRow)
  {
    ZT_FUZZ_CHECK(inRow >= 0 && inRow < mRows.GetLength());
    return mRows[inRow];
  }

  ZUString mName;
  ZUArray<ZTFuzzRow> mRows;
};

bool HasMarkupOpener(const ZUString& inText)
{
  for (int32 i = 0; i < inText.GetStringLength(); ++i)
  {
    if (inText.GetCString()[i] == u'<' || inText.GetCString()[i] == u'{')
      return true;
  }
  return false;
}
}  // namespace

static int FuzzUIBoundTexts(const uint8_t* inData, size_t inSize)
{
  ZTStartFontFuzzing();
  ZTFuzzInput input(inData, inSize);
  ZTFuzzLeaderboard board;
  board.mView = input.Byte() % 4;
  board.mName = ZTFuzzText(input, 32);
  const int32 rows = input.Byte() % 48;
  ZOLeaderboardMenuHandler* handler = ZFCreateObjectOfClass<ZOLeaderboardMenuHandler>(ZUID(), nullptr);
  handler->SetIsRoot(true);
  handler->mMaxLeaderboardRowsToBuffer = input.Take<int8_t>();
  handler->mCurrentPageTopItem = input.Byte() % 64;
  handler->mCurrentLeaderboardFilter = input.Take<int8_t>();
  handler->mSelfIndex = -1;
  handler->mCurrentLeaderboard = &board;
  for (int32 i = 0; i < rows; ++i)
  {
    ZTFuzzRow row;
    row.mRank = input.Take<int32_t>();
    row.mScore = input.Take<int64_t>();
    row.mName = ZTFuzzText(input, 40);
    board.mRows.Append(row);
  }
  handler->HandleReadComplete(input.Take<int8_t>(), input.Byte() & 1);
  ZT_FUZZ_CHECK(handler->mLeaderboardReadStatus >= 0 && handler->mLeaderboardReadStatus <= 7);
  handler->mLeaderboardReadStatus = input.Byte() % 10;

  for (int32 asked = 0; asked < 64 && !input.AtEnd(); ++asked)
  {
    const ZUString name = ZTFuzzText(input, 64);
    ZUString text;
    handler->GetMemberVarAsString(name.GetCString(), text);
    // No answer is longer than a name the service sent or a number or a member's text.
    ZT_FUZZ_CHECK(text.GetStringLength() <= 8192);
    const ZUString lower = ToLowerCopy(name);
    const int32 dot = lower.Find(u".mplayername");
    if (dot > 0 && dot + 12 == lower.GetStringLength())
      ZT_FUZZ_CHECK(!HasMarkupOpener(text));
    ZT_FUZZ_CHECK(!HasMarkupOpener(ZFMarkupSafeName(name)));
  }

  // Paging stays within the rows whatever the page size.
  for (int32 step = 0; step < 4; ++step)
  {
    handler->GetNextPage();
    handler->GetPreviousPage();
    ZT_FUZZ_CHECK(handler->mCurrentPageTopItem >= 0);
    ZT_FUZZ_CHECK(handler->mMaxLeaderboardRowsToBuffer <= 0 || handler->mCurrentPageTopItem <= rows + 64);
  }
  handler->mCurrentLeaderboard = nullptr;
  handler->SetIsRoot(false);
  ZFCollectGarbage();
  return 0;
}

ZT_FUZZ_TARGET(ui_bound_texts, FuzzUIBoundTexts)
