// Shared set-up of the net tests: loopback only, the socket layer started on the backend the
// test names, the frame clock at a known time, and the log lines kept for checks.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "compat/CompatSocket.h"
#include "compat/CompatText.h"
#include "engine/net/NetAddress.h"
#include "engine/net/NetFunctions.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"
#include "foundation/platform/PlatformFunctions.h"

class ZTKeptLines : public ZUTextWriter
{
public:
  using ZUTextWriter::WriteLine;
  void WriteLine(const ZChar* inText) override
  {
    char utf8[4096 * 3 + 1];
    CFWideToUtf8(inText, utf8, static_cast<int32>(sizeof(utf8)));
    mLines.push_back(utf8);
  }
  bool Holds(const std::string& inPart) const
  {
    for (const std::string& line : mLines)
      if (line.find(inPart) != std::string::npos)
        return true;
    return false;
  }
  std::vector<std::string> mLines;
};

// A UDP port free on this machine right now (the socket that found it is closed again).
inline uint16 ZTFreePort()
{
  uint16 port = 0;
  const SOCKET s = ZFCreateBoundSocket(port, false);
  EXPECT_FALSE(ZFIsSocketInvalid(s));
  ZFCloseSocket(s);
  return port;
}

// On any fixture base (the engine-object fixtures too).
template <class Base>
class ZTNetTestOn : public Base
{
protected:
  // inImpairment: the text of ZARNITH_NET_IMPAIR at start-up, null for none.
  void StartSockets(ECSBackend inBackend, const char* inImpairment = nullptr)
  {
    setenv("ZARNITH_NET_LOOPBACK_ONLY", "1", 1);
    if (inImpairment != nullptr)
      setenv("ZARNITH_NET_IMPAIR", inImpairment, 1);
    else
      unsetenv("ZARNITH_NET_IMPAIR");
    gTotalTime = 50.0f;
    const bool started = ZFStartSockets();
    unsetenv("ZARNITH_NET_IMPAIR");
    ASSERT_TRUE(started);
    mStarted = true;
    CSSetBackend(inBackend);
    mLines = new ZTKeptLines;
    gTextWriter->AddWriter(mLines);  // the log owns it
  }
  void TearDown() override
  {
    TearDownSockets();
    Base::TearDown();
  }
  void TearDownSockets()
  {
    if (mLines != nullptr)
    {
      gTextWriter->mWriters.Remove(mLines);
      delete mLines;
    }
    if (mStarted)
    {
      CSResetMemoryLink();
      CSSetMemoryLink(0, 4096);
      CSSetBackend(ECSB_UDP);
      CSSetImpairment(nullptr);
      ZFStopSockets();
      mStarted = false;
    }
    mLines = nullptr;
  }

  ZTKeptLines* mLines = nullptr;
  bool mStarted = false;
};

using ZTNetTest = ZTNetTestOn<::testing::Test>;

// A plain socket standing for a peer program, on a port the system picks.
struct ZTPeerSocket
{
  typedef std::vector<uint8> Datagram;

  ZTPeerSocket()
  {
    mSocket = ZFCreateBoundSocket(mPort, false);
    EXPECT_FALSE(ZFIsSocketInvalid(mSocket));
  }
  ~ZTPeerSocket()
  {
    if (!ZFIsSocketInvalid(mSocket))
      ZFCloseSocket(mSocket);
  }
  ZTPeerSocket(const ZTPeerSocket&) = delete;
  ZTPeerSocket& operator=(const ZTPeerSocket&) = delete;

  // Bytes sent (an error value when the socket layer refused the datagram).
  int32 SendTo(uint16 inPort, const Datagram& inBytes) const
  {
    return ZFPlatformSendTo(mSocket, inBytes.data(), int32(inBytes.size()),
                            ZFMakeSockAddr(0x7F000001, inPort));
  }
  // The next datagram, or an empty one after a short wait (no wait on the in-memory link).
  Datagram Receive() const
  {
    uint8 buffer[8192];
    for (int tries = 0; tries < 500; ++tries)
    {
      const int32 n = ZFPlatformReceiveFrom(mSocket, buffer, sizeof(buffer), nullptr);
      if (!ZFIsSocketError(n))
        return Datagram(buffer, buffer + n);
      if (CSGetBackend() == ECSB_Memory)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Datagram();
  }
  // Every datagram waiting now.
  std::vector<Datagram> ReceiveAll() const
  {
    std::vector<Datagram> got;
    uint8 buffer[8192];
    for (;;)
    {
      const int32 n = ZFPlatformReceiveFrom(mSocket, buffer, sizeof(buffer), nullptr);
      if (ZFIsSocketError(n))
        return got;
      got.push_back(Datagram(buffer, buffer + n));
    }
  }
  NetAddress Address() const { return ZFNetAddressFromString(u"127.0.0.1", mPort); }

  uint16 mPort = 0;
  SOCKET mSocket = INVALID_SOCKET;
};
