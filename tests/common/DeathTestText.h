// Death tests match a dying process's output with a regular expression; fatal texts quote code
// full of its special characters.
#pragma once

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
