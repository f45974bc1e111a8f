// Text drawn into pixels with SDL2_ttf and the DejaVu Sans font, for the windows that draw
// their own text (tooltips, dialogs). Text arrives as UTF-16 and is converted here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The font the drawing uses.
constexpr const char* kCompatTextDrawFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One line of text: ARGB pixels (0xAARRGGBB), top row first, alpha from the glyphs' coverage.
struct CompatTextImage
{
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  std::vector<uint32_t> mPixels;
};

// Opens the font at a point size (inFontPath null: DejaVu Sans); false with the reason when the
// library or the font cannot be had. Starting again with another size replaces the font.
bool CompatTextDrawStart(int32_t inPointSize, const char* inFontPath, std::string* outReason);
void CompatTextDrawStop();
// The size one line of text takes; false without a font. Empty text is 0 wide.
bool CompatTextDrawMeasure(const char16_t* inText, int32_t* outWidth, int32_t* outHeight);
// Draws one line in the colour (0xRRGGBB); false without a font. Empty text gives an empty image.
bool CompatTextDrawLine(const char16_t* inText, uint32_t inColour, CompatTextImage* outImage);
