#include <gtest/gtest.h>

#include "compat/CompatText.h"
#include "foundation/core/Clock.h"
#include "foundation/core/Random.h"
#include "foundation/core/TextWriter.h"
#include "foundation/math/TrigTables.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/AngleTablesFixture.h"
#include "tests/testsuite/TestSuiteTypesFixture.h"
#include "testsuite/TestRunner.h"
#include "testsuite/TestSuite.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

static const ZChar* const kTestSourceFile = u".\\Src\\RunnerTest";
static const char* const kFatalSourceFile = "RunnerTest";

namespace
{
std::string ToUtf8(const ZChar* inText)
{
  char utf8[4096 * 3 + 1];
  CFWideToUtf8(inText, utf8, int32(sizeof(utf8)));
  return utf8;
}

class RecordingWriter : public ZUTextWriter
{
public:
  using ZUTextWriter::WriteLine;
  void WriteLine(const ZChar* inText) override { mLines.push_back(ToUtf8(inText)); }
  std::vector<std::string> mLines;
};

// Death tests read standard error.
class StdErrWriter : public ZUTextWriter
{
public:
  using ZUTextWriter::WriteLine;
  void WriteLine(const ZChar* inText) override { std::fprintf(stderr, "%s\n", ToUtf8(inText).c_str()); }
};

// Records the log of each test and restores the runner's table afterwards. As the program's
// start-up leaves them: the angle tables exist for the math suite of "all", and the engine's and
// the test suite's types are bound for its reflection suite (which makes objects from the test
// module's templates and collects them).
class RunnerTest : public ZTTestSuiteTypesTest
{
protected:
  static void SetUpTestSuite() { ZTAngleTables::Acquire(); }
  static void TearDownTestSuite() { ZTAngleTables::Release(); }
  void SetUp() override
  {
    ZTTestSuiteTypesTest::SetUp();
    mWriter = new RecordingWriter;
    gTextWriter->AddWriter(mWriter);
    std::copy(std::begin(gTestSuites), std::end(gTestSuites), mSavedSuites);
  }
  void TearDown() override
  {
    std::copy(std::begin(mSavedSuites), std::end(mSavedSuites), gTestSuites);
    gTextWriter->mWriters.Remove(mWriter);
    delete mWriter;
    ZTTestSuiteTypesTest::TearDown();
  }

  // Points the row of inWord at inRun.
  static void Replace(const ZChar* inWord, void (*inRun)())
  {
    for (ZCTestSuiteEntry& entry : gTestSuites)
      if (std::u16string(entry.mWord) == inWord)
        entry.mRun = inRun;
  }

  const std::vector<std::string>& Lines() const { return mWriter->mLines; }

  RecordingWriter* mWriter = nullptr;
  ZCTestSuiteEntry mSavedSuites[14];
};

std::vector<int32> gDrawn;
void DrawThree()
{
  for (int i = 0; i < 3; ++i)
    gDrawn.push_back(ZFRand());
}

void FailTwoOfThree()
{
  ZTEST_CHECK( 1 + 1 == 3 );
  ZTEST_CHECK( 2 + 2 == 4 );
  ZTEST_CHECK( 100 % 7 == 0 );
}
}  // namespace

