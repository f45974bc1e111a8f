// Audio: the per-frame update over 64 registered voices on the recording back end, building a
// source from a Main -> Loop -> Mix graph of four parameter nodes, importing a 10 MB WAV file
// (bounded by the copy of its bytes), and on OpenAL Soft's loopback output: mixing 64 playing
// voices, the driver's tick over 64 positional sources (3D and polling), and one 3D calculation.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/engine/world/WorldBench.h"
#include "compat/CompatAudio.h"
#include "compat/CompatAudio3D.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/common/WaveTestFile.h"
#include "tests/engine/audio/RecordingAudioDriver.h"
#include "tests/engine/audio/SoundGraphBuilder.h"
#include "windows/audio/XAudio2Source.h"

namespace
{
void BM_UpdateSources(benchmark::State& ioState)
{
  ZTScopedRecordingDriver driver;
  const int32 count = static_cast<int32>(ioState.range(0));
  for (int32 i = 0; i < count; ++i)
    driver->CreateSource(nullptr, 1.0f, 1.0f, 1)->Play();
  for (auto _ : ioState)
    driver->UpdateSources();
  if (driver->mSources.GetLength() != count)
    ioState.SkipWithError("a playing source was reclaimed");
  ioState.SetItemsProcessed(ioState.iterations() * count);
  // The updates the voices saw, per pass.
  int64 updates = 0;
  for (ZUAudioSource* source : driver->mSources)
    updates += static_cast<ZTRecordingSource*>(source)->mUpdateCalls;
  ioState.counters["voice_updates"] = benchmark::Counter(double(updates), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UpdateSources)->Arg(64);

void BM_SoundGraphCreateSource(benchmark::State& ioState)
{
  ZBEngineTypes();
  ZTScopedRecordingDriver driver;
  ZTSoundGraph graph;
  ZOSoundNodeLoop* loop = graph.Add<ZOSoundNodeLoop>(1);
  loop->mLoops = 2;
  ZOSoundNodeMix* mix = graph.Add<ZOSoundNodeMix>(0);
  ZTSoundGraph::Link(graph.mSound->mMainNode, 0, loop);
  ZTSoundGraph::Link(loop, 0, mix);
  ZORawSoundData* data = ZTMakeRawSoundData();
  data->SetIsRoot(true);
  const ZChar* names[] = {u"A", u"B", u"C", u"D"};
  for (int32 i = 0; i < 4; ++i)
    ZTSoundGraph::Link(mix, i, graph.AddParam(names[i], data));
  graph.Finish();
  const int liveBefore = ZTRecordingSource::sLive;
  int64 voices = 0;
  for (auto _ : ioState)
  {
    ZUAudioSource* source = graph.mSound->CreateSource(1, nullptr);
    voices += ZTRecordingSource::sLive - liveBefore;
    driver->DestroySource(source);
  }
  data->SetIsRoot(false);
  ioState.SetItemsProcessed(ioState.iterations());
  // The driver's voices each source was made of (one per parameter node).
  ioState.counters["voices_made"] = benchmark::Counter(double(voices), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SoundGraphCreateSource);

void BM_ImportWav(benchmark::State& ioState)
{
  ZBEngineTypes();
  ZTWaveSpec spec;
  spec.mChannels = 2;
  spec.mDataBytes = 10u * 1024u * 1024u;
  const std::string bytes = ZTMakeWave(spec);
  const std::string path = "/tmp/zarnith-bench-" + std::to_string(getpid()) + ".wav";
  FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  const std::u16string wide(path.begin(), path.end());
  int64 playable = 0;
  for (auto _ : ioState)
  {
    ZORawSoundData* data = ZFImportRawSoundData(wide.c_str(), nullptr);
    if (!data)
    {
      ioState.SkipWithError("the import failed");
      break;
    }
    ioState.PauseTiming();
    playable += int64(data->mCachedSoundByteCount);
    data->SetIsGarbage(true);
    ZFCollectGarbage();
    ioState.ResumeTiming();
  }
  ioState.SetBytesProcessed(int64_t(ioState.iterations()) * int64_t(bytes.size()));
  // The sample bytes each import made playable.
  ioState.counters["playable_bytes"] = benchmark::Counter(double(playable), benchmark::Counter::kAvgIterations);
  std::remove(path.c_str());
}
BENCHMARK(BM_ImportWav)->Unit(benchmark::kMillisecond);

// 64 mono voices (two OpenAL sources each) playing ten seconds of sine, mixed 1,024 frames of
// 44.1 kHz stereo float at a time; a voice that finished is given its slice again. Voices play at
// the output's rate, as most do; with a pitch each, every source is resampled as well.
void LoopbackMix(benchmark::State& ioState, bool inPitchEach)
{
  CompatAudioUseLoopback(true, 44100);
  CompatAudioEngine* engine = CompatAudioCreateEngine();
  if (!engine || !CompatAudioCreateMastering(engine))
  {
    ioState.SkipWithError("no loopback output");
    CompatAudioDestroyEngine(engine);
    return;
  }
  std::vector<int16_t> sine(441000);
  for (size_t i = 0; i < sine.size(); ++i)
    sine[i] = int16_t(10000.0 * std::sin(2.0 * 3.14159265358979 * 441.0 * double(i) / 44100.0));
  CompatAudioSlice slice;
  slice.mBytes = reinterpret_cast<const uint8_t*>(sine.data());
  slice.mByteCount = uint32_t(sine.size() * 2);
  std::vector<CompatAudioVoice*> voices;
  for (int64_t i = 0; i < ioState.range(0); ++i)
  {
    CompatAudioVoice* voice = CompatAudioCreateVoice(engine, CompatAudioVoiceFormat());
    if (!voice)
      break;
    const float matrix[2] = {0.2f, 0.1f};
    CompatAudioSetVoiceOutputMatrix(voice, 1, 2, matrix);
    if (inPitchEach)
      CompatAudioSetVoiceFrequencyRatio(voice, 1.0f + 0.01f * float(i));
    CompatAudioSubmitSlice(voice, slice);
    CompatAudioStartVoice(voice);
    voices.push_back(voice);
  }
  if (int64_t(voices.size()) != ioState.range(0))
    ioState.SkipWithError("the output ran out of sources");
  std::vector<float> frames(2 * 1024);
  for (auto _ : ioState)
  {
    CompatAudioRender(engine, frames.data(), 1024);
    benchmark::DoNotOptimize(frames.data());
    ioState.PauseTiming();
    for (CompatAudioVoice* voice : voices)
      if (CompatAudioTakeProcessedCount(voice))
        CompatAudioSubmitSlice(voice, slice);
    ioState.ResumeTiming();
  }
  // The samples the output took from the voices, per mix.
  uint64_t played = 0;
  for (CompatAudioVoice* voice : voices)
  {
    uint64_t samples = 0;
    CompatAudioGetVoiceState(voice, nullptr, &samples);
    played += samples;
  }
  ioState.counters["voice_samples"] = benchmark::Counter(double(played), benchmark::Counter::kAvgIterations);
  for (CompatAudioVoice* voice : voices)
    CompatAudioDestroyVoice(voice);
  CompatAudioDestroyEngine(engine);
  CompatAudioUseLoopback(false);
  ioState.SetItemsProcessed(ioState.iterations() * 1024);
}
void BM_LoopbackMix(benchmark::State& ioState)
{
  LoopbackMix(ioState, false);
}
BENCHMARK(BM_LoopbackMix)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_LoopbackMixPitched(benchmark::State& ioState)
{
  LoopbackMix(ioState, true);
}
BENCHMARK(BM_LoopbackMixPitched)->Arg(64)->Unit(benchmark::kMicrosecond);

// The driver's tick over 64 registered positional mono sources around a moving listener: each
// source's 3D calculation, its output matrix and frequency ratio, and the poll of its buffers.
void BM_DriverTick(benchmark::State& ioState)
{
  ZBEngineTypes();
  CompatAudioUseLoopback(true, 44100);
  ZUAudioDriver* saved = gAudioDriver;
  ZUXAudio2Driver* driver = new ZUXAudio2Driver();
  gAudioDriver = driver;
  if (!driver->InitAudioSystem(32))
  {
    ioState.SkipWithError("no loopback output");
    delete driver;
    gAudioDriver = saved;
    return;
  }
  ZORawSoundData* data = ZTMakeRawSoundData(1, 80000);
  data->SetIsRoot(true);
  for (int64_t i = 0; i < ioState.range(0); ++i)
  {
    ZUAudioSource* source = driver->CreateSource(data, 1.0f, 1.0f, 1);
    source->mShouldDeleteWhenDone = 0;
    source->SetPositional(1);
    source->SetMaxFalloffDistance(1000.0f);
    source->SetPosition(ZCVector3(float(i % 8) * 10.0f, 0.0f, float(i / 8) * -10.0f));
    source->SetVelocity(ZCVector3(0.0f, 0.0f, 20.0f));
    source->Play();
  }
  ZUEars ears;
  float x = 0.0f;
  for (auto _ : ioState)
  {
    x = x > 50.0f ? 0.0f : x + 0.5f;
    ears.mPosition = ZCVector3(x, 0.0f, 0.0f);
    driver->SetEars(0, ears);
    driver->SetActiveListener(0);
    driver->Tick();
  }
  if (driver->GetActiveVoiceCount() != ioState.range(0))
    ioState.SkipWithError("a source lost its voice");
  ioState.counters["active_voices"] = double(driver->GetActiveVoiceCount());
  delete driver;
  gAudioDriver = saved;
  data->SetIsRoot(false);
  CompatAudioUseLoopback(false);
  ioState.SetItemsProcessed(ioState.iterations() * ioState.range(0));
}
BENCHMARK(BM_DriverTick)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_Audio3DCalc(benchmark::State& ioState)
{
  static const CompatAudio3DCurvePoint kPoints[3] = {{0.0f, 1.0f}, {0.1f, 1.0f}, {1.0f, 0.0f}};
  static const CompatAudio3DCurve kCurve = {kPoints, 3};
  CompatAudio3DHandle handle;
  CompatAudio3DInitialize(3, 343.5f, &handle);
  CompatAudio3DListener listener;
  listener.mFront = {0.0f, 0.0f, -1.0f};
  CompatAudio3DEmitter emitter;
  emitter.mVolumeCurve = &kCurve;
  emitter.mCurveDistanceScaler = 100.0f;
  emitter.mVelocity = {0.0f, 0.0f, 30.0f};
  float matrix[2];
  CompatAudio3DSettings settings;
  settings.mMatrixCoefficients = matrix;
  float x = 0.0f;
  matrix[0] = matrix[1] = 0.0f;
  for (auto _ : ioState)
  {
    x = x > 50.0f ? -50.0f : x + 0.25f;
    emitter.mPosition = {x, 1.0f, -20.0f};
    CompatAudio3DCalculate(handle, listener, emitter, kCompatAudio3DMatrix | kCompatAudio3DDoppler, &settings);
    benchmark::DoNotOptimize(matrix);
  }
  ioState.SetItemsProcessed(ioState.iterations());
  // The last emitter's gain to the two speakers: within the curve's reach, never 0.
  ioState.counters["speaker_gain"] = double(matrix[0] + matrix[1]);
}
BENCHMARK(BM_Audio3DCalc);
}  // namespace
