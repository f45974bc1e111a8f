#include "foundation/math/TrigTables.h"

#include "foundation/core/Clock.h"
#include "foundation/core/MemoryManager.h"
#include "foundation/core/Random.h"

#include <climits>
#include <cmath>
#include <cstring>

float* gCosTable = nullptr;
float* gSinTable = nullptr;
float* gTanTable = nullptr;

static const int32 kAngleTableSize = 65536;
// 2 pi / 65536 and 65536 / 2 pi, each rounded to float and held as a double.
static const double kRadiansPerUnit = 9.58738019107841e-05;
static const double kUnitsPerRadian = 10430.3779296875;

float ZFAngleUnitsToRadians(int32 inUnits)
{
  return float(static_cast<long double>(inUnits) * static_cast<long double>(kRadiansPerUnit));
}

int32 ZFRadianToShort(float inRadians)
{
  const double units = double(inRadians) * kUnitsPerRadian;
  // Out of range (and NaN) gives INT32_MIN, as the processor's conversion does.
  if (units > -2147483649.0 && units < 2147483648.0)
  {
    return int32(units);
  }
  return INT32_MIN;
}

void ZFInitTrigTables()
{
  ZFFreeTrigTables();
  const int32 tableBytes = int32(sizeof(float)) * kAngleTableSize;
  gCosTable = static_cast<float*>(ZFAlloc(tableBytes, 8));
  gSinTable = static_cast<float*>(ZFAlloc(tableBytes, 8));
  gTanTable = static_cast<float*>(ZFAlloc(tableBytes, 8));
  for (int32 i = 0; i < kAngleTableSize; ++i)
  {
    // Double-precision functions on the float angle: the quarter turns therefore hold tiny
    // non-zero cosines and finite tangents, which the rest of the engine relies on.
    const float angle = ZFAngleUnitsToRadians(i);
    gCosTable[i] = float(std::cos(double(angle)));
    gSinTable[i] = float(std::sin(double(angle)));
    gTanTable[i] = gSinTable[i] / gCosTable[i];
  }

  // The seed is the float's bit pattern, not its value.
  const float seconds = ZFGetPerformanceCounterSeconds();
  uint32 seed;
  std::memcpy(&seed, &seconds, sizeof(seed));
  ZFSeedRandom(seed);
}

void ZFFreeTrigTables()
{
  float** tables[] = {&gCosTable, &gSinTable, &gTanTable};
  for (float** table : tables)
  {
    if (*table)
    {
      ZFFree(*table);
      *table = nullptr;
    }
  }
}
