// Addresses of both kinds: comparison, printing and the ID view, then the two send paths.
#include "engine/net/NetAddress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/net/NetManager.h"
#include "tests/engine/net/NetTestSupport.h"

namespace
{
// Builds addresses of two kinds, a socket address and a 64-bit user ID, and checks that NetAddress
// compares, prints and sends each in its own way. The helpers fill an address through Set together
// with its kind, and tables of cases then run it through Equals, ToString and GetUserID. The send
// tests use in-memory sockets on the loopback, which StartSockets has to bring up before a socket
// is bound.
NetAddress IPv4(uint32 inHostOrder, uint16 inPort)
{
  const ZSockAddrIn sockAddr = ZFMakeSockAddr(inHostOrder, inPort);
  NetAddress address;
  address.Set(&sockAddr, ENA_IPv4);
  return address;
}

NetAddress UserID(uint64 inID)
{
  NetAddress address;
  address.Set(&inID, ENA_UserID);
  return address;
}

// The string is held in a local so that its characters stay alive while they are converted.
std::string Text(const NetAddress& inAddress)
{
  const ZUString text = inAddress.ToString();
  char utf8[256];
  CFWideToUtf8(text.GetCString(), utf8, sizeof(utf8));
  return utf8;
}

TEST(NetAddress, EqualsComparesWhatItsOwnKindHolds)
{
  const NetAddress none;
  struct Case
  {
    const char* mName;
    NetAddress mA, mB;
    bool mEqual;
  };
  // An address of no kind is unequal even to itself, so Equals cannot tell whether an address is
  // empty. The differing user IDs share the low half 0x3039 and have 7 against 8 above it: all 64
  // bits count, although only the low half is printed.
  const Case cases[] = {
      {"same IPv4 and port", IPv4(0xC0A80114, 5000), IPv4(0xC0A80114, 5000), true},
      {"ports differ", IPv4(0xC0A80114, 5000), IPv4(0xC0A80114, 5001), false},
      {"hosts differ", IPv4(0xC0A80114, 5000), IPv4(0xC0A80115, 5000), false},
      {"same user", UserID(0x0000000700003039ull), UserID(0x0000000700003039ull), true},
      {"users differ in the high half", UserID(0x0000000700003039ull), UserID(0x0000000800003039ull), false},
      {"none never equals", none, none, false},
      {"none against an address", none, IPv4(0, 0), false},
      // The other's kind is not looked at: a user ID equal to a socket address's first 8 bytes.
      {"user against IPv4 of the same bytes", UserID(IPv4(0x0A000001, 0x1234).GetUserID()),
       IPv4(0x0A000001, 0x1234), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.mA.Equals(c.mB), c.mEqual) << c.mName;
}

TEST(NetAddress, TextAndIDOfEachKind)
{
  struct Case
  {
    const char* mName;
    NetAddress mAddress;
    std::string mText;
    uint64 mID;
  };
  // For IPv4 the ID is the first 8 bytes of the socket address read as a little-endian number.
  // Port 5000 is 0x1388, so the bytes 02 00 13 88 C0 A8 01 14 give 0x1401A8C088130002. The port
  // therefore shows in the ID but not in the text.
  const Case cases[] = {
      {"IPv4 prints no port", IPv4(0xC0A80114, 5000), "192.168.1.20", 0x1401A8C088130002ull},
      {"another port prints the same", IPv4(0xC0A80114, 5001), "192.168.1.20", 0x1401A8C089130002ull},
      {"all-ones address", IPv4(0xFFFFFFFF, 0), "255.255.255.255", 0xFFFFFFFF00000002ull},
      {"user ID prints its low half", UserID(0xABCDEF0000003039ull), "12345", 0xABCDEF0000003039ull},
      {"low half above 2^31", UserID(0x00000001FFFFFFFFull), "4294967295", 0x00000001FFFFFFFFull},
      {"none", NetAddress(), "", 0},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(Text(c.mAddress), c.mText) << c.mName;
    EXPECT_EQ(c.mAddress.GetUserID(), c.mID) << c.mName;
  }
}

TEST(NetAddress, SetOfAnUnknownKindIsNoAddress)
{
  const uint64 id = 99;
  // Starts from a valid user ID, so the checks below show that an unknown kind clears the address
  // instead of leaving the old one.
  NetAddress address = UserID(5);
  address.Set(&id, 7);
  EXPECT_EQ(address.mType, uint32(ENA_None));
  EXPECT_EQ(address.GetUserID(), 0u);
}

class NetAddressSend : public ZTNetTest
{
};

TEST_F(NetAddressSend, EachKindSendsItsOwnWayAndCountsWhatWentOut)
{
  StartSockets(ECSB_Memory);
  // The rows below rely on a queue of two packets: the first and third fill the listener's, and
  // the fourth finds it full.
  CSSetMemoryLink(0, 2);
  uint16 toPort = 0, fromPort = 0;
  const SOCKET to = ZFCreateBoundSocket(toPort, false);
  const SOCKET from = ZFCreateBoundSocket(fromPort, false);
  ASSERT_FALSE(ZFIsSocketInvalid(to));
  ASSERT_FALSE(ZFIsSocketInvalid(from));
  // The bytes after the word are zero, so the received buffer can be compared as a string.
  const char payload[100] = "hello";

  struct Case
  {
    const char* mName;
    NetAddress mTo;
    int32 mSent;
    int64 mCounted;
  };
  // The rows share one listener and depend on their order. A packet that goes out counts 28 bytes
  // more than its payload, 128 for 100; a refused or blocked one counts nothing.
  const Case cases[] = {
      {"to a listening port", IPv4(0x7F000001, toPort), 100, 128},
      {"to a port nobody holds (the host cannot tell)", IPv4(0x7F000001, uint16(toPort + 1000)), 100, 128},
      {"to the listener again: its queue is now full", IPv4(0x7F000001, toPort), 100, 128},
      {"would-block counts nothing", IPv4(0x7F000001, toPort), 0, 0},
      {"outside the loopback is refused", IPv4(0x0A000001, toPort), 0, 0},
      {"relay: no online platform yet", UserID(12345), 0, 0},
      {"no address sends nothing", NetAddress(), 0, 0},
  };
  // Counted in the given manager's current second only.
  ZUNetManager counting, other;
  for (const Case& c : cases)
  {
    // The counter keeps growing from row to row, so each row is judged by the difference.
    const int64 before = counting.mBytesSentPerSecond[counting.mCurrentSecondSlot];
    EXPECT_EQ(c.mTo.Send(from, payload, sizeof(payload), &counting), c.mSent) << c.mName;
    EXPECT_EQ(counting.mBytesSentPerSecond[counting.mCurrentSecondSlot] - before, c.mCounted) << c.mName;
  }
  for (uint32 bytes : other.mBytesSentPerSecond)
    EXPECT_EQ(bytes, 0u);
  // The socket layer's refusal reaches the engine log.
  EXPECT_TRUE(mLines->Holds("Refused a send to 10.0.0.1"));
  char buffer[200];
  ZSockAddrIn sender;
  EXPECT_EQ(ZFPlatformReceiveFrom(to, buffer, sizeof(buffer), &sender), 100);
  EXPECT_STREQ(buffer, "hello");
  // The sender's port arrives in network byte order and has to be converted before it is compared.
  EXPECT_EQ(ZFNetworkToHost16(sender.mPort), fromPort);
  ZFCloseSocket(to);
  ZFCloseSocket(from);
}

// ZARNITH_NET_IMPAIR impairs the sockets made after start-up, on the frame clock.
TEST_F(NetAddressSend, ImpairmentFromTheEnvironmentRepeatsOnTheFrameClock)
{
  // Holds a whole session from start to shutdown, so the second call begins with fresh sockets and
  // the same seed. Equal results then show that the impairment depends on the seed and the frame
  // clock alone.
  auto run = [this]
  {
    StartSockets(ECSB_Memory, "loss=0.3,dup=0.1,reorder=0.3,delay=0.1,jitter=0.05,seed=5");
    uint16 toPort = 0, fromPort = 0;
    const SOCKET to = ZFCreateBoundSocket(toPort, false);
    const SOCKET from = ZFCreateBoundSocket(fromPort, false);
    const NetAddress target = ZFNetAddressFromString(u"127.0.0.1", toPort);
    std::vector<int> arrived;
    for (int i = 0; i < 100; ++i)
    {
      // Each packet carries its own number, so loss, duplication and reordering all show in the
      // list of arrivals. Send reports the full size even for a packet that is then lost.
      EXPECT_EQ(target.Send(from, &i, sizeof(i), nullptr), int32(sizeof(i)));
      int value = 0;
      // Nothing is due before a tenth of a second of frame time has passed.
      if (i == 0)
      {
        EXPECT_TRUE(ZFIsSocketError(ZFPlatformReceiveFrom(to, &value, sizeof(value), nullptr)));
      }
      // A step of 0.125 is longer than the base delay of 0.1, so a packet can come due in the step
      // after it was sent. One held back longer is picked up by a later pass, which is why the
      // loop drains all that is due.
      gTotalTime += 0.125f;
      while (!ZFIsSocketError(ZFPlatformReceiveFrom(to, &value, sizeof(value), nullptr)))
        arrived.push_back(value);
    }
    ZFCloseSocket(to);
    ZFCloseSocket(from);
    // Ended by hand so that the next run can start again. The two fields are put back so that this
    // run, and the fixture's own TearDown at the end, do not find a session that is already over.
    TearDown();
    mLines = nullptr;
    mStarted = false;
    return arrived;
  };
  const std::vector<int> first = run();
  EXPECT_EQ(first, run());
  // With 0.3 lost and 0.1 duplicated, about 70 to 77 of 100 packets are to be expected; the bounds
  // are wide around that.
  EXPECT_GT(first.size(), 40u);
  EXPECT_LT(first.size(), 100u);
}

TEST_F(NetAddressSend, OversizedRelayAndInvalidSocketAreAssertions)
{
  const char payload[1201] = {};
  // The death checks run the call in a child process, so the assertion does not end the test
  // program. At 1201 bytes the payload is one over the limit.
  EXPECT_DEATH(UserID(1).Send(INVALID_SOCKET, payload, 1201, nullptr), "inBufferSize <= 1200");
  EXPECT_DEATH(IPv4(0x7F000001, 9).Send(INVALID_SOCKET, payload, 10, nullptr),
               "inSenderSocket != \\(SOCKET\\)\\(~0\\)");
  // 1200 bytes is allowed: the relay refuses (no platform), nothing is asserted.
  EXPECT_EQ(UserID(1).Send(INVALID_SOCKET, payload, 1200, nullptr), 0);
}
}  // namespace
