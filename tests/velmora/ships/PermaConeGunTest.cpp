// The perma-cone gun: everything inside the cone ahead while firing; and the cones' outlines.
#include <gtest/gtest.h>

#include "engine/render/DebugDraw.h"
#include "tests/velmora/ships/SupportWorldFixture.h"
#include "velmora/pilots/SkirmishHumanBrain.h"

namespace
{
// Each test makes an owner ship and a cone gun, runs a single Tick by hand and compares what that
// tick left behind: health values in one test, recorded debug draw calls in the other. Both walk a
// table of cases inside one world that lives on from row to row. That is why each row ends by
// moving ships far off, so that they can't be caught by the next row's cone. The draw record is
// global too, and has to be emptied before the tick being measured.
class PermaConeGunTest : public ZTSupportAreaGunTest
{
};

TEST_F(PermaConeGunTest, PermaConeHealsFriendsWithHealFieldsAndHarmsEnemiesInsideTheCone)
{
  struct Case
  {
    const char* name;
    int32 role;
    float friendHealth;
    float enemyHealth;
    float rockHealth;
  };
  // Measured against the client row, one host tick gives the friend 5 (50 to 55) and takes 10 from
  // the enemy and the rock (100 to 90). The client row expects the starting values back, so a tick
  // there must not change health.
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
    // Same faction and same distance as the friend, but on the negative X side. Only the direction
    // can keep it from being healed.
    SkirmishShip* behind = MakeFlownShip(1, ZCVector3(-10.0f, 0.0f, 0.0f));
    // Both friends start at 50 so that there is room for healing to show; the one behind must
    // still read 50 afterwards.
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

TEST_F(PermaConeGunTest, ConeOutlinesShowWhatTheConesReach)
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
    // Indexes the colours array below, so the two have to stay in the same order.
    int expectedColour;  // -1 none, else 0 yellow, 1 grey, 2 red
  };
  // The two aiming rows differ only in aimX, which proves that the aim input switches the grey
  // outline. The last row sets both flags and still expects nothing, because its ship gets no
  // local brain.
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
    // Drops whatever earlier rows or tests recorded, so the count below covers this one tick.
    ZRResetDebugDraw();
    gun->Tick(owner);
    int cones = 0;
    for (const ZCDebugDrawShapeCall& call : gDebugDrawShapeCalls)
    {
      if (call.mKind != EDDS_Cone)
        continue;
      ++cones;
      // A cone in a row that expects none ends the test here, before -1 can be used as an index
      // into colours.
      ASSERT_GE(c.expectedColour, 0) << c.name;
      const ZCByteColor& want = colours[c.expectedColour];
      EXPECT_TRUE(call.mColor.mR == want.mR && call.mColor.mG == want.mG && call.mColor.mB == want.mB) << c.name;
      EXPECT_EQ(call.mSegments, 16) << c.name;
      // The recorded angle is in radians: 30 degrees is about 0.5236.
      EXPECT_NEAR(call.mSize, 30.0f * 3.14159265f / 180.0f, 1e-5f) << c.name;
      EXPECT_NEAR(call.mB.mX, 60.0f, 1e-3f) << c.name;
    }
    // Catches the opposite failure as well: with no cone drawn the loop body checks nothing, and
    // only this count would notice.
    EXPECT_EQ(cones, c.expectedColour >= 0 ? 1 : 0) << c.name;
    owner->SetLocationAndRotation(ZCVector3(-900.0f, -900.0f, 0.0f), owner->mRotation, 1);
  }
  ZRResetDebugDraw();
}
}  // namespace
