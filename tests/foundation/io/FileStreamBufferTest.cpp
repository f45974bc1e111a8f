#include <gtest/gtest.h>

#include <sys/time.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/io/ZarnithStream.h"
#include "tests/common/TempFolder.h"
#include "windows/files/WindowsFile.h"

namespace
{
// Counts the host calls under the file streams and can cut reads short.
struct CountingFileLayer
{
  struct Call
  {
    char kind;      // 's'eek, 'r'ead, 'w'rite
    int64_t value;  // seek target or byte count
  };
  static inline std::vector<Call> sCalls;
  static inline uint64_t sReadLimit = UINT64_MAX;

  CountingFileLayer()
  {
    sCalls.clear();
    sReadLimit = UINT64_MAX;
    gFileSystemCalls.mSeek = [](int f, int64_t d, int o, int64_t* p)
    {
      sCalls.push_back({'s', d});
      return gHostFileSystemCalls.mSeek(f, d, o, p);
    };
    gFileSystemCalls.mRead = [](int f, void* b, uint32_t n, uint64_t* got)
    {
      sCalls.push_back({'r', n});
      uint32_t asked = uint32_t(std::min<uint64_t>(n, sReadLimit));
      return gHostFileSystemCalls.mRead(f, b, asked, got);
    };
    gFileSystemCalls.mWrite = [](int f, const void* b, uint32_t n, uint64_t* done)
    {
      sCalls.push_back({'w', n});
      return gHostFileSystemCalls.mWrite(f, b, n, done);
    };
  }
  ~CountingFileLayer() { gFileSystemCalls = gHostFileSystemCalls; }

