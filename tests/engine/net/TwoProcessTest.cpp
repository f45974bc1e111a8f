// Two runs of the program on loopback, each on a tree of its own (ZARNITH_ROOT_FOLDER): a host of
// NetFixture and a client joining it by address. The client's run log must show the join in
// order, up to the host's marking its avatar as the next host. Both runs share one Config with a
// game port found free (another when the host cannot bind it after all); each run is ended by its
// PID, also when a check fails.
//
// The time from the client's first HELLO to its SECTOR_WAS_LOADED, as this test sees the lines
// appear, is printed as a figure (the log has no times of its own on these lines).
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
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/TempFolder.h"

extern char** environ;

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Generous: a sanitizer build under load, and a lossy link, can be slow; a working join takes
// seconds and the wait ends as soon as the last line shows.
constexpr std::chrono::seconds kJoinTimeout(90);
constexpr std::chrono::seconds kStopTimeout(20);
constexpr std::chrono::milliseconds kPollInterval(10);

// The host spawns a joiner's avatar under this name, which it keeps until the player's own name
// arrives; the host's own avatar is never made the next host.
constexpr const char* kJoinerAvatarName = "[PlayerJoining]";

// A UDP port on loopback that nothing holds now (the host binds it a moment later).
int TakeFreeUdpPort()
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

