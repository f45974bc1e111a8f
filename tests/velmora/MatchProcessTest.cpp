// The headless duel to its end, as two runs of the program on loopback: a host of DuelArena whose
// pilot (faction 1) holds its aim stick toward +x and a client joining it (faction 2) that aims
// toward -x. Neither thrusts; every bolt flies along y = 0 into the other ship until a team has 3
// kills (the goal the host's console sets; the arena's own is a long match's). Both runs end by their frame counts with status 0, and both logs hold the game's end,
// the end reason 2 (team score) and the same winning faction.
//
// The host also reads its game time after the end (time stops with the game), printed as the
// host's frame of the game's end, and its pilot's kills in the match: 2 or 3 for the winner.
//
// The client's frames run at whatever pace its machine allows, so no fixed frame of it is sure to
// fall between the game's end and the host's dropping it (which resets its game): it reads its
// game time, end reason and winner every few frames, and the first complete read after its
// game's end line counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/velmora/GameRunSupport.h"

namespace
{
using namespace zt_program_run;

// The runs end these many frames after the duel's end; each run's wait allows its start-up and
// the whole duel (up to 1800 frames of the host).
constexpr int kHostFramesAfterEnd = 200;
constexpr int kClientFramesAfterEnd = 160;
constexpr int kHostFrames = 1800;
constexpr int kClientFrames = 1500;

class MatchProcessTest : public ZTTwoProgramTest
{
protected:
  // The host's end of the game drops the client, which then returns to its start sector: one
  // that names no sector keeps the finished duel's game logic for the client's reads. No bots: the
  // arena's bot would hold the empty side until the client joins, shooting at the host's pilot.
  static std::string Config(int inGamePort)
  {
    return ZTGameRunConfig(inGamePort, "NoStartSectorAfterTheDuel") + "[GameLogic]\r\nNoBots = 1\r\n";
  }

  // A pilot's run until inFramesAfterEnd frames after the duel's end, its fire keyed to its
  // fighter's spawn.
  std::vector<std::string> PilotEnvironment(const fs::path& inTree, int inFramesAfterEnd, const char* inInput,
                                            const std::string& inCommands) const
  {
    return ZTPilotEnvironment(Environment(inTree, ""), "gameend/" + std::to_string(inFramesAfterEnd),
                              "DuelArena.Fighter", inInput, inCommands);
  }

  // The client's reads: game time, end reason and winner on three frames in a row, every
  // kClientReadEvery frames after the game's end up to the end of its run.
  static std::string ClientReads()
  {
    constexpr int kClientReadEvery = 15;
    std::string commands;
    for (int frame = 15; frame + 2 < kClientFramesAfterEnd; frame += kClientReadEvery)
      commands += "gameend/" + std::to_string(frame) + ":GET Game mGameTime;gameend/" + std::to_string(frame + 1) +
                  ":GET Game mGameEndReason;gameend/" + std::to_string(frame + 2) + ":GET Game mWinnerFaction;";
    return commands;
  }

  // The first of the client's reads after its game's end line that came back whole (a game time,
  // then two whole numbers): its reason and winner.
  static std::vector<std::string> ClientValuesAfterEnd(const std::string& inLog)
  {
    const std::vector<std::string> values = ValuesAfterEnd(inLog);
    for (size_t i = 0; i + 2 < values.size(); ++i)
    {
      const auto whole = [](const std::string& inValue) { return inValue.find('.') == std::string::npos; };
      if (!whole(values[i]) && whole(values[i + 1]) && whole(values[i + 2]))
        return {values[i + 1], values[i + 2]};
    }
    return {};
  }

  // The lines the console's GETs wrote after the game's end line: reason, winner (and, on the
  // host, the game time).
  static std::vector<std::string> ValuesAfterEnd(const std::string& inLog) { return ZTValuesAfterEnd(inLog, true); }
};
}  // namespace

