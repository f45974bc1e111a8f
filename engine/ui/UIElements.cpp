/*
 * Implements the base element and the container that together form a screen's UI tree. Parent
 * links (mUIContainer) lead up to the screen, which supplies the window, the mouse and the event
 * handler; child lists lead down, and containers pass ticks, drawing, layout, focus searches and
 * hit tests along them. Ownership (mLocalContainer) is a second chain that some coordinate walks
 * follow instead. Bounds are relative to the container's unscrolled content, so a walk between
 * levels has to account for position, scroll and rotation. Layout must run before scrolling,
 * because it computes the limits that scroll offsets are clamped to. Most climbs and searches stop
 * at kUIMaxTreeDepth, so that a looping tree cannot hang them.
 */
#include "engine/ui/UIElements.h"

#include <cmath>

#include "engine/render/RenderView.h"
#include "engine/render/RichText.h"
#include "engine/render/Textures.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIEventHandler.h"
#include "engine/ui/UILayoutManagers.h"
#include "engine/ui/UIScreen.h"
#include "foundation/core/LogWriters.h"
#include "foundation/io/TextExpander.h"
#include "foundation/math/TrigTables.h"
#include "foundation/object/ObjectIterators.h"

ZREFL_DEFINE_RECORD(ZCSideLayout, ZCSIDELAYOUT_MEMBERS)
ZREFL_DEFINE_RECORD(ZCPopupMenuItem, ZCPOPUPMENUITEM_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIElement, ZOUIELEMENT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOUIContainer, ZOUICONTAINER_MEMBERS)
ZREFL_DEFINE_RECORD(ZCHandleableInput, ZCHANDLEABLEINPUT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTHandleInput, ZOSTHANDLEINPUT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTClicked, ZOSTCLICKED_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTFocusChanged, ZOSTFOCUSCHANGED_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTUIPushedOnStack, ZOSTUIPUSHEDONSTACK_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSTUIPoppedOffStack, ZOSTUIPOPPEDOFFSTACK_MEMBERS)

int32 gPlayingControllerIndex = 0;

// ---- 2D helpers ----

int32 ZFUIDegreesToAngle(float inDegrees)
{
  // Angles are integers with 65536 units to a full turn, so 90 degrees become 16384 and the lookup
  // tables can be indexed with them.
  return ZFFloatToInt(inDegrees * 182.04444885253906f);
}

ZCVector2 ZFRotated(const ZCVector2& inV, float inCos, float inSin)
{
  // With y growing downwards a positive angle turns clockwise on the screen: (1, 0) turned by 90
  // degrees gives (0, 1).
  return ZCVector2(inV.mX * inCos - inV.mY * inSin, inV.mX * inSin + inV.mY * inCos);
}

ZCVector2 ZFRotatedByAngle(const ZCVector2& inV, int32 inAngle)
{
  const int32 index = ZFAngleTableIndex(inAngle);
  // Until both trig tables exist, the same index is converted to radians and sent through the
  // standard library, so rotation does not depend on the tables having been built.
  if (!gCosTable || !gSinTable)
  {
    const float radians = ZFAngleUnitsToRadians(index);
    return ZFRotated(inV, std::cos(radians), std::sin(radians));
  }
  return ZFRotated(inV, gCosTable[index], gSinTable[index]);
}

ZCVector2 ZFRotatedAbout(const ZCVector2& inV, const ZCVector2& inCentre, int32 inAngle)
{
  // The point is taken relative to the centre, turned, and moved back. For (3, 1) about (1, 1) by
  // a quarter turn, (2, 0) becomes (0, 2) and the result is (1, 3).
  const ZCVector2 turned = ZFRotatedByAngle(ZCVector2(inV.mX - inCentre.mX, inV.mY - inCentre.mY), inAngle);
  return ZCVector2(inCentre.mX + turned.mX, inCentre.mY + turned.mY);
}

ZCVector2 ZFRound(const ZCVector2& inV)
{
  // Adding a half and cutting off the fraction rounds values from zero upwards to the nearest
  // whole number: 2.4 gives 2 and 2.5 gives 3.
  return ZCVector2(std::trunc(inV.mX + 0.5f), std::trunc(inV.mY + 0.5f));
}

ZCVector2 ZFRectCenter(const ZCRect& inRect)
{
  return ZCVector2((inRect.GetLeft() + inRect.GetRight()) / 2.0f, (inRect.GetTop() + inRect.GetBottom()) / 2.0f);
}

bool ZFOverlapsVertically(const ZCRect& inA, const ZCRect& inB)
{
  // Only a strict gap separates the two, so rectangles that merely touch, one ending at 10 and the
  // other starting at 10, count as overlapping.
  return !(inA.GetBottom() < inB.GetTop() || inB.GetBottom() < inA.GetTop());
}

bool ZFOverlapsHorizontally(const ZCRect& inA, const ZCRect& inB)
{
  return !(inA.GetRight() < inB.GetLeft() || inB.GetRight() < inA.GetLeft());
}

bool ZFContainsRect(const ZCRect& inOuter, const ZCRect& inInner)
{
  // Equal edges are accepted, so a rectangle contains itself.
  return inInner.GetLeft() >= inOuter.GetLeft() && inInner.GetTop() >= inOuter.GetTop() &&
         inInner.GetRight() <= inOuter.GetRight() && inInner.GetBottom() <= inOuter.GetBottom();
}

uint8 ZFSaturatingAddByte(uint8 inA, uint8 inB, uint8 inLimit)
{
  // The sum is formed in 32 bits because a byte would wrap: 200 + 100 is 300 here, not 44, and is
  // then cut to the limit.
  const int32 sum = int32(inA) + int32(inB);
  return uint8(sum > inLimit ? inLimit : sum);
}

namespace
{
ZCRect OffsetRect(const ZCRect& inRect, float inX, float inY)
{
  return ZCRect(inRect.GetLeft() + inX, inRect.GetTop() + inY, inRect.GetRight() + inX, inRect.GetBottom() + inY);
}

float SideOf(const ZCRect& inRect, int32 inSide)
{
  // Sides run left, top, right, bottom, the same order as mSideLayouts. The mask keeps a stored
  // side number in range: 6 reads as 2, the right side.
  switch (inSide & 3)
  {
    case 0:
      return inRect.GetLeft();
    case 1:
      return inRect.GetTop();
    case 2:
      return inRect.GetRight();
    default:
      return inRect.GetBottom();
  }
}

ZOUIContainer* LocalUIContainer(ZOUIElement* inElement)
{
  // The owner of an element can be an object that is not a UI container, so its class is tested
  // before the cast. The null result is also what ends the walks that climb with this function.
  ZOObject* local = inElement->mLocalContainer;
  return local && local->IsOfClass(ZOUIContainer::sClass) ? static_cast<ZOUIContainer*>(local) : nullptr;
}

ZCDrawStateInfo* FindState(ZCDrawStateInfos* inSet, int32 inFlags)
{
  if (!inSet)
    return nullptr;
  // Keyboard focus is not used to tell stored states apart. It is removed before the comparison,
  // which needs an exact match of the remaining flags and not just a shared bit.
  const int32 flags = inFlags & ~EUISF_KeyboardFocused;
  for (ZCDrawStateInfo& state : inSet->mDrawStateInfos)
  {
    if (state.mShouldUseThisStateDrawInfo && state.mDrawStateFlags == flags)
      return &state;
  }
  return nullptr;
}

ZCDrawStateInfo* FindOwnThenSkin(ZCDrawStateInfos* inOwn, ZCDrawStateInfos* inSkin, int32 inFlags)
{
  // The element's own state wins over the skin's only for the same flags; an own state with looser
  // flags does not hide an exact match in the skin.
  if (ZCDrawStateInfo* own = FindState(inOwn, inFlags))
    return own;
  return FindState(inSkin, inFlags);
}
}  // namespace

ZCDrawStateInfo* ZFFindDrawStateInfo(ZCDrawStateInfos* inOwn, int32 inFlags, ZCDrawStateInfos* inSkin)
{
  // The search relaxes the flags step by step. For focused, pressed and extra together it tries
  // all three, then focused and extra, then extra alone; after that it drops the extra flag and
  // tries focused and pressed, focused, and finally no flags. Flags outside this group are never
  // dropped.
  int32 flags = inFlags;
  for (;;)
  {
    if (ZCDrawStateInfo* found = FindOwnThenSkin(inOwn, inSkin, flags))
      return found;
    if (flags & EUISF_Pressed)
    {
      if (ZCDrawStateInfo* found = FindOwnThenSkin(inOwn, inSkin, flags & ~EUISF_Pressed))
        return found;
    }
    if (flags & (EUISF_Focused | EUISF_KeyboardFocused))
    {
      const int32 looser = flags & ~(EUISF_Focused | EUISF_Pressed | EUISF_KeyboardFocused);
      if (ZCDrawStateInfo* found = FindOwnThenSkin(inOwn, inSkin, looser))
        return found;
    }
    // The extra flag can be removed just once, so the loop runs at most twice before it gives up
    // with null.
    if (!(flags & EUISF_Extra))
      return nullptr;
    flags &= ~EUISF_Extra;
  }
}

// ---- Element ----

ZOUIElement::ZOUIElement()
{
  mSkinRef = nullptr;
  mUIContainer = nullptr;
  mUserData = nullptr;
  // SetText tests this pointer to decide whether a node has to be created, and Delete frees it, so
  // it must start as null.
  mTextNode = nullptr;
  mOriginalScreen = nullptr;
  for (ZCSideLayout& side : mSideLayouts)
    side.mAlignmentElement = nullptr;
}

void ZOUIElement::SetIsGarbage(bool inIsGarbage)
{
  ZOObject::SetIsGarbage(inIsGarbage);
}

void ZOUIElement::Tick()
{
  mStrudelEnv.TickSustainedOperations();
}

ZCDrawStateInfo* ZOUIElement::FindDrawStateInfoWithSkinSet(ZCDrawStateInfos* inSkinSet)
{
  return ZFFindDrawStateInfo(&mDrawStateInfos, mCurStateFlags, inSkinSet);
}

ZCDrawStateInfo* ZOUIElement::GetDrawStateInfo()
{
  // An element without a skin passes null, which FindState answers with no match, leaving just the
  // element's own states.
  return FindDrawStateInfoWithSkinSet(mSkinRef ? &mSkinRef->mBaseDrawStateInfos : nullptr);
}

