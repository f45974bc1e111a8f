// The solid-geometry build saved and loaded again, in the program: an editor run builds the CSG
// fixture and saves it with the console's SAVE; a game run of that tree finds the master entity
// and its mesh in the sector.
#include <string>

#include "tests/engine/session/ProgramRunSupport.h"

namespace
{
using namespace zt_program_run;

TEST(CSGSaveRunTest, AnEditorBuildIsSavedAndLoadedByTheGame)
{
  TempFolder root;
  const fs::path tree = MakeProgramTree(root.Path(), "csg",
                                        "[Display]\r\nWidth = 320\r\nHeight = 240\r\nFullscreen = 0\r\n"
                                        "[Log]\r\nUsePCLogging = 1\r\n");
  const std::vector<std::string> common = ZTRunEnvironment(tree);
  {
    ZTProgramRun editor;
    std::vector<std::string> environment = common;
    // No to any prompt to save before quitting: the console's SAVE is what keeps the build.
    for (const char* extra : {"ZARNITH_SHIFT_HELD=1", "ZARNITH_QUIT_AFTER_FRAMES=loaded/200",
                              "ZARNITH_TEST_COMMANDS=loaded/150:BUILD CSG;loaded/160:SAVE FixtureCSG",
                              "ZARNITH_MESSAGEBOX_RESULT=6"})
      environment.push_back(extra);
    ASSERT_TRUE(editor.Start(tree, {"FixtureCSG"}, environment));
    int status = 0;
    ASSERT_TRUE(editor.WaitForEnd(Clock::now() + std::chrono::minutes(3), status)) << Tail(editor.Output());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(editor.Output());
  }
  ZTProgramRun game;
  std::vector<std::string> environment = common;
  for (const char* extra : {"ZARNITH_QUIT_AFTER_FRAMES=loaded/160",
                            "ZARNITH_TEST_COMMANDS=loaded/150:GET FixtureCSG.FixtureCSGSector mCSGEntity;loaded/151:GET "
                            "FixtureCSG.FixtureCSGSector mCSGEntity.mMainDonk.mRigidMesh;loaded/152:GET "
                            "FixtureCSG.FixtureCSGSector mCSGEntity.mMainDonk.mIsMovementColliding"})
    environment.push_back(extra);
  ASSERT_TRUE(game.Start(tree, {"FixtureCSG"}, environment));
  int status = 0;
  ASSERT_TRUE(game.WaitForEnd(Clock::now() + std::chrono::minutes(3), status)) << Tail(game.Output());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(game.Output());
  const std::string log = game.Log();
  const size_t loaded = log.find("Done loading sector FixtureCSG");
  ASSERT_NE(loaded, std::string::npos) << Tail(log);
  EXPECT_NE(log.find("FixtureCSG.FixtureCSGSector.ZECSGMeshEntity_", loaded), std::string::npos) << Tail(log);
  const size_t mesh = log.find("FixtureCSG.FixtureCSGSectorMasterCSG", loaded);
  ASSERT_NE(mesh, std::string::npos) << Tail(log);
  // Still solid after the load: the soup has no collision shapes, the triangles collide.
  EXPECT_NE(log.find("TRUE", mesh), std::string::npos) << Tail(log);
}
}  // namespace
