// The world's scoreboard test the window asks on Tab: allowed in an arena while the local pilot's
// HUD is the top screen, or while the scoreboard itself is up (so Tab takes it off again); not
// over another screen, in the start sector, or without a local pilot.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/ScoreBoardRouting.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIScreen.h"
#include "foundation/io/IniCache.h"
#include "tests/engine/world/GameWorldFixture.h"
#include "windows/window/HeadlessWindowManager.h"

namespace
{
class ScoreBoardRoutingTest : public ZTGameWorldTest
{
protected:
  void SetUp() override
  {
    ZTGameWorldTest::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_EQ(gWindowManager, nullptr);
    new ZUHeadlessWindowManager;
    mWindow = gWindowManager->mMainWindow;
    mHUDTemplate = MakeScreenTemplate();
    mOtherTemplate = MakeScreenTemplate();
    mPilot = AddLocalPlayer(0);
    BrainOf(mPilot)->mHUDScreenTemplate = mHUDTemplate;
    BrainOf(mPilot)->ZOLocalBrain::CreateHUDScreen();
    ASSERT_NE(BrainOf(mPilot)->mHUDScreen, nullptr);
  }

  void TearDown() override
  {
    if (mPilot && BrainOf(mPilot))
      BrainOf(mPilot)->ReleaseLocalState();
    ZFDeleteWindowManager();
    for (ZOUIScreen* screen : {mHUDTemplate, mOtherTemplate})
      if (screen)
        screen->SetIsRoot(false);
    ZTGameWorldTest::TearDown();
  }

  ZOUIScreen* MakeScreenTemplate()
  {
    ZOUIScreen* screen =
        static_cast<ZOUIScreen*>(ZFCreateObject(ZOUIScreen::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    screen->SetIsRoot(true);
    screen->SetFlags(EOF_IsTemplate);
    return screen;
  }

  ZUPlatformWindow* mWindow = nullptr;
  ZOUIScreen* mHUDTemplate = nullptr;
  ZOUIScreen* mOtherTemplate = nullptr;
  ZOAvatar* mPilot = nullptr;
};

TEST_F(ScoreBoardRoutingTest, AllowedOnlyOverThePilotsHUDInAnArenaOrToTakeTheScoreboardOff)
{
  const struct
  {
    const char* name;
    std::function<void()> arrange;
    bool allowed;
  } cases[] = {
      {"the HUD on top in an arena", [] {}, true},
      {"another screen over the HUD", [this] { mWindow->PushScreenFromTemplate(mOtherTemplate); }, false},
      {"the scoreboard up over the HUD",
       [this]
       {
         mWindow->PushScreenFromTemplate(mOtherTemplate);
         mGameLogic->mIsScoreBoardShowing = 1;
       },
       true},
      {"the start sector", [] { gIniCache.SetString(u"Config", u"Game", u"StartSector", u"FixtureArena"); },
       false},
      {"no local pilot", [this] { mUniverse->mLocalPlayerAvatars[0] = nullptr; }, false},
      {"no window", [this] { mWindow = nullptr; }, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZUPlatformWindow* const window = mWindow;
    c.arrange();
    EXPECT_EQ(ZFIsScoreBoardAllowed(mWindow), c.allowed);
    // Back to the plain state: the HUD alone on top, in an arena, with its pilot.
    mWindow = window;
    while (mWindow->GetTopScreen() && mWindow->GetTopScreen() != BrainOf(mPilot)->mHUDScreen)
      mWindow->PopScreen(1);
    mGameLogic->mIsScoreBoardShowing = 0;
    gIniCache.SetString(u"Config", u"Game", u"StartSector", u"SkirmishStart");
    mUniverse->mLocalPlayerAvatars[0] = mPilot;
  }
}
}  // namespace
