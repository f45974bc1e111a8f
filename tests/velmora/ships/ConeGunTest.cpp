// The cone gun: the one target it locks in the cone ahead (friends first) and what it does to
// it until the target leaves or the trigger is let go.
#include <gtest/gtest.h>

#include "tests/velmora/ships/SupportWorldFixture.h"

namespace
{
class ConeGunTest : public ZTSupportAreaGunTest
{
};

TEST_F(ConeGunTest, ConeLocksOntoAFriendBeforeANearerEnemy)
{
  struct Case
  {
    const char* name;
    float enemyAt;
    float friendAt;
    float rockAt;
    float lockRadius;
    int expected;  // 0 none, 1 enemy, 2 friend, 3 rock
  };
  const Case cases[] = {
      {"friend at 50 beats enemy at 10", 10.0f, 50.0f, 0.0f, 60.0f, 2},
      {"a friend beyond the lock radius locks nothing", 10.0f, 50.0f, 0.0f, 40.0f, 0},
      {"the nearest enemy", 10.0f, 0.0f, 0.0f, 60.0f, 1},
      {"a nearer ship beats a rock", 5.0f, 0.0f, 20.0f, 60.0f, 1},
      {"a rock alone", 0.0f, 0.0f, 5.0f, 60.0f, 3},
      {"squared distance against the squared radius", 0.0f, 0.0f, 5.0f, 10.0f, 3},
  };
  for (const Case& c : cases)
  {
    SkirmishSupportShip* owner = MakeOwner();
    auto* gun = MakeCone<SkirmishSupportConeGun>(c.lockRadius);
    ZEEntity* expected[4] = {nullptr, nullptr, nullptr, nullptr};
    if (c.enemyAt > 0.0f)
      expected[1] = MakeFlownShip(2, ZCVector3(c.enemyAt, 0.0f, 0.0f));
    if (c.friendAt > 0.0f)
      expected[2] = MakeFlownShip(1, ZCVector3(c.friendAt, 0.0f, 0.0f));
    if (c.rockAt > 0.0f)
      expected[3] = MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 2, ZCVector3(c.rockAt, 0.0f, 0.0f));
    // Behind the ship: never in the cone.
    MakeFlownShip(1, ZCVector3(-5.0f, 0.0f, 0.0f));
    gun->Tick(owner);
    EXPECT_EQ(gun->mIsLockedOn != 0, c.expected != 0) << c.name;
    EXPECT_EQ(gun->mLockedOnTarget, expected[c.expected]) << c.name;
    // Clean the arena for the next case.
    for (ZEEntity* entity : expected)
      if (entity)
        entity->SetLocationAndRotation(ZCVector3(900.0f, 900.0f, 0.0f), entity->mRotation, 1);
    owner->SetLocationAndRotation(ZCVector3(-900.0f, -900.0f, 0.0f), owner->mRotation, 1);
  }
}

TEST_F(ConeGunTest, ConeActsOnItsLockUntilTheTargetLeavesOrTheTriggerIsLetGo)
{
  SkirmishSupportShip* owner = MakeOwner();
  auto* gun = MakeCone<SkirmishSupportConeGun>(30.0f);
  SkirmishShip* friendShip = MakeFlownShip(1, ZCVector3(10.0f, 0.0f, 0.0f));
  friendShip->mHealth = 50.0f;
  gun->Tick(owner);
  ASSERT_EQ(gun->mLockedOnTarget, friendShip);
  gun->Tick(owner);
  EXPECT_FLOAT_EQ(friendShip->mHealth, 55.0f);
  // The lock holds outside the cone, while the target stays within the lock radius.
  friendShip->SetLocationAndRotation(ZCVector3(-20.0f, 0.0f, 0.0f), friendShip->mRotation, 1);
  gun->Tick(owner);
  EXPECT_FLOAT_EQ(friendShip->mHealth, 60.0f);
  friendShip->SetLocationAndRotation(ZCVector3(-31.0f, 0.0f, 0.0f), friendShip->mRotation, 1);
  gun->Tick(owner);
  EXPECT_EQ(gun->mIsLockedOn, 0);
  EXPECT_FLOAT_EQ(friendShip->mHealth, 60.0f);
  friendShip->SetLocationAndRotation(ZCVector3(10.0f, 0.0f, 0.0f), friendShip->mRotation, 1);
  gun->Tick(owner);
  ASSERT_EQ(gun->mLockedOnTarget, friendShip);
  owner->mIsShooting = 0;
  gun->Tick(owner);
  EXPECT_EQ(gun->mIsLockedOn, 0);
  EXPECT_EQ(gun->mLockedOnTarget, nullptr);
}
}  // namespace
