// How a ship takes damage, reacts to hits and impacts, dies on the authority, starts its death
// sequence on every machine and is destroyed. Damage, kills and scores are decided only on the
// authority; clients start the death sequence when mIsInDeathSequence arrives.
#include <cmath>

#include "engine/ai/NavMeshInteractor.h"
#include "engine/audio/AudioDriver.h"
#include "engine/core/Zarnith.h"
#include "engine/net/NetRole.h"
#include "engine/platform/PlatformForceFeedbackManager.h"
#include "engine/world/Avatar.h"
#include "engine/world/Damage.h"
#include "engine/world/JointEntities.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/Random.h"
#include "foundation/core/TextWriter.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/PilotClips.h"
#include "velmora/ships/ShipPickups.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/rules/GambitPowerups.h"
#include "velmora/rules/GameTriggers.h"
#include "velmora/rules/PowerupEffects.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/SkirmishGun.h"

SkirmishLocalHumanBrainInterface* ZFGetHumanBrainInterface(ZOAvatar* inAvatar);

namespace
{
// False when either pointer is null, so the casts that follow a true result need no null test of
// their own.
bool IsOfShipClass(const ZOObject* inObject, ZOClass* inClass)
{
  return inObject && inClass && inObject->IsOfClass(inClass);
}

// The authority-side logic of inAvatar's player, or null.
SkirmishAvatarLogic* LogicOf(ZOAvatar* inAvatar)
{
  return ZFSkirmishLogicOf(inAvatar);
}

int32 ShipTypeOf(ZOAvatar* inAvatar)
{
  ZEEntity* entity = inAvatar ? inAvatar->mMainEntity : nullptr;
  return IsOfShipClass(entity, SkirmishShip::sClass) ? static_cast<SkirmishShip*>(entity)->GetShipType()
                                                     : static_cast<int32>(ESST_NoShip);
}

// The human pilot's brain of this machine when inShip is its avatar's ship, else null.
SkirmishLocalHumanBrain* LocalHumanBrainOf(SkirmishShip* inShip)
{
  ZOAvatar* avatar = inShip->mAvatar;
  // A ship that is no longer its avatar's main entity gets null, so hits on it do not flash or
  // rumble for a pilot who has moved on.
  if (!avatar || !avatar->HasLocalBrain() || avatar->IsAIControlled() || avatar->mMainEntity != inShip)
    return nullptr;
  ZOLocalBrain* brain = avatar->GetLocalBrain();
  return IsOfShipClass(brain, SkirmishLocalHumanBrain::sClass) ? static_cast<SkirmishLocalHumanBrain*>(brain)
                                                               : nullptr;
}

float RumbleClamp(float inValue, float inLow, float inHigh)
{
  return inValue < inLow ? inLow : (inValue > inHigh ? inHigh : inValue);
}

void PlayKillAssistSound(SkirmishShip* inShip)
{
  if (inShip->mKillAssistSound && gAudioDriver)
    gAudioDriver->PlaySound(inShip->mKillAssistSound, 1.0f, 1.0f, 1);
}

// The two halves are independent: score and assist count go to any helper with an avatar logic,
// while the sound and the notice need a human brain interface. inShip only supplies the sound; it
// is the dying ship for a kill assist and the healed ship for a heal assist.
void CreditAssist(SkirmishShip* inShip, ZOAvatar* inHelper, int32 inPoints, ZOAvatar* inAssisted)
{
  if (SkirmishAvatarLogic* logic = LogicOf(inHelper))
  {
    logic->AddScore(inPoints);
    logic->AddAssist();
  }
  if (SkirmishLocalHumanBrainInterface* human = ZFGetHumanBrainInterface(inHelper))
  {
    PlayKillAssistSound(inShip);
    human->HandleAssistKillAnEntity(inAssisted);
  }
}
// A bot's ship that met something blocking (not a ship) on the authority: it reverses its orbit,
// picks a survival detour, or turns along the hit normal, unless its route leads round already.
void EvadeAsBot(SkirmishShip* inShip, ZEEntity* inOther, ZCHitRecord* inHit)
{
  if (!inOther || IsOfShipClass(inOther, SkirmishShip::sClass))
    return;
  // A push field is let through even when its main donk does not block movement, since a bot has
  // to get away from it too.
  const bool blocks = inOther->mMainDonk && inOther->mMainDonk->mIsMovementBlocking;
  if (!blocks && !IsOfShipClass(inOther, ZEPushField::sClass))
    return;
  SkirmishLocalAIBrain* brain = ZFGetSkirmishLocalAIBrain(inShip->mAvatar);
  if (!brain || !inShip->mAvatar->IsAIControlled() || !inShip->mAvatar->mMainEntity)
    return;
  const SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  const bool survival = logic && logic->mInSurvivalMode;
  // The route it follows already leads round what it met.
  const ZOAICNavMeshInteractor* interactor = brain->mAIController.mNavMeshInteractor;
  if (!survival && interactor && interactor->HasPath())
    return;
  const ZCVector3 up(0.0f, 0.0f, 1.0f);
  if (brain->mHasOrbitBeenInited)
  {
    const ZCVector3& orbit = brain->mOrbitDirection;
    const bool zero = orbit.mX == 0.0f && orbit.mY == 0.0f && orbit.mZ == 0.0f;
    brain->mOrbitDirection = zero ? ZCVector3(0.0f, 0.0f, -1.0f) : up;
  }
  else if (survival)
  {
    // The coin toss picks one of two opposite vertical vectors for the product with the wanted
    // velocity, so bots do not all take the same detour.
    const ZCVector3 side = (ZFRand() % 2 == 0) ? up : ZCVector3(0.0f, 0.0f, -1.0f);
    brain->mGoalLocationForSurvivalFlee = inShip->mLocation + (side ^ inShip->mDesiredVelocity) * 1.5f;
  }
  else if (inHit)
  {
    // The height is dropped, so the bot turns away within the flat plane.
    ZCVector3 away(inHit->mNormal.mX, inHit->mNormal.mY, 0.0f);
    away.NormalizeIfNonZero();
    const double turns =
        std::atan2(-static_cast<double>(away.mY), static_cast<double>(away.mX)) / (2.0 * 3.14159265358979323846);
    // A full turn is 65536 units. The mask brings negative values into 0 to 65535 and rounds down
    // to steps of 2048, which leaves 32 headings. A normal along positive Y gives -0.25 turns, or
    // -16384, which the mask turns into 49152.
    inShip->mDesiredRotation.mYaw = static_cast<int32>(turns * 65536.0) & 0xF800;
    inShip->mDesiredVelocity = away * inShip->mAirSpeed;
  }
}
}  // namespace

