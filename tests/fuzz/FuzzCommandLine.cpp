// The command line is outside data: arbitrary lines go through start-up's first-word dispatch
// (in and out of the editor, its calls recorded instead of made) and through the parser of the
// typed test commands. The dispatch may load at most one sector, named by a container the file
// manager knows; the parser keeps its bounds.
//
// Input: a flags byte (bit 0 editor mode, bit 1 parse as test commands), then UTF-16 text.
#include "tests/fuzz/FuzzTarget.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/EngineStartup.h"
#include "engine/core/MainLoop.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"
#include "foundation/io/PlatformFileManager.h"
#include "windows/files/WindowsFileManager.h"

namespace
{
int sLoads = 0;

int32 CheckCommand(const ZChar* inLine)
{
  ++sLoads;
  const ZUString line(inLine);
  ZT_FUZZ_CHECK(line.GetStringLength() > 11);
  const ZUString prefix(u"loadSector ");
  for (int32 i = 0; i < prefix.GetStringLength(); ++i)
    ZT_FUZZ_CHECK(line[i] == prefix[i]);
  const ZUString name(line.GetCString() + prefix.GetStringLength());
  // The start sector of the (absent) configuration, or a container the table knows.
  if (!(name == u"SkirmishStart"))
  {
    ZT_FUZZ_CHECK(name.GetStringLength() <= ZUID_MAX_NAME_LENGTH);
    ZT_FUZZ_CHECK(gFileManager->GetContainerFileName(ZUID(name.GetCString(), 1)).GetStringLength() > 0);
  }
  return 1;
}
bool Ignore()
{
  return true;
}
void IgnoreJoin(const ZChar*)
{
}
void IgnoreFind(int32, int32)
{
}

// A file manager over a small tree with two sectors, made once per process.
void MakeFileManagerOnce()
{
  if (gFileManager)
    return;
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "zarnith-fuzz-commandline";
  std::filesystem::create_directories(root / "bin");
  std::filesystem::create_directories(root / "VelmoraGame" / "ObjectFiles");
  std::ofstream(root / "VelmoraGame" / "ObjectFiles" / "Alpha.zsc");
  std::ofstream(root / "VelmoraGame" / "ObjectFiles" / "Beta_2.zsc");
  std::u16string bin;
  for (char c : (root / "bin").string())
    bin += ZChar(c == '/' ? '\\' : c);
  // The manager makes its program folder the working folder; the fuzzer still reads its
  // corpus by relative paths.
  const std::filesystem::path workingFolder = std::filesystem::current_path();
  ZUWindowsFileManager* manager = new ZUWindowsFileManager(bin.c_str());
  manager->Init(u"Velmora");
  manager->BuildContainerFileTable(false);
  std::filesystem::current_path(workingFolder);
}
}  // namespace

static int FuzzCommandLine(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  MakeFileManagerOnce();
  ZTFuzzInput input(inData, inSize);
  const uint8_t flags = input.Byte();
  std::vector<ZChar> text;
  while (!input.AtEnd())
    text.push_back(input.Take<ZChar>());
  text.push_back(0);

  if (flags & 2)
  {
    ZUArray<ZCTestCommand> commands;
    if (ZFParseTestCommands(text.data(), commands))
    {
      ZT_FUZZ_CHECK(commands.GetLength() <= kMaxTestCommands);
      for (const ZCTestCommand& command : commands)
      {
        ZT_FUZZ_CHECK(command.mLine.GetStringLength() > 0);
        ZT_FUZZ_CHECK(command.mLine.GetStringLength() <= kMaxTestCommandLength);
      }
    }
    return 0;
  }

  const int32 savedEditor = gIsEditor;
  gIsEditor = flags & 1;
  gStartupActions = {CheckCommand, Ignore, IgnoreJoin, IgnoreFind};
  sLoads = 0;
  const ZUString line(text.data());
  const ZChar* cursor = line.GetCString();
  ZUString firstWord;
  ZFGetNextWord(firstWord, cursor);
  ZFDispatchFirstWord(firstWord, cursor);
  ZT_FUZZ_CHECK(sLoads <= 1);
  gStartupActions = kDefaultStartupActions;
  gIsEditor = savedEditor;
  return 0;
}

ZT_FUZZ_TARGET(commandline, FuzzCommandLine)
