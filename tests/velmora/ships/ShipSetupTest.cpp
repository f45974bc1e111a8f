// The ship's set-up: ship types, the angle of freedom on load, the spawn materials, the team
// colour, the material precedence, and its user functions with their call wrappers.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AmbientSound.h"
#include "engine/mesh/Donks.h"
#include "engine/mesh/Lights.h"
#include "tests/common/DeathTestText.h"
#include "tests/engine/mesh/RigidMeshTestSupport.h"
#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/weapons/Projectiles.h"
#include "velmora/weapons/SkirmishGun.h"

namespace
{
// Builds ships by hand, runs a set-up step such as PostLoad, OnSpawned or SetTeamColor, and checks
// the fields and materials it leaves behind. MakeTeamMaterial and GiveMesh give a ship a main mesh
// with a known material in slot 0, the slot the material tests read back. Whatever spawning should
// pick up, such as the avatar, the mesh, the guns or the cloak material, has to be in place before
// OnSpawned. The last tests turn to class data: function indexes, call wrappers, object sizes, and
// two ways a wrapper stops the program.
class ShipSetupTest : public ZTShipWorldTest
{
protected:
  ZOMaterial* MakeTeamMaterial()
  {
    ZOMaterial* material = ZFCreateObjectOfClass<ZOMaterial>(ZUID(), gZarnith);
    ZCMaterialParam param;
    // The parameter needs just its name here: the colour test looks it up by that name on the
    // derived material and finds the value SetTeamColor gave it.
    param.mID = ZUID(u"teamColor", 1);
    material->mMaterialParams.Append(param);
    return material;
  }

  ZORigidMeshDonk* GiveMesh(SkirmishShip* inShip, ZOMaterial* inMaterial)
  {
    ZORigidMeshDonk* donk = ZFCreateObjectOfClass<ZORigidMeshDonk>(ZUID(), inShip);
    donk->SetRigidMesh(ZTMakeRigidMesh(inShip, {inMaterial}));
    inShip->AddVisibleDonk(donk);
    // The mesh is both listed among the visible donks and made the main one; UpdateMainMaterial
    // and SetBoostMaterial change what this donk shows.
    inShip->mMainDonk = donk;
    return donk;
  }
};

TEST_F(ShipSetupTest, ShipTypes)
{
  struct Case
  {
    ZOClass* shipClass;
    bool bomber;
    int32 expected;
  };
  // For the plain class the bomber flag picks type 0 or 1; a rammer with the flag clear shares
  // type 1 with the fighter.
  const Case cases[] = {
      {SkirmishShip::sClass, true, 0},
      {SkirmishShip::sClass, false, 1},
      {SkirmishRammer::sClass, false, 1},
      {SkirmishFlagShip::sClass, false, 2},
      {EscapePod::sClass, false, 3},
      {SkirmishSupportShip::sClass, false, 4},
      {SkirmishMissileFrigate::sClass, false, 5},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeShip(c.shipClass);
    ASSERT_NE(ship, nullptr);
    ship->mIsBomber = c.bomber ? 1 : 0;
    EXPECT_EQ(ship->GetShipType(), c.expected) << c.expected;
    EXPECT_EQ(ship->HasMapIcons(), true);
    EXPECT_EQ(ship->GetInventory(), &ship->mInventory);
  }
}

TEST_F(ShipSetupTest, PostLoadConvertsTheAngleOutsideTheEditorAndFillsEnergy)
{
  struct Case
  {
    int32 editor;
    float degrees;
    int32 expectedAngle;
    float expectedEnergy;
  };
  // A full turn is 65536 units: 45 degrees give 45 / 360 * 65536 = 8192, and 1 degree gives
  // 182.04, stored as 182. In the editor neither the angle nor the energy is touched.
  const Case cases[] = {{0, 45.0f, 8192, 100.0f}, {0, 1.0f, 182, 100.0f}, {1, 45.0f, 0, 0.0f}};
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeShip();
    // Energy and angle both start at 0, so the editor row can show that PostLoad left them alone.
    ship->mEnergy = 0.0f;
    ship->mCachedAngleOfFreedom = 0;
    ship->mAngleOfRotationIfAllowed = c.degrees;
    // A global, so it is set for this one call and cleared right after it, before the next ship is
    // made.
    gIsEditor = c.editor;
    ship->PostLoad();
    gIsEditor = 0;
    EXPECT_EQ(ship->mCachedAngleOfFreedom, c.expectedAngle) << c.degrees;
    EXPECT_FLOAT_EQ(ship->mEnergy, c.expectedEnergy) << c.editor;
  }
}

