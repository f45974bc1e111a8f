// The in-engine test runner: the command line "test <group>" runs one group of tests.
#pragma once

#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

// Failed checks of the current run.
extern int32 gTestFailureCount;

// Runs the group the word names (an empty word means "all"; any letter case). Returns only when
// no check failed; otherwise the failure count is logged and the process ends with status 1.
// The word is rewritten in place to the form the log shows.
void RunTestSuite(ZUString& ioTestName);
