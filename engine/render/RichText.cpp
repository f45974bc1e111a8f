/*
 * Turns marked-up text into placed words and draws them through the 2D drawer. ZRDrawRichText
 * takes pieces from the text expander, gathers them into one line until the next piece no longer
 * fits, then hands the line to DrawRichTextLine, which aligns it and acts on its tags.
 * ZRDrawColorTaggedText is a separate, simpler path that places each token as soon as it is read,
 * so it has no alignment. In both, y is the bottom edge of the current line. The drawer's font and
 * colour are the shared state: tags change them, and the colour is put back afterwards.
 */
#include "engine/render/RichText.h"

#include <cmath>

#include "engine/render/Fonts.h"
#include "engine/render/RenderStateCache.h"
#include "foundation/core/WideText.h"
#include "foundation/io/TextExpander.h"
#include "foundation/io/TextFile.h"
#include "foundation/object/ObjectIterators.h"

const ZCByteColor kColorWhite(255, 255, 255, 255);
const ZCByteColor kColorBlack(0, 0, 0, 255);
const ZCByteColor kColorGray(128, 128, 128, 255);
const ZCByteColor kColorRed(255, 0, 0, 255);
const ZCByteColor kColorGreen(0, 255, 0, 255);
const ZCByteColor kColorBlue(0, 0, 255, 255);
const ZCByteColor kColorYellow(255, 255, 0, 255);

namespace
{
const ZCRect kNoMask(0.0f, 0.0f, 0.0f, 0.0f);

float LineHeightOf(ZOFont* inFont)
{
  float width = 0.0f;
  float height = 0.0f;
  ZRMeasureText(ZUString(u"|"), width, height, nullptr, inFont);
  return height;
}

// The first character alone decides, so an escaped '<' (U+2264) counts as plain text.
bool IsTag(const ZUString& inPiece)
{
  return inPiece.GetStringLength() > 0 && inPiece[0] == u'<';
}

bool IsClosingTag(const ZUString& inPiece)
{
  return inPiece.GetStringLength() > 1 && inPiece[1] == u'/';
}

// A tag's horizontal room: h, or k * h for "widthMultiplier" (name compared as written).
float TagWidth(const ZUString& inTag, float inLineHeight)
{
  // With a line height of 20, "<widthMultiplier=2.5>" takes 50. Other tags, font and colour tags
  // included, take 20.
  ZUString name;
  inTag.GetTagName(name);
  if (name == u"widthMultiplier")
    return inTag.GetFloatForKey(u"widthMultiplier", 1.0f) * inLineHeight;
  return inLineHeight;
}

ZCByteColor WithAlpha(ZCByteColor inColor, uint8 inAlpha)
{
  inColor.mA = inAlpha;
  return inColor;
}
}  // namespace

ZCByteColor ZRParseColor(const ZUString& inText, int32 inForceOpaque)
{
  struct NamedColor
  {
    const ZChar* mName;
    const ZCByteColor* mColor;
  };
  static const NamedColor kNames[] = {{u"red", &kColorRed},     {u"green", &kColorGreen}, {u"blue", &kColorBlue},
                                      {u"yellow", &kColorYellow}, {u"black", &kColorBlack}, {u"white", &kColorWhite},
                                      {u"gray", &kColorGray},   {u"grey", &kColorGray}};
  ZCByteColor color(0, 0, 0, 0);
  const ZUString lower = inText.GetLowerCase();
  bool named = false;
  for (const NamedColor& entry : kNames)
  {
    if (lower == entry.mName)
    {
      color = *entry.mColor;
      named = true;
      break;
    }
  }
  // The digits are read as AARRGGBB: "80FF0000" is red with alpha 128. Six digits leave the top
  // byte zero, so "#FF8000" gives (255, 128, 0) with alpha 0 unless inForceOpaque is set.
  if (!named && inText.GetStringLength() > 0)
  {
    const ZChar* cursor = inText.GetCString();
    while (ZFIsWhitespace(*cursor))
      ++cursor;
    if (cursor[0] == u'0' && (cursor[1] == u'x' || cursor[1] == u'X'))
      cursor += 2;
    else if (cursor[0] == u'#')
      ++cursor;
    const uint32 value = ZFStrToULong(cursor, nullptr, 16);
    color = ZCByteColor(uint8(value >> 16), uint8(value >> 8), uint8(value), uint8(value >> 24));
  }
  if (inForceOpaque)
    color.mA = 255;
  return color;
}

