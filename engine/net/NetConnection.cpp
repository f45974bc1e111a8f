// Datagram framing, ping and pong, acknowledgements and the per-frame upkeep of one peer (the
// formats are at the top of NetConnection.h).
//
// A received datagram is trusted for nothing: L is checked against the datagram before any
// message or voice byte is used, the messages are read through a stream that ends where the
// message part ends (so no message reads into the voice tail), and a short read anywhere drops
// the rest of the datagram and counts it as bad.
#include "engine/net/NetConnection.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "engine/net/AvatarPending.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetFunctions.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/NetRole.h"
#include "engine/net/NetSessionFace.h"
#include "engine/net/NetWorldFace.h"
#include "engine/net/PacketStream.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/Random.h"
#include "foundation/core/TextFormat.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/io/PacketBuffer.h"
#include "foundation/platform/PlatformFunctions.h"

namespace
{
// Applies only while hosting, to a peer whose avatar has not loaded yet; GetTimeoutLimit picks it.
const float kHostAvatarTimeout = 25.0f;
const float kVoiceInterval = 0.2f;
const float kAckInterval = 1.0f;
// The largest loss a byte of eighths can hold: 31.9 * 8 = 255.2, cut to 255.
const float kMaxLossPercent = 31.9f;
// Kind 1, sender's time 4, loss 1, latency 4, game time 4. A pong is kind 1, echoed time 4, loss
// 1.
const int32 kPingSize = 14;
const int32 kPongSize = 6;
// A message's channel ID, header word, length and kind byte: what a filter peeks at.
const uint32 kPeekSize = 9;

// Reserves the two length bytes, so an outgoing buffer of length 2 means "no messages yet"; Flush
// relies on that.
void WritePlaceholder(ZUPacketBuffer* ioBuffer)
{
  ioBuffer->Reset();
  const uint16 placeholder = 0;
  ioBuffer->Write(&placeholder, 2);
}

// The length counts message bytes only, not itself: a buffer of 30 bytes gets 28. It has to be
// written before AppendVoice runs, because the receiver takes everything after 2 + length as
// voice.
void WriteLength(ZUPacketBuffer* ioBuffer)
{
  const uint16 length = uint16(ioBuffer->GetLength() - 2);
  std::memcpy(ioBuffer->mBuffer, &length, 2);
}

// Acknowledgements and negative acknowledgements carry no length or data.
bool IsAckOrNack(uint32 inWord)
{
  return (inWord & kNetReliableBit) && (inWord & (kNetAckBit | kNetNackBit));
}

// The finite test also rejects NaN, which would otherwise spread into every later latency average.
bool IsUsableTime(float inValue)
{
  return std::isfinite(inValue) && inValue >= 0.0f;
}

uint8 ReadU8(ZUBasePacketInputStream& ioStream)
{
  uint8 value = 0;
  ioStream.SerializeByte(value);
  return value;
}

uint16 ReadU16(ZUBasePacketInputStream& ioStream)
{
  uint16 value = 0;
  ioStream.Serialize16Bits(value);
  return value;
}

uint32 ReadU32(ZUBasePacketInputStream& ioStream)
{
  uint32 value = 0;
  ioStream.Serialize32Bits(value);
  return value;
}

float ReadF32(ZUBasePacketInputStream& ioStream)
{
  float value = 0;
  ioStream.SerializeFloat(value);
  return value;
}
}  // namespace

// Can be true only on a client: either the first connection, or the next host's connection,
// provided a voice hello did not create that one.
bool ZFIsFromHostSide(ZUNetConnection* inConnection)
{
  if (!ZFIsClient() || !inConnection)
    return false;
  if (inConnection->IsFirstConnection())
    return true;
  return !inConnection->mMadeByVoiceHello && ZFIsNextHostConnection(inConnection);
}

void ZFRefuseMessage(ZUNetConnection* inConnection, const ZChar* inReason)
{
  ZUNetManager* manager =
      inConnection && inConnection->mManager ? inConnection->mManager : ZUNetManager::sInstance;
  if (manager)
    manager->CountBadPacket(inReason);
}

