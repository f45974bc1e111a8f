// Generated sectors in the program's frame, against their reference pictures: a headless run with
// "dumpmovie" writes a PNG per present, and the last one matches reference/<Sector>.png. The
// pictures are small: the runs draw with the software rasterizer on one thread.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "tests/d3d/gl/ReferenceImage.h"
#include "tests/engine/session/ProgramRunSupport.h"

namespace
{
using namespace zt_program_run;

constexpr int kWidth = 320;
constexpr int kHeight = 180;

// FixtureDonks: the ball's three circles of radius 5, not 10, and the crate as the axis-aligned
// box between its two turned corners. FixtureTerrain: the green hill whose top stands above the
// eye. FixtureReflect: the mirror sphere in front of the +x block, showing the four side blocks
// around the -x block's green at its centre (the faces drawn into its cube each frame).
// FixtureRagdoll: the two-bone strip dropped with the physics runtime on, fallen and lying on
// the floor after two seconds of fixed frames. SkirmishArena: the player's fighter, chosen through
// ZARNITH_TEST_SHIP on the selection screen and spawned half a second after the load, seen from straight above at the
// centre under the key light, over the star field. FixtureExplosion: a ship's death explosion, its
// sparks flying out glowing in their own colours, a third of a second after its start.
// FixtureShatter: the physics fluid's drops two seconds in, a white-hot blob of additive pale blue
// just above the middle, drawn only because their unit's init nodes give them colour and size.
// WormholeArena: the pilot's fighter inside the open gate, over the mouth of the tube running +x.
// MapArena: the map key pressed at frame 200 has flown the view up to MapCam, 400 above the
// centre: the arena from above with the opaque blue crosshair row and column through the pilot's
// fighter and its arrow icon, and the second faction's ship the start script puts up to the left
// (640 x 360). A hundred and ten frames earlier, before the key (MapArenaMiniMap): the minimap
// in the top left corner, its face and rim, the pilot's icon at its centre inside the yellow
// outline of what the main screen shows, and the green arrow on its rim toward that ship.
// ArmouryArena: the fighter pilot's HUD over the arena 80 frames after the fighter came: its bars
// below, the fighter's hint panel (open for its two seconds) and its reticle, which a fighter
// shows only while the pilot uses the mouse: the pointer moved to the window's centre (640 x 360).
// ArmouryArenaShipSelect: the same arena's ship selection screen waiting for the pilot, its six
// ships listed with their words and a picture of each one's hull at the right end of its button,
// the fighter (the kind chosen last in a fresh run) hilighted (800 x 600, the graphic's own size).
// SkirmishArenaShipSelect: the deathmatch's selection, its two ships (fighter and bomber) only.
// The match's menus at 640 x 480 (their graphics' 4:3):
// ArmouryArenaPause, Escape's pause menu with Down on "Options"; then, Enter on it, the options
// menu (ArmouryArenaOptions) with every option's value, the flying keys and the music's quieter
// button hilighted. ArmouryArenaScoreboard: Tab's scoreboard, the pilot's row under the red team;
// then, Tab again and the match cut to a second, the results (ArmouryArenaResults): a tie, the
// best pilot, the scores and "Main menu" hilighted.
// ConquestArenaPlay, TicketArenaPlay, AssaultArenaPlay and
// CoopArenaPlay: each mode arena in play, its bots flying with their trails (so the pictures are
// only written): the pilot's fighter lit at the centre, the minimap in the top left corner with
// the ships and the capture point's ring (640 x 360); the two capture arenas 130 frames in, before
// their first capture ends the game (the ticket stocks raised after the load, so that a slow run
// does not run them out and show the end's screen), the others 200.
// BotArenaPlay: the deathmatch of ten, its bots flying past the pilot's fighter with their
// trails (only written) 100 frames in, their first spawn brought to a second after the load.
// The other arenas of the Play list, each with the pilot's ship lit at the centre (640 x 360):
// SkirmishArenaPlay, the deathmatch started by name, its HUD's bars below; SurvivalArenaPlay, the
// pilot spawned at once (left one life and a second's invulnerability, as the picture was taken),
// the lives in the top left corner, and no wave yet (the calm before the first still runs when
// the run quits). DuelArenaPlay, the
// pilot's fighter with the arena's one bot come for it, and FleetArenaPlay, the pilot's flagship
// with its beam locked on that bot's fighter: the bot flies at the pace of the run's frames, so
// these pictures are only written. SkirmishArena has no bots of its own to fly.
struct ZTSectorMovieRow
{
  const char* mSector;
  const char* mConfig;  // more of the tree's Config
  int mFrames;
  // Lit pixels the middle 24 x 24 must hold: a small subject the whole-picture tolerance would
  // let go missing (the arena's fighter covers about 100 of 57,600 pixels).
  int mLitPixelsAtTheCentre = 0;
  // Particle effects draw from the ticker's clock-seeded generator, so no two runs match
  // pixel for pixel: their picture is only written (ZARNITH_UPDATE_REFERENCES), the lit centre
  // checked.
  bool mIsRandom = false;
  // Rows above the picture's middle where that 24 x 24 square is centred instead.
  int mLitSquareRise = 0;
  // The ship the local player flies without a selection screen, when the arena needs one.
  const char* mTestShip = nullptr;
  // The pilot's presses (ZARNITH_TEST_INPUT), when the picture needs them.
  const char* mTestInput = nullptr;
  // The picture's size when not the small default.
  int mWidth = kWidth;
  int mHeight = kHeight;
  // An earlier picture of the same run matched as well: that many shots before the last, against
  // reference mEarlierReference (one run shows two states of the sector).
  int mEarlierShotsBeforeLast = 0;
  const char* mEarlierReference = nullptr;
  // The row's name and reference when a sector has more than one row.
  const char* mName = nullptr;
  // Console lines by frame (ZARNITH_TEST_COMMANDS), when the picture needs them.
  const char* mTestCommands = nullptr;
  // The last frame keyed to an event ("shipselect/20"), instead of mFrames from the start, where
  // the picture is of something that opens after the load.
  const char* mLastFrameKey = nullptr;
};

// Pixels of the middle 24 x 24 (raised by inRise rows) whose every colour channel is above 96 (a
// lit face, not a star of a pixel or two).
int LitPixelsAtTheCentre(const ZTRGBAPicture& inPicture, int inRise)
{
  int lit = 0;
  const uint32_t middle = inPicture.mHeight / 2 - uint32_t(inRise);
  for (uint32_t y = middle - 12; y < middle + 12; ++y)
    for (uint32_t x = inPicture.mWidth / 2 - 12; x < inPicture.mWidth / 2 + 12; ++x)
    {
      const uint8_t* pixel = &inPicture.mRGBA[(y * inPicture.mWidth + x) * 4];
      if (pixel[0] > 96 && pixel[1] > 96 && pixel[2] > 96)
        ++lit;
    }
  return lit;
}

void PrintTo(const ZTSectorMovieRow& inRow, std::ostream* outStream)
{
  *outStream << (inRow.mName ? inRow.mName : inRow.mSector);
}

class SectorMovieRunTest : public ::testing::TestWithParam<ZTSectorMovieRow>
{
};

TEST_P(SectorMovieRunTest, TheLastFrameMatchesTheReference)
{
  const ZTSectorMovieRow& row = GetParam();
  const std::string sector = row.mSector;
  TempFolder root;
  const fs::path tree =
      MakeScreenshotTree(root.Path(), sector.c_str(), row.mWidth, row.mHeight, "", row.mConfig);
  const fs::path shots = tree / "VelmoraGame" / "ScreenShots";
  ZTProgramRun run;
  std::vector<std::string> settings = {"LP_NUM_THREADS=0", "ZARNITH_STARTUP_SECONDS=0",
                                       "ZARNITH_SCREENSHOT_PNG=1",
                                       "ZARNITH_QUIT_AFTER_FRAMES=" +
                                           (row.mLastFrameKey ? std::string(row.mLastFrameKey)
                                                              : std::to_string(row.mFrames))};
  if (row.mTestShip)
    settings.push_back(std::string("ZARNITH_TEST_SHIP=") + row.mTestShip);
  if (row.mTestInput)
    settings.push_back(std::string("ZARNITH_TEST_INPUT=") + row.mTestInput);
  if (row.mTestCommands)
    settings.push_back(std::string("ZARNITH_TEST_COMMANDS=") + row.mTestCommands);
  const std::vector<std::string> environment = ZTRunEnvironment(tree, settings);
  ASSERT_TRUE(run.Start(tree, {sector, "dumpmovie"}, environment));
  int status = 0;
  ASSERT_TRUE(run.WaitForEnd(Clock::now() + std::chrono::seconds(240), status)) << Tail(run.Output());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Tail(run.Output());
  const std::string log = run.Log();
  EXPECT_EQ(log.find("Error creating phsics actor"), std::string::npos) << Tail(log);

  char name[32];
  int last = -1;
  for (;; ++last)
  {
    std::snprintf(name, sizeof(name), "shot%05d.png", last + 1);
    if (!fs::exists(shots / name))
      break;
  }
  ASSERT_GE(last, 0) << Tail(run.Log());
  std::snprintf(name, sizeof(name), "shot%05d.png", last);
  ZTRGBAPicture picture;
  ASSERT_TRUE(ZTDecodePNG(ReadFile(shots / name), picture)) << name;
  ASSERT_EQ(picture.mWidth, uint32_t(row.mWidth));
  ASSERT_EQ(picture.mHeight, uint32_t(row.mHeight));
  const char* update = std::getenv("ZARNITH_UPDATE_REFERENCES");
  if (!row.mIsRandom || (update && std::string(update) == "1"))
  {
    EXPECT_TRUE(ZTMatchesReference(picture, row.mName ? row.mName : sector, fs::current_path()));
  }
  EXPECT_GE(LitPixelsAtTheCentre(picture, row.mLitSquareRise), row.mLitPixelsAtTheCentre) << Tail(log);
  if (row.mEarlierReference)
  {
    ASSERT_GE(last, row.mEarlierShotsBeforeLast);
    std::snprintf(name, sizeof(name), "shot%05d.png", last - row.mEarlierShotsBeforeLast);
    ZTRGBAPicture earlier;
    ASSERT_TRUE(ZTDecodePNG(ReadFile(shots / name), earlier)) << name;
    EXPECT_TRUE(ZTMatchesReference(earlier, row.mEarlierReference, fs::current_path()));
  }
}

// Each row is an entry of the test run of its own (each instantiation is a suite of its own, run
// alone), so that no entry nears its time limit on a busy machine: a row is a program run of half
// a minute or more there.
const ZTSectorMovieRow kSectorMovieRows[] = {
    {"FixtureDonks", "", 40},
    {"FixtureTerrain", "", 40},
    {"FixtureReflect", "", 40},
    {"FixtureRagdoll", "[Physics]\r\nUseExternalPhysicsEngine = 1\r\n", 120},
    {"FixtureExplosion", "", 24, 200, true},
    {"FixtureShatter", "[Physics]\r\nUseExternalPhysicsEngine = 1\r\n", 120, 40, false, 18},
};

const ZTSectorMovieRow kArenaMovieRows[] = {
    {"SkirmishArena", "", 180, 40, false, 0, "SkirmishArena.Fighter"},
    {"WormholeArena", "", 150, 40, false, 0, "WormholeArena.Fighter"},
    {"MapArena", "", 300, 0, false, 0, "MapArena.Fighter", "200:69:0:1;201:69:1:1", 640, 360, 110,
     "MapArenaMiniMap"},
    {"ArmouryArena", "", 160, 0, false, 0, "ArmouryArena.Fighter", "100:2000:320:180", 640, 360},
    {"ArmouryArena", "", 40, 0, false, 0, nullptr, nullptr, 800, 600, 0, nullptr, "ArmouryArenaShipSelect"},
    {"ArmouryArena", "", 150, 0, false, 0, "ArmouryArena.Fighter",
     "90:27:0:1;91:27:1:1;105:40:0:1;106:40:1:1;125:13:0:1;126:13:1:1", 640, 480, 30, "ArmouryArenaPause",
     "ArmouryArenaOptions"},
    {"ArmouryArena", "", 150, 0, false, 0, "ArmouryArena.Fighter", "70:9:0:1;71:9:1:1;100:9:0:1;101:9:1:1", 640,
     480, 55, "ArmouryArenaScoreboard", "ArmouryArenaResults", "105:SET Game mGameDuration 1"},
    {"SkirmishArena", "", 40, 0, false, 0, nullptr, nullptr, 800, 600, 0, nullptr, "SkirmishArenaShipSelect", nullptr,
     "shipselect/20"},
};

// Names for the mode arenas' bots, four a faction and more.
constexpr const char* kBotNames =
    "[ArvBotNames]\r\nA1 = Arv1\r\nA2 = Arv2\r\nA3 = Arv3\r\nA4 = Arv4\r\nA5 = Arv5\r\n"
    "[KetBotNames]\r\nK1 = Ket1\r\nK2 = Ket2\r\nK3 = Ket3\r\nK4 = Ket4\r\nK5 = Ket5\r\n";

const ZTSectorMovieRow kModeArenaMovieRows[] = {
    {"ConquestArena", kBotNames, 130, 20, true, 0, "ConquestArena.Fighter", nullptr, 640, 360, 0, nullptr,
     "ConquestArenaPlay"},
    {"TicketArena", kBotNames, 130, 20, true, 0, "TicketArena.Fighter", nullptr, 640, 360, 0, nullptr,
     "TicketArenaPlay", "loaded/1:SET Game mTeams.0.mScore 1000;loaded/2:SET Game mTeams.1.mScore 1000"},
    {"AssaultArena", kBotNames, 200, 20, true, 0, "AssaultArena.Fighter", nullptr, 640, 360, 0, nullptr,
     "AssaultArenaPlay"},
    {"CoopArena", kBotNames, 200, 20, true, 0, "CoopArena.Fighter", nullptr, 640, 360, 0, nullptr,
     "CoopArenaPlay"},
    {"BotArena", kBotNames, 100, 20, true, 0, "BotArena.Fighter", nullptr, 640, 360, 0, nullptr, "BotArenaPlay",
     "1:SET Game mStandardRespawnTime 1"},
    {"SkirmishArena", kBotNames, 180, 20, false, 0, "SkirmishArena.Fighter", nullptr, 640, 360, 0, nullptr,
     "SkirmishArenaPlay"},
    {"SurvivalArena", kBotNames, 200, 20, false, 0, "SurvivalArena.Fighter", nullptr, 640, 360, 0, nullptr,
     "SurvivalArenaPlay",
     "1:SET Game mStandardRespawnTime 0;2:SET Game mLivesLeft 1;3:SET Game mSpawnInvulnerableDuration 1"},
    {"DuelArena", kBotNames, 200, 20, true, 0, "DuelArena.Fighter", nullptr, 640, 360, 0, nullptr,
     "DuelArenaPlay"},
    {"FleetArena", kBotNames, 200, 20, true, 0, "FleetArena.Flagship", nullptr, 640, 360, 0, nullptr,
     "FleetArenaPlay"},
};

std::string MovieRowName(const ::testing::TestParamInfo<ZTSectorMovieRow>& inInfo)
{
  return std::string(inInfo.param.mName ? inInfo.param.mName : inInfo.param.mSector);
}

// One suite a row; the counts make a row added to a table without its suite fail to build.
#define ZT_MOVIE_ROW(inSuite, inRows, inIndex) \
  INSTANTIATE_TEST_SUITE_P(inSuite, SectorMovieRunTest, ::testing::Values(inRows[inIndex]), MovieRowName)

static_assert(std::size(kSectorMovieRows) == 6);
ZT_MOVIE_ROW(FixtureDonks, kSectorMovieRows, 0);
ZT_MOVIE_ROW(FixtureTerrain, kSectorMovieRows, 1);
ZT_MOVIE_ROW(FixtureReflect, kSectorMovieRows, 2);
ZT_MOVIE_ROW(FixtureRagdoll, kSectorMovieRows, 3);
ZT_MOVIE_ROW(FixtureExplosion, kSectorMovieRows, 4);
ZT_MOVIE_ROW(FixtureShatter, kSectorMovieRows, 5);

static_assert(std::size(kArenaMovieRows) == 8);
ZT_MOVIE_ROW(SkirmishArena, kArenaMovieRows, 0);
ZT_MOVIE_ROW(WormholeArena, kArenaMovieRows, 1);
ZT_MOVIE_ROW(MapArena, kArenaMovieRows, 2);
ZT_MOVIE_ROW(ArmouryArena, kArenaMovieRows, 3);
ZT_MOVIE_ROW(ArmouryArenaShipSelect, kArenaMovieRows, 4);
ZT_MOVIE_ROW(ArmouryArenaPause, kArenaMovieRows, 5);
ZT_MOVIE_ROW(ArmouryArenaScoreboard, kArenaMovieRows, 6);
ZT_MOVIE_ROW(SkirmishArenaShipSelect, kArenaMovieRows, 7);

static_assert(std::size(kModeArenaMovieRows) == 9);
ZT_MOVIE_ROW(ConquestArenaPlay, kModeArenaMovieRows, 0);
ZT_MOVIE_ROW(TicketArenaPlay, kModeArenaMovieRows, 1);
ZT_MOVIE_ROW(AssaultArenaPlay, kModeArenaMovieRows, 2);
ZT_MOVIE_ROW(CoopArenaPlay, kModeArenaMovieRows, 3);
ZT_MOVIE_ROW(BotArenaPlay, kModeArenaMovieRows, 4);
ZT_MOVIE_ROW(SkirmishArenaPlay, kModeArenaMovieRows, 5);
ZT_MOVIE_ROW(SurvivalArenaPlay, kModeArenaMovieRows, 6);
ZT_MOVIE_ROW(DuelArenaPlay, kModeArenaMovieRows, 7);
ZT_MOVIE_ROW(FleetArenaPlay, kModeArenaMovieRows, 8);
}  // namespace
