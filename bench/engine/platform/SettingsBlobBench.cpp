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

// Every setting given another value of the same size, so that a load shows in the values.
void ChangeValues(ZUSettingMap& ioMap)
{
  for (int32 id = 0; id < kSettingCount; ++id)
  {
    switch (id % 5)
    {
    case 0:
      ioMap.SetByte(id, static_cast<uint8>(id + 1));
      break;
    case 1:
      ioMap.SetInt(id, -id);
      break;
    case 2:
      ioMap.SetBool(id, (id & 1) ^ 1);
      break;
    case 3:
      ioMap.SetFloat(id, -1.0f);
      break;
    default:
      ioMap.SetString(id, u"Wingmate");
      break;
    }
  }
}

// The settings holding the values Register gives them.
int32 RegisteredValues(const ZUSettingMap& inMap)
{
  int32 same = 0;
  for (int32 id = 0; id < kSettingCount; ++id)
  {
    uint8 byteValue = 0;
    int32 intValue = 0;
    float floatValue = 0.0f;
    ZUString text;
    switch (id % 5)
    {
    case 0:
      same += inMap.GetByte(id, byteValue) && byteValue == static_cast<uint8>(id) ? 1 : 0;
      break;
    case 1:
      same += inMap.GetInt(id, intValue) && intValue == id * 1000 ? 1 : 0;
      break;
    case 2:
      same += inMap.GetBool(id, intValue) && (intValue != 0) == ((id & 1) != 0) ? 1 : 0;
      break;
    case 3:
      same += inMap.GetFloat(id, floatValue) && floatValue == static_cast<float>(id) * 0.5f ? 1 : 0;
      break;
    default:
      same += inMap.GetString(id, text) && text == ZUString(u"Callsign") ? 1 : 0;
      break;
    }
  }
  return same;
}

// "blob_bytes": the bytes a save wrote; "settings_loaded": the settings a load set back to
// their saved values.
void BM_SettingsBlob(benchmark::State& ioState)
{
  ZUSettingMap map;
  Register(map);
  ZUArray<uint8> blob;
  const bool save = ioState.range(0) == 0;
  map.SaveToBlob(blob);
  if (save)
    blob.SetLength(0);
  else
    ChangeValues(map);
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
  if (save)
    ioState.counters["blob_bytes"] = double(blob.GetLength());
  else
    ioState.counters["settings_loaded"] = double(RegisteredValues(map));
}
}  // namespace

BENCHMARK(BM_SettingsBlob)->Arg(0)->Arg(1);
