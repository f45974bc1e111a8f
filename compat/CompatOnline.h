// The online platform's peer-to-peer datagrams, until the online platform's own layer exists:
// nothing waits to be read but what a test queues, and every send fails, so the engine's relay
// path runs and reports failures instead of reaching nowhere silently.
#pragma once

#include <cstdint>

bool COSendP2PPacket(uint64_t inUserID, const void* inData, uint32_t inSize, int inSendType);
bool COIsP2PPacketAvailable(uint32_t* outSize);
bool COReadP2PPacket(void* outData, uint32_t inSize, uint32_t* outSizeRead, uint64_t* outUserID);

// Tests: a datagram from inUserID for the next reads; and emptying what is queued.
void COQueueIncomingP2PPacketForTest(uint64_t inUserID, const void* inData, uint32_t inSize);
void COClearIncomingP2PPacketsForTest();
