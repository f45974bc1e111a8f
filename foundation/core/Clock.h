// The engine clock (seconds since the first reading), sleeping and small numeric helpers.
#pragma once

#include "foundation/core/ZarnithTypes.h"

// Counter value latched by the first ZFGetTime; 0 until then.
extern int64 gClockStart;
// 1 / counter frequency; set by ZFInitPlatform before anything reads the clock.
extern double gSecondsPerTick;

// Seconds since the first call; the first call itself returns exactly 0.
double ZFGetTime();

// The counter scaled to seconds, rounded to float (the random seed is taken from its bits).
float ZFGetPerformanceCounterSeconds();

// The value truncated toward zero. Values outside the int32 range (and NaN) give INT32_MIN,
// as the processor's conversion does, instead of undefined behaviour.
int32 ZFFloatToInt(float inValue);

// The value minus its integer part; keeps the value's sign (-1.25 gives -0.25).
float ZFFrac(float inValue);

// Platform layer (defined in windows/).

// First step of foundation start-up: sets gSecondsPerTick from the counter frequency.
void ZFInitPlatform();

// The raw high-resolution counter in ticks of gSecondsPerTick.
int64 ZFGetPerformanceCounter();

// Gives up the processor for the given number of milliseconds.
void ZFSleep(int32 inMilliseconds);
