// The designer errors a test provokes on purpose: the texts of the message boxes (each answered
// OK) and of the fatal errors, which return to the caller instead of ending the program. A
// fixture derives from it, calls CaptureDesignerStops in SetUp and ReleaseDesignerStops in TearDown.
#pragma once

#include <string>
#include <vector>

#include "foundation/platform/PlatformFunctions.h"

struct ZTDesignerStops
{
  static std::vector<std::u16string>& Fatals()
  {
    static std::vector<std::u16string> sFatals;
    return sFatals;
  }
  static std::vector<std::u16string>& Boxes()
  {
    static std::vector<std::u16string> sBoxes;
    return sBoxes;
  }
  // Empties both lists and installs the hook and the responder that fill them.
  static void CaptureDesignerStops()
  {
    Fatals().clear();
    Boxes().clear();
    ZFSetFatalErrorHook([](const ZChar* inText) { Fatals().push_back(inText); });
    ZFSetMessageBoxResponder([](const ZChar* inText, const ZChar*, uint32) {
      Boxes().push_back(inText);
      return int(EMBA_OK);
    });
  }
  // The program's own handling again.
  static void ReleaseDesignerStops()
  {
    ZFSetFatalErrorHook(nullptr);
    ZFSetMessageBoxResponder(nullptr);
  }
};
