// Process-wide texts filled during start-up.
#pragma once

#include "ZUString.h"

// The whole command line; start-up stores it first, later switches are tests on it.
extern ZUString gCommandLine;
// Localised button and caption texts of message boxes, set during engine initialisation.
extern ZUString gOkayButtonText;
extern ZUString gMessageTitleText;
