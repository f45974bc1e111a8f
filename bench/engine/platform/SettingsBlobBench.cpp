// The settings blob of a controller with 200 settings of every type: packing it (goal: at most
// 20 us) and reading it back (the same goal).
#include <benchmark/benchmark.h>

#include "engine/platform/PlatformProfileSettings.h"

namespace
{
constexpr int32 kSettingCount = 200;

void Register(ZUSettingMap& ioMap)
{
  for (int32 id = 0; id < kSettingCount; ++id)
  {
    switch (id % 5)
    {
    case 0:
      ioMap.RegisterByte(id, u"Byte", static_cast<uint8>(id), 0);
      break;
    case 1:
      ioMap.RegisterInt(id, u"Int", id * 1000, 0);
      break;
    case 2:
      ioMap.RegisterBool(id, u"Bool", id & 1, 0);
      break;
    case 3:
      ioMap.RegisterFloat(id, u"Float", static_cast<float>(id) * 0.5f, 0);
      break;
    default:
      ioMap.RegisterString(id, u"String", u"Callsign", 0);
      break;
    }
  }
}

void BM_SettingsBlob(benchmark::State& ioState)
{
  ZUSettingMap map;
  Register(map);
  ZUArray<uint8> blob;
  const bool save = ioState.range(0) == 0;
  map.SaveToBlob(blob);
  for (auto _ : ioState)
  {
    if (save)
      map.SaveToBlob(blob);
    else
      map.LoadFromBlob(blob.GetBasePtr(), blob.GetLength());
    benchmark::DoNotOptimize(blob.GetBasePtr());
  }
  ioState.SetLabel(save ? "save" : "load");
  ioState.SetItemsProcessed(ioState.iterations());
}
}  // namespace

BENCHMARK(BM_SettingsBlob)->Arg(0)->Arg(1);
