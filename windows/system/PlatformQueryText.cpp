// The text-query dialog: a responder, when one is set, answers in place of the person; else
// the SDL window manager's screen shows the dialog (compat/CompatDialog.h). Without either the
// query counts as cancelled, as a dialog that cannot be shown does, and the log says so.
#include <cstring>
#include <string>

#include "compat/CompatDialog.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/ZUString.h"
#include "foundation/platform/PlatformFunctions.h"

namespace
{
ZFQueryTextResponder sQueryTextResponder = nullptr;

// What the dialog shows and the last text confirmed with OK; it lives as long as the program,
// so an OK on an empty field hands back the previous answer. Standard strings: they must not
// depend on the engine's memory manager at exit.
struct QueryTextState
{
  std::u16string mResult;
  std::u16string mTitle;
  std::u16string mPrompt;
  std::u16string mInitialText;
};

QueryTextState& State()
{
  static QueryTextState sState;
  return sState;
}

std::u16string Copy(const ZChar* inText)
{
  return inText ? std::u16string(inText) : std::u16string();
}
}  // namespace

void ZFSetQueryTextResponder(ZFQueryTextResponder inResponder)
{
  sQueryTextResponder = inResponder;
}

namespace
{
ZFChooseColourResponder sChooseColourResponder = nullptr;
}

void ZFSetChooseColourResponder(ZFChooseColourResponder inResponder)
{
  sChooseColourResponder = inResponder;
}

bool ZFAskChooseColourResponder(uint8* ioColour, bool& outConfirmed)
{
  if (!sChooseColourResponder)
    return false;
  uint8 colour[3] = {0, 0, 0};
  if (ioColour)
    std::memcpy(colour, ioColour, sizeof(colour));
  outConfirmed = ioColour && sChooseColourResponder(colour);
  if (outConfirmed)
    std::memcpy(ioColour, colour, sizeof(colour));
  return true;
}

int32 ZFQueryText(ZUString& outResult, const ZChar* inTitle, const ZChar* inPrompt, const ZChar* inInitialText)
{
  QueryTextState& state = State();
  state.mTitle = Copy(inTitle);
  state.mPrompt = Copy(inPrompt);
  state.mInitialText = Copy(inInitialText);

  std::u16string typed;
  if (sQueryTextResponder)
  {
    ZUString text(state.mInitialText.c_str());
    if (!sQueryTextResponder(state.mTitle.c_str(), state.mPrompt.c_str(), text))
      return 1;
    if (text.GetStringLength() > 0)
      typed = text.GetCString();
  }
  else
  {
    if (!CompatDialogCanShow())
    {
      ZFPrintf(gTextWriter, u"No screen to show the text query \"%ls\" on; it counts as cancelled",
               state.mTitle.c_str());
      return 1;
    }
    if (CompatDialogQueryText(state.mTitle.c_str(), state.mPrompt.c_str(), state.mInitialText.c_str(), &typed) !=
        ECDR_OK)
      return 1;
  }
  // The field holds at most 511 characters; an empty field keeps the earlier answer.
  if (typed.size() > size_t(kCompatQueryTextMaxChars))
    typed.resize(kCompatQueryTextMaxChars);
  if (!typed.empty())
    state.mResult = typed;
  outResult = ZUString(state.mResult.c_str());
  return 0;
}
