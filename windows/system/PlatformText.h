// UTF-8 conversions for the places where text leaves or enters the process (terminal, file
// names, environment). Engine text itself stays UTF-16 and 8-bit files stay ISO-8859-1.
#pragma once

#include "foundation/core/ZarnithTypes.h"

// Converts to UTF-8 (a lone surrogate becomes U+FFFD), cut at a whole character so that it
// fits in inDestSize bytes with its terminator. Returns the bytes written, terminator excluded.
int32 ZFWideToUtf8(const ZChar* inSrc, char* outDest, int32 inDestSize);

// Converts UTF-8 to UTF-16 (malformed bytes become U+FFFD), cut at a whole character so that
// it fits in inDestLen units with its terminator. Returns the units written.
int32 ZFUtf8ToWide(const char* inSrc, ZChar* outDest, int32 inDestLen);
