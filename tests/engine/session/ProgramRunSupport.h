// Runs of the program for the tests that start it as separate processes: each run on a tree of
// its own (ZARNITH_ROOT_FOLDER) with the test's Config and a copy of the built game data, its
// output kept, and ended by its PID, also when a check fails. ZTTwoProgramTest holds a host run
// and a client run and waits for lines in their run logs.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/TempFolder.h"

extern char** environ;

namespace zt_program_run
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What a wait on a run allows grows with what it waits for, never one wall time for a whole
// exchange: a loaded machine (sanitized runs beside other tests) slows the runs without failing
// the test, while a run that stops getting anywhere still fails in time. Each awaited log line
// has kLineAllowance from the one before it (or from the start of the wait): one step, such as a
// start-up to its sector loaded, takes seconds, and the wait ends as soon as the line shows. A
// run that ends by its frame count has kLineAllowance for its start-up (and the load or spawn its
// frames are keyed to) and kFrameAllowance for each frame (six times the 60-a-second pace).
constexpr std::chrono::seconds kLineAllowance(180);
constexpr std::chrono::milliseconds kFrameAllowance(100);
constexpr std::chrono::seconds kStopTimeout(20);
constexpr std::chrono::milliseconds kPollInterval(10);

// The host spawns a joiner's avatar under this name, which it keeps until the player's own name
// arrives; the host's own avatar is never made the next host.
constexpr const char* kJoinerAvatarName = "[PlayerJoining]";

