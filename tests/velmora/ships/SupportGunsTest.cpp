// What the four support guns share: the amounts per target kind, the halved strength, and what
// each does when the frame's energy is missing.
#include <gtest/gtest.h>

#include "tests/common/LogCapture.h"
#include "tests/velmora/ships/SupportWorldFixture.h"

namespace
{
// Field values in hundredths: heal health by kind 1 (flagship), 2 (support), 3 (pod), 4
// (bomber), 5 (fighter), 6 (frigate, the beam's heal only); harm adds 10; energy adds 20.
template <class Level>
void FillCommonFields(Level& ioLevel)
{
  // Each field gets its own number, so an amount read from the wrong field shows up as a wrong
  // result. Harming a fighter's energy, for example, is 35 * 0.01 = 0.35 of its maximum a second.
  // The template fits any level type that has these twenty fields.
  const float c = 0.01f;
  ioLevel.mHealHealthFlagship = 1 * c, ioLevel.mHealHealthSupport = 2 * c, ioLevel.mHealHealthEscapePod = 3 * c;
  ioLevel.mHealHealthBomber = 4 * c, ioLevel.mHealHealthFighter = 5 * c;
  ioLevel.mHarmHealthFlagship = 11 * c, ioLevel.mHarmHealthSupport = 12 * c, ioLevel.mHarmHealthEscapePod = 13 * c;
  ioLevel.mHarmHealthBomber = 14 * c, ioLevel.mHarmHealthFighter = 15 * c;
  ioLevel.mHealEnergyFlagship = 21 * c, ioLevel.mHealEnergySupport = 22 * c, ioLevel.mHealEnergyEscapePod = 23 * c;
  ioLevel.mHealEnergyBomber = 24 * c, ioLevel.mHealEnergyFighter = 25 * c;
  ioLevel.mHarmEnergyFlagship = 31 * c, ioLevel.mHarmEnergySupport = 32 * c, ioLevel.mHarmEnergyEscapePod = 33 * c;
  ioLevel.mHarmEnergyBomber = 34 * c, ioLevel.mHarmEnergyFighter = 35 * c;
}

// The guns are handled through SkirmishGun, but their level tables and GetRates belong to the
// concrete classes. MakeGun therefore builds by kind, Rates casts back by the same kind, and each
// test carries the EGun value next to the pointer.
class SupportGunsTest : public ZTSupportWorldTest
{
protected:
  // The order matters: the values 0 to 3 also index the table names in the empty-table test, and
  // they are what failure messages print as the gun.
  enum EGun
  {
    Aura,
    Cone,
    PermaCone,
    Beam
  };

  // All inLevels levels are alike, and 0 leaves the table empty. The gun is not given to a ship;
  // tests pass the owner to Use, Tick or GetRates themselves. At 10 energy a second, a half-second
  // frame costs 5.
  SkirmishGun* MakeGun(EGun inGun, int32 inLevels = 1)
  {
    ZOObject* parent = mSpawnSector->GetAbsoluteContainer();
    switch (inGun)
    {
      case Aura:
      {
        auto* gun = ZFCreateObjectOfClass<SkirmishSupportGun>(ZUID(), parent);
        for (int32 i = 0; i < inLevels; ++i)
        {
          SupportLevel level;
          FillCommonFields(level);
          level.mCostToFirePerSecond = 10.0f;
          gun->mAuras.Append(level);
        }
        return gun;
      }
      case Cone:
      case PermaCone:
      {
        // The two cone guns are separate classes, each with its own mCones. Pointing at the chosen
        // table lets one loop fill either, and both branches set both pointers before they are
        // used.
        ZUArray<ConeGunLevel>* table = nullptr;
        SkirmishGun* gun = nullptr;
        if (inGun == Cone)
        {
          auto* cone = ZFCreateObjectOfClass<SkirmishSupportConeGun>(ZUID(), parent);
          table = &cone->mCones;
          gun = cone;
        }
        else
        {
          auto* perma = ZFCreateObjectOfClass<SkirmishSupportPermaConeGun>(ZUID(), parent);
          table = &perma->mCones;
          gun = perma;
        }
        for (int32 i = 0; i < inLevels; ++i)
        {
          ConeGunLevel level;
          FillCommonFields(level);
          level.mCostToFirePerSecond = 10.0f;
          table->Append(level);
        }
        return gun;
      }
      case Beam:
      default:
      {
        auto* gun = ZFCreateObjectOfClass<SkirmishSupportBeamGun>(ZUID(), parent);
        for (int32 i = 0; i < inLevels; ++i)
        {
          BeamGunLevel level;
          FillCommonFields(level);
          // The frigate's heal fields are set here because FillCommonFields is also instantiated
          // for the other level types. No harm field is set for frigates; the rates test expects
          // the fighter's harm for them.
          level.mHealHealthMissileFrigate = 0.06f;
          level.mHealEnergyMissileFrigate = 0.26f;
          level.mCostToFirePerSecond = 10.0f;
          gun->mBeams.Append(level);
        }
        return gun;
      }
    }
  }

