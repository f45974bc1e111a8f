/*
 * Maps a float to a marker position along a groove and back, and lets the user change it with the
 * mouse. HandleInput picks a tracking mode on a press: 1 and 2 for the arrows, 3 and 4 for the
 * groove before and after the marker, 5 for dragging the marker. Tick then moves the value in
 * modes 1 to 4 and HandleAnalogInput in mode 5, both clamping it afterwards; release snaps it and
 * returns the mode to 0. Drawing and hit testing share ComputeMarkerBounds, so the marker is hit
 * where it is shown. The stat bar here only records its width.
 */
#include "engine/ui/UISlider.h"

#include <algorithm>
#include <cmath>

#include "foundation/core/FrameClock.h"

ZREFL_DEFINE_CLASS(ZOUISlider, ZOUISLIDER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIStatBar, ZOUISTATBAR_MEMBERS)

namespace
{
float SliderLog10(float inValue)
{
  return float(std::log10(inValue));
}

float SliderPow10(float inExponent)
{
  return float(std::pow(10.0f, inExponent));
}

}  // namespace

float ZFValueToPosition(float inValue, float inMin, float inMax, bool inIsLogarithmic)
{
  // An empty range has no travel, and a value a script left outside the range would take the
  // logarithm of a negative number: map the clamped value.
  if (!(inMax > inMin))
    return 0.0f;
  const float value = std::max(inMin, std::min(inValue, inMax));
  if (!inIsLogarithmic)
    return (value - inMin) / (inMax - inMin);
  // Distances are multiplied by 10 and raised by 1, so a distance of zero has logarithm 0. For 0
  // to 10, g is 101 and the value 0.9 gives log 10 / log 101, about 0.5: half the travel covers
  // the first tenth of the range.
  const float g = (inMax - inMin) * 10.0f + 1.0f;
  if (inMin >= 0.0f)
    return SliderLog10((value - inMin) * 10.0f + 1.0f) / SliderLog10(g);
  // A range at or below zero is the mirror image, with the fine end at the maximum, nearest zero.
  if (inMax <= 0.0f)
    return 1.0f - SliderLog10((inMax - value) * 10.0f + 1.0f) / SliderLog10(g);
  // The range crosses zero, so each half gets its own curve and s is where zero sits. For -0.9 to
  // 9.9, n is 1, p is 2 and s is 1/3; the value 0.9 then lands at 1/3 + 1/2 * 2/3 = 2/3.
  const float n = SliderLog10(1.0f - inMin * 10.0f);
  const float p = SliderLog10(inMax * 10.0f + 1.0f);
  const float s = n / (n + p);
  if (value >= 0.0f)
    return s + SliderLog10(value * 10.0f + 1.0f) / SliderLog10(inMax * 10.0f + 1.0f) * (p / (n + p));
  return s * (1.0f - SliderLog10(-value * 10.0f + 1.0f) / SliderLog10(-inMin * 10.0f + 1.0f));
}

// Inverts ZFValueToPosition branch by branch, so a change to one formula needs the same change in
// the other. The position is not clamped: one outside 0..1 gives a value outside the range, which
// is why the slider calls ClampValue afterwards.
float ZFPositionToValue(float inPosition, float inMin, float inMax, bool inIsLogarithmic)
{
  if (!(inMax > inMin))
    return inMin;
  const float t = inPosition;
  if (!inIsLogarithmic)
    return inMin + t * (inMax - inMin);
  const float g = (inMax - inMin) * 10.0f + 1.0f;
  if (inMin >= 0.0f)
    return inMin + (SliderPow10(t * SliderLog10(g)) - 1.0f) / 10.0f;
  if (inMax <= 0.0f)
    return inMax - (SliderPow10((1.0f - t) * SliderLog10(g)) - 1.0f) / 10.0f;
  // The minimum is below zero and the maximum above it here, so n and p are both positive and the
  // divisions by s and q are defined.
  const float n = SliderLog10(1.0f - inMin * 10.0f);
  const float p = SliderLog10(inMax * 10.0f + 1.0f);
  const float s = n / (n + p);
  const float q = p / (n + p);
  if (t >= s)
    return (SliderPow10(SliderLog10(inMax * 10.0f + 1.0f) * (t - s) / q) - 1.0f) / 10.0f;
  return -(SliderPow10(SliderLog10(-inMin * 10.0f + 1.0f) * (1.0f - t / s)) - 1.0f) / 10.0f;
}

