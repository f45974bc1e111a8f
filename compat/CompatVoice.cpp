/*
 * Turns PCM into blocks of 4-bit step codes and back, and holds captured samples until they are
 * asked for. Encoder and decoder both move their predictor and step index through one shared
 * function, so the encoder tracks exactly what the decoder will rebuild. Captured or queued
 * samples go into a single process-wide queue, from which whole blocks are encoded and removed
 * once the caller's buffer has taken them. Samples are kept only between starting and stopping the
 * recording. No lock guards that state, so callers must not enter from two threads at once.
 */
#include "compat/CompatVoice.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "compat/CompatAudio.h"

namespace
{
// Indexed by the step index, 0 to 88; each code moves the index, so the step widens or narrows
// with the signal.
const int16_t kSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the whole code. Bit 8 is only the sign, so both halves are alike: small codes lower
// the index by 1, large ones raise it by up to 8.
const int8_t kIndexShift[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// One code's step on the predictor; shared by both directions so they cannot drift apart.
void Apply(uint8_t inCode, int32_t& ioPredictor, int32_t& ioIndex)
{
  const int32_t step = kSteps[ioIndex];
  // The decoder always adds an eighth of the step. With step 16 and code 7 the change is 2 + 16 +
  // 8 + 4 = 30, and code 15 gives -30.
  int32_t delta = step >> 3;
  if (inCode & 4)
    delta += step;
  if (inCode & 2)
    delta += step >> 1;
  if (inCode & 1)
    delta += step >> 2;
  ioPredictor += (inCode & 8) ? -delta : delta;
  // Both clamps are part of the format: the predictor must stay a 16-bit sample, and the index
  // must stay inside kSteps for the next call.
  ioPredictor = std::clamp(ioPredictor, -32768, 32767);
  ioIndex = std::clamp(ioIndex + kIndexShift[inCode], 0, 88);
}

struct Capture
{
  // Set even when no device opened; mDevice alone says whether there is one to read and close.
  bool mRecording = false;
  bool mDevice = false;
  std::deque<int16_t> mPending;
};
Capture& TheCapture()
{
  static Capture sCapture;
  return sCapture;
}
// A second of audio waiting is plenty; older samples go first.
const size_t kMaxPending = CV_SAMPLE_RATE * 2;

void Keep(const int16_t* inSamples, uint32_t inCount)
{
  Capture& capture = TheCapture();
  // The new samples go in first and the oldest are then dropped, so at most 22050 samples remain,
  // two seconds at 11025 Hz.
  capture.mPending.insert(capture.mPending.end(), inSamples, inSamples + inCount);
  while (capture.mPending.size() > kMaxPending)
    capture.mPending.pop_front();
}
}  // namespace

void CVEncode(const int16_t* inSamples, uint32_t inCount, std::vector<uint8_t>& ioOut)
{
  for (uint32_t start = 0; start < inCount; start += CV_BLOCK_SAMPLES)
  {
    // 500 samples make blocks of 220, 220 and 60.
    const uint32_t count = std::min(CV_BLOCK_SAMPLES, inCount - start);
    const int16_t* block = inSamples + start;
    int32_t predictor = block[0];
    int32_t index = 0;
    // The step that best fits the block's first difference starts it.
    if (count > 1)
    {
      const int32_t first = std::abs(int32_t(block[1]) - int32_t(block[0]));
      // For a first difference of 100 the search stops at index 20, the first step not below 50.
      while (index < 88 && kSteps[index] < first / 2)
        ++index;
    }
    ioOut.push_back(uint8_t(count));
    ioOut.push_back(uint8_t(count >> 8));
    ioOut.push_back(uint8_t(uint16_t(block[0])));
    ioOut.push_back(uint8_t(uint16_t(block[0]) >> 8));
    ioOut.push_back(uint8_t(index));
    uint8_t pending = 0;
    for (uint32_t i = 1; i < count; ++i)
    {
      // Successive comparison picks the bits: with step 16 and difference 30, 16 leaves 14, 8
      // leaves 6, and 4 fits, giving code 7.
      const int32_t step = kSteps[index];
      int32_t difference = int32_t(block[i]) - predictor;
      uint8_t code = 0;
      if (difference < 0)
      {
        code = 8;
        difference = -difference;
      }
      if (difference >= step)
      {
        code |= 4;
        difference -= step;
      }
      if (difference >= step / 2)
      {
        code |= 2;
        difference -= step / 2;
      }
      if (difference >= step / 4)
        code |= 1;
      // Predicting from the rebuilt sample rather than the true one keeps rounding errors from
      // piling up in the decoder.
      Apply(code, predictor, index);
      if ((i - 1) % 2 == 0)
        pending = code;
      else
        ioOut.push_back(uint8_t(pending | (code << 4)));
    }
    // An even sample count has an odd number of codes, so the last one sits alone in a low nibble.
    if ((count - 1) % 2 == 1)
      ioOut.push_back(pending);
  }
}

ECVVoiceResult CVDecode(const uint8_t* inData, uint32_t inSize, uint8_t* outPCM, uint32_t inRoom,
                        uint32_t* outWritten)
{
  uint32_t read = 0;
  uint32_t written = 0;
  if (outWritten)
    *outWritten = 0;
  if (!inData && inSize)
    return ECVVoice_DataCorrupted;
  while (read < inSize)
  {
    if (inSize - read < 5)
      return ECVVoice_DataCorrupted;
    const uint32_t count = uint32_t(inData[read]) | uint32_t(inData[read + 1]) << 8;
    int32_t predictor = int16_t(uint16_t(inData[read + 2] | inData[read + 3] << 8));
    int32_t index = inData[read + 4];
    read += 5;
    // 220 samples have 219 codes in 110 bytes; a single sample has none.
    const uint32_t codeBytes = count / 2;  // (count - 1) codes, padded
    // All header fields are checked before a code is read; an index above 88 would read past
    // kSteps.
    if (count == 0 || count > CV_MAX_BLOCK_SAMPLES || index > 88 || inSize - read < codeBytes)
      return ECVVoice_DataCorrupted;
    // Room is checked for the whole block before its first byte is written, so written never
    // passes inRoom.
    if (!outPCM || inRoom - written < count * 2 || inRoom < written)
      return ECVVoice_BufferTooSmall;
    auto put = [&](int32_t inSample)
    {
      outPCM[written++] = uint8_t(uint16_t(inSample));
      outPCM[written++] = uint8_t(uint16_t(inSample) >> 8);
    };
    put(predictor);
    for (uint32_t i = 1; i < count; ++i)
    {
      const uint8_t byte = inData[read + (i - 1) / 2];
      const uint8_t code = (i - 1) % 2 == 0 ? uint8_t(byte & 15) : uint8_t(byte >> 4);
      Apply(code, predictor, index);
      put(predictor);
    }
    read += codeBytes;
    // Updated after each whole block, so after a later error it still counts the blocks already
    // decoded.
    if (outWritten)
      *outWritten = written;
  }
  return ECVVoice_OK;
}

void CVStartRecording()
{
  Capture& capture = TheCapture();
  if (capture.mRecording)
    return;
  capture.mDevice = CompatAudioOpenCapture(CV_SAMPLE_RATE);
  // Recording counts as started without a device too; CVGetCompressedVoice then answers NoData
  // until samples are queued.
  capture.mRecording = true;
}

void CVStopRecording()
{
  Capture& capture = TheCapture();
  if (capture.mDevice)
    CompatAudioCloseCapture();
  capture.mDevice = false;
  capture.mRecording = false;
  capture.mPending.clear();
}

bool CVIsRecording()
{
  return TheCapture().mRecording;
}

ECVVoiceResult CVGetCompressedVoice(uint8_t* outData, uint32_t inRoom, uint32_t* outWritten)
{
  if (outWritten)
    *outWritten = 0;
  Capture& capture = TheCapture();
  if (!capture.mRecording)
    return ECVVoice_NotRecording;
  if (capture.mDevice)
  {
    int16_t samples[2048];
    uint32_t got = 0;
    // Drains the device completely, 2048 samples at a time.
    while ((got = CompatAudioReadCapture(samples, 2048)) > 0)
      Keep(samples, got);
  }
  // Only whole blocks leave: of 500 waiting samples 440 are encoded, and 60 wait for the next
  // call.
  const uint32_t whole = uint32_t(capture.mPending.size() / CV_BLOCK_SAMPLES) * CV_BLOCK_SAMPLES;
  if (whole == 0)
    return ECVVoice_NoData;
  const std::vector<int16_t> samples(capture.mPending.begin(), capture.mPending.begin() + whole);
  std::vector<uint8_t> encoded;
  CVEncode(samples.data(), whole, encoded);
  if (encoded.size() > inRoom || !outData)
    return ECVVoice_BufferTooSmall;
  std::memcpy(outData, encoded.data(), encoded.size());
  // Erased only after the copy, so a call that answered BufferTooSmall can be repeated with more
  // room. A full block takes 115 bytes.
  capture.mPending.erase(capture.mPending.begin(), capture.mPending.begin() + whole);
  if (outWritten)
    *outWritten = uint32_t(encoded.size());
  return ECVVoice_OK;
}

ECVVoiceResult CVDecompressVoice(const uint8_t* inData, uint32_t inSize, uint8_t* outPCM, uint32_t inRoom,
                                 uint32_t* outWritten)
{
  return CVDecode(inData, inSize, outPCM, inRoom, outWritten);
}

void CVQueueCaptureForTest(const int16_t* inSamples, uint32_t inCount)
{
  if (TheCapture().mRecording && inSamples)
    Keep(inSamples, inCount);
}

void CVClearCaptureForTest()
{
  TheCapture().mPending.clear();
}
