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