// Limits lines per format string, so messages that differ only in their values share one window.
// With mLinesPerWindow at 3, ten calls in one window return true three times; the other seven are
// counted, and only the text of the last is kept for the summary.
bool ZCPeerLogLimiter::Allow(const ZChar* inFormat, float inNow, const ZChar* inText)
{
  Entry* entry = nullptr;
  for (Entry& candidate : mEntries)
  {
    // The pointer test is the quick path; the text comparison catches equal formats stored at
    // different addresses.
    if (candidate.mFormat == inFormat || ZFStrCmp(candidate.mFormat, inFormat) == 0)
    {
      entry = &candidate;
      break;
    }
  }
  if (!entry)
  {
    mEntries.Append(Entry{inFormat, inNow, 0, 0, ZUString()});
    entry = &mEntries[mEntries.GetLength() - 1];
  }
  else if (inNow - entry->mWindowStart >= kWindowSeconds || inNow < entry->mWindowStart)
  {
    // The window has run out, or the clock has gone back behind its start. The summary must come
    // before the new window opens so that it reports the old window's held-back lines.
    WriteSummary(*entry);
    entry->mWindowStart = inNow;
    entry->mWritten = 0;
  }
  if (entry->mWritten < mLinesPerWindow)
  {
    ++entry->mWritten;
    return true;
  }
  ++entry->mHeldBack;
  entry->mLastHeldBack = inText ? inText : inFormat;
  return false;
}

// Reports held-back lines even when the same message never comes again. The window itself is left
// alone: the next Allow sees that it has expired and restarts it, with nothing left to summarise.
void ZCPeerLogLimiter::Flush(float inNow)
{
  for (Entry& entry : mEntries)
    if (entry.mHeldBack > 0 && inNow - entry.mWindowStart >= kWindowSeconds)
      WriteSummary(entry);
}

void ZCPeerLogLimiter::FlushAll()
{
  for (Entry& entry : mEntries)
    WriteSummary(entry);
}

void ZCPeerLogLimiter::WriteSummary(Entry& ioEntry)
{
  if (ioEntry.mHeldBack > 0)
  {
    ZChar text[4096];
    // Peer-influenced text goes in as an argument, never as the format, so a percent sign in it
    // stays plain text.
    ZFFormat(text, 4096, 2048, u"%ls (%d more like this)", ioEntry.mLastHeldBack.GetCString(), ioEntry.mHeldBack);
    // Written directly rather than through ZFPeerLog, so a summary cannot itself be held back; it
    // still uses up the manager's allowance.
    ZFWritePeerLine(mManager, text);
  }
  ioEntry.mHeldBack = 0;
  ioEntry.mLastHeldBack = ZUString();
}

void ZFWritePeerLine(ZUNetManager* inManager, const ZChar* inText)
{
  if (!gTextWriter)
    return;
  if (inManager)
  {
    if (inManager->mPeerLogBytesLeft <= 0)
      return;
    // The line that uses up the allowance is replaced by the notice below. With 10 left, a
    // 20-character line leaves -12: the notice is written, the line is not, and later calls return
    // at the check above. Without a manager there is no allowance.
    inManager->mPeerLogBytesLeft -= int64(ZFStrLen(inText)) + 2;
    if (inManager->mPeerLogBytesLeft <= 0)
    {
      ZFPrintf(gTextWriter, u"Lines caused by peers used up their allowance of %lld bytes: later ones are dropped.",
               (long long)inManager->mPeerLogAllowance);
      return;
    }
  }
  gTextWriter->WriteLine(inText);
}

void ZFPeerLog(ZUNetConnection* inConnection, const ZChar* inFormat, ...)
{
  if (!gTextWriter)
    return;
  ZChar text[4096];
  va_list args;
  va_start(args, inFormat);
  // Formatted before the limiters are asked, because a limiter that refuses the line keeps its
  // text for the summary.
  ZFVFormat(text, 4096, 2048, inFormat, args);
  va_end(args);
  ZUNetManager* manager = inConnection && inConnection->mManager ? inConnection->mManager : ZUNetManager::sInstance;
  // The connection's limiter comes first, so lines it holds back do not use up the manager's
  // window, which all its connections share.
  if (inConnection && !inConnection->mLogLimiter.Allow(inFormat, gTotalTime, text))
    return;
  if (manager && !manager->mPeerLogLimiter.Allow(inFormat, gTotalTime, text))
    return;
  ZFWritePeerLine(manager, text);
}

