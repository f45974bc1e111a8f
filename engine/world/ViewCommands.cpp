/*
 * Turns the rest of a console line into changes to camera views and to global render settings, and
 * answers queries about some of them. Each command that takes arguments pulls its words off the
 * line in a fixed order, then converts them and writes the result. Commands aimed at one view find
 * it through a shared lookup that falls back to view 0 and yields null when there is no main
 * window or it holds no views, so callers test the pointer before using it. The shadow, depth of
 * field and bloom commands write globals directly and need no window. An omitted value either
 * leaves the setting as it was or turns the command into a toggle.
 */
#include "engine/world/ViewCommands.h"

#include <cmath>

#include "engine/mesh/Donks.h"
#include "engine/physics/Broadphase.h"
#include "engine/render/FramePasses.h"
#include "engine/render/PostEffects.h"
#include "engine/render/RenderView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/core/ZUString.h"

namespace
{
ZURenderView* MainView()
{
  return gWindowManager ? gWindowManager->mMainWindow : nullptr;
}

// The view a view-index word names; a missing, negative or too large index is view 0.
ZUCameraView* ViewForIndexWord(const ZUString& inWord)
{
  ZURenderView* view = MainView();
  // The fallback to index 0 below needs at least one view, because the array's index operator
  // makes no bounds test.
  if (!view || view->mCameraViews.IsEmpty())
    return nullptr;
  // With three views, "2" picks the third, while "3", "-1" and an empty word all pick the first.
  int32 index = inWord.GetStringLength() > 0 ? ZFStrToInt(inWord.GetCString()) : 0;
  if (index < 0 || index >= view->mCameraViews.GetLength())
    index = 0;
  // The pointer goes straight into the array's storage, so use it at once and don't keep it:
  // adding or removing views can move them.
  return &view->mCameraViews[index];
}

// An empty word takes the index 0 path, so this shares the lookup's null result for a missing
// window or an empty view list.
ZUCameraView* FirstView()
{
  return ViewForIndexWord(ZUString());
}

// The render mode of a lighting word, or -1 for a word that names none.
int32 RenderModeOfWord(const ZUString& inWord)
{
  // Compares an upper-case copy, so the words match in any case and the caller's string stays as
  // typed.
  const ZUString word = inWord.ToUpper();
  if (word == u"WIREFRAME" || word == u"WIRE" || word == u"WF" || word == u"LINES")
    return ECVL_Wireframe;
  if (word == u"UNLIT")
    return ECVL_Unlit;
  if (word == u"LIT" || word == u"SOLID" || word == u"NORMAL")
    return ECVL_Lit;
  return -1;
}

// The flags no camera view knows that SHOW still switches.
bool ToggleGlobalShowFlag(const ZUString& inFlag)
{
  if (inFlag == u"SWEEPS")
    gDrawSweeps = !gDrawSweeps;
  else if (inFlag == u"DECALBOXES")
    gDrawDecalBoxes = !gDrawDecalBoxes;
  else if (inFlag == u"NETDEBUG")
    ZFToggleNetDebugText();
  else
    return false;
  return true;
}
}  // namespace

void ZFCameraPresetCommand(const ZChar* inRest)
{
  ZUString preset;
  ZUString index;
  ZFGetNextWord(preset, inRest);
  ZFGetNextWord(index, inRest);
  if (ZUCameraView* view = ViewForIndexWord(index))
    view->SetViewKindByName(preset.GetCString());
}

void ZFLightingTypeCommand(const ZChar* inRest)
{
  ZUString mode;
  ZUString index;
  ZFGetNextWord(mode, inRest);
  ZFGetNextWord(index, inRest);
  const int32 renderMode = RenderModeOfWord(mode);
  ZUCameraView* view = ViewForIndexWord(index);
  // An unknown mode word gives -1 and must not reach mRenderMode, so the view keeps its present
  // mode.
  if (view && renderMode >= 0)
    view->mRenderMode = renderMode;
}

