// What a joined player may make a host do, and what a host may make a joiner do, as two runs of
// the program on loopback.
//
// A survival game is one pilot's: its host turns a joiner away as a full game does, and the
// joiner goes on (it once loaded the sector and stopped on the game's start).
//
// A joined player flying its ship sends its ship choice again and again. The test stands between
// the client and the host as a relay (the host sees the relay's socket as the client): it keeps
// the client's own SetShipToSpawn call and sends it again as the next reliable message of the
// call's channel, with the session's parity. Each repeat is refused and counted, and the host's
// spawn sector keeps the entities it had.
#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/velmora/GameRunSupport.h"

namespace
{
using namespace zt_program_run;

// The host plays on until the test ends it.
constexpr int kPeerCallsHostFrames = 30000;
constexpr int kPeerCallsClientFrames = 30000;
constexpr int kRepeats = 12;
// The object-call kind and the index of SetShipToSpawn in the skirmish avatar logic's table.
constexpr uint8_t kObjectCallKind = 11;
constexpr uint32_t kSetShipToSpawnIndex = 20;
constexpr uint32_t kReliableBit = 0x80000000u;
constexpr uint32_t kAckBits = 0x60000000u;
constexpr uint32_t kParityBit = 0x10000000u;
const char* const kRefusal = "call SetShipToSpawn refused";

uint16_t LittleU16(const uint8_t* inBytes)
{
  return uint16_t(inBytes[0] | (inBytes[1] << 8));
}

uint32_t LittleU32(const uint8_t* inBytes)
{
  return uint32_t(LittleU16(inBytes)) | (uint32_t(LittleU16(inBytes + 2)) << 16);
}

int BoundLoopbackSocket(int& outPort)
{
  const int handle = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  outPort = 0;
  if (handle >= 0 && bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    outPort = ntohs(address.sin_port);
  return handle;
}

// Passes datagrams between a client (which joins the relay's port) and the host, keeps the
// client's first SetShipToSpawn call and sends it again on request.
class CallRelay
{
public:
  explicit CallRelay(int inHostPort)
  {
    mFront = BoundLoopbackSocket(mPort);
    int backPort = 0;
    mBack = BoundLoopbackSocket(backPort);
    mHost.sin_family = AF_INET;
    mHost.sin_port = htons(uint16_t(inHostPort));
    mHost.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    mThread = std::thread([this] { Run(); });
  }
  ~CallRelay()
  {
    mStop = true;
    if (mThread.joinable())
      mThread.join();
    close(mFront);
    close(mBack);
  }
  int Port() const { return mPort; }
  bool HasCall()
  {
    std::lock_guard<std::mutex> lock(mMutex);
    return !mCall.empty();
  }

  // The kept call once more, numbered after everything reliable the client sent on its channel.
  bool Repeat()
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mCall.empty())
      return false;
    mLastSequence += 1;
    std::vector<uint8_t> message;
    auto put16 = [&](uint16_t inValue)
    {
      message.push_back(uint8_t(inValue));
      message.push_back(uint8_t(inValue >> 8));
    };
    put16(mChannel);
    const uint32_t header = mLastSequence | mParity;
    put16(uint16_t(header));
    put16(uint16_t(header >> 16));
    put16(uint16_t(mCall.size()));
    message.insert(message.end(), mCall.begin(), mCall.end());
    std::vector<uint8_t> datagram;
    datagram.push_back(uint8_t(message.size()));
    datagram.push_back(uint8_t(message.size() >> 8));
    datagram.insert(datagram.end(), message.begin(), message.end());
    return sendto(mBack, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&mHost),
                  sizeof(mHost)) == ssize_t(datagram.size());
  }