// Packs a percentage into one byte as eighths: 12.5 becomes 100, and the receiver divides by 8 to
// get 12.5 back. Anything above the limit arrives as 31.875.
uint8 ZFEncodeLossPercent(float inPercent)
{
  // Written as a negated comparison so that NaN also encodes as 0.
  if (!(inPercent > 0.0f))
    return 0;
  if (inPercent > kMaxLossPercent)
    inPercent = kMaxLossPercent;
  const float eighths = inPercent * 8.0f;
  return eighths >= 255.0f ? uint8(255) : uint8(eighths);
}

ZUNetConnection::ZUNetConnection(const NetAddress& inAddress, ZUNetManager* inManager)
    : mPingInterval(3.0f),
      mIsReadyForReplication(0),
      mWaitingForLoadSectorPacket(0),
      mAddress(inAddress),
      mManager(inManager),
      mDefaultListener(nullptr),
      mAckTimer(0),
      mTimeSinceReceive(0),
      mPingTimer(0),
      mOutgoing(new ZUPacketBuffer(kDesiredPacketSize)),
      mNextVoiceSendTime(gTotalTime + kVoiceInterval),
      mShouldSeverMe(0),
      mShouldRemoveNow(0),
      mLatency(0.05f),
      mVoiceChatState(),
      mNextStatsTime(gTotalTime),
      mPacketsRecv(0),
      mPacketsLost(0),
      mSmoothedRecv(0),
      mSmoothedLost(0),
      mPacketLossPercent(0),
      mRemotePacketLossPercent(0),
      mPeerByteOrderSwapped(0),
      mMadeByVoiceHello(0),
      mJoinCookie(0)
{
  mLogLimiter.mManager = inManager;
  // The placeholder must be in place before the first message is written. Channel 0 is created
  // while mDefaultListener is still null, so it has no listener until SetDefaultListener is
  // called.
  WritePlaceholder(mOutgoing);
  CreateChannel(0);
}

ZUNetConnection::~ZUNetConnection()
{
  // The summaries are written through the limiter's mManager, so a manager that was given must
  // still exist here.
  mLogLimiter.FlushAll();
  // The table may contain null entries for IDs that were never opened; deleting null does nothing.
  for (int32 i = mChannels.GetLength() - 1; i >= 0; --i)
    delete mChannels[i];
  mChannels.Clear();
  // Datagrams still waiting out their simulated lag are discarded unsent, as is whatever is left
  // in mOutgoing.
  for (ZCLaggedDatagram& lagged : mLaggedDatagrams)
    delete[] lagged.mData;
  mLaggedDatagrams.Clear();
  delete mOutgoing;
}

// ---- Sending ----

void ZUNetConnection::Send(const void* inData, int32 inLength, bool inReliable)
{
  NetChannel* channel = GetChannel(0);
  ZFAssert(channel);
  if (channel == nullptr)
    return;
  // A length a message cannot carry goes to SendPacket whole, which stops on it.
  if (inLength < 0 || inLength > kMaxMessageSize)
  {
    SendPacket(inData, inLength);
    return;
  }
  channel->SendPacket(inData, uint16(inLength), inReliable);
}

void ZUNetConnection::SendPacket(const void* inData, int32 inLength)
{
  // Checked before any narrowing (a length past 65535 must not wrap into a small one), and
  // with the datagram's length field counted: no datagram can carry more.
  if (inLength < 0 || inLength > kMaxMessageSize)
  {
    ZFShowMessage(u"SendPacket inDataSize = %d ( DESIRED_PACKET_SIZE = %d )", inLength, kDesiredPacketSize);
    ZFFatalError(u"SendPacket inDataSize = %d ( DESIRED_PACKET_SIZE = %d )", inLength, kDesiredPacketSize);
    return;
  }
  // A message is never split across datagrams: if it does not fit behind what is already there,
  // that goes out first. Filling the datagram to exactly kDesiredPacketSize is allowed.
  if (inLength + mOutgoing->GetLength() > kDesiredPacketSize)
    Flush();
  mOutgoing->Write(inData, inLength);
}

