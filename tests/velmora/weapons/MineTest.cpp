// The mine: whom its explosion spares, damages and shows hits to, on which machine; proximity
// contacts; the destroy stage that skips the explosion; what a mine may touch.
#include <gtest/gtest.h>

#include "engine/net/NetRole.h"
#include "tests/velmora/weapons/MineWorldFixture.h"
#include "velmora/rules/GameDepots.h"
#include "velmora/rules/SkirmishSurvivalGameLogic.h"

namespace
{
// Spawns mines into a small world and checks what their blast and their contacts do to the
// entities around them. A mine comes from a template, then has its faction, damage or flags
// overwritten on the spawned instance before the call under test. Blasts are run through Destroy,
// contacts through HandleImpact or CanCollideWith, so no physics step is needed to bring the
// bodies together. The blast finds its targets through their donks in the octree, so targets need
// a body and have to be gone before another blast is measured at the same place.
class MineTest : public ZTMineWorldTest
{
};

// Runs one blast per row and reads three separate results from the target: health, shown hit and
// played substance. They are kept apart because they can differ: on a client the rock keeps its
// 100 health and still shows the hit, but plays no substance.
TEST_F(MineTest, ExplosionFilterTable)
{
  // The mine of faction 2 explodes at the origin with damage 30 in a radius of 12; the layer,
  // when there is one, flies for faction 2 far away.
  struct Case
  {
    const char* name;
    ZOClass* targetClass;
    int32 targetFaction;  // the target's own mFaction
    int32 targetPilot;    // faction of the target's player; 0: none
    // When false the mine's mAvatar is null and the side has to come from its own mFaction, which
    // is 2 in each row.
    bool mineHasPilot;
    bool substanceEffects;  // the target's mShouldPlaySubstanceImpactEffects
    int32 role;
    // Targets start at 100, so one blast of 30 leaves 70 and a spared target stays at 100.
    float expectedHealth;
    bool expectHitShown;
    bool expectSubstance;
  };
  ZOClass* rock = ZEDestructibleRigidMeshEntity::sClass;
  ZOClass* turret = SkirmishTurret::sClass;
  ZOClass* ship = SkirmishShip::sClass;
  const Case cases[] = {
      {"enemy rock", rock, 1, 0, true, true, ENPT_SinglePlayer, 70.0f, true, true},
      {"own rock of the exact class is spared", rock, 2, 0, true, true, ENPT_SinglePlayer, 100.0f, false,
       false},
      {"own rock, mine without a player: spared by its class", rock, 2, 0, false, true, ENPT_SinglePlayer,
       100.0f, false, false},
      {"own turret: a derived class is not spared", turret, 2, 0, false, true, ENPT_SinglePlayer, 70.0f, true,
       true},
      {"enemy rock without the substance flag", rock, 1, 0, true, false, ENPT_SinglePlayer, 70.0f, true,
       false},
      {"enemy pilot's ship", ship, 1, 1, true, true, ENPT_SinglePlayer, 70.0f, true, true},
      {"friendly pilot's ship: no effects, no friendly fire", ship, 2, 2, true, true, ENPT_SinglePlayer,
       100.0f, false, false},
      {"a mine without a player: every pilot of another side is across", ship, 1, 1, false, true,
       ENPT_SinglePlayer, 70.0f, true, true},
      {"a mine without a player spares its side's pilots (the projectile's rule)", ship, 2, 2, false, true,
       ENPT_SinglePlayer, 100.0f, false, false},
      {"on a client: hit effects only", rock, 1, 0, true, true, ENPT_Client, 100.0f, true, false},
      {"on the host: damage and effects", rock, 1, 0, true, true, ENPT_Host, 70.0f, true, true},
  };
  for (const Case& c : cases)
  {
    ZEEntity* target = nullptr;
    // A row with a pilot faction needs a ship with an avatar, while the other rows need a target
    // without a player, so that the sparing is decided by faction and class alone.
    if (c.targetPilot)
      target = MakeTargetShip(c.targetPilot, ZCVector3(6, 0, 0));
    else
      target = MakeTarget(c.targetClass, c.targetFaction, ZCVector3(6, 0, 0));
    static_cast<ZEDestructibleRigidMeshEntity*>(target)->mFaction = c.targetFaction;
    target->mShouldPlaySubstanceImpactEffects = c.substanceEffects;
    ZOAvatar* layerPilot = nullptr;
    // At 500 the layer stands far outside the radius of 12, so it affects the row by its faction
    // and cannot be a second target.
    if (c.mineHasPilot)
      layerPilot = MakePilotedShip(2, ZCVector3(500, 0, 0))->mAvatar;
    SkirmishMine* mine = SpawnFrom(MakeMineTemplate(), ZCVector3(0, 0, 0), layerPilot);
    mine->mFaction = 2;
    mine->mDamage = 30.0f;
    // This call destroys the mine. The role is switched just around that Destroy, so the entities
    // above are spawned in single player whatever the row's role.
    ExpectBlastOutcome(mine, c.role, target, c.expectedHealth, c.expectHitShown, c.expectSubstance, c.name);
    // A target left at (6, 0, 0) would be hit by the next row's mine too, and its substance would
    // make the count 2 where 1 is expected.
    target->Destroy();
  }
}

// The layer stands 3 away, well inside the radius of 12, so its untouched health cannot come from
// distance.
TEST_F(MineTest, TheBlastReachesOnlyItsRadiusAndNeverItsLayer)
{
  SkirmishShip* layer = MakeTargetShip(2, ZCVector3(3, 0, 0));
  // With a half size of 1 this box spans 9 to 11 along Y, wholly within 12; the outside one begins
  // at 29.
  ZEEntity* inside = MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 1, ZCVector3(0, 10, 0));
  ZEEntity* outside = MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 1, ZCVector3(0, 30, 0));
  SkirmishMine* mine = SpawnFrom(MakeMineTemplate(), ZCVector3(0, 0, 0), layer->mAvatar);
  mine->mFaction = 2;
  mine->mDamage = 30.0f;
  mine->Destroy();
  EXPECT_FLOAT_EQ(layer->mHealth, 100.0f);
  EXPECT_FLOAT_EQ(inside->mHealth, 70.0f);
  EXPECT_FLOAT_EQ(outside->mHealth, 100.0f);
}

