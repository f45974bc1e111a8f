/*
 * Carries the program from one game to the next. ZFReturnToStartSector rewrites the next-game
 * settings and raises mShouldLoadNow, and ZFLoadNextGame later takes the same settings, empties
 * the world and joins, hosts or loads a sector. The configuration methods build a map list per
 * mode from the ini file and answer questions about it by index, name or number. The remaining
 * code orders found games and fills the hook tables through which script operations reach the
 * engine object, the net manager and the profile manager, each checked for null before use.
 */
#include "engine/core/GameFlow.h"

#include "engine/core/Zarnith.h"
#include "engine/net/NetManager.h"
#include "engine/net/ParamBlocks.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/platform/PlatformProfileSettings.h"
#include "engine/script/SectorLoadingStrudel.h"
#include "engine/script/StrudelGameOperations.h"
#include "engine/script/StrudelOperations.h"
#include "engine/session/LanDiscovery.h"
#include "engine/ui/VectorGraphicsHost.h"
#include "engine/world/Avatar.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Universe.h"
#include "engine/world/RunNews.h"
#include "foundation/core/RenderHooks.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/GarbageCollecting.h"


// The first route that applies wins: a session key, then hosting, then an address, then a local
// single-player load. A missing global skips its own step and the rest still runs.
void ZFLoadNextGame(ZOGameConfiguration* ioNextGame)
{
  // The world is about to go: nothing of it may stay bound to the device.
  ZRUnbindAll();
  ZUNetManager* manager = ZUNetManager::sInstance;
  // Leaving here keeps the old world loaded and mShouldLoadNow as it was, so the request still
  // stands. This must therefore come before the flag is cleared and the sectors are unloaded.
  if (ioNextGame->mPreserveConnectedClients && manager &&
      !manager->StopAcceptingHellos(ioNextGame->mNextSectorName.GetCString()))
    return;
  // Has to run before UnloadAllSectors, while the current world's assets are still there to be
  // kept.
  if (gUniverse)
    gUniverse->PreserveAssetsForReload(ioNextGame->mNextSectorName.GetCString());
  if (manager)
    manager->StopBroadcasting();
  ioNextGame->mShouldLoadNow = 0;
  if (gUniverse)
  {
    gUniverse->UnloadAllSectors();
    gUniverse->ResetForNewGame();
  }
  // Runs between the unload and the next load, when objects that only the old world referred to
  // have become garbage.
  ZFCollectGarbage();

  // A key that JoinSessionByKey turns down is no dead end: control falls through to the host,
  // address and local routes below.
  if (!ioNextGame->mKeyData.IsEmpty() && gProfileManager &&
      gProfileManager->JoinSessionByKey(ioNextGame->mKeyData, ioNextGame->mIPAddress,
                                        ioNextGame->mIsSystemLink))
    return;

  if (ioNextGame->mHostType >= 1)
  {
    // Host type 3 is the broadcasting one: it gives mWantsBroadcast 1 and a last match option of
    // 2. Types 1 and 2 give 0 and 3.
    if (manager)
      manager->mWantsBroadcast = ioNextGame->mHostType == 3 ? 1 : 0;
    if (gProfileManager)
      gProfileManager->SetMatchOptions(1, 1, ioNextGame->mHostType == 3 ? 2 : 3);
    if (gZarnith)
      gZarnith->BecomeNetHost();
    ZFPrintf(gTextWriter, u"LoadNextGame : BecomeNetHost + LoadSector");
    if (gUniverse)
      gUniverse->LoadSector(ioNextGame->mNextSectorName);
    return;
  }

  // Reached only with a host type below 1. No sector is loaded on this route; the function returns
  // once the join has been started.
  if (ioNextGame->mIPAddress.GetStringLength() > 0)
  {
    ZFPrintf(gTextWriter, u"LoadNextGame : NetJoin");
    if (gZarnith)
      gZarnith->JoinNetGame(ioNextGame->mIPAddress, uint16(ioNextGame->mPort),
                            uint16(ioNextGame->mSneakyPort));
    if (gProfileManager)
      gProfileManager->SetMatchOptions(1, 1, ioNextGame->mIsSystemLink ? 2 : 3);
    return;
  }

  if (gZarnith)
    gZarnith->SetNetPlayType(ENPT_SinglePlayer);
  // The start sector leaves the match options alone, because ZFReturnToStartSector has already set
  // them to 0, 0, 1. Another sector played locally gets 1, 1, 1.
  const ZUString start = gIniCache.GetString(u"Config", u"Game", u"StartSector", u"SkirmishStart");
  if (!(ioNextGame->mNextSectorName == start) && gProfileManager)
    gProfileManager->SetMatchOptions(1, 1, 1);
  ZFPrintf(gTextWriter, u"LoadNextGame LocalOnlyMode LoadSector");
  if (gUniverse)
    gUniverse->LoadSector(ioNextGame->mNextSectorName);
}

