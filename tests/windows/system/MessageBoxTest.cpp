/*
 * Checks the system message box through its three outlets: a responder, the log and standard
 * error. The fixture installs RecordingResponder, which stores each call in sLastCall and returns
 * sAnswer, so a test sets sAnswer before the call and reads sLastCall after it. The headless tests
 * remove the responder and look at the logged line, the default answer and the environment
 * variables that change them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/core/GlobalFunctions.h"
#include "tests/common/LogCapture.h"

namespace
{
struct BoxCall
{
  std::u16string mText;
  std::u16string mCaption;
  // Kept apart from the caption, because a null caption and an empty one are both stored as an
  // empty string.
  bool mCaptionIsNull = false;
  uint32 mStyle = 0;
  int mBoxUpFlag = 0;
};

BoxCall sLastCall;
int sCalls = 0;
int sAnswer = EMBA_OK;

int RecordingResponder(const ZChar* inText, const ZChar* inCaption, uint32 inStyle)
{
  ++sCalls;
  sLastCall.mText = inText;
  sLastCall.mCaptionIsNull = inCaption == nullptr;
  sLastCall.mCaption = inCaption ? inCaption : u"";
  sLastCall.mStyle = inStyle;
  // Read while the box counts as open; after the call returns the flag is 0 again.
  sLastCall.mBoxUpFlag = gIsSystemMessageBoxUp;
  return sAnswer;
}

class MessageBoxTest : public testing::Test
{
protected:
  void SetUp() override
  {
    // The recorder's state is shared by the whole file, so each test starts from an empty call and
    // an OK answer.
    sLastCall = BoxCall();
    sCalls = 0;
    sAnswer = EMBA_OK;
    ZFSetMessageBoxResponder(RecordingResponder);
  }
  void TearDown() override { ZFSetMessageBoxResponder(nullptr); }
};
}  // namespace

TEST_F(MessageBoxTest, YesOfAYesNoCancelBoxIsFive)
{
  sAnswer = EMBA_Yes;
  // Button set 3 is Yes, No and Cancel, and Yes reads as 5. This call fills in the default
  // caption, unlike ZFShowMessage, which hands the responder a null one.
  EXPECT_EQ(ZFShowMessageWithButtons(3, u"x"), 5);
  EXPECT_EQ(sLastCall.mText, u"x");
  EXPECT_FALSE(sLastCall.mCaptionIsNull);
  EXPECT_EQ(sLastCall.mCaption, u"Zarnith Message!");
  EXPECT_EQ(sLastCall.mStyle, uint32(EMBS_YesNoCancel | EMBS_SystemModal));
  EXPECT_EQ(sLastCall.mBoxUpFlag, 1);
  EXPECT_EQ(gIsSystemMessageBoxUp, 0);
}

TEST_F(MessageBoxTest, ShowMessageFormatsAndPassesNoCaption)
{
  EXPECT_EQ(ZFShowMessage(u"Missing %ls (%d)", u"ship", 2), 0);
  EXPECT_EQ(sLastCall.mText, u"Missing ship (2)");
  EXPECT_TRUE(sLastCall.mCaptionIsNull);
  EXPECT_EQ(sLastCall.mStyle, uint32(EMBS_OK | EMBS_SystemModal));

  // Outside text goes in as an argument: its '%' are shown, not interpreted.
  ZFShowMessage(u"%ls", u"100% %d %n");
  EXPECT_EQ(sLastCall.mText, u"100% %d %n");

  const std::u16string longText(3000, u'm');
  ZFShowMessageWithButtons(0, u"%ls", longText.c_str());
  // The formatted text is cut to 2048 characters.
  EXPECT_EQ(sLastCall.mText, std::u16string(2048, u'm'));
}

TEST_F(MessageBoxTest, ButtonSetsAndAnswers)
{
  // Indexed by the button set: set 4, for example, must give EMBS_YesNo. Set 6 shows the same
  // buttons as set 1.
  const uint32 styles[] = {EMBS_OK,    EMBS_OKCancel,    EMBS_AbortRetryIgnore, EMBS_YesNoCancel,
                           EMBS_YesNo, EMBS_RetryCancel, EMBS_OKCancel};
  for (int set = 0; set <= 6; ++set)
  {
    SCOPED_TRACE(set);
    ZFShowMessageBox(u"t", nullptr, set);
    EXPECT_EQ(sLastCall.mStyle, styles[set] | EMBS_SystemModal);
  }

  struct AnswerCase
  {
    int mAnswer;
    int mResult;
  };
  // The seven known answers map to 0 to 6 in this order. Values outside them, here 0, 8 and -1,
  // read as 0 like OK.
  const AnswerCase answers[] = {{EMBA_OK, 0},     {EMBA_Cancel, 1}, {EMBA_Abort, 2}, {EMBA_Retry, 3},
                                {EMBA_Ignore, 4}, {EMBA_Yes, 5},    {EMBA_No, 6},    {0, 0},
                                {8, 0},           {-1, 0}};
  for (const AnswerCase& c : answers)
  {
    SCOPED_TRACE(c.mAnswer);
    sAnswer = c.mAnswer;
    // The set stays at 4 even for answers it has no button for, so the result follows from the
    // answer alone.
    EXPECT_EQ(ZFShowMessageBox(u"t", nullptr, 4), c.mResult);
  }

  // A set the system does not know shows nothing and reads as 0.
  sAnswer = EMBA_Yes;
  // The count restarts because the loops above have already called the responder. With Yes as the
  // answer, a box that was shown would return 5 instead of 0.
  sCalls = 0;
  EXPECT_EQ(ZFShowMessageBox(u"t", nullptr, 7), 0);
  EXPECT_EQ(ZFShowMessageBox(u"t", nullptr, -1), 0);
  EXPECT_EQ(sCalls, 0);
}

TEST_F(MessageBoxTest, HeadlessBoxIsLoggedAndAnsweredWithTheDefaultButton)
{
  ZFSetMessageBoxResponder(nullptr);
  ZTestLogCapture log;
  // The default answer per button set: OK (0) for sets 0, 1 and 6, Abort (2) for set 2, Yes (5)
  // for sets 3 and 4, Retry (3) for set 5.
  const int defaults[] = {0, 0, 2, 5, 5, 3, 0};
  for (int set = 0; set <= 6; ++set)
  {
    SCOPED_TRACE(set);
    EXPECT_EQ(ZFShowMessageBox(u"Continue?", nullptr, set), defaults[set]);
  }
  // One line for each of the seven boxes; without a caption the default one is logged.
  ASSERT_EQ(log.Lines().size(), 7u);
  EXPECT_EQ(log.Lines()[0], u"[MessageBox] Zarnith Message!: Continue?");

  ZFShowMessageBox(u"body", u"Title", 0);
  EXPECT_EQ(log.Lines().back(), u"[MessageBox] Title: body");

  // The environment can choose the answer of an unattended run.
  setenv("ZARNITH_MESSAGEBOX_RESULT", "6", 1);
  // 6 is the code for No, so the variable overrides the default Yes of set 4.
  EXPECT_EQ(ZFShowMessageBox(u"Save?", nullptr, 4), 6);
  setenv("ZARNITH_MESSAGEBOX_RESULT", "9", 1);  // not a result code: the default stands
  EXPECT_EQ(ZFShowMessageBox(u"Save?", nullptr, 4), 5);
  // The variable would otherwise stay set for the rest of the process and answer the boxes of
  // later tests.
  unsetenv("ZARNITH_MESSAGEBOX_RESULT");
}

TEST_F(MessageBoxTest, HeadlessBoxAlsoReachesWhoeverStartedTheRunUnlessQuiet)
{
  // A headless run has nobody in front of the box: the line goes to standard error as well.
  ZFSetMessageBoxResponder(nullptr);
  struct Case
  {
    const char* mQuiet;
    const char* mErrorOutput;
  };
  // A null entry stands for an unset variable. "0" still prints, and "1" silences standard error.
  const Case cases[] = {
      {nullptr, "[MessageBox] Title: Shields down\n"},
      {"0", "[MessageBox] Title: Shields down\n"},
      {"1", ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mQuiet ? c.mQuiet : "(unset)");
    if (c.mQuiet)
      setenv("ZARNITH_QUIET", c.mQuiet, 1);
    else
      unsetenv("ZARNITH_QUIET");
    // A new capture for each case, so the line count below starts from zero.
    ZTestLogCapture log;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ZFShowMessageBox(u"Shields down", u"Title", 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.mErrorOutput);
    // Quiet affects standard error alone; the log gets its line in all three cases.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], u"[MessageBox] Title: Shields down");
  }
  unsetenv("ZARNITH_QUIET");
}

TEST_F(MessageBoxTest, HeadlessBoxWithoutALogGoesToStdErr)
{
  // Before the log exists a headless box must still be seen by someone.
  ZFSetMessageBoxResponder(nullptr);
  ZUMultiTextWriter* saved = gTextWriter;
  // With no writer there is no log to take the line, as before start-up.
  gTextWriter = nullptr;
  testing::internal::CaptureStderr();
  const int result = ZFShowMessageBox(u"No config \xFC", nullptr, 2);
  const std::string errorOutput = testing::internal::GetCapturedStderr();
  gTextWriter = saved;
  EXPECT_EQ(result, 2);
  // Standard error gets UTF-8: the single character U+00FC comes out as the two bytes C3 BC. The
  // answer is still the default of set 2.
  EXPECT_EQ(errorOutput, "[MessageBox] Zarnith Message!: No config \xC3\xBC\n");
}
