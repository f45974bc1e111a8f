// Captures log lines for the duration of a test: gTextWriter is replaced by a writer that
// keeps every line, and restored afterwards.
#pragma once

#include <string>
#include <vector>

#include "foundation/core/TextWriter.h"

class ZTestLineWriter : public ZUTextWriter
{
public:
  explicit ZTestLineWriter(std::vector<std::u16string>* outLines) : mLines(outLines) {}
  using ZUTextWriter::WriteLine;
  void WriteLine(const ZChar* inText) override { mLines->push_back(inText); }

private:
  std::vector<std::u16string>* mLines;
};

class ZTestLogCapture
{
public:
  ZTestLogCapture() : mSaved(gTextWriter)
  {
    gTextWriter = new ZUMultiTextWriter;
    gTextWriter->AddWriter(new ZTestLineWriter(&mLines));
  }
  ~ZTestLogCapture()
  {
    delete gTextWriter;
    gTextWriter = mSaved;
  }
  ZTestLogCapture(const ZTestLogCapture&) = delete;
  ZTestLogCapture& operator=(const ZTestLogCapture&) = delete;

  const std::vector<std::u16string>& Lines() const { return mLines; }

private:
  ZUMultiTextWriter* mSaved;
  std::vector<std::u16string> mLines;
};

// Readable failure messages for UTF-16 text.
inline std::string ZTestNarrow(const std::u16string& inText)
{
  std::string result;
  for (char16_t c : inText)
    result += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
  return result;
}
