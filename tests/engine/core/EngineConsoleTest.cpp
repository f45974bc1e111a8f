// The engine object's console words: every word answers 0 in any letter case with good, bad and
// missing arguments and never reaches the universe; each changes what it names, and the mended
// words refuse values that would stop or corrupt the run.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/ConsoleCommands.h"
#include "engine/net/NetFunctions.h"
#include "engine/net/NetManager.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/DisplaySettings.h"
#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/platform/TestProfileManager.h"
#include "tests/engine/world/WorldFixture.h"
#include "windows/window/HeadlessWindowManager.h"

namespace
{
// Copies each UTF-16 unit into one char, so only ASCII text comes through unchanged. That is
// enough for the command lines and log lines it puts into failure messages.
std::string EngineConsoleNarrow(const std::u16string& inText)
{
  return std::string(inText.begin(), inText.end());
}

// Stands in for the profile manager and writes each request down as text instead of starting any
// online play. The XBL test compares the whole list, so an extra, missing or reordered call fails
// it.
class EngineConsoleProfileManager : public ZTBaseProfileManager
{
public:
  void StartOnlineMatch() override { mCalls.push_back("StartOnlineMatch"); }
  void FindMatches(int32 inJoinImmediately, int32 inQueryIndex) override
  {
    // The two arguments follow the name with single blanks: a join-at-once search on query 0 is
    // kept as "FindMatches 1 0", the text the XBL test expects.
    mCalls.push_back("FindMatches " + std::to_string(inJoinImmediately) + " " + std::to_string(inQueryIndex));
  }
  std::vector<std::string> mCalls;
};

// Keeps the display modes asked for and changes no window, so the size test can tell a refused
// line (empty list) from an accepted one (one entry).
class EngineConsoleWindowManager : public ZUHeadlessWindowManager
{
public:
  void SetDisplayMode(int32 inWidth, int32 inHeight, int32 inFullScreen, bool) override
  {
    // Width 800, height 600 and mode 2 become "800x600 2". The fourth argument is dropped, so no
    // test depends on it.
    mModes.push_back(std::to_string(inWidth) + "x" + std::to_string(inHeight) + " " + std::to_string(inFullScreen));
  }
  std::vector<std::string> mModes;
};

struct EngineConsoleBoxCall
{
  // The text is copied into a string, so it can still be read after the responder has returned. Of
  // the caption only its presence is kept.
  std::u16string mText;
  bool mHasCaption;
  uint32 mStyle;
};
// Lives outside the fixture because the responder is a lambda without captures and cannot reach a
// test's members. SetUp empties it, so each test counts only its own boxes.
std::vector<EngineConsoleBoxCall> sEngineConsoleBoxes;

class EngineConsoleTest : public ZTWorldTest
{
protected:
  void SetUp() override
  {
    ZTWorldTest::SetUp();
    // A fatal assertion inside the base SetUp leaves only that function, so without this check the
    // code below would go on with a half-built world.
    if (HasFatalFailure())
      return;
    mProfile = new EngineConsoleProfileManager;
    sEngineConsoleBoxes.clear();
    // Answers each message box at once with EMBA_OK after noting it, so a word that opens a box
    // gets its answer without a person present.
    ZFSetMessageBoxResponder([](const ZChar* inText, const ZChar* inCaption, uint32 inStyle) {
      sEngineConsoleBoxes.push_back({inText, inCaption != nullptr, inStyle});
      return int(EMBA_OK);
    });
    // The speed tests write both clock globals, so the values found here are put back in TearDown
    // for the tests that follow.
    mSavedTimeScale = gTimeScale;
    mSavedTotalTime = gTotalTime;
    // Well past the first 3 seconds, in which SetSpeed refuses 0. Tests that need an early clock
    // set their own time.
    gTotalTime = 100.0f;
  }

