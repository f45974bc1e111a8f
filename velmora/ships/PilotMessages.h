// The pilot's message texts (PilotMessages.cpp).
#pragma once

#include "foundation/core/ZUString.h"

// The longest message text kept, in UTF-16 units.
constexpr int32 kPilotMessageMaxUnits = 1024;

// inText cut to at most kPilotMessageMaxUnits units, never inside a surrogate pair.
ZUString ZFCutPilotMessage(const ZUString& inText);