TEST_F(ShipSetupTest, SpawnTakesTheAvatarsFactionAndMakesItsOwnMaterial)
{
  SkirmishShip* ship = MakeShip();
  ZOMaterial* own = MakeTeamMaterial();
  ZORigidMeshDonk* donk = GiveMesh(ship, own);
  ZOAvatar* avatar = MakeAvatar(true);
  avatar->mFaction = 2;
  ship->mAvatar = avatar;
  // Stale values that spawning has to clear; without them the checks for 0 below would prove
  // nothing.
  ship->mInterpolationState.mIsInterpolating = 1;
  ship->mPPFlag = 7;
  ship->OnSpawned();
  EXPECT_EQ(ship->mFaction, 2);
  ASSERT_NE(ship->mDerivedMaterial, nullptr);
  // The new material keeps the mesh's original as its parent and takes its place in slot 0.
  EXPECT_EQ(ship->mDerivedMaterial->mParentMaterial, own);
  EXPECT_EQ(donk->GetMaterial(0), ship->mDerivedMaterial);
  EXPECT_EQ(ship->mInterpolationState.mIsInterpolating, 0);
  EXPECT_EQ(ship->mPPFlag, 0);
}

TEST_F(ShipSetupTest, ABotsHealthFollowsItsHealthFactor)
{
  SkirmishShip* ship = MakeShip();
  ship->mAvatar = MakeAvatar(false);
  // Scales the ship's health of 100: 100 * 1.5 = 150, for the maximum and the current health
  // alike.
  ship->mHealthModifier = 1.5f;
  ship->OnSpawned();
  EXPECT_FLOAT_EQ(ship->mMaxHealth, 150.0f);
  EXPECT_FLOAT_EQ(ship->mHealth, 150.0f);
}

// A bot's ship takes the factor of the game's bot difficulty from its brain into its health, aim
// and damage, and divides its miss area by it; a difficulty without a factor keeps them, and a
// factor of 0 leaves the miss area alone. The health factor is applied in every case.
TEST_F(ShipSetupTest, ABotsShipTakesTheStrengthOfTheBotDifficulty)
{
  struct Case
  {
    const char* name;
    int32 difficulty;
    std::vector<float> factors;
    float expectedHealth;
    float expectedAim;
    float expectedDamage;
    float expectedMissArea;
  };
  // Health is 100 * 1.5 * factor, so a factor of 2 gives 300 and 0.5 gives 75. The miss area of 4
  // is divided instead: 4 / 2 = 2 and 4 / 0.5 = 8. Indexes 2 and -1 lie outside the two factors,
  // which leaves 100 * 1.5 = 150.
  const Case cases[] = {
      {"second difficulty doubles", 1, {0.5f, 2.0f}, 300.0f, 2.0f, 2.0f, 2.0f},
      {"first difficulty halves", 0, {0.5f, 2.0f}, 75.0f, 0.5f, 0.5f, 8.0f},
      {"past the end keeps the factors", 2, {0.5f, 2.0f}, 150.0f, 1.0f, 1.0f, 4.0f},
      {"a negative difficulty keeps them", -1, {0.5f, 2.0f}, 150.0f, 1.0f, 1.0f, 4.0f},
      {"a factor of 0 keeps the miss area", 0, {0.0f}, 0.0f, 0.0f, 0.0f, 4.0f},
  };
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeShip();
    ZOAvatar* avatar = MakeAvatar(false);
    SkirmishLocalAIBrain* brain = ZFCreateObjectOfClass<SkirmishLocalAIBrain>(ZUID(), avatar);
    // Brain and avatar point at each other; from the ship, the factors are reached through its
    // avatar and that avatar's mBrain.
    brain->mAvatar = avatar;
    // mBrain points at the interface part of the brain, so the pointer is cast to that base first.
    avatar->mBrain = static_cast<ZOLocalBrainInterface*>(brain);
    for (float factor : c.factors)
      brain->mBotDifficultyModifiers.Append(factor);
    // Selects one of the factors appended above, so both must be set before OnSpawned.
    mSkirmish->mBotDifficulty = c.difficulty;
    ship->mAvatar = avatar;
    ship->mHealthModifier = 1.5f;
    ship->mAimModifier = 1.0f;
    ship->mDamageModifier = 1.0f;
    ship->mMissArea = 4.0f;
    ship->OnSpawned();
    EXPECT_FLOAT_EQ(ship->mMaxHealth, c.expectedHealth) << c.name;
    EXPECT_FLOAT_EQ(ship->mHealth, c.expectedHealth) << c.name;
    EXPECT_FLOAT_EQ(ship->mAimModifier, c.expectedAim) << c.name;
    EXPECT_FLOAT_EQ(ship->mDamageModifier, c.expectedDamage) << c.name;
    EXPECT_FLOAT_EQ(ship->mMissArea, c.expectedMissArea) << c.name;
  }
  mSkirmish->mBotDifficulty = 0;
}