void ZOUIElement::CopySkinSet(const ZCDrawStateInfos& inSkinSet)
{
  // All six states are replaced, including ones the element had set up itself.
  for (int32 i = 0; i < 6; ++i)
    mDrawStateInfos.mDrawStateInfos[i] = inSkinSet.mDrawStateInfos[i];
}

void ZOUIElement::ApplySkin()
{
  if (mSkinRef)
    CopySkinSet(mSkinRef->mBaseDrawStateInfos);
}

void ZOUIElement::BeginLocalDraw(ZU2DDrawer* ioDrawer, ZCRect& outLocal)
{
  // The drawer's origin moves to the element's middle and the local rectangle is laid out around
  // zero, so that the rotation turns the element about its centre. Halves are cut to whole units:
  // a width of 101 gives a rectangle from -50 to 51. The caller has to restore the origin and
  // rotation.
  const float hw = std::trunc(mWidth / 2.0f);
  const float hh = std::trunc(mHeight / 2.0f);
  ioDrawer->mOrigin = ZCVector2(ioDrawer->mOrigin.mX + hw, ioDrawer->mOrigin.mY + hh);
  outLocal = ZCRect(-hw, -hh, mWidth - hw, mHeight - hh);
  ioDrawer->mRotation += ZFUIDegreesToAngle(mRotationDegrees);
}

void ZOUIElement::DrawBackground(ZU2DDrawer* ioDrawer, const ZCDrawStateInfo& inState, const ZCRect& inRect)
{
  if (inState.mBackgroundColor.mA == 0)
    return;
  ioDrawer->SetColor(inState.mBackgroundColor);
  // A material takes precedence over a texture, and with neither the rectangle is filled with the
  // plain background colour.
  if (inState.mBackgroundMaterial)
    ioDrawer->DrawMaterialRect(inRect, inState.mBackgroundU, inState.mBackgroundV, inState.mBackgroundUL,
                               inState.mBackgroundVL, inState.mBackgroundMaterial);
  else if (inState.mBackgroundTexture)
    ioDrawer->DrawTexturedRect(inRect, inState.mBackgroundU, inState.mBackgroundV, inState.mBackgroundUL,
                               inState.mBackgroundVL, inState.mBackgroundTexture, inState.mBackgroundBlendMode,
                               nullptr, ZCRect(0, 0, 0, 0));
  else
    ioDrawer->FillRect(inRect, 2);
}

void ZOUIElement::DrawBorder(ZU2DDrawer* ioDrawer, const ZCDrawStateInfo& inState, const ZCRect& inRect)
{
  if (inState.mBorderColor.mA == 0)
    return;
  ioDrawer->SetColor(inState.mBorderColor);
  const float l = inRect.GetLeft();
  const float t = inRect.GetTop();
  const float r = inRect.GetRight();
  const float b = inRect.GetBottom();
  if (ZOTexture* texture = inState.mBorderTexture)
  {
    // A textured border without a line width uses a quarter of the element's width: 200 wide gives
    // pieces of 50.
    const float w = inState.mBorderLineWidth != 0.0f ? inState.mBorderLineWidth : (r - l) / 4.0f;
    const ZCRect none(0, 0, 0, 0);
    struct Piece
    {
      ZCRect mRect;
      float mU, mV, mUL, mVL;
    };
    // The four corners each take one quadrant of the texture. The edges between them have a zero
    // extent in u or v, so they stretch the texture's middle column or row along their length. The
    // inside is left undrawn.
    const Piece pieces[8] = {
        {ZCRect(l, t, l + w, t + w), 0.0f, 0.0f, 0.5f, 0.5f},
        {ZCRect(r - w, t, r, t + w), 0.5f, 0.0f, 0.5f, 0.5f},
        {ZCRect(l, b - w, l + w, b), 0.0f, 0.5f, 0.5f, 0.5f},
        {ZCRect(r - w, b - w, r, b), 0.5f, 0.5f, 0.5f, 0.5f},
        {ZCRect(l + w, t, r - w, t + w), 0.5f, 0.0f, 0.0f, 0.5f},
        {ZCRect(l + w, b - w, r - w, b), 0.5f, 0.5f, 0.0f, 0.5f},
        {ZCRect(l, t + w, l + w, b - w), 0.0f, 0.5f, 0.5f, 0.0f},
        {ZCRect(r - w, t + w, r, b - w), 0.5f, 0.5f, 0.5f, 0.0f},
    };
    for (const Piece& piece : pieces)
      ioDrawer->DrawTexturedRect(piece.mRect, piece.mU, piece.mV, piece.mUL, piece.mVL, texture, 2, nullptr, none);
  }
  else if (inState.mBorderLineWidth > 0.0f)
  {
    ioDrawer->DrawRectFrame(inRect, inState.mBorderLineWidth, 2);
  }
}

void ZOUIElement::DrawText(ZU2DDrawer* ioDrawer, const ZCDrawStateInfo& inState, const ZCRect& inRect,
                           const ZUString& inText, ZCVector2* outSize)
{
  // Passing outSize turns the call into a pure measurement, which has to work for fully
  // transparent text too; hence the alpha test applies only when drawing.
  if (!outSize && inState.mTextColor.mA == 0)
    return;
  float width = 0.0f;
  float height = 0.0f;
  ZRMeasureText(inText, width, height, nullptr, inState.mTextFont);
  if (outSize)
  {
    *outSize = ZCVector2(width, height);
    return;
  }
  ioDrawer->SetFont(inState.mTextFont);
  if (inState.mTextBackgroundColor.mA != 0)
  {
    ioDrawer->SetColor(inState.mTextBackgroundColor);
    // The backing strip spans the full width of the rectangle but is only as tall as the measured
    // text.
    ioDrawer->FillRect(ZCRect(inRect.GetLeft(), inRect.GetTop(), inRect.GetRight(), inRect.GetTop() + height), 2);
  }
  ioDrawer->SetColor(inState.mTextColor);
  // The drawer's text position is the bottom line of the text.
  ioDrawer->DrawText(inRect.GetLeft(), inRect.GetTop() + height, inText);
}

void ZOUIElement::DrawTextNode(ZU2DDrawer* ioDrawer, const ZCDrawStateInfo& inState, const ZCRect& inRect)
{
  if (!mTextNode || inState.mTextColor.mA == 0)
    return;
  ioDrawer->SetColor(inState.mTextColor);
  ioDrawer->SetFont(inState.mTextFont);
  ZCRect rect = inRect;
  // Vertical justification 1 puts the text at the bottom and 2 in the middle; other values leave
  // it at the top. Both need the text's height first, so the rich text goes through once with a
  // size to fill and no drawer. Text 20 high in a rectangle from 0 to 100 lands at 80 to 100 or at
  // 40 to 60.
  if (inState.mTextVerticalJustification == 1 || inState.mTextVerticalJustification == 2)
  {
    ZCVector2 size(0.0f, 0.0f);
    ZRDrawRichText(inRect, mTextNode, &size, inState.mTextFont, inState.mTextJustification, nullptr);
    if (inState.mTextVerticalJustification == 1)
      rect = ZCRect(inRect.GetLeft(), inRect.GetBottom() - size.mY, inRect.GetRight(), inRect.GetBottom());
    else
    {
      const float centre = (inRect.GetTop() + inRect.GetBottom()) / 2.0f;
      rect = ZCRect(inRect.GetLeft(), centre - size.mY / 2.0f, inRect.GetRight(), centre + size.mY / 2.0f);
    }
  }
  ZRDrawRichText(rect, mTextNode, nullptr, inState.mTextFont, inState.mTextJustification, ioDrawer);
}

void ZOUIElement::Draw(ZU2DDrawer* inDrawer)
{
  // An element for which neither its own states nor its skin have a matching entry draws nothing.
  ZCDrawStateInfo* state = GetDrawStateInfo();
  if (!state)
    return;
  // The parent and the siblings drawn afterwards use the same drawer, so origin, rotation and
  // multiplier are saved here and put back at the end.
  const ZCVector2 origin = inDrawer->mOrigin;
  const int32 rotation = inDrawer->mRotation;
  const float batchConstant = inDrawer->mColorMultiplier;
  ZCRect local;
  BeginLocalDraw(inDrawer, local);
  // Despite its name, this field serves as the element's opacity here. The earlier multiplier is
  // restored through the same call.
  inDrawer->SetOpacity(mStereoscopicDepth);
  DrawBackground(inDrawer, *state, local);
  DrawBorder(inDrawer, *state, local);
  if (state->mTextFont)
  {
    // Raw text comes straight from mTextData; formatted text needs the node that SetText builds,
    // and without one no text is drawn.
    if (state->mDontFormatText || KeepsRawText())
      DrawText(inDrawer, *state, local, mTextData, nullptr);
    else if (mTextNode)
      DrawTextNode(inDrawer, *state, local);
  }
  inDrawer->mOrigin = origin;
  inDrawer->mRotation = rotation;
  inDrawer->SetOpacity(batchConstant);
}

bool ZOUIElement::ConsumesDoubleClick()
{
  ZOUIScreen* screen = GetScreen();
  // The comparison with this keeps a screen that lands in this base version from asking itself
  // again without end.
  return screen && screen != this ? screen->ConsumesDoubleClick() : false;
}

namespace
{
void MenuCallback(void* inTarget, ZOUIElement* inMenuEntry, int32)
{
  // The target is the mUserData that was bound to the menu item, that is, the element whose menu
  // was opened.
  ZOUIElement* owner = static_cast<ZOUIElement*>(inTarget);
  if (!owner || !inMenuEntry || inMenuEntry->mToExecute.GetStringLength() == 0)
    return;
  ZOUIScreen* screen = owner->GetScreen();
  // The screen's event handler gets the command first, with the element as its source; only a
  // command it does not take goes on to the engine.
  if (screen && screen->mEventHandler && screen->mEventHandler->HandleCommand(owner, inMenuEntry->mToExecute))
    return;
  gUIEngineHooks.mExecuteCommand(inMenuEntry->mToExecute.GetCString());
}
}  // namespace

