// A projectile's hit: damage by target kind, the friendly test on exact classes, damage only on
// the authority, which donks count as contacts, and which players are sent the projectile.
#include <gtest/gtest.h>

#include "engine/audio/AudioDriver.h"
#include "engine/mesh/Donks.h"
#include "foundation/math/IntersectionTests.h"
#include "tests/engine/audio/PlayedSounds.h"
#include "tests/velmora/weapons/GunWorldFixture.h"
#include "velmora/weapons/SkirmishTurret.h"

namespace
{
// Checks what a projectile does on contact and the decisions around it: the damage for each kind
// of target, which donks it may touch and which players are sent it. Contacts are fed straight
// into HandleImpact, so targets need no body and the bullet need not fly. Factions, flags and
// pilots are set by hand on spawned instances, since Spawn passes no avatar. The last tests cover
// reuse from the pool and two derived bullets that add a black hole or a sound to the hit.
class ProjectileImpactTest : public ZTGunWorldTest
{
protected:
  SkirmishBullet* Spawn(SkirmishBullet* inTemplate, const ZCVector3& inLocation = ZCVector3(0, 0, 0))
  {
    return static_cast<SkirmishBullet*>(
        mUniverse->SpawnEntity(inTemplate->mClass, inLocation, ZCEulerRot(0, 0, 0), nullptr, inTemplate));
  }

  // The entity gets no donk, which is enough where HandleImpact or GetDamageAgainst is called with
  // it directly.
  ZEEntity* MakeEntity(ZOClass* inClass, int32 inFaction) { return MakeDamageable(inClass, inFaction); }

  // A donk owned by a new entity of inClass.
  ZOVisibleDonk* MakeDonkOf(ZEEntity* inOwner)
  {
    ZOVisibleDonk* donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), inOwner);
    // The link is set by hand because the collision rules judge a donk by the entity that owns it.
    // A donk without an owner is a case of its own.
    donk->mOwner = inOwner;
    return donk;
  }
};

TEST_F(ProjectileImpactTest, DamageAgainstEachKindInOrder)
{
  SkirmishBullet* bullet = MakeBulletTemplate();
  // Each factor is different, so the product of a base damage of 10 tells which one was applied:
  // 20 missile frigate, 30 flagship, 40 bomber, 50 other ships.
  bullet->mDamageToMissileFrigate = 2.0f;
  bullet->mDamageToFlagShipScaler = 3.0f;
  bullet->mDamageToBomberScaler = 4.0f;
  bullet->mDamageToFighterScaler = 5.0f;
  struct Case
  {
    const char* name;
    ZOClass* targetClass;
    bool bomber;
    float expected;
  };
  // The rows flagged as bomber fix the order of the tests: the pod, the frigate and the flagship
  // are recognised first, so a frigate flagged as bomber gives 20 and not 40. Turrets and
  // asteroids have no factor and take the plain 10.
  const Case cases[] = {
      {"escape pod, whatever the factors", EscapePod::sClass, true, 10.0f},
      {"missile frigate", SkirmishMissileFrigate::sClass, false, 20.0f},
      {"missile frigate flagged as bomber", SkirmishMissileFrigate::sClass, true, 20.0f},
      {"flagship", SkirmishFlagShip::sClass, true, 30.0f},
      {"bomber", SkirmishShip::sClass, true, 40.0f},
      {"other ship", SkirmishShip::sClass, false, 50.0f},
      {"other ship kind", SkirmishSupportShip::sClass, false, 50.0f},
      {"turret", SkirmishTurret::sClass, false, 10.0f},
      {"asteroid", ZEDestructibleRigidMeshEntity::sClass, false, 10.0f},
  };
  for (const Case& c : cases)
  {
    ZEEntity* target = MakeEntity(c.targetClass, 2);
    // The flag exists on ships alone, so the cast has to be guarded for the turret and the
    // asteroid.
    if (target->IsOfClass(SkirmishShip::sClass))
      static_cast<SkirmishShip*>(target)->mIsBomber = c.bomber;
    EXPECT_FLOAT_EQ(bullet->GetDamageAgainst(10.0f, target), c.expected) << c.name;
  }
}

