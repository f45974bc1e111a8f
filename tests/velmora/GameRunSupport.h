// What the game's two-program tests share: the settings of a game run, a pilot's environment and
// the numbers the console read back after the game's end.
#pragma once

#include <cstddef>
#include <limits>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace zt_program_run
{
// A small window, the run log, no sound and no host migration. A client that the host drops at
// the game's end returns to inStartSector; one that names no sector keeps the finished game's
// logic for its reads.
inline std::string ZTGameRunConfig(int inGamePort, const char* inStartSector)
{
  return std::string("[Display]\r\nWidth = 320\r\nHeight = 240\r\nFullscreen = 0\r\n[Log]\r\nUsePCLogging = 1\r\n"
                     "[Game]\r\nUseCookedFolder = 0\r\nStartSector = ") +
         inStartSector + "\r\n[Net]\r\nReleaseTimeoutDelay = 10\r\nVoipTimeoutDelay = 10\r\nPCGamePort = " +
         std::to_string(inGamePort) + "\r\nUseHostMigration = 0\r\n[Audio]\r\nUseAudio = 0\r\n";
}

// Config sections naming eight bots a faction ("Arv1" …, "Ket1" …): the arenas that fill their
// teams with bots stop without enough names.
inline std::string ZTBotNamesConfig()
{
  std::string config;
  for (const char* faction : {"Arv", "Ket"})
  {
    config += std::string("[") + faction + "BotNames]\r\n";
    for (int i = 1; i <= 8; ++i)
      config += "Bot" + std::to_string(i) + " = " + faction + std::to_string(i) + "\r\n";
  }
  return config;
}

// inEnvironment with a pilot flying inShip until inQuit (ZARNITH_QUIT_AFTER_FRAMES: frames, or
// frames after an event such as "spawned/600"), its input (none when empty) and console commands.
inline std::vector<std::string> ZTPilotEnvironment(std::vector<std::string> inEnvironment, const std::string& inQuit,
                                                   const std::string& inShip, const std::string& inInput,
                                                   const std::string& inCommands)
{
  inEnvironment.push_back("ZARNITH_QUIT_AFTER_FRAMES=" + inQuit);
  inEnvironment.push_back("ZARNITH_TEST_SHIP=" + inShip);
  if (!inInput.empty())
    inEnvironment.push_back("ZARNITH_TEST_INPUT=" + inInput);
  inEnvironment.push_back("ZARNITH_TEST_COMMANDS=" + inCommands);
  return inEnvironment;
}

inline std::vector<std::string> ZTPilotEnvironment(std::vector<std::string> inEnvironment, int inFrames,
                                                   const std::string& inShip, const std::string& inInput,
                                                   const std::string& inCommands)
{
  return ZTPilotEnvironment(std::move(inEnvironment), std::to_string(inFrames), inShip, inInput, inCommands);
}

// The numbers the console's GETs wrote, each on a line of its own, after the game's end line: at
// most inMost, whole numbers only unless inWithFractions.
inline std::vector<std::string> ZTValuesAfterEnd(const std::string& inLog, bool inWithFractions,
                                                 size_t inMost = std::numeric_limits<size_t>::max())
{
  std::vector<std::string> values;
  const size_t end = inLog.find("ZOGameLogic::HandleGameEnd");
  if (end == std::string::npos)
    return values;
  static const std::regex whole("\r?\n(-?[0-9]+)\r?\n");
  static const std::regex fraction("\r?\n(-?[0-9]+(\\.[0-9]+)?)\r?\n");
  const std::regex& value = inWithFractions ? fraction : whole;
  for (std::sregex_iterator it(inLog.begin() + end, inLog.end(), value), last; it != last && values.size() < inMost;
       ++it)
    values.push_back((*it)[1]);
  return values;
}
}  // namespace zt_program_run