void ZOUIElement::BindMenuItemCallbacks(ZCPopupMenuItem* ioItem)
{
  for (ZCPopupMenuItem& sub : ioItem->mSubMenuItems)
  {
    // Only entries with a command are bound, but the recursion goes on either way, because an
    // entry can have a command and a submenu as well. The bound item keeps a plain pointer to this
    // element.
    if (sub.mToExecute.GetStringLength() != 0)
    {
      sub.mFunctionPtr = MenuCallback;
      sub.mUserData = this;
    }
    BindMenuItemCallbacks(&sub);
  }
}

bool ZOUIElement::ShowRightClickPopUpMenu()
{
  for (ZCPopupMenuItem& item : mRightClickPopUpMenuItems)
  {
    // At the top level an entry without a submenu is bound even when its command is empty;
    // MenuCallback then simply returns. An entry that only opens a submenu stays unbound.
    if (item.mSubMenuItems.IsEmpty() || item.mToExecute.GetStringLength() != 0)
    {
      item.mFunctionPtr = MenuCallback;
      item.mUserData = this;
    }
    BindMenuItemCallbacks(&item);
  }
  ZOUIScreen* screen = GetScreen();
  ZUPlatformWindow* window = screen ? screen->GetWindow() : nullptr;
  if (!window || !gWindowManager)
    return false;
  // The mouse position is relative to the window, so the window's own position is added: a window
  // at (300, 200) with the mouse at (40, 10) opens the menu at (340, 210).
  ZCVector2 position(0.0f, 0.0f);
  window->GetPosition(position, false);
  const ZCVector2 mouse = window->GetMousePosition();
  const ZCVector2 point(position.mX + mouse.mX, position.mY + mouse.mY);
  gWindowManager->ShowPopupMenu(point, ZCRect(point.mX, point.mY, point.mX, point.mY), mRightClickPopUpMenuItems,
                                this, 0, nullptr);
  return true;
}

void ZOUIElement::OnGainFocus(ZOUIElement*, bool inKeyboard)
{
  // Ordinary and keyboard focus are separate bits, so an element can hold both, and losing one
  // leaves the other set.
  SetStateFlags(inKeyboard ? EUISF_KeyboardFocused : EUISF_Focused);
}

void ZOUIElement::OnLoseFocus(ZOUIElement*, bool inKeyboard)
{
  ClearStateFlags(inKeyboard ? EUISF_KeyboardFocused : EUISF_Focused);
}

bool ZOUIElement::HandleInput(int32 inController, int32 inCode, int32 inKind, float inValue)
{
  if (mIsInEditMode)
    return false;
  ZOUIScreen* screen = GetScreen();
  // The event handler sees the input before the element's own command or menu, and what it
  // consumes goes no further.
  if (mUseEventHandlerForInput && screen && screen->mEventHandler &&
      screen->mEventHandler->HandleInput(this, inController, inCode, inKind, inValue))
    return true;
  const bool hasCommand = mToExecute.GetStringLength() != 0;
  // An element that is not button-tracked runs its command as soon as the left button goes down; a
  // tracked one waits for the click code. The two conditions exclude each other, so a single click
  // does not run the command twice.
  if (inCode == kUICodeLeftButton && inKind == EUIK_Press && !mShouldBeButtonTracked)
    return hasCommand ? ExecuteCommandViaScreen(mToExecute) != 0 : false;
  if (inCode == kUICodeClick && mShouldBeButtonTracked)
    return hasCommand ? ExecuteCommandViaScreen(mToExecute) != 0 : false;
  // The press has already run the command, so a double click only reports whether it counts as
  // consumed and runs nothing.
  if (inCode == kUICodeLeftButton && inKind == EUIK_DoubleClick && !mShouldBeButtonTracked)
    return hasCommand ? ConsumesDoubleClick() : false;
  if (inCode == kUICodeRightButton && inKind == EUIK_Release && !mShouldBeButtonTracked && mUseRightClickPopUpMenu &&
      !mRightClickPopUpMenuItems.IsEmpty())
    return ShowRightClickPopUpMenu();
  return false;
}

bool ZOUIElement::HandleAnalogInput(int32 inController, int32 inCode, int32 inKind, float inValue)
{
  // Analog input has no fallback on the element itself: without the flag, a screen and an event
  // handler it stays unhandled.
  if (mIsInEditMode || !mUseEventHandlerForAnalogInput)
    return false;
  ZOUIScreen* screen = GetScreen();
  if (!screen || !screen->mEventHandler)
    return false;
  return screen->mEventHandler->HandleAnalogInput(this, inController, inCode, inKind, inValue);
}

void ZOUIElement::SetBounds(const ZCRect& inBounds)
{
  mBounds = inBounds;
  // Width and height are copies of the bounds' extent that drawing and layout read directly, so
  // code that resizes mBounds without this method would leave them stale. The side layouts are not
  // updated here.
  mWidth = inBounds.GetWidth();
  mHeight = inBounds.GetHeight();
  if (mTooltipText.GetStringLength() != 0)
    UpdateTooltipRect();
}

void ZOUIElement::CaptureSideLayouts()
{
  // Works backwards from the present bounds to the numbers that describe them, so that a later
  // layout can reproduce the position. Methods 0 and 2 store a fraction of the reference's extent,
  // the others a plain distance.
  ZOUIContainer* local = LocalUIContainer(this);
  for (int32 side = 0; side < 4; ++side)
  {
    ZCSideLayout& layout = mSideLayouts[side];
    float x = SideOf(mBounds, side);
    ZOUIElement* reference = layout.mAlignmentElement;
    // With an alignment element the distance is measured from one of its sides. A top at 60 below
    // a sibling whose bottom is 50 and height 40 gives 10, or 0.25 as a fraction. Without one the
    // container supplies only the extent: a left side at 50 in a width of 200 is also 0.25.
    if (reference)
      x -= SideOf(reference->mBounds, layout.mAlignmentSide);
    else
      reference = local;
    if ((layout.mMethod == 0 || layout.mMethod == 2) && reference)
    {
      const float extent = (side == 0 || side == 2) ? reference->mWidth : reference->mHeight;
      // A zero extent has no fraction; the distance stays as it is.
      if (extent != 0.0f)
        x /= extent;
    }
    layout.mNumber = x;
  }
}

void ZOUIElement::ValidateAlignmentElements()
{
  bool dropped = false;
  ZOObject* local = mLocalContainer;
  for (ZCSideLayout& layout : mSideLayouts)
  {
    ZOUIElement* alignment = layout.mAlignmentElement;
    if (!alignment)
      continue;
    // A side can align only to a sibling or to the container itself, since other elements have
    // bounds in a different coordinate space.
    const bool sameContainer = alignment->mLocalContainer == local || alignment == local;
    if (!sameContainer || alignment->IsGarbage())
    {
      layout.mAlignmentElement = nullptr;
      dropped = true;
    }
  }
  // The stored numbers were relative to the dropped element. Capturing them again from the current
  // bounds keeps this element where it is now.
  if (dropped)
    CaptureSideLayouts();
}

void ZOUIElement::AddTooltip()
{
  if (mTooltipText.GetStringLength() == 0)
    return;
  // A screen made from a template shows the template's own elements, which keep the template
  // flag: only a template screen's tools are refused, never those of a pushed copy.
  ZOUIScreen* screen = GetScreen();
  if (screen && screen->IsTemplate())
    return;
  ZUPlatformWindow* window = screen ? screen->GetWindow() : nullptr;
  if (!window)
    return;
  // The tool is registered with an empty rectangle; UpdateTooltipRect then sees a difference from
  // the real bounds and sends those to the window.
  mTooltipRect = ZCRect(0, 0, 0, 0);
  window->AddTooltip(this, mTooltipRect);
  UpdateTooltipRect();
}

void ZOUIElement::UpdateTooltipRect()
{
  ZOUIScreen* screen = GetScreen();
  ZUPlatformWindow* window = screen ? screen->GetWindow() : nullptr;
  if (!window)
    return;
  const ZCRect bounds = GetAbsoluteBounds();
  // The window is told only when a coordinate has really changed, which keeps repeated calls from
  // SetBounds cheap.
  if (bounds.mTopLeft.mX != mTooltipRect.mTopLeft.mX || bounds.mTopLeft.mY != mTooltipRect.mTopLeft.mY ||
      bounds.mBottomRight.mX != mTooltipRect.mBottomRight.mX || bounds.mBottomRight.mY != mTooltipRect.mBottomRight.mY)
  {
    mTooltipRect = bounds;
    window->SetTooltipRect(this, bounds);
  }
}

void ZOUIElement::RemoveTooltip()
{
  if (mTooltipText.GetStringLength() == 0)
    return;
  // The window is found by climbing the parent links, so this must run before the element is taken
  // out of its container.
  ZOUIScreen* screen = GetScreen();
  if (ZUPlatformWindow* window = screen ? screen->GetWindow() : nullptr)
    window->RemoveTooltip(this);
}

ZOUIScreen* ZOUIElement::GetScreen()
{
  ZOUIElement* outermost = this;
  // The climb follows mUIContainer and not the owner, so an element that has not been added to a
  // container yet reaches no screen. The depth limit ends the walk if the links form a loop.
  for (int32 depth = 0; outermost->mUIContainer && depth <= kUIMaxTreeDepth; ++depth)
    outermost = outermost->mUIContainer;
  if (outermost->mUIContainer)
    return nullptr;  // a looping chain has no root
  return outermost->IsOfClass(ZOUIScreen::sClass) ? static_cast<ZOUIScreen*>(outermost) : nullptr;
}

ZCRect ZOUIElement::GetAbsoluteBounds()
{
  ZCRect bounds = mBounds;
  int32 depth = 0;
  // Each container adds its position and takes off its scroll: a child at 10 in a container at 100
  // scrolled by 30 comes out at 80. The climb includes the screen's own bounds, and rotation is
  // ignored.
  for (ZOUIContainer* c = mUIContainer; c && depth <= kUIMaxTreeDepth; c = c->mUIContainer, ++depth)
    bounds = OffsetRect(bounds, c->mBounds.GetLeft() - c->mScrollOffset.mX, c->mBounds.GetTop() - c->mScrollOffset.mY);
  return bounds;
}

