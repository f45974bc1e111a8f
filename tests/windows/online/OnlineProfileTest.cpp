// The online manager's creation, identity and per-frame owner line: the offline manager when no
// service answers, the signed-in user's id and name for every controller, and the status line
// every 10 seconds of frame time; a persona change renames only the local player's avatar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "compat/CompatOnline.h"
#include "compat/CompatOnlineService.h"
#include "engine/core/Zarnith.h"
#include "engine/world/AvatarLogic.h"
#include "foundation/core/FrameClock.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/EngineTypesFixture.h"
#include "tests/engine/world/GameWorldFixture.h"
#include "windows/online/SteamProfileManager.h"
#include "windows/online/WindowsProfileManager.h"

namespace
{
class OnlineProfileTest : public ZTEngineTypesTest
{
protected:
  void TearDown() override
  {
    ZFDeleteProfileManager();
    unsetenv("ZARNITH_ONLINE");
    unsetenv("ZARNITH_ONLINE_USER");
    ZTEngineTypesTest::TearDown();
  }
};

TEST_F(OnlineProfileTest, WithoutAServiceTheOfflineManagerRuns)
{
  struct Case
  {
    const char* mAddress;
  };
  for (const Case& c : {Case{nullptr}, Case{"10.1.2.3:4000"}, Case{"127.0.0.1:1"}})
  {
    c.mAddress ? setenv("ZARNITH_ONLINE", c.mAddress, 1) : unsetenv("ZARNITH_ONLINE");
    setenv("ZARNITH_ONLINE_USER", "Ace", 1);
    ZTestLogCapture log;
    ZFCreateProfileManager();
    EXPECT_NE(dynamic_cast<ZUWindowsProfileManager*>(gProfileManager), nullptr) << (c.mAddress ? c.mAddress : "");
    EXPECT_EQ(gCOOnline, nullptr);
    EXPECT_TRUE(std::find(log.Lines().begin(), log.Lines().end(), u"Requested steam stats....") == log.Lines().end());
    ZFDeleteProfileManager();
  }
}

TEST_F(OnlineProfileTest, IdentityIsTheSignedInUsersForEveryController)
{
  COOnlineService service;
  COOnlineClient client;
  ASSERT_TRUE(client.AttachInProcess(&service, "Ace"));
  ZUSteamProfileManager* manager = new ZUSteamProfileManager(&client);
  for (int32 controller = 0; controller < 4; ++controller)
  {
    EXPECT_EQ(manager->GetSignInState(controller), 2);
    EXPECT_EQ(manager->GetOnlineID(controller), COOnlineService::UserIdForName("Ace"));
    EXPECT_TRUE(manager->IsAllowedOnline(controller));
    ZUString name;
    manager->GetPlayerName(name, controller);
    EXPECT_EQ(std::u16string(name.GetCString()), u"Ace");
  }
  // Leaving twice finds nothing the second time.
  manager->LeaveOnlineSession();
  manager->LeaveOnlineSession();
  EXPECT_EQ(manager->mLobbyID, 0u);
  client.Disconnect();
  EXPECT_EQ(manager->GetSignInState(0), 1);
  ZFDeleteProfileManager();  // before its client goes
}

TEST_F(OnlineProfileTest, OwnerLineEveryTenSecondsOfFrameTime)
{
  COOnlineService service;
  COOnlineClient client;
  ASSERT_TRUE(client.AttachInProcess(&service, "Ace"));
  ZUSteamProfileManager* manager = new ZUSteamProfileManager(&client);
  const float savedDelta = gFrameDeltaTime;
  gFrameDeltaTime = 3.0f;
  ZTestLogCapture log;
  std::vector<int> frames;
  for (int frame = 0; frame < 9; ++frame)
  {
    const size_t before = log.Lines().size();
    manager->Update();
    for (size_t i = before; i < log.Lines().size(); ++i)
      if (log.Lines()[i] == u"LocalLobbyOwnerID: 0, SteamLobbyOwnerID: 0")
        frames.push_back(frame);
  }
  gFrameDeltaTime = savedDelta;
  // 0 - 3 < 0 logs at once; then 10 s of 3 s frames: frames 4 and 8.
  EXPECT_EQ(frames, (std::vector<int>{0, 4, 8}));
  ZFDeleteProfileManager();  // before its client goes
}

// Name changes reach the manager through the service (bit 1: the name). Only the first local
// player's avatar is renamed, and only when the change is its own user's; another player's avatar
// keeps the name the game gave it.
class OnlinePersonaTest : public ZTGameWorldTest
{
protected:
  void TearDown() override
  {
    delete mManager;  // before its clients go; the fixture's own manager stays the fixture's
    mManager = nullptr;
    ZTGameWorldTest::TearDown();
  }

