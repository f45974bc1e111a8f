// The online manager's lobbies against the in-process service: the host's lobby data in order
// and its end-of-match build number, the search's filters, an invitation from the entry to the
// configured join, and an entry during a search that is not the search's result.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compat/CompatOnline.h"
#include "engine/core/EngineStartup.h"
#include "engine/core/Zarnith.h"
#include "engine/session/LanDiscovery.h"
#include "engine/world/GameConfiguration.h"
#include "engine/world/GameLogic.h"
#include "foundation/io/IniCache.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/EngineTypesFixture.h"
#include "windows/online/SteamProfileManager.h"

namespace
{
// The comparison is of whole lines: a captured line with anything before or after inLine does not
// count. A message that is only part of a line needs a substring search, as the creation check in
// HostPublishesItsMatchInKeyOrder makes.
bool Logged(const ZTestLogCapture& inLog, const std::u16string& inLine)
{
  return std::find(inLog.Lines().begin(), inLog.Lines().end(), inLine) != inLog.Lines().end();
}

// Two clients share one service. mClient is this machine and belongs to the manager under test;
// mHost plays the other machine and is driven directly, without a manager. Nothing a client asks
// for is answered until that client is pumped, so the tests choose the moment each answer arrives.
class LobbyTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    // The engine object has to exist first, because the next game's configuration is reached
    // through gZarnith.
    StartEngineObject();
    ZOGameConfiguration* next = gZarnith->mNextGame;
    next->CacheSectorsForModes();
    ZCSectorAndContext entry;
    entry.mID = ZUID(u"NetFixture", 1);
    entry.mContext = 5;
    // The fixture's sector is appended after the caching call, so mode 1 lists it whatever the
    // caching itself found.
    next->mSectorsForModes[1].mSectors.Append(entry);
    next->mNextSectorName = ZUString(u"SkirmishStart");
    // The client is attached before the manager is built on it. If this assertion fails, mProfile
    // is still null and the delete in TearDown does nothing.
    ASSERT_TRUE(mClient.AttachInProcess(&mService, "Ace"));
    mProfile = new ZUSteamProfileManager(&mClient);
    ASSERT_TRUE(mHost.AttachInProcess(&mService, "Red"));
  }

  // The manager goes first, while its client and the engine object still exist. Then the engine
  // object gives up its root flag and the global is cleared, both before the base fixture takes
  // down the type system.
  void TearDown() override
  {
    delete mProfile;
    mProfile = nullptr;
    if (gZarnith)
    {
      gZarnith->SetIsRoot(false);
      gZarnith = nullptr;
    }
    ZTEngineTypesTest::TearDown();
  }

  // The other machine: a lobby bound to a game server, with data.
  uint64_t HostLobby(const std::vector<std::pair<const char*, const char*>>& inData)
  {
    // Keeps the two ids that only the callbacks tell. An id stays 0 if its creation was never
    // answered.
    struct Events : COOnlineEvents
    {
      uint64_t mLobby = 0, mServer = 0;
      void OnLobbyCreated(bool, uint64_t inLobby) override { mLobby = inLobby; }
      void OnServerCreated(uint64_t inServer) override { mServer = inServer; }
    } events;
    mHost.SetEvents(&events);
    mHost.CreateGameServer(0, 8766, 27016, 1, "1");
    mHost.CreateLobby(12);
    // Both creations are answered here. Without this pump the lobby and server ids below would
    // still be 0.
    mHost.Pump();
    for (const auto& [key, value] : inData)
      mHost.SetLobbyData(events.mLobby, key, value);
    // The port 8766 given here is the one the search and invitation tests later expect to read
    // back.
    mHost.SetLobbyGameServer(events.mLobby, 0, 8766, events.mServer);
    mHost.Pump();
    // The events object lives on this function's stack, so the client must forget it before the
    // return.
    mHost.SetEvents(nullptr);
    return events.mLobby;
  }

  COOnlineService mService;
  COOnlineClient mClient;
  COOnlineClient mHost;
  ZUSteamProfileManager* mProfile = nullptr;
};