ZCRect ZOUIElement::GetBoundsInScreen()
{
  ZCRect bounds = mBounds;
  int32 depth = 0;
  // This walk follows the owner chain and stops before the screen, so the result is relative to
  // the screen's content and leaves out the screen's own position and scroll.
  for (ZOUIContainer* c = LocalUIContainer(this); c && !c->IsOfClass(ZOUIScreen::sClass) && depth <= kUIMaxTreeDepth;
       c = LocalUIContainer(c), ++depth)
    bounds = OffsetRect(bounds, c->mBounds.GetLeft() - c->mScrollOffset.mX, c->mBounds.GetTop() - c->mScrollOffset.mY);
  return bounds;
}

void ZOUIElement::GetScreenCorners(ZCVector2 outCorners[4])
{
  // The corners are returned as top left, top right, bottom left, bottom right, and keep that
  // order after rotation.
  outCorners[0] = mBounds.mTopLeft;
  outCorners[1] = ZCVector2(mBounds.GetRight(), mBounds.GetTop());
  outCorners[2] = ZCVector2(mBounds.GetLeft(), mBounds.GetBottom());
  outCorners[3] = mBounds.mBottomRight;
  const int32 angle = ZFUIDegreesToAngle(mRotationDegrees);
  if (angle != 0)
  {
    const ZCVector2 centre = ZFRectCenter(mBounds);
    for (int32 i = 0; i < 4; ++i)
      outCorners[i] = ZFRotatedAbout(outCorners[i], centre, angle);
  }
  int32 depth = 0;
  for (ZOUIContainer* c = LocalUIContainer(this); c && !c->IsOfClass(ZOUIScreen::sClass) && depth <= kUIMaxTreeDepth;
       c = LocalUIContainer(c), ++depth)
  {
    const int32 containerAngle = ZFUIDegreesToAngle(c->mRotationDegrees);
    const ZCVector2 centre(c->mWidth / 2.0f, c->mHeight / 2.0f);
    // The order matters at each level: scroll comes off first, because the container turns what is
    // visible about its own middle; only then is its position added to reach the next level's
    // space.
    for (int32 i = 0; i < 4; ++i)
    {
      ZCVector2 p(outCorners[i].mX - c->mScrollOffset.mX, outCorners[i].mY - c->mScrollOffset.mY);
      if (containerAngle != 0)
        p = ZFRotatedAbout(p, centre, containerAngle);
      outCorners[i] = ZCVector2(p.mX + c->mBounds.GetLeft(), p.mY + c->mBounds.GetTop());
    }
  }
}

float ZOUIElement::GetTotalRotation()
{
  // Angles simply add up along the owner chain. The screen's own rotation is not included.
  float total = mRotationDegrees;
  int32 depth = 0;
  for (ZOUIContainer* c = LocalUIContainer(this); c && !c->IsOfClass(ZOUIScreen::sClass) && depth <= kUIMaxTreeDepth;
       c = LocalUIContainer(c), ++depth)
    total += c->mRotationDegrees;
  return total;
}

ZCVector2 ZOUIElement::ToContainerDirection(const ZCVector2& inV)
{
  // Subtracting the element's own angle leaves the rotation of the containers around it, and
  // turning by its negative undoes that. In a container turned by 90 degrees the screen direction
  // (0, 1) becomes (1, 0).
  const int32 angle = ZFUIDegreesToAngle(GetTotalRotation() - mRotationDegrees);
  return angle == 0 ? inV : ZFRotatedByAngle(inV, -angle);
}

bool ZOUIElement::ContainsPoint(const ZCVector2& inPoint)
{
  const int32 angle = ZFUIDegreesToAngle(mRotationDegrees);
  // The table index is tested instead of the angle, so an angle that amounts to no turn in the
  // lookup also takes the direct comparison. Points on an edge count as inside.
  if (ZFAngleTableIndex(angle) == 0)
    return inPoint.mX >= mBounds.GetLeft() && inPoint.mX <= mBounds.GetRight() && inPoint.mY >= mBounds.GetTop() &&
           inPoint.mY <= mBounds.GetBottom();
  const ZCVector2 centre = ZFRectCenter(mBounds);
  // Turning the point back by the element's angle is equivalent to turning the element, and lets
  // the test use the upright rectangle.
  const ZCVector2 p = ZFRotatedAbout(inPoint, centre, -angle);
  return std::fabs(p.mX - centre.mX) <= mWidth / 2.0f && std::fabs(p.mY - centre.mY) <= mHeight / 2.0f;
}

ZCVector2 ZOUIElement::GetLocalMousePosition()
{
  ZCVector2 point(0.0f, 0.0f);
  ZCVector2 scroll(0.0f, 0.0f);
  // The recursion runs out to the root, where the screen supplies the mouse position, and each
  // level on the way back converts the point to its own space. An element with neither container
  // nor screen starts from (0, 0).
  if (mUIContainer && mUIContainer != this)
  {
    point = mUIContainer->GetLocalMousePosition();
    scroll = mUIContainer->mScrollOffset;
  }
  else if (ZOUIScreen* screen = GetScreen())
  {
    point = screen->GetMousePosition();
  }
  const int32 angle = ZFUIDegreesToAngle(mRotationDegrees);
  if (angle != 0)
  {
    // The point does not include the container's scroll yet, while the bounds are in scrolled
    // content, so the centre is shifted by the scroll to match.
    const ZCVector2 centre = ZFRectCenter(mBounds);
    point = ZFRotatedAbout(point, ZCVector2(centre.mX - scroll.mX, centre.mY - scroll.mY), -angle);
  }
  // The result is measured from the element's top left corner: a mouse at 50 in a container
  // scrolled by 30, over a child at 60, gives 20.
  return ZCVector2(point.mX + scroll.mX - mBounds.GetLeft(), point.mY + scroll.mY - mBounds.GetTop());
}

void ZOUIElement::SetBoundsFromScreenRect(const ZCRect& inRect)
{
  ZCRect rect = inRect;
  int32 depth = 0;
  for (ZOUIContainer* c = LocalUIContainer(this); c && !c->IsOfClass(ZOUIScreen::sClass) && depth <= kUIMaxTreeDepth;
       c = LocalUIContainer(c), ++depth)
    rect = OffsetRect(rect, -c->mBounds.GetLeft(), -c->mBounds.GetTop());
  SetBounds(rect);
  // The side numbers are captured from the new bounds, otherwise the next layout would move the
  // element back to its old place.
  CaptureSideLayouts();
}

void ZOUIElement::SetRotationDegrees(float inDegrees)
{
  // The remainder keeps its sign, so negative angles are lifted into range: -90 becomes 270 and
  // 450 becomes 90. Infinity and NaN both give a non-finite remainder and are stored as 0.
  float wrapped = std::fmod(inDegrees, 360.0f);
  if (wrapped < 0.0f)
    wrapped += 360.0f;
  mRotationDegrees = std::isfinite(wrapped) ? wrapped : 0.0f;
}

void ZOUIElement::SetText(const ZUString& inText)
{
  // The raw text is kept in each case, since measuring and unformatted drawing read it even when
  // there is a node.
  mTextData = inText;
  if (KeepsRawText())
    return;
  // An element that never had text gets no node for an empty string. An existing node is reset
  // instead, so clearing a text also removes its formatted form.
  if (!mTextNode)
  {
    if (inText.GetStringLength() == 0)
      return;
    mTextNode = new ZUTextExpanderNode();
  }
  *mTextNode = ZUTextExpanderNode();
  // Parsing starts from a freshly assigned node, so nothing from the previous text remains in it.
  mTextData.ParseIntoTextExpanderNode(*mTextNode, 0);
}

void ZOUIElement::NotifyMoved()
{
  gUIEngineHooks.mNotifyObjectChanged(this, u"motion");
}

void ZOUIElement::NotifyRotated()
{
  gUIEngineHooks.mNotifyObjectChanged(this, u"rotation");
}

void ZOUIElement::FireTriggersOfClass(ZOClass* inClass)
{
  if (inClass)
    ZCStrudelEnvironment::FireTriggersOfClass(&mStrudelEnv, mStrudelPieces, inClass, this, nullptr, nullptr);
}

void ZOUIElement::OnPushedOnStack(ZURenderView*)
{
  if (mIsInEditMode)
    return;
  FireTriggersOfClass(ZOSTUIPushedOnStack::sClass);
  // An element without a container, such as the screen at the root, registers no tooltip of its
  // own.
  if (mUIContainer)
    AddTooltip();
}

void ZOUIElement::OnPoppedOffStack(ZURenderView*)
{
  if (mIsInEditMode)
    return;
  FireTriggersOfClass(ZOSTUIPoppedOffStack::sClass);
  if (mUIContainer)
    OnRemovedFromScreen();
}

void ZOUIElement::Delete()
{
  // SetText allocates the node and the element owns it. Clearing the pointer afterwards makes a
  // second call harmless.
  delete mTextNode;
  mTextNode = nullptr;
  ZOSustainedOperationTargetObject::Delete();
}

void ZOUIElement::OnMemberVarChanged(const ZChar* inPath)
{
  const ZUString path(inPath ? inPath : u"");
  // Some fields have derived data that an edit would leave stale. A new text needs its node
  // rebuilt, a new method needs the side numbers expressed in its unit so that the element does
  // not jump, and a new alignment element must pass the sibling check.
  if (path == u"mTextData")
    SetText(mTextData);
  else if (path == u"mMethod")
    CaptureSideLayouts();
  else if (path == u"mAlignmentElement")
    ValidateAlignmentElements();
  ZOSustainedOperationTargetObject::OnMemberVarChanged(inPath);
}

void ZOUIElement::PostCreate()
{
  ZOSustainedOperationTargetObject::PostCreate();
  mStrudelEnv.mOwner = ZCEditNetworkOwner::Object(this);
}

void ZOUIElement::PostLoad()
{
  // The formatted node is derived from mTextData, so it is built again once the stored text has
  // been read.
  SetText(mTextData);
  mStrudelEnv.mOwner = ZCEditNetworkOwner::Object(this);
  ZOSustainedOperationTargetObject::PostLoad();
}

void ZOUIElement::SetBackgroundForAllStates(ZOTexture* inTexture, float inU, float inV, float inUL, float inVL)
{
  // Enabling all states means the skin will no longer be consulted for the flags they cover. Its
  // values are copied in first, so colours, fonts and borders survive and only the background
  // changes.
  ApplySkin();
  for (ZCDrawStateInfo& state : mDrawStateInfos.mDrawStateInfos)
  {
    state.mShouldUseThisStateDrawInfo = 1;
    state.mBackgroundTexture = inTexture;
    state.mBackgroundU = inU;
    state.mBackgroundV = inV;
    state.mBackgroundUL = inUL;
    state.mBackgroundVL = inVL;
  }
}

