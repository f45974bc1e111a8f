// The game-flow operations on the next-game configuration: slot rules, the network and profile
// calls they make in order, the host-type switch, the sector names they pick, found games, and
// the refusals on a client. The engine's side is a recording set of hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "engine/script/SectorLoadingStrudel.h"
#include "engine/script/StrudelVariables.h"
#include "engine/session/LanDiscovery.h"
#include "foundation/core/Random.h"
#include "foundation/io/IniCache.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/world/GameWorldFixture.h"

namespace
{
using Calls = std::vector<std::string>;

// Drives single game-flow operations and compares what they leave in the next-game configuration,
// and which engine calls they make, with expected values. SetUp swaps the global hook table for
// lambdas that append a line of text per call to sCalls, or answer from the fixture's settings. A
// test then builds an operation with Make, wires pins with Link where it needs them, calls Run,
// and looks at sNext, sCalls, sBoxes and sFatals. The hooks capture nothing, so the state they
// share with the tests is static and has to be cleared for each test. TearDown puts the default
// hooks back and unroots what Make created.
class SectorLoadingStrudelTest : public ZTGameWorldTest
{
public:
  void SetUp() override
  {
    ZTGameWorldTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so without this check
    // the setup would carry on in a half-built world.
    if (HasFatalFailure())
      return;
    sCalls.clear();
    sBoxes.clear();
    sFatals.clear();
    sFoundGames.clear();
    sStartSucceeds = true;
    sHasConnection = true;
    sNext = Make<ZOGameConfiguration>();
    ZCSectorLoadingHooks& h = gSectorLoadingHooks;
    // The lambda reads sNext when it is called, so an operation sees the configuration of the
    // running test.
    h.mGetNextGame = [] { return sNext; };
    h.mClearErrorMessage = [] { sCalls.push_back("ClearErrorMessage"); };
    h.mBecomeNetHost = [] { sCalls.push_back("BecomeNetHost"); return true; };
    h.mSetInOnlineOnlyMenu = [](int32 inValue) { sCalls.push_back("OnlineOnlyMenu " + std::to_string(inValue)); };
    // An index outside the list answers null, which lets a test with one found game ask for index
    // 1 or -1.
    h.mGetFoundGame = [](int32 inIndex) -> ZOObject* {
      return inIndex >= 0 && inIndex < static_cast<int32>(sFoundGames.size()) ? sFoundGames[inIndex] : nullptr;
    };
    // std::to_string turns the bool into 0 or 1, so a start as non-host is recorded as
    // "StartBroadcasting 0". The call is recorded even when sStartSucceeds makes it fail.
    h.mStartBroadcasting = [](bool inAsHost) {
      sCalls.push_back("StartBroadcasting " + std::to_string(inAsHost));
      return sStartSucceeds;
    };
    h.mStopBroadcasting = [] { sCalls.push_back("StopBroadcasting"); };
    h.mHasNetworkConnection = [] { return sHasConnection; };
    h.mListenForBroadcasts = [] { sCalls.push_back("ListenForBroadcasts"); };
    h.mSetWantsBroadcast = [](int32 inValue) { sCalls.push_back("WantsBroadcast " + std::to_string(inValue)); };
    // The three numbers are written without separators: 1, 1, 2 becomes "SetMatchState 112".
    h.mSetMatchState = [](int32 inA, int32 inB, int32 inC) {
      sCalls.push_back("SetMatchState " + std::to_string(inA) + std::to_string(inB) + std::to_string(inC));
    };
    h.mClearPendingInvite = [] { sCalls.push_back("ClearPendingInvite"); };
    // Fatal errors and message boxes are kept as text, so a test can go on after a refusal and
    // compare the wording.
    ZFSetFatalErrorHook([](const ZChar* inText) { sFatals.push_back(inText); });
    ZFSetMessageBoxResponder([](const ZChar* inText, const ZChar*, uint32) {
      sBoxes.push_back(inText);
      return 1;
    });
  }
  void TearDown() override
  {
    // The hook table is global, so leaving the recorders in it would carry them over into whatever
    // runs next in the process.
    gSectorLoadingHooks = kDefaultSectorLoadingHooks;
    ZFSetFatalErrorHook(nullptr);
    ZFSetMessageBoxResponder(nullptr);
    // Roots and environment values are released before the base TearDown, which has to come last.
    for (ZOObject* object : mRootedHere)
      object->SetIsRoot(false);
    mEnvironment.Reset();
    ZTGameWorldTest::TearDown();
  }

