// Two modal dialogs in SDL windows of their own, drawn with CompatTextDraw: the text query
// (laid out from its dialog resource at 1.5 px per horizontal and 1.625 px per vertical
// dialog unit) and a colour picker (preview, three 0-255 sliders, 16 custom cells starting
// black, OK, Cancel). Both run their own event loop until the person closes them.
#pragma once

#include <cstdint>
#include <string>

enum ECompatDialogResult
{
  ECDR_CannotShow = -1,
  ECDR_Cancel = 0,
  ECDR_OK = 1,
};

// True when the program's SDL video is running (the SDL window manager's): only then is there
// a screen to show a dialog on.
bool CompatDialogCanShow();

// The most characters the text query's field keeps.
constexpr int32_t kCompatQueryTextMaxChars = 511;

// Title, prompt, and the field starting as inInitialText with all of it selected (typing
// replaces it). Enter or the OK button confirm, Escape, the close box or Cancel cancel. On OK
// outText holds the field (at most 511 characters).
ECompatDialogResult CompatDialogQueryText(const char16_t* inTitle, const char16_t* inPrompt,
                                          const char16_t* inInitialText, std::u16string* outText);

// ioRGB: red, green, blue, read as the start and written on OK only. The sliders move with
// the mouse or, for the focused slider (Tab moves the focus), Left and Right; a click on a
// custom cell takes its colour. Enter is OK, Escape and the close box Cancel.
ECompatDialogResult CompatDialogChooseColour(uint8_t* ioRGB);
