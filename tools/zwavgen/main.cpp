// Writes the game's sounds: zwavgen --out <path> [--sound <kind>]. Each is a 22050 Hz mono 16-bit
// PCM WAV file (the format the engine's WAV import takes), the same bytes on every build (fixed
// seeds, no clock):
//   explosion (the default): half a second of noise that starts loud and dies away; the in-engine
//             audio test plays it as "explosion.wav", and a ship's death plays it;
//   gun:      a short falling zap, for a shot;
//   hit:      a short crack of noise over a low knock, for a bolt striking a hull;
//   boost:    a rising roar, for the engine's boost;
//   pickup:   a two-note chime, for picking an item up;
//   menumusic, arenamusic, teammusic: loops of music (pads, bass, a melody; the arenas' with
//             drums), for the front end and the arenas;
//   ambience: an eight-second loop of a low drone and soft hiss, the arenas' bed;
//   engine:   a one-second loop of a ship engine's hum.
// The loops are written round a ring the length of the loop (what rings past the end sounds at
// its start), so played over and over they join without a click.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

// ---- Loops ----

float MidiToHertz(int inNote)
{
  return 440.0f * std::pow(2.0f, float(inNote - 69) / 12.0f);
}

// sin(2 pi x) from a table: the loops take millions of them, in a build that may be unoptimised.
float Sine(double inCycles)
{
  static const std::vector<float> sTable = []
  {
    std::vector<float> table(4097);
    for (size_t i = 0; i < table.size(); ++i)
      table[i] = float(std::sin(double(kTwoPi) * double(i) / 4096.0));
    return table;
  }();
  const double at = (inCycles - std::floor(inCycles)) * 4096.0;
  const size_t index = size_t(at);
  const float within = float(at - double(index));
  return sTable[index] + within * (sTable[index + 1] - sTable[index]);
}

// A loop of samples; whatever is written past its end lands at its start.
struct Ring
{
  std::vector<float> mFrames;
  explicit Ring(double inSeconds) : mFrames(size_t(inSeconds * kRate + 0.5)) {}
  void Add(size_t inFrame, float inValue) { mFrames[inFrame % mFrames.size()] += inValue; }
  size_t Length() const { return mFrames.size(); }
};

size_t ToFrame(double inSeconds)
{
  return size_t(inSeconds * kRate + 0.5);
}

// Soft pad: detuned sines with a slow swell and a long release.
void AddPad(Ring& ioRing, double inStart, double inLength, int inNote, float inLevel)
{
  const float hertz = MidiToHertz(inNote);
  const double release = 0.9;
  const size_t first = ToFrame(inStart);
  const size_t count = ToFrame(inLength + release);
  for (size_t i = 0; i < count; ++i)
  {
    const float t = float(i) / float(kRate);
    float envelope = std::min(1.0f, t / 0.35f);
    if (t > float(inLength))
      envelope *= std::max(0.0f, 1.0f - (t - float(inLength)) / float(release));
    const float value = Sine(double(hertz) * t) + Sine(hertz * 1.004 * t) + 0.3f * Sine(2.0 * hertz * t);
    ioRing.Add(first + i, inLevel * envelope * value * 0.45f);
  }
}

// Plucked or struck note: a few harmonics dying away.
void AddPluck(Ring& ioRing, double inStart, double inLength, int inNote, float inLevel, float inDecay)
{
  const float hertz = MidiToHertz(inNote);
  const size_t first = ToFrame(inStart);
  const size_t count = ToFrame(inLength + 0.5);
  const float step = std::exp(-inDecay / float(kRate));
  float decay = 1.0f;
  for (size_t i = 0; i < count; ++i, decay *= step)
  {
    const float t = float(i) / float(kRate);
    float envelope = std::min(1.0f, t / 0.006f) * decay;
    // Let go at the note's end: a quick fade rather than a cut.
    if (t > float(inLength))
      envelope *= std::max(0.0f, 1.0f - (t - float(inLength)) / 0.5f);
    const float value =
        Sine(double(hertz) * t) + 0.35f * Sine(2.0 * hertz * t) + 0.12f * Sine(3.0 * hertz * t);
    ioRing.Add(first + i, inLevel * envelope * value);
  }
}