  // The casts are unchecked, so inGun must be the kind inGun2 was made with. The power reaches the
  // beam gun alone; the other three take no such argument.
  static void Rates(EGun inGun, SkirmishGun* inGun2, ZEEntity* inOwner, ZEEntity* inTarget, bool inHarm, float inPower,
                    float& outHealth, float& outEnergy)
  {
    switch (inGun)
    {
      case Aura:
        static_cast<SkirmishSupportGun*>(inGun2)->GetRates(inOwner, inTarget, inHarm, outHealth, outEnergy);
        break;
      case Cone:
        static_cast<SkirmishSupportConeGun*>(inGun2)->GetRates(inOwner, inTarget, inHarm, outHealth, outEnergy);
        break;
      case PermaCone:
        static_cast<SkirmishSupportPermaConeGun*>(inGun2)->GetRates(inOwner, inTarget, inHarm, outHealth, outEnergy);
        break;
      case Beam:
        static_cast<SkirmishSupportBeamGun*>(inGun2)->GetRates(inOwner, inTarget, inHarm, inPower, outHealth,
                                                                outEnergy);
        break;
    }
  }
};

TEST_F(SupportGunsTest, RatesFollowTheTargetKindForEachGun)
{
  // The frame is half a second; targets have 100 health and energy, except the pod (200, 50).
  // The beam gun runs at power 0.5 and slow motion 2: pods (and frigates when healed) skip the
  // power, never the slow motion.
  enum EKind
  {
    Flagship,
    Support,
    Pod,
    Frigate,
    Bomber,
    Fighter,
    Rock
  };
  struct Case
  {
    EKind kind;
    bool harm;
    int healthField;  // hundredths; 0: the kind has no fields
    int energyField;
    bool beamSkipsPower;
  };
  // A harmed frigate is expected to use the fighter's fields, 15 and 35. Healing one is left out
  // of the table because the beam gun has fields of its own for it, so one row could not serve all
  // four guns; it is checked after the loop.
  const Case cases[] = {
      {Flagship, false, 1, 21, false}, {Flagship, true, 11, 31, false}, {Support, false, 2, 22, false},
      {Support, true, 12, 32, false},  {Pod, false, 3, 23, true},       {Pod, true, 13, 33, true},
      {Bomber, false, 4, 24, false},   {Bomber, true, 14, 34, false},   {Fighter, false, 5, 25, false},
      {Fighter, true, 15, 35, false},  {Frigate, true, 15, 35, false},  {Rock, false, 0, 0, false},
      {Rock, true, 0, 0, false},
  };
  SkirmishSupportShip* owner = MakeSupport(1);
  // This stays set for the other three guns too. Their expected factor is just the frame time, so
  // the loop also shows that slow motion leaves their rates alone.
  owner->mSlowMoPowerUpMultiplier = 2.0f;
  for (EGun gunKind : {Aura, Cone, PermaCone, Beam})
  {
    SkirmishGun* gun = MakeGun(gunKind);
    for (const Case& c : cases)
    {
      ZEEntity* target = nullptr;
      switch (c.kind)
      {
        case Flagship: target = MakeShip(SkirmishFlagShip::sClass); break;
        case Support: target = MakeShip(SkirmishSupportShip::sClass); break;
        case Pod: target = MakeShip(EscapePod::sClass); break;
        case Frigate: target = MakeShip(SkirmishMissileFrigate::sClass); break;
        // A bomber is the same plain ship as the fighter in the next row, told apart by this flag
        // alone.
        case Bomber: target = MakeShip(); static_cast<SkirmishShip*>(target)->mIsBomber = 1; break;
        case Fighter: target = MakeShip(); break;
        case Rock: target = MakeDamageable(ZEDestructibleRigidMeshEntity::sClass, 2); break;
      }
      if (c.kind == Pod)
      {
        static_cast<SkirmishShip*>(target)->mMaxHealth = 200.0f;
        static_cast<SkirmishShip*>(target)->mMaxEnergy = 50.0f;
      }
      const float maxHealth = c.kind == Pod ? 200.0f : 100.0f;
      const float maxEnergy = c.kind == Pod ? 50.0f : 100.0f;
      // For most beam rows the slow motion of 2 and the power of 0.5 cancel, giving 0.5 as for the
      // other guns: harming a fighter takes 0.15 * 0.5 * 100 = 7.5 health. A pod skips the power,
      // so its factor is 1 and a heal gives 0.03 * 1 * 200 = 6 health and 0.23 * 1 * 50 = 11.5
      // energy.
      float factor = 0.5f;
      if (gunKind == Beam)
        factor *= 2.0f * (c.beamSkipsPower ? 1.0f : 0.5f);
      // Starting at -1 makes an output that GetRates leaves unwritten fail, even in the rock rows
      // where 0 is expected.
      float health = -1.0f;
      float energy = -1.0f;
      Rates(gunKind, gun, owner, target, c.harm, 0.5f, health, energy);
      EXPECT_NEAR(health, c.healthField * 0.01f * factor * maxHealth, 1e-4f)
          << "gun " << gunKind << " kind " << c.kind << " harm " << c.harm;
      EXPECT_NEAR(energy, c.energyField * 0.01f * factor * maxEnergy, 1e-4f)
          << "gun " << gunKind << " kind " << c.kind << " harm " << c.harm;
    }
  }
  // The beam heals a frigate with its own fields, without the power.
  SkirmishSupportBeamGun* beam = static_cast<SkirmishSupportBeamGun*>(MakeGun(Beam));
  float health = 0.0f;
  float energy = 0.0f;
  beam->GetRates(owner, MakeShip(SkirmishMissileFrigate::sClass), false, 0.5f, health, energy);
  EXPECT_NEAR(health, 0.06f * 0.5f * 2.0f * 100.0f, 1e-4f);
  EXPECT_NEAR(energy, 0.26f * 0.5f * 2.0f * 100.0f, 1e-4f);
}

TEST_F(SupportGunsTest, StrengthIsHalfTheLevelClampedToTheTable)
{
  struct Case
  {
    int32 levels;
    int32 asked;
    int32 expected;
  };
  // Halving comes first, then the clamp to the last index: 5 gives 2, 1 gives 0, and 100 gives 50,
  // which is cut to 2. A negative request ends at 0, and so does an empty table, whose last index
  // would otherwise be -1.
  const Case cases[] = {{3, 5, 2}, {3, 1, 0}, {3, 4, 2}, {3, 100, 2}, {3, -3, 0}, {0, 4, 0}};
  for (EGun gunKind : {Aura, Cone, PermaCone, Beam})
    for (const Case& c : cases)
    {
      SkirmishGun* gun = MakeGun(gunKind, c.levels);
      int32 level = c.asked;
      // SetStrength takes its argument by reference and writes the strength it settled on back
      // into it, so a local copy is passed and both the gun and the copy are checked.
      gun->SetStrength(level);
      EXPECT_EQ(gun->mStrength, c.expected) << "gun " << gunKind << " levels " << c.levels << " asked " << c.asked;
      EXPECT_EQ(level, c.expected) << "gun " << gunKind;
    }
}

TEST_F(SupportGunsTest, MissingEnergyEndsEachGunInItsOwnWay)
{
  // The frame costs 5 (10 a second for half a second); the owner has 4.
  struct Case
  {
    const char* name;
    EGun gun;
    int32 role;
    bool localHuman;
    bool expectShooting;
    // Checked for the cone gun alone; in the other rows the value has no effect.
    bool expectLocked;
    size_t expectNoTargetSounds;
  };
  // Taken together, the beam rows say that the trigger is released on the host whoever flies, and
  // on a client for its own pilot only, while the no-target sound needs a local human in either
  // role.
  const Case cases[] = {
      {"aura skips the payment", Aura, ENPT_Host, true, true, true, 0},
      {"cone unlocks", Cone, ENPT_Host, true, true, false, 0},
      {"perma-cone lets go of the trigger", PermaCone, ENPT_Host, true, false, true, 0},
      {"beam on the host, local human", Beam, ENPT_Host, true, false, true, 1},
      {"beam on the host, remote pilot", Beam, ENPT_Host, false, false, true, 0},
      {"beam on a client, local human", Beam, ENPT_Client, true, false, true, 1},
      {"beam on a client, remote pilot", Beam, ENPT_Client, false, true, true, 0},
  };
  ZTPlayedSounds sounds;
  for (const Case& c : cases)
  {
    mEngine->mNetPlayType = c.role;
    SkirmishSupportShip* owner = MakeSupport(1);
    if (c.localHuman)
      GiveLocalBrain(owner);
    owner->mEnergy = 4.0f;
    owner->mIsShooting = 1;
    SkirmishGun* gun = MakeGun(c.gun);
    ZEEntity* target = MakeShip();
    if (c.gun == Cone)
    {
      // The lock is set by hand, so that losing it has something to undo.
      static_cast<SkirmishSupportConeGun*>(gun)->mIsLockedOn = 1;
      static_cast<SkirmishSupportConeGun*>(gun)->mLockedOnTarget = target;
    }
    ZOObject* noTarget = sounds.MakeSound();
    if (c.gun == Beam)
      static_cast<SkirmishSupportBeamGun*>(gun)->mNoTargetFireSound = noTarget;
    // The recorder is shared by all rows, so it is emptied right before Use and the count below
    // belongs to this row.
    sounds.Clear();
    gun->Use(owner);
    // A frame is paid in full or not at all: with 4 of the 5 needed, nothing is taken.
    EXPECT_FLOAT_EQ(owner->mEnergy, 4.0f) << c.name;
    EXPECT_EQ(owner->mIsShooting != 0, c.expectShooting) << c.name;
    EXPECT_EQ(owner->mForceReplicateShotFromPrimaryWeapon, 0) << c.name;
    if (c.gun == Cone)
    {
      EXPECT_EQ(static_cast<SkirmishSupportConeGun*>(gun)->mIsLockedOn != 0, c.expectLocked) << c.name;
    }
    EXPECT_EQ(sounds.Sounds().size(), c.expectNoTargetSounds) << c.name;
  }
}

TEST_F(SupportGunsTest, PaidFramesMarkTheShotOnTheAuthorityOnly)
{
  for (int32 role : {ENPT_Host, ENPT_Client})
    for (EGun gunKind : {Aura, Cone, PermaCone})
    {
      mEngine->mNetPlayType = role;
      SkirmishSupportShip* owner = MakeSupport(1);
      SkirmishGun* gun = MakeGun(gunKind);
      gun->Use(owner);
      // 100 - 10 * 0.5 = 95 in both roles: a client pays for the frame as well, but does not mark
      // the shot.
      EXPECT_FLOAT_EQ(owner->mEnergy, 95.0f) << "gun " << gunKind << " role " << role;
      EXPECT_EQ(owner->mForceReplicateShotFromPrimaryWeapon != 0, role == ENPT_Host) << "gun " << gunKind;
      // With no energy left and the mark cleared, a mark seen after FireForced must come from that
      // call, and shows that it fires without asking for energy.
      owner->mEnergy = 0.0f;
      owner->mForceReplicateShotFromPrimaryWeapon = 0;
      gun->FireForced(owner);
      EXPECT_FLOAT_EQ(owner->mEnergy, 0.0f) << "a forced frame is paid elsewhere";
      EXPECT_EQ(owner->mForceReplicateShotFromPrimaryWeapon != 0, role == ENPT_Host) << "gun " << gunKind;
    }
}

TEST_F(SupportGunsTest, AnEmptyLevelTableDoesNothingAndSaysSoOnce)
{
  // Indexed by EGun; both cone guns name their table mCones.
  const char16_t* tables[] = {u"mAuras", u"mCones", u"mCones", u"mBeams"};
  for (EGun gunKind : {Aura, Cone, PermaCone, Beam})
  {
    // A fresh capture for each gun keeps one gun's message out of the next one's count.
    ZTestLogCapture log;
    SkirmishSupportShip* owner = MakeSupport(1);
    owner->mIsShooting = 1;
    SkirmishGun* gun = MakeGun(gunKind, 0);
    gun->mName = u"Empty";
    SkirmishShip* friendShip = MakeFlownShip(1, ZCVector3(3.0f, 0.0f, 0.0f));
    // The friend is hurt and close by, so any healing would show as a change from 50.
    friendShip->mHealth = 50.0f;
    // Three frames run both Use and Tick, so a message written on every call would be counted more
    // than once.
    for (int32 i = 0; i < 3; ++i)
    {
      gun->Use(owner);
      gun->Tick(owner);
    }
    EXPECT_FLOAT_EQ(owner->mEnergy, 100.0f) << "gun " << gunKind;
    EXPECT_FLOAT_EQ(friendShip->mHealth, 50.0f) << "gun " << gunKind;
    float health = -1.0f;
    float energy = -1.0f;
    Rates(gunKind, gun, owner, friendShip, false, 1.0f, health, energy);
    EXPECT_EQ(health, 0.0f);
    EXPECT_EQ(energy, 0.0f);
    const std::u16string expected = std::u16string(u"Gun Empty fires nothing: its ") + tables[gunKind] + u" is empty";
    int32 said = 0;
    for (const std::u16string& line : log.Lines())
      said += line == expected ? 1 : 0;
    EXPECT_EQ(said, 1) << "gun " << gunKind;
  }
}
}  // namespace
