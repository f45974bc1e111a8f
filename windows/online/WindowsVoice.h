// Voice chat: the local player's captured voice as frames for the network, received voice bytes
// put back together into frames, decompressed and played, and the remote talkers with the time
// each was last heard. Free functions over module state, main thread only.
//
// Frame, as sent and as expected back: u16 length n (little-endian), then n bytes of compressed
// voice (compat/CompatVoice.h). A delivery may cut frames anywhere, even inside the length: the
// bytes of one unfinished frame wait for the next delivery.
#pragma once

#include "engine/platform/PlatformVoice.h"
#include "foundation/core/ZarnithTypes.h"

class ZUNetConnection;
class ZOAvatar;

// Room for compressed data in a frame, and for decompressed PCM.
constexpr int32 kVoiceFrameRoom = 65534;
constexpr int32 kVoiceDecodeBufferSize = 1048576;

int32 ZFHasVoiceInput();
bool ZFIsLocalPlayerTalking(int32 inController);
bool ZFIsRemotePlayerTalking(uint64 inTalkerID);
void ZFAddRemoteTalker(uint64 inTalkerID);
void ZFRemoveRemoteTalker(uint64 inTalkerID);
// The voice captured since the last call as one frame: 1 with the frame, 0 (null, 0) when none.
int32 ZFGetLocalVoiceData(int32 inController, const uint8** outFrame, int32* outLength);
// Bytes that one connection's datagram carried from a talker.
void ZFSubmitRemoteVoiceData(int32 inController, uint64 inTalkerID, const uint8* inBytes, int32 inCount);
// Voice bytes go into datagrams in whole multiples of this.
int32 ZFGetVoiceGranularity();

// Frames that did not decompress (dropped), and bytes waiting for their frame's rest.
uint64 ZFGetDroppedVoiceFrames();
// Frames that decompressed, over the program's run.
uint64 ZFGetDecodedVoiceFrames();
int32 ZFGetVoiceCarryOverSize();
// The engine time the talking checks use (tests set their own; null is the frame clock).
extern float (*gVoiceClock)();
