// What the bot arena's runs share: one run of BotArena, the bot names of the game's Config and
// the console's answers read back from a run's log.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <regex>
#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"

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
// BotArena on inTree for inFrames frames at the fixed frame step with inCommands (console words by
// frame). The run's log, or empty when the run did not end by itself; *outLoaded is where the
// sector had loaded (npos when it never did). A clean exit and no designer message are expected.
inline std::string RunBotArena(const std::filesystem::path& inTree, int inFrames, const std::string& inCommands,
                               size_t* outLoaded)
{
  using namespace zt_program_run;
  *outLoaded = std::string::npos;
  ZTProgramRun run;
  if (!run.Start(inTree, {"BotArena"},
                 ZTRunEnvironment(inTree, {"ZARNITH_QUIT_AFTER_FRAMES=" + std::to_string(inFrames),
                                           "ZARNITH_FIXED_FRAME_SECONDS=0.0166667",
                                           "ZARNITH_TEST_COMMANDS=" + inCommands})))
  {
    ADD_FAILURE() << "BotArena did not start";
    return std::string();
  }
  int status = 0;
  if (!run.WaitForEnd(Clock::now() + kLineAllowance + inFrames * kFrameAllowance, status))
  {
    ADD_FAILURE() << "BotArena did not end: " << Tail(run.Output());
    return std::string();
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(run.Output());
  std::string log = run.Log();
  *outLoaded = log.find("DONE LOADING SECTOR");
  EXPECT_NE(*outLoaded, std::string::npos) << Tail(log);
  if (*outLoaded != std::string::npos)
  {
    EXPECT_EQ(log.find("DESIGNER", *outLoaded), std::string::npos) << Tail(log);
  }
  return log;
}
}  // namespace zt_bot_arena_run
