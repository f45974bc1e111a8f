/*
 * Lets scripts drive the player profile, leaderboard, invite, matchmaking and presence services.
 * Most operations do their work at once in DoTheStrudel, passing the call on to gProfileManager or
 * to its leaderboard menu handler; questions report back by appending an output index through
 * Answer. Signing in and finding matches take longer, so DoTheStrudel starts them and Tick watches
 * until there is a result. The operations keep no results of their own: state lives in the global
 * manager or, for signing in, in the instance data. A missing manager generally means no action,
 * or the answer No.
 */
#include "engine/script/ProfileManagerStrudel.h"

#include "engine/platform/PlatformProfileManager.h"
#include "engine/platform/PlatformProfileSettings.h"
#include "engine/world/Universe.h"
#include "engine/script/StrudelPins.h"
#include "engine/ui/LeaderboardMenuHandler.h"
#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIEventHandler.h"
#include "engine/ui/UIScreen.h"
#include "engine/world/GameLogic.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"

ZREFL_DEFINE_CLASS(ZOSOChangeLeaderboardFilter, ZOSOCHANGELEADERBOARDFILTER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetFirstLeaderboard, ZOSOGETFIRSTLEADERBOARD_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetNextLeaderboardView, ZOSOGETNEXTLEADERBOARDVIEW_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetPreviousLeaderboardMode, ZOSOGETPREVIOUSLEADERBOARDMODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetNextLeaderboardMode, ZOSOGETNEXTLEADERBOARDMODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetPreviousLeaderboardPage, ZOSOGETPREVIOUSLEADERBOARDPAGE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetNextLeaderboardPage, ZOSOGETNEXTLEADERBOARDPAGE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOLoadLeaderboardPosition, ZOSOLOADLEADERBOARDPOSITION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSaveLeaderboardPosition, ZOSOSAVELEADERBOARDPOSITION_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSendUserToAchievements, ZOSOSENDUSERTOACHIEVEMENTS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOShowPartySessions, ZOSOSHOWPARTYSESSIONS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOShowInvitesUI, ZOSOSHOWINVITESUI_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOInviteParty, ZOSOINVITEPARTY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOCanInvite, ZOSOCANINVITE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOIsInParty, ZOSOISINPARTY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOClearPendingInvite, ZOSOCLEARPENDINGINVITE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOHasPendingInvite, ZOSOHASPENDINGINVITE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOIsSignedIn, ZOSOISSIGNEDIN_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOUnlockAchievement, ZOSOUNLOCKACHIEVEMENT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOIsAchievementUnlocked, ZOSOISACHIEVEMENTUNLOCKED_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOOpenAvatarProfile, ZOSOOPENAVATARPROFILE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSaveProfileSettings, ZOSOSAVEPROFILESETTINGS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOLoadProfileSettings, ZOSOLOADPROFILESETTINGS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOCheckForSaveSpaceInProfile, ZOSOCHECKFORSAVESPACEINPROFILE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSignInPlayer, ZOSOSIGNINPLAYER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOFindQuickMatch, ZOSOFINDQUICKMATCH_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOFindMatches, ZOSOFINDMATCHES_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSORetrieveStats, ZOSORETRIEVESTATS_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetPresence, ZOSOSETPRESENCE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOHasProceededToMainMenu, ZOSOHASPROCEEDEDTOMAINMENU_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOReturnToStartSectorIfRemoteSigninNeeded, ZOSORETURNTOSTARTSECTORIFREMOTESIGNINNEEDED_MEMBERS)

