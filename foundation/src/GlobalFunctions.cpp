/*
 * Reports a failed assertion on standard error, then aborts without returning.
 */
#include "GlobalFunctions.h"

#include <cstdio>
#include <cstdlib>

int ZFAssertFailed(const char* inCondition, const char* inFile, int inLine)
{
  std::fprintf(stderr, "Failure: %s \n%s(%d) \n", inCondition, inFile, inLine);
  std::abort();
}
