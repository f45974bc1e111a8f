/*
 * Carries voice in both directions: recorded voice leaves as frames with a length in front, and
 * received bytes become sound again. ZFGetLocalVoiceData builds a frame from two length bytes, low
 * byte first, and the compressed data. ZFSubmitRemoteVoiceData cuts incoming bytes at those
 * lengths, gives whole frames to PlayFrame and keeps an unfinished one in gVoiceCarryOver for the
 * next call. Both directions note the time of the last voice, from which the talking checks
 * answer. ZFInitVoice has to run first, as it makes the decode buffer and installs the hooks.
 */
#include "windows/online/WindowsVoice.h"

#include <cstring>
#include <vector>

#include "compat/CompatVoice.h"
#include "engine/audio/AudioDriver.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RawSoundData.h"
#include "engine/net/NetAddress.h"
#include "engine/net/NetConnection.h"
#include "engine/world/Avatar.h"
#include "engine/world/ProfileManagerWorld.h"
#include "foundation/core/Array.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/Reflection.h"

int32 gVoiceEnabled = 1;
// When set, replaces gTotalTime as the clock of the talking checks.
float (*gVoiceClock)() = nullptr;

namespace
{
// ZFGetLocalVoiceData hands out a pointer to this buffer, so a frame must be used before the next
// call overwrites it.
uint8 gVoiceSendBuffer[2 + kVoiceFrameRoom];
int32 gHasVoiceInput = 0;
// Far enough in the past that nobody counts as talking when the clock starts at 0.
float gLastLocalVoiceTime = -1000.0f;
// Runs parallel to gRemoteTalkerTimes: one index means one talker in both, so they must grow and
// shrink together.
ZUArray<uint64> gRemoteTalkerIDs;
ZUArray<float> gRemoteTalkerTimes;
ZUArray<uint8> gVoiceCarryOver;
uint8* gVoiceDecodeBuffer = nullptr;
uint64 gDroppedVoiceFrames = 0;
uint64 gDecodedVoiceFrames = 0;

float Now()
{
  return gVoiceClock ? gVoiceClock() : gTotalTime;
}

int32 FindTalker(uint64 inTalkerID)
{
  for (int32 i = 0; i < gRemoteTalkerIDs.GetLength(); ++i)
    if (gRemoteTalkerIDs[i] == inTalkerID)
      return i;
  return -1;
}

// The hooks the avatars and the session call.
bool HookHasVoiceInput(int32)
{
  return ZFHasVoiceInput() != 0;
}
void HookSubmit(const uint8* inData, int32 inLength, int32 inController, uint64 inTalkerID)
{
  ZFSubmitRemoteVoiceData(inController, inTalkerID, inData, inLength);
}
void HookCloseVoiceSession(ZUNetConnection* inConnection)
{
  if (!inConnection || inConnection->mAddress.mType != ENA_UserID)
    return;
  // The high half is widened before the shift; as a 32-bit value it could not be moved up by 32.
  ZFRemoveRemoteTalker(uint64(inConnection->mAddress.mUserID.mUserIDHigh) << 32 |
                       uint64(inConnection->mAddress.mUserID.mUserIDLow));
}

// One decompressed frame on this delivery's source: the first makes it, the rest queue on it.
// False when the frame did not play.
bool PlayFrame(const uint8* inData, int32 inSize, uint64 inTalkerID, ZUAudioSource*& ioSource)
{
  uint32_t written = 0;
  if (CVDecompressVoice(inData, uint32_t(inSize), gVoiceDecodeBuffer, kVoiceDecodeBufferSize, &written) !=
          ECVVoice_OK ||
      written == 0)
  {
    ++gDroppedVoiceFrames;
    return false;
  }
  // Counts decoding, not playing: a frame that finds no audio driver below is still included.
  ++gDecodedVoiceFrames;
  ZORawSoundData* sound = ZORawSoundData::sClass ? ZFCreateObjectOfClass<ZORawSoundData>(ZUID(), nullptr) : nullptr;
  if (!sound)
    return false;
  // Gives a talker heard for the first time an entry, which the time stamp at the end needs.
  if (FindTalker(inTalkerID) < 0)
    ZFAddRemoteTalker(inTalkerID);
  sound->mSoundData.Clear();
  for (uint32_t i = 0; i < written; ++i)
    sound->mSoundData.Append(gVoiceDecodeBuffer[i]);
  sound->mChannelCount = 1;
  sound->mFrequency = int32(CV_SAMPLE_RATE);
  sound->UpdatePlayLength();
  if (ioSource)
  {
    ioSource->QueueSoundData(sound, 1.0f, 1.0f);
  }
  else
  {
    // Without an audio driver the frame is dropped.
    if (!gAudioDriver)
      return false;
    ioSource = gAudioDriver->CreateSource(sound, 1.0f, 1.0f, 1);
    if (!ioSource)
      return false;
    ioSource->mShouldDeleteWhenDone = 0;  // kept until the delivery's frames are queued
  }
  // Every played frame shows its talker as talking, the first of a delivery too.
  const int32 talker = FindTalker(inTalkerID);
  ZFAssert(talker >= 0);
  if (talker >= 0)
    gRemoteTalkerTimes[talker] = Now();
  return true;
}
}  // namespace

