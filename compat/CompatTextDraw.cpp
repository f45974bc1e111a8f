// Text drawing with SDL2_ttf (see the header).
#include "compat/CompatTextDraw.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <mutex>

#include "compat/CompatText.h"

namespace
{
// Guards sFont and sLibrary for the whole of each call, so the font cannot be closed while another
// thread measures or draws with it.
std::mutex sLock;
TTF_Font* sFont = nullptr;
// True while a successful TTF_Init still has to be matched by a TTF_Quit.
bool sLibrary = false;

// The caller must hold sLock; locking again here would deadlock, as the mutex is not recursive.
// The font goes before the library it belongs to.
void CloseLocked()
{
  if (sFont)
    TTF_CloseFont(sFont);
  sFont = nullptr;
  if (sLibrary)
    TTF_Quit();
  sLibrary = false;
}
}  // namespace

bool CompatTextDrawStart(int32_t inPointSize, const char* inFontPath, std::string* outReason)
{
  std::lock_guard<std::mutex> guard(sLock);
  // The earlier font goes first, so a failed restart leaves no font at all.
  CloseLocked();
  if (TTF_Init() != 0)
  {
    if (outReason)
      *outReason = TTF_GetError();
    return false;
  }
  sLibrary = true;
  sFont = TTF_OpenFont(inFontPath ? inFontPath : kCompatTextDrawFont, inPointSize > 0 ? inPointSize : 1);
  if (!sFont)
  {
    if (outReason)
      *outReason = TTF_GetError();
    CloseLocked();
    return false;
  }
  return true;
}

void CompatTextDrawStop()
{
  std::lock_guard<std::mutex> guard(sLock);
  CloseLocked();
}

bool CompatTextDrawMeasure(const char16_t* inText, int32_t* outWidth, int32_t* outHeight)
{
  std::lock_guard<std::mutex> guard(sLock);
  if (!sFont)
    return false;
  const std::string text = CFWideToUtf8(inText ? inText : u"");
  int width = 0, height = TTF_FontHeight(sFont);
  // Empty text skips the measuring and keeps width 0 with the font's full line height.
  if (!text.empty() && TTF_SizeUTF8(sFont, text.c_str(), &width, &height) != 0)
    return false;
  *outWidth = width;
  *outHeight = height;
  return true;
}

bool CompatTextDrawLine(const char16_t* inText, uint32_t inColour, CompatTextImage* outImage)
{
  std::lock_guard<std::mutex> guard(sLock);
  if (!sFont)
    return false;
  *outImage = CompatTextImage();
  const std::string text = CFWideToUtf8(inText ? inText : u"");
  if (text.empty())
    return true;
  // Each cast keeps the low byte: 0xFF8000 gives 255, 128, 0. The top byte of inColour is ignored.
  const SDL_Color colour = {static_cast<Uint8>(inColour >> 16), static_cast<Uint8>(inColour >> 8),
                            static_cast<Uint8>(inColour), 255};
  SDL_Surface* drawn = TTF_RenderUTF8_Blended(sFont, text.c_str(), colour);
  if (!drawn)
    return false;
  // Fixes the layout at one 0xAARRGGBB value per pixel, which the row copy below relies on.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(drawn);
  if (!argb)
    return false;
  outImage->mWidth = argb->w;
  outImage->mHeight = argb->h;
  outImage->mPixels.resize(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; ++y)
  {
    // pitch counts bytes and may include padding, so rows are found by pitch while mPixels is
    // packed tightly by width.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
    std::copy(row, row + argb->w, outImage->mPixels.begin() + static_cast<std::ptrdiff_t>(y) * argb->w);
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return true;
}
