/*
 * Turns key, character and mouse events into edits of the raw characters and paints the visible
 * part of them with the caret or selection. A selection runs from mCursorPos, which stays put, to
 * mSelectionEndPos, which moves; an end of -1 or equal to the caret means nothing is selected.
 * mPixelWidth is the signed width in pixels from the caret to that end, and the cases of
 * HandleInput have to keep it in step with the two positions because Draw paints the marker from
 * it. Draw also chooses the first visible character and stores the caret's x, and the next mouse
 * event reads both.
 */
#include "engine/ui/UITextEdit.h"

#include <algorithm>

#include "engine/render/Fonts.h"
#include "engine/ui/PlatformWindowManager.h"

ZREFL_DEFINE_CLASS(ZOUITextEdit, ZOUITEXTEDIT_MEMBERS)

namespace
{
// Windows virtual-key numbers, the same numbering as the key cases in HandleInput.
constexpr int32 kTextEditShift = 16;
constexpr int32 kTextEditControl = 17;

// False without a window manager, so a branch that runs only while Control is down may use
// gWindowManager without testing it again.
bool TextEditKeyDown(int32 inKey)
{
  return gWindowManager && gWindowManager->IsModifierDown(inKey);
}

ZUString TextEditSpan(const ZUString& inText, int32 inFrom, int32 inTo)
{
  // The range is half open: (1, 3) of "hello" gives "el". An empty or reversed range gives an
  // empty text instead of a negative length.
  if (inTo <= inFrom)
    return ZUString(u"");
  return ZUString(inText.GetCString() + inFrom, inTo - inFrom);
}
}  // namespace

ZOUITextEdit* ZFIsTextEdit(ZOUIElement* inElement)
{
  return inElement && inElement->IsOfClass(ZOUITextEdit::sClass) ? static_cast<ZOUITextEdit*>(inElement) : nullptr;
}

ZCDrawStateInfo* ZOUITextEdit::GetDrawStateInfo()
{
  return FindDrawStateInfoWithSkinSet(mSkinRef ? &mSkinRef->mTextEditDrawStateInfos : nullptr);
}

void ZOUITextEdit::ApplySkin()
{
  if (mSkinRef)
    CopySkinSet(mSkinRef->mTextEditDrawStateInfos);
}

int32 ZOUITextEdit::GetAdvance(int32 inIndex)
{
  ZCDrawStateInfo* state = GetDrawStateInfo();
  // A missing font, an index outside the text or a character without a glyph counts as width 0, so
  // callers may pass any index.
  if (!state || !state->mTextFont || inIndex < 0 || inIndex >= mTextData.GetStringLength())
    return 0;
  const ZCFontChar* glyph = state->mTextFont->GetGlyph(mTextData[inIndex]);
  return glyph ? glyph->mWidth : 0;
}

int32 ZOUITextEdit::GetAdvances(int32 inFrom, int32 inTo)
{
  // A negative start is raised to 0, and indexes past the end add nothing because GetAdvance
  // answers 0 for them.
  int32 sum = 0;
  for (int32 i = std::max(inFrom, 0); i < inTo; ++i)
    sum += GetAdvance(i);
  return sum;
}

void ZOUITextEdit::ClampPositions()
{
  const int32 count = mTextData.GetStringLength();
  mCursorPos = std::clamp(mCursorPos, 0, count);
  // The value -1 means no selection and must survive the clamp. With 3 characters, a caret of 7
  // becomes 3.
  if (mSelectionEndPos != -1)
    mSelectionEndPos = std::clamp(mSelectionEndPos, 0, count);
  if (mFirstCharToDrawIndex < 0 || mFirstCharToDrawIndex > count)
    mFirstCharToDrawIndex = 0;
}

void ZOUITextEdit::SelectAll()
{
  // The caret stays at the left and the end goes to the right, so mPixelWidth is positive: three
  // characters of 8 pixels give 24.
  mSelectionEndPos = mTextData.GetStringLength();
  mSelection = 0;
  mCursorPos = 0;
  mPixelWidth = GetAdvances(0, mTextData.GetStringLength());
}

