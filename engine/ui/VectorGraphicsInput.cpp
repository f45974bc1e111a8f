/*
 * Turns pointer moves, clicks, keys and controller codes into hilight changes and button events
 * for the vector graphic on a screen. Each input flattens the instance tree into a list of buttons
 * with pixel rectangles, picks one by position, direction or trigger key, and then fires its
 * events, which run timeline actions first and script handlers second. The hilight has no variable
 * of its own: it is whichever listed button has the state kVGButtonHilighted. Scripts run by an
 * event can rebuild the tree, so a list is good only until the next event; after that the code
 * collects again or checks a pointer or handle.
 */
#include "engine/ui/VectorGraphicsInput.h"

#include <algorithm>

#include "engine/render/RenderView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/VectorGraphicsHost.h"
#include "engine/ui/VectorGraphicsRender.h"
#include "engine/world/Universe.h"

namespace
{
// Input codes the graphic reads.
constexpr int32 kCodeTab = 9;
constexpr int32 kCodeEnter = 13;
constexpr int32 kCodeAccept = 1000;
constexpr int32 kCodeBack = 1001;
constexpr int32 kCodePointerMoved = 2000;
constexpr int32 kCodePointerButton = 2001;

// The state one walk carries through its recursion. It is passed by reference, so mVisited counts
// sprites across the whole tree, not per branch.
struct Walker
{
  ZCVGScreenMapping mMapping;
  ZUArray<ZUVGButtonHit>* mOut;
  int32 mVisited = 0;
};

// Applies only the x and y part of the matrix, with the translation in elements 3 and 7. With m[0]
// = 2, m[1] = 0 and m[3] = 10, x = 5 gives 20.
ZCVector2 VGButtonApply2D(const ZCMatrix& inMatrix, float inX, float inY)
{
  const float* m = inMatrix.mElements;
  return ZCVector2(m[0] * inX + m[1] * inY + m[3], m[4] * inX + m[5] * inY + m[7]);
}

// Grows ioBounds by the rectangle's image in pixels. All four corners are needed because a
// rotation can make any of them the extreme one: (0,0)-(4,2) under x' = -y, y' = x covers
// (-2,0)-(0,4) before the pixel mapping.
void Unite(const ZCMatrix& inMatrix, const ZCRect& inRect, const ZCVGScreenMapping& inMapping, bool& ioAny,
           ZCRect& ioBounds)
{
  const ZCVector2 corners[4] = {{inRect.mTopLeft.mX, inRect.mTopLeft.mY},
                                {inRect.mBottomRight.mX, inRect.mTopLeft.mY},
                                {inRect.mTopLeft.mX, inRect.mBottomRight.mY},
                                {inRect.mBottomRight.mX, inRect.mBottomRight.mY}};
  for (const ZCVector2& corner : corners)
  {
    const ZCVector2 p = inMapping.ToPixels(VGButtonApply2D(inMatrix, corner.mX, corner.mY));
    // The first corner must replace the caller's empty rectangle rather than merge with it: a
    // minimum of 1 and 300 would leave the left edge at 1.
    if (!ioAny)
    {
      ioBounds = ZCRect(p.mX, p.mY, p.mX, p.mY);
      ioAny = true;
      continue;
    }
    ioBounds.mTopLeft.mX = std::min(ioBounds.mTopLeft.mX, p.mX);
    ioBounds.mTopLeft.mY = std::min(ioBounds.mTopLeft.mY, p.mY);
    ioBounds.mBottomRight.mX = std::max(ioBounds.mBottomRight.mX, p.mX);
    ioBounds.mBottomRight.mY = std::max(ioBounds.mBottomRight.mY, p.mY);
  }
}

// Appends the button even when no layer gives it an area. The pointer then cannot hit it, but its
// trigger key still works.
void AddButton(Walker& ioWalker, ZUVGButtonInstanceData* inButton, const ZCMatrix& inMatrix, const ZUID& inName)
{
  ZUVGButtonHit hit;
  hit.mButton = inButton;
  hit.mName = inName;
  bool any = false;
  // An empty rectangle (left above right) that no point hits.
  hit.mBounds = ZCRect(1.0f, 1.0f, 0.0f, 0.0f);
  const ZOVGButton* button = inButton->mButton;
  for (int32 i = 0; button && i < button->mLayers.GetLength(); ++i)
  {
    // Only layers with bit 8 in the state mask shape the hit area: a mask of 9 counts, a mask of 1
    // does not. Several such layers are united into one rectangle.
    const ZCVGButtonLayer& layer = button->mLayers[i];
    if (!(layer.mStateMask & 8) || !layer.mCharacter)
      continue;
    // The layers' own matrices are not applied: the hit area is the character's bounds.
    if (layer.mCharacter->IsOfClass(ZOVGSprite::sClass))
      Unite(inMatrix, static_cast<ZOVGSprite*>(layer.mCharacter)->mFrameRect, ioWalker.mMapping, any, hit.mBounds);
    else if (layer.mCharacter->IsOfClass(ZOVGShape::sClass))
      Unite(inMatrix, static_cast<ZOVGShape*>(layer.mCharacter)->mShapeBounds, ioWalker.mMapping, any, hit.mBounds);
  }
  ioWalker.mOut->Append(hit);
}

// Walks depth first in display list order, which becomes the order of the button list and so
// settles every "first match" later on. The early return for a mask ends this call only; the
// parent sprite goes on with its next entry.
void WalkSprite(Walker& ioWalker, ZUVGSpriteInstanceData* inSprite, const ZCMatrix& inMatrix)
{
  // The instance tree is bounded by its own limits; this keeps a walk of a hostile one short.
  if (++ioWalker.mVisited > kVGMaxInstancesPerTree)
    return;
  for (int32 i = 0; i < inSprite->mDisplayList.GetLength(); ++i)
  {
    const ZCVGDisplayListEntry& entry = inSprite->mDisplayList[i];
    if (!entry.mChild || !entry.mFrameData)
      continue;
    // A mask holding an instance ends this sprite's buttons.
    if (entry.mFrameData->mClipDepth > 0 && entry.mFrameData->mCharacter)
      return;
    // The parent's matrix goes on the left, matching VGButtonApply2D, so an entry's own placement
    // applies first and its ancestors' after it.
    const ZCMatrix matrix = inMatrix * entry.mFrameData->mMatrix;
    if (entry.mChild->IsSprite())
      WalkSprite(ioWalker, static_cast<ZUVGSpriteInstanceData*>(entry.mChild), matrix);
    else if (entry.mChild->mVGAClass == gVGButtonClass)
      AddButton(ioWalker, static_cast<ZUVGButtonInstanceData*>(entry.mChild), matrix, entry.mFrameData->mInstanceID);
  }
}

// Null for a missing screen, a screen without a graphic, or a root that is not a sprite;
// ZFCollectVGButtons turns each of these into an empty list.
ZUVGSpriteInstanceData* RootOf(ZOUIScreen* inScreen)
{
  if (!inScreen || !inScreen->mSpriteInstanceData)
    return nullptr;
  ZUVGCharacterInstanceData* root = static_cast<ZUVGCharacterInstanceData*>(inScreen->mSpriteInstanceData);
  return root->IsSprite() ? static_cast<ZUVGSpriteInstanceData*>(root) : nullptr;
}

void PlaySound(ZOObject* inSound)
{
  if (inSound && gVGHostHooks.mPlaySound)
    gVGHostHooks.mPlaySound(inSound);
}

// The state is written before the events fire, so a script that leads to another collection
// already sees the new hilight.
void SetState(ZUVGButtonInstanceData* inButton, int32 inState, int32 inEvent)
{
  inButton->mState = inState;
  ZFFireVGButtonEvents(inButton, inEvent);
}

// Handlers may run scripts that recreate instances: look each button up again by pointer in a
// freshly collected list before touching it.
bool StillThere(ZOUIScreen* inScreen, ZUVGButtonInstanceData* inButton)
{
  // inButton is only compared, not dereferenced, so the check works for a pointer whose instance
  // is gone.
  ZUArray<ZUVGButtonHit> buttons;
  ZFCollectVGButtons(inScreen, buttons);
  for (int32 i = 0; i < buttons.GetLength(); ++i)
  {
    if (buttons[i].mButton == inButton)
      return true;
  }
  return false;
}

// Returns the earliest hilighted button in list order, or -1 when there is none.
int32 FirstHilighted(const ZUArray<ZUVGButtonHit>& inButtons)
{
  for (int32 i = 0; i < inButtons.GetLength(); ++i)
  {
    if (inButtons[i].mButton->mState == kVGButtonHilighted)
      return i;
  }
  return -1;
}

// The ok flag is dropped because callers judge the result by its type: anything but an integer
// means no trigger key.
ZUVGValue AutoTriggerKey(ZUVGButtonInstanceData* inButton)
{
  bool ok = false;
  return inButton->ReadMember(ZUID(u"mAutoTriggerKey"), &ok);
}

// Fires press and release back to back without touching mState. The release is skipped when the
// press handler made the button leave the screen.
void Push(ZUVGButtonInstanceData* inButton, ZOUIScreen* inScreen)
{
  ZFFireVGButtonEvents(inButton, EVGBE_Press);
  if (StillThere(inScreen, inButton))
    ZFFireVGButtonEvents(inButton, EVGBE_Release);
}

// The automatic trigger of a code: true when a button was pushed.
bool AutoTrigger(ZOUIScreen* inScreen, int32 inCode)
{
  ZUArray<ZUVGButtonHit> buttons;
  ZFCollectVGButtons(inScreen, buttons);
  for (int32 i = 0; i < buttons.GetLength(); ++i)
  {
    // The first button whose integer key equals the code wins; later ones with the same key are
    // not pushed.
    const ZUVGValue key = AutoTriggerKey(buttons[i].mButton);
    if (key.mType != EVGDT_Integer || key.GetInt() != inCode)
      continue;
    if (inCode == kCodeBack)
      PlaySound(inScreen->mVGBackButtonPushedSound);
    Push(buttons[i].mButton, inScreen);
    // Leave at once: the push may have run scripts, so the rest of this list can no longer be
    // relied on.
    return true;
  }
  return false;
}

// Maps a code to the direction number ScoreInDirection takes, or -1 for other codes.
// ZFHandleVGInput has already folded 37 and 1022 into 1009, and 39 and 1023 into 1011; the other
// codes arrive as they were.
int32 DirectionOf(int32 inCode)
{
  switch (inCode)
  {
  case 37: case 1009: case 1022: return 0;
  case 38: case 1008: case 1024: return 1;
  case 39: case 1011: case 1023: return 2;
  case 40: case 1010: case 1025: return 3;
  default: return -1;
  }
}

// Moves the hilight from inFrom (may be null) to inTo (may be null), with the hilight sound.
void MoveHilight(ZOUIScreen* inScreen, ZUVGButtonInstanceData* inFrom, ZUVGButtonInstanceData* inTo)
{
  // Roll-out comes first, and its handler may remove inTo, hence the StillThere test before the
  // roll-over. When both pointers are equal nothing fires and no sound plays.
  if (inFrom && inFrom != inTo)
    SetState(inFrom, kVGButtonNormal, EVGBE_RollOut);
  if (inTo && inTo != inFrom && StillThere(inScreen, inTo))
  {
    PlaySound(inScreen->mVGButtonHilightSound);
    SetState(inTo, kVGButtonHilighted, EVGBE_RollOver);
  }
}
}  // namespace

