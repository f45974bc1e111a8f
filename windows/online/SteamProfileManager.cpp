/*
 * Connects the game to the online service: lobbies, invitations, the game server, player
 * authentication, leaderboards and voice connections. Requests go out through the client, and the
 * answers come back as the On... methods when Update pumps it, so most operations are split in
 * two, with ids and flags holding the state between the halves. Lobby searches and invitations
 * both end in OnLobbyEnter, which tells them apart by those flags. The lobby owner's user id,
 * written in decimal, serves as the address of the game to join.
 */
#include "windows/online/SteamProfileManager.h"

#include <cstring>

#include "engine/core/EngineStartup.h"
#include "engine/core/Zarnith.h"
#include "engine/session/LanDiscovery.h"
#include "engine/world/Avatar.h"
#include "engine/net/NetAddress.h"
#include "engine/net/NetFunctions.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/NetMessageKinds.h"
#include "engine/net/NetworkObject.h"
#include "engine/net/PacketStream.h"
#include "engine/world/GameConfiguration.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/TextWriter.h"
#include "foundation/core/WideText.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "engine/ui/LeaderboardMenuHandler.h"
#include "foundation/platform/PlatformFunctions.h"
#include "windows/online/WindowsProfileManager.h"

namespace
{
ZOGameConfiguration* NextGame()
{
  return gZarnith ? gZarnith->mNextGame : nullptr;
}

int32 BuildNumber()
{
  return gIniCache.GetInt(u"Config", u"Game", u"BuildNumber", 1);
}

ZUSteamProfileManager::NarrowText Decimal(int64 inValue)
{
  // The text is returned by value, so a pointer to its mText lasts only until the end of the
  // calling statement. Callers use it directly as an argument.
  return ZUSteamProfileManager::Narrow(ZUString::Format(u"%I64d", inValue).GetCString());
}

NetAddress UserAddress(uint64 inUser)
{
  NetAddress address;
  address.Set(&inUser, ENA_UserID);
  return address;
}

ZUNetConnection* ConnectionOfUser(uint64 inUser)
{
  // Null when there is no net manager or the user has no connection; CompleteClientAuth relies on
  // that.
  return ZUNetManager::sInstance ? ZUNetManager::sInstance->FindConnection(UserAddress(inUser)) : nullptr;
}

int32 ToInt(const char* inText)
{
  const ZUString wide = ZUSteamProfileManager::Widen(inText);
  return ZFStrToInt(wide.GetCString());
}
}  // namespace

ZUSteamProfileManager::NarrowText ZUSteamProfileManager::Narrow(const ZChar* inText)
{
  NarrowText out;
  int32 length = 0;
  // Takes at most 255 characters and keeps the low byte of each, so characters above 0xFF change:
  // U+0142 becomes 'B'. Null gives an empty text.
  for (const ZChar* c = inText; c && *c && length < 255; ++c)
    out.mText[length++] = char(uint8(*c & 0xFF));
  out.mText[length] = '\0';
  return out;
}

ZUString ZUSteamProfileManager::Widen(const char* inText)
{
  return ZUString(inText ? inText : "");
}

namespace
{
// Peer-to-peer sessions are taken only from members of this machine's lobby.
bool AcceptsSessionFrom(void* inManager, uint64_t inSender)
{
  const ZUSteamProfileManager* manager = static_cast<const ZUSteamProfileManager*>(inManager);
  // Outside a lobby the id is 0 and no session is accepted.
  return manager->mLobbyID && manager->mClient->IsLobbyMember(manager->mLobbyID, inSender);
}
}  // namespace

ZUSteamProfileManager::ZUSteamProfileManager(COOnlineClient* inClient) : mClient(inClient)
{
  mSettingsManager = new ZUSteamProfileSettingsManager(mClient);
  mGameID = uint64(COOnlineClient::kAppID & 0xFFFFFFu);
  InitAchievements();
  if (!gIsEditor)
    CreateLeaderboards();
  if (mClient)
  {
    // The boards created above have already asked for their handles. Their answers arrive through
    // these events, so they must be set before the first pump.
    mClient->SetEvents(this);
    mClient->SetP2PGate(AcceptsSessionFrom, this);
  }
}

ZUSteamProfileManager::~ZUSteamProfileManager()
{
  // First, while the client still has this object's ids to work with, so the lobby and the game
  // server are given up at the service too.
  LeaveOnlineSession();
  for (ZUSteamLeaderboard* board : mLeaderboards)
    delete board;
  mLeaderboards.Clear();
  if (mClient)
  {
    // The client outlives this call and must not keep pointers to a destroyed manager.
    mClient->SetEvents(nullptr);
    mClient->SetP2PGate(nullptr, nullptr);
  }
}