// inLineWidth is the sum of the words' widths as the caller measured them in inFont. Font and
// colour scopes last for this one line: a tag left open does not carry over to the next.
void ZU2DDrawer::DrawRichTextLine(float inLeft, float inRight, float inY, int32 inAlignment, float inLineWidth,
                                  float inLineHeight, ZOFont* inFont, ZUArray<ZCRichTextWord>& ioWords)
{
  SetFont(inFont);
  const ZCFontColorState start = {inFont, mColor};
  ZUArray<ZCFontColorState> scopes;
  float sum = inLineWidth;
  float x = inLeft;
  if (inAlignment == ERTA_Right)
  {
    // The last word counts only up to its trailing blank, so the visible text ends at the right
    // edge. With widths 50 and 60, the last leading width 55 and inRight 200, sum goes from 110 to
    // 105 and x is 95.
    if (!ioWords.IsEmpty())
      sum += ioWords.GetLast().mLeadingWidth - ioWords.GetLast().mWidth;
    x = inRight - sum;
  }
  else if (inAlignment == ERTA_Center)
  {
    // Cut to a whole number: 0 + 200 - 105 halves to 47.5 and starts at 47.
    x = std::trunc((inLeft + inRight - sum) * 0.5f);
  }
  for (ZCRichTextWord& word : ioWords)
  {
    if (IsTag(word.mText))
    {
      const bool closing = IsClosingTag(word.mText);
      ZUString name;
      word.mText.GetTagName(name);
      name = name.GetLowerCase();
      if (name == u"pic" && !closing)
      {
        ZUString path;
        word.mText.GetValueForKey(path, u"pic", 1);
        ZO2DTexture* picture =
            path.GetStringLength() > 0 ? ZFFindOrLoadObjectOfClass<ZO2DTexture>(path.GetCString()) : nullptr;
        // A missing picture draws nothing, yet its room is still skipped below, so the line keeps
        // its measured layout.
        if (picture)
        {
          const float u = word.mText.GetFloatForKey(u"u", 0.0f);
          const float v = word.mText.GetFloatForKey(u"v", 0.0f);
          const float ul = word.mText.GetFloatForKey(u"ul", 1.0f);
          const float vl = word.mText.GetFloatForKey(u"vl", 1.0f);
          const ZCByteColor saved = mColor;
          mColor = kColorWhite;
          DrawTexturedRect(ZCRect(x, inY - inLineHeight, x + word.mWidth, inY), u, v, ul, vl, picture,
                           EBM_Translucent, nullptr, kNoMask);
          mColor = saved;
        }
      }
      else if ((name == u"font" || name == u"color") && !closing)
      {
        // Font and colour share one stack, and each entry saves both. A closing tag of either name
        // therefore undoes the latest open scope, and one tag may set both values.
        scopes.Append({mFont, mColor});
        ZUString value;
        word.mText.GetValueForKey(value, u"font", 1);
        if (value.GetStringLength() > 0)
        {
          if (ZOFont* font = ZFFindOrLoadObjectOfClass<ZOFont>(value.GetCString()))
            SetFont(font);
        }
        word.mText.GetValueForKey(value, u"color", 1);
        // The alpha written in the tag is replaced by the one the line started with, so a block
        // drawn half transparent stays so in its coloured words.
        if (value.GetStringLength() > 0)
          mColor = WithAlpha(ZRParseColor(value, 0), start.mColor.mA);
      }
      else if (name == u"font" || name == u"color")
      {
        // A closing tag with nothing open falls back to the state at the start of the line.
        const ZCFontColorState state = scopes.IsEmpty() ? start : scopes.GetLast();
        if (!scopes.IsEmpty())
          scopes.RemoveLast();
        SetFont(state.mFont);
        mColor = state.mColor;
      }
      x += word.mWidth;
      continue;
    }
    // The escaped characters become '<' and '{' only here, on a copy and after the tag test, so
    // they can never open a tag.
    ZUString shown = word.mText;
    shown.ReplaceChar(u'\u2264', u'<');
    shown.ReplaceChar(u'\u2193', u'{');
    DrawText(x, inY, shown);
    // The stored width was measured in inFont and holds only while that font is set; under another
    // font the word is measured again.
    if (mFont == inFont)
    {
      x += word.mWidth;
    }
    else
    {
      float width = 0.0f;
      float height = 0.0f;
      ZRMeasureText(word.mText, width, height, nullptr, mFont);
      x += width;
    }
  }
  if (mFont != inFont)
    SetFont(inFont);
  mColor = start.mColor;
}