private:
  void Run()
  {
    std::vector<uint8_t> buffer(65536);
    while (!mStop)
    {
      pollfd sockets[2] = {{mFront, POLLIN, 0}, {mBack, POLLIN, 0}};
      if (poll(sockets, 2, 10) <= 0)
        continue;
      if (sockets[0].revents & POLLIN)
      {
        sockaddr_in from{};
        socklen_t length = sizeof(from);
        const ssize_t size =
            recvfrom(mFront, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (size > 0)
        {
          {
            std::lock_guard<std::mutex> lock(mMutex);
            mClient = from;
            mHasClient = true;
            Look(buffer.data(), size_t(size));
          }
          sendto(mBack, buffer.data(), size_t(size), 0, reinterpret_cast<const sockaddr*>(&mHost), sizeof(mHost));
        }
      }
      if (sockets[1].revents & POLLIN)
      {
        const ssize_t size = recv(mBack, buffer.data(), buffer.size(), 0);
        std::lock_guard<std::mutex> lock(mMutex);
        if (size > 0 && mHasClient)
          sendto(mFront, buffer.data(), size_t(size), 0, reinterpret_cast<const sockaddr*>(&mClient),
                 sizeof(mClient));
      }
    }
  }

  // Keeps the first SetShipToSpawn call and the highest reliable number the client used on its
  // channel since.
  void Look(const uint8_t* inData, size_t inSize)
  {
    if (inSize < 2)
      return;
    const size_t end = std::min(inSize, size_t(2) + LittleU16(inData));
    size_t at = 2;
    while (at + 6 <= end)
    {
      const uint16_t channel = LittleU16(inData + at);
      const uint32_t header = LittleU32(inData + at + 2);
      if (header & kAckBits)
      {
        at += 6;
        continue;
      }
      if (at + 8 > end)
        return;
      const uint16_t length = LittleU16(inData + at + 6);
      const uint8_t* data = inData + at + 8;
      if (at + 8 + length > end)
        return;
      const uint32_t sequence = header & ~(kAckBits | kParityBit);
      if ((header & kReliableBit) && mCall.empty() && length >= 5 && data[0] == kObjectCallKind &&
          LittleU32(data + 1) == kSetShipToSpawnIndex)
      {
        mCall.assign(data, data + length);
        mChannel = channel;
        mParity = header & kParityBit;
      }
      if ((header & kReliableBit) && !mCall.empty() && channel == mChannel && sequence > mLastSequence)
        mLastSequence = sequence;
      at += 8 + length;
    }
  }

  int mFront = -1;
  int mBack = -1;
  int mPort = 0;
  sockaddr_in mHost{};
  sockaddr_in mClient{};
  bool mHasClient = false;
  std::vector<uint8_t> mCall;
  uint16_t mChannel = 0;
  uint32_t mParity = 0;
  uint32_t mLastSequence = 0;
  std::mutex mMutex;
  std::atomic<bool> mStop{false};
  std::thread mThread;
};

size_t Occurrences(const std::string& inText, const std::string& inWhat)
{
  size_t count = 0;
  for (size_t at = inText.find(inWhat); at != std::string::npos; at = inText.find(inWhat, at + inWhat.size()))
    ++count;
  return count;
}

// The numbers the host's reads printed, each on a line of its own, in order.
std::vector<int> HostReads(const std::string& inLog)
{
  static const std::regex number("\r?\n([0-9]+)\r?\n");
  std::vector<int> values;
  for (std::sregex_iterator it(inLog.begin(), inLog.end(), number), last; it != last; ++it)
    values.push_back(std::stoi((*it)[1]));
  return values;
}

class PeerCallsProcessTest : public ZTTwoProgramTest
{
protected:
  static std::string Config(int inGamePort) { return ZTGameRunConfig(inGamePort, "NoStartSectorAfterTheJoin"); }

  // Starts the host of inSector, its pilot in inShip, on a game port found free (another when that
  // one was taken before the host bound it); returns once it takes joiners.
  void StartHostOf(const std::string& inSector, const std::string& inShip, const std::string& inCommands)
  {
    constexpr int kPortTries = 3;
    for (int attempt = 1;; ++attempt)
    {
      mGamePort = TakeFreeUdpPort();
      ASSERT_NE(mGamePort, 0);
      const fs::path host = MakeProgramTree(mTree.Path(), "host", Config(mGamePort));
      ASSERT_TRUE(mHost.Start(host, {"host", inSector},
                              ZTPilotEnvironment(Environment(host, ""), kPeerCallsHostFrames, inShip, "", inCommands)));
      std::vector<Clock::time_point> seen;
      std::string why;
      if (WaitForLines(mHost, {"Okay, now accepting them again", "(ZARNITH_TEST_SHIP)"}, seen, why))
        return;
      ASSERT_NE(mHost.Log().find("Unable to bind the game port"), std::string::npos) << "host: " << why << Logs();
      ASSERT_LT(attempt, kPortTries) << "the game port was taken before the host bound it, each time" << Logs();
      mHost.End();
    }
  }

  // Waits until the host's log holds inCount reads; false when a run ended or time is up.
  bool WaitForReads(size_t inCount, std::string& outWhy)
  {
    const Clock::time_point giveUp = Clock::now() + kLineAllowance;
    while (HostReads(mHost.Log()).size() < inCount)
    {
      int status = 0;
      if (mHost.HasEnded(status) || mClient.HasEnded(status) || Clock::now() > giveUp)
      {
        outWhy = "the host's reads stop at " + std::to_string(HostReads(mHost.Log()).size());
        return false;
      }
      std::this_thread::sleep_for(kPollInterval);
    }
    return true;
  }
};
}  // namespace