std::string ReadFile(const fs::path& inPath)
{
  std::ifstream in(inPath, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The program's folders as it expects them, under <root>/<name>: bin (the root folder the run
// is given), VelmoraGame with the test's Config and a copy of the built game data, Zarnith (the
// engine's objects) and Log.
fs::path MakeProgramTree(const fs::path& inRoot, const char* inName, const std::string& inConfig)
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

    // The test's variables replace inherited ones of the same name.
    std::vector<std::string> environment(inEnvironment);
    for (char** entry = environ; *entry; ++entry)
    {
      const std::string text(*entry);
      const std::string name = text.substr(0, text.find('=') + 1);
      bool replaced = false;
      for (const std::string& own : inEnvironment)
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

  void End()
  {
    if (mPid <= 0)
      return;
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
  }

  std::string Log() const { return ReadFile(mTree / "Log" / "RunLog0.txt"); }
  std::string Output() const { return ReadFile(mTree / "output.txt"); }

private:
  fs::path mTree;
  pid_t mPid = -1;
};

std::string Tail(const std::string& inText, size_t inCount = 6000)
{
  return inText.size() > inCount ? "..." + inText.substr(inText.size() - inCount) : inText;
}

class TwoProcessTest : public ::testing::Test
{
protected:
  // The test's Config: the game port given, a release time-out of 10 seconds.
  static std::string Config(int inGamePort)
  {
    return "[Display]\r\nWidth = 1024\r\nHeight = 768\r\nFullscreen = 0\r\n[Log]\r\nUsePCLogging = 1\r\n"
           "[Game]\r\nUseCookedFolder = 0\r\n[Net]\r\nReleaseTimeoutDelay = 10\r\nVoipTimeoutDelay = 10\r\n"
           "PCGamePort = " +
           std::to_string(inGamePort) + "\r\nUseHostMigration = 0\r\n";
  }

  std::vector<std::string> Environment(const fs::path& inTree, const std::string& inImpairment) const
  {
    return {"ZARNITH_ROOT_FOLDER=" + (inTree / "bin").string(),
            "ZARNITH_LOG_FOLDER=" + (inTree / "Log").string(), "ZARNITH_NET_LOOPBACK_ONLY=1",
            "ZARNITH_NET_IMPAIR=" + inImpairment,
            // The runs are ended from outside; their leak reports are no part of this test.
            "ASAN_OPTIONS=detect_leaks=0"};
  }

  // Waits until inRun's log holds inLines in order, from outSeen.size() on, noting when each
  // showed; false when the time is up or either run has ended (outWhy says which).
  bool WaitForLines(ZTProgramRun& inRun, const std::vector<std::string>& inLines,
                    std::vector<Clock::time_point>& outSeen, Clock::time_point inGiveUp, std::string& outWhy)
  {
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
          outSeen.push_back(Clock::now());
        from = at + inLines[i].size();
      }
      if (outSeen.size() == inLines.size())
        return true;
      int status = 0;
      if (mHost.HasEnded(status))
        outWhy = "the host ended (wait status " + std::to_string(status) + ")";
      else if (mClient.HasEnded(status))
        outWhy = "the client ended (wait status " + std::to_string(status) + ")";
      else if (Clock::now() > inGiveUp)
        outWhy = "time is up";
      if (!outWhy.empty())
      {
        outWhy = "the log stops before \"" + inLines[outSeen.size()] + "\": " + outWhy;
        return false;
      }
      std::this_thread::sleep_for(kPollInterval);
    }
  }

  std::string Logs() const
  {
    return "\n--- client log:\n" + Tail(mClient.Log()) + "\n--- client output:\n" +
           Tail(mClient.Output(), 2000) + "\n--- host log:\n" + Tail(mHost.Log()) + "\n--- host output:\n" +
           Tail(mHost.Output(), 2000);
  }

  // Starts the host, then, once it has bound the game port and loaded its sector (HELLOs are
  // answered from then on), the client; waits for the client's lines in order and prints the
  // time from its first HELLO to SECTOR_WAS_LOADED as seen here.
  void RunJoin(const std::string& inImpairment)
  {
    const Clock::time_point giveUp = Clock::now() + kJoinTimeout;
    std::string why;
    // A port free a moment ago may be taken (by another test's client trying the ports above its
    // own) before the host binds it: then the host starts again on another.
    constexpr int kPortTries = 3;
    int gamePort = 0;
    fs::path host;
    for (int attempt = 1;; ++attempt)
    {
      gamePort = TakeFreeUdpPort();
      ASSERT_NE(gamePort, 0);
      host = MakeProgramTree(mTree.Path(), "host", Config(gamePort));
      ASSERT_TRUE(mHost.Start(host, {"host", "NetFixture"}, Environment(host, inImpairment)));
      std::vector<Clock::time_point> hostSeen;
      ASSERT_TRUE(WaitForLines(mHost, {"DONE LOADING SECTOR SHOULD BE ABLE TO GET PACKETS AND STUFF NOW"},
                               hostSeen, giveUp, why))
          << "host: " << why << Logs();
      if (mHost.Log().find("Unable to bind the game port") == std::string::npos)
        break;
      ASSERT_LT(attempt, kPortTries) << "the game port was taken before the host bound it, each time"
                                     << Logs();
      mHost.End();
    }
    ASSERT_EQ(mHost.Output().find("is not an impairment text"), std::string::npos) << mHost.Output();

    const fs::path client = MakeProgramTree(mTree.Path(), "client", Config(gamePort));
    ASSERT_TRUE(mClient.Start(client, {"join", "127.0.0.1"}, Environment(client, inImpairment)));
    const std::vector<std::string> lines = {"(new connection) to ip: 127.0.0.1", "PKT_TYPE_LOAD_SECTOR",
                                            "PKT_TYPE_END_LEVEL_REQUIREMENTS",
                                            "Sent PKT_TYPE_SECTOR_WAS_LOADED"};
    std::vector<Clock::time_point> seen;
    ASSERT_TRUE(WaitForLines(mClient, lines, seen, giveUp, why)) << "client: " << why << Logs();
    const double joinSeconds = std::chrono::duration<double>(seen[3] - seen[0]).count();
    std::printf("loopback join time (first HELLO to SECTOR_WAS_LOADED): %.3f s\n", joinSeconds);
    RecordProperty("JoinMilliseconds", static_cast<int>(joinSeconds * 1000.0));

    // Then the host's welcome makes the client's own avatar the next host: the one line of its
    // kind, and "true".
    std::vector<std::string> withNextHost = lines;
    withNextHost.push_back("NEXT HOST AVATAR: ");
    ASSERT_TRUE(WaitForLines(mClient, withNextHost, seen, giveUp, why)) << "client: " << why << Logs();
    const std::string log = mClient.Log();
    const size_t mark = log.find("NEXT HOST AVATAR: ");
    const std::string line = log.substr(mark, log.find('\r', mark) - mark);
    EXPECT_EQ(line, std::string("NEXT HOST AVATAR: ") + kJoinerAvatarName + " = true") << Logs();
  }

  TempFolder mTree;
  // Declared after the tree: ended (destroyed) before it is removed.
  ZTProgramRun mHost;
  ZTProgramRun mClient;
};
}  // namespace

TEST_F(TwoProcessTest, ClientJoinsHostOnLoopback)
{
  RunJoin("");
}

// 5 % of datagrams lost, duplicated and reordered each, in both directions.
TEST_F(TwoProcessTest, ClientJoinsHostOverAnImpairedLink)
{
  RunJoin("loss=0.05,dup=0.05,reorder=0.05,span=4,seed=7");
}