void ZOUIElement::SetTextFontForAllStates(ZOFont* inFont)
{
  // Only the element's own states change and none is enabled by this, so a state that is found in
  // the skin keeps the skin's font.
  for (ZCDrawStateInfo& state : mDrawStateInfos.mDrawStateInfos)
    state.mTextFont = inFont;
}

// Without a state or a font there is nothing to measure: 0.
float ZOUIElement::GetTextWidth()
{
  ZCDrawStateInfo* state = GetDrawStateInfo();
  if (!state || !state->mTextFont || mTextData.GetStringLength() == 0)
    return 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  ZRMeasureText(mTextData, width, height, nullptr, state->mTextFont);
  return width;
}

float ZOUIElement::GetLineHeight()
{
  ZCDrawStateInfo* state = GetDrawStateInfo();
  if (!state || !state->mTextFont)
    return 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  // A single bar stands in for a line, so the height does not depend on the element's text and is
  // available even when that is empty.
  ZRMeasureText(ZUString(u"|"), width, height, nullptr, state->mTextFont);
  return height;
}

bool ZOSTHandleInput::CanHandleInput(int32 inCode, int32 inKind) const
{
  for (const ZCHandleableInput& input : mHandleableInputs)
  {
    int32 code = input.mCode;
    // Codes 3004 and 3005 count as pad A and pad B. FireInputTriggers maps the incoming code in
    // the same way, so a trigger matches whichever of the two forms it was stored with.
    if (code == 3004)
      code = kUICodePadA;
    else if (code == 3005)
      code = kUICodePadB;
    if (code == inCode && input.mEventType == inKind)
      return true;
  }
  return false;
}

bool ZOUIElement::FireInputTriggers(int32 inController, int32 inCode, int32 inKind)
{
  int32 code = inCode;
  if (code == 3004)
    code = kUICodePadA;
  else if (code == 3005)
    code = kUICodePadB;
  bool fired = false;
  // A trigger's outputs may change the pieces; walk a copy.
  const ZUArray<ZOStrudelPiece*> pieces = mStrudelPieces;
  for (ZOStrudelPiece* piece : pieces)
  {
    if (!piece)
      continue;
    // The class has to be exactly this one; a trigger of a derived class is passed over.
    if (piece->mClass == ZOSTHandleInput::sClass)
    {
      ZOSTHandleInput* trigger = static_cast<ZOSTHandleInput*>(piece);
      if (!trigger->CanHandleInput(code, inKind))
        continue;
      // Depending on the trigger, the lookup of the brain also makes this controller the playing
      // one.
      ZOObject* brain = trigger->mShouldMarkAsPlayingController ? gUIEngineHooks.mMakePlayingController(inController)
                                                                : gUIEngineHooks.mGetLocalBrain(inController);
      trigger->Trigger(&mStrudelEnv, this, brain, nullptr);
      fired = true;
    }
    else if (piece->mClass == ZOSTClicked::sClass)
    {
      if (inKind != EUIK_Press || (inCode != kUICodePadA && inCode != kUICodeClick && inCode != kUICodeEnter))
        continue;
      static_cast<ZOSTClicked*>(piece)->Trigger(&mStrudelEnv, this, gUIEngineHooks.mGetLocalBrain(inController),
                                                nullptr);
      fired = true;
    }
  }
  return fired;
}

bool ZOUIElement::SendClickTo(int32 inController, ZOUIElement* inOther)
{
  // The other element handles the click first, but this element's triggers fire whatever it
  // answers. The return value speaks only for the other element.
  const bool consumed = inOther ? inOther->HandleInput(inController, kUICodeClick, EUIK_Press, 1.0f) : false;
  FireInputTriggers(inController, kUICodeClick, EUIK_Press);
  return consumed;
}

int32 ZOUIElement::ExecuteCommandViaScreen(const ZUString& inText)
{
  ZOUIScreen* screen = GetScreen();
  // Without a screen the answer is 0, which HandleInput takes as a command that was not handled.
  return screen ? screen->ExecuteCommand(this, inText) : 0;
}

void ZOUIElement::FireCommanderTriggers(const ZUString& inText)
{
  // The text is put in upper case before it is compared with the names as the pieces store them.
  // More than one piece with the same name can fire.
  const ZUString name = inText.ToUpper();
  const ZUArray<ZOStrudelPiece*> pieces = mStrudelPieces;
  for (ZOStrudelPiece* piece : pieces)
  {
    if (piece && piece->IsOfClass(ZOSTCommander::sClass) && static_cast<ZOSTCommander*>(piece)->mName == name)
      static_cast<ZOSTCommander*>(piece)->Trigger(&mStrudelEnv, nullptr, nullptr, nullptr);
  }
}

// ---- Container ----

int32 ZOUIContainer::GetShownCount() const
{
  const int32 count = mUIElements.GetLength();
  // The limit applies only while collapsed: 10 children with a limit of 3 show 3, while 2 children
  // show 2. A negative limit means no limit.
  if (mIsCollapsed && mCollapsedElementCount >= 0 && count >= mCollapsedElementCount)
    return mCollapsedElementCount;
  return count;
}

int32 ZOUIContainer::GetVisibleElementCount() const
{
  return GetShownCount();
}

void ZOUIContainer::CompactUIElements()
{
  // Walking backwards keeps the indices still to be visited valid, because a removal shifts only
  // the entries behind it.
  for (int32 i = mUIElements.GetLength() - 1; i >= 0; --i)
  {
    if (!mUIElements[i])
      mUIElements.RemoveAt(i);
  }
}

void ZOUIContainer::PostLoad()
{
  CompactUIElements();
  ZOUIElement::PostLoad();
}

void ZOUIContainer::SetIsGarbage(bool inIsGarbage)
{
  ZOUIElement::SetIsGarbage(inIsGarbage);
  for (ZOUIElement* child : mUIElements)
  {
    // A child that is already marked holds its subtree marked too (and stops a loop).
    if (child && child->IsGarbage() != inIsGarbage)
      child->SetIsGarbage(inIsGarbage);
  }
}

void ZOUIContainer::Tick()
{
  ZOUIElement::Tick();
  const int32 shown = GetShownCount();
  // The shown count is taken once, but the length is read again at each step, since a child's tick
  // could shorten the list. The other loops over shown children follow the same pattern.
  for (int32 i = 0; i < shown && i < mUIElements.GetLength(); ++i)
  {
    if (ZOUIElement* child = mUIElements[i])
      child->Tick();
  }
}

void ZOUIContainer::Draw(ZU2DDrawer* inDrawer)
{
  // The container's own background and border go first, so the children appear on top of them. The
  // call leaves the drawer's origin and rotation as they were.
  ZOUIElement::Draw(inDrawer);
  const ZCVector2 origin = inDrawer->mOrigin;
  const ZCRect clip = inDrawer->mClipRect;
  const int32 clipping = inDrawer->mIsClipping;
  const int32 rotation = inDrawer->mRotation;
  const ZCRect own(origin.mX, origin.mY, origin.mX + mWidth, origin.mY + mHeight);
  inDrawer->mRotation = rotation + ZFUIDegreesToAngle(mRotationDegrees);
  // A clip rectangle is upright, so clipping and the overlap test below are used only when the
  // rotation accumulated so far is zero.
  const bool unrotated = inDrawer->mRotation == 0;
  // The container's rectangle replaces the current clip if none is active or if it lies wholly
  // inside the active one; otherwise the clip that is already set stays in force.
  if (unrotated && (!clipping || ZFContainsRect(clip, own)))
    inDrawer->SetClipRect(own, mClipsElements ? 1 : 0);
  // The scroll is rounded to whole units, so that scrolling does not place children at fractional
  // positions.
  const ZCVector2 scroll = ZFRound(mScrollOffset);
  const int32 shown = GetShownCount();
  for (int32 i = 0; i < shown && i < mUIElements.GetLength(); ++i)
  {
    ZOUIElement* child = mUIElements[i];
    if (!child || !child->mIsVisible)
      continue;
    ZCVector2 position(child->mBounds.GetLeft() - scroll.mX, child->mBounds.GetTop() - scroll.mY);
    if (!unrotated)
    {
      // In a turned container the child's centre moves round the container's middle, and its top
      // left corner is then derived from its unturned size. With a container of 200 by 100 at 90
      // degrees, a child centred at (150, 50) ends up centred at (100, 100). The child's own Draw
      // turns it about that centre.
      const ZCVector2 centre(scroll.mX + mWidth / 2.0f, scroll.mY + mHeight / 2.0f);
      const ZCVector2 turned = ZFRotatedAbout(ZFRectCenter(child->mBounds), centre, inDrawer->mRotation);
      position = ZCVector2(turned.mX - child->mWidth / 2.0f - scroll.mX, turned.mY - child->mHeight / 2.0f - scroll.mY);
    }
    const ZCVector2 childOrigin(origin.mX + position.mX * inDrawer->mScale, origin.mY + position.mY * inDrawer->mScale);
    const ZCRect childRect(childOrigin.mX, childOrigin.mY, childOrigin.mX + child->mWidth,
                           childOrigin.mY + child->mHeight);
    // Children that lie completely outside a clipping container are skipped, which saves drawing
    // long scrolled lists in full.
    if (mClipsElements && unrotated && !own.Overlaps(childRect))
      continue;
    inDrawer->mOrigin = childOrigin;
    OnBeforeDrawChild(i);
    child->Draw(inDrawer);
  }
  // Siblings of this container are drawn next with the same drawer, so the clip is restored along
  // with origin and rotation.
  inDrawer->mRotation = rotation;
  inDrawer->mOrigin = origin;
  inDrawer->SetClipRect(clip, clipping);
}

void ZOUIContainer::OnContainerCollapsed(bool inIsCollapsed)
{
  const int32 shown = GetShownCount();
  for (int32 i = 0; i < shown && i < mUIElements.GetLength(); ++i)
  {
    if (ZOUIElement* child = mUIElements[i])
      child->OnContainerCollapsed(inIsCollapsed);
  }
}

