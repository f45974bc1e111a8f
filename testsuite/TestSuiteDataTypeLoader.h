// The test suite's class binding: registers the test suite's types. Part of loading the engine
// classes at every start.
#pragma once

void TestSuiteDataTypeLoader();