void ZOUITextEdit::SetText(const ZUString& inText)
{
  // The positions go back to the start before the text is replaced, so none of them can point past
  // the end of a shorter one.
  mCursorPos = 0;
  mFirstCharToDrawIndex = 0;
  mSelectionEndPos = -1;
  ZOUIElement::SetText(inText);
}

void ZOUITextEdit::HitTest()
{
  // The mouse counts from the first visible character: the hidden ones' width is added back.
  const int32 c = int32(GetLocalMousePosition().mX - float(mMouseOffset)) + GetAdvances(0, mFirstCharToDrawIndex);
  const int32 count = mTextData.GetStringLength();
  int32 sum = 0;
  for (int32 i = 0; i < count; ++i)
  {
    const int32 a = GetAdvance(i);
    sum += a;
    // The left half of a character selects the gap before it, the right half the gap after it.
    // With two characters 10 wide, a mouse at 4 gives 0, at 5 or 12 gives 1, and at 15 gives 2.
    if (c < sum - a / 2)
    {
      mSelection = i;
      mPixelWidthOfSelection = a;
      return;
    }
    if (c < sum)
    {
      mSelection = i + 1;
      mPixelWidthOfSelection = a;
      return;
    }
  }
  // Reached when the text is empty or the mouse is at or beyond the end of the last character.
  mSelection = c < 0 ? 0 : count;
}

void ZOUITextEdit::RemoveSelection()
{
  // The end may lie on either side of the caret. Callers check HasSelection first, since an end of
  // -1 would be taken as an index here.
  const int32 from = std::min(mCursorPos, mSelectionEndPos);
  const int32 to = std::max(mCursorPos, mSelectionEndPos);
  ZUArray<ZChar>& chars = mTextData.GetArray();
  // Going from last to first keeps the remaining indexes valid. Caret 4 and end 1 remove
  // characters 3, 2 and 1 and leave the caret at 1.
  for (int32 i = to - 1; i >= from; --i)
    chars.RemoveAt(i);
  mCursorPos = from;
  mSelectionEndPos = -1;
}

void ZOUITextEdit::InsertAtCaret(const ZUString& inText)
{
  ZUArray<ZChar>& chars = mTextData.GetArray();
  for (int32 i = 0; i < inText.GetStringLength(); ++i)
  {
    // A character 0 would end the text where it stands: it is dropped.
    if (inText[i] == 0)
      continue;
    // The caret moves on with each character, so the text lands in order: "ab" at caret 1 of "xy"
    // gives "xaby" with the caret at 3.
    chars.InsertAt(mCursorPos, inText[i]);
    ++mCursorPos;
  }
}

