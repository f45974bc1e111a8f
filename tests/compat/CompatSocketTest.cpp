// The datagram socket layer: real UDP on loopback, the in-memory link, the impairment layer and
// its text, and the loopback-only guard.
#include "compat/CompatSocket.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Fake time in seconds. It is a global because the layer takes a bare function pointer as its
// clock, which cannot carry a fixture object along.
double sFakeNow = 0;
double FakeNow()
{
  return sFakeNow;
}

std::vector<std::string> sLogged;
void KeepLine(const char* inLine)
{
  sLogged.push_back(inLine);
}

// In host byte order, the form CSMakeAddress takes and CSGetHostOrderAddress gives back.
const uint32_t kLoopback = 0x7F000001;

class SocketTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Both variables are settled before the layer starts, so a value left in the developer's shell
    // cannot change the results.
    setenv("ZARNITH_NET_LOOPBACK_ONLY", "1", 1);
    unsetenv("ZARNITH_NET_IMPAIR");
    ASSERT_TRUE(CSStartup());
    sFakeNow = 100;
    sLogged.clear();
    CSSetClock(&FakeNow);
    CSSetLogFunction(&KeepLine);
  }
  void TearDown() override
  {
    // These settings belong to the process and not to a socket, so each is put back for the next
    // test. The final CSCleanup balances the start in SetUp and closes whatever sockets a test
    // left open, which many of them rely on.
    CSResetMemoryLink();
    CSSetMemoryLink(0, 4096);
    CSSetImpairment(nullptr);
    CSSetBackend(ECSB_UDP);
    CSSetClock(nullptr);
    CSSetLogFunction(nullptr);
    CSCleanup();
  }

  // A socket bound to a port the backend picks; its port in outPort.
  CSSocket Bound(uint16_t* outPort)
  {
    // The checks here are EXPECT because gtest's ASSERT macros work only in functions that return
    // void.
    const CSSocket s = CSCreateDatagramSocket();
    EXPECT_NE(s, CS_INVALID_SOCKET);
    EXPECT_EQ(CSSetNonBlocking(s, true), 0);
    EXPECT_EQ(CSSetBroadcast(s, true), 0);
    EXPECT_EQ(CSBind(s, CSMakeAddress(0, 0)), 0);
    // The port was asked for as 0, so the real number is known only by reading the address back.
    CSAddress bound{};
    EXPECT_EQ(CSGetBoundAddress(s, &bound), 0);
    *outPort = CSGetPort(bound);
    return s;
  }

  // Everything waiting on the socket now, as texts.
  std::vector<std::string> ReceiveAll(CSSocket inSocket)
  {
    // The socket must be non-blocking, since the loop ends only when a receive fails. A result of
    // 0 is an empty datagram and is kept as an empty text, which truncation can produce.
    std::vector<std::string> texts;
    char buffer[2048];
    for (;;)
    {
      const int n = CSReceiveFrom(inSocket, buffer, sizeof(buffer), nullptr);
      if (n < 0)
      {
        EXPECT_EQ(CSGetLastError(), ECSE_WouldBlock);
        break;
      }
      texts.emplace_back(buffer, size_t(n));
    }
    return texts;
  }
};

// ---- Behaviour both backends share ----

class BothBackends : public SocketTest, public ::testing::WithParamInterface<ECSBackend>
{
protected:
  void SetUp() override
  {
    SocketTest::SetUp();
    // The backend is chosen after the common start and before any socket exists, so both sockets
    // of a test use the same one.
    CSSetBackend(GetParam());
  }
};

TEST_P(BothBackends, PortZeroBindsAFreePortAndTakenPortIsInUse)
{
  uint16_t port = 0;
  const CSSocket first = Bound(&port);
  EXPECT_NE(port, 0);

  const CSSocket second = CSCreateDatagramSocket();
  ASSERT_NE(second, CS_INVALID_SOCKET);
  // The failed bind leaves the second socket usable: the same handle binds to the same port
  // further down.
  EXPECT_EQ(CSBind(second, CSMakeAddress(0, port)), CS_SOCKET_ERROR);
  EXPECT_EQ(CSGetLastError(), ECSE_AddressInUse);

  // Once the first is closed its port is free again.
  EXPECT_EQ(CSClose(first), 0);
  EXPECT_EQ(CSBind(second, CSMakeAddress(0, port)), 0);
  EXPECT_EQ(CSClose(second), 0);
}

