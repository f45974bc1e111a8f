// The aura, cone and perma-cone guns: what each finds around or ahead of the ship and what it
// does to it, on the authority only.
#include <gtest/gtest.h>

#include "engine/render/DebugDraw.h"
#include "tests/velmora/ships/SupportWorldFixture.h"
#include "velmora/pilots/SkirmishHumanBrain.h"

namespace
{
class AuraGunTest : public ZTSupportWorldTest
{
protected:
  // A support ship of faction 1 at the origin, aiming along +x and firing.
  SkirmishSupportShip* MakeOwner()
  {
    SkirmishSupportShip* owner = MakeSupport(1);
    owner->mIsShooting = 1;
    owner->mEnergy = 100.0f;
    return owner;
  }

  // Heal 0.1 of the maximum a second for fighters, 0.3 for flagships; harm 0.2 for fighters;
  // 20 a second to anything else.
  template <class Level>
  static Level MakeLevel()
  {
    Level level;
    level.mHealHealthFighter = 0.1f;
    level.mHealHealthFlagship = 0.3f;
    level.mHarmHealthFighter = 0.2f;
    level.mHarmEnergyFighter = 0.2f;
    level.mHarmHealthAsteroids = 20.0f;
    return level;
  }

  SkirmishSupportGun* MakeAura(float inRadius)
  {
    auto* gun = ZFCreateObjectOfClass<SkirmishSupportGun>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    SupportLevel level = MakeLevel<SupportLevel>();
    level.mRadius = inRadius;
    gun->mAuras.Append(level);
    return gun;
  }

  template <class T>
  T* MakeCone(float inLock, float inLength = 100.0f, float inHalfAngle = 30.0f)
  {
    T* gun = ZFCreateObjectOfClass<T>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    ConeGunLevel level = MakeLevel<ConeGunLevel>();
    level.mRadiusOfLock = inLock;
    level.mRadiusOfCone = inLength;
    level.mHalfAngleOfCone = inHalfAngle;
    gun->mCones.Append(level);
    return gun;
  }
};

TEST_F(AuraGunTest, AuraHealsFriendsByKindHarmsEnemiesAndDamagesTheRest)
{
  // Half a second a frame; everything has 100 health and stands within the radius 10.
  struct Case
  {
    const char* name;
    int32 role;
    bool shooting;
    float flagshipHealth;
    float fighterHealth;
    float enemyHealth;
    float enemyEnergy;
    float rockHealth;
  };
  const Case cases[] = {
      {"host", ENPT_Host, true, 65.0f, 55.0f, 90.0f, 90.0f, 90.0f},
      {"client", ENPT_Client, true, 50.0f, 50.0f, 100.0f, 100.0f, 100.0f},
      {"not firing", ENPT_Host, false, 50.0f, 50.0f, 100.0f, 100.0f, 100.0f},
  };
  for (const Case& c : cases)
  {
    mEngine->mNetPlayType = c.role;
    SkirmishSupportShip* owner = MakeOwner();
    owner->mIsShooting = c.shooting;
    SkirmishSupportGun* gun = MakeAura(10.0f);
    SkirmishShip* flagship = MakeFlownShip(1, ZCVector3(4.0f, 0.0f, 0.0f), SkirmishFlagShip::sClass);
    SkirmishShip* fighter = MakeFlownShip(1, ZCVector3(-4.0f, 0.0f, 0.0f));
    SkirmishShip* enemy = MakeFlownShip(2, ZCVector3(0.0f, 4.0f, 0.0f));
    ZEEntity* rock = MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 2, ZCVector3(0.0f, -4.0f, 0.0f));
    SkirmishShip* far = MakeFlownShip(1, ZCVector3(40.0f, 0.0f, 0.0f));
    flagship->mHealth = 50.0f;
    fighter->mHealth = 50.0f;
    far->mHealth = 50.0f;
    gun->Tick(owner);
    EXPECT_FLOAT_EQ(flagship->mHealth, c.flagshipHealth) << c.name;
    EXPECT_FLOAT_EQ(fighter->mHealth, c.fighterHealth) << c.name;
    EXPECT_FLOAT_EQ(enemy->mHealth, c.enemyHealth) << c.name;
    EXPECT_FLOAT_EQ(enemy->mEnergy, c.enemyEnergy) << c.name;
    EXPECT_FLOAT_EQ(rock->mHealth, c.rockHealth) << c.name;
    EXPECT_FLOAT_EQ(far->mHealth, 50.0f) << c.name;
    EXPECT_FLOAT_EQ(owner->mHealth, 100.0f) << c.name;
  }
}

TEST_F(AuraGunTest, ConeLocksOntoAFriendBeforeANearerEnemy)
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

TEST_F(AuraGunTest, ConeActsOnItsLockUntilTheTargetLeavesOrTheTriggerIsLetGo)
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

