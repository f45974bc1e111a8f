// The engine's one door to files and folders.
#pragma once

#include "ZarnithTypes.h"

class ZUPlatformFileManager
{
public:
  // Stops the program through the fatal-error routine: a file delivered fewer bytes than
  // it holds (returns only under a debugger).
  static void ShowReadError();
};
