/*
 * Prepares a ship when it spawns, picks the material its hull shows, and passes gun strength and
 * wormhole state on to where they take effect. OnSpawned derives the per-ship materials, colours
 * them, sizes the turret list from the primary gun and scales a bot's health. Wormhole changes
 * travel as calls: a CallSet method fills a parameter block, SendShipCall finds the function's
 * index by name and sends it, and the matching Invoke function unpacks such a block and runs the
 * ship's method. Sending is for the authority.
 */
#include "velmora/ships/SkirmishShip.h"

#include "engine/core/Zarnith.h"
#include "engine/world/Avatar.h"
#include "engine/world/Teams.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/GlobalFunctions.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/weapons/SkirmishGun.h"

// Records stand above the types that hold them, such as SkirmishShipDamagedEffect above its
// manager and SkirmishFormation above SkirmishShip; keep that order when adding one.
ZREFL_DEFINE_RECORD(BoostStatus, BOOSTSTATUS_MEMBERS)
ZREFL_DEFINE_RECORD(SkirmishImpactDamage, SKIRMISHIMPACTDAMAGE_MEMBERS)
ZREFL_DEFINE_RECORD(SkirmishShipRollEffect, SKIRMISHSHIPROLLEFFECT_MEMBERS)
ZREFL_DEFINE_RECORD(SkirmishShipInterpolationState, SKIRMISHSHIPINTERPOLATIONSTATE_MEMBERS)
ZREFL_DEFINE_RECORD(ZCSkirmishShipSurvivalDiveInfo, ZCSKIRMISHSHIPSURVIVALDIVEINFO_MEMBERS)
ZREFL_DEFINE_RECORD(SkirmishShipTurret, SKIRMISHSHIPTURRET_MEMBERS)
ZREFL_DEFINE_RECORD(SkirmishShipDamagedEffect, SKIRMISHSHIPDAMAGEDEFFECT_MEMBERS)
ZREFL_DEFINE_RECORD(SkirmishShipDamagedEffectsManager, SKIRMISHSHIPDAMAGEDEFFECTSMANAGER_MEMBERS)
ZREFL_DEFINE_RECORD(FormationOffset, FORMATIONOFFSET_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishFormation, SKIRMISHFORMATION_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishShip, SKIRMISHSHIP_MEMBERS)

namespace
{
const ZUID& TeamColorID()
{
  static const ZUID sID(u"teamColor", 1);
  return sID;
}

// The function's index in the ship class's table, or a stop naming the class.
int32 FindShipFunction(SkirmishShip* inShip, const ZChar* inName)
{
  int32 index = -1;
  if (!inShip->mClass->mReceiveFunctionMap.Get(ZUID(inName, 1), index))
  {
    ZFFatalError(u"Couldn't find function '%ls' in class '%ls'", inName, inShip->GetName().GetCString());
    return -1;
  }
  return index;
}

// Without gZarnith there is no role to check, so the test passes.
void AssertAuthority()
{
  if (gZarnith && !gZarnith->IsAuthority())
    ZFAssertFailed("gZarnith->IsAuthority()", __FILE__, __LINE__);
}

// The authority runs a ship's user function by name and sends it to every ready client; answers
// its index, or -1 when the class lacks it.
int32 SendShipCall(SkirmishShip* inShip, const ZChar* inName, void* inBlock)
{
  // The lookup goes through the ship's own class, so a variant whose table holds the function at
  // another index still gets the right one.
  const int32 index = FindShipFunction(inShip, inName);
  if (index < 0)
    return -1;
  AssertAuthority();
  // The CallSet methods keep inBlock on their stack, so sending must be done with it when this
  // returns.
  inShip->SendCall(index, inBlock, false);
  return index;
}
}  // namespace

SkirmishShip::~SkirmishShip()
{
  mTurrets.Clear();
  mDeathFragments.Clear();
  mHealingReceivedEffectDerivedMaterials.Clear();
  mBarrelRollEffects.Clear();
  mShipToShipDamageLevels.Clear();
  mDamageLevels.Clear();
  mDamagedEffects.mDamagedEffects.Clear();
}

int SkirmishShip::GetMemberVarAsString(const ZChar* inPath, ZUString& outValue)
{
  return SkirmishEntity::GetMemberVarAsString(inPath, outValue) != 0 ? 1 : 0;
}

void SkirmishShip::PostLoad()
{
  // Converted once at load and truncated toward zero: 45 degrees times 182.04445 gives 8192 units,
  // an eighth of a turn.
  if (!gIsEditor)
    mCachedAngleOfFreedom = static_cast<int32>(mAngleOfRotationIfAllowed * kDegreesToAngleUnits);
  SkirmishEntity::PostLoad();
}