void AddKick(Ring& ioRing, double inStart, float inLevel)
{
  const size_t first = ToFrame(inStart);
  float phase = 0.0f;
  for (size_t i = 0; i < ToFrame(0.3); ++i)
  {
    const float t = float(i) / float(kRate);
    phase += kTwoPi * (45.0f + 80.0f * std::exp(-30.0f * t)) / float(kRate);
    ioRing.Add(first + i, inLevel * std::sin(phase) * std::exp(-12.0f * t));
  }
}

// Noise through a difference (bright) or a one-pole low pass (dull), dying away fast.
void AddNoiseHit(Ring& ioRing, double inStart, float inLevel, float inDecay, bool inBright, Noise& ioNoise)
{
  const size_t first = ToFrame(inStart);
  float previous = 0.0f;
  float low = 0.0f;
  const float step = std::exp(-inDecay / float(kRate));
  float decay = 1.0f;
  for (size_t i = 0; i < ToFrame(5.0 / inDecay); ++i, decay *= step)
  {
    const float raw = ioNoise.Next();
    low += 0.3f * (raw - low);
    const float value = inBright ? raw - previous : low;
    previous = raw;
    ioRing.Add(first + i, inLevel * value * decay);
  }
}

// A feedback echo round the ring: enough passes that what is left of the first is inaudible.
void AddEcho(Ring& ioRing, double inDelay, float inFeedback)
{
  const size_t delay = ToFrame(inDelay);
  const size_t length = ioRing.Length();
  const std::vector<float> dry = ioRing.mFrames;
  for (int pass = 0; pass < 6; ++pass)
    for (size_t i = 0; i < length; ++i)
      ioRing.mFrames[i] = dry[i] + inFeedback * ioRing.mFrames[(i + length - delay % length) % length];
}

struct Chord
{
  int mBass;
  int mNotes[3];
};

// A song of eight bars of four beats: one chord a bar, a melody of eighth notes (0 rests, -1
// holds the note before).
struct Song
{
  float mBeatsPerMinute;
  Chord mChords[8];
  int mMelody[64];
  bool mDrums;
  float mMelodyLevel;
};

std::string RenderSong(const Song& inSong)
{
  const double beat = 60.0 / inSong.mBeatsPerMinute;
  const double bar = 4.0 * beat;
  Ring mix(8.0 * bar);
  Ring lead(8.0 * bar);
  Noise noise{1234567u};
  for (int b = 0; b < 8; ++b)
  {
    const Chord& chord = inSong.mChords[b];
    const double start = b * bar;
    for (int note : chord.mNotes)
      AddPad(mix, start, bar - 0.2, note, 0.11f);
    if (inSong.mDrums)
    {
      // Driving eighths of bass, the octave on the off-beats.
      for (int e = 0; e < 8; ++e)
        AddPluck(mix, start + e * beat / 2.0, beat / 2.0 - 0.02, chord.mBass + (e % 2 ? 12 : 0), 0.22f, 6.0f);
      for (int q = 0; q < 4; ++q)
      {
        AddKick(mix, start + q * beat, q % 2 ? 0.3f : 0.45f);
        if (q % 2)
          AddNoiseHit(mix, start + q * beat, 0.18f, 18.0f, false, noise);
      }
      for (int e = 0; e < 8; ++e)
        AddNoiseHit(mix, start + e * beat / 2.0, e % 2 ? 0.06f : 0.03f, 70.0f, true, noise);
    }
    else
    {
      AddPluck(mix, start, 1.5 * beat, chord.mBass, 0.3f, 1.5f);
      AddPluck(mix, start + 2.0 * beat, 1.5 * beat, chord.mBass + 7, 0.22f, 1.5f);
      // A quiet arpeggio of the chord, an octave up.
      for (int e = 0; e < 8; ++e)
        AddPluck(mix, start + e * beat / 2.0, beat / 2.0, chord.mNotes[(e % 4 == 3) ? 1 : e % 4] + 12, 0.05f,
                 5.0f);
    }
  }
  for (int step = 0; step < 64; ++step)
  {
    const int note = inSong.mMelody[step];
    if (note <= 0)
      continue;
    int length = 1;
    while (step + length < 64 && inSong.mMelody[step + length] == -1)
      ++length;
    AddPluck(lead, step * beat / 2.0, length * beat / 2.0, note, inSong.mMelodyLevel, 2.5f);
  }
  AddEcho(lead, 1.5 * beat, 0.28f);
  float peak = 0.0f;
  for (size_t i = 0; i < mix.Length(); ++i)
  {
    mix.mFrames[i] += lead.mFrames[i];
    peak = std::max(peak, std::fabs(mix.mFrames[i]));
  }
  // Music sits well under the game's effects.
  const float scale = peak > 0.0f ? 0.3f / peak : 0.0f;
  std::string samples;
  for (float value : mix.mFrames)
    PutSample(samples, value * scale);
  return samples;
}

