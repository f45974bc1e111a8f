// Offline leaderboard files: the input is a file's bytes. Whatever it holds, the board keeps its
// caps (rows, name length), ranks its rows highest first, and a posted score saved and read back
// gives the same rows.
#include "tests/fuzz/FuzzTarget.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/fuzz/FuzzFileFolder.h"
#include "windows/online/WindowsLeaderboard.h"

namespace
{
std::vector<std::pair<uint64_t, std::u16string>> Sorted(const ZUWindowsLeaderboard& inBoard)
{
  std::vector<std::pair<uint64_t, std::u16string>> rows;
  for (const ZCLeaderboardRow& row : inBoard.GetAllRows())
    rows.push_back({row.mScore, std::u16string(row.mName.GetCString())});
  std::sort(rows.begin(), rows.end());
  return rows;
}
}  // namespace

static int FuzzLeaderboardText(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  const std::string& folder = ZTFuzzFileFolder();
  if (inSize < 4)
    return 0;
  uint32_t posted = 0;
  std::memcpy(&posted, inData, 4);
  const std::string path = folder + "/board.txt";
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(inData + 4), std::streamsize(inSize - 4));

  ZUWindowsLeaderboard board(1, u"Fuzz", ZTFuzzEnginePath(path).c_str(), 0);
  const ZUArray<ZCLeaderboardRow>& rows = board.GetAllRows();
  ZT_FUZZ_CHECK(rows.GetLength() <= ZUWindowsLeaderboard::kMaxRows);
  for (int32 i = 0; i < rows.GetLength(); ++i)
  {
    ZT_FUZZ_CHECK(rows[i].mRank == i + 1);
    ZT_FUZZ_CHECK(rows[i].mName.GetStringLength() > 0);
    ZT_FUZZ_CHECK(rows[i].mName.GetStringLength() <= ZUWindowsLeaderboard::kMaxNameLength);
    ZT_FUZZ_CHECK(rows[i].mScore <= 0xFFFFFFFFull);
    ZT_FUZZ_CHECK(i == 0 || rows[i - 1].mScore >= rows[i].mScore);
  }

  board.PostScore(u"Fuzz Pilot", posted);
  ZT_FUZZ_CHECK(board.SaveToFile());
  ZUWindowsLeaderboard again(1, u"Fuzz", ZTFuzzEnginePath(path).c_str(), 0);
  ZT_FUZZ_CHECK(Sorted(again) == Sorted(board));
  return 0;
}

ZT_FUZZ_TARGET(leaderboard_text, FuzzLeaderboardText)
