// The text-query dialog. No dialog can be shown on these machines, so a responder stands in for
// the person; a query nobody answers counts as cancelled, as a dialog that cannot be shown does.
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
  if (!sQueryTextResponder)
    return 1;
  ZUString text(inInitialText ? inInitialText : u"");
  if (!sQueryTextResponder(inTitle, inPrompt, text))
    return 1;
  // The dialog keeps the earlier result when the field is left empty; it keeps at most 511
  // characters.
  if (text.GetStringLength() > 0)
    outResult = text.GetStringLength() > 511 ? ZUString(text.GetCString(), 511) : text;
  return 0;
}