// Loads nothing itself. It ends in one of three ways: put off while a threaded load runs, done at
// once by a menu jump, or turned into a request that ZFLoadNextGame carries out.
void ZFReturnToStartSector(ZOGameConfiguration* ioNextGame)
{
  ioNextGame->mWantsToReturnToStartSector = 0;
  if (gZarnith)
  {
    gZarnith->mTeamSpeakOnly = 0;
    gZarnith->mIsPaused = 0;
  }
  if (gUniverse)
  {
    gUniverse->mSwapAssaultFactions = 0;
    gUniverse->mAssaultRoundNumber = 0;
  }
  const ZUString start = gIniCache.GetString(u"Config", u"Game", u"StartSector", u"SkirmishStart");
  // Read before the flag is cleared further down, and used only in the log lines.
  const int32 isProcessingInvite = gProfileManager ? gProfileManager->mIsJoiningFromInvite : 0;
  // Nothing is torn down under a running load. If that load is for another sector, the wish is
  // stored again as a nonzero value; if it is already for the start sector, the call has nothing
  // left to do.
  if (gZarnith && gZarnith->mIsLoadingThreaded)
  {
    if (!(ioNextGame->mNextSectorName == start))
    {
      ZFPrintf(gTextWriter, u"ReturnToStartSector() will return later. GetIsProcessingInvite() = %d",
               isProcessingInvite);
      ioNextGame->mWantsToReturnToStartSector = 10;
    }
    else
    {
      ZFPrintf(gTextWriter,
               u"ReturnToStartSector() but I'm already returning, who cares~ GetIsProcessingInvite() = %d",
               isProcessingInvite);
    }
    return;
  }
  // The message has to go out while the connections exist; RemoveAllConnections comes near the
  // end.
  ZUNetManager* manager = ZUNetManager::sInstance;
  if (manager)
    manager->SendPleaseDisconnectMe();
  if (gUniverse)
    gUniverse->ClearPreservedAssets();
  ZFPrintf(gTextWriter, u"ReturnToStartSector() returning to start! GetIsProcessingInvite() = %d",
           isProcessingInvite);
  ZFTellRunNews(ZFBackToStartSectorLine(start));
  // These resets steer ZFLoadNextGame. Without preserved clients it cannot return early, and with
  // no key, host type 0 and an empty address it passes its first three routes and reaches the
  // local load.
  ioNextGame->mPreserveConnectedClients = 0;
  ioNextGame->mKeyData.Clear();
  ioNextGame->mHostType = 0;
  ioNextGame->mIPAddress = ZUString();
  // The jump is tried only when the start sector was already the next sector. If it succeeds,
  // mShouldLoadNow is not raised here; if it fails, the full reload below follows.
  if (ioNextGame->mNextSectorName == start)
  {
    ioNextGame->mMultiplayerType = 3;
    ioNextGame->mMultiplayerMode = 4;
    // The front end is already loaded: its menu graphic jumps back to the main menu instead.
    if (ZFVGJumpToMainMenu())
    {
      ZFPrintf(gTextWriter, u"JumpToMainMenu!");
      return;
    }
  }
  ioNextGame->mNextSectorName = start;
  ioNextGame->mShouldLoadNow = 1;
  if (gProfileManager)
  {
    gProfileManager->EndOnlineSession();
    gProfileManager->StopSearchingForMatches();
    gProfileManager->mIsJoiningFromInvite = 0;
    gProfileManager->SetMatchOptions(0, 0, 1);
    // Each local player's settings are saved before the game is left.
    if (gUniverse)
    {
      // The avatars can still be asked for their controllers because the world is unloaded only
      // later, in ZFLoadNextGame. Null avatars and those without a local brain are skipped.
      for (ZOAvatar* avatar : gUniverse->mLocalPlayerAvatars)
      {
        if (ZOLocalBrain* brain = avatar ? avatar->GetLocalBrain() : nullptr)
          gProfileManager->GetSettingsManager()->SaveSettings(brain->mControllerId, 0);
      }
    }
  }
  if (manager)
  {
    manager->RemoveAllConnections(0);
    manager->Unbind();
  }
  // Mode 4 lies outside the three lists CacheSectorsForModes builds. With host type 0 and a
  // nonzero multiplayer type, GetSectorCount then gives 1, the "Any" entry alone.
  ioNextGame->mMultiplayerType = 3;
  ioNextGame->mMultiplayerMode = 4;
  if (gZarnith)
  {
    gZarnith->mPendingSectorName = ZUString();
    gZarnith->mProbablyPreloadedSector = 0;
  }
}