// ---- Damage ----

void SkirmishShip::TakeDamage(float inAmount, ZOAvatar* inSourceAvatar)
{
  // Filters and adjusts the damage before the base class applies it. The order matters: hits that
  // are ignored must return before they break the cloak or alert a bot, and the attacker's
  // modifier must be in before the test for a lethal hit. With mFakeThrust set, only amounts of
  // 1000 or more get through.
  if (mFakeThrust && inAmount < 1000.0f)
    return;
  if (!mCanBeDamagedByFriendlies && mAvatar && inSourceAvatar && mAvatar->IsFriendly(inSourceAvatar))
    return;
  // A ship without health is already dying, and further hits must not go through the rest again.
  if (mHealth <= 0.0f)
    return;
  // Decloak asserts both conditions, so they are tested here. This comes before the mIsDamageable
  // test, so even a hit that does no harm breaks the cloak.
  if (mIsCloaked && ZFIsAuthority())
    Decloak();
  if (inAmount > 0.0f && mIsDamageable)
  {
    if (SkirmishLocalAIBrain* brain = ZFGetSkirmishLocalAIBrain(mAvatar))
      brain->HandleAttackedBy(inSourceAvatar);
    // The modifier applies only to attackers flown by a bot; the damage of human pilots is left as
    // it is.
    if (inSourceAvatar && inSourceAvatar->IsAIControlled() &&
        IsOfShipClass(inSourceAvatar->mMainEntity, SkirmishShip::sClass))
      inAmount *= static_cast<SkirmishShip*>(inSourceAvatar->mMainEntity)->mDamageModifier;

    SkirmishShip* healer = mSupportShipHealingUs;
    // The support ship steps in only when the hit exceeds the remaining health. Smaller hits go
    // through and cost it nothing.
    if (healer && inAmount > mHealth && IsOfShipClass(healer, SkirmishSupportShip::sClass))
    {
      SkirmishSupportShip* support = static_cast<SkirmishSupportShip*>(healer);
      ZOObject* gunObject = support->mBeamGun;
      SkirmishSupportBeamGun* gun = IsOfShipClass(gunObject, SkirmishSupportBeamGun::sClass)
                                        ? static_cast<SkirmishSupportBeamGun*>(gunObject)
                                        : nullptr;
      // A level of -1 stands for no gun and fails the range test below, so the rate becomes 0.
      const int32 level = gun ? gun->mStrength : -1;
      const float rate = gun && level >= 0 && level < gun->mBeams.GetLength() ? gun->mBeams[level].mCostToFirePerSecond
                                                                               : 0.0f;
      // A beam without a cost (or a broken one) absorbs nothing rather than dividing by zero.
      if (rate > 0.0f && std::isfinite(rate))
      {
        // With damage 300 and a rate of 50 the cost is 6. A support ship with 10 energy keeps 4
        // and the target survives with health 1. One with 5 is emptied and stops shooting, and the
        // whole 300 goes on to the base class.
        const float cost = inAmount / rate;
        if (support->mEnergy > cost)
        {
          support->mEnergy -= cost;
          mHealth = 1.0f;
          return;
        }
        support->mEnergy = 0.0f;
        support->mIsShooting = 0;
        ZFPrintf(gTextWriter, u"Ship is now drained of all energy");
        ZFPrintf(gTextWriter, u"%ls", u"Ship is now drained of all energy");
      }
    }
  }
  SkirmishEntity::TakeDamage(inAmount, inSourceAvatar);
}

