// The first-word dispatch of start-up: which sector the command line loads, and which network
// calls it makes on the way, on a tree whose only sectors are Alpha and Beta.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EngineStartup.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/RunningFlag.h"
#include "foundation/core/ZUID.h"
#include "foundation/io/IniCache.h"
#include "tests/common/FileManagerFixture.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ReflectionTestSupport.h"

namespace
{
struct Recorded
{
  std::vector<std::u16string> mCommands;
  std::vector<std::string> mCalls;  // "host", "join <address>", "find <join> <query>"
};
Recorded* sRecorded = nullptr;

// Whether a captured log line holds inText.
bool Holds(const ZTestLogCapture& inLog, const std::string& inText)
{
  for (const std::u16string& line : inLog.Lines())
    if (ZTestNarrow(line).find(inText) != std::string::npos)
      return true;
  return false;
}
// What the recorded host call answers: whether the game port could be bound.
bool sHostBinds = true;

int32 RecordCommand(const ZChar* inLine)
{
  sRecorded->mCommands.push_back(inLine);
  return 1;
}
bool RecordHost()
{
  sRecorded->mCalls.push_back("host");
  return sHostBinds;
}
void RecordJoin(const ZChar* inAddress)
{
  sRecorded->mCalls.push_back("join " + ZTestNarrow(inAddress));
}
void RecordFindMatches(int32 inJoinImmediately, int32 inQueryIndex)
{
  sRecorded->mCalls.push_back("find " + std::to_string(inJoinImmediately) + " " +
                              std::to_string(inQueryIndex));
}

class StartupDispatchTest : public ZTFileManagerTest
{
protected:
  void SetUp() override
  {
    // A fresh identifier table, with the object tables released first: objects an earlier test
    // left alive would otherwise answer to the new table's names.
    ZTRestartIDTable();
    ZTFileManagerTest::SetUp();
    mTree.Write("VelmoraGame/ObjectFiles/Sectors/Alpha.zsc", "");
    mTree.Write("VelmoraGame/ObjectFiles/Sectors/Beta.zsc", "");
    mManager->BuildContainerFileTable(true);
    sRecorded = &mRecorded;
    gStartupActions = {RecordCommand, RecordHost, RecordJoin, RecordFindMatches};
    mSavedEditor = gIsEditor;
  }
  void TearDown() override
  {
    gIsEditor = mSavedEditor;
    gStartupActions = kDefaultStartupActions;
    sRecorded = nullptr;
    sHostBinds = true;
    gIsRunning = 1;
    gExitCode = 0;
    ZTFileManagerTest::TearDown();
  }

  // Splits the line as start-up does and dispatches it.
  void Dispatch(const ZChar* inLine, int32 inEditor)
  {
    gIsEditor = inEditor;
    ZUString line(inLine);
    const ZChar* cursor = line.GetCString();
    ZUString firstWord;
    ZFGetNextWord(firstWord, cursor);
    ZFDispatchFirstWord(firstWord, cursor);
  }