// In survival a numbered mine's blast on a bot counts as one hit of that shot.
TEST_F(MineTest, ASurvivalMinesBlastCountsItsShotOnce)
{
  SkirmishSurvivalGameLogic* survival =
      static_cast<SkirmishSurvivalGameLogic*>(MakeGameLogic(SkirmishSurvivalGameLogic::sClass));
  ASSERT_NE(survival, nullptr);
  SkirmishShip* bot = MakeTargetShip(1, ZCVector3(5, 0, 0));
  bot->mAvatar->mIsHumanControlled = 0;
  // A second bot in the same blast tells a count per shot from a count per target: counting
  // targets would give 2.
  SkirmishShip* second = MakeTargetShip(1, ZCVector3(-5, 0, 0));
  second->mAvatar->mIsHumanControlled = 0;
  SkirmishMine* mine = SpawnFrom(MakeMineTemplate(), ZCVector3(0, 0, 0));
  mine->mFaction = 2;
  // The statistics remember this number, so the test can recognise the shot in the list of hits.
  mine->mTriggerID = 7;
  mine->Destroy();
  EXPECT_FLOAT_EQ(bot->mHealth, 70.0f);
  EXPECT_EQ(survival->mSurvivalStats.mShotsHit, 1);
  // Stops the test here if the list is empty, before its first element is read.
  ASSERT_EQ(survival->mSurvivalStats.mShotHitTriggerIDs.GetLength(), 1);
  EXPECT_EQ(survival->mSurvivalStats.mShotHitTriggerIDs[0], 7);
}

TEST_F(MineTest, OnlyDestroyStageFourSkipsTheExplosion)
{
  for (int32 stage : {0, 2, 4})
  {
    ZEEntity* rock = MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 1, ZCVector3(5, 0, 0));
    SkirmishMine* mine = SpawnFrom(MakeMineTemplate(), ZCVector3(0, 0, 0));
    mine->mFaction = 2;
    mine->mDamage = 30.0f;
    // Has to be set before Destroy, which reads it to choose whether to explode. Stages 0 and 2
    // still cost the rock 30; stage 4 leaves it at 100.
    mine->mReplicationDestroyStage = stage;
    mine->Destroy();
    EXPECT_FLOAT_EQ(rock->mHealth, stage == 4 ? 100.0f : 70.0f) << stage;
    rock->Destroy();
  }
}

