// The bot's brain: ship choice, the AI components of each ship, automatic ejection, respawn,
// AI states and the end of decoys.
#include "velmora/bots/SkirmishAIBrain.h"

#include <cmath>

#include "engine/ai/NavMeshInteractor.h"
#include "engine/ai/StateMachine.h"
#include "engine/net/NetRole.h"
#include "engine/physics/Octree.h"
#include "engine/world/Avatar.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/core/Random.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/platform/PlatformFunctions.h"
#include "velmora/bots/ShipSpotters.h"
#include "velmora/bots/SkirmishAIMasterBrain.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/rules/GameTriggers.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/rules/SkirmishSurvivalGameLogic.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/SkirmishGun.h"

// Carries a bot from the choice of its ship to its removal. The chosen template goes into the
// avatar logic's mShipToSpawn; once a ship exists, its own template selects the AI components that
// fly it. From then on UpdateAvatarNetStats is the frame's driver: it handles respawn, ejection,
// path following and the end of decoys in that order. State changes, attacks, wormhole events and
// component ticks arrive through separate calls and are passed on to mAIController. A bot leaves
// through the master brain's RemoveBot, and after that call the update does nothing more with the
// ship.
ZREFL_DEFINE_RECORD(ZCSkirmishShipAIBrainFactionSpawnInfo, ZCSKIRMISHSHIPAIBRAINFACTIONSPAWNINFO_MEMBERS)
ZREFL_DEFINE_RECORD(ZCSkirmishShipAIBrainShipSpawnInfo, ZCSKIRMISHSHIPAIBRAINSHIPSPAWNINFO_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishLocalAIBrainProxy, SKIRMISHLOCALAIBRAINPROXY_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishLocalAIBrain, SKIRMISHLOCALAIBRAIN_MEMBERS)

namespace
{
SkirmishAvatarLogic* AvatarLogicOf(const ZOAvatar* inAvatar)
{
  // mAvatarLogic is held as an interface, so the object behind it has to be fetched before its
  // class can be tested and the pointer cast.
  ZOObject* owner = inAvatar && inAvatar->mAvatarLogic ? inAvatar->mAvatarLogic->GetInterfaceOwner() : nullptr;
  return ZFIsOfClass(owner, SkirmishAvatarLogic::sClass) ? static_cast<SkirmishAvatarLogic*>(owner) : nullptr;
}

bool IsSupportShip(const ZOObject* inObject)
{
  return ZFIsOfClass(inObject, SkirmishSupportShip::sClass);
}

SkirmishAIMasterBrain* MasterBrain()
{
  // Null while no skirmish game logic is running, so callers test the result before they remove a
  // bot.
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  return logic ? logic->mMasterBrain : nullptr;
}
}  // namespace

SkirmishLocalAIBrain* ZFGetSkirmishLocalAIBrain(ZOAvatar* inAvatar)
{
  // The class test is what tells bots from people: a member with another kind of brain gives null,
  // which ChooseShipTemplate counts as a full team member.
  ZOLocalBrain* brain = inAvatar ? inAvatar->GetLocalBrain() : nullptr;
  return ZFIsOfClass(brain, SkirmishLocalAIBrain::sClass) ? static_cast<SkirmishLocalAIBrain*>(brain) : nullptr;
}

SkirmishLocalAIBrain::~SkirmishLocalAIBrain()
{
  mAIController.mComponents.Clear();
  mApprovedPowerupsByDifficulty.Clear();
  mBotDifficultyModifiers.Clear();
  mShipSpawnInformation.Clear();
  mAvailableShips.Clear();
  mDelayBetweenShotsByDifficulty.Clear();
}

SkirmishShip* SkirmishLocalAIBrain::GetShip() const
{
  ZEEntity* entity = mAvatar ? mAvatar->mMainEntity : nullptr;
  return ZFIsOfClass(entity, SkirmishShip::sClass) ? static_cast<SkirmishShip*>(entity) : nullptr;
}

// ---- Ship choice ----

