/*
 * Renders the requested characters of one font file into cells of equal height that share a
 * baseline. The whole file is loaded first, because the font library reads from those bytes
 * throughout the call. Font-wide metrics then fix the baseline and cell height, and each character
 * is drawn into a tight bitmap and copied into its cell. Codes are handled in input order, and a
 * repeated code yields a repeated cell.
 */
#include "d3d/standin/GlyphRasterizer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

bool ZRRasterizeGlyphs(const std::string& inFontPath, int32_t inPixelHeight, const std::vector<uint16_t>& inCodes,
                       std::vector<ZCRasterGlyph>& outGlyphs, std::string& outError)
{
  outGlyphs.clear();
  std::ifstream file(inFontPath, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  stbtt_fontinfo font;
  if (bytes.empty() || inPixelHeight <= 0 || inPixelHeight > 256 ||
      !stbtt_InitFont(&font, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)))
  {
    outError = "cannot read the font " + inFontPath;
    return false;
  }
  const float scale = stbtt_ScaleForPixelHeight(&font, float(inPixelHeight));
  int ascent = 0;
  int descent = 0;
  int gap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
  const int32_t baseline = int32_t(std::lround(float(ascent) * scale));
  // The descent is negative below the baseline, so subtracting it adds; rounding up keeps a partly
  // covered last row.
  const int32_t cellHeight = int32_t(std::ceil(float(ascent - descent) * scale));
  for (uint16_t code : inCodes)
  {
    const int glyphIndex = stbtt_FindGlyphIndex(&font, code);
    // Glyph 0 is the font's missing-glyph shape. A space is kept even then, for its advance.
    if (glyphIndex == 0 && code != u' ')
      continue;
    int advance = 0;
    int bearing = 0;
    stbtt_GetGlyphHMetrics(&font, glyphIndex, &advance, &bearing);
    ZCRasterGlyph glyph;
    glyph.mCode = code;
    glyph.mWidth = int32_t(std::lround(float(advance) * scale));
    glyph.mHeight = cellHeight;
    glyph.mCoverage.assign(size_t(glyph.mWidth) * size_t(cellHeight), 0);
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    stbtt_GetGlyphBitmapBox(&font, glyphIndex, scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0;
    const int h = y1 - y0;
    if (w > 0 && h > 0)
    {
      std::vector<unsigned char> bitmap(size_t(w) * size_t(h), 0);
      stbtt_MakeGlyphBitmap(&font, bitmap.data(), w, h, w, scale, scale, glyphIndex);
      // Into the cell at the bearing and baseline; what falls outside the cell is cut.
      for (int y = 0; y < h; ++y)
      {
        // y0 is negative above the baseline: with baseline 12 and y0 -9, the first bitmap row
        // lands in cell row 3.
        const int cy = baseline + y0 + y;
        if (cy < 0 || cy >= cellHeight)
          continue;
        for (int x = 0; x < w; ++x)
        {
          const int cx = x0 + x;
          if (cx < 0 || cx >= glyph.mWidth)
            continue;
          uint8_t& cell = glyph.mCoverage[size_t(cy) * size_t(glyph.mWidth) + size_t(cx)];
          cell = std::max<uint8_t>(cell, bitmap[size_t(y) * size_t(w) + size_t(x)]);
        }
      }
    }
    outGlyphs.push_back(std::move(glyph));
  }
  return true;
}
