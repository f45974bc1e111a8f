// The in-engine tests: the suites the runner picks by word, every test they run, and the
// check that reports a failure and lets the test go on.
//
// Every check adds one to gTestCheckCount; a failed check adds one to gTestFailureCount and logs
// one line:
//   Test at <source>(<line>) failed: <the check as written>[. Details: <text>]
// <source> is the test file's own constant kTestSourceFile (".\Src\TestArrays" and so on),
// <line> the check's line. The check's text is printed as an argument, never used as a format,
// so a check holding '%' prints as written.
#pragma once

#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/ZarnithTypes.h"
#include "testsuite/TestRunner.h"

struct ZCVector3;

// Wide text, spelled as the checks print it.
#define TEXT(text) u##text

// Counts and logs one failed check.
void ZFReportTestFailure(const ZChar* inSourceFile, int32 inLine, const ZChar* inExpression);
// The same with ". Details: " and inDetailsFormat formatted with the arguments that follow.
void ZFReportTestFailureWithDetails(const ZChar* inSourceFile, int32 inLine, const ZChar* inExpression,
                                    const ZChar* inDetailsFormat, ...);

// A counted check: on failure reports the expression exactly as written here and goes on.
#define ZTEST_CHECK(...) \
  (++gTestCheckCount, (__VA_ARGS__) ? (void)0 : ZFReportTestFailure(kTestSourceFile, __LINE__, u"" #__VA_ARGS__))

// A counted check with details: ZTEST_CHECK_DETAILS(condition, u"x = %d", x).
#define ZTEST_CHECK_DETAILS(condition, ...)          \
  (++gTestCheckCount, (condition) ? (void)0           \
                                  : ZFReportTestFailureWithDetails(kTestSourceFile, __LINE__, u"" #condition, __VA_ARGS__))

// A fatal check: on failure the assertion routine stops the whole run with the expression
// exactly as written here, the file's narrow kFatalSourceFile ("TestReflection", ...) and the line.
#define ZTEST_FATAL(...) \
  (++gTestCheckCount, (__VA_ARGS__) ? (void)0 : (void)ZFAssertFailed(#__VA_ARGS__, kFatalSourceFile, __LINE__))

// The math tests' pi, as the checks spell it.
inline constexpr float PI = 3.1415927f;

// True when each component of a - b is within the tolerance; a difference that is not a number
// fails.
bool RoughTestVec3Equality(const ZCVector3& a, const ZCVector3& b, float inTolerance = 0.001f);

// ---- Suites (words "all", "mem", "reflection", "math") ----
void TestAll();
void TestDynamicMemory();
void TestReflectionSystem();
void TestMath();

// ---- Tests ----
void TestArrays();
void TestStringFormat();
void TestTrees();
void TestRingBuffer();
void TestMemoryPool();
void TestZLib();
void TestFlash();
void TestCrazyMI();
void TestEarClip();
void TestMultiStream();
void TestReflection();
void TestGC();
void TestInterpolators();
void TestUserFunction();

void TestMiscMath();
void TestGeometry();
void TestQuaternions();
void TestDefaultValues();
void TestFiles();
void TestAudio();

void TestNavMesh();

// The "net" suite: the transport over loopback, the server on [Net] PCGamePort (TestNet.cpp).
void TestNetTransport();