  static std::vector<int64_t> Of(char inKind)
  {
    std::vector<int64_t> values;
    for (const Call& c : sCalls)
      if (c.kind == inKind)
        values.push_back(c.value);
    return values;
  }
  // Writes that carried bytes (flushing an empty window writes nothing).
  static std::vector<int64_t> Writes()
  {
    std::vector<int64_t> values;
    for (int64_t n : Of('w'))
      if (n)
        values.push_back(n);
    return values;
  }
};

std::string Pattern(size_t inSize)
{
  std::string bytes(inSize, 0);
  for (size_t i = 0; i < inSize; ++i)
    bytes[i] = char((i * 7 + i / 251) & 0xFF);
  return bytes;
}

class FileStreamBufferTest : public ::testing::Test
{
protected:
  ZUFileInputStream* OpenInput(const std::string& inName)
  {
    const std::u16string path = Wide(mRoot / inName);
    HANDLE file = ZFWinOpenFileForReading(path.c_str());
    EXPECT_NE(file, ((HANDLE)(LONG_PTR)-1));
    return new ZUFileInputStream(file, path.c_str());
  }
  ZUFileOutputStream* OpenOutput(const std::string& inName)
  {
    const std::u16string path = Wide(mRoot / inName);
    HANDLE file = ZFWinOpenFileForWriting(path.c_str());
    EXPECT_NE(file, ((HANDLE)(LONG_PTR)-1));
    return new ZUFileOutputStream(file, path.c_str());
  }
  TempFolder mRoot;
};

TEST_F(FileStreamBufferTest, LargeReadsBypassTheBuffer)
{
  const std::string bytes = Pattern(3 * kFileReadBufferSize);
  mRoot.Write("big.bin", bytes);
  struct Case
  {
    uint32 head;
    uint32 length;
    bool bypass;
  } cases[] = {
      {0, 524288, true},
      {0, 524287, false},
      {10, 524288 + 5, true},
      {7, 1, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.length);
    ZUFileInputStream* in = OpenInput("big.bin");
    EXPECT_EQ(in->GetSize(), bytes.size());
    CountingFileLayer layer;
    in->SetHeadPos(c.head);
    EXPECT_TRUE(CountingFileLayer::sCalls.empty());  // input streams seek on read only
    std::string got(c.length, 0);
    in->SerializeBytes(got.data(), c.length);
    EXPECT_EQ(got, bytes.substr(c.head, c.length));
    EXPECT_EQ(in->GetHeadPos(), c.head + c.length);
    EXPECT_EQ(CountingFileLayer::Of('r'),
              std::vector<int64_t>{c.bypass ? int64_t(c.length) : int64_t(kFileReadBufferSize)});
    EXPECT_EQ(CountingFileLayer::Of('s'), std::vector<int64_t>{c.head});
    EXPECT_EQ(in->mBuffer == nullptr, c.bypass);
    delete in;
  }
}

TEST_F(FileStreamBufferTest, StraddlingReadRefillsOnceRightAfterTheCopiedPart)
{
  const std::string bytes = Pattern(2 * kFileReadBufferSize + 1000);
  mRoot.Write("f.bin", bytes);
  ZUFileInputStream* in = OpenInput("f.bin");
  std::string first(100, 0);
  in->SetHeadPos(1000);
  in->SerializeBytes(first.data(), 100);  // buffer now covers [1000, 1000 + 512K)

  CountingFileLayer layer;
  const uint32 head = 1000 + kFileReadBufferSize - 30;
  in->SetHeadPos(head);
  std::string got(100, 0);
  in->SerializeBytes(got.data(), 100);
  EXPECT_EQ(got, bytes.substr(head, 100));
  EXPECT_EQ(CountingFileLayer::Of('s'), std::vector<int64_t>{1000 + kFileReadBufferSize});
  EXPECT_EQ(CountingFileLayer::Of('r').size(), 1u);
  EXPECT_EQ(in->mBufferStart, 1000 + kFileReadBufferSize);

  // Small reads inside the buffer cost no host call.
  CountingFileLayer::sCalls.clear();
  for (int i = 0; i < 100; ++i)
  {
    uint32 value = 0;
    in->Serialize32Bits(value);
  }
  EXPECT_TRUE(CountingFileLayer::sCalls.empty());
  delete in;
}

TEST_F(FileStreamBufferTest, RandomReadsMatchTheFile)
{
  const std::string bytes = Pattern(kFileReadBufferSize * 2 + 12345);
  mRoot.Write("r.bin", bytes);
  ZUFileInputStream* in = OpenInput("r.bin");
  std::mt19937 random(7);
  for (int i = 0; i < 300; ++i)
  {
    uint32 length = random() % 4 == 0 ? random() % (kFileReadBufferSize + 1000) : random() % 3000;
    uint32 head = random() % (uint32(bytes.size()) - length + 1);
    in->SetHeadPos(head);
    std::string got(length, 0);
    in->SerializeBytes(got.data(), length);
    ASSERT_EQ(got, bytes.substr(head, length)) << "read " << length << " at " << head;
    if (i % 50 == 0)
      in->ReleaseBuffers();
  }
  delete in;
}

TEST_F(FileStreamBufferTest, ReadsThatComeUpShortStopTheProgram)
{
  mRoot.Write("ten.bin", "0123456789");
  mRoot.Write("k.bin", Pattern(1000));
  const char* kMessage = "Error trying to read file!  Game will now exit\\.";
  struct Case
  {
    const char* file;
    uint32 head;
    uint32 length;
    uint64_t readLimit;  // bytes the host hands over per read
  } cases[] = {
      {"ten.bin", 8, 4, UINT64_MAX},                    // past the end
      {"ten.bin", 20, 1, UINT64_MAX},                   // beyond the end
      {"ten.bin", 0, kFileReadBufferSize, UINT64_MAX},  // large read past the end
      {"k.bin", 0, 10, 100},                            // host delivered less than the file holds
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.file);
    EXPECT_DEATH(
        {
          ZUFileInputStream* in = OpenInput(c.file);
          CountingFileLayer layer;
          CountingFileLayer::sReadLimit = c.readLimit;
          in->SetHeadPos(c.head);
          std::string got(c.length, 0);
          in->SerializeBytes(got.data(), c.length);
        },
        kMessage);
  }
}