bool ZUNetConnection::ShouldSimulateLoss() const
{
  // ZFRand() / 32768 lies in [0, 1): rate 0 never drops, rate 1 always does.
  return mManager && mManager->mSimulateLoss && float(ZFRand()) / 32768.0f < mManager->mSimulatedLossRate;
}

void ZUNetConnection::Flush()
{
  // Only the placeholder is there. Waiting voice does not cause a send here; Update sends it on
  // its own timer.
  if (mOutgoing->GetLength() < 3)
    return;
  WriteLength(mOutgoing);
  // A simulated loss still clears the buffer below, as if the datagram had gone out. Waiting voice
  // is untouched because AppendVoice is skipped, and reliable messages remain in their channels'
  // sent queues for resending.
  if (!ShouldSimulateLoss())
  {
    AppendVoice(mOutgoing);
    if (mManager && mManager->mSimulatedLag > 0.0f)
    {
      ZCLaggedDatagram lagged;
      lagged.mLength = mOutgoing->GetLength();
      // Needs its own copy, since mOutgoing is reset and reused right away. SendLaggedDatagrams or
      // the destructor frees it.
      lagged.mData = new uint8[size_t(lagged.mLength)];
      std::memcpy(lagged.mData, mOutgoing->mBuffer, size_t(lagged.mLength));
      lagged.mDueTime = gTotalTime + mManager->mSimulatedLag;
      mLaggedDatagrams.Append(lagged);
    }
    else
    {
      SendDatagram(mOutgoing->mBuffer, mOutgoing->GetLength());
    }
  }
  WritePlaceholder(mOutgoing);
}

void ZUNetConnection::SendDatagram(const void* inData, int32 inLength)
{
  if (mManager == nullptr)
    return;
  // Without a game socket an address of the socket kind has no way out.
  if (mAddress.mType == ENA_IPv4 && ZFIsSocketInvalid(mManager->mSocket))
    return;
  mAddress.Send(mManager->mSocket, inData, uint32(inLength), mManager);
}

void ZUNetConnection::AppendVoiceData(const void* inData, int32 inLength)
{
  if (inData == nullptr || inLength <= 0)
    return;
  mVoiceData.AppendItems(static_cast<const uint8*>(inData), inLength);
}

// Fills the space behind the messages with waiting voice; what does not fit stays queued, in
// order, for a later datagram.
void ZUNetConnection::AppendVoice(ZUPacketBuffer* ioDatagram)
{
  const int32 remainingSpace = kDesiredPacketSize - ioDatagram->GetLength();
  ZFAssert(remainingSpace >= 0);
  if (remainingSpace > 0 && !mVoiceData.IsEmpty())
  {
    // Rounded down to whole units so that none is cut in two. If less than one unit fits, room is
    // 0: nothing is written and the whole queue stays.
    const int32 room = (remainingSpace / kVoiceUnitSize) * kVoiceUnitSize;
    const int32 held = mVoiceData.GetLength();
    if (room < held)
    {
      ioDatagram->Write(mVoiceData.GetBasePtr(), room);
      // Source and destination overlap, which memmove allows and memcpy does not.
      std::memmove(mVoiceData.GetBasePtr(), mVoiceData.GetBasePtr() + room, size_t(held - room));
      mVoiceData.SetLength(held - room);
    }
    else
    {
      ioDatagram->Write(mVoiceData.GetBasePtr(), held);
      mVoiceData.Reset();
    }
  }
  ZFAssert(ioDatagram->GetLength() <= kDesiredPacketSize);
}

// ---- Receiving ----

