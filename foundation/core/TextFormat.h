// The engine's printf-style formatter for UTF-16 text.
//
// Conversions: %d %i %u %o %x %X %c %s %ls %f %F %e %E %g %G %a %A %p %%, with the flags
// "-+ #0", a width and a precision (digits or '*'), and the length modifiers hh h l ll z j t
// and I64/I32. "%ls" takes a ZChar text, "%s" (and "%hs") an 8-bit text widened byte by byte,
// "%c" one UTF-16 unit; a null text prints "(null)". Anything else, "%n" included, is copied
// to the output as written and takes no argument. Fields wider than 1024 characters and
// precisions above 512 are clamped.
#pragma once

#include <cstdarg>

#include "foundation/core/ZarnithTypes.h"

// Writes at most inMaxChars characters (and never more than inDestLen - 1) into outDest and
// always terminates it; output beyond the limit is cut. inMaxChars < 0 means "as many as fit".
// Returns the number of characters written. Nothing is written when inDestLen < 1.
int32 ZFVFormat(ZChar* outDest, int32 inDestLen, int32 inMaxChars, const ZChar* inFormat, va_list inArgs);
int32 ZFFormat(ZChar* outDest, int32 inDestLen, int32 inMaxChars, const ZChar* inFormat, ...);
