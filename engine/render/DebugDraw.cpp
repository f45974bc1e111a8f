#include "engine/render/DebugDraw.h"

#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"

// ---- Debug text ----
ZUArray<ZCDebugTextRecord>* gDebugTextRecords = nullptr;

void ZRAddDebugText(const ZUString& inText, float inDuration, const ZCByteColor& inColor)
{
  if (gIniCache.GetInt(u"Config", u"Debug", u"ShowDebugText", 0) != 1 || !gDebugTextRecords)
    return;
  ZCDebugTextRecord record;
  record.mText = inText;
  record.mExpirationTime = gTotalTime + inDuration;
  record.mColor = inColor;
  gDebugTextRecords->Append(record);
}
// ---- End of debug text ----
