// The missile frigate's charged gun: damage by the charge, the fresh press each shot needs, the
// dropped charge, the energy a charge drains, the charged loop's fade and the forced shot.
#include <gtest/gtest.h>

#include "engine/net/NetRole.h"
#include "engine/world/LocalBrain.h"
#include "tests/velmora/weapons/GunWorldFixture.h"
#include "velmora/ships/ShipVariants.h"

namespace
{
// Drives a missile frigate's charged gun through four entry points (Use, Tick, FireForced and the
// ship's ApplyReplicatedFlags) and checks what is left on the ship, the bullet and the sound
// recorder. MakeFrigate() builds the ship, missile template and gun that the cases use, then a
// case overwrites the charge, energy or last shot time and makes one call. The charge lives on the
// ship, in mTimeHasCharged, mIsCharging and mIsFullyCharged, while its limits live on the missile
// template. Time comes from the globals gFrameDeltaTime and gGameTime, so a case that depends on
// the frame length sets it before ticking.
class FrigateGunTest : public ZTGunSoundTest
{
protected:
  // A frigate of faction 1 with one muzzle and a charged gun of one missile: charge time
  // inChargeTime, damage 5 below a full charge and 50 at it, 10 energy for a full charge.
  SkirmishMissileFrigate* MakeFrigate(float inChargeTime = 1.0f)
  {
    SkirmishMissileFrigate* frigate =
        static_cast<SkirmishMissileFrigate*>(MakePilotedShip(1, ZCVector3(0, 0, 0), SkirmishMissileFrigate::sClass));
    AddMuzzle(frigate, ZCVector3(2.0f, 0.0f, 0.0f));
    frigate->mDamageScaler = 1.0f;
    mMissile = MakeBulletTemplate<SkirmishMissileFrigateBullet>();
    mMissile->mChargeTime = inChargeTime;
    mMissile->mMinDamageAtNoCharge = 5.0f;
    mMissile->mMaxDamageAtFullCharge = 50.0f;
    mMissile->mEnergyForFullCharge = 10.0f;
    // The sound has to come from the fixture's recorder, since Played() counts by comparing sound
    // pointers.
    mMissile->mSuperShotSound = mSounds->MakeSound();
    mGun = ZFCreateObjectOfClass<SkirmishMissileFrigateGun>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    // The rate that the lastShotAgo columns below are measured against: 1.0 s ago is long enough,
    // 0.25 s ago is too soon.
    mGun->mTimeBetweenShots = 0.5f;
    mGun->mMissiles.Append(mMissile);
    GiveGun(frigate, mGun);
    return frigate;
  }

