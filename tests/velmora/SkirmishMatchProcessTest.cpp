// A deathmatch in the skirmish arena to its time-out, as two runs of the program on loopback: a
// host of SkirmishArena (faction 1, at x = -80) and a client joining it (faction 2, at x = 80),
// both pilots flying back and forth along the arena's axis (a second each way, the sticks are in
// the world's frame) and firing at the other along it. The
// host's commands shorten the game to kSkirmishGameSeconds and lift the score limit, so the game ends
// by its clock (reason 0), which steps a 60th of a second a frame on both. Both runs end by their
// frame counts after the game's end with status 0, and both logs hold the game's end with the
// same reason and winner. The fighters aim at each other, so their bolts
// strike the other's hull: by the end the host has counted a kill.
//
// The host creates on the joiner every player record, bot and ship of the arena: a reference to
// an object the wire cannot name there stops the host, so the join itself is the first check.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/velmora/GameRunSupport.h"

namespace
{
using namespace zt_program_run;

// Long enough for the client to start and join before the game ends: game time, so a busy
// machine's slower frames give the client more time.
constexpr int kSkirmishGameSeconds = 25;
// The frames after the game's end: the client's reads end before the host's, which drops it.
constexpr int kSkirmishHostFramesAfterEnd = 200;
constexpr int kSkirmishClientFramesAfterEnd = 120;
// For the wall-clock allowance of each run: the game, and the load before it.
constexpr int kSkirmishHostFrames = kSkirmishGameSeconds * 60 + kSkirmishHostFramesAfterEnd + 300;
constexpr int kSkirmishClientFrames = kSkirmishGameSeconds * 60 + kSkirmishClientFramesAfterEnd;

class SkirmishMatchProcessTest : public ZTTwoProgramTest
{
protected:
  // Once the host drops it, the client stays on a start sector that names nothing, keeping the
  // finished game's logic for its reads.
  static std::string Config(int inGamePort) { return ZTGameRunConfig(inGamePort, "NoStartSectorAfterTheMatch"); }

  // inToward: +1 for the pilot that aims toward +x (the host's), -1 for the other.
  std::vector<std::string> PilotEnvironment(const fs::path& inTree, int inFramesAfterEnd, int inToward,
                                            const std::string& inCommands) const
  {
    // From a second after the fighter came: thrust forward for a second and back for a second,
    // over and over, so the fighter flies about its generator, and the aim stick held toward the
    // other side (it fires).
    const std::string ahead = inToward > 0 ? "32767" : "-32768";
    const std::string back = inToward > 0 ? "-32768" : "32767";
    std::vector<std::string> environment = ZTPilotEnvironment(
        Environment(inTree, ""), "gameend/" + std::to_string(inFramesAfterEnd), "SkirmishArena.Fighter",
        "spawned/60+120:1017:0:" + ahead + ";spawned/120+120:1017:0:" + back + ";spawned/60+60:1019:0:" + ahead,
        inCommands);
    environment.push_back("ZARNITH_FIXED_FRAME_SECONDS=0.0166667");
    return environment;
  }

  // Starts the host on a game port found free; another when that one was taken before the host
  // bound it. True once the host takes joiners.
  void StartHostOf(const std::string& inCommands)
  {
    constexpr int kPortTries = 3;
    for (int attempt = 1;; ++attempt)
    {
      mGamePort = TakeFreeUdpPort();
      ASSERT_NE(mGamePort, 0);
      const fs::path host = MakeProgramTree(mTree.Path(), "host", Config(mGamePort));
      ASSERT_TRUE(mHost.Start(host, {"host", "SkirmishArena"},
                              PilotEnvironment(host, kSkirmishHostFramesAfterEnd, 1, inCommands)));
      std::vector<Clock::time_point> seen;
      std::string why;
      if (WaitForLines(mHost, {"Okay, now accepting them again"}, seen, why))
        return;
      ASSERT_NE(mHost.Log().find("Unable to bind the game port"), std::string::npos) << "host: " << why << Logs();
      ASSERT_LT(attempt, kPortTries) << "the game port was taken before the host bound it, each time" << Logs();
      mHost.End();
    }
  }