void ZOUIContainer::RemoveTooltip()
{
  ZOUIElement::RemoveTooltip();
  const int32 shown = GetShownCount();
  for (int32 i = 0; i < shown && i < mUIElements.GetLength(); ++i)
  {
    if (ZOUIElement* child = mUIElements[i])
      child->RemoveTooltip();
  }
}

void ZOUIContainer::OnRemovedFromScreen()
{
  // Tooltips of the shown children go too. This has to happen while the container is still linked
  // to its screen, because the window is found through that link.
  RemoveTooltip();
}

bool ZOUIContainer::HandleInput(int32 inController, int32 inCode, int32 inKind, float inValue)
{
  if (inCode == kUICodeWheelUp || inCode == kUICodeWheelDown)
  {
    // Wheel input belongs to the scroll bar wherever in the container it arrives. The comparison
    // with this prevents endless recursion; without a bar the input is treated like other input.
    if (mScrollBar && mScrollBar != this)
      return mScrollBar->HandleInput(inController, inCode, inKind, inValue);
  }
  return ZOUIElement::HandleInput(inController, inCode, inKind, inValue);
}

void ZOUIContainer::ValidateAlignmentElements()
{
  ZOUIElement::ValidateAlignmentElements();
  for (ZOUIElement* child : mUIElements)
  {
    if (child && child != this)
      child->ValidateAlignmentElements();
  }
}

void ZOUIContainer::OnBecameTopScreen()
{
  const int32 shown = GetShownCount();
  for (int32 i = 0; i < shown && i < mUIElements.GetLength(); ++i)
  {
    if (ZOUIElement* child = mUIElements[i])
      child->OnBecameTopScreen();
  }
}

void ZOUIContainer::SetRotationDegrees(float inDegrees)
{
  ZOUIElement::SetRotationDegrees(inDegrees);
  if (!mScrollBar || mScrollBar == this)
    return;
  // The scroll bar is a separate element and does not turn with the container by itself. Its
  // centre is swung round the container's centre by the difference between the new angle and the
  // bar's present one.
  ZOUIElement* bar = mScrollBar;
  const ZCVector2 before = ZFRectCenter(bar->mBounds);
  const int32 angle = ZFUIDegreesToAngle(mRotationDegrees - bar->mRotationDegrees);
  const ZCVector2 after = ZFRotatedAbout(before, ZFRectCenter(mBounds), angle);
  bar->mBounds = OffsetRect(bar->mBounds, after.mX - before.mX, after.mY - before.mY);
  // Capturing the sides keeps the next layout from undoing the move. Setting the bar's angle
  // afterwards makes the difference zero, so repeating the same rotation moves nothing.
  bar->CaptureSideLayouts();
  bar->SetRotationDegrees(mRotationDegrees);
}

ZCDrawStateInfo* ZOUIContainer::GetDrawStateInfo()
{
  // Containers look in a different set of the skin than plain elements, which is why one skin can
  // give them another appearance.
  return FindDrawStateInfoWithSkinSet(mSkinRef ? &mSkinRef->mContainerDrawStateInfos : nullptr);
}

void ZOUIContainer::SetIsInEditMode(bool inIsInEditMode)
{
  ZOUIElement::SetIsInEditMode(inIsInEditMode);
  for (ZOUIElement* child : mUIElements)
  {
    if (child && child != this)
      child->SetIsInEditMode(inIsInEditMode);
  }
}

void ZOUIContainer::OnPushedOnStack(ZURenderView* inView)
{
  // Children are notified before the container's own triggers fire, so those triggers find the
  // shown children already pushed. Children hidden by collapsing are not told.
  const int32 shown = GetShownCount();
  for (int32 i = 0; i < shown && i < mUIElements.GetLength(); ++i)
  {
    if (ZOUIElement* child = mUIElements[i])
      child->OnPushedOnStack(inView);
  }
  ZOUIElement::OnPushedOnStack(inView);
}

void ZOUIContainer::OnPoppedOffStack(ZURenderView* inView)
{
  const int32 shown = GetShownCount();
  for (int32 i = 0; i < shown && i < mUIElements.GetLength(); ++i)
  {
    if (ZOUIElement* child = mUIElements[i])
      child->OnPoppedOffStack(inView);
  }
  ZOUIElement::OnPoppedOffStack(inView);
}

namespace
{
// Rounds a scroll value up to a whole step; a zero step leaves the axis unrounded.
float RoundUpToStep(float inValue, float inStep)
{
  if (inStep == 0.0f)
    return inValue;
  // With a step of 20 a value of 45 becomes 60, while 40 stays 40.
  return std::ceil(inValue / inStep) * inStep;
}

float Clamp0(float inValue, float inMax)
{
  // Written as a negated comparison so that NaN gives 0 as well as negative values. A maximum
  // below zero also gives 0.
  if (!(inValue > 0.0f))
    return 0.0f;
  return inValue > inMax ? (inMax > 0.0f ? inMax : 0.0f) : inValue;
}
}  // namespace

namespace
{
// Whether laying the container out unclamped can change its own bounds (it sizes itself to its
// children). Only then does its parent need the unclamped pass before placing it: every other
// child's unclamped pass is overwritten by the clamped one that follows, and running both at
// every level would cost two to the power of the tree's depth.
bool SizesItself(ZOUIContainer* inContainer)
{
  // The manager is the template object of its class, so containers that name the same class share
  // one manager and its settings.
  ZOObject* manager = inContainer->mLayoutManagerClass ? inContainer->mLayoutManagerClass->mObjectTemplate : nullptr;
  if (!manager)
    return false;
  if (manager->mClass == ZOUIUberLayoutManager::sClass)
  {
    // This manager resizes the container only through a side marked for stretching, so one such
    // side is enough.
    for (const ZCSideLayout& side : inContainer->mSideLayouts)
    {
      if (side.mShouldStretch)
        return true;
    }
    return false;
  }
  if (manager->mClass == ZOUIMenuLayoutManager::sClass)
  {
    const ZOUIMenuLayoutManager* menu = static_cast<const ZOUIMenuLayoutManager*>(manager);
    return menu->mShouldStretchContainerX || menu->mShouldStretchContainerY;
  }
  // Other managers never resize the container, and a manager of a class the engine does not
  // know may: it gets the unclamped pass.
  return !manager->IsOfClass(ZOUIMenuLayoutManager::sClass) && !manager->IsOfClass(ZOUIUberLayoutManager::sClass);
}
}  // namespace

void ZOUIContainer::Layout(bool inClampScroll)
{
  // Layout goes inwards, then outwards, then inwards again: children that size themselves settle
  // their size, the manager places the children using those sizes, and each visible child
  // container is then laid out within its final bounds. The scroll range is computed last, from
  // the placed children.
  const int32 shown = GetShownCount();
  for (int32 i = 0; i < shown && i < mUIElements.GetLength(); ++i)
  {
    ZOUIElement* child = mUIElements[i];
    if (child && child != this && child->mIsVisible && child->AsContainer() && SizesItself(child->AsContainer()))
      child->AsContainer()->Layout(false);
  }
  ZOObject* manager = mLayoutManagerClass ? mLayoutManagerClass->mObjectTemplate : nullptr;
  if (manager && manager->IsOfClass(ZOUILayoutManager::sClass))
    static_cast<ZOUILayoutManager*>(manager)->LayoutContainer(this, inClampScroll);
  for (int32 i = 0; i < shown && i < mUIElements.GetLength(); ++i)
  {
    ZOUIElement* child = mUIElements[i];
    if (child && child != this && child->mIsVisible && child->AsContainer())
      child->AsContainer()->Layout(true);
  }
  float right = 0.0f;
  float bottom = 0.0f;
  for (int32 i = 0; i < shown && i < mUIElements.GetLength(); ++i)
  {
    ZOUIElement* child = mUIElements[i];
    if (!child)
      continue;
    // The extent starts from zero and covers hidden children too; only empty slots are left out.
    right = std::max(right, child->mBounds.GetRight());
    bottom = std::max(bottom, child->mBounds.GetBottom());
    // The increment becomes the largest suggestion found or the value it already had, so this loop
    // never makes it smaller.
    mScrollIncrement.mX = std::max(mScrollIncrement.mX, child->mSuggestedScrollIncrement.mX);
    mScrollIncrement.mY = std::max(mScrollIncrement.mY, child->mSuggestedScrollIncrement.mY);
  }
  // The range is what sticks out of the container: content down to 350 in a height of 200 without
  // padding gives 150. With an increment of 40 that is rounded up to 160, so the last step still
  // reaches the end.
  mMaxScrollOffset.mX = std::max(0.0f, mMaxScrollPadding.mX + right - mWidth);
  mMaxScrollOffset.mY = std::max(0.0f, mMaxScrollPadding.mY + bottom - mHeight);
  mMaxScrollOffset.mX = RoundUpToStep(mMaxScrollOffset.mX, mScrollIncrement.mX);
  mMaxScrollOffset.mY = RoundUpToStep(mMaxScrollOffset.mY, mScrollIncrement.mY);
  // In the unclamped pass the container's size may still change, and clamping to a provisional
  // range could lose the user's scroll position.
  if (inClampScroll)
  {
    mScrollOffset.mX = Clamp0(mScrollOffset.mX, mMaxScrollOffset.mX);
    mScrollOffset.mY = Clamp0(mScrollOffset.mY, mMaxScrollOffset.mY);
  }
}

void ZOUIContainer::AddUIElement(ZOUIElement* inUIElement, int32 inIndex)
{
  // The caller must have made this container the element's owner beforehand; adding it to the list
  // does not do that.
  ZFAssert(inUIElement->mLocalContainer == this);
  if (inIndex < 0 || inIndex > mUIElements.GetLength())
    mUIElements.Append(inUIElement);
  else
    mUIElements.InsertAt(inIndex, inUIElement);
  // The parent link comes before the tooltip, which needs it to find the window. An index outside
  // the list has already been turned into an append.
  inUIElement->mUIContainer = this;
  inUIElement->AddTooltip();
}

namespace
{
bool IsInSubtree(ZOUIElement* inElement, ZOUIElement* inRoot)
{
  int32 depth = 0;
  // The search climbs from the element, so it costs only the depth of the tree; the root itself
  // counts as part of its subtree.
  for (ZOUIElement* e = inElement; e && depth <= kUIMaxTreeDepth + 1; e = e->mUIContainer, ++depth)
  {
    if (e == inRoot)
      return true;
  }
  return false;
}
}  // namespace

