/*
 * Draws a scroll bar and a scroll button and turns pointer input into scroll offsets. The bar
 * reads and moves its target through a few small accessors, which prefer a scrolled container over
 * a scroll handler. A press picks a tracking mode from the bar-local rectangles; Tick then scrolls
 * for the arrow and page modes, while pointer moves scroll for a marker drag. The marker rectangle
 * is recomputed during Draw, so hit tests and drags work with the marker as last drawn. The button
 * is simpler: input sets a scrolling flag, and Tick moves its container while the flag is set.
 */
#include "engine/ui/UIScrollBar.h"

#include <algorithm>

#include "engine/ui/UIEventHandler.h"
#include "foundation/core/FrameClock.h"

ZREFL_DEFINE_CLASS(ZOUIScrollBar, ZOUISCROLLBAR_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIScrollButton, ZOUISCROLLBUTTON_MEMBERS)

namespace
{
const ZCByteColor kScrollArrowWhite(255, 255, 255, 255);

ZCSideLayout ScrollBarSideRule(ZOUIElement* inAlignTo, int32 inSide, float inPixels)
{
  ZCSideLayout rule{};
  rule.mMethod = 1;
  rule.mNumber = inPixels;
  rule.mAlignmentElement = inAlignTo;
  rule.mAlignmentSide = inSide;
  rule.mShouldStretch = 0;
  return rule;
}

// The texture rectangle is a start plus an extent, so a negative extent mirrors the image: V from
// 1 with extent -1 draws it upside down. One arrow texture thus serves both ends of a bar.
void DrawScrollArrow(ZU2DDrawer* ioDrawer, const ZCRect& inRect, float inU, float inV, float inUL, float inVL,
               ZOTexture* inTexture, int32 inBlendMode)
{
  ioDrawer->DrawTexturedRect(inRect, inU, inV, inUL, inVL, inTexture, inBlendMode, nullptr, ZCRect(0, 0, 0, 0));
}
}  // namespace

// ---- Target access: the container, else the scroll handler, else nothing ----

ZCVector2 ZOUIScrollBar::GetScrollIncrement()
{
  // The container wins when both targets are set. With neither, the getters answer zero and the
  // setters do nothing, so callers need no null checks of their own.
  if (mScrolledContainer)
    return mScrolledContainer->mScrollIncrement;
  return mScrollHandler ? mScrollHandler->GetScrollIncrement(this) : ZCVector2(0.0f, 0.0f);
}

ZCVector2 ZOUIScrollBar::GetScrollOffset()
{
  if (mScrolledContainer)
    return mScrolledContainer->mScrollOffset;
  return mScrollHandler ? mScrollHandler->GetScrollOffset(this) : ZCVector2(0.0f, 0.0f);
}

ZCVector2 ZOUIScrollBar::GetMaxScrollOffset()
{
  if (mScrolledContainer)
    return mScrolledContainer->mMaxScrollOffset;
  return mScrollHandler ? mScrollHandler->GetMaxScrollOffset(this) : ZCVector2(0.0f, 0.0f);
}

void ZOUIScrollBar::SetTargetScrollOffset(const ZCVector2& inOffset)
{
  if (mScrolledContainer)
    mScrolledContainer->SetScrollOffset(inOffset);
  else if (mScrollHandler)
    mScrollHandler->SetScrollOffset(this, inOffset);
}

void ZOUIScrollBar::ScrollTargetBy(const ZCVector2& inDelta)
{
  if (mScrolledContainer)
    mScrolledContainer->ScrollBy(inDelta);
  else if (mScrollHandler)
    mScrollHandler->ScrollBy(this, inDelta);
}

// ---- The bar ----

ZOUIContainer* ZOUIScrollBar::SetScrolledContainer(ZOUIContainer* inContainer)
{
  // The old container's back link is cleared only if it still names this bar, since another bar
  // may have taken it over. Clearing comes before linking, so setting the same container again
  // leaves it linked. Null detaches the bar.
  if (mScrolledContainer && mScrolledContainer->mScrollBar == this)
    mScrolledContainer->mScrollBar = nullptr;
  mScrolledContainer = inContainer;
  if (inContainer)
    inContainer->mScrollBar = this;
  return inContainer;
}

