// The game logic base: stages, clock, score limits, spawning of player records with their logic
// and brain, menus by role and stage, scoreboards, and the clients' reactions to the replicated
// stage and result.
//
// Player names reach the HUD's text mark-up: they are only ever passed as "%ls" arguments,
// never used as formats.
#include "engine/world/GameLogic.h"

#include "engine/audio/AudioDriver.h"
#include "engine/net/NetChannel.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetRole.h"
#include "engine/platform/PlatformForceFeedbackManager.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/script/StrudelGameOperations.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIElements.h"
#include "engine/world/Avatar.h"
#include "engine/world/AvatarLogic.h"
#include "engine/world/Entities.h"
#include "engine/world/GameConfiguration.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/RunNews.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/LogWriters.h"
#include "foundation/core/TestEvents.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/io/IniCache.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/NamedObjectRegistry.h"

ZREFL_DEFINE_RECORD(ZCGameScoreboard, ZCGAMESCOREBOARD_MEMBERS)
ZREFL_DEFINE_CLASS(ZOGameLogic, ZOGAMELOGIC_MEMBERS)

namespace
{
// The property every scoreboard gets first.
constexpr int32 kFirstScoreboardProperty = 0x20000001;

ZUPlatformWindow* MainWindow()
{
  return gWindowManager ? gWindowManager->mMainWindow : nullptr;
}

ZCStrudelEnvironment* UniverseEnvironment()
{
  return gUniverse ? &gUniverse->mDefaultStrudelEnvironment : nullptr;
}

// The sector added last stands for the level being played: its name is shown and its triggers are
// fired.
ZOSector* LastSector()
{
  if (!gUniverse || gUniverse->mSectors.GetLength() == 0)
    return nullptr;
  return gUniverse->mSectors[gUniverse->mSectors.GetLength() - 1];
}

// A new object of inBase (or a class derived from it) from a template object or a class; null
// when inSource is neither.
ZOObject* CreateFromTemplateOrClass(ZOObject* inSource, ZOClass* inBase)
{
  // Accepts both forms a template field can hold. A class is instantiated directly; an object is
  // used as the template for a new object of its own class, so a derived type is kept. Because the
  // result has been checked against inBase, callers can cast it without a test of their own.
  if (!inSource || !inBase)
    return nullptr;
  if (inSource->IsOfClass(ZOClass::sClass))
  {
    ZOClass* asClass = static_cast<ZOClass*>(inSource);
    if (!asClass->IsChildOf(inBase))
      return nullptr;
    return ZFCreateObject(asClass, ZUID(), nullptr, nullptr, nullptr, 0);
  }
  if (!inSource->IsOfClass(inBase))
    return nullptr;
  return ZFCreateObject(inSource->mClass, ZUID(), nullptr, inSource, nullptr, 0);
}

// The avatar's brain when it is a local brain (not a proxy).
ZOLocalBrain* LocalBrainOf(ZOAvatar* inAvatar)
{
  if (!inAvatar || !inAvatar->mBrain)
    return nullptr;
  ZOObject* owner = inAvatar->mBrain->GetInterfaceOwner();
  return owner && owner->IsOfClass(ZOLocalBrain::sClass) ? static_cast<ZOLocalBrain*>(owner) : nullptr;
}

// The local brain of every local player, in slot order (empty slots skipped).
template <class F>
void ForEachLocalBrain(F inFunction)
{
  if (!gUniverse)
    return;
  // The length is read on each round, so the walk stays within the list if inFunction changes it.
  for (int32 i = 0; i < gUniverse->mLocalPlayerAvatars.GetLength(); ++i)
  {
    ZOAvatar* avatar = gUniverse->mLocalPlayerAvatars[i];
    ZOLocalBrain* brain = LocalBrainOf(avatar);
    if (brain)
      inFunction(brain);
  }
}

ZOAvatarLogic* GetAvatarLogic(ZOAvatar* inAvatar)
{
  if (!inAvatar || !inAvatar->mAvatarLogic)
    return nullptr;
  ZOObject* owner = inAvatar->mAvatarLogic->GetInterfaceOwner();
  return owner && owner->IsOfClass(ZOAvatarLogic::sClass) ? static_cast<ZOAvatarLogic*>(owner) : nullptr;
}


// A logic with tables of match settings (the menus' logic) shows the settings chosen earlier in
// this run: the universe keeps the options' indices between games, while the logic is made afresh
// from its template at every load. A logic without tables is left as its template made it.
void TakeChosenGameOptions(ZOGameLogic* ioLogic)
{
  if (!gUniverse || (ioLogic->mValidGameDurations.GetLength() == 0 && ioLogic->mGoalKills.GetLength() == 0))
    return;
  const ZUArray<ZUGameOptionSetting>& options = gUniverse->mGameOptions;
  // The options are matched by position: 0 is the match length, 1 the goal, 2 the skill. A missing
  // option becomes -1 and fails the range test, as does an index past its table, and the
  // template's value stays.
  const int32 length = options.GetLength() > 0 ? options[0].mIndex : -1;
  if (length >= 0 && length < ioLogic->mValidGameDurations.GetLength())
    ioLogic->mGameDuration = ioLogic->mValidGameDurations[length];
  const int32 goal = options.GetLength() > 1 ? options[1].mIndex : -1;
  if (goal >= 0 && goal < ioLogic->mGoalKills.GetLength())
    ioLogic->mMaxTeamScore = ioLogic->mGoalKills[goal];
  const int32 skill = options.GetLength() > 2 ? options[2].mIndex : -1;
  // The range matches the three difficulty names that GetMemberVarAsString shows for
  // mBotDifficulty.
  if (skill >= 0 && skill <= 2)
    ioLogic->mBotDifficulty = skill;
}

// A match length as a person reads it: whole minutes, or minutes and seconds.
ZUString MatchLengthText(float inSeconds)
{
  // Rounds to the nearest second first, so the tests below work on whole numbers: 89.6 becomes 90
  // and reads "1 min 30 s", while 0.4 becomes 0 and reads as no limit.
  const int32 seconds = static_cast<int32>(inSeconds + 0.5f);
  if (seconds <= 0)
    return ZUString(u"no limit");
  if (seconds < 60)
    return ZUString::Format(u"%d s", seconds);
  if (seconds % 60 == 0)
    return ZUString::Format(u"%d min", seconds / 60);
  return ZUString::Format(u"%d min %d s", seconds / 60, seconds % 60);
}

}  // namespace