// Host type 1 with multiplayer type 2 and no system link makes this machine a host. The logic's
// creation asks for the lobby, and the Update after it takes the answer and publishes the data.
TEST_F(LobbyTest, HostPublishesItsMatchInKeyOrder)
{
  ZTestLogCapture log;
  ZOGameConfiguration* next = gZarnith->mNextGame;
  next->mHostType = 1;
  next->mMultiplayerType = 2;
  next->mMultiplayerMode = 1;
  next->mNextSectorName = ZUString(u"NetFixture");
  ZOGameLogic* logic = ZFCreateObjectOfClass<ZOGameLogic>(ZUID(), nullptr);
  ASSERT_NE(logic, nullptr);
  mProfile->HandleGameLogicCreated(logic);
  mProfile->Update();
  ASSERT_NE(mProfile->mLobbyID, 0u);
  EXPECT_EQ(mProfile->mLobbyOwnerID, mClient.GetUserID());
  const COSLobby* lobby = mService.FindLobby(mProfile->mLobbyID);
  ASSERT_NE(lobby, nullptr);
  // The lobby's data is a list of pairs, so this comparison checks the order of the keys as well
  // as their values. A new or moved key changes the indices too, such as the 4 used for the build
  // number at the end.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"name", "QLM on Steam!"}, {"ip", "Ace"},         {"multiplayerMode", "1"},
      {"multiplayerType", "2"},  {"buildNumber", "1"}, {"map", "NetFixture"}};
  EXPECT_EQ(lobby->mData, expected);
  EXPECT_NE(lobby->mServer, 0u);
  EXPECT_EQ(lobby->mServer, mProfile->mGameServerID);
  EXPECT_TRUE(Logged(log, u"UpdateLobbyData"));
  // The owner is known when the creation is told, not only once the lobby is entered.
  const std::u16string created =
      ZUString::Format(u"OnLobbyCreated LobbyOwnerID is %I64d\nSteamLobbyID is %I64d", int64(mClient.GetUserID()),
                       int64(mProfile->mLobbyID))
          .GetCString();
  // The created text is searched for inside each line, since the logged line may hold more than
  // this part.
  EXPECT_TRUE(std::any_of(log.Lines().begin(), log.Lines().end(),
                          [&](const std::u16string& inLine) { return inLine.find(created) != std::u16string::npos; }));
  // The end of the match rewrites the fifth pair, buildNumber, in place: "1" becomes "83". A
  // search that filters on build "1" therefore no longer fits this lobby.
  mProfile->OnGameEnded();
  EXPECT_EQ(mService.FindLobby(mProfile->mLobbyID)->mData[4].second, "83");
}

// The gate and the lobby are decided separately. The match options alone settle the gate, while
// the host type, multiplayer type and system link settle whether a lobby is made.
TEST_F(LobbyTest, HandleGameLogicCreatedOpensTheGateAndStopsForNonHosts)
{
  struct Case
  {
    uint64 mMatchOptions;
    int32 mHostType;
    int32 mMultiplayerType;
    int32 mIsSystemLink;
    int32 mGate;
    bool mLobby;
  };
  // Options of 0 and 0x10000 both leave the gate at 1 and options of 1 leave it at 0, so a nonzero
  // value alone does not shut it. A shut gate still allows a lobby. The last four rows each change
  // one condition from the first row, and each loses the lobby.
  const Case cases[] = {{0, 1, 2, 0, 1, true},     {0x10000, 1, 2, 0, 1, true}, {1, 1, 2, 0, 0, true},
                        {0, 0, 2, 0, 1, false},    {0, 1, 3, 0, 1, false},      {0, 1, 0, 0, 1, false},
                        {0, 1, 2, 1, 1, false}};
  for (const Case& c : cases)
  {
    // The lobby of the case before is left first; otherwise its id would still be set and a case
    // that makes no lobby would seem to have made one.
    mProfile->LeaveOnlineSession();
    ZOGameConfiguration* next = gZarnith->mNextGame;
    next->mHostType = c.mHostType;
    next->mMultiplayerType = c.mMultiplayerType;
    next->mIsSystemLink = c.mIsSystemLink;
    mProfile->mMatchOptions = c.mMatchOptions;
    mProfile->HandleGameLogicCreated(ZFCreateObjectOfClass<ZOGameLogic>(ZUID(), nullptr));
    // The creation's answer arrives here, and only then does mLobbyID tell whether a lobby was
    // made.
    mClient.Pump();
    EXPECT_EQ(mProfile->mInviteGate, c.mGate) << c.mMatchOptions;
    EXPECT_EQ(mProfile->mLobbyID != 0, c.mLobby) << c.mHostType << " " << c.mMultiplayerType;
  }
}

