#include "velmora/objects/ObjectsUsedForShips.h"

ZREFL_DEFINE_RECORD(ObjectsUsedForShips, OBJECTSUSEDFORSHIPS_MEMBERS)