ZOGameLogic::ZOGameLogic()
    : mTeamClass(nullptr),
      mPlayerBrainTemplate(nullptr),
      mAIBrainTemplate(nullptr),
      mPregameHostMenu(nullptr),
      mPregameClientMenu(nullptr),
      mPregameInProgressClientMenu(nullptr),
      mHostGameEndedMenu(nullptr),
      mClientGameEndedMenu(nullptr),
      mAvatarTemplate(nullptr),
      mAvatarLogicTemplate(nullptr),
      mPauseMenu(nullptr),
      mGameEndedMenu(nullptr)
{
}

ZOGameLogic::~ZOGameLogic() = default;

// Resolves a text field for the user interface in three stages: names computed here, then the
// reflected members through the base class, then the indexed map fields. 1 means the name was
// recognised, even if the text is empty; 0 means it was not.
int ZOGameLogic::GetMemberVarAsString(const ZChar* inPath, ZUString& outValue)
{
  if (ZFStrICmp(inPath, u"ESRBOnline") == 0)
  {
    if (gWindowManager && gWindowManager->IsOnlineRatingNoticeHidden())
      outValue = ZUString();
    else
      outValue = gIniCache.GetLocalizedString(u"EsrbNotice");
    return 1;
  }
  if (ZFStrICmp(inPath, u"MatchLength") == 0)
  {
    outValue = MatchLengthText(mGameDuration);
    return 1;
  }
  if (ZFStrICmp(inPath, u"Mode") == 0)
  {
    outValue = GetGameModeName();
    return 1;
  }
  if (ZFStrICmp(inPath, u"Sector") == 0 || ZFStrICmp(inPath, u"SectorLobby") == 0)
  {
    // With fewer than two sectors no level counts as loaded, and the field is reported as not
    // recognised.
    if (!gUniverse || gUniverse->mSectors.GetLength() < 2)
      return 0;
    const ZUString sectorName = ZOObject::GetName(LastSector()->GetAbsoluteContainer());
    // Localised keys: <Sector>, <Sector>LobbyHeader
    if (ZFStrICmp(inPath, u"Sector") == 0)
      outValue = gIniCache.GetLocalizedString(sectorName.GetCString());
    else
      outValue = gIniCache.GetLocalizedString(
          ZUString::Format(u"%lsLobbyHeader", sectorName.GetCString()).GetCString());
    return 1;
  }
  if (ZFStrICmp(inPath, u"ModeInstructions") == 0)
  {
    const ZOGameConfiguration* nextGame = ZFGetNextGame();
    outValue = ZUString();
    if (nextGame)
      nextGame->GetModeInstructionsKey(outValue);
    return 1;
  }
  if (ZONetworkObject::GetMemberVarAsString(inPath, outValue))
  {
    // The base class gives the member as text, so the number is compared as text. A value outside
    // 0 to 2 stays as it was returned.
    if (ZFStrICmp(inPath, u"mBotDifficulty") == 0)
    {
      static const ZChar* const kDifficulties[] = {u"Easy", u"Normal", u"Hard"};
      for (int32 i = 0; i < 3; ++i)
        if (outValue == ZUString::Format(u"%d", i))
          outValue = gIniCache.GetLocalizedString(kDifficulties[i]);
    }
    return 1;
  }
  // "MapName.n" / "MapToolTip.n": the field is the part before the first dot.
  const ZChar* dot = inPath;
  while (*dot && *dot != u'.')
    ++dot;
  if (*dot != u'.')
    return 0;
  // "MapName.3" splits into the field "MapName" and the number 3.
  const ZUString field(inPath, static_cast<int32>(dot - inPath));
  const bool isName = ZFStrICmp(field.GetCString(), u"MapName") == 0;
  const bool isToolTip = ZFStrICmp(field.GetCString(), u"MapToolTip") == 0;
  if (!isName && !isToolTip)
    return 0;
  const int32 number = ZUString(dot + 1).ToInt();
  outValue = ZUString();
  ZOGameConfiguration* nextGame = ZFGetNextGame();
  // From here on the field is known, so a missing configuration, a mode without a list (such as 4,
  // none) or a number out of range gives empty text and still returns 1.
  if (!nextGame || nextGame->mMultiplayerMode < 0 ||
      nextGame->mMultiplayerMode >= nextGame->mSectorsForModes.GetLength())
    return 1;
  const ZUArray<ZCSectorAndContext>& sectors =
      nextGame->mSectorsForModes[nextGame->mMultiplayerMode].mSectors;
  if (number < 1 || number > sectors.GetLength())
    return 1;
  // Numbers in the path start at 1, the list at 0: "MapName.3" reads entry 2.
  ZUString key(ZUID::GetName(sectors[number - 1].mID.mNameIndex));
  if (isToolTip)
    key += ZUString(u"ToolTip");
  // Localised keys: <Sector>, <Sector>ToolTip
  outValue = gIniCache.GetLocalizedString(key.GetCString());
  return 1;
}

// Makes the replicated logic the client's current one. It publishes itself, copies the slot counts
// to the next-game configuration, picks up teams that arrived earlier, and shows the menu for
// stage 0 or 2. For stage 1 no menu is shown here; OnMemberVarReplicated starts the game when that
// stage arrives as a change.
void ZOGameLogic::HandleClientReceivedReplication()
{
  if (ZFHasEngineObject())
  {
    ZFSetGameLogic(this);
    ZFPrintf(gTextWriter,
             u"Calling HandleGameLogicCreated from ZOGameLogic::HandleClientReceivedReplication()");
    if (ZOGameConfiguration* nextGame = ZFGetNextGame())
    {
      nextGame->mPublicSlots = mPublicSlots;
      nextGame->mPrivateSlots = mPrivateSlots;
    }
  }
  // The host creates the teams before this logic (the avatars name them): they wait on the
  // host's channels.
  if (ZUNetManager* manager = ZUNetManager::sInstance)
    for (ZUNetConnection* connection : manager->mConnections)
      if (ZFIsFromHostSide(connection))
        for (NetChannel* channel : connection->mChannels)
          if (ZONetworkObject* listener =
                  channel ? dynamic_cast<ZONetworkObject*>(channel->mListener) : nullptr)
            if (listener->IsOfClass(ZOTeam::sClass))
              AdoptReplicatedTeam(static_cast<ZOTeam*>(listener));
  if (gProfileManager)
    gProfileManager->HandleGameLogicCreated(this);
  if (mGameStage == 2)
    ShowGameEndedMenu();
  else if (mGameStage == 0)
    ShowPregameMenu();
  gNamedObjectRegistry.Register(u"Game", this);
}