void ZUSteamProfileManager::Update()
{
  // Nothing runs during the initial load, so no answer of the service arrives in that time either.
  if (gStartupScreens.mIsInitialLoad)
    return;
  // Made once objects may be made (start-up allows it before its screens go).
  if (!mLeaderboardMenuHandler && gIsOkToCreateObjects)
  {
    ZOLeaderboardMenuHandler* handler =
        ZOLeaderboardMenuHandler::sClass ? ZFCreateObjectOfClass<ZOLeaderboardMenuHandler>(ZUID(u"Board", 1), nullptr)
                                         : nullptr;
    mLeaderboardMenuHandler = handler;
    ZFAssert(mLeaderboardMenuHandler);
    if (handler)
    {
      handler->SetIsRoot(true);
      handler->mCurrentLeaderboard = nullptr;
      gNamedObjectRegistry.Register(u"Board", handler);
    }
  }
  // Boards step before the pump, so rows that arrive in this frame's pump reach their listeners at
  // the next update.
  for (ZUSteamLeaderboard* board : mLeaderboards)
    board->Tick();
  mClient->Pump();
  // An invitation is taken up once its lobby has been entered, the gate is open and no threaded
  // load is running. It waits here, tested again each frame, until all of them hold.
  if (mHasPendingInvite && mHasJoinedLobby && mInviteGate && !(gZarnith && gZarnith->mIsLoadingThreaded))
    AcceptInvite(mInvitedLobbyID);
  ZOGameConfiguration* next = NextGame();
  // A system link game uses neither the lobby owner log nor the game server below.
  if (next && next->mIsSystemLink)
    return;
  mLobbyOwnerTimer -= gFrameDeltaTime;
  if (mLobbyOwnerTimer < 0.0f)
  {
    mLobbyOwnerTimer = 10.0f;
    ZFPrintf(gTextWriter, u"LocalLobbyOwnerID: %I64d, SteamLobbyOwnerID: %I64d", int64(mLobbyOwnerID),
             int64(mClient->GetLobbyOwner(mLobbyID)));
  }
  // True on every frame until the server's id is known; StartGameServer itself makes sure that
  // just one request goes out.
  if (gZarnith && gZarnith->IsHost() && !mGameServerID)
    StartGameServer();
}

int32 ZUSteamProfileManager::GetSignInState(int32 inController)
{
  (void)inController;
  return mClient->IsLoggedOn() ? 2 : 1;
}

uint64 ZUSteamProfileManager::GetOnlineID(int32 inController)
{
  (void)inController;
  return mClient->GetUserID();
}

void ZUSteamProfileManager::GetPlayerName(ZUString& outName, int32 inController)
{
  (void)inController;
  outName = Widen(mClient->GetFriendPersonaName(mClient->GetUserID()));
}

void ZUSteamProfileManager::SetPlayerName(int32 inController, const ZChar* inName)
{
  (void)inController;
  (void)inName;
}

bool ZUSteamProfileManager::IsAllowedOnline(int32 inController)
{
  (void)inController;
  return true;
}

void ZUSteamProfileManager::LeaveOnlineSession()
{
  // The service is told only about ids that are set, so calling this again outside a session is
  // harmless.
  if (mLobbyID)
  {
    mClient->LeaveLobby(mLobbyID);
    mLobbyID = 0;
  }
  mLobbyOwnerID = 0;
  if (mGameServerID)
  {
    mClient->RemoveGameServer(mGameServerID);
    mGameServerID = 0;
  }
  // Lets the next hosted game ask for a server again.
  mGameServerRequested = false;
  mClientAuthState = 0;
  mGameServerSteamID = 0;
  if (gZarnith)
    gZarnith->mFoundGames.Clear();
  mHasJoinedFoundMatch = 0;
}

void ZUSteamProfileManager::StartGameServer()
{
  // The parameters are recorded by the service; no port is bound for them.
  if (mGameServerRequested)
    return;
  mGameServerRequested = true;
  mClient->CreateGameServer(0, 8766, 27016, 1, "1.0.0.0");
}

// ---- Lobbies ----

void ZUSteamProfileManager::FindMatches(int32 inJoinImmediately, int32 inQueryIndex)
{
  (void)inJoinImmediately;
  if (gZarnith)
    gZarnith->mFoundGames.Clear();
  // Filters are added before the request they apply to. The keys and the number format must match
  // what UpdateLobbyData writes, or no lobby is found.
  mClient->AddRequestLobbyListFilter("buildNumber", Decimal(BuildNumber()).mText);
  ZOGameConfiguration* next = NextGame();
  // Query 0 looks for any game of this build. Other queries also match the mode and type, and the
  // map unless it is "Any".
  if (inQueryIndex != 0 && next)
  {
    mClient->AddRequestLobbyListFilter("multiplayerMode", Decimal(next->mMultiplayerMode).mText);
    mClient->AddRequestLobbyListFilter("multiplayerType", Decimal(next->mMultiplayerType).mText);
    if (!(next->mNextSectorName == ZUString(u"Any")))
      mClient->AddRequestLobbyListFilter("map", Narrow(next->mNextSectorName.GetCString()).mText);
  }
  mClient->RequestLobbyList();
  mHasJoinedFoundMatch = 0;
  mIsSearchingForMatches = 1;
}

