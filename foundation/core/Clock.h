// The engine clock: seconds since the first reading of the platform's counter.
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

// The clock in seconds, as a float, for time stamps.
float ZFGetTimeFloat();