// Drives the client through the match: stage 1 runs StartGame and an end reason runs
// HandleGameEnd. Outside stage 1 the latter stops after its log line and test event.
void ZOGameLogic::OnMemberVarReplicated(const ZUID& inMemberID)
{
  static const ZUID sGameStage(u"mGameStage", 1);
  static const ZUID sGameEndReason(u"mGameEndReason", 1);
  if (inMemberID == sGameStage)
  {
    if (mGameStage == 1)
      StartGame();
  }
  else if (inMemberID == sGameEndReason)
  {
    HandleGameEnd(mGameEndReason, mWinnerName, mWinnerFaction);
  }
}

ZUString ZOGameLogic::GetGameModeName()
{
  return ZUString(u"Zarnith");
}

ZUString ZOGameLogic::GetGameModeInstructions()
{
  return ZUString(u"Zarnith Instructions");
}

ZOUIScreen* ZOGameLogic::GetPregameMenu()
{
  // The authority has one menu for any stage. A client gets a different one when the match is no
  // longer in stage 0.
  if (ZFIsAuthority())
    return mPregameHostMenu;
  return mGameStage != 0 ? mPregameInProgressClientMenu : mPregameClientMenu;
}

// Sets up the authority's side once the level is loaded, since SpawnAvatar asserts authority. The
// chosen options go in first, then the local human player is made, and the start-up triggers fire
// last so that they find the avatar and its brain. The editor gets none of this.
void ZOGameLogic::PostSectorLoad()
{
  if (gIsEditor)
    return;
  TakeChosenGameOptions(this);
  SpawnAvatar(false, true, nullptr);
  // A pilot's brain applies its profile's volumes; without one (the front end) the stored volumes
  // would wait for the first match, while the start-up triggers may already start music.
  if (gUniverse && !gUniverse->GetOnlyLocalBrain())
    ZFApplyProfileVolumesToAudio();
  // Looks through all objects for the test sector. StartGame reads the flag and then returns
  // early, before the triggers and the HUD.
  for (int32 i = 0; i < ZOObject::sObjectTable.GetLength(); ++i)
  {
    ZOObject* object = ZOObject::sObjectTable[i];
    if (object && object->AsSector() && object->GetName() == u"CastleTestSector")
    {
      gIsCastleTest = 1;
      break;
    }
  }
  FireStartupTriggers();
}

// Advances the match by a frame, in this order: the end countdown, the clock with its timed
// triggers, the time limit, and the avatars' replication. While the game is paused none of it
// runs, so a countdown that falls due then is handled on the first unpaused tick.
void ZOGameLogic::Tick()
{
  if (ZFIsGamePaused())
    return;
  if (mIsInEndingSequence && gTotalTime >= mEndGameTime)
  {
    // Cleared before the call so that the sequence finishes once. A true result ends this tick.
    mIsInEndingSequence = 0;
    if (HandleEndingSequenceFinished())
      return;
  }
  if (mIsTimeRunning)
  {
    mGameTime += gFrameDeltaTime;
    mGameTimeRemaining = mGameDuration - mGameTime;
    // An index past the list (a template's stale value) counts as none.
    if (mNextTimeIndexToTrigger >= 0 && mNextTimeIndexToTrigger < mLevelTimesToTrigger.GetLength())
    {
      // The threshold is whole seconds; the remaining time is compared as a float.
      ZOSTLevelTimeReachesValue* trigger = mLevelTimesToTrigger[mNextTimeIndexToTrigger];
      // With a duration of 600 and a game time of 570.5 there are 29.5 s left, and a trigger set
      // to 30 fires. One entry is looked at per tick, so the list has to run from the largest
      // remaining time to the smallest. An empty entry counts as 0.
      if (mGameTimeRemaining < (trigger ? static_cast<float>(trigger->mTimeToTrigger) : 0.0f))
      {
        if (trigger && gUniverse)
          trigger->Trigger(UniverseEnvironment(), this, nullptr, nullptr);
        ++mNextTimeIndexToTrigger;
        // -1 marks the list as finished, and the range test above then skips it for the rest of
        // the match.
        if (mNextTimeIndexToTrigger >= mLevelTimesToTrigger.GetLength())
          mNextTimeIndexToTrigger = -1;
      }
    }
  }
  // Clients run the clock and the timed triggers above, but the end of the match and the
  // replication below are left to the authority.
  if (ZFIsClient())
    return;
  // A duration of 0 means no time limit. The match ends with reason 0 and faction 0, which names
  // no team because CreateTeams numbers them from 1.
  if (mIsTimeRunning && mGameDuration != 0.0f && mGameTime > mGameDuration)
    HandleGameEnd(0, gIniCache.GetLocalizedString(u"NoOne"), 0);
  if (!gUniverse)
    return;
  for (int32 i = 0; i < gUniverse->mAvatars.GetLength(); ++i)
    if (ZOAvatarLogic* logic = GetAvatarLogic(gUniverse->mAvatars[i]))
      logic->UpdateReplication();
}

