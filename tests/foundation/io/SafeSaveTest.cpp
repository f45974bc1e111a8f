// Saves that cannot be half-written: the player's settings files, text files and byte files go
// to a temporary file beside the target, are flushed to the disk and renamed over it. A failing
// write, flush or rename leaves the old file byte for byte, reports the failure and leaves no
// temporary file behind; the ini cache keeps such a file marked changed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "compat/CompatFile.h"
#include "foundation/io/IniCache.h"
#include "foundation/io/TextFile.h"
#include "tests/common/FileManagerFixture.h"
#include "tests/common/LogCapture.h"

namespace
{
class SafeSaveTest : public ZTFileManagerTest
{
protected:
  static constexpr const char* kConfig = "VelmoraGame/Config/PC/";

  void SetUp() override
  {
    ZTFileManagerTest::SetUp();
    std::filesystem::create_directories(mTree / kConfig);
  }
  void TearDown() override
  {
    CFSetTestFaults(0);
    ZTFileManagerTest::TearDown();
  }
  std::vector<std::string> ConfigEntries() const
  {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mTree / kConfig))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

struct Fault
{
  const char* name;
  int faults;
};
const Fault kFaults[] = {
    {"write", ECFTF_FailWrites},
    {"flush", ECFTF_FailSyncs},
    {"rename", ECFTF_FailMoves},
};
}  // namespace

TEST_F(SafeSaveTest, AFailedIniSaveLeavesTheOldFilesAndStaysChanged)
{
  const std::string profile = "[attributes]\r\nname = Vessa\r\n";
  const std::string config = "[Display]\r\nWidth = 1024\r\n";
  for (const Fault& fault : kFaults)
  {
    mTree.Write(std::string(kConfig) + "Profile.ini", profile);
    mTree.Write(std::string(kConfig) + "Config.ini", config);
    ZUIniCache cache;
    cache.LoadConfigFolder(1);
    cache.SetString(u"Profile", u"Settings", u"SFXVolume", u"0.500000");
    cache.SetInt(u"Config", u"Display", u"Width", 800);
    ZTestLogCapture log;
    CFSetTestFaults(fault.faults);
    EXPECT_EQ(cache.SaveChangedFiles(), 0) << fault.name;
    CFSetTestFaults(0);
    EXPECT_EQ(mTree.Read(std::string(kConfig) + "Profile.ini"), profile) << fault.name;
    EXPECT_EQ(mTree.Read(std::string(kConfig) + "Config.ini"), config) << fault.name;
    EXPECT_EQ(ConfigEntries(), (std::vector<std::string>{"Config.ini", "Profile.ini"})) << fault.name;
    EXPECT_EQ(cache.mFiles.Find(ZUString(u"Profile"))->mValue.mIsChanged, 1) << fault.name;
    EXPECT_EQ(cache.mFiles.Find(ZUString(u"Config"))->mValue.mIsChanged, 1) << fault.name;
    ASSERT_FALSE(log.Lines().empty()) << fault.name;
    EXPECT_EQ(log.Lines()[0].rfind(u"Error writing file ", 0), 0u) << fault.name;

    // Without the fault the next save writes both.
    EXPECT_EQ(cache.SaveChangedFiles(), 1) << fault.name;
    EXPECT_EQ(mTree.Read(std::string(kConfig) + "Config.ini"), "[Display]\r\nWidth = 800\r\n") << fault.name;
    EXPECT_EQ(cache.mFiles.Find(ZUString(u"Profile"))->mValue.mIsChanged, 0) << fault.name;
    EXPECT_EQ(ConfigEntries(), (std::vector<std::string>{"Config.ini", "Profile.ini"})) << fault.name;
  }
}

