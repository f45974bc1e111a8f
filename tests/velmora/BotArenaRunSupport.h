// What the bot arena's runs share: the bot names of the game's Config and the console's answers
// read back from a run's log.
#pragma once

#include <cstddef>
#include <regex>
#include <string>
#include <vector>

namespace zt_bot_arena_run
{
// The values of [ArvBotNames] and [KetBotNames] in an ini text.
inline std::vector<std::string> BotNames(const std::string& inConfig)
{
  std::vector<std::string> names;
  bool inNames = false;
  static const std::regex header("^\\[(.*)\\]\\s*$");
  static const std::regex entry("^[^=\\s]+\\s*=\\s*(.*?)\\s*$");
  size_t at = 0;
  while (at < inConfig.size())
  {
    size_t end = inConfig.find('\n', at);
    if (end == std::string::npos)
      end = inConfig.size();
    std::string line = inConfig.substr(at, end - at);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    std::smatch match;
    if (std::regex_match(line, match, header))
      inNames = match[1] == "ArvBotNames" || match[1] == "KetBotNames";
    else if (inNames && std::regex_match(line, match, entry))
      names.push_back(match[1]);
    at = end + 1;
  }
  return names;
}

// The console's answers after inFrom, each on a line of its own, in order: every pattern is
// searched from the end of the one before; an empty answer marks a pattern not found.
inline std::vector<std::string> Answers(const std::string& inLog, size_t inFrom,
                                        const std::vector<std::string>& inPatterns)
{
  std::vector<std::string> answers;
  auto from = inLog.cbegin() + static_cast<std::ptrdiff_t>(inFrom);
  for (const std::string& pattern : inPatterns)
  {
    std::smatch match;
    if (!std::regex_search(from, inLog.cend(), match, std::regex("\n(" + pattern + ")\r?\n")))
    {
      answers.emplace_back();
      continue;
    }
    answers.push_back(match[1]);
    from = match[0].second - 1;
  }
  return answers;
}
}  // namespace zt_bot_arena_run