void ZRDrawRichText(const ZCRect& inRect, ZUTextExpanderNode* inText, ZCVector2* outSize, ZOFont* inFont,
                    int32 inAlignment, ZU2DDrawer* inDrawer)
{
  float h;
  // The drawer draws each glyph at its text scale (a scaled vector-graphics text): the words and
  // lines are laid out at that scale too, or the scaled glyphs would run into each other.
  const float scale = inDrawer ? inDrawer->mTextScale : 1.0f;
  if (inDrawer)
  {
    inDrawer->SetFont(inFont);
    h = inDrawer->mLineHeight * scale;
  }
  else
  {
    h = LineHeightOf(inFont);
  }
  const float left = inRect.mTopLeft.mX;
  const float right = inRect.mBottomRight.mX;
  const float w = right - left;
  float y = inRect.mTopLeft.mY + h;
  ZUArray<ZCRichTextWord> line;
  line.SetCapacity(32);
  float sum = 0.0f;
  // Giving outSize turns drawing off even when there is a drawer; the drawer then only supplies
  // the line height and the scale.
  const bool drawing = inDrawer && !outSize;
  bool stopped = false;
  if (inText)
  {
    ZUTextExpanderIterator pieces(inText);
    ZUString piece;
    while (pieces.GetNextText(piece))
    {
      if (piece.GetStringLength() == 0)
        continue;
      ZCRichTextWord word;
      word.mText = piece;
      if (IsTag(piece))
      {
        // h already includes the text scale, so a tag's width is not scaled again as the measured
        // words are below.
        word.mWidth = TagWidth(piece, h);
        word.mLeadingWidth = word.mWidth;
      }
      else
      {
        float height = 0.0f;
        ZRMeasureText(piece, word.mWidth, height, &word.mLeadingWidth, inFont);
        word.mWidth *= scale;
        word.mLeadingWidth *= scale;
      }
      // Only the leading width has to fit; trailing blanks may hang over the edge. With w 100 and
      // sum 80, a word of width 24 and leading width 19 fits (99), and sum becomes 104. A piece
      // starting with a newline breaks the line, except when measuring with zero width, where
      // nothing breaks.
      const bool fits =
          (outSize && w == 0.0f) || (sum + word.mLeadingWidth <= w && piece[0] != u'\n');
      if (fits)
      {
        line.Append(word);
        sum += word.mWidth;
        continue;
      }
      bool placed = false;
      // A piece that does not fit even an empty line is placed there alone, otherwise it would
      // never be placed. A newline on an empty line also comes here and makes a blank line.
      if (line.IsEmpty())
      {
        line.Append(word);
        sum += word.mWidth;
        placed = true;
      }
      if (drawing)
        inDrawer->DrawRichTextLine(left, right, y, inAlignment, sum, h, inFont, line);
      y += h;
      // The words own their texts: destroyed, with the storage kept.
      line.Clear(line.GetCapacity());
      sum = 0.0f;
      // y is now the bottom of the next line, which is dropped when it reaches the rectangle's
      // bottom: height 60 with lines of 20 shows two. Measuring never stops here, so it covers the
      // whole text.
      if (!outSize && inRect.mBottomRight.mY <= y)
      {
        stopped = true;
        break;
      }
      if (!placed)
      {
        line.Append(word);
        sum = word.mWidth;
      }
    }
  }
  // The last line has no following piece to push it out, so it is drawn here.
  if (drawing && !stopped)
    inDrawer->DrawRichTextLine(left, right, y, inAlignment, sum, h, inFont, line);
  line.Clear();
  if (outSize)
  {
    // The extra 1 lets a rectangle of the measured height pass the bottom test above: three lines
    // of 20 measure 61, and 61 <= 60 does not stop the third.
    outSize->mY = y - inRect.mTopLeft.mY + 1.0f;
    outSize->mX = w != 0.0f ? w : sum;
  }
}