void ZUSteamProfileManager::OnLobbyMatchList(uint32_t inCount)
{
  if (inCount == 0)
    mIsSearchingForMatches = 0;
  if (!gZarnith)
    return;
  for (uint32_t i = 0; i < inCount; ++i)
  {
    const uint64 lobby = mClient->GetLobbyByIndex(i);
    uint16_t port = 0;
    uint64_t server = 0;
    if (!mClient->GetLobbyGameServer(lobby, nullptr, &port, &server))
    {
      ZFPrintf(gTextWriter, u"Unable to find lobby data: either no game server set or that lobby does not exist");
      return;
    }
    ZOFoundGame* game = ZFCreateObjectOfClass<ZOFoundGame>(ZUID(), nullptr);
    if (!game)
      return;
    game->mRoomId = lobby;
    game->mHostPort = port;
    game->mMultiplayerMode = ToInt(mClient->GetLobbyData(lobby, "multiplayerMode"));
    game->mMultiplayerType = ToInt(mClient->GetLobbyData(lobby, "multiplayerType"));
    game->mSectorName = Widen(mClient->GetLobbyData(lobby, "map"));
    game->mKeyData.Clear();
    // The server id is stored lowest byte first: 0x0102 becomes 02, 01 and six zeros.
    for (int32 b = 0; b < 8; ++b)
      game->mKeyData.Append(uint8(server >> (8 * b)));
    gZarnith->mFoundGames.Append(game);
  }
  ZUArray<ZOFoundGame*>& games = gZarnith->mFoundGames;
  if (games.IsEmpty())
    return;
  // Insertion sort keeps equal games in the order the service listed them.
  for (int32 i = 1; i < games.GetLength(); ++i)
    for (int32 j = i; j > 0 && CompareFoundGames(games[j], games[j - 1]) < 0; --j)
    {
      ZOFoundGame* swap = games[j];
      games[j] = games[j - 1];
      games[j - 1] = swap;
    }
  // The best game is now at index 0, and OnLobbyEnter compares the entered lobby with that entry.
  // The list must stay as it is until then.
  mLobbyID = games[0]->mRoomId;
  ZFPrintf(gTextWriter, u"Joining LobbyID: %I64d with hostID: %ls", int64(mLobbyID),
           games[0]->mIPAddress.GetCString() ? games[0]->mIPAddress.GetCString() : u"");
  mClient->JoinLobby(mLobbyID);
}

void ZUSteamProfileManager::OnLobbyEnter(uint64_t inLobby, uint8_t inResponse)
{
  // 1 is the service's success code. Any other answer drops the invitation and the joined flag, so
  // Update will not try to accept, and the player goes back to the start sector with an error.
  if (inResponse != 1)
  {
    ZFPrintf(gTextWriter, u"--Steam Response: %u", unsigned(inResponse));
    mIsAcceptingInvite = 0;
    mHasPendingInvite = 0;
    mHasJoinedLobby = 0;
    if (gZarnith)
      gZarnith->SetErrorMessage(u"NoConnectionToHost", nullptr);
    if (ZOGameConfiguration* next = NextGame())
      next->ReturnToStartSector();
    return;
  }
  mLobbyID = inLobby;
  mLobbyOwnerID = mClient->GetLobbyOwner(inLobby);
  // Update waits for this before it accepts an invitation.
  mHasJoinedLobby = 1;
  ZFPrintf(gTextWriter, u"--Steam setting has joined Lobby to true...");
  // The owner's id in decimal takes the place of a network address in the configuration.
  const ZUString owner = ZUString::Format(u"%I64d", int64(mLobbyOwnerID));
  ZOGameConfiguration* next = NextGame();
  // An entry that is not the search's first result (an invitation during a search, say) is
  // taken as an entry outside a search.
  const bool fromSearch = mIsSearchingForMatches && gZarnith && gZarnith->mFoundGames.GetLength() > 0 &&
                          gZarnith->mFoundGames[0]->mRoomId == inLobby;
  if (mIsSearchingForMatches && !fromSearch)
    ZFPrintf(gTextWriter, u"OnLobbyEnter: lobby %I64d is not the search's first result", int64(inLobby));
  if (!fromSearch)
  {
    // An invited lobby's owner becomes the address only when the invitation is accepted: set
    // now, a start-sector load still pending would turn into a join before the acceptance.
    if (next && !mHasPendingInvite)
      next->mIPAddress = owner;
    return;
  }
  gZarnith->mFoundGames[0]->mIPAddress = owner;
  if (next)
    next->mIPAddress = owner;
  ZFPrintf(gTextWriter, u"OnLobbyEnter: mNextGame->mIPAddress: %ls, MySteamId: %I64d", owner.GetCString(),
           int64(mClient->GetUserID()));
  // The search ends here, so entering another lobby later is not mistaken for its result.
  mIsSearchingForMatches = 0;
  mHasJoinedFoundMatch = 1;
}