TEST_F(AuraGunTest, PermaConeHealsFriendsWithHealFieldsAndHarmsEnemiesInsideTheCone)
{
  struct Case
  {
    const char* name;
    int32 role;
    float friendHealth;
    float enemyHealth;
    float rockHealth;
  };
  const Case cases[] = {
      {"host", ENPT_Host, 55.0f, 90.0f, 90.0f},
      {"client", ENPT_Client, 50.0f, 100.0f, 100.0f},
  };
  for (const Case& c : cases)
  {
    mEngine->mNetPlayType = c.role;
    SkirmishSupportShip* owner = MakeOwner();
    auto* gun = MakeCone<SkirmishSupportPermaConeGun>(30.0f);
    SkirmishShip* friendShip = MakeFlownShip(1, ZCVector3(10.0f, 0.0f, 0.0f));
    SkirmishShip* enemy = MakeFlownShip(2, ZCVector3(20.0f, 0.0f, 0.0f));
    ZEEntity* rock = MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 2, ZCVector3(30.0f, 0.0f, 0.0f));
    SkirmishShip* behind = MakeFlownShip(1, ZCVector3(-10.0f, 0.0f, 0.0f));
    friendShip->mHealth = 50.0f;
    behind->mHealth = 50.0f;
    gun->Tick(owner);
    EXPECT_FLOAT_EQ(friendShip->mHealth, c.friendHealth) << c.name;
    EXPECT_FLOAT_EQ(enemy->mHealth, c.enemyHealth) << c.name;
    EXPECT_FLOAT_EQ(rock->mHealth, c.rockHealth) << c.name;
    EXPECT_FLOAT_EQ(behind->mHealth, 50.0f) << c.name;
    for (ZEEntity* entity : {static_cast<ZEEntity*>(friendShip), static_cast<ZEEntity*>(enemy), rock,
                             static_cast<ZEEntity*>(behind)})
      entity->SetLocationAndRotation(ZCVector3(900.0f, 900.0f, 0.0f), entity->mRotation, 1);
  }
}
TEST_F(AuraGunTest, ConeOutlinesShowWhatTheConesReach)
{
  // The cone gun searches in yellow; the perma-cone shows its pilot a grey outline while aiming
  // (or always, when asked) and a red one while firing. 16 segments, the half angle in radians.
  struct Case
  {
    const char* name;
    bool perma;
    bool shooting;
    bool localHuman;
    bool seeCone;
    bool seeAlways;
    float aimX;
    int expectedColour;  // -1 none, else 0 yellow, 1 grey, 2 red
  };
  const Case cases[] = {
      {"cone searching", false, true, false, false, false, 0.0f, 0},
      {"perma-cone firing", true, true, false, false, false, 0.0f, 2},
      {"perma-cone, pilot aiming", true, false, true, true, false, 1.0f, 1},
      {"perma-cone, pilot not aiming", true, false, true, true, false, 0.0f, -1},
      {"perma-cone, shown always", true, false, true, false, true, 0.0f, 1},
      {"perma-cone, no local pilot", true, false, false, true, true, 1.0f, -1},
  };
  const ZCByteColor colours[] = {ZCByteColor(255, 255, 32, 255), ZCByteColor(128, 128, 128, 255),
                                 ZCByteColor(255, 0, 0, 255)};
  for (const Case& c : cases)
  {
    SkirmishSupportShip* owner = MakeOwner();
    owner->mIsShooting = c.shooting;
    if (c.localHuman)
    {
      GiveLocalBrain(owner, SkirmishLocalHumanBrain::sClass);
      static_cast<SkirmishLocalHumanBrain*>(owner->mAvatar->GetLocalBrain())->mAimInputDirection.mX = c.aimX;
    }
    SkirmishGun* gun = nullptr;
    if (c.perma)
    {
      auto* perma = MakeCone<SkirmishSupportPermaConeGun>(30.0f, 60.0f, 30.0f);
      perma->mShouldSeeCone = c.seeCone;
      perma->mShouldSeeConeAlways = c.seeAlways;
      gun = perma;
    }
    else
    {
      gun = MakeCone<SkirmishSupportConeGun>(30.0f, 60.0f, 30.0f);
    }
    ZRResetDebugDraw();
    gun->Tick(owner);
    int cones = 0;
    for (const ZCDebugDrawShapeCall& call : gDebugDrawShapeCalls)
    {
      if (call.mKind != EDDS_Cone)
        continue;
      ++cones;
      ASSERT_GE(c.expectedColour, 0) << c.name;
      const ZCByteColor& want = colours[c.expectedColour];
      EXPECT_TRUE(call.mColor.mR == want.mR && call.mColor.mG == want.mG && call.mColor.mB == want.mB) << c.name;
      EXPECT_EQ(call.mSegments, 16) << c.name;
      EXPECT_NEAR(call.mSize, 30.0f * 3.14159265f / 180.0f, 1e-5f) << c.name;
      EXPECT_NEAR(call.mB.mX, 60.0f, 1e-3f) << c.name;
    }
    EXPECT_EQ(cones, c.expectedColour >= 0 ? 1 : 0) << c.name;
    owner->SetLocationAndRotation(ZCVector3(-900.0f, -900.0f, 0.0f), owner->mRotation, 1);
  }
  ZRResetDebugDraw();
}
}  // namespace