void ZFShowCommand(const ZChar* inRest)
{
  ZUString flag;
  ZUString index;
  ZFGetNextWord(flag, inRest);
  ZFGetNextWord(index, inRest);
  flag = flag.ToUpper();
  if (index.GetStringLength() > 0)
  {
    if (ZUCameraView* view = ViewForIndexWord(index))
      view->ToggleDebugFlag(flag.GetCString());
  }
  else if (ZURenderView* mainView = MainView())
  {
    // Without an index each view toggles its own flag, so views that differed before still differ
    // afterwards.
    for (ZUCameraView& view : mainView->mCameraViews)
      view.ToggleDebugFlag(flag.GetCString());
  }
  // Runs whether or not an index was given or a window exists, and just once, so the number of
  // views can't flip a global switch back.
  ToggleGlobalShowFlag(flag);
}

void ZFToggleFrustumUpdate()
{
  if (ZUCameraView* view = FirstView())
    view->mShouldUpdateFrustum = !view->mShouldUpdateFrustum;
}

void ZFToggleFrustumCulling()
{
  if (!gWindowManager)
    return;
  // Covers the whole window list, not just the main window, and skips its null entries.
  for (ZUPlatformWindow* window : gWindowManager->mWindows)
  {
    if (!window)
      continue;
    for (ZUCameraView& view : window->mCameraViews)
      view.mUseOctreeQuery = !view.mUseOctreeQuery;
  }
}

void ZFSetFirstViewNearPlane(const ZChar* inRest)
{
  ZUString distance;
  ZFGetNextWord(distance, inRest);
  ZUCameraView* view = FirstView();
  if (view && distance.GetStringLength() > 0)
    view->SetNearPlane(ZFStrToFloat(distance.GetCString()));
}

void ZFSetShadowDistance(const ZChar* inRest)
{
  ZUString distance;
  ZFGetNextWord(distance, inRest);
  if (distance.GetStringLength() > 0)
    gShadowDistance = ZFStrToFloat(distance.GetCString());
}

void ZFSetShadowDepthBias(const ZChar* inRest)
{
  ZUString value;
  ZFGetNextWord(value, inRest);
  if (value.GetStringLength() > 0)
    gShadowDepthBias = ZFStrToFloat(value.GetCString());
}

void ZFSetShadowDepthSlopeScale(const ZChar* inRest)
{
  ZUString value;
  ZFGetNextWord(value, inRest);
  if (value.GetStringLength() > 0)
    gShadowDepthSlopeScale = ZFStrToFloat(value.GetCString());
}

void ZFSetFirstViewFarPlane(const ZChar* inRest)
{
  ZUString distance;
  ZFGetNextWord(distance, inRest);
  ZUCameraView* view = FirstView();
  if (view && distance.GetStringLength() > 0)
    view->SetFarPlane(ZFStrToFloat(distance.GetCString()));
}

// Returns 1 when the question was answered and outValue written, 0 when it was not, with outValue
// untouched. For example, "LT UNLIT" gives outValue 1 if the first view is unlit and 0 if it has
// another mode, returning 1 both times.
int32 ZOUniverse::QueryViewSetting(const ZChar* inQuery, int32& outValue)
{
  const ZChar* cursor = inQuery;
  ZUString word;
  ZFGetNextWord(word, cursor);
  word = word.ToUpper();
  if (word == u"LIGHTINGTYPE" || word == u"LT")
  {
    ZUString mode;
    ZFGetNextWord(mode, cursor);
    const int32 renderMode = RenderModeOfWord(mode);
    ZUCameraView* view = FirstView();
    if (renderMode < 0 || !view)
      return 0;
    outValue = view->mRenderMode == renderMode ? 1 : 0;
    return 1;
  }
  if (word == u"SHOW")
  {
    ZUString flag;
    ZUString index;
    ZFGetNextWord(flag, cursor);
    ZFGetNextWord(index, cursor);
    if (flag.GetStringLength() == 0)
      return 0;
    flag = flag.ToUpper();
    if (index.GetStringLength() == 0)
    {
      // Without an index the answer is an OR over the main window's views: one view with the flag
      // set is enough for 1.
      int32 anySet = 0;
      if (ZURenderView* mainView = MainView())
      {
        for (const ZUCameraView& view : mainView->mCameraViews)
        {
          int32 value = 0;
          // The return value tells whether the view could answer for the flag, and value tells
          // whether it is set; both must hold.
          if (view.GetDebugFlag(flag.GetCString(), value) && value)
            anySet = 1;
        }
      }
      outValue = anySet;
      return 1;
    }
    ZUCameraView* view = ViewForIndexWord(index);
    // The view writes into a local, so a flag it can't answer for leaves outValue alone and the
    // global switches are tried next.
    int32 value = 0;
    if (view && view->GetDebugFlag(flag.GetCString(), value))
    {
      outValue = value ? 1 : 0;
      return 1;
    }
    if (flag == u"SWEEPS" || flag == u"DECALBOXES")
    {
      outValue = (flag == u"SWEEPS" ? gDrawSweeps : gDrawDecalBoxes) ? 1 : 0;
      return 1;
    }
    return 0;
  }
  return 0;
}

