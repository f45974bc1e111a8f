// The replay driver: runs every file of a target's checked-in corpus through the target, so
// that an input that once found a fault keeps passing. Usage: fuzz_replay TARGET FOLDER...
// (fuzz_replay --make-seeds FOLDER writes the seed corpora.)
#include "tests/fuzz/FuzzTarget.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "foundation/core/FoundationInit.h"

namespace
{
std::map<std::string, ZTFuzzEntry>& Targets()
{
  static std::map<std::string, ZTFuzzEntry> sTargets;
  return sTargets;
}
}  // namespace

ZTFuzzRegistration::ZTFuzzRegistration(const char* inName, ZTFuzzEntry inEntry)
{
  Targets()[inName] = inEntry;
}

void ZTMakeSeeds(const char* inFolder);

int main(int argc, char** argv)
{
  if (argc == 3 && std::string(argv[1]) == "--make-seeds")
  {
    ZTMakeSeeds(argv[2]);
    return 0;
  }
  if (argc < 3)
  {
    std::fprintf(stderr, "usage: %s TARGET FOLDER...\n", argv[0]);
    return 2;
  }
  const auto target = Targets().find(argv[1]);
  if (target == Targets().end())
  {
    std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
    return 2;
  }
  std::vector<std::filesystem::path> files;
  for (int i = 2; i < argc; ++i)
  {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(argv[i], error))
      if (entry.is_regular_file())
        files.push_back(entry.path());
    if (error)
    {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 2;
    }
  }
  if (files.empty())
  {
    std::fprintf(stderr, "empty corpus for %s\n", argv[1]);
    return 2;
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files)
  {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A copy of exactly the input's size: a read past its end is a sanitizer finding.
    uint8_t* data = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    std::copy(bytes.begin(), bytes.end(), data);
    target->second(data, bytes.size());
    std::free(data);
  }
  std::printf("%s: %zu inputs replayed\n", argv[1], files.size());
  return 0;
}
