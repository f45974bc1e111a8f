// The aura gun: everything within its radius, healed, harmed or damaged on the authority only.
#include <gtest/gtest.h>

#include "tests/velmora/ships/SupportWorldFixture.h"

namespace
{
// Adds nothing to its base; it gives these tests a suite name of their own.
class AuraGunTest : public ZTSupportAreaGunTest
{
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
  // In half a second the flagship gains 15 and the fighter 5, while the enemy loses 10 health and
  // 10 energy and the rock 10 health. The client row equals the untouched start values.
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
    // Friends start at half health because healing wouldn't show on a full ship.
    flagship->mHealth = 50.0f;
    fighter->mHealth = 50.0f;
    far->mHealth = 50.0f;
    gun->Tick(owner);
    EXPECT_FLOAT_EQ(flagship->mHealth, c.flagshipHealth) << c.name;
    EXPECT_FLOAT_EQ(fighter->mHealth, c.fighterHealth) << c.name;
    EXPECT_FLOAT_EQ(enemy->mHealth, c.enemyHealth) << c.name;
    EXPECT_FLOAT_EQ(enemy->mEnergy, c.enemyEnergy) << c.name;
    EXPECT_FLOAT_EQ(rock->mHealth, c.rockHealth) << c.name;
    // At 40 units this friend is outside the radius and keeps its 50 even in the host case.
    EXPECT_FLOAT_EQ(far->mHealth, 50.0f) << c.name;
    // The owner stands inside its own aura at full health, so this shows that the aura doesn't
    // harm it.
    EXPECT_FLOAT_EQ(owner->mHealth, 100.0f) << c.name;
  }
}
}  // namespace
