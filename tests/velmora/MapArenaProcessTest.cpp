// The map arena rebuilt on a tree of its own without its overview camera MapCam: the map key
// finds no camera in the pilot's quadrant, so the designer gets the warning in the log and the
// box (answered by the headless log), and the map stays closed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/velmora/GameRunSupport.h"

namespace
{
using namespace zt_program_run;

// inText without the line inLine (which must be there).
bool RemoveLine(std::string& ioText, const std::string& inLine)
{
  const size_t at = ioText.find(inLine);
  if (at == std::string::npos)
    return false;
  ioText.erase(at, inLine.size());
  return true;
}

TEST(MapArenaProcessTest, WithoutACameraInTheQuadrantTheMapWarnsAndStaysClosed)
{
  TempFolder root;
  const fs::path tree = MakeProgramTree(root.Path(), "map", "[Display]\r\nWidth = 640\r\nHeight = 360\r\nFullscreen = 0\r\n[Log]\r\nUsePCLogging = 1\r\n");
  std::string text = ReadFile(fs::path(ZT_DATA_FOLDER) / "Sectors" / "MapArena.txt");
  ASSERT_TRUE(RemoveLine(text, "mEntities += MapArena.Sector.MapCam\n"));
  ASSERT_TRUE(RemoveLine(text, "[Velmora.SkirmishUniverseMapCamera Sector.MapCam]\nmLocation.mZ = 400\nmRotation.mPitch = -16384\n"));
  const fs::path source = tree / "MapArena.txt";
  std::ofstream(source, std::ios::binary) << text;
  const fs::path game = tree / "VelmoraGame";
  const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 '") + ZT_SECTORGEN + "' --types '" +
                              (game / "ObjectFiles" / "CompiledScript").string() + "' --text '" + source.string() +
                              "' --out '" + (game / "ObjectFiles" / "Sectors" / "MapArena.zsc").string() +
                              "' --cooked '" + (game / "CookedForPC" / "Sectors" / "MapArena.zsc").string() +
                              "' --uses '" + (game / "ObjectFiles" / "VelmoraObjects.zo").string() + "' --uses '" +
                              (game / "ObjectFiles" / "VectorGraphics" / "FrontEnd.zo").string() + "' --uses '" +
                              (game / "ObjectFiles" / "PilotScreens.zo").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  ZTProgramRun run;
  // Frames after the pilot's fighter came.
  constexpr int kFrames = 620;
  const std::vector<std::string> environment =
      ZTPilotEnvironment(ZTRunEnvironment(tree), "spawned/" + std::to_string(kFrames), "MapArena.Fighter",
                         "spawned/320:69:0:1;spawned/321:69:1:1", "spawned/520:GET Player mBrain.mUniverseMap.mIsEnabled");
  ASSERT_TRUE(run.Start(tree, {"MapArena"}, environment));
  int status = 0;
  ASSERT_TRUE(run.WaitForEnd(Clock::now() + kLineAllowance + kFrames * kFrameAllowance, status)) << Tail(run.Output());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(run.Output());
  const std::string log = run.Log();
  const std::string warning = "Warning: UniverseMap: You are not in a quadrant OR you did not create a camera in it.";
  const size_t warned = log.find(warning);
  ASSERT_NE(warned, std::string::npos) << Tail(log);
  const std::string box = "UniverseMap: You are not in a quadrant OR you did not create a camera in it.";
  const std::string all = log + run.Output();
  // The box's own text, not the tail of the warning line.
  bool boxShown = false;
  for (size_t at = all.find(box); at != std::string::npos && !boxShown; at = all.find(box, at + 1))
    boxShown = at < 9 || all.compare(at - 9, 9, "Warning: ") != 0;
  EXPECT_TRUE(boxShown) << Tail(all);
  EXPECT_NE(log.find("\nFALSE", warned), std::string::npos) << Tail(log);
  EXPECT_EQ(log.find("\nTRUE", warned), std::string::npos) << Tail(log);
}
}  // namespace
