// TestModule: a small module of compiled reflected types whose compiled-script container the
// type generator writes at build time and the tests load and bind.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"
#include "foundation/object/TypeTable.h"

#define ZTMVITALS_MEMBERS(X)                                                             \
  X(Member, int32, mHealth, ZREFL_PRIM(Int), 0x0, .Section(u"Vitals").Slider(0.0f, 100.0f)) \
  X(Member, float, mArmour, ZREFL_PRIM(Float), 0x0, .Section(u"Vitals"))

struct ZTMVitals
{
  ZREFL_DECLARE_MEMBERS(ZTMVITALS_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZTMVitals)
};

#define ZTMSETTINGS_MEMBERS(X)                                                              \
  X(Member, float, mTimeBetweenGC, ZREFL_PRIM(Float), 0x0,                                     \
    .Section(u"Collector").Slider(0.1f, 600.0f, 1).Comment(u"Seconds between collections")) \
  X(Member, ZUString, mTitle, ZREFL_PRIM(String), 0x0)                                         \
  X(Member, ZTMVitals, mVitals, ZREFL_RECORD(ZTMVitals), 0x0)                                  \
  X(Member, ZUArray<int32>, mCounts, ZREFL_PRIM(Int), 0x0)                                     \
  X(Member, ZOObject*, mTarget, ZREFL_CLASS(ZOObject), 0x10)

class ZTMSettings : public ZOObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZTMSETTINGS_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZTMSettings)
};

#define ZTMWORLDSETTINGS_MEMBERS(X)                \
  X(Member, int32, mMaxPlayers, ZREFL_PRIM(Int), 0x0) \
  X(Member, ZCVector3, mGravity, ZREFL_RECORD(ZCVector3), 0x0)

class ZTMWorldSettings : public ZTMSettings
{
public:
  ZREFL_DECLARE_MEMBERS(ZTMWORLDSETTINGS_MEMBERS)
  ZREFL_REFLECTED_CLASS(ZTMWorldSettings)
};

// The module's types in dependency order, with the defaults of each class's template.
const ZCModuleTypes& ZFGetTestModuleTypes();