// Fills mTeams with mDefaultTeamCount teams and returns how many were made, which is fewer if an
// object cannot be created. 0 also covers a missing or unsuitable team class.
int32 ZOGameLogic::CreateTeams()
{
  if (mDefaultTeamCount < 1 || !mTeamClass || !mTeamClass->IsChildOf(ZOTeam::sClass))
    return 0;
  // The engine's default colour: opaque white.
  const ZCByteColor defaultColor(255, 255, 255, 255);
  for (int32 i = 0; i < mDefaultTeamCount; ++i)
  {
    ZOTeam* team = static_cast<ZOTeam*>(ZFCreateObject(mTeamClass, ZUID(), this, nullptr, nullptr, 0));
    if (!team)
      return i;
    mTeams.Append(team);
    // A replicated logic's teams replicate too, each on a channel of its own: a joining client
    // creates them before the avatars that name them.
    if (mShouldReplicate && mShouldCreateNetChannel && !team->mShouldReplicate)
    {
      team->mShouldReplicate = 1;
      team->mShouldCreateNetChannel = 1;
      // Registered only after both flags are set, and only where a net manager exists and this
      // machine is not a client.
      if (ZUNetManager::sInstance && !ZFIsClient())
        team->RegisterForReplication();
    }
    // Factions start at 1, so the team of faction f sits at index f - 1. AdoptReplicatedTeam keeps
    // the same rule, and 0 stays free for no team.
    team->mFaction = i + 1;
    // The first two teams have names in the localisation; the rest keep their key.
    static const ZChar* const kTeamNameKeys[] = {u"Team0", u"Team1"};
    const ZUString key = ZUString::Format(u"Team%d", i);
    team->mTeamName = i < 2 ? gIniCache.GetLocalizedString(kTeamNameKeys[i]) : key;
    team->mColor = defaultColor;
    const ZUString entry = gIniCache.GetString(u"Config", u"TeamColors", key.GetCString(), u"");
    // Split at ',' (an empty part reads as 0).
    ZUArray<int32> parts;
    int32 start = 0;
    // Runs one step past the last character so that the final part is closed as well: "255,128,0"
    // gives 255, 128 and 0.
    for (int32 at = 0; at <= entry.GetStringLength(); ++at)
    {
      if (at == entry.GetStringLength() || entry[at] == u',')
      {
        ZUString part;
        if (at > start)
          entry.GetSubString(part, start, at - start);
        parts.Append(part.ToInt());
        start = at + 1;
      }
    }
    if (entry.GetStringLength() == 0)
      parts.Clear();
    // At least three parts are needed to replace the white. Three keep the alpha of 255, exactly
    // four set it too, and with more the extra parts are ignored. The casts keep the low eight
    // bits, so 256 becomes 0.
    if (parts.GetLength() > 2)
    {
      team->mColor.mR = static_cast<uint8>(parts[0]);
      team->mColor.mG = static_cast<uint8>(parts[1]);
      team->mColor.mB = static_cast<uint8>(parts[2]);
      if (parts.GetLength() == 4)
        team->mColor.mA = static_cast<uint8>(parts[3]);
    }
    team->mIsScoreSumOfPlayers = 1;
  }
  return mDefaultTeamCount;
}

// Puts a team received by a client at the index its faction calls for, so both sides share one
// order. It answers false for a team already listed, a faction out of range or a slot already
// taken; the first team in a slot stays.
bool ZOGameLogic::AdoptReplicatedTeam(ZOTeam* inTeam)
{
  if (!ZFIsClient() || !inTeam || mTeams.Contains(inTeam))
    return false;
  const int32 faction = inTeam->mFaction;
  // The faction comes from the network, and this bound also limits how far the loop below can grow
  // the list.
  if (faction < 1 || faction > mDefaultTeamCount)
    return false;
  if (faction <= mTeams.GetLength() && mTeams[faction - 1])
    return false;
  // Teams may arrive out of order: if faction 2 comes first, the list becomes an empty slot and
  // that team. This is why the other loops over mTeams test for null.
  while (mTeams.GetLength() < faction)
    mTeams.Append(nullptr);
  mTeams[faction - 1] = inTeam;
  return true;
}

ZOTeam* ZOGameLogic::GetSmallestTeam()
{
  ZOTeam* smallest = nullptr;
  for (int32 i = 0; i < mTeams.GetLength(); ++i)
  {
    ZOTeam* team = mTeams[i];
    if (!team)
      continue;
    if (!smallest)
    {
      smallest = team;
      continue;
    }
    const int32 count = team->mMembers.GetLength();
    const int32 best = smallest->mMembers.GetLength();
    // Fewest members wins, and the lower score breaks a tie. With 3 members at score 10 against 3
    // at score 4 the second is chosen; if both are equal the earlier team stays.
    if (count < best || (count == best && team->GetScore() < smallest->GetScore()))
      smallest = team;
  }
  return smallest;
}

// Brings the pause menu in line with the paused state. While paused the menu is pushed unless it
// is already open, so repeated calls do not stack it.
void ZOGameLogic::UpdatePauseMenu()
{
  ZUPlatformWindow* window = MainWindow();
  if (!mPauseMenu || !window || !ZFHasEngineObject())
    return;
  if (ZFIsGamePaused())
  {
    if (!window->IsOnUIStack(mPauseMenu))
      window->PushScreenFromTemplate(mPauseMenu);
    return;
  }
  // An unpaused single-player game closes the menu. In a network game, where the menu can be open
  // without a pause, each call toggles it instead.
  if (ZFGetNetPlayType() == ENPT_SinglePlayer)
    window->PopScreensThrough(mPauseMenu);
  else if (window->IsOnUIStack(mPauseMenu))
    window->PopScreensThrough(mPauseMenu);
  else
    window->PushScreenFromTemplate(mPauseMenu);
}

// Begins the match. The authority starts the clock, sets stage 1 and replicates it; that change
// makes each client run this same method, which then leaves clock and stage alone. Both sides go
// on to the triggers, the HUD screens and the profile manager.
void ZOGameLogic::StartGame()
{
  // Tested before anything is changed, so a start refused here leaves the stage, the clock and the
  // screens as they were.
  if (ZFCheckSignedOut() == 1)
    return;
  ZUPlatformWindow* window = MainWindow();
  ZFSetGameLogic(this);
  ZFSetGamePaused(0);
  if (window)
    window->PopAllScreens();
  if (ZFIsClient())
  {
    if (window)
    {
      window->PopScreensThrough(mPregameClientMenu);
      window->PopScreensThrough(mPregameInProgressClientMenu);
    }
  }
  else
  {
    SetIsTimeRunning(true);
    // Set before it is replicated, because the clients act on the value that arrives.
    mGameStage = 1;
    if (ZFIsHost())
      ReplicateMemberVar(ZUID(u"mGameStage", 1), true);
    if (gIsCastleTest)
      return;
    if (window)
      window->PopScreensThrough(GetPregameMenu());
  }
  FireTriggersOfClass(ZOSTGameStarted::sClass);
  ForEachLocalBrain([](ZOLocalBrain* inBrain) { inBrain->CreateHUDScreen(); });
  if (gProfileManager)
    gProfileManager->OnGameStarted();
  ZFSetTeamSpeakOnly(1);
}