bool ZOUITextEdit::HandleInput(int32 inController, int32 inCode, int32 inKind, float inValue)
{
  if (mTextData.GetArray().IsEmpty())
    mTextData = ZUString(u"");
  // The cases below index the text with these positions, so they are brought into range before
  // anything else uses them.
  ClampPositions();
  const bool watchChanges = mToExecuteOnTextChange.GetStringLength() > 0;
  const ZUString before = watchChanges ? ZUString(mTextData.GetCString()) : ZUString();
  const int32 count = mTextData.GetStringLength();
  const bool shift = TextEditKeyDown(kTextEditShift);
  const bool control = TextEditKeyDown(kTextEditControl);
  ZOUIScreen* screen = GetScreen();
  bool handled = false;
  int32 kind = inKind;

  if (inKind == EUIK_Press || inKind == EUIK_Repeat)
  {
    // Keys are consumed unless the default case says otherwise.
    handled = true;
    switch (inCode)
    {
      case 35:  // End
        if (shift)
        {
          // With Shift the caret stays as the anchor and only the end jumps, here to the right
          // with a positive width; Home does the same to the left with a negative one.
          mSelectionEndPos = count;
          mPixelWidth = GetAdvances(mCursorPos, count);
        }
        else
        {
          mCursorPos = count;
          mSelectionEndPos = count;
          mPixelWidth = 0;
        }
        break;
      case 36:  // Home
        if (shift)
        {
          mSelectionEndPos = 0;
          mPixelWidth = -GetAdvances(0, mCursorPos);
        }
        else
        {
          mCursorPos = 0;
          mSelectionEndPos = 0;
          mPixelWidth = 0;
        }
        break;
      case 37:  // Left
        // The second test lets Left drop a selection that starts at caret 0 and extends to the
        // right, although the caret itself cannot move.
        if (mCursorPos > 0 || mSelectionEndPos > mCursorPos)
        {
          if (shift)
          {
            // The first Shift step starts the selection at the caret. Left lowers the end and then
            // subtracts the width of the character it passed; Right adds the width before it
            // raises the end, so both measure the same character.
            if (mSelectionEndPos == -1)
              mSelectionEndPos = mCursorPos;
            if (mSelectionEndPos > 0)
            {
              --mSelectionEndPos;
              mPixelWidth -= GetAdvance(mSelectionEndPos);
            }
          }
          else
          {
            // A selection collapses to its left edge without a further step: caret 5 with end 2
            // goes to 2, and caret 2 with end 5 stays at 2.
            if (!HasSelection())
              mCursorPos = std::max(mCursorPos - 1, 0);
            else if (mSelectionEndPos < mCursorPos)
              mCursorPos = mSelectionEndPos;
            mSelectionEndPos = -1;
            mPixelWidth = 0;
          }
        }
        break;
      case 38:  // Up
      case 40:  // Down
        if (screen)
          screen->MoveFocus(true, ZOUITextEdit::sClass, inCode == 38 ? -1 : 1);
        mPixelWidth = 0;
        break;
      case 39:  // Right
        if (mCursorPos < count || mSelectionEndPos > mCursorPos)
        {
          if (shift)
          {
            if (mSelectionEndPos == -1)
              mSelectionEndPos = mCursorPos;
            if (mSelectionEndPos < count)
            {
              mPixelWidth += GetAdvance(mSelectionEndPos);
              ++mSelectionEndPos;
            }
          }
          else
          {
            if (!HasSelection())
              mCursorPos = std::min(mCursorPos + 1, count);
            else if (mSelectionEndPos > mCursorPos)
              mCursorPos = mSelectionEndPos;
            mSelectionEndPos = -1;
            mPixelWidth = 0;
          }
        }
        break;
      case 46:  // Delete
        mPixelWidth = 0;
        if (HasSelection())
          RemoveSelection();
        else if (mCursorPos < count)
          mTextData.GetArray().RemoveAt(mCursorPos);
        mSelectionEndPos = -1;
        break;
      case 67:  // C
        if (control && HasSelection())
          gWindowManager->CopyToClipboard(TextEditSpan(mTextData, std::min(mCursorPos, mSelectionEndPos),
                                                    std::max(mCursorPos, mSelectionEndPos)));
        break;
      case 86:  // V
        if (control)
        {
          mPixelWidth = 0;
          if (HasSelection())
            RemoveSelection();
          mSelectionEndPos = -1;
          ZUString pasted;
          if (gWindowManager)
            gWindowManager->GetClipboardText(pasted);
          InsertAtCaret(pasted);
        }
        break;
      case 88:  // X
        if (control && HasSelection())
        {
          // The copy has to come before the removal, which resets both positions.
          gWindowManager->CopyToClipboard(TextEditSpan(mTextData, std::min(mCursorPos, mSelectionEndPos),
                                                    std::max(mCursorPos, mSelectionEndPos)));
          RemoveSelection();
        }
        break;
      case kUICodeLeftButton:
        mPixelWidth = 0;
        mSelectionEndPos = -1;
        // While this flag is set, HandleAnalogInput turns pointer moves into a selection. The
        // release clears it and gives up the capture.
        mMouseWasClicked = 1;
        if (screen)
          screen->SetMouseDragCaptured(true);
        // HitTest leaves its answer in mSelection, which becomes the anchor of a drag that may
        // follow.
        HitTest();
        mCursorPos = mSelection;
        break;
      default:
        // A character key's press is swallowed: the character itself follows as its own event.
        handled = !control && gWindowManager && gWindowManager->IsKeyCode(inCode);
        break;
    }
  }
  else if (inKind == EUIK_Release)
  {
    if (inCode == kUICodeLeftButton)
    {
      if (screen)
        screen->SetMouseDragCaptured(false);
      mMouseWasClicked = 0;
      mSelection = 0;
    }
  }
  else if (inKind == EUIK_Character && !control)
  {
    mPixelWidth = 0;
    // Backspace, Tab, Enter and Escape leave handled false, so the base class sees them too; a
    // typed character is consumed here. Characters that arrive while Control is down are not
    // handled here, so a shortcut does not also type.
    switch (inCode)
    {
      case 8:  // Backspace
        if (HasSelection())
          RemoveSelection();
        else if (mCursorPos > 0)
        {
          // The caret steps back first, and its new index is that of the character to remove.
          --mCursorPos;
          mTextData.GetArray().RemoveAt(mCursorPos);
        }
        mSelectionEndPos = -1;
        break;
      case 9:  // Tab
        // Without the keyboard the screen's own Tab handling moves it (to the same edit).
        if (screen && IsAnyStateFlags(EUISF_KeyboardFocused))
        {
          // The focus moves first, so the screen's focused element read next is the new edit,
          // whose text is then selected.
          screen->MoveFocus(true, ZOUITextEdit::sClass, shift ? -1 : 1);
          if (ZOUITextEdit* next = ZFIsTextEdit(screen->mKeyboardFocusedElement))
            next->SelectAll();
        }
        break;
      case 13:  // Enter
        // The linked element is clicked before this edit's own triggers fire, and then the base
        // class receives the event as a press because kind is changed.
        if (mOnEnterPressElement)
          mOnEnterPressElement->HandleInput(inController, kUICodeClick, EUIK_Press, 1.0f);
        FireInputTriggers(inController, kUICodeClick, EUIK_Press);
        kind = EUIK_Press;
        break;
      case 27:  // Escape
        break;
      default:
        if (HasSelection())
          RemoveSelection();
        const ZChar typed = ZChar(inCode);
        InsertAtCaret(ZUString(&typed, 1));
        mSelectionEndPos = -1;
        handled = true;
        break;
    }
  }
  else if (inKind == EUIK_DoubleClick)
  {
    SelectAll();
  }

  // Comparing the whole text means that caret moves, or replacing a character by the same one, do
  // not run the command.
  if (watchChanges && !(mTextData == before))
    ExecuteCommandViaScreen(mToExecuteOnTextChange);
  if (handled)
    return true;
  return ZOUIElement::HandleInput(inController, inCode, kind, inValue);
}

