// The skirmish entity: regeneration in the tick, the assist bookkeeping of damage, the homing
// factions, and the nearest-ship search the homing target uses.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "engine/audio/AudioDriver.h"
#include "tests/engine/audio/RecordingAudioDriver.h"
#include "tests/engine/audio/SoundGraphBuilder.h"
#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/weapons/Projectiles.h"
#include "velmora/weapons/SkirmishTurret.h"

namespace
{
// Puts real ships and turrets into a test world and makes one entity call at a time: a tick, a
// hit, a muzzle flash or a target search. Most tests run a table of cases, build a new entity for
// each row, write its fields directly and compare them after the call. Ships from earlier rows
// stay in the world, so a test that searches has to allow for them. Ticks are called as
// SkirmishEntity::Tick, which bypasses virtual dispatch and keeps whatever a ship's own tick adds
// out of the expected values.
class SkirmishEntityTest : public ZTShipWorldTest
{
};

// A tick adds rate times frame time times the slow-motion multiplier. At half speed that is 10 *
// 0.5 * 0.5 = 2.5, so health goes from 50 to 52.5. In the capped row 98 + 5 would be 103 and stops
// at 100. Zero health stops energy as well, which is why the dead row still expects 20.
TEST_F(SkirmishEntityTest, RegenerationRunsOnlyWhileAliveScaledBySlowMotionAndCapped)
{
  struct Case
  {
    const char* name;
    float health;
    float energy;
    float slowMo;
    float expectedHealth;
    float expectedEnergy;
  };
  // Regeneration 10 a second each, frames of 0.5 s.
  const Case cases[] = {
      {"normal", 50.0f, 20.0f, 1.0f, 55.0f, 25.0f},
      {"half speed", 50.0f, 20.0f, 0.5f, 52.5f, 22.5f},
      {"capped", 98.0f, 99.0f, 1.0f, 100.0f, 100.0f},
      {"dead", 0.0f, 20.0f, 1.0f, 0.0f, 20.0f},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeShip();
    ASSERT_NE(ship, nullptr);
    ship->mHealth = c.health;
    ship->mEnergy = c.energy;
    ship->mHealthRegen = 10.0f;
    ship->mEnergyRegeneration = 10.0f;
    ship->mSlowMoPowerUpMultiplier = c.slowMo;
    ship->SkirmishEntity::Tick();
    EXPECT_FLOAT_EQ(ship->mHealth, c.expectedHealth) << c.name;
    EXPECT_FLOAT_EQ(ship->mEnergy, c.expectedEnergy) << c.name;
  }
}

// The flags are requests for a single tick. This test gives the ship no avatar, so the tick has to
// reset them outside any work it does per avatar, or a request would stay set.
TEST_F(SkirmishEntityTest, ForcedShotFlagsClearEvenWithoutAvatars)
{
  SkirmishShip* ship = MakeShip();
  ship->mForceReplicateShotFromPrimaryWeapon = 1;
  ship->mForceReplicateShotFromSecondaryWeapon = 1;
  ship->SkirmishEntity::Tick();
  EXPECT_EQ(ship->mForceReplicateShotFromPrimaryWeapon, 0);
  EXPECT_EQ(ship->mForceReplicateShotFromSecondaryWeapon, 0);
}

// The assist threshold is exclusive: 13 adds nothing, 13.5 does. Expired entries are dropped by
// the same call, with or without an attacker.
TEST_F(SkirmishEntityTest, OnlyHitsAboveThirteenCountForAssistsAndOldEntriesGo)
{
  ZOAvatar* first = MakeAvatar(true);
  ZOAvatar* second = MakeAvatar(true);
  first->mFaction = 1;
  second->mFaction = 1;
  struct Case
  {
    const char* name;
    float amount;
    bool withAttacker;
    float staleAge;  // age of a prior entry of the first attacker
    int32 expectedEntries;
  };
  // Each ship starts with one entry, for the first avatar. In the third row that entry is 6 s old
  // and goes while the second avatar is added, so the count is 1 again; without an attacker
  // nothing replaces it and the count is 0. An entry 1 s old survives.
  const Case cases[] = {
      {"13 is chip damage", 13.0f, true, 0.0f, 1},
      {"13.5 adds the attacker", 13.5f, true, 0.0f, 2},
      {"an old entry goes", 20.0f, true, 6.0f, 1},
      {"no attacker drops old entries", 20.0f, false, 6.0f, 0},
      {"no attacker keeps fresh entries", 20.0f, false, 1.0f, 1},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeShip();
    ship->mFaction = 2;
    // Dating the entry back from the current game time gives it an age without having to advance
    // the clock.
    ship->mLastAttackers.Append(SkirmishLastAttackers(first, gGameTime - c.staleAge));
    // The hit comes from the second avatar, not the one already listed, so that a new entry
    // changes the count.
    ZOAvatar* attacker = c.withAttacker ? second : nullptr;
    ship->TakeDamage(c.amount, attacker);
    EXPECT_EQ(ship->mLastAttackers.GetLength(), c.expectedEntries) << c.name;
    // The last attacker is kept apart from the assist list: the 13-point hit adds no entry but is
    // still recorded here.
    EXPECT_EQ(ship->mLastAttacker, attacker) << c.name;
    EXPECT_FLOAT_EQ(ship->mHealth, 100.0f - c.amount) << c.name;
  }
}

// A hit from an avatar that is already listed must not add a second entry, or one attacker could
// be counted twice. The entry that remains carries the time of the new hit, so its age starts
// again from zero.
TEST_F(SkirmishEntityTest, ARepeatedAttackerKeepsOneEntryWithTheNewTime)
{
  ZOAvatar* attacker = MakeAvatar(true);
  attacker->mFaction = 1;
  SkirmishShip* ship = MakeShip();
  ship->mFaction = 2;
  ship->mLastAttackers.Append(SkirmishLastAttackers(attacker, gGameTime - 4.0f));
  ship->TakeDamage(20.0f, attacker);
  ASSERT_EQ(ship->mLastAttackers.GetLength(), 1);
  EXPECT_FLOAT_EQ(ship->mLastAttackers[0].mAttackTime, gGameTime);
}

// The hit of 50 is well above the assist threshold, so the empty list and the null last attacker
// come from the health check, which has to run before any bookkeeping.
TEST_F(SkirmishEntityTest, DamageToADeadEntityIsIgnored)
{
  ZOAvatar* attacker = MakeAvatar(true);
  SkirmishShip* ship = MakeShip();
  ship->mHealth = 0.0f;
  ship->TakeDamage(50.0f, attacker);
  EXPECT_EQ(ship->mLastAttacker, nullptr);
  EXPECT_TRUE(ship->mLastAttackers.IsEmpty());
}

// Factions 1 and 2 hunt each other. Faction 0 searches with -1, the value that FindNearestShips
// takes as any faction, and faction 3 does not search.
TEST_F(SkirmishEntityTest, HomingFactions)
{
  struct Case
  {
    int32 faction;
    bool searches;
    int32 enemy;
  };
  const Case cases[] = {{0, true, -1}, {1, true, 2}, {2, true, 1}, {3, false, 0}};
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeShip();
    ship->mFaction = c.faction;
    // No row expects 99, so a call that returns true without writing its output fails the
    // comparison below.
    int32 enemy = 99;
    EXPECT_EQ(ship->GetHomingSearchFaction(enemy), c.searches) << c.faction;
    if (c.searches)
    {
      EXPECT_EQ(enemy, c.enemy) << c.faction;
    }
  }
}

