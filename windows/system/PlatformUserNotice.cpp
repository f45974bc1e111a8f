// Lines for the person who started the program, on standard error beside the run log: nobody
// reads a headless run's log while it runs.
#include "compat/CompatFile.h"
#include "compat/CompatText.h"
#include "foundation/core/ZUString.h"
#include "foundation/platform/PlatformFunctions.h"

#include <string>

#include "compat/CompatSystem.h"

namespace
{
bool IsQuiet()
{
  const char* value = ZCompatGetEnv("ZARNITH_QUIET");
  return value && value[0] == '1' && value[1] == 0;
}
}  // namespace

void ZFTellUser(const ZChar* inText)
{
  if (!inText || IsQuiet())
    return;
  ZFWriteErrorLine(inText);
}

ZUString ZFGetHostPath(const ZChar* inPath)
{
  return ZUString(CFUtf8ToWide(CFToHostPath(inPath ? inPath : u"").c_str()).c_str());
}
