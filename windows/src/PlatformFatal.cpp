// Provisional fatal stop until the log and the crash report exist: the text goes to stderr and
// the process ends. Formats only what the narrow printf understands the same way (no %ls).
#include "GlobalFunctions.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

int ZFFatalError(const ZChar* inFormat, ...)
{
  char format[1024];
  std::size_t i = 0;
  for (; inFormat[i] && i + 1 < sizeof(format); ++i)
    format[i] = inFormat[i] < 0x100 ? char(inFormat[i]) : '?';
  format[i] = 0;

  char text[2049];
  va_list args;
  va_start(args, inFormat);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  std::fprintf(stderr, "%s\n", text);
  std::abort();
}
