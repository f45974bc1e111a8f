// A formation's slot work: for now neither the refresh after a replicated change nor the
// periodic reassignment moves a wingman; the game logic already calls both where they belong.
#include "velmora/ships/SkirmishShip.h"

void SkirmishFormation::Refresh() {}

void SkirmishFormation::AssignWingSlots() {}
