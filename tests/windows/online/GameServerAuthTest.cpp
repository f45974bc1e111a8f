// The game server's identity in the HELLO answer, the ticket a client asks for, the host's
// verdicts and the client's answer to them, against the in-process service.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compat/CompatOnline.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetAddress.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetManager.h"
#include "engine/net/PacketStream.h"
#include "engine/world/GameConfiguration.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/EngineTypesFixture.h"
#include "windows/online/SteamProfileManager.h"

namespace
{
// Kept outside the fixture because the responder is a plain function with no object to write to.
std::vector<std::u16string> sAuthBoxes;

int RecordAuthBox(const ZChar* inText, const ZChar*, uint32)
{
  sAuthBoxes.push_back(inText);
  return 1;
}

// Runs one profile manager against a service inside the process, playing the host in some tests
// and the client in others. Update carries the service's answers to the profile, so tests call it
// after a request and before they look at the result. Message boxes are recorded instead of shown.
class GameServerAuthTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    StartEngineObject();
    // The client must be attached before the profile is built on it.
    ASSERT_TRUE(mClient.AttachInProcess(&mService, "Ace"));
    mProfile = new ZUSteamProfileManager(&mClient);
    sAuthBoxes.clear();
    ZFSetMessageBoxResponder(RecordAuthBox);
  }

  // The profile goes while its client still exists, and the engine object is unrooted before the
  // global that reaches it is cleared. Both happen before the base fixture is torn down.
  void TearDown() override
  {
    ZFSetMessageBoxResponder(nullptr);
    delete mProfile;
    mProfile = nullptr;
    if (gZarnith)
    {
      gZarnith->SetIsRoot(false);
      gZarnith = nullptr;
    }
    ZTEngineTypesTest::TearDown();
  }

  // Returns the server block as bytes, copied because the stream ends with this function.
  std::vector<uint8> Written()
  {
    ZUPacketOutputStream stream(64);
    mProfile->WriteServerInfo(stream);
    return std::vector<uint8>(stream.GetData(), stream.GetData() + stream.GetSize());
  }

  // Declared before the client, so it is destroyed after it.
  COOnlineService mService;
  COOnlineClient mClient;
  ZUSteamProfileManager* mProfile = nullptr;
};

TEST_F(GameServerAuthTest, ServerIdentityBlock)
{
  // Without a game server the block is a single 32-bit zero.
  EXPECT_EQ(Written(), (std::vector<uint8>{0, 0, 0, 0}));
  mClient.CreateGameServer(0, 8766, 27016, 1, "1");
  // The server's ID is expected only after this, not straight after CreateGameServer.
  mProfile->Update();
  ASSERT_NE(mProfile->mGameServerID, 0u);
  const std::vector<uint8> block = Written();
  // Flag, ID and secure value: 4 + 8 + 4 bytes. They must be read back in that order.
  ASSERT_EQ(block.size(), 16u);
  ZUBasePacketInputStream in(block.data(), uint32(block.size()), nullptr);
  uint32 has = 0, secure = 0;
  uint64 server = 0;
  in.Serialize32Bits(has).Serialize64Bits(server).Serialize32Bits(secure);
  EXPECT_EQ(has, 1u);
  EXPECT_EQ(server, mProfile->mGameServerID);
  EXPECT_EQ(secure, 1u);
  // The parameters are only recorded.
  EXPECT_EQ(mService.FindServer(server)->mGamePort, 8766);
  EXPECT_EQ(mService.FindServer(server)->mQueryPort, 27016);
}

TEST_F(GameServerAuthTest, ReadingTheIdentityStartsTheTicketExchange)
{
  struct Case
  {
    uint32 mSecure;
    int32 mIsSecure;
  };
  // Only the value 1 counts as secure; 0xFFFFFFFF is not taken as true. The later passes also show
  // that a new identity is accepted while the state is already 1.
  for (const Case& c : {Case{1, 1}, Case{0, 0}, Case{0xFFFFFFFFu, 0}})
  {
    ZUPacketOutputStream stream(32);
    uint64 server = (uint64(2) << 56) | 9;
    // ReadServerInfo starts at the ID, so the leading flag that WriteServerInfo puts before it is
    // left out here.
    stream.Serialize64Bits(server);
    stream.Write32Bits(c.mSecure);
    ZUBasePacketInputStream in(stream.GetData(), uint32(stream.GetSize()), nullptr);
    mProfile->ReadServerInfo(in);
    EXPECT_EQ(mProfile->mGameServerSteamID, server);
    EXPECT_EQ(mProfile->mClientAuthState, 1);
    EXPECT_EQ(mProfile->mServerIsSecure, c.mIsSecure) << c.mSecure;
    mProfile->Update();  // the ticket arrives; without a host connection it stays here
    EXPECT_EQ(mProfile->mClientAuthState, 1);
  }
}

