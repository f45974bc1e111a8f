// The flagship's Vexbeam across two runs of the program on loopback: a host of FleetArena flying
// the flagship (faction 1) and a client joining it in the fighter (faction 2), 40 units apart.
// Neither moves; the host's beam locks the fighter and deals 2 every half second, which the host
// applies and sends on in the fighter's status. Both runs end by their frame counts, counted from
// their own pilot's spawn, with status 0; the host has stepped its beam damage (a time above 0)
// and the client's fighter, read 300 frames after it came, is hurt but alive.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/engine/session/ProgramRunSupport.h"
#include "tests/velmora/GameRunSupport.h"

namespace
{
using namespace zt_program_run;

// The host's frames after its flagship came: the client starts, joins and flies within them (on a
// busy machine the host's frames slow down with the client's start). The client's frames after
// its fighter came.
constexpr int kFleetHostFrames = 1200;
constexpr int kFleetClientFrames = 350;

class FleetProcessTest : public ZTTwoProgramTest
{
protected:
  // No bots: the arena's bot would hold the empty side until the client joins, in the beam's reach.
  static std::string Config(int inGamePort)
  {
    return ZTGameRunConfig(inGamePort, "NoStartSectorAfterTheFleet") + "[GameLogic]\r\nNoBots = 1\r\n";
  }

  std::vector<std::string> PilotEnvironment(const fs::path& inTree, int inFrames, const char* inShip,
                                            const std::string& inCommands) const
  {
    return ZTPilotEnvironment(Environment(inTree, ""), "spawned/" + std::to_string(inFrames), inShip, "", inCommands);
  }

  // The last number with a fraction that the console's GET wrote on a line of its own, or -1.
  static double LastValue(const std::string& inLog)
  {
    static const std::regex fraction("\r?\n(-?[0-9]+\\.[0-9]+)\r?\n");
    double value = -1.0;
    for (std::sregex_iterator it(inLog.begin(), inLog.end(), fraction), last; it != last; ++it)
      value = std::stod((*it)[1]);
    return value;
  }
};
}  // namespace

TEST_F(FleetProcessTest, TheFlagshipsBeamHurtsTheJoinedFighter)
{
  StartHost(Config, "", "FleetArena",
            ZTPilotEnvironment({}, "spawned/" + std::to_string(kFleetHostFrames), "FleetArena.Flagship", "",
                               "spawned/" + std::to_string(kFleetHostFrames - 50) +
                                   ":GET Player mMainEntity.mLastVexbeamDamageReplication"),
            "Okay, now accepting them again");
  if (HasFatalFailure())
    return;
  const fs::path client = MakeProgramTree(mTree.Path(), "client", Config(mGamePort));
  ASSERT_TRUE(mClient.Start(client, {"join", "127.0.0.1"},
                            PilotEnvironment(client, kFleetClientFrames, "FleetArena.Fighter",
                                             "spawned/300:GET Player mMainEntity.mHealth")));

  ASSERT_NO_FATAL_FAILURE(ExpectBothEndByTheirFrames(kFleetHostFrames, kFleetClientFrames));

  EXPECT_GT(LastValue(mHost.Log()), 0.0) << Logs();
  const double health = LastValue(mClient.Log());
  EXPECT_GT(health, 0.0) << Logs();
  EXPECT_LT(health, 100.0) << Logs();
}