  // Takes down what a test may have added before the base fixture removes the world. It also runs
  // when SetUp gave up early, so each step must cope with things that were never made.
  void TearDown() override
  {
    ZFSetMessageBoxResponder(nullptr);
    gTimeScale = mSavedTimeScale;
    gTotalTime = mSavedTotalTime;
    // Only a test that called StartNetManager has one. The manager goes first and the sockets
    // under it are stopped afterwards.
    if (ZUNetManager::sInstance)
    {
      ZUNetManager::Destroy();
      ZFStopSockets();
    }
    // The size test creates a window manager and has no cleanup of its own, so it is removed here.
    if (gWindowManager)
      ZFDeleteWindowManager();
    delete mProfile;
    mProfile = nullptr;
    ZTWorldTest::TearDown();
  }

  // Makes an avatar and a local brain, links each to the other, and enters the avatar in the
  // universe's list at the controller's index. The volume test calls it for 0 and then 1 to get
  // one and then two local players.
  ZOLocalBrain* AddLocalPlayer(int32 inController)
  {
    ZOAvatar* avatar = ZFCreateObjectOfClass<ZOAvatar>(ZUID(u"Avatar", 2), mSpawnSector->GetAbsoluteContainer());
    auto* brain = ZFCreateObjectOfClass<ZOLocalBrain>(ZUID(u"Brain", 2), mSpawnSector->GetAbsoluteContainer());
    brain->mControllerId = inController;
    brain->mAvatar = avatar;
    avatar->mBrain = static_cast<ZOLocalBrainInterface*>(brain);
    // Pads the list with nulls until the index exists. With an empty list and controller 1 it
    // appends twice, giving length 2, so the assignment below stays in range.
    while (mUniverse->mLocalPlayerAvatars.GetLength() <= inController)
      mUniverse->mLocalPlayerAvatars.Append(nullptr);
    mUniverse->mLocalPlayerAvatars[inController] = avatar;
    return brain;
  }

  static void StartNetManager()
  {
    // Set before Create so that it is already in place while the manager starts. The last argument
    // replaces a value the environment may already hold.
    setenv("ZARNITH_NET_LOOPBACK_ONLY", "1", 1);
    ZUNetManager::Create();
  }

  // Runs the line: 0, and nothing reported unknown.
  void Run(const ZChar* inLine)
  {
    SCOPED_TRACE(EngineConsoleNarrow(inLine));
    // A fresh capture for each call, so a line is judged only by what it logged itself. Other
    // messages are allowed here; tests that count log lines call ExecuteCommand directly.
    ZTestLogCapture log;
    EXPECT_EQ(mEngine->ExecuteCommand(inLine), 0);
    for (const std::u16string& line : log.Lines())
      EXPECT_EQ(line.find(u"Unknown command"), std::u16string::npos) << EngineConsoleNarrow(line);
  }