void ZFCollectVGButtons(ZOUIScreen* inScreen, ZUArray<ZUVGButtonHit>& outButtons)
{
  // Cleared before any test, so every early return leaves an empty list, which the input handlers
  // treat as input not handled.
  outButtons.Clear();
  ZUVGSpriteInstanceData* root = RootOf(inScreen);
  if (!root || !root->mSprite)
    return;
  Walker walker;
  walker.mMapping = ZFGetVGScreenMapping(root->mSprite->mFrameRect, inScreen->mShouldMaintainVGAspectRatio != 0);
  if (!walker.mMapping.IsValid())
    return;
  walker.mOut = &outButtons;
  ZCMatrix identity;
  identity.SetIdentity();
  WalkSprite(walker, root, identity);
}

// Edges count as inside, and where buttons overlap the earliest in the list wins. Returns -1 for
// no hit.
int32 ZFHitTestVGButtons(const ZUArray<ZUVGButtonHit>& inButtons, const ZCVector2& inPoint)
{
  for (int32 i = 0; i < inButtons.GetLength(); ++i)
  {
    const ZCRect& r = inButtons[i].mBounds;
    if (inPoint.mX >= r.mTopLeft.mX && inPoint.mX <= r.mBottomRight.mX && inPoint.mY >= r.mTopLeft.mY &&
        inPoint.mY <= r.mBottomRight.mY)
      return i;
  }
  return -1;
}