// ---- The next game's map lists and slots ----

void ZOGameConfiguration::ReturnToStartSector()
{
  ZFReturnToStartSector(this);
}

void ZOGameConfiguration::CacheSectorsForModes()
{
  static const ZChar* const kSections[] = {u"DeathmatchSectors", u"ConquestSectors", u"AssaultSectors"};
  // Makes a repeated call rebuild the lists instead of adding to them.
  mSectorsForModes.Clear();
  for (const ZChar* sectionName : kSections)
  {
    // The list is added before its section is looked up, so a missing section leaves an empty list
    // and the later ones keep their index, which ModeList matches with mMultiplayerMode.
    ZCSectorsForMode* list = ::new (static_cast<void*>(mSectorsForModes.AddEmpty())) ZCSectorsForMode();
    const ZUIniSection* section = gIniCache.FindSection(u"Config", sectionName);
    if (!section)
      continue;
    for (int32 k = 0; k < section->mValues.GetLength(); ++k)
    {
      const ZUString& value = section->mValues[k].mValue;
      const ZChar* text = value.GetCString();
      int32 colon = 0;
      // Splits "Name:number" at the first colon. "Harbor:12" stops at 6, giving the name "Harbor"
      // and the context 12. Without a colon the scan stops at the terminator: the whole value is
      // the name, and the entry is still listed, with context 0.
      while (text[colon] && text[colon] != u':')
        ++colon;
      ZUString name;
      value.GetSubString(name, 0, colon);
      ZCSectorAndContext entry;
      entry.mID = ZUID(name.GetCString(), 1);
      entry.mContext = 0;
      if (!text[colon])
        ZFPrintf(gTextWriter, u"Error! No context for sector %ls", name.GetCString());
      else
        entry.mContext = ZFStrToInt(text + colon + 1);
      list->mSectors.Append(entry);
    }
  }
}

// Keeps private and public slots adding up to the total, with at least one public. For type 1 the
// total is 6: 9 private slots become 5 and leave 1 public, while -2 becomes 0 and leaves 6.
void ZOGameConfiguration::ClampSlots()
{
  const int32 total = mMultiplayerType == 1 ? 6 : 12;
  mPrivateSlots = mPrivateSlots < 0 ? 0 : mPrivateSlots > total - 1 ? total - 1 : mPrivateSlots;
  mPublicSlots = total - mPrivateSlots;
}