  template <class T>
  T* Make()
  {
    T* object = ZFCreateObjectOfClass<T>(ZUID(), nullptr);
    // Rooting keeps the object from being collected while only the test points to it; mRootedHere
    // is the list TearDown uses to undo this.
    object->SetIsRoot(true);
    mRootedHere.push_back(object);
    return object;
  }
  // Fires input 0 of op and answers the outputs its body chose.
  std::vector<int32> Run(ZOStrudelOperation* inOp)
  {
    // The choices are copied into a std::vector so that tests can compare them with a literal
    // list; an empty result means the body chose no output.
    ZUArray<int32> chosen;
    inOp->DoTheStrudel(&mEnvironment, 0, &chosen);
    return std::vector<int32>(chosen.begin(), chosen.end());
  }
  // Links a variable of class T (named inName) to pin inPin of inOp.
  template <class T>
  T* Link(ZOEditNetworkNode* inOp, const char16_t* inPin)
  {
    T* variable = Make<T>();
    // The variable's ID comes from the pin name, so pin "Index" gives "IndexVar". Two links made
    // with the same pin name therefore share an ID, which matters when both are used with one
    // environment.
    variable->SetVariableID(ZUID(ZUString::Format(u"%lsVar", inPin).GetCString(), 1));
    ZCEditNetworkVariableIO pin;
    pin.mID = ZUID(inPin, 1);
    // With every read and write flag set, the same helper serves pins an operation reads, such as
    // "Index", and pins it writes, such as "Mode".
    pin.mAllowRead = pin.mAllowWrite = pin.mWillRead = pin.mWillWrite = 1;
    ZCEditNetworkNodeIOConnection connection = {variable, 0};
    pin.mConnections.Append(connection);
    // Each call appends another pin and none is removed, so linking the same name twice would
    // leave two pins of that name.
    inOp->mVariables.Append(pin);
    return variable;
  }
  // Three map lists: deathmatch Alpha, Beta; conquest Gamma; assault none.
  void ListSectors()
  {
    sNext->mSectorsForModes.Clear();
    const std::vector<std::vector<const char16_t*>> lists = {{u"Alpha", u"Beta"}, {u"Gamma"}, {}};
    for (size_t mode = 0; mode < lists.size(); ++mode)
    {
      // The new slot is constructed in place before anything is appended to its mSectors. The
      // position in the outer list is the mode number: 0, 1 and 2.
      ZCSectorsForMode* list = ::new (static_cast<void*>(sNext->mSectorsForModes.AddEmpty())) ZCSectorsForMode();
      for (size_t i = 0; i < lists[mode].size(); ++i)
      {
        ZCSectorAndContext entry;
        entry.mID = ZUID(lists[mode][i], 1);
        // Contexts count from 1 within each mode, so Alpha has 1, Beta 2 and Gamma 1.
        entry.mContext = static_cast<int32>(i + 1);
        list->mSectors.Append(entry);
      }
    }
  }