void SkirmishShip::OnSpawned()
{
  SkirmishEntity::OnSpawned();
  // The rammer compares this member to tell its own side's ships; a ship without an avatar keeps
  // the faction it already had.
  if (mAvatar)
    mFaction = mAvatar->mFaction;

  // This has to run before the team colour is set: SetTeamColor skips a null mDerivedMaterial, and
  // the hull would stay uncoloured.
  if (ZORigidMeshDonk* donk = GetRigidMeshDonk())
  {
    mDerivedMaterial = ZODerivedMaterial::Create(donk->GetOwnMaterial(0), nullptr);
    donk->SetMaterial(0, mDerivedMaterial);
    // Not shown yet. UpdateMainMaterial tests mCloakMaterial but sets this derived one, so it
    // relies on this line.
    mCloakDerivedMaterial = ZODerivedMaterial::Create(mCloakMaterial, nullptr);
    if (mShieldDonk && ZORigidMeshDonk::sClass && mShieldDonk->IsOfClass(ZORigidMeshDonk::sClass))
    {
      ZORigidMeshDonk* shield = static_cast<ZORigidMeshDonk*>(mShieldDonk);
      if (shield->mRigidMesh)
      {
        mShieldDerivedMaterial = ZODerivedMaterial::Create(shield->GetOwnMaterial(0), nullptr);
        shield->SetMaterial(0, mShieldDerivedMaterial);
      }
    }
  }

  // The hull's own derived material and the trails take the colour of the pilot's team (Config's
  // [TeamColors]), so the two factions' ships of one template tell apart.
  if (mAvatar && mAvatar->mTeam)
  {
    // The casts to uint32 come before the shifts because an alpha of 128 or more shifted by 24
    // would not fit a signed int. Red 255, green 128, blue 0, alpha 255 packs to 0xFF0080FF.
    const ZCByteColor& color = mAvatar->mTeam->mColor;
    SetTeamColor(uint32(color.mR) | (uint32(color.mG) << 8) | (uint32(color.mB) << 16) | (uint32(color.mA) << 24));
  }

  if (mEnergyFluxSoundDonk)
    mEnergyFluxSoundDonk->SetActive(0);

  // One empty turret slot per turret of the primary gun's level (the last level past its end).
  SkirmishGun* gun = mInventory.mItems.IsEmpty() ? nullptr : GetPrimaryGun();
  if (gun && !gun->mTurretLevels.IsEmpty())
  {
    // The list is not empty here, so last is at least 0. With three levels, strength 5 uses level
    // 2 and strength -1 uses level 0.
    const int32 last = gun->mTurretLevels.GetLength() - 1;
    const int32 level = gun->mStrength < 0 ? 0 : (gun->mStrength > last ? last : gun->mStrength);
    mTurrets.Clear();
    for (int32 i = 0; i < gun->mTurretLevels[level].mNumberOfTurretsActive; ++i)
      mTurrets.Append(SkirmishShipTurret());
  }

  // A bot's ship takes the strength of the game's bot difficulty from its brain; then its health
  // follows its health factor. A factor of 0 or less would divide the miss area by nothing (or
  // turn it inside out), so the miss area keeps its size then.
  if (mAvatar && !mAvatar->IsHumanControlled())
  {
    const SkirmishLocalAIBrain* brain = ZFGetSkirmishLocalAIBrain(mAvatar);
    const SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
    // Without game logic the difficulty is -1, which fails the range check below and leaves the
    // template's modifiers alone.
    const int32 difficulty = logic ? logic->mBotDifficulty : -1;
    if (brain && difficulty >= 0 && difficulty < brain->mBotDifficultyModifiers.GetLength())
    {
      const float factor = brain->mBotDifficultyModifiers[difficulty];
      mHealthModifier *= factor;
      mAimModifier *= factor;
      mDamageModifier *= factor;
      if (factor > 0.0f)
        mMissArea /= factor;
    }
    // This applies to a bot even when no difficulty factor was found. A template modifier of 1.5
    // and a factor of 2 turn 100 health into 300; scaling both members keeps the health share.
    // Each run multiplies again, so it belongs to spawning only.
    mMaxHealth *= mHealthModifier;
    mHealth *= mHealthModifier;
  }

  mInterpolationState.mIsInterpolating = 0;
  mInterpolationState.mLastReplicatedLocation = ZCVector3(0.0f, 0.0f, 0.0f);
  mInterpolationState.mLastReplicatedVelocity = ZCVector3(0.0f, 0.0f, 0.0f);
  mPPFlag = 0;
}

// Undoes the packing done in OnSpawned: 0xFF0080FF gives red 1, green about 0.502, blue 0 and
// alpha 1. Parts the ship lacks are skipped.
void SkirmishShip::SetTeamColor(uint32 inPackedColor)
{
  mTeamColor.mR = static_cast<float>(inPackedColor & 0xFF) / 255.0f;
  mTeamColor.mG = static_cast<float>((inPackedColor >> 8) & 0xFF) / 255.0f;
  mTeamColor.mB = static_cast<float>((inPackedColor >> 16) & 0xFF) / 255.0f;
  mTeamColor.mA = static_cast<float>((inPackedColor >> 24) & 0xFF) / 255.0f;
  const ZCVector4 color(mTeamColor.mR, mTeamColor.mG, mTeamColor.mB, mTeamColor.mA);
  if (mTrail)
    mTrail->SetUserFunctionParam(TeamColorID(), color);
  if (mBoostTrail)
    mBoostTrail->SetUserFunctionParam(TeamColorID(), color);
  // The colour goes into the derived material even while a stun or cloak material covers the hull,
  // ready for when UpdateMainMaterial shows it again.
  if (mDerivedMaterial)
    mDerivedMaterial->SetVectorParam(u"teamColor", color);
  if (mTrailLight)
    mTrailLight->mColor =
        ZCByteColor(static_cast<uint8>(inPackedColor & 0xFF), static_cast<uint8>((inPackedColor >> 8) & 0xFF),
                    static_cast<uint8>((inPackedColor >> 16) & 0xFF), static_cast<uint8>((inPackedColor >> 24) & 0xFF));
}