// Ends a running match on the authority or a client. The authority awards the win, records and
// replicates the result and stops the clock; both sides then write scoreboards, enter stage 2,
// fire the end triggers and open the end menu. The reasons used here are 0 for time, 1 for a
// player's score and 2 for a team's.
void ZOGameLogic::HandleGameEnd(int32 inReason, ZUString inWinnerName, int32 inWinnerFaction)
{
  ZFPrintf(gTextWriter, u"ZOGameLogic::HandleGameEnd");
  ZFNoteTestEvent(u"gameend");
  // Only a running match can end. Stage 2 is set further down, so a later call, such as another
  // score change after the end, stops here.
  if (mGameStage != 1)
    return;
  ZFTellRunNews(ZFMatchEndedLine(inReason, inWinnerName, inWinnerFaction));
  // The points for the win and the ending countdown both depend on a positive delay. Without one
  // the match goes straight to the result.
  if (mGameEndDelay > 0.0f)
  {
    if (ZFIsAuthority())
    {
      if (ZOTeam* winners = FindTeamByFaction(inWinnerFaction))
        for (int32 i = 0; i < winners->mMembers.GetLength(); ++i)
          if (ZOAvatarLogic* logic = GetAvatarLogic(winners->mMembers[i]))
            logic->AddScore(mPointsForGameWin);
    }
    mIsInEndingSequence = 1;
    // A point in total time, not game time, since the match clock is stopped below. At 100 s with
    // a delay of 5 s, Tick finishes the sequence from 105 s on.
    mEndGameTime = gTotalTime + mGameEndDelay;
  }
  if (gForceFeedbackManager)
    gForceFeedbackManager->StopVibration(-1);
  // A client skips this block: it holds the result from replication already, and SetIsTimeRunning
  // asserts authority.
  if (ZFIsAuthority())
  {
    mGameEndReason = inReason;
    mWinnerName = inWinnerName;
    mWinnerFaction = inWinnerFaction;
    // The reason last: clients react to it and by then hold the winner.
    if (ZFIsHost())
    {
      ReplicateMemberVar(ZUID(u"mWinnerName", 1), true);
      ReplicateMemberVar(ZUID(u"mWinnerFaction", 1), true);
      ReplicateMemberVar(ZUID(u"mGameEndReason", 1), true);
    }
    SetIsTimeRunning(false);
    OnGameOver();
  }
  if (gUniverse)
  {
    gUniverse->UpdateNoLeaderboardWarning();
    if (gUniverse->mShouldPostToLeaderboards)
    {
      WriteScoreboards();
      ZFPrintf(gTextWriter, u"Sending the game scores because we're allowed to post to leaderboards.");
    }
    else
    {
      ZFPrintf(gTextWriter,
               u"Refusing to send the game scores because we're not allowed to post to leaderboards.");
    }
    for (int32 i = 0; i < gUniverse->mAvatars.GetLength(); ++i)
      if (ZOAvatar* avatar = gUniverse->mAvatars[i])
        ZFPrintf(gTextWriter, u"%ls received %i assists", avatar->mPlayerName.GetCString(), avatar->mAssists);
  }
  // Not replicated from here: a client reaches stage 2 by running this method when the reason
  // arrives. Set before the triggers and brains run, so they see the ended stage.
  mGameStage = 2;
  FireTriggersOfClass(ZOSTGameEnded::sClass);
  ForEachLocalBrain([](ZOLocalBrain* inBrain) { inBrain->OnGameEnded(); });
  // A menu set beforehand takes precedence. Otherwise the role decides, and the choice is stored
  // for later calls.
  if (!mGameEndedMenu)
    mGameEndedMenu = ZFIsClient() ? mClientGameEndedMenu : mHostGameEndedMenu;
  if (mGameEndedMenu)
    if (ZUPlatformWindow* window = MainWindow())
      window->PushScreenFromTemplate(mGameEndedMenu);
  if (gProfileManager)
    gProfileManager->OnGameEnded();
  ZFSetTeamSpeakOnly(0);
}

// The base ending freezes the game and its sound. True tells Tick to stop, as the rest of that
// tick would go on running a game that has just been paused.
bool ZOGameLogic::HandleEndingSequenceFinished()
{
  ZFSetGamePaused(1);
  if (gAudioDriver)
    gAudioDriver->PauseAllSources();
  return true;
}

// Makes a player in dependent steps: avatar, logic, team, entry in the universe's list, brain.
// Null means a template was missing or did not yield an avatar; nothing has been added to a list
// by then.
ZOAvatar* ZOGameLogic::SpawnAvatar(bool inIsAI, bool inCreateLocalBrain, ZOTeam* inTeam)
{
  ZFAssertAuthority();
  if (!mAvatarTemplate || !mAvatarLogicTemplate)
  {
    ZFPrintf(gTextWriter,
             u"Unable to create Avatar or AvatarLogic in SpawnAvatar(), please make sure the "
             u"GameLogic in use has valid templates for both classes");
    return nullptr;
  }
  ZOAvatar* avatar = static_cast<ZOAvatar*>(CreateFromTemplateOrClass(mAvatarTemplate, ZOAvatar::sClass));
  if (!avatar)
  {
    ZFPrintf(gTextWriter,
             u"Unable to create Avatar or AvatarLogic in SpawnAvatar(), please make sure the "
             u"GameLogic in use has valid templates for both classes");
    return nullptr;
  }
  avatar->mIsHumanControlled = inIsAI ? 0 : 1;
  CreateAvatarLogic(avatar);
  // The caller's team comes first, else the smallest one. Without any teams the avatar is left
  // without one.
  ZOTeam* team = inTeam ? inTeam : GetSmallestTeam();
  // An avatar that already has a team keeps it, even if the caller named another.
  if (!avatar->mTeam && team)
    team->AddMember(avatar);
  // The avatar joins the universe's list before its brain is made: a local brain's OnSpawned
  // walks that list and must find its own avatar there (a client's brain only ever arrives for
  // an avatar already listed).
  if (gUniverse)
    gUniverse->mAvatars.Append(avatar);
  // A brain that runs on this machine is a computer or human one by inIsAI. Otherwise the avatar
  // gets a proxy, whose class follows from the player brain template.
  if (inCreateLocalBrain)
    CreateBrain(avatar, inIsAI ? 1 : 0);
  else
    CreateBrainProxy(avatar);
  return avatar;
}

