/*
 * Registers the depot's reflected members; it has no behaviour yet.
 */
#include "velmora/objects/SkirmishUmbriteDepot.h"

ZREFL_DEFINE_CLASS(SkirmishUmbriteDepot, SKIRMISHUMBRITEDEPOT_MEMBERS)