namespace
{
// GetSectorCount and GetSectorName must both use this test, or the count and the indices would
// drift apart by one.
bool OffersAny(const ZOGameConfiguration* inConfig)
{
  return inConfig->mHostType == 0 && inConfig->mMultiplayerType != 0;
}

// Null for a mode without a list, which callers treat as an empty list.
const ZUArray<ZCSectorAndContext>* ModeList(const ZOGameConfiguration* inConfig)
{
  const int32 mode = inConfig->mMultiplayerMode;
  return mode >= 0 && mode < inConfig->mSectorsForModes.GetLength() ? &inConfig->mSectorsForModes[mode].mSectors
                                                                     : nullptr;
}
}  // namespace

int32 ZOGameConfiguration::GetSectorCount() const
{
  const ZUArray<ZCSectorAndContext>* list = ModeList(this);
  return (list ? list->GetLength() : 0) + (OffersAny(this) ? 1 : 0);
}

// With "Any" offered and four maps listed, index 0 is "Any", 1 to 4 are list entries 0 to 3, and 5
// gives the null ID.
ZUID ZOGameConfiguration::GetSectorName(int32 inIndex) const
{
  int32 index = inIndex;
  if (OffersAny(this))
  {
    if (index == 0)
      return ZUID(u"Any", 1);
    --index;
  }
  const ZUArray<ZCSectorAndContext>* list = ModeList(this);
  if (!list || index < 0 || index >= list->GetLength())
    return ZUID::sNullID;
  return (*list)[index].mID;
}

// Searches the lists of all modes, not just the current one, and the first match wins. A result of
// 0 can mean an unlisted sector or one listed without a context.
int32 ZOGameConfiguration::GetNextSectorNumber() const
{
  for (const ZCSectorsForMode& mode : mSectorsForModes)
  {
    for (const ZCSectorAndContext& entry : mode.mSectors)
    {
      const ZChar* name = entry.mID.GetName();
      if (name && ZFStrCmp(name, mNextSectorName.GetCString()) == 0)
        return entry.mContext;
    }
  }
  return 0;
}

// The reverse of GetNextSectorNumber. When several sectors share a number, the first in list order
// is returned.
void ZOGameConfiguration::GetSectorNameForNumber(ZUString& outName, int32 inNumber) const
{
  for (const ZCSectorsForMode& mode : mSectorsForModes)
  {
    for (const ZCSectorAndContext& entry : mode.mSectors)
    {
      if (entry.mContext == inNumber)
      {
        outName = ZUString(entry.mID.GetName());
        return;
      }
    }
  }
  // A map this installation does not list.
  outName = gIniCache.GetLocalizedString(u"UnknownSectorName");
}

uint32 ZOGameConfiguration::GetModeBit() const
{
  // The mode as an unsigned value keeps a negative mode inside the 32 bits.
  return 1u << (static_cast<uint32>(mMultiplayerMode) % 32u);
}

void ZOGameConfiguration::GetModeInstructionsKey(ZUString& outText) const
{
  static const ZChar* const kKeys[] = {u"ConquestInstructions", u"AssaultInstructions", u"DeathmatchInstructions",
                                       u"SurvivalInstructions"};
  // The output is written in either case, so a mode outside 0 to 3 clears whatever text the caller
  // passed in.
  outText = mMultiplayerMode >= 0 && mMultiplayerMode < 4 ? gIniCache.GetLocalizedString(kKeys[mMultiplayerMode])
                                                          : ZUString();
}

// ---- Found games ----