  ZCStrudelEnvironment mEnvironment;
  std::vector<ZOObject*> mRootedHere;
  static ZOGameConfiguration* sNext;
  static Calls sCalls;
  static std::vector<std::u16string> sBoxes;
  static std::vector<std::u16string> sFatals;
  static std::vector<ZOObject*> sFoundGames;
  static bool sStartSucceeds;
  static bool sHasConnection;
};
ZOGameConfiguration* SectorLoadingStrudelTest::sNext = nullptr;
Calls SectorLoadingStrudelTest::sCalls;
std::vector<std::u16string> SectorLoadingStrudelTest::sBoxes;
std::vector<std::u16string> SectorLoadingStrudelTest::sFatals;
std::vector<ZOObject*> SectorLoadingStrudelTest::sFoundGames;
bool SectorLoadingStrudelTest::sStartSucceeds = true;
bool SectorLoadingStrudelTest::sHasConnection = true;

TEST_F(SectorLoadingStrudelTest, SlotRules)
{
  struct Case
  {
    const char* what;
    std::function<ZOStrudelOperation*(SectorLoadingStrudelTest&)> make;
    int32 type, publicSlots, privateSlots;
    int32 wantPublic, wantPrivate;
  };
  // The table stores factories instead of operations, so each operation is created when its row
  // runs.
  auto mode = [](SectorLoadingStrudelTest& t) { auto* op = t.Make<ZOSOSetMultiplayerMode>(); op->mMultiplayerMode = 2; return op; };
  auto type1 = [](SectorLoadingStrudelTest& t) { auto* op = t.Make<ZOSOSetMultiplayerType>(); op->mMultiplayerType = 1; return op; };
  auto type2 = [](SectorLoadingStrudelTest& t) { auto* op = t.Make<ZOSOSetMultiplayerType>(); op->mMultiplayerType = 2; return op; };
  auto priv = [](SectorLoadingStrudelTest& t) { auto* op = t.Make<ZOSOSetMatchPrivacy>(); op->mIsPrivate = 1; return op; };
  // mIsPrivate is left at its initial value here; the "public" row relies on that meaning not
  // private.
  auto pub = [](SectorLoadingStrudelTest& t) { return t.Make<ZOSOSetMatchPrivacy>(); };
  // The mode rows hold the total to 12: 9 + 5 is 14, so public drops to 12 - 5 = 7, while 8 + 8
  // leaves private 12 - 8 = 4. In the type rows the old public count plays no part: type 1 shares
  // out 6 slots with private cut to 5, so 10 gives 1 and 5; type 2 shares out 12, so 9 gives 3 and
  // 9, and -3 counts as 0. The privacy rows move the whole sum of 8 to one side.
  const Case cases[] = {
      {"mode: more public than private cuts the public", mode, 0, 9, 5, 7, 5},
      {"mode: 8 and 8 cut the private", mode, 0, 8, 8, 8, 4},
      {"mode: a tie cuts the private", mode, 0, 7, 7, 7, 5},
      {"mode: 12 in all is left alone", mode, 0, 6, 6, 6, 6},
      {"type 1 with 10 private", type1, 0, 0, 10, 1, 5},
      {"type 1 with none private", type1, 0, 3, 0, 6, 0},
      {"type 2 with -3 private", type2, 0, 0, -3, 12, 0},
      {"type 2 with 9 private", type2, 0, 1, 9, 3, 9},
      {"private", priv, 0, 5, 3, 0, 8},
      {"public", pub, 0, 5, 3, 8, 0},
  };
  for (const Case& c : cases)
  {
    // All three inputs are written again for each row, so the result of one row can't feed the
    // next.
    sNext->mMultiplayerType = c.type;
    sNext->mPublicSlots = c.publicSlots;
    sNext->mPrivateSlots = c.privateSlots;
    EXPECT_TRUE(Run(c.make(*this)).empty()) << c.what;
    EXPECT_EQ(sNext->mPublicSlots, c.wantPublic) << c.what;
    EXPECT_EQ(sNext->mPrivateSlots, c.wantPrivate) << c.what;
  }
}

// The network, profile and engine calls in their order.
TEST_F(SectorLoadingStrudelTest, DiscoveryAndMatchCalls)
{
  struct Case
  {
    const char* what;
    std::function<ZOStrudelOperation*(SectorLoadingStrudelTest&)> make;
    bool startSucceeds;
    Calls calls;
  };
  // This returns a factory. The flags are captured by value because the parameters are gone by the
  // time the loop calls it.
  auto listening = [](int32 inEnable, int32 inListen) {
    return [=](SectorLoadingStrudelTest& t) {
      auto* op = t.Make<ZOSOSetBroadcastListening>();
      op->mShouldEnableBroadcasting = inEnable;
      op->mShouldListen = inListen;
      return op;
    };
  };
  // Comparing whole lists checks the order and also that nothing else was called. A failed start
  // ends the sequence before the listen call and the match state. With broadcasting disabled the
  // listen flag has no effect, while enabled without listening still sets a match state after the
  // stop.
  const Case cases[] = {
      {"disabled", listening(0, 1), true, {"StopBroadcasting"}},
      {"listening", listening(1, 1), true, {"StartBroadcasting 0", "ListenForBroadcasts", "SetMatchState 112"}},
      {"listening fails to start", listening(1, 1), false, {"StartBroadcasting 0"}},
      {"enabled, not listening", listening(1, 0), true, {"StopBroadcasting", "SetMatchState 102"}},
      {"create match", [](SectorLoadingStrudelTest& t) { return t.Make<ZOSOCreateMatch>(); }, true,
       {"WantsBroadcast 0", "SetMatchState 113", "BecomeNetHost"}},
      {"online-only menu", [](SectorLoadingStrudelTest& t) { auto* op = t.Make<ZOSOSetOnlineOnlyMenu>(); op->mIsOnlineOnly = 1; return op; },
       true, {"OnlineOnlyMenu 1"}},
      {"load the next game", [](SectorLoadingStrudelTest& t) { auto* op = t.Make<ZOSOLoadNextGameFromConfig>(); op->mPreserveConnectedClients = 1; return op; },
       true, {"ClearErrorMessage", "ClearPendingInvite"}},
  };
  for (const Case& c : cases)
  {
    sCalls.clear();
    sStartSucceeds = c.startSucceeds;
    EXPECT_TRUE(Run(c.make(*this)).empty()) << c.what;
    EXPECT_EQ(sCalls, c.calls) << c.what;
  }
  // sNext outlives the rows, so what the load operation wrote can be checked after the loop; the 1
  // in mPreserveConnectedClients is the flag given to that operation.
  EXPECT_EQ(sNext->mShouldLoadNow, 1);
  EXPECT_EQ(sNext->mPreserveConnectedClients, 1);
}

TEST_F(SectorLoadingStrudelTest, OnlyTheHostTypeSwitchChoosesAnOutput)
{
  // Host types 1 and 3 lead to output 0. With host type 0 the multiplayer type decides: 2 gives
  // output 1 and 0 gives output 2.
  const struct
  {
    int32 hostType, multiplayerType, output;
  } cases[] = {{1, 1, 0}, {3, 0, 0}, {0, 2, 1}, {0, 0, 2}};
  // One operation serves every row, which also shows that it reads the configuration afresh at
  // each run.
  ZOSOSwitchNextGameHostType* op = Make<ZOSOSwitchNextGameHostType>();
  for (const auto& c : cases)
  {
    sNext->mHostType = c.hostType;
    sNext->mMultiplayerType = c.multiplayerType;
    EXPECT_EQ(Run(op), std::vector<int32>{c.output}) << c.hostType << " " << c.multiplayerType;
  }
}

// "Any" first while joining a typed game, then the mode's list; past the end the null name.
TEST_F(SectorLoadingStrudelTest, SectorNamesByIndex)
{
  ListSectors();
  // With host type 0 and type 1, "Any" takes index 0 and shifts the list by one, so index 2 is
  // Beta and 3 is past the end. With host type 1, or with type 0, there is no shift: index 0 is
  // Alpha and 1 is Beta. Mode 3 has no list, so index 1 finds nothing even though "Any" is there,
  // and -1 gives the null name too.
  const struct
  {
    int32 hostType, multiplayerType, mode, index;
    const char16_t* name;
  } cases[] = {
      {0, 1, 0, 0, u"Any"}, {0, 1, 0, 1, u"Alpha"}, {0, 1, 0, 2, u"Beta"}, {0, 1, 0, 3, u"NullID"},
      {1, 1, 0, 0, u"Alpha"}, {0, 0, 0, 1, u"Beta"}, {0, 1, 1, 1, u"Gamma"}, {0, 1, 3, 1, u"NullID"},
      {1, 1, 0, -1, u"NullID"},
  };
  ZOSOSetNextGameSectorNameByIndex* op = Make<ZOSOSetNextGameSectorNameByIndex>();
  ZOSVInt* index = Link<ZOSVInt>(op, u"Index");
  for (const auto& c : cases)
  {
    sNext->mHostType = c.hostType;
    sNext->mMultiplayerType = c.multiplayerType;
    sNext->mMultiplayerMode = c.mode;
    index->mDefaultInt = c.index;
    // Set to a non-zero value before each run, so the check for 0 below proves that this run
    // cleared it, including the runs that end in the null name.
    gUniverse->mAssaultRoundNumber = 3;
    Run(op);
    EXPECT_EQ(std::u16string(sNext->mNextSectorName.GetCString()), c.name) << c.index;
    EXPECT_EQ(gUniverse->mAssaultRoundNumber, 0);
  }
  // Without a linked index nothing changes.
  ZOSOSetNextGameSectorNameByIndex* unlinked = Make<ZOSOSetNextGameSectorNameByIndex>();
  sNext->mNextSectorName = u"Kept";
  Run(unlinked);
  EXPECT_EQ(std::u16string(sNext->mNextSectorName.GetCString()), u"Kept");
}

TEST_F(SectorLoadingStrudelTest, TheRandomSectorIsNeverAny)
{
  ListSectors();
  // Host type 0 with type 1 is the combination that puts "Any" at the head of the list, so the
  // draw has an "Any" to avoid.
  sNext->mHostType = 0;
  sNext->mMultiplayerType = 1;
  ZOSOSetRandomNextGameSectorName* op = Make<ZOSOSetRandomNextGameSectorName>();
  // A fixed seed makes the draws repeatable, so the test can't pass on one run and fail on the
  // next.
  ZFSRand(1);
  std::set<std::u16string> seen;
  // The set drops repeats, so the comparison after the loop demands that both names turned up in
  // 40 draws and no other did.
  for (int32 i = 0; i < 40; ++i)
  {
    sNext->mMultiplayerMode = 0;
    Run(op);
    seen.insert(sNext->mNextSectorName.GetCString());
  }
  EXPECT_EQ(seen, (std::set<std::u16string>{u"Alpha", u"Beta"}));
  // A mode whose list names no sector offers only "Any": the name stays, with a log line.
  ZTestLogCapture log;
  // Mode 2 is the empty list from ListSectors. The log capture starts after the 40 draws, so the
  // one line counted below belongs to this run.
  sNext->mMultiplayerMode = 2;
  sNext->mNextSectorName = u"Kept";
  Run(op);
  EXPECT_EQ(std::u16string(sNext->mNextSectorName.GetCString()), u"Kept");
  EXPECT_EQ(log.Lines().size(), 1u);
  // Randomising the mode draws one of the three listed modes.
  op->mShouldRandomizeMode = 1;
  // The mode carries over from one pass to the next, and only its range is checked, not the name
  // drawn.
  for (int32 i = 0; i < 20; ++i)
  {
    Run(op);
    EXPECT_GE(sNext->mMultiplayerMode, 0);
    EXPECT_LE(sNext->mMultiplayerMode, 2);
  }
}

TEST_F(SectorLoadingStrudelTest, HostTypeAndMessages)
{
  ZOSOSetNextGameHostType* host = Make<ZOSOSetNextGameHostType>();
  host->mNextGameHostType = 3;
  host->mIsSystemLink = 1;
  // The address and port start out filled, so the empty values below show that the operation
  // cleared them.
  sNext->mIPAddress = u"10.0.0.2";
  sNext->mPort = 7;
  // Without a connection the operation still applies the host type and the link flag; the message
  // comes in addition to the change and doesn't prevent it.
  sHasConnection = false;
  Run(host);
  EXPECT_EQ(sNext->mHostType, 3);
  EXPECT_EQ(sNext->mIsSystemLink, 1);
  EXPECT_EQ(sNext->mIPAddress.GetStringLength(), 0);
  EXPECT_EQ(sNext->mPort, 0);
  // The expected text is looked up by its key, so the test doesn't depend on the wording or the
  // language.
  const ZUString noConnection = gIniCache.GetLocalizedString(u"NoNetConnection");
  EXPECT_EQ(sBoxes, (std::vector<std::u16string>{noConnection.GetCString()}));
  sBoxes.clear();
  sHasConnection = true;
  Run(host);
  EXPECT_TRUE(sBoxes.empty());

  ZOSOSetNextGameBotCount* bots = Make<ZOSOSetNextGameBotCount>();
  bots->mBotCount = 4;
  Run(bots);
  EXPECT_EQ(sBoxes, (std::vector<std::u16string>{u"ZOSOSetNextGameBotCount is deprecated dont use it"}));
}

// A client may neither end nor start the game.
TEST_F(SectorLoadingStrudelTest, EndAndStartAreTheAuthoritys)
{
  ZOSOEndGame* end = Make<ZOSOEndGame>();
  ZOSOStartGame* start = Make<ZOSOStartGame>();
  {
    // The inner scope ends this capture before the second one begins, which keeps the client's
    // lines apart from the authority's.
    ZTestLogCapture log;
    mEngine->mNetPlayType = ENPT_Client;
    Run(end);
    Run(start);
    // Restored before the checks, because the ASSERT below returns from the test on failure and
    // would otherwise leave the engine set as a client.
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    EXPECT_EQ(sBoxes, (std::vector<std::u16string>{u"BAD STRUDEL: You cant call EndGame strudel on the client!"}));
    ASSERT_EQ(sFatals.size(), 1u);
    EXPECT_NE(sFatals[0].find(u"gZarnith->IsAuthority()"), std::u16string::npos);
    EXPECT_NE(sFatals[0].find(u"SectorLoadingStrudel"), std::u16string::npos);
    // The refusal has to come before the game logic is reached, so its log line must be absent
    // here; the same line is required once the engine is no longer a client.
    for (const std::u16string& line : log.Lines())
      EXPECT_EQ(line.find(u"HandleGameEnd"), std::u16string::npos);
  }
  ZTestLogCapture log;
  Run(end);
  Run(start);
  // sFatals was not cleared, so a size of 1 means the two runs as authority added no fatal error.
  EXPECT_TRUE(sFatals.size() == 1u);
  EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(), u"ZOGameLogic::HandleGameEnd"), log.Lines().end());
}