void ZFToggleShowDepth()
{
  gShowDepth = !gShowDepth;
}

void ZFDepthOfFieldCommand(const ZChar* inRest)
{
  ZUString distance;
  ZUString range;
  ZUString circle;
  ZFGetNextWord(distance, inRest);
  ZFGetNextWord(range, inRest);
  ZFGetNextWord(circle, inRest);
  if (distance.GetStringLength() == 0)
  {
    // Only the switch flips; focus distance, range and circle keep their values for the next time
    // it is on.
    gDepthOfFieldEnabled = !gDepthOfFieldEnabled;
  }
  else
  {
    // "DOF 500 100" focuses at 500 and stores 2 / 100 = 0.02; the log line divides 2 by that again
    // and prints a range of 100.
    gDepthOfFieldEnabled = 1;
    gDepthOfFieldParams.mFocusDistance = ZFStrToFloat(distance.GetCString());
    if (range.GetStringLength() > 0)
    {
      // 2 / 0, a negative range or one too small or large to invert would reach every later
      // frame's shaders: such a range keeps the stored one.
      const float value = ZFStrToFloat(range.GetCString());
      // Zero marks a rejected range. A NaN also ends up here, because it fails the comparison.
      const float twoOverRange = value > 0.0f ? 2.0f / value : 0.0f;
      // A tiny range such as 1e-39 overflows to infinity and fails the first test; an infinite
      // range gives 0 and fails the second.
      if (std::isfinite(twoOverRange) && twoOverRange > 0.0f)
        gDepthOfFieldParams.mTwoOverRange = twoOverRange;
    }
    if (circle.GetStringLength() > 0)
      gDepthOfFieldParams.mCircleOfConfusion = ZFStrToFloat(circle.GetCString());
  }
  ZFPrintf(gTextWriter, u"DOF %ls - Dist: %0.3f Range: %0.3f CoC: %0.3f",
           gDepthOfFieldEnabled ? u"enabled" : u"disabled", static_cast<double>(gDepthOfFieldParams.mFocusDistance),
           static_cast<double>(2.0f / gDepthOfFieldParams.mTwoOverRange),
           static_cast<double>(gDepthOfFieldParams.mCircleOfConfusion));
}

void ZFBloomCommand(const ZChar* inRest)
{
  ZUString threshold;
  ZFGetNextWord(threshold, inRest);
  if (threshold.GetStringLength() == 0)
  {
    // The threshold survives toggling, so switching bloom off and on again brings back the same
    // look.
    gBloomEnabled = !gBloomEnabled;
  }
  else
  {
    gBloomThreshold = ZFStrToFloat(threshold.GetCString());
    gBloomEnabled = 1;
  }
  ZFPrintf(gTextWriter, u"Bloom %ls (threshold: %0.3f)", gBloomEnabled ? u"enabled" : u"disabled",
           static_cast<double>(gBloomThreshold));
}

void ZFMotionBlurCommand(const ZChar* inRest)
{
  ZUString constant;
  ZUString sleepTime;
  ZUString samples;
  ZFGetNextWord(constant, inRest);
  ZFGetNextWord(sleepTime, inRest);
  ZFGetNextWord(samples, inRest);
  if (constant.GetStringLength() == 0)
  {
    ZRToggleMotionBlur();
    return;
  }
  // The argument order differs from the word order: "0.5 10 4" is constant 0.5, sleep time 10 and
  // samples 4, passed on as 0.5, 4, 10.
  ZRSetMotionBlur(ZFStrToFloat(constant.GetCString()), ZFStrToInt(samples.GetCString()),
                  ZFStrToInt(sleepTime.GetCString()));
}