TEST_F(MatchProcessTest, TheDuelEndsWithTheSameWinnerOnBothMachines)
{
  constexpr int kPortTries = 3;
  std::string why;
  for (int attempt = 1;; ++attempt)
  {
    mGamePort = TakeFreeUdpPort();
    ASSERT_NE(mGamePort, 0);
    const fs::path host = MakeProgramTree(mTree.Path(), "host", Config(mGamePort));
    ASSERT_TRUE(mHost.Start(host, {"host", "DuelArena"},
                            PilotEnvironment(host, kHostFramesAfterEnd, "spawned/220+60:1019:0:32767",
                                             "loaded/0:SET Game mMaxTeamScore 3;"
                                             "gameend/30:GET Game mGameEndReason;gameend/31:GET Game mWinnerFaction;"
                                             "gameend/32:GET Game mGameTime;gameend/33:GET Player mBrain.mTotalKillsInGame")));
    std::vector<Clock::time_point> seen;
    if (WaitForLines(mHost, {"Okay, now accepting them again"}, seen, why))
      break;
    ASSERT_NE(mHost.Log().find("Unable to bind the game port"), std::string::npos) << "host: " << why << Logs();
    ASSERT_LT(attempt, kPortTries) << "the game port was taken before the host bound it, each time" << Logs();
    mHost.End();
  }
  const fs::path client = MakeProgramTree(mTree.Path(), "client", Config(mGamePort));
  ASSERT_TRUE(mClient.Start(client, {"join", "127.0.0.1"},
                            PilotEnvironment(client, kClientFramesAfterEnd, "spawned/160+60:1019:0:-32768", ClientReads())));

  ASSERT_NO_FATAL_FAILURE(ExpectBothEndByTheirFrames(kHostFrames, kClientFrames));

  const std::vector<std::string> hostValues = ValuesAfterEnd(mHost.Log());
  const std::vector<std::string> clientValues = ClientValuesAfterEnd(mClient.Log());
  ASSERT_EQ(hostValues.size(), 4u) << Logs();
  ASSERT_EQ(clientValues.size(), 2u) << Logs();
  EXPECT_EQ(hostValues[0], "2") << Logs();
  EXPECT_EQ(clientValues[0], "2") << Logs();
  EXPECT_TRUE(hostValues[1] == "1" || hostValues[1] == "2") << Logs();
  EXPECT_EQ(clientValues[1], hostValues[1]) << Logs();

  // What each terminal said: the join and the match's end with the same winner. (Which of the two
  // goes first afterwards, the client's end or the host's dropping it, depends on the pace.)
  const std::string winner = hostValues[1] == "1" ? "'Red Team' won (faction 1)" : "'Blue Team' won (faction 2)";
  for (const std::string& line : {std::string("velmora: player 'New Player' joined the match"),
                                  "velmora: match over, a team reached the score goal: " + winner})
    EXPECT_NE(mHost.Output().find(line), std::string::npos) << "host's terminal lacks: " << line << Logs();
  for (const std::string& line :
       {"velmora: joined the host at 127.0.0.1 port " + std::to_string(mGamePort) + ", loading its sector 'DuelArena'",
        "velmora: match over, a team reached the score goal: " + winner})
    EXPECT_NE(mClient.Output().find(line), std::string::npos) << "client's terminal lacks: " << line << Logs();

  // The host's pilot counted its kills in the match; the winner's last kill may come after the
  // game's end, which counts no more.
  const int hostKills = std::stoi(hostValues[3]);
  if (hostValues[1] == "1")
  {
    EXPECT_TRUE(hostKills == 2 || hostKills == 3) << "the winner counted " << hostKills << Logs();
  }
  else
  {
    EXPECT_LE(hostKills, 2) << Logs();
  }

  const double endTime = std::stod(hostValues[2]);
  std::printf("host's game end: %.2f s of game time, about frame %d of the game\n", endTime,
              static_cast<int>(endTime * 60.0));
  RecordProperty("HostGameEndMilliseconds", static_cast<int>(endTime * 1000.0));
}