// Lets a powerup held in the special slot soften a deadly hit. Only one with auto-use condition 1
// is used up; any other stays in the slot and the damage is unchanged. With a fraction of 0.25,
// damage of 200 becomes 50.
void SkirmishShip::ModifyLethalDamage(float& ioAmount)
{
  constexpr int32 kSpecialPowerupSlot = 3;
  ZCInventory* inventory = GetInventory();
  ZOInventoryObject* held = inventory ? inventory->GetActiveItem(kSpecialPowerupSlot) : nullptr;
  if (!held || !SkirmishGambitPowerup::sClass || !held->IsOfClass(SkirmishGambitPowerup::sClass))
    return;
  const SkirmishGambitPowerup* powerup = static_cast<SkirmishGambitPowerup*>(held);
  if (powerup->mAutoUseCondition != 1)
    return;
  // Read first: using it may take it out of the inventory.
  const float fraction = powerup->mAutoUseDamageTakenFraction;
  inventory->UseActiveItem(kSpecialPowerupSlot, this);
  ioAmount *= fraction;
}

// Does nothing unless a human on this machine flies the ship, so callers need not check who the
// pilot is.
void SkirmishShip::RumbleLocalPilot(float inStrength, float inDuration)
{
  SkirmishLocalHumanBrain* brain = LocalHumanBrainOf(this);
  if (!brain || !gForceFeedbackManager)
    return;
  gForceFeedbackManager->Vibrate(brain->mControllerId, inStrength, inStrength, inDuration);
}

void SkirmishShip::HandleHit(ZCHitRecord* inHit, ZPBool inFlag, ZOAvatar* inSourceAvatar)
{
  if (!mIsDamageable)
    return;
  SkirmishEntity::HandleHit(inHit, inFlag, inSourceAvatar);
  if (SkirmishLocalHumanBrain* brain = LocalHumanBrainOf(this))
  {
    brain->mDamageFlashStartTime = gGameTime;
    // The rumble grows with the health lost. At 350 of 500 the share is 0.3 and is raised to 0.4,
    // so light damage is still felt; at 100 of 500 it is 0.8. The test keeps a ship without a
    // maximum from dividing by zero.
    if (mMaxHealth > 0.0f)
      RumbleLocalPilot(RumbleClamp((mMaxHealth - mHealth) / mMaxHealth, 0.4f, 1.0f), 0.1f);
  }
  // The escape pod is left out of the shield flash.
  if (!IsOfShipClass(this, EscapePod::sClass))
    mShieldFlashStartTime = gGameTime;
}