void ZUSteamProfileManager::HandleGameLogicCreated(ZOGameLogic* inGameLogic)
{
  // Set before the early return, so games without a lobby also decide whether invitations may be
  // accepted. It opens when the low 16 bits of the match options are 0.
  mInviteGate = (mMatchOptions & 0xFFFF) == 0 ? 1 : 0;
  ZOGameConfiguration* next = NextGame();
  // These games get no lobby. AcceptInvite sets host type 0, so a player who joins by invitation
  // does not open a lobby of their own.
  if (!inGameLogic || !next || next->mMultiplayerType == 0 || next->mMultiplayerType == 3 || next->mHostType == 0 ||
      next->mIsSystemLink)
    return;
  if (!mGameServerID)
    StartGameServer();
  // A lobby kept from the game before is reused with fresh data, and no second one is created.
  if (mLobbyID)
  {
    UpdateLobbyData();
    return;
  }
  mClient->CreateLobby(12);
}

void ZUSteamProfileManager::OnLobbyCreated(bool inOk, uint64_t inLobby)
{
  if (!inOk)
  {
    ZFPrintf(gTextWriter, u"Failed to create lobby (lost connection to Steam back-end servers.");
    return;
  }
  mLobbyID = inLobby;
  mLobbyOwnerID = mClient->GetLobbyOwner(inLobby);
  ZFPrintf(gTextWriter, u"OnLobbyCreated LobbyOwnerID is %I64d\nSteamLobbyID is %I64d", int64(mLobbyOwnerID),
           int64(mLobbyID));
  UpdateLobbyData();
  // The server's id may still be on its way; the lobby gets it here only if it has already
  // arrived.
  if (mGameServerID)
    mClient->SetLobbyGameServer(mLobbyID, 0, 0, mGameServerID);
}

void ZUSteamProfileManager::UpdateLobbyData()
{
  const int32 build = BuildNumber();
  ZOGameConfiguration* next = NextGame();
  // Stays empty without a next game, in which case the mode and the type are written as 0.
  ZUString map;
  if (next)
    next->GetSectorNameForNumber(map, next->GetNextSectorNumber());
  mClient->SetLobbyData(mLobbyID, "name", "QLM on Steam!");
  // Holds the player's display name, not an address.
  mClient->SetLobbyData(mLobbyID, "ip", mClient->GetPersonaName());
  // FindMatches filters by these keys and OnLobbyMatchList reads them back, so a renamed key must
  // change in all three places. AcceptInvite reads the mode as well.
  mClient->SetLobbyData(mLobbyID, "multiplayerMode", Decimal(next ? next->mMultiplayerMode : 0).mText);
  mClient->SetLobbyData(mLobbyID, "multiplayerType", Decimal(next ? next->mMultiplayerType : 0).mText);
  mClient->SetLobbyData(mLobbyID, "buildNumber", Decimal(build).mText);
  mClient->SetLobbyData(mLobbyID, "map", Narrow(map.GetCString()).mText);
  ZFPrintf(gTextWriter, u"UpdateLobbyData");
}

void ZUSteamProfileManager::OnGameEnded()
{
  if (mLobbyID)
    mClient->SetLobbyData(mLobbyID, "buildNumber", "83");
}

bool ZUSteamProfileManager::JoinInvitedLobby(const ZUString& inLobbyID)
{
  uint64 lobby = 0;
  // Reads digits up to the first other character: "123abc" gives 123, and an empty text gives 0.
  for (const ZChar* c = inLobbyID.GetCString(); c && *c >= u'0' && *c <= u'9'; ++c)
    lobby = lobby * 10 + uint64(*c - u'0');
  if (!mClient->IsLoggedOn())
    return false;
  if (gProfileManager == this)
    SetInvitedLobbyID(lobby);
  // True means the player is logged on. It is also returned when this is not the active profile
  // manager and the invitation is not stored.
  return true;
}