TEST_F(PeerCallsProcessTest, ASurvivalHostTurnsAJoinerAwayAndTheJoinerGoesOn)
{
  StartHostOf("SurvivalArena", "SurvivalArena.Fighter", "");
  if (HasFatalFailure())
    return;
  const fs::path client = MakeProgramTree(mTree.Path(), "client", Config(mGamePort));
  ASSERT_TRUE(mClient.Start(client, {"join", "127.0.0.1"},
                            ZTPilotEnvironment(Environment(client, ""), kPeerCallsClientFrames, "SurvivalArena.Fighter", "", "")));
  std::vector<Clock::time_point> seen;
  std::string why;
  ASSERT_TRUE(WaitForLines(mClient, {"Game was full, being ignored!", "velmora: cannot join"}, seen, why))
      << why << Logs();
  EXPECT_NE(mHost.Log().find("Game full, sending GameFull Packet..."), std::string::npos) << Logs();
  EXPECT_EQ(mClient.Log().find("HandleLoadSectorPacket"), std::string::npos) << Logs();
  int status = 0;
  EXPECT_FALSE(mClient.HasEnded(status)) << "client wait status " << status << Logs();
  EXPECT_FALSE(mHost.HasEnded(status)) << "host wait status " << status << Logs();
}

TEST_F(PeerCallsProcessTest, ARepeatedShipChoiceOfAFlyingPlayerIsRefusedAndSpawnsNothing)
{
  // The spawn sector's entities, every 90 frames (at most 60 frames a second: over a second apart,
  // so each refusal's log line, written at most once a second, shows).
  std::string hostCommands;
  for (int frame = 300; frame < 300 + 90 * 250; frame += 90)
    hostCommands += std::to_string(frame) + ":GET Universe mSpawnSector.mEntities.Length;";
  StartHostOf("SkirmishArena", "SkirmishArena.Fighter", hostCommands);
  if (HasFatalFailure())
    return;
  CallRelay relay(mGamePort);
  ASSERT_NE(relay.Port(), 0);
  const fs::path client = MakeProgramTree(mTree.Path(), "client", Config(relay.Port()));
  ASSERT_TRUE(mClient.Start(client, {"join", "127.0.0.1"},
                            ZTPilotEnvironment(Environment(client, ""), kPeerCallsClientFrames, "SkirmishArena.Fighter", "", "")));
  std::vector<Clock::time_point> seen;
  std::string why;
  ASSERT_TRUE(WaitForLines(mClient, {"Sent PKT_TYPE_SECTOR_WAS_LOADED", "(ZARNITH_TEST_SHIP)"}, seen, why))
      << why << Logs();
  // Both pilots fly once the host's reads count two entities twice in a row.
  const Clock::time_point giveUp = Clock::now() + kLineAllowance;
  int flying = 0;
  while (true)
  {
    const std::vector<int> reads = HostReads(mHost.Log());
    if (reads.size() >= 2 && reads[reads.size() - 1] >= 2 && reads[reads.size() - 2] == reads.back())
    {
      flying = reads.back();
      break;
    }
    ASSERT_LT(Clock::now(), giveUp) << "the joiner's ship never flew on the host" << Logs();
    int status = 0;
    ASSERT_FALSE(mHost.HasEnded(status)) << Logs();
    ASSERT_FALSE(mClient.HasEnded(status)) << Logs();
    std::this_thread::sleep_for(kPollInterval);
  }
  ASSERT_TRUE(relay.HasCall()) << "the relay saw no SetShipToSpawn call" << Logs();

  for (int repeat = 1; repeat <= kRepeats; ++repeat)
  {
    ASSERT_TRUE(relay.Repeat());
    // Refused and counted, then two reads later (over a second) the sector is as it was.
    const Clock::time_point refuseBy = Clock::now() + kLineAllowance;
    while (Occurrences(mHost.Log(), kRefusal) < size_t(repeat))
    {
      int status = 0;
      ASSERT_FALSE(mHost.HasEnded(status)) << Logs();
      ASSERT_LT(Clock::now(), refuseBy) << "repeat " << repeat << " was not refused" << Logs();
      std::this_thread::sleep_for(kPollInterval);
    }
    ASSERT_TRUE(WaitForReads(HostReads(mHost.Log()).size() + 2, why)) << why << Logs();
    EXPECT_EQ(HostReads(mHost.Log()).back(), flying) << "after repeat " << repeat << Logs();
  }
  std::printf("spawn sector entities on the host after %d repeats: %d\n", kRepeats, HostReads(mHost.Log()).back());
  int status = 0;
  EXPECT_FALSE(mClient.HasEnded(status)) << Logs();
}
