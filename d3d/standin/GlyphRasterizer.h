// Glyphs of a TrueType font drawn into coverage cells, for the tools that make the engine's
// fonts at build time (the run time never reads a TTF file).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One character: its cell (advance wide, the font's line tall) with 8-bit coverage, top row
// first; the baseline sits at the font's ascent.
struct ZCRasterGlyph
{
  uint16_t mCode = 0;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  std::vector<uint8_t> mCoverage;
};

// Draws inCodes of the font file at a pixel height (ascent to descent). Codes the font has no
// glyph for are left out. False with the reason when the file cannot be read or is no font.
bool ZRRasterizeGlyphs(const std::string& inFontPath, int32_t inPixelHeight, const std::vector<uint16_t>& inCodes,
                       std::vector<ZCRasterGlyph>& outGlyphs, std::string& outError);
