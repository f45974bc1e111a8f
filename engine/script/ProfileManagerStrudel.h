// The profile, online and leaderboard operations: each forwards to the platform profile manager
// (gProfileManager) or to the leaderboard menu handler it owns; without them an operation does
// nothing and a query answers no. Queries choose output 0 for yes and 1 for no; the others choose
// none.
#pragma once

#include "engine/script/Strudel.h"
#include "engine/script/StrudelSustained.h"

class ZOLocalBrain;

// The leaderboard menu handler's browsing steps.

#define ZOSOCHANGELEADERBOARDFILTER_MEMBERS(X)

class ZOSOChangeLeaderboardFilter : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOChangeLeaderboardFilter)
};

#define ZOSOGETFIRSTLEADERBOARD_MEMBERS(X)

class ZOSOGetFirstLeaderboard : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetFirstLeaderboard)
};

#define ZOSOGETNEXTLEADERBOARDVIEW_MEMBERS(X)

class ZOSOGetNextLeaderboardView : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetNextLeaderboardView)
};

#define ZOSOGETPREVIOUSLEADERBOARDMODE_MEMBERS(X)

class ZOSOGetPreviousLeaderboardMode : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetPreviousLeaderboardMode)
};

#define ZOSOGETNEXTLEADERBOARDMODE_MEMBERS(X)

class ZOSOGetNextLeaderboardMode : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetNextLeaderboardMode)
};

#define ZOSOGETPREVIOUSLEADERBOARDPAGE_MEMBERS(X)

class ZOSOGetPreviousLeaderboardPage : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetPreviousLeaderboardPage)
};

#define ZOSOGETNEXTLEADERBOARDPAGE_MEMBERS(X)

class ZOSOGetNextLeaderboardPage : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOGetNextLeaderboardPage)
};

#define ZOSOLOADLEADERBOARDPOSITION_MEMBERS(X)

class ZOSOLoadLeaderboardPosition : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOLoadLeaderboardPosition)
};

#define ZOSOSAVELEADERBOARDPOSITION_MEMBERS(X)

class ZOSOSaveLeaderboardPosition : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSaveLeaderboardPosition)
};

// Platform screens for the active controller.

#define ZOSOSENDUSERTOACHIEVEMENTS_MEMBERS(X)

class ZOSOSendUserToAchievements : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSendUserToAchievements)
};

#define ZOSOSHOWPARTYSESSIONS_MEMBERS(X)

class ZOSOShowPartySessions : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOShowPartySessions)
};

#define ZOSOSHOWINVITESUI_MEMBERS(X)

class ZOSOShowInvitesUI : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOShowInvitesUI)
};

#define ZOSOINVITEPARTY_MEMBERS(X)

class ZOSOInviteParty : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOInviteParty)
};

// Questions about the active controller.

#define ZOSOCANINVITE_MEMBERS(X)

class ZOSOCanInvite : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOCanInvite)
};

#define ZOSOISINPARTY_MEMBERS(X)

class ZOSOIsInParty : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOIsInParty)
};

// The pending-invite flag: cleared, or logged and answered.

#define ZOSOCLEARPENDINGINVITE_MEMBERS(X)

class ZOSOClearPendingInvite : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOClearPendingInvite)
};

#define ZOSOHASPENDINGINVITE_MEMBERS(X)

class ZOSOHasPendingInvite : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOHasPendingInvite)
};

// Whether the brain of "Brain" is signed in (any state but 0).

#define ZOSOISSIGNEDIN_MEMBERS(X)

class ZOSOIsSignedIn : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOIsSignedIn)
};

// Unlocks, or asks about, mAchievement for the controller of the brain of "Brain".

#define ZOSOUNLOCKACHIEVEMENT_MEMBERS(X) \
  X(Member, int32, mAchievement, ZREFL_PRIM(Int), 0x0)

class ZOSOUnlockAchievement : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOUNLOCKACHIEVEMENT_MEMBERS)
  ZOSOUnlockAchievement() : mAchievement(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOUnlockAchievement)
};

#define ZOSOISACHIEVEMENTUNLOCKED_MEMBERS(X) \
  X(Member, int32, mAchievement, ZREFL_PRIM(Int), 0x0)

class ZOSOIsAchievementUnlocked : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOISACHIEVEMENTUNLOCKED_MEMBERS)
  ZOSOIsAchievementUnlocked() : mAchievement(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOIsAchievementUnlocked)
};

// Opens the profile of the avatar of "Avatar" for the active controller.

#define ZOSOOPENAVATARPROFILE_MEMBERS(X) \
  X(Member, ZPBool, mIsForReview, ZREFL_PRIM(Bool), 0x0)

class ZOSOOpenAvatarProfile : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOOPENAVATARPROFILE_MEMBERS)
  ZOSOOpenAvatarProfile() : mIsForReview(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOOpenAvatarProfile)
};

// Saves (flag 0) the settings of every local player's controller, in slot order.
#define ZOSOSAVEPROFILESETTINGS_MEMBERS(X)
class ZOSOSaveProfileSettings : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSaveProfileSettings)
};

// Loads the settings of every local player's controller, in slot order.
#define ZOSOLOADPROFILESETTINGS_MEMBERS(X)
class ZOSOLoadProfileSettings : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOLoadProfileSettings)
};