void ZFInitVoice()
{
  // The setting can only turn voice off: where gVoiceEnabled is already 0, as for the offline
  // profile, the file is not asked. Values other than 1 count as off.
  if (gVoiceEnabled)
    gVoiceEnabled = gIniCache.GetInt(u"Config", u"Audio", u"EnableVoice", 1) == 1 ? 1 : 0;
  if (!gVoiceEnabled)
    return;
  CVStartRecording();
  if (!gVoiceDecodeBuffer)
    gVoiceDecodeBuffer = new uint8[kVoiceDecodeBufferSize];
  gVoiceLayerHooks.mHasVoiceInput = &HookHasVoiceInput;
  gVoiceLayerHooks.mAddRemoteTalker = &ZFAddRemoteTalker;
  gVoiceLayerHooks.mSubmitRemoteVoiceData = &HookSubmit;
  gVoiceLayerHooks.mCloseVoiceSession = &HookCloseVoiceSession;
  gVoiceLayerHooks.mGetLocalVoiceData = &ZFGetLocalVoiceData;
  gVoiceTalkingHooks = {&ZFIsLocalPlayerTalking, &ZFIsRemotePlayerTalking};
}

void ZFShutdownVoice()
{
  if (!gVoiceEnabled)
    return;
  // A leftover piece would otherwise be joined to the first bytes of the next session.
  gVoiceCarryOver.Clear();
  delete[] gVoiceDecodeBuffer;
  gVoiceDecodeBuffer = nullptr;
  CVStopRecording();
  gVoiceLayerHooks = kDefaultVoiceLayerHooks;
  gVoiceTalkingHooks = kDefaultVoiceTalkingHooks;
}

void ZFInitVoicePlatformHook()
{
}

void ZFUpdateVoice()
{
}

int32 ZFHasVoiceInput()
{
  return gVoiceEnabled ? gHasVoiceInput : 0;
}

bool ZFIsLocalPlayerTalking(int32 inController)
{
  (void)inController;
  // Talking lasts two seconds past the last frame: voice at 10.0 still counts at 11.9, but no
  // longer at 12.0.
  return gVoiceEnabled && Now() < gLastLocalVoiceTime + 2.0f;
}

bool ZFIsRemotePlayerTalking(uint64 inTalkerID)
{
  if (!gVoiceEnabled)
    return false;
  const int32 talker = FindTalker(inTalkerID);
  return talker >= 0 && Now() < gRemoteTalkerTimes[talker] + 2.0f;
}

void ZFAddRemoteTalker(uint64 inTalkerID)
{
  if (!gVoiceEnabled || FindTalker(inTalkerID) >= 0)
    return;
  gRemoteTalkerIDs.Append(inTalkerID);
  gRemoteTalkerTimes.Append(0.0f);
}

void ZFRemoveRemoteTalker(uint64 inTalkerID)
{
  if (!gVoiceEnabled)
    return;
  const int32 talker = FindTalker(inTalkerID);
  if (talker < 0)
    return;
  gRemoteTalkerIDs.RemoveAt(talker);
  gRemoteTalkerTimes.RemoveAt(talker);
}

