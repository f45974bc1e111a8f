// The online service's two files: the first byte picks the reader (even: the definitions file,
// odd: the store file), the rest is the file. A reader either takes the whole file or leaves
// the service as it was, and what it took stays within the service's bounds and writes back to
// a text that reads again to itself.
#include "tests/fuzz/FuzzTarget.h"

#include <string>

#include "compat/CompatOnlineService.h"

namespace
{
int FuzzOnlineStore(const uint8_t* inData, size_t inSize)
{
  ZTFuzzInput input(inData, inSize);
  const uint8_t pick = input.Byte();
  const std::string text(reinterpret_cast<const char*>(input.Here()), input.Left());
  COOnlineService service;
  if (pick % 2 == 0)
  {
    std::string error;
    const bool good = service.LoadDefinitions(text, error);
    ZT_FUZZ_CHECK(good == error.empty());
    ZT_FUZZ_CHECK(service.StatDefinitions().size() <= COS_MAX_STATS);
    ZT_FUZZ_CHECK(service.AchievementDefinitions().size() <= COS_MAX_ACHIEVEMENTS);
    for (const COSAchievementDefinition& a : service.AchievementDefinitions())
      ZT_FUZZ_CHECK(a.mDescription.size() <= COS_MAX_DESCRIPTION && a.mName.size() <= COS_MAX_NAME);
    return 0;
  }
  const std::string empty = service.StoreText();
  if (!service.ReadStoreText(text))
  {
    ZT_FUZZ_CHECK(service.StoreText() == empty);
    return 0;
  }
  const std::string written = service.StoreText();
  COOnlineService again;
  ZT_FUZZ_CHECK(again.ReadStoreText(written));
  ZT_FUZZ_CHECK(again.StoreText() == written);
  return 0;
}
}  // namespace

ZT_FUZZ_TARGET(online_store, FuzzOnlineStore)