// Makes sure the active controller's settings are loaded.
#define ZOSOCHECKFORSAVESPACEINPROFILE_MEMBERS(X)
class ZOSOCheckForSaveSpaceInProfile : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOCheckForSaveSpaceInProfile)
};

// Shows the platform's sign-in interface when "Brain" holds an object, and keeps running until
// the interface was seen open and then closed: output 0 when the brain it started with is signed
// in, else 1. A platform whose interface never opens keeps the run going.
#define ZOSOSIGNINPLAYER_MEMBERS(X)
class ZOSOSignInPlayer : public ZOStrudelSustainedOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  bool Tick(ZCStrudelEnvironment* ioEnvironment, ZCStrudelSustainedOperationInstance* ioInstance,
            ZUArray<int32>* ioOutputs) override;
  ZUOperationInstanceData* CreateInstanceData(ZCStrudelEnvironment* ioEnvironment) override;
  ZREFL_REFLECTED_CLASS(ZOSOSignInPlayer)
};

// A sign-in run's own data. The controller is taken when the run starts: the brain may be gone
// by the time the interface closes, and only its controller is asked about.
class ZUSignInPlayerOperationInstanceData : public ZUOperationInstanceData
{
public:
  ZOLocalBrain* mBrain = nullptr;
  int32 mControllerId = 0;
  bool mHasSeenSignInUI = false;
};

// Not offered by any platform: stops at the assertion, and never runs.
#define ZOSOFINDQUICKMATCH_MEMBERS(X)
class ZOSOFindQuickMatch : public ZOStrudelSustainedOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  bool Tick(ZCStrudelEnvironment* ioEnvironment, ZCStrudelSustainedOperationInstance* ioInstance,
            ZUArray<int32>* ioOutputs) override;
  bool ShouldInstance(int32 inInput) override;
  ZREFL_REFLECTED_CLASS(ZOSOFindQuickMatch)
};

// Input 0 starts a platform search (and a run, once per environment), input 1 cancels it. The
// run ends when the platform stops searching: output 0 when the search found a match, else 1.
#define ZOSOFINDMATCHES_MEMBERS(X)                                  \
  X(Member, ZPBool, mShouldJoinImmediately, ZREFL_PRIM(Bool), 0x0) \
  X(Member, int32, mQueryIndex, ZREFL_PRIM(Int), 0x0)
class ZOSOFindMatches : public ZOStrudelSustainedOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOFINDMATCHES_MEMBERS)
  ZOSOFindMatches() : mShouldJoinImmediately(0), mQueryIndex(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  bool Tick(ZCStrudelEnvironment* ioEnvironment, ZCStrudelSustainedOperationInstance* ioInstance,
            ZUArray<int32>* ioOutputs) override;
  bool ShouldInstance(int32 inInput) override;
  ZREFL_REFLECTED_CLASS(ZOSOFindMatches)
};

// Shows a leaderboard on the top screen's event handler (view mStatsViewID, or the first one
// when it is 0, with mFilter); without such a screen the leaderboard menu handler asks for its
// current stats again.
#define ZOSORETRIEVESTATS_MEMBERS(X)                  \
  X(Member, int32, mStatsViewID, ZREFL_PRIM(Int), 0x0) \
  X(Member, int32, mFilter, ZREFL_PRIM(Int), 0x0)
class ZOSORetrieveStats : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSORETRIEVESTATS_MEMBERS)
  ZOSORetrieveStats() : mStatsViewID(0), mFilter(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSORetrieveStats)
};

// Rich presence. With a game logic only type 2 is valid and the game logic sets it; without one,
// mode mPresenceMode (type 2) or 2 (other types) with the values (sub-mode, map), for the brain
// of "Brain" or else once for each local player's controller.
#define ZOSOSETPRESENCE_MEMBERS(X)                         \
  X(Member, int32, mSetPresenceType, ZREFL_PRIM(Int), 0x0) \
  X(Member, int32, mPresenceMode, ZREFL_PRIM(Int), 0x0)    \
  X(Member, int32, mPresenceSubMode, ZREFL_PRIM(Int), 0x0) \
  X(Member, int32, mPresenceMap, ZREFL_PRIM(Int), 0x0)
class ZOSOSetPresence : public ZOStrudelOperation
{
public:
  ZREFL_DECLARE_MEMBERS(ZOSOSETPRESENCE_MEMBERS)
  ZOSOSetPresence() : mSetPresenceType(0), mPresenceMode(0), mPresenceSubMode(0), mPresenceMap(0) {}
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOSetPresence)
};

// Yes once the engine has gone on to the main menu.
#define ZOSOHASPROCEEDEDTOMAINMENU_MEMBERS(X)
class ZOSOHasProceededToMainMenu : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOHasProceededToMainMenu)
};

// The engine's signed-out check: in an online game whose active player is no longer signed in
// online, the "SignedOut" error and the return to the start sector.
#define ZOSORETURNTOSTARTSECTORIFREMOTESIGNINNEEDED_MEMBERS(X)
class ZOSOReturnToStartSectorIfRemoteSigninNeeded : public ZOStrudelOperation
{
public:
  void DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>* ioOutputs) override;
  ZREFL_REFLECTED_CLASS(ZOSOReturnToStartSectorIfRemoteSigninNeeded)
};
