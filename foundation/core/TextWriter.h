// Log writers: the global fan-out writer gTextWriter and the base of every sink.
#pragma once

#include <cstdarg>

#include "foundation/core/Array.h"
#include "foundation/core/ZarnithTypes.h"

class ZUTextWriter
{
public:
  virtual ~ZUTextWriter();
  // Writes one line; the sink adds its own line end.
  virtual void WriteLine(const ZChar* inText) = 0;
  // Widens through the platform code page; an empty text writes nothing.
  void WriteLine(const char* inText);
};

// Hands every line to each of its writers, which it owns.
class ZUMultiTextWriter : public ZUTextWriter
{
public:
  ~ZUMultiTextWriter() override;
  using ZUTextWriter::WriteLine;
  void WriteLine(const ZChar* inText) override;
  void AddWriter(ZUTextWriter* inWriter);

  ZUArray<ZUTextWriter*> mWriters;
};

// The global log; null before the logs are made and after they are destroyed.
extern ZUMultiTextWriter* gTextWriter;
// When 0, lines skip the writers and go to the debugger output alone.
extern int gLogEnabled;

// Formats (at most 2048 characters) and writes one line; does nothing for a null writer.
void ZFPrintf(ZUTextWriter* inWriter, const ZChar* inFormat, ...);
// The same with the arguments already gathered.
void ZFVPrintf(ZUTextWriter* inWriter, const ZChar* inFormat, va_list inArgs);
// Writes the formatted line unless this function already wrote the same text in this run: a
// warning about one object's data (its path in the text) shows once however often it is met.
// Texts, not addresses, are remembered, so an object made where a freed one was still gets its
// line. At most 1024 texts are remembered; later new texts are dropped, so data that trips over
// and over cannot grow the log or the memory without bound.
void ZFPrintfOnce(ZUTextWriter* inWriter, const ZChar* inFormat, ...);