void ZOGameLogic::SpawnMainEntity(ZOAvatar* inAvatar, const ZCVector3* inLocation,
                                  const ZCEulerRot* inRotation)
{
  ZFAssertAuthority();
  if (!inAvatar)
    return;
  ZCVector3 location;
  ZCEulerRot rotation;
  // The spawn point is looked up unless both place and rotation are given, since it may have to
  // supply either one.
  ZEEntity* spawnPoint = inLocation && inRotation ? nullptr : GetSpawnPoint(inAvatar->mFaction);
  ZFChooseSpawnPlace(inLocation, inRotation, spawnPoint, location, rotation);
  if (ZOAvatarLogic* logic = GetAvatarLogic(inAvatar))
    logic->SpawnMainEntity(location, rotation);
  // Sent after the entity has been made, so that clients receive the new value.
  if (ZFIsHost())
    inAvatar->ReplicateMemberVar(ZUID(u"mMainEntity", 1), true);
}

// Chooses place and rotation separately, each from the caller's value, then the spawn point, then
// zero. A location without a rotation therefore keeps the location and takes the spawn point's
// facing.
void ZFChooseSpawnPlace(const ZCVector3* inLocation, const ZCEulerRot* inRotation, ZEEntity* inSpawnPoint,
                        ZCVector3& outLocation, ZCEulerRot& outRotation)
{
  outLocation = inLocation     ? *inLocation
                : inSpawnPoint ? inSpawnPoint->mLocation
                               : ZCVector3(0.0f, 0.0f, 0.0f);
  outRotation = inRotation ? *inRotation : inSpawnPoint ? inSpawnPoint->mRotation : ZCEulerRot(0, 0, 0);
}

ZEEntity* ZOGameLogic::GetSpawnPoint(int32 inFaction)
{
  (void)inFaction;
  ZOClass* generatorClass = ZFFindClass(u"Engine.ZEPlayerGenerator");
  if (!generatorClass)
    return nullptr;
  // Takes the first generator the iterator yields, the same for each faction. Null when the class
  // is unknown or the world holds none.
  ZUEntityIterator it(generatorClass);
  return it.IsValid() ? it.GetCurrent() : nullptr;
}

void ZOGameLogic::OnTeamScoreChanged(ZOTeam* inTeam)
{
  if (!inTeam)
    return;
  // A limit of 0 or less means no limit. Reaching the limit is enough: with 50 set, a score of 50
  // ends the match.
  if (mMaxTeamScore > 0 && inTeam->GetScore() >= static_cast<float>(mMaxTeamScore))
    HandleGameEnd(2, inTeam->mTeamName, inTeam->mFaction);
}

void ZOGameLogic::OnAvatarScoreChanged(ZOAvatar* inAvatar)
{
  if (!inAvatar)
    return;
  if (mMaxPlayerScore >= 1 && inAvatar->mScore >= mMaxPlayerScore)
    HandleGameEnd(1, inAvatar->mPlayerName, inAvatar->mFaction);
}

void ZOGameLogic::WriteScoreboards()
{
  // Only the low 32 bits of the match options count here. If they are all zero, or in a system
  // link game, nothing is posted.
  if (!gProfileManager || static_cast<int32>(gProfileManager->mMatchOptions & 0xFFFFFFFFu) == 0 ||
      ZFIsSystemLinkGame() || !ZFGetNextGame() || !gUniverse)
    return;
  const ZUArray<ZCGameScoreboard>* list = nullptr;
  // The list follows the type of the configured game, and any other type posts nothing.
  switch (ZFGetNextGame()->mMultiplayerType)
  {
    case 0:
      list = &mSinglePlayerScoreboards;
      break;
    case 1:
      list = &mCoopScoreboards;
      break;
    case 2:
      list = &mVersusScoreboards;
      break;
    default:
      return;
  }
  for (int32 i = 0; i < gUniverse->mAvatars.GetLength(); ++i)
    WriteScoreboardsForAvatar(gUniverse->mAvatars[i], *list);
}

void ZOGameLogic::WriteScoreboardsForAvatar(ZOAvatar* inAvatar,
                                            const ZUArray<ZCGameScoreboard>& inScoreboards)
{
  if (!inAvatar || !inAvatar->IsHumanControlled() || !gProfileManager)
    return;
  for (int32 i = 0; i < inScoreboards.GetLength(); ++i)
  {
    // An avatar driven from another machine has no local brain here, so each machine posts the
    // scores of its own players.
    if (!LocalBrainOf(inAvatar))
      continue;
    const ZCGameScoreboard& board = inScoreboards[i];
    // The common first property is posted for each board, even one with no properties of its own;
    // the loop below adds those.
    gProfileManager->PostLeaderboardScore(
        inAvatar, board.mScoreboardID, kFirstScoreboardProperty,
        GetScoreboardPropertyValue(inAvatar, board.mScoreboardID, kFirstScoreboardProperty));
    for (int32 p = 0; p < board.mPropertyIDs.GetLength(); ++p)
      gProfileManager->PostLeaderboardScore(
          inAvatar, board.mScoreboardID, board.mPropertyIDs[p],
          GetScoreboardPropertyValue(inAvatar, board.mScoreboardID, board.mPropertyIDs[p]));
  }
}

void ZOGameLogic::StopForceFeedback()
{
  if (!gForceFeedbackManager)
    return;
  gForceFeedbackManager->UpdateActiveControllers();
  gForceFeedbackManager->StopVibration(-1);
}

void ZOGameLogic::HandlePointCaptured(ZEEntity* inVolume)
{
  (void)inVolume;
  // The negated string is false, so reaching this body trips the assertion: a logic whose level
  // uses capture points has to override the method. The two methods below work the same way.
  ZFAssert(!"HandlePointCaptured belongs to the game module");
}

void ZOGameLogic::HandleScorePickup(ZEEntity* inPickup)
{
  (void)inPickup;
  ZFAssert(!"HandleScorePickup belongs to the game module");
}

void ZOGameLogic::HandleShipDied(ZEEntity* inShip)
{
  (void)inShip;
  ZFAssert(!"HandleShipDied belongs to the game module");
}

void ZOGameLogic::SetIsTimeRunning(bool inIsTimeRunning)
{
  ZFAssertAuthority();
  const ZPBool value = inIsTimeRunning ? 1 : 0;
  // An unchanged value is not sent again, so repeated calls cost no network traffic.
  if (mIsTimeRunning == value)
    return;
  mIsTimeRunning = value;
  if (ZFIsHost())
    ReplicateMemberVar(ZUID(u"mIsTimeRunning", 1), true);
}

