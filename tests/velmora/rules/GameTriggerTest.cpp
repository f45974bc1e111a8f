// The game's triggers: the capture and loss triggers' faction filters, the pins the flag and
// special-pickup triggers write before the base rule runs, and the wormhole triggers' names.
#include <gtest/gtest.h>

#include "engine/script/EditNetworkNode.h"
#include "engine/script/StrudelVariables.h"
#include "engine/world/Sectors.h"
#include "tests/velmora/objects/CaptureFixture.h"

// Fires the game's script triggers directly, through a capture volume or through a ship's death,
// and checks whether they went off and what they wrote. A trigger's mPrevTriggers is the evidence:
// it counts the times it fired, so 0 means it was held back. LinkVariable ties a variable node to
// a trigger's pin, and the value written there is then found in the strudel environment under the
// variable's mVarID.
class GameTriggerTest : public ZTCaptureWorldTest
{
public:
  // inVariable (a variable node with inVarID) linked to inNode's pin inPin.
  template <class T>
  T* LinkVariable(ZOEditNetworkNode* inNode, const char16_t* inPin, const char16_t* inVarID)
  {
    T* variable = ZFCreateObjectOfClass<T>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    // The environment stores values under this ID, so variables in the same test need different
    // ones.
    variable->mVarID = ZUID(inVarID, 1);
    ZCEditNetworkVariableIO pin;
    pin.mID = ZUID(inPin, 1);
    pin.mAllowMultipleConnections = 1;
    pin.mAllowRead = pin.mAllowWrite = pin.mWillRead = pin.mWillWrite = 1;
    ZCEditNetworkNodeIOConnection connection = {variable, 0};
    pin.mConnections.Append(connection);
    // The pin is copied into the node, so its connection has to be added before this point.
    inNode->mVariables.Append(pin);
    return variable;
  }
};

TEST_F(GameTriggerTest, CaptureTriggersFilterOnTheTakingOrLosingFaction)
{
  const struct
  {
    bool mLost;
    int32 mFilter;
    int32 mFaction;          // the volume's mFaction
    // Read for losses only: with filter 1, a volume that went from faction 1 to faction 2 fires
    // the loss trigger, and with filter 2 it does not.
    int32 mPreviousFaction;  // the volume's mPreviousFaction
    bool mFires;
  } cases[] = {
      {false, 2, 1, 0, false},
      {false, 2, 2, 0, true},
      {false, 0, 1, 0, true},
      {false, 0, 2, 0, true},
      {false, 1, 1, 2, true},
      // Values other than 1 and 2 fire for every faction.
      {false, 3, 1, 0, true},
      {false, -1, 2, 0, true},
      // A loss filters on the faction that lost the volume, not on the one that holds it now.
      {true, 1, 2, 1, true},
      {true, 2, 2, 1, false},
      {true, 0, 0, 2, true},
  };
  for (const auto& c : cases)
  {
    // A new volume for each case carries just the one trigger, whose count therefore starts at
    // zero.
    ZECaptureVolume* volume = MakeVolume();
    volume->mFaction = c.mFaction;
    volume->mPreviousFaction = c.mPreviousFaction;
    ZOStrudelTrigger* trigger = AddCaptureTrigger(volume, c.mLost, c.mFilter);
    ZFFireGameTriggers(volume->mStrudelTriggers, c.mLost ? ZOSTPointLost::sClass : ZOSTPointCaptured::sClass, volume,
                       volume);
    EXPECT_EQ(trigger->mPrevTriggers == 1, c.mFires)
        << (c.mLost ? "lost" : "captured") << " filter " << c.mFilter << " faction " << c.mFaction;
  }
}

TEST_F(GameTriggerTest, FlagAndPickupTriggersWriteTheirPinBeforeTheBaseRule)
{
  SkirmishShip* carrier = MakePilotedShip(2, ZCVector3(0.0f, 0.0f, 0.0f));
  ASSERT_NE(carrier, nullptr);
  ZOSTFlagCaptured* flag = ZFCreateObjectOfClass<ZOSTFlagCaptured>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  ZOSVInt* scoring = LinkVariable<ZOSVInt>(flag, u"FactionScoring", u"Scoring");
  ZOSTPlayerUsedSpecialPickup* used =
      ZFCreateObjectOfClass<ZOSTPlayerUsedSpecialPickup>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  ZOSVObject* pickup = LinkVariable<ZOSVObject>(used, u"PickupUsed", u"Pickup");
  ZCStrudelEnvironment& environment = mUniverse->mDefaultStrudelEnvironment;
  // Neither may fire, yet each writes its pin first.
  flag->mIsTriggerable = 0;
  used->mIsTriggerable = 0;
  // The scoring faction comes from the carrier in the third argument, a ship of faction 2; the
  // second argument may be null.
  flag->Trigger(&environment, nullptr, carrier, nullptr);
  // Here the third argument is the pickup. The flag trigger merely stands in as an object that can
  // be recognised afterwards.
  used->Trigger(&environment, carrier, flag, nullptr);
  int32 faction = 0;
  EXPECT_TRUE(environment.FindInt(scoring->mVarID, faction));
  EXPECT_EQ(faction, 2);
  ZOObject* usedPickup = nullptr;
  EXPECT_TRUE(environment.FindObject(pickup->mVarID, usedPickup));
  EXPECT_EQ(usedPickup, flag);
  EXPECT_EQ(flag->mPrevTriggers, 0);
}

TEST_F(GameTriggerTest, WormholeTriggersNameThemselves)
{
  ZUString name;
  ZFCreateObjectOfClass<ZOSTShipEnteredWormhole>(ZUID(), mSpawnSector->GetAbsoluteContainer())->GetDisplayName(name);
  EXPECT_EQ(name, ZUString(u"Trigger: Ship Entered Wormhole"));
  ZFCreateObjectOfClass<ZOSTShipExitedWormhole>(ZUID(), mSpawnSector->GetAbsoluteContainer())->GetDisplayName(name);
  EXPECT_EQ(name, ZUString(u"Trigger: Ship Exited Wormhole"));
}

TEST_F(GameTriggerTest, AShipsDeathTellsTheLevelOnlyInATutorial)
{
  ASSERT_FALSE(mUniverse->mSectors.IsEmpty());
  // The death is reported to the triggers of the last sector in the list, so the test's trigger
  // has to be placed there.
  ZOSector* level = mUniverse->mSectors[mUniverse->mSectors.GetLength() - 1];
  for (const bool tutorial : {false, true})
  {
    ZOSTPlayerDies* dies = ZFCreateObjectOfClass<ZOSTPlayerDies>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    dies->mIsTriggerable = 1;
    level->mStrudelPieces.Append(dies);
    mSkirmish->mTutorialMode = tutorial ? 1 : 0;
    SkirmishShip* ship = MakePilotedShip(1, ZCVector3(0.0f, 0.0f, 0.0f));
    // Enough damage to kill the ship in one call. The next check confirms the death in both
    // rounds, so a count of 0 comes from the mode and not from a ship that survived.
    ship->TakeDamage(500.0f, nullptr);
    EXPECT_TRUE(ship->mIsInDeathSequence);
    EXPECT_EQ(dies->mPrevTriggers, tutorial ? 1 : 0) << tutorial;
    // Taken out again so that the next round's death meets only its own trigger.
    level->mStrudelPieces.Remove(dies);
  }
}
