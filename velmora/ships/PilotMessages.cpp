// The pilot's messages. A message may come from any peer: it is kept to a bounded length so that
// no caller can grow the HUD's text without end.
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/ships/PilotMessages.h"

ZUString ZFCutPilotMessage(const ZUString& inText)
{
  const int32 length = inText.GetStringLength();
  if (length <= kPilotMessageMaxUnits)
    return inText;
  int32 keep = kPilotMessageMaxUnits;
  // Never keep half of a surrogate pair.
  const ZChar last = inText.GetCString()[keep - 1];
  if (last >= 0xD800 && last <= 0xDBFF)
    --keep;
  return ZUString(inText.GetCString(), keep);
}

ZPInt SkirmishLocalHumanBrain::SetPlayerMessageWithString(const ZUString& inString)
{
  mPlayerMessage = ZFCutPilotMessage(inString);
  return 0;
}
