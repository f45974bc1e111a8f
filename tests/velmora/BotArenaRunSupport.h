// What the bot arena's runs share: one run of BotArena, the bot names of the game's Config and
// the console's answers read back from a run's log.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <regex>
#include <string>
#include <thread>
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

// The game's own Config (its bot names and teams) with a small window: these runs check the bots,
// not the picture, and drawing 1024 x 768 on the software rasterizer takes most of their frame.
inline std::string GameConfigInASmallWindow()
{
  using namespace zt_program_run;
  const std::string config = ReadFile(std::filesystem::path(ZT_GAME_FOLDER) / "Config" / "PC" / "Config.ini");
  static const std::regex width("(^|\n)Width = [0-9]+");
  static const std::regex height("(^|\n)Height = [0-9]+");
  return std::regex_replace(std::regex_replace(config, width, "$1Width = 320"), height, "$1Height = 240");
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
// BotArena on inTree for inFrames frames after its load at the fixed frame step with inCommands
// (console words by frame, counted from the load too), the pilot flying the fighter. The run's log, or empty when the run did not end; *outLoaded is where the sector had
// loaded (npos when it never did). A clean exit and no designer message are expected. When
// inHasSeenEnough is given, the log is read as the run goes and the run is ended (as Ctrl-C would
// end it) once inHasSeenEnough holds of it: a run that waits for an end that comes at a different
// frame each time need not run to its longest.
inline std::string RunBotArena(const std::filesystem::path& inTree, int inFrames, const std::string& inCommands,
                               size_t* outLoaded,
                               const std::function<bool(const std::string&)>& inHasSeenEnough = nullptr)
{
  using namespace zt_program_run;
  *outLoaded = std::string::npos;
  ZTProgramRun run;
  if (!run.Start(inTree, {"BotArena"},
                 ZTRunEnvironment(inTree, {"ZARNITH_QUIT_AFTER_FRAMES=loaded/" + std::to_string(inFrames),
                                           "ZARNITH_FIXED_FRAME_SECONDS=0.0166667",
                                           "ZARNITH_TEST_SHIP=BotArena.Fighter",
                                           "ZARNITH_TEST_COMMANDS=" + ZTKeyed("loaded", inCommands)})))
  {
    ADD_FAILURE() << "BotArena did not start";
    return std::string();
  }
  const Clock::time_point giveUp = Clock::now() + kLineAllowance + inFrames * kFrameAllowance;
  int status = 0;
  bool ended = false;
  bool seenEnough = false;
  while (!(ended = run.HasEnded(status)) && Clock::now() < giveUp)
  {
    if (inHasSeenEnough && inHasSeenEnough(run.Log()))
    {
      seenEnough = true;
      run.End();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  if (!ended && !seenEnough)
  {
    ADD_FAILURE() << "BotArena did not end: " << Tail(run.Output());
    return std::string();
  }
  if (ended)
  {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(run.Output());
  }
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