// The closest ship, at distance 1, belongs to the hunter's own faction and must be passed over. Of
// the two enemies, the one at 10 wins over the one at 50.
TEST_F(SkirmishEntityTest, TheHomingSearchPicksTheNearestEnemyOnItsPeriod)
{
  SkirmishShip* near = MakePilotedShip(2, ZCVector3(10.0f, 0.0f, 0.0f));
  MakePilotedShip(2, ZCVector3(50.0f, 0.0f, 0.0f));
  MakePilotedShip(1, ZCVector3(1.0f, 0.0f, 0.0f));
  // A turret-like entity of faction 1 without avatar, steered by the authority.
  SkirmishShip* hunter = MakeShip();
  hunter->mFaction = 1;
  hunter->mNeedsHomingTargetUpdate = 1;
  hunter->mTimeBetweenHomingTargetUpdates = 2.0f;
  // An update time equal to the current time already counts as due. The next one is then set from
  // the current time plus the period.
  hunter->mNextHomingTargetUpdate = gGameTime;
  hunter->SkirmishEntity::Tick();
  EXPECT_EQ(hunter->mCurrentHomingTarget, near);
  EXPECT_FLOAT_EQ(hunter->mNextHomingTargetUpdate, gGameTime + 2.0f);
}

// Both roles find a target, but only the host sends it, and only when it changes. Two searches on
// the host therefore give one replication, not two.
TEST_F(SkirmishEntityTest, OnlyTheHostReplicatesAnAvatarlessEntitysNewHomingTarget)
{
  struct Case
  {
    const char* name;
    int32 role;
    size_t expected;
  };
  const Case cases[] = {{"host", ENPT_Host, 1}, {"single player", ENPT_SinglePlayer, 0}};
  for (const Case& c : cases)
  {
    SetRole(c.role);
    MakePilotedShip(2, ZCVector3(10.0f, 0.0f, 0.0f));
    SkirmishShip* hunter = MakeShip();
    hunter->mFaction = 1;
    hunter->mNeedsHomingTargetUpdate = 1;
    // Cleared after the ships are made, so that only what the two ticks send is counted.
    mReplications.Clear();
    // The second search finds the same target: nothing new to send.
    for (int32 tick = 0; tick < 2; ++tick)
    {
      // Makes the search due again; otherwise the second tick could skip it and the test would not
      // show that an unchanged target stays unsent.
      hunter->mNextHomingTargetUpdate = 0.0f;
      hunter->SkirmishEntity::Tick();
    }
    // Checks only that there is a target, because in the second row the enemy of the first row
    // still stands at the same place.
    EXPECT_NE(hunter->mCurrentHomingTarget, nullptr) << c.name;
    EXPECT_EQ(mReplications.MembersOf(hunter).size(), c.expected) << c.name;
  }
  SetRole(ENPT_SinglePlayer);
}