  Recorded mRecorded;
  int32 mSavedEditor = 0;
};

TEST_F(StartupDispatchTest, EachCommandLineLoadsItsSectorAndMakesItsNetworkCalls)
{
  const std::u16string tooLong = u"Alpha" + std::u16string(ZUID_MAX_NAME_LENGTH, u'x');
  // mNoSector: the word the run reports as naming no sector, ending with status 2; empty when
  // the line is no mistake.
  struct Case
  {
    std::u16string mLine;
    int32 mEditor;
    std::vector<std::u16string> mCommands;
    std::vector<std::string> mCalls;
    std::u16string mNoSector;
  } const cases[] = {
      {u"", 0, {u"loadSector SkirmishStart"}, {}, u""},
      {u"", 1, {}, {}, u""},
      {u"Beta", 0, {u"loadSector Beta"}, {}, u""},
      {u"Foo Beta", 0, {u"loadSector Beta"}, {}, u""},
      {u"Foo Bar Alpha Beta", 0, {u"loadSector Alpha"}, {}, u""},
      {u"Nowhere", 0, {}, {}, u"Nowhere"},
      {u"Nowhere Elsewhere", 0, {}, {}, u"Nowhere"},
      {u"host Alpha", 0, {u"loadSector Alpha"}, {"host"}, u""},
      // A host whose sector names nothing never opens.
      {u"host Gamma", 0, {}, {}, u"Gamma"},
      {u"join 127.0.0.1", 0, {}, {"join 127.0.0.1"}, u""},
      {u"join 127.0.0.1 Alpha", 0, {}, {"join 127.0.0.1"}, u""},
      {u"xblhost Alpha", 0, {u"loadSector Alpha"}, {}, u""},
      {u"xblhost Gamma", 0, {}, {}, u"Gamma"},
      {u"xbljoin", 0, {}, {"find 1 0"}, u""},
      {u"+connect_lobby 1234567890123", 0, {}, {}, u""},
      // Not a lobby number: logged and ignored, nothing loads.
      {u"+connect_lobby 18446744073709551616", 0, {}, {}, u""},
      {u"+connect_lobby -5 Alpha", 0, {}, {}, u""},
      {u"+connect_lobby", 0, {}, {}, u""},
      // Words that count anywhere in the line name no sector, and are no mistake for it.
      {u"nolog", 0, {}, {}, u""},
      {u"nolog Beta", 0, {u"loadSector Beta"}, {}, u""},
      {u"noshadows nolog Gamma", 0, {}, {}, u"Gamma"},
      {u"buildshaders", 0, {}, {}, u""},
      // In the editor the first word is only ever a sector name.
      {u"host", 1, {}, {}, u""},
      {u"host Alpha", 1, {u"loadSector Alpha"}, {}, u""},
      {u"Beta", 1, {u"loadSector Beta"}, {}, u""},
      {u"Gamma", 1, {}, {}, u"Gamma"},
      // Dispatch words are case-sensitive: HOST is a sector name like any other.
      {u"HOST Alpha", 0, {u"loadSector Alpha"}, {}, u""},
      {u"HOST", 0, {}, {}, u"HOST"},
      // A word is a container name, never a path, and a name the identifier table would cut
      // does not match the shorter name.
      {u"Sectors\\Alpha", 0, {}, {}, u"Sectors\\Alpha"},
      {u"../VelmoraGame/ObjectFiles/Sectors/Alpha.zsc", 0, {}, {}, u"../VelmoraGame/ObjectFiles/Sectors/Alpha.zsc"},
      {tooLong, 0, {}, {}, tooLong},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE("line '" + ZTestNarrow(c.mLine) + "' editor " + std::to_string(c.mEditor));
    mRecorded = Recorded();
    ZTestLogCapture log;
    const auto holds = [&log](const std::string& inText) { return Holds(log, inText); };
    gIsRunning = 1;
    gExitCode = 0;
    Dispatch(c.mLine.c_str(), c.mEditor);
    EXPECT_EQ(mRecorded.mCommands, c.mCommands);
    EXPECT_EQ(mRecorded.mCalls, c.mCalls);
    if (c.mNoSector.empty())
    {
      EXPECT_EQ(gIsRunning.load(), 1);
      EXPECT_FALSE(holds("no sector named"));
    }
    else
    {
      EXPECT_EQ(gIsRunning.load(), 0);
      EXPECT_EQ(gExitCode, 2);
      EXPECT_TRUE(holds("no sector named '" + ZTestNarrow(c.mNoSector) + "'"));
      // The words the program knows, the sectors of this tree with them.
      EXPECT_TRUE(holds("words the program knows: test <suite>, host <sector>, join <address>"));
      EXPECT_TRUE(holds("; sectors: Alpha, Beta"));
    }
  }
  gIsRunning = 1;
  gExitCode = 0;
}

// A host that names no arena never opens the game port: it says an arena is needed, with the
// words and sectors the program knows, and the run ends with status 2.
TEST_F(StartupDispatchTest, HostWithoutAnArenaSaysSoAndOpensNothing)
{
  ZTestLogCapture log;
  const auto holds = [&log](const std::string& inText) { return Holds(log, inText); };
  mRecorded = Recorded();
  gIsRunning = 1;
  gExitCode = 0;
  Dispatch(u"host", 0);
  EXPECT_TRUE(mRecorded.mCommands.empty());
  EXPECT_TRUE(mRecorded.mCalls.empty());
  EXPECT_EQ(gIsRunning.load(), 0);
  EXPECT_EQ(gExitCode, 2);
  EXPECT_TRUE(holds("host needs an arena: name the sector to host, as in 'host <sector>'"));
  EXPECT_TRUE(holds("; sectors: Alpha, Beta"));
  gIsRunning = 1;
  gExitCode = 0;
}

// A host nobody can reach ends the run with status 1 and loads nothing; the other words go on.
TEST_F(StartupDispatchTest, HostThatCannotBindQuits)
{
  struct Case
  {
    const char16_t* mLine;
    std::vector<std::u16string> mCommands;
    int32 mRunning;
    int32 mExitCode;
  } const cases[] = {
      {u"host Alpha", {}, 0, 1},
      {u"host", {}, 0, 2},
      {u"join 127.0.0.1 Alpha", {}, 1, 0},
      {u"Beta", {u"loadSector Beta"}, 1, 0},
  };
  sHostBinds = false;
  for (const Case& c : cases)
  {
    mRecorded = Recorded();
    gIsRunning = 1;
    gExitCode = 0;
    Dispatch(c.mLine, 0);
    EXPECT_EQ(mRecorded.mCommands, c.mCommands) << ZTestNarrow(c.mLine);
    EXPECT_EQ(gIsRunning.load(), c.mRunning) << ZTestNarrow(c.mLine);
    EXPECT_EQ(gExitCode, c.mExitCode) << ZTestNarrow(c.mLine);
  }
}

TEST_F(StartupDispatchTest, TheStartSectorComesFromTheConfiguration)
{
  gIniCache.LoadText(ZUString(u"Config"), ZUString(u"[Game]\r\nStartSector = Beta\r\n"));
  Dispatch(u"", 0);
  gIniCache.LoadText(ZUString(u"Config"), ZUString(u"[Game]\r\nStartSector =\r\n"));
  Dispatch(u"", 0);
  gIniCache.mFiles.Clear();
  EXPECT_EQ(mRecorded.mCommands, std::vector<std::u16string>{u"loadSector Beta"});
}
}  // namespace
