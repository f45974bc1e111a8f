#include "PlatformFileManager.h"

#include <cstdio>
#include <cstdlib>

void ZUPlatformFileManager::ShowReadError()
{
  std::fprintf(stderr, "%s\n", "Error trying to read file!  Game will now exit.");
  std::abort();
}