// Opens the menu for this role and the current stage and keeps the player from closing it. An
// authority without such a menu has nothing to wait for and starts the match at once; a client
// without one just waits for the stage to change.
void ZOGameLogic::ShowPregameMenu()
{
  ZOUIScreen* menu = GetPregameMenu();
  ZUPlatformWindow* window = MainWindow();
  if (ZFIsAuthority())
  {
    if (!menu)
    {
      StartGame();
      return;
    }
    // The client's menu can still be open on a machine that now has authority. It is swapped in
    // place instead of stacking the host's menu on top.
    if (window && mPregameClientMenu && window->IsOnUIStack(mPregameClientMenu))
    {
      if (ZOUIScreen* screen = window->ReplaceScreen(mPregameClientMenu, menu))
        screen->mCanPopSelfOffStack = 0;
      return;
    }
  }
  else if (!menu)
  {
    return;
  }
  // The test for the stack keeps a repeated call from opening a second copy.
  if (window && !window->IsOnUIStack(menu))
    if (ZOUIScreen* screen = window->PushScreenFromTemplate(menu))
      screen->mCanPopSelfOffStack = 0;
}

void ZOGameLogic::ShowGameEndedMenu()
{
  ZUPlatformWindow* window = MainWindow();
  if (!window)
    return;
  if (ZFIsClient())
  {
    if (mClientGameEndedMenu)
      window->PushScreenFromTemplate(mClientGameEndedMenu);
    return;
  }
  if (!mHostGameEndedMenu)
    return;
  // As in ShowPregameMenu, a client's menu left open on the authority is replaced, not covered.
  if (mClientGameEndedMenu && window->IsOnUIStack(mClientGameEndedMenu))
    window->ReplaceScreen(mClientGameEndedMenu, mHostGameEndedMenu);
  else
    window->PushScreenFromTemplate(mHostGameEndedMenu);
}

void ZOGameLogic::FireStartupTriggers()
{
  ZOSector* sector = LastSector();
  ZCStrudelEnvironment* environment = UniverseEnvironment();
  if (!sector || !environment)
    return;
  // Exactly this class, each trigger with the whole loop-guard budget.
  for (int32 i = 0; i < sector->mStrudelPieces.GetLength(); ++i)
  {
    ZOStrudelPiece* piece = sector->mStrudelPieces[i];
    // Comparing mClass directly leaves out subclasses, which IsOfClass would accept. A null sClass
    // would otherwise match a piece without a class.
    if (!piece || !ZOSTStartup::sClass || piece->mClass != ZOSTStartup::sClass)
      continue;
    static_cast<ZOStrudelTrigger*>(piece)->Trigger(environment, nullptr, nullptr, nullptr);
    environment->mOperationCount = 0;
  }
}

// Fires the level's start or end triggers, in the order of the sector's pieces. Unlike
// FireStartupTriggers it does not reset the operation count between them, so they share one
// budget.
void ZOGameLogic::FireTriggersOfClass(ZOClass* inTriggerClass)
{
  ZOSector* sector = LastSector();
  ZCStrudelEnvironment* environment = UniverseEnvironment();
  if (!sector || !environment || !inTriggerClass)
    return;
  // The stage triggers take exactly their class, not its subclasses.
  for (int32 i = 0; i < sector->mStrudelPieces.GetLength(); ++i)
  {
    ZOStrudelPiece* piece = sector->mStrudelPieces[i];
    if (piece && piece->mClass == inTriggerClass && piece->IsOfClass(ZOStrudelTrigger::sClass))
      static_cast<ZOStrudelTrigger*>(piece)->Trigger(environment, nullptr, nullptr, nullptr);
  }
}

// Searches by the stored faction, not by index, and skips slots still waiting for a replicated
// team.
ZOTeam* ZOGameLogic::FindTeamByFaction(int32 inFaction)
{
  for (int32 i = 0; i < mTeams.GetLength(); ++i)
    if (mTeams[i] && mTeams[i]->mFaction == inFaction)
      return mTeams[i];
  return nullptr;
}

ZOObject* ZOGameLogic::CreateAvatarLogic(ZOAvatar* inAvatar)
{
  ZOAvatarLogic* logic =
      static_cast<ZOAvatarLogic*>(CreateFromTemplateOrClass(mAvatarLogicTemplate, ZOAvatarLogic::sClass));
  if (!logic || !inAvatar)
    return logic;
  // Logic and avatar name each other, and both links are set together. Without an avatar the new
  // logic is returned unlinked.
  logic->mAvatar = inAvatar;
  inAvatar->mAvatarLogic = logic;
  return logic;
}