TEST_F(ShipSetupTest, SpawnMakesOneTurretSlotPerTurretOfThePrimaryGunsLevel)
{
  struct Case
  {
    const char* name;
    bool gunFirst;
    int32 strength;
    size_t expectedTurrets;
  };
  // Levels of 2 and 3 turrets; a strength past the end takes the last level.
  const Case cases[] = {{"level 0", true, 0, 2},
                        {"level 1", true, 1, 3},
                        {"past the end", true, 7, 3},
                        {"primary item is no gun", false, 0, 0}};
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeShip();
    SkirmishGun* gun = ZFCreateObjectOfClass<SkirmishGun>(ZUID(), ship);
    gun->mName = u"Gun";
    gun->mStrength = c.strength;
    for (int32 turrets : {2, 3})
    {
      // Index 0 gets 2 turrets and index 1 gets 3, so a strength of 7 is held at index 1.
      TurretLevel level;
      level.mNumberOfTurretsActive = turrets;
      gun->mTurretLevels.Append(level);
    }
    ZOInventoryObject* other = ZFCreateObjectOfClass<ZOInventoryObject>(ZUID(), ship);
    other->mName = u"Other";
    // The item added first becomes the primary one. In the last row that is the plain object, so
    // the gun behind it gives no turrets although its level 0 has two.
    ship->mInventory.AddItem(c.gunFirst ? gun : other, 1);
    ship->mInventory.AddItem(c.gunFirst ? other : gun, 1);
    ship->OnSpawned();
    EXPECT_EQ(ship->GetPrimaryGun() != nullptr, c.gunFirst) << c.name;
    EXPECT_EQ(size_t(ship->mTurrets.GetLength()), c.expectedTurrets) << c.name;
  }
}

TEST_F(ShipSetupTest, TeamColourReachesTrailsAndTheDerivedMaterial)
{
  SkirmishShip* ship = MakeShip();
  // Has to be there before OnSpawned, which derives the ship's material from the one on the mesh.
  GiveMesh(ship, MakeTeamMaterial());
  ship->mTrail = ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), ship);
  ship->mBoostTrail = ZFCreateObjectOfClass<ZOParticleSystemDonk>(ZUID(), ship);
  ship->OnSpawned();
  // The lowest byte is red and the highest alpha, so this is opaque red: 1, 0, 0, 1 as floats.
  ship->SetTeamColor(0xFF0000FFu);
  EXPECT_FLOAT_EQ(ship->mTeamColor.mR, 1.0f);
  EXPECT_FLOAT_EQ(ship->mTeamColor.mG, 0.0f);
  EXPECT_FLOAT_EQ(ship->mTeamColor.mB, 0.0f);
  EXPECT_FLOAT_EQ(ship->mTeamColor.mA, 1.0f);
  for (ZOParticleSystemDonk* trail : {ship->mTrail, ship->mBoostTrail})
  {
    // Spawning and colouring together must leave exactly one parameter on the trail; the check
    // also guards the read of index 0.
    ASSERT_EQ(trail->mUserFunctionParams.GetLength(), 1);
    const ZCVector4& value = trail->mUserFunctionParams[0].mFloats;
    EXPECT_EQ(value.mX, 1.0f);
    EXPECT_EQ(value.mY, 0.0f);
    EXPECT_EQ(value.mW, 1.0f);
  }
  // Looked up by name on the derived material, with red in X, blue in Z and alpha in W.
  const ZCMaterialParam* param = ship->mDerivedMaterial->FindParam(u"teamColor");
  ASSERT_NE(param, nullptr);
  EXPECT_EQ(param->mVectorValue.mX, 1.0f);
  EXPECT_EQ(param->mVectorValue.mZ, 0.0f);
  EXPECT_EQ(param->mVectorValue.mW, 1.0f);
}

