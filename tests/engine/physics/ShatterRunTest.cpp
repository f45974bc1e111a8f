// The program with the physics runtime on, on FixtureShatter: the fluid unit makes the runtime's
// one fluid when the sector loads, and the crate lands on the ball hard enough to shatter it into
// chunks; the run then ends normally.
#include "tests/engine/session/ProgramRunSupport.h"

namespace
{
using namespace zt_program_run;

TEST(ShatterRunTest, TheCrateShattersTheBall)
{
  TempFolder root;
  const fs::path tree = MakeProgramTree(root.Path(), "shatter",
                                        "[Physics]\r\nUseExternalPhysicsEngine = 1\r\n[Log]\r\nUsePCLogging = 1\r\n");
  // The fall is game time: a fixed frame step, and the frames counted from the sector's load,
  // however many frames the load took.
  ZTProgramRun run;
  ASSERT_TRUE(run.Start(tree, {"FixtureShatter"},
                        ZTRunEnvironment(tree, {"ZARNITH_QUIT_AFTER_FRAMES=loaded/300", "ZARNITH_FIXED_FRAME_SECONDS=0.0166667"})));
  int status = 0;
  ASSERT_TRUE(run.WaitForEnd(Clock::now() + std::chrono::minutes(3), status)) << Tail(run.Output());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(run.Output());
  const std::string log = run.Log();
  const size_t loaded = log.find("Done loading sector FixtureShatter");
  ASSERT_NE(loaded, std::string::npos) << Tail(log);
  for (const char* line : {"Unable to create fluid in hardware; attempting software", "Hit!", "Building chunk 0",
                           "finished a shatter!"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << Tail(log);
  // The crack split the ball: more than one chunk was built.
  EXPECT_NE(log.find("Building chunk 1"), std::string::npos) << Tail(log);
}
}  // namespace