void ZFClampAndSnap(float& ioValue, float inMin, float& ioMax, float inSnap)
{
  // The raised maximum goes back to the caller, so releasing the mouse on a slider can change its
  // mMaxValue.
  if (inMin > ioMax)
    ioMax = inMin;
  ioValue = std::max(inMin, std::min(ioValue, ioMax));
  if (inSnap == 0.0f)
    return;
  // Cut toward zero by the float remainder (so 0.7 with a step of 0.1 becomes 0.6).
  if (ioValue > 0.0f)
    ioValue = ioValue - std::fmod(ioValue, inSnap);
  else
    ioValue = ioValue + std::fmod(-ioValue, inSnap);
  // Multiples count from zero, not from the minimum, so the cut can leave the range. With a
  // minimum of 1 and a step of 2, 1.5 is cut to 0 and then stepped up to 2.
  if (ioValue < inMin)
    ioValue += inSnap;
  if (ioValue > ioMax)
    ioValue -= inSnap;
}

ZUString ZFSliderValueText(float inValue, float inSnap)
{
  if (inSnap == 0.0f)
    return ZUString::Format(u"%f", double(inValue));
  if (std::floor(inSnap) == inSnap)
    return ZUString::Format(u"%d", int32(inValue));
  return ZUString::Format(u"%f", double(inValue - std::fmod(inValue, inSnap)));
}

// ---- Slider ----

ZCDrawStateInfo* ZOUISlider::GetDrawStateInfo()
{
  return FindDrawStateInfoWithSkinSet(mSkinRef ? &mSkinRef->mTextEditDrawStateInfos : nullptr);
}

void ZOUISlider::ApplySkin()
{
  if (mSkinRef)
    CopySkinSet(mSkinRef->mTextEditDrawStateInfos);
}

void ZOUISlider::SetBounds(const ZCRect& inBounds)
{
  const float w = inBounds.GetWidth();
  const float h = inBounds.GetHeight();
  if (w < h)
  {
    // The arrows are squares on the short side. At 30 by 200 they cover 0..30 and 170..200, with
    // the scroll area between them.
    mDecArrowBounds = ZCRect(0.0f, 0.0f, w, w);
    mIncArrowBounds = ZCRect(0.0f, h - w, w, h);
    mScrollAreaBounds = ZCRect(0.0f, w, w, h - w);
  }
  else
  {
    mDecArrowBounds = ZCRect(0.0f, 0.0f, h, h);
    mIncArrowBounds = ZCRect(w - h, 0.0f, w, h);
    mScrollAreaBounds = ZCRect(h, 0.0f, w - h, h);
  }
  ZOUIElement::SetBounds(inBounds);
}

ZCRect ZOUISlider::ComputeMarkerBounds()
{
  const float w = mWidth;
  const float h = mHeight;
  mIsVertical = h >= w ? 1 : 0;
  const float t = ZFValueToPosition(mCurrentValue, mMinValue, mMaxValue, mIsLogarithmic != 0);
  if (mIsVertical)
  {
    // The travel is the height less two arrows and the marker, each w long. At 20 by 200 it is
    // 140: position 1 puts the marker's top at 20 and position 0 at 160. The marker overhangs the
    // element by half its width on both sides.
    const float o = w + (1.0f - t) * (h - 3.0f * w);
    mMarkerBounds = ZCRect(-w / 2.0f, o, 1.5f * w, o + w);
  }
  else
  {
    // The marker is twice as long as the height here, so arrows and marker take four heights from
    // the travel.
    const float o = h + t * (w - 4.0f * h);
    mMarkerBounds = ZCRect(o, 0.0f, o + 2.0f * h, h);
  }
  return mMarkerBounds;
}

void ZOUISlider::Draw(ZU2DDrawer* inDrawer)
{
  ZCDrawStateInfo* state = GetDrawStateInfo();
  if (!state)
    return;
  // Saved before BeginLocalDraw and put back at the end, so its changes to the drawer do not reach
  // what is drawn next.
  const ZCVector2 origin = inDrawer->mOrigin;
  const int32 rotation = inDrawer->mRotation;
  ZCRect local;
  BeginLocalDraw(inDrawer, local);
  const float x = local.GetLeft();
  const float y = local.GetTop();
  const float w = mWidth;
  const float h = mHeight;
  const ZCRect groove = h >= w ? ZCRect(w / 3.0f, w + 1.0f, 2.0f * w / 3.0f, h - w - 1.0f)
                               : ZCRect(h + 1.0f, h / 3.0f, w - h - 1.0f, 2.0f * h / 3.0f);
  DrawBorder(inDrawer, *state, ZFMovedRect(groove, x, y));
  DrawBorder(inDrawer, *state, ZFMovedRect(mDecArrowBounds, x, y));
  DrawBorder(inDrawer, *state, ZFMovedRect(mIncArrowBounds, x, y));
  const ZCRect marker = ZFMovedRect(ComputeMarkerBounds(), x, y);
  DrawBackground(inDrawer, *state, marker);
  DrawBorder(inDrawer, *state, marker);
  DrawText(inDrawer, *state, marker, ZFSliderValueText(mCurrentValue, mSnapToValue), nullptr);
  inDrawer->mOrigin = origin;
  inDrawer->mRotation = rotation;
}