TEST_F(GameServerAuthTest, VerdictsForAPlayerWhoIsGoneAreOnlyLogged)
{
  mClient.CreateGameServer(0, 8766, 27016, 1, "1");
  mProfile->Update();
  const uint64 server = mProfile->mGameServerID;
  struct Case
  {
    uint64 mServer;
    bool mApproved;
    std::vector<std::u16string> mLines;
  };
  // The log shows only the low 32 bits of the ID: 0x1234 is 4660.
  const uint64 user = (uint64(1) << 56) | 0x1234;
  // An approval logs its completion and then the warning, a refusal only the warning. A verdict
  // for another server's ID is dropped without a line.
  const Case cases[] = {
      {server, true,
       {u"Auth completed for client 4660\n",
        u"Warning: Completed auth process for steamID: 4660, but I am no longer connected to them!"}},
      {server, false, {u"Warning: Completed auth process for steamID: 4660, but I am no longer connected to them!"}},
      {server + 1, true, {}},
  };
  for (const Case& c : cases)
  {
    ZTestLogCapture log;
    mProfile->OnTicketResult(c.mServer, user, c.mApproved);
    EXPECT_EQ(log.Lines(), c.mLines);
  }
}

TEST_F(GameServerAuthTest, TheClientAnswersTheHostsVerdict)
{
  struct Case
  {
    uint32 mApproved;
    int32 mState;
    bool mBox;
    const char16_t* mLine;
  };
  // Any value but 0 is an approval, as the 7 shows. A refusal returns the state to 0, shows one
  // box and clears the lobby.
  const Case cases[] = {{1, 2, false, u"We're in!"},
                        {7, 2, false, u"We're in!"},
                        {0, 0, true, u"Connection failure.\nMultiplayer authentication failed\n"}};
  for (const Case& c : cases)
  {
    sAuthBoxes.clear();
    // Puts the profile back to waiting for a verdict, since the case before has moved the state
    // on.
    mProfile->mClientAuthState = 1;
    // Must not be 0, or leaving the lobby could not be told from never having been in one.
    mProfile->mLobbyID = (uint64(3) << 56) | 1;
    ZUPacketOutputStream stream(8);
    stream.Write32Bits(c.mApproved);
    ZUBasePacketInputStream in(stream.GetData(), uint32(stream.GetSize()), nullptr);
    ZTestLogCapture log;
    mProfile->HandleAuthResultPacket(in);
    EXPECT_EQ(mProfile->mClientAuthState, c.mState) << c.mApproved;
    EXPECT_TRUE(std::find(log.Lines().begin(), log.Lines().end(), c.mLine) != log.Lines().end()) << c.mApproved;
    EXPECT_EQ(sAuthBoxes.size(), c.mBox ? 1u : 0u);
    EXPECT_EQ(mProfile->mLobbyID == 0, c.mBox) << c.mApproved;
  }
  // Relies on the refused case being the last in the table: the boxes are emptied before each
  // case, so after an approval there would be no last element to read.
  EXPECT_EQ(sAuthBoxes.back(), u"You failed to auth into the server, so you were disconnected. (VAC-banned?)");
}
}  // namespace

namespace
{
// Unlike the verdicts for a player who is gone, these find a connection under the user's ID. A
// refusal marks it to be severed and logs the player; the connection itself is still there to be
// checked afterwards.
TEST_F(GameServerAuthTest, ARefusedPlayerIsToldAndLetGo)
{
  mClient.CreateGameServer(0, 8766, 27016, 1, "1");
  mProfile->Update();
  // The verdict looks for the player among this manager's connections, so it must exist first.
  ZUNetManager::Create();
  ASSERT_NE(ZUNetManager::sInstance, nullptr);
  struct Case
  {
    uint64 mUser;
    bool mApproved;
    int32 mSevered;
  };
  const Case cases[] = {{(uint64(1) << 56) | 21, true, 0}, {(uint64(1) << 56) | 22, false, 1}};
  for (const Case& c : cases)
  {
    NetAddress address;
    // Set takes the ID through a pointer, and the case is const, so a local copy is needed.
    uint64 user = c.mUser;
    address.Set(&user, ENA_UserID);
    ZUNetConnection* connection = ZUNetManager::sInstance->AddConnection(address);
    ASSERT_NE(connection, nullptr);
    ZTestLogCapture log;
    mProfile->OnTicketResult(mProfile->mGameServerID, c.mUser, c.mApproved);
    EXPECT_EQ(connection->mShouldSeverMe, c.mSevered) << c.mApproved;
    // The line carries the low 32 bits of the ID, so 22 for the refused player.
    const bool logged = std::find(log.Lines().begin(), log.Lines().end(),
                                  ZUString::Format(u"Refused player %u: disconnecting", uint32(c.mUser)).GetCString()) !=
                        log.Lines().end();
    EXPECT_EQ(logged, c.mSevered == 1);
  }
  ZUNetManager::Destroy();
}
}  // namespace
