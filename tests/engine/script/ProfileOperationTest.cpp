// The profile, online and leaderboard operations against a recording profile manager: which call
// each makes, with which controller and values, which output it chooses, and what happens without
// a brain, an avatar, a settings manager or a profile manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/ProfileManagerStrudel.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/platform/TestProfileManager.h"
#include "tests/engine/script/StrudelOpsFixture.h"

namespace
{
std::vector<std::string> sCalls;

class ZTRecordingProfileManager : public ZTBaseProfileManager
{
public:
  int32 GetActiveController() override { return 3; }
  void SendUserToAchievements(int32 inController) override { Record("SendUserToAchievements", inController); }
  void ShowPartySessions(int32 inController) override { Record("ShowPartySessions", inController); }
  void ShowInvitesUI(int32 inController) override { Record("ShowInvitesUI", inController); }
  void InviteParty(int32 inController) override { Record("InviteParty", inController); }
  bool CanInvite(int32 inController) override { Record("CanInvite", inController); return mYes; }
  bool IsInParty(int32 inController) override { Record("IsInParty", inController); return mYes; }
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
  static void Record(const char* inName, int32 inA, int32 inB = -1)
  {
    sCalls.push_back(std::string(inName) + " " + std::to_string(inA) + (inB >= 0 ? " " + std::to_string(inB) : ""));
  }
  bool mYes = true;
};

class ProfileOperationTest : public ZTStrudelOpsTest
{
protected:
  void SetUp() override
  {
    ZTStrudelOpsTest::SetUp();
    if (HasFatalFailure())
      return;
    sCalls.clear();
    mSaved = gProfileManager;
    mManager = new ZTRecordingProfileManager;  // becomes gProfileManager
  }
  void TearDown() override
  {
    delete mManager;
    gProfileManager = mSaved;
    ZTStrudelOpsTest::TearDown();
  }
  // Runs the operation with "Brain" holding the brain of a local player of controller 5 (when
  // inWithBrain) and "Avatar" its avatar.
  std::vector<int32> Run(ZOStrudelOperation* inOp, bool inWithBrain)
  {
    if (inWithBrain)
    {
      ZOAvatar* avatar = AddLocalPlayer(5);
      Object(inOp, u"Brain", BrainOf(avatar));
      Object(inOp, u"Avatar", avatar);
    }
    return Fire(inOp);
  }

  ZTRecordingProfileManager* mManager = nullptr;
  ZUPlatformProfileManager* mSaved = nullptr;
};

class ProfileOperationCases : public ProfileOperationTest
{
public:
  template <class T>
  ZOStrudelOperation* Make()
  {
    return Op<T>();
  }
};

TEST_F(ProfileOperationCases, EachOperationMakesItsCallAndChoosesItsOutput)
{
  using Maker = ZOStrudelOperation* (*)(ProfileOperationCases&);
  struct Case
  {
    const char* mName;
    Maker mMake;
    bool mWithBrain;
    bool mYes;
    std::vector<std::string> mCalls;
    std::vector<int32> mOutputs;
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
         static_cast<ZOSOOpenAvatarProfile*>(op)->mIsForReview = 1;
         return op;
       },
       true, true, {"OpenAvatarProfile 3 1"}, {}},
      {"avatar profile without an avatar", [](ProfileOperationCases& t) { return t.Make<ZOSOOpenAvatarProfile>(); },
       false, true, {}, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    sCalls.clear();
    mManager->mYes = c.mYes;
    ZOStrudelOperation* op = c.mMake(*this);
    EXPECT_EQ(Run(op, c.mWithBrain), c.mOutputs);
    EXPECT_EQ(sCalls, c.mCalls);
  }
  EXPECT_TRUE(sFatal.empty());
}

TEST_F(ProfileOperationCases, PendingInviteIsLoggedAndAnsweredAndClearedOnlyWithSettings)
{
  mManager->mHasPendingInvite = 1;
  {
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
  ZUPlatformProfileSettingsManager* settings = mManager->mSettingsManager;
  mManager->mSettingsManager = nullptr;
  Fire(Make<ZOSOClearPendingInvite>());
  mManager->mSettingsManager = settings;
  EXPECT_EQ(mManager->mHasPendingInvite, 1);
  ASSERT_EQ(sFatal.size(), 1u);
  EXPECT_NE(sFatal[0].find(u"mSettingsManager"), std::u16string::npos);
}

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
  EXPECT_EQ(sFatal.size(), 2u);
  EXPECT_EQ(mManager->mMemorySettings->mSaves.size(), 2u);
}
}  // namespace
