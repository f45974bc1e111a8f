// The draws of one frame of FixtureRender on the recording device, in a child process that
// starts the program in-process: the passes imply one ambient draw per visible mesh section
// (block and floor) and one lit draw per lit section and light (the floor under the lamp; the
// block's material is unlit). Mesh sections are the only indexed draws from vertex buffers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "d3d/D3D.h"
#include "d3d/standin/RecordingDevice.h"
#include "engine/core/EngineStartup.h"
#include "engine/ui/HeadlessDevice.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "tests/engine/core/InProcessStart.h"
#include "tests/engine/session/ProgramRunSupport.h"

namespace zt_sector_frame_draws
{
using namespace zt_program_run;

// Runs in the death test's child: writes "scene draws N, device calls M" and exits 0 once the
// frame is drawn, 3 when the program could not be brought to it.
void DrawOneFrameAndCount(const fs::path& inTree)
{
  // The start sector is none: the sector is loaded here, on this thread, with no load running
  // beside it.
  const int32 outcome = ZTStartProgramOnRecordingDevice(inTree);
  ZURenderView* view = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  if (outcome != 0 || !gD3DDevice || !gUniverse || !view)
    std::_Exit(3);
  gUniverse->FinishLoadingSector(ZUString(u"FixtureRender"));
  if (gUniverse->mSectors.GetLength() != 2)
    std::_Exit(3);
  D3DCallRecorder& recorder = D3DAsRecordingDevice(gD3DDevice)->GetRecorder();
  // The first frame makes the shaders; the second is the steady one counted.
  view->Render();
  recorder.ClearCalls();
  view->Render();
  std::map<std::string, int> byName;
  for (const D3DRecordedCall& call : recorder.GetCalls())
    ++byName[call.mName];
  std::fprintf(stderr, "scene draws %d, device calls %zu\n", byName["DrawIndexedPrimitive"],
               recorder.GetCalls().size());
  for (const auto& [name, count] : byName)
    std::fprintf(stderr, "  %s %d\n", name.c_str(), count);
  std::fflush(stderr);
  ZFRequestQuit(0);
  ZFEndProgram(outcome);
  std::_Exit(0);
}

TEST(SectorFrameDrawsTest, FixtureRenderDrawsTwoAmbientSectionsAndOneLitSection)
{
  TempFolder root;
  const fs::path tree = MakeProgramTree(root.Path(), "draws",
                                        "[Display]\r\nWidth = 320\r\nHeight = 180\r\nFullscreen = 0\r\n"
                                        "[Game]\r\nStartSector = NoStartSector\r\n");
  EXPECT_EXIT(DrawOneFrameAndCount(tree), ::testing::ExitedWithCode(0), "scene draws 3, device calls");
}
}  // namespace zt_sector_frame_draws
