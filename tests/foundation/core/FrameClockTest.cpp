// The frame clock (fixed steps, the 0.2 s limit outside the editor, time scale, the broken
// clock stop, the shader time vector, resolution after a long run) and quit requests (only
// code 0 offers the editor's modified containers; Cancel keeps the program running).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/core/Clock.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/RunningFlag.h"
#include "foundation/math/ZarnithConstants.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ReflectionTestSupport.h"

namespace
{
// Keeps every clock global as the test found it.
class FrameClockTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (gSecondsPerTick == 0.0)
      ZFInitPlatform();
    ZFGetTime();
  }
  void TearDown() override
  {
    gIsEditor = mIsEditor;
    gFixedFrameTime = mFixed;
    gTimeScale = mScale;
    gLastClockTime = mLast;
    gTotalTime = mTotal;
    gGameTime = mGame;
    gFrameDeltaTime = mDelta;
    gTimeVector = mVector;
    gClockStart = mClockStart;
  }

  // Makes the previous frame inSecondsAgo seconds old.
  static void PreviousFrameAgo(double inSecondsAgo) { gLastClockTime = ZFGetTime() - inSecondsAgo; }

  int32 mIsEditor = gIsEditor;
  float mFixed = gFixedFrameTime;
  float mScale = gTimeScale;
  double mLast = gLastClockTime;
  float mTotal = gTotalTime;
  float mGame = gGameTime;
  float mDelta = gFrameDeltaTime;
  ZCVector4 mVector = gTimeVector;
  int64 mClockStart = gClockStart;
};

TEST_F(FrameClockTest, FixedStepsAndTheLimitOutsideTheEditor)
{
  struct Case
  {
    const char* name;
    int32 editor;
    float fixed;
    double secondsAgo;
    float scale;
    float lowest;
    float highest;
  };
  const Case cases[] = {
      {"fixed", 0, 0.0166f, 5.0, 1.0f, 0.0166f, 0.0166f},
      {"fixed in the editor", 1, 0.0166f, 5.0, 1.0f, 0.0166f, 0.0166f},
      {"fixed steps are limited too", 0, 0.5f, 0.0, 1.0f, 0.2f, 0.2f},
      {"stall limited", 0, 0.0f, 5.0, 1.0f, 0.2f, 0.2f},
      {"stall in the editor", 1, 0.0f, 5.0, 1.0f, 5.0f, 7.0f},
      {"time scale", 1, 0.0f, 1.0, 0.25f, 0.25f, 0.5f},
  };
  for (const Case& c : cases)
  {
    gIsEditor = c.editor;
    gFixedFrameTime = c.fixed;
    gTimeScale = c.scale;
    gTotalTime = 10.0f;
    gGameTime = 1.0f;
    PreviousFrameAgo(c.secondsAgo);
    const double lastBefore = gLastClockTime;

    ZFUpdateFrameTime();
    EXPECT_GE(gFrameDeltaTime, c.lowest) << c.name;
    EXPECT_LE(gFrameDeltaTime, c.highest) << c.name;
    EXPECT_EQ(gTotalTime, 10.0f + gFrameDeltaTime) << c.name;
    EXPECT_EQ(gGameTime, 1.0f + gFrameDeltaTime) << c.name;
    // A fixed step does not read the clock.
    if (c.fixed != 0.0f)
    {
      EXPECT_EQ(gLastClockTime, lastBefore) << c.name;
    }
    else
    {
      EXPECT_GT(gLastClockTime, lastBefore) << c.name;
    }
  }
}

TEST_F(FrameClockTest, TimeVectorFollowsTheTotalTime)
{
  gIsEditor = 0;
  gFixedFrameTime = 0.125f;
  gTotalTime = 12.5f;
  ZFUpdateFrameTime();
  EXPECT_EQ(gTimeVector.mX, 12.625f);
  EXPECT_EQ(gTimeVector.mY, ZFCos(12.625f));
  EXPECT_EQ(gTimeVector.mZ, 0.625f);
  EXPECT_EQ(gTimeVector.mW, 1.0f);
}

TEST_F(FrameClockTest, LateBackwardStepsAreTakenAsTheyAre)
{
  gIsEditor = 0;
  gFixedFrameTime = 0.0f;
  gTotalTime = 5.0f;
  PreviousFrameAgo(-1.0);
  ZFUpdateFrameTime();
  EXPECT_LT(gFrameDeltaTime, -0.9f);
  EXPECT_LT(gTotalTime, 4.1f);
}

TEST_F(FrameClockTest, FrameStepsKeepTheirResolutionAfterADay)
{
  // As if the first clock reading was a day ago: a float of seconds would only step in
  // 7.8 ms units by now.
  gClockStart = ZFGetPerformanceCounter() - int64(86400.0 / gSecondsPerTick);
  gIsEditor = 0;
  gFixedFrameTime = 0.0f;
  gTotalTime = 86400.0f;
  PreviousFrameAgo(0.001);
  const double lastBefore = gLastClockTime;
  ZFUpdateFrameTime();
  EXPECT_GT(gFrameDeltaTime, 0.0009f);
  EXPECT_NEAR(gFrameDeltaTime, gLastClockTime - lastBefore, 1e-6);
  // Not a whole number of the 1/128 s steps a float clock would be left with.
  EXPECT_NE(std::fmod(double(gFrameDeltaTime), 0.0078125), 0.0);
}

