// What the flagship's Vexbeams show: each beam's end points, the looping impact effect kept per
// touched donk and let go when no beam touches it, the beams' team colour, the Vexbeam loop
// sound, and what spawning and destroying a flagship do to them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "tests/velmora/ships/VexbeamFixture.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"

namespace
{
// A looping sound that only says whether it plays and where it was moved.
class FakeLoopSource : public ZUAudioSource
{
public:
  int32 Init(ZORawSoundData*, float, float) override { return 1; }
  int32 QueueSoundData(ZORawSoundData*, float, float) override { return 1; }
  void Release() override {}
  int32 Play() override { return 1; }
  void Update() override {}
  void Pause() override {}
  void Stop() override {}
  void SetPitch(float) override {}
  void SetVolume(float) override {}
  void SetPlayPosition(float) override {}
  void SetLoopCount(int32) override {}
  int32 GetState() override { return 0; }
  int32 IsPlaying() override { return mPlaying; }
  int32 mPlaying = 1;
};

class VexbeamEffectsTest : public ZTVexbeamTest
{
protected:
  void SetUp() override
  {
    ZTVexbeamTest::SetUp();
    sSpawned.clear();
    sSound.mPlaying = 1;
    sSound.mPosition = ZCVector3(0, 0, 0);
    sGiveSound = false;
    gSubstanceImpactEffects.mSpawn = [](ZOSubstance*, ZEEntity* inSide, ZEEntity* inImpacting, ZCHitRecord* inHit,
                                        ZEParticleSystemEntity** outEffect, ZUAudioSource** outSound)
    {
      ZEParticleSystemEntity* effect = static_cast<ZEParticleSystemEntity*>(gUniverse->SpawnEntity(
          ZEParticleSystemEntity::sClass, inHit->mLocation, ZCEulerRot(0, 0, 0), nullptr, nullptr));
      ZOParticleSystemDonk* donk = ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), effect);
      donk->SetParticleSystem(ZFCreateObjectOfClass<ZOParticleSystem>(ZUID(), effect));
      effect->AddVisibleDonk(donk);
      effect->mMainDonk = donk;
      donk->SetIsSpawning(1);
      sSpawned.push_back({inSide, inImpacting, effect});
      *outEffect = effect;
      if (sGiveSound)
        *outSound = &sSound;
      return true;
    };
  }

  struct Spawned
  {
    ZEEntity* mSide;
    ZEEntity* mImpacting;
    ZEParticleSystemEntity* mEffect;
  };
  static std::vector<Spawned> sSpawned;
  static FakeLoopSource sSound;
  static bool sGiveSound;

  // An enemy behind a rock 20 units ahead of inFlagship whose substance plays impact effects.
  ZEEntity* MakeRockAhead(SkirmishFlagShip* inFlagship)
  {
    ZEEntity* rock = MakeDamageable(ZEDestructibleRigidMeshEntity::sClass, 2, inFlagship->mLocation + ZCVector3(20, 0, 0));
    Body(rock, 2.0f);
    rock->mShouldPlaySubstanceImpactEffects = 1;
    return rock;
  }

  static bool Near(const ZCVector4& inValue, float inX, float inY, float inZ, float inW = 0.0f)
  {
    return std::fabs(inValue.mX - inX) < 1e-3f && std::fabs(inValue.mY - inY) < 1e-3f &&
           std::fabs(inValue.mZ - inZ) < 1e-3f && inValue.mW == inW;
  }
};
std::vector<VexbeamEffectsTest::Spawned> VexbeamEffectsTest::sSpawned;
FakeLoopSource VexbeamEffectsTest::sSound;
bool VexbeamEffectsTest::sGiveSound = false;

TEST_F(VexbeamEffectsTest, ABeamRunsFromItsOriginToWhereItEnds)
{
  SkirmishFlagShip* flagship = MakeFlagship(ZCVector3(100, 0, 0), {{5, 0, 0}}, 1, 1);
  // A target the sweep does not meet: the beam ends at its centre.
  MakeEnemy(ZCVector3(140, 0, 0))->mMainDonk->mIsMovementColliding = 0;
  RunBeams(flagship);
  ZOParticleSystemDonk* beam = Beam(flagship, 0);
  // "PointA" is the beam's origin in the world; "endPoint" is in the beam's own frame.
  EXPECT_TRUE(Near(ParticleParam(beam, u"PointA"), 105, 0, 0));
  EXPECT_TRUE(Near(ParticleParam(beam, u"PointB"), 140, 0, 0));
  EXPECT_TRUE(Near(ParticleParam(beam, u"endPoint"), 35, 0, 0));

  // A rock in the way: it ends where the sweep met the rock.
  ZEEntity* rock = MakeRockAhead(flagship);
  rock->mShouldPlaySubstanceImpactEffects = 0;
  RunBeams(flagship);
  const ZCVector4 end = ParticleParam(beam, u"PointB");
  EXPECT_GT(end.mX, 110.0f);
  EXPECT_LT(end.mX, 120.0f);
  EXPECT_TRUE(Near(ParticleParam(beam, u"endPoint"), end.mX - 105.0f, end.mY, end.mZ));
}

