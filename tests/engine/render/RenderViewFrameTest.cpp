#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/2DDrawer.h"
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
                                               "Present(-1, -1, -1, -1, 0)"};
    EXPECT_EQ(FrameCalls(), expected);
    EXPECT_FLOAT_EQ(view.mTimeOfLastRender, 12.5f);
  }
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