void ZOUIContainer::RemoveUIElementAt(int32 inIndex)
{
  if (inIndex < 0 || inIndex >= mUIElements.GetLength())
    return;
  // The steps depend on the parent link: tooltips and the screen lookup need it in place, so it is
  // cleared only after both and after the focus check. An empty slot is just removed.
  ZOUIElement* child = mUIElements[inIndex];
  if (child)
    child->OnRemovedFromScreen();
  ZOUIScreen* screen = GetScreen();
  mUIElements.RemoveAt(inIndex);
  if (!child)
    return;
  // The screen focus may sit on the child or anywhere below it: both go with the child (the
  // check runs before the child leaves the chain it is found through).
  if (screen)
  {
    if (screen->mFocusedElement && IsInSubtree(screen->mFocusedElement, child))
      screen->mFocusedElement = nullptr;
    if (screen->mKeyboardFocusedElement && IsInSubtree(screen->mKeyboardFocusedElement, child))
      screen->mKeyboardFocusedElement = nullptr;
  }
  child->mUIContainer = nullptr;
  // The top of the ownership chain decides whether the child is released from its owner: the link
  // is cleared only if that top object does not report itself as a container. The step limit
  // guards against a looping chain.
  ZOObject* top = child;
  for (int32 depth = 0; top->mLocalContainer && depth < 1024; ++depth)
    top = top->mLocalContainer;
  if (!top->IsContainer())
    child->mLocalContainer = nullptr;
  // For a container this marks the subtree as well. The child is not deleted here.
  child->SetIsGarbage(true);
}

void ZOUIContainer::RemoveUIElement(ZOUIElement* inUIElement)
{
  const int32 index = mUIElements.Find(inUIElement);
  if (index != -1)
    RemoveUIElementAt(index);
}

void ZOUIContainer::RemoveAllUIElements()
{
  // Removing from the end leaves the indices of the remaining children unchanged.
  for (int32 i = mUIElements.GetLength() - 1; i >= 0; --i)
    RemoveUIElementAt(i);
}

void ZOUIContainer::RemoveCollapsedExtras()
{
  // With 10 children and a limit of 3, the children at 9 down to 3 are removed and the first three
  // stay.
  for (int32 i = mUIElements.GetLength() - 1; i >= mCollapsedElementCount && i >= 0; --i)
    RemoveUIElementAt(i);
}

void ZOUIContainer::SetIsCollapsed(bool inIsCollapsed)
{
  mIsCollapsed = inIsCollapsed ? 1 : 0;
  // The whole screen is laid out again, as the container's change in size can move elements
  // outside it.
  if (ZOUIScreen* screen = GetScreen())
    screen->Layout(true);
  // Counted after the flag has changed, so collapsing notifies only the children that remain shown
  // and expanding notifies all of them.
  const int32 shown = GetShownCount();
  for (int32 i = 0; i < shown && i < mUIElements.GetLength(); ++i)
  {
    if (ZOUIElement* child = mUIElements[i])
      child->OnContainerCollapsed(inIsCollapsed);
  }
}

void ZOUIContainer::AddElementBelow(ZOUIElement* inUIElement, int32 inIndex, float inIndent)
{
  // Builds a vertical stack by aligning each element to the one before it. The element must
  // already be owned by this container, because AddUIElement asserts it at the end.
  const int32 count = mUIElements.GetLength();
  const int32 index = (inIndex < 0 || inIndex > count) ? count : inIndex;
  ZOUIElement* previous = index > 0 ? mUIElements[index - 1] : nullptr;
  ZCSideLayout* sides = inUIElement->mSideLayouts;
  for (int32 i = 0; i < 4; ++i)
    sides[i] = ZCSideLayout{0, 0.0f, nullptr, 0, 0};
  // Method 1 is a distance, so the left side sits inIndent from the container's edge. Below, the
  // fraction 0 places the top directly at the previous element's bottom, and the fraction 1
  // carries the right side to the container's full width.
  sides[EUIS_Left] = ZCSideLayout{1, inIndent, nullptr, 0, 0};
  sides[EUIS_Top] = ZCSideLayout{0, 0.0f, previous, EUIS_Bottom, 0};
  sides[EUIS_Right] = ZCSideLayout{0, 1.0f, nullptr, 0, 0};
  // A container's bottom is marked to stretch, so its height can follow its content. A plain
  // element has a fixed height instead: its bottom lies mHeight below the previous element's
  // bottom, or below the container's top if it is the first.
  if (inUIElement->AsContainer())
    sides[EUIS_Bottom] = ZCSideLayout{1, 0.0f, nullptr, EUIS_Bottom, 1};
  else
    sides[EUIS_Bottom] = ZCSideLayout{1, inUIElement->mHeight, previous, EUIS_Bottom, 0};
  // The element that held this index had its top aligned to the previous one; it now hangs from
  // the new element.
  if (index < count && mUIElements[index])
    mUIElements[index]->mSideLayouts[EUIS_Top].mAlignmentElement = inUIElement;
  AddUIElement(inUIElement, index);
}

ZOUIContainer* ZOUIContainer::CreateContainerBelow(int32 inIndex, float inIndent)
{
  ZOUIContainer* container =
      static_cast<ZOUIContainer*>(ZFCreateObject(ZOUIContainer::sClass, ZUID(), mLocalContainer, nullptr, nullptr, 0));
  if (!container)
    return nullptr;
  // Children of this container belong to it.
  container->mLocalContainer = this;
  container->mClipsElements = 0;
  // Adding asserts that the new container is owned by this one, so the owner given at creation has
  // to be replaced before this call.
  AddElementBelow(container, inIndex, inIndent);
  return container;
}

void ZOUIContainer::CollectElementsOfClass(ZOClass* inClass, ZUArray<ZOUIElement*>& outElements)
{
  // Matches are appended in tree order, a container before its descendants, and hidden or
  // collapsed children are included. The caller's list is not cleared first.
  for (ZOUIElement* child : mUIElements)
  {
    if (!child || child == this)
      continue;
    if (child->IsOfClass(inClass))
      outElements.Append(child);
    if (ZOUIContainer* container = child->AsContainer())
      container->CollectElementsOfClass(inClass, outElements);
  }
}

ZOUIElement* ZOUIContainer::FindStateFlaggedElement(bool inKeyboard)
{
  const int32 bit = inKeyboard ? EUISF_KeyboardFocused : EUISF_Focused;
  for (ZOUIElement* child : mUIElements)
  {
    if (!child || child == this)
      continue;
    // The container's contents are searched before the container itself, so the innermost flagged
    // element is the one returned.
    if (ZOUIContainer* container = child->AsContainer())
    {
      if (ZOUIElement* found = container->FindStateFlaggedElement(inKeyboard))
        return found;
    }
    if (child->IsAnyStateFlags(bit))
      return child;
  }
  return nullptr;
}

ZOUIElement* ZOUIContainer::FindFirstFocusable(bool inKeyboard)
{
  return FindFirstFocusableAt(inKeyboard, 0);
}

ZOUIElement* ZOUIContainer::FindFirstFocusableAt(bool inKeyboard, int32 inDepth)
{
  const int32 bit = inKeyboard ? EUISF_KeyboardFocused : EUISF_Focused;
  ZOUIElement* candidate = nullptr;
  const int32 shown = GetShownCount();
  for (int32 i = 0; i < shown && i < mUIElements.GetLength(); ++i)
  {
    ZOUIElement* child = mUIElements[i];
    if (!child || child == this)
      continue;
    if (child->IsAnyStateFlags(bit))
      return child;
    // Once a candidate is known the loop continues only to find a direct child that already has
    // the focus, since that one takes precedence.
    if (candidate)
      continue;
    if (ZOUIContainer* container = child->AsContainer())
    {
      if (inDepth < kUIMaxTreeDepth)
        candidate = container->FindFirstFocusableAt(inKeyboard, inDepth + 1);
    }
    else if (child->CanTakeFocus(inKeyboard))
    {
      candidate = child;
    }
  }
  // The container offers itself only when nothing below it qualifies. Through the recursion a
  // nested container can become its parent's candidate in this way.
  if (candidate)
    return candidate;
  return CanTakeFocus(inKeyboard) ? this : nullptr;
}

ZOUIElement* ZOUIContainer::FindNext(ZOUIElement* inStart, bool& ioStartPassed, bool inKeyboard, ZOClass* inClassFilter,
                                     int32 inDirection)
{
  return FindNextAt(inStart, ioStartPassed, inKeyboard, inClassFilter, inDirection, 0);
}

ZOUIElement* ZOUIContainer::FindNextAt(ZOUIElement* inStart, bool& ioStartPassed, bool inKeyboard,
                                       ZOClass* inClassFilter, int32 inDirection, int32 inDepth)
{
  const int32 count = mUIElements.GetLength();
  for (int32 n = 0; n < count; ++n)
  {
    const int32 i = inDirection >= 0 ? n : count - 1 - n;
    ZOUIElement* child = mUIElements[i];
    if (!child || child == this)
      continue;
    // The flag is shared by the whole recursion. Elements are ignored until the start has been
    // met, and the next one that qualifies is returned, even if it lies in another container: from
    // B in the order A, B, C the result is C. Without a start the first match wins, and there is
    // no wrapping at the end.
    if (!ioStartPassed && inStart && child == inStart)
    {
      ioStartPassed = true;
    }
    else if (ioStartPassed || !inStart)
    {
      const bool accepts = inKeyboard ? child->mAcceptsKeyboardFocus : child->mAcceptsFocus;
      if (child->mIsVisible && accepts && (!inClassFilter || child->IsOfClass(inClassFilter)))
        return child;
    }
    // A container is tested before its children in both directions. The contents of a collapsed
    // container are skipped altogether.
    ZOUIContainer* container = child->AsContainer();
    if (container && !container->mIsCollapsed && inDepth < kUIMaxTreeDepth)
    {
      if (ZOUIElement* found =
              container->FindNextAt(inStart, ioStartPassed, inKeyboard, inClassFilter, inDirection, inDepth + 1))
        return found;
    }
  }
  return nullptr;
}