  // The template held by the latest frigate's gun. Each MakeFrigate() call replaces it together
  // with mGun, so per-case values must be set after that call.
  SkirmishMissileFrigateBullet* mMissile = nullptr;
  SkirmishMissileFrigateGun* mGun = nullptr;
};

// Damage has two steps and no ramp between them: half a charge with a scaler of 2 gives 5 * 2 =
// 10, and a full one gives 50 * 2 = 100. Reaching the charge time exactly counts as full, while
// 0.99 of 1.0 still gives the lower damage.
TEST_F(FrigateGunTest, TheChargeDecidesTheDamageAndTheSuperShot)
{
  struct Case
  {
    const char* name;
    float chargeTime;
    float charged;
    float damageScaler;
    float expectedDamage;
    size_t expectedSuperShots;
    // When false, the template's super shot sound is null and a full charge falls back to the
    // shoot sound: full damage, but 0 super shots expected.
    bool hasSuperShotSound = true;
  };
  // Each shot makes one sound: the super shot's at a full charge, else the shoot sound.
  const Case cases[] = {
      {"no charge", 1.0f, 0.0f, 1.0f, 5.0f, 0},
      {"half a charge", 1.0f, 0.5f, 2.0f, 10.0f, 0},
      {"just short of full", 1.0f, 0.99f, 1.0f, 5.0f, 0},
      {"full", 1.0f, 1.0f, 2.0f, 100.0f, 1},
      {"beyond full", 1.0f, 3.0f, 1.0f, 50.0f, 1},
      {"full, no super shot sound", 1.0f, 1.0f, 1.0f, 50.0f, 0, false},
      // A charge time of 0 or below is full once any time has been charged.
      {"zero charge time, charged", 0.0f, 0.01f, 1.0f, 50.0f, 1},
      {"zero charge time, not charged", 0.0f, 0.0f, 1.0f, 5.0f, 0},
      {"negative charge time, charged", -1.0f, 0.2f, 1.0f, 50.0f, 1},
  };
  for (const Case& c : cases)
  {
    SkirmishMissileFrigate* frigate = MakeFrigate(c.chargeTime);
    mMissile->mShootSound = mSounds->MakeSound();
    if (!c.hasSuperShotSound)
      mMissile->mSuperShotSound = nullptr;
    frigate->mDamageScaler = c.damageScaler;
    frigate->mTimeHasCharged = c.charged;
    // Set so that the check for 0 after the shot proves that Use() cleared the trigger.
    frigate->mIsShooting = 1;
    mSounds->Clear();
    mGun->Use(frigate);
    const std::vector<SkirmishBullet*> bullets = Bullets();
    ASSERT_FALSE(bullets.empty()) << c.name;
    EXPECT_FLOAT_EQ(bullets.back()->mDamage, c.expectedDamage) << c.name;
    // A null sound can't be looked up in the recorder, so that case is judged by the shoot sound
    // and the total below.
    if (c.hasSuperShotSound)
    {
      EXPECT_EQ(Played(mMissile->mSuperShotSound), c.expectedSuperShots) << c.name;
    }
    // The two sounds exclude each other: 1 super shot means 0 shoot sounds, and 0 super shots
    // means 1. The total of one sound then rules out a third.
    EXPECT_EQ(Played(mMissile->mShootSound), 1 - c.expectedSuperShots) << c.name;
    EXPECT_EQ(mSounds->Sounds().size(), 1u) << c.name;
    // Every shot needs a fresh press and a fresh charge.
    EXPECT_EQ(frigate->mIsShooting, 0) << c.name;
    EXPECT_FLOAT_EQ(frigate->mTimeHasCharged, 0.0f) << c.name;
    EXPECT_EQ(frigate->mIsFullyCharged, 0) << c.name;
    // Bullets() lists the whole sector, so a bullet left here could satisfy the next case's check
    // that something was fired.
    bullets.back()->Destroy();
  }
}

// One Tick() handles the drain, the full flag and the dropped charge, but does not lengthen the
// charge: 0.5 stays 0.5 while charging. The drain is mEnergyForFullCharge * frame time /
// mChargeTime, here 10 * 0.1 / 1 = 1. With 0.5 energy left, the tick takes what there is, ends at
// 0 rather than -0.5 and clears mIsCharging, yet keeps the charge built so far.
TEST_F(FrigateGunTest, TheChargeBuildsDrainsAndDrops)
{
  struct Case
  {
    const char* name;
    float charged;  // before the tick
    bool charging;
    float energy;
    float expectedCharged;
    float expectedEnergy;
    bool expectedCharging;
    bool expectedFull;
    size_t expectedAborts;
  };
  // Ticks of 0.1 s: a full charge (1 s) drains 10 energy, 1 per tick.
  const Case cases[] = {
      {"idle: nothing", 0.0f, false, 50.0f, 0.0f, 50.0f, false, false, 0},
      {"charging drains", 0.5f, true, 50.0f, 0.5f, 49.0f, true, false, 0},
      {"full: no more drain", 1.0f, true, 50.0f, 1.0f, 50.0f, true, true, 0},
      {"let go at 40 percent: dropped", 0.4f, false, 50.0f, 0.0f, 50.0f, false, false, 1},
      {"let go when full: kept for the shot", 1.0f, false, 50.0f, 1.0f, 50.0f, false, true, 0},
      {"out of energy: the charge stops", 0.5f, true, 0.5f, 0.5f, 0.0f, false, false, 0},
  };
  for (const Case& c : cases)
  {
    SkirmishMissileFrigate* frigate = MakeFrigate();
    // A separate sound for the dropped charge; it is expected once, when a partial charge is let
    // go, and not when a full one is released.
    frigate->mChargeAbortedSound = mSounds->MakeSound();
    frigate->mTimeHasCharged = c.charged;
    frigate->mIsCharging = c.charging;
    frigate->mEnergy = c.energy;
    gFrameDeltaTime = 0.1f;
    mSounds->Clear();
    mGun->Tick(frigate);
    EXPECT_FLOAT_EQ(frigate->mTimeHasCharged, c.expectedCharged) << c.name;
    EXPECT_NEAR(frigate->mEnergy, c.expectedEnergy, 1e-4f) << c.name;
    EXPECT_EQ(frigate->mIsCharging != 0, c.expectedCharging) << c.name;
    EXPECT_EQ(frigate->mIsFullyCharged != 0, c.expectedFull) << c.name;
    EXPECT_EQ(Played(frigate->mChargeAbortedSound), c.expectedAborts) << c.name;
    // Tick() must not fire by itself here, even with a full charge kept after release, because no
    // case sets the trigger.
    EXPECT_EQ(frigate->mShotsFired, 0) << c.name;
  }
}

// With no charge set, a tick lowers the volume by frame time / transition time: 1.0 - 0.5 / 2.0 =
// 0.75. A transition of 0.25 would take off 2.0 and is held at 0. Zero and negative transitions go
// straight to 0, so they neither divide by zero nor raise the volume.
TEST_F(FrigateGunTest, TheChargedLoopFadesByItsTransitionTime)
{
  struct Case
  {
    float transition;
    float volume;
    float expected;
  };
  const Case cases[] = {
      {2.0f, 1.0f, 0.75f},
      {0.25f, 0.2f, 0.0f},  // not below 0
      {0.0f, 1.0f, 0.0f},   // no transition: silent at once
      {-1.0f, 0.5f, 0.0f},
  };
  for (const Case& c : cases)
  {
    SkirmishMissileFrigate* frigate = MakeFrigate();
    frigate->mChargedSoundTransitionTime = c.transition;
    frigate->mChargedSoundVolume = c.volume;
    gFrameDeltaTime = 0.5f;
    mGun->Tick(frigate);
    EXPECT_FLOAT_EQ(frigate->mChargedSoundVolume, c.expected) << c.transition;
  }
}

// The host checks a forced shot against the gun's own rate and marks it for replication. The
// client does neither: it fires with 0 s since the last shot and sets no mark.
TEST_F(FrigateGunTest, ForcedShotsByRole)
{
  struct Case
  {
    const char* name;
    int32 role;
    float lastShotAgo;
    int32 expectedShots;
    bool expectedMarked;  // the forced-shot bit for the next movement message
  };
  const Case cases[] = {
      {"host, the gun's rate passed", ENPT_Host, 1.0f, 1, true},
      {"host, too soon", ENPT_Host, 0.25f, 0, false},
      {"client fires what the host paid for", ENPT_Client, 0.0f, 1, false},
  };
  for (const Case& c : cases)
  {
    // TearDown() in the gun fixture puts the saved role back, so the test can leave it changed.
    mEngine->mNetPlayType = c.role;
    SkirmishMissileFrigate* frigate = MakeFrigate();
    frigate->mEnergy = 0.0f;
    mGun->mTimeOfLastShot = gGameTime - c.lastShotAgo;
    // The ship has no energy. A cost of 5 on the client shows that the shot isn't refused for lack
    // of it, while a cost of 0 on the host leaves the rate as the deciding condition.
    mMissile->mEnergyCost = c.role == ENPT_Client ? 5.0f : 0.0f;
    mGun->FireForced(frigate);
    EXPECT_EQ(frigate->mShotsFired, c.expectedShots) << c.name;
    EXPECT_EQ(frigate->mForceReplicateShotFromPrimaryWeapon != 0, c.expectedMarked) << c.name;
  }
}

// Bit 0x10 asks for the shot, and 0x14 adds 0x04, the claim of a full charge. With 0.5 s counted
// by the host out of 1.0 s, the claim still yields 5 damage rather than 50. The host's rate limit
// holds as well: 0.25 s after a shot, with 0.5 s between shots, nothing is fired.
TEST_F(FrigateGunTest, TheHostFiresAReleasedChargeOfItsOwnCount)
{
  struct Case
  {
    const char* name;
    uint8 flags;
    float hostCharged;
    float lastShotAgo;
    int32 expectedShots;
    float expectedDamage;
  };
  const Case cases[] = {
      {"a released full charge", 0x10, 1.0f, 1.0f, 1, 50.0f},
      // A claimed full charge buys nothing: the host's own count decides.
      {"a claimed full charge, half counted", 0x14, 0.5f, 1.0f, 1, 5.0f},
      {"too soon after the last shot", 0x10, 1.0f, 0.25f, 0, 0.0f},
      {"no shot", 0x00, 1.0f, 1.0f, 0, 0.0f},
  };
  for (const Case& c : cases)
  {
    mEngine->mNetPlayType = ENPT_Host;
    SkirmishMissileFrigate* frigate = MakeFrigate();
    frigate->mIsCharging = 1;
    frigate->mTimeHasCharged = c.hostCharged;
    mGun->mTimeOfLastShot = gGameTime - c.lastShotAgo;
    frigate->ApplyReplicatedFlags(c.flags);
    EXPECT_EQ(frigate->mShotsFired, c.expectedShots) << c.name;
    // A refused shot leaves no bullet to inspect, so the damage and the cleared charge are checked
    // for fired shots alone.
    if (c.expectedShots > 0)
    {
      ASSERT_FALSE(Bullets().empty()) << c.name;
      EXPECT_FLOAT_EQ(Bullets().back()->mDamage, c.expectedDamage) << c.name;
      EXPECT_FLOAT_EQ(frigate->mTimeHasCharged, 0.0f) << c.name;
      Bullets().back()->Destroy();
    }
  }
}

// The same charging state would lose 1 energy in a 0.1 s tick on a living frigate with the gun as
// primary, so unchanged energy shows that the charge was not processed.
TEST_F(FrigateGunTest, ADyingFrigateOrASecondaryGunDoesNotCharge)
{
  for (bool dying : {true, false})
  {
    SkirmishMissileFrigate* frigate = MakeFrigate();
    frigate->mIsInDeathSequence = dying;
    if (!dying)
    {
      // MakeFrigate() put the gun, item 0, in active slot 0. These calls swap the two items, so
      // the plain item becomes primary and the gun secondary.
      frigate->mInventory.SetActiveItemIndex(1, 0);
      frigate->mInventory.SetActiveItemIndex(0, 1);
    }
    frigate->mTimeHasCharged = 0.5f;
    frigate->mIsCharging = 1;
    const float energy = frigate->mEnergy;
    gFrameDeltaTime = 0.1f;
    mGun->Tick(frigate);
    EXPECT_FLOAT_EQ(frigate->mEnergy, energy) << dying;
  }
}
}  // namespace