bool ZFHandleVGPointerMoved(ZOUIScreen* inScreen, int32 inController, int32 inCode)
{
  if (!gVGInterpreter)
    return false;
  // Recorded before the code is examined, so it is updated even for input that is then declined.
  gVGInterpreter->mInputController = inController;
  if (inCode != kCodePointerMoved)
    return false;
  ZUArray<ZUVGButtonHit> buttons;
  ZFCollectVGButtons(inScreen, buttons);
  if (buttons.GetLength() == 0)
    return false;
  const int32 h = FirstHilighted(buttons);
  const int32 t = ZFHitTestVGButtons(buttons, inScreen->GetMousePosition());
  gVGInterpreter->mWasButtonHilightedByController = 0;
  // A pointer over no button gives t = -1, which passes null as the target and just rolls the
  // current button out. The move still counts as handled.
  MoveHilight(inScreen, h >= 0 ? buttons[h].mButton : nullptr, t >= 0 ? buttons[t].mButton : nullptr);
  return true;
}

bool ZFHandleVGInput(ZOUIScreen* inScreen, int32 inController, int32 inCode, int32)
{
  if (!gVGInterpreter)
    return false;
  gVGInterpreter->mInputController = inController;
  // Equivalent codes are folded into one, so a script sets a single trigger key: 27 and 3005 both
  // become 1001 and match a button whose mAutoTriggerKey is 1001.
  int32 code = inCode;
  bool pointerClick = false;
  switch (code)
  {
  case 27: case 3005: code = kCodeBack; break;
  case 37: case 1022: code = 1009; break;
  case 39: case 1023: code = 1011; break;
  case 3004: code = kCodeAccept; break;
  case kCodePointerButton:
    code = kCodeAccept;
    pointerClick = true;
    break;
  default: break;
  }
  ZUArray<ZUVGButtonHit> buttons;
  ZFCollectVGButtons(inScreen, buttons);
  if (buttons.GetLength() == 0)
    return false;
  // A click is left out because it now carries kCodeAccept and would push a button with that
  // trigger key wherever the pointer was.
  if (code != kCodeTab && !pointerClick && AutoTrigger(inScreen, code))
    return true;

  const int32 direction = DirectionOf(code);
  if (direction >= 0)
  {
    const int32 h = FirstHilighted(buttons);
    int32 target = -1;
    if (h >= 0)
    {
      // Stored before the hilight moves, so roll-out and roll-over scripts can already read the
      // name of the button being left.
      gVGInterpreter->mPreviousButtonName = buttons[h].mName;
      float best = -1000.0f;
      int32 bestIndex = -1;
      for (int32 i = 0; i < buttons.GetLength(); ++i)
      {
        if (i == h)
          continue;
        // Buttons with a nonzero integer trigger key are reached by their key, not by moving the
        // hilight.
        const ZUVGValue key = AutoTriggerKey(buttons[i].mButton);
        if (key.mType == EVGDT_Integer && key.GetInt() != 0)
          continue;
        const float score = ZOUIContainer::ScoreInDirection(buttons[i].mBounds, buttons[h].mBounds, direction);
        if (score > best)
        {
          best = score;
          bestIndex = i;
        }
      }
      // Only a positive score moves the hilight. With scores of -5 and 0 the best is 0, so the
      // target stays h and MoveHilight does nothing.
      target = best > 0.0f ? bestIndex : h;
    }
    else
    {
      // With nothing hilighted the direction is ignored, and the first button without an integer
      // trigger key becomes the starting point.
      for (int32 i = 0; i < buttons.GetLength(); ++i)
      {
        if (AutoTriggerKey(buttons[i].mButton).mType != EVGDT_Integer)
        {
          target = i;
          break;
        }
      }
    }
    // Set before MoveHilight so that the roll-over script sees how the hilight arrived; a pointer
    // move sets it to 0 at the same point.
    gVGInterpreter->mWasButtonHilightedByController = 1;
    MoveHilight(inScreen, h >= 0 ? buttons[h].mButton : nullptr, target >= 0 ? buttons[target].mButton : nullptr);
    AutoTrigger(inScreen, code);
    return true;
  }

  if (code != kCodeEnter && code != kCodeAccept)
    return false;
  // Moves the hilight under the pointer first, so the click pushes the button it is on. A click
  // beside all buttons clears the hilight and pushes nothing.
  if (pointerClick)
    ZFHandleVGPointerMoved(inScreen, inController, kCodePointerMoved);
  // The hilight move above may have run scripts, so the earlier list is replaced before it is used
  // again.
  ZFCollectVGButtons(inScreen, buttons);
  if (buttons.GetLength() == 0)
    return false;
  if (inScreen->mAllowInputFromAnyController && gUniverse && gUniverse->GetOnlyLocalBrain() &&
      gUIEngineHooks.mMakePlayingController)
  {
    gUIEngineHooks.mMakePlayingController(inController);
    ZFCollectVGButtons(inScreen, buttons);
  }
  // Looked up in the newest list. Accept counts as handled even when no button is hilighted.
  const int32 h = FirstHilighted(buttons);
  if (h >= 0)
  {
    PlaySound(inScreen->mVGButtonPushedSound);
    Push(buttons[h].mButton, inScreen);
  }
  return true;
}

