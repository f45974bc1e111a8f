/*
 * Finds, opens and writes to the socket of an outside console, and writes to standard output
 * through the same loop. The path is built first and is empty unless the runtime folder passes its
 * checks; opening then checks the socket entry and, once connected, the process behind it. The
 * descriptor handed out belongs to the caller until it is closed here.
 */
#include "compat/CompatConsole.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
bool WriteAll(int inFile, const void* inData, size_t inLength, bool inIsSocket)
{
  const char* bytes = static_cast<const char*>(inData);
  while (inLength > 0)
  {
    ssize_t n = inIsSocket ? send(inFile, bytes, inLength, MSG_NOSIGNAL) : write(inFile, bytes, inLength);
    // A signal that arrives before anything was written is no failure; a short write just goes
    // round again with the rest.
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    bytes += n;
    inLength -= size_t(n);
  }
  return true;
}

bool IsPrivateToUs(const struct stat& inStat)
{
  // Mode 0700 passes; 0750 leaves 050 under the mask and fails.
  return inStat.st_uid == getuid() && (inStat.st_mode & 077) == 0;
}
}  // namespace

int CFGetProcessId()
{
  return int(getpid());
}

std::string CFConsolePipePath(int inPid)
{
  const char* folder = std::getenv("XDG_RUNTIME_DIR");
  if (!folder || folder[0] != '/')
    return std::string();
  struct stat st;
  if (lstat(folder, &st) != 0 || !S_ISDIR(st.st_mode) || !IsPrivateToUs(st))
    return std::string();
  std::string path = std::string(folder) + "/zarnith-" + std::to_string(inPid) + "-cout";
  // The terminating zero must fit in sun_path as well, hence >= and the size + 1 copied when
  // connecting.
  if (path.size() >= sizeof(sockaddr_un::sun_path))
    return std::string();
  return path;
}

int CFOpenConsolePipe(int inPid)
{
  std::string path = CFConsolePipePath(inPid);
  if (path.empty())
    return -1;
  // Links are refused: the entry itself must be our private socket.
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || !IsPrivateToUs(st))
    return -1;

  int pipe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (pipe < 0)
    return -1;
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ucred peer = {};
  socklen_t peerLength = sizeof(peer);
  // The entry could be replaced between lstat and connect, so the kernel is asked who is really at
  // the other end.
  if (connect(pipe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      getsockopt(pipe, SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) != 0 || peer.uid != getuid())
  {
    close(pipe);
    return -1;
  }
  shutdown(pipe, SHUT_RD);
  return pipe;
}

bool CFWriteConsolePipe(int inPipe, const void* inData, size_t inLength)
{
  return WriteAll(inPipe, inData, inLength, true);
}

void CFCloseConsolePipe(int inPipe)
{
  if (inPipe >= 0)
    close(inPipe);
}

bool CFWriteStdOut(const void* inData, size_t inLength)
{
  return WriteAll(STDOUT_FILENO, inData, inLength, false);
}