namespace
{
// These are output indices, not truth values: Yes is output 0 and No is output 1, the reverse of a
// bool converted to int. Scripts are wired to these positions, so the two must not be swapped.
constexpr int32 kYes = 0;
constexpr int32 kNo = 1;

// Appends exactly one index, so Answer(outputs, true) adds 0 and Answer(outputs, false) adds 1. A
// null list is accepted and the answer is dropped.
void Answer(ZUArray<int32>* ioOutputs, bool inYes)
{
  if (ioOutputs)
    ioOutputs->Append(inYes ? kYes : kNo);
}

// Returns null if there is no manager, no handler, or a handler of another class. The class check
// must come before the static_cast, which checks nothing at run time, and the sClass test keeps a
// null class from being passed to IsOfClass.
ZOLeaderboardMenuHandler* MenuHandler()
{
  ZOObject* handler = gProfileManager ? gProfileManager->mLeaderboardMenuHandler : nullptr;
  return handler && ZOLeaderboardMenuHandler::sClass && handler->IsOfClass(ZOLeaderboardMenuHandler::sClass)
             ? static_cast<ZOLeaderboardMenuHandler*>(handler)
             : nullptr;
}

// The local brain of the "Brain" pin; none for any other object.
ZOLocalBrain* ReadBrain(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* inEnvironment)
{
  ZOObject* object = ZStrudelPins::ReadObject(inOperation, inEnvironment, u"Brain");
  return object && ZOLocalBrain::sClass && object->IsOfClass(ZOLocalBrain::sClass) ? static_cast<ZOLocalBrain*>(object)
                                                                                   : nullptr;
}
// The settings manager, or none after the assertion (no profile manager: none, silently).
ZUPlatformProfileSettingsManager* SettingsManager()
{
  return gProfileManager ? gProfileManager->GetSettingsManager() : nullptr;
}

// Calls inCall with the controller of every local player that has a brain, in slot order.
template <class TCall>
void ForEachLocalController(TCall inCall)
{
  // With no universe there are no local players, so inCall is never run. Callers that must know
  // whether anything happened have to record it themselves, as ZOSOSaveProfileSettings does.
  if (!gUniverse)
    return;
  for (ZOAvatar* avatar : gUniverse->mLocalPlayerAvatars)
  {
    // A slot may be empty, or its avatar may have no local brain; both are skipped without
    // stopping the loop, so later players are still reached.
    if (ZOLocalBrain* brain = avatar ? avatar->GetLocalBrain() : nullptr)
      inCall(brain->mControllerId);
  }
}
}  // namespace

// This and the leaderboard operations down to ZOSOSaveLeaderboardPosition share one pattern: they
// look up the handler on each run, forward a single call and append no output. Without a handler
// they do nothing, and the script gets no sign of it.
void ZOSOChangeLeaderboardFilter::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (ZOLeaderboardMenuHandler* handler = MenuHandler())
    handler->ChangeFilter();
}

void ZOSOGetFirstLeaderboard::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (ZOLeaderboardMenuHandler* handler = MenuHandler())
    handler->GetFirstLeaderboard();
}

void ZOSOGetNextLeaderboardView::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (ZOLeaderboardMenuHandler* handler = MenuHandler())
    handler->GetNextLeaderboardView();
}

void ZOSOGetPreviousLeaderboardMode::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (ZOLeaderboardMenuHandler* handler = MenuHandler())
    handler->GetPreviousLeaderboardMode();
}

void ZOSOGetNextLeaderboardMode::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (ZOLeaderboardMenuHandler* handler = MenuHandler())
    handler->GetNextLeaderboardMode();
}

void ZOSOGetPreviousLeaderboardPage::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (ZOLeaderboardMenuHandler* handler = MenuHandler())
    handler->GetPreviousPage();
}

void ZOSOGetNextLeaderboardPage::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (ZOLeaderboardMenuHandler* handler = MenuHandler())
    handler->GetNextPage();
}

void ZOSOLoadLeaderboardPosition::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (ZOLeaderboardMenuHandler* handler = MenuHandler())
    handler->LoadPosition();
}

void ZOSOSaveLeaderboardPosition::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (ZOLeaderboardMenuHandler* handler = MenuHandler())
    handler->SavePosition();
}

// From here to ZOSOIsInParty the operations act for the manager's active controller instead of
// reading a Brain pin, so they need no player in the world.
void ZOSOSendUserToAchievements::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (gProfileManager)
    gProfileManager->SendUserToAchievements(gProfileManager->GetActiveController());
}

void ZOSOShowPartySessions::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (gProfileManager)
    gProfileManager->ShowPartySessions(gProfileManager->GetActiveController());
}

void ZOSOShowInvitesUI::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (gProfileManager)
    gProfileManager->ShowInvitesUI(gProfileManager->GetActiveController());
}

void ZOSOInviteParty::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (gProfileManager)
    gProfileManager->InviteParty(gProfileManager->GetActiveController());
}

void ZOSOCanInvite::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>* ioOutputs)
{
  // The && stops before GetActiveController when there is no manager, so that case answers No
  // instead of dereferencing null.
  Answer(ioOutputs, gProfileManager && gProfileManager->CanInvite(gProfileManager->GetActiveController()));
}

void ZOSOIsInParty::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>* ioOutputs)
{
  Answer(ioOutputs, gProfileManager && gProfileManager->IsInParty(gProfileManager->GetActiveController()));
}

// The flag belongs with the profile settings: without a settings manager the assertion stops here.
void ZOSOClearPendingInvite::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (gProfileManager && gProfileManager->GetSettingsManager())
    gProfileManager->mHasPendingInvite = 0;
}

void ZOSOHasPendingInvite::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>* ioOutputs)
{
  const bool pending = gProfileManager && gProfileManager->mHasPendingInvite != 0;
  // Written to the text log each time the node runs, with FALSE also standing for a missing
  // manager.
  ZFPrintf(gTextWriter, u"Checking for pending invites and it's: %ls", pending ? u"TRUE" : u"FALSE");
  Answer(ioOutputs, pending);
}