TEST_P(BothBackends, DatagramsArriveWithTheSendersAddress)
{
  uint16_t fromPort = 0, toPort = 0;
  const CSSocket from = Bound(&fromPort);
  const CSSocket to = Bound(&toPort);

  char buffer[64];
  EXPECT_EQ(CSReceiveFrom(to, buffer, sizeof(buffer), nullptr), CS_SOCKET_ERROR);
  EXPECT_EQ(CSGetLastError(), ECSE_WouldBlock);

  EXPECT_EQ(CSSendTo(from, "first", 5, CSMakeAddress(kLoopback, toPort)), 5);
  EXPECT_EQ(CSSendTo(from, "second!", 7, CSMakeAddress(kLoopback, toPort)), 7);
  CSAddress sender{};
  int n = -1;
  for (int tries = 0; tries < 1000 && n < 0; ++tries)  // real loopback may take a moment
    n = CSReceiveFrom(to, buffer, sizeof(buffer), &sender);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(std::string(buffer, 5), "first");
  EXPECT_EQ(CSGetHostOrderAddress(sender), kLoopback);
  EXPECT_EQ(CSGetPort(sender), fromPort);

  // A short buffer keeps the front and reports the rest lost.
  for (int tries = 0; tries < 1000; ++tries)
  {
    // Three bytes of "second!" fit, so the buffer holds "sec" and the call reports an error. The
    // loop therefore has to look at the error code as well, as n is negative both for a cut
    // datagram and for an empty queue. The cut datagram is used up; the next receive finds
    // nothing.
    n = CSReceiveFrom(to, buffer, 3, nullptr);
    if (n >= 0 || CSGetLastError() != ECSE_WouldBlock)
      break;
  }
  EXPECT_EQ(n, CS_SOCKET_ERROR);
  EXPECT_EQ(CSGetLastError(), ECSE_MessageSize);
  EXPECT_EQ(std::string(buffer, 3), "sec");
  EXPECT_EQ(CSReceiveFrom(to, buffer, sizeof(buffer), nullptr), CS_SOCKET_ERROR);
  EXPECT_EQ(CSGetLastError(), ECSE_WouldBlock);
}

TEST_P(BothBackends, LoopbackOnlyRefusesAndLogsOtherAddresses)
{
  uint16_t port = 0;
  const CSSocket s = Bound(&port);
  struct Case
  {
    uint32_t mAddress;
    bool mAllowed;
  };
  // Loopback is the whole block with top byte 0x7F, up to its broadcast address 0x7FFFFFFF. The
  // value 0x80000001 lies just above the block, and the others are private network or general
  // broadcast addresses.
  const Case cases[] = {{0x7F000001, true},  {0x7FFFFFFF, true},  {0x0A000001, false},
                        {0xC0A801FF, false}, {0xFFFFFFFF, false}, {0x80000001, false}};
  for (const Case& c : cases)
  {
    sLogged.clear();
    const int result = CSSendTo(s, "x", 1, CSMakeAddress(c.mAddress, port));
    if (c.mAllowed)
    {
      EXPECT_EQ(result, 1) << std::hex << c.mAddress;
      EXPECT_TRUE(sLogged.empty());
    }
    else
    {
      EXPECT_EQ(result, CS_SOCKET_ERROR) << std::hex << c.mAddress;
      EXPECT_EQ(CSGetLastError(), ECSE_AccessDenied);
      // The log was cleared for this case, so the line belongs to this very send.
      ASSERT_EQ(sLogged.size(), 1u);
      EXPECT_NE(sLogged[0].find("ZARNITH_NET_LOOPBACK_ONLY"), std::string::npos);
    }
  }
}

