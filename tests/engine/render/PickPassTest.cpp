// The pick pass: the pick list, identifiers in draw order, the read-back at a point, and the
// editor-objects pass that draws only the editor's overlay.
#include "engine/render/RenderView.h"
#include "tests/engine/render/FramePassFixture.h"

namespace
{
class PickPassTest : public ZTFramePassTest
{
};

void RecordPickOverlay(ZUCameraView*, ZCRenderLight* inLight, int32 inPick)
{
  ZTFramePassTest::sCurrent->mRecording->GetRecorder().Record(
      "hook:Overlay", {double(inLight->mLightType), double(inLight->mColor.mR), double(inLight->mPosition.mW),
                       double(inPick)});
}
}  // namespace

TEST_F(PickPassTest, TheDonkAtThePointIsTheOneWhoseIdentifierThePickTargetHolds)
{
  // Drawn nearest first: donk 2 before donk 1 in the opaque list; the distortion donk last.
  ZTRecordingDonk* far = AddDonk(1, 0x1, 1, ZCVector3(20.0f, 0.0f, 0.0f));
  ZTRecordingDonk* nearer = AddDonk(2, 0x1, 1, ZCVector3(0.0f, 0.0f, -5.0f));
  ZTRecordingDonk* distortion = AddDonk(3, 0x4, 1, ZCVector3(10.0f, 0.0f, 0.0f));
  AddPointLight(ZCVector3(0.0f, 0.0f, 5.0f), 30.0f, 1.0f);
  sSwitches.mUseDistortionPass = 1;

  // Each donk paints its identifier over (8 x number, 8); nothing is painted at (100, 100).
  struct Case
  {
    const char* mName;
    ZCVector2 mPoint;
    ZOVisibleDonk* mExpected;
  };
  const Case cases[] = {
      {"first drawn", ZCVector2(17.0f, 9.0f), nearer},
      {"second drawn", ZCVector2(9.0f, 9.0f), far},
      {"distortion list drawn with the ambient record", ZCVector2(25.0f, 9.0f), distortion},
      {"nothing there", ZCVector2(200.0f, 200.0f), nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ClearCalls();
    EXPECT_EQ(mView.PickDonk(c.mPoint, 0), c.mExpected);
    EXPECT_EQ(gPickDonks.GetCapacity(), kPickDonksCapacity);
    ASSERT_EQ(gPickDonks.GetLength(), 4);
    EXPECT_EQ(gPickDonks[0], nullptr);
    EXPECT_EQ(gPickDonks[1], nearer);
    EXPECT_EQ(gPickDonks[2], far);
    EXPECT_EQ(gPickDonks[3], distortion);
    // No light pass, no depth-write-off step and no distortion pass while picking.
    const std::vector<std::string> expected = {"SetEngineRenderTarget(0, 2, -)",
                                               "Depth(1, 1)",
                                               "Clear(3)",
                                               "Clear(2)",
                                               "Depth(1, 1)",
                                               "Draw(2, 0, 3, 0, 1, 1)",
                                               "Clear(1)",
                                               "Draw(1, 0, 3, 0, 2, 1)",
                                               "Clear(1)",
                                               "Draw(3, 0, 3, 0, 3, 4)",
                                               "Clear(1)"};
    EXPECT_EQ(Events(), expected);
  }
}

TEST_F(PickPassTest, AnIdentifierOutsideThePickListAnswersNull)
{
  AddDonk(1, 0x1, 1, ZCVector3(0.0f, 0.0f, 0.0f));
  mView.PickDonk(ZCVector2(0.0f, 0.0f), 0);
  ASSERT_EQ(gPickDonks.GetLength(), 2);
  // A stale identifier left in the target after the list was rebuilt shorter.
  const RECT square = {100, 100, 104, 104};
  gD3DDevice->Clear(1, &square, D3DCLEAR_TARGET, 7, 1.0f, 0);
  gFrameEngineHooks.mEditorDrawOverlay = nullptr;
  gIsEditor = 1;
  EXPECT_EQ(mView.PickDonk(ZCVector2(101.0f, 101.0f), 1), nullptr);
}

TEST_F(PickPassTest, WithTheEditorObjectsFlagOnlyTheOverlayDraws)
{
  AddDonk(1, 0x1, 1, ZCVector3(0.0f, 0.0f, 0.0f));
  gFrameEngineHooks.mEditorDrawOverlay = &RecordPickOverlay;
  for (const int32 editor : {1, 0})
  {
    SCOPED_TRACE(editor);
    gIsEditor = editor;
    ClearCalls();
    EXPECT_EQ(mView.PickDonk(ZCVector2(9.0f, 9.0f), 1), nullptr);
    std::vector<std::string> expected = {"SetEngineRenderTarget(0, 2, -)", "Depth(1, 1)", "Clear(3)"};
    // The pick record: white, a point at the origin, the pick flag.
    if (editor)
      expected.push_back("hook:Overlay(3, 1, 1, 1)");
    EXPECT_EQ(Events(), expected);
    EXPECT_EQ(gPickDonks.GetLength(), 1);
  }
}

// The window picks through the view under the point; a point that no view holds picks nothing
// and draws no pick pass.
TEST_F(PickPassTest, TheWindowPicksThroughTheViewUnderThePoint)
{
  ZTRecordingDonk* donk = AddDonk(1, 0x1, 1, ZCVector3(0.0f, 0.0f, 0.0f));
  ZURenderView window(320.0f, 240.0f);
  window.SetCameraViewLayout(1);
  ZUCameraView& view = window.mCameraViews[0];
  view.SetProjection(ECPK_Perspective, ZCRect(0.0f, 0.0f, 320.0f, 240.0f), 1.5707963f, 1.0f, 1000.0f);
  view.SetLocationAndRotation(ZCVector3(-50.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0));
  view.mRenderMode = ECVL_Lit;
  struct Case
  {
    const char* mName;
    ZCVector2 mPoint;
    ZOVisibleDonk* mExpected;
    bool mDrawsPickPass;
  };
  const Case cases[] = {
      {"inside the view", ZCVector2(9.0f, 9.0f), donk, true},
      {"on the view's far edge", ZCVector2(320.0f, 240.0f), nullptr, true},
      {"right of every view", ZCVector2(321.0f, 9.0f), nullptr, false},
      {"above every view", ZCVector2(9.0f, -1.0f), nullptr, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    ClearCalls();
    EXPECT_EQ(window.PickDonkAtPoint(c.mPoint, 0), c.mExpected);
    const std::vector<std::string> events = Events();
    EXPECT_EQ(!events.empty() && events[0] == "SetEngineRenderTarget(0, 2, -)", c.mDrawsPickPass);
  }
}
