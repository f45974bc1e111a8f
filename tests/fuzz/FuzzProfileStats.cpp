// A pilot's statistics from a profile: the input gives a value for each statistics setting (as
// many as it holds; the first byte drops some settings from the profile), then names, one a
// line, asked for their texts. Loading takes any value without harm, a text is short, and what
// the record then saves loads back to the same record.
#include "tests/fuzz/FuzzTarget.h"

#include <cstring>
#include <vector>

#include "tests/engine/platform/TestProfileManager.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/PlayerStatistics.h"

namespace
{
bool IsStatId(int32 inId)
{
  return inId >= 1 && inId <= 135 && !(inId >= 67 && inId <= 69);
}

bool IsFloatId(int32 inId)
{
  return inId >= 61 && inId <= 63;
}

std::vector<uint8_t> Bytes(const PerProfileStats& inRecord)
{
  std::vector<uint8_t> bytes(sizeof(PerProfileStats));
  std::memcpy(bytes.data(), &inRecord, bytes.size());
  return bytes;
}
}  // namespace

static int FuzzProfileStats(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  if (inSize > 8192)
    return 0;
  ZUPlatformProfileManager* previous = gProfileManager;
  gProfileManager = nullptr;
  {
    ZTBaseProfileManager profile;
    ZTFuzzInput input(inData, inSize);
    const uint8_t dropEvery = input.Byte();
    ZUPlatformProfileSettingsManager* settings = profile.GetSettingsManager();
    for (int32 id = 1; id <= 135; ++id)
    {
      if (!IsStatId(id) || (dropEvery > 1 && id % dropEvery == 0))
        continue;
      if (IsFloatId(id))
        settings->RegisterFloat(id, u"F", 0.0f, 0);
      else
        settings->RegisterInt(id, u"I", 0, 0);
    }
    ZUSettingMap& map = settings->GetMap(0);
    for (int32 id = 1; id <= 135 && input.Left() >= 4; ++id)
    {
      if (IsFloatId(id))
        map.SetFloat(id, input.Take<float>());
      else
        map.SetInt(id, input.Take<int32>());
    }

    PerProfileStats record;
    record.LoadStats(0);
    // Names: the rest of the input, one a line.
    const char* rest = reinterpret_cast<const char*>(input.Here());
    size_t left = input.Left();
    while (left > 0)
    {
      size_t length = 0;
      while (length < left && rest[length] != '\n')
        ++length;
      ZUString name;
      for (size_t i = 0; i < length; ++i)
        name += ZUString::Format(u"%c", static_cast<int32>(static_cast<uint8_t>(rest[i])));
      ZUString text(u"x");
      const bool given = record.GetStatText(name, text);
      ZT_FUZZ_CHECK(given || text == ZUString(u"x"));
      ZT_FUZZ_CHECK(text.GetStringLength() < 64);
      const size_t step = length < left ? length + 1 : length;
      rest += step;
      left -= step;
    }

    record.SaveStats(0);
    PerProfileStats again = record;
    again.LoadStats(0);
    ZT_FUZZ_CHECK(Bytes(again) == Bytes(record));
  }
  gProfileManager = previous;
  return 0;
}

ZT_FUZZ_TARGET(profile_stats, FuzzProfileStats)