void ZUNetConnection::RecvPacket(ZUPacketBuffer* inPacket)
{
  mTimeSinceReceive = 0;
  if (mWaitingForLoadSectorPacket)
    ZFPeerLog(this, u" RecvPacket while waiting for load sector");

  const int32 start = inPacket->mPosition;
  const int32 size = inPacket->GetLength() - start;
  if (start < 0 || size < 2 || size > kMaxReceivedPacketSize)
  {
    CountBadPacket();
    return;
  }
  const uint8* data = inPacket->mBuffer + start;
  const int32 sameByteOrder = mPeerByteOrderSwapped ? 0 : 1;
  uint32 messageEnd = 0;
  {
    // The length is in the peer's byte order, so it is read through a stream that knows that order
    // rather than copied out directly.
    ZUBasePacketInputStream lengthStream(data, 2, this, sameByteOrder);
    messageEnd = 2 + uint32(ReadU16(lengthStream));
  }
  // L past the datagram's end: nothing of it is used.
  if (messageEnd > uint32(size))
  {
    CountBadPacket();
    return;
  }
  const int32 voiceLength = size - int32(messageEnd);
  // Voice is handed over before any message is handled. A voice-only datagram has length 0, so
  // messageEnd is 2 and everything after it is voice.
  if (voiceLength > 0)
    ZFPlayReceivedVoice(data + messageEnd, voiceLength, this);

  // The message part only: a message cannot read into the voice tail.
  ZUBasePacketInputStream stream(data, messageEnd, this, sameByteOrder);
  stream.SetHeadPos(2);
  while (stream.GetBytesLeft() > 0)
  {
    // Each pass has to move the head forward. A pass that leaves it where it was would repeat
    // forever, so it ends the datagram as bad, just as a corrupt stream does.
    const uint32 before = stream.GetHeadPos();
    if (PassesFilters(stream))
    {
      const uint16 channelID = ReadU16(stream);
      NetChannel* channel = GetChannel(channelID);
      // A host does not open channels because a peer names them. It steps over the message, so the
      // ones behind it in the datagram are still read; a client creates the channel instead.
      if (channel == nullptr && ZFIsHost())
      {
        ZFPeerLog(this, u"NETWARN: Received unknown channelID: %d while hosting, ignored",
                  int32(channelID));
        const uint32 word = ReadU32(stream);
        // Acks and nacks end after the header word. Reading a length there would swallow the start
        // of the next message.
        if (!IsAckOrNack(word))
          stream.Skip(ReadU16(stream));
      }
      else
      {
        if (channel == nullptr)
          channel = CreateChannel(channelID);
        if (channel != nullptr)
          channel->RecvPacket(stream);
      }
    }
    if (stream.IsCorrupt() || stream.GetHeadPos() <= before)
    {
      CountBadPacket();
      return;
    }
    // Handling a message can set these flags. The remaining messages are then dropped without
    // counting the datagram as bad.
    if (mManager && (mManager->mDiscardIncoming || mManager->mRemoveAllPending))
      return;
  }
}

// Peeks at the message's kind. On true the head is back at the channel ID for RecvPacket to read;
// on false the whole message has been skipped. A reliable message skipped here never reaches its
// channel, so it is not acknowledged and the peer's resend can bring it again.
bool ZUNetConnection::PassesFilters(ZUBasePacketInputStream& ioStream)
{
  // Too short for a kind byte, as with a 6-byte ack at the end of the datagram; the normal path
  // deals with it.
  if (ioStream.GetBytesLeft() < kPeekSize)
    return true;
  const uint32 at = ioStream.GetHeadPos();
  ReadU16(ioStream);
  const uint32 word = ReadU32(ioStream);
  if (IsAckOrNack(word))
  {
    ioStream.SetHeadPos(at);
    return true;
  }
  const uint16 dataLength = ReadU16(ioStream);
  // A message without data has no kind: only the filters' absence lets it through.
  const int32 kind = dataLength > 0 ? int32(ReadU8(ioStream)) : -1;
  ioStream.SetHeadPos(at);

  bool taken = true;
  if (kind != PKT_TYPE_PROFILE_MANAGER)
  {
    // Waiting for a sector takes precedence over loading the next game as host; if neither holds,
    // every kind is let through.
    if (mWaitingForLoadSectorPacket)
      taken = kind == PKT_TYPE_LOAD_SECTOR || kind == PKT_TYPE_JOIN_COOKIE || kind == PKT_TYPE_GAME_FULL;
    else if (ZFIsHostLoadingNextGame())
      taken = kind == PKT_TYPE_PLEASE_DC_ME;
  }
  // Header and data together: a message with 5 bytes of data is skipped as 13.
  if (!taken)
    ioStream.Skip(uint32(kNetMessageHeaderSize) + dataLength);
  return taken;
}