// The front end: a calm A minor, Am F C G Am F G E.
std::string MenuMusic()
{
  static const Song song = {
      96.0f,
      {{45, {57, 60, 64}}, {41, {53, 57, 60}}, {48, {55, 60, 64}}, {43, {55, 59, 62}},
       {45, {57, 60, 64}}, {41, {53, 57, 60}}, {43, {55, 59, 62}}, {40, {56, 59, 64}}},
      {76, -1, -1, -1, 72, -1, 74, -1, 72, -1, -1, -1, 69, -1, -1, -1, 67, -1, 72, -1, 76, -1, 74, 72,
       74, -1, -1, -1, 71, -1, -1, 0,  76, -1, 81, -1, 79, -1, 76, -1, 77, -1, 76, -1, 72, -1, -1, -1,
       74, -1, 71, -1, 67, -1, 71, 74, 76, -1, -1, -1, 68, -1, 71, -1},
      false,
      0.22f};
  return RenderSong(song);
}

// The arenas: a driving D minor, Dm Bb F C Dm Bb C A.
std::string ArenaMusic()
{
  static const Song song = {
      126.0f,
      {{38, {62, 65, 69}}, {34, {58, 62, 65}}, {41, {57, 60, 65}}, {36, {55, 60, 64}},
       {38, {62, 65, 69}}, {34, {58, 62, 65}}, {36, {55, 60, 64}}, {33, {57, 61, 64}}},
      {74, 69, 74, 76, 77, -1, 76, 74, 74, -1, -1, 72, 70, -1, 69, -1, 72, -1, 69, -1, 72, -1, 77, -1,
       76, -1, -1, -1, 72, -1, 74, 76, 74, 69, 74, 76, 77, -1, 81, -1, 82, -1, 81, -1, 77, -1, 74, -1,
       76, -1, 79, -1, 77, -1, 76, -1, 73, -1, -1, -1, 76, -1, 69, -1},
      true,
      0.2f};
  return RenderSong(song);
}

// The team arenas: E minor, Em C G D Em C D B.
std::string TeamMusic()
{
  static const Song song = {
      112.0f,
      {{40, {59, 64, 67}}, {36, {60, 64, 67}}, {43, {59, 62, 67}}, {38, {57, 62, 66}},
       {40, {59, 64, 67}}, {36, {60, 64, 67}}, {38, {57, 62, 66}}, {35, {59, 63, 66}}},
      {71, -1, 67, -1, 71, -1, 76, -1, 72, -1, -1, 71, 67, -1, 64, -1, 67, -1, 71, -1, 74, -1, 71, -1,
       69, -1, -1, -1, 66, -1, 69, -1, 71, -1, 76, -1, 79, -1, 78, 76, 76, -1, 72, -1, 79, -1, 76, -1,
       74, -1, 78, -1, 81, -1, 78, -1, 75, -1, -1, -1, 71, -1, 78, -1},
      true,
      0.2f};
  return RenderSong(song);
}

