/*
 * Shows two modal dialogs, a one-line text query and an RGB colour picker, each drawn by hand into
 * the surface of its own SDL window. Both follow the same path: start SDL video, lay out fixed
 * rectangles, create a DialogWindow, then redraw the whole picture, wait for one event and act on
 * it until a result is set. The same rectangles serve for drawing and for hit tests, so what is
 * seen and what can be clicked agree. State lives in locals of the running dialog, and the
 * caller's data is written only after OK.
 */
#include "compat/CompatDialog.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "compat/CompatText.h"
#include "compat/CompatTextDraw.h"

namespace
{
// The resource's dialog units in pixels.
constexpr float kUnitX = 1.5f;
constexpr float kUnitY = 1.625f;
constexpr int32_t kDialogPointSize = 8;

struct Rect
{
  int x, y, w, h;
  // The right and bottom edges are outside: with x 10 and w 20, columns 10 to 29 hit and 30 does
  // not.
  bool Contains(int inX, int inY) const { return inX >= x && inX < x + w && inY >= y && inY < y + h; }
};

// Positions are cut down to whole pixels while sizes are rounded. The OK button at 71, 44 with
// size 50 by 14 units lands at 106, 71 and measures 75 by 23 pixels (14 * 1.625 = 22.75).
Rect FromUnits(int inX, int inY, int inW, int inH)
{
  return {int(inX * kUnitX), int(inY * kUnitY), int(inW * kUnitX + 0.5f), int(inH * kUnitY + 0.5f)};
}

bool StartVideo()
{
  if (SDL_WasInit(SDL_INIT_VIDEO))
    return true;
  // The hint has to be set before the video subsystem starts, because SDL looks at it while
  // installing its own handlers for interrupt and terminate signals. If video already runs, the
  // early return leaves the program's setup as it is.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// A window of its own, drawn into its surface.
class DialogWindow
{
public:
  DialogWindow(const char16_t* inTitle, int inWidth, int inHeight)
  {
    const std::string title = CFWideToUtf8(inTitle ? inTitle : u"");
    mWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, inWidth, inHeight,
                               SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
    // Without a font the dialog still works: Text draws nothing, while boxes, buttons and keys
    // stay in use. The flag also tells the destructor whether there is a start to undo.
    mHasFont = CompatTextDrawStart(kDialogPointSize, nullptr, nullptr);
  }
  ~DialogWindow()
  {
    if (mHasFont)
      CompatTextDrawStop();
    if (mWindow)
      SDL_DestroyWindow(mWindow);
  }
  bool IsOpen() const { return mWindow != nullptr; }
  // SDL gives no window the ID 0, so 0 stands for "no window".
  uint32_t GetID() const { return mWindow ? SDL_GetWindowID(mWindow) : 0; }

  SDL_Surface* Begin()
  {
    // Fetched anew for each picture, since SDL invalidates the old surface when the window changes
    // size. The surface belongs to the window and must not be freed here.
    mSurface = SDL_GetWindowSurface(mWindow);
    if (mSurface)
      Fill({0, 0, mSurface->w, mSurface->h}, 0xF0F0F0);
    return mSurface;
  }
  void End()
  {
    if (mSurface)
      SDL_UpdateWindowSurface(mWindow);
  }
  // Colours are 0xRRGGBB and are mapped to whatever pixel format the window has. Without a surface
  // nothing is drawn, which Frame and Button rely on.
  void Fill(const Rect& inRect, uint32_t inColour)
  {
    if (!mSurface)
      return;
    SDL_Rect rect = {inRect.x, inRect.y, inRect.w, inRect.h};
    SDL_FillRect(mSurface, &rect,
                 SDL_MapRGB(mSurface->format, Uint8(inColour >> 16), Uint8(inColour >> 8), Uint8(inColour)));
  }
  void Frame(const Rect& inRect, uint32_t inColour)
  {
    Fill({inRect.x, inRect.y, inRect.w, 1}, inColour);
    // The border lies inside the rectangle, hence the - 1: a box at y 10 with height 20 gets its
    // bottom line at 29.
    Fill({inRect.x, inRect.y + inRect.h - 1, inRect.w, 1}, inColour);
    Fill({inRect.x, inRect.y, 1, inRect.h}, inColour);
    Fill({inRect.x + inRect.w - 1, inRect.y, 1, inRect.h}, inColour);
  }
  void Text(int inX, int inY, const std::u16string& inText, uint32_t inColour)
  {
    CompatTextImage image;
    if (!mSurface || !mHasFont || inText.empty() || !CompatTextDrawLine(inText.c_str(), inColour, &image) ||
        image.mWidth <= 0)
      return;
    // SDL does not copy the pixels here: the surface points into image, so it must be freed before
    // image goes out of scope. Rows are packed at four bytes a pixel.
    SDL_Surface* glyphs = SDL_CreateRGBSurfaceWithFormatFrom(image.mPixels.data(), image.mWidth, image.mHeight, 32,
                                                             image.mWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!glyphs)
      return;
    // Blending uses the alpha of the glyph pixels, so the background already drawn shows around
    // the letters.
    SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
    SDL_Rect at = {inX, inY, image.mWidth, image.mHeight};
    SDL_BlitSurface(glyphs, nullptr, mSurface, &at);
    SDL_FreeSurface(glyphs);
  }
  void Button(const Rect& inRect, const char16_t* inLabel, bool inIsDefault)
  {
    Fill(inRect, 0xE1E1E1);
    Frame(inRect, inIsDefault ? 0x0078D7 : 0xADADAD);
    int32_t width = 0, height = 0;
    if (mHasFont)
      CompatTextDrawMeasure(inLabel, &width, &height);
    // Centres the label by halving the space left over: a label 15 pixels wide on a button 75 wide
    // starts 30 pixels in.
    Text(inRect.x + (inRect.w - width) / 2, inRect.y + (inRect.h - height) / 2, inLabel, 0x000000);
  }

private:
  SDL_Window* mWindow = nullptr;
  SDL_Surface* mSurface = nullptr;
  bool mHasFont = false;
};

// Whether a window event or a mouse event belongs to the dialog (keys go to it whatever their
// window: it is modal).
bool IsOurs(uint32_t inEventWindow, uint32_t inOurs)
{
  return inEventWindow == inOurs;
}
}  // namespace

bool CompatDialogCanShow()
{
  return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

ECompatDialogResult CompatDialogQueryText(const char16_t* inTitle, const char16_t* inPrompt,
                                          const char16_t* inInitialText, std::u16string* outText)
{
  if (!StartVideo())
    return ECDR_CannotShow;
  const Rect dialog = FromUnits(0, 0, 186, 65);
  const Rect ok = FromUnits(71, 44, 50, 14);
  const Rect cancel = FromUnits(129, 44, 50, 14);
  const Rect prompt = FromUnits(7, 7, 172, 16);
  const Rect field = FromUnits(7, 22, 172, 14);
  DialogWindow window(inTitle, dialog.w, dialog.h);
  if (!window.IsOpen())
    return ECDR_CannotShow;
  std::u16string text = inInitialText ? inInitialText : u"";
  // Cut before the first picture, so the limit that typing keeps also holds for the text given by
  // the caller.
  if (text.size() > size_t(kCompatQueryTextMaxChars))
    text.resize(kCompatQueryTextMaxChars);
  const std::u16string promptText = inPrompt ? inPrompt : u"";
  // The whole initial text starts selected: typing replaces it.
  bool isAllSelected = !text.empty();
  // SDL sends typed characters as SDL_TEXTINPUT only while text input is on. Both ways out of the
  // loop below reach the matching stop call.
  SDL_StartTextInput();
  // -2 is none of the ECompatDialogResult values, so it can mean "still open". If waiting for an
  // event fails, it is still -2 after the loop and is returned as a cancel.
  int result = -2;
  while (result == -2)
  {
    if (window.Begin())
    {
      window.Text(prompt.x, prompt.y, promptText, 0x000000);
      window.Fill(field, 0xFFFFFF);
      window.Frame(field, 0x7A7A7A);
      if (isAllSelected)
        window.Fill({field.x + 2, field.y + 2, field.w - 4, field.h - 4}, 0x99C9EF);
      window.Text(field.x + 3, field.y + 2, text, 0x000000);
      window.Button(ok, u"OK", true);
      window.Button(cancel, u"Cancel", false);
      window.End();
    }
    SDL_Event event;
    // Takes events for the whole program, not just this window. Those not handled below are
    // dropped, apart from a quit request, and each event leads to a fresh picture.
    if (!SDL_WaitEvent(&event))
      break;
    switch (event.type)
    {
      case SDL_QUIT:
        // The program is asked to end: the dialog is cancelled and the request stays queued.
        SDL_PushEvent(&event);
        result = ECDR_Cancel;
        break;
      case SDL_WINDOWEVENT:
        if (IsOurs(event.window.windowID, window.GetID()) && event.window.event == SDL_WINDOWEVENT_CLOSE)
          result = ECDR_Cancel;
        break;
      case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)
          result = ECDR_OK;
        else if (event.key.keysym.sym == SDLK_ESCAPE)
          result = ECDR_Cancel;
        else if (event.key.keysym.sym == SDLK_BACKSPACE)
        {
          // With everything selected, Backspace empties the field. Otherwise it removes from the
          // end, as there is no caret to move.
          if (isAllSelected)
            text.clear();
          else if (!text.empty())
            text.pop_back();
          isAllSelected = false;
        }
        break;
      case SDL_TEXTINPUT:
      {
        if (isAllSelected)
          text.clear();
        isAllSelected = false;
        const std::u16string typed = CFUtf8ToWide(event.text.text);
        for (char16_t c : typed)
        {
          // The limit counts UTF-16 units and is tested for each one: with 510 kept, typing "abc"
          // adds only "a". Units below 32 are control characters and are left out.
          if (text.size() < size_t(kCompatQueryTextMaxChars) && c >= 32)
            text += c;
        }
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        if (IsOurs(event.button.windowID, window.GetID()) && event.button.button == SDL_BUTTON_LEFT)
        {
          if (ok.Contains(event.button.x, event.button.y))
            result = ECDR_OK;
          else if (cancel.Contains(event.button.x, event.button.y))
            result = ECDR_Cancel;
          else if (field.Contains(event.button.x, event.button.y))
            isAllSelected = false;
        }
        break;
      default:
        break;
    }
  }
  SDL_StopTextInput();
  // outText may be null, and it keeps its old content on a cancel.
  if (result == ECDR_OK && outText)
    *outText = text;
  return result == ECDR_OK ? ECDR_OK : ECDR_Cancel;
}

ECompatDialogResult CompatDialogChooseColour(uint8_t* ioRGB)
{
  if (!StartVideo())
    return ECDR_CannotShow;
  constexpr int kSliderX = 80;
  const Rect preview = {10, 10, 60, 60};
  Rect sliders[3];
  // 256 pixels wide, so each value from 0 to 255 has a column of its own, with no scaling between
  // mouse position and value. A change of width would need scaling in the drawing and in both
  // mouse cases.
  for (int i = 0; i < 3; ++i)
    sliders[i] = {kSliderX, 10 + i * 24, 256, 16};
  Rect cells[16];
  // Two rows of eight, 24 pixels apart: cell 9 is column 1 of row 1, at 34, 114.
  for (int i = 0; i < 16; ++i)
    cells[i] = {10 + (i % 8) * 24, 90 + (i / 8) * 24, 20, 20};
  const Rect ok = {206, 150, 64, 22};
  const Rect cancel = {276, 150, 64, 22};
  DialogWindow window(u"Colour", 346, 182);
  if (!window.IsOpen())
    return ECDR_CannotShow;
  // Worked on as copies, so that a cancel leaves ioRGB untouched. ioRGB must point to three
  // readable and writable bytes.
  int values[3] = {ioRGB[0], ioRGB[1], ioRGB[2]};
  // The custom cells are not kept between calls.
  const uint32_t custom[16] = {};
  int focused = 0;
  // Index of the slider held by the mouse, -1 for none. It is apart from focused, which stays on a
  // slider after the button is released and steers the arrow keys.
  int dragging = -1;
  int result = -2;
  while (result == -2)
  {
    if (window.Begin())
    {
      // Packs the three values as 0xRRGGBB: 255, 128, 0 becomes 0xFF8000. This holds as long as
      // each value stays within 0 to 255, which every change below ensures.
      window.Fill(preview, uint32_t(values[0] << 16 | values[1] << 8 | values[2]));
      window.Frame(preview, 0x000000);
      for (int i = 0; i < 3; ++i)
      {
        window.Fill(sliders[i], 0xFFFFFF);
        window.Frame(sliders[i], i == focused ? 0x0078D7 : 0x7A7A7A);
        window.Fill({sliders[i].x + values[i], sliders[i].y, 1, sliders[i].h}, 0x000000);
      }
      for (int i = 0; i < 16; ++i)
      {
        window.Fill(cells[i], custom[i]);
        window.Frame(cells[i], 0x7A7A7A);
      }
      window.Button(ok, u"OK", true);
      window.Button(cancel, u"Cancel", false);
      window.End();
    }
    SDL_Event event;
    if (!SDL_WaitEvent(&event))
      break;
    switch (event.type)
    {
      case SDL_QUIT:
        // Put back for the program's own loop to see. The result must be set along with it, or
        // this loop would take the same event again.
        SDL_PushEvent(&event);
        result = ECDR_Cancel;
        break;
      case SDL_WINDOWEVENT:
        if (IsOurs(event.window.windowID, window.GetID()) && event.window.event == SDL_WINDOWEVENT_CLOSE)
          result = ECDR_Cancel;
        break;
      case SDL_KEYDOWN:
        switch (event.key.keysym.sym)
        {
          case SDLK_RETURN:
          case SDLK_KP_ENTER:
            result = ECDR_OK;
            break;
          case SDLK_ESCAPE:
            result = ECDR_Cancel;
            break;
          case SDLK_TAB:
            // Goes round: after slider 2 comes slider 0.
            focused = (focused + 1) % 3;
            break;
          case SDLK_LEFT:
            values[focused] = std::max(0, values[focused] - 1);
            break;
          case SDLK_RIGHT:
            values[focused] = std::min(255, values[focused] + 1);
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (IsOurs(event.button.windowID, window.GetID()) && event.button.button == SDL_BUTTON_LEFT)
        {
          const int x = event.button.x, y = event.button.y;
          if (ok.Contains(x, y))
            result = ECDR_OK;
          else if (cancel.Contains(x, y))
            result = ECDR_Cancel;
          // These tests run even after a button was hit, which does no harm because buttons,
          // sliders and cells do not overlap.
          for (int i = 0; i < 3; ++i)
          {
            if (sliders[i].Contains(x, y))
            {
              focused = dragging = i;
              values[i] = std::clamp(x - kSliderX, 0, 255);
            }
          }
          for (int i = 0; i < 16; ++i)
          {
            if (cells[i].Contains(x, y))
            {
              values[0] = int(custom[i] >> 16 & 255);
              values[1] = int(custom[i] >> 8 & 255);
              values[2] = int(custom[i] & 255);
            }
          }
        }
        break;
      case SDL_MOUSEMOTION:
        // The pointer may leave the slider during a drag, so the value is clamped: x 400 gives 320
        // and becomes 255, x 50 becomes 0. Asking for the held left button stops a drag whose
        // release was not seen.
        if (dragging >= 0 && (event.motion.state & SDL_BUTTON_LMASK))
          values[dragging] = std::clamp(event.motion.x - kSliderX, 0, 255);
        break;
      case SDL_MOUSEBUTTONUP:
        dragging = -1;
        break;
      default:
        break;
    }
  }
  if (result == ECDR_OK)
  {
    for (int i = 0; i < 3; ++i)
      ioRGB[i] = uint8_t(values[i]);
    return ECDR_OK;
  }
  return ECDR_Cancel;
}
