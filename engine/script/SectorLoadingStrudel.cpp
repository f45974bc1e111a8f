/*
 * These operations set up, start and end games: a graph node runs DoTheStrudel, which edits the
 * next-game configuration, calls a function in gSectorLoadingHooks, or acts on the current game
 * logic. The configuration is the shared state. Mode, slot, host and sector operations write into
 * it, and a later load or join operation sets mShouldLoadNow to ask for the load, so the choices
 * have to be made first. Operations that need a configuration or game logic do nothing when there
 * is none. Picking a next sector also resets the assault round state kept on gUniverse.
 */
#include "engine/script/SectorLoadingStrudel.h"

#include "engine/net/NetRole.h"
#include "engine/world/GameConfiguration.h"
#include "engine/world/GameLogic.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/Random.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"

// Each line pairs an operation class with the member-list macro that carries its name in capitals,
// so a new operation needs its own line here as well.
ZREFL_DEFINE_CLASS(ZOSOReturnToMainMenu, ZOSORETURNTOMAINMENU_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetGameMode, ZOSOSETGAMEMODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetMultiplayerMode, ZOSOSETMULTIPLAYERMODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetOnlineOnlyMenu, ZOSOSETONLINEONLYMENU_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetMultiplayerType, ZOSOSETMULTIPLAYERTYPE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetMatchPrivacy, ZOSOSETMATCHPRIVACY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOQuit, ZOSOQUIT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetBroadcastListening, ZOSOSETBROADCASTLISTENING_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOCreateMatch, ZOSOCREATEMATCH_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOCacheSectorsForModes, ZOSOCACHESECTORSFORMODES_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetNextGameBotCount, ZOSOSETNEXTGAMEBOTCOUNT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOLoadNextGameFromConfig, ZOSOLOADNEXTGAMEFROMCONFIG_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOStartGame, ZOSOSTARTGAME_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSwitchNextGameHostType, ZOSOSWITCHNEXTGAMEHOSTTYPE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetMultiplayerMode, ZOSOGETMULTIPLAYERMODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetTutorialMode, ZOSOSETTUTORIALMODE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGetFoundGame, ZOSOGETFOUNDGAME_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetNextGameHostType, ZOSOSETNEXTGAMEHOSTTYPE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOEndGame, ZOSOENDGAME_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetNextGameSectorName, ZOSOSETNEXTGAMESECTORNAME_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetRandomNextGameSectorName, ZOSOSETRANDOMNEXTGAMESECTORNAME_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetNextGameSectorNameByIndex, ZOSOSETNEXTGAMESECTORNAMEBYINDEX_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOJoinFoundGame, ZOSOJOINFOUNDGAME_MEMBERS)

namespace
{
// The hook is called unchecked and so must be installed before any operation runs. Its result may
// be null, which every caller tests before use.
ZOGameConfiguration* NextGame()
{
  return gSectorLoadingHooks.mGetNextGame();
}

// The global is only a ZOObject, so its class is checked before the cast; a logic of another class
// counts as no logic at all.
ZOGameLogic* GameLogic()
{
  ZOObject* logic = ZFGetGameLogic();
  return logic && logic->IsOfClass(ZOGameLogic::sClass) ? static_cast<ZOGameLogic*>(logic) : nullptr;
}

// The pin's variable, or null when nothing is linked to it.
ZCEditNetworkVariableIO* LinkedPin(ZOStrudelOperation* inOperation, const ZChar* inName)
{
  ZCEditNetworkVariableIO* pin = inOperation->FindVariableIO(ZUID(inName, 1));
  // A pin can exist with no connections. Treating that as null lets callers tell "nothing linked"
  // from a linked value of 0 and fall back to their own field.
  return pin && !pin->mConnections.IsEmpty() ? pin : nullptr;
}

// Puts the assault state back to round 0 with the factions unswapped, so that a newly chosen
// sector doesn't inherit the progress of the previous match. Without a universe there is nothing
// to reset.
void ResetAssaultRounds()
{
  if (!gUniverse)
    return;
  gUniverse->mSwapAssaultFactions = 0;
  gUniverse->mAssaultRoundNumber = 0;
}
}  // namespace

void ZOSOReturnToMainMenu::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (ZOGameConfiguration* next = NextGame())
    next->ReturnToStartSector();
}

void ZOSOSetGameMode::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
}

void ZOSOSetMultiplayerMode::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ZOGameConfiguration* next = NextGame();
  if (!next)
    return;
  next->mMultiplayerMode = mMultiplayerMode;
  // Public and private slots together may not exceed 12, and the larger group gives way. With 10
  // public and 4 private the sum is 14, so public drops to 12 - 4 = 8. On a tie the private slots
  // are cut: 8 and 8 become 8 public and 4 private.
  if (next->mPublicSlots + next->mPrivateSlots > 12)
  {
    if (next->mPublicSlots > next->mPrivateSlots)
      next->mPublicSlots = 12 - next->mPrivateSlots;
    else
      next->mPrivateSlots = 12 - next->mPublicSlots;
  }
}

