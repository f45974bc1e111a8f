// The disguise mine: what sets it off within its trigger radius, the look each machine shows
// its own pilot, and what it may touch.
#include <gtest/gtest.h>

#include "tests/engine/audio/PlayedSounds.h"
#include "tests/velmora/weapons/MineWorldFixture.h"

namespace
{
// Drives a SkirmishDisguiseMine by hand: the tests call Tick, HandleImpact, OnCollisionEnded,
// OnSpawned and CanCollideWith themselves and compare the fields left behind. MakeDisguiseMine
// supplies a mine with two looks, and the tests then play the engine's part by appending contacts
// to mCollidingEntities and setting the global gFrameDeltaTime before a tick. Arming is read from
// mAboutToDetonate and mTimeToLive, the look from the mInvisible flags of the two donks.
class DisguiseMineTest : public ZTMineWorldTest
{
protected:
  // A disguise mine of faction 2 laid by a faction-2 pilot far away, trigger radius 10, with a
  // main look and a disguise look.
  SkirmishDisguiseMine* MakeDisguiseMine()
  {
    SkirmishDisguiseMine* mineTemplate = MakeMineTemplate<SkirmishDisguiseMine>();
    mineTemplate->mExplosionTriggerRadius = 10.0f;
    SkirmishShip* layer = MakePilotedShip(2, ZCVector3(0, 900, 0));
    SkirmishDisguiseMine* mine = SpawnFrom(mineTemplate, ZCVector3(0, 0, 0), layer->mAvatar);
    mine->mFaction = 2;
    GiveBody(mine, 1.0f, false);
    mine->mDisguisedDonk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), mine);
    mine->AddVisibleDonk(mine->mDisguisedDonk);
    // Fixes the starting look, main shown and disguise hidden, which the cases without a reveal
    // rely on to find nothing changed.
    mine->ShowDisguise(false);
    return mine;
  }

  // Flat along X: its bounding radius, and so its radius along X, is 5.
  static void GiveRadiusFive(ZEEntity* inEntity)
  {
    inEntity->mMainDonk->mLocalBoundingBox = ZCBox3(-5.0f, 0.0f, 0.0f, 5.0f, 0.0f, 0.0f);
  }
};

TEST_F(DisguiseMineTest, TriggerRadiusTable)
{
  struct Case
  {
    const char* name;
    int32 kind;      // 0 a ship, 1 a projectile, 2 a turret
    int32 pilot;     // faction of its player; 0: none; -1: the mine's own player
    float distance;  // along -X from the mine, centre to centre
    bool expectArmed;
  };
  // The reach is the mine's 10 plus the contact's 5, so 15 is just inside and 15.5 outside. The
  // refused contacts at 12 are well within reach, which leaves their class or their player as the
  // reason.
  const Case cases[] = {
      {"an enemy ship of radius 5 at 15", 0, 1, 15.0f, true},
      {"an enemy ship of radius 5 just beyond 15", 0, 1, 15.5f, false},
      {"an enemy projectile at 12", 1, 1, 12.0f, true},
      {"a friendly ship", 0, 2, 12.0f, false},
      {"a ship without player", 0, 0, 12.0f, false},
      {"the layer's own ship", 0, -1, 12.0f, false},
      {"an enemy turret is neither ship nor projectile", 2, 1, 12.0f, false},
  };
  for (const Case& c : cases)
  {
    SkirmishDisguiseMine* mine = MakeDisguiseMine();
    const ZCVector3 at(-c.distance, 0, 0);
    ZEEntity* other = nullptr;
    // MakeTargetShip delivers a ship with its pilot. The rows with pilot 0 or -1 start from a bare
    // ship instead, and -1 receives the mine's own avatar further down.
    if (c.kind == 0)
      other = c.pilot > 0 ? static_cast<ZEEntity*>(MakeTargetShip(c.pilot, at))
                          : MakeTarget(SkirmishShip::sClass, 0, at);
    else if (c.kind == 1)
    {
      other = SpawnFrom(MakeBulletTemplate(), at);
      GiveBody(other);
    }
    else
      other = MakeTarget(SkirmishTurret::sClass, 1, at);
    // The projectile and the turret need an enemy player too; without one the turret could be
    // refused for that instead of for its class.
    if (c.pilot > 0 && c.kind != 0)
    {
      other->mAvatar = MakeAvatar(true);
      other->mAvatar->mFaction = c.pilot;
    }
    if (c.pilot == -1)
      other->mAvatar = mine->mAvatar;
    GiveRadiusFive(other);
    mine->mCollidingEntities.Append(other);
    gFrameDeltaTime = 0.1f;
    mine->Tick();
    EXPECT_EQ(mine->mAboutToDetonate != 0, c.expectArmed) << c.name;
    // The frame it arms, the entity tick (which counts the life down) does not run.
    EXPECT_FLOAT_EQ(mine->mTimeToLive, c.expectArmed ? 0.001f : 0.9f) << c.name;
    mine->mCollidingEntities.Clear();
  }
}