ZEEntity* SkirmishLocalAIBrain::ChooseShipTemplate()
{
  const int32 faction = mAvatar ? mAvatar->mFaction : 0;
  const ZCSkirmishShipAIBrainFactionSpawnInfo* entry = nullptr;
  // The first entry for the faction wins; a second entry with the same mFaction is never looked
  // at.
  for (int32 i = 0; i < mAvailableShips.GetLength() && !entry; ++i)
    if (mAvailableShips[i].mFaction == faction)
      entry = &mAvailableShips[i];
  if (!entry)
  {
    static const ZChar* const kNoFaction = u"DESIGNER:\n\nThe SkirmishShip AI needs some available ships for faction %d";
    ZFShowMessage(kNoFaction, faction);
    ZFFatalError(kNoFaction, faction);
    return nullptr;
  }
  const ZUArray<ZEEntity*>& templates = entry->mShipTemplates;
  const int32 count = templates.GetLength();
  if (count == 0)
  {
    static const ZChar* const kNoTemplates =
        u"Error: SkirmishLocalShipAIBrain trying to spawn a ship but doesnt have any ship templates for faction %d";
    ZFShowMessage(kNoTemplates, faction);
    ZFFatalError(kNoTemplates, faction);
    return nullptr;
  }

  // The team less its decoys (this bot counted), and the others already set on a support ship.
  int32 teamSize = 0;
  int32 supportShips = 0;
  if (ZOTeam* team = mAvatar ? mAvatar->mTeam : nullptr)
  {
    for (int32 i = 0; i < team->mMembers.GetLength(); ++i)
    {
      ZOAvatar* member = team->mMembers[i];
      if (!member)
        continue;
      SkirmishLocalAIBrain* bot = ZFGetSkirmishLocalAIBrain(member);
      // Human players count towards the team size as well; a member is left out only when it has a
      // bot brain in the decoy state.
      if (!bot || !bot->IsDecoy())
        ++teamSize;
      // The bot's own mShipToSpawn may still hold the ship of its last life, which this choice is
      // about to replace, so it must not count against the limit.
      if (member == mAvatar)
        continue;
      SkirmishAvatarLogic* logic = AvatarLogicOf(member);
      if (logic && IsSupportShip(logic->mShipToSpawn))
        ++supportShips;
    }
  }
  // Integer division allows one support ship for each full three members. A team of 7 gives 2, so
  // a third is refused once two others have chosen one. A team of 1 or 2 gives 0, and the test
  // below then holds even with no support ship around.
  const int32 limit = teamSize / 3;

  int32 index = ZFRand() % count;
  if (supportShips >= limit)
  {
    // With nothing but support ships to choose from the first draw stands: a redraw could
    // never end.
    bool hasOther = false;
    for (int32 i = 0; i < count && !hasOther; ++i)
      hasOther = !IsSupportShip(templates[i]);
    // Redraws until another kind of ship comes up, so the remaining templates keep equal chances.
    // A template listed twice is twice as likely.
    while (hasOther && IsSupportShip(templates[index]))
      index = ZFRand() % count;
  }
  return templates[index];
}

void SkirmishLocalAIBrain::OnAvatarCreated()
{
  // Stored at once because team mates that choose later count support ships through mShipToSpawn,
  // not through the ships in flight.
  if (SkirmishAvatarLogic* logic = AvatarLogicOf(mAvatar))
    logic->mShipToSpawn = ChooseShipTemplate();
}

// ---- Life ----

void SkirmishLocalAIBrain::OnSpawned()
{
  SkirmishPlayerBrain::OnSpawned();
  mAIController.mAvatar = mAvatar;
}