// An enemy is within reach, so the null target is not for want of one. The update time staying at
// 0 shows that the search was never started, since a search moves it forward.
TEST_F(SkirmishEntityTest, AShipWithoutALocalBrainDoesNotSearch)
{
  MakePilotedShip(2, ZCVector3(10.0f, 0.0f, 0.0f));
  // A remote player's ship: its avatar has no brain on this machine.
  SkirmishShip* remote = MakePilotedShip(1, ZCVector3(0.0f, 0.0f, 0.0f));
  remote->mNeedsHomingTargetUpdate = 1;
  remote->mNextHomingTargetUpdate = 0.0f;
  remote->SkirmishEntity::Tick();
  EXPECT_EQ(remote->mCurrentHomingTarget, nullptr);
  EXPECT_FLOAT_EQ(remote->mNextHomingTargetUpdate, 0.0f);
}

TEST_F(SkirmishEntityTest, MuzzleFlash)
{
  SkirmishShip* ship = MakeShip();
  ZOParticleSystemDonk* flash = ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), ship);
  flash->SetIsSpawning(0);
  SkirmishMuzzle withFlash;
  withFlash.mFlashDonk = flash;
  withFlash.mFlashEmissiveEffectDuration = 0.3f;
  // Has a duration but no donk, to show that the emissive timer starts only along with a real
  // flash.
  SkirmishMuzzle bare;
  bare.mFlashEmissiveEffectDuration = 0.3f;
  ship->mMuzzles.Append(withFlash);
  ship->mMuzzles.Append(bare);
  struct Case
  {
    int32 index;
    bool spawns;
    float flashTimeLeft;
  };
  // The muzzle that fires comes last because the rows share one ship: its pending flag and its
  // time left are not reset, and would spoil the rows that expect nothing.
  const Case cases[] = {{-1, false, 0.0f}, {1, false, 0.0f}, {0, true, 0.3f}};
  for (const Case& c : cases)
  {
    ship->FireMuzzleFlash(c.index, nullptr);
    // The flash donk plays no system here: it records the request.
    EXPECT_EQ(flash->mPendingIsSpawning != 0, c.spawns) << c.index;
    EXPECT_FLOAT_EQ(ship->mMuzzles[0].mFlashEmissiveEffectTimeToLive, c.flashTimeLeft) << c.index;
    EXPECT_FLOAT_EQ(ship->mMuzzles[1].mFlashEmissiveEffectTimeToLive, 0.0f) << c.index;
  }
}

