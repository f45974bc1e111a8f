// The profile, online and leaderboard operations against a recording profile manager: which call
// each makes, with which controller and values, which output it chooses, and what happens without
// a brain, an avatar, a settings manager or a profile manager; the sign-in and search runs frame
// by frame; the leaderboard steps against a real menu handler over idle fake leaderboards.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Zarnith.h"
#include "engine/platform/PlatformLeaderboard.h"
#include "engine/script/ProfileManagerStrudel.h"
#include "engine/ui/LeaderboardMenuHandler.h"
#include "engine/ui/UIEventHandler.h"
#include "engine/ui/UIScreen.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/GarbageCollecting.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/platform/TestProfileManager.h"
#include "tests/engine/script/StrudelOpsFixture.h"
#include "windows/window/HeadlessWindowManager.h"

// A scoreboard screen's handler that keeps what it was asked to show.
#define ZTLEADERBOARDSCREENHANDLER_MEMBERS(X)
// Instances are created through the reflected class, so a test has no typed pointer to the handler
// that was called. The record is therefore static and is read through the class.
class ZTLeaderboardScreenHandler : public ZOUIEventHandler
{
public:
  void ShowLeaderboard(ZUPlatformLeaderboard* inLeaderboard, int32 inFilter) override
  {
    sShown.push_back({inLeaderboard, inFilter});
  }
  // Holds board addresses without owning them. It outlives a single test, so SetUp empties it, and
  // the stats test empties it again before each case.
  static inline std::vector<std::pair<ZUPlatformLeaderboard*, int32>> sShown;
  ZREFL_REFLECTED_CLASS(ZTLeaderboardScreenHandler)
};

ZREFL_DEFINE_CLASS(ZTLeaderboardScreenHandler, ZTLEADERBOARDSCREENHANDLER_MEMBERS)

