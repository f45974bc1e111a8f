// The beam gun's sounds: the shot at the first firing frame, the heal and harm loops that follow
// the power, and the loop of firing at nothing.
#include <gtest/gtest.h>

#include <optional>

#include "engine/audio/AudioSource.h"
#include "tests/engine/audio/PlayedSounds.h"
#include "tests/velmora/ships/SupportWorldFixture.h"

namespace
{
class BeamSoundTest : public ZTSupportWorldTest
{
protected:
  void SetUp() override
  {
    ZTSupportWorldTest::SetUp();
    mSounds.emplace();
    mEngine->mNetPlayType = ENPT_Host;
  }
  void TearDown() override
  {
    mSounds.reset();
    ZTSupportWorldTest::TearDown();
  }

  // A support ship with its three loops and a level whose heal loop runs at pitch 1 to 2 and
  // loudness 0.5 to 1.5, its harm loop at pitch 0.5 to 1 and loudness 1 to 3.
  SkirmishSupportShip* MakeSoundingShip()
  {
    SkirmishSupportShip* ship = MakeSupport(1);
    ship->mLoopingHarmSoundDonk = MakeLoopDonk(ship);
    ship->mLoopingHealSoundDonk = MakeLoopDonk(ship);
    ZOAmbientSoundDonk* noTarget = MakeLoopDonk(ship);
    noTarget->mSound = mSounds->MakeSound();
    noTarget->CreateAudioSource();
    ship->mNoTargetLoopSound = noTarget;
    BeamGunLevel& level = BeamGun(ship)->mBeams[0];
    level.mSoundFire = mSounds->MakeSound();
    level.mSoundHeal = mSounds->MakeSound();
    level.mSoundHarm = mSounds->MakeSound();
    level.mSoundHealPitchMin = 1.0f;
    level.mSoundHealPitchMax = 2.0f;
    level.mSoundHealVolumeMin = 0.5f;
    level.mSoundHealVolumeMax = 1.5f;
    level.mSoundHarmPitchMin = 0.5f;
    level.mSoundHarmPitchMax = 1.0f;
    level.mSoundHarmVolumeMin = 1.0f;
    level.mSoundHarmVolumeMax = 3.0f;
    return ship;
  }

  static ZOAmbientSoundDonk* NoTarget(SkirmishSupportShip* inShip)
  {
    return static_cast<ZOAmbientSoundDonk*>(inShip->mNoTargetLoopSound);
  }

  static float Pitch(ZOAmbientSoundDonk* inDonk)
  {
    return inDonk->mCorrespondingAudioSource ? inDonk->mCorrespondingAudioSource->mPitch : -1.0f;
  }

  size_t Played(ZOObject* inSound)
  {
    size_t count = 0;
    for (const ZTPlayedSounds::Played& played : mSounds->Sounds())
      count += played.mSound == inSound ? 1 : 0;
    return count;
  }

  void TickAt(SkirmishSupportShip* inShip, float inTime)
  {
    gGameTime = inTime;
    BeamGun(inShip)->Tick(inShip);
  }

  std::optional<ZTPlayedSounds> mSounds;
};

TEST_F(BeamSoundTest, HealLoopFollowsThePowerAndTheShotPlaysOnce)
{
  SkirmishSupportShip* ship = MakeSoundingShip();
  const BeamGunLevel& level = BeamGun(ship)->mBeams[0];
  SkirmishShip* friendShip = MakeFlownShip(1, ZCVector3(5.0f, 0.0f, 0.0f));
  friendShip->mHealth = 50.0f;
  TickAt(ship, 100.0f);
  ship->mIsShooting = 1;
  TickAt(ship, 101.0f);
  EXPECT_EQ(Played(level.mSoundFire), 1u);
  ZOAmbientSoundDonk* heal = ship->mLoopingHealSoundDonk;
  EXPECT_EQ(heal->mSound, level.mSoundHeal);
  EXPECT_NE(heal->IsActive(), 0);
  EXPECT_FLOAT_EQ(heal->GetLoudness(), 0.5f);
  EXPECT_FLOAT_EQ(Pitch(heal), 1.0f);
  EXPECT_EQ(ship->mLoopingHarmSoundDonk->IsActive(), 0);
  EXPECT_EQ(NoTarget(ship)->IsActive(), 0);

  // Half the ramp: half way between the ends. The shot does not play again.
  TickAt(ship, 102.0f);
  EXPECT_FLOAT_EQ(heal->GetLoudness(), 1.0f);
  EXPECT_FLOAT_EQ(Pitch(heal), 1.5f);
  EXPECT_EQ(Played(level.mSoundFire), 1u);

  ship->mIsShooting = 0;
  TickAt(ship, 103.0f);
  EXPECT_EQ(heal->IsActive(), 0);
  EXPECT_EQ(NoTarget(ship)->IsActive(), 0);
}

TEST_F(BeamSoundTest, HarmLoopForHostileTargets)
{
  SkirmishSupportShip* ship = MakeSoundingShip();
  const BeamGunLevel& level = BeamGun(ship)->mBeams[0];
  MakeTarget(ZEDestructibleRigidMeshEntity::sClass, 2, ZCVector3(5.0f, 0.0f, 0.0f));
  // A loop already built for another sound is released and rebuilt for the harm sound.
  ZOAmbientSoundDonk* harm = ship->mLoopingHarmSoundDonk;
  ZOObject* other = mSounds->MakeSound();
  harm->mSound = other;
  harm->CreateAudioSource();
  ASSERT_NE(harm->mCorrespondingAudioSource, nullptr);
  ASSERT_EQ(Played(other), 1u);
  TickAt(ship, 100.0f);
  ship->mIsShooting = 1;
  TickAt(ship, 101.0f);
  EXPECT_EQ(harm->mSound, level.mSoundHarm);
  // Told apart by the sound each source was made for, not by address: the allocator may hand the
  // released source's memory to the new one.
  EXPECT_EQ(Played(other), 0u) << "the old source was not released";
  EXPECT_EQ(Played(level.mSoundHarm), 1u);
  ASSERT_NE(harm->mCorrespondingAudioSource, nullptr);
  EXPECT_EQ(harm->mCorrespondingAudioSource->mSound, level.mSoundHarm);
  EXPECT_NE(harm->IsActive(), 0);
  EXPECT_FLOAT_EQ(harm->GetLoudness(), 1.0f);
  EXPECT_FLOAT_EQ(Pitch(harm), 0.5f);
  EXPECT_EQ(ship->mLoopingHealSoundDonk->IsActive(), 0);
}

TEST_F(BeamSoundTest, FiringAtNothingPlaysTheNoTargetLoop)
{
  SkirmishSupportShip* ship = MakeSoundingShip();
  ship->mIsShooting = 1;
  TickAt(ship, 101.0f);
  ZOAmbientSoundDonk* noTarget = NoTarget(ship);
  EXPECT_NE(noTarget->IsActive(), 0);
  EXPECT_FLOAT_EQ(noTarget->GetLoudness(), 2.5f);
  EXPECT_FLOAT_EQ(Pitch(noTarget), 1.0f);
  EXPECT_EQ(ship->mLoopingHealSoundDonk->IsActive(), 0);
  EXPECT_EQ(ship->mLoopingHarmSoundDonk->IsActive(), 0);
  ship->mIsShooting = 0;
  TickAt(ship, 102.0f);
  EXPECT_EQ(noTarget->IsActive(), 0);
}
}  // namespace