void SkirmishShip::UpdateMainMaterial()
{
  ZORigidMeshDonk* donk = GetRigidMeshDonk();
  if (!donk)
    return;
  // A state counts only if its material exists: a stunned, cloaked ship without mEMPMaterial falls
  // through to the cloak. The choice is made afresh from the flags, so call this after changing
  // one.
  if (mIsEMPd && mEMPMaterial)
    donk->SetMaterial(0, mEMPMaterial);
  else if (mShouldUseInvulnerableMaterial && mInvulnerableMaterial)
    donk->SetMaterial(0, mInvulnerableMaterial);
  else if (mShouldUseCloakMaterial && mCloakMaterial)
    donk->SetMaterial(0, mCloakDerivedMaterial);
  else if (mDerivedMaterial)
    donk->SetMaterial(0, mDerivedMaterial);
  else
    donk->RestoreMaterials();
}

// Neither branch looks at the stun, invulnerability or cloak flags; UpdateMainMaterial has to run
// for those to show. Switching on without a boost material changes nothing.
void SkirmishShip::SetBoostMaterial(ZPBool inOn)
{
  ZORigidMeshDonk* donk = GetRigidMeshDonk();
  if (!donk)
    return;
  if (!inOn)
    donk->RestoreMaterials();
  else if (mBoostMaterial)
    donk->SetMaterial(0, mBoostMaterial);
}

SkirmishGun* SkirmishShip::GetPrimaryGun()
{
  ZOInventoryObject* item = mInventory.GetActiveItem(0);
  // Slot 0 may hold any inventory object, so the class is checked before the cast. Callers must
  // expect null.
  if (!item || !SkirmishGun::sClass || !item->IsOfClass(SkirmishGun::sClass))
    return nullptr;
  return static_cast<SkirmishGun*>(item);
}

void SkirmishShip::SetGunStrength(int32 inLevel)
{
  // Stored even when there is no gun, so a later ApplyGunStrength can still hand the level over.
  mGunStrength = inLevel;
  ApplyGunStrength();
}

void SkirmishShip::ApplyGunStrength()
{
  if (SkirmishGun* gun = GetPrimaryGun())
  {
    // SetStrength gets a copy, so a level it writes back does not replace the one asked for in
    // mGunStrength.
    int32 level = mGunStrength;
    gun->SetStrength(level);
  }
}

// Answers the function's index or -1, not the result of SetSkirmhole.
int32 SkirmishShip::CallSetSkirmhole(ZEEntity* inSkirmhole)
{
  ZCPBSetSkirmhole block;
  block.inSkirmhole = inSkirmhole;
  return SendShipCall(this, u"SetSkirmhole", &block);
}

int32 SkirmishShip::CallSetExitingWormholeState()
{
  // The function takes no arguments, but its block still carries the return value.
  ZCPBSetExitingWormholeState block;
  return SendShipCall(this, u"SetExitingWormholeState", &block);
}

int32 SkirmishShip::CallSetEnteringWormholeState(ZEEntity* inSkirmhole)
{
  ZCPBSetEnteringWormholeState block;
  block.inSkirmhole = inSkirmhole;
  return SendShipCall(this, u"SetEnteringWormholeState", &block);
}

// The casts are unchecked: inObject must be a SkirmishShip and inParamBlock the block type of this
// very function. The result is both left in the block and returned, as in the two functions below.
int32 InvokeSetSkirmhole(ZOObject* inObject, void* inParamBlock)
{
  ZCPBSetSkirmhole* block = static_cast<ZCPBSetSkirmhole*>(inParamBlock);
  block->mReturnValue = static_cast<SkirmishShip*>(inObject)->SetSkirmhole(block->inSkirmhole);
  return block->mReturnValue;
}

int32 InvokeSetEnteringWormholeState(ZOObject* inObject, void* inParamBlock)
{
  ZCPBSetEnteringWormholeState* block = static_cast<ZCPBSetEnteringWormholeState*>(inParamBlock);
  block->mReturnValue = static_cast<SkirmishShip*>(inObject)->SetEnteringWormholeState(block->inSkirmhole);
  return block->mReturnValue;
}

int32 InvokeSetExitingWormholeState(ZOObject* inObject, void* inParamBlock)
{
  ZCPBSetExitingWormholeState* block = static_cast<ZCPBSetExitingWormholeState*>(inParamBlock);
  block->mReturnValue = static_cast<SkirmishShip*>(inObject)->SetExitingWormholeState();
  return block->mReturnValue;
}