void SkirmishLocalAIBrain::OnMainEntityChanged()
{
  // Losing the main entity spawns nothing.
  ZEEntity* entity = mAvatar ? mAvatar->mMainEntity : nullptr;
  if (!entity)
    return;
  SkirmishShip* ship = GetShip();
  // Support ships start out wandering, except in survival games. A decoy must keep its state,
  // since IsDecoy reads mCurrentState and the decoy's timed end depends on it.
  if (IsSupportShip(ship) && !IsDecoy() && !ZFIsOfClass(ZFGetSkirmishGameLogic(), SkirmishSurvivalGameLogic::sClass))
    mCurrentState = ESBS_Wander;

  mHasOrbitBeenInited = 0;
  // An even draw orbits one way round the z axis and an odd one the other, drawn anew for each
  // ship.
  mOrbitDirection = ZFRand() % 2 == 0 ? ZCVector3(0.0f, 0.0f, 1.0f) : ZCVector3(0.0f, 0.0f, -1.0f);

  ZEEntity* shipTemplate = ZFEntityTemplateOf(entity);
  for (int32 i = 0; i < mShipSpawnInformation.GetLength(); ++i)
  {
    const ZCSkirmishShipAIBrainShipSpawnInfo& info = mShipSpawnInformation[i];
    // Matching is by the template the ship was made from, not by its class, and the first entry
    // that lists it is used.
    if (shipTemplate && info.mMatchingShipTemplates.Contains(shipTemplate))
    {
      mAIController.SetComponents(&info.mComponentTemplates);
      return;
    }
  }
  // Null takes the place of a component list when no entry matches, so the new ship is not given
  // the set of a different ship.
  mAIController.SetComponents(nullptr);
  const ZUString name = shipTemplate ? shipTemplate->GetName() : ZUString();
  ZFShowMessage(u"DESIGNER:\n\nHey, our AI brain just spawned %ls, but it doesn't have any AI components to go with "
                u"it! Come on man, give it some!",
                name.GetCString());
}

void SkirmishLocalAIBrain::UpdateAvatarNetStats()
{
  SkirmishPlayerBrain::UpdateAvatarNetStats();
  if (!mAvatar)
    return;
  // HandleShipDestroyed only leaves this mark. A bot that may not respawn is removed here; for the
  // others the mark is cleared and the countdown below brings the new ship.
  if (mNeedsToRespawnShip)
  {
    if (!mCanRespawn)
    {
      if (SkirmishAIMasterBrain* master = MasterBrain())
        master->RemoveBot(this);
      return;
    }
    mNeedsToRespawnShip = 0;
  }

  ZEEntity* entity = mAvatar->mMainEntity;
  if (!entity || entity->IsAnyFlags(EOF_IsDestroyed))
    UpdateRespawnTime();

  // Fetched after UpdateRespawnTime, which may have run RespawnBot and so changed the main entity.
  SkirmishShip* ship = GetShip();
  if (ship)
  {
    if (ship->mIsInDeathSequence && !IsDecoy())
      UpdateDeathSequence();
    // Path following runs on each update, while the components that plan are ticked for one bot
    // per frame, so the ship keeps steering between its controller's turns.
    ZOAICNavMeshInteractor* interactor = mAIController.mNavMeshInteractor;
    if (interactor && interactor->HasPath())
      interactor->FollowPath();
  }

  if (!IsDecoy())
    return;
  entity = mAvatar->mMainEntity;
  if (!entity || entity->IsAnyFlags(EOF_IsDestroyed) || (ship && ship->mIsInDeathSequence))
  {
    // A decoy whose ship is gone leaves at once; its ship is not to be touched any more.
    if (SkirmishAIMasterBrain* master = MasterBrain())
      master->RemoveBot(this);
    return;
  }
  // A decoy spawned at 100 with a duration of 20 ends on the first update after 120.
  if (gGameTime > mDecoySpawned + mDecoyDuration && ship)
    EndDecoy(ship);
}

