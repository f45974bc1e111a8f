// The system message box and the stand-in for the in-game one. Nobody may be in front of the
// screen here, so a box is answered by the responder a test installs, or else logged and
// answered with its set's default button. Text and caption reach the log only as arguments.
#include "compat/CompatText.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextFormat.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"

#include "compat/CompatSystem.h"

int gIsSystemMessageBoxUp = 0;

namespace
{
ZFMessageBoxResponder sResponder = nullptr;
ZFMessageBoxRoute sRoute = nullptr;

// Result a headless run gives each button set: its default button.
int DefaultResult(int inButtons)
{
  static const int kDefaults[] = {0, 0, 2, 5, 5, 3, 0};
  return kDefaults[inButtons];
}

int HeadlessAnswer(const ZChar* inText, const ZChar* inCaption, int inButtons)
{
  ZChar line[4096];
  ZFFormat(line, 4096, 2048, u"[MessageBox] %ls: %ls", inCaption, inText);
  if (gTextWriter)
  {
    gTextWriter->WriteLine(line);
    // Nobody is in front of the box: whoever started the run sees it on standard error.
    ZFTellUser(line);
  }
  else
  {
    // No log yet (or any more): the box must still reach someone, quiet or not.
    char utf8[2048 * 3 + 2];
    int32 count = CFWideToUtf8(line, utf8, static_cast<int32>(sizeof(utf8)) - 1);
    utf8[count++] = '\n';
    ZCompatWriteStdErr(utf8, static_cast<size_t>(count));
  }
  const char* forced = ZCompatGetEnv("ZARNITH_MESSAGEBOX_RESULT");
  if (forced && forced[0] >= '0' && forced[0] <= '6' && forced[1] == 0)
    return forced[0] - '0';
  return DefaultResult(inButtons);
}

int ResultFromAnswer(int inAnswer)
{
  switch (inAnswer)
  {
    case EMBA_OK:
      return 0;
    case EMBA_Cancel:
      return 1;
    case EMBA_Abort:
      return 2;
    case EMBA_Retry:
      return 3;
    case EMBA_Ignore:
      return 4;
    case EMBA_Yes:
      return 5;
    case EMBA_No:
      return 6;
    default:
      return 0;
  }
}

// The responder, or the log and the set's default button, answer a box of either kind.
int Answer(const ZChar* inText, const ZChar* inCaption, int inButtons, uint32 inModality)
{
  // Button set 6 has no buttons of its own outside the in-game box: OK and Cancel there.
  static const uint32 kStyles[] = {EMBS_OK,    EMBS_OKCancel,    EMBS_AbortRetryIgnore, EMBS_YesNoCancel,
                                   EMBS_YesNo, EMBS_RetryCancel, EMBS_OKCancel};
  if (!inText)
    inText = u"";
  if (sResponder)
    return ResultFromAnswer(sResponder(inText, inCaption, kStyles[inButtons] | inModality));
  return HeadlessAnswer(inText, inCaption ? inCaption : u"Zarnith Message!", inButtons);
}
}  // namespace

void ZFSetMessageBoxResponder(ZFMessageBoxResponder inResponder)
{
  sResponder = inResponder;
}

void ZFSetMessageBoxRoute(ZFMessageBoxRoute inRoute)
{
  sRoute = inRoute;
}

int ZFShowMessageBox(const ZChar* inText, const ZChar* inCaption, int inButtons)
{
  // The system refuses a box with an unknown button set; its failure reads as 0.
  if (inButtons < 0 || inButtons > 6)
    return 0;
  if (!inText)
    inText = u"";
  if (sRoute)
    return sRoute(inText, inCaption, inButtons);
  return ZFShowSystemMessageBox(inText, inCaption, inButtons);
}

int ZFShowSystemMessageBox(const ZChar* inText, const ZChar* inCaption, int inButtons)
{
  if (inButtons < 0 || inButtons > 6)
    return 0;
  gIsSystemMessageBoxUp = 1;
  const int result = Answer(inText, inCaption, inButtons, EMBS_SystemModal);
  gIsSystemMessageBoxUp = 0;
  return result;
}

int ZFAnswerInGameMessageBox(const ZChar* inText, const ZChar* inCaption, int inButtons)
{
  if (inButtons < 0 || inButtons > 6)
    return 0;
  return Answer(inText, inCaption, inButtons, 0);
}