TEST_F(VexbeamEffectsTest, AnImpactEffectLivesWhileABeamTouchesItsDonk)
{
  SkirmishFlagShip* flagship = MakeFlagship(ZCVector3(0, 0, 0), {{5, 0, 0}}, 1, 1);
  flagship->mVexbeamSubstance = ZFCreateObjectOfClass<ZOSubstance>(ZUID(), flagship);
  SkirmishShip* target = MakeEnemy(ZCVector3(40, 0, 0));
  ZEEntity* rock = MakeRockAhead(flagship);
  sGiveSound = true;
  RunBeams(flagship);
  // One effect for the touched donk, asked of the substance with the flagship and the rock.
  ASSERT_EQ(sSpawned.size(), 1u);
  EXPECT_EQ(sSpawned[0].mSide, flagship);
  EXPECT_EQ(sSpawned[0].mImpacting, rock);
  ASSERT_EQ(flagship->mVexbeamImpactEffects.GetLength(), 1);
  EXPECT_EQ(flagship->mVexbeamImpactEffects[0].mHitDonk, rock->mMainDonk);

  // The next frames move it (and its playing sound) to the hit instead of making another.
  ZEParticleSystemEntity* effect = sSpawned[0].mEffect;
  effect->SetLocationAndRotation(ZCVector3(0, 0, 0), ZCEulerRot(0, 0, 0), 0);
  RunBeams(flagship);
  EXPECT_EQ(sSpawned.size(), 1u);
  EXPECT_GT(effect->mLocation.mX, 15.0f);
  EXPECT_GT(sSound.mPosition.mX, 15.0f);
  // A sound that no longer plays stays where it is.
  sSound.mPlaying = 0;
  sSound.mPosition = ZCVector3(0, 0, 0);
  RunBeams(flagship);
  EXPECT_EQ(sSound.mPosition.mX, 0.0f);

  // No beam touches the rock any more: the effect fades out and goes, its sound let go.
  rock->mMainDonk->mIsMovementColliding = 0;
  RunBeams(flagship);
  EXPECT_EQ(flagship->mVexbeamImpactEffects.GetLength(), 0);
  EXPECT_TRUE(effect->IsAnyFlags(EOF_IsDestroyed));
  EXPECT_EQ(effect->GetParticleDonk()->mSelfDestructWhenEmpty, 1);
  EXPECT_FALSE(effect->GetParticleDonk()->IsSpawning());
  // The target is touched now, but plays no substance effects: nothing new.
  EXPECT_EQ(flagship->mRecentVexbeamHits.GetLength(), 2);
  EXPECT_EQ(flagship->mRecentVexbeamHits[1].mEntity, target);
  EXPECT_EQ(sSpawned.size(), 1u);
}

TEST_F(VexbeamEffectsTest, StoppingOrDestroyingTheFlagshipRemovesItsImpactEffects)
{
  struct Case
  {
    const char* name;
    bool destroy;
  };
  const Case cases[] = {{"cloaked", false}, {"destroyed", true}};
  float across = 0.0f;
  for (const Case& c : cases)
  {
    across += 1000.0f;
    sSpawned.clear();
    SkirmishFlagShip* flagship = MakeFlagship(ZCVector3(across, 0, 0), {{5, 0, 0}}, 1, 1);
    flagship->mVexbeamSubstance = ZFCreateObjectOfClass<ZOSubstance>(ZUID(), flagship);
    MakeEnemy(ZCVector3(across + 40, 0, 0));
    MakeRockAhead(flagship);
    RunBeams(flagship);
    ASSERT_EQ(sSpawned.size(), 1u) << c.name;
    if (c.destroy)
    {
      flagship->Destroy();
    }
    else
    {
      flagship->mIsCloaked = 1;
      flagship->StopVexbeams();
      EXPECT_EQ(LitBeams(flagship), "0") << c.name;
    }
    EXPECT_EQ(flagship->mVexbeamImpactEffects.GetLength(), 0) << c.name;
    EXPECT_TRUE(sSpawned[0].mEffect->IsAnyFlags(EOF_IsDestroyed)) << c.name;
  }
}