TEST_F(SectorLoadingStrudelTest, FoundGamesAreReadAndJoined)
{
  ZOFoundGame* game = Make<ZOFoundGame>();
  game->mIPAddress = u"127.0.0.9";
  // 70000 doesn't fit in 16 bits, where it would become 70000 - 65536 = 4464, so the check on
  // mPort after the join shows that the port is carried over whole.
  game->mHostPort = 70000;
  game->mSneakyPort = 5;
  game->mMultiplayerMode = 2;
  game->mKeyData.Append(7);
  sFoundGames = {game};

  ZOSOGetFoundGame* get = Make<ZOSOGetFoundGame>();
  ZOSVObject* slot = Link<ZOSVObject>(get, u"Game");
  // Without a linked index the operation's own member is used: 0 finds the game, 1 and -1 find
  // nothing. A linked pin wins over the member: member 5 with pin 0 finds the game, member 0 with
  // pin 3 doesn't.
  const struct
  {
    int32 memberIndex;
    bool linkIndex;
    int32 pinIndex;
    ZOObject* expected;
  } cases[] = {{0, false, 0, game}, {1, false, 0, nullptr}, {-1, false, 0, nullptr}, {5, true, 0, game}, {0, true, 3, nullptr}};
  ZOSVInt* index = nullptr;
  for (const auto& c : cases)
  {
    get->mFoundGameIndex = c.memberIndex;
    // The pin is linked once and stays, so the rows without a link have to come first in the
    // table.
    if (c.linkIndex && !index)
      index = Link<ZOSVInt>(get, u"GameIndex");
    if (index)
      index->mDefaultInt = c.pinIndex;
    // Forgets what the previous row wrote to the slot, so a leftover game can't pass for this
    // row's result.
    mEnvironment.Reset();
    Run(get);
    ZOObject* read = nullptr;
    slot->GetObject(&mEnvironment, read);
    EXPECT_EQ(read, c.expected) << c.memberIndex << " " << c.pinIndex;
  }

  // The join reads the variable's own value, not what the reads above left under its name.
  mEnvironment.Reset();
  ZOSOJoinFoundGame* join = Make<ZOSOJoinFoundGame>();
  // The pin name is the same as on the read operation, so both variables carry the ID "GameVar";
  // this is why the environment is reset first.
  ZOSVObject* chosen = Link<ZOSVObject>(join, u"Game");
  // Something other than a found game joins nothing.
  chosen->mDefaultObject = join;
  // Starts at 1, so the 0 expected after the join can only come from the join itself.
  sNext->mHostType = 1;
  Run(join);
  EXPECT_EQ(sNext->mShouldLoadNow, 0);
  EXPECT_TRUE(sCalls.empty());
  chosen->mDefaultObject = game;
  Run(join);
  EXPECT_EQ(sNext->mShouldLoadNow, 1);
  EXPECT_EQ(sNext->mHostType, 0);
  EXPECT_EQ(std::u16string(sNext->mIPAddress.GetCString()), u"127.0.0.9");
  EXPECT_EQ(sNext->mPort, 70000);
  EXPECT_EQ(sNext->mSneakyPort, 5);
  EXPECT_EQ(sNext->mMultiplayerMode, 2);
  ASSERT_EQ(sNext->mKeyData.GetLength(), 1);
  EXPECT_EQ(sNext->mKeyData[0], 7);
  // The list covers both runs, so it also confirms that the first one, with the wrong kind of
  // object, made no calls.
  EXPECT_EQ(sCalls, (Calls{"ClearErrorMessage", "ClearPendingInvite"}));
}

