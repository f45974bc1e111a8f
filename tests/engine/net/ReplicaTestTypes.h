// A network object with one member of each kind a member record can carry, for the packet-stream
// tests, the member-record fuzz target and the packet-stream benchmark. It keeps the members it
// was told of (OnMemberVarReplicated) in mReported, and mSpeed as it was at the first report.
#pragma once

#include "engine/net/NetworkObject.h"
#include "foundation/core/Array.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZUString.h"
#include "foundation/math/ZarnithMath.h"
#include "foundation/object/Reflection.h"

// mHealth, mLabel and mTarget are reported when they arrive; mMirror (a raw pointer) and
// mValues (a dynamic array) may never be written from the network; mBytes (a dynamic array of
// bytes) may, as much as the message holds.
class ZTReplica;

#define ZTREPLICA_MEMBERS(X)                                 \
  X(Member, int32, mHealth, ZREFL_PRIM(Int), 0x8)               \
  X(Member, ZCVector3, mVelocity, ZREFL_RECORD(ZCVector3), 0x0) \
  X(Member, ZUString, mLabel, ZREFL_PRIM(String), 0x8)          \
  X(Member, float, mSpeed, ZREFL_PRIM(Float), 0x0)              \
  X(Member, ZUID, mTag, ZREFL_PRIM(ID), 0x0)                    \
  X(Member, ZOObject*, mTarget, ZREFL_CLASS(ZOObject), 0x8)     \
  X(Member, ZTReplica*, mPeer, ZREFL_CLASS(ZTReplica), 0x0)     \
  X(Member, int32[2], mPair, ZREFL_PRIM(Int), 0x0)              \
  X(Member, void*, mMirror, ZREFL_PRIM(PtrMirror), 0x0)         \
  X(Member, ZUArray<int32>, mValues, ZREFL_PRIM(Int), 0x0)      \
  X(Member, ZUArray<ZUID>, mReported, ZREFL_PRIM(ID), 0x1)      \
  X(Member, float, mSpeedWhenReported, ZREFL_PRIM(Float), 0x1)   \
  X(Member, ZUArray<uint8>, mBytes, ZREFL_PRIM(Byte), 0x0)

class ZTReplica : public ZONetworkObject
{
public:
  ZREFL_DECLARE_MEMBERS(ZTREPLICA_MEMBERS)

  ZTReplica();
  void OnMemberVarReplicated(const ZUID& inMemberID) override
  {
    if (mReported.IsEmpty())
      mSpeedWhenReported = mSpeed;
    mReported.Append(inMemberID);
  }

  ZREFL_REFLECTED_CLASS(ZTReplica)
};

// Registers ZTReplica (and ZONetworkObject, when no binding has) once per start of the object
// tables, with its default template.
void ZTRegisterReplicaTypesOnce();

// A new replica under a unique name, outside any container.
ZTReplica* ZTMakeReplica();

// The member of the replica's class with that name.
ZCMemberVar* ZTReplicaMember(const ZChar* inName);
