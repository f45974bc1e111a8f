// How much the support ship wants to keep each kind of beam target: enemies always outrank
// friends, and among friends the most damaged, human pilots before bots and bots before decoys.
#include <gtest/gtest.h>

#include "tests/velmora/ships/SupportWorldFixture.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/weapons/SkirmishTurret.h"

namespace
{
// Pins down the number GetBeamTargetPriority returns to a support ship of faction 1. Both tests
// fill a table with targets, ask for the priority of each row and print the row's name on a
// mismatch. The first mixes kinds, factions and health; the second keeps faction and damage fixed
// and changes only who flies the friendly ship.
class BeamTargetPriorityTest : public ZTSupportWorldTest
{
};

TEST_F(BeamTargetPriorityTest, PriorityByKindFactionAndDamage)
{
  SkirmishSupportShip* ship = MakeSupport(1);
  SkirmishShip* halfFriend = MakeFlownShip(1, ZCVector3(5.0f, 0.0f, 0.0f));
  halfFriend->mHealth = 50.0f;
  SkirmishShip* fullFriend = MakeFlownShip(1, ZCVector3(6.0f, 0.0f, 0.0f));
  SkirmishShip* brokenFriend = MakeFlownShip(1, ZCVector3(7.0f, 0.0f, 0.0f));
  // With a maximum of 0 there is no health fraction to work out; the expected answer is 0, as for
  // a friend with nothing to repair.
  brokenFriend->mMaxHealth = 0.0f;
  SkirmishShip* unpiloted = MakeShip();
  // The support ship's own faction, so the 4 expected below comes from the missing pilot and not
  // from hostility.
  unpiloted->mFaction = 1;
  struct Case
  {
    const char* name;
    ZEEntity* entity;
    float expected;
  };
  const Case cases[] = {
      {"nothing", nullptr, 0.0f},
      {"enemy escape pod", MakeFlownShip(2, ZCVector3(8.0f, 0.0f, 0.0f), EscapePod::sClass), 6.0f},
      {"own escape pod at full health", MakeFlownShip(1, ZCVector3(9.0f, 0.0f, 0.0f), EscapePod::sClass), 0.0f},
      {"enemy turret", MakeTarget(SkirmishTurret::sClass, 2, ZCVector3(10.0f, 0.0f, 0.0f)), 5.0f},
      {"own turret", MakeTarget(SkirmishTurret::sClass, 1, ZCVector3(11.0f, 0.0f, 0.0f)), 4.0f},
      {"hostile rock", MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 2, ZCVector3(12.0f, 0.0f, 0.0f)), 4.0f},
      {"enemy ship", MakeFlownShip(2, ZCVector3(13.0f, 0.0f, 0.0f)), 4.0f},
      {"ship without a pilot", unpiloted, 4.0f},
      {"friend at half health", halfFriend, 1.5f},
      {"friend at full health", fullFriend, 0.0f},
      {"friend without a maximum", brokenFriend, 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(ship->GetBeamTargetPriority(c.entity), c.expected) << c.name;
}

// Among friends at half health a human pilot weighs 3, a bot of this machine 2 and a decoy 1.
TEST_F(BeamTargetPriorityTest, HumansOutweighBotsAndBotsOutweighDecoys)
{
  SkirmishSupportShip* ship = MakeSupport(1);
  struct Case
  {
    const char* name;
    int32 botState;  // < 0: a human pilot
    float expected;
  };
  const Case cases[] = {{"human", -1, 1.5f}, {"bot", 0, 1.0f}, {"wandering bot", 2, 1.0f}, {"decoy", 5, 0.5f}};
  float x = 5.0f;
  for (const Case& c : cases)
  {
    SkirmishShip* target = MakeFlownShip(1, ZCVector3(x, 0.0f, 0.0f));
    x += 1.0f;
    // Half the health is gone, so each expected value is half the pilot's weight: 3 x 0.5 = 1.5, 2
    // x 0.5 = 1, 1 x 0.5 = 0.5.
    target->mHealth = 50.0f;
    if (c.botState >= 0)
    {
      // The human row keeps the pilot MakeFlownShip gave it. The others need both the brain and
      // the cleared human flag.
      SkirmishLocalAIBrain* brain = ZFCreateObjectOfClass<SkirmishLocalAIBrain>(ZUID(), target->mAvatar);
      brain->mAvatar = target->mAvatar;
      brain->mCurrentState = c.botState;
      target->mAvatar->mBrain = static_cast<ZOLocalBrainInterface*>(brain);
      target->mAvatar->mIsHumanControlled = 0;
    }
    EXPECT_FLOAT_EQ(ship->GetBeamTargetPriority(target), c.expected) << c.name;
  }
}
}  // namespace