TEST_F(SectorLoadingStrudelTest, SettersOfTheNextGameAndTheGameLogic)
{
  ZOSOSetNextGameSectorName* name = Make<ZOSOSetNextGameSectorName>();
  name->mNextGameSectorName = u"Outpost";
  // Raised first, so the 0 below shows that naming a sector resets it.
  gUniverse->mSwapAssaultFactions = 1;
  Run(name);
  EXPECT_EQ(std::u16string(sNext->mNextSectorName.GetCString()), u"Outpost");
  EXPECT_EQ(gUniverse->mSwapAssaultFactions, 0);

  sNext->mMultiplayerMode = 2;
  ZOSOGetMultiplayerMode* get = Make<ZOSOGetMultiplayerMode>();
  ZOSVInt* mode = Link<ZOSVInt>(get, u"Mode");
  Run(get);
  // Starts at -1, a value the configuration doesn't hold, so reading 2 proves that the operation
  // wrote the variable in this environment.
  int32 read = -1;
  mode->GetInt(&mEnvironment, read);
  EXPECT_EQ(read, 2);

  ZOSOSetTutorialMode* tutorial = Make<ZOSOSetTutorialMode>();
  Link<ZOSVInt>(tutorial, u"BoolInput")->mDefaultInt = 1;
  Run(tutorial);
  EXPECT_EQ(mGameLogic->mTutorialMode, 1);
}

