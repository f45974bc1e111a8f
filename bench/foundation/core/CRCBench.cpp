/*
 * Times the CRC over byte buffers from 2 bytes to 1 MiB and over three identifier texts. The table
 * is built before each loop, and each result is passed in as the next call's start value, so every
 * call depends on the one before it.
 */
#include <benchmark/benchmark.h>

#include "foundation/core/CRC.h"

#include <string>
#include <vector>

static void BM_CRC32(benchmark::State& state)
{
  ZFInitCRCTable();
  std::vector<uint8> data(size_t(state.range(0)));
  for (size_t i = 0; i < data.size(); ++i)
  {
    // A fixed pattern, cut to a byte: 7, 138, then 269 - 256 = 13. As 131 is odd, each run of 256
    // bytes holds every byte value once.
    data[i] = uint8(i * 131 + 7);
  }
  uint32 crc = 0;
  int64_t hashed = 0;
  for (auto _ : state)
  {
    crc = ZFGetCRC(data.data(), int32(data.size()), crc);
    benchmark::DoNotOptimize(&crc);
    hashed += int64_t(data.size());
  }
  state.counters["bytes_hashed"] = double(hashed);
  state.SetBytesProcessed(int64(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CRC32)->Arg(2)->Arg(8)->Arg(16)->Arg(64)->Arg(4096)->Arg(1 << 20);

// Identifier texts: the name table hashes them one low byte per unit.
static void BM_WideStringCRC(benchmark::State& state)
{
  ZFInitCRCTable();
  static const ZChar* const kTexts[] = {u"Box", u"StaticMeshDonk", u"ZCGarbageCollectionOffset_1234"};
  const ZChar* text = kTexts[state.range(0)];
  uint32 crc = 0;
  int64_t units = 0;
  for (auto _ : state)
  {
    crc = ZFGetWideStringCRC(text, crc);
    benchmark::DoNotOptimize(&crc);
    units += int64_t(std::char_traits<ZChar>::length(text));
  }
  // The units hashed, and whether the hash moved off its start.
  state.counters["units_hashed"] = double(units);
  state.counters["crc_nonzero"] = crc != 0 ? 1.0 : 0.0;
  state.SetItemsProcessed(state.iterations());
}
// The arguments are indexes into kTexts, not lengths; a new text needs a new argument here.
BENCHMARK(BM_WideStringCRC)->Arg(0)->Arg(1)->Arg(2);
