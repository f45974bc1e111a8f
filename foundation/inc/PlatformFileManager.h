// The engine's one door to files and folders.
#pragma once

#include "ZarnithTypes.h"

class ZUPlatformFileManager
{
public:
  // Stops the program: a file delivered fewer bytes than it holds. Does not return.
  [[noreturn]] static void ShowReadError();
};