// One hosted lobby is searched for with different settings, so each row's result depends on the
// filters alone.
TEST_F(LobbyTest, SearchFiltersFollowTheQueryIndex)
{
  const uint64_t alpha = HostLobby({{"buildNumber", "1"}, {"multiplayerMode", "1"}, {"multiplayerType", "2"},
                                    {"map", "NetFixture"}});
  struct Case
  {
    int32 mQuery;
    int32 mMode;
    const ZChar* mMap;
    bool mFound;
  };
  // Query 0 finds the lobby although mode 3 and "Elsewhere" both differ from its data. Query 1
  // compares both: mode 1 passes with "NetFixture" or with "Any", which sets no map filter, but
  // fails with another map, and mode 0 fails even with the right map.
  const Case cases[] = {{0, 3, u"Elsewhere", true}, {1, 1, u"Any", true},      {1, 1, u"NetFixture", true},
                        {1, 1, u"Elsewhere", false}, {1, 0, u"NetFixture", false}};
  for (const Case& c : cases)
  {
    ZOGameConfiguration* next = gZarnith->mNextGame;
    next->mMultiplayerMode = c.mMode;
    next->mMultiplayerType = 2;
    next->mNextSectorName = ZUString(c.mMap);
    mProfile->FindMatches(1, c.mQuery);
    EXPECT_TRUE(mProfile->IsSearchingForMatches());
    mClient.Pump();  // the list, and the entry into its first lobby
    mClient.Pump();
    EXPECT_EQ(mProfile->HasJoinedFoundMatch(), c.mFound) << c.mQuery << " " << c.mMode;
    EXPECT_EQ(mProfile->IsSearchingForMatches(), false);
    if (c.mFound)
    {
      // Several cases in a row find the lobby, and the list still holds one game each time, so
      // results do not pile up from search to search.
      ASSERT_EQ(gZarnith->mFoundGames.GetLength(), 1);
      const ZOFoundGame* game = gZarnith->mFoundGames[0];
      EXPECT_EQ(game->mRoomId, alpha);
      EXPECT_EQ(game->mHostPort, 8766);
      EXPECT_EQ(game->mMultiplayerType, 2);
      EXPECT_EQ(std::u16string(game->mSectorName.GetCString()), u"NetFixture");
      // The address of a found game is the lobby owner's user id written as a decimal number, not
      // an IP address. The same text goes into the next game's configuration.
      const std::u16string owner(ZUString::Format(u"%I64d", int64(mHost.GetUserID())).GetCString());
      EXPECT_EQ(std::u16string(game->mIPAddress.GetCString()), owner);
      EXPECT_EQ(std::u16string(gZarnith->mNextGame->mIPAddress.GetCString()), owner);
    }
    // Leaving and pumping let the next case start its search from outside any lobby.
    mProfile->LeaveOnlineSession();
    mClient.Pump();
  }
}

