#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/core/LogWriters.h"
#include "foundation/core/PlatformThreadManager.h"
#include "windows/files/WindowsFileManager.h"

namespace
{
// A thread manager and a file manager on a temporary folder, made once for the program.
std::u16string LogBenchFolder()
{
  static std::string folder;
  if (folder.empty())
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "zarnith-logbench-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    std::atexit([] { std::filesystem::remove_all(folder); });
    std::filesystem::create_directories(folder + "/bin");
    if (!gThreadManager)
    {
      ZFCreateThreadManager();
      gThreadManager->CreateManagerLock();
    }
    std::u16string bin(folder.begin(), folder.end());
    bin += u"/bin";
    std::replace(bin.begin(), bin.end(), u'/', u'\\');
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd)))
    {
      (new ZUWindowsFileManager(bin.c_str()))->Init(u"Velmora");
      if (chdir(cwd) != 0)
        std::abort();
    }
  }
  std::u16string path(folder.begin(), folder.end());
  return path + u"/bench.log";
}

// One typical run-log line to the file writer: encode, lock, write, flush.
void BM_LogWriteLine(benchmark::State& state)
{
  std::u16string path = LogBenchFolder();
  ZUFileTextWriter writer(path.c_str(), 0);
  const std::u16string line(size_t(state.range(0)), u'x');
  const std::filesystem::path file(std::string(path.begin(), path.end()));
  std::error_code error;
  const uintmax_t before = std::filesystem::exists(file, error) ? std::filesystem::file_size(file, error) : 0;
  for (auto _ : state)
    writer.WriteLine(line.c_str());
  // What reached the file: each line is flushed as it is written.
  const uintmax_t after = std::filesystem::file_size(file, error);
  state.counters["bytes_logged"] = error ? 0.0 : double(after - before);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogWriteLine)->Arg(80)->Arg(2048);
}  // namespace