TEST_P(BothBackends, LoopbackBroadcastNeedsPermission)
{
  uint16_t toPort = 0;
  const CSSocket to = Bound(&toPort);
  // Made by hand because Bound would already have switched broadcasting on.
  const CSSocket from = CSCreateDatagramSocket();
  ASSERT_EQ(CSBind(from, CSMakeAddress(0, 0)), 0);
  const CSAddress broadcast = CSMakeAddress(0x7FFFFFFF, toPort);
  EXPECT_EQ(CSSendTo(from, "b", 1, broadcast), CS_SOCKET_ERROR);
  EXPECT_EQ(CSGetLastError(), ECSE_AccessDenied);
  ASSERT_EQ(CSSetBroadcast(from, true), 0);
  EXPECT_EQ(CSSendTo(from, "b", 1, broadcast), 1);
  char buffer[8];
  int n = -1;
  for (int tries = 0; tries < 1000 && n < 0; ++tries)
    n = CSReceiveFrom(to, buffer, sizeof(buffer), nullptr);
  EXPECT_EQ(n, 1);
}

// The name function makes a failure show which backend it came from; gtest allows only letters,
// digits and underscores in such names.
INSTANTIATE_TEST_SUITE_P(Backends, BothBackends, ::testing::Values(ECSB_UDP, ECSB_Memory),
                         [](const ::testing::TestParamInfo<ECSBackend>& info)
                         { return info.param == ECSB_UDP ? std::string("UDP") : std::string("Memory"); });

// ---- The layer's lifetime ----

TEST_F(SocketTest, CallsFailWhileStoppedAndTheLastStopClosesEverything)
{
  CSSetBackend(ECSB_Memory);
  uint16_t port = 0;
  const CSSocket s = Bound(&port);
  // SetUp made the count 1 and this makes it 2. The first CSCleanup leaves 1, so the send still
  // works, and the second reaches 0 and closes the socket.
  ASSERT_TRUE(CSStartup());  // counted: one stop leaves it running
  CSCleanup();
  EXPECT_EQ(CSSendTo(s, "x", 1, CSMakeAddress(kLoopback, port)), 1);
  CSCleanup();
  EXPECT_EQ(CSCreateDatagramSocket(), CS_INVALID_SOCKET);
  EXPECT_EQ(CSGetLastError(), ECSE_NotInitialised);
  // Starting again also gives TearDown a start to balance.
  ASSERT_TRUE(CSStartup());
  // The handle died with the last stop, and so did its port.
  EXPECT_EQ(CSSendTo(s, "x", 1, CSMakeAddress(kLoopback, port)), CS_SOCKET_ERROR);
  EXPECT_EQ(CSGetLastError(), ECSE_NotSocket);
  const CSSocket again = CSCreateDatagramSocket();
  EXPECT_EQ(CSBind(again, CSMakeAddress(0, port)), 0);
}

// ---- The in-memory link ----

TEST_F(SocketTest, MemoryLinkDeliversAtSendTimePlusDelay)
{
  CSSetBackend(ECSB_Memory);
  CSSetMemoryLink(0.25, 4096);
  uint16_t fromPort = 0, toPort = 0;
  const CSSocket from = Bound(&fromPort);
  const CSSocket to = Bound(&toPort);
  EXPECT_EQ(CSSendTo(from, "a", 1, CSMakeAddress(kLoopback, toPort)), 1);
  sFakeNow += 0.1;
  EXPECT_EQ(CSSendTo(from, "b", 1, CSMakeAddress(kLoopback, toPort)), 1);
  struct Step
  {
    double mAdvance;
    std::vector<std::string> mExpected;
  };
  // "a" is sent at 100 and due at 100.25; "b" is sent at 100.1 and due at 100.35. The steps look
  // just before and at each due time: 100.2499 has nothing, 100.25 has "a", 100.3499 has nothing,
  // 100.35 has "b". The long last step shows that nothing comes twice.
  const Step steps[] = {{0.0, {}}, {0.1499, {}}, {0.0001, {"a"}}, {0.0999, {}}, {0.0001, {"b"}}, {10, {}}};
  for (const Step& step : steps)
  {
    sFakeNow += step.mAdvance;
    EXPECT_EQ(ReceiveAll(to), step.mExpected) << "at " << sFakeNow;
  }
}