int32 ZFGetLocalVoiceData(int32 inController, const uint8** outFrame, int32* outLength)
{
  (void)inController;
  if (outFrame)
    *outFrame = nullptr;
  if (outLength)
    *outLength = 0;
  if (!gVoiceEnabled)
    return 0;
  uint32_t written = 0;
  // The data goes in behind the two bytes kept free for its length. A length of 300 is then stored
  // as 44 and 1, since 1 * 256 + 44 = 300.
  const ECVVoiceResult result = CVGetCompressedVoice(gVoiceSendBuffer + 2, kVoiceFrameRoom, &written);
  gVoiceSendBuffer[0] = uint8(written);
  gVoiceSendBuffer[1] = uint8(written >> 8);
  ZFAssert(result != ECVVoice_BufferTooSmall);
  // Without a frame the outputs stay null and 0, and the time of the last local voice is not
  // touched.
  if (result != ECVVoice_OK)
    return 0;
  if (outFrame)
    *outFrame = gVoiceSendBuffer;
  if (outLength)
    *outLength = int32(written) + 2;
  gHasVoiceInput = 1;
  gLastLocalVoiceTime = Now();
  return 1;
}

void ZFSubmitRemoteVoiceData(int32 inController, uint64 inTalkerID, const uint8* inBytes, int32 inCount)
{
  (void)inController;
  if (!gVoiceEnabled || !inBytes || inCount <= 0 || !gVoiceDecodeBuffer)
    return;
  // One source serves the whole call: the first frame that plays creates it and later ones queue
  // on it.
  ZUAudioSource* source = nullptr;
  const uint8* bytes = inBytes;
  int32 count = inCount;
  while (count > 0)
  {
    if (gVoiceCarryOver.GetLength() == 1)
    {
      // A length cut after its first byte: the next byte completes it.
      gVoiceCarryOver.Append(bytes[0]);
      ++bytes;
      --count;
      continue;
    }
    if (gVoiceCarryOver.GetLength() >= 2)
    {
      const int32 length = int32(gVoiceCarryOver[0]) | int32(gVoiceCarryOver[1]) << 8;
      // The two length bytes are held as well, hence the 2: for a length of 300 with 100 bytes
      // held, 202 are missing.
      const int32 missing = length + 2 - gVoiceCarryOver.GetLength();
      if (missing > count)
      {
        for (int32 i = 0; i < count; ++i)
          gVoiceCarryOver.Append(bytes[i]);
        break;
      }
      for (int32 i = 0; i < missing; ++i)
        gVoiceCarryOver.Append(bytes[i]);
      bytes += missing;
      count -= missing;
      // The frame is copied out first: playing it may not reuse the carry-over's storage.
      std::vector<uint8> frame(gVoiceCarryOver.begin(), gVoiceCarryOver.end());
      gVoiceCarryOver.Clear();
      PlayFrame(frame.data() + 2, length, inTalkerID, source);
      continue;
    }
    const int32 length = count >= 2 ? int32(bytes[0]) | int32(bytes[1]) << 8 : 0;
    // A single byte cannot give a length, and a frame of 40 needs 42 bytes, so with 30 left it
    // waits for the next call.
    if (count == 1 || length + 2 > count)
    {
      for (int32 i = 0; i < count; ++i)
        gVoiceCarryOver.Append(bytes[i]);
      break;
    }
    PlayFrame(bytes + 2, length, inTalkerID, source);
    bytes += length + 2;
    count -= length + 2;
  }
  if (source)
  {
    // Started only once all frames are queued. After that the source may delete itself, so it must
    // not be used beyond this point.
    source->Play();
    source->mShouldDeleteWhenDone = 1;
  }
}

int32 ZFGetVoiceGranularity()
{
  return gVoiceEnabled ? 10 : 0;
}

uint64 ZFGetDroppedVoiceFrames()
{
  return gDroppedVoiceFrames;
}

uint64 ZFGetDecodedVoiceFrames()
{
  return gDecodedVoiceFrames;
}

int32 ZFGetVoiceCarryOverSize()
{
  // 0 when the last delivery ended exactly at the end of a frame.
  return gVoiceCarryOver.GetLength();
}
