// Audio: the per-frame update over 64 registered voices on the recording back end, building a
// source from a Main -> Loop -> Mix graph of four parameter nodes, and importing a 10 MB WAV
// file (bounded by the copy of its bytes).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/engine/world/WorldBench.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/common/WaveTestFile.h"
#include "tests/engine/audio/RecordingAudioDriver.h"
#include "tests/engine/audio/SoundGraphBuilder.h"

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
  for (auto _ : ioState)
  {
    ZUAudioSource* source = graph.mSound->CreateSource(1, nullptr);
    driver->DestroySource(source);
  }
  data->SetIsRoot(false);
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
  for (auto _ : ioState)
  {
    ZORawSoundData* data = ZFImportRawSoundData(wide.c_str(), nullptr);
    if (!data)
    {
      ioState.SkipWithError("the import failed");
      break;
    }
    ioState.PauseTiming();
    data->SetIsGarbage(true);
    ZFCollectGarbage();
    ioState.ResumeTiming();
  }
  ioState.SetBytesProcessed(int64_t(ioState.iterations()) * int64_t(bytes.size()));
  std::remove(path.c_str());
}
BENCHMARK(BM_ImportWav)->Unit(benchmark::kMillisecond);
}  // namespace