void ZOSOSetOnlineOnlyMenu::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  gSectorLoadingHooks.mSetInOnlineOnlyMenu(mIsOnlineOnly);
}

void ZOSOSetMultiplayerType::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ZOGameConfiguration* next = NextGame();
  if (!next)
    return;
  // The type is stored first so that ClampSlots runs with the new type already in place.
  next->mMultiplayerType = mMultiplayerType;
  next->ClampSlots();
}

void ZOSOSetMatchPrivacy::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ZOGameConfiguration* next = NextGame();
  if (!next)
    return;
  // Slots move from one group to the other and the total is kept: 8 public and 2 private become 0
  // and 10. The earlier split is not remembered, so switching back gives 10 and 0.
  if (mIsPrivate)
  {
    next->mPrivateSlots += next->mPublicSlots;
    next->mPublicSlots = 0;
  }
  else
  {
    next->mPublicSlots += next->mPrivateSlots;
    next->mPrivateSlots = 0;
  }
}

void ZOSOQuit::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ZFRequestQuit(0);
}

void ZOSOSetBroadcastListening::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  // Disabling wins over mShouldListen and leaves the match state as it was.
  if (!mShouldEnableBroadcasting)
  {
    gSectorLoadingHooks.mStopBroadcasting();
    return;
  }
  if (mShouldListen)
  {
    // As a client listening for hosts.
    if (!gSectorLoadingHooks.mStartBroadcasting(false))
      return;
    // Reached only once broadcasting has started; after a failed start neither listening nor the
    // match state changes.
    gSectorLoadingHooks.mListenForBroadcasts();
    gSectorLoadingHooks.mSetMatchState(1, 1, 2);
    return;
  }
  gSectorLoadingHooks.mStopBroadcasting();
  gSectorLoadingHooks.mSetMatchState(1, 0, 2);
}

void ZOSOCreateMatch::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  // Hosting comes last, so mBecomeNetHost runs with the broadcast wish cleared and the match state
  // already set.
  gSectorLoadingHooks.mSetWantsBroadcast(0);
  gSectorLoadingHooks.mSetMatchState(1, 1, 3);
  gSectorLoadingHooks.mBecomeNetHost();
}

void ZOSOCacheSectorsForModes::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (ZOGameConfiguration* next = NextGame())
    next->CacheSectorsForModes();
}

void ZOSOSetNextGameBotCount::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ZFShowMessage(u"ZOSOSetNextGameBotCount is deprecated dont use it");
}

void ZOSOLoadNextGameFromConfig::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ZOGameConfiguration* next = NextGame();
  if (!next)
    return;
  gSectorLoadingHooks.mClearErrorMessage();
  // This only requests the load by raising a flag on the configuration; the sector and settings
  // used are whatever earlier operations left there.
  next->mShouldLoadNow = 1;
  gSectorLoadingHooks.mClearPendingInvite();
  next->mPreserveConnectedClients = mPreserveConnectedClients;
}

void ZOSOStartGame::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (!ZFIsAuthority())
  {
    ZFAssertFailed("gZarnith->IsAuthority()", "SectorLoadingStrudel", __LINE__);
    // If execution continues past the assertion, the return still keeps a machine without
    // authority from starting the game.
    return;
  }
  if (ZOGameLogic* logic = GameLogic())
    logic->StartGame();
}

void ZOSOSwitchNextGameHostType::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>* ioOutputs)
{
  ZOGameConfiguration* next = NextGame();
  if (!next)
    return;
  // Picks the branch to follow: output 0 for any nonzero host type, otherwise 1 for a nonzero
  // multiplayer type, otherwise 2. Host type 0 with multiplayer type 3 gives 1. Without a
  // configuration no output is chosen.
  ioOutputs->Append(next->mHostType != 0 ? 0 : next->mMultiplayerType != 0 ? 1 : 2);
}

void ZOSOGetMultiplayerMode::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOGameConfiguration* next = NextGame();
  ZCEditNetworkVariableIO* pin = FindVariableIO(ZUID(u"Mode", 1));
  if (next && pin)
    pin->SetInt(ioEnvironment, next->mMultiplayerMode);
}

void ZOSOSetTutorialMode::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOGameLogic* logic = GameLogic();
  if (!logic)
    return;
  // An unlinked pin reads 0: tutorial mode off.
  int32 value = 0;
  if (ZCEditNetworkVariableIO* pin = FindVariableIO(ZUID(u"BoolInput", 1)))
    pin->GetInt(ioEnvironment, value);
  logic->mTutorialMode = value;
}

void ZOSOGetFoundGame::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // The field is the default, and a linked "GameIndex" pin overrides it. LinkedPin is used so that
  // an unconnected pin can't replace the field's index.
  int32 index = mFoundGameIndex;
  if (ZCEditNetworkVariableIO* pin = LinkedPin(this, u"GameIndex"))
    pin->GetInt(ioEnvironment, index);
  ZOObject* game = gSectorLoadingHooks.mGetFoundGame(index);
  if (ZCEditNetworkVariableIO* pin = FindVariableIO(ZUID(u"Game", 1)))
    pin->SetObject(ioEnvironment, game);
}

