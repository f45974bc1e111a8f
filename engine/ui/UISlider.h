// The slider (one float between a minimum and a maximum, linear or logarithmic, optionally
// snapped to a step on release; arrows, groove and a marker that shows the value), the value
// mapping it uses, and the stat bar (remembers its width when pushed so scripts can scale it).
// A vertical slider (height >= width) has its maximum at the top.
#pragma once

#include "engine/ui/UIElements.h"

// Marker position (0..1) of a value, and back. Every step is rounded to single precision.
// An empty range (max <= min) maps to 0 and back to min.
float ZFValueToPosition(float inValue, float inMin, float inMax, bool inIsLogarithmic);
float ZFPositionToValue(float inPosition, float inMin, float inMax, bool inIsLogarithmic);
// Raises max to min, clamps, then cuts toward zero to a multiple of snap (0: none) and steps
// back inside min..max.
void ZFClampAndSnap(float& ioValue, float inMin, float& ioMax, float inSnap);
// The text the marker shows for a value.
ZUString ZFSliderValueText(float inValue, float inSnap);

#define ZOUISLIDER_MEMBERS(X)                                     \
  X(Member, int32, mIsLogarithmic, ZREFL_PRIM(Bool), 0x0)            \
  X(Member, float, mSnapToValue, ZREFL_PRIM(Float), 0x0)             \
  X(Member, float, mMinValue, ZREFL_PRIM(Float), 0x0)                \
  X(Member, float, mMaxValue, ZREFL_PRIM(Float), 0x0)                \
  X(Member, float, mCurrentValue, ZREFL_PRIM(Float), 0x0)            \
  X(Member, ZOTexture*, mArrowTexture, ZREFL_CLASS(ZOObject), 0x0)   \
  X(Member, int32, mIsVertical, ZREFL_PRIM(Bool), 0x0)               \
  X(Member, ZCRect, mDecArrowBounds, ZREFL_RECORD(ZCRect), 0x0)      \
  X(Member, ZCRect, mIncArrowBounds, ZREFL_RECORD(ZCRect), 0x0)      \
  X(Member, ZCRect, mScrollAreaBounds, ZREFL_RECORD(ZCRect), 0x0)    \
  X(Member, ZCRect, mMarkerBounds, ZREFL_RECORD(ZCRect), 0x0)        \
  X(Member, int32, mTrackingMode, ZREFL_PRIM(Int), 0x0)              \
  X(Member, ZCVector2, mMarkerDragStart, ZREFL_RECORD(ZCVector2), 0x0)

class ZOUISlider : public ZOUIElement
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUISLIDER_MEMBERS)

  void SetBounds(const ZCRect& inBounds) override;
  void Draw(ZU2DDrawer* inDrawer) override;
  void Tick() override;
  bool HandleInput(int32 inController, int32 inCode, int32 inKind, float inValue) override;
  bool HandleAnalogInput(int32 inController, int32 inCode, int32 inKind, float inValue) override;
  void OnLoseFocus(ZOUIElement* inNext, bool inKeyboard) override;
  ZCDrawStateInfo* GetDrawStateInfo() override;
  void ApplySkin() override;

  // The marker rectangle for the current value in element-local pixels (also stored).
  ZCRect ComputeMarkerBounds();

  ZREFL_REFLECTED_CLASS(ZOUISlider)

private:
  void ClampValue();
};

#define ZOUISTATBAR_MEMBERS(X) X(Member, float, mOriginalWidth, ZREFL_PRIM(Float), 0x0)

class ZOUIStatBar : public ZOUIElement
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUISTATBAR_MEMBERS)
  // Only remembers the width: no push handling, no push triggers.
  void OnPushedOnStack(ZURenderView* inView) override;
  ZREFL_REFLECTED_CLASS(ZOUIStatBar)
};