int ZOFoundGame::GetMemberVarAsString(const ZChar* inPath, ZUString& outValue)
{
  // Scripts that ask for this member get the localised name, not the stored key. The path is
  // compared without regard to case, and a null path goes on to the base class.
  if (inPath && ZFStrICmp(inPath, u"mSectorName") == 0)
  {
    // Localised keys: <Sector>
    outValue = gIniCache.GetLocalizedString(mSectorName.GetCString());
    return 1;
  }
  if (inPath && ZFStrICmp(inPath, u"mLobbyHeader") == 0)
  {
    // The arena's lobby line names the arena and what its mode plays, which the game-type index
    // alone cannot tell apart (ticketed, co-op and duel all answer 0).
    // Localised keys: <Sector>LobbyHeader
    const ZUString key = ZUString::Format(u"%lsLobbyHeader", mSectorName.GetCString());
    outValue = gIniCache.GetLocalizedString(key.GetCString());
    return 1;
  }
  return ZOObject::GetMemberVarAsString(inPath, outValue);
}

// A negative result puts A first: valid games before invalid ones, then lower latency. A valid
// game at 80 beats an invalid one at 20. Neither pointer may be null.
int32 CompareFoundGames(const ZOFoundGame* inA, const ZOFoundGame* inB)
{
  if ((inA->mIsValid != 0) != (inB->mIsValid != 0))
    return inA->mIsValid ? -1 : 1;
  if (inA->mLatency != inB->mLatency)
    return inA->mLatency < inB->mLatency ? -1 : 1;
  return 0;
}

