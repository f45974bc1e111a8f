/*
 * Lets the user drag a bar that divides a container. While editing is accepted, a press starts the
 * drag, pointer moves shift the bar's two edges along its one free axis, and release ends it. Each
 * real move goes through CaptureSideLayouts, which stretches the bar across its container, and
 * marks the screen layout as stale; the layout then runs at once or on release, as
 * mRefreshLayoutWhileMoving says. A change of mIsHorizontal goes through FlipOrientation, which
 * also turns the sibling rules aligned to the bar.
 */
#include "engine/ui/UISeparator.h"

#include <algorithm>
#include <utility>

#include "engine/ui/PlatformWindowManager.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/WideText.h"
#include "foundation/object/ObjectIterators.h"

ZREFL_DEFINE_CLASS(ZOUIDraggableSeparator, ZOUIDRAGGABLESEPARATOR_MEMBERS)

namespace
{
// Mirrors a side across the diagonal, so a near side stays near and a far side stays far. Applying
// it twice gives the first side back.
int32 FlippedSide(int32 inSide)
{
  switch (inSide)
  {
    case EUIS_Left:
      return EUIS_Top;
    case EUIS_Top:
      return EUIS_Left;
    case EUIS_Right:
      return EUIS_Bottom;
    case EUIS_Bottom:
      return EUIS_Right;
    default:
      return inSide;
  }
}

// Adds a half and truncates, so edges at or above zero land on the nearest whole pixel: 10.4 gives
// 10 and 10.5 gives 11.
float RoundedEdge(float inEdge)
{
  return float(int32(inEdge + 0.5f));
}
}  // namespace

ZOUIContainer* ZOUIDraggableSeparator::GetHolder()
{
  ZOUIContainer* holder = DynamicCast<ZOUIContainer>(mLocalContainer);
  return holder && holder != static_cast<ZOUIElement*>(this) ? holder : nullptr;
}

bool ZOUIDraggableSeparator::AcceptsEditing()
{
  return IsEditable(this);
}

void ZOUIDraggableSeparator::CaptureSideLayouts()
{
  // Outside a container there is no size to span: the bar stays as it is.
  ZOUIContainer* holder = GetHolder();
  if (!holder)
    return;
  if (mIsHorizontal)
  {
    mBounds.GetLeft() = 0.0f;
    mBounds.GetRight() = holder->mWidth;
  }
  else
  {
    mBounds.GetTop() = 0.0f;
    mBounds.GetBottom() = holder->mHeight;
  }
  // The size is stored apart from mBounds, so it has to follow the stretched edges before the base
  // class does its capture.
  mWidth = mBounds.GetWidth();
  mHeight = mBounds.GetHeight();
  ZOUIElement::CaptureSideLayouts();
}

void ZOUIDraggableSeparator::OnMemberVarChanged(const ZChar* inPath)
{
  if (inPath && ZFStrCmp(inPath, u"mIsHorizontal") == 0)
    FlipOrientation();
  ZOUIElement::OnMemberVarChanged(inPath);
}

void ZOUIDraggableSeparator::FlipOrientation()
{
  ZOUIContainer* holder = GetHolder();
  if (!holder)
    return;
  const float w = holder->mWidth;
  const float h = holder->mHeight;
  // A container without width or height would divide by zero; the bar then keeps its bounds, but
  // the rules below are still turned.
  if (w != 0.0f && h != 0.0f)
  {
    const ZCRect old = mBounds;
    // Swaps the axes and rescales to the container. In one of 200 by 100, a vertical bar at left
    // 50, top 0, right 60, bottom 100 becomes left 0, top 25, right 200, bottom 30.
    mBounds = ZCRect(w * old.GetTop() / h, h * old.GetLeft() / w, w * old.GetBottom() / h, h * old.GetRight() / w);
    mWidth = mBounds.GetWidth();
    mHeight = mBounds.GetHeight();
  }
  for (ZOUIElement* child : holder->mUIElements)
  {
    if (!child || child == this)
      continue;
    ZCSideLayout* rules = child->mSideLayouts;
    auto alignsHere = [&](int32 inSide) { return rules[inSide].mAlignmentElement == this; };
    // The two rules trade places as a pair, even when only one is aligned to this bar.
    if (alignsHere(EUIS_Left) || alignsHere(EUIS_Top))
      std::swap(rules[EUIS_Left], rules[EUIS_Top]);
    if (alignsHere(EUIS_Right) || alignsHere(EUIS_Bottom))
      std::swap(rules[EUIS_Right], rules[EUIS_Bottom]);
    // Runs after the swaps, because alignsHere reads the rules in their new slots. A child whose
    // left followed the bar's right ends with its top following the bar's bottom.
    for (int32 side = 0; side < 4; ++side)
    {
      if (alignsHere(side))
        rules[side].mAlignmentSide = FlippedSide(rules[side].mAlignmentSide);
    }
  }
  CaptureSideLayouts();
}

