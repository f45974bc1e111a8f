// The online service in-process: identities, lobbies and their hand-over, filters, the relay's
// limits, single-use tickets bound to user and server, and clients dropped for malformed bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compat/CompatOnlineService.h"

namespace
{
const uint32_t kOnlineLoopback = 0x7F000001;

// One message as the framer hands it out: the length is gone, and the body starts after the kind.
struct ServiceMessage
{
  uint8_t mKind;
  std::vector<uint8_t> mBody;
};

// One signed-in client of the service, its answers split into messages.
struct ServiceClient
{
  // Not owned. A copy of this struct speaks for the same peer, and letting one go out of scope
  // does not disconnect it.
  COOnlineService* mService = nullptr;
  uint32_t mPeer = 0;
  // Stays 0 when the service did not welcome the client.
  uint64_t mUser = 0;

  // The result of Receive is ignored, so a message that gets the client dropped does not fail
  // here. Tests that care about the result call Receive themselves.
  void Post(const std::vector<uint8_t>& inMessage) { mService->Receive(mPeer, inMessage.data(), uint32_t(inMessage.size())); }

  // Takes everything waiting for this peer, which empties its queue on the service. Tests call it
  // to clear old answers as well as to read new ones.
  std::vector<ServiceMessage> Take()
  {
    COSFramer framer;
    const std::vector<uint8_t> bytes = mService->TakeOutgoing(mPeer);
    framer.Feed(bytes.data(), uint32_t(bytes.size()));
    std::vector<ServiceMessage> out;
    ServiceMessage m;
    while (framer.Next(m.mKind, m.mBody) == 1)
      out.push_back(m);
    return out;
  }

  // Empties the queue as Take does, and the bodies are lost. A test that needs an id from an
  // answer must use Take.
  std::vector<uint8_t> Kinds()
  {
    std::vector<uint8_t> kinds;
    for (const ServiceMessage& m : Take())
      kinds.push_back(m.mKind);
    return kinds;
  }

  // Asks for a lobby with 12 places and returns its id, or 0 when the service refuses. The body of
  // the answer is a result byte, where 1 means success, followed by the id. Other messages waiting
  // for this client are thrown away on the way.
  uint64_t CreateLobby()
  {
    Post(COSWriter(ECOS_CreateLobby).U8(12).Finish());
    for (const ServiceMessage& m : Take())
    {
      if (m.mKind != ECOS_LobbyCreated)
        continue;
      COSReader in(m.mBody.data(), uint32_t(m.mBody.size()));
      uint8_t result = 0;
      uint64_t lobby = 0;
      in.U8(result);
      in.U64(lobby);
      return result == 1 ? lobby : 0;
    }
    return 0;
  }

  // Does not read the answers; whatever the service sends back stays queued until the next Take.
  void SetData(uint64_t inLobby, const std::string& inKey, const std::string& inValue)
  {
    Post(COSWriter(ECOS_SetLobbyData).U64(inLobby).Text(inKey).Text(inValue).Finish());
  }
};

class OnlineServiceTest : public ::testing::Test
{
protected:
  // Connects from loopback, says Hello and reads the user id out of the Welcome. A refused name
  // does not fail here: the client comes back with a user id of 0, which the test for a name in
  // use relies on. Tests that need a service of their own pass it in.
  ServiceClient SignIn(const std::string& inName, COOnlineService* inService = nullptr)
  {
    COOnlineService* service = inService ? inService : &mService;
    ServiceClient client{service, service->AddPeer(kOnlineLoopback), 0};
    client.Post(COSWriter(ECOS_Hello).Text(inName).Finish());
    for (const ServiceMessage& m : client.Take())
    {
      COSReader in(m.mBody.data(), uint32_t(m.mBody.size()));
      if (m.mKind == ECOS_Welcome)
        in.U64(client.mUser);
    }
    return client;
  }

