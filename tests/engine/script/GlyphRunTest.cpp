// The program with glyph recognition on: FAKEGLYPH makes "Moon" the active glyph of FixtureGlyph's
// search list, whose new-glyph trigger logs it; an unknown word loses it after the time-out.
#include "tests/engine/session/ProgramRunSupport.h"

namespace
{
using namespace zt_program_run;

TEST(GlyphRunTest, FakeGlyphFindsThenLosesTheMoon)
{
  TempFolder root;
  const fs::path tree = MakeProgramTree(root.Path(), "glyph", "[Input]\r\nEnableGlyphRecognition = 1\r\n");
  ZTProgramRun run;
  ASSERT_TRUE(
      run.Start(tree, {"FixtureGlyph"},
                ZTRunEnvironment(tree, {"ZARNITH_QUIT_AFTER_FRAMES=loaded/240",
                                        "ZARNITH_TEST_COMMANDS=loaded/100:fakeglyph moon;loaded/160:FAKEGLYPH none"})));
  int status = 0;
  ASSERT_TRUE(run.WaitForEnd(Clock::now() + std::chrono::minutes(3), status)) << Tail(run.Output());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(run.Output());
  const std::string log = run.Log();
  size_t at = 0;
  for (const char* line : {"NewGlyph says: found", "FixtureGlyph.Moon", "LostGlyph says: lost", "FixtureGlyph.Moon"})
  {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << Tail(log);
    at = found + 1;
  }
  EXPECT_EQ(log.find("NewGlyph says: found", log.find("NewGlyph says: found") + 1), std::string::npos);
}
}  // namespace