// Separates three effects of a contact: the bullet going inert, the damage and the hit effect. A
// friendly asteroid is spared and still stops the bullet, while a client shows the effect without
// taking health.
TEST_F(ProjectileImpactTest, HitsTable)
{
  struct Case
  {
    const char* name;
    ZOClass* otherClass;
    int32 otherFaction;
    bool otherCanBlock;
    bool friendliesMayHurt;
    bool inert;
    int32 role;
    // Also true for the bullet that was inert beforehand; the checks at the end of the loop tell
    // the two apart.
    bool expectInert;
    float expectedHealth;
    bool expectHitEffect;
  };
  ZOClass* rock = ZEDestructibleRigidMeshEntity::sClass;
  const Case cases[] = {
      {"enemy asteroid", rock, 2, true, false, false, ENPT_SinglePlayer, true, 90.0f, true},
      {"friendly asteroid is spared", rock, 1, true, false, false, ENPT_SinglePlayer, true, 100.0f, false},
      {"friendly asteroid that may be hurt", rock, 1, true, true, false, ENPT_SinglePlayer, true, 90.0f, true},
      {"friendly turret: class identity, not derivation", SkirmishTurret::sClass, 1, true, false, false,
       ENPT_SinglePlayer, true, 90.0f, true},
      {"already inert", rock, 2, true, false, true, ENPT_SinglePlayer, true, 100.0f, false},
      {"cannot block", rock, 2, false, false, false, ENPT_SinglePlayer, false, 100.0f, false},
      {"on a client: effects, no damage", rock, 2, true, false, false, ENPT_Client, true, 100.0f, true},
      {"on a host", rock, 2, true, false, false, ENPT_Host, true, 90.0f, true},
  };
  for (const Case& c : cases)
  {
    mEngine->mNetPlayType = c.role;
    ZEEntity* other = MakeEntity(c.otherClass, c.otherFaction);
    other->mCanBlock = c.otherCanBlock;
    other->mCanBeDamagedByFriendlies = c.friendliesMayHurt;
    SkirmishBullet* bullet = Spawn(MakeBulletTemplate(100.0f, 10.0f));
    bullet->mFaction = 1;
    bullet->mDamage = 10.0f;
    bullet->mVelocity = ZCVector3(100, 0, 0);
    // An inert bullet has already spent its hit, so a second contact must neither damage nor show
    // anything.
    bullet->mIsInert = c.inert;
    ZCHitRecord hit{};
    // The Y of 2 is a marker. Finding it in the target's mLastAttackLocation proves that the
    // effect ran and used the place from this record.
    hit.mLocation = ZCVector3(1, 2, 3);
    bullet->HandleImpact(other, &hit);
    // Put back before the checks, so that the next row starts its spawning from a known state.
    mEngine->mNetPlayType = ENPT_SinglePlayer;
    EXPECT_EQ(bullet->mIsInert != 0, c.expectInert) << c.name;
    EXPECT_FLOAT_EQ(other->mHealth, c.expectedHealth) << c.name;
    const ZCVector3 attack = static_cast<ZEDestructibleRigidMeshEntity*>(other)->mLastAttackLocation;
    EXPECT_EQ(attack.mY == 2.0f, c.expectHitEffect) << c.name;
    // A bullet that has just hit stops, no longer blocks and is left 0.001 s to live. One that was
    // inert already, or met something that cannot block, keeps the 2 s from its template.
    if (c.expectInert && !c.inert)
    {
      EXPECT_TRUE(bullet->mVelocity.IsZero()) << c.name;
      EXPECT_FALSE(bullet->mCanBlock) << c.name;
      EXPECT_FLOAT_EQ(bullet->mTimeToLive, 0.001f) << c.name;
    }
    else
      EXPECT_FLOAT_EQ(bullet->mTimeToLive, 2.0f) << c.name;
  }
}