  // The reads after the game's end: reason and winner on two frames in a row, every 15 frames
  // from inFirst to inLast frames after it.
  static std::string Reads(int inFirst, int inLast)
  {
    std::string commands;
    for (int frame = inFirst; frame + 1 < inLast; frame += 15)
      commands += "gameend/" + std::to_string(frame) + ":GET Game mGameEndReason;gameend/" +
                  std::to_string(frame + 1) + ":GET Game mWinnerFaction;";
    return commands;
  }

  // The reason and winner of the last pair of reads after the game's end line. The end line can
  // fall between the two reads of a pair (a client learns of the end from the network), so the
  // first values after it need not be a whole pair; the last pair is read whole.
  static std::vector<std::string> ValuesAfterEnd(const std::string& inLog)
  {
    std::vector<std::string> values = ZTValuesAfterEnd(inLog, false);
    if (values.size() > 2)
      values.erase(values.begin(), values.end() - 2);
    return values;
  }

  // The two teams' scores, read last (the only fractions the host's reads print): their sum.
  static double ScoresAtTheEnd(const std::string& inLog)
  {
    static const std::regex fraction("\r?\n(-?[0-9]+\\.[0-9]+)\r?\n");
    const size_t end = inLog.find("ZOGameLogic::HandleGameEnd");
    std::vector<double> scores;
    if (end == std::string::npos)
      return -1.0;
    for (std::sregex_iterator it(inLog.begin() + end, inLog.end(), fraction), last; it != last; ++it)
      scores.push_back(std::stod((*it)[1]));
    return scores.size() < 2 ? -1.0 : scores[scores.size() - 1] + scores[scores.size() - 2];
  }
};
}  // namespace

TEST_F(SkirmishMatchProcessTest, TheDeathmatchTimesOutWithTheSameWinnerOnBothMachines)
{
  // The rules exist once the arena has loaded. SET names them by their object's name ("Game" is a
  // name only the reads know).
  const std::string rules = "SET SkirmishDeathMatchGameLogic_1 ";
  std::string hostCommands = "loaded/1:" + rules + "mMaxTeamScore 100000;loaded/2:" + rules + "mGameDuration " +
                             std::to_string(kSkirmishGameSeconds) + ";";
  hostCommands += Reads(30, kSkirmishHostFramesAfterEnd - 20);
  hostCommands += "gameend/" + std::to_string(kSkirmishHostFramesAfterEnd - 10) + ":GET Game mTeams.0.mScore;" +
                  "gameend/" + std::to_string(kSkirmishHostFramesAfterEnd - 9) + ":GET Game mTeams.1.mScore;";
  StartHostOf(hostCommands);
  if (HasFatalFailure())
    return;
  const fs::path client = MakeProgramTree(mTree.Path(), "client", Config(mGamePort));
  ASSERT_TRUE(mClient.Start(client, {"join", "127.0.0.1"},
                            PilotEnvironment(client, kSkirmishClientFramesAfterEnd, -1,
                                             Reads(30, kSkirmishClientFramesAfterEnd))));

  ASSERT_NO_FATAL_FAILURE(ExpectBothEndByTheirFrames(kSkirmishHostFrames, kSkirmishClientFrames));
  // The client played: its pilot's ship was created on the host.
  EXPECT_NE(mClient.Log().find("DONE LOADING SECTOR"), std::string::npos) << Logs();

  const std::vector<std::string> hostValues = ValuesAfterEnd(mHost.Log());
  const std::vector<std::string> clientValues = ValuesAfterEnd(mClient.Log());
  ASSERT_EQ(hostValues.size(), 2u) << Logs();
  ASSERT_EQ(clientValues.size(), 2u) << Logs();
  EXPECT_EQ(hostValues[0], "0") << "the game did not end by its clock" << Logs();
  EXPECT_EQ(clientValues, hostValues) << Logs();
  // Bolts struck and a fighter went down: some team scored.
  EXPECT_GT(ScoresAtTheEnd(mHost.Log()), 0.0) << "no kill in the whole game" << Logs();
}