void SkirmishLocalAIBrain::EndDecoy(SkirmishShip* inShip)
{
  if (IsSupportShip(inShip))
  {
    SkirmishSupportShip* support = static_cast<SkirmishSupportShip*>(inShip);
    if (SkirmishSupportBeamGun* gun = support->GetBeamGun())
    {
      // Only ships that name this ship as their healer are released; a target that another support
      // ship has taken over keeps that link. Walking from the end keeps the remaining indices
      // valid should an entry drop out on the way.
      for (int32 i = gun->mTargetedEntities.GetLength() - 1; i >= 0; --i)
      {
        ZEEntity* target = gun->mTargetedEntities[i];
        if (ZFIsOfClass(target, SkirmishShip::sClass) &&
            static_cast<SkirmishShip*>(target)->mSupportShipHealingUs == inShip)
          static_cast<SkirmishShip*>(target)->SetSupportShipHealingUs(nullptr);
      }
    }
  }
  ZEEntity* spawned = gUniverse ? gUniverse->SpawnEntity(ZEReplicateParticleSystemEntity::sClass, inShip->mLocation,
                                                        ZCEulerRot(0, 0, 0), nullptr, nullptr)
                                : nullptr;
  if (ZFIsOfClass(spawned, ZEReplicateParticleSystemEntity::sClass))
  {
    ZEReplicateParticleSystemEntity* effect = static_cast<ZEReplicateParticleSystemEntity*>(spawned);
    // The effect takes the ship's heading and its warp particle, so both are read while the ship
    // is still there.
    inShip->GetForwardDirection().GetEulerRot(effect->mInitialRotation);
    effect->mParticleSystem = inShip->mWarpParticle;
  }
  // Clients learn that the ship warped out (stage 4); here it goes quietly (stage 2).
  inShip->mReplicationDestroyStage = 4;
  if (ZFIsHost())
    inShip->ReplicateMemberVar(ZUID(u"mReplicationDestroyStage", 1), true);
  inShip->mReplicationDestroyStage = 2;
  if (SkirmishAIMasterBrain* master = MasterBrain())
    master->RemoveBot(this);
}

void SkirmishLocalAIBrain::UpdateDeathSequence()
{
  SkirmishShip* ship = GetShip();
  if (!ship || !ship->mEsapePodToUse)
    return;
  // With a zero-health time of 50 and an eject time of 4, the pod leaves after 52. An escape pod
  // is itself a ship and must not eject another.
  if (gGameTime > ship->mTimeHitZeroHealth + ship->mTimeToEject / 2.0f && !ship->mHasEjectedEscapePod &&
      !ZFIsOfClass(ship, EscapePod::sClass) && ship->mCanEject && ship->CanEjectEscapePod())
  {
    SkirmishAvatar* avatar =
        ZFIsOfClass(mAvatar, SkirmishAvatar::sClass) ? static_cast<SkirmishAvatar*>(mAvatar) : nullptr;
    if (avatar && avatar->mSkirmishAvatarLogic)
      avatar->mSkirmishAvatarLogic->EjectEscapePod();
    // Set even when no avatar logic was found, so the attempt is made once per ship and not again
    // on each update of the death sequence.
    ship->mHasEjectedEscapePod = 1;
  }
}

void SkirmishLocalAIBrain::UpdateRespawnTime()
{
  SkirmishPlayerBrain::UpdateRespawnTime();
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  if (!logic || logic->mGameStage == 2)
    return;
  // Stage 1 is the only one in which a bot comes back. A decoy never does: UpdateAvatarNetStats
  // removes it once its ship is gone.
  if (mTimeTillRespawn <= 0.0f && logic->mGameStage == 1 && !IsDecoy())
    RespawnBot();
}

void SkirmishLocalAIBrain::HandleShipDestroyed()
{
  // Nothing is respawned or removed from here; that waits for the bot's next update. Decoys go
  // unmarked because the end of that update handles them.
  mTimeOfDeath = gGameTime;
  if (!IsDecoy())
    mNeedsToRespawnShip = 1;
}