TEST_F(SocketTest, MemoryLinkFullQueueWouldBlockAndUnboundPortLoses)
{
  CSSetBackend(ECSB_Memory);
  // With room for three datagrams the fourth send is refused, not dropped in silence, and draining
  // the queue makes room again.
  CSSetMemoryLink(0, 3);
  uint16_t fromPort = 0, toPort = 0;
  const CSSocket from = Bound(&fromPort);
  const CSSocket to = Bound(&toPort);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(CSSendTo(from, "q", 1, CSMakeAddress(kLoopback, toPort)), 1);
  EXPECT_EQ(CSSendTo(from, "q", 1, CSMakeAddress(kLoopback, toPort)), CS_SOCKET_ERROR);
  EXPECT_EQ(CSGetLastError(), ECSE_WouldBlock);
  EXPECT_EQ(ReceiveAll(to).size(), 3u);
  EXPECT_EQ(CSSendTo(from, "q", 1, CSMakeAddress(kLoopback, toPort)), 1);

  // Nobody on the port: the send succeeds and the datagram is gone, as with UDP.
  const uint16_t nobody = uint16_t(toPort == 65535 ? 1 : toPort + 1);
  EXPECT_EQ(CSSendTo(from, "q", 1, CSMakeAddress(kLoopback, nobody)), 1);
}

// ---- The impairment text ----

TEST(ImpairmentText, ParsesKnownKeysAndRefusesEverythingElse)
{
  // The members after mValid have defaults so that a refused row can stop there; they are not
  // looked at when mValid is false.
  struct Case
  {
    const char* mText;
    bool mValid;
    double mLoss = 0, mDuplicate = 0, mReorder = 0, mDelay = 0, mWindow = 0;
    uint64_t mSeed = 0;
    uint32_t mSpan = 0;
  };
  // Keys left out take their defaults: window 0.05, seed 1, span 0 and zero for the rest. A
  // repeated key keeps its last value, so "loss=1,loss=0.5" gives 0.5. Spans go up to 1024 and
  // must be whole numbers, and a number must use up its whole text, which is why "0.1x" and a
  // trailing space fail.
  const Case cases[] = {
      {"loss=0.05,dup=0.01,reorder=0.1,delay=0.03,seed=7", true, 0.05, 0.01, 0.1, 0.03, 0.05, 7},
      {"", true, 0, 0, 0, 0, 0.05, 1},
      {"window=0.2", true, 0, 0, 0, 0, 0.2, 1},
      {"reorder=0.3,span=8", true, 0, 0, 0.3, 0, 0.05, 1, 8},
      {"span=1024", true, 0, 0, 0, 0, 0.05, 1, 1024},
      {"span=1025", false},
      {"span=2.5", false},
      {"span=-1", false},
      {"loss=1,loss=0.5", true, 0.5, 0, 0, 0, 0.05, 1},
      {"loss=1.5", false},
      {"loss=-0.1", false},
      {"loss=", false},
      {"loss", false},
      {"loss=0.1,", false},
      {",loss=0.1", false},
      {"loss=0.1x", false},
      {"Loss=0.1", false},
      {"speed=3", false},
      {"delay=nan", false},
      {"delay=1e9", false},
      {"seed=2.5", false},
      {"seed=-1", false},
      {"loss=0.1 ", false},
  };
  for (const Case& c : cases)
  {
    CSImpairment spec;
    spec.mLoss = 0.75;  // untouched on failure
    EXPECT_EQ(CSParseImpairment(c.mText, &spec), c.mValid) << c.mText;
    if (!c.mValid)
    {
      // "loss=0.1," reads well until its end, so a parser that stored each key as it went would
      // leave 0.1 here. Results may reach the caller only after the whole text has passed.
      EXPECT_EQ(spec.mLoss, 0.75) << c.mText;
      continue;
    }
    // The 0.75 set above must be gone even for the empty text: a good parse replaces the whole
    // struct and does not merge into it.
    EXPECT_EQ(spec.mLoss, c.mLoss) << c.mText;
    EXPECT_EQ(spec.mDuplicate, c.mDuplicate) << c.mText;
    EXPECT_EQ(spec.mReorder, c.mReorder) << c.mText;
    EXPECT_EQ(spec.mDelay, c.mDelay) << c.mText;
    EXPECT_EQ(spec.mWindow, c.mWindow) << c.mText;
    EXPECT_EQ(spec.mSeed, c.mSeed) << c.mText;
    EXPECT_EQ(spec.mSpan, c.mSpan) << c.mText;
  }
  // The number itself is about 0.11 and in range, so only the length of 1107 characters can be the
  // reason for refusing it.
  const std::string tooLong = "loss=0." + std::string(1100, '1');
  CSImpairment spec;
  EXPECT_FALSE(CSParseImpairment(tooLong.c_str(), &spec));
}

