// The one-line text edit: caret, selection by keyboard and mouse, clipboard, horizontal
// scrolling of the visible text, Tab and arrow moves between edits, an element clicked on Enter
// and a command run whenever an input event changed the text. The text is the element's
// mTextData, kept raw: typed or pasted mark-up is never expanded. The command line's edit
// derives from it.
#pragma once

#include "engine/ui/UIElements.h"

#define ZOUITEXTEDIT_MEMBERS(X)                                                \
  X(Member, ZUString, mToExecuteOnTextChange, ZREFL_PRIM(String), 0x0)         \
  X(Member, ZOUIElement*, mOnEnterPressElement, ZREFL_CLASS(ZOUIElement), 0x0) \
  X(Member, int32, mCursorPos, ZREFL_PRIM(Int), 0x0)                           \
  X(Member, int32, mSelectionEndPos, ZREFL_PRIM(Int), 0x0)                     \
  X(Member, int32, mFirstCharToDrawIndex, ZREFL_PRIM(Int), 0x0)                \
  X(Member, int32, mPixelWidthOfSelection, ZREFL_PRIM(Int), 0x0)               \
  X(Member, int32, mPixelWidth, ZREFL_PRIM(Int), 0x0)                          \
  X(Member, int32, mSelection, ZREFL_PRIM(Int), 0x0)                           \
  X(Member, int32, mXCursorLoc, ZREFL_PRIM(Int), 0x0)                          \
  X(Member, int32, mMouseWasClicked, ZREFL_PRIM(Int), 0x0)                     \
  X(Member, int32, mMouseOffset, ZREFL_PRIM(Int), 0x0)

class ZOUITextEdit : public ZOUIElement
{
public:
  ZREFL_DECLARE_MEMBERS(ZOUITEXTEDIT_MEMBERS)

  virtual void SetMouseOffset(int32 inX) { mMouseOffset = inX; }

  void Draw(ZU2DDrawer* inDrawer) override;
  bool HandleInput(int32 inController, int32 inCode, int32 inKind, float inValue) override;
  bool HandleAnalogInput(int32 inController, int32 inCode, int32 inKind, float inValue) override;
  void OnLoseFocus(ZOUIElement* inNext, bool inKeyboard) override;
  // Caret and first visible character 0, no selection, then the element's text.
  void SetText(const ZUString& inText) override;
  bool KeepsRawText() override { return true; }
  ZCDrawStateInfo* GetDrawStateInfo() override;
  void ApplySkin() override;

  // Selects the whole text with the caret at 0 (Tab focus, double click).
  void SelectAll();
  // mSelection := the character index under the mouse.
  void HitTest();
  // Integer advance of one character, and of the characters in [inFrom, inTo).
  int32 GetAdvance(int32 inIndex);
  int32 GetAdvances(int32 inFrom, int32 inTo);
  // Caret and selection end into 0..count (scripts and the console may write them).
  void ClampPositions();

  ZREFL_REFLECTED_CLASS(ZOUITextEdit)

private:
  bool HasSelection() const { return mSelectionEndPos >= 0 && mSelectionEndPos != mCursorPos; }
  void RemoveSelection();
  void InsertAtCaret(const ZUString& inText);
};

// The element when it is a text edit (or derived), else null.
ZOUITextEdit* ZFIsTextEdit(ZOUIElement* inElement);
