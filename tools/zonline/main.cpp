// The online service for programs on this machine:
//   zonline [--port N] [--idle-exit SECONDS] [--definitions FILE] [--friends FILE] [--store FILE]
// It listens on 127.0.0.1 only; see compat/CompatOnlineService.h for what it does and does not.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "compat/CompatOnlineService.h"

// Command-line start of the loopback online service. It parses the options, loads the optional
// definitions and friends files into one COOnlineService, sets its store path and hands control to
// COSServeLoopback, whose result becomes the exit code. Bad arguments or failed setup end the
// program with 2 before any serving starts.
int main(int argc, char** argv)
{
  long port = 0;
  long idleExit = 0;
  std::string definitions;
  std::string friends;
  std::string store;
  for (int i = 1; i < argc; ++i)
  {
    // An option that stands last without a value matches no branch below and so ends in the usage
    // message.
    const bool hasValue = i + 1 < argc;
    char* end = nullptr;
    // The path options parse no number, so they point end here; the check after the chain
    // dereferences end, which starts out null.
    static char sEmpty[] = "";
    if (std::strcmp(argv[i], "--port") == 0 && hasValue)
      port = std::strtol(argv[++i], &end, 10);
    else if (std::strcmp(argv[i], "--idle-exit") == 0 && hasValue)
      idleExit = std::strtol(argv[++i], &end, 10);
    else if (std::strcmp(argv[i], "--definitions") == 0 && hasValue)
      definitions = argv[++i], end = sEmpty;
    else if (std::strcmp(argv[i], "--friends") == 0 && hasValue)
      friends = argv[++i], end = sEmpty;
    else if (std::strcmp(argv[i], "--store") == 0 && hasValue)
      store = argv[++i], end = sEmpty;
    else
    {
      std::fprintf(stderr, "usage: zonline [--port N] [--idle-exit SECONDS] [--definitions FILE] [--friends FILE] "
                           "[--store FILE]\n");
      return 2;
    }
    // strtol leaves end at the first character it did not use, so 80x stops at the x and is
    // rejected. By now argv[i] is the value, which is what the message prints.
    if (*end != '\0' || port < 0 || port > 65535 || idleExit < 0)
    {
      std::fprintf(stderr, "zonline: bad value %s\n", argv[i]);
      return 2;
    }
  }
  COOnlineService service;
  std::string error;
  if (!definitions.empty())
  {
    std::ifstream file(definitions, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    // If the file could not be opened, LoadDefinitions is not called and the message ends with an
    // empty error text.
    if (!file || !service.LoadDefinitions(text.str(), error))
    {
      std::fprintf(stderr, "zonline: cannot use the definitions %s %s\n", definitions.c_str(), error.c_str());
      return 2;
    }
  }
  if (!friends.empty())
  {
    std::ifstream file(friends, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    if (!file || !service.LoadFriends(text.str(), error))
    {
      std::fprintf(stderr, "zonline: cannot use the friends %s %s\n", friends.c_str(), error.c_str());
      return 2;
    }
  }
  if (!service.SetStorePath(store, error))
  {
    std::fprintf(stderr, "zonline: %s\n", error.c_str());
    return 2;
  }
  // The parsing loop held port to 0 to 65535, so this cast loses nothing.
  return COSServeLoopback(service, uint16_t(port), int(idleExit));
}
