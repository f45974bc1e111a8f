// Process-wide services every module calls: assertions and message boxes, with the
// platform functions beneath them (fatal error, system box) declared in PlatformFunctions.h.
#pragma once

#include "foundation/core/ZarnithTypes.h"
#include "foundation/platform/PlatformFunctions.h"

class ZUString;

// Reports a failed condition: logs the text and stops the process (returns only under a debugger).
int ZFAssertFailed(const char* inCondition, const char* inFile, int inLine);

// Assertions stay in every build.
#define ZFAssert(cond) ((cond) ? (void)0 : (void)ZFAssertFailed(#cond, __FILE__, __LINE__))

// Formats (at most 2048 characters) and shows a box with button set 0 and the default caption.
int ZFShowMessage(const ZChar* inFormat, ...);
// Formats and shows a box with the caption "Zarnith Message!" and the given button set.
int ZFShowMessageWithButtons(int inButtons, const ZChar* inFormat, ...);

void ZFQSort(void* ioItems, int32 inCount, int32 inElementSize, int (*inCompare)(const void*, const void*));
// *inA when *inB > *inA, else *inB (so equal values give *inB).
float ZFMin(const float* inA, const float* inB);
// When inFlag is non-zero, logs this routine's own file and line.
void ZFLogAssert(int inFlag);

// Text of the most recent fatal error, for the crash report.
extern ZUString gLastFatalErrorText;
