// Shared set-up of the net tests: loopback only, the socket layer started on the backend the
// test names, the frame clock at a known time, and the log lines kept for checks.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "compat/CompatSocket.h"
#include "compat/CompatText.h"
#include "engine/net/NetFunctions.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"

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