void ZUSteamProfileManager::SetInvitedLobbyID(uint64 inLobby)
{
  mInvitedLobbyID = inLobby;
  ZFPrintf(gTextWriter, u"SetInvitedLobbyID: %I64d", int64(inLobby));
  mIsAcceptingInvite = 1;
  mHasPendingInvite = 1;
  // Cleared so that Update waits for the entry into the invited lobby and does not act on the one
  // joined before.
  mHasJoinedLobby = 0;
  ZFPrintf(gTextWriter, u"--Steam setting has joined Lobby to False1...");
  // The return to the start sector ends the online session, lobby included: it goes first, so
  // it leaves the game being left and not the lobby the invitation joins.
  ZOGameConfiguration* next = NextGame();
  const ZUString start = gIniCache.GetString(u"Config", u"Game", u"StartSector", u"SkirmishStart");
  // A player already in the start sector has no game to leave, so the return and its message are
  // skipped.
  if (next && !(next->mNextSectorName == start))
  {
    if (gZarnith)
      gZarnith->SetErrorMessage(u"AcceptingInvite", nullptr);
    next->ReturnToStartSector();
  }
  mLobbyID = mInvitedLobbyID;
  mClient->JoinLobby(mLobbyID);
}

void ZUSteamProfileManager::AcceptInvite(uint64 inLobby)
{
  ZFPrintf(gTextWriter, u"Accepted invite!");
  // Cleared first: on either early return below, Update would otherwise try again each frame.
  mHasPendingInvite = 0;
  uint16_t port = 0;
  uint64_t server = 0;
  if (!mClient->GetLobbyGameServer(inLobby, nullptr, &port, &server))
  {
    ZFPrintf(gTextWriter, u"Unable to find lobby data: either no game server set or that lobby does not exist");
    return;
  }
  // The invitation leads to the server this client is already on, so nothing is reloaded.
  if (server == mGameServerSteamID)
  {
    ZFPrintf(gTextWriter, u"Tried to accept invite into the server we're already in!  server id: %u",
             unsigned(server & 0xFFFFFFFFu));
    return;
  }
  ZFPrintf(gTextWriter, u"Accepting invite...");
  // Closed until HandleGameLogicCreated sets it again, so no second invitation is accepted while
  // this join is under way.
  mInviteGate = 0;
  mIsJoiningFromInvite = 1;
  mHasJoinedLobby = 0;
  ZFPrintf(gTextWriter, u"--Steam setting has joined Lobby to False2...");
  if (gZarnith)
    gZarnith->SetErrorMessage(nullptr, nullptr);
  if (ZOGameConfiguration* next = NextGame())
  {
    // The load is not done here: these fields only describe the game to join, and the flag asks
    // for the load.
    next->mShouldLoadNow = 1;
    next->mHostType = 0;
    next->mPort = port;
    next->mKeyData.Clear();
    // Eight zero bytes, the same length as the server id that a found game carries there.
    for (int32 b = 0; b < 8; ++b)
      next->mKeyData.Append(uint8(0));
    next->mMultiplayerMode = ToInt(mClient->GetLobbyData(inLobby, "multiplayerMode"));
    next->mIPAddress = ZUString::Format(u"%I64d", int64(mClient->GetLobbyOwner(inLobby)));
  }
  mLobbyID = inLobby;
}

void ZUSteamProfileManager::OnLobbyChatUpdate(uint64_t inLobby, uint64_t inChanged, uint64_t inMaker, uint8_t inBits)
{
  (void)inLobby;
  (void)inMaker;
  // The service's bits for left, disconnected, kicked and banned. An update without them, such as
  // a player entering, is ignored.
  if (!(inBits & (0x02 | 0x04 | 0x08 | 0x10)))
    return;
  ZFPrintf(gTextWriter, u"SteamUserID: %I64d has left the lobby", int64(inChanged));
  ZFPrintf(gTextWriter, u"LobbyOwnerID is %I64d", int64(mLobbyOwnerID));
  // Only the owner's departure changes anything; other members just leave a log line.
  if (inChanged != mLobbyOwnerID)
    return;
  const uint64 newOwner = mClient->GetLobbyOwner(mLobbyID);
  // The service may not have handed the lobby on yet: log it and wait for its next update.
  if (newOwner == mLobbyOwnerID)
  {
    ZFPrintf(gTextWriter, u"OnLobbyChatUpdate: the lobby still names the departed owner %I64d", int64(newOwner));
    return;
  }
  // The machine running the game must own the lobby to change its data, so it behaves differently
  // from a client here.
  if (gZarnith && gZarnith->IsAuthority())
  {
    ZFPrintf(gTextWriter, u"I'm the host...");
    if (mClient->GetUserID() == newOwner)
    {
      ZFPrintf(gTextWriter, u"And I'm the lobby owner... everything is good.. updating lobby data.");
      mLobbyOwnerID = newOwner;
      UpdateLobbyData();
      if (!mGameServerID)
        StartGameServer();
    }
    else
    {
      ZFPrintf(gTextWriter, u"And I'm not the lobby owner, nothing I can do... hope someone makes me the owner :/");
      // Changes the local record only; at the service the lobby still belongs to the other member.
      mLobbyOwnerID = mClient->GetUserID();
    }
    return;
  }
  // A client learns the new owner from the service; the avatar hand-over of a client is not
  // built here.
  mLobbyOwnerID = newOwner;
}

