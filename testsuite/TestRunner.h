// The in-engine test runner: the command line "test <word>" runs the suite the word names.
#pragma once

#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"

// Failed checks of the current run; only the main thread touches it.
extern int32 gTestFailureCount;
// Checks the current run has made, failed or not (a suite whose tests are not built makes none).
extern int32 gTestCheckCount;

// One row of the runner's table: the suite word and what it runs.
struct ZCTestSuiteEntry
{
  const ZChar* mWord;
  void (*mRun)();
};

// The suite words in the order they are matched.
extern ZCTestSuiteEntry gTestSuites[14];

// Runs the suite the word names (an empty word means "all"; any letter case). The word is
// rewritten in place to the form the log shows. Returns only when no check failed, after logging
// how many checks ran; otherwise the failure count is logged and the process ends with status 1.
// A word that names no suite runs nothing: it is told on standard error, with the suite words,
// and the process ends with status 1 (a run that tested nothing did not succeed).
void RunTestSuite(ZUString& ioTestName);