TEST_F(SocketTest, BadImpairmentFromTheEnvironmentIsLoggedAndIgnored)
{
  setenv("ZARNITH_NET_IMPAIR", "loss=2", 1);
  // The layer is already running from SetUp, so this is a nested start. It still reads the
  // variable, and it succeeds although the text is bad.
  ASSERT_TRUE(CSStartup());
  CSCleanup();
  // Unset before the checks, so a failing one does not leave the bad text to later tests.
  unsetenv("ZARNITH_NET_IMPAIR");
  ASSERT_EQ(sLogged.size(), 1u);
  EXPECT_NE(sLogged[0].find("ZARNITH_NET_IMPAIR"), std::string::npos);
}

// ---- The impairment layer ----

class ImpairmentTest : public SocketTest
{
protected:
  // Sends 200 numbered datagrams through an impaired receiver over the in-memory link, one
  // every 10 ms of fake time, and returns what arrived in order (a bit-flipped or truncated
  // datagram reads as whatever bytes came).
  std::vector<std::string> RunPattern(const char* inSpec)
  {
    CSResetMemoryLink();
    CSSetBackend(ECSB_Memory);
    uint16_t fromPort = 0, toPort = 0;
    CSSetImpairment(nullptr);
    // A socket takes on the impairment in force while it is set up. The sender is made with none
    // and the receiver with inSpec, so each datagram is impaired once, and clearing the setting
    // afterwards does not change the receiver.
    const CSSocket from = Bound(&fromPort);
    EXPECT_TRUE(CSSetImpairment(inSpec));
    const CSSocket to = Bound(&toPort);
    CSSetImpairment(nullptr);
    std::vector<std::string> arrived;
    for (int i = 0; i < 200; ++i)
    {
      const std::string text = "datagram " + std::to_string(i);
      EXPECT_EQ(CSSendTo(from, text.data(), int(text.size()), CSMakeAddress(kLoopback, toPort)),
                int(text.size()));
      sFakeNow += 0.01;
      for (const std::string& got : ReceiveAll(to))
        arrived.push_back(got);
    }
    // Lets out everything still held back. With delay=0.5 the last datagram is sent at 1.99 s into
    // the run and due at 2.49 s, after the loop has ended at 2 s.
    sFakeNow += 5;
    for (const std::string& got : ReceiveAll(to))
      arrived.push_back(got);
    // A test calls this several times, so the sockets are closed here and not left to TearDown.
    CSClose(from);
    CSClose(to);
    return arrived;
  }

  static std::vector<std::string> InOrder()
  {
    std::vector<std::string> texts;
    for (int i = 0; i < 200; ++i)
      texts.push_back("datagram " + std::to_string(i));
    return texts;
  }
};