// The acceptance needs two things: the entry into the invited lobby and an open gate. Here the
// gate is opened first, so one Update can do both steps.
TEST_F(LobbyTest, AnInvitationEntersThenConfiguresTheJoin)
{
  ZTestLogCapture log;
  const uint64_t lobby = HostLobby({{"multiplayerMode", "2"}});
  // The invitation carries the lobby's id as decimal text, which has to come back as the same
  // 64-bit number.
  EXPECT_TRUE(mProfile->JoinInvitedLobby(ZUString::Format(u"%I64u", uint64(lobby))));
  EXPECT_EQ(mProfile->mInvitedLobbyID, lobby);
  EXPECT_EQ(mProfile->mHasPendingInvite, 1);
  mProfile->mMatchOptions = 0;
  // Host type 0 keeps the new game logic from opening a lobby of its own; it only opens the gate.
  gZarnith->mNextGame->mHostType = 0;
  mProfile->HandleGameLogicCreated(ZFCreateObjectOfClass<ZOGameLogic>(ZUID(), nullptr));
  EXPECT_FALSE(mProfile->mHasJoinedLobby);
  mProfile->Update();  // the entry, then at once the acceptance
  // The acceptance uses up the entry: the joined flag is back at 0 after the same Update that set
  // it.
  EXPECT_EQ(mProfile->mHasJoinedLobby, 0);
  EXPECT_EQ(mProfile->mHasPendingInvite, 0);
  EXPECT_TRUE(Logged(log, u"Accepted invite!"));
  EXPECT_TRUE(Logged(log, u"Accepting invite..."));
  EXPECT_TRUE(Logged(log, ZUString::Format(u"SetInvitedLobbyID: %I64d", int64(lobby)).GetCString()));
  const ZOGameConfiguration* next = gZarnith->mNextGame;
  // These fields make up the join: the load request, the server's port, the mode from the lobby's
  // data, 8 bytes of key data and the owner's id as the address.
  EXPECT_EQ(next->mShouldLoadNow, 1);
  EXPECT_EQ(next->mPort, 8766);
  EXPECT_EQ(next->mMultiplayerMode, 2);
  EXPECT_EQ(next->mKeyData.GetLength(), 8);
  EXPECT_EQ(std::u16string(next->mIPAddress.GetCString()),
            std::u16string(ZUString::Format(u"%I64d", int64(mHost.GetUserID())).GetCString()));
  EXPECT_EQ(mProfile->mIsJoiningFromInvite, 1);
}

// While the gate is shut the invited lobby's entry leaves the address alone: a start-sector load
// still pending must not become a join before the acceptance.
TEST_F(LobbyTest, AnInvitedEntryJoinsOnlyOnceAccepted)
{
  const uint64_t lobby = HostLobby({{"multiplayerMode", "2"}});
  ZOGameConfiguration* next = gZarnith->mNextGame;
  // The next sector differs from the one SetUp chose, so the invitation has a start sector to
  // return to.
  next->mNextSectorName = u"NetFixture";
  EXPECT_TRUE(mProfile->JoinInvitedLobby(ZUString::Format(u"%I64u", uint64(lobby))));
  EXPECT_EQ(next->mShouldLoadNow, 1);  // back to the start sector
  // This Update delivers the entry, but no game logic has opened the gate yet. The invitation
  // stays pending and the address stays empty.
  mProfile->Update();
  EXPECT_EQ(mProfile->mHasJoinedLobby, 1);
  EXPECT_EQ(next->mIPAddress.GetStringLength(), 0);
  EXPECT_EQ(mProfile->mHasPendingInvite, 1);
  mProfile->mMatchOptions = 0;
  mProfile->HandleGameLogicCreated(ZFCreateObjectOfClass<ZOGameLogic>(ZUID(), nullptr));
  // The gate is open now and the entry is already known, so this Update accepts and fills in the
  // address.
  mProfile->Update();
  EXPECT_EQ(mProfile->mHasPendingInvite, 0);
  EXPECT_EQ(next->mHostType, 0);
  EXPECT_EQ(std::u16string(next->mIPAddress.GetCString()),
            std::u16string(ZUString::Format(u"%I64d", int64(mHost.GetUserID())).GetCString()));
}

// An invitation that arrives during a game returns to the start sector, which ends the online
// session: the game's lobby is left, never the lobby the invitation joins.
TEST_F(LobbyTest, AnInvitationDuringAGameKeepsTheInvitedLobby)
{
  const uint64_t lobby = HostLobby({{"multiplayerMode", "2"}});
  gZarnith->mNextGame->mNextSectorName = ZUString(u"NetFixture");
  mProfile->SetInvitedLobbyID(lobby);
  EXPECT_EQ(gZarnith->mNextGame->mShouldLoadNow, 1);
  // The invited lobby's id is in place before the service has answered, and the session's end
  // caused by the sector change must not clear it.
  EXPECT_EQ(mProfile->mLobbyID, lobby);
  // The service's answer to the entry: this machine is in the invited lobby.
  ZTestLogCapture log;
  mClient.Pump();
  mProfile->Update();
  EXPECT_EQ(mProfile->mLobbyID, lobby);
  EXPECT_TRUE(Logged(log, u"--Steam setting has joined Lobby to true..."));
}