// The enemy stands 30 away, outside a radius of 20 and inside one of 40. FindHomingTarget is
// called directly, so the update period plays no part.
TEST_F(SkirmishEntityTest, ATurretSearchesWithinItsTargetingRadius)
{
  MakePilotedShip(2, ZCVector3(30.0f, 0.0f, 0.0f));
  struct Case
  {
    float radius;
    bool finds;
  };
  const Case cases[] = {{20.0f, false}, {40.0f, true}};
  for (const Case& c : cases)
  {
    SkirmishTurret* turret = static_cast<SkirmishTurret*>(mUniverse->SpawnEntity(
        SkirmishTurret::sClass, ZCVector3(0.0f, 0.0f, 0.0f), ZCEulerRot(0, 0, 0), nullptr, nullptr));
    ASSERT_NE(turret, nullptr);
    turret->mMaxHealth = 10.0f;
    turret->mHealth = 10.0f;
    turret->mFaction = 1;
    turret->mTargetingRadius = c.radius;
    EXPECT_EQ(turret->FindHomingTarget() != nullptr, c.finds) << c.radius;
  }
}

TEST_F(SkirmishEntityTest, APilotsMuzzleFlashTurnsToTheAimInTheShipsFrame)
{
  SkirmishShip* ship = MakePilotedShip(1, ZCVector3(0.0f, 0.0f, 0.0f));
  ship->mRotation = ZCEulerRot(0, 8192, 0);
  // The rotation was written straight into the field, so the transforms must be brought up to date
  // before the aim is turned into the ship's frame.
  ship->UpdateTransforms();
  // A full turn is 65536 units. The aim is a world rotation, so relative to the ship's yaw the
  // flash gets 16384 - 8192 = 8192.
  ship->mDesiredAimRotation = ZCEulerRot(0, 16384, 0);
  ZOParticleSystemDonk* flash = ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), ship);
  SkirmishMuzzle muzzle;
  muzzle.mFlashDonk = flash;
  ship->mMuzzles.Append(muzzle);
  ship->FireMuzzleFlash(0, nullptr);
  // An eighth of a turn to the left of the ship's own heading, give or take the tables' rounding.
  EXPECT_NEAR((flash->mRotation.mYaw + 65536) % 65536, 8192, 2);
  // Pitch and roll are compared without wrapping, so a rounding error of -1 passes while the same
  // angle written as 65535 would not.
  EXPECT_NEAR(flash->mRotation.mPitch, 0, 2);
  EXPECT_NEAR(flash->mRotation.mRoll, 0, 2);
  EXPECT_EQ(flash->mPendingIsSpawning, 1);
}

