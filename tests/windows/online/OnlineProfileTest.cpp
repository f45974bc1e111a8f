// The online manager's creation, identity and per-frame owner line: the offline manager when no
// service answers, the signed-in user's id and name for every controller, and the status line
// every 10 seconds of frame time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "compat/CompatOnline.h"
#include "engine/core/Zarnith.h"
#include "foundation/core/FrameClock.h"
#include "tests/common/LogCapture.h"
#include "tests/engine/EngineTypesFixture.h"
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
}  // namespace