// A contact arms a mine by cutting its life to 0.001 and turning it to the other entity; no damage
// is done at that moment.
TEST_F(MineTest, ProximityContacts)
{
  struct Case
  {
    const char* name;
    bool proximity;
    int32 other;  // 0 a ship, 1 a proximity mine, 2 a plain mine, 3 a random depot, 4 a planned depot
    bool expectArmed;
  };
  const Case cases[] = {
      {"a ship sets off a proximity mine", true, 0, true},
      {"another proximity mine does not", true, 1, false},
      {"a plain mine does", true, 2, true},
      {"a random pickup depot does not", true, 3, false},
      {"a planned pickup depot does not", true, 4, false},
      {"a mine that is not a proximity mine ignores the ship", false, 0, false},
  };
  for (const Case& c : cases)
  {
    SkirmishMine* mine = SpawnFrom(MakeMineTemplate(), ZCVector3(0, 0, 0));
    mine->mProximityMine = c.proximity;
    ZEEntity* other = nullptr;
    if (c.other == 0)
      other = MakeTargetShip(1, ZCVector3(0, 5, 0));
    else if (c.other >= 3)
      other = mUniverse->SpawnEntity(c.other == 3 ? SkirmishRandomInventoryObjectDepot::sClass
                                                  : SkirmishPlannedInventoryObjectDepot::sClass,
                                     ZCVector3(0, 5, 0), ZCEulerRot(0, 0, 0), nullptr, nullptr);
    else
    {
      SkirmishMine* otherMine = SpawnFrom(MakeMineTemplate(), ZCVector3(0, 5, 0));
      // This flag is all that separates kinds 1 and 2, so the differing results for the two mines
      // come from it.
      otherMine->mProximityMine = c.other == 1;
      other = otherMine;
    }
    // Set for each kind, so that a contact without effect cannot be put down to a non-blocking
    // entity.
    other->mCanBlock = 1;
    mine->HandleImpact(other, nullptr);
    // The exact comparison works because the same constant is assigned; an untouched mine still
    // has the template's 1 second.
    EXPECT_EQ(mine->mTimeToLive == 0.001f, c.expectArmed) << c.name;
    // Yaw runs in 65536 steps per turn and +Y is at minus a quarter, -16384. The mask folds that
    // to 65536 - 16384 = 49152, whichever sign is stored.
    if (c.expectArmed)
    {
      // Turned to face the other: +X onto (0, 5, 0).
      EXPECT_NEAR(mine->mRotation.mYaw & 0xFFFF, 49152, 2) << c.name;
    }
    // The projectile's contact rule never applies to a mine.
    EXPECT_FALSE(mine->mIsInert) << c.name;
    // The mines and depots here have no health to begin with, so 0 means unchanged, just as 100
    // does for the ship.
    EXPECT_FLOAT_EQ(other->mHealth, c.other == 0 ? 100.0f : 0.0f) << c.name;
  }
}

TEST_F(MineTest, AProximityMineTouchedByAShipExplodesOnItsNextTick)
{
  SkirmishShip* enemy = MakeTargetShip(1, ZCVector3(5, 0, 0));
  SkirmishMine* mine = SpawnFrom(MakeMineTemplate(), ZCVector3(0, 0, 0));
  mine->mProximityMine = 1;
  mine->mFaction = 2;
  mine->mDamage = 30.0f;
  mine->HandleImpact(enemy, nullptr);
  EXPECT_FALSE(mine->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_FLOAT_EQ(enemy->mHealth, 100.0f);
  // A frame of about 0.0167 s outlasts the 0.001 s the contact left, so this one Tick ends the
  // mine and the blast takes 30.
  gFrameDeltaTime = 1.0f / 60.0f;
  mine->Tick();
  EXPECT_TRUE(mine->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_FLOAT_EQ(enemy->mHealth, 70.0f);
}

TEST_F(MineTest, CanCollideWithTable)
{
  struct Case
  {
    const char* name;
    bool mineHasLayer;
    int32 donkOf;  // 0 the layer's main donk, 1 another donk of the layer, 2 another player's ship of
                   // the layer's side, 3 an own-faction rock without player
    bool expected;
  };
  const Case cases[] = {
      {"the layer's main donk", true, 0, false},
      {"another donk of the layer: the projectile's rule (own player)", true, 1, false},
      {"another player, even a friend", true, 2, true},
      {"own-faction rock: the projectile's rule lets it through (the blast spares it by class)", true, 3,
       true},
      {"without a layer, a friend is the projectile's rule", false, 2, false},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* layer = MakeTargetShip(2, ZCVector3(0, 0, 0));
    SkirmishMine* mine = SpawnFrom(MakeMineTemplate(), ZCVector3(0, 0, 0), layer->mAvatar);
    mine->mFaction = 2;
    // The player is removed after spawning and mFaction stays 2, so the last row tests the friend
    // against the mine's own faction.
    if (!c.mineHasLayer)
      mine->mAvatar = nullptr;
    ZOVisibleDonk* donk = nullptr;
    switch (c.donkOf)
    {
      case 0:
        donk = layer->mMainDonk;
        break;
      case 1:
        // A donk that belongs to the layer without being its mMainDonk, which separates the rule
        // for the main donk from the one for the player.
        donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), layer);
        donk->mOwner = layer;
        break;
      case 2:
        donk = MakeTargetShip(2, ZCVector3(40, 0, 0))->mMainDonk;
        break;
      default:
        donk = MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 2, ZCVector3(40, 0, 0))->mMainDonk;
        break;
    }
    EXPECT_EQ(mine->CanCollideWith(donk), c.expected) << c.name;
  }
}
}  // namespace