TEST_F(SkirmishEntityTest, TheShotSoundOfTheProjectileTemplatePlaysAtTheEntity)
{
  ZTScopedRecordingDriver driver;
  ZTSoundGraph graph;
  ZTSoundGraph::Link(graph.mSound->mMainNode, 0, graph.AddParam(u"Shot", ZTMakeRawSoundData()));
  graph.Finish();
  mEngine->mDefaultSoundMaxFalloffDistance = 300.0f;
  SkirmishShip* ship = MakeShip(nullptr, ZCVector3(4.0f, 5.0f, 0.0f));
  SkirmishBullet* loud = ZFCreateObjectOfClass<SkirmishBullet>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  loud->mShootSound = graph.mSound;
  SkirmishBullet* silent =
      ZFCreateObjectOfClass<SkirmishBullet>(ZUID(), mSpawnSector->GetAbsoluteContainer());
  // Index -1 names no muzzle, yet the shot sound must still play. Of the three calls only the last
  // has a template with a sound, so exactly one source is expected.
  ship->FireMuzzleFlash(-1, silent);
  ship->FireMuzzleFlash(-1, nullptr);
  ship->FireMuzzleFlash(-1, loud);
  // One positional one-shot at the ship, still, at full volume and pitch.
  ASSERT_EQ(driver->mSources.GetLength(), 1);
  ZTRecordingSource* played = static_cast<ZTRecordingSource*>(driver->mSources[0]);
  EXPECT_EQ(played->mSound, graph.mSound);
  EXPECT_EQ(played->mPosition.mX, 4.0f);
  EXPECT_TRUE(played->mVelocity.IsZero());
  EXPECT_TRUE(played->mIsPositional);
  EXPECT_EQ(played->mVolume, 1.0f);
  EXPECT_EQ(played->mPitch, 1.0f);
}

// Adds nothing to the base fixture; it gives the direct calls of the search a suite name of their
// own.
class FindNearestShipsTest : public ZTShipWorldTest
{
};

// The dead ship at 1 and the pod at 2 are the closest of all, so a search that failed to leave
// them out would return them first. Neither is expected in any row.
TEST_F(FindNearestShipsTest, Table)
{
  SkirmishShip* a = MakePilotedShip(1, ZCVector3(10.0f, 0.0f, 0.0f));
  SkirmishShip* b = MakePilotedShip(2, ZCVector3(20.0f, 0.0f, 0.0f));
  SkirmishShip* dead = MakePilotedShip(2, ZCVector3(1.0f, 0.0f, 0.0f));
  dead->mHealth = 0.0f;
  SkirmishShip* pod = MakePilotedShip(2, ZCVector3(2.0f, 0.0f, 0.0f), EscapePod::sClass);
  SkirmishShip* cloaked = MakePilotedShip(2, ZCVector3(5.0f, 0.0f, 0.0f));
  cloaked->mIsCloaked = 1;
  // As far from the origin as the first ship but made after it, which fixes the order expected for
  // equal distances.
  SkirmishShip* tie = MakePilotedShip(1, ZCVector3(-10.0f, 0.0f, 0.0f));
  ASSERT_NE(pod, nullptr);
  (void)pod;
  struct Case
  {
    const char* name;
    bool skipCloaked;
    float radius;
    int32 faction;
    int32 count;
    std::vector<ZEEntity*> expected;
  };
  // The count is an upper limit, not a demand: faction 2 asked for three gives only the ship at 20
  // once the cloaked one is skipped. With a radius of 15 that ship is out of range too, and the
  // result is empty.
  const std::vector<Case> cases = {
      {"any faction, nearest", true, FLT_MAX, -1, 1, {a}},
      {"any faction, three, ties keep the avatars' order", true, FLT_MAX, -1, 3, {a, tie, b}},
      {"cloaked counts without the flag", false, FLT_MAX, 2, 1, {cloaked}},
      {"cloaked skipped with the flag", true, FLT_MAX, 2, 3, {b}},
      {"radius bounds the search", true, 15.0f, 2, 3, {}},
      {"faction 1", true, 3.4028235e38f, 1, 3, {a, tie}},
      {"a faction with no ships", true, FLT_MAX, 3, 1, {}},
  };
  for (const Case& c : cases)
  {
    ZUArray<ZEEntity*> found;
    const bool any = SkirmishGameLogic::FindNearestShips(c.skipCloaked, ZCVector3(0.0f, 0.0f, 0.0f), c.radius,
                                                         c.faction, c.count, found);
    EXPECT_EQ(any, !c.expected.empty()) << c.name;
    // Stops the test on a wrong length, because the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(found.GetLength(), int32(c.expected.size())) << c.name;
    for (int32 i = 0; i < found.GetLength(); ++i)
      EXPECT_EQ(found[i], c.expected[i]) << c.name << " #" << i;
  }
}
}  // namespace