namespace
{
// One log shared by the fake boards and the fake manager, so calls to either appear in the order
// they happened. An entry is a name followed by its numbers, separated by spaces, and tests
// compare whole strings, so a change of format breaks the expectations.
std::vector<std::string> sCalls;

// Always idle; remembers the last page asked for.
class ZTIdleLeaderboard : public ZUPlatformLeaderboard
{
public:
  // The view is stored in the base class's field, while the name is kept here for GetName and for
  // the log.
  ZTIdleLeaderboard(const ZUString& inName, int32 inView) : mName(inName) { mView = inView; }
  void ReservedOperation1(int32) override {}
  // With the menu handler's buffer of 10 rows used in the tests, 30 rows make three pages,
  // starting at rows 1, 11 and 21. A step forward from the middle page therefore still has
  // somewhere to go.
  int32 GetRowCount() override { return 30; }
  int32 GetPageRowCount() override { return 0; }
  int32 GetViewRowCount() override { return 30; }
  int32 GetRowRank(int32) override { return 0; }
  ZUString GetRowPlayerName(int32) override { return ZUString(); }
  int64 GetRowScore(int32) override { return 0; }
  uint64 GetRowOnlineID(int32, int32) override { return 0; }
  ZUString ReservedText1(int32, int32) override { return ZUString(); }
  ZUString ReservedText2(int32) override { return ZUString(); }
  ZUString GetName() override { return mName; }
  int32 IsIdle() override { return 1; }
  void ReservedOperation2() override {}
  void ReservedOperation3() override {}
  // The listener and the row count are dropped: no rows are ever delivered, and the request exists
  // only as a log entry. That lets a test check which page was asked for without waiting for an
  // answer.
  void RequestRows(int32 inFilter, ZILeaderboardListener*, int32 inFirstRow, int32) override
  {
    std::string name;
    // Narrows one character at a time, which keeps the text intact only for characters that fit in
    // a char. Board names used with this fake have to stay within that range to match the expected
    // strings.
    for (const ZChar* c = mName.GetCString(); *c; ++c)
      name.push_back(static_cast<char>(*c));
    sCalls.push_back("RequestRows " + name + " " + std::to_string(inFilter) + " " + std::to_string(inFirstRow));
  }
  ZUString mName;
};

// Stands in for the platform. Actions are written to sCalls, and questions are answered from the
// plain fields below, which the tests set directly between steps.
class ZTRecordingProfileManager : public ZTBaseProfileManager
{
public:
  // Differs from controller 5, which the tests give to the brain, so a logged number shows whether
  // an operation used the active controller or the one of its connected brain.
  int32 GetActiveController() override { return 3; }
  void SendUserToAchievements(int32 inController) override { Record("SendUserToAchievements", inController); }
  void ShowPartySessions(int32 inController) override { Record("ShowPartySessions", inController); }
  void ShowInvitesUI(int32 inController) override { Record("ShowInvitesUI", inController); }
  void InviteParty(int32 inController) override { Record("InviteParty", inController); }
  bool CanInvite(int32 inController) override { Record("CanInvite", inController); return mYes; }
  bool IsInParty(int32 inController) override { Record("IsInParty", inController); return mYes; }
  // The yes/no switch becomes a state number here: 2 for yes and 0 for no. No other state is
  // produced.
  int32 GetSignInState(int32 inController) override
  {
    Record("GetSignInState", inController);
    return mYes ? 2 : 0;
  }
  void UnlockAchievement(int32 inController, int32 inAchievement) override
  {
    Record("UnlockAchievement", inController, inAchievement);
  }
  bool IsAchievementUnlocked(int32 inController, int32 inAchievement) override
  {
    Record("IsAchievementUnlocked", inController, inAchievement);
    return mYes;
  }
  void OpenAvatarProfile(int32 inController, ZOAvatar*, int32 inPage) override
  {
    Record("OpenAvatarProfile", inController, inPage);
  }
  // Logged under the shorter name "SignIn". It does not raise mSignInUIShowing, so a test decides
  // by hand in which frame the interface appears and disappears.
  void ShowSignInUI(int32 inPlayerCount, int32 inOnlineOnly) override
  {
    Record("SignIn", inPlayerCount, inOnlineOnly);
  }
  bool IsSystemUIOpen() override { return mSignInUIShowing; }
  // Marks the search as running, and it stays so until it is cancelled or a test clears
  // mSearching. Whether a match was found is a separate answer, taken from mYes.
  void FindMatches(int32 inJoinImmediately, int32 inQueryIndex) override
  {
    Record("FindMatches", inJoinImmediately, inQueryIndex);
    mSearching = true;
  }
  void StopSearchingForMatches() override
  {
    sCalls.push_back("CancelMatchSearch");
    mSearching = false;
  }
  bool IsSearchingForMatches() override { return mSearching; }
  bool HasJoinedFoundMatch() override { return mYes; }
  void SetPresence(int32 inController, int32 inMode, int32 inValue1, int32 inValue2) override
  {
    sCalls.push_back("SetPresence " + std::to_string(inController) + " " + std::to_string(inMode) + " " +
                     std::to_string(inValue1) + " " + std::to_string(inValue2));
  }
  // The log entry says "GetLeaderboardForView", and the expectations rely on that text. The board
  // returned is mBoard whatever the ID, so the ID can be checked only through the log.
  ZUPlatformLeaderboard* GetLeaderboardByID(int32 inID) override
  {
    Record("GetLeaderboardForView", inID);
    return mBoard;
  }
  ZUPlatformLeaderboard* GetFirstLeaderboard() override
  {
    sCalls.push_back("GetFirstLeaderboard");
    return mBoard;
  }
  ZUPlatformLeaderboard* GetNextLeaderboard(ZUPlatformLeaderboard* inFrom) override { return Neighbour(inFrom, 1); }
  ZUPlatformLeaderboard* GetPreviousLeaderboard(ZUPlatformLeaderboard* inFrom) override
  {
    return Neighbour(inFrom, -1);
  }
  int32 GetLeaderboardCount() override { return static_cast<int32>(mBoards.size()); }
  // Treats the list as a ring. Adding count before the remainder keeps the index from going
  // negative: with three boards, one step back from index 0 gives (0 - 1 + 3) % 3 = 2. A board
  // that is not in the list gives null, and an empty list skips the loop, so there is no division
  // by zero.
  ZUPlatformLeaderboard* Neighbour(ZUPlatformLeaderboard* inFrom, int32 inStep)
  {
    const int32 count = static_cast<int32>(mBoards.size());
    for (int32 i = 0; i < count; ++i)
      if (mBoards[i] == inFrom)
        return mBoards[(i + inStep + count) % count];
    return nullptr;
  }
  // A negative second value means there is none and is left out, while 0 is printed:
  // Record("SignIn", 1, 0) logs "SignIn 1 0" and Record("CanInvite", 3) logs "CanInvite 3".
  static void Record(const char* inName, int32 inA, int32 inB = -1)
  {
    sCalls.push_back(std::string(inName) + " " + std::to_string(inA) + (inB >= 0 ? " " + std::to_string(inB) : ""));
  }
  // One switch answers the invite, party, achievement, sign-in and found-match questions, so a
  // case can set only a single outcome for all of them.
  bool mYes = true;
  bool mSignInUIShowing = false;
  bool mSearching = false;
  // Returned both for the first board and for a lookup by ID. Like mBoards, it points at boards
  // living on a test's stack, so the manager must not delete them.
  ZUPlatformLeaderboard* mBoard = nullptr;
  std::vector<ZUPlatformLeaderboard*> mBoards;
};

class ProfileOperationTest : public ZTStrudelOpsTest
{
protected:
  // The base fixture goes first because the class registration below needs the object classes to
  // exist. Its fatal failure ends only its own function, so it has to be checked here before going
  // on.
  void SetUp() override
  {
    ZTStrudelOpsTest::SetUp();
    if (HasFatalFailure())
      return;
    // Remembers the root class under which the handler was last registered. While ZOObject::sClass
    // stays the same, registration is skipped; if it has changed since the previous test, the
    // handler is registered again.
    static ZOClass* sBound = nullptr;
    if (sBound != ZOObject::sClass)
    {
      sBound = ZOObject::sClass;
      ZFRegisterCodeClass<ZTLeaderboardScreenHandler>(u"ZTLeaderboardScreenHandler", ZOUIEventHandler::sClass);
    }
    sCalls.clear();
    ZTLeaderboardScreenHandler::sShown.clear();
    // Has to be read before the new manager is made, since its construction replaces the global.
    mSaved = gProfileManager;
    mManager = new ZTRecordingProfileManager;  // becomes gProfileManager
  }
  // The global is put back after the delete, so its final value does not depend on what the
  // destructor does to it. The base fixture is taken down last, in the reverse of SetUp.
  void TearDown() override
  {
    delete mManager;
    gProfileManager = mSaved;
    ZTStrudelOpsTest::TearDown();
  }
  ZTRecordingProfileManager* mManager = nullptr;
  ZUPlatformProfileManager* mSaved = nullptr;
};

// Make is public so that the lambdas in the case tables, which capture nothing, can build an
// operation from a plain reference to the fixture. It returns the base type, which lets lambdas
// for different operations share one function pointer type.
class ProfileOperationCases : public ProfileOperationTest
{
public:
  template <class T>
  ZOStrudelOperation* Make()
  {
    return Op<T>();
  }
};

// Table-driven: each case builds a new operation, fires one input and compares both the call log
// and the outputs chosen. An empty call list is a real expectation, meaning that the manager must
// not be asked at all.
TEST_F(ProfileOperationCases, EachOperationMakesItsCallAndChoosesItsOutput)
{
  using Maker = ZOStrudelOperation* (*)(ProfileOperationCases&);
  struct Case
  {
    const char* mName;
    Maker mMake;
    // When set, both a brain and an avatar on controller 5 are connected; otherwise the operation
    // has neither.
    bool mWithBrain;
    bool mYes;
    std::vector<std::string> mCalls;
    // Indices of the outputs that fired. For the questions, 0 is yes and 1 is no; an operation
    // that only acts fires none.
    std::vector<int32> mOutputs;
    int32 mInput = 0;
  };
  const Case cases[] = {
      {"achievements screen", [](ProfileOperationCases& t) { return t.Make<ZOSOSendUserToAchievements>(); }, false,
       true, {"SendUserToAchievements 3"}, {}},
      {"party sessions", [](ProfileOperationCases& t) { return t.Make<ZOSOShowPartySessions>(); }, false, true,
       {"ShowPartySessions 3"}, {}},
      {"invites screen", [](ProfileOperationCases& t) { return t.Make<ZOSOShowInvitesUI>(); }, false, true,
       {"ShowInvitesUI 3"}, {}},
      {"invite party", [](ProfileOperationCases& t) { return t.Make<ZOSOInviteParty>(); }, false, true,
       {"InviteParty 3"}, {}},
      {"can invite: yes", [](ProfileOperationCases& t) { return t.Make<ZOSOCanInvite>(); }, false, true,
       {"CanInvite 3"}, {0}},
      {"can invite: no", [](ProfileOperationCases& t) { return t.Make<ZOSOCanInvite>(); }, false, false,
       {"CanInvite 3"}, {1}},
      {"in party: no", [](ProfileOperationCases& t) { return t.Make<ZOSOIsInParty>(); }, false, false,
       {"IsInParty 3"}, {1}},
      {"signed in: brain's controller", [](ProfileOperationCases& t) { return t.Make<ZOSOIsSignedIn>(); }, true,
       true, {"GetSignInState 5"}, {0}},
      {"signed in: state 0", [](ProfileOperationCases& t) { return t.Make<ZOSOIsSignedIn>(); }, true, false,
       {"GetSignInState 5"}, {1}},
      {"signed in: no brain, no call", [](ProfileOperationCases& t) { return t.Make<ZOSOIsSignedIn>(); }, false,
       true, {}, {1}},
      {"unlock: brain's controller and the achievement",
       [](ProfileOperationCases& t) {
         auto* op = t.Make<ZOSOUnlockAchievement>();
         // Make hands back the base type, so the member is reached by casting to the type just
         // made. The lambda still returns the base pointer, as the Maker signature requires.
         static_cast<ZOSOUnlockAchievement*>(op)->mAchievement = 7;
         return op;
       },
       true, true, {"UnlockAchievement 5 7"}, {}},
      {"unlock: no brain, no call", [](ProfileOperationCases& t) { return t.Make<ZOSOUnlockAchievement>(); }, false,
       true, {}, {}},
      {"unlocked: no",
       [](ProfileOperationCases& t) {
         auto* op = t.Make<ZOSOIsAchievementUnlocked>();
         static_cast<ZOSOIsAchievementUnlocked*>(op)->mAchievement = 4;
         return op;
       },
       true, false, {"IsAchievementUnlocked 5 4"}, {1}},
      {"unlocked: no brain", [](ProfileOperationCases& t) { return t.Make<ZOSOIsAchievementUnlocked>(); }, false,
       true, {}, {1}},
      {"avatar profile for review",
       [](ProfileOperationCases& t) {
         auto* op = t.Make<ZOSOOpenAvatarProfile>();
         // The expected log shows two choices: the page is 1 because of this flag, and the
         // controller is the active one, 3, even though a brain on controller 5 is connected.
         static_cast<ZOSOOpenAvatarProfile*>(op)->mIsForReview = 1;
         return op;
       },
       true, true, {"OpenAvatarProfile 3 1"}, {}},
      {"avatar profile without an avatar", [](ProfileOperationCases& t) { return t.Make<ZOSOOpenAvatarProfile>(); },
       false, true, {}, {}},
      {"sign in: a brain shows the interface", [](ProfileOperationCases& t) { return t.Make<ZOSOSignInPlayer>(); },
       true, true, {"SignIn 1 0"}, {}},
      {"sign in: no brain, no interface", [](ProfileOperationCases& t) { return t.Make<ZOSOSignInPlayer>(); }, false,
       true, {}, {}},
      {"find matches: input 0 searches with the members",
       [](ProfileOperationCases& t) {
         auto* op = t.Make<ZOSOFindMatches>();
         // Values other than the defaults, so that the expected "FindMatches 1 4" proves the
         // members are passed on, and in this order.
         static_cast<ZOSOFindMatches*>(op)->mShouldJoinImmediately = 1;
         static_cast<ZOSOFindMatches*>(op)->mQueryIndex = 4;
         return op;
       },
       false, true, {"FindMatches 1 4"}, {}},
      {"find matches: input 1 cancels", [](ProfileOperationCases& t) { return t.Make<ZOSOFindMatches>(); }, false,
       true, {"CancelMatchSearch"}, {}, 1},
      {"find matches: input 2 does nothing", [](ProfileOperationCases& t) { return t.Make<ZOSOFindMatches>(); },
       false, true, {}, {}, 2},
      {"proceeded to the main menu: yes", [](ProfileOperationCases& t) { return t.Make<ZOSOHasProceededToMainMenu>(); },
       false, true, {}, {0}},
      {"proceeded to the main menu: no", [](ProfileOperationCases& t) { return t.Make<ZOSOHasProceededToMainMenu>(); },
       false, false, {}, {1}},
      {"retrieve stats: no screen, no menu handler", [](ProfileOperationCases& t) { return t.Make<ZOSORetrieveStats>(); },
       false, true, {}, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    sCalls.clear();
    mManager->mYes = c.mYes;
    // The main menu question is answered by the engine and not by the profile manager, so the
    // case's answer has to be set here as well. Its cases expect no manager call for the same
    // reason.
    mEngine->mHasProceededToMainMenu = c.mYes ? 1 : 0;
    ZOStrudelOperation* op = c.mMake(*this);
    if (c.mWithBrain)
    {
      ZOAvatar* avatar = AddLocalPlayer(5);
      Object(op, u"Brain", BrainOf(avatar));
      Object(op, u"Avatar", avatar);
    }
    EXPECT_EQ(Fire(op, c.mInput), c.mOutputs);
    EXPECT_EQ(sCalls, c.mCalls);
  }
  // Checked once after the loop: none of the cases, including those without a brain or an avatar,
  // may raise a fatal assertion.
  EXPECT_TRUE(sFatal.empty());
}

TEST_F(ProfileOperationCases, PendingInviteIsLoggedAndAnsweredAndClearedOnlyWithSettings)
{
  mManager->mHasPendingInvite = 1;
  {
    // The capture lives only for this block, so the comparison sees the line of this one question
    // and nothing from the clearing that follows.
    ZTestLogCapture log;
    EXPECT_EQ(Fire(Make<ZOSOHasPendingInvite>()), std::vector<int32>{0});
    EXPECT_EQ(log.Lines(), std::vector<std::u16string>{u"Checking for pending invites and it's: TRUE"});
  }
  Fire(Make<ZOSOClearPendingInvite>());
  {
    ZTestLogCapture log;
    EXPECT_EQ(Fire(Make<ZOSOHasPendingInvite>()), std::vector<int32>{1});
    EXPECT_EQ(log.Lines(), std::vector<std::u16string>{u"Checking for pending invites and it's: FALSE"});
  }
  EXPECT_TRUE(sFatal.empty());

  // Without a settings manager the assertion stops the clearing.
  mManager->mHasPendingInvite = 1;
  // Kept so that it can be put back straight after the operation, before the checks: a failing
  // ASSERT leaves the test at once, and teardown should still find the manager whole.
  ZUPlatformProfileSettingsManager* settings = mManager->mSettingsManager;
  mManager->mSettingsManager = nullptr;
  Fire(Make<ZOSOClearPendingInvite>());
  mManager->mSettingsManager = settings;
  EXPECT_EQ(mManager->mHasPendingInvite, 1);
  ASSERT_EQ(sFatal.size(), 1u);
  EXPECT_NE(sFatal[0].find(u"mSettingsManager"), std::u16string::npos);
}

// Without a manager, the questions take their "no" output, while the actions fire nothing and
// raise no assertion. The second half restores the manager but removes the menu handler, which
// separates the two null cases.
TEST_F(ProfileOperationCases, NothingHappensWithoutAProfileManagerOrHandler)
{
  gProfileManager = nullptr;
  const std::vector<int32> no{1};
  EXPECT_EQ(Fire(Make<ZOSOCanInvite>()), no);
  EXPECT_EQ(Fire(Make<ZOSOHasPendingInvite>()), no);
  EXPECT_TRUE(Fire(Make<ZOSOInviteParty>()).empty());
  EXPECT_TRUE(Fire(Make<ZOSOClearPendingInvite>()).empty());
  gProfileManager = mManager;
  // The manager owns no leaderboard menu handler here: the browsing steps do nothing.
  mManager->mLeaderboardMenuHandler = nullptr;
  EXPECT_TRUE(Fire(Make<ZOSOGetFirstLeaderboard>()).empty());
  EXPECT_TRUE(Fire(Make<ZOSOGetNextLeaderboardPage>()).empty());
  EXPECT_TRUE(sCalls.empty());
  EXPECT_TRUE(sFatal.empty());
}
// Saving and loading must visit the local players in list order and pass over entries without a
// brain. The null avatar placed between two real ones would show a walk that stops early or uses
// the entry unchecked.
TEST_F(ProfileOperationCases, SettingsWalkTheLocalPlayersWithBrains)
{
  AddLocalPlayer(2);
  mUniverse->mLocalPlayerAvatars.Append(nullptr);
  AddLocalPlayer(0);
  Fire(Make<ZOSOSaveProfileSettings>());
  Fire(Make<ZOSOLoadProfileSettings>());
  std::vector<int32> saved;
  for (const auto& save : mManager->mMemorySettings->mSaves)
  {
    EXPECT_EQ(save.second, 0);
    saved.push_back(save.first);
  }
  // Built from the same list the operations walk, so the test assumes nothing about the order in
  // which players are added. The size check below it keeps two empty lists from passing as equal.
  std::vector<int32> expected;
  for (ZOAvatar* avatar : mUniverse->mLocalPlayerAvatars)
    if (ZOLocalBrain* brain = BrainOf(avatar))
      expected.push_back(brain->mControllerId);
  EXPECT_EQ(expected.size(), 2u);
  EXPECT_EQ(saved, expected);
  EXPECT_EQ(mManager->mMemorySettings->mLoads, expected);
  EXPECT_TRUE(sFatal.empty());

  // Without a settings manager: the assertion, and no call.
  ZUPlatformProfileSettingsManager* settings = mManager->mSettingsManager;
  mManager->mSettingsManager = nullptr;
  Fire(Make<ZOSOSaveProfileSettings>());
  Fire(Make<ZOSOCheckForSaveSpaceInProfile>());
  mManager->mSettingsManager = settings;
  // One assertion from each of the two operations. The number of saves is still the two made
  // earlier, so the failed save did not reach the settings object.
  EXPECT_EQ(sFatal.size(), 2u);
  EXPECT_EQ(mManager->mMemorySettings->mSaves.size(), 2u);
}

// Without a pilot (the front end's options) the active controller's profile is saved, loaded
// first so that a profile never loaded is not overwritten by the defaults.
TEST_F(ProfileOperationCases, SavingWithoutAPilotSavesTheActiveControllersLoadedProfile)
{
  // The recording manager's active controller is 3.
  mManager->mMemorySettings->mLoadResult = true;
  // No local player is added in this test, so the walk over players finds nobody and the operation
  // falls back to controller 3. The load result set above lets the save go ahead.
  Fire(Make<ZOSOSaveProfileSettings>());
  EXPECT_EQ(mManager->mMemorySettings->mLoads, std::vector<int32>{3});
  EXPECT_EQ(mManager->mMemorySettings->mSaves, (std::vector<std::pair<int32, int32>>{{3, 0}}));
  EXPECT_TRUE(sFatal.empty());
}

// One frame of a sustained run: what the platform says, then whether the run ended and with
// which outputs.
struct RunFrame
{
  bool mPlatformBusy;  // sign-in interface showing, or a search in progress
  bool mEnded;
  std::vector<int32> mOutputs;
};
// The flags hold for the whole case, while the frames are played in order, one tick each. This
// separates what the platform answers from when it becomes ready.
struct RunCase
{
  const char* mName;
  bool mWithBrain;
  bool mYes;  // signed in, or the search found a match
  std::vector<RunFrame> mFrames;
};

class ProfileRunTest : public ProfileOperationCases
{
protected:
  // Ticks the operation's instance once; false (and a failure) when it does not run.
  bool TickRun(ZOStrudelSustainedOperation* inOp, std::vector<int32>& outOutputs)
  {
    // ASSERT macros return nothing and so cannot be used in a function with a result. The failure
    // is added by hand, and returning early avoids indexing an empty list.
    if (mEnv.mSustainedStrudelOperationInstances.GetLength() != 1)
    {
      ADD_FAILURE() << "no run";
      return false;
    }
    ZUArray<int32> outputs;
    // The result tells whether the run is over. The outputs are copied for the caller whether or
    // not it ended, so a test can also see an output fired too early.
    const bool ended = inOp->Tick(&mEnv, &mEnv.mSustainedStrudelOperationInstances[0], &outputs);
    outOutputs.assign(outputs.begin(), outputs.end());
    // Tick only reports the end, so the instance is taken out here. Without this, a finished run
    // would be ticked again and would block a later check that the list is empty.
    if (ended)
      mEnv.RemoveSustainedInstance(inOp);
    return ended;
  }
};

TEST_F(ProfileRunTest, SignInRunEndsOnlyAfterTheInterfaceWasSeenOpenThenClosed)
{
  const RunCase cases[] = {
      {"an interface that never opens keeps the run going", true, true,
       {{false, false, {}}, {false, false, {}}, {false, false, {}}}},
      {"open, open, closed: the signed-in brain answers yes", true, true,
       {{true, false, {}}, {true, false, {}}, {false, true, {0}}}},
      {"closed while the player is signed out: no", true, false, {{true, false, {}}, {false, true, {1}}}},
      {"without a brain the run still waits, then answers no", false, true,
       {{false, false, {}}, {true, false, {}}, {false, true, {1}}}},
  };
  for (const RunCase& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // The first case never finishes, so its run is still in the environment. TickRun accepts
    // exactly one instance, and the leftover would make the next case fail.
    mEnv.Reset();
    sCalls.clear();
    mManager->mYes = c.mYes;
    ZOSOSignInPlayer* sign = Op<ZOSOSignInPlayer>();
    if (c.mWithBrain)
      Object(sign, u"Brain", BrainOf(AddLocalPlayer(5)));
    sign->FireInput(&mEnv, 0);
    EXPECT_EQ(sCalls, c.mWithBrain ? std::vector<std::string>{"SignIn 1 0"} : std::vector<std::string>{});
    // The opening call has been checked by now. Emptying the log leaves only what the ticks ask,
    // which the check after the frames depends on.
    sCalls.clear();
    for (const RunFrame& frame : c.mFrames)
    {
      mManager->mSignInUIShowing = frame.mPlatformBusy;
      std::vector<int32> outputs;
      EXPECT_EQ(TickRun(sign, outputs), frame.mEnded);
      EXPECT_EQ(outputs, frame.mOutputs);
    }
    // Only the brain's controller is asked, and only when the run ends with a brain.
    const bool ended = !c.mFrames.back().mEnded ? false : c.mWithBrain;
    EXPECT_EQ(sCalls, ended ? std::vector<std::string>{"GetSignInState 5"} : std::vector<std::string>{});
  }
  // Any input starts a run (one per environment).
  mEnv.Reset();
  ZOSOSignInPlayer* op = Op<ZOSOSignInPlayer>();
  op->FireInput(&mEnv, 3);
  op->FireInput(&mEnv, 0);
  EXPECT_EQ(mEnv.mSustainedStrudelOperationInstances.GetLength(), 1);
}

TEST_F(ProfileRunTest, SignInRunOutlivesItsBrain)
{
  // Created without being made a root, so the operation's variable is what keeps this brain
  // reachable until the variable is emptied below.
  ZOLocalBrain* brain = static_cast<ZOLocalBrain*>(
      ZFCreateObject(ZOLocalBrain::sClass, ZUID(u"Passing", 1), nullptr, nullptr, nullptr, 0));
  brain->mControllerId = 6;
  auto* op = Op<ZOSOSignInPlayer>();
  ZOSVObject* pin = Object(op, u"Brain", brain);
  op->FireInput(&mEnv, 0);
  // Emptying the variable before collecting leaves the brain unreachable. The run can then answer
  // only if it kept the controller number when it started, which the logged 6 confirms.
  pin->mDefaultObject = nullptr;
  ZFCollectGarbage();  // the brain goes while the interface is up
  sCalls.clear();
  std::vector<int32> outputs;
  mManager->mSignInUIShowing = true;
  EXPECT_FALSE(TickRun(op, outputs));
  mManager->mSignInUIShowing = false;
  EXPECT_TRUE(TickRun(op, outputs));
  EXPECT_EQ(outputs, std::vector<int32>{0});
  EXPECT_EQ(sCalls, std::vector<std::string>{"GetSignInState 6"});
}

TEST_F(ProfileRunTest, MatchSearchRunsUntilThePlatformStopsSearching)
{
  const RunCase cases[] = {
      {"found after two busy frames", false, true, {{true, false, {}}, {true, false, {}}, {false, true, {0}}}},
      {"nothing found", false, false, {{false, true, {1}}}},
  };
  for (const RunCase& c : cases)
  {
    SCOPED_TRACE(c.mName);
    mEnv.Reset();
    mManager->mYes = c.mYes;
    auto* op = Op<ZOSOFindMatches>();
    op->FireInput(&mEnv, 0);
    for (const RunFrame& frame : c.mFrames)
    {
      // Overrides the flag that FindMatches raised when the input fired. In the "nothing found"
      // case it is lowered before the first tick, so the run ends at once with output 1.
      mManager->mSearching = frame.mPlatformBusy;
      std::vector<int32> outputs;
      EXPECT_EQ(TickRun(op, outputs), frame.mEnded);
      EXPECT_EQ(outputs, frame.mOutputs);
    }
  }

  // A second input 0 searches again without a second run; input 1 cancels, and the run ends on
  // its next tick with the platform's answer; inputs other than 0 start no run.
  mEnv.Reset();
  sCalls.clear();
  mManager->mYes = false;
  auto* op = Op<ZOSOFindMatches>();
  op->FireInput(&mEnv, 0);
  op->FireInput(&mEnv, 0);
  EXPECT_EQ(mEnv.mSustainedStrudelOperationInstances.GetLength(), 1);
  op->FireInput(&mEnv, 1);
  EXPECT_EQ(sCalls, (std::vector<std::string>{"FindMatches 0 0", "FindMatches 0 0", "CancelMatchSearch"}));
  std::vector<int32> outputs;
  // Cancelling lowered mSearching, so this tick sees no search. With mYes false, the answer is
  // output 1, the same as for a search that found nothing.
  EXPECT_TRUE(TickRun(op, outputs));
  EXPECT_EQ(outputs, std::vector<int32>{1});
  op->FireInput(&mEnv, 1);
  op->FireInput(&mEnv, 2);
  EXPECT_TRUE(mEnv.mSustainedStrudelOperationInstances.IsEmpty());
  EXPECT_TRUE(sFatal.empty());
}

TEST_F(ProfileRunTest, QuickMatchStopsAtItsAssertionAndNeverRuns)
{
  auto* op = Op<ZOSOFindQuickMatch>();
  op->FireInput(&mEnv, 0);
  EXPECT_TRUE(mEnv.mSustainedStrudelOperationInstances.IsEmpty());
  // No run was started, so Tick is called directly on an empty instance and with no output list.
  // It has to raise its own assertion and report the end without touching the null list, which
  // makes two failures with the one from the input.
  ZCStrudelSustainedOperationInstance instance{};
  EXPECT_TRUE(op->Tick(&mEnv, &instance, nullptr));
  ASSERT_EQ(sFatal.size(), 2u);
  for (const std::u16string& text : sFatal)
  {
    EXPECT_EQ(text.find(u"Failure: 0 "), 0u);
    EXPECT_NE(text.find(u"ProfileManagerStrudel"), std::u16string::npos);
  }
  sFatal.clear();
}

// Covers both routes and checks who is told and in what order. Controller 5 appears twice in the
// player list but only once in the expected calls, so duplicates must be dropped by controller.
TEST_F(ProfileOperationCases, PresenceGoesToTheGameLogicOrStraightToTheProfileManager)
{
  AddLocalPlayer(1);
  AddLocalPlayer(3);
  struct Case
  {
    const char* mName;
    bool mWithLogic;
    bool mWithBrain;
    // Type 2 uses the operation's own mode, 7 here. Without game logic, types 0 and 1 both give
    // mode 2 with the same two values; with game logic, type 0 ends in the assertion.
    int32 mType;
    std::vector<std::string> mCalls;
    bool mFails;
  };
  // Mode 7, sub-mode 8, map 9; the brain of "Brain" is on controller 5.
  const Case cases[] = {
      {"no game logic, type 0: mode 2 with the two values", false, true, 0, {"SetPresence 5 2 8 9"}, false},
      {"no game logic, type 2: the member mode", false, true, 2, {"SetPresence 5 7 8 9"}, false},
      {"no game logic, no brain: each local controller once, in order", false, false, 1,
       {"SetPresence 1 2 8 9", "SetPresence 3 2 8 9", "SetPresence 5 2 8 9"}, false},
      {"game logic, type 2: the logic sets it for the brain", true, true, 2, {"SetPresence 5 7 8 9"}, false},
      {"game logic, type 2, no brain: every local player", true, false, 2,
       {"SetPresence 1 7 8 9", "SetPresence 3 7 8 9", "SetPresence 5 7 8 9"}, false},
      {"game logic, another type: the assertion, nothing set", true, true, 0, {}, true},
  };
  ZOAvatar* fifth = AddLocalPlayer(5);
  // A second avatar of an existing controller is told once.
  mUniverse->mLocalPlayerAvatars.Append(fifth);
  // Kept because the loop swaps the engine's game logic for null in some cases; it is put back
  // once the loop is done.
  ZOObject* logic = mEngine->mGameLogic;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    sCalls.clear();
    sFatal.clear();
    mEngine->mGameLogic = c.mWithLogic ? logic : nullptr;
    auto* op = Op<ZOSOSetPresence>();
    op->mSetPresenceType = c.mType;
    op->mPresenceMode = 7;
    op->mPresenceSubMode = 8;
    op->mPresenceMap = 9;
    if (c.mWithBrain)
      Object(op, u"Brain", BrainOf(fifth));
    EXPECT_TRUE(Fire(op).empty());
    EXPECT_EQ(sCalls, c.mCalls);
    // A fatal check, because the next lines read sFatal[0], which does not exist if the expected
    // assertion was not raised.
    ASSERT_EQ(sFatal.size(), c.mFails ? 1u : 0u);
    if (c.mFails)
    {
      EXPECT_EQ(sFatal[0].find(u"Failure: false "), 0u);
    }
  }
  mEngine->mGameLogic = logic;
  sFatal.clear();
}

// The top screen's handler takes precedence. The menu handler comes into play only when that
// screen has none, and the two are told apart by where the request lands: sShown or sCalls.
TEST_F(ProfileOperationCases, RetrieveStatsShowsOnTheTopScreensHandlerOrAsksTheMenuHandler)
{
  ZTIdleLeaderboard first(ZUString(u"Kills"), 1);
  mManager->mBoard = &first;
  // The test installs its own window manager and deletes it at the end, so it must not start while
  // another one is in place.
  ASSERT_EQ(gWindowManager, nullptr);
  ZUHeadlessWindowManager* windows = new ZUHeadlessWindowManager;
  ZOUIScreen* screen =
      static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  // Made a root so that garbage collection leaves the screen alone while the test holds it by a
  // plain pointer. The flag is dropped again in the last line.
  screen->SetIsRoot(true);
  screen->mEventHandler = static_cast<ZOUIEventHandler*>(
      ZFCreateObject(ZTLeaderboardScreenHandler::sClass, ZUID(), screen, nullptr, nullptr, 0));
  windows->mMainWindow->PushScreen(screen);

  // A view ID of 0 asks for the first board, and any other value tried here, 12, is looked up by
  // ID. In both cases the filter 2 must reach the screen's handler unchanged.
  const struct
  {
    int32 mView;
    std::vector<std::string> mCalls;
  } cases[] = {{0, {"GetFirstLeaderboard"}}, {12, {"GetLeaderboardForView 12"}}};
  for (const auto& c : cases)
  {
    sCalls.clear();
    ZTLeaderboardScreenHandler::sShown.clear();
    auto* op = Op<ZOSORetrieveStats>();
    op->mStatsViewID = c.mView;
    op->mFilter = 2;
    EXPECT_TRUE(Fire(op).empty());
    EXPECT_EQ(sCalls, c.mCalls) << c.mView;
    EXPECT_EQ(ZTLeaderboardScreenHandler::sShown,
              (std::vector<std::pair<ZUPlatformLeaderboard*, int32>>{{&first, 2}}));
  }

  // A top screen without a handler: the menu handler asks again for its current page.
  ZOLeaderboardMenuHandler* menu = static_cast<ZOLeaderboardMenuHandler*>(
      ZFCreateObject(ZOLeaderboardMenuHandler::sClass, ZUID(), screen, nullptr, nullptr, 0));
  menu->mMaxLeaderboardRowsToBuffer = 10;
  menu->mCurrentLeaderboard = &first;
  menu->mCurrentLeaderboardFilter = 3;
  // The top item counts from zero while requested rows count from one, so 10 here becomes row 11
  // in the expected request.
  menu->mCurrentPageTopItem = 10;
  mManager->mLeaderboardMenuHandler = menu;
  screen->mEventHandler = nullptr;
  sCalls.clear();
  Fire(Op<ZOSORetrieveStats>());
  EXPECT_EQ(sCalls, std::vector<std::string>{"RequestRows Kills 3 11"});
  // Still the single entry from the last pass of the loop: with its event handler gone, the screen
  // was shown nothing more.
  EXPECT_TRUE(ZTLeaderboardScreenHandler::sShown.size() == 1u);

  // The manager lets go of the menu handler first, then the screen leaves its window, and only
  // then is the window manager deleted. The screen stays a root until nothing displays it.
  mManager->mLeaderboardMenuHandler = nullptr;
  windows->mMainWindow->PopAllScreens();
  ZFDeleteWindowManager();
  screen->SetIsRoot(false);
}

TEST_F(ProfileOperationCases, LeaderboardBrowsingStepsMoveTheMenuHandler)
{
  // The weekly board's name is put together from the localized word, so the test holds for
  // whatever text the localization returns.
  const ZUString weekly = ZUString::Format(u"Kills %ls", gIniCache.GetLocalizedString(u"Weekly").GetCString());
  ZTIdleLeaderboard kills(ZUString(u"Kills"), 1);
  ZTIdleLeaderboard wins(ZUString(u"Wins"), 1);
  ZTIdleLeaderboard killsWeekly(weekly, 2);
  // The order matters for the mode steps. Going back from Kills, the ring gives the weekly board
  // first, which is in view 2, and then Wins in view 1. The expected result is Wins, the same as
  // going forward, since view 1 holds just these two boards.
  mManager->mBoards = {&kills, &wins, &killsWeekly};
  mManager->mBoard = &kills;
  ZOLeaderboardMenuHandler* menu = static_cast<ZOLeaderboardMenuHandler*>(
      ZFCreateObject(ZOLeaderboardMenuHandler::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
  menu->SetIsRoot(true);
  // Sets the page size for the sums in the table. From top item 10, the next page starts at item
  // 20, requested as row 21, and the previous one at item 0, requested as row 1.
  menu->mMaxLeaderboardRowsToBuffer = 10;
  mManager->mLeaderboardMenuHandler = menu;

  using Maker = ZOStrudelOperation* (*)(ProfileOperationCases&);
  struct Case
  {
    const char* mName;
    Maker mMake;
    ZUPlatformLeaderboard* mBoardAfter;
    std::string mRequest;  // the page asked for: board, filter, first row
  };
  // Each step starts on Kills, filter 3, rows 11-20, with Wins, filter 2, row 6 saved.
  const Case cases[] = {
      {"filter", [](ProfileOperationCases& t) { return t.Make<ZOSOChangeLeaderboardFilter>(); }, &kills,
       "RequestRows Kills 1 1"},
      {"first leaderboard", [](ProfileOperationCases& t) { return t.Make<ZOSOGetFirstLeaderboard>(); }, &kills,
       "RequestRows Kills 1 1"},
      {"next mode", [](ProfileOperationCases& t) { return t.Make<ZOSOGetNextLeaderboardMode>(); }, &wins,
       "RequestRows Wins 3 1"},
      {"previous mode", [](ProfileOperationCases& t) { return t.Make<ZOSOGetPreviousLeaderboardMode>(); }, &wins,
       "RequestRows Wins 3 1"},
      {"next view", [](ProfileOperationCases& t) { return t.Make<ZOSOGetNextLeaderboardView>(); }, &killsWeekly,
       "RequestRows " + std::string("Kills ") +
           std::string(ZTNarrow(gIniCache.GetLocalizedString(u"Weekly").GetCString())) + " 3 1"},
      {"next page", [](ProfileOperationCases& t) { return t.Make<ZOSOGetNextLeaderboardPage>(); }, &kills,
       "RequestRows Kills 3 21"},
      {"previous page", [](ProfileOperationCases& t) { return t.Make<ZOSOGetPreviousLeaderboardPage>(); }, &kills,
       "RequestRows Kills 3 1"},
      {"save position", [](ProfileOperationCases& t) { return t.Make<ZOSOSaveLeaderboardPosition>(); }, &kills,
       "RequestRows Kills 3 1"},
      {"load position", [](ProfileOperationCases& t) { return t.Make<ZOSOLoadLeaderboardPosition>(); }, &wins,
       "RequestRows Wins 2 1"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    // The handler is shared by all cases and the steps change it, so the full position, current
    // and saved, is written again before each one.
    menu->mCurrentLeaderboard = &kills;
    menu->mCurrentLeaderboardFilter = 3;
    menu->mCurrentPageTopItem = 10;
    menu->mCachedLeaderboard = &wins;
    menu->mCachedLeaderboardFilter = 2;
    // Lies inside the first page of ten. Loading the position is therefore expected to ask for row
    // 1, the start of that page, and not for row 6.
    menu->mCachedPageTopItem = 5;
    sCalls.clear();
    EXPECT_TRUE(Fire(c.mMake(*this)).empty());
    EXPECT_EQ(menu->mCurrentLeaderboard, c.mBoardAfter);
    // Calling back() on an empty vector is undefined, so a step that asks for nothing must stop
    // the test here.
    ASSERT_FALSE(sCalls.empty());
    // Only the last entry is compared, because some steps log other calls, such as the lookup of
    // the first board, before the page is requested.
    EXPECT_EQ(sCalls.back(), c.mRequest);
  }
  mManager->mLeaderboardMenuHandler = nullptr;
  menu->SetIsRoot(false);
  EXPECT_TRUE(sFatal.empty());
}

// The return to the start happens only when three things hold: the game has a nonzero role, it is
// not a system link game, and the player's sign-in state is not the online one. Each case that
// stays put breaks one of them.
TEST_F(ProfileOperationCases, RemoteSignInCheckReturnsSignedOutOnlinePlayersToTheStart)
{
  mEngine->Init();
  ASSERT_TRUE(mEngine->mNextGame);
  const struct
  {
    int32 mRole;
    int32 mSystemLink;
    bool mSignedInOnline;
    bool mReturns;
  } cases[] = {{0, 0, false, false}, {2, 1, false, false}, {2, 0, true, false}, {2, 0, false, true},
               {1, 0, false, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.mRole << c.mSystemLink << c.mSignedInOnline);
    sCalls.clear();
    mManager->mYes = c.mSignedInOnline;
    mEngine->SetNetPlayType(c.mRole);
    mEngine->mNextGame->mIsSystemLink = c.mSystemLink;
    // The same pending game object is used for all cases, so its request fields are reset each
    // time. Otherwise the sector and load flag from a case that returns would carry over into the
    // next one.
    mEngine->mNextGame->mWantsToReturnToStartSector = 0;
    mEngine->mNextGame->mNextSectorName = ZUString(u"SomeArena");
    mEngine->mNextGame->mShouldLoadNow = 0;
    EXPECT_TRUE(Fire(Make<ZOSOReturnToStartSectorIfRemoteSigninNeeded>()).empty());
    EXPECT_EQ(mEngine->mNextGame->mShouldLoadNow, c.mReturns ? 1 : 0);
    // "SomeArena" surviving shows that the pending travel was left alone, which the load flag by
    // itself would not prove.
    EXPECT_EQ(std::u16string(mEngine->mNextGame->mNextSectorName.GetCString()),
              c.mReturns ? u"SkirmishStart" : u"SomeArena");
    // A network game that is not a local one asks about the active controller's player.
    const bool asked = std::find(sCalls.begin(), sCalls.end(), "GetSignInState 3") != sCalls.end();
    // The question must be skipped when its answer cannot matter: role 0 and the system link case
    // log no sign-in query, while the three other cases do.
    EXPECT_EQ(asked, c.mRole != 0 && c.mSystemLink == 0);
  }
  mEngine->SetNetPlayType(0);
  sBoxes.clear();
}

// The fatal paths without a fatal-error hook: the unsupported quick match, a presence type the
// game logic does not take, and a settings operation without a settings manager.
TEST_F(ProfileOperationCases, FatalPathsStopTheProgram)
{
  // A death test runs its statement in a child process, so removing the hook there leaves the
  // parent's hook in place for the following checks. The pattern ties the failure text to the
  // source file that raised it.
  EXPECT_DEATH(
      {
        ZFSetFatalErrorHook(nullptr);
        Fire(Op<ZOSOFindQuickMatch>());
      },
      "Failure: 0 \n.*ProfileManagerStrudel");
  // Relies on two defaults: the fixture's game logic is in place, and the presence type is left as
  // created. Without game logic, the operation would go straight to the manager and not reach this
  // assertion.
  EXPECT_DEATH(
      {
        ZFSetFatalErrorHook(nullptr);
        Fire(Op<ZOSOSetPresence>());
      },
      "Failure: false \n.*ProfileManagerStrudel");
  EXPECT_DEATH(
      {
        ZFSetFatalErrorHook(nullptr);
        mManager->mSettingsManager = nullptr;
        Fire(Make<ZOSOLoadProfileSettings>());
      },
      "Failure: mSettingsManager \n.*PlatformProfileManager");
}
}  // namespace
