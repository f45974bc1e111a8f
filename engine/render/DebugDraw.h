// Debug drawing: on-screen debug texts (and the debug shapes drawn into the shared batch).
#pragma once

#include "engine/render/DebugText.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"

// ---- Debug text ----
// The engine object's list of on-screen debug texts; the engine object points this at its own
// mDebugTextRecords while it exists (render sits below it and cannot name it). Null: no list.
extern ZUArray<ZCDebugTextRecord>* gDebugTextRecords;

// When "ShowDebugText" of [Debug] in Config is 1 (read at every call), keeps inText on screen
// for inDuration seconds of engine time in inColor; otherwise nothing.
void ZRAddDebugText(const ZUString& inText, float inDuration, const ZCByteColor& inColor);
// ---- End of debug text ----