void SkirmishShip::HandleImpact(ZEEntity* inOther, ZCHitRecord* inHit)
{
  if (inOther && inOther->mCanBlock && LocalHumanBrainOf(this))
  {
    float strength = 0.0f;
    float duration = 0.05f;
    // A rammer brings its own strength and duration, and either one set to zero means no rumble at
    // all.
    if (IsOfShipClass(inOther, SkirmishRammer::sClass))
    {
      strength = static_cast<SkirmishRammer*>(inOther)->mControllerVibrateAmountOnCollision;
      duration = static_cast<SkirmishRammer*>(inOther)->mControllerVibrateDurationOnCollision;
    }
    else
    {
      const float speed = GetVelocity().GetLength();
      // Grows with the square of the speed: 15 gives 0.25, and from about 16.4 the limit of 0.3
      // holds. The ship's own speed is used, not the speed relative to what it met.
      strength = RumbleClamp(speed * speed / 900.0f, 0.0f, 0.3f);
    }
    if (strength != 0.0f && duration != 0.0f)
      RumbleLocalPilot(strength, duration);
  }
  if (ZFIsAuthority())
    EvadeAsBot(this, inOther, inHit);
  SkirmishEntity::HandleImpact(inOther, inHit);
}

// ---- Death on the authority ----

void SkirmishShip::GiveHealAssists(ZOAvatar* inAssistedAvatar)
{
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  // Without game logic the window is 0, so no past heal qualifies. With a window of 10, a heal at
  // time 95 counts until just before 105.
  const float window = logic ? logic->mAssistTimeWindow : 0.0f;
  const int32 points = logic ? logic->mPointsPerHealAssist : 0;
  for (int32 i = mLastHealers.GetLength() - 1; i >= 0; --i)
  {
    // A copy, so the entry stays valid whatever the calls below do to the list.
    const SkirmishLastHealer healer = mLastHealers[i];
    if (!healer.mLastHealer || !(gGameTime < window + healer.mHealTime))
      continue;
    CreditAssist(this, healer.mLastHealer, points, inAssistedAvatar);
  }
}

