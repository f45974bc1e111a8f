// Settings blobs: the input is a blob read into a map with one setting of each type (in both
// passes). Whatever it holds, the read stays inside the data, and what the map then saves reads
// back as the same values.
#include "tests/fuzz/FuzzTarget.h"

#include <string>
#include <vector>

#include "engine/platform/PlatformProfileSettings.h"

namespace
{
void Register(ZUSettingMap& ioMap)
{
  ioMap.RegisterByte(1, u"Byte", 0, 0);
  ioMap.RegisterInt(2, u"Int", 0, 0);
  ioMap.RegisterBool(3, u"Bool", 0, 0);
  ioMap.RegisterFloat(4, u"Float", 0.0f, 0);
  ioMap.RegisterString(5, u"String", u"", 0);
  ioMap.RegisterBytes(6, u"Bytes", ZUArray<uint8>(), 0);
  ioMap.RegisterInt(70, u"Late", 0, 0);
  ioMap.RegisterString(71, u"LateString", u"", 0);
  ioMap.RegisterBool(72, u"Unsaved", 0, kSettingFlagNotSaved);
}

// The map's values as bytes, for comparing two maps.
std::vector<uint8> Values(const ZUSettingMap& inMap)
{
  ZUArray<uint8> blob;
  inMap.SaveToBlob(blob);
  return std::vector<uint8>(blob.begin(), blob.end());
}
}  // namespace

static int FuzzSettingsBlob(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInitOnce();
  if (inSize > 65536)
    return 0;
  ZUSettingMap map;
  Register(map);
  map.LoadFromBlob(inData, static_cast<int32>(inSize));
  ZUArray<uint8> saved;
  ZT_FUZZ_CHECK(map.SaveToBlob(saved) == 2);

  ZUSettingMap again;
  Register(again);
  again.LoadFromBlob(saved.GetBasePtr(), saved.GetLength());
  ZT_FUZZ_CHECK(Values(again) == Values(map));
  return 0;
}

ZT_FUZZ_TARGET(settings_blob, FuzzSettingsBlob)