bool ZOUITextEdit::HandleAnalogInput(int32 inController, int32 inCode, int32 inKind, float inValue)
{
  if (inCode != kUICodePointerMove || !mMouseWasClicked)
    return ZOUIElement::HandleInput(inController, inCode, inKind, inValue);
  ClampPositions();
  HitTest();
  // The caret stays where the press put it; only the end follows the mouse.
  mSelectionEndPos = mSelection;
  // Distance from the caret as last drawn to the mouse. Its sign must agree with the side the end
  // lies on, otherwise the marker shrinks to a plain caret.
  const float d = GetLocalMousePosition().mX - float(mXCursorLoc) - float(mMouseOffset);
  if (d < 1.0f && mSelectionEndPos < mCursorPos)
    mPixelWidth = -GetAdvances(mSelectionEndPos, mCursorPos);
  else if (d >= 1.0f && mSelectionEndPos > mCursorPos)
    mPixelWidth = GetAdvances(mCursorPos, mSelectionEndPos);
  else
    mPixelWidth = 0;
  return true;
}

void ZOUITextEdit::OnLoseFocus(ZOUIElement* inNext, bool inKeyboard)
{
  ZOUIElement::OnLoseFocus(inNext, inKeyboard);
  if (inKeyboard)
    mPixelWidth = 0;
}

