/*
 * Offers file and folder operations on plain Linux descriptors to callers that use engine paths,
 * which are UTF-16 with backslashes and careless about letter case. Functions that open or change
 * something by path first pass it through CFToHostPath, which turns the slashes, collapses dots
 * and looks up the real spelling on disk. Failures are returned as -1, false or an empty string
 * with the cause left in errno, so error paths save errno around their cleanup and CFGetLastError
 * must be asked right away. A process-wide set of test faults can make writes, syncs and moves
 * fail on purpose.
 */
#include "compat/CompatFile.h"

#include "compat/CompatText.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// Folds only A to Z, independent of the locale. Bytes of multi-byte UTF-8 characters pass
// unchanged, so accented letters must match exactly.
char FoldAscii(char inC)
{
  return (inC >= 'A' && inC <= 'Z') ? char(inC - 'A' + 'a') : inC;
}

bool EqualsIgnoringCase(const std::string& inA, const char* inB)
{
  size_t i = 0;
  for (; i < inA.size() && inB[i]; ++i)
  {
    if (FoldAscii(inA[i]) != FoldAscii(inB[i]))
      return false;
  }
  // Both must end together: "log" against "logs" leaves the loop at 3 with an "s" remaining, so
  // they differ.
  return i == inA.size() && inB[i] == 0;
}

bool Exists(const std::string& inPath)
{
  struct stat st;
  // lstat looks at the entry itself, so a link whose target is gone still counts as existing and
  // keeps its spelling.
  return lstat(inPath.c_str(), &st) == 0;
}

// Replaces the components of a path that do not exist as written by an entry of the same
// folder that differs only in letter case. The first missing component without such an
// entry ends the search; the rest is kept as given (it may be a name about to be created).
std::string ResolveCase(const std::string& inPath)
{
  if (inPath.empty() || Exists(inPath))
    return inPath;

  std::string resolved;
  size_t pos = 0;
  if (inPath[0] == '/')
  {
    resolved = "/";
    pos = 1;
  }
  // Goes from left to right, with resolved holding the part already matched to the disk. For
  // "/Data/LOG.txt" where only "/data/log.txt" exists, "Data" is replaced first and "LOG.txt" is
  // then looked up in "/data/".
  while (pos <= inPath.size())
  {
    size_t end = inPath.find('/', pos);
    if (end == std::string::npos)
      end = inPath.size();
    std::string part = inPath.substr(pos, end - pos);
    std::string candidate = resolved + part;
    if (!part.empty() && part != "." && part != ".." && !Exists(candidate))
    {
      // The first component of a relative path is looked up in the working folder, but resolved
      // stays empty, so the result remains relative.
      std::string folder = resolved.empty() ? std::string(".") : resolved;
      bool found = false;
      if (DIR* dir = opendir(folder.c_str()))
      {
        std::vector<std::string> matches;
        while (dirent* entry = readdir(dir))
        {
          if (EqualsIgnoringCase(part, entry->d_name))
            matches.push_back(entry->d_name);
        }
        closedir(dir);
        if (!matches.empty())
        {
          // Several spellings may exist on a case-sensitive host: take a fixed one.
          std::sort(matches.begin(), matches.end());
          candidate = resolved + matches.front();
          found = true;
        }
      }
      // Also reached when the folder could not be opened. The remaining text is appended from pos,
      // so later components keep the caller's case.
      if (!found)
        return resolved + inPath.substr(pos);
    }
    resolved = candidate;
    if (end == inPath.size())
      break;
    resolved += '/';
    pos = end + 1;
  }
  return resolved;
}

