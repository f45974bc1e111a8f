// Offline leaderboards of 10,000 rows: loading the file (tokens, scores, sort and rank) and
// posting a score that moves a row (find by name, sort and rank again).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "windows/files/WindowsFileManager.h"
#include "windows/online/WindowsLeaderboard.h"

namespace
{
// A file of 10,000 rows in a temporary folder, with a file manager on it.
std::u16string BoardFile()
{
  static std::string folder;
  if (folder.empty())
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "zarnith-boardbench-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    std::atexit([] { std::filesystem::remove_all(folder); });
    std::filesystem::create_directories(folder + "/bin");
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd)))
    {
      const std::string bin = folder + "/bin";
      (new ZUWindowsFileManager(std::u16string(bin.begin(), bin.end()).c_str()))->Init(u"Velmora");
      if (chdir(cwd) != 0)
        std::abort();
    }
    std::ofstream file(folder + "/board.txt", std::ios::binary);
    for (int i = 0; i < ZUWindowsLeaderboard::kMaxRows; ++i)
      file << "Pilot_" << i << ' ' << (i * 7919) % 1000003 << ' ';
  }
  const std::string path = folder + "/board.txt";
  return std::u16string(path.begin(), path.end());
}

void BM_TextLeaderboardLoad(benchmark::State& ioState)
{
  const std::u16string path = BoardFile();
  ZUWindowsLeaderboard board(1, u"Bench", nullptr, 0);
  int64_t rows = 0;
  for (auto _ : ioState)
  {
    board.LoadFromFile(path.c_str());
    benchmark::DoNotOptimize(board.GetRowCount());
    rows += board.GetRowCount();
  }
  ioState.counters["rows_loaded"] = double(rows);
  ioState.SetItemsProcessed(ioState.iterations());
}

void BM_PostScore(benchmark::State& ioState)
{
  ZUWindowsLeaderboard board(1, u"Bench", BoardFile().c_str(), 0);
  uint64 score = 2000000;
  for (auto _ : ioState)
  {
    // A raised score for a row of the middle of the file, so it moves to the top.
    board.PostScore(u"Pilot 5000", ++score);
    benchmark::DoNotOptimize(board.GetRowCount());
  }
  // The posted row's rank on the board: 1, its raised score above every other.
  int32 rank = 0;
  for (const ZCLeaderboardRow& row : board.GetAllRows())
    if (rank == 0 && row.mName == u"Pilot 5000" && uint64(row.mScore) == score)
      rank = row.mRank;
  ioState.counters["posted_row_rank"] = double(rank);
  ioState.SetItemsProcessed(ioState.iterations());
}
}  // namespace

BENCHMARK(BM_TextLeaderboardLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostScore)->Unit(benchmark::kMicrosecond);
