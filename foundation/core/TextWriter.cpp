/*
 * Formats log lines into a stack buffer and hands each to a writer's WriteLine. The multi writer
 * passes a line on to its sinks in the order they were added, or, with gLogEnabled at 0, sends it
 * with a time stamp to the debugger output instead. A null writer is ignored by the printing
 * functions, so they can be called while gTextWriter is null.
 */
#include "foundation/core/TextWriter.h"

#include <cstdarg>
#include <mutex>
#include <string>
#include <unordered_set>

#include "foundation/core/Clock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextFormat.h"
#include "foundation/core/ZUString.h"

ZUMultiTextWriter* gTextWriter = nullptr;
int gLogEnabled = 1;

ZUTextWriter::~ZUTextWriter() = default;

void ZUTextWriter::WriteLine(const char* inText)
{
  const ZUString text(inText);
  if (text.GetStringLength() > 0)
    WriteLine(text.GetCString());
}

ZUMultiTextWriter::~ZUMultiTextWriter()
{
  for (int32 i = 0; i < mWriters.GetLength(); ++i)
    delete mWriters[i];
  mWriters.Clear();
}

void ZUMultiTextWriter::WriteLine(const ZChar* inText)
{
  if (gLogEnabled)
  {
    for (int32 i = 0; i < mWriters.GetLength(); ++i)
      mWriters[i]->WriteLine(inText);
    return;
  }
  ZChar stamp[64];
  ZFFormat(stamp, 64, -1, u"[%f] ", static_cast<double>(ZFGetTimeFloat()));
  ZFOutputDebugString(stamp);
  ZFOutputDebugString(inText);
  ZFOutputDebugString(u"\r\n");
}

void ZUMultiTextWriter::AddWriter(ZUTextWriter* inWriter)
{
  // Ownership passes here: the destructor deletes each entry, so a writer must come from new and
  // be added once.
  mWriters.Append(inWriter);
}

void ZFPrintf(ZUTextWriter* inWriter, const ZChar* inFormat, ...)
{
  va_list args;
  va_start(args, inFormat);
  ZFVPrintf(inWriter, inFormat, args);
  va_end(args);
}

void ZFVPrintf(ZUTextWriter* inWriter, const ZChar* inFormat, va_list inArgs)
{
  if (!inWriter)
    return;
  ZChar text[4096];
  ZFVFormat(text, 4096, 2048, inFormat, inArgs);
  inWriter->WriteLine(text);
}

void ZFPrintfOnce(ZUTextWriter* inWriter, const ZChar* inFormat, ...)
{
  if (!inWriter)
    return;
  ZChar text[4096];
  va_list args;
  va_start(args, inFormat);
  ZFVFormat(text, 4096, 2048, inFormat, args);
  va_end(args);
  static std::mutex sMutex;
  static std::unordered_set<std::u16string> sWritten;
  {
    std::lock_guard<std::mutex> lock(sMutex);
    // The size is tested first, so a full set takes no more texts.
    if (sWritten.size() >= 1024 || !sWritten.insert(text).second)
      return;
  }
  // Written after the lock is released, so a slow sink does not hold up other threads' checks.
  inWriter->WriteLine(text);
}