// Returns true when the message was a ping or pong and is used up. Otherwise the head goes back to
// the kind byte, so the listener sees the message from its start.
bool ZUNetConnection::HandlePingPacket(ZUBasePacketInputStream& inStream)
{
  // A message too short to hold a ping's or a pong's fields is not one: it goes to the listener
  // (a 4-byte message whose first byte happens to be 5 or 6 is plain data).
  const uint32 at = inStream.GetHeadPos();
  const uint32 size = inStream.GetBytesLeft();
  const uint8 kind = ReadU8(inStream);
  if (kind == PKT_TYPE_PING && size >= uint32(kPingSize))
  {
    const float senderTime = ReadF32(inStream);
    const uint8 loss = ReadU8(inStream);
    const float latency = ReadF32(inStream);
    const float gameTime = ReadF32(inStream);
    if (inStream.IsCorrupt())
      return true;
    // Values from the peer: anything but a finite, non-negative time is ignored.
    if (IsUsableTime(latency))
      mLatency = latency;
    mRemotePacketLossPercent = float(loss) / 8.0f;
    if (IsUsableTime(senderTime))
      SendPong(senderTime);
    // Only the first connection may set the running game time; a ping from another peer still
    // updates latency and loss.
    if (IsFirstConnection() && IsUsableTime(gameTime))
      ZFSetRunningGameTime(gameTime);
    return true;
  }
  if (kind == PKT_TYPE_PONG && size >= uint32(kPongSize))
  {
    const float echoedTime = ReadF32(inStream);
    const uint8 loss = ReadU8(inStream);
    if (inStream.IsCorrupt())
      return true;
    mRemotePacketLossPercent = float(loss) / 8.0f;
    // The echoed time is this machine's own clock from SendPing, so the two clocks need not agree.
    // An echo from the future gives a negative round trip, which the check below rejects.
    const float roundTrip = gTotalTime - echoedTime;
    if (IsUsableTime(echoedTime) && IsUsableTime(roundTrip))
      mLatency = mLatency * 0.75f + (roundTrip * 0.5f) * 0.25f;
    return true;
  }
  inStream.SetHeadPos(at);
  return false;
}

void ZUNetConnection::SendPing()
{
  uint8 ping[kPingSize];
  const float now = gTotalTime;
  const uint8 loss = ZFEncodeLossPercent(mPacketLossPercent);
  const float gameTime = ZFGetGameTime();
  ping[0] = PKT_TYPE_PING;
  // The fields sit at unaligned offsets (1, 6, 10), hence memcpy. HandlePingPacket reads them in
  // this same order.
  std::memcpy(ping + 1, &now, 4);
  ping[5] = loss;
  std::memcpy(ping + 6, &mLatency, 4);
  std::memcpy(ping + 10, &gameTime, 4);
  // Unreliable on purpose: a resent ping would carry an old time and inflate the measured round
  // trip.
  Send(ping, kPingSize, false);
}

void ZUNetConnection::SendPong(float inEchoedTime)
{
  uint8 pong[kPongSize];
  pong[0] = PKT_TYPE_PONG;
  std::memcpy(pong + 1, &inEchoedTime, 4);
  pong[5] = ZFEncodeLossPercent(mPacketLossPercent);
  Send(pong, kPongSize, false);
}

// Gathers one 6-byte ack for each channel that wants one into as few datagrams as possible. The
// first two bytes of each are kept for the length.
void ZUNetConnection::SendAcks()
{
  // Built apart from mOutgoing: no simulated loss or lag, no voice.
  uint8 datagram[kDesiredPacketSize];
  int32 length = 2;
  const uint32 parity = (mManager && mManager->mParity == 1) ? kNetParityBit : 0;
  auto send = [&]()
  {
    const uint16 messageLength = uint16(length - 2);
    std::memcpy(datagram, &messageLength, 2);
    SendDatagram(datagram, length);
    length = 2;
  };
  for (int32 id = 0; id < mChannels.GetLength(); ++id)
  {
    NetChannel* channel = mChannels[id];
    if (channel == nullptr || !channel->WantsAck())
      continue;
    const uint16 channelID = uint16(id);
    const uint32 word = channel->GetAckWord() | parity;
    std::memcpy(datagram + length, &channelID, 2);
    std::memcpy(datagram + length + 2, &word, 4);
    length += kAckMessageSize;
    // Sends as soon as another ack might not fit, so the copies above always stay inside the
    // array.
    if (length >= kDesiredPacketSize - kAckMessageSize)
      send();
  }
  if (length > 2)
    send();
}