// With a particle system as main donk, the hit stops new particles and leaves the bullet's life at
// 2 s instead of cutting it to 0.001.
TEST_F(ProjectileImpactTest, AParticleTrailStopsSpawningInsteadOfDying)
{
  SkirmishBullet* bullet = Spawn(MakeBulletTemplate());
  ZOParticleSystemDonk* trail = ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), bullet);
  trail->mOwner = bullet;
  // The trail has to be spawning first, or the check that the hit switches it off would prove
  // nothing.
  trail->SetIsSpawning(1);
  bullet->mMainDonk = trail;
  ZEEntity* other = MakeEntity(ZEDestructibleRigidMeshEntity::sClass, 2);
  bullet->HandleImpact(other, nullptr);
  EXPECT_FALSE(trail->IsSpawning());
  EXPECT_FLOAT_EQ(bullet->mTimeToLive, 2.0f);
  EXPECT_TRUE(bullet->mIsInert);
  // Since the bullet lives on after the hit, its donk must stop colliding. The flag and the
  // matching bit in mSkipFlags have to change together.
  EXPECT_FALSE(trail->mIsMovementColliding);
  EXPECT_NE(trail->mSkipFlags & EDSF_NotMovementColliding, 0u);
  EXPECT_FALSE(trail->mIsMovementBlocking);
}

TEST_F(ProjectileImpactTest, CanCollideWithInItsFiveSteps)
{
  struct Case
  {
    const char* name;
    bool ownerless;          // step 1
    int32 otherAvatarFaction;  // 0: no avatar
    int32 bulletAvatarFaction;  // 0: no avatar
    bool otherAttached;      // attached to something other than the shooter's ship
    bool attachedToShooter;
    ZOClass* otherClass;
    bool otherCollidesWithProjectiles;
    int32 otherFaction;
    bool collidesWithProjectiles;
    bool expected;
  };
  ZOClass* bulletClass = SkirmishBullet::sClass;
  ZOClass* rock = ZEDestructibleRigidMeshEntity::sClass;
  ZOClass* plain = ZEEntity::sClass;
  // The number in each name is the step that decides. Step 2 compares the other's pilot with the
  // bullet's own faction 1, so the shared faction 3 passes it and is caught by step 3. The rows of
  // step 4 have the bullet's collidesWithProjectiles off and those of step 5 have it on, which is
  // where scenery of the bullet's own faction is refused.
  const Case cases[] = {
      {"1: a donk without an entity", true, 0, 0, false, false, plain, false, 0, false, true},
      {"2: the other's pilot is of the projectile's faction", false, 1, 0, false, false, plain, false, 0, false, false},
      {"3: the pilots share a faction", false, 3, 3, false, false, plain, false, 0, true, false},
      {"3: attached to another parent", false, 0, 2, true, false, plain, false, 0, true, false},
      {"3: attached to the shooter's ship", false, 0, 2, false, true, plain, false, 0, true, true},
      {"4: two projectiles that ignore projectiles", false, 0, 0, false, false, bulletClass, false, 0, false, false},
      {"4: the other collides with projectiles", false, 0, 0, false, false, bulletClass, true, 0, false, true},
      {"4: not a projectile", false, 0, 0, false, false, plain, false, 0, false, true},
      {"5: a projectile that collides with projectiles", false, 0, 0, false, false, bulletClass, false, 0, true, true},
      {"5: scenery of its own faction", false, 0, 0, false, false, rock, false, 1, true, false},
      {"5: scenery of another faction", false, 0, 0, false, false, rock, false, 2, true, true},
  };
  for (const Case& c : cases)
  {
    SkirmishBullet* bullet = Spawn(MakeBulletTemplate());
    bullet->mFaction = 1;
    bullet->mCanCollideWithProjectiles = c.collidesWithProjectiles;
    SkirmishShip* shooter = nullptr;
    // The shooter's faction lives on its avatar and may differ from the bullet's mFaction, which
    // stays 1 in each row.
    if (c.bulletAvatarFaction)
    {
      shooter = MakePilotedShip(c.bulletAvatarFaction, ZCVector3(0, 0, 0));
      bullet->mAvatar = shooter->mAvatar;
    }
    ZOVisibleDonk* donk = nullptr;
    // The donk's mOwner is left unset, which is the whole point of step 1.
    if (c.ownerless)
      donk = ZFCreateObjectOfClass<ZOVisibleDonk>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    else
    {
      ZEEntity* other = c.otherClass == bulletClass ? Spawn(MakeBulletTemplate()) : MakeEntity(c.otherClass, c.otherFaction);
      if (c.otherClass == bulletClass)
        static_cast<SkirmishBullet*>(other)->mCanCollideWithProjectiles = c.otherCollidesWithProjectiles;
      if (c.otherAvatarFaction)
      {
        ZOAvatar* avatar = MakeAvatar(true);
        avatar->mFaction = c.otherAvatarFaction;
        // The link runs from the entity to its avatar alone; the avatar is given no ship, as the
        // rule needs just its faction.
        other->mAvatar = avatar;
      }
      if (c.otherAttached)
        other->mAttachmentParent = MakeShip();
      if (c.attachedToShooter)
        other->mAttachmentParent = shooter;
      donk = MakeDonkOf(other);
    }
    EXPECT_EQ(bullet->CanCollideWith(donk), c.expected) << c.name;
    // The wider test has to agree with CanCollideWith in each row when it is given the same skip
    // bit that GetDonkSkipFlags returns.
    EXPECT_EQ(bullet->ShouldCollideWith(donk, 0x20), c.expected) << c.name;
    // A bullet that ignores projectiles asks for donks with this bit to be skipped; one that
    // collides with them asks for no skipping.
    EXPECT_EQ(bullet->GetDonkSkipFlags(), c.collidesWithProjectiles ? 0u : 0x20u) << c.name;
  }
}