// Compares raw character units, so capitals sort before small letters: "Zoe" comes before "adam".
// If one name begins the other, the shorter comes first. A null game counts as one with an empty
// name.
int32 CompareFoundGamesByHostName(const ZOFoundGame* inA, const ZOFoundGame* inB)
{
  static const ZUString sEmpty;
  const ZUString& a = inA ? inA->mHostName : sEmpty;
  const ZUString& b = inB ? inB->mHostName : sEmpty;
  const int32 lengthA = a.GetStringLength();
  const int32 lengthB = b.GetStringLength();
  const ZChar* unitsA = a.GetCString();
  const ZChar* unitsB = b.GetCString();
  const int32 common = lengthA < lengthB ? lengthA : lengthB;
  for (int32 i = 0; i < common; ++i)
  {
    if (unitsA[i] != unitsB[i])
      return unitsA[i] < unitsB[i] ? -1 : 1;
  }
  return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

// ---- What the script operations ask of the engine object ----

namespace
{
void ExecuteCommandLine(const ZChar* inLine)
{
  if (gZarnith)
    gZarnith->ExecuteCommand(inLine);
}

void SendFireNamedTrigger(ZOObject* inGameLogic, const ZUString& inTriggerName)
{
  // The class test comes first because the cast to ZONetworkObject below depends on it. The map
  // lookup then fills in the index that SendCall needs. The object itself must not be null.
  int32 index = -1;
  if (!inGameLogic->IsOfClass(ZONetworkObject::sClass) ||
      !inGameLogic->mClass->mReceiveFunctionMap.Get(ZUID(u"FireNamedTrigger", 1), index))
  {
    ZFFatalError(u"Couldn't find function 'FireNamedTrigger' in class '%ls'", inGameLogic->mClass->mID.GetName());
    // Keeps an unset index from reaching SendCall should ZFFatalError return.
    return;
  }
  ZCPBFireNamedTrigger block;
  block.inTriggerName = inTriggerName;
  static_cast<ZONetworkObject*>(inGameLogic)->SendCall(index, &block, false);
}

ZOGameConfiguration* EngineNextGame()
{
  return gZarnith ? gZarnith->mNextGame : nullptr;
}

void ClearErrorMessage()
{
  if (gZarnith)
    gZarnith->SetErrorMessage(nullptr, nullptr);
}

bool BecomeHost()
{
  return gZarnith && gZarnith->BecomeNetHost();
}

void SetInOnlineOnlyMenu(int32 inIsOnlineOnly)
{
  if (gZarnith)
    gZarnith->mInOnlineOnlyMenu = inIsOnlineOnly;
}

ZOObject* FoundGameAt(int32 inIndex)
{
  if (!gZarnith || inIndex < 0 || inIndex >= gZarnith->mFoundGames.GetLength())
    return nullptr;
  return gZarnith->mFoundGames[inIndex];
}

// Copies what a join needs and leaves the host type and next sector name alone. ZFLoadNextGame
// tries hosting before the address, so the address is used only when the host type is below 1. On
// false the settings are unchanged.
bool CopyFoundGame(ZOObject* inGame, ZOGameConfiguration* ioNextGame)
{
  if (!inGame || !ZOFoundGame::sClass || !inGame->IsOfClass(ZOFoundGame::sClass))
    return false;
  const ZOFoundGame* game = static_cast<const ZOFoundGame*>(inGame);
  ioNextGame->mIPAddress = game->mIPAddress;
  ioNextGame->mPort = game->mHostPort;
  ioNextGame->mSneakyPort = game->mSneakyPort;
  ioNextGame->mKeyData = game->mKeyData;
  ioNextGame->mMultiplayerMode = game->mMultiplayerMode;
  return true;
}

bool StartBroadcasting(bool inAsHost)
{
  return ZUNetManager::sInstance && ZUNetManager::sInstance->StartBroadcasting(inAsHost);
}

void StopBroadcasting()
{
  if (ZUNetManager::sInstance)
    ZUNetManager::sInstance->StopBroadcasting();
}

// No check is made: a machine is taken to have a network.
bool HasNetworkConnection()
{
  return true;
}

void ListenForBroadcasts()
{
  // Without both objects the listener stays as it was.
  if (ZUNetManager::sInstance && gZarnith)
    ZUNetManager::sInstance->mDiscoveryListener = gZarnith;
}

void SetWantsBroadcast(int32 inWantsBroadcast)
{
  if (ZUNetManager::sInstance)
    ZUNetManager::sInstance->mWantsBroadcast = inWantsBroadcast;
}

void SetMatchState(int32 inA, int32 inB, int32 inC)
{
  if (gProfileManager)
    gProfileManager->SetMatchOptions(inA, inB, inC);
}

void ClearPendingInvite()
{
  if (gProfileManager)
    gProfileManager->mHasPendingInvite = 0;
}
}  // namespace

// The constant table keeps the engine's own functions, so the changeable copy below can be pointed
// elsewhere and later set back.
const ZCFlowOperationHooks kDefaultFlowOperationHooks = {ExecuteCommandLine, SendFireNamedTrigger};
ZCFlowOperationHooks gFlowOperationHooks = kDefaultFlowOperationHooks;

namespace
{
void SetCameraRenderingWhenFinishedLoading(int32 inEnable)
{
  // Any nonzero value is stored as 1.
  if (gZarnith)
    gZarnith->mEnableCameraRenderingWhenFinishedLoading = inEnable ? 1 : 0;
}

void EnginePlayBackgroundMusic(ZODerivedSound* inSound)
{
  if (gZarnith)
    gZarnith->PlayBackgroundMusic(inSound);
}
}  // namespace

const ZCGameOperationHooks kDefaultGameOperationHooks = {SetCameraRenderingWhenFinishedLoading,
                                                         EnginePlayBackgroundMusic};
ZCGameOperationHooks gGameOperationHooks = kDefaultGameOperationHooks;

// The entries are matched to the struct's fields by position. Several share a signature, such as
// ClearErrorMessage and StopBroadcasting, so swapping them would still compile and call the wrong
// function.
const ZCSectorLoadingHooks kDefaultSectorLoadingHooks = {
    EngineNextGame,    ClearErrorMessage,  BecomeHost,       SetInOnlineOnlyMenu, FoundGameAt,
    CopyFoundGame,     StartBroadcasting,  StopBroadcasting, HasNetworkConnection, ListenForBroadcasts,
    SetWantsBroadcast, SetMatchState,      ClearPendingInvite};
ZCSectorLoadingHooks gSectorLoadingHooks = kDefaultSectorLoadingHooks;
