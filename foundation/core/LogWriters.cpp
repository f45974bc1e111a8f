/*
 * Builds the global log and writes its lines to a file, the debugger or a console. InitLogs
 * creates gTextWriter, adds at most one of the debugger and console writers, then tries run-log
 * files until one opens. The file writer takes its stream from gFileManager and its lock from
 * gThreadManager, so both must exist before InitLogs and stay until ZFDestroyLogs has run. It
 * counts the bytes it writes and stops for good at the size cap or after a failed write.
 */
#include "foundation/core/LogWriters.h"

#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/PlatformThreadManager.h"
#include "foundation/core/TextFormat.h"
#include "foundation/core/WideText.h"
#include "foundation/core/ZUString.h"
#include "foundation/io/PlatformFileManager.h"
#include "foundation/io/ZarnithStream.h"

#include <vector>

ZUString gRunLogPath;

namespace
{
constexpr int32 kLineChunk = 1024;
// The run log's file writer, for its size cap.
ZUFileTextWriter* sRunLogWriter = nullptr;
}

ZUFileTextWriter::ZUFileTextWriter(const ZChar* inFilePath, int inIsUnicode)
    : mFileStream(gFileManager->OpenFileForWriting(inFilePath, ECOF_ShareRead)),
      mLock(gThreadManager->CreateLock()),
      mIsUnicode(inIsUnicode),
      mMaxBytes(kDefaultMaxBytes),
      mBytesWritten(0),
      mStopped(0)
{
  // A full disk stops the log, never the program.
  if (mFileStream)
    mFileStream->ReportWriteFailures();
  if (mFileStream && mIsUnicode)
  {
    uint8 mark[2] = {0xFF, 0xFE};
    mFileStream->SerializeBytes(mark, 2);
    // The byte-order mark counts towards the size cap too.
    mBytesWritten = 2;
  }
}

ZUFileTextWriter::~ZUFileTextWriter()
{
  // Clears the borrowed pointer, so a later ZFSetRunLogMaxBytes does nothing instead of reaching a
  // deleted writer.
  if (sRunLogWriter == this)
    sRunLogWriter = nullptr;
  delete mFileStream;
  mFileStream = nullptr;
  gThreadManager->DeleteLock(&mLock);
}

void ZUFileTextWriter::SetMaxBytes(int64 inMaxBytes)
{
  // WriteLine reads the cap under the same lock. A cap set below what is already written takes
  // effect at the next line, which is replaced by the stop notice.
  ZUScopedLock lock(mLock);
  mMaxBytes = inMaxBytes > 0 ? inMaxBytes : int64(kDefaultMaxBytes);
}

void ZUFileTextWriter::WriteLine(const ZChar* inText)
{
  ZUScopedLock lock(mLock);
  ZFAssert(mFileStream && mFileStream->IsOutput());
  if (mStopped)
    return;
  // A log that anyone can make this program write must not fill the disk.
  const int64 lineBytes = (int64(ZFStrLen(inText)) + 2) * (mIsUnicode ? 2 : 1);
  // The 2 in lineBytes is the line end: 10 characters count as 12 bytes, or 24 in Unicode. A line
  // that ends exactly on the cap is still written. The stop notice skips this test, so the file
  // can end slightly above the cap.
  if (mBytesWritten + lineBytes > mMaxBytes)
  {
    mStopped = 1;
    ZChar stop[256];
    ZFFormat(stop, 256, -1, u"The run log reached its size limit of %lld bytes: later lines are dropped.",
             (long long)mMaxBytes);
    WriteText(stop);
    return;
  }
  WriteText(inText);
  if (mFileStream->HasWriteFailed())
  {
    // Nothing here sets mStopped back to 0, so the user is told once per writer, not once per
    // line.
    mStopped = 1;
    const ZUString notice = ZUString::Format(u"The run log could not be written (error %d, is the disk full?): later lines are dropped.",
                                             mFileStream->GetWriteError());
    ZFTellUser(notice.GetCString());
  }
}

void ZUFileTextWriter::WriteText(const ZChar* inText)
{
  // Bytes go out in chunks through a stack buffer; the line end follows the last chunk.
  uint8 bytes[kLineChunk * 2 + 4];
  const ZChar* cursor = inText;
  bool atEnd = false;
  while (!atEnd)
  {
    uint32 count = 0;
    // One pass takes 2048 characters in byte mode or 1024 in Unicode, where count grows by two and
    // so meets the limit exactly. The 4 spare bytes of the buffer leave room for the longest line
    // end after a full chunk.
    while (*cursor && count < uint32(kLineChunk) * 2)
    {
      const ZChar c = *cursor++;
      bytes[count++] = uint8(c & 0xFF);
      if (mIsUnicode)
        bytes[count++] = uint8(c >> 8);
    }
    // Tested after the chunk, so a text that just fills the buffer gets its line end in the same
    // pass, and an empty text still writes a line end.
    if (!*cursor)
    {
      atEnd = true;
      static const uint8 kUnicodeEnd[4] = {0x0D, 0x00, 0x0A, 0x00};
      static const uint8 kByteEnd[2] = {0x0D, 0x0A};
      const uint8* end = mIsUnicode ? kUnicodeEnd : kByteEnd;
      for (int i = 0; i < (mIsUnicode ? 4 : 2); ++i)
        bytes[count++] = end[i];
    }
    mFileStream->SerializeBytes(bytes, count);
    mBytesWritten += count;
  }
  mFileStream->Flush();
}

