// TestModule: a small module of compiled reflected types whose compiled-script container the
// type generator writes at build time and the tests load and bind.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"
#include "foundation/object/TypeTable.h"

#define ZTMVITALS_MEMBERS(X)                                                             \
  X(Member, int32, mHealth, ZR_PRIM(Int), 0x0, .Section(u"Vitals").Slider(0.0f, 100.0f)) \
  X(Member, float, mArmour, ZR_PRIM(Float), 0x0, .Section(u"Vitals"))

struct ZTMVitals
{
  ZR_DECLARE_MEMBERS(ZTMVITALS_MEMBERS)
  ZR_REFLECTED_RECORD(ZTMVitals)
};

#define ZTMSETTINGS_MEMBERS(X)                                                              \
  X(Member, float, mTimeBetweenGC, ZR_PRIM(Float), 0x0,                                     \
    .Section(u"Collector").Slider(0.1f, 600.0f, 1).Comment(u"Seconds between collections")) \
  X(Member, ZUString, mTitle, ZR_PRIM(String), 0x0)                                         \
  X(Member, ZTMVitals, mVitals, ZR_RECORD(ZTMVitals), 0x0)                                  \
  X(Member, ZUArray<int32>, mCounts, ZR_PRIM(Int), 0x0)                                     \
  X(Member, ZOObject*, mTarget, ZR_CLASS(ZOObject), 0x10)

class ZTMSettings : public ZOObject
{
public:
  ZR_DECLARE_MEMBERS(ZTMSETTINGS_MEMBERS)
  ZR_REFLECTED_CLASS(ZTMSettings)
};

#define ZTMWORLDSETTINGS_MEMBERS(X)                \
  X(Member, int32, mMaxPlayers, ZR_PRIM(Int), 0x0) \
  X(Member, ZCVector3, mGravity, ZR_RECORD(ZCVector3), 0x0)

class ZTMWorldSettings : public ZTMSettings
{
public:
  ZR_DECLARE_MEMBERS(ZTMWORLDSETTINGS_MEMBERS)
  ZR_REFLECTED_CLASS(ZTMWorldSettings)
};

// The module's types in dependency order, with the defaults of each class's template.
const ZCModuleTypes& ZFGetTestModuleTypes();