TEST_F(VexbeamEffectsTest, AHitOnSubstanceEffectsWithoutABeamSubstanceIsADesignerFault)
{
  SkirmishFlagShip* flagship = MakeFlagship(ZCVector3(0, 0, 0), {{5, 0, 0}}, 1, 1);
  MakeEnemy(ZCVector3(40, 0, 0));
  MakeRockAhead(flagship);
  RunBeams(flagship);
  ASSERT_EQ(Fatals().size(), 1u);
  EXPECT_NE(Fatals()[0].find(u"mVexbeamSubstance"), std::u16string::npos);
  EXPECT_TRUE(sSpawned.empty());
}

TEST_F(VexbeamEffectsTest, TeamColourSpawnAndTheLoopSound)
{
  SkirmishFlagShip* flagship = MakeFlagship(ZCVector3(0, 0, 0), {{5, 0, 0}, {0, 5, 0}}, 2, 2);
  Beam(flagship, 1)->SetIsSpawning(1);
  flagship->SetTeamColor(0xFF0000FFu);
  for (int32 i = 0; i < 2; ++i)
  {
    EXPECT_TRUE(Near(ParticleParam(Beam(flagship, i), u"teamColor"), 1, 0, 0, 1)) << i;
    EXPECT_FALSE(Beam(flagship, i)->IsSpawning()) << i;
  }

  // Spawning: dark beams, the aim point at the ship, and only a human keeps Vexbeam mode.
  struct SpawnCase
  {
    bool human;
    bool expectedMode;
  };
  const SpawnCase spawns[] = {{true, true}, {false, false}};
  for (const SpawnCase& s : spawns)
  {
    flagship->mAvatar->mIsHumanControlled = s.human;
    flagship->mInVexbeamMode = 1;
    flagship->mAimedAtLocation = ZCVector3(9, 9, 9);
    Beam(flagship, 0)->SetIsSpawning(1);
    flagship->OnSpawned();
    EXPECT_EQ(flagship->mInVexbeamMode != 0, s.expectedMode) << s.human;
    EXPECT_EQ(LitBeams(flagship), "00") << s.human;
    EXPECT_EQ(flagship->mAimedAtLocation.mX, flagship->mLocation.mX) << s.human;
  }

  // The loop sound plays exactly while shooting in Vexbeam mode.
  ZOAmbientSoundDonk* loop = ZFCreateObjectOfClass<ZOAmbientSoundDonk>(ZUID(), flagship);
  flagship->mVexbeamSoundDonk = loop;
  struct SoundCase
  {
    bool shooting;
    bool mode;
    const char16_t* member;
    bool expectedOn;
  };
  const SoundCase sounds[] = {{true, true, u"mInVexbeamMode", true},
                              {true, false, u"mInVexbeamMode", false},
                              {true, true, u"mIsShooting", true},
                              {false, true, u"mIsShooting", false}};
  for (const SoundCase& s : sounds)
  {
    flagship->mIsShooting = s.shooting;
    flagship->mInVexbeamMode = s.mode;
    flagship->OnMemberVarReplicated(ZUID(s.member, 1));
    EXPECT_EQ(loop->IsActive() != 0, s.expectedOn) << s.shooting << s.mode;
  }

  // Alone and on the host the mode is set through the avatar logic and no replication arrives:
  // the sound follows at once.
  SkirmishAvatarLogic* logic = ZFCreateObjectOfClass<SkirmishAvatarLogic>(ZUID(), flagship);
  logic->mAvatar = flagship->mAvatar;
  struct ModeCase
  {
    int32 role;
    bool shooting;
    bool mode;
    bool expectedOn;
  };
  const ModeCase modes[] = {{ENPT_SinglePlayer, true, true, true},
                            {ENPT_SinglePlayer, false, true, false},
                            {ENPT_Host, true, true, true},
                            {ENPT_Host, true, false, false}};
  for (const ModeCase& m : modes)
  {
    mEngine->mNetPlayType = m.role;
    flagship->mIsShooting = m.shooting;
    logic->UpdateVexbeamMode(m.mode);
    EXPECT_EQ(flagship->mInVexbeamMode != 0, m.mode) << m.role << m.shooting << m.mode;
    EXPECT_EQ(loop->IsActive() != 0, m.expectedOn) << m.role << m.shooting << m.mode;
  }
  mEngine->mNetPlayType = ENPT_SinglePlayer;
}
}  // namespace
