// The command-line history file is outside data (a hand-edited file in the configuration
// folder): its bytes are loaded into the ring, then saved. The save always writes the 32 keyed
// lines, whatever the file held.
//
// Input: the history file's bytes.
#include "tests/fuzz/FuzzTarget.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/CommandLine.h"
#include "foundation/core/ZUString.h"
#include "foundation/io/PlatformFileManager.h"
#include "windows/files/WindowsFileManager.h"

namespace
{
std::filesystem::path sHistoryFile;

void MakeFileManagerOnce()
{
  if (gFileManager)
    return;
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "zarnith-fuzz-cmdhistory";
  std::filesystem::create_directories(root / "bin");
  std::u16string bin;
  for (char c : (root / "bin").string())
    bin += ZChar(c == '/' ? '\\' : c);
  const std::filesystem::path workingFolder = std::filesystem::current_path();
  ZUWindowsFileManager* manager = new ZUWindowsFileManager(bin.c_str());
  manager->Init(u"Velmora");
  std::filesystem::current_path(workingFolder);
}

std::filesystem::path HistoryFile()
{
  if (sHistoryFile.empty())
  {
    const ZUString name = ZFGetCommanderHistoryFileName();
    std::string path;
    for (const ZChar* c = name.GetCString(); *c; ++c)
      path += char(*c == u'\\' ? '/' : *c);
    sHistoryFile = path;
    std::filesystem::create_directories(sHistoryFile.parent_path());
  }
  return sHistoryFile;
}
}  // namespace

static int FuzzCmdHistory(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  MakeFileManagerOnce();
  const std::filesystem::path file = HistoryFile();
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(inData), inSize);

  sIsCommanderHistoryLoaded = 0;
  ZFLoadCommanderHistory();
  ZT_FUZZ_CHECK(sIsCommanderHistoryLoaded == 1 && sCommanderHistoryHead == 0);
  for (const ZUString& slot : sCommanderHistory)
  {
    // A value ends at a line feed or the text's end.
    for (int32 i = 0; i < slot.GetStringLength(); ++i)
      ZT_FUZZ_CHECK(slot[i] != u'\n' && slot[i] != 0);
    ZT_FUZZ_CHECK(!(slot == u"(null)"));
  }
  ZFSaveCommanderHistory();

  ZUString saved;
  saved.LoadFromFile(ZFGetCommanderHistoryFileName().GetCString());
  const ZChar* cursor = saved.GetStringLength() > 0 ? saved.GetCString() : u"";
  for (int32 i = 0; i < kCommanderHistorySize; ++i)
  {
    const ZUString key = ZUString::Format(u"historyline%i=", i);
    for (int32 k = 0; k < key.GetStringLength(); ++k, ++cursor)
      ZT_FUZZ_CHECK(*cursor == key[k]);
    while (*cursor && *cursor != u'\n')
      ++cursor;
    ZT_FUZZ_CHECK(*cursor == u'\n');
    ++cursor;
  }
  ZT_FUZZ_CHECK(*cursor == 0);
  return 0;
}

ZT_FUZZ_TARGET(cmd_history, FuzzCmdHistory)
