#include "tests/fuzz/FuzzTarget.h"

#include <cstdio>

[[noreturn]] void ZTFuzzCheckFailed(const char* inCondition, const char* inFile, int inLine)
{
  std::fprintf(stderr, "fuzz check failed: %s at %s:%d\n", inCondition, inFile, inLine);
  std::abort();
}

#include "foundation/core/CRC.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/ZUID.h"

namespace
{
// An assertion is a finding: stop with its text instead of the normal fatal path.
void AbortOnFatalError(const ZChar* inText)
{
  std::fputs("fatal error: ", stderr);
  for (const ZChar* p = inText; *p; ++p)
    std::fputc(*p < 128 ? char(*p) : '?', stderr);
  std::fputc('\n', stderr);
  std::abort();
}
}  // namespace

void ZTFuzzInitOnce()
{
  static bool sDone = false;
  if (sDone)
    return;
  sDone = true;
  ZFSetFatalErrorHook(AbortOnFatalError);
  ZFInitCRCTable();
  ZFInitIDTable();
}