// Settles a death on the authority in a fixed order: rewards first, while attackers and ship types
// can still be read, then shutting down what the ship was doing, and last the flag that makes
// clients start their own death sequence. The ship is not destroyed here; OnDestroyed handles that
// end.
void SkirmishShip::Die()
{
  if (!ZFIsAuthority())
  {
    ZFAssertFailed("gZarnith->IsAuthority()", __FILE__, __LINE__);
    return;
  }
  // The end of an escape pod drops no powerup and is not counted as a death.
  const bool isPod = IsOfShipClass(this, EscapePod::sClass);
  if (!isPod)
    DropLevelPowerup();
  SkirmishAvatarLogic* ownLogic = LogicOf(mAvatar);
  if (mOurCurrentFormation && ownLogic)
    ownLogic->LeaveFormation();

  // Read up front because the notices to both the killer's and the victim's brain need the same
  // two types. A killer without a ship counts as ESST_NoShip.
  const int32 ownType = GetShipType();
  ZOAvatar* killer = mLastAttacker;
  const int32 killerType = ShipTypeOf(killer);

  if (killer)
  {
    // A decoy's kill is its owner's, who then takes no assist for it as well.
    ZOAvatar* credited = killer;
    const SkirmishLocalAIBrain* killerBrain = ZFGetSkirmishLocalAIBrain(killer);
    if (killerBrain && killerBrain->IsDecoy() && killerBrain->mAvatarWhoSpawnedUsIfDecoy)
    {
      credited = killerBrain->mAvatarWhoSpawnedUsIfDecoy;
      for (int32 i = mLastAttackers.GetLength() - 1; i >= 0; --i)
      {
        if (mLastAttackers[i].mLastAttacker == credited)
        {
          mLastAttackers.RemoveAt(i);
          break;
        }
      }
    }
    if (SkirmishLocalHumanBrainInterface* human = ZFGetHumanBrainInterface(credited))
      human->HandleKilledAnEntity(this, mAvatar, ownType, killerType);
    if (SkirmishAvatarLogic* killerLogic = LogicOf(credited))
      killerLogic->HandleKilledEntity(this);
    // Goes by the ship that did the killing, so for a decoy it is the decoy's healers who are
    // rewarded, not those of its owner.
    if (IsOfShipClass(killer->mMainEntity, SkirmishShip::sClass))
      static_cast<SkirmishShip*>(killer->mMainEntity)->GiveHealAssists(mAvatar);
  }

  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  const int32 assistPoints = logic ? logic->mPointsPerKillAssist : 0;
  for (int32 i = mLastAttackers.GetLength() - 1; i >= 0; --i)
  {
    // The calls below may shorten the list, so the index is tested again before use.
    if (i >= mLastAttackers.GetLength())
      continue;
    ZOAvatar* attacker = mLastAttackers[i].mLastAttacker;
    // The killer has been rewarded for the kill already and gets no assist on top.
    if (!attacker || attacker == killer)
      continue;
    CreditAssist(this, attacker, assistPoints, mAvatar);
    // Those who healed an assisting ship are rewarded too, by the same time window as the killer's
    // healers.
    if (IsOfShipClass(attacker->mMainEntity, SkirmishShip::sClass))
      static_cast<SkirmishShip*>(attacker->mMainEntity)->GiveHealAssists(mAvatar);
  }

  if (SkirmishLocalHumanBrainInterface* own = ZFGetHumanBrainInterface(mAvatar))
    own->HandleKilledBy(killer, killerType, ownType);
  if (!isPod && ownLogic)
    ownLogic->AddDeath();

  if (mIsCloaked)
    Decloak();
  if (ownLogic)
    ownLogic->mNumberOfTorpedosLeftToSpawn = 0;
  mIsShooting = 0;
  mIsShootingSecondary = 0;
  mHealthRegen = 0.0f;
  if (ZOGameLogic* logic = ZFGetCurrentGameLogic(); logic && logic->mTutorialMode)
    if (const ZUArray<ZOStrudelPiece*>* scripts = ZFGetLastSectorScripts())
      ZFFireGameTriggers(*scripts, ZOSTPlayerDies::sClass, this, this);
  if (mOwnedFlagTemplate)
    SpewFlag();

  // Each trail stops spawning and is taken off the ship before its owner is cleared. Both members
  // are then set to null so that nothing later reaches a removed trail.
  ZOParticleSystemDonk* trails[2] = {mBoostTrail, mTrail};
  for (ZOParticleSystemDonk* trail : trails)
  {
    if (!trail)
      continue;
    trail->SetIsSpawning(0);
    mVisibleDonks.Remove(trail);
    trail->RemoveFromWorld();
    trail->mOwner = nullptr;
  }
  mBoostTrail = nullptr;
  mTrail = nullptr;

  // Set before StartDeathSequence runs here, and sent out by the host so that clients follow.
  mIsInDeathSequence = 1;
  if (ZFIsHost())
    ReplicateMemberVar(ZUID(u"mIsInDeathSequence", 1), true);
  // Happens once for each game logic; later deaths find the flag set and send nothing.
  if (logic && !logic->mHasFirstDeathOccured)
  {
    logic->mHasFirstDeathOccured = 1;
    if (ZFIsHost())
      logic->ReplicateMemberVar(ZUID(u"mHasFirstDeathOccured", 1), true);
  }
  StartDeathSequence();
}

// ---- Every machine ----