float ZOUIContainer::ScoreInDirection(const ZCRect& inCandidate, const ZCRect& inCurrent, int32 inDirection)
{
  const ZCRect& c = inCandidate;
  const ZCRect& r = inCurrent;
  // Directions 0 to 3 are left, up, right and down. A candidate has to share some of the current
  // element's span on the other axis, otherwise it scores -10, below the candidates that lie
  // behind.
  const bool horizontal = inDirection == 0 || inDirection == 2;
  if (horizontal ? !ZFOverlapsVertically(c, r) : !ZFOverlapsHorizontally(c, r))
    return -10.0f;
  // The gap is the free space between the facing edges, and the reach tells how far the candidate
  // extends beyond the current element in the direction of travel.
  float gap = 0.0f;
  float reach = 0.0f;
  switch (inDirection)
  {
    case 0:
      gap = r.GetLeft() - c.GetRight();
      reach = r.GetLeft() - c.GetLeft();
      break;
    case 1:
      gap = r.GetTop() - c.GetBottom();
      reach = r.GetTop() - c.GetTop();
      break;
    case 2:
      gap = c.GetLeft() - r.GetRight();
      reach = c.GetRight() - r.GetRight();
      break;
    default:
      gap = c.GetTop() - r.GetBottom();
      reach = c.GetBottom() - r.GetBottom();
      break;
  }
  // Nearer candidates score higher: moving right from an edge at 100, a left edge at 130 gives
  // 9970 and one at 160 gives 9940.
  if (gap > 0.0f)
    return 10000.0f - gap;
  // An overlapping candidate that still extends further ahead scores above 10000 or equal to it:
  // from 0 to 100, one from 80 to 120 gives 10020. A candidate behind scores only its distance, so
  // one from -50 to -10 gives 150 and the farthest one behind ranks first.
  return reach >= 0.0f ? 10000.0f - gap : -gap;
}

void ZOUIContainer::FindBestInDirection(ZOUIElement* inCurrent, const ZCRect& inRect, int32 inDirection,
                                        ZOUIElement*& ioBest, float& ioBestScore)
{
  FindBestInDirectionAt(inCurrent, inRect, inDirection, ioBest, ioBestScore, 0);
}

void ZOUIContainer::FindBestInDirectionAt(ZOUIElement* inCurrent, const ZCRect& inRect, int32 inDirection,
                                          ZOUIElement*& ioBest, float& ioBestScore, int32 inDepth)
{
  const int32 shown = GetShownCount();
  for (int32 i = 0; i < shown && i < mUIElements.GetLength(); ++i)
  {
    ZOUIElement* child = mUIElements[i];
    if (!child || child == this || child == inCurrent || !child->mIsVisible)
      continue;
    // An element that takes focus is scored as a whole and not entered; only containers that do
    // not take focus are searched inside. Best element and score are carried through the
    // recursion, so the caller's starting score sets the threshold.
    if (child->mAcceptsFocus)
    {
      const float score = ScoreInDirection(child->mBounds, inRect, inDirection);
      if (score > ioBestScore)
      {
        ioBestScore = score;
        ioBest = child;
      }
    }
    else if (ZOUIContainer* container = child->AsContainer())
    {
      if (inDepth >= kUIMaxTreeDepth)
        continue;
      // The reference rectangle is moved into the container's content space, where its children's
      // bounds are. With the container at 200 and scrolled by 50, an x of 250 becomes 100.
      const float dx = -container->mBounds.GetLeft() + container->mScrollOffset.mX;
      const float dy = -container->mBounds.GetTop() + container->mScrollOffset.mY;
      container->FindBestInDirectionAt(inCurrent, OffsetRect(inRect, dx, dy), inDirection, ioBest, ioBestScore,
                                       inDepth + 1);
    }
  }
}

ZOUIElement* ZOUIContainer::FindElementAtPoint(const ZCVector2& inPoint)
{
  return FindElementAtPointAt(inPoint, 0);
}

ZOUIElement* ZOUIContainer::FindElementAtPointAt(const ZCVector2& inPoint, int32 inDepth)
{
  // The point arrives relative to this container's top left corner. It is turned back about the
  // middle first and the scroll is added afterwards, the reverse of the order used when going
  // outwards.
  ZCVector2 point = inPoint;
  const int32 angle = ZFUIDegreesToAngle(mRotationDegrees);
  if (angle != 0)
    point = ZFRotatedAbout(point, ZCVector2(mWidth / 2.0f, mHeight / 2.0f), -angle);
  const ZCVector2 q(point.mX + mScrollOffset.mX, point.mY + mScrollOffset.mY);
  const int32 shown = std::min(GetShownCount(), mUIElements.GetLength());
  // Later children are drawn over earlier ones, so the search runs backwards to find the topmost
  // first.
  for (int32 i = shown - 1; i >= 0; --i)
  {
    ZOUIElement* child = mUIElements[i];
    if (!child || child == this || !child->mIsVisible || child->mIgnoreWhenRolledOver)
      continue;
    if (ZOUIContainer* container = child->AsContainer())
    {
      // A clipping container cannot be hit outside its own rectangle, while the children of one
      // that does not clip can stick out and still be found.
      if (container->mClipsElements && !container->ContainsPoint(q))
        continue;
      if (inDepth < kUIMaxTreeDepth)
      {
        ZOUIElement* found = container->FindElementAtPointAt(
            ZCVector2(q.mX - container->mBounds.GetLeft(), q.mY - container->mBounds.GetTop()), inDepth + 1);
        // Getting the container itself back means that nothing inside it was hit. It then has to
        // pass its own bounds test below, like a plain element.
        if (found != container)
          return found;
      }
    }
    if (child->ContainsPoint(q))
      return child;
  }
  // A miss returns this container and not null, so a caller cannot tell it from a hit on the bare
  // background.
  return this;
}

void ZOUIContainer::SetScrollOffset(const ZCVector2& inOffset)
{
  // The limits come from the last Layout, so after a change of content an offset is only as good
  // as the latest layout pass.
  mScrollOffset.mX = Clamp0(inOffset.mX, mMaxScrollOffset.mX);
  mScrollOffset.mY = Clamp0(inOffset.mY, mMaxScrollOffset.mY);
}

void ZOUIContainer::ScrollBy(const ZCVector2& inDelta)
{
  SetScrollOffset(ZCVector2(mScrollOffset.mX + inDelta.mX, mScrollOffset.mY + inDelta.mY));
}

void ZOUIContainer::ScrollToShow(const ZCVector2& inPoint)
{
  const float x = inPoint.mX - mScrollOffset.mX;
  const float y = inPoint.mY - mScrollOffset.mY;
  // A point that is already in view causes no scrolling.
  if (x >= 0.0f && x <= mWidth && y >= 0.0f && y <= mHeight)
    return;
  // The point is brought to the middle of the view and the offset rounded up to a step. For a
  // point at 500 in a height of 200 with an increment of 30, 400 becomes 420 before it is clamped.
  const ZCVector2 offset(RoundUpToStep(inPoint.mX - mWidth / 2.0f, mScrollIncrement.mX),
                         RoundUpToStep(inPoint.mY - mHeight / 2.0f, mScrollIncrement.mY));
  SetScrollOffset(offset);
}

void ZOUIContainer::ClearState4OnDescendants()
{
  for (ZOUIElement* child : mUIElements)
  {
    if (!child || child == this)
      continue;
    // Only plain elements lose the flag; a container passes the call on and keeps its own.
    if (ZOUIContainer* container = child->AsContainer())
      container->ClearState4OnDescendants();
    else
      child->ClearStateFlags(EUISF_Extra);
  }
}

bool ZFRectHasPoint(const ZCRect& inRect, const ZCVector2& inPoint)
{
  return inPoint.mX >= inRect.GetLeft() && inPoint.mX <= inRect.GetRight() && inPoint.mY >= inRect.GetTop() &&
         inPoint.mY <= inRect.GetBottom();
}

ZCRect ZFMovedRect(const ZCRect& inRect, float inX, float inY)
{
  return ZCRect(inRect.GetLeft() + inX, inRect.GetTop() + inY, inRect.GetRight() + inX, inRect.GetBottom() + inY);
}

namespace
{
ZOUIElement* FindElementInTree(ZOUIContainer* inContainer, const ZUID& inID, int32 inDepth)
{
  // A plain element gives null from AsContainer, so the recursion can be entered for each child
  // without a test at the call.
  if (!inContainer || inDepth > kUIMaxTreeDepth)
    return nullptr;
  for (ZOUIElement* child : inContainer->mUIElements)
  {
    if (!child || child == inContainer)
      continue;
    if (child->mID == inID)
      return child;
    if (ZOUIElement* found = FindElementInTree(child->AsContainer(), inID, inDepth + 1))
      return found;
  }
  return nullptr;
}
}  // namespace

bool IsEditable(ZOUIElement* inElement)
{
  // Outside the editor the answer is yes even for null. In the editor the element must belong to a
  // screen that is not in edit mode, so null and detached elements give no.
  if (!gIsEditor)
    return true;
  ZOUIScreen* screen = inElement ? inElement->GetScreen() : nullptr;
  return screen && !screen->mIsInEditMode;
}

ZOUIElement* ZFFindElementByID(ZOUIContainer* inContainer, const ZUID& inID)
{
  if (!inContainer)
    return nullptr;
  // The first lookup goes by ownership. An element that is listed in a container but not found
  // that way, or an object of another class with this ID, leads to the second search through the
  // child lists.
  if (ZOUIElement* element = DynamicCast<ZOUIElement>(ZFGetObjectInContainerTree(inID, inContainer)))
    return element;
  return FindElementInTree(inContainer, inID, 0);
}

void ZFSetTextureCaptionOnElements(ZOTexture* inTexture, const ZUString& inCaption)
{
  if (!inTexture || !ZOUIElement::sClass)
    return;
  for (ZUObjectIterator<ZOUIElement> it(ZOUIElement::sClass, EOF_IsGarbage); it.IsValid(); it.Next())
  {
    ZOUIElement* element = it.GetCurrent();
    // Only the first of the element's own states is compared; a texture that comes from the skin
    // does not count.
    if (element->mDrawStateInfos.mDrawStateInfos[0].mBackgroundTexture == inTexture)
      element->SetText(inCaption);
  }
}

void ZFInstallTextureCaptionHook()
{
  // Code that knows just the hook can set captions through it without depending on the element
  // classes.
  gSetTextureCaptionHook = &ZFSetTextureCaptionOnElements;
}
