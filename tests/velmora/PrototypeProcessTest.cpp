// The prototype arenas as whole runs of the program: scripted input goes through the real
// routing to the mode's brain, and console reads show what the mode did.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"

namespace
{
using namespace zt_program_run;

class PrototypeProcessTest : public ZTTwoProgramTest
{
protected:
  // Runs inSector for inFrames frames with the input and reads given; the run must end with
  // status 0. Answers the values the reads logged (one line each), in order.
  std::vector<std::string> Run(const char* inSector, int inFrames, const std::string& inInput,
                               const std::string& inCommands)
  {
    const fs::path tree = MakeProgramTree(mTree.Path(), inSector, "[Log]\r\nUsePCLogging = 1\r\n");
    std::vector<std::string> environment = Environment(tree, "");
    environment.push_back("ZARNITH_QUIT_AFTER_FRAMES=" + std::to_string(inFrames));
    if (!inInput.empty())
      environment.push_back("ZARNITH_TEST_INPUT=" + inInput);
    environment.push_back("ZARNITH_TEST_COMMANDS=" + inCommands);
    std::vector<std::string> values;
    EXPECT_TRUE(mHost.Start(tree, {inSector}, environment));
    int status = -1;
    EXPECT_TRUE(mHost.WaitForEnd(inFrames, status)) << Tail(mHost.Output(), 2000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(mHost.Output(), 2000);
    const std::string log = mHost.Log();
    const size_t loaded = log.find("DONE LOADING SECTOR");
    EXPECT_NE(loaded, std::string::npos) << Tail(log, 2000);
    if (loaded == std::string::npos)
      return values;
    static const std::regex value("\r?\n([-0-9.,() ]+)\r?\n");
    for (std::sregex_iterator it(log.begin() + loaded, log.end(), value), last; it != last; ++it)
      values.push_back((*it)[1]);
    return values;
  }
};

TEST_F(PrototypeProcessTest, TransporterBombClearsItsColumn)
{
  // Column 0's top piece is a bomb: the first '1' lifts it onto pad 0, the second sends it down
  // and clears the column's two other pieces, 10 points each.
  const std::vector<std::string> values =
      Run("TransporterArena", 400, "300:49:0:0;320:49:0:0",
          "380:GET Player mScore;381:GET Game mColumns.0.mPieces.Length;382:GET Game mLevel");
  EXPECT_EQ(values, (std::vector<std::string>{"20", "0", "1"}));
}
}  // namespace