void ZRDrawColorTaggedText(const ZCRect& inRect, const ZUString& inText, float* outHeight, ZOFont* inFont,
                           ZU2DDrawer* inDrawer)
{
  // Empty text returns before outHeight is written, so the caller's value stays as it was.
  if (inText.GetStringLength() == 0)
    return;
  // The font is set first, because the drawer's line height is read for that font.
  const float h = inDrawer ? (inDrawer->SetFont(inFont), inDrawer->mLineHeight) : LineHeightOf(inFont);
  const float left = inRect.mTopLeft.mX;
  const float right = inRect.mBottomRight.mX;
  float x = left;
  float y = inRect.mTopLeft.mY + h;
  // Only measuring without a drawer.
  const bool drawing = inDrawer && !outHeight;
  const ZCByteColor start = inDrawer ? inDrawer->mColor : kColorWhite;
  bool colourActive = false;
  bool full = false;
  const ZChar* cursor = inText.GetCString();
  while (*cursor)
  {
    const ZUString token = ZFReadToken(cursor);
    if (token.GetStringLength() == 0)
      break;
    float width = 0.0f;
    float height = 0.0f;
    float leading = 0.0f;
    ZRMeasureText(token, width, height, &leading, inFont);
    if (right < x + leading)
    {
      // The bottom test also applies while measuring, so the height stops at the last line that
      // fits: with a rectangle 60 high and lines of 20, y goes back from 60 to 40 and the result
      // is 41.
      y += h;
      if (inRect.mBottomRight.mY <= y)
      {
        // The block is full: the token continues the last line, cut at the right edge.
        y -= h;
        full = true;
      }
      else
      {
        x = left;
      }
    }
    ZUString name;
    token.GetTagName(name);
    if (name.GetLowerCase() == u"color")
    {
      // Colours do not nest here: a closing tag returns to the colour at entry, not to that of an
      // enclosing tag. Colour tags leave x alone and so take no room on the line.
      if (drawing)
      {
        if (!IsClosingTag(token))
        {
          ZCByteColor colour;
          token.GetColorForKey(colour, u"color");
          inDrawer->SetColor(colour);
          colourActive = true;
        }
        else if (colourActive)
        {
          inDrawer->SetColor(start);
          colourActive = false;
        }
      }
    }
    else
    {
      if (drawing)
      {
        if (full)
          inDrawer->DrawTextClipped(x, y, right, token);
        else
          inDrawer->DrawText(x, y, token);
      }
      x += width;
    }
    if (full)
      break;
  }
  if (outHeight)
    *outHeight = y - inRect.mTopLeft.mY + 1.0f;
  // A colour tag left open must not change the drawer's colour for the caller's next text.
  if (drawing && colourActive)
    inDrawer->SetColor(start);
}