TEST_F(ShipSetupTest, TeamColourReachesTheTrailLightByteByByte)
{
  SkirmishShip* ship = MakeShip();
  ship->mTrailLight = ZFCreateObjectOfClass<ZOPointLightDonk>(ZUID(), ship);
  // Red in the lowest byte, alpha in the highest.
  ship->SetTeamColor(0x80402010u);
  // Four different bytes, so a swapped channel cannot pass. The light takes them as bytes, where
  // the trails take floats.
  EXPECT_EQ(ship->mTrailLight->mColor.mR, 0x10);
  EXPECT_EQ(ship->mTrailLight->mColor.mG, 0x20);
  EXPECT_EQ(ship->mTrailLight->mColor.mB, 0x40);
  EXPECT_EQ(ship->mTrailLight->mColor.mA, 0x80);
}

TEST_F(ShipSetupTest, SpawningSilencesTheEnergyFluxSound)
{
  SkirmishShip* ship = MakeShip();
  ship->mEnergyFluxSoundDonk = ZFCreateObjectOfClass<ZOAmbientSoundDonk>(ZUID(), ship);
  // Switched on first, so that finding it off proves that spawning did it.
  ship->mEnergyFluxSoundDonk->mIsActive = 1;
  ship->OnSpawned();
  EXPECT_EQ(ship->mEnergyFluxSoundDonk->IsActive(), 0);
}

TEST_F(ShipSetupTest, MainMaterialPrecedence)
{
  SkirmishShip* ship = MakeShip();
  ZOMaterial* own = MakeTeamMaterial();
  ZORigidMeshDonk* donk = GiveMesh(ship, own);
  ZOMaterial* emp = MakeTeamMaterial();
  ZOMaterial* invulnerable = MakeTeamMaterial();
  ZOMaterial* cloak = MakeTeamMaterial();
  // Has to be set before OnSpawned, which makes the cloak's derived material from it.
  ship->mCloakMaterial = cloak;
  ship->OnSpawned();
  // Kept aside because the loop below sets mDerivedMaterial to null or back to this one.
  ZODerivedMaterial* derived = ship->mDerivedMaterial;
  ZODerivedMaterial* cloakDerived = ship->mCloakDerivedMaterial;
  ASSERT_NE(cloakDerived, nullptr);
  struct Case
  {
    const char* name;
    bool stunned, empSet, invulnerableOn, invulnerableSet, cloakOn, hasDerived;
    ZODerivedMaterial* expected;
  };
  // The order is stun, invulnerable, cloak, derived, own. A state counts only when its material is
  // set: a stunned ship without an EMP material falls through to the invulnerable one. Stun and
  // invulnerability show their materials directly, while the cloak shows the one derived at spawn.
  const Case cases[] = {
      {"stun wins", true, true, true, true, true, true, emp},
      {"stun without its material", true, false, true, true, true, true, invulnerable},
      {"invulnerable over cloak", false, true, true, true, true, true, invulnerable},
      {"invulnerable without its material", false, true, true, false, true, true, cloakDerived},
      {"cloak", false, true, false, true, true, true, cloakDerived},
      {"derived", false, true, false, true, false, true, derived},
      {"own", false, true, false, true, false, false, own},
  };
  for (const Case& c : cases)
  {
    ship->mIsEMPd = c.stunned;
    ship->mEMPMaterial = c.empSet ? emp : nullptr;
    ship->mShouldUseInvulnerableMaterial = c.invulnerableOn;
    ship->mInvulnerableMaterial = c.invulnerableSet ? invulnerable : nullptr;
    ship->mShouldUseCloakMaterial = c.cloakOn;
    ship->mDerivedMaterial = c.hasDerived ? derived : nullptr;
    ship->UpdateMainMaterial();
    EXPECT_EQ(donk->GetMaterial(0), c.expected) << c.name;
  }
}

