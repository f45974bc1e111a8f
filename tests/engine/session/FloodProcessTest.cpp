// Floods against a host of NetFixture, run as separate programs on loopback, from sockets of this
// test the session never heard of: junk datagrams at a joined client's host must not cost the
// client its connection, and forged HELLOs from many ports must not keep a real joiner out.
// ZT_FLOOD_RATE (datagrams a second) overrides the rates below, to find the highest one a build
// survives.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/session/DatagramBytes.h"
#include "tests/engine/session/ProgramRunSupport.h"

namespace
{
using namespace zt_program_run;

using namespace zt_datagram;

constexpr int kJunkRate = 50000;
constexpr std::chrono::seconds kJunkFlood(10);
constexpr int kHelloRate = 50000;
constexpr int kHelloPorts = 64;
// The client times out a silent host after this long: shorter than the flood, so a host that
// stops reading its players for the flood's length drops them.
constexpr int kTimeoutSeconds = 4;

int FloodRate(int inDefault)
{
  const char* text = std::getenv("ZT_FLOOD_RATE");
  return text && std::atoi(text) > 0 ? std::atoi(text) : inDefault;
}

// A datagram holding one HELLO (cookie 0) with sequence number inSequence.
Bytes HelloDatagram(uint32_t inSequence)
{
  Bytes hello = {0};
  PutU32(hello, 0x4854525Au);  // "ZRTH"
  hello.push_back(0);
  PutU32(hello, 0);
  return Datagram({hello}, 0, inSequence);
}

// Sends from inSockets (taken in turn) to the loopback port at inRate datagrams a second until
// stopped, each datagram made by inMake from its running number.
class Flooder
{
public:
  Flooder(int inPort, int inSockets, int inRate, std::function<Bytes(uint32_t)> inMake)
  {
    for (int i = 0; i < inSockets; ++i)
      mSockets.push_back(socket(AF_INET, SOCK_DGRAM, 0));
    mThread = std::thread(
        [this, inPort, inRate, make = std::move(inMake)]
        {
          sockaddr_in to{};
          to.sin_family = AF_INET;
          to.sin_port = htons(uint16_t(inPort));
          to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
          const Clock::time_point start = Clock::now();
          uint64_t sent = 0;
          while (!mStop)
          {
            // Catch up to the rate each millisecond.
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            for (; sent < uint64_t(elapsed * inRate) && !mStop; ++sent)
            {
              const Bytes datagram = make(uint32_t(sent));
              sendto(mSockets[sent % mSockets.size()], datagram.data(), datagram.size(), 0,
                     reinterpret_cast<const sockaddr*>(&to), sizeof(to));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          mSent = sent;
        });
  }
  ~Flooder() { Stop(); }
  uint64_t Stop()
  {
    mStop = true;
    if (mThread.joinable())
      mThread.join();
    for (int s : mSockets)
      close(s);
    mSockets.clear();
    return mSent;
  }

private:
  std::vector<int> mSockets;
  std::thread mThread;
  std::atomic<bool> mStop{false};
  uint64_t mSent = 0;
};

class FloodProcessTest : public ZTTwoProgramTest
{
protected:
  static std::string Config(int inGamePort)
  {
    return "[Display]\r\nWidth = 320\r\nHeight = 240\r\nFullscreen = 0\r\n[Log]\r\nUsePCLogging = 1\r\n"
           "[Game]\r\nUseCookedFolder = 0\r\n[Net]\r\nReleaseTimeoutDelay = " +
           std::to_string(kTimeoutSeconds) + "\r\nVoipTimeoutDelay = " + std::to_string(kTimeoutSeconds) +
           "\r\nPCGamePort = " + std::to_string(inGamePort) + "\r\n";
  }

  bool Join(std::string& outWhy)
  {
    const fs::path client = MakeProgramTree(mTree.Path(), "client", Config(mGamePort));
    if (!mClient.Start(client, {"join", "127.0.0.1"}, Environment(client, "")))
    {
      outWhy = "the client did not start";
      return false;
    }
    std::vector<Clock::time_point> seen;
    return WaitForLines(mClient, {"Sent PKT_TYPE_SECTOR_WAS_LOADED"}, seen, outWhy);
  }
};
}  // namespace

// A joined client keeps its host through a flood of junk from one stranger's socket.
TEST_F(FloodProcessTest, AJoinedClientStaysConnectedThroughAJunkFlood)
{
  StartHost(Config, "");
  if (HasFatalFailure())
    return;
  std::string why;
  ASSERT_TRUE(Join(why)) << why << Logs();
  const size_t clientLogBefore = mClient.Log().size();
  const size_t hostLogBefore = mHost.Log().size();

  const Bytes junk(64, 0xEE);
  Flooder flood(mGamePort, 1, FloodRate(kJunkRate), [&](uint32_t) { return junk; });
  std::this_thread::sleep_for(kJunkFlood);
  const uint64_t sent = flood.Stop();
  std::this_thread::sleep_for(std::chrono::seconds(1));

  int status = 0;
  ASSERT_FALSE(mHost.HasEnded(status)) << Logs();
  ASSERT_FALSE(mClient.HasEnded(status)) << Logs();
  const std::string clientAfter = mClient.Log().substr(clientLogBefore);
  const std::string hostAfter = mHost.Log().substr(hostLogBefore);
  // A loaded machine may not send at the full rate; half of it is still far past what a frame of
  // 20 datagrams once read.
  EXPECT_GT(sent, uint64_t(FloodRate(kJunkRate)) * kJunkFlood.count() / 2);
  for (const char* line : {"Unresponsive, so DISCONNECTING CONNECTION", "HandleConnectionToServerLost",
                           "Wants To ReturnToStartSector"})
  {
    EXPECT_EQ(clientAfter.find(line), std::string::npos) << line << Logs();
    EXPECT_EQ(hostAfter.find(line), std::string::npos) << line << Logs();
  }
}

// Forged HELLOs from many ports, 50,000 a second, do not keep a real joiner out: the host answers
// each with its cookie without making a connection for it.
TEST_F(FloodProcessTest, AHelloFloodFromManyPortsDoesNotKeepAJoinerOut)
{
  StartHost(Config, "");
  if (HasFatalFailure())
    return;
  // Made once: the flooder's thread only sends.
  std::vector<Bytes> hellos;
  for (uint32_t sequence = 0; sequence < 21; ++sequence)
    hellos.push_back(HelloDatagram(sequence));
  const Clock::time_point start = Clock::now();
  Flooder flood(mGamePort, kHelloPorts, FloodRate(kHelloRate),
                [&hellos](uint32_t inNumber) { return hellos[(inNumber / kHelloPorts) % 21]; });
  std::this_thread::sleep_for(std::chrono::seconds(1));
  std::string why;
  const bool joined = Join(why);
  const uint64_t sent = flood.Stop();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("HELLO flood: %llu datagrams in %.1f s (%.0f a second), joined: %s\n",
              static_cast<unsigned long long>(sent), seconds, double(sent) / seconds, joined ? "yes" : "no");
  int status = 0;
  EXPECT_FALSE(mHost.HasEnded(status)) << Logs();
  EXPECT_TRUE(joined) << why << Logs();
  // The joiner got in through the whole flood: it ran at most at its rate, and at least half of
  // it on a loaded machine.
  EXPECT_GT(double(sent), FloodRate(kHelloRate) * seconds / 2) << "the flood fell short of its rate";
}