  // Sends one search and returns the ids of the lobbies found, in the order the service lists
  // them. The filters go out as a count byte followed by key and value pairs.
  std::vector<uint64_t> List(ServiceClient& ioClient, const std::vector<std::pair<std::string, std::string>>& inFilters)
  {
    COSWriter request(ECOS_RequestLobbies);
    request.U8(uint8_t(inFilters.size()));
    for (const auto& [key, value] : inFilters)
      request.Text(key).Text(value);
    ioClient.Post(request.Finish());
    std::vector<uint64_t> lobbies;
    for (const ServiceMessage& m : ioClient.Take())
    {
      if (m.mKind != ECOS_LobbyList)
        continue;
      COSReader in(m.mBody.data(), uint32_t(m.mBody.size()));
      uint16_t count = 0;
      in.U16(count);
      for (uint16_t i = 0; i < count; ++i)
      {
        uint64_t id = 0, owner = 0, server = 0;
        uint32_t ip = 0;
        uint16_t port = 0;
        uint8_t members = 0, data = 0;
        // The fields must be read in exactly this order, as nothing in the message names them. The
        // members and the data pairs each follow their own count.
        in.U64(id);
        in.U64(owner);
        in.U32(ip);
        in.U16(port);
        in.U64(server);
        in.U8(members);
        for (uint8_t k = 0; k < members; ++k)
        {
          uint64_t user;
          std::string persona;
          in.U64(user);
          in.Text(persona);
        }
        in.U8(data);
        for (uint8_t k = 0; k < data; ++k)
        {
          std::string key, value;
          in.Text(key);
          in.Text(value);
        }
        lobbies.push_back(id);
      }
      // Only the ids are returned, but the whole body is read so that a field added, dropped or
      // resized shows up here as bytes left over.
      EXPECT_TRUE(in.AtEnd());
    }
    return lobbies;
  }