TEST_F(ImpairmentTest, OneSeedRepeatsItsPatternAndAnotherSeedDiffers)
{
  const char* spec = "loss=0.1,dup=0.05,reorder=0.2,delay=0.02,jitter=0.03,truncate=0.05,flip=0.05,seed=7";
  const std::vector<std::string> first = RunPattern(spec);
  // The clock is not set back between runs, so the second starts about seven seconds later. Equal
  // results show that the pattern comes from the seed and not from the time.
  const std::vector<std::string> second = RunPattern(spec);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, InOrder());
  EXPECT_NE(
      first,
      RunPattern("loss=0.1,dup=0.05,reorder=0.2,delay=0.02,jitter=0.03,truncate=0.05,flip=0.05,seed=8"));
}

TEST_F(ImpairmentTest, EachImpairmentDoesItsOneThing)
{
  const std::vector<std::string> clean = InOrder();
  EXPECT_EQ(RunPattern(""), clean);
  EXPECT_EQ(RunPattern("delay=0.5"), clean);  // late, but all and in order
  EXPECT_TRUE(RunPattern("loss=1").empty());

  std::vector<std::string> doubled;
  for (const std::string& text : clean)
  {
    doubled.push_back(text);
    doubled.push_back(text);
  }
  // Each copy arrives directly behind its original.
  EXPECT_EQ(RunPattern("dup=1"), doubled);

  // Reordered: the same datagrams, not in the same order.
  std::vector<std::string> reordered = RunPattern("reorder=0.3,window=0.05,seed=3");
  EXPECT_NE(reordered, clean);
  // Sorting both lists as text takes the order out of the comparison, leaving only which datagrams
  // came and how often. That "datagram 10" sorts before "datagram 2" does no harm, as both sides
  // do it.
  std::sort(reordered.begin(), reordered.end());
  std::vector<std::string> sorted = clean;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(reordered, sorted);

  // Truncated ones are strict fronts; a flipped one differs from its original in one bit.
  const std::vector<std::string> truncated = RunPattern("truncate=1");
  ASSERT_EQ(truncated.size(), clean.size());
  for (size_t i = 0; i < clean.size(); ++i)
  {
    // At least one byte is always cut off, and what remains must match the start of the original.
    EXPECT_LT(truncated[i].size(), clean[i].size());
    EXPECT_EQ(clean[i].compare(0, truncated[i].size(), truncated[i]), 0);
  }
  const std::vector<std::string> flipped = RunPattern("flip=1");
  ASSERT_EQ(flipped.size(), clean.size());
  for (size_t i = 0; i < clean.size(); ++i)
  {
    ASSERT_EQ(flipped[i].size(), clean[i].size());
    // XOR leaves a 1 for each differing bit. The cast to uint8_t matters when the top bit was
    // flipped: 0x64 against 0xE4 would otherwise be widened with its sign and count 25 bits, not
    // 1.
    int bits = 0;
    for (size_t b = 0; b < clean[i].size(); ++b)
      bits += __builtin_popcount(uint8_t(clean[i][b] ^ flipped[i][b]));
    EXPECT_EQ(bits, 1) << i;
  }
}

// A span bounds reordering by count: a datagram is overtaken by at most span later ones, and all
// arrive.
TEST_F(ImpairmentTest, SpanBoundsHowManyLaterDatagramsOvertake)
{
  const std::vector<std::string> clean = InOrder();
  for (const char* spec : {"reorder=0.3,span=8,seed=5", "reorder=0.5,span=3,seed=9", "reorder=0.5,span=1"})
  {
    const std::vector<std::string> arrived = RunPattern(spec);
    EXPECT_NE(arrived, clean) << spec;
    // Takes the limit from the spec itself. The pointer moves past the five characters of "span=",
    // and stoi stops at the comma, so "8,seed=5" gives 8.
    const int span = std::stoi(std::strstr(spec, "span=") + 5);
    // "datagram " is nine characters long, so the number starts at offset 9.
    std::vector<int> indexes;
    for (const std::string& text : arrived)
      indexes.push_back(std::stoi(text.substr(9)));
    int widest = 0;
    for (size_t i = 0; i < indexes.size(); ++i)
    {
      // Counts the earlier arrivals that were sent later. For arrivals 1, 2, 0 the datagram 0 was
      // overtaken by two.
      int overtakenBy = 0;
      for (size_t j = 0; j < i; ++j)
        overtakenBy += indexes[j] > indexes[i] ? 1 : 0;
      widest = std::max(widest, overtakenBy);
    }
    EXPECT_LE(widest, span) << spec;
    // The lower bound keeps the test from passing on a layer that never reorders.
    EXPECT_GE(widest, 1) << spec;
    // Sorted only now, because the count above needs the arrival order. Matching 0 to 199 then
    // proves that none was lost or doubled.
    std::sort(indexes.begin(), indexes.end());
    ASSERT_EQ(indexes.size(), clean.size()) << spec;
    for (size_t i = 0; i < indexes.size(); ++i)
      EXPECT_EQ(indexes[i], int(i)) << spec;
  }
}