void ZUDebugTextWriter::WriteLine(const ZChar* inText)
{
  ZChar stamp[64];
  ZFFormat(stamp, 64, -1, u"[%.3f] ", double(gTotalTime));
  ZFOutputDebugString(stamp);
  ZFOutputDebugString(inText);
  ZFOutputDebugString(u"\r\n");
}

void InitLogs()
{
  // Must come first, as the steps below already log through it. Lines printed before the file
  // writer is added reach only the debugger or console, not the run log.
  gTextWriter = new ZUMultiTextWriter;
  ZUString logFolder = ZUString::Format(u"%ls\\..\\Log", gFileManager->mRootFolder.GetCString());
  gFileManager->CreateFolder(logFolder.GetCString());

  // An attached debugger takes precedence: the console question is then not even asked.
  if (ZFIsDebuggerPresent())
    gTextWriter->AddWriter(new ZUDebugTextWriter);
  else if (ZFWantsConsoleLog())
    gTextWriter->AddWriter(new ZUConsoleTextWriter);

  // Each running instance takes the first run log no other instance holds.
  ZUFileTextWriter* fileWriter = nullptr;
  int32 logNumber = 0;
  for (; logNumber < 10; ++logNumber)
  {
    ZUString name = ZUString::Format(u"RunLog%d.txt", logNumber);
    ZUString path = gFileManager->GetLogFilePath(name.GetCString());
    ZFPrintf(gTextWriter, u"%ls", path.GetCString());
    fileWriter = new ZUFileTextWriter(path.GetCString(), 0);
    if (fileWriter->IsOpen())
      break;
    // A writer whose file did not open still owns a lock, which its destructor gives back before
    // the next number is tried.
    delete fileWriter;
    fileWriter = nullptr;
  }
  ZFAssert(logNumber <= 10);

  if (fileWriter)
  {
    // From here gTextWriter owns the writer and deletes it in ZFDestroyLogs; sRunLogWriter only
    // borrows it.
    gTextWriter->AddWriter(fileWriter);
    sRunLogWriter = fileWriter;
    gRunLogPath = gFileManager->GetLogFilePath(ZUString::Format(u"RunLog%d.txt", logNumber).GetCString());
  }
  else
    ZFPrintf(gTextWriter, u"No run log could be opened: running without one.");
  ZFPrintf(gTextWriter, u"Logs initted!");
}

void ZFSetRunLogMaxBytes(int64 inMaxBytes)
{
  if (sRunLogWriter)
    sRunLogWriter->SetMaxBytes(inMaxBytes);
}

void ZFDestroyLogs()
{
  delete gTextWriter;
  gTextWriter = nullptr;
  gRunLogPath = ZUString();
}

int ZFWantsConsoleLog()
{
  if (ZFIsOutsideConsoleWaiting())
    return 1;
  // A test run reports on standard output, so whoever started it sees the result.
  ZUString firstWord;
  const ZChar* cursor = gCommandLine.GetCString();
  ZFGetNextWord(firstWord, cursor);
  if (firstWord == u"test")
    return 1;
  // Unlike "test", which must be the first word, these may stand anywhere in the command line:
  // "compile worryfree" gives 0.
  return gCommandLine.Find(u"compile") != -1 && gCommandLine.Find(u"worryfree") == -1 ? 1 : 0;
}

ZUConsoleTextWriter::ZUConsoleTextWriter() : mStdOutHandle(((HANDLE)(LONG_PTR)-1)), mIsPipe(0)
{
  // Also sets mIsPipe, which picks the encoding in WriteLine and must go back to
  // ZFCloseConsoleOutput with the handle.
  mStdOutHandle = ZFOpenConsoleOutput(&mIsPipe);
  ZFAssert(mStdOutHandle != ((HANDLE)(LONG_PTR)-1));
}

ZUConsoleTextWriter::~ZUConsoleTextWriter()
{
  ZFCloseConsoleOutput(mStdOutHandle, mIsPipe);
  mStdOutHandle = ((HANDLE)(LONG_PTR)-1);
}

void ZUConsoleTextWriter::WriteLine(const ZChar* inText)
{
  const int32 length = ZFStrLen(inText);
  if (mIsPipe)
  {
    // The outside console reads UTF-16LE lines.
    std::vector<uint8> bytes(size_t(length) * 2 + 2);
    // Low byte first, then a bare line feed without a carriage return: "hi" goes out as the 6
    // bytes 68 00 69 00 0A 00.
    for (int32 i = 0; i < length; ++i)
    {
      bytes[size_t(i) * 2] = uint8(inText[i] & 0xFF);
      bytes[size_t(i) * 2 + 1] = uint8(inText[i] >> 8);
    }
    bytes[size_t(length) * 2] = 0x0A;
    bytes[size_t(length) * 2 + 1] = 0x00;
    ZFWriteConsoleOutput(mStdOutHandle, mIsPipe, bytes.data(), uint32(bytes.size()));
  }
  else
  {
    // Sized to the line, so no line is too long for the console.
    std::vector<char> text(size_t(length) + 2);
    ZFWideToNarrow(inText, text.data(), length + 2);
    // The line feed takes the place of the terminator, and the write below sends length + 1 bytes:
    // "hi" goes out as 3 bytes with no zero behind them.
    text[size_t(length)] = '\n';
    ZFWriteConsoleOutput(mStdOutHandle, mIsPipe, text.data(), uint32(length) + 1);
  }
}
