// The sinks behind the global log: the run-log file, the debugger output and a console.
#pragma once

#include "foundation/core/TextWriter.h"
#include "foundation/core/ZUString.h"
#include "foundation/core/ZarnithTypes.h"
#include "foundation/platform/PlatformHandle.h"

class ZUFileOutputStream;
class ZUPlatformLock;

// One line at a time to a file, flushed after every line, whole lines under a lock. A line that
// would take the file past mMaxBytes is not written: one line says the log stops there, and
// every later line is dropped.
class ZUFileTextWriter : public ZUTextWriter
{
public:
  // The run log's size cap unless [Log] MaxRunLogBytes in Config.ini says otherwise.
  static constexpr int32 kDefaultMaxBytes = 64 * 1024 * 1024;

  // Creates the file anew, shared for reading. inIsUnicode 1: UTF-16LE with a byte-order
  // mark; 0: each character's low byte.
  ZUFileTextWriter(const ZChar* inFilePath, int inIsUnicode);
  ~ZUFileTextWriter() override;
  using ZUTextWriter::WriteLine;
  void WriteLine(const ZChar* inText) override;
  int IsOpen() const { return mFileStream != nullptr; }
  // Below 1: the default.
  void SetMaxBytes(int64 inMaxBytes);

  ZUFileOutputStream* mFileStream;
  ZUPlatformLock* mLock;
  int mIsUnicode;
  int64 mMaxBytes;
  int64 mBytesWritten;
  int mStopped;

private:
  void WriteText(const ZChar* inText);
};

// "[seconds] text" to the debugger output.
class ZUDebugTextWriter : public ZUTextWriter
{
public:
  using ZUTextWriter::WriteLine;
  void WriteLine(const ZChar* inText) override;
};

// An outside console's pipe (UTF-16LE lines) or the program's own console (8-bit lines).
class ZUConsoleTextWriter : public ZUTextWriter
{
public:
  ZUConsoleTextWriter();
  ~ZUConsoleTextWriter() override;
  using ZUTextWriter::WriteLine;
  void WriteLine(const ZChar* inText) override;

  HANDLE mStdOutHandle;
  int mIsPipe;
};

// 1 when an outside console waits for this process's log (its pipe is then kept for the
// console writer), the first command-line word is "test", or the command line holds "compile"
// without "worryfree".
int ZFWantsConsoleLog();

// gTotalTime, which the debugger writer prints, belongs to the frame clock.
#include "foundation/core/FrameClock.h"

// Builds gTextWriter: the debugger or console writer, then the first run log that opens.
void InitLogs();
// The run log's size cap (see ZUFileTextWriter); no effect without a run log.
void ZFSetRunLogMaxBytes(int64 inMaxBytes);
// Deletes gTextWriter and every writer in it.
void ZFDestroyLogs();
// The run log this run writes (RunLog<n>.txt, an engine path); empty when none opened.
extern ZUString gRunLogPath;
