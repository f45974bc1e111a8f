// A stranger against a joined client, with three runs of the program on loopback: a host of
// NetFixture, a first client (the next host) and a second client. A socket of this test that
// the session never heard of sends the second client voice hellos for every low channel (so one
// names the next host's player) and a NEW_HOST that would keep only channel 1, in both
// parities. The client must go on with its host and its objects.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/session/DatagramBytes.h"
#include "tests/engine/session/ProgramRunSupport.h"

namespace
{
using namespace zt_program_run;

constexpr std::chrono::seconds kAfterStranger(3);
// Avatar channels of a three-player NetFixture game are well below this.
constexpr uint32_t kChannelsTried = 60;
constexpr uint32_t kParityBit = 0x10000000u;

using namespace zt_datagram;

// The stranger's messages: a voice hello for each channel, then NEW_HOST keeping channel 1.
std::vector<Bytes> TakeOverMessages()
{
  std::vector<Bytes> messages;
  for (uint32_t channel = 1; channel <= kChannelsTried; ++channel)
  {
    Bytes hello = {7};
    PutU32(hello, 1);
    PutU32(hello, channel);
    messages.push_back(hello);
  }
  Bytes newHost = {9};
  PutU32(newHost, 0xFFFFFFFFu);
  PutU32(newHost, 1);
  PutU16(newHost, 1);
  PutU16(newHost, 0);
  messages.push_back(newHost);
  return messages;
}

bool SendFromNewSocket(int inPort, const Bytes& inDatagram)
{
  const int handle = socket(AF_INET, SOCK_DGRAM, 0);
  if (handle < 0)
    return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(uint16_t(inPort));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const ssize_t sent =
      sendto(handle, inDatagram.data(), inDatagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
  close(handle);
  return sent == ssize_t(inDatagram.size());
}

class StrangerProcessTest : public ZTTwoProgramTest
{
protected:
  static std::string Config(int inGamePort)
  {
    return "[Display]\r\nWidth = 320\r\nHeight = 240\r\nFullscreen = 0\r\n[Log]\r\nUsePCLogging = 1\r\n"
           "[Game]\r\nUseCookedFolder = 0\r\n[Net]\r\nReleaseTimeoutDelay = 10\r\nVoipTimeoutDelay = 10\r\n"
           "PCGamePort = " +
           std::to_string(inGamePort) + "\r\nUseHostMigration = 1\r\n";
  }

  std::string AllLogs() const { return Logs() + "\n--- second client log:\n" + Tail(mSecond.Log()); }

  // The second client is ours to watch too.
  ZTProgramRun mSecond;
};
}  // namespace

TEST_F(StrangerProcessTest, AStrangerCannotTakeOverAJoinedClient)
{
  StartHost(Config, "");
  if (HasFatalFailure())
    return;
  std::vector<Clock::time_point> seen;
  std::string why;
  // The first client joins and becomes the next host; then the second joins.
  const fs::path first = MakeProgramTree(mTree.Path(), "client", Config(mGamePort));
  ASSERT_TRUE(mClient.Start(first, {"join", "127.0.0.1"}, Environment(first, "")));
  ASSERT_TRUE(WaitForLines(mClient,
                           {"Sent PKT_TYPE_SECTOR_WAS_LOADED",
                            std::string("NEXT HOST AVATAR: ") + kJoinerAvatarName + " = true"},
                           seen, why))
      << "first client: " << why << AllLogs();
  const fs::path second = MakeProgramTree(mTree.Path(), "second", Config(mGamePort));
  ASSERT_TRUE(mSecond.Start(second, {"join", "127.0.0.1"}, Environment(second, "")));
  seen.clear();
  ASSERT_TRUE(WaitForLines(mSecond, {"Sent PKT_TYPE_SECTOR_WAS_LOADED"}, seen, why))
      << "second client: " << why << AllLogs();
  // The other players' avatars reach it just after.
  std::this_thread::sleep_for(kAfterStranger);
  std::smatch port;
  const std::string secondLog = mSecond.Log();
  ASSERT_TRUE(std::regex_search(secondLog, port, std::regex("Game port ([0-9]+) bound"))) << AllLogs();

  const std::vector<Bytes> messages = TakeOverMessages();
  for (uint32_t parity : {0u, kParityBit})
    ASSERT_TRUE(SendFromNewSocket(std::stoi(port[1]), Datagram(messages, parity)));
  seen.clear();
  ASSERT_TRUE(WaitForLines(mSecond, {"PKT_TYPE_VOIP_HELLO for 1 avatars. IP: 127.0.0.1"}, seen, why))
      << "second client: " << why << AllLogs();
  std::this_thread::sleep_for(kAfterStranger);

  int status = 0;
  EXPECT_FALSE(mSecond.HasEnded(status)) << AllLogs();
  EXPECT_FALSE(mHost.HasEnded(status)) << AllLogs();
  const std::string log = mSecond.Log();
  const std::string after = log.substr(log.find("PKT_TYPE_VOIP_HELLO for 1 avatars"));
  // NEW_HOST was not taken: no channel list, no object told it is gone, no session ended, and
  // the host still answers.
  EXPECT_EQ(after.find("Valid NetChannel List"), std::string::npos) << AllLogs();
  EXPECT_EQ(after.find("NoLongerExistsOnHost"), std::string::npos) << AllLogs();
  EXPECT_EQ(after.find("HandleConnectionToServerLost"), std::string::npos) << AllLogs();
  EXPECT_EQ(after.find("Wants To ReturnToStartSector"), std::string::npos) << AllLogs();
  EXPECT_EQ(after.find("Unresponsive, so DISCONNECTING CONNECTION"), std::string::npos) << AllLogs();
}
