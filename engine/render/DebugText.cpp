/*
 * Defines the debug text record's reflection from its member list.
 */
#include "engine/render/DebugText.h"

ZREFL_DEFINE_RECORD(ZCDebugTextRecord, ZCDEBUGTEXTRECORD_MEMBERS)
