#include "velmora/weapons/SkirmishTurret.h"

ZREFL_DEFINE_RECORD(SkirmishTurretMuzzle, SKIRMISHTURRETMUZZLE_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishTurret, SKIRMISHTURRET_MEMBERS)