ZOUIScrollBar* ZOUIScrollBar::AttachToContainer(ZOUIContainer* inContainer, bool inIsVertical)
{
  // The bar becomes a sibling of the container, not its child, so the container must already sit
  // in a parent; without one nothing is created and the result is null.
  ZFAssert(inContainer->mUIContainer);
  if (!inContainer->mUIContainer)
    return nullptr;
  ZOUIScrollBar* bar = static_cast<ZOUIScrollBar*>(
      ZFCreateObject(ZOUIScrollBar::sClass, ZUID(), inContainer->mLocalContainer, nullptr, nullptr, 0));
  bar->mIsVertical = inIsVertical ? 1 : 0;
  if (inIsVertical)
  {
    bar->mWidth = 16.0f;
    bar->mHeight = 200.0f;
    // Left and right both align to the container's right edge, at 0 and 16 pixels, which puts the
    // bar in a strip just outside the container. Top and bottom follow the container, so the bar
    // takes its height.
    bar->mSideLayouts[EUIS_Left] = ScrollBarSideRule(inContainer, EUIS_Right, 0.0f);
    bar->mSideLayouts[EUIS_Top] = ScrollBarSideRule(inContainer, EUIS_Top, 0.0f);
    bar->mSideLayouts[EUIS_Right] = ScrollBarSideRule(inContainer, EUIS_Right, 16.0f);
    bar->mSideLayouts[EUIS_Bottom] = ScrollBarSideRule(inContainer, EUIS_Bottom, 0.0f);
    bar->mHighArrowBounds = ZCRect(0.0f, 0.0f, 16.0f, 16.0f);
    bar->mLowArrowBounds = ZCRect(0.0f, 184.0f, 16.0f, 200.0f);
    bar->mScrollAreaBounds = ZCRect(0.0f, 16.0f, 16.0f, 184.0f);
    bar->mMarkerBounds = bar->mScrollAreaBounds;
  }
  bar->SetScrolledContainer(inContainer);
  ZOUIContainer* parent = inContainer->mUIContainer;
  ZFAssert(bar->mLocalContainer == parent);
  if (bar->mLocalContainer != parent)
    return bar;
  parent->AddUIElement(bar, -1);
  return bar;
}

// The bar has no skin set of its own: it shares the text edit states, here and in ApplySkin, so
// the two must keep naming the same set.
ZCDrawStateInfo* ZOUIScrollBar::GetDrawStateInfo()
{
  return FindDrawStateInfoWithSkinSet(mSkinRef ? &mSkinRef->mTextEditDrawStateInfos : nullptr);
}

void ZOUIScrollBar::ApplySkin()
{
  if (mSkinRef)
    CopySkinSet(mSkinRef->mTextEditDrawStateInfos);
}

// The arrows are squares with the bar's thickness as their side. A vertical bar of 16 by 200 gets
// arrows at 0 to 16 and 184 to 200 and a track from 16 to 184. The marker fills the track until
// ComputeMarkerBounds next runs.
void ZOUIScrollBar::SetBounds(const ZCRect& inBounds)
{
  const float w = inBounds.GetWidth();
  const float h = inBounds.GetHeight();
  if (mIsVertical)
  {
    mHighArrowBounds = ZCRect(0.0f, 0.0f, w, w);
    mLowArrowBounds = ZCRect(0.0f, h - w, w, h);
    mScrollAreaBounds = ZCRect(0.0f, w, w, h - w);
    mMarkerBounds = mScrollAreaBounds;
  }
  else
  {
    mHighArrowBounds = ZCRect(0.0f, 0.0f, h, h);
    mLowArrowBounds = ZCRect(w - h, 0.0f, w, h);
    mScrollAreaBounds = ZCRect(h, 0.0f, w - h, h);
    mMarkerBounds = mScrollAreaBounds;
  }
  ZOUIElement::SetBounds(inBounds);
}

