// Writes WAV file images for the reader's tests and the fuzz seeds: a RIFF "WAVE" header, a
// format chunk of the asked form, optional extra chunks, and a data chunk of zero samples.
#pragma once

#include <cstdint>
#include <string>

struct ZTWaveSpec
{
  uint16_t mTag = 1;
  uint16_t mChannels = 1;
  uint32_t mRate = 44100;
  uint16_t mBits = 16;
  uint32_t mDataBytes = 16;
  // 16 for the plain form; 40 for the extensible form; 50 for the ADPCM form.
  uint32_t mFormatSize = 16;
  uint32_t mChannelMask = 0;
  // Chunk identifiers as written (letter case is the reader's business).
  std::string mFormatId = "fmt ";
  std::string mDataId = "data";
  // Chunks written between the format and the data chunk, already framed.
  std::string mBetween;
  // A 60-byte "smpl" chunk after the data.
  bool mWithSampler = false;
  // The data chunk claims this many more bytes than it holds.
  uint32_t mDataOverclaim = 0;
};

inline void ZTPutU16(std::string& ioBytes, uint32_t inValue)
{
  ioBytes += char(inValue & 0xFF);
  ioBytes += char((inValue >> 8) & 0xFF);
}

inline void ZTPutU32(std::string& ioBytes, uint32_t inValue)
{
  ZTPutU16(ioBytes, inValue & 0xFFFF);
  ZTPutU16(ioBytes, inValue >> 16);
}

// A framed chunk with its pad byte.
inline std::string ZTWaveChunk(const std::string& inId, const std::string& inContents)
{
  std::string chunk = inId;
  ZTPutU32(chunk, uint32_t(inContents.size()));
  chunk += inContents;
  if (inContents.size() & 1)
    chunk += '\0';
  return chunk;
}

inline std::string ZTMakeWave(const ZTWaveSpec& inSpec)
{
  std::string format;
  ZTPutU16(format, inSpec.mTag);
  ZTPutU16(format, inSpec.mChannels);
  ZTPutU32(format, inSpec.mRate);
  const uint32_t block = inSpec.mChannels * ((inSpec.mBits + 7u) / 8u);
  ZTPutU32(format, inSpec.mRate * block);
  ZTPutU16(format, block);
  ZTPutU16(format, inSpec.mBits);
  if (inSpec.mFormatSize > 16)
  {
    ZTPutU16(format, inSpec.mFormatSize - 18);
    ZTPutU16(format, inSpec.mBits);
    ZTPutU32(format, inSpec.mChannelMask);
  }
  format.resize(inSpec.mFormatSize, '\x07');
  std::string body = "WAVE";
  body += ZTWaveChunk(inSpec.mFormatId, format);
  body += inSpec.mBetween;
  body += inSpec.mDataId;
  ZTPutU32(body, inSpec.mDataBytes + inSpec.mDataOverclaim);
  body += std::string(inSpec.mDataBytes, '\0');
  if (inSpec.mDataBytes & 1)
    body += '\0';
  if (inSpec.mWithSampler)
    body += ZTWaveChunk("smpl", std::string(60, '\x5A'));
  std::string file = "RIFF";
  ZTPutU32(file, uint32_t(body.size()));
  return file + body;
}
