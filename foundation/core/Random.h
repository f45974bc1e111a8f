// The engine's random generator: the 15-bit linear congruential generator of the original
// C run time (results 0..32767), one state per thread, each thread starting at seed 1.
// The host's rand() goes to 2^31 - 1 and would break every [0, 1) formula; never use it.
#pragma once

#include "foundation/core/ZarnithTypes.h"

// Sets the calling thread's state.
void ZFSRand(uint32 inSeed);

// Next value of the calling thread's generator, 0..32767.
int32 ZFRand();

// Seeds the generator (the engine's srand).
void ZFSeedRandom(uint32 inSeed);

// ZFRand() x 2^-15: a multiple of 1/32768 in [0, 1).
float ZFRandomUnitFloat();

// inMin + (inMax - inMin) x ZFRand() x 2^-15, rounded to a float: a value in [inMin, inMax).
float ZFRandomFloat(float inMin, float inMax);

// ZFRand() modulo inCount, 0 .. inCount - 1; 0 (and no draw) when inCount <= 0.
int32 ZFRandomInt(int32 inCount);