// First an entry that fails during a search, then one that succeeds but is not in the found games.
// Neither may count as the search's match.
TEST_F(LobbyTest, AnEntryDuringASearchThatIsNotItsResultIsNoStop)
{
  ZTestLogCapture log;
  const uint64_t lobby = HostLobby({{"buildNumber", "1"}});
  mProfile->FindMatches(1, 0);
  // An invitation arrives before the list does.
  mProfile->SetInvitedLobbyID(lobby + 1);
  mClient.Pump();
  EXPECT_EQ(mProfile->mHasJoinedLobby, 0);
  EXPECT_TRUE(Logged(log, u"--Steam Response: 2"));
  // The failed invitation returned to the start sector, which ended the search; a new one runs.
  EXPECT_EQ(mProfile->mIsSearchingForMatches, 0);
  mProfile->FindMatches(1, 0);
  mClient.Pump();
  // The running search with an empty result list is set up by hand, and the entry is then reported
  // directly. The lobby entered is thus certain not to be among the found games.
  mProfile->mIsSearchingForMatches = 1;
  gZarnith->mFoundGames.Clear();
  mProfile->OnLobbyEnter(lobby, 1);
  // The entry is still a normal join: the lobby counts as joined and the address is set, while the
  // found match flag stays 0.
  EXPECT_EQ(mProfile->mHasJoinedFoundMatch, 0);
  EXPECT_EQ(mProfile->mHasJoinedLobby, 1);
  EXPECT_EQ(std::u16string(gZarnith->mNextGame->mIPAddress.GetCString()),
            std::u16string(ZUString::Format(u"%I64d", int64(mHost.GetUserID())).GetCString()));
}
}  // namespace

namespace
{
// A datagram is kept only if its sender is in the lobby this machine has entered. A refused one
// never becomes available and is added to the dropped count.
TEST_F(LobbyTest, SessionsAreTakenOnlyFromLobbyMembers)
{
  COOnlineClient stranger;
  ASSERT_TRUE(stranger.AttachInProcess(&mService, "Kit"));
  const uint64_t lobby = HostLobby({{"buildNumber", "1"}});
  const char datagram[] = "hello";
  struct Case
  {
    const char* mWhat;
    COOnlineClient* mSender;
    bool mJoined;
    bool mKept;
  };
  // The order matters: the first case needs this machine to be in no lobby, and the later two rely
  // on the lobby entered once between them. The dropped count runs 1, 1, 2.
  const Case cases[] = {
      {"a member before this machine is in any lobby", &mHost, false, false},
      {"the lobby's owner", &mHost, true, true},
      {"someone outside the lobby", &stranger, true, false},
  };
  uint64_t dropped = 0;
  for (const Case& c : cases)
  {
    // Only the first joined case enters the lobby; the next finds mLobbyID already set and stays
    // in it.
    if (c.mJoined && !mProfile->mLobbyID)
    {
      mProfile->SetInvitedLobbyID(lobby);
      mClient.Pump();
      ASSERT_EQ(mProfile->mHasJoinedLobby, 1);
    }
    // The 5 bytes are the letters of "hello" without the terminating zero.
    ASSERT_TRUE(c.mSender->SendP2P(mClient.GetUserID(), datagram, 5, 2)) << c.mWhat;
    mClient.Pump();
    uint32_t size = 0;
    EXPECT_EQ(mClient.IsP2PAvailable(&size), c.mKept) << c.mWhat;
    dropped += c.mKept ? 0 : 1;
    EXPECT_EQ(mClient.GetDroppedP2P(), dropped) << c.mWhat;
    char buffer[8];
    uint32_t read = 0;
    uint64_t from = 0;
    // The queue is emptied so that the owner's kept datagram cannot make the stranger's case look
    // available.
    while (mClient.ReadP2P(buffer, sizeof(buffer), &read, &from))
    {
    }
  }
}
}  // namespace