// ---- Upkeep ----

bool ZUNetConnection::IsFirstConnection() const
{
  // Decided by position in the manager's list at the time of the call, so the answer follows
  // changes to that list.
  return mManager != nullptr && !mManager->mConnections.IsEmpty() && mManager->mConnections[0] == this;
}

// A host gives peers with a loaded avatar the release delay and others 25 s. A client gives its
// first connection the release delay and the rest the voice delay. The 0 without a manager is
// never compared, as Update checks for a manager first.
float ZUNetConnection::GetTimeoutLimit() const
{
  if (mManager == nullptr)
    return 0.0f;
  if (ZFIsHost())
    return ZFConnectionHasLoadedAvatar(const_cast<ZUNetConnection*>(this)) ? mManager->mReleaseTimeoutDelay
                                                                           : kHostAvatarTimeout;
  return IsFirstConnection() ? mManager->mReleaseTimeoutDelay : mManager->mVoipTimeoutDelay;
}

void ZUNetConnection::SendLaggedDatagrams()
{
  int32 due = 0;
  // Stops at the first datagram not yet due, which keeps the sending order even if the simulated
  // lag is lowered in between.
  while (due < mLaggedDatagrams.GetLength() && gTotalTime >= mLaggedDatagrams[due].mDueTime)
  {
    SendDatagram(mLaggedDatagrams[due].mData, mLaggedDatagrams[due].mLength);
    delete[] mLaggedDatagrams[due].mData;
    ++due;
  }
  if (due > 0)
    mLaggedDatagrams.RemoveAt(0, due);
}

void ZUNetConnection::Update()
{
  mLogLimiter.Flush(gTotalTime);
  const float statsInterval = mManager ? mManager->mStatsInterval : 0.1f;
  const float smoothing = mManager ? mManager->mStatsSmoothing : 0.93f;
  if (gTotalTime >= mNextStatsTime)
  {
    mNextStatsTime = gTotalTime + statsInterval;
    // An interval in which nothing was received leaves the averages as they are instead of pulling
    // them towards zero.
    if (mPacketsRecv > 0.0f)
    {
      // Exponential average: with smoothing 0.93, an average of 10 and 20 new packets give 9.3 +
      // 1.4 = 10.7.
      mSmoothedRecv = mSmoothedRecv * smoothing + mPacketsRecv * (1.0f - smoothing);
      mSmoothedLost = mSmoothedLost * smoothing + mPacketsLost * (1.0f - smoothing);
      mPacketsRecv = 0;
      mPacketsLost = 0;
    }
    else
    {
      ZFAssert(mPacketsLost == 0 && mPacketsRecv == 0);
    }
  }
  // Loss is relative to packets received: 5 lost against 100 received is 5 percent. The test
  // avoids dividing by zero before anything has arrived.
  mPacketLossPercent = mSmoothedRecv > 0.0f ? mSmoothedLost / mSmoothedRecv * 100.0f : 0.0f;

  mAckTimer += gFrameDeltaTime;
  mTimeSinceReceive += gFrameDeltaTime;
  mPingTimer += gFrameDeltaTime;

  if (mManager && mTimeSinceReceive > GetTimeoutLimit() && !mManager->mTimeoutsSuspended)
  {
    // The monitor decides what happens to the connection. Returning straight afterwards means no
    // acks, pings or channel updates follow for an unresponsive peer, and nothing here touches the
    // connection after the call.
    if (mManager->mConnectionMonitor)
      mManager->mConnectionMonitor->OnConnectionUnresponsive(this);
    return;
  }

  SendLaggedDatagrams();

  if (mAckTimer > kAckInterval)
  {
    SendAcks();
    mAckTimer = 0;
  }

  if (mPingTimer > mPingInterval)
  {
    // A host pings every peer; a client pings all but its first connection, which pings it. The
    // timer restarts either way.
    if (ZFIsHost() || !IsFirstConnection())
      SendPing();
    mPingTimer = 0;
  }

  for (int32 id = 0; id < mChannels.GetLength(); ++id)
  {
    NetChannel* channel = mChannels[id];
    if (channel == nullptr)
      continue;
    // Only marks the connection; the remaining channels still get their update in this pass.
    if (channel->mShouldDropConnection)
      mShouldSeverMe = 1;
    else
      channel->Update();
  }

  if (gTotalTime >= mNextVoiceSendTime)
  {
    float factor = 1.0f;
    // Above 20000 average bytes sent, voice goes out less often: 30000 gives a factor of 1.5, so
    // 0.3 s between sends instead of 0.2. System link games keep the base interval.
    if (mManager && !ZFIsSystemLinkGame() && mManager->mAverageBytesSent > 20000)
      factor += float(mManager->mAverageBytesSent - 20000) / 20000.0f;
    mNextVoiceSendTime = gTotalTime + factor * kVoiceInterval;
    if (!mVoiceData.IsEmpty())
    {
      ZUPacketBuffer datagram(kDesiredPacketSize);
      // The placeholder stays 0, which is already the right length for a datagram without
      // messages, so WriteLength is not needed.
      WritePlaceholder(&datagram);
      AppendVoice(&datagram);
      SendDatagram(datagram.mBuffer, datagram.GetLength());
    }
  }
}

