// Entry point of the program: the platform's main hands the command line to the engine as one
// wide string, as the engine expects it.
#include "compat/CompatText.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/ZUString.h"

namespace
{
ZUString JoinCommandLine(int inArgCount, char** inArgs)
{
  ZUString line;
  for (int i = 1; i < inArgCount; ++i)
  {
    // Arguments arrive as UTF-8; a word longer than this is cut rather than overrun.
    ZChar word[4096];
    CFUtf8ToWide(inArgs[i], word, 4096);
    if (i > 1)
      line += ZUString(u" ");
    line += ZUString(word);
  }
  return line;
}
}  // namespace

int main(int inArgCount, char** inArgs)
{
  const ZUString commandLine = JoinCommandLine(inArgCount, inArgs);
  // The game module this program runs: the file manager finds its data folder by this name.
  ZFInitFoundation(commandLine.GetCString(), u"Velmora");
  ZFShutdownFoundation();
  return 0;
}