TEST_F(ProjectileImpactTest, ReplicationReachesPlayersNearItsPath)
{
  struct Case
  {
    const char* name;
    bool withShip;
    ZCVector3 playerAt;
    float life;
    bool expected;
  };
  // The projectile flies from the origin at (100, 0, 0) per second; awareness radius 50, the
  // ship reaches 10 x 2 x life further.
  const Case cases[] = {
      {"near the start", true, ZCVector3(0, 40, 0), 1.0f, true},
      {"near the end", true, ZCVector3(100, 60, 0), 1.0f, true},
      {"far from both", true, ZCVector3(50, 200, 0), 1.0f, false},
      {"no life: the entity decides", true, ZCVector3(50, 2000, 0), 0.0f, true},
      {"without a ship: the last known place", false, ZCVector3(0, 49, 0), 1.0f, true},
      {"without a ship, far", false, ZCVector3(0, 60, 0), 1.0f, false},
  };
  for (const Case& c : cases)
  {
    SkirmishBullet* bullet = Spawn(MakeBulletTemplate());
    bullet->mVelocity = ZCVector3(100, 0, 0);
    // The life gives both the end of the path, velocity x life, and the time the ship has to come
    // closer. At 0 there is no path to judge.
    bullet->mOriginalTimeToLive = c.life;
    ZOAvatar* avatar = MakeAvatar(true);
    avatar->mReplicationAwarenessRadius = 50.0f;
    if (c.withShip)
    {
      SkirmishShip* ship = MakeShip(nullptr, c.playerAt);
      ship->mAirSpeed = 10.0f;
      ship->mBoostAmount = 2.0f;
      avatar->mMainEntity = ship;
    }
    else
      avatar->mLastKnownLocation = c.playerAt;
    EXPECT_EQ(bullet->ShouldReplicateToAvatar(avatar), c.expected) << c.name;
  }
}

// Puts a bullet into the state a hit leaves behind, then runs the spawn step again as the pool
// would.
TEST_F(ProjectileImpactTest, APooledProjectileIsReadyToHitAgain)
{
  SkirmishBullet* bullet = Spawn(MakeBulletTemplate());
  ZOVisibleDonk* donk = MakeDonkOf(bullet);
  bullet->mMainDonk = donk;
  bullet->mIsInert = 1;
  bullet->mNetChannelIndex = 4;
  bullet->mShouldPool = 1;
  bullet->mCanCollideWithProjectiles = 1;
  donk->mIsMovementColliding = 0;
  // Set together with the flag above, as a hit does. If just one of the two were restored, the
  // reused bullet would still pass through things.
  donk->mSkipFlags = EDSF_NotMovementColliding;
  // The qualified name runs exactly this class's version, without virtual dispatch.
  bullet->SkirmishBullet::OnSpawned();
  EXPECT_FALSE(bullet->mIsInert);
  EXPECT_TRUE(donk->mIsMovementColliding);
  EXPECT_EQ(donk->mSkipFlags & EDSF_NotMovementColliding, 0u);
  // The 4 set above belonged to the bullet's earlier use; -1 means that no channel is assigned.
  EXPECT_EQ(bullet->mNetChannelIndex, -1);
}

