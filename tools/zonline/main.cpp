// The online service for programs on this machine: zonline [--port N] [--idle-exit SECONDS].
// It listens on 127.0.0.1 only; see compat/CompatOnlineService.h for what it does and does not.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compat/CompatOnlineService.h"

int main(int argc, char** argv)
{
  long port = 0;
  long idleExit = 0;
  for (int i = 1; i < argc; ++i)
  {
    const bool hasValue = i + 1 < argc;
    char* end = nullptr;
    if (std::strcmp(argv[i], "--port") == 0 && hasValue)
      port = std::strtol(argv[++i], &end, 10);
    else if (std::strcmp(argv[i], "--idle-exit") == 0 && hasValue)
      idleExit = std::strtol(argv[++i], &end, 10);
    else
    {
      std::fprintf(stderr, "usage: zonline [--port N] [--idle-exit SECONDS]\n");
      return 2;
    }
    if (*end != '\0' || port < 0 || port > 65535 || idleExit < 0)
    {
      std::fprintf(stderr, "zonline: bad value %s\n", argv[i]);
      return 2;
    }
  }
  return COSServeLoopback(uint16_t(port), int(idleExit));
}
