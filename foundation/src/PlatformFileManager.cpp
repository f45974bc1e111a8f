#include "PlatformFileManager.h"

#include "GlobalFunctions.h"

void ZUPlatformFileManager::ShowReadError()
{
  ZFFatalError(u"Error trying to read file!  Game will now exit.");
}
