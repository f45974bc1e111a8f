// Writes the sound the in-engine audio test plays: zwavgen --out <path>. "explosion.wav" is half
// a second of 22050 Hz mono 16-bit noise that starts loud and dies away, the same bytes on every
// build (a fixed seed).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
void PutU16(std::string& ioBytes, uint32_t inValue)
{
  ioBytes += char(inValue & 0xFF);
  ioBytes += char((inValue >> 8) & 0xFF);
}

void PutU32(std::string& ioBytes, uint32_t inValue)
{
  PutU16(ioBytes, inValue & 0xFFFF);
  PutU16(ioBytes, inValue >> 16);
}
}  // namespace

int main(int argc, char** argv)
{
  const char* out = nullptr;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--out") == 0)
      out = argv[++i];
  if (!out)
  {
    std::fprintf(stderr, "usage: zwavgen --out <file.wav>\n");
    return 2;
  }
  constexpr uint32_t kRate = 22050;
  constexpr uint32_t kFrames = kRate / 2;
  std::string samples;
  uint32_t state = 20260101u;
  for (uint32_t i = 0; i < kFrames; ++i)
  {
    state = state * 1664525u + 1013904223u;
    const float noise = float(int32_t(state >> 16) - 32768) / 32768.0f;
    const float envelope = std::exp(-6.0f * float(i) / float(kFrames));
    PutU16(samples, uint32_t(uint16_t(int16_t(std::lround(noise * envelope * 30000.0f)))));
  }
  std::string file = "RIFF";
  PutU32(file, uint32_t(4 + 8 + 16 + 8 + samples.size()));
  file += "WAVE";
  file += "fmt ";
  PutU32(file, 16);
  PutU16(file, 1);
  PutU16(file, 1);
  PutU32(file, kRate);
  PutU32(file, kRate * 2);
  PutU16(file, 2);
  PutU16(file, 16);
  file += "data";
  PutU32(file, uint32_t(samples.size()));
  file += samples;
  FILE* stream = std::fopen(out, "wb");
  if (!stream)
  {
    std::fprintf(stderr, "zwavgen: cannot write %s\n", out);
    return 1;
  }
  const bool written = std::fwrite(file.data(), 1, file.size(), stream) == file.size();
  if (std::fclose(stream) != 0 || !written)
  {
    std::fprintf(stderr, "zwavgen: cannot write %s\n", out);
    std::remove(out);
    return 1;
  }
  return 0;
}