// Both ways for the bullet to end, a hit and running out of range, leave one black hole, and
// wormhole mode suppresses it in both.
TEST_F(ProjectileImpactTest, UmbriteLeavesABlackHoleOutsideWormholeMode)
{
  struct Case
  {
    const char* name;
    bool wormholeMode;
    bool hit;                  // else it flies past its range
    size_t expectedBlackholes;
  };
  const Case cases[] = {
      {"a hit", false, true, 1},
      {"past its range", false, false, 1},
      {"a hit in wormhole mode", true, true, 0},
      {"past its range in wormhole mode", true, false, 0},
  };
  for (const Case& c : cases)
  {
    // A new template for each row, so that black holes left by earlier rows are not counted.
    ZEEntity* blackholeTemplate = ZFCreateObjectOfClass<ZEEntity>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    blackholeTemplate->SetFlags(EOF_IsTemplate);
    UmbriteBullet* umbriteTemplate = MakeBulletTemplate<UmbriteBullet>(0.0f);
    umbriteTemplate->mBlackholeToUse = blackholeTemplate;
    umbriteTemplate->mMaxDistanceToTravel = 10.0f;
    UmbriteBullet* umbrite = static_cast<UmbriteBullet*>(Spawn(umbriteTemplate, ZCVector3(20, 0, 0)));
    umbrite->mIsSkirmholeMode = c.wormholeMode;
    // The range is measured from mSpawnLocation. The bullet stands at x = 20, so a start at the
    // origin makes 20 travelled against a limit of 10, while the hit rows have travelled 0.
    umbrite->mSpawnLocation = c.hit ? ZCVector3(20, 0, 0) : ZCVector3(0, 0, 0);
    if (c.hit)
      umbrite->HandleImpact(MakeEntity(ZEDestructibleRigidMeshEntity::sClass, 2), nullptr);
    else
      umbrite->Tick();
    size_t blackholes = 0;
    // Slots in the sector's list can be null and are passed over. The black holes are known by the
    // template they came from.
    for (int32 i = 0; i < mSpawnSector->mEntities.GetLength(); ++i)
      if (mSpawnSector->mEntities[i] && mSpawnSector->mEntities[i]->mTemplate == blackholeTemplate)
        ++blackholes;
    EXPECT_EQ(blackholes, c.expectedBlackholes) << c.name;
  }
}

TEST_F(ProjectileImpactTest, TheFrigatesShotSoundsByWhatItHits)
{
  ZTPlayedSounds sounds;
  for (bool ship : {true, false})
  {
    sounds.Clear();
    SkirmishMissileFrigateBullet* shotTemplate = MakeBulletTemplate<SkirmishMissileFrigateBullet>();
    shotTemplate->mHitShipSound = sounds.MakeSound();
    shotTemplate->mDestroyedSound = sounds.MakeSound();
    // The shot is at x = 3 and the ship at x = 5, so the X of the played sound tells which of them
    // it was placed at.
    SkirmishMissileFrigateBullet* shot =
        static_cast<SkirmishMissileFrigateBullet*>(Spawn(shotTemplate, ZCVector3(3, 0, 0)));
    ZEEntity* other = ship ? static_cast<ZEEntity*>(MakeShip(nullptr, ZCVector3(5, 0, 0)))
                           : MakeEntity(ZEDestructibleRigidMeshEntity::sClass, 2);
    // A contact with something that cannot block is ignored, and no sound would play.
    other->mCanBlock = 1;
    shot->HandleImpact(other, nullptr);
    const std::vector<ZTPlayedSounds::Played> played = sounds.Sounds();
    // Exactly one sound: the ship's sound replaces the general one instead of joining it.
    ASSERT_EQ(played.size(), 1u) << ship;
    EXPECT_EQ(played[0].mSound, ship ? shot->mHitShipSound : shot->mDestroyedSound) << ship;
    EXPECT_EQ(played[0].mLocation.mX, ship ? 5.0f : 3.0f) << ship;
    EXPECT_EQ(shot->mDidHitShip != 0, ship) << ship;
  }
}
}  // namespace