  // These defaults matter when SetUp returns early: TearDown then deletes a null pointer, which
  // does nothing, and sets the time scale to 1 and the total time to 0.
  EngineConsoleProfileManager* mProfile = nullptr;
  float mSavedTimeScale = 1.0f;
  float mSavedTotalTime = 0.0f;
};

TEST_F(EngineConsoleTest, EveryWordAnswersZeroInAnyCaseWithGoodBadAndMissingArguments)
{
  // Words whose effects would leave the test's world (NET HOST/JOIN, SIZE without a window
  // manager) are taken with arguments that change nothing.
  const ZChar* const words[] = {u"DumpMemoryUsage", u"dumpstreambuffersize", u"SpeedUpIdleShipAnimation",
                                u"proceedtomainmenu", u"SetStandardEarsHeight", u"setuniversemapearsheight",
                                u"SetMinFalloff", u"setmaxfalloff", u"FakeVoice", u"fakeglyph",
                                u"SetSFXVolume", u"setspmusicvolume", u"SetMPMusicVolume", u"setpacketloss",
                                u"PlayMusic", u"stopmusic", u"SetSpeed", u"setlatency", u"PacketLossDecay",
                                u"statsmoothing", u"Xbl", u"net", u"sgt", u"Boom", u"drawaxes", u"GetPathToRoot",
                                u"getallrefs", u"Size", u"getres"};
  // No argument, usable numbers, text that is no number, and blanks alone. Each non-empty one
  // starts with a blank because word and argument are joined without a separator.
  const ZChar* const arguments[] = {u"", u" 1.5 2 3", u" not-a-number !! ..", u" \t"};
  for (const ZChar* word : words)
  {
    for (const ZChar* argument : arguments)
    {
      // Held in a local so that the pointer handed to Run stays valid for the whole call.
      const ZUString line = ZUString::Format(u"%ls%ls", word, argument);
      Run(line.GetCString());
    }
  }
}

TEST_F(EngineConsoleTest, SettingWordsSetTheirMemberAndAMissingNumberReadsAsZero)
{
  // The member is read through a function after the line has run, and as a double, so one table
  // serves integer and float members. The expected values are exact in binary, which keeps the
  // strict comparison valid.
  struct Case
  {
    const ZChar* mLine;
    std::function<double()> mRead;
    double mExpected;
  };
  ZOZarnith* engine = mEngine;
  const Case cases[] = {
      {u"setstandardearsheight 3.5", [&] { return engine->mStandardEarsHeight; }, 3.5},
      {u"SetStandardEarsHeight", [&] { return engine->mStandardEarsHeight; }, 0.0},
      {u"SETUNIVERSEMAPEARSHEIGHT 12 ignored", [&] { return engine->mUniverseMapEarsHeight; }, 12.0},
      {u"setuniversemapearsheight abc", [&] { return engine->mUniverseMapEarsHeight; }, 0.0},
      {u"SetMinFalloff 2.25", [&] { return engine->mDefaultSoundMinFalloffDistance; }, 2.25},
      {u"setmaxfalloff 900", [&] { return engine->mDefaultSoundMaxFalloffDistance; }, 900.0},
      {u"fakevoice 12", [&] { return engine->mFakeVoicePacketsPerSecond; }, 12.0},
      {u"FAKEVOICE", [&] { return engine->mFakeVoicePacketsPerSecond; }, 0.0},
      {u"drawaxes", [&] { return engine->mDrawCoordinateAxes; }, 1.0},
      {u"DrawAxes whatever", [&] { return engine->mDrawCoordinateAxes; }, 0.0},
  };
  // DrawAxes flips its member rather than setting it. From this known 0 the two rows must give 1
  // and then 0, so their order counts.
  engine->mDrawCoordinateAxes = 0;
  for (const Case& c : cases)
  {
    Run(c.mLine);
    EXPECT_DOUBLE_EQ(c.mRead(), c.mExpected) << EngineConsoleNarrow(c.mLine);
  }
}

TEST_F(EngineConsoleTest, ProceedToMainMenuFirstOnlyMarksTheFrontEnd)
{
  mEngine->mHasProceededToMainMenu = 0;
  Run(u"PROCEEDTOMAINMENU");
  EXPECT_EQ(mEngine->mHasProceededToMainMenu, 1);
  // The second would jump the front end's timeline; without one nothing else changes.
  Run(u"proceedtomainmenu");
  EXPECT_EQ(mEngine->mHasProceededToMainMenu, 1);
}

TEST_F(EngineConsoleTest, TimelineRescaleAndJump)
{
  // The changed rows fit new speed = 2 x (duration - position), with position times speed kept the
  // same. For 10, 4, 1 the speed becomes 2 x 6 = 12 and the position 4 x 1 / 12; for 8, 6, 2 they
  // become 4 and 6 x 2 / 4 = 3. The old speed does not affect the new one: the second row goes
  // from 3 to 20.
  struct Case
  {
    float mDuration, mPosition, mSpeed;
    bool mChanged;
    float mNewSpeed, mNewPosition;
  } const cases[] = {
      {10.0f, 4.0f, 1.0f, true, 12.0f, 4.0f / 12.0f},
      {10.0f, 0.0f, 3.0f, true, 20.0f, 0.0f},
      {8.0f, 6.0f, 2.0f, true, 4.0f, 3.0f},
      // At or past the end the rescale would divide by zero or run backwards.
      {10.0f, 10.0f, 1.0f, false, 1.0f, 10.0f},
      {10.0f, 11.0f, 1.0f, false, 1.0f, 11.0f},
  };
  for (const Case& c : cases)
  {
    ZCTimelinePlayback playback = {c.mSpeed, c.mPosition, 0};
    EXPECT_EQ(ZFSpeedUpTimelinePlayback(c.mDuration, playback), c.mChanged);
    EXPECT_FLOAT_EQ(playback.mSpeedFactor, c.mNewSpeed);
    EXPECT_FLOAT_EQ(playback.mPosition, c.mNewPosition);
  }
}

TEST_F(EngineConsoleTest, VolumeWordsNeedExactlyOneLocalBrain)
{
  {
    // With no local player the word is still taken and logs the number it read, with six decimals
    // and a trailing blank. It must be the only line, so a missing brain adds no message.
    ZTestLogCapture log;
    EXPECT_EQ(mEngine->ExecuteCommand(u"setsfxvolume 0.25"), 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], u"We got a SETSFXVOLUME token with value: 0.250000 ");
  }
  ZOLocalBrain* brain = AddLocalPlayer(0);
  // All three start at 1, and each word then sets a different value, so a word that wrote to the
  // wrong scaler would show.
  brain->mSFXVolumeScaler = brain->mSPMusicVolumeScaler = brain->mMPMusicVolumeScaler = 1.0f;
  Run(u"SetSFXVolume 0.25");
  Run(u"SETSPMUSICVOLUME 0.5");
  Run(u"setmpmusicvolume 0.75");
  EXPECT_FLOAT_EQ(brain->mSFXVolumeScaler, 0.25f);
  EXPECT_FLOAT_EQ(brain->mSPMusicVolumeScaler, 0.5f);
  EXPECT_FLOAT_EQ(brain->mMPMusicVolumeScaler, 0.75f);
  // A second local player: no single brain, nothing changes (and nothing stops the run).
  AddLocalPlayer(1);
  Run(u"SETSFXVOLUME 0.9");
  Run(u"SETSPMUSICVOLUME 0.9");
  EXPECT_FLOAT_EQ(brain->mSFXVolumeScaler, 0.25f);
  EXPECT_FLOAT_EQ(brain->mSPMusicVolumeScaler, 0.5f);
}