void ZOSOSetNextGameHostType::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ZOGameConfiguration* next = NextGame();
  if (!next)
    return;
  next->mHostType = mNextGameHostType;
  // Address and ports left from an earlier choice are cleared, so the new host type doesn't start
  // out with an old connection target.
  next->mIPAddress = ZUString();
  next->mPort = 0;
  next->mSneakyPort = 0;
  next->mIsSystemLink = mIsSystemLink;
  // A missing connection only brings up a message; the system link choice above stays stored. The
  // localized text goes through "%ls" so that a percent sign in it isn't read as a format.
  if (mIsSystemLink && !gSectorLoadingHooks.mHasNetworkConnection())
    ZFShowMessage(u"%ls", gIniCache.GetLocalizedString(u"NoNetConnection").GetCString());
}

void ZOSOEndGame::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // Clients are turned away before any pin is read, so only a non-client can pass a result to the
  // game logic.
  if (ZFIsClient())
  {
    ZFShowMessage(u"BAD STRUDEL: You cant call EndGame strudel on the client!");
    return;
  }
  // Stays empty when there is no "WinnerName" pin, and HandleGameEnd is still called.
  ZUString winnerName;
  if (ZCEditNetworkVariableIO* pin = FindVariableIO(ZUID(u"WinnerName", 1)))
    pin->GetString(ioEnvironment, winnerName);
  // An unlinked faction reads 0.
  int32 winnerFaction = 0;
  if (ZCEditNetworkVariableIO* pin = FindVariableIO(ZUID(u"WinnerFaction", 1)))
    pin->GetInt(ioEnvironment, winnerFaction);
  if (ZOGameLogic* logic = GameLogic())
    logic->HandleGameEnd(mEndReason, winnerName, winnerFaction);
}

void ZOSOSetNextGameSectorName::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ResetAssaultRounds();
  if (ZOGameConfiguration* next = NextGame())
    next->mNextSectorName = mNextGameSectorName;
}

void ZOSOSetRandomNextGameSectorName::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ZOGameConfiguration* next = NextGame();
  if (!next)
    return;
  // The mode is drawn first, from 0 to 2, so that the sector count and names below are read with
  // the new mode in place.
  if (mShouldRandomizeMode)
    next->mMultiplayerMode = ZFRand() % 3;
  ResetAssaultRounds();
  // The draw repeats until it names a sector; a list that names none (only "Any" on offer)
  // would never end it, so then the name stays as it was.
  const int32 count = next->GetSectorCount();
  const ZUString any(u"Any");
  bool hasSector = false;
  // Looks for one name other than "Any" and stops at the first. An empty list also leaves
  // hasSector false.
  for (int32 i = 0; i < count && !hasSector; ++i)
    hasSector = ZUString(next->GetSectorName(i).GetName()) != any;
  if (!hasSector)
  {
    ZFPrintf(gTextWriter, u"SetRandomNextGameSectorName: mode %d lists no sector, next sector stays '%ls'",
             next->mMultiplayerMode, next->mNextSectorName.GetCString());
    // The rounds reset above and a newly drawn mode both remain in effect on this way out.
    return;
  }
  do
  {
    const int32 n = next->GetSectorCount();
    // Guards the remainder against a count of 0. With 5 sectors a draw of 13 gives index 3.
    const int32 i = n >= 1 ? ZFRand() % n : 0;
    next->mNextSectorName = ZUString(next->GetSectorName(i).GetName());
  } while (next->mNextSectorName == any);
}

void ZOSOSetNextGameSectorNameByIndex::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZCEditNetworkVariableIO* pin = LinkedPin(this, u"Index");
  ZOGameConfiguration* next = NextGame();
  // Checked before the reset, so with no linked "Index" pin the assault rounds and the sector name
  // both stay untouched.
  if (!pin || !next)
    return;
  int32 index = 0;
  pin->GetInt(ioEnvironment, index);
  ResetAssaultRounds();
  next->mNextSectorName = ZUString(next->GetSectorName(index).GetName());
}

void ZOSOJoinFoundGame::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZOGameConfiguration* next = NextGame();
  ZOObject* game = nullptr;
  if (ZCEditNetworkVariableIO* pin = FindVariableIO(ZUID(u"Game", 1)))
    pin->GetObject(ioEnvironment, game);
  if (!next || !game)
    return;
  // A failed copy ends the operation before the load is requested, so a half-made join can't start
  // loading.
  if (!gSectorLoadingHooks.mCopyFoundGame(game, next))
    return;
  gSectorLoadingHooks.mClearErrorMessage();
  next->mShouldLoadNow = 1;
  // Set after the copy so that it replaces any host type the copy may have brought along.
  next->mHostType = 0;
  gSectorLoadingHooks.mClearPendingInvite();
}
