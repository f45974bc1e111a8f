// Cosine, sine and tangent tables of the engine's angle unit (65,536 units per turn).
#pragma once

#include "foundation/core/ZarnithTypes.h"

// 65,536 floats each; null before ZFInitTrigTables and after ZFFreeTrigTables. Index with the
// low 16 bits of an angle (ZFAngleTableIndex), so every integer angle wraps.
extern float* gCosTable;
extern float* gSinTable;
extern float* gTanTable;

// Allocates and fills the three tables, then seeds the random generator from the clock.
void ZFInitTrigTables();
void ZFFreeTrigTables();

// units x (2 pi / 65536 rounded to float), in extended precision, rounded to float.
float ZFAngleUnitsToRadians(int32 inUnits);

// radians x (65536 / 2 pi rounded to float), truncated toward zero. pi/2 as a float gives
// 16383: a round trip through radians can lose one unit.
int32 ZFRadianToShort(float inRadians);

inline int32 ZFAngleTableIndex(int32 inUnits)
{
  return inUnits & 0xFFFF;
}