  ZOAvatar* WithLogic(ZOAvatar* inAvatar, uint64 inUser, const char16_t* inName)
  {
    ZOAvatarLogic* logic = ZFCreateObjectOfClass<ZOAvatarLogic>(ZUID(), nullptr);
    logic->mAvatar = inAvatar;
    inAvatar->mAvatarLogic = logic;
    std::memcpy(inAvatar->mOnlineID.mData, &inUser, sizeof(inUser));
    inAvatar->mPlayerName = inName;
    return inAvatar;
  }

  COOnlineService mService;
  COOnlineClient mAce;
  COOnlineClient mRed;
  ZUSteamProfileManager* mManager = nullptr;
};

TEST_F(OnlinePersonaTest, OnlyTheLocalAvatarTakesItsOwnNewName)
{
  ASSERT_TRUE(mAce.AttachInProcess(&mService, "Ace"));
  ASSERT_TRUE(mRed.AttachInProcess(&mService, "Red"));
  mManager = new ZUSteamProfileManager(&mAce);
  const uint64 ace = COOnlineService::UserIdForName("Ace");
  const uint64 red = COOnlineService::UserIdForName("Red");
  ZOAvatar* local = WithLogic(AddLocalPlayer(0), ace, u"Ace");
  ZOAvatar* remote = WithLogic(MakeAvatar(true), red, u"Red");
  // Red shares Ace's lobby, so Red's changes reach Ace's manager too.
  mAce.CreateLobby(12);
  mAce.Pump();
  ASSERT_NE(mManager->mLobbyID, 0u);
  mRed.JoinLobby(mManager->mLobbyID);
  mRed.Pump();
  mAce.Pump();

  struct Case
  {
    const char* mWhat;
    COOnlineClient* mRenamed;  // through the service; null: the change below comes directly
    const char* mNewName;
    uint64 mDirectUser;
    uint8_t mDirectBits;
    const char16_t* mLocalAfter;
  } const cases[] = {
      {"Ace renames", &mAce, "Ace Two", 0, 0, u"Ace Two"},
      {"Red renames", &mRed, "Red Two", 0, 0, u"Ace Two"},
      {"Ace renames, the change without the name bit", nullptr, "Ace Three", ace, 2, u"Ace Two"},
      {"Ace's name bit again", nullptr, nullptr, ace, 1 | 2, u"Ace Three"},
      {"a user of no avatar here", nullptr, nullptr, (uint64(1) << 56) | 77, 1, u"Ace Three"},
  };
  for (const Case& c : cases)
  {
    if (c.mNewName)
      (c.mRenamed ? c.mRenamed : &mAce)->SetPersonaName(c.mNewName);
    if (c.mRenamed)
    {
      mRed.Pump();
      mAce.Pump();
    }
    else
    {
      // The service's answer to the rename is read without its event, which is handled by hand.
      mAce.SetEvents(nullptr);
      mAce.Pump();
      mAce.SetEvents(mManager);
      mManager->OnPersonaChange(c.mDirectUser, c.mDirectBits);
    }
    EXPECT_EQ(std::u16string(local->mPlayerName.GetCString()), c.mLocalAfter) << c.mWhat;
    EXPECT_EQ(std::u16string(remote->mPlayerName.GetCString()), u"Red") << c.mWhat;
  }
}
}  // namespace
