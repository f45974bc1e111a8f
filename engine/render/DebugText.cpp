#include "engine/render/DebugText.h"

ZR_DEFINE_RECORD(ZCDebugTextRecord, ZCDEBUGTEXTRECORD_MEMBERS)