// The next game's map lists come from the "Config" sections, one entry per key, in order.
TEST_F(SectorLoadingStrudelTest, MapListsFromTheConfiguration)
{
  ZTestLogCapture log;
  // The part before the colon is the sector name and the part after it the context, so "Alpha:1"
  // gives Alpha with 1. "Gamma" has no colon and gets context 0 with a log line; "Delta:" has a
  // colon but no number and gets 0 without one. The key names don't end up in the lists.
  gIniCache.SetString(u"Config", u"DeathmatchSectors", u"Map1", u"Alpha:1");
  gIniCache.SetString(u"Config", u"DeathmatchSectors", u"Map2", u"Beta:2");
  gIniCache.SetString(u"Config", u"ConquestSectors", u"Any", u"Gamma");
  gIniCache.SetString(u"Config", u"ConquestSectors", u"Other", u"Delta:");
  sNext->CacheSectorsForModes();
  // The cache is global, so the added sections are taken out again before the ASSERT below, which
  // could leave the test early.
  ZUMap<ZUString, ZUIniSection>& sections = gIniCache.mFiles.Find(ZUString(u"Config"))->mValue.mSections;
  for (const ZChar* section : {u"DeathmatchSectors", u"ConquestSectors"})
    sections.RemoveAt(sections.FindIndex(ZUString(section)));
  ASSERT_EQ(sNext->mSectorsForModes.GetLength(), 3);
  std::vector<std::pair<std::u16string, int32>> lists[3];
  for (int32 mode = 0; mode < 3; ++mode)
    for (const ZCSectorAndContext& entry : sNext->mSectorsForModes[mode].mSectors)
      lists[mode].push_back({entry.mID.GetName(), entry.mContext});
  EXPECT_EQ(lists[0], (std::vector<std::pair<std::u16string, int32>>{{u"Alpha", 1}, {u"Beta", 2}}));
  EXPECT_EQ(lists[1], (std::vector<std::pair<std::u16string, int32>>{{u"Gamma", 0}, {u"Delta", 0}}));
  EXPECT_TRUE(lists[2].empty());
  EXPECT_EQ(log.Lines(), (std::vector<std::u16string>{u"Error! No context for sector Gamma"}));
  // As host in mode 0 the count is Alpha and Beta, 2. With host type 0 and type 2, "Any" is
  // counted as well, giving 3. Mode 3 has no list, so "Any" alone leaves 1.
  sNext->mHostType = 1;
  sNext->mMultiplayerMode = 0;
  EXPECT_EQ(sNext->GetSectorCount(), 2);
  sNext->mHostType = 0;
  sNext->mMultiplayerType = 2;
  EXPECT_EQ(sNext->GetSectorCount(), 3);
  sNext->mMultiplayerMode = 3;
  EXPECT_EQ(sNext->GetSectorCount(), 1);
}
}  // namespace