// Makes a brain that runs on this machine: kind 1 from the AI template, kind 0 from the player
// template, and null for other kinds. Without a template the AI kind fails, while a player still
// gets a plain ZOLocalBrain and the log names the logic that lacks the setting.
ZOLocalBrain* ZOGameLogic::CreateBrain(ZOAvatar* inAvatar, int32 inKind)
{
  ZOLocalBrain* brain = nullptr;
  if (inKind == 1)
  {
    if (!mAIBrainTemplate)
    {
      ZFPrintf(gTextWriter, u"Unable to create new AI brain from template '%ls'.", u"");
      return nullptr;
    }
    brain = static_cast<ZOLocalBrain*>(CreateFromTemplateOrClass(mAIBrainTemplate, ZOLocalBrain::sClass));
  }
  else if (inKind == 0)
  {
    if (!mPlayerBrainTemplate)
    {
      ZFPrintf(gTextWriter, u"Unable to create new Player brain from template '%ls'.", u"");
      brain = static_cast<ZOLocalBrain*>(
          ZFCreateObject(ZOLocalBrain::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
      ZFPrintf(gTextWriter, u"Warning, no brain template set in the game logic '%ls'.",
               GetFullPath().GetCString());
    }
    else
    {
      brain =
          static_cast<ZOLocalBrain*>(CreateFromTemplateOrClass(mPlayerBrainTemplate, ZOLocalBrain::sClass));
    }
  }
  if (!brain || !inAvatar)
    return brain;
  // Both links are set before OnSpawned, which needs to find its avatar.
  brain->mAvatar = inAvatar;
  inAvatar->mBrain = brain;
  brain->OnSpawned();
  return brain;
}

// Finds the proxy class by name: for a player brain class X it looks for a class XProxy in the
// same container. A new brain class used as the template therefore needs a matching proxy class
// beside it, or the avatar stays without a brain.
ZOLocalBrainProxy* ZOGameLogic::CreateBrainProxy(ZOAvatar* inAvatar)
{
  if (!mPlayerBrainTemplate)
  {
    ZFPrintf(gTextWriter, u"Unable to create new proxy Player brain from template '%ls'.", u"");
    return nullptr;
  }
  // The template field can hold a class or an object; an object stands for its own class.
  ZOClass* brainClass = mPlayerBrainTemplate->IsOfClass(ZOClass::sClass)
                            ? static_cast<ZOClass*>(mPlayerBrainTemplate)
                            : mPlayerBrainTemplate->mClass;
  const ZUString proxyName = ZUString::Format(u"%ls%ls", brainClass->GetName().GetCString(), u"Proxy");
  ZOObject* found = GetObject(ZUID(proxyName.GetCString(), 0), brainClass->GetAbsoluteContainer());
  // Cleared before the class is checked, so a failed lookup does not leave the avatar with its
  // former brain.
  if (inAvatar)
    inAvatar->mBrain = nullptr;
  // The name alone proves nothing about the object found, so it must be a class derived from
  // ZOLocalBrainProxy before the cast below is valid.
  if (!found || !found->IsOfClass(ZOClass::sClass) ||
      !static_cast<ZOClass*>(found)->IsChildOf(ZOLocalBrainProxy::sClass))
    return nullptr;
  ZOLocalBrainProxy* proxy = static_cast<ZOLocalBrainProxy*>(
      ZFCreateObject(static_cast<ZOClass*>(found), ZUID(), nullptr, nullptr, nullptr, 0));
  if (!proxy || !inAvatar)
    return proxy;
  inAvatar->mBrain = proxy;
  proxy->mProxyOwner = inAvatar;
  return proxy;
}

ZOObject* ZOGameLogic::GetPlayerBrainTemplate()
{
  if (!mPlayerBrainTemplate)
  {
    ZFPrintf(gTextWriter, u"Unable to create new Player brain from template '%ls'.", u"");
    return nullptr;
  }
  // A class stands for its default template object. An object is returned as it is if it is a
  // local brain, and anything else gives null.
  if (mPlayerBrainTemplate->IsOfClass(ZOClass::sClass))
    return static_cast<ZOClass*>(mPlayerBrainTemplate)->mObjectTemplate;
  return mPlayerBrainTemplate->IsOfClass(ZOLocalBrain::sClass) ? mPlayerBrainTemplate : nullptr;
}

// Fires the named triggers with this name in each sector and then in the top screen. Names may
// repeat, and all matches fire. The result is 0 in every case, so a caller cannot tell from it
// whether a trigger was found.
ZPInt ZOGameLogic::FireNamedTrigger(const ZUString& inTriggerName)
{
  ZOClass* namedClass = ZOSTNamedTrigger::sClass;
  if (!namedClass || !gUniverse)
    return 0;
  auto fireMatching = [&](ZCStrudelEnvironment* inEnvironment, const ZUArray<ZOStrudelPiece*>& inPieces)
  {
    // The matches are gathered first, so the walk over inPieces is over before a trigger runs and
    // can change that list. IsOfClass also lets subclasses through, unlike the stage triggers.
    ZUArray<ZOStrudelPiece*> matching;
    for (int32 i = 0; i < inPieces.GetLength(); ++i)
    {
      ZOStrudelPiece* piece = inPieces[i];
      if (piece && piece->IsOfClass(namedClass) && static_cast<ZOSTNamedTrigger*>(piece)->mTriggerName == inTriggerName)
        matching.Append(piece);
    }
    if (matching.GetLength() > 0)
      ZCStrudelEnvironment::FireTriggersOfClass(inEnvironment, matching, namedClass, this, nullptr, nullptr);
  };
  for (int32 i = 0; i < gUniverse->mSectors.GetLength(); ++i)
    if (ZOSector* sector = gUniverse->mSectors[i])
      fireMatching(UniverseEnvironment(), sector->mStrudelPieces);
  // Then the main window's top screen's own pieces, in the screen's environment.
  if (ZUPlatformWindow* window = MainWindow())
    if (ZOUIScreen* screen = window->GetTopScreen())
      fireMatching(&screen->mStrudelEnv, screen->mStrudelPieces);
  return 0;
}

// The bridge for calls made with a parameter block: it reads the name from the block and writes
// the result back into it. inObject must be a ZOGameLogic, as the cast does not check.
int32 InvokeFireNamedTrigger(ZOObject* inObject, void* inParamBlock)
{
  ZCPBFireNamedTrigger* block = static_cast<ZCPBFireNamedTrigger*>(inParamBlock);
  block->mReturnValue = static_cast<ZOGameLogic*>(inObject)->FireNamedTrigger(block->inTriggerName);
  return block->mReturnValue;
}

void ZFSetGameLogicTime(float inGameTime)
{
  ZOObject* gameLogic = ZFGetGameLogic();
  // Sets the elapsed time alone; Tick works out the remaining time again on its next run with the
  // clock going. Nothing happens if the current logic is of another kind.
  if (gameLogic && gameLogic->IsOfClass(ZOGameLogic::sClass))
    static_cast<ZOGameLogic*>(gameLogic)->mGameTime = inGameTime;
}

void ZFSetPresenceForLocalPlayers(ZOLocalBrain* inBrain, int32 inContext, int32 inValue1, int32 inValue2)
{
  if (!gProfileManager)
    return;
  // A given brain updates its own controller alone. Null stands for all local players.
  if (inBrain)
  {
    gProfileManager->SetPresence(inBrain->mControllerId, inContext, inValue1, inValue2);
    return;
  }
  // Local brains can share a controller, so the ids already served are kept and each controller is
  // updated once: ids 0, 1, 0 lead to two calls.
  ZUArray<int32> done;
  ForEachLocalBrain(
      [&](ZOLocalBrain* inLocal)
      {
        for (int32 i = 0; i < done.GetLength(); ++i)
          if (done[i] == inLocal->mControllerId)
            return;
        done.Append(inLocal->mControllerId);
        gProfileManager->SetPresence(inLocal->mControllerId, inContext, inValue1, inValue2);
      });
}
