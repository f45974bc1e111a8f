// The arena's walker, run in the program: the face its tracker holds at three frames, against the
// faces FindFaceBruteForce gives on the very file the run loads. The walker moves by the measured
// frame time (at least about 1/60 s a frame, more on a loaded machine), so where it stands at a
// read varies: the reads are checked against the faces of whole stretches of its line, and the
// last one against where it stands a frame later, off the mesh.
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/nav/NavArenaFileFixture.h"
#include "tests/engine/session/ProgramRunSupport.h"

namespace
{
using namespace zt_program_run;
using NavArenaWalkerTest = NavArenaFileTest;

constexpr float kLineY = -80.0f;

// The face under (inX, kLineY), or -1.
int32 FaceOnTheLine(const ZCNavMesh& inMesh, float inX)
{
  int32 face = INVALID_NAV_MESH_ID;
  int32 inside = 0;
  int32 edge = -1;
  inMesh.FindFaceBruteForce(ZCVector3(inX, kLineY, 0.0f), face, inside, edge, -1.0f, nullptr, 0);
  return inside ? face : INVALID_NAV_MESH_ID;
}

// The lines of inLog from inFrom on that match inPattern whole (the console's answers).
std::vector<std::string> AnswerLines(const std::string& inLog, size_t inFrom, const char* inPattern)
{
  const std::regex pattern(inPattern);
  std::vector<std::string> answers;
  std::istringstream lines(inLog.substr(inFrom));
  std::string line;
  while (std::getline(lines, line))
  {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (std::regex_match(line, pattern))
      answers.push_back(line);
  }
  return answers;
}

TEST_F(NavArenaWalkerTest, TheTrackedFaceFollowsTheWalkerAndIsKeptOffTheMesh)
{
  TempFolder root;
  const fs::path tree = MakeProgramTree(root.Path(), "walker",
                                        "[Display]\r\nWidth = 320\r\nHeight = 240\r\nFullscreen = 0\r\n"
                                        "[Log]\r\nUsePCLogging = 1\r\n");
  ZENavMesh* arena = LoadArena(tree / "VelmoraGame" / "CookedForPC" / "Sectors" / "NavArena.zsc");
  ASSERT_NE(arena, nullptr);
  ZONavMeshDonk* donk = dynamic_cast<ZONavMeshDonk*>(arena->mMainDonk);
  ASSERT_NE(donk, nullptr);
  const ZCNavMesh& mesh = donk->mNavMesh;
  const int32 west = FaceOnTheLine(mesh, -75.0f);
  const int32 east = FaceOnTheLine(mesh, 10.0f);
  const int32 edge = FaceOnTheLine(mesh, 99.9f);
  ASSERT_NE(west, INVALID_NAV_MESH_ID);
  ASSERT_NE(east, INVALID_NAV_MESH_ID);
  ASSERT_NE(edge, INVALID_NAV_MESH_ID);
  // The reads count from the load, at a fixed 60th of a second a frame: the first falls in the
  // first stretch; the second in the second stretch, or past the edge, where the walker keeps the
  // face it had there (in this arena the whole gap is one face).
  for (float x = -90.0f; x <= -30.0f; x += 0.5f)
    ASSERT_EQ(FaceOnTheLine(mesh, x), west) << x;
  for (float x = 0.0f; x <= 99.9f; x += 0.5f)
    ASSERT_EQ(FaceOnTheLine(mesh, x), east) << x;

  ZTProgramRun run;
  // The arena's entities are its sector's own (named at the top level), not templates.
  const std::string walker = "GET NavArena.Walker mNavMeshTracker.mCurrentFace";
  ASSERT_TRUE(
      run.Start(tree, {"NavArena"},
                ZTRunEnvironment(tree, {"ZARNITH_QUIT_AFTER_FRAMES=loaded/620", "ZARNITH_FIXED_FRAME_SECONDS=0.0166667",
                                        "ZARNITH_TEST_COMMANDS=loaded/30:" + walker + ";loaded/200:" + walker +
                                            ";loaded/600:" + walker + ";loaded/600:GET NavArena.Walker mLocation.mX"})));
  int status = 0;
  ASSERT_TRUE(run.WaitForEnd(Clock::now() + std::chrono::minutes(3), status)) << Tail(run.Output());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(run.Output());
  const std::string log = run.Log();
  const size_t loaded = log.find("Done loading sector NavArena");
  ASSERT_NE(loaded, std::string::npos) << Tail(log);
  const std::vector<std::string> faces = AnswerLines(log, loaded, "-?[0-9]+");
  ASSERT_EQ(faces.size(), 3u) << Tail(log);
  EXPECT_EQ(std::stoi(faces[0]), west) << Tail(log);
  EXPECT_EQ(std::stoi(faces[1]), east) << Tail(log);
  // Off the mesh by then (the edge is at x 100, the box half a unit wide), with its last face.
  EXPECT_EQ(std::stoi(faces[2]), edge) << Tail(log);
  const std::vector<std::string> x = AnswerLines(log, loaded, "-?[0-9]+[.][0-9]+");
  ASSERT_EQ(x.size(), 1u) << Tail(log);
  EXPECT_GT(std::stof(x[0]), 100.5f) << Tail(log);
}
}  // namespace
