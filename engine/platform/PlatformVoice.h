// The voice layer's start-up and shutdown as the engine calls them; the platform layer
// (windows/online/WindowsVoice) defines them and installs the avatars' voice hooks.
#pragma once

#include "foundation/core/ZarnithTypes.h"

// 1 at program start; cleared when the online platform does not start, and by [Audio]
// EnableVoice other than 1. While it is 0 every voice operation answers nothing.
extern int32 gVoiceEnabled;

// After the audio driver started: reads [Audio] EnableVoice, starts recording, allocates the
// decode buffer and installs the voice hooks (the avatars', the talking queries', the sender's).
void ZFInitVoice();
// At shutdown: drops a half-received frame, frees the buffer, stops recording, restores the
// hooks' defaults.
void ZFShutdownVoice();
// The voice layer's start-up hook among the platform's module hooks, and its per-frame hook of
// the main loop: neither has work on this platform.
void ZFInitVoicePlatformHook();
void ZFUpdateVoice();
