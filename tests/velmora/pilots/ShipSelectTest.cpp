// The ship selection's stand-in: the frame after the screen opens, the ship template named by
// ZARNITH_TEST_SHIP is chosen for the pilot and the screen closes; otherwise the pilot waits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/Zarnith.h"
#include "tests/velmora/pilots/PilotFixture.h"

namespace
{
class ShipSelectTest : public ZTPilotTest
{
public:
  void SetUp() override
  {
    ZTPilotTest::SetUp();
    if (HasFatalFailure())
      return;
    mScreen = MakeScreenTemplate();
    mBrain->mShipSelectScreens.Append(mScreen);
    mTemplate = static_cast<SkirmishShip*>(ZFCreateObject(SkirmishShip::sClass, ZUID(u"ChosenShip", 1),
                                                            mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
    mTemplate->SetFlags(EOF_IsTemplate);
    mAvatar->mMainEntity = nullptr;
  }
  void TearDown() override
  {
    unsetenv("ZARNITH_TEST_SHIP");
    ZTPilotTest::TearDown();
  }

  void SetTestShip(const ZUString& inPath)
  {
    std::string narrow;
    for (const ZChar* p = inPath.GetCString(); *p; ++p)
      narrow.push_back(static_cast<char>(*p));
    setenv("ZARNITH_TEST_SHIP", narrow.c_str(), 1);
  }

  ZOUIScreen* mScreen = nullptr;
  SkirmishShip* mTemplate = nullptr;
};

TEST_F(ShipSelectTest, TheNamedShipIsChosenTheFrameAfter)
{
  SetTestShip(mTemplate->GetFullPath());
  mBrain->ShowShipSelect();
  ASSERT_EQ(mBrain->IsShipSelectScreenUp(), 1);
  // The same frame: the screen stays.
  ZFTickShipSelectStandIn(mBrain);
  EXPECT_EQ(mBrain->IsShipSelectScreenUp(), 1);
  ++mEngine->mFrameCount;
  ZFTickShipSelectStandIn(mBrain);
  EXPECT_EQ(mBrain->mDesiredShipTemplate, mTemplate);
  EXPECT_EQ(mBrain->mCurrentlyShipSelecting, 0);
  EXPECT_EQ(mBrain->IsShipSelectScreenUp(), 0);
  EXPECT_EQ(mView->GetTopScreen(), mBrain->mHUDScreen);
}

TEST_F(ShipSelectTest, WithoutAShipTemplateThePilotWaits)
{
  const struct
  {
    const char* value;
  } cases[] = {{nullptr}, {""}, {"NoSuchContainer.Nothing"}};
  for (const auto& c : cases)
  {
    if (c.value)
      setenv("ZARNITH_TEST_SHIP", c.value, 1);
    else
      unsetenv("ZARNITH_TEST_SHIP");
    mBrain->ShowShipSelect();
    ++mEngine->mFrameCount;
    ZFTickShipSelectStandIn(mBrain);
    EXPECT_EQ(mBrain->mDesiredShipTemplate, nullptr);
    EXPECT_EQ(mBrain->mCurrentlyShipSelecting, 1);
    EXPECT_EQ(mBrain->IsShipSelectScreenUp(), 1);
  }
  // A template that is not a ship is no choice either.
  SetTestShip(mHUDTemplate->GetFullPath());
  mBrain->ShowShipSelect();
  ++mEngine->mFrameCount;
  ZFTickShipSelectStandIn(mBrain);
  EXPECT_EQ(mBrain->mDesiredShipTemplate, nullptr);
}
}  // namespace