void ZUSteamProfileManager::OnPersonaChange(uint64_t inUser, uint8_t inBits)
{
  // Bit 1 marks a changed name; other changes to a user are ignored.
  if (!gUniverse || !(inBits & 1))
    return;
  ZOAvatar* avatar = gUniverse->GetFirstLocalPlayerAvatar();
  if (!avatar || !avatar->mAvatarLogic)
    return;
  uint64 id = 0;
  // The avatar keeps its id as raw bytes. Copying the first eight avoids reading them through a
  // misaligned 64-bit pointer.
  std::memcpy(&id, avatar->mOnlineID.mData, sizeof(id));
  if (id != inUser)
    return;
  avatar->mAvatarLogic->SetPlayerName(Widen(mClient->GetFriendPersonaName(inUser)));
}

// ---- Game server and player authentication ----

void ZUSteamProfileManager::WriteServerInfo(ZUStream& ioStream)
{
  // Writes a single 0 when there is no server, otherwise 1, the 64-bit id and the secure word.
  if (!mGameServerID)
  {
    ioStream.Write32Bits(0);
    return;
  }
  uint64 server = mGameServerID;
  ioStream.Write32Bits(1);
  ioStream.Serialize64Bits(server);
  // The service's game servers are always secure.
  ioStream.Write32Bits(1);
}

void ZUSteamProfileManager::ReadServerInfo(ZUStream& ioStream)
{
  // Starts at the id. The leading word of WriteServerInfo is not read here, so the stream must
  // already be past it.
  uint64 server = 0;
  uint32 secure = 0;
  ioStream.Serialize64Bits(server);
  ioStream.Serialize32Bits(secure);
  mGameServerSteamID = server;
  // 1 means waiting for approval, 2 approved and 0 no attempt. It is set with the server id before
  // the request, because OnTicket drops a ticket unless both match.
  mClientAuthState = 1;
  mServerIsSecure = int32(secure) > 0 ? 1 : 0;
  // The ticket comes back through the pump; it goes to the host then (OnTicket).
  mClient->RequestTicket(server);
}

void ZUSteamProfileManager::OnTicket(uint64_t inServer, const uint8_t* inTicket16)
{
  // Drops a ticket for a server left in the meantime, or one that comes after the attempt has
  // ended.
  if (inServer != mGameServerSteamID || mClientAuthState != 1)
    return;
  ZUNetManager* manager = ZUNetManager::sInstance;
  // On a client the first connection is the host.
  ZUNetConnection* host = manager && !manager->mConnections.IsEmpty() ? manager->mConnections[0] : nullptr;
  if (!host)
    return;
  ZUPacketOutputStream packet(64);
  // The layout HandleAuthRequestPacket expects: the kind, a 32-bit length and then the ticket
  // bytes.
  packet.WriteByte(PKT_TYPE_PLATFORM_AUTH_19).Write32Bits(16);
  uint8 ticket[16];
  std::memcpy(ticket, inTicket16, 16);
  packet.SerializeBytes(ticket, 16);
  host->Send(packet.GetData(), int32(packet.GetSize()), true);
}

void ZUSteamProfileManager::HandleAuthRequestPacket(ZUBasePacketInputStream& ioStream)
{
  ZUNetConnection* connection = ioStream.GetConnection();
  uint32 length = 0;
  if (ioStream.CheckRead(4, u"ticket length"))
    ioStream.Serialize32Bits(length);
  uint8 ticket[16] = {};
  // A ticket is 16 bytes; anything longer than the platform's 2048 is no ticket at all.
  if (length > 2048 || !ioStream.CheckRead(length, u"ticket"))
    return;
  // A ticket of another length is still skipped over, so that whatever follows it is read from the
  // right place. It is refused further down.
  if (length == 16)
    ioStream.SerializeBytes(ticket, 16);
  else
    ioStream.Skip(length);
  // A ticket counts only from a connection that is known by user id, and only while this machine
  // has a game server.
  if (!connection || connection->mAddress.mType != ENA_UserID || !mGameServerID)
    return;
  const uint64 user =
      uint64(connection->mAddress.mUserID.mUserIDHigh) << 32 | uint64(connection->mAddress.mUserID.mUserIDLow);
  ZFPrintf(gTextWriter, u"HandleAuthRequestPacket: connectionSteamID: %u, userSteamID: %u", uint32(user),
           uint32(user));
  // Refused on the spot, without asking the service.
  if (length != 16)
  {
    CompleteClientAuth(user, 0);
    return;
  }
  // The answer comes later, in OnTicketResult.
  mClient->CheckTicket(mGameServerID, user, ticket);
}

