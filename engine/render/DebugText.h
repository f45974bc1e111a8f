// On-screen debug texts: the engine object keeps one record per text in mDebugTextRecords until
// its expiration time (seconds on the engine clock) has passed.
#pragma once

#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

#define ZCDEBUGTEXTRECORD_MEMBERS(X)                     \
  X(Member, ZUString, mText, ZREFL_PRIM(String), 0x0)       \
  X(Member, float, mExpirationTime, ZREFL_PRIM(Float), 0x0) \
  X(Member, ZCByteColor, mColor, ZREFL_RECORD(ZCByteColor), 0x0)

struct ZCDebugTextRecord
{
  ZREFL_DECLARE_MEMBERS(ZCDEBUGTEXTRECORD_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCDebugTextRecord)
};