TEST_F(ShipSetupTest, BoostMaterial)
{
  SkirmishShip* ship = MakeShip();
  ZOMaterial* own = MakeTeamMaterial();
  ZORigidMeshDonk* donk = GiveMesh(ship, own);
  ZOMaterial* boost = MakeTeamMaterial();
  // With no boost material set, switching the boost on must leave the mesh as it is rather than
  // empty its slot.
  ship->SetBoostMaterial(1);
  EXPECT_EQ(donk->GetMaterial(0), own);
  ship->mBoostMaterial = boost;
  ship->SetBoostMaterial(1);
  EXPECT_EQ(donk->GetMaterial(0), boost);
  // Switching off brings back the mesh's usual material, so the boost must not overwrite it for
  // good.
  ship->SetBoostMaterial(0);
  EXPECT_EQ(donk->GetMaterial(0), own);
}

TEST_F(ShipSetupTest, EveryShipClassBindsTheFunctionsAfterTheEntitys)
{
  for (ZOClass* shipClass : {SkirmishShip::sClass, SkirmishFlagShip::sClass, SkirmishSupportShip::sClass,
                             EscapePod::sClass, SkirmishMissileFrigate::sClass, SkirmishRammer::sClass})
  {
    // The position in this array is the expected index, so its order matters; the subclasses must
    // give the same numbers as SkirmishShip.
    const char16_t* names[] = {u"SetCollisionMembers", u"SetSkirmhole", u"SetEnteringWormholeState",
                               u"SetExitingWormholeState"};
    for (int32 expected = 0; expected < 4; ++expected)
    {
      // Starting at -1 keeps a failed lookup from passing as index 0.
      int32 index = -1;
      EXPECT_TRUE(shipClass->mReceiveFunctionMap.Get(ZUID(names[expected], 1), index));
      EXPECT_EQ(index, expected);
    }
  }
}

TEST_F(ShipSetupTest, TheWrappersRunTheCallOnTheAuthority)
{
  SkirmishShip* ship = MakeShip();
  // A wrapper returns the index of its function, here 1 and 3, matching the binding test above.
  // SetEnteringWormholeState is called directly and returns 0, not its index 2.
  EXPECT_EQ(ship->CallSetSkirmhole(nullptr), 1);
  EXPECT_EQ(ship->CallSetExitingWormholeState(), 3);
  EXPECT_EQ(ship->SetEnteringWormholeState(ship), 0);
}

TEST_F(ShipSetupTest, TypesWithoutMembersOfTheirOwnHaveTheirBasesSize)
{
  const std::pair<ZOClass*, ZOClass*> pairs[] = {
      {SkirmishDisguisedProximityMine::sClass, SkirmishMine::sClass},
      {VirusPowerupBullet::sClass, SeekingBullet::sClass},
      {SkirmishMissleCommandWarning::sClass, ZEEntity::sClass}};
  for (const auto& [type, base] : pairs)
  {
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->mParent, base);
    // A member added to one of these types could make it larger than its base, which this check
    // would catch.
    EXPECT_EQ(type->GetSize(), base->GetSize());
  }
}

using ShipSetupDeathTest = ShipSetupTest;

TEST_F(ShipSetupDeathTest, AMissingFunctionNameStopsTheProgram)
{
  SkirmishShip* ship = MakeShip();
  // The stop message prints the ship's own ID after "in class", so a known one is set for the
  // match.
  ship->SetID(ZUID(u"LostShip", 1));
  // The statement runs in a child process, so the entry removed from the shared class map is still
  // there for other tests.
  EXPECT_DEATH(
      {
        ZUIDToIndexMap& functions = SkirmishShip::sClass->mReceiveFunctionMap;
        functions.RemoveAt(functions.FindIndex(ZUID(u"SetExitingWormholeState", 1)));
        ship->CallSetExitingWormholeState();
      },
      ZTEscapeRegex("Couldn't find function 'SetExitingWormholeState' in class 'LostShip'"));
}

TEST_F(ShipSetupDeathTest, AWrapperOnAClientStops)
{
  SkirmishShip* ship = MakeShip();
  // The role changes inside the statement, and so only in the child process; this one keeps its
  // authority and has nothing to put back.
  EXPECT_DEATH(
      {
        SetRole(ENPT_Client);
        ship->CallSetSkirmhole(nullptr);
      },
      ZTEscapeRegex("gZarnith->IsAuthority()"));
}
}  // namespace
