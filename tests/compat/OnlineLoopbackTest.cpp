// The online service's TCP loop (zonline) with clients that do not read: what they are owed stays
// bounded, the service keeps answering others, and a client that stays over the cap is dropped.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "compat/CompatOnlineService.h"

namespace
{
using Clock = std::chrono::steady_clock;

class OnlineLoopbackTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    mControl.mOverCapSeconds = 2;
    mLoop = std::thread([this] { COSServeLoopback(mService, 0, 0, &mControl); });
    const auto limit = Clock::now() + std::chrono::seconds(10);
    while (!mControl.mPort && Clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_NE(mControl.mPort, 0);
  }

  void TearDown() override
  {
    for (int socket : mSockets)
      close(socket);
    mControl.mStop = true;
    mLoop.join();
  }

  // A client that signs in; with inReceiveBuffer set, a small socket buffer (one that will not
  // read fills it at once).
  int Connect(const std::string& inName, int inReceiveBuffer = 0)
  {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (inReceiveBuffer)
      setsockopt(s, SOL_SOCKET, SO_RCVBUF, &inReceiveBuffer, sizeof(inReceiveBuffer));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(mControl.mPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    mSockets.push_back(s);
    Write(s, COSWriter(ECOS_Hello).Text(inName).Finish());
    return s;
  }

  static void Write(int inSocket, const std::vector<uint8_t>& inBytes)
  {
    size_t sent = 0;
    while (sent < inBytes.size())
    {
      const ssize_t n = send(inSocket, inBytes.data() + sent, inBytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0)
        return;
      sent += size_t(n);
    }
  }

  // The first message of inKind within inSeconds; false when none came or the service closed.
  static bool Await(int inSocket, uint8_t inKind, std::vector<uint8_t>& outBody, double inSeconds)
  {
    COSFramer framer;
    const auto limit = Clock::now() + std::chrono::duration<double>(inSeconds);
    while (Clock::now() < limit)
    {
      uint8_t kind = 0;
      while (framer.Next(kind, outBody) == 1)
        if (kind == inKind)
          return true;
      pollfd p{inSocket, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0)
        continue;
      uint8_t buffer[16384];
      const ssize_t n = recv(inSocket, buffer, sizeof(buffer), 0);
      if (n <= 0)
        return false;
      framer.Feed(buffer, uint32_t(n));
    }
    return false;
  }

  static uint64_t AwaitWelcome(int inSocket)
  {
    std::vector<uint8_t> body;
    uint64_t user = 0;
    if (Await(inSocket, ECOS_Welcome, body, 10))
      COSReader(body.data(), uint32_t(body.size())).U64(user);
    return user;
  }

  // Whether the loop dropped inCount clients for not reading within inSeconds.
  bool DroppedWithin(int inCount, double inSeconds)
  {
    const auto limit = Clock::now() + std::chrono::duration<double>(inSeconds);
    while (mControl.mDroppedForNotReading < inCount && Clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return mControl.mDroppedForNotReading >= inCount;
  }

  COOnlineService mService;
  COSLoopbackControl mControl;
  std::thread mLoop;
  std::vector<int> mSockets;
};

// One user never reads; another relays the largest datagrams at it as fast as the service takes
// them. What the silent one is owed stays under the caps, a newcomer is still welcomed, and the
// silent one is dropped once it stays over the cap.
TEST_F(OnlineLoopbackTest, AClientThatDoesNotReadIsOwedBoundedBytesAndIsDropped)
{
  Connect("Silent", 4096);
  const uint64_t silentUser = COOnlineService::UserIdForName("Silent");
  const int sender = Connect("Sender");
  ASSERT_NE(AwaitWelcome(sender), 0u);

  const std::vector<uint8_t> payload(COS_MAX_P2P_DATA, 0x5A);
  const std::vector<uint8_t> datagram =
      COSWriter(ECOS_SendP2P).U64(silentUser).U8(2).Bytes(payload.data(), uint32_t(payload.size())).Finish();
  std::vector<uint8_t> burst;
  for (int i = 0; i < 64; ++i)
    burst.insert(burst.end(), datagram.begin(), datagram.end());
  // The flood goes on until the silent one is dropped; a newcomer signs in during it.
  const auto floodEnd = Clock::now() + std::chrono::seconds(mControl.mOverCapSeconds + 10);
  size_t offered = 0;
  int newcomer = -1;
  while (mControl.mDroppedForNotReading == 0 && Clock::now() < floodEnd)
  {
    Write(sender, burst);
    offered += burst.size();
    if (newcomer < 0 && offered > size_t(8) * COS_MAX_WAITING_BYTES)
      newcomer = Connect("Newcomer");
  }
  EXPECT_EQ(mControl.mDroppedForNotReading, 1) << offered << " bytes offered";
  ASSERT_GE(newcomer, 0);
  EXPECT_NE(AwaitWelcome(newcomer), 0u);
  // Two caps at most: the service's queue and the one batch the socket has not taken.
  EXPECT_LE(mControl.mMostOwedBytes.load(), size_t(2) * COS_MAX_WAITING_BYTES + 2 * COS_MAX_MESSAGE);
}

// A client asks for lists and never reads them: the service's own answers cannot be dropped, so
// the client is disconnected once they pass the hard cap, long before the over-cap time.
TEST_F(OnlineLoopbackTest, AClientThatFloodsItsOwnAnswersIsDroppedAtTheHardCap)
{
  mControl.mOverCapSeconds = 1000;
  const int owner = Connect("Owner");
  ASSERT_NE(AwaitWelcome(owner), 0u);
  std::vector<uint8_t> setup = COSWriter(ECOS_CreateLobby).U8(12).Finish();
  const std::string value(COS_MAX_VALUE, 'v');
  for (int k = 0; k < 60; ++k)
  {
    const std::vector<uint8_t> data =
        COSWriter(ECOS_SetLobbyData).U64(uint64_t(ECOSId_Lobby) << 56 | 1).Text("key" + std::to_string(k)).Text(value).Finish();
    setup.insert(setup.end(), data.begin(), data.end());
  }
  Write(owner, setup);

  const int reader = Connect("Reader", 4096);
  const std::vector<uint8_t> request = COSWriter(ECOS_RequestLobbies).U8(0).Finish();
  std::vector<uint8_t> burst;
  for (int i = 0; i < 256; ++i)
    burst.insert(burst.end(), request.begin(), request.end());
  const auto floodEnd = Clock::now() + std::chrono::seconds(20);
  while (mControl.mDroppedForNotReading == 0 && Clock::now() < floodEnd)
  {
    pollfd p{reader, POLLOUT, 0};
    if (poll(&p, 1, 50) > 0 && send(reader, burst.data(), burst.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
        errno != EAGAIN)
      break;
  }
  EXPECT_TRUE(DroppedWithin(1, 5));
  EXPECT_LE(mControl.mMostOwedBytes.load(), size_t(2) * COS_MAX_OUTGOING_BYTES + 2 * COS_MAX_MESSAGE);
}
}  // namespace