TEST_F(EngineConsoleTest, NetKnobsAreClampedAndIgnoreNonFiniteValues)
{
  // Without a net manager nothing happens.
  Run(u"SETPACKETLOSS 0.5");
  Run(u"packetlossdecay 0.5 2");
  StartNetManager();
  ZUNetManager* manager = ZUNetManager::sInstance;
  ASSERT_NE(manager, nullptr);
  // Cleared so that the first row proves SETPACKETLOSS itself switches the simulation on.
  manager->mSimulateLoss = 0;
  // The rows share one manager and each lists the full state afterwards, including what earlier
  // rows left, so they cannot be reordered freely. Loss is held to 0 to 1 (7 gives 1) and lag to 0
  // to 10 (3600 gives 10, -4 gives 0). 1e999 overflows to infinity: loss and lag then become 0,
  // while PACKETLOSSDECAY keeps the old value of that argument and still takes the other, leaving
  // 0.25 and 3.
  struct Case
  {
    const ZChar* mLine;
    int32 mSimulateLoss;
    float mLossRate, mLag, mSmoothing, mInterval;
  } const cases[] = {
      {u"setpacketloss 0.2", 1, 0.2f, 0.0f, 0.93f, 0.1f},
      // 0 sets the rate to 0 but leaves the simulation on.
      {u"SETPACKETLOSS 0", 1, 0.0f, 0.0f, 0.93f, 0.1f},
      {u"SetPacketLoss 7", 1, 1.0f, 0.0f, 0.93f, 0.1f},
      {u"setpacketloss 1e999", 1, 0.0f, 0.0f, 0.93f, 0.1f},
      {u"setlatency 0.25", 1, 0.0f, 0.25f, 0.93f, 0.1f},
      {u"SETLATENCY 3600", 1, 0.0f, 10.0f, 0.93f, 0.1f},
      {u"setlatency -4", 1, 0.0f, 0.0f, 0.93f, 0.1f},
      {u"setlatency 2", 1, 0.0f, 2.0f, 0.93f, 0.1f},
      {u"setlatency -1e999", 1, 0.0f, 0.0f, 0.93f, 0.1f},
      {u"packetlossdecay 0.5 2", 1, 0.0f, 0.0f, 0.5f, 2.0f},
      {u"PACKETLOSSDECAY 0.25", 1, 0.0f, 0.0f, 0.25f, 2.0f},
      {u"PacketLossDecay 1e999 3", 1, 0.0f, 0.0f, 0.25f, 3.0f},
      {u"packetlossdecay", 1, 0.0f, 0.0f, 0.25f, 3.0f},
  };
  for (const Case& c : cases)
  {
    Run(c.mLine);
    SCOPED_TRACE(EngineConsoleNarrow(c.mLine));
    EXPECT_EQ(manager->mSimulateLoss, c.mSimulateLoss);
    EXPECT_FLOAT_EQ(manager->mSimulatedLossRate, c.mLossRate);
    EXPECT_FLOAT_EQ(manager->mSimulatedLag, c.mLag);
    EXPECT_FLOAT_EQ(manager->mStatsSmoothing, c.mSmoothing);
    EXPECT_FLOAT_EQ(manager->mStatsInterval, c.mInterval);
  }
}

