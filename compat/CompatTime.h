// Host monotonic counter and sleep, for the platform layer's clock.
#pragma once

#include <cstdint>

// Ticks per second of the counter read by CompatReadCounter; false when the host has no
// monotonic clock.
bool CompatGetCounterFrequency(int64_t* outTicksPerSecond);

// The monotonic counter in ticks (nanoseconds here); false when it cannot be read.
bool CompatReadCounter(int64_t* outTicks);

// Gives up the processor for at least the given time; a negative time sleeps not at all.
void CompatSleepMilliseconds(int32_t inMilliseconds);
