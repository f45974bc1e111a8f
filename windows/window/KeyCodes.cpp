/*
 * Answers questions about key codes from fixed ranges and from the manager's modifier flags,
 * without asking the system.
 */
#include "windows/window/KeyCodes.h"

#include "engine/ui/PlatformWindowManager.h"

namespace
{
bool IsInKeyCodeRange(int32 inCode, int32 inLow, int32 inHigh)
{
  return inCode >= inLow && inCode <= inHigh;
}
}  // namespace

bool ZFIsTextKeyCode(int32 inKeyCode)
{
  // The ranges include both ends. Code 42 falls between 32 to 41 and 43 to 47 and is refused, as
  // are Shift, Control and Alt (16, 17, 18).
  return IsInKeyCodeRange(inKeyCode, 48, 57) || IsInKeyCodeRange(inKeyCode, 65, 90) || inKeyCode == 8 ||
         inKeyCode == 9 || inKeyCode == 12 || inKeyCode == 13 || inKeyCode == 27 ||
         IsInKeyCodeRange(inKeyCode, 32, 41) || IsInKeyCodeRange(inKeyCode, 43, 47) ||
         IsInKeyCodeRange(inKeyCode, 96, 135) || inKeyCode == 144 || inKeyCode == 145 ||
         IsInKeyCodeRange(inKeyCode, 160, 165) || IsInKeyCodeRange(inKeyCode, 186, 192) ||
         IsInKeyCodeRange(inKeyCode, 219, 222);
}

bool ZFIsModifierKeyDown(const ZUPlatformWindowManager& inManager, int32 inKeyCode)
{
  switch (inKeyCode)
  {
    case EWKC_Shift:
      return inManager.mIsShiftDown != 0;
    case EWKC_Control:
      return inManager.mIsControlDown != 0;
    case EWKC_Alt:
      return inManager.mIsAltDown != 0;
    default:
      return false;
  }
}