void SkirmishShip::StartDeathSequence()
{
  // HandleHit ignores a ship that is not damageable, so setting this lets hits on the dying ship
  // still register. TakeDamage turns them away by the missing health.
  mIsDamageable = 1;
  if (SkirmishLocalHumanBrain* pilot = mAvatar ? LocalHumanBrainOf(this) : nullptr)
  {
    mAvatar->mShotOrDied = 1;
    pilot->AccumulateShipStats(this);
    if (pilot->mUniverseMap.IsEnabled())
      pilot->mUniverseMap.Close();
    for (const ZChar* reticle : {u"ArvReticle", u"KetReticle"})
      if (ZOUIElement* element = ZFFindHUDElement(pilot->mHUDScreen, reticle))
        element->mIsVisible = 0;
    // A pod has nothing left to eject, so its pilot sees a different label.
    const bool isPod = EscapePod::sClass && IsOfClass(EscapePod::sClass);
    ZFClipShowLabel(pilot->GetShownEjectClip(), ZUID(isPod ? u"lPodDeath" : u"lEject", 1));
  }
  mTimeHitZeroHealth = gGameTime;
  // A ship without an air speed spins at its plain maximum.
  const float speed = GetVelocity().GetLength();
  // The extra tenth makes even a ship at rest tumble a little. With an air speed of 50, standing
  // still gives 0.1 and full speed gives 1.1.
  float factor = mAirSpeed != 0.0f ? (speed + mAirSpeed / 10.0f) / mAirSpeed : 1.0f;
  // The factor is converted to an integer below, which is undefined for infinity or NaN.
  if (!std::isfinite(factor))
    factor = 1.0f;
  // Each axis draws its own random number, so the tumble differs from one death to the next.
  mRotationVelocity.mPitch = static_cast<int32>(ZFRandomUnitFloat() * factor * static_cast<float>(mDeathSpinMaxSpeed.mPitch));
  mRotationVelocity.mYaw = static_cast<int32>(ZFRandomUnitFloat() * factor * static_cast<float>(mDeathSpinMaxSpeed.mYaw));
  mRotationVelocity.mRoll = static_cast<int32>(ZFRandomUnitFloat() * factor * static_cast<float>(mDeathSpinMaxSpeed.mRoll));
  if (mOnFireParticleSystem)
    AttachEffectDonk(mOnFireParticleSystem);
  if (mStartDeathSequenceModeSound && gAudioDriver)
    gAudioDriver->PlayPositionalSound(mStartDeathSequenceModeSound, mLocation, GetVelocity(),
                                      gZarnith ? gZarnith->mDefaultSoundMaxFalloffDistance : 0.0f, 0, 1.0f, 1.0f, 1);
}

