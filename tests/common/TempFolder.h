// A folder made for one test under the system's temporary folder, removed with everything
// in it when the test ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempFolder
{
public:
  TempFolder()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "zarnith-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (made)
      mPath = made;
  }
  ~TempFolder()
  {
    std::error_code ignored;
    if (!mPath.empty())
      std::filesystem::remove_all(mPath, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return mPath; }
  std::string operator/(const std::string& inName) const { return mPath + "/" + inName; }

  // Writes a file (making its folders) and returns its host path.
  std::string Write(const std::string& inName, const std::string& inBytes) const
  {
    std::filesystem::path path = std::filesystem::path(mPath) / inName;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << inBytes;
    return path.string();
  }
  std::string Read(const std::string& inName) const
  {
    std::ifstream in(std::filesystem::path(mPath) / inName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& inName) const
  {
    return std::filesystem::exists(std::filesystem::path(mPath) / inName);
  }

private:
  std::string mPath;
};

// Test paths are plain ASCII: widen them byte by byte.
inline std::u16string Wide(const std::string& inText)
{
  return std::u16string(inText.begin(), inText.end());
}
