// Entity creation messages (kind 4) through the packet streams: the header, the entity's avatar
// channel, place and yaw, and five members that differ from the template (a float, two vectors,
// a 24-character text and an int), written into an output stream of 1024 bytes as the host's
// create writes one, and read back as a client reads one: header and place, then the member
// record into the entity. The spawn itself is not timed.
// Timed: BM_EncodeEntityCreate one message built; BM_DecodeEntityCreate one message read;
// BM_EncodeDecodeEntityCreate both. Items are messages, bytes the message's bytes.
#include <benchmark/benchmark.h>

#include "bench/engine/net/MessageBench.h"
#include "bench/engine/world/WorldBench.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/PacketStream.h"

namespace
{
struct CreateModel
{
  CreateModel()
  {
    ZBEngineWorld();
    mSource = MakeEntity(u"BenchCreateSource");
    mTarget = MakeEntity(u"BenchCreateTarget");
    mSource->mHealth = 73.5f;
    mSource->mVelocity = ZCVector3(12.5f, -3.0f, 0.25f);
    mSource->mScale = ZCVector3(2.0f, 2.0f, 2.0f);
    mSource->mDescription = ZUString(u"Arvenian frigate Lantern");
    mSource->mMovementType = 3;
    mSource->mLocation = ZCVector3(100.0f, 20.0f, -5.0f);
    mSource->mRotation.mYaw = 0xC000;
    const ZChar* names[] = {u"mHealth", u"mVelocity", u"mScale", u"mDescription", u"mMovementType"};
    for (int32 i = 0; i < 5; ++i)
      mMembers[i] = ZEEntity::sClass->GetMemberVar(ZUID(names[i], 1));
  }
  ~CreateModel()
  {
    mSource->SetIsRoot(false);
    mTarget->SetIsRoot(false);
  }

  static ZEEntity* MakeEntity(const ZChar* inName)
  {
    ZEEntity* entity = static_cast<ZEEntity*>(
        ZFCreateObject(ZEEntity::sClass, ZUID(inName, 2), nullptr, nullptr, nullptr, 0));
    entity->SetIsRoot(true);
    return entity;
  }

  void Encode(ZUPacketOutputStream& ioOut)
  {
    uint8 kind = PKT_TYPE_OBJECT_CREATE;
    uint16 channel = 77;
    uint16 container = 0;
    uint16 row = 12;
    uint32 avatarChannel = 0;
    uint16 yaw = static_cast<uint16>(mSource->mRotation.mYaw);
    ZCVector3 location = mSource->mLocation;
    ioOut.SerializeByte(kind).Serialize16Bits(channel).Serialize16Bits(container).Serialize16Bits(row);
    ioOut.Serialize32Bits(avatarChannel)
        .SerializeFloat(location.mX)
        .SerializeFloat(location.mY)
        .SerializeFloat(location.mZ)
        .Serialize16Bits(yaw);
    const uint32 countAt = ioOut.GetHeadPos();
    int32 count = 0;
    ioOut.SerializeInt(count);
    for (ZCMemberVar* member : mMembers)
    {
      if (member->IsValueEqual(mSource, mSource->mTemplate))
        continue;
      ioOut.WriteMemberVar(ZEEntity::sClass, member, mSource);
      ++count;
    }
    const uint32 end = ioOut.GetHeadPos();
    ioOut.SetHeadPos(countAt);
    ioOut.SerializeInt(count);
    ioOut.SetHeadPos(end);
  }

  bool Decode(const uint8* inData, uint32 inSize)
  {
    ZUBasePacketInputStream message(inData, inSize, nullptr);
    uint8 kind = 0;
    uint16 channel = 0;
    uint16 container = 0;
    uint16 row = 0;
    uint32 avatarChannel = 0;
    ZCVector3 location;
    uint16 yaw = 0;
    message.SerializeByte(kind).Serialize16Bits(channel).Serialize16Bits(container).Serialize16Bits(row);
    message.Serialize32Bits(avatarChannel)
        .SerializeFloat(location.mX)
        .SerializeFloat(location.mY)
        .SerializeFloat(location.mZ)
        .Serialize16Bits(yaw);
    mTarget->mLocation = location;
    mTarget->mRotation.mYaw = static_cast<int16>(yaw);
    ZUPacketInputStream stream(message, mTarget);
    return kind == PKT_TYPE_OBJECT_CREATE && !message.IsCorrupt() && stream.ReadMembers();
  }

  ZEEntity* mSource;
  ZEEntity* mTarget;
  // The members the reads left in the target as the source has them.
  int32 DecodedMembers() const
  {
    int32 same = 0;
    for (ZCMemberVar* member : mMembers)
      same += member->IsValueEqual(mTarget, mSource) ? 1 : 0;
    return same;
  }

  ZCMemberVar* mMembers[5];
};

void BM_EncodeEntityCreate(benchmark::State& ioState)
{
  ZBEncodeMessages<CreateModel>(ioState);
}
BENCHMARK(BM_EncodeEntityCreate);

void BM_DecodeEntityCreate(benchmark::State& ioState)
{
  ZBDecodeMessages<CreateModel>(ioState);
}
BENCHMARK(BM_DecodeEntityCreate);

void BM_EncodeDecodeEntityCreate(benchmark::State& ioState)
{
  ZBEncodeDecodeMessages<CreateModel>(ioState);
}
BENCHMARK(BM_EncodeDecodeEntityCreate);
}  // namespace