void SkirmishShip::OnDestroyed()
{
  // A running slow motion ends with its ship, or the whole game would stay slowed.
  int32 slowMoIndex = -1;
  if (ZOInventoryObject* slowMo =
          SlowMoPowerupEffect::sClass ? mInventory.FindItemOfClass(SlowMoPowerupEffect::sClass, &slowMoIndex) : nullptr)
    static_cast<SlowMoPowerupEffect*>(slowMo)->OnExpired(this);
  mCanBlock = 0;
  // Ships removed in stage 2 or 4 go without explosion, sound or fragments. The escape pod treats
  // the same two stages as a successful escape.
  const bool quiet = mReplicationDestroyStage == 2 || mReplicationDestroyStage == 4;
  if (!quiet && !mIsWarping)
  {
    const float falloff = gZarnith ? gZarnith->mDefaultSoundMaxFalloffDistance : 0.0f;
    // Read once and given to both the explosion and the fragments, so they carry on with the same
    // motion.
    const ZCVector3 velocity = GetVelocity();
    if (mDeathSound && gAudioDriver)
      gAudioDriver->PlayPositionalSound(mDeathSound, mLocation, ZCVector3(0.0f, 0.0f, 0.0f), falloff, 0, 1.0f, 1.0f,
                                        1);
    if (mDeathParticleSystem)
    {
      ZCQuat turn;
      // The effect points along the flight path. A ship at rest has no such direction, so its
      // forward direction is used instead.
      ZCVector3(1.0f, 0.0f, 0.0f).GetRotationTo(velocity.GetLength() > 0.0f ? velocity : GetForwardDirection(), turn);
      ZCEulerRot rotation;
      rotation.SetFromQuat(turn);
      SpawnParticleSystem(mDeathParticleSystem, mLocation, rotation, true, velocity);
    }
    if (gUniverse)
    {
      for (int32 i = 0; i < mDeathFragments.GetLength(); ++i)
      {
        const ZCDeathFragment record = mDeathFragments[i];
        // The offset is given in the ship's own axes. TransformDirection only turns it into world
        // axes, so the location is added separately.
        const ZCVector3 at = mLocation + mObjectToWorld.TransformDirection(record.mPositionOffset);
        ZEEntity* spawned = gUniverse->SpawnEntity(ZEDeathFragment::sClass, at, mRotation, mAvatar, nullptr);
        if (!IsOfShipClass(spawned, ZEDeathFragment::sClass))
          continue;
        ZEDeathFragment* fragment = static_cast<ZEDeathFragment*>(spawned);
        fragment->mShouldCheckForMovementCollisions = 0;
        fragment->InitFragment(record, at - mLocation, mDeathFragMinRotPerSec, mDeathFragMaxRotPerSec,
                               mDeathFragMinVel, mDeathFragMaxVel, mDeathFragMinTimeToLive, mDeathFragMaxTimeToLive,
                               velocity);
      }
    }
  }
  // The hole must not keep a pointer to a ship that is going away.
  if (mSkirmhole)
    mSkirmhole->mInternalShips.Remove(this);
  // A ship that its avatar has already left goes without a death screen, and the rules are not
  // told of its loss.
  if (mAvatar && mAvatar->mMainEntity == this)
  {
    // Asked first: the death screen lets go of the pilot's main entity.
    SkirmishLocalHumanBrain* pilot = LocalHumanBrainOf(this);
    ShowDeathScreen();
    // The rules learn of the lost ship where they run (survival spends a human's life on it).
    if (SkirmishGameLogic* logic = ZFIsAuthority() ? ZFGetSkirmishGameLogic() : nullptr)
      logic->HandleShipDied(this);
    // Uses the pilot found earlier, because RumbleLocalPilot would look again and find none once
    // the avatar has let go of the ship.
    if (pilot && gForceFeedbackManager)
      gForceFeedbackManager->Vibrate(pilot->mControllerId, 1.0f, 1.0f, 1.0f);
    // What was flown since the death sequence began.
    if (pilot)
      pilot->AccumulateShipStats(this);
  }
  RemoveDamagedEffects();
  SkirmishEntity::OnDestroyed();
}

void SkirmishShip::ShowDeathScreen()
{
  if (!mAvatar)
    return;
  ZOLocalBrain* brain = mAvatar->GetLocalBrain();
  if (SkirmishLocalHumanBrain* pilot = LocalHumanBrainOf(this))
    ZFClipShowLabel(pilot->GetShownEjectClip(), ZUID(u"lRespawn", 1));
  // Needs only a player brain, a looser test than the one for the label above.
  if (IsOfShipClass(brain, SkirmishPlayerBrain::sClass))
    static_cast<SkirmishPlayerBrain*>(brain)->HandleShipDestroyed();
}

// Keeps one entry for each healer and renews its time, so a steady healer earns one assist per
// kill, not several. Old entries stay in the list; GiveHealAssists passes over them by their time.
void SkirmishShip::RecordHealer(ZOAvatar* inHealer)
{
  bool matched = false;
  for (SkirmishLastHealer& entry : mLastHealers)
  {
    if (entry.mLastHealer == inHealer)
    {
      entry.mHealTime = gGameTime;
      matched = true;
    }
  }
  if (!matched)
  {
    SkirmishLastHealer entry;
    entry.mLastHealer = inHealer;
    entry.mHealTime = gGameTime;
    mLastHealers.Append(entry);
  }
}

// Needs the authority and a cloaked ship, so callers test mIsCloaked first. It does not clear the
// flag itself but leaves the ending to the effect.
void SkirmishShip::Decloak()
{
  if (!ZFIsAuthority() || !mIsCloaked)
  {
    ZFAssertFailed("gZarnith->IsAuthority() && mIsCloaked", __FILE__, __LINE__);
    return;
  }
  // The held cloak effect ends as if its time had run out; without one nothing happens.
  int32 index = -1;
  if (ZOInventoryObject* cloak =
          CloakPowerupEffect::sClass ? mInventory.FindItemOfClass(CloakPowerupEffect::sClass, &index) : nullptr)
    static_cast<CloakPowerupEffect*>(cloak)->OnExpired(this);
}

