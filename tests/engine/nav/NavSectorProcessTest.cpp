// A sector whose nav mesh names a vertex that does not exist: the program, run on a tree of its
// own holding that sector, empties the mesh with one line and runs on.
#include "tests/engine/session/ProgramRunSupport.h"

#include <cstdlib>

namespace
{
using namespace zt_program_run;

// Copies the nav fixture's text with one vertex index out of range, cooks it with the sector
// generator into a tree of its own, then starts the program on that sector and reads its exit
// status and log. The steps depend on each other: the tree must exist before the cook writes into
// it, and the cook must succeed before the run has a sector to load.
TEST(NavSectorProcessTest, AMeshNamingAMissingVertexIsEmptiedAndTheRunGoesOn)
{
  TempFolder root;
  const fs::path tree =
      MakeProgramTree(root.Path(), "nav", "[Display]\r\nWidth = 320\r\nHeight = 240\r\nFullscreen = 0\r\n[Log]\r\nUsePCLogging = 1\r\n");
  std::string text = ReadFile(fs::path(ZT_DATA_FOLDER) / "Sectors" / "NavFixture.txt");
  const std::string statement = "mNavMesh.mFaces.1.mVertices += 4\n";
  const size_t at = text.find(statement);
  // A fixture text without this statement stops the test here; going on would call replace at
  // npos, which throws.
  ASSERT_NE(at, std::string::npos);
  text.replace(at, statement.size(), "mNavMesh.mFaces.1.mVertices += 99\n");
  const fs::path source = tree / "NavFixture.txt";
  std::ofstream(source, std::ios::binary) << text;
  const fs::path game = tree / "VelmoraGame";
  // The single quotes keep paths with spaces whole in the shell. Leak detection is off so that a
  // leak report cannot turn the generator's exit status nonzero.
  const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 '") + ZT_SECTORGEN + "' --types '" +
                              (game / "ObjectFiles" / "CompiledScript").string() + "' --text '" + source.string() +
                              "' --out '" + (game / "ObjectFiles" / "Sectors" / "NavFixture.zsc").string() +
                              "' --cooked '" + (game / "CookedForPC" / "Sectors" / "NavFixture.zsc").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  ZTProgramRun run;
  constexpr int kFrames = 30;
  ASSERT_TRUE(run.Start(tree, {"NavFixture"},
                        ZTRunEnvironment(tree, {"ZARNITH_QUIT_AFTER_FRAMES=" + std::to_string(kFrames)})));
  int status = 0;
  ASSERT_TRUE(run.WaitForEnd(kFrames, status)) << Tail(run.Output());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(run.Output());
  const std::string log = run.Log();
  const size_t refusal =
      log.find("NavMesh NavFixture.NavMesh.Donk: face 1 names vertex 99; the mesh is emptied");
  EXPECT_NE(refusal, std::string::npos) << Tail(log);
  // The search starts at the refusal, so the line about the primary mesh has to come after it.
  EXPECT_NE(log.find("FOUND A NAVMESH ENTITY, MAKING IT THE PRIMARY!", refusal), std::string::npos) << Tail(log);
  EXPECT_EQ(log.find("NavMesh Failed"), std::string::npos) << Tail(log);
}
}  // namespace