bool SkirmishLocalAIBrain::SteerViaSurvivalFleeGoal(SkirmishShip* inShip, ZEEntity* inPlayer,
                                                    ZOAICSkirmishShipSpotter* inSpotter)
{
  const ZCVector3 zero(0.0f, 0.0f, 0.0f);
  // The zero vector means that no goal is set, so the world's origin cannot serve as a flee goal.
  if (!inShip || !inPlayer || !inSpotter || mGoalLocationForSurvivalFlee == zero)
    return false;
  const ZCVector3 toPlayer = inPlayer->mLocation - inShip->mLocation;
  const ZCVector3 toGoal = mGoalLocationForSurvivalFlee - inShip->mLocation;
  // A goal that is not a number can never be reached: dropped like a reached one.
  if (!std::isfinite(toGoal.GetLengthSquared()) || toGoal.GetLengthSquared() <= 9.0f)
  {
    mGoalLocationForSurvivalFlee = zero;
    return false;
  }
  // No sweep along a way that is not a number: the operation's own rule decides.
  if (!std::isfinite(toPlayer.GetLengthSquared()))
    return false;
  ZCHitRecord hit = ZCSweepInfo::NoBlockingHit();
  // Sweeps a sphere of the ship's own bounding radius towards the player, so a gap too narrow for
  // the ship does not count as clear. Without an octree or a main donk the hit stays empty and the
  // ship keeps to its goal.
  if (ZUDynOctreeNode::sRootOctree && inShip->mMainDonk)
    ZUDynOctreeNode::sRootOctree->SweepSphere(inShip->mMainDonk, inShip->mLocation,
                                              inShip->mMainDonk->GetBoundingSphereRadius(), toPlayer, 0x21, hit);
  if (hit.mHitDonk && hit.mHitDonk->mOwner == inPlayer)
  {
    ZCVector3 direction = toPlayer;
    direction.NormalizeIfNonZero();
    // Returns false although it has steered: the detour is over, and the caller's own rule takes
    // charge again.
    inSpotter->MoveInDirection(direction, false, 1.0f);
    mGoalLocationForSurvivalFlee = zero;
    return false;
  }
  ZCVector3 direction = toGoal;
  direction.NormalizeIfNonZero();
  inSpotter->MoveInDirection(direction, false, 1.0f);
  return true;
}

void SkirmishLocalAIBrain::RespawnBot()
{
  // Must come before the spawn below, while mMainEntity is still the old ship; afterwards the
  // short life could fall on the new one.
  if (mAvatar && mAvatar->mMainEntity)
    mAvatar->mMainEntity->mTimeToLive = 0.001f;
  if (SkirmishAvatarLogic* logic = AvatarLogicOf(mAvatar))
    logic->mShipToSpawn = ChooseShipTemplate();
  if (ZOGameLogic* logic = ZFGetCurrentGameLogic())
    logic->SpawnMainEntity(mAvatar, nullptr, nullptr);
}

// ---- The AI ----

void SkirmishLocalAIBrain::SetBotState(int32 inState)
{
  // The stored state and the one handed on can differ: for ESBS_HubAttack the bot stores
  // ESBS_Wander while its components are told ESBS_HubAttack. Calling this on a decoy would end
  // its decoy state.
  mCurrentState = inState == ESBS_AttackTarget || inState == ESBS_DefendTarget ? inState : ESBS_Wander;
  for (int32 i = 0; i < mAIController.mComponents.GetLength(); ++i)
    if (ZOAIComponent* component = mAIController.mComponents[i])
      component->OnAIStateChanged(inState);
}

void SkirmishLocalAIBrain::HandleAttackedBy(ZOAvatar* inAttacker)
{
  mAIController.NotifyAttackedBy(inAttacker);
}

void SkirmishLocalAIBrain::TickController()
{
  mAIController.TickComponents();
}

void SkirmishLocalAIBrain::FireStateMachineTriggers(ZOClass* inTriggerClass)
{
  // Bots think on the authority alone, so a wormhole event elsewhere fires nothing. A ship whose
  // component set has no state machine ignores the event too.
  if (!ZFIsAuthority())
    return;
  ZOAICStateMachine* machine = ZFGetControllerComponent<ZOAICStateMachine>(&mAIController);
  if (!machine)
    return;
  ZCStateMachineInstance& instance = machine->mStateMachineInstance;
  if (instance.mStateMachine && instance.mCurrentState)
    instance.FireCurrentStateTriggers(inTriggerClass);
}

void SkirmishLocalAIBrain::HandleShipEnteredWormhole()
{
  FireStateMachineTriggers(ZOSTShipEnteredWormhole::sClass);
}

void SkirmishLocalAIBrain::HandleShipExitedWormhole()
{
  FireStateMachineTriggers(ZOSTShipExitedWormhole::sClass);
}
