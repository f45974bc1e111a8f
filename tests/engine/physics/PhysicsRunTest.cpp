// The program with the physics runtime on: a crate dropped from z 10 onto a static floor comes to
// rest on it, moved by its physics actor.
#include "tests/engine/session/ProgramRunSupport.h"

#include <cstdlib>
#include <sstream>

namespace
{
using namespace zt_program_run;

TEST(PhysicsRunTest, ADroppedCrateRestsOnTheFloor)
{
  TempFolder root;
  const fs::path tree = MakeProgramTree(root.Path(), "physics",
                                        "[Physics]\r\nUseExternalPhysicsEngine = 1\r\n[Log]\r\nUsePCLogging = 1\r\n");
  ZTProgramRun run;
  ASSERT_TRUE(
      run.Start(tree, {"FixturePhysics"},
                ZTRunEnvironment(tree, {"ZARNITH_QUIT_AFTER_FRAMES=loaded/300", "ZARNITH_FIXED_FRAME_SECONDS=0.0166667",
                                        "ZARNITH_TEST_COMMANDS=loaded/280:GET FixturePhysics.Crate mLocation.mZ"})));
  int status = 0;
  ASSERT_TRUE(run.WaitForEnd(Clock::now() + std::chrono::minutes(3), status)) << Tail(run.Output());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(run.Output());
  const std::string log = run.Log();
  EXPECT_NE(log.find("Initted Ageia PhysX 2.8.1"), std::string::npos) << Tail(log);
  EXPECT_EQ(log.find("Error creating phsics actor"), std::string::npos) << Tail(log);
  // The answer to GET is the one line after the sector's load that holds a number alone.
  const size_t loaded = log.find("Done loading sector FixturePhysics");
  ASSERT_NE(loaded, std::string::npos) << Tail(log);
  std::istringstream lines(log.substr(loaded));
  std::string line;
  double z = -1000.0;
  bool found = false;
  while (!found && std::getline(lines, line))
  {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    char* end = nullptr;
    z = std::strtod(line.c_str(), &end);
    found = !line.empty() && end == line.c_str() + line.size();
  }
  ASSERT_TRUE(found) << Tail(log);
  EXPECT_NEAR(z, 1.0, 0.05) << line;
}
}  // namespace
