// Bone physics: the per-bone collision shapes and joints of a skinned mesh. For now only the
// record that names one shape of one bone, which the skinned mesh's pick proxies carry so that
// picking a proxy selects that shape.
#pragma once

#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/object/Reflection.h"

// mType 1 names a collision shape: mIDString the bone's name, mPartIndex its per-bone entry,
// mCSDType the shape kind (ECollisionShapeKind) and mCSDIndex its index in that kind's list.
#define ZC3DANIMSETPICKINFO_MEMBERS(X)                     \
  X(Member, int32, mType, ZREFL_PRIM(Int), 0x0)            \
  X(Member, ZUString, mIDString, ZREFL_PRIM(String), 0x0)  \
  X(Member, int32, mPartIndex, ZREFL_PRIM(Int), 0x0)       \
  X(Member, int32, mJointBoneIndex, ZREFL_PRIM(Int), 0x0)  \
  X(Member, int32, mCSDType, ZREFL_PRIM(Int), 0x0)         \
  X(Member, int32, mCSDIndex, ZREFL_PRIM(Int), 0x0)        \
  X(Member, int32, mJointVectorType, ZREFL_PRIM(Int), 0x0) \
  X(Member, float, mExtentDragStartDot, ZREFL_PRIM(Float), 0x0)
struct ZC3DAnimSetPickInfo
{
  ZREFL_DECLARE_MEMBERS(ZC3DANIMSETPICKINFO_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZC3DAnimSetPickInfo)
};
