// The online manager's voice connections: the host's own avatar takes the first connection, a
// local-network avatar is reached at its address and listen port, any other by its online id;
// a connection that exists is taken, a missing one is made once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "compat/CompatOnline.h"
#include "compat/CompatOnlineService.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetAddress.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetFunctions.h"
#include "engine/net/NetManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/GameConfiguration.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/EngineTypesFixture.h"
#include "windows/online/SteamProfileManager.h"

namespace
{
class VoiceConnectionTest : public ZTEngineTypesTest
{
protected:
  void SetUp() override
  {
    ZTEngineTypesTest::SetUp();
    StartEngineObject();
    ASSERT_TRUE(mClient.AttachInProcess(&mService, "Ace"));
    mProfile = new ZUSteamProfileManager(&mClient);
    ZUNetManager::Create();
    ASSERT_NE(ZUNetManager::sInstance, nullptr);
  }
  void TearDown() override
  {
    ZUNetManager::Destroy();
    ZFDeleteProfileManager();
    mClient.Disconnect();
    if (gZarnith)
    {
      gZarnith->SetIsRoot(false);
      gZarnith = nullptr;
    }
    ZTEngineTypesTest::TearDown();
  }
  static bool Logged(const ZTestLogCapture& inLog, const ZUString& inLine)
  {
    return std::find(inLog.Lines().begin(), inLog.Lines().end(), std::u16string(inLine.GetCString())) !=
           inLog.Lines().end();
  }
  COOnlineService mService;
  COOnlineClient mClient;
  ZUSteamProfileManager* mProfile = nullptr;
};

TEST_F(VoiceConnectionTest, TheThreeWaysToAVoiceConnection)
{
  ZUNetManager* manager = ZUNetManager::sInstance;
  uint64 hostUser = (uint64(1) << 56) | 5;
  NetAddress hostAddress;
  hostAddress.Set(&hostUser, ENA_UserID);
  ZUNetConnection* host = manager->AddConnection(hostAddress);
  ASSERT_NE(host, nullptr);

  // The host's avatar has no address bytes: the first connection, whatever the game.
  ZOAvatar* hostAvatar = ZFCreateObjectOfClass<ZOAvatar>(ZUID(), nullptr);
  ASSERT_NE(hostAvatar, nullptr);
  hostAvatar->mPlayerName = ZUString(u"Boss");
  {
    ZTestLogCapture log;
    mProfile->CreateVoiceConnectionForAvatar(hostAvatar);
    EXPECT_EQ(hostAvatar->mConnection, host);
    EXPECT_TRUE(Logged(log, ZUString(u"Got the server's avatar 'Boss', hooking up connection")));
  }

  // A local-network game: the address record and the listen port.
  gZarnith->mNextGame->mIsSystemLink = 1;
  ZOAvatar* lan = ZFCreateObjectOfClass<ZOAvatar>(ZUID(), nullptr);
  lan->mPlayerName = ZUString(u"Lan");
  const NetAddress record = ZFNetAddressFromString(u"127.0.0.1", 4000);
  const uint8* bytes = reinterpret_cast<const uint8*>(&record);
  for (size_t i = 0; i < sizeof(NetAddress); ++i)
    lan->mIPAddress.Append(bytes[i]);
  lan->mListenPort = 29123;
  {
    ZTestLogCapture log;
    mProfile->CreateVoiceConnectionForAvatar(lan);
    ASSERT_NE(lan->mConnection, nullptr);
    EXPECT_TRUE(lan->mConnection->mAddress.Equals(ZFNetAddressFromString(u"127.0.0.1", 29123)));
    EXPECT_TRUE(Logged(log, ZUString::Format(u"Avatar 'Lan' has IP: %ls", record.ToString().GetCString())));
  }
  // A record of another size from a peer is no address: nothing is made.
  ZOAvatar* bad = ZFCreateObjectOfClass<ZOAvatar>(ZUID(), nullptr);
  bad->mIPAddress.Append(uint8(1));
  const int32 before = manager->mConnections.GetLength();
  mProfile->CreateVoiceConnectionForAvatar(bad);
  EXPECT_EQ(bad->mConnection, nullptr);
  EXPECT_EQ(manager->mConnections.GetLength(), before);

  // Online: the online id's first 64 bits; made once, then found.
  gZarnith->mNextGame->mIsSystemLink = 0;
  ZOAvatar* online = ZFCreateObjectOfClass<ZOAvatar>(ZUID(), nullptr);
  online->mPlayerName = ZUString(u"Web");
  for (int i = 0; i < 8; ++i)
    online->mOnlineID.mData[i] = uint8(0x10 + i);
  online->mIPAddress.Append(uint8(0));
  const uint64 id = ZFGetOnlineIdNumber(online->mOnlineID);
  for (int round = 0; round < 2; ++round)
  {
    ZTestLogCapture log;
    online->mConnection = nullptr;
    mProfile->CreateVoiceConnectionForAvatar(online);
    ASSERT_NE(online->mConnection, nullptr);
    EXPECT_EQ(online->mConnection->mAddress.mType, uint32(ENA_UserID));
    EXPECT_EQ(uint64(online->mConnection->mAddress.mUserID.mUserIDHigh) << 32 |
                  online->mConnection->mAddress.mUserID.mUserIDLow,
              id);
    EXPECT_TRUE(Logged(log, ZUString::Format(u"Avatar 'Web' has Steam ID: %I64d", int64(id))));
    EXPECT_EQ(manager->mConnections.GetLength(), before + 1) << "round " << round;
  }
}
}  // namespace
