// Rich-text mark-up on the 2D drawer: pieces of text with tags ("<pic ...>", "<font ...>",
// "<color ...>", "<widthMultiplier=k>") laid out word by word in a rectangle, wrapped, aligned and
// drawn; colour-tagged text blocks; colour values by name or hexadecimal.
//
// Text from outside (player names) reaches the mark-up only escaped: '<' as U+2264 and '{' as
// U+2193, which open nothing and draw as the characters they stand for.
#pragma once

#include "engine/render/2DDrawer.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"

class ZOFont;
class ZUTextExpanderNode;

enum ERichTextAlignment : int32
{
  ERTA_Left = 0,
  ERTA_Right = 1,
  ERTA_Center = 2,
};

struct ZCRichTextWord
{
  ZUString mText;
  // The piece's measured width with its blanks, or the tag's width.
  float mWidth;
  // The width up to the first blank after a non-blank character (a tag: mWidth).
  float mLeadingWidth;
};

struct ZCFontColorState
{
  ZOFont* mFont;
  ZCByteColor mColor;
};

// The stock colour names.
extern const ZCByteColor kColorWhite;
extern const ZCByteColor kColorBlack;
extern const ZCByteColor kColorGray;
extern const ZCByteColor kColorRed;
extern const ZCByteColor kColorGreen;
extern const ZCByteColor kColorBlue;
extern const ZCByteColor kColorYellow;

// Lays out (and, given a drawer and no out size, draws) the text in the rectangle. With an out
// size only measures: x the width (the last line's when the rectangle's width is 0), y the height.
void ZRDrawRichText(const ZCRect& inRect, ZUTextExpanderNode* inText, ZCVector2* outSize, ZOFont* inFont,
                    int32 inAlignment, ZU2DDrawer* inDrawer);
// Wrapped text with colour tags only; nothing expanded. With an out height only measures.
void ZRDrawColorTaggedText(const ZCRect& inRect, const ZUString& inText, float* outHeight, ZOFont* inFont,
                           ZU2DDrawer* inDrawer);
// A colour by name (any case) or as hexadecimal AARRGGBB ("0x" or "#" prefix allowed); empty
// gives (0, 0, 0, 0). inForceOpaque makes alpha 255.
ZCByteColor ZRParseColor(const ZUString& inText, int32 inForceOpaque);