// A run killed (SIGKILL) at any moment while it saves Profile.ini leaves the old file or the new
// one, whole: a child saves two versions in turn, as fast as it can, and is killed once its
// temporary file shows, at once or after a delay that moves through the write, the flush and the
// rename. A kill inside a save leaves that temporary file; the next save removes it.
TEST_F(SafeSaveTest, AProfileSaveKilledAtAnyMomentLeavesAWholeFile)
{
  // A filler that gives the write and its flush some length.
  const std::u16string fillerA(8 * 1024, u'a');
  const std::u16string fillerB(8 * 1024, u'b');
  mTree.Write(std::string(kConfig) + "Profile.ini", "[attributes]\r\nname = Vessa\r\n");
  ZUIniCache cache;
  cache.LoadConfigFolder(1);
  auto save = [&cache](const std::u16string& inFiller, int32 inCount) {
    cache.SetString(u"Profile", u"attributes", u"filler", inFiller.c_str());
    cache.SetInt(u"Profile", u"attributes", u"saves", inCount);
    return cache.SaveChangedFiles();
  };
  // The two whole files, as the save itself writes them.
  ASSERT_EQ(save(fillerA, 100000), 1);
  const std::string wholeA = mTree.Read(std::string(kConfig) + "Profile.ini");
  ASSERT_EQ(save(fillerB, 200000), 1);
  const std::string wholeB = mTree.Read(std::string(kConfig) + "Profile.ini");
  ASSERT_EQ(save(fillerA, 100000), 1);
  ASSERT_EQ(mTree.Read(std::string(kConfig) + "Profile.ini"), wholeA);

  const int kDelaysMicroseconds[] = {0, 0, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};
  int32 killsInsideASave = 0;
  for (const int delay : kDelaysMicroseconds)
  {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
      for (int32 round = 0;; ++round)
        save(round % 2 ? fillerA : fillerB, round % 2 ? 100000 : 200000);
    }
    // The child's temporary file (named by its one thread, whose id is the child's) shows when its
    // save opens it.
    const std::filesystem::path temporary =
        std::filesystem::path(mTree / kConfig) / ("Profile.ini." + std::to_string(child) + ".tmp");
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(temporary) && std::chrono::steady_clock::now() < giveUp)
    {
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "delay " << delay;
    killsInsideASave += std::filesystem::exists(temporary) ? 1 : 0;

    const std::string profile = mTree.Read(std::string(kConfig) + "Profile.ini");
    EXPECT_TRUE(profile == wholeA || profile == wholeB)
        << "delay " << delay << " us: a file of " << profile.size() << " bytes, neither version";
  }
  // A temporary file left behind is a kill that landed inside a save, where a half-written file
  // could have shown.
  EXPECT_GT(killsInsideASave, 0);

  // The file reads back whole, and the next save goes through.
  ZUIniCache reread;
  reread.LoadConfigFolder(1);
  EXPECT_EQ(reread.GetString(u"Profile", u"attributes", u"name", u""), ZUString(u"Vessa"));
  const int32 saves = reread.GetInt(u"Profile", u"attributes", u"saves", 0);
  EXPECT_TRUE(saves == 100000 || saves == 200000) << saves;
  reread.SetInt(u"Profile", u"attributes", u"saves", 300000);
  EXPECT_EQ(reread.SaveChangedFiles(), 1);
  EXPECT_EQ(ConfigEntries(), std::vector<std::string>{"Profile.ini"});
}