using FrameClockDeathTest = FrameClockTest;

TEST_F(FrameClockDeathTest, ABrokenClockInTheFirstSecondsStopsTheProgram)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // The box goes to standard error with no log.
        gTextWriter = nullptr;
        ZFSetMessageBoxResponder(nullptr);
        gFixedFrameTime = 0.0f;
        gTotalTime = 2.9f;
        gLastClockTime = ZFGetTime() + 1.0;
        ZFUpdateFrameTime();
      },
      testing::ExitedWithCode(1), "\\[MessageBox\\] Zarnith Message!: \\[NegativeDeltaTime\\]");
}

// Quit requests, with a person answering the save offer through the message-box responder.
std::vector<std::u16string> sBoxTexts;
int sAnswer = EMBA_Cancel;

int Answer(const ZChar* inText, const ZChar* inCaption, uint32 inStyle)
{
  sBoxTexts.push_back(inText);
  EXPECT_EQ(std::u16string(inCaption), u"Zarnith Message!");
  EXPECT_EQ(inStyle, uint32(EMBS_YesNoCancel | EMBS_SystemModal));
  return sAnswer;
}

class QuitTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ZTInitReflectionOnce();
    mKeepMarks = std::make_unique<ZTKeepPostLoadedMarks>();
    // Only the containers of this test count as modified.
    for (ZOObject* object : ZOObject::sObjectTable)
      if (object && object->IsOfClass(ZOContainer::sClass))
        static_cast<ZOContainer*>(object)->mNeedsSave = 0;
    sBoxTexts.clear();
    ZFSetMessageBoxResponder(Answer);
    gIsRunning = 1;
    gExitCode = 0;
  }
  void TearDown() override
  {
    for (ZOContainer* container : mMade)
      container->mNeedsSave = 0;
    ZFSetMessageBoxResponder(nullptr);
    gIsEditor = mIsEditor;
    gIsRunning = 1;
    gExitCode = 0;
  }

  ZOContainer* Modified(const ZChar* inName)
  {
    ZOContainer* container = static_cast<ZOContainer*>(
        ZFCreateObject(ZOContainer::sClass, ZTUniqueID(inName), nullptr, nullptr, nullptr, 0));
    container->mNeedsSave = 1;
    // Loaded in the editor: a save goes straight to the file dialog.
    container->SetFlags(EOF_IsLoadedForEditing);
    mMade.push_back(container);
    return container;
  }

  static std::u16string Name(ZOContainer* inContainer) { return inContainer->mID.ToString().GetCString(); }

  int32 mIsEditor = gIsEditor;
  std::vector<ZOContainer*> mMade;
  std::unique_ptr<ZTKeepPostLoadedMarks> mKeepMarks;
};

TEST_F(QuitTest, OnlyCodeZeroInTheEditorOffersToSave)
{
  struct Case
  {
    const char* name;
    int32 editor;
    int32 code;
    int answer;
    int32 running;
    int32 exitCode;
    size_t boxes;
  };
  const Case cases[] = {
      {"non-zero code quits at once", 1, 3, EMBA_Cancel, 0, 3, 0},
      {"outside the editor", 0, 0, EMBA_Cancel, 0, 0, 0},
      {"cancel keeps running", 1, 0, EMBA_Cancel, 1, 0, 1},
      {"no quits without saving", 1, 0, EMBA_No, 0, 0, 1},
      // No file and the name dialog cancelled: the quit is refused rather than the changes lost.
      {"a save that did not go through keeps running", 1, 0, EMBA_Yes, 1, 0, 1},
  };
  ZTestLogCapture log;
  const std::u16string offer = u"Save '" + Name(Modified(u"QuitLevel")) + u"' before quitting?";
  for (const Case& c : cases)
  {
    gIsRunning = 1;
    gExitCode = 0;
    sBoxTexts.clear();
    gIsEditor = c.editor;
    sAnswer = c.answer;
    ZFRequestQuit(c.code);
    EXPECT_EQ(ZFIsRunning(), c.running) << c.name;
    EXPECT_EQ(gExitCode, c.exitCode) << c.name;
    ASSERT_EQ(sBoxTexts.size(), c.boxes) << c.name;
    if (c.boxes)
    {
      EXPECT_EQ(sBoxTexts[0], offer) << c.name;
    }
  }
}

TEST_F(QuitTest, EveryModifiedContainerIsOfferedInTableOrder)
{
  gIsEditor = 1;
  const std::u16string first = Name(Modified(u"FirstLevel"));
  Modified(u"MyShaderTable");  // shader tables are saved by the engine itself
  Modified(u"SecondLevel")->mNeedsSave = 0;
  const std::u16string third = Name(Modified(u"ThirdLevel"));
  sAnswer = EMBA_No;
  EXPECT_EQ(ZFPromptSaveContainersBeforeQuit(), 1);
  const std::vector<std::u16string> expected = {u"Save '" + first + u"' before quitting?",
                                                u"Save '" + third + u"' before quitting?"};
  EXPECT_EQ(sBoxTexts, expected);

  // Cancel stays, and asks no more: a later answer can never overrule it.
  sBoxTexts.clear();
  sAnswer = EMBA_Cancel;
  EXPECT_EQ(ZFPromptSaveContainersBeforeQuit(), 0);
  EXPECT_EQ(sBoxTexts, std::vector<std::u16string>{u"Save '" + first + u"' before quitting?"});
}
}  // namespace