// The host hands over less than asked when a straddling read refills the buffer in the middle
// of the file: the read never continues with stale bytes, it stops with the read error.
TEST_F(FileStreamBufferTest, ShortReadWhileRefillingInTheMiddleStopsTheProgram)
{
  mRoot.Write("f.bin", Pattern(2 * kFileReadBufferSize + 1000));
  EXPECT_DEATH(
      {
        ZUFileInputStream* in = OpenInput("f.bin");
        std::string first(100, 0);
        in->SetHeadPos(1000);
        in->SerializeBytes(first.data(), 100);  // a full buffer from the host
        CountingFileLayer layer;
        CountingFileLayer::sReadLimit = 4096;  // then the host comes up short
        in->SetHeadPos(1000 + kFileReadBufferSize - 30);
        std::string got(100, 0);
        in->SerializeBytes(got.data(), 100);
      },
      "Error trying to read file!  Game will now exit\\.");
}

// A full disk: the host's write fails with "no space left". The failure is never silent:
// the program stops with the failed write and the host's error code.
TEST_F(FileStreamBufferTest, NoSpaceLeftOnWriteStopsTheProgramWithTheHostError)
{
  struct Case
  {
    const char* name;
    uint32 length;  // through the window, or past it straight to the host
    const char* message;
  } cases[] = {
      {"window", 1000, "ZFSWrite\\( mFile, mBuffer, mBufferLength, &lengthWritten \\)"},
      {"straight", kFileWriteWindowSize + 1, "ZFSWrite\\( mFile, ioData, inLength, &lengthWritten \\)"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(
        {
          ZUFileOutputStream* out = OpenOutput("full.bin");
          gFileSystemCalls.mWrite = [](int, const void*, uint32_t, uint64_t* done)
          {
            *done = 0;
            errno = ENOSPC;
            return false;
          };
          std::string bytes = Pattern(c.length);
          out->SerializeBytes(bytes.data(), c.length);
          out->Flush();
        },
        std::string(c.message) + "(.|\n)*Last Platform Error: " + std::to_string(ENOSPC));
  }
}

// A head at or above 2^31 lies past the end of the file: the read fails as any read past the
// end does, never on the seek.
TEST_F(FileStreamBufferTest, HeadBeyondTheSignedSeekRangeIsAReadError)
{
  mRoot.Write("ten.bin", "0123456789");
  struct Case
  {
    uint32 head;
    uint32 length;
  } cases[] = {
      {0x80000000u, 4},                    // through the buffer
      {0xFFFFFFF0u, 8},                    // near the top of the range
      {0x80000000u, kFileReadBufferSize},  // straight to the host
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.head);
    EXPECT_DEATH(
        {
          ZUFileInputStream* in = OpenInput("ten.bin");
          in->SetHeadPos(c.head);
          std::string got(c.length, 0);
          in->SerializeBytes(got.data(), c.length);
        },
        "Error trying to read file!  Game will now exit\\.");
  }
}

// Saves past 2 GB: the window and straight writes seek to heads above the signed 32-bit range and
// the bytes read back from there. The file is sparse, so nothing near its size is written.
TEST_F(FileStreamBufferTest, WritesAboveTwoGigabytesLandWhereTheHeadIs)
{
  struct Case
  {
    uint32 head;
    uint32 length;  // through the window, or past it straight to the host
  } cases[] = {
      {0x80000000u, 16},
      {0xC0000123u, kFileWriteWindowSize + 7},
      {0xFFFFFFF0u, 15},  // the head ends on the highest position it holds
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.head);
    const std::string bytes = Pattern(c.length);
    ZUFileOutputStream* out = OpenOutput("huge.bin");
    {
      CountingFileLayer layer;
      EXPECT_EQ(out->SetHeadPos(c.head), c.head);
      out->SerializeBytes(const_cast<char*>(bytes.data()), c.length);
      EXPECT_EQ(out->GetHeadPos(), c.head + c.length);
      out->Flush();
      for (int64_t seek : CountingFileLayer::Of('s'))
        EXPECT_EQ(seek, int64_t(c.head));
      EXPECT_EQ(CountingFileLayer::Writes(), std::vector<int64_t>{int64_t(c.length)});
    }
    delete out;
    EXPECT_EQ(std::filesystem::file_size(mRoot / "huge.bin"), uint64_t(c.head) + c.length);

    ZUFileInputStream* in = OpenInput("huge.bin");
    EXPECT_EQ(in->GetSize(), c.head + c.length);
    in->SetHeadPos(c.head);
    std::string got(c.length, 0);
    in->SerializeBytes(got.data(), c.length);
    EXPECT_TRUE(got == bytes);
    delete in;
    std::filesystem::remove(mRoot / "huge.bin");
  }
}