// Resolves "." and ".." by the text alone, as the engine's paths expect ("bin\..\Log" names
// the Log folder beside bin whether or not every folder on the way exists). Leading ".." of
// a relative path stay; ".." at the root stays at the root.
std::string CollapseDots(const std::string& inPath)
{
  const bool absolute = !inPath.empty() && inPath[0] == '/';
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= inPath.size())
  {
    size_t end = inPath.find('/', pos);
    if (end == std::string::npos)
      end = inPath.size();
    std::string part = inPath.substr(pos, end - pos);
    if (part == "..")
    {
      // "bin/../Log" drops "bin" and leaves "Log". A ".." already kept must not be removed by the
      // next one, so "../../a" stays whole, while "/../a" becomes "/a".
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (!absolute)
        parts.push_back(part);
    }
    else if (!part.empty() && part != ".")
    {
      parts.push_back(part);
    }
    pos = end + 1;
  }
  std::string out;
  if (absolute)
    out.push_back('/');
  for (size_t i = 0; i < parts.size(); ++i)
  {
    if (i > 0)
      out += '/';
    out += parts[i];
  }
  // An empty path or one like "a/.." ends up without parts and names the current folder.
  if (out.empty())
    out.push_back('.');
  return out;
}

std::u16string ToEnginePath(const std::string& inHostPath)
{
  std::u16string out = CFUtf8ToWide(inHostPath.c_str());
  std::replace(out.begin(), out.end(), u'/', u'\\');
  return out;
}

// Keeps a name without its own folder usable as a folder pattern ("*.*" is "every name").
std::string HostPattern(const char16_t* inPattern)
{
  std::string pattern = CFWideToUtf8(inPattern);
  // For fnmatch "*.*" needs a dot in the name and would miss "Makefile". Only this exact pattern
  // is changed.
  if (pattern == "*.*")
    pattern = "*";
  return pattern;
}

bool LessIgnoringCase(const CFFolderEntry& inA, const CFFolderEntry& inB)
{
  const std::u16string& a = inA.mName;
  const std::u16string& b = inB.mName;
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
  {
    char16_t ca = (a[i] >= u'A' && a[i] <= u'Z') ? char16_t(a[i] - u'A' + u'a') : a[i];
    char16_t cb = (b[i] >= u'A' && b[i] <= u'Z') ? char16_t(b[i] - u'A' + u'a') : b[i];
    if (ca != cb)
      return ca < cb;
  }
  // Reached when one name is the start of the other, apart from case. The shorter goes first, and
  // names differing only in case fall back to the exact order ("Log" before "log"), so the sorting
  // does not depend on the order of the listing.
  if (a.size() != b.size())
    return a.size() < b.size();
  return a < b;
}
}  // namespace