void ZUSteamProfileManager::OnTicketResult(uint64_t inServer, uint64_t inUser, bool inApproved)
{
  // An answer for a game server that has since been replaced or removed is ignored.
  if (inServer != mGameServerID)
    return;
  if (inApproved)
    ZFPrintf(gTextWriter, u"Auth completed for client %u\n", uint32(inUser));
  CompleteClientAuth(inUser, inApproved ? 1 : 0);
}

void ZUSteamProfileManager::CompleteClientAuth(uint64 inUser, int32 inApproved)
{
  ZUPacketOutputStream packet(16);
  packet.WriteByte(PKT_TYPE_PLATFORM_AUTH_20).Write32Bits(uint32(inApproved));
  // The player may have left while the ticket was being checked.
  ZUNetConnection* connection = ConnectionOfUser(inUser);
  if (!connection)
  {
    ZFPrintf(gTextWriter, u"Warning: Completed auth process for steamID: %u, but I am no longer connected to them!",
             uint32(inUser));
    return;
  }
  // Sent before the connection is marked for severing, so a refused player still gets the answer.
  connection->Send(packet.GetData(), int32(packet.GetSize()), true);
  if (!inApproved)
  {
    // A refused player is told, then let go: it keeps no connection to this game.
    ZFPrintf(gTextWriter, u"Refused player %u: disconnecting", uint32(inUser));
    connection->mShouldSeverMe = 1;
  }
}

void ZUSteamProfileManager::HandleAuthResultPacket(ZUBasePacketInputStream& ioStream)
{
  uint32 approved = 0;
  // A packet cut short changes nothing; the client goes on waiting.
  if (!ioStream.CheckRead(4, u"authentication result"))
    return;
  ioStream.Serialize32Bits(approved);
  if (approved)
  {
    ZFPrintf(gTextWriter, u"We're in!");
    mClientAuthState = 2;
    return;
  }
  ZFPrintf(gTextWriter, u"Connection failure.\nMultiplayer authentication failed\n");
  ZFShowMessageBox(u"You failed to auth into the server, so you were disconnected. (VAC-banned?)", nullptr, 0);
  // The search and the session end before the return, so the start sector is entered without a
  // lobby or a server.
  StopSearchingForMatches();
  LeaveOnlineSession();
  if (ZOGameConfiguration* next = NextGame())
    next->ReturnToStartSector();
}

// ---- Leaderboards ----

void ZUSteamProfileManager::CreateLeaderboards()
{
  struct Board
  {
    int32 mID;
    const ZChar* mTitleKey;
    int32 mView;
  };
  // The order here is the order in which the menu's previous and next steps walk the boards. The
  // ids index the API names in ZUSteamLeaderboard, and no id appears twice. A weekly board shares
  // the title key of its plain one; view 2 makes the constructor add the word.
  static const Board kBoards[] = {
      {13, u"SinglePlayerDeathmatch", 0}, {14, u"SinglePlayerDeathmatch", 2}, {11, u"SinglePlayerConquest", 0},
      {12, u"SinglePlayerConquest", 2},   {9, u"SinglePlayerAssault", 0},     {10, u"SinglePlayerAssault", 2},
      {19, u"CoopDeathmatch", 0},         {20, u"CoopDeathmatch", 2},         {17, u"CoopConquest", 0},
      {18, u"CoopConquest", 2},           {15, u"CoopAssault", 0},            {16, u"CoopAssault", 2},
      {3, u"VersusDeathmatch", 0},        {6, u"VersusDeathmatch", 2},        {4, u"VersusConquest", 0},
      {8, u"VersusConquest", 2},          {5, u"VersusAssault", 0},           {7, u"VersusAssault", 2},
      {21, u"FighterSurvival", 0},        {22, u"FighterSurvival", 2},        {23, u"BomberSurvival", 0},
      {24, u"BomberSurvival", 2},         {25, u"FlagshipSurvival", 0},       {26, u"FlagshipSurvival", 2},
      {27, u"CorvetteSurvival", 0},       {28, u"CorvetteSurvival", 2},
  };
  for (const Board& board : kBoards)
  {
    // Localised keys: kBoards
    const ZUString title = gIniCache.GetLocalizedString(board.mTitleKey);
    mLeaderboards.Append(new ZUSteamLeaderboard(mClient, board.mID, title.GetCString(), board.mView));
  }
}

ZUPlatformLeaderboard* ZUSteamProfileManager::GetLeaderboardByID(int32 inID)
{
  for (ZUSteamLeaderboard* board : mLeaderboards)
    if (board->mLeaderboardID == inID)
      return board;
  return nullptr;
}

ZUPlatformLeaderboard* ZUSteamProfileManager::GetFirstLeaderboard()
{
  return mLeaderboards.IsEmpty() ? nullptr : mLeaderboards[0];
}

