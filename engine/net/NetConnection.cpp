// Stub bodies while the channel path is built.
#include "engine/net/NetConnection.h"

#include <cstring>

#include "engine/net/NetFunctions.h"
#include "engine/net/NetManager.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/PacketBuffer.h"

ZCNetConnectionHooks gNetConnectionHooks = {nullptr, nullptr};

ZUNetConnection::ZUNetConnection(const NetAddress& inAddress, ZUNetManager* inManager)
    : mPingInterval(3),
      mIsReadyForReplication(0),
      mWaitingForLoadSectorPacket(0),
      mAddress(inAddress),
      mManager(inManager),
      mDefaultListener(nullptr),
      mAckTimer(0),
      mTimeSinceReceive(0),
      mPingTimer(0),
      mOutgoing(new ZUPacketBuffer(kDesiredPacketSize)),
      mNextVoiceSendTime(0),
      mShouldSeverMe(0),
      mShouldRemoveNow(0),
      mLatency(0.05f),
      mVoiceChatState(),
      mNextStatsTime(0),
      mPacketsRecv(0),
      mPacketsLost(0),
      mSmoothedRecv(0),
      mSmoothedLost(0),
      mPacketLossPercent(0),
      mRemotePacketLossPercent(0),
      mPeerByteOrderSwapped(0)
{
}

ZUNetConnection::~ZUNetConnection()
{
  delete mOutgoing;
}
void ZUNetConnection::Send(const void*, int32, bool)
{
}
void ZUNetConnection::SendPacket(const void*, int32)
{
}
void ZUNetConnection::Flush()
{
}
void ZUNetConnection::AppendVoiceData(const void*, int32)
{
}
void ZUNetConnection::RecvPacket(ZUPacketBuffer* inPacket)
{
  mTimeSinceReceive = 0;
  if (gNetConnectionHooks.mOnRecvPacket)
    gNetConnectionHooks.mOnRecvPacket(this, inPacket);
}
void ZUNetConnection::Update()
{
  if (gNetConnectionHooks.mOnUpdate)
    gNetConnectionHooks.mOnUpdate(this);
}
NetChannel* ZUNetConnection::GetChannel(int32) const
{
  return nullptr;
}
NetChannel* ZUNetConnection::CreateChannel(int32)
{
  return nullptr;
}
void ZUNetConnection::EmptyChannels(int32 inKeepChannel0, int32 inRecreate)
{
  ZFPrintf(gTextWriter, u"EMPTY CHANNELS %d %d", inKeepChannel0, inRecreate);
}
void ZUNetConnection::SetDefaultListener(ZIChannelListener* inListener)
{
  mDefaultListener = inListener;
}
bool ZUNetConnection::HandlePingPacket(ZUBasePacketInputStream&)
{
  return false;
}
void ZUNetConnection::SendPing()
{
}
void ZUNetConnection::SendPong(float)
{
}
void ZUNetConnection::SendAcks()
{
}
int32 ZUNetConnection::GetAllocatedMemory()
{
  return int32(sizeof(*this));
}
bool ZUNetConnection::IsFirstConnection() const
{
  return false;
}
void ZUNetConnection::SendDatagram(const void*, int32)
{
}
bool ZUNetConnection::ShouldSimulateLoss() const
{
  return false;
}
void ZUNetConnection::AppendVoice(ZUPacketBuffer*)
{
}
void ZUNetConnection::SendLaggedDatagrams()
{
}
float ZUNetConnection::GetTimeoutLimit() const
{
  return 0;
}
uint8 ZFEncodeLossPercent(float)
{
  return 0;
}