// Each word: the log between the banner and the success line, exactly. The word is shown as
// the runner rewrote it.
TEST_F(RunnerTest, WordsRunTheirSuiteAndReportCompletion)
{
  struct Case
  {
    const ZChar* word;
    const char* shown;
    std::vector<std::string> between;
  } cases[] = {
      {u"MEM", "mem", {}},
      {u"zlib", "zlib", {}},
      {u"Flash", "flash", {}},
      {u"crazymi", "crazymi", {"myNum: 9"}},
      {u"earclip", "earclip", {"A tri: 2, 3, 4"}},
      {u"multistream", "multistream", {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.shown);
    mWriter->mLines.clear();
    ZUString word(c.word);
    RunTestSuite(word);
    EXPECT_EQ(gTestFailureCount, 0);
    EXPECT_EQ(ToUtf8(word.GetCString()), c.shown);
    std::vector<std::string> expected = {std::string("Begining Test Suite: ") + c.shown};
    expected.insert(expected.end(), c.between.begin(), c.between.end());
    expected.push_back(std::string("Test Suite: ") + c.shown + " ran " + std::to_string(gTestCheckCount) +
                       " checks");
    expected.push_back(std::string("Sucessfully Completed Test Suite: ") + c.shown);
    EXPECT_EQ(Lines(), expected);
  }
}

// The count line tells a suite that checked something from one that checked nothing (its tests
// not built yet, or an empty body): every kind of check counts, passed or failed.
TEST_F(RunnerTest, SuccessLineIsPrecededByTheNumberOfChecksRun)
{
  Replace(u"multistream", [] {
    ZTEST_CHECK( 1 + 1 == 2 );
    ZTEST_CHECK_DETAILS( 2 + 2 == 4, u"sum = %d", 4 );
    ZTEST_FATAL( 3 + 3 == 6 );
  });
  struct Case
  {
    const ZChar* mWord;
    const char* mCountLine;
  } const cases[] = {
      {u"multistream", "Test Suite: multistream ran 3 checks"},
      {u"audio", "Test Suite: audio ran 0 checks"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mCountLine);
    mWriter->mLines.clear();
    ZUString word(c.mWord);
    RunTestSuite(word);
    ASSERT_GE(Lines().size(), 2u);
    EXPECT_EQ(Lines()[Lines().size() - 2], c.mCountLine);
  }
}

// A word that names no suite (only the exact word matches) tested nothing: it says so on
// standard error with the suite words, never reports success, and ends with status 1.
TEST_F(RunnerTest, WordNamingNoSuiteEndsWithStatusOne)
{
  for (const ZChar* given : {u"bogus", u"all "})
  {
    ZUString word(given);
    const std::string shown = ToUtf8(given);
    EXPECT_EXIT(
        {
          gTextWriter->AddWriter(new StdErrWriter);
          RunTestSuite(word);
          std::fprintf(stderr, "returned\n");
        },
        testing::ExitedWithCode(1),
        "Begining Test Suite: " + shown + "\n" +
            "no test suite named '" + shown + "'\n"
            "test suites: all, files, net, mem, reflection, math, geometry, audio, multistream, crazymi, zlib, "
            "flash, earclip, navmesh\n"
            // Once through the log, once on standard error.
            "no test suite named '" + shown + "'\n"
            "test suites: all, files, net, mem, reflection, math, geometry, audio, multistream, crazymi, zlib, "
            "flash, earclip, navmesh\n$");
  }
}

// No word means "all": the eight labels in order, the network label straight before the next.
TEST_F(RunnerTest, EmptyWordRunsAllWithItsLabelsInOrder)
{
  // The nav-mesh test needs the program's world (octree, universe, the engine's cube); the
  // program's own run of "all" and "navmesh" covers it.
  Replace(u"navmesh", [] {});
  ZUString word;
  RunTestSuite(word);
  EXPECT_EQ(ToUtf8(word.GetCString()), "all");
  EXPECT_EQ(gTestFailureCount, 0);
  ASSERT_FALSE(Lines().empty());
  EXPECT_EQ(Lines().front(), "Begining Test Suite: all");
  EXPECT_EQ(Lines().back(), "Sucessfully Completed Test Suite: all");
  const std::vector<std::string> labels = {"TestNetworking", "TestDynamicMemory", "TestReflectionSystem",
                                           "TestMath",       "TestCrazyMI",       "TestZLib",
                                           "TestNavMesh",    "TestMemoryPool"};
  std::vector<std::string> found;
  for (const std::string& line : Lines())
  {
    EXPECT_EQ(line.find("failed:"), std::string::npos) << line;
    if (std::find(labels.begin(), labels.end(), line) != labels.end())
      found.push_back(line);
  }
  EXPECT_EQ(found, labels);
  auto networking = std::find(Lines().begin(), Lines().end(), "TestNetworking");
  ASSERT_NE(networking, Lines().end());
  EXPECT_EQ(*(networking + 1), "TestDynamicMemory");
  EXPECT_NE(std::find(Lines().begin(), Lines().end(), "myNum: 9"), Lines().end());
}

// Every run starts from seed 12: the same draws each time.
TEST_F(RunnerTest, EveryRunDrawsTheSameNumbers)
{
  Replace(u"multistream", DrawThree);
  gDrawn.clear();
  ZFSeedRandom(1);
  ZUString first(u"multistream");
  RunTestSuite(first);
  ZUString second(u"multistream");
  RunTestSuite(second);
  EXPECT_EQ(gDrawn, (std::vector<int32>{77, 5628, 6232, 77, 5628, 6232}));
}

// The check's text is printed as written, '%' included, and never read as a format.
TEST_F(RunnerTest, FailedCheckReportsItsTextAndLine)
{
  gTestFailureCount = 0;
  const int line = __LINE__ + 1;
  ZTEST_CHECK( 100 % 7 == 0 );
  ZTEST_CHECK( 100 % 5 == 0 );
  const int detailsLine = __LINE__ + 1;
  ZTEST_CHECK_DETAILS( 1 + 1 == 3, u"sum = %d, %ls%%", 2, u"%s" );
  EXPECT_EQ(gTestFailureCount, 2);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "Test at .\\Src\\RunnerTest(" + std::to_string(line) + ") failed: 100 % 7 == 0",
                         "Test at .\\Src\\RunnerTest(" + std::to_string(detailsLine) +
                             ") failed: 1 + 1 == 3. Details: sum = 2, %s%",
                     }));
  gTestFailureCount = 0;
}

// Two failed checks: both reported, then the count naming TestAll, and status 1 at once.
TEST_F(RunnerTest, FailedChecksEndTheProcessWithStatusOne)
{
  Replace(u"mem", FailTwoOfThree);
  ZUString word(u"mem");
  EXPECT_EXIT(
      {
        gTextWriter->AddWriter(new StdErrWriter);
        RunTestSuite(word);
        std::fprintf(stderr, "returned\n");
      },
      testing::ExitedWithCode(1),
      "Begining Test Suite: mem\n"
      "Test at \\.\\\\Src\\\\RunnerTest\\([0-9]+\\) failed: 1 \\+ 1 == 3\n"
      "Test at \\.\\\\Src\\\\RunnerTest\\([0-9]+\\) failed: 100 % 7 == 0\n"
      "2 Failures Running Test Suite: TestAll\n$");
}