// Noise through a two-pole low pass, made to loop: the last stretch is faded into the start.
std::vector<float> LoopedRumble(size_t inLength, float inCutoff, uint32_t inSeed)
{
  const size_t fade = inLength / 8;
  Noise noise{inSeed};
  std::vector<float> raw(inLength + fade);
  const float a = 1.0f - std::exp(-kTwoPi * inCutoff / float(kRate));
  float one = 0.0f;
  float two = 0.0f;
  // Warmed up first, so the filters do not start from rest.
  for (int i = 0; i < 2000; ++i)
  {
    one += a * (noise.Next() - one);
    two += a * (one - two);
  }
  for (float& value : raw)
  {
    one += a * (noise.Next() - one);
    two += a * (one - two);
    value = two;
  }
  std::vector<float> out(raw.begin(), raw.begin() + inLength);
  for (size_t i = 0; i < fade; ++i)
  {
    const float w = float(i) / float(fade);
    out[i] = std::sqrt(w) * raw[i] + std::sqrt(1.0f - w) * raw[inLength + i];
  }
  return out;
}

std::string Finish(const std::vector<float>& inFrames, float inPeak)
{
  float peak = 0.0f;
  for (float value : inFrames)
    peak = std::max(peak, std::fabs(value));
  const float scale = peak > 0.0f ? inPeak / peak : 0.0f;
  std::string samples;
  for (float value : inFrames)
    PutSample(samples, value * scale);
  return samples;
}

// Every frequency and swell is a whole number of cycles in the eight seconds.
std::string Ambience()
{
  constexpr size_t frames = kRate * 8;
  const std::vector<float> hiss = LoopedRumble(frames, 500.0f, 90210u);
  std::vector<float> out(frames);
  for (size_t i = 0; i < frames; ++i)
  {
    const float t = float(i) / float(kRate);
    const float swell = 0.6f + 0.4f * Sine(t / 8.0);
    const float drone = Sine(55.0 * t) + 0.6f * Sine(82.5 * t) + 0.3f * Sine(110.25 * t);
    out[i] = swell * drone + (0.8f + 0.2f * Sine(t / 4.0)) * 6.0f * hiss[i];
  }
  return Finish(out, 0.1f);
}

// A saw-like hum of 55 Hz over a low rumble; a whole number of cycles in the second.
std::string Engine()
{
  constexpr size_t frames = kRate;
  const std::vector<float> rumble = LoopedRumble(frames, 300.0f, 31337u);
  std::vector<float> out(frames);
  for (size_t i = 0; i < frames; ++i)
  {
    const float t = float(i) / float(kRate);
    float hum = 0.0f;
    for (int n = 1; n <= 10; ++n)
      hum += Sine(55.0 * n * t) / float(n);
    out[i] = 0.5f * hum + 8.0f * rumble[i];
  }
  return Finish(out, 0.3f);
}

struct SoundKind
{
  const char* mName;
  std::string (*mMake)();
};

const SoundKind kSounds[] = {
    {"explosion", &Explosion},
    {"gun", &Gun},
    {"hit", &Hit},
    {"boost", &Boost},
    {"pickup", &Pickup},
    {"menumusic", &MenuMusic},
    {"arenamusic", &ArenaMusic},
    {"teammusic", &TeamMusic},
    {"ambience", &Ambience},
    {"engine", &Engine},
};

int Usage()
{
  std::fprintf(stderr,
               "usage: zwavgen --out <file.wav> [--sound "
               "explosion|gun|hit|boost|pickup|menumusic|arenamusic|teammusic|ambience|engine]\n");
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
