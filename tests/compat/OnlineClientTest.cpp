// The online client against the in-process service: events only inside Pump, the lobby data
// and game server a search hands back, the relay, and the refusals (environment, malformed
// service messages).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "compat/CompatOnline.h"

namespace
{
// Writes each callback down as a short text, so that one comparison checks which events came, in
// what order and with what values. The ids of the last lobby and server are kept because the tests
// need them for later calls.
struct Recorder : COOnlineEvents
{
  std::vector<std::string> mEvents;
  uint64_t mLobby = 0;
  uint64_t mServer = 0;
  void OnLobbyCreated(bool inOk, uint64_t inLobby) override
  {
    mEvents.push_back(inOk ? "created" : "creation failed");
    mLobby = inLobby;
  }
  void OnLobbyEnter(uint64_t, uint8_t inResponse) override { mEvents.push_back("enter " + std::to_string(inResponse)); }
  void OnLobbyChatUpdate(uint64_t, uint64_t, uint64_t, uint8_t inBits) override
  {
    mEvents.push_back("chat " + std::to_string(inBits));
  }
  void OnLobbyMatchList(uint32_t inCount) override { mEvents.push_back("list " + std::to_string(inCount)); }
  void OnServerCreated(uint64_t inServer) override
  {
    mEvents.push_back("server");
    mServer = inServer;
  }
};

TEST(OnlineClientTest, HostPublishesAndSearcherFindsThroughPump)
{
  COOnlineService service;
  COOnlineClient host, searcher;
  Recorder hostEvents, searcherEvents;
  host.SetEvents(&hostEvents);
  searcher.SetEvents(&searcherEvents);
  ASSERT_TRUE(host.AttachInProcess(&service, "Ace"));
  ASSERT_TRUE(searcher.AttachInProcess(&service, "Red"));
  // The id follows from the name alone, so other code can work it out without asking the service.
  EXPECT_EQ(host.GetUserID(), COOnlineService::UserIdForName("Ace"));

  host.CreateLobby(12);
  host.CreateGameServer(0, 8766, 27016, 0, "1");
  EXPECT_TRUE(hostEvents.mEvents.empty());  // nothing before the pump
  ASSERT_TRUE(host.Pump());
  // Creating a lobby also enters its creator, hence two events for the one call. The server's
  // event follows because it was asked for second.
  EXPECT_EQ(hostEvents.mEvents, (std::vector<std::string>{"created", "enter 1", "server"}));
  host.SetLobbyData(hostEvents.mLobby, "buildNumber", "1");
  host.SetLobbyData(hostEvents.mLobby, "map", "Alpha");
  // The server is published by its id alone, with the address and port left at zero.
  host.SetLobbyGameServer(hostEvents.mLobby, 0, 0, hostEvents.mServer);
  host.Pump();
  EXPECT_EQ(host.GetLobbyOwner(hostEvents.mLobby), host.GetUserID());
  EXPECT_STREQ(host.GetLobbyData(hostEvents.mLobby, "map"), "Alpha");

  searcher.AddRequestLobbyListFilter("buildNumber", "1");
  searcher.RequestLobbyList();
  searcher.Pump();
  ASSERT_EQ(searcherEvents.mEvents, (std::vector<std::string>{"list 1"}));
  const uint64_t lobby = searcher.GetLobbyByIndex(0);
  EXPECT_EQ(lobby, hostEvents.mLobby);
  // An index past the end of the list gives 0, which is no lobby's id.
  EXPECT_EQ(searcher.GetLobbyByIndex(1), 0u);
  uint64_t server = 0;
  uint16_t port = 1;
  // The address is not wanted here, and null is accepted for it.
  ASSERT_TRUE(searcher.GetLobbyGameServer(lobby, nullptr, &port, &server));
  EXPECT_EQ(server, hostEvents.mServer);
  EXPECT_STREQ(searcher.GetLobbyData(lobby, "map"), "Alpha");
  // A missing key reads as an empty string and not as null, so callers can compare the result
  // directly.
  EXPECT_STREQ(searcher.GetLobbyData(lobby, "absent"), "");
  // Filters are spent by the request: the next search is unfiltered.
  searcher.RequestLobbyList();
  searcher.Pump();
  EXPECT_EQ(searcherEvents.mEvents.back(), "list 1");

  searcher.JoinLobby(lobby);
  searcher.Pump();
  // The host is pumped after the searcher, because the searcher's entry is what causes the host's
  // chat event.
  host.Pump();
  EXPECT_EQ(searcherEvents.mEvents.back(), "enter 1");
  EXPECT_EQ(hostEvents.mEvents.back(), "chat 1");
  EXPECT_STREQ(host.GetFriendPersonaName(searcher.GetUserID()), "Red");
  EXPECT_STREQ(searcher.GetFriendPersonaName(host.GetUserID()), "Ace");
}

TEST(OnlineClientTest, RelayDeliversWithTheSender)
{
  COOnlineService service;
  COOnlineClient ace, red;
  ASSERT_TRUE(ace.AttachInProcess(&service, "Ace"));
  ASSERT_TRUE(red.AttachInProcess(&service, "Red"));
  const char text[] = "hello";
  // Five bytes are sent, without the terminating zero of the literal.
  ASSERT_TRUE(ace.SendP2P(red.GetUserID(), text, 5, 2));
  uint32_t size = 0;
  // The datagram has been sent, but the receiver does not see it before its own Pump.
  EXPECT_FALSE(red.IsP2PAvailable(&size));
  red.Pump();
  ASSERT_TRUE(red.IsP2PAvailable(&size));
  EXPECT_EQ(size, 5u);
  char buffer[3];
  uint32_t read = 0;
  uint64_t from = 0;
  // A read uses up the whole datagram even when the buffer is smaller: three bytes of "hello" are
  // copied, the other two are lost, and the next read finds nothing.
  ASSERT_TRUE(red.ReadP2P(buffer, sizeof(buffer), &read, &from));
  EXPECT_EQ(read, 3u);  // cut to the caller's buffer
  EXPECT_EQ(from, ace.GetUserID());
  EXPECT_FALSE(red.ReadP2P(buffer, sizeof(buffer), &read, &from));
}

TEST(OnlineClientTest, OnlyALoopbackServiceIsReached)
{
  struct Case
  {
    const char* mAddress;
    const char* mUser;
  };
  // Refused in turn are a missing address, a missing user, an address outside loopback, a host
  // name in place of a numeric address, an empty port, a port above 65535 and an empty user. The
  // last row is well formed and fails only when connecting.
  const Case cases[] = {{nullptr, "Ace"},          {"127.0.0.1:1", nullptr},  {"10.0.0.1:4000", "Ace"},
                        {"localhost:4000", "Ace"}, {"127.0.0.1:", "Ace"},      {"127.0.0.1:70000", "Ace"},
                        {"127.0.0.1:1", ""},       {"127.0.0.1:1", "Ace"}};  // the last: nobody listens
  for (const Case& c : cases)
  {
    // A null has to remove the variable, or the value from the row before would still be set.
    c.mAddress ? setenv("ZARNITH_ONLINE", c.mAddress, 1) : unsetenv("ZARNITH_ONLINE");
    c.mUser ? setenv("ZARNITH_ONLINE_USER", c.mUser, 1) : unsetenv("ZARNITH_ONLINE_USER");
    EXPECT_FALSE(COInitFromEnvironment()) << (c.mAddress ? c.mAddress : "(unset)");
    EXPECT_EQ(gCOOnline, nullptr);
  }
  // The environment belongs to the whole process, so it is cleared for the tests that run later.
  unsetenv("ZARNITH_ONLINE");
  unsetenv("ZARNITH_ONLINE_USER");
  const char datagram[] = "x";
  // With no client set up, sending has to report failure and not rely on gCOOnline.
  EXPECT_FALSE(COSendP2PPacket(COOnlineService::UserIdForName("Red"), datagram, 1, 2));
}

TEST(OnlineClientTest, MalformedServiceMessagesAreRefused)
{
  struct Case
  {
    const char* mWhat;
    std::vector<uint8_t> mMessage;
  };
  // An id carries its kind in the top byte, so the two id rows differ from good messages in that
  // byte. The short enter lacks its response byte, the list promises three lobbies and holds none,
  // and the ticket has 4 of its 16 bytes.
  const Case cases[] = {
      {"unknown kind", COSWriter(0x70).Finish()},
      {"a request kind", COSWriter(ECOS_Hello).Text("x").Finish()},
      {"welcome for a lobby id", COSWriter(ECOS_Welcome).U64(uint64_t(ECOSId_Lobby) << 56 | 1).Finish()},
      {"short enter", COSWriter(ECOS_LobbyEnter).U64(1).Finish()},
      {"list longer than sent", COSWriter(ECOS_LobbyList).U16(3).Finish()},
      {"state for a user id", COSWriter(ECOS_LobbyState).U64(uint64_t(ECOSId_User) << 56 | 1).U64(0).U32(0).U16(0)
                                  .U64(0).U8(0).U8(0).Finish()},
      {"ticket cut short", COSWriter(ECOS_Ticket).U64(1).U32(0).Finish()},
  };
  for (const Case& c : cases)
  {
    COOnlineClient client;
    COSFramer framer;
    framer.Feed(c.mMessage.data(), uint32_t(c.mMessage.size()));
    uint8_t kind = 0;
    std::vector<uint8_t> body;
    // The framing itself is sound in each row, so the refusal below can only come from the kind or
    // the body.
    ASSERT_EQ(framer.Next(kind, body), 1) << c.mWhat;
    EXPECT_FALSE(client.HandleMessage(kind, body)) << c.mWhat;
  }
}
}  // namespace