TEST_F(EngineConsoleTest, SetSpeedRefusesScalesThatStopOrReverseTheClocks)
{
  // Each row sets its own clock and starts from scale 1, so a refused value shows as an unchanged
  // 1 plus one log line. The limit is exact: at 2.99 a zero is refused, at 3.0 it is accepted.
  // Negative and infinite scales are refused even late in the run, and a missing number counts as
  // 0.
  struct Case
  {
    float mTotalTime;
    const ZChar* mLine;
    float mExpected;  // the time scale afterwards, from 1
    bool mLogged;
  } const cases[] = {
      {100.0f, u"setspeed 0.5", 0.5f, false},
      {100.0f, u"SETSPEED 4", 4.0f, false},
      // Later, 0 freezes the game as asked.
      {100.0f, u"SetSpeed 0", 0.0f, false},
      {100.0f, u"setspeed", 0.0f, false},
      // In the first 3 s a frozen clock would trip the broken-clock check.
      {1.0f, u"setspeed 0", 1.0f, true},
      {2.99f, u"SETSPEED", 1.0f, true},
      {3.0f, u"setspeed 0", 0.0f, false},
      {100.0f, u"setspeed -1", 1.0f, true},
      {100.0f, u"setspeed 1e999", 1.0f, true},
      {100.0f, u"setspeed -1e999", 1.0f, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(EngineConsoleNarrow(c.mLine));
    gTotalTime = c.mTotalTime;
    gTimeScale = 1.0f;
    ZTestLogCapture log;
    EXPECT_EQ(mEngine->ExecuteCommand(c.mLine), 0);
    EXPECT_EQ(gTimeScale, c.mExpected);
    EXPECT_EQ(log.Lines().size(), c.mLogged ? 1u : 0u);
  }
}

TEST_F(EngineConsoleTest, SizeResizesInModeTwoUnlessGivenAndRefusesAnEmptyWindow)
{
  auto* manager = new EngineConsoleWindowManager;
  // A third number is passed on as the mode, and 2 is used when it is absent. Width and height
  // must both be given and above zero, so "800 0 1" is refused although its mode is valid.
  struct Case
  {
    const ZChar* mLine;
    const char* mMode;  // null: nothing asked, and logged
  } const cases[] = {
      {u"size 800 600", "800x600 2"}, {u"SIZE 1024 768 0", "1024x768 0"}, {u"Size 640 480 1", "640x480 1"},
      {u"size", nullptr},             {u"SIZE 800", nullptr},             {u"size -5 600", nullptr},
      {u"size 800 0 1", nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(EngineConsoleNarrow(c.mLine));
    // Emptied for each row, so the count of 1 below means this line asked for exactly one change.
    manager->mModes.clear();
    ZTestLogCapture log;
    EXPECT_EQ(mEngine->ExecuteCommand(c.mLine), 0);
    if (c.mMode)
    {
      ASSERT_EQ(manager->mModes.size(), 1u);
      EXPECT_EQ(manager->mModes[0], c.mMode);
      EXPECT_TRUE(log.Lines().empty());
    }
    else
    {
      EXPECT_TRUE(manager->mModes.empty());
      EXPECT_EQ(log.Lines().size(), 1u);
    }
  }
}

TEST_F(EngineConsoleTest, XblAndNetSubWordsInAnyCase)
{
  // START and JOIN each lead to one call, and words after the sub-word are ignored. HOST, LEAVE
  // and a bare XBL must leave the list empty.
  struct Case
  {
    const ZChar* mLine;
    std::vector<std::string> mCalls;
  } const cases[] = {
      {u"XBL HOST", {}},
      {u"xbl start", {"StartOnlineMatch"}},
      {u"Xbl Join extra", {"FindMatches 1 0"}},
      {u"xbl", {}},
      {u"XBL LEAVE", {}},
      // NET with a sub-word it does not know does nothing.
      {u"net leave 127.0.0.1", {}},
  };
  for (const Case& c : cases)
  {
    mProfile->mCalls.clear();
    Run(c.mLine);
    EXPECT_EQ(mProfile->mCalls, c.mCalls) << EngineConsoleNarrow(c.mLine);
  }
  // None of these lines, the NET one included, may have created a net manager as a side effect.
  EXPECT_EQ(ZUNetManager::sInstance, nullptr);
}

TEST_F(EngineConsoleTest, MessagesOfTheDiagnosticWords)
{
  // An entity that hangs from no root, so GETPATHTOROOT finds the object but no path and must
  // answer "Alas, no root" instead of the message for an unknown name.
  ZOObject* loose = ZFCreateObject(ZEEntity::sClass, ZUID(u"LooseThing", 1), nullptr, nullptr, nullptr, 0);
  ASSERT_NE(loose, nullptr);
  // Switched on for GETRES, whose answer is read as a debug text record and not as a log line. It
  // is set back to 0 at the end.
  gIniCache.SetInt(u"Config", u"Debug", u"ShowDebugText", 1);
  ZUArray<ZCDebugTextRecord>* savedRecords = gDebugTextRecords;
  // Points the global list at this engine's own records so the test can read them. The old pointer
  // is put back at the end, as this engine belongs to this test's fixture.
  gDebugTextRecords = &mEngine->mDebugTextRecords;
  const int32 savedWidth = gScreenWidth, savedHeight = gScreenHeight;
  gScreenWidth = 1280;
  gScreenHeight = 720;
  struct Case
  {
    const ZChar* mLine;
    const char16_t* mLogged;  // a line holding this text; null: none expected
  } const cases[] = {
      {u"GETPATHTOROOT NoSuchThing", u"Unable to find object NoSuchThing"},
      {u"getallrefs NoSuchThing", u"Unable to find object NoSuchThing"},
      {u"GetPathToRoot LooseThing", u"Alas, no root"},
      {u"DUMPSTREAMBUFFERSIZE", u"open Input stream buffers are using"},
      {u"Sgt", u"time spent generating "},
      {u"dumpmemoryusage NoSuch.Thing", u"Unable to find object NoSuch.Thing"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(EngineConsoleNarrow(c.mLine));
    ZTestLogCapture log;
    EXPECT_EQ(mEngine->ExecuteCommand(c.mLine), 0);
    bool found = false;
    // The expected text may stand in any captured line, since a word may log several and some
    // carry changing figures such as sizes or times.
    for (const std::u16string& line : log.Lines())
      found = found || line.find(c.mLogged) != std::u16string::npos;
    EXPECT_TRUE(found);
  }

  // Removes whatever the words above left, so that the record of GETRES is the only one and sits
  // at index 0.
  mEngine->mDebugTextRecords.Clear();
  Run(u"GetRes");
  ASSERT_EQ(mEngine->mDebugTextRecords.GetLength(), 1);
  EXPECT_TRUE(mEngine->mDebugTextRecords[0].mText == u"Current resolution: 1280 x 720");
  // The text stays for five seconds of game time: SetUp put the clock at 100, so it expires at
  // 105.
  EXPECT_FLOAT_EQ(mEngine->mDebugTextRecords[0].mExpirationTime, gTotalTime + 5.0f);

  Run(u"statsmoothing now");
  ASSERT_EQ(sEngineConsoleBoxes.size(), 1u);
  EXPECT_EQ(sEngineConsoleBoxes[0].mText, u"Stats are disabled in the current build.");
  EXPECT_FALSE(sEngineConsoleBoxes[0].mHasCaption);
  // Only the low four bits are compared, so other style bits may be set without failing the test.
  EXPECT_EQ(sEngineConsoleBoxes[0].mStyle & 0xF, uint32(EMBS_OK));

  gScreenWidth = savedWidth;
  gScreenHeight = savedHeight;
  gDebugTextRecords = savedRecords;
  gIniCache.SetInt(u"Config", u"Debug", u"ShowDebugText", 0);
}

TEST_F(EngineConsoleTest, BoomDestroysTheEntitiesOfItsClassInEverySector)
{
  // The physics entity class comes later: BOOM finds nothing and every entity stays.
  Run(u"BOOM");
  for (ZEEntity* entity : mEntities)
    EXPECT_FALSE(entity->IsAnyFlags(EOF_IsDestroyed));
  // The walk itself, on a class standing in for it: the entities of every sector, templates of
  // no sector untouched.
  ZOSector* second = MakeSector(u"FixtureOutpost");
  mUniverse->mSectors.Append(second);
  // Spawning uses the universe's spawn sector, so it is switched to the second sector for one
  // entity and then put back. The walk then has something to find outside the first sector.
  mUniverse->mSpawnSector = second;
  ZEEntity* far = SpawnWithDonk(ZCVector3(0, 100, 0));
  mUniverse->mSpawnSector = mSpawnSector;
  // A null class must match nothing. If it matched everything, a missing class would empty the
  // world.
  EXPECT_EQ(ZFDestroyEntitiesOfClass(nullptr), 0);
  // The count covers the fixture's own entities plus the one in the second sector. The entities
  // are marked as destroyed but can still be read, which the checks below rely on.
  EXPECT_EQ(ZFDestroyEntitiesOfClass(ZEEntity::sClass), kEntityCount + 1);
  for (ZEEntity* entity : mEntities)
    EXPECT_TRUE(entity->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_TRUE(far->IsAnyFlags(EOF_IsDestroyed));
}

TEST_F(EngineConsoleTest, OtherLinesGoOnToTheUniverse)
{
  ZTestLogCapture log;
  // The universe takes this word and returns 1, which tells it apart from the engine's own words,
  // and it logs nothing, as the single line counted below shows.
  EXPECT_EQ(mEngine->ExecuteCommand(u"gc"), 1);
  // SIZEX begins with the table word SIZE but must not be taken for it, as whole words are
  // compared. Nobody knows it, so the result is 0 and the full line is reported as typed.
  EXPECT_EQ(mEngine->ExecuteCommand(u"SIZEX 800 600"), 0);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], u"Unknown command: SIZEX 800 600");
}
}  // namespace