  // gtest builds a new fixture for each test, so each starts with an empty service whose first
  // lobby has number 1.
  COOnlineService mService;
};

TEST_F(OnlineServiceTest, IdentitiesAreStableAndTyped)
{
  EXPECT_EQ(COOnlineService::UserIdForName("Ace"), COOnlineService::UserIdForName("Ace"));
  // Names that differ only in case are different users.
  EXPECT_NE(COOnlineService::UserIdForName("Ace"), COOnlineService::UserIdForName("ace"));
  ServiceClient ace = SignIn("Ace");
  EXPECT_EQ(ace.mUser, COOnlineService::UserIdForName("Ace"));
  EXPECT_EQ(COSIdKind(ace.mUser), ECOSId_User);
  EXPECT_EQ(COSIdKind(ace.CreateLobby()), ECOSId_Lobby);
  // A second connection under a name in use is refused, the first keeps the name.
  ServiceClient twin = SignIn("Ace");
  EXPECT_EQ(twin.mUser, 0u);
  EXPECT_EQ(mService.UserOf(ace.mPeer), ace.mUser);
  EXPECT_EQ(mService.AddPeer(0x0A000001), 0u);
  EXPECT_EQ(mService.AddPeer(0xC0A80001), 0u);
}

TEST_F(OnlineServiceTest, CreatorEntersAndMembersAreTold)
{
  ServiceClient ace = SignIn("Ace");
  ace.Post(COSWriter(ECOS_CreateLobby).U8(12).Finish());
  // The state comes first, so a client already holds the lobby's data when it hears that the lobby
  // was created and entered.
  EXPECT_EQ(ace.Kinds(), (std::vector<uint8_t>{ECOS_LobbyState, ECOS_LobbyCreated, ECOS_LobbyEnter}));
  // Kinds has used up the answers, so the id is worked out: the top byte 3 is the lobby kind, and
  // 1 is the number of the first lobby.
  const uint64_t lobby = mService.FindLobby(0x0300000000000001ull) ? 0x0300000000000001ull : 0;
  ASSERT_NE(lobby, 0u);
  ServiceClient red = SignIn("Red");
  red.Post(COSWriter(ECOS_JoinLobby).U64(lobby).Finish());
  EXPECT_EQ(red.Kinds(), (std::vector<uint8_t>{ECOS_LobbyState, ECOS_LobbyEnter}));
  // The member already inside gets the new state and a chat update, while the one who joins gets
  // an enter message.
  EXPECT_EQ(ace.Kinds(), (std::vector<uint8_t>{ECOS_LobbyState, ECOS_ChatUpdate}));
}

TEST_F(OnlineServiceTest, OnlyTheOwnerWritesAndDataKeepsItsOrder)
{
  ServiceClient ace = SignIn("Ace");
  ServiceClient red = SignIn("Red");
  const uint64_t lobby = ace.CreateLobby();
  red.Post(COSWriter(ECOS_JoinLobby).U64(lobby).Finish());
  for (const char* key : {"name", "ip", "multiplayerMode", "multiplayerType", "buildNumber", "map"})
    ace.SetData(lobby, key, std::string(key) + "-value");
  // Writing a key again changes its value in place: buildNumber stays fifth and does not move
  // behind map.
  ace.SetData(lobby, "buildNumber", "83");
  // From here on each write must be ignored: two by a member who is not the owner, one with a key
  // a single character too long, and a game server set by that same member.
  red.SetData(lobby, "map", "Stolen");
  red.SetData(lobby, "extra", "1");
  ace.SetData(lobby, std::string(COS_MAX_NAME + 1, 'k'), "too long a key");
  red.Post(COSWriter(ECOS_SetLobbyServer).U64(lobby).U32(1).U16(2).U64(3).Finish());
  const COSLobby* state = mService.FindLobby(lobby);
  ASSERT_NE(state, nullptr);
  std::vector<std::pair<std::string, std::string>> expected = {
      {"name", "name-value"},           {"ip", "ip-value"},       {"multiplayerMode", "multiplayerMode-value"},
      {"multiplayerType", "multiplayerType-value"}, {"buildNumber", "83"}, {"map", "map-value"}};
  EXPECT_EQ(state->mData, expected);
  EXPECT_EQ(state->mServer, 0u);
  // Being refused a write is not a protocol error, so the client stays connected. Malformed
  // messages are what cost a client its connection.
  EXPECT_TRUE(mService.IsConnected(red.mPeer));
}

TEST_F(OnlineServiceTest, LongestStandingMemberTakesOverFromADepartingOwner)
{
  struct Case
  {
    const char* mWhat;
    bool mDisconnect;
    uint8_t mBits;
  };
  // The last value is the bit the remaining members are told: 0x02 for leaving and 0x04 for a lost
  // connection.
  const Case cases[] = {{"leaves", false, 0x02}, {"disconnects", true, 0x04}};
  for (const Case& c : cases)
  {
    // Each case has its own service, because in the first one Ace is still signed in at the end
    // and the name could not be used again.
    COOnlineService service;
    ServiceClient ace = SignIn("Ace", &service);
    ServiceClient red = SignIn("Red", &service);
    ServiceClient kit = SignIn("Kit", &service);
    const uint64_t lobby = ace.CreateLobby();
    red.Post(COSWriter(ECOS_JoinLobby).U64(lobby).Finish());
    kit.Post(COSWriter(ECOS_JoinLobby).U64(lobby).Finish());
    // Red still has the chat update about Kit's entry waiting. It names Kit and not Ace, so
    // without this the checks below would fail.
    red.Take();
    kit.Take();
    if (c.mDisconnect)
      service.RemovePeer(ace.mPeer);
    else
      ace.Post(COSWriter(ECOS_LeaveLobby).U64(lobby).Finish());
    ASSERT_NE(service.FindLobby(lobby), nullptr) << c.mWhat;
    // Red joined before Kit and so inherits the lobby.
    EXPECT_EQ(service.FindLobby(lobby)->mOwner, red.mUser) << c.mWhat;
    for (ServiceClient* member : {&red, &kit})
    {
      bool told = false;
      for (const ServiceMessage& m : member->Take())
      {
        if (m.mKind != ECOS_ChatUpdate)
          continue;
        COSReader in(m.mBody.data(), uint32_t(m.mBody.size()));
        // The body holds the lobby, the user whose state changed, the user who caused it and the
        // bits.
        uint64_t id = 0, changed = 0, maker = 0;
        uint8_t bits = 0;
        ASSERT_TRUE(in.U64(id) && in.U64(changed) && in.U64(maker) && in.U8(bits));
        EXPECT_EQ(changed, ace.mUser);
        EXPECT_EQ(bits, c.mBits) << c.mWhat;
        told = true;
      }
      EXPECT_TRUE(told) << c.mWhat;
    }
    // The last member out closes the lobby.
    red.Post(COSWriter(ECOS_LeaveLobby).U64(lobby).Finish());
    // Red is the owner by now and has just left, so this also covers the hand-over to the last
    // member.
    kit.Post(COSWriter(ECOS_LeaveLobby).U64(lobby).Finish());
    EXPECT_EQ(service.FindLobby(lobby), nullptr) << c.mWhat;
  }
}

TEST_F(OnlineServiceTest, EntryAnswers)
{
  ServiceClient ace = SignIn("Ace");
  // Two places, one of them taken by Ace as the creator.
  ace.Post(COSWriter(ECOS_CreateLobby).U8(2).Finish());
  ace.Take();
  const uint64_t lobby = 0x0300000000000001ull;
  struct Case
  {
    const char* mName;
    uint64_t mLobby;
    uint8_t mResponse;
  };
  // The order matters. Red takes the last place, so Kit is told 4 for a full lobby. Ned asks for a
  // lobby that does not exist and gets 2. Ace is already inside and gets 1, although the lobby is
  // full.
  const Case cases[] = {{"Red", lobby, 1}, {"Kit", lobby, 4}, {"Ned", lobby + 7, 2}, {"Ace", lobby, 1}};
  for (const Case& c : cases)
  {
    // Ace is signed in already and a second sign-in would be refused, so the existing client is
    // used. Red stays in the lobby after its round, since nothing disconnects it.
    ServiceClient client = std::string(c.mName) == "Ace" ? ace : SignIn(c.mName);
    client.Post(COSWriter(ECOS_JoinLobby).U64(c.mLobby).Finish());
    // The response byte follows the 8 bytes of the lobby id, hence index 8 below.
    uint8_t response = 0;
    for (const ServiceMessage& m : client.Take())
      if (m.mKind == ECOS_LobbyEnter)
        response = m.mBody.at(8);
    EXPECT_EQ(response, c.mResponse) << c.mName;
  }
  mService.FailNextLobbyCreation();
  EXPECT_EQ(ace.CreateLobby(), 0u);
}

TEST_F(OnlineServiceTest, FiltersAreStringEqualityInCreationOrder)
{
  ServiceClient ace = SignIn("Ace");
  ServiceClient red = SignIn("Red");
  ServiceClient kit = SignIn("Kit");
  const uint64_t a = ace.CreateLobby();
  const uint64_t b = red.CreateLobby();
  const uint64_t c = kit.CreateLobby();
  ace.SetData(a, "buildNumber", "1");
  ace.SetData(a, "map", "Alpha");
  red.SetData(b, "buildNumber", "1");
  red.SetData(b, "map", "Beta");
  kit.SetData(c, "buildNumber", "83");
  kit.SetData(c, "map", "Alpha");
  struct Case
  {
    std::vector<std::pair<std::string, std::string>> mFilters;
    std::vector<uint64_t> mFound;
  };
  // No filters find every lobby, and several filters must all match. Values are compared as text,
  // so "alpha" is not "Alpha" and "01" is not "1". A key that is not set does not match an empty
  // value.
  const Case cases[] = {
      {{}, {a, b, c}},
      {{{"buildNumber", "1"}}, {a, b}},
      {{{"buildNumber", "1"}, {"map", "Alpha"}}, {a}},
      {{{"map", "alpha"}}, {}},
      {{{"buildNumber", "01"}}, {}},
      {{{"missing", ""}}, {}},
  };
  for (const Case& test : cases)
    EXPECT_EQ(List(ace, test.mFilters), test.mFound);
}

TEST_F(OnlineServiceTest, RelayCarriesTheSenderAndBoundsTheQueue)
{
  ServiceClient ace = SignIn("Ace");
  ServiceClient red = SignIn("Red");
  const uint8_t payload[] = {1, 2, 3};
  ace.Post(COSWriter(ECOS_SendP2P).U64(red.mUser).U8(2).Bytes(payload, 3).Finish());
  std::vector<ServiceMessage> got = red.Take();
  ASSERT_EQ(got.size(), 1u);
  // The sender names the receiver, but what arrives starts with the sender's id in its place.
  COSReader in(got[0].mBody.data(), uint32_t(got[0].mBody.size()));
  uint64_t from = 0;
  std::vector<uint8_t> data;
  ASSERT_TRUE(in.U64(from) && in.Bytes(data) && in.AtEnd());
  EXPECT_EQ(from, ace.mUser);
  EXPECT_EQ(data, (std::vector<uint8_t>{1, 2, 3}));

  // Red does not read during the loop, so the last five datagrams find the queue full.
  for (uint32_t i = 0; i < COS_MAX_WAITING_DATAGRAMS + 5; ++i)
    ace.Post(COSWriter(ECOS_SendP2P).U64(red.mUser).U8(2).Bytes(payload, 3).Finish());
  ace.Post(COSWriter(ECOS_SendP2P).U64(COOnlineService::UserIdForName("Nobody")).U8(2).Bytes(payload, 3).Finish());
  EXPECT_EQ(red.Take().size(), COS_MAX_WAITING_DATAGRAMS);
  // Five were over the limit, and one was for a user who is not signed in.
  EXPECT_EQ(mService.DroppedDatagrams(), 6u);
  // Once read, the queue takes datagrams again.
  ace.Post(COSWriter(ECOS_SendP2P).U64(red.mUser).U8(2).Bytes(payload, 3).Finish());
  EXPECT_EQ(red.Take().size(), 1u);
}

// The relay also bounds the bytes waiting for a receiver: the largest datagrams stop fitting
// long before the datagram count is reached.
TEST_F(OnlineServiceTest, RelayBoundsTheBytesWaitingForAReceiver)
{
  ServiceClient ace = SignIn("Ace");
  ServiceClient red = SignIn("Red");
  const std::vector<uint8_t> payload(COS_MAX_P2P_DATA, 7);
  for (uint32_t i = 0; i < COS_MAX_WAITING_DATAGRAMS; ++i)
    ace.Post(COSWriter(ECOS_SendP2P).U64(red.mUser).U8(2).Bytes(payload.data(), COS_MAX_P2P_DATA).Finish());
  EXPECT_LE(mService.WaitingBytes(red.mPeer), COS_MAX_WAITING_BYTES);
  EXPECT_GT(mService.DroppedDatagrams(), 0u);
  // Each datagram was either delivered or counted as dropped; none vanished unnoticed.
  EXPECT_EQ(red.Take().size() + mService.DroppedDatagrams(), COS_MAX_WAITING_DATAGRAMS);
}

// Lobbies and game servers are capped per user; one given up makes room for another.
TEST_F(OnlineServiceTest, LobbiesAndServersPerUserAreCapped)
{
  ServiceClient ace = SignIn("Ace");
  std::vector<uint64_t> lobbies;
  for (uint32_t i = 0; i < COS_MAX_LOBBIES_PER_USER; ++i)
    lobbies.push_back(ace.CreateLobby());
  for (uint64_t lobby : lobbies)
    EXPECT_NE(lobby, 0u);
  // One more than the cap is answered with a failure, which CreateLobby turns into 0.
  EXPECT_EQ(ace.CreateLobby(), 0u);
  ace.Post(COSWriter(ECOS_LeaveLobby).U64(lobbies[0]).Finish());
  EXPECT_NE(ace.CreateLobby(), 0u);

  // The id starts as all ones, so a missing answer cannot be taken for the 0 that means refused.
  auto createServer = [&]()
  {
    ace.Post(COSWriter(ECOS_CreateServer).U32(0).U16(8766).U16(27016).U16(0).Text("1.0").Finish());
    uint64_t server = ~uint64_t(0);
    for (const ServiceMessage& m : ace.Take())
      if (m.mKind == ECOS_ServerCreated)
        COSReader(m.mBody.data(), 8).U64(server);
    return server;
  };
  std::vector<uint64_t> servers;
  for (uint32_t i = 0; i < COS_MAX_SERVERS_PER_USER; ++i)
    servers.push_back(createServer());
  for (uint64_t server : servers)
    EXPECT_EQ(COSIdKind(server), ECOSId_GameServer);
  EXPECT_EQ(createServer(), 0u);
  // Removing one server frees its place at once, so the next request gets a real id again.
  ace.Post(COSWriter(ECOS_RemoveServer).U64(servers[0]).Finish());
  EXPECT_EQ(COSIdKind(createServer()), ECOSId_GameServer);
}

TEST_F(OnlineServiceTest, TicketsAreSingleUseAndBound)
{
  ServiceClient host = SignIn("Ace");
  ServiceClient red = SignIn("Red");
  ServiceClient kit = SignIn("Kit");
  host.Post(COSWriter(ECOS_CreateServer).U32(0).U16(8766).U16(27016).U16(0).Text("1.0").Finish());
  uint64_t server = 0;
  for (const ServiceMessage& m : host.Take())
    if (m.mKind == ECOS_ServerCreated)
      COSReader(m.mBody.data(), 8).U64(server);
  ASSERT_EQ(COSIdKind(server), ECOSId_GameServer);
  EXPECT_EQ(mService.FindServer(server)->mGamePort, 8766);

  // The answer repeats the 8 bytes of the server id before the ticket, so those are skipped.
  // Without an answer the ticket comes back empty.
  auto ticketFor = [&](ServiceClient& ioClient, uint64_t inServer)
  {
    ioClient.Post(COSWriter(ECOS_GetTicket).U64(inServer).Finish());
    std::vector<uint8_t> ticket;
    for (const ServiceMessage& m : ioClient.Take())
      if (m.mKind == ECOS_Ticket)
        ticket.assign(m.mBody.begin() + 8, m.mBody.end());
    return ticket;
  };
  // The answer holds the server id and the user id, 8 bytes each, so the verdict is at index 16.
  // The value 0xFF stands for no answer at all, which keeps silence apart from a refusal of 0.
  auto check = [&](ServiceClient& ioChecker, uint64_t inServer, uint64_t inUser, const std::vector<uint8_t>& inTicket)
  {
    ioChecker.Post(COSWriter(ECOS_CheckTicket).U64(inServer).U64(inUser).Raw(inTicket.data(), 16).Finish());
    for (const ServiceMessage& m : ioChecker.Take())
      if (m.mKind == ECOS_TicketResult)
        return m.mBody.at(16);
    return uint8_t(0xFF);
  };
  const std::vector<uint8_t> redTicket = ticketFor(red, server);
  // Asked for under a different server id, so it must not be accepted for the real server.
  const std::vector<uint8_t> otherServer = ticketFor(kit, server + 1);
  const std::vector<uint8_t> kitTicket = ticketFor(kit, server);
  ASSERT_EQ(redTicket.size(), 16u);
  EXPECT_NE(redTicket, kitTicket);
  struct Case
  {
    const char* mWhat;
    ServiceClient* mChecker;
    uint64_t mUser;
    const std::vector<uint8_t>* mTicket;
    uint8_t mApproved;
  };
  // The rows depend on their order. Red's ticket is refused twice, for the wrong user and for the
  // wrong checker, and must still be good afterwards: a failed check does not spend it. The
  // approval does, so the same check then fails. Kit's ticket is unaffected by the refusal of
  // Kit's other one.
  const Case cases[] = {
      {"someone else's ticket", &host, kit.mUser, &redTicket, 0},
      {"checked by a non-owner", &kit, red.mUser, &redTicket, 0},
      {"for another server", &host, kit.mUser, &otherServer, 0},
      {"the right one", &host, red.mUser, &redTicket, 1},
      {"spent", &host, red.mUser, &redTicket, 0},
      {"the other right one", &host, kit.mUser, &kitTicket, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(check(*c.mChecker, server, c.mUser, *c.mTicket), c.mApproved) << c.mWhat;
}

TEST_F(OnlineServiceTest, PersonaChangeReachesSelfAndLobbyMembersOnly)
{
  ServiceClient ace = SignIn("Ace");
  ServiceClient red = SignIn("Red");
  ServiceClient kit = SignIn("Kit");
  const uint64_t lobby = ace.CreateLobby();
  red.Post(COSWriter(ECOS_JoinLobby).U64(lobby).Finish());
  // Clears the messages from creating and joining, so the lists below hold just what the new name
  // caused.
  ace.Take();
  red.Take();
  ace.Post(COSWriter(ECOS_SetPersona).Text("Ace2").Finish());
  EXPECT_EQ(ace.Kinds(), (std::vector<uint8_t>{ECOS_PersonaChange}));
  EXPECT_EQ(red.Kinds(), (std::vector<uint8_t>{ECOS_PersonaChange}));
  // Kit is signed in but shares no lobby with Ace.
  EXPECT_TRUE(kit.Kinds().empty());
  // The id still comes from the name given at sign-in; a new persona does not change who the user
  // is.
  EXPECT_EQ(mService.UserOf(ace.mPeer), COOnlineService::UserIdForName("Ace"));
}

TEST_F(OnlineServiceTest, MalformedMessagesDropTheClient)
{
  // Gives the braced byte list in the table a vector type.
  auto raw = [](std::vector<uint8_t> inBytes) { return inBytes; };
  struct Case
  {
    const char* mWhat;
    std::vector<uint8_t> mBytes;
  };
  // A message is four length bytes, lowest first, then the kind and the body, and the length
  // counts the body alone. Cut to 9 bytes, this is 4 + 1 + 4: complete to the framer, yet too
  // short for the lobby id.
  const std::vector<uint8_t> truncated = [] {
    std::vector<uint8_t> m = COSWriter(ECOS_JoinLobby).U64(1).Finish();
    m[0] = 4;  // the body says 4 bytes: a u64 cannot be read
    m.resize(9);
    return m;
  }();
  // The oversize row is refused on its length of 65535 alone, as no body follows. The last row
  // promises two filters and holds one pair.
  const Case cases[] = {
      {"unknown kind", COSWriter(0x7E).Finish()},
      {"a reply kind", COSWriter(ECOS_Welcome).U64(1).Finish()},
      {"short body", truncated},
      {"trailing bytes", COSWriter(ECOS_LeaveLobby).U64(1).U8(0).Finish()},
      {"oversize length", raw({0xFF, 0xFF, 0x00, 0x00, ECOS_LeaveLobby})},
      {"second hello", COSWriter(ECOS_Hello).Text("Again").Finish()},
      {"empty persona", COSWriter(ECOS_SetPersona).Text("").Finish()},
      {"long persona", COSWriter(ECOS_SetPersona).Text(std::string(COS_MAX_NAME + 1, 'n')).Finish()},
      {"filter list cut short", COSWriter(ECOS_RequestLobbies).U8(2).Text("a").Text("b").Finish()},
  };
  for (const Case& c : cases)
  {
    ServiceClient host = SignIn("Host");
    const uint64_t lobby = host.CreateLobby();
    ServiceClient bad = SignIn("Bad");
    // Bad joins first, so that the drop can be seen to take it out of the lobby as well.
    bad.Post(COSWriter(ECOS_JoinLobby).U64(lobby).Finish());
    // Called directly, since Post would hide the result.
    EXPECT_FALSE(mService.Receive(bad.mPeer, c.mBytes.data(), uint32_t(c.mBytes.size()))) << c.mWhat;
    EXPECT_FALSE(mService.IsConnected(bad.mPeer)) << c.mWhat;
    EXPECT_EQ(mService.FindLobby(lobby)->mMembers, (std::vector<uint64_t>{host.mUser})) << c.mWhat;
    // Frees the name for the next round's sign-in. Bad's name is free already, because the service
    // dropped that client.
    mService.RemovePeer(host.mPeer);
  }
  // Before signing in, nothing but Hello is taken.
  ServiceClient anonymous{&mService, mService.AddPeer(kOnlineLoopback), 0};
  // The message is well formed and would open a lobby for a signed-in client, so only the missing
  // Hello can be the cause.
  const std::vector<uint8_t> create = COSWriter(ECOS_CreateLobby).U8(4).Finish();
  EXPECT_FALSE(mService.Receive(anonymous.mPeer, create.data(), uint32_t(create.size())));
}

TEST_F(OnlineServiceTest, MessagesSplitAcrossReadsAreWhole)
{
  ServiceClient ace = SignIn("Ace");
  const std::vector<uint8_t> create = COSWriter(ECOS_CreateLobby).U8(12).Finish();
  // The message has 6 bytes: four of length, the kind and the number of places. Each call must
  // succeed, because an incomplete message is not an error, and the request is carried out once,
  // when the last byte is in.
  for (uint8_t byte : create)
    ASSERT_TRUE(mService.Receive(ace.mPeer, &byte, 1));
  EXPECT_EQ(ace.Kinds(), (std::vector<uint8_t>{ECOS_LobbyState, ECOS_LobbyCreated, ECOS_LobbyEnter}));
}
}  // namespace
