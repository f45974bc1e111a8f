// Throughput of the byte-level tools: ring buffer, bit streams, compression.
#include <benchmark/benchmark.h>

#include "foundation/io/BitStreamUtils.h"
#include "foundation/io/Compression.h"
#include "foundation/io/RingBuffer.h"

#include <random>
#include <vector>

namespace
{

// Chunks of the given size written and read back through a 4 KB ring, as the sent-data queue
// does; every few chunks cross the end of the storage.
void BM_RingBuffer(benchmark::State& state)
{
  const int32 chunk = int32(state.range(0));
  ZURingBuffer ring(4096);
  std::vector<uint8> in(static_cast<size_t>(chunk), 0x5A), out(static_cast<size_t>(chunk));
  int64_t passed = 0;
  for (auto _ : state)
  {
    for (int i = 0; i < 3; ++i)
      ring.Write(in.data(), chunk);
    for (int i = 0; i < 3; ++i)
      passed += ring.Read(out.data(), chunk) ? chunk : 0;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_read_back"] = double(passed);
  state.SetBytesProcessed(state.iterations() * 3 * chunk);
}
BENCHMARK(BM_RingBuffer)->Arg(16)->Arg(200)->Arg(1200);

// 1000 signed fields of 2 to 29 bits packed and read back with sign extension.
void BM_BitStream(benchmark::State& state)
{
  std::mt19937 gen(7);
  std::vector<int32> values(1000);
  std::vector<unsigned> widths(1000);
  int64 totalBits = 0;
  for (size_t i = 0; i < values.size(); ++i)
  {
    widths[i] = 2 + gen() % 28;
    values[i] = int32(gen() % (1u << (widths[i] - 1)));
    totalBits += widths[i];
  }
  std::vector<ZPByte> buffer(size_t((totalBits + 7) / 8));
  const int size = int(buffer.size());
  int64 expected = 0;
  for (int32 value : values)
    expected += value;
  int64_t readBack = 0;
  for (auto _ : state)
  {
    int pos = 0;
    for (size_t i = 0; i < values.size(); ++i)
      ZFWriteBitsOf(buffer.data(), &pos, values[i], widths[i]);
    pos = 0;
    int32 sum = 0;
    for (size_t i = 0; i < values.size(); ++i)
    {
      int32 v;
      ZFReadBitsOf(&v, buffer.data(), size, &pos, widths[i], true);
      sum += v;
    }
    benchmark::DoNotOptimize(&sum);
    // A pass that read every field back as written sums to the values' sum.
    readBack += sum == int32(expected) ? int64_t(values.size()) : 0;
  }
  state.counters["fields_read_back"] = double(readBack);
  state.SetItemsProcessed(state.iterations() * int64(values.size()) * 2);
}
BENCHMARK(BM_BitStream);

// Compress and decompress 64 KB of packet-like data (repetitive fields with noise); the byte
// rate counts the uncompressed size once per round trip.
void BM_CompressionRoundTrip(benchmark::State& state)
{
  const int level = int(state.range(0));
  std::mt19937 gen(11);
  std::vector<uint8> source(65536);
  for (size_t i = 0; i < source.size(); ++i)
    source[i] = i % 16 < 10 ? uint8(i % 16) : uint8(gen() % 8);
  const int bound = ZFGetMaxCompressedSize(ECT_ZLIB, int(source.size()));
  std::vector<uint8> compressed(static_cast<size_t>(bound)), restored(source.size());
  for (auto _ : state)
  {
    int compressedLength = bound;
    ZFCompress(ECT_ZLIB, compressed.data(), &compressedLength, source.data(), int(source.size()), level);
    int restoredLength = int(restored.size());
    ZFDecompress(ECT_ZLIB, restored.data(), &restoredLength, compressed.data(), compressedLength);
    benchmark::DoNotOptimize(restored.data());
    state.counters["ratio"] = double(compressedLength) / double(source.size());
  }
  state.SetBytesProcessed(state.iterations() * int64(source.size()));
}
BENCHMARK(BM_CompressionRoundTrip)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