// Unlike ZFClampAndSnap, this leaves mMaxValue alone and does not snap; a maximum below the
// minimum makes the value the minimum.
void ZOUISlider::ClampValue()
{
  const float top = std::max(mMinValue, mMaxValue);
  mCurrentValue = std::max(mMinValue, std::min(mCurrentValue, top));
}

bool ZOUISlider::HandleInput(int32 inController, int32 inCode, int32 inKind, float inValue)
{
  (void)inController;
  (void)inValue;
  ZOUIScreen* screen = GetScreen();
  if (inCode == kUICodeLeftButton && (inKind == EUIK_Press || inKind == EUIK_DoubleClick))
  {
    const ZCVector2 mouse = GetLocalMousePosition();
    if (!ZFRectHasPoint(ZCRect(0.0f, 0.0f, mWidth, mHeight), mouse))
    {
      mTrackingMode = 0;
      return true;
    }
    // Has to run before the side test below, as it also refreshes mIsVertical.
    const ZCRect marker = ComputeMarkerBounds();
    if (ZFRectHasPoint(mDecArrowBounds, mouse))
      mTrackingMode = 1;
    else if (ZFRectHasPoint(mIncArrowBounds, mouse))
      mTrackingMode = 2;
    else if (!ZFRectHasPoint(marker, mouse))
    {
      const bool before = mIsVertical ? mouse.mY < marker.GetTop() : mouse.mX < marker.GetLeft();
      mTrackingMode = before ? 3 : 4;
    }
    else if (mTrackingMode != 5)
    {
      mTrackingMode = 5;
      // Keeps the grip point inside the marker, so the marker does not jump to the mouse when the
      // drag begins.
      mMarkerDragStart = ZCVector2(mouse.mX - marker.GetLeft(), mouse.mY - marker.GetTop());
    }
    if (screen)
      screen->SetMouseDragCaptured(true);
    return true;
  }
  if ((inCode == kUICodeLeftButton && inKind == EUIK_Release) || inCode == kUICodeClick)
  {
    // Snapping waits for the release; until then the value moves freely between steps.
    ZFClampAndSnap(mCurrentValue, mMinValue, mMaxValue, mSnapToValue);
    mTrackingMode = 0;
    if (screen)
      screen->SetMouseDragCaptured(false);
    return true;
  }
  return false;
}

bool ZOUISlider::HandleAnalogInput(int32 inController, int32 inCode, int32 inKind, float inValue)
{
  (void)inController;
  (void)inKind;
  (void)inValue;
  if (inCode != kUICodePointerMove || mTrackingMode != 5)
    return false;
  const ZCVector2 mouse = GetLocalMousePosition();
  const bool vertical = mHeight >= mWidth;
  // Must match the travel in ComputeMarkerBounds, or the marker would drift from the mouse. At 20
  // by 200, with the grip 5 below the marker's top, a mouse at 95 gives (95 - 20 - 5) / 140 = 0.5.
  // Without travel the value stays put.
  const float d = vertical ? mHeight - 3.0f * mWidth : mWidth - 4.0f * mHeight;
  if (d > 0.0f)
  {
    const float t = vertical ? 1.0f - (mouse.mY - mScrollAreaBounds.GetTop() - mMarkerDragStart.mY) / d
                             : (mouse.mX - mScrollAreaBounds.GetLeft() - mMarkerDragStart.mX) / d;
    mCurrentValue = ZFPositionToValue(t, mMinValue, mMaxValue, mIsLogarithmic != 0);
  }
  ClampValue();
  return true;
}

void ZOUISlider::Tick()
{
  ZOUIElement::Tick();
  if (mTrackingMode < 1 || mTrackingMode > 4)
    return;
  // The step is a share of the travel, not of the value range, so a logarithmic slider also moves
  // evenly on screen. A frame time of 0.1 moves 0.025 for an arrow and 0.1 for the groove.
  const float a = (mTrackingMode >= 3 ? 4.0f : 1.0f) * gFrameDeltaTime * 0.25f;
  const bool vertical = mHeight >= mWidth;
  const float t = ZFValueToPosition(mCurrentValue, mMinValue, mMaxValue, mIsLogarithmic != 0);
  // Measured from the left or the top. As a vertical slider has its maximum at the top, mode 1,
  // the top arrow, raises the value there.
  float along = vertical ? 1.0f - t : t;
  along += (mTrackingMode == 1 || mTrackingMode == 3) ? -a : a;
  mCurrentValue = ZFPositionToValue(vertical ? 1.0f - along : along, mMinValue, mMaxValue, mIsLogarithmic != 0);
  ClampValue();
}

void ZOUISlider::OnLoseFocus(ZOUIElement* inNext, bool inKeyboard)
{
  ZOUIElement::OnLoseFocus(inNext, inKeyboard);
  if (!inKeyboard)
    mTrackingMode = 0;
}

void ZOUIStatBar::OnPushedOnStack(ZURenderView* inView)
{
  (void)inView;
  mOriginalWidth = mWidth;
}
