// The text-query dialog: a responder, when one is set, answers in place of the person; else
// the SDL window manager's screen shows the dialog (compat/CompatDialog.h). Without either the
// query counts as cancelled, as a dialog that cannot be shown does.
#include <string>

#include "compat/CompatDialog.h"
#include "foundation/core/ZUString.h"
#include "foundation/platform/PlatformFunctions.h"

namespace
{
ZFQueryTextResponder sQueryTextResponder = nullptr;
}  // namespace

void ZFSetQueryTextResponder(ZFQueryTextResponder inResponder)
{
  sQueryTextResponder = inResponder;
}

int32 ZFQueryText(ZUString& outResult, const ZChar* inTitle, const ZChar* inPrompt, const ZChar* inInitialText)
{
  ZUString text(inInitialText ? inInitialText : u"");
  if (sQueryTextResponder)
  {
    if (!sQueryTextResponder(inTitle, inPrompt, text))
      return 1;
  }
  else
  {
    if (!CompatDialogCanShow())
      return 1;
    std::u16string typed;
    if (CompatDialogQueryText(inTitle, inPrompt, inInitialText, &typed) != ECDR_OK)
      return 1;
    text = ZUString(typed.c_str());
  }
  // The dialog keeps the earlier result when the field is left empty; it keeps at most 511
  // characters.
  if (text.GetStringLength() > 0)
    outResult = text.GetStringLength() > 511 ? ZUString(text.GetCString(), 511) : text;
  return 0;
}
