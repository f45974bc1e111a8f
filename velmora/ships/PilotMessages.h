// The pilot's message texts and queue (PilotMessages.cpp).
#pragma once

#include "foundation/core/ZUString.h"

// The longest message text kept, in UTF-16 units.
constexpr int32 kPilotMessageMaxUnits = 1024;
// The most faction messages a pilot keeps queued.
constexpr int32 kFactionMessageQueueMax = 64;
// The frame of "iFactionMSG" at which the message is fully shown.
constexpr int32 kFactionMessageOpenFrame = 18;

// inText cut to at most kPilotMessageMaxUnits units, never inside a surrogate pair.
ZUString ZFCutPilotMessage(const ZUString& inText);