// A head holds 32 bits: a write that would run past 4 GB stops the program instead of wrapping
// onto the start of the file.
TEST_F(FileStreamBufferTest, WritePastFourGigabytesStopsTheProgram)
{
  EXPECT_DEATH(
      {
        ZUFileOutputStream* out = OpenOutput("wrap.bin");
        out->SetHeadPos(0xFFFFFFF0u);
        char bytes[16] = {};
        out->SerializeBytes(bytes, 16);
      },
      "inLength <= UINT32_MAX - mHeadPos");
}

// The host takes fewer bytes than asked and reports success: that is a failed write, and stops
// the program as one.
TEST_F(FileStreamBufferTest, ShortWriteStopsTheProgramAsAFailedWrite)
{
  struct Case
  {
    const char* name;
    uint32 length;
    const char* message;
  } cases[] = {
      {"window", 1000, "ZFSWrite\\( mFile, mBuffer, mBufferLength, &lengthWritten \\)"},
      {"straight", kFileWriteWindowSize + 1, "ZFSWrite\\( mFile, ioData, inLength, &lengthWritten \\)"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(
        {
          ZUFileOutputStream* out = OpenOutput("short.bin");
          gFileSystemCalls.mWrite = [](int f, const void* b, uint32_t n, uint64_t* done)
          { return gHostFileSystemCalls.mWrite(f, b, n / 2, done); };
          std::string bytes = Pattern(c.length);
          out->SerializeBytes(bytes.data(), c.length);
          out->Flush();
        },
        std::string(c.message) + "(.|\n)*Last Platform Error");
  }
}

TEST_F(FileStreamBufferTest, BytesAddedAfterOpeningCanBeRead)
{
  mRoot.Write("g.bin", "0123456789");
  ZUFileInputStream* in = OpenInput("g.bin");
  ASSERT_EQ(in->GetSize(), 10u);
  // Another writer appends while the stream is open; a read that starts beyond the size
  // seen at opening finds the new bytes.
  std::ofstream(mRoot / "g.bin", std::ios::binary | std::ios::app) << "abcdef";
  in->SetHeadPos(12);
  char got[4] = {};
  in->SerializeBytes(got, 4);
  EXPECT_EQ(std::string(got, 4), "cdef");
  delete in;
}

TEST_F(FileStreamBufferTest, WritingBeforeTheWindowKeepsBothWrites)
{
  ZUFileOutputStream* out = OpenOutput("w.bin");
  CountingFileLayer layer;
  EXPECT_EQ(out->SetHeadPos(100), 100u);
  out->SerializeBytes(const_cast<char*>("ABCDEFGH"), 8);
  EXPECT_TRUE(CountingFileLayer::Writes().empty());
  out->SetHeadPos(4);
  out->SerializeBytes(const_cast<char*>("wxyz"), 4);
  EXPECT_EQ(CountingFileLayer::Writes(), std::vector<int64_t>{8});  // the old window went out
  EXPECT_EQ(out->mBufferStart, 4u);
  EXPECT_EQ(out->GetSize(), 108u);
  EXPECT_EQ(out->GetHeadPos(), 8u);
  delete out;

  std::string expected(108, 0);
  expected.replace(4, 4, "wxyz");
  expected.replace(100, 8, "ABCDEFGH");
  EXPECT_EQ(mRoot.Read("w.bin"), expected);
}

TEST_F(FileStreamBufferTest, WriteOverlappingTheWindowStartLandsInOrder)
{
  ZUFileOutputStream* out = OpenOutput("o.bin");
  out->SetHeadPos(100);
  out->SerializeBytes(const_cast<char*>("ABCDEFGH"), 8);
  out->SetHeadPos(96);
  out->SerializeBytes(const_cast<char*>("wxyz1234"), 8);
  delete out;
  EXPECT_EQ(mRoot.Read("o.bin").substr(96), "wxyz1234EFGH");
}

TEST_F(FileStreamBufferTest, WindowSizeDecidesWhenWritesGoStraightOut)
{
  struct Case
  {
    uint32 first;
    uint32 second;
    std::vector<int64_t> writesBeforeClose;
  } cases[] = {
      {kFileWriteWindowSize + 1, 0, {kFileWriteWindowSize + 1}},
      {kFileWriteWindowSize, 0, {}},
      {kFileWriteWindowSize - 10, 20, {kFileWriteWindowSize}},  // full window out, rest stays
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.first);
    const std::string bytes = Pattern(c.first + c.second);
    ZUFileOutputStream* out = OpenOutput("big.bin");
    CountingFileLayer layer;
    out->SerializeBytes(const_cast<char*>(bytes.data()), c.first);
    if (c.second)
      out->SerializeBytes(const_cast<char*>(bytes.data()) + c.first, c.second);
    EXPECT_EQ(CountingFileLayer::Writes(), c.writesBeforeClose);
    delete out;
    EXPECT_EQ(mRoot.Read("big.bin"), bytes);
  }
}

