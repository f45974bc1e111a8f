// Member messages through the packet streams: a kind-10 message carrying an int, a vector and a
// 32-character string of a network object (a ZTReplica), encoded into an output stream of 1024
// bytes as the replication sends one, and decoded into the object through a packet input
// stream as its channel listener reads one (reports of flagged members included).
// Timed: BM_EncodeMemberMessage one message built; BM_DecodeMemberMessage one message read;
// BM_EncodeDecodeMemberMessage both. Items are messages, bytes the message's bytes.
#include <benchmark/benchmark.h>

#include "bench/common/ObjectModelBench.h"
#include "bench/engine/net/MessageBench.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/PacketStream.h"
#include "tests/engine/net/ReplicaTestTypes.h"

namespace
{
// A fresh object model with the replica's class (its parent made from code, not bound).
struct ReplicaModel
{
  ReplicaModel()
  {
    ZBStartObjectModel();
    ZONetworkObject::sClass = nullptr;
    ZTReplica::sClass = nullptr;
    ZTRegisterReplicaTypesOnce();
    mSource = ZTMakeReplica();
    mSource->SetIsRoot(true);
    mSource->mHealth = 87;
    mSource->mVelocity = ZCVector3(12.5f, -3.0f, 0.25f);
    mSource->mLabel = ZUString(u"Arvenian frigate Sixth Lantern 3");
    mTarget = ZTMakeReplica();
    mTarget->SetIsRoot(true);
    mMembers[0] = ZTReplicaMember(u"mHealth");
    mMembers[1] = ZTReplicaMember(u"mVelocity");
    mMembers[2] = ZTReplicaMember(u"mLabel");
  }
  ~ReplicaModel()
  {
    ZONetworkObject::sClass = nullptr;
    ZTReplica::sClass = nullptr;
    ZBStopObjectModel();
  }

  void Encode(ZUPacketOutputStream& ioOut)
  {
    ioOut.WriteByte(PKT_TYPE_OBJECT_MEMBERS);
    int32 count = 3;
    ioOut.SerializeInt(count);
    for (ZCMemberVar* member : mMembers)
      ioOut.WriteMemberVar(ZTReplica::sClass, member, mSource);
  }
  bool Decode(const uint8* inData, uint32 inSize)
  {
    ZUBasePacketInputStream message(inData, inSize, nullptr);
    uint8 kind = 0;
    message.SerializeByte(kind);
    ZUPacketInputStream stream(message, mTarget);
    const bool ok = kind == PKT_TYPE_OBJECT_MEMBERS && stream.ReadMembers();
    mTarget->mReported.Reset();
    return ok;
  }

  ZTReplica* mSource;
  ZTReplica* mTarget;
  // The members the reads left in the target as the source has them.
  int32 DecodedMembers() const
  {
    int32 same = 0;
    for (ZCMemberVar* member : mMembers)
      same += member->IsValueEqual(mTarget, mSource) ? 1 : 0;
    return same;
  }

  ZCMemberVar* mMembers[3];
};

void BM_EncodeMemberMessage(benchmark::State& ioState)
{
  ZBEncodeMessages<ReplicaModel>(ioState);
}
BENCHMARK(BM_EncodeMemberMessage);

void BM_DecodeMemberMessage(benchmark::State& ioState)
{
  ZBDecodeMessages<ReplicaModel>(ioState);
}
BENCHMARK(BM_DecodeMemberMessage);

void BM_EncodeDecodeMemberMessage(benchmark::State& ioState)
{
  ZBEncodeDecodeMessages<ReplicaModel>(ioState);
}
BENCHMARK(BM_EncodeDecodeMemberMessage);
}  // namespace