TEST_F(DisguiseMineTest, AnArmedMineIgnoresFurtherContactsAndExplodesNextTick)
{
  SkirmishDisguiseMine* mine = MakeDisguiseMine();
  SkirmishShip* enemy = MakeTargetShip(1, ZCVector3(-4, 0, 0));
  mine->mCollidingEntities.Append(enemy);
  mine->mDamage = 30.0f;
  gFrameDeltaTime = 0.1f;
  mine->Tick();
  ASSERT_TRUE(mine->mAboutToDetonate);
  // The enemy is still in mCollidingEntities here, so this tick meets the same contact again. A
  // second hit of 30 would leave the health at 40 instead of 70.
  mine->Tick();
  EXPECT_TRUE(mine->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_FLOAT_EQ(enemy->mHealth, 70.0f);
}

TEST_F(DisguiseMineTest, OnlyThisMachinesHumanPilotSeesTheDisguise)
{
  ZTPlayedSounds sounds;
  struct Case
  {
    const char* name;
    bool local;
    bool human;
    bool expectReveal;
  };
  const Case cases[] = {
      {"the local human pilot", true, true, true},
      {"a pilot of another machine", false, true, false},
      {"a local bot", true, false, false},
  };
  for (const Case& c : cases)
  {
    sounds.Clear();
    SkirmishDisguiseMine* mine = MakeDisguiseMine();
    mine->mMineRevealSound = sounds.MakeSound();
    mine->mMineCloakSound = sounds.MakeSound();
    SkirmishShip* ship = MakeTargetShip(1, ZCVector3(-3, 0, 0));
    // Swaps the pilot that MakeTargetShip gave for an avatar in local slot 0, linked both ways
    // with the ship. Whether a human flies it is set separately below, so a local bot can be told
    // from a local human.
    if (c.local)
    {
      ZOAvatar* local = AddLocalPlayer(0);
      local->mFaction = 1;
      local->mMainEntity = ship;
      ship->mAvatar = local;
    }
    ship->mAvatar->mIsHumanControlled = c.human;

    mine->HandleImpact(ship, nullptr);
    EXPECT_EQ(mine->mDisguisedDonk->mInvisible == 0, c.expectReveal) << c.name;
    EXPECT_EQ(mine->mMainDonk->mInvisible != 0, c.expectReveal) << c.name;
    // An impact may change the look but must not arm the mine, which would have cut the life to
    // 0.001.
    EXPECT_FLOAT_EQ(mine->mTimeToLive, 1.0f) << "no proximity detonation: " << c.name;
    std::vector<ZTPlayedSounds::Played> played = sounds.Sounds();
    ASSERT_EQ(played.size(), c.expectReveal ? 1u : 0u) << c.name;
    if (c.expectReveal)
    {
      EXPECT_EQ(played[0].mSound, mine->mMineRevealSound) << c.name;
    }

    // Forgets the reveal sound so that the count below covers the cloak sound alone.
    sounds.Clear();
    mine->OnCollisionEnded(ship);
    EXPECT_NE(mine->mDisguisedDonk->mInvisible, 0) << c.name;
    EXPECT_EQ(mine->mMainDonk->mInvisible, 0) << c.name;
    played = sounds.Sounds();
    ASSERT_EQ(played.size(), c.expectReveal ? 1u : 0u) << c.name;
    if (c.expectReveal)
    {
      EXPECT_EQ(played[0].mSound, mine->mMineCloakSound) << c.name;
    }
    // Empties the slot, or the next case would start with this pilot still registered as local.
    if (c.local)
      mUniverse->mLocalPlayerAvatars[0] = nullptr;
  }
}

TEST_F(DisguiseMineTest, ASpawnedMineShowsItsMainLook)
{
  SkirmishDisguiseMine* mine = MakeDisguiseMine();
  // Turns the disguise on first; otherwise the main look would already be showing and OnSpawned
  // would have nothing to prove.
  mine->ShowDisguise(true);
  mine->OnSpawned();
  EXPECT_NE(mine->mDisguisedDonk->mInvisible, 0);
  EXPECT_EQ(mine->mMainDonk->mInvisible, 0);
}

TEST_F(DisguiseMineTest, CollidesWithAnythingButAnotherDisguiseMine)
{
  SkirmishDisguiseMine* mine = MakeDisguiseMine();
  SkirmishDisguiseMine* other = MakeDisguiseMine();
  // A ship of the mine's own faction, to show that sharing a side does not prevent the collision.
  SkirmishShip* sameSide = MakeTargetShip(2, ZCVector3(40, 0, 0));
  EXPECT_FALSE(mine->CanCollideWith(other->mMainDonk));
  EXPECT_TRUE(mine->CanCollideWith(sameSide->mMainDonk));
}
}  // namespace