// ---- Channel table ----

NetChannel* ZUNetConnection::GetChannel(int32 inChannelID) const
{
  // Null means either an ID past the table's end or a gap inside it; callers treat both as "no
  // such channel".
  if (inChannelID < 0 || inChannelID >= mChannels.GetLength())
    return nullptr;
  return mChannels[inChannelID];
}

NetChannel* ZUNetConnection::CreateChannel(int32 inChannelID)
{
  if (inChannelID < 0 || inChannelID > kMaxChannelID)
    return nullptr;
  if (NetChannel* existing = GetChannel(inChannelID))
    return existing;
  // Grows the table just far enough, with null in the gaps: a table of length 1 asked for ID 5
  // gets 5 entries inserted and has length 6.
  if (mChannels.GetLength() <= inChannelID)
    mChannels.InsertZeroed(mChannels.GetLength(), inChannelID + 1 - mChannels.GetLength());
  NetChannel* channel = new NetChannel(this, uint16(inChannelID));
  mChannels[inChannelID] = channel;
  // Only channel 0 gets a listener here. On other channels, reliable messages wait in the
  // out-of-order queue until SetListener is called.
  if (inChannelID == 0)
    channel->SetListener(mDefaultListener);
  return channel;
}

void ZUNetConnection::EmptyChannels(int32 inKeepChannel0, int32 inRecreate)
{
  ZFPrintf(gTextWriter, u"EMPTY CHANNELS %d %d", inKeepChannel0, inRecreate);
  const int32 first = inKeepChannel0 ? 1 : 0;
  for (int32 i = mChannels.GetLength() - 1; i >= first; --i)
    delete mChannels[i];
  // Without this test, keeping channel 0 of an empty table would lengthen it to 1 instead of
  // shortening it.
  if (mChannels.GetLength() > first)
    mChannels.SetLength(first);
  // If channel 0 is neither kept nor recreated, Send has no channel to use until CreateChannel(0)
  // is called.
  if (!inKeepChannel0 && inRecreate)
    CreateChannel(0);
}

void ZUNetConnection::SetDefaultListener(ZIChannelListener* inListener)
{
  // Remembered as well as applied, so a channel 0 recreated by EmptyChannels gets the same
  // listener.
  mDefaultListener = inListener;
  if (NetChannel* channel = GetChannel(0))
    channel->SetListener(inListener);
}

void ZUNetConnection::CountBadPacket()
{
  if (mManager)
    ++mManager->mBadPacketCount;
}

int32 ZUNetConnection::GetAllocatedMemory()
{
  int32 bytes = int32(sizeof(*this)) + mOutgoing->GetSize();
  bytes += mChannels.GetLength() * int32(sizeof(NetChannel*));
  bytes += mVoiceData.GetLength();
  for (const ZCLaggedDatagram& lagged : mLaggedDatagrams)
    bytes += int32(sizeof(lagged)) + lagged.mLength;
  for (NetChannel* channel : mChannels)
    if (channel != nullptr)
      bytes += channel->GetAllocatedMemory();
  ZFPrintf(gTextWriter, u"NetConnection::GetAllocatedMemory: %d bytes ( Connection = 0x%X )", bytes,
           uint32(reinterpret_cast<uintptr_t>(this)));
  return bytes;
}