// A UDP port on loopback that nothing holds now (the host binds it a moment later).
inline int TakeFreeUdpPort()
{
  const int handle = socket(AF_INET, SOCK_DGRAM, 0);
  if (handle < 0)
    return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  int port = 0;
  if (bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(handle);
  return port;
}

// A UDP port on loopback held by this process for as long as the object lives.
class ZTHeldUdpPort
{
public:
  ZTHeldUdpPort()
  {
    mHandle = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (mHandle >= 0 && bind(mHandle, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(mHandle, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      mPort = ntohs(address.sin_port);
  }
  ZTHeldUdpPort(const ZTHeldUdpPort&) = delete;
  ZTHeldUdpPort& operator=(const ZTHeldUdpPort&) = delete;
  ~ZTHeldUdpPort()
  {
    if (mHandle >= 0)
      close(mHandle);
  }
  int Port() const { return mPort; }

private:
  int mHandle = -1;
  int mPort = 0;
};

inline std::string ReadFile(const fs::path& inPath)
{
  std::ifstream in(inPath, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The program's folders as it expects them, under <root>/<name> (the root folder the run is
// given): bin, VelmoraGame with the test's Config and a copy of the built game data, Zarnith (the
// engine's objects) and Log.
inline fs::path MakeProgramTree(const fs::path& inRoot, const char* inName, const std::string& inConfig)
{
  const fs::path tree = inRoot / inName;
  const fs::path game(ZT_GAME_FOLDER);
  fs::remove_all(tree);
  fs::create_directories(tree / "bin");
  fs::create_directories(tree / "Log");
  fs::create_directories(tree / "VelmoraGame" / "Config" / "PC");
  for (const char* folder : {"ObjectFiles", "CookedForPC"})
    fs::copy(game / folder, tree / "VelmoraGame" / folder, fs::copy_options::recursive);
  fs::copy(fs::path(ZT_ENGINE_FOLDER), tree / "Zarnith", fs::copy_options::recursive);
  fs::copy_file(game / "Config" / "PC" / "EnglishLocalization.ini",
                tree / "VelmoraGame" / "Config" / "PC" / "EnglishLocalization.ini");
  std::ofstream(tree / "VelmoraGame" / "Config" / "PC" / "Config.ini", std::ios::binary) << inConfig;
  return tree;
}

// The clear colour of the drawing runs, (16, 32, 48): apart from black and from what they draw.
constexpr const char* kRunClearColour =
    "ClearColorRed = 16\r\nClearColorGreen = 32\r\nClearColorBlue = 48\r\n";

// A program tree for a windowed inWidth x inHeight run that logs to its file and saves
// screenshots into VelmoraGame/ScreenShots (made here); inDisplay goes into the Config's [Display]
// section, inConfig after the [Log] section.
inline fs::path MakeScreenshotTree(const fs::path& inRoot, const char* inName, int inWidth, int inHeight,
                                   const std::string& inDisplay, const std::string& inConfig = "")
{
  const fs::path tree = MakeProgramTree(
      inRoot, inName,
      "[Display]\r\nWidth = " + std::to_string(inWidth) + "\r\nHeight = " + std::to_string(inHeight) +
          "\r\nFullscreen = 0\r\n" + inDisplay + "[Log]\r\nUsePCLogging = 1\r\n" + inConfig);
  fs::create_directories(tree / "VelmoraGame" / "ScreenShots");
  return tree;
}

// One run of the program; its standard output and error go to <tree>/output.txt. Ended by its
// PID: SIGTERM (the program's orderly quit), then SIGKILL when it does not end in time.
class ZTProgramRun
{
public:
  ZTProgramRun() = default;
  ZTProgramRun(const ZTProgramRun&) = delete;
  ZTProgramRun& operator=(const ZTProgramRun&) = delete;
  ~ZTProgramRun() { End(); }

  bool Start(const fs::path& inTree, const std::vector<std::string>& inArgs,
             const std::vector<std::string>& inEnvironment)
  {
    mTree = inTree;
    std::vector<std::string> arguments{ZT_VELMORA};
    arguments.insert(arguments.end(), inArgs.begin(), inArgs.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The test's variables replace inherited ones of the same name. The software rasterizer
    // the run draws with gets no worker threads, as in the GL tests: a dozen threads per run
    // only crowd a loaded machine. Mesa's shader disk cache is the build folder's (the program
    // is in its bin), shared with the GL tests, so runs do not compile the same shaders again.
    std::vector<std::string> environment(inEnvironment);
    environment.push_back("LP_NUM_THREADS=0");
    environment.push_back("MESA_SHADER_CACHE_DIR=" +
                          (fs::path(ZT_VELMORA).parent_path().parent_path() / "mesa-shader-cache").string());
    for (char** entry = environ; *entry; ++entry)
    {
      const std::string text(*entry);
      const std::string name = text.substr(0, text.find('=') + 1);
      bool replaced = false;
      for (const std::string& own : environment)
        replaced = replaced || own.rfind(name, 0) == 0;
      if (!replaced)
        environment.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment)
      envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string output = (inTree / "output.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const int result = posix_spawn(&mPid, ZT_VELMORA, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    mStartedAt = Clock::now();
    if (result != 0)
      mPid = -1;
    return result == 0;
  }

  // True once the run has ended by itself; its wait status in outStatus.
  bool HasEnded(int& outStatus)
  {
    if (mPid <= 0)
      return false;
    if (waitpid(mPid, &outStatus, WNOHANG) != mPid)
      return false;
    mPid = -1;
    return true;
  }

  // Ends the run as Ctrl-C would (SIGTERM, the orderly quit), SIGKILL when it does not end in
  // time; its wait status (-1 when it was not running).
  int End()
  {
    if (mPid <= 0)
      return -1;
    kill(mPid, SIGTERM);
    const Clock::time_point giveUp = Clock::now() + kStopTimeout;
    int status = 0;
    while (waitpid(mPid, &status, WNOHANG) == 0)
    {
      if (Clock::now() > giveUp)
      {
        kill(mPid, SIGKILL);
        waitpid(mPid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(kPollInterval);
    }
    mPid = -1;
    return status;
  }

  // True once the run has ended by itself before inGiveUp; its wait status in outStatus.
  bool WaitForEnd(Clock::time_point inGiveUp, int& outStatus)
  {
    while (!HasEnded(outStatus))
    {
      if (mPid <= 0 || Clock::now() > inGiveUp)
        return false;
      std::this_thread::sleep_for(kPollInterval);
    }
    return true;
  }

  // True once a run of inFrames frames (ZARNITH_QUIT_AFTER_FRAMES; 0 for one that ends during
  // its start-up) has ended by itself within its allowance from its start; its wait status in
  // outStatus.
  bool WaitForEnd(int inFrames, int& outStatus)
  {
    return WaitForEnd(mStartedAt + kLineAllowance + inFrames * kFrameAllowance, outStatus);
  }

  // Ends the run at once (SIGKILL): nothing of its orderly quit happens.
  void Kill()
  {
    if (mPid <= 0)
      return;
    kill(mPid, SIGKILL);
    int status = 0;
    waitpid(mPid, &status, 0);
    mPid = -1;
  }

  std::string Log() const { return ReadFile(mTree / "Log" / "RunLog0.txt"); }
  std::string Output() const { return ReadFile(mTree / "output.txt"); }

private:
  fs::path mTree;
  pid_t mPid = -1;
  Clock::time_point mStartedAt;
};

// The environment of a run on inTree: its root and log folder there, the network on loopback, no
// sound device; then inExtra.
inline std::vector<std::string> ZTRunEnvironment(const fs::path& inTree,
                                                 std::vector<std::string> inExtra = {})
{
  std::vector<std::string> environment = {"ZARNITH_ROOT_FOLDER=" + inTree.string(),
                                          "ZARNITH_LOG_FOLDER=" + (inTree / "Log").string(),
                                          "ZARNITH_NET_LOOPBACK_ONLY=1", "ALSOFT_DRIVERS=null"};
  environment.insert(environment.end(), inExtra.begin(), inExtra.end());
  return environment;
}

// inList, items "F:..." or "F+P:..." as ZARNITH_TEST_COMMANDS and ZARNITH_TEST_INPUT take them, with
// each item's frame counted from event inEvent ("loaded/F:..."); an item without a frame stays.
inline std::string ZTKeyed(const std::string& inEvent, const std::string& inList)
{
  std::string keyed;
  size_t from = 0;
  while (from <= inList.size())
  {
    size_t end = inList.find(';', from);
    if (end == std::string::npos)
      end = inList.size();
    const std::string item = inList.substr(from, end - from);
    if (!keyed.empty() || from > 0)
      keyed += ";";
    keyed += (!item.empty() && item[0] >= '0' && item[0] <= '9' ? inEvent + "/" : "") + item;
    from = end + 1;
  }
  return keyed;
}

inline std::string Tail(const std::string& inText, size_t inCount = 6000)
{
  return inText.size() > inCount ? "..." + inText.substr(inText.size() - inCount) : inText;
}

class ZTTwoProgramTest : public ::testing::Test
{
protected:
  std::vector<std::string> Environment(const fs::path& inTree, const std::string& inImpairment) const
  {
    return {"ZARNITH_ROOT_FOLDER=" + inTree.string(),
            "ZARNITH_LOG_FOLDER=" + (inTree / "Log").string(), "ZARNITH_NET_LOOPBACK_ONLY=1",
            "ZARNITH_NET_IMPAIR=" + inImpairment,
            // The runs are ended from outside; their leak reports are no part of this test.
            "ASAN_OPTIONS=detect_leaks=0"};
  }

  // Waits until inRun's log holds inLines in order, from outSeen.size() on, noting when each
  // showed; each line has kLineAllowance from the one before (or from this call). False when a
  // line's time is up or either run has ended (outWhy says which).
  bool WaitForLines(ZTProgramRun& inRun, const std::vector<std::string>& inLines,
                    std::vector<Clock::time_point>& outSeen, std::string& outWhy)
  {
    Clock::time_point lastStep = Clock::now();
    while (true)
    {
      const std::string log = inRun.Log();
      size_t from = 0;
      for (size_t i = 0; i < inLines.size(); ++i)
      {
        const size_t at = log.find(inLines[i], from);
        if (at == std::string::npos)
          break;
        if (i == outSeen.size())
        {
          lastStep = Clock::now();
          outSeen.push_back(lastStep);
        }
        from = at + inLines[i].size();
      }
      if (outSeen.size() == inLines.size())
        return true;
      int status = 0;
      if (mHost.HasEnded(status))
        outWhy = "the host ended (wait status " + std::to_string(status) + ")";
      else if (mClient.HasEnded(status))
        outWhy = "the client ended (wait status " + std::to_string(status) + ")";
      else if (Clock::now() > lastStep + kLineAllowance)
        outWhy = "no progress in " + std::to_string(kLineAllowance.count()) + " s";
      if (!outWhy.empty())
      {
        outWhy = "the log stops before \"" + inLines[outSeen.size()] + "\": " + outWhy;
        return false;
      }
      std::this_thread::sleep_for(kPollInterval);
    }
  }

  // Both runs end by their frame counts (each within its allowance from its own start, so the
  // order of the waits does not matter), each with status 0.
  void ExpectBothEndByTheirFrames(int inHostFrames, int inClientFrames)
  {
    int hostStatus = -1;
    int clientStatus = -1;
    ASSERT_TRUE(mHost.WaitForEnd(inHostFrames, hostStatus)) << "the host did not end" << Logs();
    ASSERT_TRUE(mClient.WaitForEnd(inClientFrames, clientStatus)) << "the client did not end" << Logs();
    EXPECT_TRUE(WIFEXITED(hostStatus) && WEXITSTATUS(hostStatus) == 0) << "host wait status " << hostStatus << Logs();
    EXPECT_TRUE(WIFEXITED(clientStatus) && WEXITSTATUS(clientStatus) == 0)
        << "client wait status " << clientStatus << Logs();
  }

  std::string Logs() const
  {
    return "\n--- client log:\n" + Tail(mClient.Log()) + "\n--- client output:\n" +
           Tail(mClient.Output(), 2000) + "\n--- host log:\n" + Tail(mHost.Log()) + "\n--- host output:\n" +
           Tail(mHost.Output(), 2000);
  }

  // Starts the host of NetFixture (or inSector) on a game port found free, with the Config inConfig gives for
  // it, and waits until it has loaded its sector (HELLOs are answered from then on). A port free
  // a moment ago may be taken (by another test's client trying the ports above its own) before
  // the host binds it: then the host starts again on another. The port is kept in mGamePort.
  // inExtra joins the host's environment; inReadyLine, when given, is the line awaited instead.
  void StartHost(const std::function<std::string(int)>& inConfig, const std::string& inImpairment,
                 const std::string& inSector = "NetFixture", const std::vector<std::string>& inExtra = {},
                 const std::string& inReadyLine = "")
  {
    constexpr int kPortTries = 3;
    std::string why;
    for (int attempt = 1;; ++attempt)
    {
      mGamePort = TakeFreeUdpPort();
      ASSERT_NE(mGamePort, 0);
      const fs::path host = MakeProgramTree(mTree.Path(), "host", inConfig(mGamePort));
      std::vector<std::string> environment = Environment(host, inImpairment);
      environment.insert(environment.end(), inExtra.begin(), inExtra.end());
      ASSERT_TRUE(mHost.Start(host, {"host", inSector}, environment));
      std::vector<Clock::time_point> seen;
      if (inReadyLine.empty() ? WaitForHostToLoad(why) : WaitForLines(mHost, {inReadyLine}, seen, why))
        break;
      // A host that cannot bind its port ends there.
      ASSERT_NE(mHost.Log().find("Unable to bind the game port"), std::string::npos)
          << "host: " << why << Logs();
      ASSERT_LT(attempt, kPortTries) << "the game port was taken before the host bound it, each time"
                                     << Logs();
      mHost.End();
    }
    ASSERT_EQ(mHost.Output().find("is not an impairment text"), std::string::npos) << mHost.Output();
  }

  // True once the host has loaded its sector; false when it ended first or time is up.
  bool WaitForHostToLoad(std::string& outWhy)
  {
    std::vector<Clock::time_point> hostSeen;
    outWhy.clear();
    return WaitForLines(mHost, {"DONE LOADING SECTOR SHOULD BE ABLE TO GET PACKETS AND STUFF NOW"}, hostSeen,
                        outWhy);
  }

  int mGamePort = 0;
  TempFolder mTree;
  // Declared after the tree: ended (destroyed) before it is removed.
  ZTProgramRun mHost;
  ZTProgramRun mClient;
};
}  // namespace zt_program_run