// A held datagram that nothing overtakes still goes out once the window has passed.
TEST_F(ImpairmentTest, HeldDatagramLeavesAfterTheWindowWhenNothingFollows)
{
  CSSetBackend(ECSB_Memory);
  uint16_t fromPort = 0, toPort = 0;
  const CSSocket from = Bound(&fromPort);
  // With reorder=1 every datagram is held back for up to four later ones. None are sent here, so
  // only the 0.2 s window can release it: still held at 0.1, out at 0.21.
  ASSERT_TRUE(CSSetImpairment("reorder=1,span=4,window=0.2"));
  const CSSocket to = Bound(&toPort);
  EXPECT_EQ(CSSendTo(from, "h", 1, CSMakeAddress(kLoopback, toPort)), 1);
  EXPECT_TRUE(ReceiveAll(to).empty());
  sFakeNow += 0.1;
  EXPECT_TRUE(ReceiveAll(to).empty());
  sFakeNow += 0.11;
  EXPECT_EQ(ReceiveAll(to), std::vector<std::string>{"h"});
}

TEST_F(ImpairmentTest, DelayHoldsDatagramsUntilTheirTime)
{
  CSSetBackend(ECSB_Memory);
  uint16_t fromPort = 0, toPort = 0;
  const CSSocket from = Bound(&fromPort);
  ASSERT_TRUE(CSSetImpairment("delay=0.1"));
  const CSSocket to = Bound(&toPort);
  EXPECT_EQ(CSSendTo(from, "d", 1, CSMakeAddress(kLoopback, toPort)), 1);
  EXPECT_TRUE(ReceiveAll(to).empty());
  sFakeNow += 0.0999;
  EXPECT_TRUE(ReceiveAll(to).empty());
  // The total is 0.1001 s. Stopping just short of the delay and then just past it keeps rounding
  // at exactly 0.1 from deciding the result.
  sFakeNow += 0.0002;
  EXPECT_EQ(ReceiveAll(to), std::vector<std::string>{"d"});
}

// ---- Host queries ----

TEST(HostQueries, InterfacesHoldTheLoopback)
{
  // There is no fixture here, so the test starts and stops the layer itself. The stop takes the
  // count to zero, which the last two checks depend on.
  ASSERT_TRUE(CSStartup());
  CSInterface interfaces[16];
  const int count = CSGetInterfaces(interfaces, 16);
  ASSERT_GE(count, 1);
  bool sawLoopback = false;
  // The flag and the address must be found on the same interface.
  for (int i = 0; i < count; ++i)
    if ((interfaces[i].mFlags & ECSIF_Loopback) && CSGetHostOrderAddress(interfaces[i].mAddress) == kLoopback)
      sawLoopback = true;
  EXPECT_TRUE(sawLoopback);
  // No room in the array gives a count of 0, not an error.
  EXPECT_EQ(CSGetInterfaces(interfaces, 0), 0);
  CSCleanup();
  EXPECT_EQ(CSGetInterfaces(interfaces, 16), CS_SOCKET_ERROR);
  EXPECT_EQ(CSGetLastError(), ECSE_NotInitialised);
}
}  // namespace