ZCRect ZOUIScrollBar::ComputeMarkerBounds()
{
  const float w = mWidth;
  const float h = mHeight;
  // A container that does not clip its elements counts as no target, so its marker fills the
  // track.
  const bool hasTarget = mScrolledContainer ? mScrolledContainer->mClipsElements != 0 : mScrollHandler != nullptr;
  const ZCRect track = mIsVertical ? ZCRect(0.0f, w, w, h - w) : ZCRect(h, 0.0f, w - h, h);
  mMarkerBounds = track;
  if (!hasTarget)
    return mMarkerBounds;
  const ZCVector2 offset = GetScrollOffset();
  const ZCVector2 maximum = GetMaxScrollOffset();
  // Visible extent along the bar. A handler's counts as 1, so its maximum offset is measured in
  // views: a maximum of 3 gives a marker a quarter of the track long.
  const float v = mScrolledContainer ? (mIsVertical ? mScrolledContainer->mHeight : mScrolledContainer->mWidth) : 1.0f;
  const float m = mIsVertical ? h - 2.0f * w : w - 2.0f * h;
  const float o = mIsVertical ? maximum.mY : maximum.mX;
  // An empty, zero-sized container has v + o = 0: its marker fills the track like one whose
  // content fits.
  if (!(v + o > 0.0f))
    return mMarkerBounds;
  // The marker takes the visible share of the whole content. With a track of 168, a view of 200
  // and a maximum offset of 200, it is 200 / 400 * 168 = 84 long.
  const float length = v / (v + o) * m;
  const float along = mIsVertical ? offset.mY : offset.mX;
  // The offset is scaled to the room the marker leaves free. Continuing the example, an offset of
  // 100 gives 100 / 200 * (168 - 84) = 42, so a vertical marker spans 58 to 142. The test on o
  // also keeps the division from seeing zero.
  const float position = (m <= length || o == 0.0f) ? 0.0f : along / o * (m - length);
  mMarkerBounds = mIsVertical ? ZCRect(0.0f, w + position, w, w + position + length)
                              : ZCRect(h + position, 0.0f, h + position + length, h);
  return mMarkerBounds;
}

void ZOUIScrollBar::Draw(ZU2DDrawer* inDrawer)
{
  ZCDrawStateInfo* state = GetDrawStateInfo();
  if (!state)
    return;
  const ZCVector2 origin = inDrawer->mOrigin;
  const int32 rotation = inDrawer->mRotation;
  ZCRect local;
  BeginLocalDraw(inDrawer, local);
  const float x = local.GetLeft();
  const float y = local.GetTop();
  // Besides placing the background, this call refreshes mMarkerBounds for the input methods. The
  // stored rectangles are relative to the bar's corner, hence the shift by x and y.
  DrawBackground(inDrawer, *state, ZFMovedRect(ComputeMarkerBounds(), x, y));
  ZOTexture* arrow = mIsVertical ? mUpArrowTexture : mRightArrowTexture;
  if (arrow)
  {
    inDrawer->SetColor(kScrollArrowWhite);
    if (mIsVertical)
    {
      DrawScrollArrow(inDrawer, ZFMovedRect(mHighArrowBounds, x, y), 0.0f, 0.0f, 1.0f, 1.0f, arrow, 0);
      DrawScrollArrow(inDrawer, ZFMovedRect(mLowArrowBounds, x, y), 0.0f, 1.0f, 1.0f, -1.0f, arrow, 0);
    }
    else
    {
      DrawScrollArrow(inDrawer, ZFMovedRect(mLowArrowBounds, x, y), 0.0f, 0.0f, 1.0f, 1.0f, arrow, 0);
      DrawScrollArrow(inDrawer, ZFMovedRect(mHighArrowBounds, x, y), 1.0f, 0.0f, -1.0f, 1.0f, arrow, 0);
    }
  }
  inDrawer->Flush();
  inDrawer->mOrigin = origin;
  inDrawer->mRotation = rotation;
}

