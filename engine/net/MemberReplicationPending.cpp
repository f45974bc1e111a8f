/*
 * Keeps requests in arrival order for later inspection; the first clear turns recording on, and
 * nothing here turns it off again.
 */
#include "engine/net/MemberReplicationPending.h"

namespace
{
bool sIsRecording = false;
}

ZUArray<ZCPendingMemberReplication>& ZFGetPendingMemberReplications()
{
  static ZUArray<ZCPendingMemberReplication> sRequests;
  return sRequests;
}

void ZFClearPendingMemberReplications()
{
  ZFGetPendingMemberReplications().Clear();
  sIsRecording = true;
}

void ZFRecordMemberReplication(ZONetworkObject* inObject, const ZUID& inMemberID, bool inIsReliable)
{
  ZUArray<ZCPendingMemberReplication>& requests = ZFGetPendingMemberReplications();
  // At the limit new requests are dropped, so the oldest ones are kept.
  if (!sIsRecording || requests.GetLength() >= kMaxRecordedMemberReplications)
    return;
  requests.Append({inObject, inMemberID, inIsReliable});
}
