// Stand-in for member replication until the replication layer exists: every request of
// ZONetworkObject::ReplicateMemberVar is recorded here in order and nothing is sent. Tests
// read and clear the record.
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

ZUArray<ZCPendingMemberReplication>& ZFGetPendingMemberReplications();
// Empties the record and releases its storage.
void ZFClearPendingMemberReplications();
