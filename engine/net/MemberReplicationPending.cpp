#include "engine/net/MemberReplicationPending.h"

#include "engine/net/NetworkObject.h"

ZUArray<ZCPendingMemberReplication>& ZFGetPendingMemberReplications()
{
  static ZUArray<ZCPendingMemberReplication> sRequests;
  return sRequests;
}

void ZFClearPendingMemberReplications()
{
  ZFGetPendingMemberReplications().Clear();
}

void ZONetworkObject::ReplicateMemberVar(const ZUID& inMemberID, bool inIsReliable)
{
  ZFGetPendingMemberReplications().Append({this, inMemberID, inIsReliable});
}
