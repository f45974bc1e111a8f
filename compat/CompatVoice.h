// Voice for the online layer: the codec and the capture source.
//
// Codec: IMA ADPCM at 11025 Hz, mono, 16-bit PCM in and out. Compressed voice is a run of
// blocks, one per 20 ms of capture (220 samples), each:
//   u16 sample count (little-endian, 1 to CV_MAX_BLOCK_SAMPLES), i16 first sample,
//   u8 step index (0 to 88), then (count - 1) 4-bit codes, low nibble first, padded to a byte.
// Decoding checks every field and writes only inside the buffer it is given.
//
// Capture: the microphone is OpenAL Soft's capture device at 11025 Hz mono (compat/CompatAudio);
// without one, recording does not run and capture answers no data. Tests queue PCM in its place.
#pragma once

#include <cstdint>
#include <vector>

const uint32_t CV_SAMPLE_RATE = 11025;
const uint32_t CV_BLOCK_SAMPLES = 220;  // 20 ms
const uint32_t CV_MAX_BLOCK_SAMPLES = 4096;

// Results as the online layer's voice calls answer them.
enum ECVVoiceResult
{
  ECVVoice_OK = 0,
  ECVVoice_NotInitialized = 1,
  ECVVoice_NotRecording = 2,
  ECVVoice_NoData = 3,
  ECVVoice_BufferTooSmall = 4,
  ECVVoice_DataCorrupted = 5,
};

// Encodes whole blocks of inCount samples (the last may be shorter); appends to ioOut.
void CVEncode(const int16_t* inSamples, uint32_t inCount, std::vector<uint8_t>& ioOut);
// Decodes compressed voice into outPCM (room inRoom bytes); the byte count in outWritten.
// DataCorrupted for a malformed block, BufferTooSmall when the samples do not fit (nothing
// past inRoom is written either way).
ECVVoiceResult CVDecode(const uint8_t* inData, uint32_t inSize, uint8_t* outPCM, uint32_t inRoom,
                        uint32_t* outWritten);

// Recording: start and stop the capture device (or the test queue); compressed voice of every
// whole 20 ms block captured since the last call. NotRecording while stopped, NoData when no
// whole block waits, BufferTooSmall (nothing taken) when the blocks do not fit inRoom.
void CVStartRecording();
void CVStopRecording();
bool CVIsRecording();
ECVVoiceResult CVGetCompressedVoice(uint8_t* outData, uint32_t inRoom, uint32_t* outWritten);
ECVVoiceResult CVDecompressVoice(const uint8_t* inData, uint32_t inSize, uint8_t* outPCM, uint32_t inRoom,
                                 uint32_t* outWritten);

// Tests: PCM as if the microphone had captured it (kept only while recording), and forgetting
// what waits.
void CVQueueCaptureForTest(const int16_t* inSamples, uint32_t inCount);
void CVClearCaptureForTest();
