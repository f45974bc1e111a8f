// The in-engine test runner: the command line "test <word>" runs the suite the word names.
#pragma once

#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

// Failed checks of the current run; only the main thread touches it.
extern int32 gTestFailureCount;

// One row of the runner's table: the suite word and what it runs.
struct ZCTestSuiteEntry
{
  const ZChar* mWord;
  void (*mRun)();
};

// The suite words in the order they are matched.
extern ZCTestSuiteEntry gTestSuites[14];

// Runs the suite the word names (an empty word means "all"; any letter case; an unknown word
// runs nothing). The word is rewritten in place to the form the log shows. Returns only when
// no check failed; otherwise the failure count is logged and the process ends with status 1.
void RunTestSuite(ZUString& ioTestName);