// ---- The escape pod and the support ship ----

void EscapePod::OnDestroyed()
{
  ZOLocalBrain* brain = mAvatar ? mAvatar->GetLocalBrain() : nullptr;
  SkirmishLocalHumanBrain* human =
      IsOfShipClass(brain, SkirmishLocalHumanBrain::sClass) ? static_cast<SkirmishLocalHumanBrain*>(brain) : nullptr;
  // Recorded for a lost pod as well as for one that escaped.
  if (human)
    human->mDurationThatLastEscapePodLived = gGameTime - mSpawnTime;
  if (mReplicationDestroyStage == 2 || mReplicationDestroyStage == 4)
  {
    mEscapedSuccessfully = 1;
    if (mWarpParticle)
    {
      ZCQuat turn;
      ZCVector3(1.0f, 0.0f, 0.0f).GetRotationTo(GetForwardDirection(), turn);
      ZCEulerRot rotation;
      rotation.SetFromQuat(turn);
      SpawnParticleSystem(mWarpParticle, mLocation, rotation, true, ZCVector3(0.0f, 0.0f, 0.0f));
    }
    if (mWarpOutSound && gAudioDriver)
      gAudioDriver->PlayPositionalSound(mWarpOutSound, mLocation, ZCVector3(0.0f, 0.0f, 0.0f),
                                        gZarnith ? gZarnith->mDefaultSoundMaxFalloffDistance : 0.0f, 0, 1.0f, 1.0f, 1);
    // Points are given only on the authority, while the notice below goes to the human's brain on
    // whichever machine has it.
    if (ZFIsAuthority())
    {
      SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
      if (SkirmishAvatarLogic* avatarLogic = LogicOf(mAvatar))
        avatarLogic->AddScore(logic ? logic->mPointsPerEscapePodRespawn : 0);
    }
    if (human)
      human->HandleEscapePodWarpedOut();
  }
  SkirmishShip::OnDestroyed();
}

void EscapePod::ShowDeathScreen()
{
  // The pilot got away, so there is no death screen. Clearing the main entity frees the avatar
  // from the pod.
  if (mEscapedSuccessfully)
  {
    if (mAvatar)
      mAvatar->mMainEntity = nullptr;
    return;
  }
  ZOLocalBrain* brain = mAvatar ? mAvatar->GetLocalBrain() : nullptr;
  if (IsOfShipClass(brain, SkirmishLocalHumanBrain::sClass))
  {
    SkirmishLocalHumanBrain* pilot = static_cast<SkirmishLocalHumanBrain*>(brain);
    pilot->mPermaStats.mEscapePodRespawnStreak = 0;
    // A pod in its death sequence has shown this label already, in StartDeathSequence. Only one
    // destroyed without that sequence still needs it.
    if (!mIsInDeathSequence)
      ZFClipShowLabel(pilot->GetShownEjectClip(), ZUID(u"lPodDeath", 1));
  }
  if (IsOfShipClass(brain, SkirmishPlayerBrain::sClass))
    static_cast<SkirmishPlayerBrain*>(brain)->HandleShipDestroyed();
}

void SkirmishSupportShip::OnDestroyed()
{
  // Ships under the beam hold a pointer to this one, and TakeDamage reads its energy and gun
  // through it, so the link must be cut before the ship is gone. A target that another support
  // ship has since taken over is left alone.
  if (IsOfShipClass(mBeamGun, SkirmishSupportBeamGun::sClass))
  {
    SkirmishSupportBeamGun* gun = static_cast<SkirmishSupportBeamGun*>(mBeamGun);
    for (ZEEntity* target : gun->mTargetedEntities)
      if (IsOfShipClass(target, SkirmishShip::sClass) && static_cast<SkirmishShip*>(target)->mSupportShipHealingUs == this)
        static_cast<SkirmishShip*>(target)->SetSupportShipHealingUs(nullptr);
  }
  SkirmishShip::OnDestroyed();
}