void ZFFireVGButtonEvents(ZUVGButtonInstanceData* inButton, int32 inMask)
{
  if (!gVGInterpreter || !inButton)
    return;
  // Scripts run here may delete the button (a timeline step that replaces it): every step goes
  // through its handle, so a button that went away ends the events.
  const uint32 handle = inButton->GetHandle();
  const ZOVGButton* character = inButton->mButton;
  ZUVGCharacterInstanceData* parent = inButton->mParent;
  for (int32 i = 0; character && i < character->mTransitionActions.GetLength(); ++i)
  {
    const ZCVGTransitionActions& actions = character->mTransitionActions[i];
    if (actions.mTransitionMask & inMask)
      gVGInterpreter->RunActions(&actions.mACF, parent);
    if (ZUVGAObject::FromHandle(handle) != inButton)
      return;
  }
  // The table order is the firing order when a mask holds several bits; the calls in this file
  // pass one bit at a time.
  static const struct
  {
    const ZChar* mName;
    int32 mBit;
  } kHandlers[] = {{u"onRollOver", EVGBE_RollOver}, {u"onRollOut", EVGBE_RollOut}, {u"onRelease", EVGBE_Release},
                   {u"onPress", EVGBE_Press}};
  for (const auto& handler : kHandlers)
  {
    if (!(handler.mBit & inMask))
      continue;
    if (ZUVGAObject::FromHandle(handle) != inButton)
      return;
    bool ok = false;
    const ZUVGValue value = inButton->ReadMember(ZUID(handler.mName), &ok);
    if (value.mType == EVGDT_NativeFunction && value.mNative)
    {
      // Handlers run with the button's parent as the current instance, so a handler calling
      // ZFVGHilightButton finds the button's siblings by name.
      gVGInterpreter->SetThisInstance(parent);
      value.mNative(gVGInterpreter, inButton);
    }
    else if (value.mType == EVGDT_Function)
    {
      // Cleared so that a result left by an earlier call is not taken for this handler's.
      gVGInterpreter->mReturnValue = ZUVGValue::Undefined();
      gVGInterpreter->SetThisInstance(parent);
      gVGInterpreter->CallValue(value, inButton->GetOrCreateEnvironment(), 0, inButton);
    }
  }
}