// A press chooses the mode and captures the pointer; a release or click returns to idle and ends
// the capture. In between the mode stays as chosen, wherever the pointer goes.
bool ZOUIScrollBar::HandleInput(int32 inController, int32 inCode, int32 inKind, float inValue)
{
  (void)inController;
  ZOUIScreen* screen = GetScreen();
  if (inCode == kUICodeLeftButton && (inKind == EUIK_Press || inKind == EUIK_DoubleClick))
  {
    const ZCVector2 mouse = GetLocalMousePosition();
    // The screen may route a press here while the bar holds the focus: answer it, capture nothing.
    if (!ZFRectHasPoint(ZCRect(0.0f, 0.0f, mWidth, mHeight), mouse))
    {
      mTrackingMode = EST_Idle;
      return true;
    }
    if (ZFRectHasPoint(mLowArrowBounds, mouse))
      mTrackingMode = EST_LowArrow;
    else if (ZFRectHasPoint(mHighArrowBounds, mouse))
      mTrackingMode = EST_HighArrow;
    else if (!ZFRectHasPoint(mMarkerBounds, mouse))
    {
      // Neither arrow nor marker was hit, so the press is on the track. With a marker from 58 to
      // 142, a press at 30 pages back and one at 160 pages forward.
      const bool before = mIsVertical ? mouse.mY < mMarkerBounds.GetTop() : mouse.mX < mMarkerBounds.GetLeft();
      mTrackingMode = before ? EST_PageBefore : EST_PageAfter;
    }
    else if (mTrackingMode != EST_DragMarker)
    {
      mTrackingMode = EST_DragMarker;
      // Where inside the marker it was grabbed, so that the marker does not jump to the pointer
      // when the drag starts. A repeated press during a drag keeps the first grab point.
      mMarkerDragStart = ZCVector2(mouse.mX - mMarkerBounds.GetLeft(), mouse.mY - mMarkerBounds.GetTop());
    }
    if (screen)
      screen->SetMouseDragCaptured(true);
    return true;
  }
  if ((inCode == kUICodeLeftButton && inKind == EUIK_Release) || inCode == kUICodeClick)
  {
    mTrackingMode = EST_Idle;
    if (screen)
      screen->SetMouseDragCaptured(false);
    return true;
  }
  if (inCode == kUICodeWheelUp || inCode == kUICodeWheelDown)
  {
    const ZCVector2 increment = GetScrollIncrement();
    // The minus sign makes a positive wheel value reduce the offset: a value of 1 with an
    // increment of 10 scrolls by -40.
    ScrollTargetBy(mIsVertical ? ZCVector2(0.0f, inValue * 4.0f * -increment.mY)
                               : ZCVector2(inValue * 4.0f * -increment.mX, 0.0f));
    // Not consumed, so that the screen may pass the wheel on.
    return false;
  }
  return false;
}

bool ZOUIScrollBar::HandleAnalogInput(int32 inController, int32 inCode, int32 inKind, float inValue)
{
  (void)inController;
  (void)inKind;
  (void)inValue;
  if (inCode != kUICodePointerMove || mTrackingMode != EST_DragMarker)
    return false;
  const ZCVector2 mouse = GetLocalMousePosition();
  // The free travel of the marker. It is zero when the marker fills the track; the move is then
  // consumed without scrolling, which also avoids dividing by zero.
  const float d = mIsVertical ? mScrollAreaBounds.GetHeight() - mMarkerBounds.GetHeight()
                              : mScrollAreaBounds.GetWidth() - mMarkerBounds.GetWidth();
  if (d > 0.0f)
  {
    const ZCVector2 maximum = GetMaxScrollOffset();
    // The inverse of ComputeMarkerBounds. With a track starting at 16, a travel of 84, a maximum
    // of 200 and a grab point of 10, a pointer at 68 gives 200 * (68 - 16 - 10) / 84 = 100.
    if (mIsVertical)
      SetTargetScrollOffset(
          ZCVector2(0.0f, maximum.mY * (mouse.mY - mScrollAreaBounds.GetTop() - mMarkerDragStart.mY) / d));
    else
      SetTargetScrollOffset(
          ZCVector2(maximum.mX * (mouse.mX - mScrollAreaBounds.GetLeft() - mMarkerDragStart.mX) / d, 0.0f));
  }
  return true;
}

void ZOUIScrollBar::Tick()
{
  ZOUIElement::Tick();
  float step = 0.0f;
  // Negative steps move toward the start of the content, positive ones toward its end. Idle and
  // marker dragging return here, as a drag scrolls from pointer moves alone.
  switch (mTrackingMode)
  {
    case EST_LowArrow:
      step = 10.0f;
      break;
    case EST_HighArrow:
      step = -10.0f;
      break;
    case EST_PageBefore:
      step = -100.0f;
      break;
    case EST_PageAfter:
      step = 100.0f;
      break;
    default:
      return;
  }
  // Scaling by the frame time keeps the speed independent of the frame rate. A low arrow step of
  // 10 with a frame time of 0.02 and an increment of 20 scrolls by 4.
  const ZCVector2 increment = GetScrollIncrement();
  ScrollTargetBy(mIsVertical ? ZCVector2(0.0f, step * (gFrameDeltaTime * increment.mY))
                             : ZCVector2(step * (gFrameDeltaTime * increment.mX), 0.0f));
}

