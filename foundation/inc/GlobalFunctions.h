// Process-wide services every module calls: assertions, fatal errors, message boxes.
#pragma once

#include "ZarnithTypes.h"

// Reports a failed condition: logs the text and stops the process (returns only under a debugger).
int ZFAssertFailed(const char* inCondition, const char* inFile, int inLine);

// Reports a fatal error (wide printf format): logs the text and stops the process (returns only
// under a debugger, and the caller then goes on).
int ZFFatalError(const ZChar* inFormat, ...);

// Assertions stay in every build.
#define ZFAssert(cond) \
  ((cond) ? (void)0 : (void)ZFAssertFailed(#cond, __FILE__, __LINE__))