// Looks the name up among the current instance's children and makes that button the hilighted one
// on the top screen, without a sound. An unknown name or a child that is not a button changes
// nothing.
void ZFVGHilightButton(const ZUID& inInstanceName)
{
  if (!gVGInterpreter)
    return;
  ZUVGCharacterInstanceData* self = gVGInterpreter->GetThisInstance();
  ZUVGCharacterInstanceData* child = self ? self->FindChild(inInstanceName) : nullptr;
  ZOUIScreen* top = gWindowManager && gWindowManager->mMainWindow ? gWindowManager->mMainWindow->GetTopScreen() : nullptr;
  if (child && child->mVGAClass == gVGButtonClass && top && top->mSpriteInstanceData)
  {
    ZUVGButtonInstanceData* named = static_cast<ZUVGButtonInstanceData*>(child);
    // Taken before any roll-out fires, since those scripts may delete the named button; the
    // comparison after the loop then fails and it is left alone.
    const uint32 handle = named->GetHandle();
    ZUArray<ZUVGButtonHit> buttons;
    ZFCollectVGButtons(top, buttons);
    for (int32 i = 0; i < buttons.GetLength(); ++i)
    {
      if (buttons[i].mButton != named && buttons[i].mButton->mState == kVGButtonHilighted &&
          StillThere(top, buttons[i].mButton))
        SetState(buttons[i].mButton, kVGButtonNormal, EVGBE_RollOut);
    }
    if (ZUVGAObject::FromHandle(handle) == named)
      SetState(named, kVGButtonHilighted, EVGBE_RollOver);
  }
  // Pushed whether or not a button was found, so the calling script gets one result on either
  // path.
  gVGInterpreter->PushUndefined();
}