TEST_F(FileStreamBufferTest, RandomWritesMatchAModel)
{
  std::mt19937 random(11);
  std::string model;
  ZUFileOutputStream* out = OpenOutput("m.bin");
  uint32 head = 0;
  for (int i = 0; i < 400; ++i)
  {
    if (random() % 3 == 0 && !model.empty())
      head = out->SetHeadPos(random() % uint32(model.size() + 1));
    uint32 length = random() % 10 == 0 ? random() % (kFileWriteWindowSize + 2000) : random() % 5000;
    std::string data(length, 0);
    for (char& ch : data)
      ch = char(random());
    out->SerializeBytes(data.data(), length);
    if (model.size() < head + length)
      model.resize(head + length);
    model.replace(head, length, data);
    head += length;
    ASSERT_EQ(out->GetSize(), model.size());
  }
  delete out;
  EXPECT_TRUE(mRoot.Read("m.bin") == model);
}

TEST_F(FileStreamBufferTest, WriteTimeCountsFromTheEngineEpoch)
{
  const time_t kEpoch = 969926400;  // 2000-09-26 00:00 UTC
  struct Case
  {
    time_t mtime;
    uint64 expected;
  } cases[] = {
      {kEpoch, 0},
      {kEpoch + 86400, 86400},
      {kEpoch - 1, uint64(-10000000ll) / 10000000ull},  // earlier times wrap
  };
  mRoot.Write("t.bin", "x");
  for (const Case& c : cases)
  {
    struct timeval times[2] = {{c.mtime, 0}, {c.mtime, 0}};
    ASSERT_EQ(utimes((mRoot / "t.bin").c_str(), times), 0);
    ZUFileInputStream* in = OpenInput("t.bin");
    EXPECT_EQ(in->GetFileTime(), c.expected);
    delete in;
  }
}

TEST_F(FileStreamBufferTest, ExplicitCloseKeepsTheDataAndIsNotRepeated)
{
  ZUFileOutputStream* out = OpenOutput("c.bin");
  EXPECT_EQ(std::u16string(out->mFileName.GetCString()), Wide(mRoot / "c.bin"));
  out->SerializeBytes(const_cast<char*>("data"), 4);
  out->Close();  // the window goes out first
  EXPECT_EQ(out->mFile, ((HANDLE)(LONG_PTR)-1));
  delete out;
  EXPECT_EQ(mRoot.Read("c.bin"), "data");
}
}  // namespace
