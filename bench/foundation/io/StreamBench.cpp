/*
 * Measures how fast the file streams and a vector-backed memory stream move 8 MB, either as single
 * 32-bit values or as larger blocks. WriteAll and ReadAll work through the common ZUStream
 * interface, so the file and memory cases run the same loops and differ only in the stream passed
 * in. The file cases share one temporary file, and the read case fills it itself before timing, so
 * it does not depend on the write case having run. Each pass builds its own stream, and a pass
 * that ends corrupt adds nothing to the bytes_moved counter.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/io/ZarnithStream.h"
#include "windows/files/WindowsFile.h"

namespace
{
// A multiple of each chunk size used below, so the loops end exactly on this total: 2097152 values
// of 4 bytes, 2048 chunks of 4096 bytes, or 4 chunks of 2 MB.
constexpr uint32 kStreamBytes = 8 * 1024 * 1024;

// A growable in-memory stream, standing in for the packet streams' storage.
class VectorStream : public ZUMemoryStream
{
public:
  explicit VectorStream(int32 inMode, std::vector<uint8>* inBytes) : ZUMemoryStream(inMode), mBytes(inBytes)
  {
    // An input stream thus starts with the full length of the bytes it is given, while an output
    // stream over a cleared vector starts at zero.
    mSize = uint32(mBytes->size());
  }
  void SerializeBytes(void* ioData, uint32 inLength) override
  {
    // One method serves both directions: output copies from ioData into the vector, input copies
    // from the vector into ioData.
    if (IsOutput())
    {
      // Grows only when the write passes the end, so writing over earlier bytes keeps the rest of
      // the vector.
      if (mHeadPos + inLength > mBytes->size())
        mBytes->resize(mHeadPos + inLength);
      std::memcpy(mBytes->data() + mHeadPos, ioData, inLength);
    }
    else
    {
      std::memcpy(ioData, mBytes->data() + mHeadPos, inLength);
    }
    mHeadPos += inLength;
    // The size is a high-water mark: moving the head back and writing again does not shrink it.
    if (mHeadPos > mSize)
      mSize = mHeadPos;
  }
  // Borrowed from the caller, so the vector must outlive the stream.
  std::vector<uint8>* mBytes;
};

std::u16string BenchFile()
{
  static std::string folder;
  if (folder.empty())
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "zarnith-bench-XXXXXX").string();
    // mkdtemp replaces the X characters in the pattern itself, which is why it needs a writable
    // string. The static folder makes later calls return the same path.
    folder = mkdtemp(pattern.data());
    // Registered after the static string was constructed, so at exit it runs before that string is
    // destroyed and can still read it.
    std::atexit([] { std::filesystem::remove_all(folder); });
  }
  std::string path = folder + "/stream.bin";
  return std::u16string(path.begin(), path.end());
}

// Fills a stream with values of the chunk size (4 = typed 32-bit values).
void WriteAll(ZUStream& ioStream, uint32 inChunk, std::vector<uint8>& ioChunk)
{
  for (uint32 done = 0; done < kStreamBytes; done += inChunk)
  {
    if (inChunk == 4)
    {
      // Serialization goes through a reference, as reading uses the same call, so the loop counter
      // is copied rather than handed over.
      uint32 value = done;
      ioStream.Serialize32Bits(value);
    }
    else
    {
      ioStream.SerializeBytes(ioChunk.data(), inChunk);
    }
  }
}

void ReadAll(ZUStream& ioStream, uint32 inChunk, std::vector<uint8>& ioChunk)
{
  for (uint32 done = 0; done < kStreamBytes; done += inChunk)
  {
    if (inChunk == 4)
    {
      uint32 value = 0;
      ioStream.Serialize32Bits(value);
      benchmark::DoNotOptimize(value);
    }
    else
    {
      ioStream.SerializeBytes(ioChunk.data(), inChunk);
    }
  }
}

void BM_StreamWrite_File(benchmark::State& state)
{
  const uint32 chunk = uint32(state.range(0));
  std::vector<uint8> bytes(chunk, 0x5A);
  int64_t moved = 0;
  std::u16string path = BenchFile();
  for (auto _ : state)
  {
    // The stream lives for one iteration, so opening the file and destroying the stream are part
    // of the measured time.
    ZUFileOutputStream out(ZFWinOpenFileForWriting(path.c_str()), path.c_str());
    WriteAll(out, chunk, bytes);
    moved += out.IsCorrupt() ? 0 : out.GetHeadPos();
  }
  state.counters["bytes_moved"] = double(moved);
  state.SetBytesProcessed(int64_t(state.iterations()) * kStreamBytes);
}
BENCHMARK(BM_StreamWrite_File)->Arg(4)->Arg(4096)->Arg(2 * 1024 * 1024)->Unit(benchmark::kMillisecond);

void BM_StreamRead_File(benchmark::State& state)
{
  const uint32 chunk = uint32(state.range(0));
  std::vector<uint8> bytes(chunk, 0x5A);
  int64_t moved = 0;
  std::u16string path = BenchFile();
  {
    // The inner scope destroys the output stream before the first input stream opens the file.
    std::vector<uint8> fill(4096, 0x5A);
    ZUFileOutputStream out(ZFWinOpenFileForWriting(path.c_str()), path.c_str());
    WriteAll(out, 4096, fill);
  }
  for (auto _ : state)
  {
    ZUFileInputStream in(ZFWinOpenFileForReading(path.c_str()), path.c_str());
    ReadAll(in, chunk, bytes);
    moved += in.IsCorrupt() ? 0 : in.GetHeadPos();
  }
  state.counters["bytes_moved"] = double(moved);
  state.SetBytesProcessed(int64_t(state.iterations()) * kStreamBytes);
}
BENCHMARK(BM_StreamRead_File)->Arg(4)->Arg(4096)->Arg(2 * 1024 * 1024)->Unit(benchmark::kMillisecond);

void BM_StreamWrite_Memory(benchmark::State& state)
{
  const uint32 chunk = uint32(state.range(0));
  std::vector<uint8> bytes(chunk, 0x5A);
  int64_t moved = 0;
  std::vector<uint8> storage;
  // Reserving here and clearing per pass keeps the capacity, so the timed writes measure copying
  // and resizing without reallocation.
  storage.reserve(kStreamBytes);
  for (auto _ : state)
  {
    storage.clear();
    VectorStream out(ZUStream::EM_Output, &storage);
    WriteAll(out, chunk, bytes);
    moved += out.IsCorrupt() ? 0 : int64_t(storage.size());
  }
  state.counters["bytes_moved"] = double(moved);
  state.SetBytesProcessed(int64_t(state.iterations()) * kStreamBytes);
}
BENCHMARK(BM_StreamWrite_Memory)->Arg(4)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_StreamRead_Memory(benchmark::State& state)
{
  const uint32 chunk = uint32(state.range(0));
  std::vector<uint8> bytes(chunk, 0x5A);
  int64_t moved = 0;
  std::vector<uint8> storage(kStreamBytes, 0x5A);
  for (auto _ : state)
  {
    // A new stream per pass puts the head back at the start of the same storage.
    VectorStream in(ZUStream::EM_Input, &storage);
    ReadAll(in, chunk, bytes);
    moved += in.IsCorrupt() ? 0 : in.GetHeadPos();
  }
  state.counters["bytes_moved"] = double(moved);
  state.SetBytesProcessed(int64_t(state.iterations()) * kStreamBytes);
}
BENCHMARK(BM_StreamRead_Memory)->Arg(4)->Arg(4096)->Unit(benchmark::kMillisecond);
}  // namespace