// Two programs may save one file at once, each under its thread's temporary name: a save removes
// only the temporary files of that file whose thread no longer runs, never one a running thread
// (of this program or another) may still be writing, nor anything else.
TEST_F(SafeSaveTest, ASaveRemovesOnlyTheTemporaryFilesOfThreadsThatAreGone)
{
  // A process id that is gone: a child that ended and was reaped.
  const pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0)
    std::_Exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  // A thread of this program other than its first, busy until the save is done.
  std::atomic<pid_t> thread{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    thread = gettid();
    while (!done)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  while (thread == 0)
    std::this_thread::yield();

  const std::string goneTemporary = "Profile.ini." + std::to_string(gone) + ".tmp";
  const std::vector<std::string> kept = {
      "Config.ini." + std::to_string(gone) + ".tmp",    // another file's
      "Profile.ini." + std::to_string(getppid()) + ".tmp",  // another running program
      "Profile.ini." + std::to_string(thread) + ".tmp",    // another thread of this one
      "Profile.ini." + std::to_string(gone) + ".TMP",      // not a temporary's name
      "Profile.ini.12x4.tmp",
      "Profile.ini.99999999999.tmp",
      "Profile.ini.tmp",
      "XProfile.ini." + std::to_string(gone) + ".tmp",
  };
  mTree.Write(std::string(kConfig) + goneTemporary, "half a save");
  for (const std::string& name : kept)
    mTree.Write(std::string(kConfig) + name, "kept");

  ZTestLogCapture log;
  EXPECT_EQ(ZFSaveFileSafely(Under(std::string(kConfig) + "Profile.ini").c_str(), "[a]\r\n", 5), ESFR_Saved);
  done = true;
  worker.join();

  std::vector<std::string> expected = kept;
  expected.push_back("Profile.ini");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ConfigEntries(), expected);
  EXPECT_EQ(mTree.Read(std::string(kConfig) + "Profile.ini"), "[a]\r\n");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find(Wide(goneTemporary)), std::u16string::npos);
}

TEST_F(SafeSaveTest, AFailedTextOrByteSaveLeavesTheOldFile)
{
  const std::string old = "Ace 1200 Red_Leader 300 ";
  const std::u16string path = Under(std::string(kConfig) + "Scores.txt");
  for (const Fault& fault : kFaults)
  {
    mTree.Write(std::string(kConfig) + "Scores.txt", old);
    ZTestLogCapture log;
    CFSetTestFaults(fault.faults);
    EXPECT_FALSE(ZUString(u"Ace 1500 ").SaveToFile(path.c_str(), 0)) << fault.name;
    EXPECT_FALSE(ZFWriteBytesToFile(path.c_str(), "xyz", 3)) << fault.name;
    CFSetTestFaults(0);
    EXPECT_EQ(mTree.Read(std::string(kConfig) + "Scores.txt"), old) << fault.name;
    EXPECT_EQ(ConfigEntries(), std::vector<std::string>{"Scores.txt"}) << fault.name;
  }
  EXPECT_TRUE(ZUString(u"Ace 1500 ").SaveToFile(path.c_str(), 0));
  EXPECT_EQ(mTree.Read(std::string(kConfig) + "Scores.txt"), "Ace 1500 ");
  EXPECT_TRUE(ZFWriteBytesToFile(path.c_str(), "xyz", 3));
  EXPECT_EQ(mTree.Read(std::string(kConfig) + "Scores.txt"), "xyz");
  EXPECT_EQ(ConfigEntries(), std::vector<std::string>{"Scores.txt"});
}

TEST_F(SafeSaveTest, ByteFilesHoldExactlyTheCount)
{
  const std::u16string path = Under(std::string(kConfig) + "Dump.bin");
  mTree.Write(std::string(kConfig) + "Dump.bin", "a much longer old file");
  ZUArray<uint8> bytes;
  bytes.SetCapacity(64);
  for (uint8 b : {1, 2, 3})
    bytes.Append(b);
  ZUArray<uint8> empty;
  struct Case
  {
    const char* name;
    const ZUArray<uint8>* array;
    std::string expected;
  };
  const Case cases[] = {{"capacity beyond the count", &bytes, std::string("\x01\x02\x03", 3)}, {"empty", &empty, ""}};
  for (const Case& c : cases)
  {
    c.array->SaveToFile(path.c_str());
    EXPECT_EQ(mTree.Read(std::string(kConfig) + "Dump.bin"), c.expected) << c.name;
  }
  EXPECT_EQ(bytes.GetLength(), 3);
}

TEST_F(SafeSaveTest, AByteFileThatCannotBeCreatedStops)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::u16string path = Under("NoSuchFolder/Dump.bin");
  EXPECT_DEATH(ZFWriteBytesToFile(path.c_str(), "x", 1), "fos");
}
