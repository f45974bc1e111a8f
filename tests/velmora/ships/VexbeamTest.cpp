// The flagship's Vexbeams: which enemies they lock, which origin each beam takes, where a beam
// ends, the damage step and its scaling by ship kind, the tick's running and stopped states, and
// a flagship whose data cannot carry its beams.
#include <gtest/gtest.h>

#include <string>

#include "engine/net/NetRole.h"
#include "tests/velmora/ships/VexbeamFixture.h"

namespace
{
class VexbeamTest : public ZTVexbeamTest
{
};

TEST_F(VexbeamTest, EachTargetTakesTheNearestFreeOrigin)
{
  struct Case
  {
    const char* name;
    std::vector<ZCVector3> offsets;
    std::vector<ZCVector3> targets;
    std::vector<int32> expectedOffsets;  // per beam
  };
  const ZCVector3 ahead(10, 0, 0), behind(-10, 0, 0), left(0, 10, 0), right(0, -10, 0);
  const Case cases[] = {
      {"each its own", {ahead, behind, left}, {{-50, 0, 0}, {0, 50, 0}}, {1, 2}},
      // Both are nearest to the origin ahead: the second takes the nearest one still free.
      {"two want the same", {left, ahead, right}, {{60, 0, 0}, {50, 5, 0}}, {1, 0}},
      // Left and right are as near as each other to a target ahead: the first listed wins.
      {"a tie", {right, left}, {{50, 0, 0}}, {0}},
  };
  float across = 0.0f;
  for (const Case& c : cases)
  {
    // Each case far from the others' ships.
    across += 1000.0f;
    const ZCVector3 base(across, 0, 0);
    SkirmishFlagShip* flagship = MakeFlagship(base, c.offsets, 3, 3);
    for (const ZCVector3& at : c.targets)
      MakeEnemy(base + at);
    RunBeams(flagship);
    ASSERT_EQ(flagship->mEntitiesTrackedByVexbeam.GetLength(), int32(c.targets.size())) << c.name;
    for (size_t i = 0; i < c.expectedOffsets.size(); ++i)
    {
      EXPECT_EQ(flagship->mVexbeams[int32(i)], Beam(flagship, int32(i))) << c.name;
      const ZCVector3 expected = c.offsets[size_t(c.expectedOffsets[i])];
      const ZCVector3 at = Beam(flagship, int32(i))->mLocation;
      EXPECT_TRUE(at.mX == expected.mX && at.mY == expected.mY && at.mZ == expected.mZ) << c.name << " beam " << i;
    }
  }
}

TEST_F(VexbeamTest, TheNearestLiveVisibleEnemiesInRangeAreLocked)
{
  SkirmishFlagShip* flagship = MakeFlagship(ZCVector3(0, 0, 0), {{5, 0, 0}, {-5, 0, 0}, {0, 5, 0}}, 2, 3);
  SkirmishShip* far = MakeEnemy(ZCVector3(0, 60, 0));
  SkirmishShip* near = MakeEnemy(ZCVector3(30, 0, 0));
  SkirmishShip* beyond = MakeEnemy(ZCVector3(0, -150, 0));
  SkirmishShip* cloaked = MakeEnemy(ZCVector3(10, 10, 0));
  cloaked->mIsCloaked = 1;
  SkirmishShip* dead = MakeEnemy(ZCVector3(-10, 0, 0));
  dead->mHealth = 0.0f;
  SkirmishShip* friendly = MakePilotedShip(1, ZCVector3(0, 20, 0));
  SkirmishShip* third = MakeEnemy(ZCVector3(-70, 0, 0));
  flagship->FindVexbeamTargets();
  // Two beams: the two nearest of the enemies that count, nearest first.
  ASSERT_EQ(flagship->mEntitiesTrackedByVexbeam.GetLength(), 2);
  EXPECT_EQ(flagship->mEntitiesTrackedByVexbeam[0], near);
  EXPECT_EQ(flagship->mEntitiesTrackedByVexbeam[1], far);
  (void)beyond;
  (void)friendly;
  (void)third;

  // A flagship of the second faction locks the first.
  flagship->mAvatar->mFaction = 2;
  flagship->FindVexbeamTargets();
  ASSERT_EQ(flagship->mEntitiesTrackedByVexbeam.GetLength(), 1);
  EXPECT_EQ(flagship->mEntitiesTrackedByVexbeam[0], friendly);
}

TEST_F(VexbeamTest, SurplusBeamsStayLitUntilNoTargetRemains)
{
  SkirmishFlagShip* flagship = MakeFlagship(ZCVector3(0, 0, 0), {{5, 0, 0}, {0, 5, 0}, {0, -5, 0}}, 3, 3);
  SkirmishShip* a = MakeEnemy(ZCVector3(40, 0, 0));
  SkirmishShip* b = MakeEnemy(ZCVector3(0, 40, 0));
  SkirmishShip* c = MakeEnemy(ZCVector3(0, -50, 0));
  RunBeams(flagship);
  EXPECT_EQ(LitBeams(flagship), "111");
  ASSERT_EQ(flagship->mVexbeams.GetLength(), 3);

  // Two targets: beams 0 and 1 follow them, beam 2 stays lit where it was.
  c->mHealth = 0.0f;
  RunBeams(flagship);
  EXPECT_EQ(flagship->mEntitiesTrackedByVexbeam.GetLength(), 2);
  EXPECT_EQ(flagship->mVexbeams.GetLength(), 3);
  EXPECT_EQ(LitBeams(flagship), "111");

  // None: every beam goes dark and nothing stays pending.
  a->mHealth = 0.0f;
  b->mHealth = 0.0f;
  RunBeams(flagship);
  EXPECT_EQ(flagship->mVexbeams.GetLength(), 0);
  EXPECT_EQ(flagship->mRecentVexbeamHits.GetLength(), 0);
  EXPECT_EQ(LitBeams(flagship), "000");
}

TEST_F(VexbeamTest, ABeamEndsAtTheFirstBlockingThingWhichTakesTheHit)
{
  SkirmishFlagShip* flagship = MakeFlagship(ZCVector3(0, 0, 0), {{0, 3, 0}, {0, -3, 0}}, 2, 2);
  // Both targets stand behind one rock: each beam ends at the rock, which gets one event.
  SkirmishShip* upper = MakeEnemy(ZCVector3(40, 1, 0));
  SkirmishShip* lower = MakeEnemy(ZCVector3(40, -1, 0));
  ZEEntity* rock = MakeDamageable(ZEDestructibleRigidMeshEntity::sClass, 2, ZCVector3(20, 0, 0));
  Body(rock, 4.0f);
  RunBeams(flagship);
  RunBeams(flagship);
  ASSERT_EQ(flagship->mRecentVexbeamHits.GetLength(), 1);
  EXPECT_EQ(flagship->mRecentVexbeamHits[0].mEntity, rock);
  EXPECT_LT(flagship->mRecentVexbeamHits[0].mHitRecord.mLocation.mX, 20.0f);

  flagship->ApplyVexbeamDamage();
  EXPECT_FLOAT_EQ(rock->mHealth, 95.0f);
  EXPECT_FLOAT_EQ(upper->mHealth, 100.0f);
  EXPECT_FLOAT_EQ(lower->mHealth, 100.0f);
  EXPECT_EQ(flagship->mRecentVexbeamHits.GetLength(), 0);
}

TEST_F(VexbeamTest, TheDamageStepIsScaledByTheKindOfShipHit)
{
  struct Case
  {
    const char* name;
    ZOClass* shipClass;
    bool bomber;
    int32 role;
    float expectedHealth;
  };
  // Per step: 10 per beam x 0.5 s = 5, times the kind's factor.
  const Case cases[] = {
      {"fighter", SkirmishShip::sClass, false, ENPT_SinglePlayer, 95.0f},
      {"bomber", SkirmishShip::sClass, true, ENPT_Host, 90.0f},
      {"frigate", SkirmishMissileFrigate::sClass, false, ENPT_SinglePlayer, 85.0f},
      {"flagship", SkirmishFlagShip::sClass, false, ENPT_SinglePlayer, 80.0f},
      {"escape pod: unscaled", EscapePod::sClass, false, ENPT_SinglePlayer, 95.0f},
      // A client shows the hit and leaves the damage to the authority.
      {"client", SkirmishShip::sClass, false, ENPT_Client, 100.0f},
  };
  SkirmishFlagShip* flagship = MakeFlagship(ZCVector3(0, 0, 0), {{5, 0, 0}}, 1, 1);
  flagship->mVexbeamDamageToBomberScaler = 2.0f;
  flagship->mVexbeamDamageToMissileFrigateScaler = 3.0f;
  flagship->mVexbeamDamageToFlagShipScaler = 4.0f;
  for (const Case& c : cases)
  {
    SkirmishShip* target = MakeEnemy(ZCVector3(40, 0, 0), c.shipClass);
    target->mIsBomber = c.bomber;
    VexbeamDamageEvent event;
    event.mEntity = target;
    event.mHitRecord.mHitDonk = target->mMainDonk;
    event.mHitRecord.mLocation = ZCVector3(39, 0, 0);
    flagship->mRecentVexbeamHits.Append(event);
    mEngine->mNetPlayType = c.role;
    flagship->ApplyVexbeamDamage();
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    EXPECT_FLOAT_EQ(target->mHealth, c.expectedHealth) << c.name;
    EXPECT_EQ(flagship->mRecentVexbeamHits.GetLength(), 0) << c.name;
    target->mHealth = 0.0f;
  }
  // Anything that is not a ship takes the amount as it is.
  flagship->mVexbeamDamageToFighterScaler = 7.0f;
  ZEEntity* rock = MakeDamageable(ZEDestructibleRigidMeshEntity::sClass, 2, ZCVector3(40, 0, 0));
  EXPECT_FLOAT_EQ(flagship->ScaleVexbeamDamage(5.0f, rock), 5.0f);
  // A destroyed entity is skipped.
  SkirmishShip* gone = MakeEnemy(ZCVector3(0, 40, 0));
  VexbeamDamageEvent event;
  event.mEntity = gone;
  flagship->mRecentVexbeamHits.Append(event);
  gone->Destroy();
  flagship->ApplyVexbeamDamage();
  EXPECT_FLOAT_EQ(gone->mHealth, 100.0f);
}

TEST_F(VexbeamTest, TheTickStepsDamageStrictlyAfterItsIntervalAndStopsWhenCloaked)
{
  SkirmishFlagShip* flagship = MakeFlagship(ZCVector3(0, 0, 0), {{5, 0, 0}}, 1, 1);
  SkirmishShip* target = MakeEnemy(ZCVector3(40, 0, 0));
  gFrameDeltaTime = 0.25f;
  const float start = gGameTime;
  struct Step
  {
    float time;
    float expectedHealth;
  };
  // The step comes in the first frame more than 0.5 s after the last: not at exactly 0.5.
  const Step steps[] = {{0.25f, 100.0f}, {0.5f, 100.0f}, {0.75f, 95.0f}, {1.0f, 95.0f}, {1.25f, 95.0f}, {1.5f, 90.0f}};
  for (const Step& s : steps)
  {
    gGameTime = start + s.time;
    flagship->Tick();
    EXPECT_FLOAT_EQ(target->mHealth, s.expectedHealth) << s.time;
  }
  EXPECT_EQ(LitBeams(flagship), "1");

  // Cloaking stops the beams at once and deals what is pending.
  gGameTime = start + 1.75f;
  flagship->Tick();
  flagship->mIsCloaked = 1;
  gGameTime = start + 1.8f;
  flagship->Tick();
  EXPECT_FLOAT_EQ(target->mHealth, 85.0f);
  EXPECT_EQ(LitBeams(flagship), "0");
  EXPECT_EQ(flagship->mRecentVexbeamHits.GetLength(), 0);
  // A later stopped frame changes nothing.
  flagship->Tick();
  EXPECT_FLOAT_EQ(target->mHealth, 85.0f);
}

TEST_F(VexbeamTest, BeamsTheDataCannotCarry)
{
  // No beam levels, or a primary weapon that is no flagship gun: no beams run.
  SkirmishFlagShip* levelless = MakeFlagship(ZCVector3(0, 0, 0), {{5, 0, 0}}, 1, 1);
  mGun->mVexbeamLevels.Clear();
  SkirmishShip* target = MakeEnemy(ZCVector3(40, 0, 0));
  levelless->Tick();
  EXPECT_EQ(levelless->mEntitiesTrackedByVexbeam.GetLength(), 0);
  EXPECT_EQ(LitBeams(levelless), "0");

  SkirmishFlagShip* gunless = MakeFlagship(ZCVector3(0, 20, 0), {{5, 0, 0}}, 1, 1, 10.0f, 100.0f, false);
  gunless->Tick();
  EXPECT_EQ(gunless->mEntitiesTrackedByVexbeam.GetLength(), 0);
  EXPECT_FLOAT_EQ(target->mHealth, 100.0f);
  EXPECT_TRUE(Fatals().empty());

  // More targets than origins, or than beams: the designers are told, and no beam is made up.
  struct Case
  {
    const char* name;
    int32 offsets;
    int32 muzzles;
    const char16_t* expectedText;
  };
  const Case cases[] = {
      {"too few origins", 1, 2, u"muzzleToUse >= 0"},
      {"too few beams", 2, 1, u"i < mVexbeamMuzzles.GetLength()"},
  };
  float across = 0.0f;
  for (const Case& c : cases)
  {
    Fatals().clear();
    across -= 1000.0f;
    std::vector<ZCVector3> offsets;
    for (int32 i = 0; i < c.offsets; ++i)
      offsets.push_back(ZCVector3(0.0f, float(i), 0.0f));
    SkirmishFlagShip* flagship = MakeFlagship(ZCVector3(across, 0, 0), offsets, 2, c.muzzles);
    MakeEnemy(ZCVector3(across + 40, 0, 0));
    MakeEnemy(ZCVector3(across - 40, 0, 0));
    RunBeams(flagship);
    ASSERT_EQ(Fatals().size(), 1u) << c.name;
    EXPECT_NE(Fatals()[0].find(c.expectedText), std::u16string::npos) << c.name;
    EXPECT_EQ(flagship->mEntitiesTrackedByVexbeam.GetLength(), 1) << c.name;
    EXPECT_EQ(flagship->mVexbeams.GetLength(), 1) << c.name;
  }
}
}  // namespace
