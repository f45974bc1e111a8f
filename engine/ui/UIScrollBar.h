// Scrolling a container: the scroll bar (an arrow at each end and a draggable marker between
// them, showing and changing the scroll offset of a container or, without one, of a scroll
// handler) and the scroll button (one arrow that scrolls a container while held or hovered).
// The low arrow (bottom or right) scrolls toward larger offsets.
#pragma once

#include "engine/ui/UIElements.h"

class ZOUIEventHandler;

// Tracking modes of the bar's left button.
enum EScrollTracking
{
  EST_Idle = 0,
  EST_LowArrow = 1,
  EST_HighArrow = 2,
  EST_PageBefore = 3,
  EST_PageAfter = 4,
  EST_DragMarker = 5,
};

#define ZOUISCROLLBAR_MEMBERS(X)                                                 \
  X(Member, int32, mIsVertical, ZREFL_PRIM(Bool), 0x0)                              \
  X(Member, ZCRect, mLowArrowBounds, ZREFL_RECORD(ZCRect), 0x0)                     \
  X(Member, ZCRect, mHighArrowBounds, ZREFL_RECORD(ZCRect), 0x0)                    \
  X(Member, ZCRect, mScrollAreaBounds, ZREFL_RECORD(ZCRect), 0x0)                   \
  X(Member, ZCRect, mMarkerBounds, ZREFL_RECORD(ZCRect), 0x0)                       \
  X(Member, int32, mTrackingMode, ZREFL_PRIM(Int), 0x0)                             \
  X(Member, ZOUIContainer*, mScrolledContainer, ZREFL_CLASS(ZOUIContainer), 0x0)    \
  X(Member, ZOUIEventHandler*, mScrollHandler, ZREFL_CLASS(ZOObject), 0x0)          \
  X(Member, ZOTexture*, mUpArrowTexture, ZREFL_CLASS(ZOObject), 0x0)                \
  X(Member, ZOTexture*, mRightArrowTexture, ZREFL_CLASS(ZOObject), 0x0)             \
  X(Member, ZCVector2, mMarkerDragStart, ZREFL_RECORD(ZCVector2), 0x0)

class ZOUIScrollBar : public ZOUIElement
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUISCROLLBAR_MEMBERS)

  // Unlinks the old container (when it points back here) and links the new one.
  virtual ZOUIContainer* SetScrolledContainer(ZOUIContainer* inContainer);
  // A new bar beside the container (which must sit in a parent container), scrolling it.
  static ZOUIScrollBar* AttachToContainer(ZOUIContainer* inContainer, bool inIsVertical);

  void SetBounds(const ZCRect& inBounds) override;
  void Draw(ZU2DDrawer* inDrawer) override;
  void Tick() override;
  bool HandleInput(int32 inController, int32 inCode, int32 inKind, float inValue) override;
  bool HandleAnalogInput(int32 inController, int32 inCode, int32 inKind, float inValue) override;
  void OnLoseFocus(ZOUIElement* inNext, bool inKeyboard) override;
  ZCDrawStateInfo* GetDrawStateInfo() override;
  void ApplySkin() override;

  // The marker for the target's current offset, in element-local pixels (also stored).
  ZCRect ComputeMarkerBounds();

  ZCVector2 GetScrollIncrement();
  ZCVector2 GetScrollOffset();
  ZCVector2 GetMaxScrollOffset();
  void SetTargetScrollOffset(const ZCVector2& inOffset);
  void ScrollTargetBy(const ZCVector2& inDelta);

  ZREFL_REFLECTED_CLASS(ZOUIScrollBar)
};

#define ZOUISCROLLBUTTON_MEMBERS(X)                                              \
  X(Member, int32, mScrollDirection, ZREFL_PRIM(Int), 0x0)                          \
  X(Member, float, mScrollRate, ZREFL_PRIM(Float), 0x0)                             \
  X(Member, ZOUIContainer*, mScrolledContainer, ZREFL_CLASS(ZOUIContainer), 0x0)    \
  X(Member, int32, mScrollOnHover, ZREFL_PRIM(Bool), 0x0)                           \
  X(Member, ZOTexture*, mArrowTexture, ZREFL_CLASS(ZOObject), 0x0)                  \
  X(Member, int32, mArrowTextureBlendMode, ZREFL_PRIM(Int), 0x0)                    \
  X(Member, int32, mShouldFlipArrowTexture, ZREFL_PRIM(Bool), 0x0)                  \
  X(Member, int32, mIsScrolling, ZREFL_PRIM(Bool), 0x0)

class ZOUIScrollButton : public ZOUIElement
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUISCROLLBUTTON_MEMBERS)

  void Draw(ZU2DDrawer* inDrawer) override;
  void Tick() override;
  bool HandleInput(int32 inController, int32 inCode, int32 inKind, float inValue) override;
  bool HandleAnalogInput(int32 inController, int32 inCode, int32 inKind, float inValue) override;
  void OnLoseFocus(ZOUIElement* inNext, bool inKeyboard) override;

  ZREFL_REFLECTED_CLASS(ZOUIScrollButton)
};