void ZOUIScrollBar::OnLoseFocus(ZOUIElement* inNext, bool inKeyboard)
{
  ZOUIElement::OnLoseFocus(inNext, inKeyboard);
  // Only losing the pointer focus stops tracking; a keyboard focus change leaves a drag or a held
  // arrow running.
  if (!inKeyboard)
    mTrackingMode = EST_Idle;
}

// ---- The scroll button ----

bool ZOUIScrollButton::HandleInput(int32 inController, int32 inCode, int32 inKind, float inValue)
{
  // In hover mode presses and releases go to the base class and leave the scrolling flag alone.
  if (!mScrollOnHover && inCode == kUICodeLeftButton && (inKind == EUIK_Press || inKind == EUIK_Release))
  {
    mIsScrolling = inKind == EUIK_Press ? 1 : 0;
    return true;
  }
  return ZOUIElement::HandleInput(inController, inCode, inKind, inValue);
}

bool ZOUIScrollButton::HandleAnalogInput(int32 inController, int32 inCode, int32 inKind, float inValue)
{
  // Hovering starts the scroll but does not consume the move, which still reaches the base class.
  // In this mode losing the pointer focus is what stops it.
  if (mScrollOnHover && inCode == kUICodePointerMove)
    mIsScrolling = 1;
  return ZOUIElement::HandleAnalogInput(inController, inCode, inKind, inValue);
}

void ZOUIScrollButton::OnLoseFocus(ZOUIElement* inNext, bool inKeyboard)
{
  ZOUIElement::OnLoseFocus(inNext, inKeyboard);
  if (!inKeyboard)
    mIsScrolling = 0;
}

void ZOUIScrollButton::Tick()
{
  ZOUIElement::Tick();
  if (!mIsScrolling || !mScrolledContainer)
    return;
  // Distance for this frame. Unlike the bar, the button ignores the container's scroll increment:
  // a rate of 100 and a frame time of 0.02 move it by 2.
  const float a = mScrollRate * gFrameDeltaTime;
  ZCVector2 delta(0.0f, 0.0f);
  // Directions 0 and 1 lower and raise the vertical offset, 2 and 3 the horizontal one. Another
  // value leaves the delta at zero.
  switch (mScrollDirection)
  {
    case 0:
      delta = ZCVector2(0.0f, -a);
      break;
    case 1:
      delta = ZCVector2(0.0f, a);
      break;
    case 2:
      delta = ZCVector2(-a, 0.0f);
      break;
    case 3:
      delta = ZCVector2(a, 0.0f);
      break;
    default:
      break;
  }
  mScrolledContainer->ScrollBy(delta);
}

void ZOUIScrollButton::Draw(ZU2DDrawer* inDrawer)
{
  ZOUIElement::Draw(inDrawer);
  if (!mArrowTexture)
    return;
  const ZCVector2 origin = inDrawer->mOrigin;
  const int32 rotation = inDrawer->mRotation;
  ZCRect local;
  BeginLocalDraw(inDrawer, local);
  // The shorter side sets the size, so the arrow stays square and centred on the local origin: a
  // 40 by 20 button draws it from -10 to 10 on both axes.
  const float half = std::min(mWidth / 2.0f, mHeight / 2.0f);
  const ZCRect square(-half, -half, half, half);
  inDrawer->SetColor(kScrollArrowWhite);
  // Flipping mirrors along the scroll axis: V for directions 0 and 1, U for the rest.
  if (!mShouldFlipArrowTexture)
    DrawScrollArrow(inDrawer, square, 0.0f, 0.0f, 1.0f, 1.0f, mArrowTexture, mArrowTextureBlendMode);
  else if (mScrollDirection == 0 || mScrollDirection == 1)
    DrawScrollArrow(inDrawer, square, 0.0f, 1.0f, 1.0f, -1.0f, mArrowTexture, mArrowTextureBlendMode);
  else
    DrawScrollArrow(inDrawer, square, 1.0f, 0.0f, -1.0f, 1.0f, mArrowTexture, mArrowTextureBlendMode);
  inDrawer->Flush();
  inDrawer->mOrigin = origin;
  inDrawer->mRotation = rotation;
}
