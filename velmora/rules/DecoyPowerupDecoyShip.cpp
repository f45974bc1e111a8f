#include "velmora/rules/DecoyPowerupDecoyShip.h"

ZREFL_DEFINE_CLASS(DecoyPowerupDecoyShip, DECOYPOWERUPDECOYSHIP_MEMBERS)