namespace
{
int32 IndexOfBoard(const ZUArray<ZUSteamLeaderboard*>& inBoards, ZUPlatformLeaderboard* inBoard)
{
  // Compares pointers; a board that is not in the list, or null, gives -1.
  for (int32 i = 0; i < inBoards.GetLength(); ++i)
    if (inBoards[i] == inBoard)
      return i;
  return -1;
}
}  // namespace

ZUPlatformLeaderboard* ZUSteamProfileManager::GetPreviousLeaderboard(ZUPlatformLeaderboard* inLeaderboard)
{
  if (mLeaderboards.IsEmpty())
    return nullptr;
  const int32 index = IndexOfBoard(mLeaderboards, inLeaderboard);
  // Wraps around: both the first board and an unknown one (-1) lead to the last.
  return index > 0 ? mLeaderboards[index - 1] : mLeaderboards.GetLast();
}

ZUPlatformLeaderboard* ZUSteamProfileManager::GetNextLeaderboard(ZUPlatformLeaderboard* inLeaderboard)
{
  if (mLeaderboards.IsEmpty())
    return nullptr;
  const int32 index = IndexOfBoard(mLeaderboards, inLeaderboard);
  // Wraps the other way: after the last board, or from an unknown one, comes the first.
  return index >= 0 && index + 1 < mLeaderboards.GetLength() ? mLeaderboards[index + 1] : mLeaderboards[0];
}

void ZUSteamProfileManager::PostLeaderboardScore(ZOAvatar* inAvatar, int32 inLeaderboardID, int32 inColumn,
                                                 int64 inScore)
{
  // The column is not used: every call uploads and the service keeps the best.
  (void)inColumn;
  if (!inAvatar)
    return;
  // An id without a board is ignored. The cast holds because the list contains nothing but boards
  // of this type.
  if (ZUPlatformLeaderboard* board = GetLeaderboardByID(inLeaderboardID))
    static_cast<ZUSteamLeaderboard*>(board)->UploadScore(inScore);
}

void ZUSteamProfileManager::OnLeaderboardFound(uint32_t inCall, uint64_t inBoard, bool inFound)
{
  // Each board compares the call id with its own, so at most the board that asked takes the
  // answer.
  for (ZUSteamLeaderboard* board : mLeaderboards)
    board->OnLeaderboardFound(inCall, inBoard, inFound);
}

void ZUSteamProfileManager::OnScoresDownloaded(uint32_t inCall, uint64_t inBoard, uint32_t inCount)
{
  for (ZUSteamLeaderboard* board : mLeaderboards)
    board->OnScoresDownloaded(inCall, inBoard, inCount);
}

// ---- Voice connections ----

void ZUSteamProfileManager::CreateVoiceConnectionForAvatar(ZOAvatar* inAvatar)
{
  ZUNetManager* manager = ZUNetManager::sInstance;
  if (!inAvatar || !manager)
    return;
  // An avatar without an address record belongs to the server, which a client reaches over its
  // first connection.
  if (inAvatar->mIPAddress.IsEmpty())
  {
    ZFPrintf(gTextWriter, u"Got the server's avatar '%ls', hooking up connection", inAvatar->mPlayerName.GetCString());
    inAvatar->mConnection = manager->mConnections.IsEmpty() ? nullptr : manager->mConnections[0];
    return;
  }
  NetAddress address;
  ZOGameConfiguration* next = NextGame();
  if (next && next->mIsSystemLink)
  {
    // The record arrives from a peer: one that is no address makes nothing.
    NetAddress record;
    if (!ZFNetAddressFromRecord(inAvatar->mIPAddress.GetBasePtr(), inAvatar->mIPAddress.GetLength(), record))
      return;
    const ZUString text = record.ToString();
    ZFPrintf(gTextWriter, u"Avatar '%ls' has IP: %ls", inAvatar->mPlayerName.GetCString(), text.GetCString());
    // The address is rebuilt from the record's text together with the avatar's own peer port.
    address = ZFNetAddressFromString(text.GetCString(), uint16(ZFGetAvatarPeerPort(inAvatar)));
  }
  else
  {
    // Online games reach a player by user id, so no address record is read.
    const uint64 user = ZFGetOnlineIdNumber(inAvatar->mOnlineID);
    ZFPrintf(gTextWriter, u"Avatar '%ls' has Steam ID: %I64d", inAvatar->mPlayerName.GetCString(), int64(user));
    address = UserAddress(user);
  }
  // An existing connection to the same address is reused, and no hello is sent over it again.
  inAvatar->mConnection = manager->FindConnection(address);
  if (inAvatar->mConnection)
    return;
  inAvatar->mConnection = manager->AddConnection(address);
  ZFAssert(inAvatar->mConnection);
  if (inAvatar->mConnection)
    SendVoipHello(inAvatar->mConnection);
}
