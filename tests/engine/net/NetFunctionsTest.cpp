// The net functions: address arithmetic as pure functions, then socket creation and binding on
// both the host's UDP and the in-memory link.
#include "engine/net/NetFunctions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/engine/net/NetTestSupport.h"

namespace
{
// Checks address arithmetic, parsing and interface choice against tables of cases that need no
// running socket layer, then checks binding on live sockets. The socket tests start a backend
// first, and ZFCreateBoundSocket carries the port both ways: it reads the requested port and, on
// success, writes back the one bound. Contention is staged by letting the system pick a port for a
// holder socket and then asking for that same port again. Tests that stop the layer themselves
// also clear mStarted, so the fixture's state matches.
uint32 HostOrder(const NetAddress& inAddress)
{
  return ZFGetHostOrderAddress(inAddress.mSockAddr);
}

TEST(NetFunctions, BroadcastAddressOfAnInterface)
{
  struct Case
  {
    uint32 mLocal, mMask, mBroadcast;
  };
  const Case cases[] = {
      {0xC0A80114, 0xFFFFFF00, 0xC0A801FF},  // 192.168.1.20/24 -> 192.168.1.255
      {0x0A010203, 0xFF000000, 0x0AFFFFFF},  // 10.1.2.3/8
      {0x7F000001, 0xFF000000, 0x7FFFFFFF},  // the loopback of test runs
      {0xAC100504, 0xFFFFF000, 0xAC100FFF},  // 172.16.5.4/20
      {0xC0A80114, 0xFFFFFFFF, 0xC0A80114},  // a host mask is its own broadcast
      {0xC0A80114, 0x00000000, 0xFFFFFFFF},
  };
  for (const Case& c : cases)
  {
    ZSockAddrIn local = ZFMakeSockAddr(c.mLocal, 1234);
    // Distinct nonzero padding makes a cleared or partly copied mZero show up in the memcmp below.
    for (int i = 0; i < 8; ++i)
      local.mZero[i] = uint8(i + 1);  // copied, not cleared
    const ZSockAddrIn mask = ZFMakeSockAddr(c.mMask, 0);
    const ZSockAddrIn broadcast = ZFMakeBroadcastAddress(local, mask, 27015);
    EXPECT_EQ(ZFGetHostOrderAddress(broadcast), c.mBroadcast) << std::hex << c.mLocal;
    EXPECT_EQ(broadcast.mFamily, 2);
    EXPECT_EQ(ZFNetworkToHost16(broadcast.mPort), 27015);
    // Looks at the stored bytes directly, without the conversion helper: 27015 is 0x6987, so 0x69
    // must come first in memory on any host.
    EXPECT_EQ(reinterpret_cast<const uint8*>(&broadcast.mPort)[0], 27015 >> 8);  // network order
    EXPECT_EQ(std::memcmp(broadcast.mZero, local.mZero, 8), 0);
  }
}

TEST(NetFunctions, AddressFromText)
{
  // These two lengths straddle the conversion limit. Neither is a valid address, so the type tells
  // them apart: 126 units give ENA_IPv4 with all ones, 127 give ENA_None.
  const std::u16string longest(126, u'1');
  const std::u16string tooLong(127, u'1');
  struct Case
  {
    const char* mName;
    std::u16string mText;
    uint32 mType;
    uint32 mAddress;
  };
  const Case cases[] = {
      {"loopback", u"127.0.0.1", ENA_IPv4, 0x7F000001},
      {"private", u"192.168.1.20", ENA_IPv4, 0xC0A80114},
      {"all ones", u"255.255.255.255", ENA_IPv4, 0xFFFFFFFF},
      {"a name is no dotted address", u"velmora-host", ENA_IPv4, 0xFFFFFFFF},
      {"empty", u"", ENA_IPv4, 0xFFFFFFFF},
      {"a part above 255", u"192.168.1.256", ENA_IPv4, 0xFFFFFFFF},
      {"units beyond 8 bits do not fold into digits", u"127.0.0.\u0131", ENA_IPv4, 0xFFFFFFFF},
      {"126 characters still convert", longest, ENA_IPv4, 0xFFFFFFFF},
      {"127 characters do not fit: no address", tooLong, ENA_None, 0},
  };
  for (const Case& c : cases)
  {
    const NetAddress address = ZFNetAddressFromString(c.mText.c_str(), 7777);
    EXPECT_EQ(address.mType, c.mType) << c.mName;
    // Without an IPv4 type the address, family and port are left unchecked.
    if (c.mType != ENA_IPv4)
      continue;
    EXPECT_EQ(HostOrder(address), c.mAddress) << c.mName;
    EXPECT_EQ(address.mSockAddr.mFamily, 2) << c.mName;
    EXPECT_EQ(ZFNetworkToHost16(address.mSockAddr.mPort), 7777) << c.mName;
  }
}

TEST(NetFunctions, LocalInterfaceIsTheFirstUpBroadcastNonLoopback)
{
  const uint32 up = ENIF_Up, bc = ENIF_Broadcast, lo = ENIF_Loopback;
  // Every record gets the same /24 mask, which is why one expected mask serves all cases below.
  auto record = [](uint32 inFlags, uint32 inAddress)
  {
    ZNetInterfaceRecord r{};
    r.mFlags = inFlags;
    r.mAddress = ZFMakeSockAddr(inAddress, 0);
    r.mNetmask = ZFMakeSockAddr(0xFFFFFF00, 0);
    return r;
  };
  struct Case
  {
    const char* mName;
    std::vector<ZNetInterfaceRecord> mRecords;
    uint32 mExpected;  // 0: none qualifies
  };
  const Case cases[] = {
      {"loopback skipped", {record(up | bc | lo, 0x7F000001), record(up | bc, 0xC0A80114)}, 0xC0A80114},
      {"down skipped", {record(bc, 0x0A000001), record(up | bc, 0x0A000002)}, 0x0A000002},
      {"no broadcast skipped", {record(up, 0x0A000001), record(up | bc, 0x0A000003)}, 0x0A000003},
      {"first of two", {record(up | bc, 0x0A000004), record(up | bc, 0x0A000005)}, 0x0A000004},
      {"none qualifies", {record(up | bc | lo, 0x7F000001), record(up, 0x0A000001)}, 0},
      {"no records", {}, 0},
  };
  for (const Case& c : cases)
  {
    const ZSockAddrIn before = ZFMakeSockAddr(0x01020304, 0);
    ZSockAddrIn address = before, mask = before;
    const bool found = ZFPickLocalInterface(c.mRecords.data(), int32(c.mRecords.size()), &address, &mask);
    EXPECT_EQ(found, c.mExpected != 0) << c.mName;
    EXPECT_EQ(ZFGetHostOrderAddress(address), c.mExpected != 0 ? c.mExpected : 0x01020304u) << c.mName;
    EXPECT_EQ(ZFGetHostOrderAddress(mask), c.mExpected != 0 ? 0xFFFFFF00u : 0x01020304u) << c.mName;
  }
}

// Starts no backend itself; each test calls StartSockets with the one it needs.
class NetSockets : public ZTNetTest
{
};

TEST_F(NetSockets, LoopbackOnlyAnswersTheLoopbackAndAFailedQueryChangesNothing)
{
  StartSockets(ECSB_UDP);
  ZSockAddrIn address = ZFMakeSockAddr(0x01020304, 0), mask = address;
  ZFGetLocalInterface(&address, &mask);
  EXPECT_EQ(ZFGetHostOrderAddress(address), 0x7F000001u);
  EXPECT_EQ(ZFGetHostOrderAddress(mask), 0xFF000000u);
  EXPECT_EQ(ZFGetHostOrderAddress(ZFMakeBroadcastAddress(address, mask, 1)), 0x7FFFFFFFu);

  // With the socket layer stopped the query fails: logged, outputs as they were.
  unsetenv("ZARNITH_NET_LOOPBACK_ONLY");
  ZFStopSockets();
  mStarted = false;
  // The first query overwrote both outputs, so the marker is put back before the failing one.
  address = mask = ZFMakeSockAddr(0x01020304, 0);
  ZFGetLocalInterface(&address, &mask);
  // Restored before the checks, so a failing expectation cannot leave later tests in this process
  // without the setting.
  setenv("ZARNITH_NET_LOOPBACK_ONLY", "1", 1);
  EXPECT_EQ(ZFGetHostOrderAddress(address), 0x01020304u);
  EXPECT_EQ(ZFGetHostOrderAddress(mask), 0x01020304u);
  EXPECT_TRUE(mLines->Holds("interface query failed. Winsock Error: 10093"));
}

// Binding behaves the same on both backends; the port numbers come from the backend.
class NetBinding : public ZTNetTest, public ::testing::WithParamInterface<ECSBackend>
{
protected:
  // Runs each TEST_P body once per backend listed in the instantiation below.
  void SetUp() override { StartSockets(GetParam()); }
};

TEST_P(NetBinding, PortZeroWritesBackTheSystemsPort)
{
  uint16 port = 0;
  const SOCKET s = ZFCreateBoundSocket(port, false);
  ASSERT_FALSE(ZFIsSocketInvalid(s));
  EXPECT_NE(port, 0);
  ZSockAddrIn bound;
  // Asks the socket itself for its address, so the written-back port is compared with the real
  // binding.
  ASSERT_EQ(ZFPlatformGetBoundAddress(s, &bound), 0);
  EXPECT_EQ(ZFNetworkToHost16(bound.mPort), port);
  ZFCloseSocket(s);
}

TEST_P(NetBinding, ExactBindOnATakenPortFailsAndLeavesTheLayerWorking)
{
  uint16 taken = 0;
  const SOCKET holder = ZFCreateBoundSocket(taken, false);
  ASSERT_FALSE(ZFIsSocketInvalid(holder));
  for (int attempt = 0; attempt < 20; ++attempt)
  {
    // A fresh copy each time, because the call takes the port by reference.
    uint16 port = taken;
    EXPECT_TRUE(ZFIsSocketInvalid(ZFCreateBoundSocket(port, false)));
    EXPECT_EQ(port, taken);  // nothing written back on failure
  }
  // Every failed attempt closed its socket, and the layer still serves new ones.
  uint16 fresh = 0;
  const SOCKET again = ZFCreateBoundSocket(fresh, false);
  EXPECT_FALSE(ZFIsSocketInvalid(again));
  ZFCloseSocket(again);
  ZFCloseSocket(holder);
  uint16 released = taken;
  // Succeeds only if closing the holder released the port and none of the 20 failed attempts still
  // occupies it.
  const SOCKET reuse = ZFCreateBoundSocket(released, false);
  EXPECT_FALSE(ZFIsSocketInvalid(reuse));
  EXPECT_EQ(released, taken);
  ZFCloseSocket(reuse);
}

TEST_P(NetBinding, TryNextPortWritesBackTheNextFreePort)
{
  uint16 taken = 0;
  const SOCKET holder = ZFCreateBoundSocket(taken, false);
  ASSERT_FALSE(ZFIsSocketInvalid(holder));
  uint16 port = taken;
  const SOCKET next = ZFCreateBoundSocket(port, true);
  ASSERT_FALSE(ZFIsSocketInvalid(next));
  EXPECT_GT(port, taken);
  // Every port skipped was in use (other processes may hold some on the host).
  for (uint32 skipped = uint32(taken) + 1; skipped < port; ++skipped)
  {
    uint16 probe = uint16(skipped);
    const SOCKET s = ZFCreateBoundSocket(probe, false);
    EXPECT_TRUE(ZFIsSocketInvalid(s)) << skipped;
    // EXPECT_TRUE does not end the test, so a probe that unexpectedly bound must still be closed.
    if (!ZFIsSocketInvalid(s))
      ZFCloseSocket(s);
  }
  // The socket answers on the port written back.
  const NetAddress self = ZFNetAddressFromString(u"127.0.0.1", port);
  EXPECT_EQ(self.Send(holder, "ping", 4, nullptr), 4);
  char buffer[8];
  int32 received = SOCKET_ERROR;
  // The receive reports an error while nothing has arrived, so it is polled up to 1000 times;
  // starting from SOCKET_ERROR lets the loop begin.
  for (int tries = 0; tries < 1000 && ZFIsSocketError(received); ++tries)
    received = ZFPlatformReceiveFrom(next, buffer, sizeof(buffer), nullptr);
  EXPECT_EQ(received, 4);
  ZFCloseSocket(next);
  ZFCloseSocket(holder);
}

INSTANTIATE_TEST_SUITE_P(Backends, NetBinding, ::testing::Values(ECSB_UDP, ECSB_Memory),
                         [](const ::testing::TestParamInfo<ECSBackend>& info)
                         { return info.param == ECSB_UDP ? std::string("UDP") : std::string("Memory"); });

TEST_F(NetSockets, FailedBindsLeakNoHostSockets)
{
  StartSockets(ECSB_UDP);
  // Iterating the directory opens a descriptor of its own, which is counted in both totals and so
  // cancels out.
  auto openDescriptors = []
  {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
      (void)entry, ++count;
    return count;
  };
  uint16 taken = 0;
  const SOCKET holder = ZFCreateBoundSocket(taken, false);
  ASSERT_FALSE(ZFIsSocketInvalid(holder));
  // Counted after the holder is open, so any difference comes from the failed attempts.
  const int before = openDescriptors();
  for (int attempt = 0; attempt < 10; ++attempt)
  {
    uint16 port = taken;
    EXPECT_TRUE(ZFIsSocketInvalid(ZFCreateBoundSocket(port, false)));
  }
  EXPECT_EQ(openDescriptors(), before);
  ZFCloseSocket(holder);
}

TEST_F(NetSockets, TryNextPortPastTheLastPortIsAnAssertion)
{
  StartSockets(ECSB_Memory);
  uint16 last = 65534;
  const SOCKET holder = ZFCreateBoundSocket(last, false);
  ASSERT_FALSE(ZFIsSocketInvalid(holder));
  // Port 65534 is held, so the search moves on towards 65535 and the assertion stops it there. The
  // block runs in a child process, which leaves this process's holder open to be closed
  // afterwards.
  EXPECT_DEATH(
      {
        uint16 port = 65534;
        ZFCreateBoundSocket(port, true);
      },
      "portUsed < 65535");
  ZFCloseSocket(holder);
}

TEST_F(NetSockets, SocketFailureIsLoggedInWinsockForm)
{
  StartSockets(ECSB_Memory);
  ZFStopSockets();  // the layer refuses to make sockets while stopped
  mStarted = false;
  // Port 0 rules out a port conflict, so the failure comes from creating the socket.
  uint16 port = 0;
  EXPECT_TRUE(ZFIsSocketInvalid(ZFCreateBoundSocket(port, false)));
  EXPECT_TRUE(mLines->Holds("socket() failed. Winsock Error: 10093"));
}
}  // namespace
