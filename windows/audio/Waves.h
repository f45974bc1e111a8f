// The WAV file reader: RIFF "WAVE" files parsed into their format header, the place and size of
// the sample data and an optional 60-byte sampler chunk, handed out either as one memory image
// of the file (start through the end of the data) or as a stream of sample bytes. Each open wave
// is addressed by its slot in a table of 1024. Every operation returns 0 or a negative code:
// -1 cannot open, -2 not a usable wave, -3 missing argument (or no open file for a stream
// query), -4 bad id, -14 out of memory or slots, -16 no buffer format, -17 no extensible header.
//
// File layout (little-endian): "RIFF", u32 size, "WAVE", then chunks of a 4-byte identifier and
// a u32 size followed by the contents and one pad byte after an odd size. "fmt ": tag (u16),
// channels (u16), rate (u32), average bytes per second (u32), block alignment (u16), bits per
// sample (u16), then for ADPCM and extensible forms the extra size (u16) and the extension.
// Identifiers compare without letter case. Every size is checked against the file's length
// before anything is read or allocated: a file cannot make the reader read past its end.
#pragma once

#include "foundation/core/ZarnithTypes.h"

struct ZCXAudio2FormatExtras;

// The contents of a "smpl" chunk with one loop: a 36-byte header and a 24-byte loop record.
struct ZUADPCMWaveSampler
{
  uint8 mBytes[60];
};

class CWaves
{
public:
  static constexpr int32 kMaxWaves = 1024;

  CWaves();
  CWaves(const CWaves&) = delete;
  CWaves& operator=(const CWaves&) = delete;
  virtual ~CWaves();

  int32 LoadWholeWave(const ZChar* inFileName, int32* outId);
  int32 OpenWaveStream(const ZChar* inFileName, int32* outId);
  int32 ReadWaveSamples(int32 inId, void* outBuffer, uint32 inByteCount, uint32* outBytesRead);
  int32 SeekWaveSamples(int32 inId, uint32 inOffset);
  int32 TellWaveSamples(int32 inId, uint32* outOffset);
  int32 CloseWave(int32 inId);
  int32 GetWaveLayout(int32 inId, int32* outLayout);
  int32 CopyWavePlainHeader(int32 inId, uint8* outHeader18);
  int32 CopyWaveExtendedHeader(int32 inId, uint8* outHeader40);
  int32 GetWaveBytes(int32 inId, const uint8** outBytes);
  int32 GetWaveSampler(int32 inId, const ZUADPCMWaveSampler** outSampler);
  int32 GetWaveImageSize(int32 inId, uint32* outSize);
  int32 GetWaveSampleOffset(int32 inId, uint32* outOffset);
  int32 GetWaveSampleRate(int32 inId, uint32* outRate);
  int32 GetWaveChannelCount(int32 inId, uint32* outCount);
  int32 GetWaveSampleBits(int32 inId, uint32* outBits);
  int32 GetWaveBufferFormat(int32 inId, int32* outCode);
  int32 FillWaveFormatExtras(int32 inId, ZCXAudio2FormatExtras* outExtras);

private:
  struct ZCWave;
  int32 Parse(const ZChar* inFileName, ZCWave* ioWave);
  int32 Store(ZCWave* inWave, int32* outId);
  int32 Check(int32 inId) const;
  static void Release(ZCWave* ioWave);

  ZCWave* mWaves[kMaxWaves];
};