void ZOUIDraggableSeparator::RefreshScreenLayout(ZOUIScreen* inScreen)
{
  ZOUIScreen* screen = inScreen ? inScreen : GetScreen();
  if (screen)
    screen->Layout(false);
  mNeedLayoutRefresh = 0;
}

bool ZOUIDraggableSeparator::HandleInput(int32 inController, int32 inCode, int32 inKind, float inValue)
{
  if (AcceptsEditing() && inCode == kUICodeLeftButton)
  {
    ZOUIScreen* screen = GetScreen();
    if (inKind == EUIK_Press)
    {
      mIsDragging = 1;
      if (screen)
      {
        mLastDragPos = screen->GetMousePosition();
        screen->SetMouseDragCaptured(true);
      }
    }
    else if (inKind == EUIK_Release)
    {
      mIsDragging = 0;
      if (screen)
        screen->SetMouseDragCaptured(false);
      // The flag is still set only if no layout has run since the last move, so a drag without
      // live refresh costs one layout, here.
      if (mNeedLayoutRefresh)
        RefreshScreenLayout(nullptr);
    }
  }
  return ZOUIElement::HandleInput(inController, inCode, inKind, inValue);
}

bool ZOUIDraggableSeparator::HandleAnalogInput(int32 inController, int32 inCode, int32 inKind, float inValue)
{
  if (AcceptsEditing() && inCode == kUICodePointerMove)
  {
    if (gWindowManager)
      gWindowManager->SetCursor(mIsHorizontal ? 20 : 19);
    ZOUIScreen* screen = GetScreen();
    ZOUIContainer* holder = GetHolder();
    if (mIsDragging && screen && holder)
    {
      const ZCVector2 mouse = screen->GetMousePosition();
      const ZCVector2 delta(mouse.mX - mLastDragPos.mX, mouse.mY - mLastDragPos.mY);
      mLastDragPos = mouse;
      // Both are references into mBounds, so writing them moves the bar itself.
      float& lead = mIsHorizontal ? mBounds.GetTop() : mBounds.GetLeft();
      float& trail = mIsHorizontal ? mBounds.GetBottom() : mBounds.GetRight();
      const float limit = mIsHorizontal ? holder->mHeight : holder->mWidth;
      float move = mIsHorizontal ? delta.mY : delta.mX;
      // Stops the bar at the container's edges: with a limit of 100 and the trailing edge at 95, a
      // move of 10 becomes 5.
      if (move < 0.0f)
        move = std::max(move, -lead);
      else if (move > 0.0f)
        move = std::min(move, limit - trail);
      if (move != 0.0f)
      {
        lead = RoundedEdge(lead + move);
        trail = RoundedEdge(trail + move);
        mWidth = mBounds.GetWidth();
        mHeight = mBounds.GetHeight();
        CaptureSideLayouts();
        mNeedLayoutRefresh = 1;
        if (mRefreshLayoutWhileMoving)
          RefreshScreenLayout(nullptr);
      }
    }
  }
  return ZOUIElement::HandleAnalogInput(inController, inCode, inKind, inValue);
}
