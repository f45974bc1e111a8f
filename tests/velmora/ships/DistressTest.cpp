// The distress signal: low health or a crowd of enemies, checked at its own interval, and the
// warning sounds for the ship's own side on this machine.
#include <gtest/gtest.h>

#include "tests/velmora/ships/ShipFlightFixture.h"

namespace
{
class DistressTest : public ZTShipFlightTest
{
protected:
  // Threshold 25 %, crowd within 100 every 2 s, more than one enemy per friend, sounds heard
  // within 100 down to half volume next to the ship, at most one every 5 s.
  static void Configure(SkirmishShip* ioShip)
  {
    ioShip->mDistressHealthThresholdPercentage = 0.25f;
    ioShip->mDistressOverwhelmProximity = 100.0f;
    ioShip->mDistressOverwhelmCheckInterval = 2.0f;
    ioShip->mDistressOverwhelmRatioThreshold = 1.0f;
    ioShip->mDistressSoundMaxRange = 100.0f;
    ioShip->mDistressSoundMinVolume = 0.5f;
    ioShip->mDistressDelayBetweenSounds = 5.0f;
  }

  static float Volume(int32 inIndex)
  {
    return static_cast<ZTRecordingSource*>(gAudioDriver->mSources[inIndex])->mVolume;
  }
};

TEST_F(DistressTest, LowHealthOrACrowdOfEnemies)
{
  struct Case
  {
    const char* name;
    float health;
    int32 enemiesNear;
    int32 friendsNear;
    int32 enemiesFar;
    bool checkDue;
    bool wasInDistress;
    bool expected;
  };
  const Case cases[] = {
      {"20 % health: at once", 20.0f, 0, 0, 0, false, false, true},
      {"30 %, alone", 30.0f, 0, 0, 0, true, false, false},
      {"30 %, two enemies near", 30.0f, 2, 0, 0, true, false, true},
      {"30 %, two enemies and a friend: not more than one per friend", 30.0f, 2, 1, 0, true, false, false},
      {"30 %, enemies far away", 30.0f, 0, 0, 3, true, false, false},
      {"between checks the last answer stands", 30.0f, 0, 0, 0, false, true, true},
      {"between checks, even when crowded", 30.0f, 3, 0, 0, false, false, false},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakePilotedFlyingShip(1, ZCVector3(0.0f, 0.0f, 0.0f), EBot);
    Configure(ship);
    ship->mHealth = c.health;
    ship->mIsInDistress = c.wasInDistress ? 1 : 0;
    ship->mLastTimeOfDistressOverwhelmProximityCheck = c.checkDue ? gGameTime - 2.5f : gGameTime - 1.0f;
    for (int32 i = 0; i < c.enemiesNear; ++i)
      MakePilotedFlyingShip(2, ZCVector3(10.0f + i, 0.0f, 0.0f), EBot);
    for (int32 i = 0; i < c.friendsNear; ++i)
      MakePilotedFlyingShip(1, ZCVector3(0.0f, 100.0f, 0.0f), EBot);
    for (int32 i = 0; i < c.enemiesFar; ++i)
      MakePilotedFlyingShip(2, ZCVector3(100.5f, 0.0f, 0.0f), EBot);
    ship->UpdateDistress();
    EXPECT_EQ(ship->mIsInDistress != 0, c.expected) << c.name;
    if (c.checkDue)
    {
      EXPECT_FLOAT_EQ(ship->mLastTimeOfDistressOverwhelmProximityCheck, gGameTime) << c.name;
    }
    // Every case's ships stay in the universe: move them out of the next case's way.
    for (int32 i = 0; i < mUniverse->mAvatars.GetLength(); ++i)
      if (mUniverse->mAvatars[i] && mUniverse->mAvatars[i]->mMainEntity)
        mUniverse->mAvatars[i]->mMainEntity->mLocation = ZCVector3(100000.0f, 100000.0f, 0.0f);
  }
}

TEST_F(DistressTest, OnlyALiveMainEntityIsChecked)
{
  SkirmishShip* ship = MakePilotedFlyingShip(1, ZCVector3(0.0f, 0.0f, 0.0f), EBot);
  Configure(ship);
  ship->mHealth = 10.0f;
  ship->mIsInDeathSequence = 1;
  ship->UpdateDistress();
  EXPECT_EQ(ship->mIsInDistress, 0);
  ship->mIsInDeathSequence = 0;
  ship->mAvatar->mMainEntity = nullptr;
  ship->UpdateDistress();
  EXPECT_EQ(ship->mIsInDistress, 0);
  ship->mAvatar->mMainEntity = ship;
  ship->UpdateDistress();
  EXPECT_EQ(ship->mIsInDistress, 1);
  EXPECT_FLOAT_EQ(ship->mDistressEntryTime, gGameTime);
}

TEST_F(DistressTest, SoundsReachTheShipsOwnSideOnThisMachine)
{
  ZTPlayedSounds sounds;
  SkirmishShip* ship = MakePilotedFlyingShip(1, ZCVector3(0.0f, 0.0f, 0.0f), ELocalHuman, 0);
  Configure(ship);
  ship->mDistressEnterSoundForOwner = sounds.MakeSound();
  ship->mDistressExitSoundForOwner = sounds.MakeSound();
  ship->mDistressEnterSoundForOthers = sounds.MakeSound();
  ship->mDistressExitSoundForOthers = sounds.MakeSound();
  // Other local players: a friend 50 away, a friend out of range, an enemy near.
  MakePilotedFlyingShip(1, ZCVector3(50.0f, 0.0f, 0.0f), ELocalHuman, 1);
  MakePilotedFlyingShip(1, ZCVector3(0.0f, 150.0f, 0.0f), ELocalHuman, 2);
  MakePilotedFlyingShip(2, ZCVector3(0.0f, 10.0f, 0.0f), ELocalHuman, 3);

  ship->mHealth = 10.0f;
  ship->UpdateDistress();
  std::vector<ZTPlayedSounds::Played> played = sounds.Sounds();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].mSound, ship->mDistressEnterSoundForOwner);
  EXPECT_FLOAT_EQ(Volume(0), 1.0f);
  EXPECT_EQ(played[1].mSound, ship->mDistressEnterSoundForOthers);
  // Half way to the edge: 1 + (0.5 - 1) x 50 / 100.
  EXPECT_FLOAT_EQ(Volume(1), 0.75f);
  EXPECT_FLOAT_EQ(ship->mLastTimeOfDistressSoundPlay, gGameTime);

  // Leaving and entering again within the delay: silent, but the state follows.
  sounds.Clear();
  gGameTime += 1.0f;
  ship->mHealth = 90.0f;
  // The crowd check is due: one enemy against two friends is no crowd.
  ship->mLastTimeOfDistressOverwhelmProximityCheck = gGameTime - 3.0f;
  ship->UpdateDistress();
  EXPECT_EQ(ship->mIsInDistress, 0);
  gGameTime += 1.0f;
  ship->mHealth = 10.0f;
  ship->UpdateDistress();
  EXPECT_EQ(ship->mIsInDistress, 1);
  EXPECT_TRUE(sounds.Sounds().empty());

  // After the delay the change is heard again.
  gGameTime += 5.0f;
  ship->mHealth = 90.0f;
  ship->mLastTimeOfDistressOverwhelmProximityCheck = gGameTime - 3.0f;
  ship->UpdateDistress();
  played = sounds.Sounds();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].mSound, ship->mDistressExitSoundForOwner);
  EXPECT_EQ(played[1].mSound, ship->mDistressExitSoundForOthers);
}
}  // namespace
