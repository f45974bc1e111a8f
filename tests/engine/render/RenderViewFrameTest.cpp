#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d/D3D.h"
#include "engine/render/2DDrawer.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/RenderView.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "tests/d3d/D3DDeviceFixture.h"

namespace
{
class RenderViewFrameTest : public D3DDeviceFixture
{
protected:
  void TearDown() override
  {
    gShowFrameRate = 0;
    gFrameDeltaTime = mSavedDelta;
    D3DDeviceFixture::TearDown();
  }

  // The frame's calls among those the order is about.
  std::vector<std::string> FrameCalls() const
  {
    std::vector<std::string> calls;
    for (const D3DRecordedCall& call : mRecording->GetRecorder().GetCalls())
    {
      if (call.mName == "Clear" || call.mName == "BeginScene" || call.mName == "EndScene" ||
          call.mName == "Present")
        calls.push_back(call.ToString());
    }
    return calls;
  }

  float mSavedDelta = gFrameDeltaTime;
};
}  // namespace

TEST_F(RenderViewFrameTest, AFrameClearsToTheConfiguredColourThenBeginsEndsAndPresents)
{
  gIniCache.SetInt(u"Config", u"Display", u"ClearColorRed", 10);
  ZURenderView view(320.0f, 240.0f);
  gIniCache.SetInt(u"Config", u"Display", u"ClearColorRed", 0);
  for (const int32 withViews : {1, 0})
  {
    SCOPED_TRACE(withViews);
    view.mShouldRenderCameraViews = withViews;
    ClearCalls();
    gTotalTime = 12.5f;
    view.Render();
    const std::vector<std::string> expected = {"Clear(0, 7, 4278845440, 1, 0)", "BeginScene()", "EndScene()",
                                               "Present(320, 240, 320, 240, 0)"};
    EXPECT_EQ(FrameCalls(), expected);
    EXPECT_FLOAT_EQ(view.mTimeOfLastRender, 12.5f);
  }
}

// A windowed view shows its own corner of the back buffer in its own window; no view, or a full
// screen, shows the whole buffer. A view larger than the 320 x 240 buffer is cut to it.
TEST_F(RenderViewFrameTest, PresentGivesTheViewsCornerToItsWindow)
{
  struct WindowedView : ZURenderView
  {
    using ZURenderView::ZURenderView;
    void* GetWindowHandle() override { return this; }
  };
  WindowedView small(320.0f, 180.0f);
  WindowedView large(640.0f, 200.0f);
  struct Case
  {
    const char* mName;
    ZURenderView* mView;
    int32 mFullscreen;
    std::string mExpected;
  };
  const Case cases[] = {
      {"a 320 x 180 view", &small, 0, "Present(320, 180, 320, 180, 1)"},
      {"a view wider than the buffer", &large, 0, "Present(320, 200, 320, 200, 1)"},
      {"no view", nullptr, 0, "Present(-1, -1, -1, -1, 0)"},
      {"full screen", &small, 1, "Present(-1, -1, -1, -1, 0)"},
  };
  const int32 savedFullscreen = gFullscreen;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    gFullscreen = c.mFullscreen;
    ClearCalls();
    ZRPresent(c.mView);
    EXPECT_EQ(FrameCalls(), std::vector<std::string>{c.mExpected});
  }
  gFullscreen = savedFullscreen;
}

TEST_F(RenderViewFrameTest, TheFrameTimeLineIsFormattedAndNeedsTheMidFont)
{
  EXPECT_EQ(ZFFormatFrameTimeLine(0.04f), ZUString(u"Ticks per second: 25.0\tSeconds per tick: 0.0400"));
  // 10 / dt = 333.33: rounded to 333, then tenths.
  EXPECT_EQ(ZFFormatFrameTimeLine(0.03f), ZUString(u"Ticks per second: 33.3\tSeconds per tick: 0.0300"));

  // Without an engine object there is no font to draw it in: nothing reaches the device.
  ZURenderView view(320.0f, 240.0f);
  gFrameDeltaTime = 0.04f;
  gShowFrameRate = 1;
  mRecording->GetRecorder().ClearCalls();
  view.DrawScreens();
  for (const D3DRecordedCall& call : mRecording->GetRecorder().GetCalls())
    EXPECT_NE(call.mName, "DrawIndexedPrimitiveUP");
  EXPECT_TRUE(view.m2DDrawer->mVertices.IsEmpty());
}
