// Writes the game's sounds: zwavgen --out <path> [--sound <kind>]. Each is a 22050 Hz mono 16-bit
// PCM WAV file (the format the engine's WAV import takes), the same bytes on every build (fixed
// seeds, no clock):
//   explosion (the default): half a second of noise that starts loud and dies away; the in-engine
//             audio test plays it as "explosion.wav", and a ship's death plays it;
//   gun:      a short falling zap, for a shot;
//   hit:      a short crack of noise over a low knock, for a bolt striking a hull;
//   boost:    a rising roar, for the engine's boost;
//   pickup:   a two-note chime, for picking an item up.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr uint32_t kRate = 22050;
constexpr float kTwoPi = 6.28318530718f;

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

// A fixed-seed generator of noise in [-1, 1), so the files never change between builds.
struct Noise
{
  uint32_t mState;
  float Next()
  {
    mState = mState * 1664525u + 1013904223u;
    return float(int32_t(mState >> 16) - 32768) / 32768.0f;
  }
};

void PutSample(std::string& ioSamples, float inValue)
{
  const float clamped = inValue > 1.0f ? 1.0f : (inValue < -1.0f ? -1.0f : inValue);
  PutU16(ioSamples, uint32_t(uint16_t(int16_t(std::lround(clamped * 30000.0f)))));
}

std::string Explosion()
{
  constexpr uint32_t frames = kRate / 2;
  std::string samples;
  Noise noise{20260101u};
  for (uint32_t i = 0; i < frames; ++i)
    PutSample(samples, noise.Next() * std::exp(-6.0f * float(i) / float(frames)));
  return samples;
}

std::string Gun()
{
  constexpr uint32_t frames = kRate * 3 / 20;
  std::string samples;
  float phase = 0.0f;
  for (uint32_t i = 0; i < frames; ++i)
  {
    const float t = float(i) / float(frames);
    phase += kTwoPi * (1400.0f - 1100.0f * t) / float(kRate);
    // A square wave softened by a third of its sine: bright but not harsh.
    const float wave = (std::sin(phase) >= 0.0f ? 0.6f : -0.6f) + 0.4f * std::sin(phase);
    PutSample(samples, 0.7f * wave * (1.0f - t) * (1.0f - t));
  }
  return samples;
}

std::string Hit()
{
  constexpr uint32_t frames = kRate / 8;
  std::string samples;
  Noise noise{777u};
  float phase = 0.0f;
  for (uint32_t i = 0; i < frames; ++i)
  {
    const float t = float(i) / float(frames);
    phase += kTwoPi * 90.0f / float(kRate);
    PutSample(samples, 0.6f * noise.Next() * std::exp(-18.0f * t) + 0.5f * std::sin(phase) * std::exp(-5.0f * t));
  }
  return samples;
}

std::string Boost()
{
  constexpr uint32_t frames = kRate * 2 / 5;
  std::string samples;
  Noise noise{4242u};
  float phase = 0.0f;
  float rumble = 0.0f;
  for (uint32_t i = 0; i < frames; ++i)
  {
    const float t = float(i) / float(frames);
    phase += kTwoPi * (120.0f + 280.0f * t) / float(kRate);
    // Noise through a one-pole low pass, for the roar under the rising saw.
    rumble += 0.15f * (noise.Next() - rumble);
    const float saw = 2.0f * (phase / kTwoPi - std::floor(phase / kTwoPi)) - 1.0f;
    const float envelope = std::min(1.0f, t * 8.0f) * (1.0f - t);
    PutSample(samples, envelope * (0.35f * saw + 1.2f * rumble));
  }
  return samples;
}

std::string Pickup()
{
  constexpr uint32_t frames = kRate * 7 / 20;
  std::string samples;
  for (uint32_t i = 0; i < frames; ++i)
  {
    const float seconds = float(i) / float(kRate);
    // The second note, a fifth above, enters a tenth of a second in.
    float value = 0.45f * std::sin(kTwoPi * 880.0f * seconds) * std::exp(-9.0f * seconds);
    if (seconds >= 0.1f)
      value += 0.45f * std::sin(kTwoPi * 1320.0f * (seconds - 0.1f)) * std::exp(-9.0f * (seconds - 0.1f));
    PutSample(samples, value);
  }
  return samples;
}

struct SoundKind
{
  const char* mName;
  std::string (*mMake)();
};

const SoundKind kSounds[] = {
    {"explosion", &Explosion}, {"gun", &Gun}, {"hit", &Hit}, {"boost", &Boost}, {"pickup", &Pickup},
};

int Usage()
{
  std::fprintf(stderr, "usage: zwavgen --out <file.wav> [--sound explosion|gun|hit|boost|pickup]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv)
{
  const char* out = nullptr;
  const char* kind = "explosion";
  for (int i = 1; i < argc; i += 2)
  {
    if (i + 1 >= argc)
      return Usage();
    if (std::strcmp(argv[i], "--out") == 0)
      out = argv[i + 1];
    else if (std::strcmp(argv[i], "--sound") == 0)
      kind = argv[i + 1];
    else
      return Usage();
  }
  if (!out)
    return Usage();
  const SoundKind* sound = nullptr;
  for (const SoundKind& row : kSounds)
    if (std::strcmp(row.mName, kind) == 0)
      sound = &row;
  if (!sound)
  {
    std::fprintf(stderr, "zwavgen: no sound '%s'\n", kind);
    return Usage();
  }
  const std::string samples = sound->mMake();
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
