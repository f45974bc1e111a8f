// Engine records that data declares but no engine code reads: they are bound and checked so
// that stored objects naming them load. Their member types follow their likely users: the
// camera-cut and output-event tracks hold Montagio's records, a visibility set holds visible
// donks, a plane of visibility sets one set per pass.
#pragma once

#include "engine/script/Montagio.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/Reflection.h"

class ZOVisibleDonk;
class ZOTexture;

// A table of values spread evenly from mMin to mMax.
#define LINEARINTERPOLATIONVALUES_MEMBERS(X)                   \
  X(Member, ZUArray<float>, mMap, ZREFL_PRIM(Float), 0x0)      \
  X(Member, float, mMin, ZREFL_PRIM(Float), 0x0)               \
  X(Member, float, mMax, ZREFL_PRIM(Float), 0x0)

struct LinearInterpolationValues
{
  ZREFL_DECLARE_MEMBERS(LINEARINTERPOLATIONVALUES_MEMBERS)
  ZREFL_REFLECTED_RECORD(LinearInterpolationValues)
};

#define ZCCAMERACUTTRACK_MEMBERS(X) X(Member, ZUArray<ZCMCameraCut>, mCuts, ZREFL_RECORD(ZCMCameraCut), 0x0)

struct ZCCameraCutTrack
{
  ZREFL_DECLARE_MEMBERS(ZCCAMERACUTTRACK_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCCameraCutTrack)
};

// A member of a replicated object by its index in its class, and the channel that carries it.
#define ZCMEMBERVARREF_MEMBERS(X)                            \
  X(Member, int32, mMemberVarIndex, ZREFL_PRIM(Int), 0x0)    \
  X(Member, int32, mRefChannelID, ZREFL_PRIM(Int), 0x0)

struct ZCMemberVarRef
{
  ZREFL_DECLARE_MEMBERS(ZCMEMBERVARREF_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCMemberVarRef)
};

#define ZCOUTPUTEVENTTRACK_MEMBERS(X) \
  X(Member, ZUArray<ZCMOutputEvent>, mOutputEvents, ZREFL_RECORD(ZCMOutputEvent), 0x0)

struct ZCOutputEventTrack
{
  ZREFL_DECLARE_MEMBERS(ZCOUTPUTEVENTTRACK_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCOutputEventTrack)
};

#define ZCVISIBILITYSET_MEMBERS(X) X(Member, ZUArray<ZOVisibleDonk*>, mDonks, ZREFL_CLASS(ZOObject), 0x0)

struct ZCVisibilitySet
{
  ZREFL_DECLARE_MEMBERS(ZCVISIBILITYSET_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCVisibilitySet)
};

#define ZCPLANEOFVISIBILITYSETS_MEMBERS(X)                                               \
  X(Member, ZCVisibilitySet, mOpaque, ZREFL_RECORD(ZCVisibilitySet), 0x0)                \
  X(Member, ZCVisibilitySet, mSortedTransparent, ZREFL_RECORD(ZCVisibilitySet), 0x0)     \
  X(Member, ZCVisibilitySet, mDistortion, ZREFL_RECORD(ZCVisibilitySet), 0x0)

struct ZCPlaneOfVisibilitySets
{
  ZREFL_DECLARE_MEMBERS(ZCPLANEOFVISIBILITYSETS_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCPlaneOfVisibilitySets)
};

// A bone's blended transform while animations are summed: rotation, translation and the weight
// gathered so far.
#define ZCTEMPTRANSFORMDATA_MEMBERS(X)                             \
  X(Member, ZCQuat, mRot, ZREFL_RECORD(ZCQuat), 0x0)              \
  X(Member, ZCVector3, mTrans, ZREFL_RECORD(ZCVector3), 0x0)      \
  X(Member, float, mTotalWeight, ZREFL_PRIM(Float), 0x0)

struct ZCTempTransformData
{
  ZREFL_DECLARE_MEMBERS(ZCTEMPTRANSFORMDATA_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCTempTransformData)
};

// A small handle drawn for a member in the interface: its texture rectangle, colour, texture and
// the console command it runs.
#define ZCUIMEMBERVARNUBBIN_MEMBERS(X)                              \
  X(Member, float, mU, ZREFL_PRIM(Float), 0x0)                      \
  X(Member, float, mV, ZREFL_PRIM(Float), 0x0)                      \
  X(Member, float, mUL, ZREFL_PRIM(Float), 0x0)                     \
  X(Member, float, mVL, ZREFL_PRIM(Float), 0x0)                     \
  X(Member, ZCByteColor, mColor, ZREFL_RECORD(ZCByteColor), 0x0)    \
  X(Member, ZOTexture*, mTexture, ZREFL_CLASS(ZOTexture), 0x0)      \
  X(Member, ZUString, mCommand, ZREFL_PRIM(String), 0x0)

struct ZCUIMemberVarNubbin
{
  ZREFL_DECLARE_MEMBERS(ZCUIMEMBERVARNUBBIN_MEMBERS)
  ZREFL_REFLECTED_RECORD(ZCUIMemberVarNubbin)
};
