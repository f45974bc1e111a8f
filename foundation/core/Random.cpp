#include "foundation/core/Random.h"

static thread_local uint32 sRandomState = 1;

void ZFSRand(uint32 inSeed)
{
  sRandomState = inSeed;
}

int32 ZFRand()
{
  sRandomState = sRandomState * 214013u + 2531011u;
  return int32((sRandomState >> 16) & 0x7FFF);
}

void ZFSeedRandom(uint32 inSeed)
{
  ZFSRand(inSeed);
}

float ZFRandomUnitFloat()
{
  return float(ZFRand() * 3.0517578125e-05);
}

float ZFRandomFloat(float inMin, float inMax)
{
  // Computed in double and rounded once, as the C run time's promotion did.
  return float(double(inMin) + double(inMax - inMin) * (ZFRand() * 3.0517578125e-05));
}

int32 ZFRandomInt(int32 inCount)
{
  // No draw at all for an empty range, so the sequence is not advanced.
  if (inCount <= 0)
    return 0;
  return ZFRand() % inCount;
}