void ZOSOIsSignedIn::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  ZOLocalBrain* brain = ReadBrain(this, ioEnvironment);
  // Any nonzero sign-in state counts as signed in, so the different kinds of sign-in are not told
  // apart. An empty pin or an object that is not a local brain answers No.
  Answer(ioOutputs, brain && gProfileManager && gProfileManager->GetSignInState(brain->mControllerId) != 0);
}

void ZOSOUnlockAchievement::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOLocalBrain* brain = ReadBrain(this, ioEnvironment);
  // The controller comes from the brain on the pin, not from the active controller, so with
  // several local players the achievement goes to the one the script names.
  if (brain && gProfileManager)
    gProfileManager->UnlockAchievement(brain->mControllerId, mAchievement);
}

void ZOSOIsAchievementUnlocked::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>* ioOutputs)
{
  ZOLocalBrain* brain = ReadBrain(this, ioEnvironment);
  // No is also the answer when the brain or the manager is missing, so a script can't take it as
  // proof that the achievement is still locked.
  Answer(ioOutputs,
         brain && gProfileManager && gProfileManager->IsAchievementUnlocked(brain->mControllerId, mAchievement));
}

void ZOSOOpenAvatarProfile::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOObject* object = ZStrudelPins::ReadObject(this, ioEnvironment, u"Avatar");
  // Everything is tested before the cast below: a wrong object on the pin, or no manager, ends the
  // operation quietly.
  if (!object || !ZOAvatar::sClass || !object->IsOfClass(ZOAvatar::sClass) || !gProfileManager)
    return;
  gProfileManager->OpenAvatarProfile(gProfileManager->GetActiveController(), static_cast<ZOAvatar*>(object),
                                     mIsForReview);
}

void ZOSOSaveProfileSettings::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ZUPlatformProfileSettingsManager* settings = SettingsManager();
  if (!settings)
    return;
  bool saved = false;
  // Saves once for each local player with a brain. saved records that a save was requested, not
  // that it succeeded, because the result of SaveSettings is not looked at here.
  ForEachLocalController([settings, &saved](int32 inController) {
    settings->SaveSettings(inController, 0);
    saved = true;
  });
  // Without a pilot (the front end's options) the profile those options changed.
  const int32 controller = saved ? -1 : ZFGetOptionsController();
  // With players on controllers 0 and 1, both are saved above, controller is -1 and nothing more
  // happens. With no such player, the options controller is saved, unless it is negative.
  if (controller >= 0)
    settings->SaveSettings(controller, 0);
}

void ZOSOLoadProfileSettings::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  // Unlike saving, loading has no fallback to the options controller: without a local player that
  // has a brain, nothing is loaded.
  if (ZUPlatformProfileSettingsManager* settings = SettingsManager())
    ForEachLocalController([settings](int32 inController) { settings->LoadSettings(inController); });
}

void ZOSOCheckForSaveSpaceInProfile::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  // SettingsManager returns non-null only when gProfileManager exists, which is why the next line
  // can use the manager without testing it again.
  if (SettingsManager())
    gProfileManager->EnsureSettingsLoaded(gProfileManager->GetActiveController());
}

void ZOSOSignInPlayer::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // Only opens the prompt. The outcome is reported later by Tick, since the player needs time to
  // respond.
  if (gProfileManager && ZStrudelPins::ReadObject(this, ioEnvironment, u"Brain"))
    gProfileManager->ShowSignInPrompt();
}

ZUOperationInstanceData* ZOSOSignInPlayer::CreateInstanceData(ZCStrudelEnvironment* ioEnvironment)
{
  // Tick casts the stored instance data back to this type, so the two must be changed together.
  auto* data = new ZUSignInPlayerOperationInstanceData;
  data->mBrain = ReadBrain(this, ioEnvironment);
  // The controller is copied at the start, and Tick asks about this number even if the brain's own
  // changes meanwhile. The 0 used without a brain could also be a real controller, so Tick tests
  // mBrain before trusting it.
  data->mControllerId = data->mBrain ? data->mBrain->mControllerId : 0;
  return data;
}