std::string CFToHostPath(const char16_t* inPath)
{
  std::string path = CFWideToUtf8(inPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  // Dots go first, so that a folder cancelled by ".." need not exist for the case lookup to get
  // past it.
  return ResolveCase(CollapseDots(path));
}

int CFOpenForReading(const char16_t* inPath)
{
  int fd = open(CFToHostPath(inPath).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return -1;
  struct stat st;
  // Opening a folder for reading succeeds on Linux, so the kind is checked on the open descriptor
  // and a folder is refused.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
  {
    int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    close(fd);
    // close may change errno, so the first cause is put back for the caller.
    errno = error;
    return -1;
  }
  return fd;
}

int CFOpenForWriting(const char16_t* inPath)
{
  // No O_TRUNC: the file is emptied only once this writer holds the lock.
  int fd = open(CFToHostPath(inPath).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0)
    return -1;
  int rc;
  do
  {
    // Does not wait: when another writer holds the lock this fails at once and the file keeps its
    // content. The lock is advisory, binds only those who also use flock, and lasts until the
    // descriptor and its duplicates are closed.
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0 || ftruncate(fd, 0) != 0)
  {
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

bool CFSeek(int inFile, int64_t inDistance, int inOrigin, int64_t* outNewPos)
{
  // Indexed by inOrigin: 0 start, 1 current position, 2 end. Distance -10 with origin 2 in a file
  // of 100 bytes gives position 90.
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  off_t pos = -1;
  if (inOrigin >= 0 && inOrigin <= 2)
    pos = lseek(inFile, off_t(inDistance), kWhence[inOrigin]);
  else
    errno = EINVAL;
  // Written on failure too, as -1.
  if (outNewPos)
    *outNewPos = pos;
  return pos >= 0;
}

bool CFRead(int inFile, void* outData, uint32_t inCount, uint64_t* outCountRead)
{
  uint64_t done = 0;
  bool ok = true;
  // A single read may return less than asked, so it goes on until the count is met or the end is
  // reached. The end of the file is no error: asking for 100 bytes with 60 left returns true and a
  // count of 60.
  while (done < inCount)
  {
    ssize_t n = read(inFile, static_cast<char*>(outData) + done, inCount - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      ok = false;
    if (n <= 0)
      break;
    done += uint64_t(n);
  }
  if (outCountRead)
    *outCountRead = done;
  return ok;
}

namespace
{
// Bits of the ECFTF_ values. Relaxed order is enough because no other data is published through
// this variable.
std::atomic<int> sTestFaults{0};

bool HasTestFault(int inFault)
{
  return (sTestFaults.load(std::memory_order_relaxed) & inFault) != 0;
}
}  // namespace

void CFSetTestFaults(int inFaults)
{
  // Replaces the whole set instead of adding to it; 0 turns all faults off.
  sTestFaults.store(inFaults, std::memory_order_relaxed);
}

bool CFWrite(int inFile, const void* inData, uint32_t inCount, uint64_t* outCountWritten)
{
  if (HasTestFault(ECFTF_FailWrites) && inCount > 0)
  {
    if (outCountWritten)
      *outCountWritten = 0;
    errno = ENOSPC;
    return false;
  }
  uint64_t done = 0;
  bool ok = true;
  while (done < inCount)
  {
    ssize_t n = write(inFile, static_cast<const char*>(inData) + done, inCount - done);
    if (n < 0 && errno == EINTR)
      continue;
    // A write of 0 bytes counts as a failure, otherwise the loop could go round without progress.
    // The count below still tells how much went out before it.
    if (n <= 0)
    {
      ok = false;
      break;
    }
    done += uint64_t(n);
  }
  if (outCountWritten)
    *outCountWritten = done;
  return ok;
}

bool CFFlush(int inFile)
{
  // CFWrite hands its bytes straight to the kernel and keeps no buffer, so this only checks that
  // the descriptor is open. Getting data onto the disk is the work of CFSyncData.
  return fcntl(inFile, F_GETFD) != -1;
}

bool CFSyncData(int inFile)
{
  if (HasTestFault(ECFTF_FailSyncs))
  {
    errno = EIO;
    return false;
  }
  // Waits for the content and for the metadata needed to read it back, such as a new size, but not
  // necessarily for the time stamps.
  return fdatasync(inFile) == 0;
}

bool CFClose(int inFile)
{
  // Linux releases the descriptor even when close reports EINTR: never retry.
  return close(inFile) == 0 || errno == EINTR;
}

bool CFGetFileSize(int inFile, uint64_t* outSize)
{
  struct stat st;
  if (fstat(inFile, &st) != 0)
    return false;
  *outSize = uint64_t(st.st_size);
  return true;
}

bool CFGetWriteTime(int inFile, int64_t* outUnixSeconds)
{
  struct stat st;
  if (fstat(inFile, &st) != 0)
    return false;
  *outUnixSeconds = int64_t(st.st_mtime);
  return true;
}

bool CFDeleteFile(const char16_t* inPath)
{
  return unlink(CFToHostPath(inPath).c_str()) == 0;
}

bool CFCreateFolder(const char16_t* inPath)
{
  // Creates the last folder only; its parent must exist. Because of the case lookup, asking for
  // "LOG" beside an existing "log" fails with EEXIST.
  return mkdir(CFToHostPath(inPath).c_str(), 0777) == 0;
}

bool CFMoveFile(const char16_t* inFrom, const char16_t* inTo, bool inReplace)
{
  if (HasTestFault(ECFTF_FailMoves))
  {
    errno = EIO;
    return false;
  }
  std::string from = CFToHostPath(inFrom);
  std::string to = CFToHostPath(inTo);
  if (inReplace)
    return rename(from.c_str(), to.c_str()) == 0;
#ifdef SYS_renameat2
  constexpr unsigned kNoReplace = 1;  // RENAME_NOREPLACE
  if (syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), kNoReplace) == 0)
    return true;
  // Only "not supported" answers go on to the fallback. Others, such as EEXIST for a target
  // already there, are final.
  if (errno != EINVAL && errno != ENOSYS)
    return false;
#endif
  // File systems without the no-replace rename: a hard link fails on an existing target.
  if (link(from.c_str(), to.c_str()) != 0)
    return false;
  // Between link and unlink the file has both names.
  return unlink(from.c_str()) == 0;
}

bool CFSetWorkingFolder(const char16_t* inPath)
{
  // Changes the folder for the whole process, so relative paths used by other threads move with
  // it.
  return chdir(CFToHostPath(inPath).c_str()) == 0;
}

std::u16string CFGetFullPath(const char16_t* inPath)
{
  std::string path = CFWideToUtf8(inPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  // A relative path is put behind the working folder: "..\Log" in "/srv/game/bin" gives
  // "\srv\game\Log". An empty path gives the working folder itself.
  if (path.empty() || path[0] != '/')
  {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof(cwd)))
      return std::u16string();
    path = std::string(cwd) + "/" + path;
  }
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= path.size())
  {
    size_t end = path.find('/', pos);
    if (end == std::string::npos)
      end = path.size();
    std::string part = path.substr(pos, end - pos);
    // Works on the text alone, without asking the disk: the target need not exist and the case is
    // kept as given. A ".." at the root is dropped.
    if (part == "..")
    {
      if (!parts.empty())
        parts.pop_back();
    }
    else if (!part.empty() && part != ".")
    {
      parts.push_back(part);
    }
    pos = end + 1;
  }
  std::string full;
  for (const std::string& part : parts)
    full += "/" + part;
  if (full.empty())
    full.push_back('/');
  return ToEnginePath(full);
}

std::u16string CFGetExecutablePath()
{
  char buffer[PATH_MAX + 1];
  // readlink adds no terminating zero, hence the extra byte in the buffer and the zero set below.
  ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
  if (n <= 0)
    return std::u16string();
  buffer[n] = 0;
  return ToEnginePath(buffer);
}

bool CFListFolder(const char16_t* inFolder, const char16_t* inPattern, std::vector<CFFolderEntry>& outEntries)
{
  std::string folder = CFToHostPath(inFolder);
  if (folder.empty())
    folder = ".";
  DIR* dir = opendir(folder.c_str());
  if (!dir)
    return false;
  std::string pattern = HostPattern(inPattern);
  std::vector<CFFolderEntry> found;
  while (dirent* entry = readdir(dir))
  {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
      continue;
    // Ignores letter case, and without FNM_PERIOD names starting with a dot match "*" as well.
    if (fnmatch(pattern.c_str(), entry->d_name, FNM_CASEFOLD) != 0)
      continue;
    CFFolderEntry item;
    item.mName = CFUtf8ToWide(entry->d_name);
    // The name exactly as the file system holds it, beside the converted one in mName.
    item.mHostName = entry->d_name;
    if (entry->d_type == DT_DIR)
    {
      item.mIsFolder = true;
    }
    else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
    {
      // The kind is not in the listing (or the entry is a link): ask for the target's.
      struct stat st;
      std::string full = folder + "/" + entry->d_name;
      // A link to a folder counts as a folder; a link without a target makes stat fail and is
      // listed as no folder.
      item.mIsFolder = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    found.push_back(std::move(item));
  }
  closedir(dir);
  std::sort(found.begin(), found.end(), LessIgnoringCase);
  // Appended after whatever the caller already had; only the new entries are sorted among
  // themselves. If the folder cannot be opened, the list is left alone.
  outEntries.insert(outEntries.end(), found.begin(), found.end());
  return true;
}

int CFGetLastError()
{
  // errno belongs to the calling thread and later calls may overwrite it, so ask on the same
  // thread directly after the failure.
  return errno;
}
