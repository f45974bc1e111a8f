// Death tests match a dying process's output with a regular expression; fatal texts quote code
// full of its special characters. Their children run the test again from the start in a new
// process: files the parent wrote are found through a folder named in the environment.
#pragma once

#include <stdlib.h>

#include <string>

// inText as a regular expression matching exactly that text.
inline std::string ZTEscapeRegex(const std::string& inText)
{
  std::string escaped;
  for (char c : inText)
  {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
      escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// The folder a death test's parent and children share: the parent names its own temporary
// folder in inVariable, a child takes the parent's.
class ZTDeathTestRoot
{
public:
  void Claim(const char* inVariable, const std::string& inOwnFolder)
  {
    mVariable = inVariable;
    if (!getenv(inVariable))
    {
      setenv(inVariable, inOwnFolder.c_str(), 1);
      mOwns = true;
    }
    mPath = getenv(inVariable);
  }
  void Release()
  {
    if (mOwns)
      unsetenv(mVariable);
    mOwns = false;
  }
  const std::string& Path() const { return mPath; }

private:
  const char* mVariable = nullptr;
  std::string mPath;
  bool mOwns = false;
};
