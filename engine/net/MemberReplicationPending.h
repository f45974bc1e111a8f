// Test seam of member replication: ZONetworkObject::ReplicateMemberVar shows every request to
// this record (object, member, reliable) in order, whether or not anything is sent. The record
// is off until a test clears it (ZFClearPendingMemberReplications), so a running game keeps
// nothing; once on it holds at most kMaxRecordedMemberReplications requests.
#pragma once

#include "foundation/core/Array.h"
#include "foundation/core/ZUID.h"
#include "foundation/core/ZarnithTypes.h"

class ZONetworkObject;

struct ZCPendingMemberReplication
{
  ZONetworkObject* mObject;
  ZUID mMemberID;
  bool mIsReliable;
};

const int32 kMaxRecordedMemberReplications = 65536;

ZUArray<ZCPendingMemberReplication>& ZFGetPendingMemberReplications();
// Empties the record, releases its storage and starts recording.
void ZFClearPendingMemberReplications();
// Called by ReplicateMemberVar.
void ZFRecordMemberReplication(ZONetworkObject* inObject, const ZUID& inMemberID, bool inIsReliable);