void ZOUITextEdit::Draw(ZU2DDrawer* inDrawer)
{
  ZCDrawStateInfo* state = GetDrawStateInfo();
  if (!state)
    return;
  ClampPositions();
  const ZCVector2 origin = inDrawer->mOrigin;
  const int32 rotation = inDrawer->mRotation;
  ZCRect local;
  BeginLocalDraw(inDrawer, local);
  DrawBackground(inDrawer, *state, local);
  DrawBorder(inDrawer, *state, local);

  // When the caret or the end lies before the first visible character, the view starts again from
  // 0 and the loop below scrolls it forward.
  const bool hasEnd = mSelectionEndPos >= 0;
  if (mCursorPos < mFirstCharToDrawIndex || (hasEnd && mSelectionEndPos < mFirstCharToDrawIndex))
    mFirstCharToDrawIndex = 0;
  const float room = local.GetWidth();
  auto widthTo = [&](int32 inTo)
  {
    float w = 0.0f;
    float h = 0.0f;
    ZRMeasureText(TextEditSpan(mTextData, mFirstCharToDrawIndex, inTo), w, h, nullptr, state->mTextFont);
    return w;
  };
  // Drops leading characters until the caret and the end fit. With characters 10 wide, room for 25
  // and the caret at 4, the widths 40, 30 and 20 stop it at character 2. Each test also ends once
  // the first visible character reaches the position, so a character wider than the box cannot
  // keep the loop running.
  for (;;)
  {
    const bool caretOut = widthTo(mCursorPos) > room && mFirstCharToDrawIndex < mCursorPos;
    const bool endOut = hasEnd && widthTo(mSelectionEndPos) > room && mFirstCharToDrawIndex < mSelectionEndPos;
    if (!caretOut && !endOut)
      break;
    ++mFirstCharToDrawIndex;
  }
  const ZUString shown = TextEditSpan(mTextData, mFirstCharToDrawIndex, mTextData.GetStringLength());
  DrawText(inDrawer, *state, local, shown, nullptr);

  if (IsAnyStateFlags(EUISF_KeyboardFocused))
  {
    float w = 0.0f;
    float h = 0.0f;
    ZRMeasureText(shown, w, h, nullptr, state->mTextFont);
    // When the shown text measures no height, a bar character supplies that of the caret.
    if (h == 0.0f)
      ZRMeasureText(ZUString(u"|"), w, h, nullptr, state->mTextFont);
    mXCursorLoc = int32(widthTo(mCursorPos));
    const float x = local.GetLeft() + float(mXCursorLoc);
    const float pw = float(mPixelWidth);
    ZCRect caret;
    // With the caret at x 50, a width of 0 fills 49 to 51, -20 fills 29 to 50 and 20 fills 49 to
    // 70, as far as the box reaches on the right.
    if (mPixelWidth == 0)
      caret = ZCRect(x - 1.0f, local.GetTop(), x + 1.0f, local.GetTop() + h);
    else if (mPixelWidth < 0)
      caret = ZCRect(x - 1.0f + pw, local.GetTop(), std::min(x, local.GetRight()), local.GetTop() + h);
    else
      caret = ZCRect(std::max(local.GetLeft() + 1.0f, x - 1.0f), local.GetTop(), std::min(x + pw, local.GetRight()),
                     local.GetTop() + h);
    inDrawer->SetColor(state->mTextCursorColor);
    inDrawer->FillRect(caret, 2);
  }
  inDrawer->mOrigin = origin;
  inDrawer->mRotation = rotation;
}