bool ZOSOSignInPlayer::Tick(ZCStrudelEnvironment*, ZCStrudelSustainedOperationInstance* ioInstance,
                            ZUArray<int32>* ioOutputs)
{
  auto* data = static_cast<ZUSignInPlayerOperationInstanceData*>(ioInstance->mOperationInstanceData);
  if (!data || !gProfileManager)
    return false;
  // The UI may not be open yet on the first ticks, so a closed UI counts as finished only after it
  // has been seen open. For example, closed, open, open, closed returns false three times and then
  // true, with the answer appended on the fourth tick.
  const bool showing = gProfileManager->IsSystemUIOpen();
  if (showing)
    data->mHasSeenSignInUI = true;
  if (showing || !data->mHasSeenSignInUI)
    return false;
  // Closing the UI doesn't prove that anyone signed in, so the state is asked for now. No brain
  // gives No.
  Answer(ioOutputs, data->mBrain && gProfileManager->GetSignInState(data->mControllerId) != 0);
  return true;
}

void ZOSOFindQuickMatch::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ZFAssert(0);
}

bool ZOSOFindQuickMatch::Tick(ZCStrudelEnvironment*, ZCStrudelSustainedOperationInstance*, ZUArray<int32>*)
{
  ZFAssert(0);
  return true;
}

bool ZOSOFindQuickMatch::ShouldInstance(int32)
{
  return false;
}

void ZOSOFindMatches::DoTheStrudel(ZCStrudelEnvironment*, int32 inInput, ZUArray<int32>*)
{
  if (!gProfileManager)
    return;
  // Input 0 starts a search and input 1 stops it; other inputs are ignored.
  if (inInput == 0)
    gProfileManager->FindMatches(mShouldJoinImmediately, mQueryIndex);
  else if (inInput == 1)
    gProfileManager->StopSearchingForMatches();
}

bool ZOSOFindMatches::ShouldInstance(int32 inInput)
{
  // Only the starting input needs an instance, because Tick has a search to wait for. Stopping is
  // complete as soon as DoTheStrudel returns.
  return inInput == 0;
}

bool ZOSOFindMatches::Tick(ZCStrudelEnvironment*, ZCStrudelSustainedOperationInstance*, ZUArray<int32>* ioOutputs)
{
  // Keeps waiting while the manager is searching. If the manager is gone, the wait ends at once
  // and the answer is No, so the script isn't left hanging.
  if (gProfileManager && gProfileManager->IsSearchingForMatches())
    return false;
  // Yes means a found match was joined, not merely that matches were found; a search that ends
  // without joining answers No.
  Answer(ioOutputs, gProfileManager && gProfileManager->HasJoinedFoundMatch());
  return true;
}

void ZOSORetrieveStats::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ZUPlatformWindow* window = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  ZOUIScreen* screen = window ? window->GetTopScreen() : nullptr;
  // A top screen with an event handler takes precedence, and the return below keeps the menu
  // handler from fetching as well. The menu handler is used only when no such screen exists.
  if (screen && screen->mEventHandler)
  {
    ZUPlatformLeaderboard* leaderboard = nullptr;
    // A view ID of 0 selects the first leaderboard. Without a manager, leaderboard stays null and
    // is still passed on, so ShowLeaderboard can be called with null.
    if (gProfileManager)
      leaderboard = mStatsViewID != 0 ? gProfileManager->GetLeaderboardByID(mStatsViewID)
                                      : gProfileManager->GetFirstLeaderboard();
    screen->mEventHandler->ShowLeaderboard(leaderboard, mFilter);
    return;
  }
  if (ZOLeaderboardMenuHandler* handler = MenuHandler())
    handler->RetrieveStats();
}

void ZOSOSetPresence::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOLocalBrain* brain = ReadBrain(this, ioEnvironment);
  ZOObject* logic = ZFGetGameLogic();
  // When the game has its own ZOGameLogic, that object sets the presence and the general function
  // below is not called. brain may be null on both paths, as ReadBrain's result is passed on
  // unchecked.
  if (logic && ZOGameLogic::sClass && logic->IsOfClass(ZOGameLogic::sClass))
  {
    // The game logic path accepts only type 2; another type asserts and leaves the presence
    // unchanged.
    if (mSetPresenceType != 2)
    {
      ZFAssert(false);
      return;
    }
    static_cast<ZOGameLogic*>(logic)->SetPresence(brain, mPresenceMode, mPresenceSubMode, mPresenceMap);
    return;
  }
  // Without game logic, other types are allowed, but mPresenceMode counts only for type 2. With
  // type 1 and mode 5, for instance, the mode passed is 2, while the sub-mode and map are passed
  // as they are.
  const int32 mode = mSetPresenceType == 2 ? mPresenceMode : 2;
  ZFSetPresenceForLocalPlayers(brain, mode, mPresenceSubMode, mPresenceMap);
}

void ZOSOHasProceededToMainMenu::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>* ioOutputs)
{
  // Depends on a global flag alone, so it can answer Yes even when there is no profile manager.
  Answer(ioOutputs, ZFHasProceededToMainMenu() != 0);
}

void ZOSOReturnToStartSectorIfRemoteSigninNeeded::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ZFCheckSignedOut();
}
