// Settings lookups: the cache answers every setting from memory with linear searches over
// files, sections and keys.
#include <benchmark/benchmark.h>

#include "foundation/io/IniCache.h"

namespace
{
// A Config-like file among others: 8 sections of 16 keys, the looked-up key at the end of
// the last section (the longest search), or at the front.
ZUIniCache& BenchCache()
{
  static ZUIniCache cache;
  if (cache.mFiles.GetLength() == 0)
  {
    cache.SetString(u"Workspace", u"Recent", u"File1", u"a");
    cache.SetString(u"ObjectCatalogPreviews", u"Previews", u"x", u"1");
    for (int32 s = 0; s < 8; ++s)
      for (int32 k = 0; k < 16; ++k)
        cache.SetInt(u"Config", ZUString::Format(u"Section%d", s).GetCString(),
                     ZUString::Format(u"Key%d", k).GetCString(), s * 100 + k);
  }
  return cache;
}

void BM_IniGet(benchmark::State& ioState)
{
  ZUIniCache& cache = BenchCache();
  const bool isLast = ioState.range(0) != 0;
  const ZChar* section = isLast ? u"Section7" : u"Section0";
  const ZChar* key = isLast ? u"Key15" : u"Key0";
  const int32 expected = isLast ? 715 : 0;
  int64_t found = 0;
  for (auto _ : ioState)
  {
    const int32 value = cache.GetInt(u"Config", section, key, 640);
    benchmark::DoNotOptimize(value);
    found += value == expected ? 1 : 0;
  }
  ioState.counters["found"] = double(found);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_IniGet)->Arg(0)->Arg(1);

void BM_IniGetString(benchmark::State& ioState)
{
  ZUIniCache& cache = BenchCache();
  int64_t found = 0;
  for (auto _ : ioState)
  {
    const auto value = cache.GetString(u"Config", u"Section7", u"Key15", u"");
    benchmark::DoNotOptimize(value);
    found += value.GetStringLength() > 0 ? 1 : 0;
  }
  ioState.counters["found"] = double(found);
  ioState.SetItemsProcessed(ioState.iterations());
}
BENCHMARK(BM_IniGetString);
}  // namespace
