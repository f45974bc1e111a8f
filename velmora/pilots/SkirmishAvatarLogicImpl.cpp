// The skirmish avatar logic's rules on the authority, and the call thunks through which the host
// runs the functions a client's proxy sent. A thunk for a remote player (the avatar has a
// connection) first refuses what that player may not ask for: the test functions unless the
// engine lets pilots send debug actions (mHandleDebugInputActions); a ship to spawn that is not a
// ship template (pods excluded) or, when mShipTemplates lists some, not one of them; a ship to
// fly in formation with that is the caller's own, of another faction, dead or an escape pod; a
// gift that is neither null nor a powerup template; rates and vectors that are not finite, and
// negative rates. A refusal is dropped and counted (mBadPacketCount of the connection's manager).
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/rules/GameTriggers.h"

#include <cmath>

#include "engine/core/Zarnith.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetRole.h"
#include "engine/net/NetWorldFace.h"
#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "engine/world/GameConfiguration.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/io/IniCache.h"
#include "foundation/math/ZarnithMatrix.h"
#include "foundation/object/ObjectIterators.h"
#include "velmora/objects/ObjectsUsedForShips.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/GameDepots.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/rules/SkirmholeDonk.h"
#include "velmora/rules/WormholeTrigger.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/Projectiles.h"
#include "velmora/weapons/SkirmishGun.h"

// Carries a player through the cycle of choosing, flying and losing a ship. SetShipToSpawn stores
// the template and spot and queues this object; SpawnChosenShip later turns them into the avatar's
// main entity through SpawnMainEntity, the same path EjectEscapePod uses for a pod.
// UpdateReplication then watches that entity, fires the held powerup and, on a time-out or death,
// lowers mPowerupCount, which the next spawn reads to hand out level objects. The methods share
// mShipToSpawn, mChosenSpawnSpot and the avatar's mMainEntity, so GetShip answers differently
// after each spawn. Calls arriving by thunk pass a per-function check before they reach these
// methods.
ZREFL_DEFINE_CLASS(SkirmishAvatarLogic, SKIRMISHAVATARLOGIC_MEMBERS)

namespace
{
// Levels kept, indexed by the level before the death (1 to 8): ship destroyed, escape pod
// destroyed, escape pod timed out.
const int32 kLevelsKept[3][8] = {
    {1, 1, 1, 1, 1, 1, 2, 2},
    {1, 1, 1, 2, 2, 3, 3, 4},
    {1, 2, 2, 3, 4, 4, 5, 6},
};

// UseCurrentPowerup and GiftGambitPowerup must agree on this index: a gift replaces exactly the
// item that the special button would set off.
const int32 kActiveGambitSlot = 3;

// Finds the class by name at the time of the call, so the game modes tested this way need no
// header here. A misspelt path is not caught by the compiler.
bool IsOfClassNamed(const ZOObject* inObject, const ZChar* inPath)
{
  return ZFIsOfClass(inObject, ZFFindGameClass(inPath));
}

// Call it after the new value has been stored. On a machine that is not the host it does nothing,
// so callers need no test of their own. The name must be spelt exactly as the member is declared,
// because it becomes the ZUID.
void ReplicateOnHost(ZONetworkObject* inObject, const ZChar* inMember)
{
  if (inObject && ZFIsHost())
    inObject->ReplicateMemberVar(ZUID(inMember, 1), true);
}

// One NaN or infinite component is enough to fail the whole vector.
bool IsFinite(const ZCVector3& inVector)
{
  return std::isfinite(inVector.mX) && std::isfinite(inVector.mY) && std::isfinite(inVector.mZ);
}
}  // namespace

// Answers null when the avatar is of another class, so each caller has to test the result before
// using it.
SkirmishAvatar* SkirmishAvatarLogic::GetSkirmishAvatar() const
{
  return ZFIsOfClass(mAvatar, SkirmishAvatar::sClass) ? static_cast<SkirmishAvatar*>(mAvatar) : nullptr;
}

// Reads the avatar's current main entity on every call. After SpawnMainEntity it answers the new
// entity, so code that still needs the old ship must hold its own pointer, as EjectEscapePod does.
// An escape pod counts as a ship here.
SkirmishShip* SkirmishAvatarLogic::GetShip() const
{
  const ZOAvatar* avatar = ZFIsOfClass(mAvatar, ZOAvatar::sClass) ? static_cast<const ZOAvatar*>(mAvatar) : nullptr;
  ZEEntity* entity = avatar ? avatar->mMainEntity : nullptr;
  return ZFIsOfClass(entity, SkirmishShip::sClass) ? static_cast<SkirmishShip*>(entity) : nullptr;
}

// Looks the result up by kind and by level minus 1. Level 5 gives 1 for a destroyed ship, 2 for a
// destroyed pod and 4 for a timed-out pod; level 12 is read as 8 and gives 2, 4 or 6.
int32 SkirmishAvatarLogic::GetLevelKeptAfterDeath(int32 inKind, int32 inPowerupCount)
{
  // Level 0 and below has no column in the table and an unknown kind has no row, so the level
  // comes back unchanged.
  if (inPowerupCount < 1 || inKind < 0 || inKind > 2)
    return inPowerupCount;
  return kLevelsKept[inKind][(inPowerupCount > 8 ? 8 : inPowerupCount) - 1];
}

// Works in three steps: results stored under the player's name are restored, a human is cleared
// for ship selection, and the join is announced at most once. Since it runs after every name
// change, the removed record and mHasJoinedGame keep later runs from repeating the first and last
// step.
void SkirmishAvatarLogic::OnPlayerNameChanged()
{
  SkirmishAvatar* avatar = GetSkirmishAvatar();
  if (!avatar || !gUniverse)
    return;
  bool restored = false;
  ZUArray<ZCAssaultParticipant>& participants = gUniverse->mAssaultParticipants;
  for (int32 i = 0; i < participants.GetLength(); ++i)
  {
    // A copy of the record, so its values do not depend on the array that is shortened further
    // down.
    const ZCAssaultParticipant entry = participants[i];
    if (!(entry.mPlayerName == avatar->mPlayerName))
      continue;
    // The stored record decides the side: a player who came back on the other faction is switched
    // before the results are written.
    if (avatar->mFaction != entry.mFaction)
      SwitchTeams(1);
    avatar->mCompoundScore = entry.mCompoundScore;
    avatar->mScore = entry.mScore;
    avatar->mAssists = entry.mAssists;
    avatar->mPointsCaptured = entry.mPointsCaptured;
    avatar->mDeaths = entry.mDeaths;
    for (const ZChar* member : {u"mCompoundScore", u"mScore", u"mAssists", u"mPointsCaptured", u"mDeaths"})
      ReplicateOnHost(avatar, member);
    // A record is used up by its first match, so another name change cannot bring back old scores
    // over newer ones. The loop has to end here, as the later entries have moved down by one.
    participants.RemoveAt(i);
    restored = true;
    break;
  }
  if (avatar->IsHumanControlled())
  {
    // The switch is set before ShowShipSelectIfSafe, which shows the screen only to a pilot marked
    // safe. Replicating it lets a pilot on another machine react in its own copy of the avatar.
    avatar->mIsSafeToShowShipSelect = 1;
    ReplicateOnHost(avatar, u"mIsSafeToShowShipSelect");
    avatar->ShowShipSelectIfSafe();
  }
  ZOLocalBrain* brain = gUniverse->GetOnlyLocalBrain();
  if (!brain)
    return;
  // In an assault round after round number 0, a player whose results were just restored is coming
  // back rather than joining, so no message appears. mHasJoinedGame is left as it was on this
  // path.
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  if (IsOfClassNamed(logic, u"SkirmishAssaultGameLogic") && gUniverse->mAssaultRoundNumber != 0 &&
      restored)
    return;
  // While the name is still the joining placeholder the flag stays clear, so the call that brings
  // the real name can make the announcement.
  if (avatar->mPlayerName == kPlayerJoiningName || avatar->mHasJoinedGame)
    return;
  // Set before the conditions on the message. A bot, or a player who joins outside game stage 1,
  // therefore counts as joined without a message and is not announced later.
  avatar->mHasJoinedGame = 1;
  if (!logic || logic->mGameStage != 1 || !avatar->IsHumanControlled())
    return;
  // The name is only ever the argument: a name with % in it stays text.
  const ZUString format = gIniCache.GetLocalizedString(u"PlayerJoined");
  brain->ShowMessage(ZUString::Format(format.GetCString(), avatar->mPlayerName.GetCString()));
}

// Makes the new entity the avatar's main entity without removing the previous one; ending the old
// ship is the caller's business. EjectEscapePod relies on this, since the abandoned ship lives on
// for a moment beside its pod.
void SkirmishAvatarLogic::SpawnMainEntity(const ZCVector3& inLocation, const ZCEulerRot& inRotation)
{
  SkirmishAvatar* avatar = GetSkirmishAvatar();
  if (!mShipToSpawn || !avatar || !gUniverse)
    return;
  // The template is passed as well as its class, so that the entity starts from the chosen ship's
  // values and not just from its class.
  ZEEntity* entity = gUniverse->SpawnEntity(mShipToSpawn->mClass, inLocation, inRotation, avatar, mShipToSpawn);
  // The spawner stamps the time here; clients stamp it when the creation arrives. A pod's
  // invulnerability and time-out run from it.
  if (ZFIsOfClass(entity, SkirmishShip::sClass))
    static_cast<SkirmishShip*>(entity)->mSpawnTime = gGameTime;
  // Assigned before the local brain is told, so the brain finds the new entity in place. If the
  // spawn produced nothing, null is stored and replicated, and callers must be ready for that.
  avatar->mMainEntity = entity;
  if (ZOLocalBrain* brain = avatar->GetLocalBrain())
    brain->OnMainEntityChanged();
  ReplicateOnHost(avatar, u"mMainEntity");
}

// Finishes what SetShipToSpawn queued. A spot that was already chosen is kept; one is requested
// here only when none is set, and without a spot nothing spawns and the kept inventory slots stay
// untouched.
void SkirmishAvatarLogic::SpawnChosenShip()
{
  SkirmishAvatar* avatar = GetSkirmishAvatar();
  if (!avatar)
    return;
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  if (!mChosenSpawnSpot && logic)
    mChosenSpawnSpot = logic->GetSpawnPoint(avatar->mFaction);
  if (!mChosenSpawnSpot)
    return;
  SpawnMainEntity(mChosenSpawnSpot->mLocation, mChosenSpawnSpot->mRotation);
  // Must come after the spawn, because the objects go to the entity now in mMainEntity. The
  // avatar's level, already lowered by an earlier death, decides how many steps of the ladder the
  // ship receives.
  if (logic)
    ZFGiveLevelObjects(logic->mCommonPickupTemplate, avatar->mMainEntity, avatar->mPowerupCount);
  // Drops the slots EjectEscapePod collected from the previous ship, so they do not pile up from
  // one life to the next.
  mTemporaryInventorySlots.Clear();
  ReplicateOnHost(avatar, u"mMainEntity");
}

void SkirmishAvatarLogic::AddDeath()
{
  SkirmishAvatar* avatar = GetSkirmishAvatar();
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  const ZOGameConfiguration* nextGame = ZFGetNextGame();
  // The mark for the first death is only read here, not set, and it is read before the engine
  // counts this death.
  if (avatar && avatar->mBrain && logic && nextGame && nextGame->mMultiplayerType == 2 &&
      !logic->mHasFirstDeathOccured)
    avatar->mBrain->UnlockAchievement(2);
  ZOAvatarLogic::AddDeath();
}

// Takes the running flagship total before adding, so that passing the threshold can be told from
// already being past it. The engine's scoring happens for every player that is not a decoy; the
// part below it only concerns humans flying a flagship in deathmatch.
void SkirmishAvatarLogic::AddScore(int32 inPoints)
{
  SkirmishAvatar* avatar = GetSkirmishAvatar();
  if (!avatar || ZFIsDecoyBot(avatar))
    return;
  const int32 before = avatar->mFlagshipScoreForDeathmatch;
  ZOAvatarLogic::AddScore(inPoints);
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  if (!avatar->IsHumanControlled() || !avatar->mBrain || !IsOfClassNamed(logic, u"SkirmishDeathMatchGameLogic"))
    return;
  // Compares the class itself, so an entity of a class derived from the flagship does not count.
  if (!avatar->mMainEntity || !SkirmishFlagShip::sClass || avatar->mMainEntity->mClass != SkirmishFlagShip::sClass)
    return;
  // The whole amount is added, not just the part above 2: 100 points add 100. The separate single
  // point that HandleKilledEntity gives for each kill is thereby left out.
  if (inPoints > 2)
    avatar->mFlagshipScoreForDeathmatch += inPoints;
  // True only for the call that crosses the line: 249,950 plus 100 gives 250,050 and unlocks,
  // while the next 100 starts above the line and does not.
  if (before < 250000 && avatar->mFlagshipScoreForDeathmatch >= 250000)
    avatar->mBrain->UnlockAchievement(7);
}

// Scores through this class's AddScore, so the decoy test and the flagship total apply to kills
// too. The value and the extra 1 are given in two calls, which keeps the 1 out of the flagship
// total.
void SkirmishAvatarLogic::HandleKilledEntity(ZEEntity* inEntity)
{
  SkirmishAvatar* avatar = GetSkirmishAvatar();
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  if (!avatar || !logic || !inEntity)
    return;
  if (IsOfClassNamed(logic, u"SkirmishSurvivalGameLogic"))
  {
    // In survival only ships score, and the method ends here for any entity, so neither the team
    // point nor the tutorial triggers below are reached.
    if (ZFIsOfClass(inEntity, SkirmishShip::sClass))
    {
      AddScore(static_cast<SkirmishShip*>(inEntity)->mScoreValueInSurvival);
      AddScore(1);
    }
    return;
  }
  const int32 points = ZFIsOfClass(inEntity, EscapePod::sClass) ? logic->mPointsPerEscapePodKill : logic->mPointsPerKill;
  // A mode that sets the kill points to 0 gives nothing at all: no extra point and no team point.
  // The tutorial triggers still fire.
  if (points > 0)
  {
    AddScore(points);
    AddScore(1);
    if (avatar->mTeam && IsOfClassNamed(logic, u"SkirmishDeathMatchGameLogic"))
      avatar->mTeam->AddScore(1.0f);
  }
  if (logic->mTutorialMode)
    if (SkirmishShip* ship = GetShip())
      ZFFireGameTriggers(ship->mStrudelTriggers, ZOSTPlayerShotDownShip::sClass, this, ship);
}

// Checks in a fixed order: pod time-out, special button, end of the death sequence. It looks only
// at the avatar's current main entity, so a ship abandoned for a pod is no longer followed here.
void SkirmishAvatarLogic::UpdateReplication()
{
  ZOAvatarLogic::UpdateReplication();
  SkirmishAvatar* avatar = GetSkirmishAvatar();
  SkirmishShip* ship = GetShip();
  if (!avatar || !ship || ship->IsAnyFlags(EOF_IsDestroyed))
    return;
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  const bool isPod = ZFIsOfClass(ship, EscapePod::sClass);
  // A pod spawned at time 100 with a respawn time of 20 runs out on the first update after 120. A
  // pod already dying is left to the death branch below, so one pod cannot cost two reductions.
  if (isPod && logic && logic->mGameStage != 2 && !ship->mIsInDeathSequence &&
      ship->mSpawnTime + logic->mEscapePodRespawnTime < gGameTime)
  {
    // A time-out is the mildest loss: level 5 falls to 4, where a destroyed pod would leave 2.
    // Level 0 has nothing to lose.
    if (avatar->mPowerupCount > 0)
      avatar->mPowerupCount = GetLevelKeptAfterDeath(2, avatar->mPowerupCount);
    ReplicateOnHost(avatar, u"mPowerupCount");
    ship->mReplicationDestroyStage = 2;
    // Ends the pod by letting its lifetime run out rather than by calling Destroy, and the method
    // returns so that the button is not handled for a pod that is going away.
    ship->mTimeToLive = 0.001f;
    return;
  }
  // The flag turns a held button into one use per press: releasing arms it, the next press disarms
  // it and acts, and holding on does nothing more. A press with no powerup in the slot is spent
  // all the same.
  if (!ship->mIsShootingSecondary)
  {
    mHasReleasedSpecialButtonSinceLastUse = 1;
  }
  else if (mHasReleasedSpecialButtonSinceLastUse)
  {
    mHasReleasedSpecialButtonSinceLastUse = 0;
    UseCurrentPowerup();
  }
  // The ship stays through its death sequence for mTimeToEject after its health reached zero. With
  // zero health at time 100 and a wait of 3, this runs on the first update after 103.
  if (ship->mIsInDeathSequence && ship->mTimeHitZeroHealth + ship->mTimeToEject < gGameTime)
  {
    // A ship that has launched its pod costs no level here, because the player's fate now hangs on
    // the pod. The pod itself does cost one when it is destroyed.
    if (!ship->mHasEjectedEscapePod || isPod)
    {
      if (avatar->mPowerupCount > 0)
      {
        // Survival keeps a share instead of using the table, and the cast cuts off the fraction:
        // level 5 with a share of 0.5 gives 2.5 and so 2, while level 1 falls to 0.
        if (IsOfClassNamed(logic, u"SkirmishSurvivalGameLogic"))
          avatar->mPowerupCount = static_cast<int32>(avatar->mPowerupCount * logic->mPercentOfLevelToKeepOnDeath);
        else
          avatar->mPowerupCount = GetLevelKeptAfterDeath(isPod ? 1 : 0, avatar->mPowerupCount);
      }
      // Has to run while the ship still exists, so before Destroy below.
      ship->SavePowerupsOnDeath();
      ReplicateOnHost(avatar, u"mPowerupCount");
    }
    // Recorded before the ship goes, since this is the place relevance is measured from while the
    // player has no ship.
    avatar->mLastKnownLocation = ship->mLocation;
    ship->Destroy();
  }
}

// Uses the item at most once: it leaves the inventory before Use runs, which frees the slot for
// whatever a depot hands over afterwards. A dying ship may use only certain items and skips the
// depot step.
void SkirmishAvatarLogic::UseCurrentPowerup()
{
  SkirmishShip* ship = GetShip();
  ZCInventory* inventory = ship ? ship->GetInventory() : nullptr;
  ZOInventoryObject* item = inventory ? inventory->GetActiveItem(kActiveGambitSlot) : nullptr;
  if (!item)
    return;
  if (ship->mIsInDeathSequence)
  {
    // Only a powerup usable while dying (the gambit powerup's mCanUseWhileDieing) goes off.
    ZCMemberVar* member = item->mClass->GetMemberVar(ZUID(u"mCanUseWhileDieing", 1));
    // The member is read by reflection, so an item whose class has no such member counts as not
    // usable. It then stays in the inventory.
    if (!member || ZORecord::MemberVarToFloat(item, member, 0) == 0.0f)
      return;
    inventory->RemoveItem(item, 1);
    item->Use(ship);
    return;
  }
  inventory->RemoveItem(item, 1);
  item->Use(ship);
  // A random depot the ship sits on may hand out the next powerup at once. The list is copied:
  // a hand-over can change the contacts.
  if (!SkirmishRandomInventoryObjectDepot::sClass)
    return;
  const ZUArray<ZEEntity*> touching = ship->mCollidingEntities;
  for (ZEEntity* other : touching)
  {
    if (other && other->IsOfClass(SkirmishRandomInventoryObjectDepot::sClass))
    {
      // The ship is already in contact with the depot, so the impact is raised by hand with an
      // empty hit record.
      ZCHitRecord hit{};
      other->HandleImpact(ship, &hit);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The interface's functions.

ZPInt SkirmishAvatarLogic::TryToEnterWormhole()
{
  SkirmishShip* ship = GetShip();
  if (!ship || !ZFIsOfClass(ship->mCurrentCollidingWormhole, WormholeTrigger::sClass))
    return 0;
  WormholeTrigger* trigger = static_cast<WormholeTrigger*>(ship->mCurrentCollidingWormhole);
  if (!trigger->CanShipEnter(ship))
    return 0;
  // The ship drops its cloak as soon as the trigger admits it, before the exit is looked up.
  if (ship->mIsCloaked)
    ship->Decloak();
  Skirmhole* skirmhole = trigger->GetCurrentSkirmhole();
  if (!skirmhole)
  {
    const ZChar* text = u" (@'.')@ @('.'@) You are trying to enter a wormhole but the ' Current Skirmhole ' is not "
                        u"set! Tell a designer if you aren't one yourself!!!!!!";
    ZFShowMessageBox(text, nullptr, 0);
    ZFFatalError(u"%ls", text);
    return 0;
  }
  // The entry point and the locked controls are set first, so both hold by the time the ship
  // changes state.
  ship->mEnteringWormholeDesiredFinalPos = SkirmishShip::GetWormholeEntryPoint(skirmhole);
  if (SkirmishLocalHumanBrainInterface* brain = ZFGetHumanBrainInterface(GetSkirmishAvatar()))
    brain->ToggleShipControls(0);
  ship->CallSetEnteringWormholeState(skirmhole);
  return 1;
}

// Has no effect on the authority, yet must be defined because the interface declares it as an
// abstract function.
ZPInt SkirmishAvatarLogic::SetXPAndLoadOut(ZPInt inXP)
{
  (void)inXP;
  return 0;
}

ZPInt SkirmishAvatarLogic::EnableRudderControl(ZPBool inEnable)
{
  // Set on this machine's ship only; unlike the rates below, the member is not replicated from
  // here.
  if (SkirmishShip* ship = GetShip())
    ship->mUseRudderControlForTurning = inEnable;
  return 0;
}

ZPInt SkirmishAvatarLogic::UpdateVexbeamMode(ZPBool inVexbeamMode)
{
  SkirmishShip* ship = GetShip();
  // Only a flagship, or a class derived from it, has this mode; the call does nothing for other
  // ships.
  if (!ZFIsOfClass(ship, SkirmishFlagShip::sClass))
    return 0;
  SkirmishFlagShip* flagship = static_cast<SkirmishFlagShip*>(ship);
  flagship->mInVexbeamMode = inVexbeamMode;
  ReplicateOnHost(flagship, u"mInVexbeamMode");
  // Where the mode is set no replication arrives to switch the loop sound: switch it here.
  ZFSwitchShipSound(flagship->mVexbeamSoundDonk, flagship->mIsShooting && flagship->mInVexbeamMode);
  return 0;
}

// Replaces the ship by its pod while the ship still exists: the pod becomes the main entity, takes
// over the ship's place and heading, and the ship is left a short remaining life. It needs a pod
// template and works once per ship.
ZPInt SkirmishAvatarLogic::EjectEscapePod()
{
  SkirmishAvatar* avatar = GetSkirmishAvatar();
  SkirmishShip* ship = GetShip();
  if (!avatar || !ship || !ship->mEsapePodToUse || ship->mHasEjectedEscapePod)
    return 0;
  // Turns the forward axis (1, 0, 0) by the ship's desired rotation, which gives a direction of
  // length 1 to be scaled by the eject speed below.
  const ZCVector3 direction = ZCMatrix(ship->mDesiredRotation).TransformDirection(ZCVector3(1.0f, 0.0f, 0.0f));
  if (!avatar->IsHumanControlled())
    ZFAssertAuthority();
  // The pod's template takes the place of the chosen ship here, so mShipToSpawn means the pod
  // until the next SetShipToSpawn.
  mShipToSpawn = ship->mEsapePodToUse;
  SpawnMainEntity(ship->mLocation, ship->mDesiredRotation);
  // Read back from the avatar because SpawnMainEntity returns nothing. From here on GetShip would
  // answer the pod, while the local variable still holds the old ship.
  ZEEntity* podEntity = avatar->mMainEntity;
  if (!avatar->IsHumanControlled() && !ZFIsOfClass(podEntity, EscapePod::sClass))
    ZFAssertFailed("ePod", __FILE__, __LINE__);
  if (ZFIsOfClass(podEntity, EscapePod::sClass))
  {
    EscapePod* pod = static_cast<EscapePod*>(podEntity);
    // A pod launched inside a wormhole leaves by its exit.
    pod->mSkirmhole = ship->mSkirmhole;
    // Must follow the assignment of mSkirmhole, which tells the pod which wormhole it is in.
    pod->PlaceAtWormholeExit();
    // Desired and actual velocity are set alike, so the pod starts at full eject speed and does
    // not have to build it up.
    pod->mDesiredVelocity = direction * pod->mEjectSpeed;
    pod->mVelocity = pod->mDesiredVelocity;
    pod->mParentShipTemplate = ZFEntityTemplateOf(ship);
    // The pod starts out undamageable. The material flag is set before UpdateMainMaterial, which
    // picks the look from it.
    pod->mShouldUseInvulnerableMaterial = 1;
    pod->mIsDamageable = 0;
    pod->UpdateMainMaterial();
  }
  if (ZCInventory* inventory = ship->GetInventory())
  {
    ZOClass* permaClass = ZFFindGameClass(u"PermaPowerup");
    for (const ZCInventorySlot& slot : inventory->mItems)
      if (ZFIsOfClass(slot.mObject, permaClass))
        mTemporaryInventorySlots.Append(slot);
  }
  // Blocks a second ejection from this ship and, in UpdateReplication, spares the level. The half
  // unit of lifetime then removes the hull.
  ship->mHasEjectedEscapePod = 1;
  ship->mTimeToLive = 0.5f;
  return 0;
}

ZPInt SkirmishAvatarLogic::TestSpewPowerup()
{
  SkirmishShip* ship = GetShip();
  ZOObject* object = ship ? ZFFindOrLoadObject(u"InventoryTest.PermaShieldPickupA") : nullptr;
  if (ZFIsOfClass(object, ZOInventoryObject::sClass))
    ship->SpewPickup(static_cast<ZOInventoryObject*>(object), false);
  return 0;
}

// The current level is the index of the next object: at level 2 the third entry is given, and with
// 8 entries level 8 gives nothing. The level itself is not raised here.
void ZFGiveNextLevelPowerup(SkirmishAvatar* inAvatar, SkirmishShip* inShip)
{
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  if (!inAvatar || !inShip || !logic)
    return;
  const ObjectsUsedForShips* match = ZFLastLadderFor(logic->mCommonPickupTemplate, ZFEntityTemplateOf(inShip));
  if (match && inAvatar->mPowerupCount >= 0 && inAvatar->mPowerupCount < match->mDispensedObjects.GetLength() &&
      match->mDispensedObjects[inAvatar->mPowerupCount])
    inShip->GetInventory()->AddItem(match->mDispensedObjects[inAvatar->mPowerupCount], 1);
}

ZPInt SkirmishAvatarLogic::LevelUpShip()
{
  ZFGiveNextLevelPowerup(GetSkirmishAvatar(), GetShip());
  return 0;
}

namespace
{
// The gun's clamp keeps the level inside its level table; without a gun the level stays.
void StepGunStrength(SkirmishShip* inShip, int32 inStep)
{
  SkirmishGun* gun = inShip ? inShip->GetPrimaryGun() : nullptr;
  if (!gun)
    return;
  int32 level = inShip->mGunStrength + inStep;
  gun->SetStrength(level);
  inShip->mGunStrength = level;
}
}  // namespace

ZPInt SkirmishAvatarLogic::IncGunStrength()
{
  StepGunStrength(GetShip(), 1);
  return 0;
}

ZPInt SkirmishAvatarLogic::DecGunStrength()
{
  StepGunStrength(GetShip(), -1);
  return 0;
}

// Fires a single projectile towards a point, from the muzzle closest to it. The gun may sit
// anywhere in the inventory, while StartFiringMissiles accepts it only in the first slot.
ZPInt SkirmishAvatarLogic::FireMissile(const ZCVector3& inDieLocation)
{
  SkirmishShip* ship = GetShip();
  ZCInventory* inventory = ship ? ship->GetInventory() : nullptr;
  SkirmishGun* gun = inventory && SkirmishFlagShipGun::sClass
                         ? static_cast<SkirmishGun*>(inventory->FindItemOfClass(SkirmishFlagShipGun::sClass, nullptr))
                         : nullptr;
  if (!gun)
    return 0;
  // The muzzle nearest the aim point, as the gun turns muzzle offsets into the world.
  ZCVector3 offset(0.0f, 0.0f, 0.0f);
  float best = 0.0f;
  bool found = false;
  for (const SkirmishMuzzle& muzzle : ship->mMuzzles)
  {
    // A copy, because the gun's transform changes the vector in place and the untouched offset is
    // needed later for SpawnBullet.
    ZCVector3 turned = muzzle.mLocation;
    gun->GetMuzzleTransform(turned, ship);
    const ZCVector3 d = ship->mLocation + turned - inDieLocation;
    // The squared distance is enough for comparing and saves the root.
    const float distance = d.mX * d.mX + d.mY * d.mY + d.mZ * d.mZ;
    // The first muzzle is always taken; after that only a strictly nearer one replaces it, so the
    // earlier wins a tie. A ship without muzzles fires from offset zero.
    if (!found || distance < best)
    {
      found = true;
      best = distance;
      offset = muzzle.mLocation;
    }
  }
  // Must be tested before the clamp below, which for an empty list would produce index -1.
  if (gun->mBullets.IsEmpty())
  {
    gun->StopWithoutTemplate();
    return 0;
  }
  // The gun's clamped level, never the ship's raw one: an index past the list reads nothing.
  int32 level = gun->mStrength < 0 ? 0 : gun->mStrength;
  // With 3 bullets, strength 5 uses index 2 and strength -1 uses index 0.
  if (level >= gun->mBullets.GetLength())
    level = gun->mBullets.GetLength() - 1;
  gun->UpdateTriggerID(ship);
  SkirmishBullet* bullet = gun->SpawnBullet(ship, gun->mBullets[level], offset, ZCEulerRot(0, 0, 0));
  if (ZFIsOfClass(bullet, SkirmishMissleCommandProjectile::sClass))
    static_cast<SkirmishMissleCommandProjectile*>(static_cast<ZEEntity*>(bullet))->mLocationToDie = inDieLocation;
  return 0;
}

// Lays out a fan of aim points around the ship, fires the first at once and leaves the count of
// the others in mNumberOfTorpedosLeftToSpawn. A volley of 4 leaves 3 to fire, with the offset
// moved on by one.
ZPInt SkirmishAvatarLogic::StartFiringMissiles(const ZCVector3& inDieLocation)
{
  SkirmishShip* ship = GetShip();
  if (!ZFIsOfClass(ship, SkirmishFlagShip::sClass))
    return 0;
  ZCInventory* inventory = ship->GetInventory();
  ZOInventoryObject* first = inventory && !inventory->mItems.IsEmpty() ? inventory->mItems[0].mObject : nullptr;
  if (!ZFIsOfClass(first, SkirmishFlagShipGun::sClass))
    return 0;
  const TorpedoLevel* level = static_cast<SkirmishFlagShipGun*>(first)->GetTorpedoLevel();
  if (!level || level->mNumberToFire < 1)
    return 0;
  const int32 count = level->mNumberToFire;
  const float spread = level->mSpreadDegree;
  const bool even = count % 2 == 0;
  // An even volley leaves the middle free, so its spread is divided by the count and the loop
  // skips one step halfway. 4 shots over 40 degrees give steps of 10 at -20, -10, 10 and 20; 3
  // shots over 20 degrees give -10, 0 and 10.
  const float step = even ? spread / count : count > 1 ? spread / (count - 1) : 0.0f;
  float angle = -spread / 2.0f;
  for (int32 i = 0; i < count; ++i)
  {
    // Rotations count 65536 units to a full turn, so 90 degrees become 16384 and -10 degrees
    // become -1820, the fraction being cut off.
    const int32 yaw = static_cast<int32>(angle * 65536.0f / 360.0f);
    // The point is turned about the ship: its offset from the ship is rotated and the ship's
    // location added back, so the distance to the ship stays the same.
    const ZCVector3 turned =
        ZCMatrix(ZCEulerRot(0, yaw, 0)).TransformDirection(inDieLocation - ship->mLocation) + ship->mLocation;
    mLocationsToHit.Append(turned);
    angle += step;
    if (even && i + 1 == count / 2)
      angle += step;
  }
  if (mLocationToHitOffset >= 0 && mLocationToHitOffset < mLocationsToHit.GetLength())
    FireMissile(mLocationsToHit[mLocationToHitOffset]);
  mLocationToHitOffset += 1;
  mNumberOfTorpedosLeftToSpawn = count - 1;
  mTorpedoTimer = 0.0f;
  return 0;
}

ZPInt SkirmishAvatarLogic::SetAimInput(const ZCVector3& inAimInput)
{
  (void)inAimInput;
  return 0;
}

// Only records the choice and queues it; the ship appears later through SpawnChosenShip. It needs
// a human pilot's brain for the view, but the spawn is already queued when that is tested.
ZPInt SkirmishAvatarLogic::SetShipToSpawn(ZEEntity* inShipTemplate)
{
  SkirmishAvatar* avatar = GetSkirmishAvatar();
  SkirmishGameLogic* logic = ZFGetSkirmishGameLogic();
  if (!avatar || !logic)
    return 0;
  mShipToSpawn = inShipTemplate;
  // A player already waiting keeps its spot: choosing again would count its own claim against it.
  if (!logic->IsSpawnQueued(this) && (!logic->mInSurvivalMode || !mChosenSpawnSpot))
    mChosenSpawnSpot = logic->GetSpawnPoint(avatar->mFaction);
  logic->QueueSpawn(this);
  ZCVector3 look = mChosenSpawnSpot ? mChosenSpawnSpot->mLocation : ZCVector3(0.0f, 0.0f, 0.0f);
  // Lowers the view point by the ship's camera offset: a spot at height 1000 with an offset of 200
  // gives 800.
  if (ZFIsOfClass(inShipTemplate, SkirmishShip::sClass))
    look = look - ZCVector3(0.0f, 0.0f, 1.0f) * static_cast<SkirmishShip*>(inShipTemplate)->mCameraZOffset;
  SkirmishLocalHumanBrainInterface* ourBrainInterface = ZFGetHumanBrainInterface(avatar);
  if (!ourBrainInterface)
  {
    ZFAssertFailed("ourBrainInterface", __FILE__, __LINE__);
    return 0;
  }
  ourBrainInterface->SetWarpView(look);
  return 0;
}

ZPInt SkirmishAvatarLogic::LeftWormhole()
{
  if (SkirmishShip* ship = GetShip())
    ship->CallSetExitingWormholeState();
  return 0;
}

ZPInt SkirmishAvatarLogic::SetHealthRegenRate(ZPFloat inRegenRate)
{
  if (SkirmishShip* ship = GetShip())
  {
    ship->mHealthRegen = inRegenRate;
    ReplicateOnHost(ship, u"mHealthRegen");
  }
  return 0;
}

ZPInt SkirmishAvatarLogic::SetEnergyRegenRate(ZPFloat inRegenRate)
{
  if (SkirmishShip* ship = GetShip())
  {
    ship->mEnergyRegeneration = inRegenRate;
    ReplicateOnHost(ship, u"mEnergyRegeneration");
  }
  return 0;
}

// Empties the slot before filling it, so the gift never shares it with an older item. A null gift
// just clears the slot, and the brain is told in either case.
ZPInt SkirmishAvatarLogic::GiftGambitPowerup(ZOObject* inPowerup)
{
  SkirmishShip* ship = GetShip();
  ZCInventory* inventory = ship ? ship->GetInventory() : nullptr;
  if (!inventory)
    return 0;
  if (ZOInventoryObject* held = inventory->GetActiveItem(kActiveGambitSlot))
    inventory->RemoveItem(held, 1);
  if (inPowerup && ZFIsOfClass(inPowerup, ZOInventoryObject::sClass))
    inventory->AddItem(static_cast<ZOInventoryObject*>(inPowerup), 1);
  if (SkirmishLocalHumanBrainInterface* brain = ZFGetHumanBrainInterface(GetSkirmishAvatar()))
    brain->HandlePowerupReceived(inPowerup);
  return 0;
}

ZPInt SkirmishAvatarLogic::SetFakeThrust(ZPBool inFakeThrust)
{
  if (SkirmishShip* ship = GetShip())
  {
    ship->mFakeThrust = inFakeThrust;
    ReplicateOnHost(ship, u"mFakeThrust");
  }
  return 0;
}

ZPInt SkirmishAvatarLogic::FlashShields()
{
  return 0;
}

ZPInt SkirmishAvatarLogic::SetFakeSmoke(ZPBool inFakeSmoke)
{
  if (SkirmishShip* ship = GetShip())
  {
    ship->mFakeSmoke = inFakeSmoke;
    ReplicateOnHost(ship, u"mFakeSmoke");
  }
  return 0;
}

ZPInt SkirmishAvatarLogic::KillMe()
{
  // Ends the ship through its lifetime; no death sequence is started and no score is given here.
  if (SkirmishShip* ship = GetShip())
    ship->mTimeToLive = 0.001f;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Call thunks.

namespace
{
// The interface is a second base of the avatar logic, so its address differs from the object's.
// The reflected lookup finds the right one, which a plain cast from ZOObject could not.
SkirmishAvatarLogicInterface* InterfaceOf(ZOObject* inObject)
{
  return inObject && SkirmishAvatarLogicInterface::sClass
             ? static_cast<SkirmishAvatarLogicInterface*>(
                   ZFGetInterfacePointer(inObject, SkirmishAvatarLogicInterface::sClass))
             : nullptr;
}

// The connection of the player whose call this is, when it came from another machine (the
// network layer has already checked that it owns the avatar); null for a local call.
ZUNetConnection* RemoteCaller(ZOObject* inObject)
{
  // Only the host has remote callers, and only the real avatar logic has an avatar to ask about,
  // so in other cases the call counts as local.
  if (!ZFIsHost() || !ZFIsOfClass(inObject, SkirmishAvatarLogic::sClass))
    return nullptr;
  ZOObject* avatar = static_cast<SkirmishAvatarLogic*>(inObject)->mAvatar;
  return ZFIsOfClass(avatar, ZOAvatar::sClass) ? ZFGetAvatarConnection(static_cast<ZOAvatar*>(avatar)) : nullptr;
}

// Whether a remote call may run; a refusal is logged and counted.
bool Admit(ZOObject* inObject, bool inAllowed, const ZChar* inReason)
{
  if (inAllowed)
    return true;
  // A failed check holds back only a player with a connection; a local call goes ahead regardless.
  // The check has already been evaluated by then, so checks must not change anything.
  if (ZUNetConnection* connection = RemoteCaller(inObject))
  {
    ZFRefuseMessage(connection, inReason);
    return false;
  }
  return true;
}

bool DebugActionsAllowed()
{
  return gZarnith && gZarnith->mHandleDebugInputActions;
}

bool IsShipTemplateChoice(ZOObject* inObject, ZEEntity* inTemplate)
{
  if (!ZFIsOfClass(inTemplate, SkirmishShip::sClass) || ZFIsOfClass(inTemplate, EscapePod::sClass) ||
      !inTemplate->IsAnyFlags(EOF_IsTemplate))
    return false;
  const SkirmishAvatarLogic* logic = static_cast<SkirmishAvatarLogic*>(inObject);
  // An empty list sets no limit; once it has entries, the template must be among them.
  if (!logic->mShipTemplates.IsEmpty() && !logic->mShipTemplates.Contains(inTemplate))
    return false;
  // Only a human pilot's brain can be sent to the ship choice.
  return ZFGetHumanBrainInterface(logic->GetSkirmishAvatar()) != nullptr;
}

// A player chooses its next ship only when it has none: not while its ship or pod lives (a
// dying ship is not yet destroyed) and not while a spawn is queued for it. Each granted choice
// spawns a ship, and the one flown is never taken away for it.
bool IsWaitingForAShip(ZOObject* inObject)
{
  const SkirmishAvatarLogic* logic = static_cast<SkirmishAvatarLogic*>(inObject);
  const SkirmishAvatar* avatar = logic->GetSkirmishAvatar();
  const SkirmishGameLogic* game = ZFGetSkirmishGameLogic();
  if (!avatar || !game || game->IsSpawnQueued(logic))
    return false;
  const ZEEntity* flown = avatar->mMainEntity;
  // A pooled entity that once was this player's may fly for another by now.
  return !flown || flown->mAvatar != avatar || flown->IsAnyFlags(EOF_IsDestroyed | EOF_IsGarbage);
}

// Compares the faction of the ship's avatar with the caller's. A ship that nobody flies has no
// faction to compare and fails.
bool IsOwnFactionShip(ZOObject* inObject, ZEEntity* inShip)
{
  const SkirmishAvatar* avatar = static_cast<SkirmishAvatarLogic*>(inObject)->GetSkirmishAvatar();
  return avatar && ZFIsOfClass(inShip, SkirmishShip::sClass) && inShip->mAvatar &&
         ZFIsOfClass(inShip->mAvatar, ZOAvatar::sClass) && static_cast<ZOAvatar*>(inShip->mAvatar)->mFaction == avatar->mFaction;
}

// A ship of the caller's faction other than its own, alive and no escape pod.
bool IsShipToFlyWith(ZOObject* inObject, ZEEntity* inShip)
{
  if (!IsOwnFactionShip(inObject, inShip))
    return false;
  SkirmishShip* ship = static_cast<SkirmishShip*>(inShip);
  return ship != static_cast<SkirmishAvatarLogic*>(inObject)->GetShip() && !ship->IsAnyFlags(EOF_IsDestroyed) &&
         ship->mHealth > 0.0f && ship->GetShipType() != ESST_EscapePod;
}

bool IsGiftChoice(ZOObject* inPowerup)
{
  // Null is a valid request, since GiftGambitPowerup takes it as clearing the slot.
  if (!inPowerup)
    return true;
  return IsOfClassNamed(inPowerup, u"SkirmishGambitPowerup") && inPowerup->IsAnyFlags(EOF_IsTemplate);
}

bool IsRate(float inRate)
{
  // Zero passes, while NaN and both infinities do not.
  return std::isfinite(inRate) && inRate >= 0.0f;
}

// What a remote player may ask of each function (true: anything).
#define ZREFL_AVATARLOGIC_CHECK_TryToEnterWormhole(o, b)  true
#define ZREFL_AVATARLOGIC_CHECK_SetXPAndLoadOut(o, b)     true
#define ZREFL_AVATARLOGIC_CHECK_EnableRudderControl(o, b) true
#define ZREFL_AVATARLOGIC_CHECK_UpdateVexbeamMode(o, b)   true
#define ZREFL_AVATARLOGIC_CHECK_EjectEscapePod(o, b)      true
#define ZREFL_AVATARLOGIC_CHECK_TestSpewPowerup(o, b)     DebugActionsAllowed()
#define ZREFL_AVATARLOGIC_CHECK_LevelUpShip(o, b)         DebugActionsAllowed()
#define ZREFL_AVATARLOGIC_CHECK_IncGunStrength(o, b)      DebugActionsAllowed()
#define ZREFL_AVATARLOGIC_CHECK_DecGunStrength(o, b)      DebugActionsAllowed()
#define ZREFL_AVATARLOGIC_CHECK_JoinFormation(o, b)       IsShipToFlyWith(o, b->inShipToJoinFormationWith)
#define ZREFL_AVATARLOGIC_CHECK_LeaveFormation(o, b)      true
#define ZREFL_AVATARLOGIC_CHECK_FireMissile(o, b)         IsFinite(b->inDieLocation)
#define ZREFL_AVATARLOGIC_CHECK_StartFiringMissiles(o, b) IsFinite(b->inDieLocation)
#define ZREFL_AVATARLOGIC_CHECK_SetAimInput(o, b)         IsFinite(b->inAimInput)
// Both must hold: the template is a permitted choice, and the player has neither a living ship nor
// a queued spawn.
#define ZREFL_AVATARLOGIC_CHECK_SetShipToSpawn(o, b)      IsShipTemplateChoice(o, b->inShipTemplate) && IsWaitingForAShip(o)
#define ZREFL_AVATARLOGIC_CHECK_LeftWormhole(o, b)        true
#define ZREFL_AVATARLOGIC_CHECK_SetHealthRegenRate(o, b)  IsRate(b->inRegenRate)
#define ZREFL_AVATARLOGIC_CHECK_SetEnergyRegenRate(o, b)  IsRate(b->inRegenRate)
#define ZREFL_AVATARLOGIC_CHECK_GiftGambitPowerup(o, b)   IsGiftChoice(b->inPowerup)
#define ZREFL_AVATARLOGIC_CHECK_SetFakeThrust(o, b)       DebugActionsAllowed()
#define ZREFL_AVATARLOGIC_CHECK_FlashShields(o, b)        DebugActionsAllowed()
#define ZREFL_AVATARLOGIC_CHECK_SetFakeSmoke(o, b)        DebugActionsAllowed()
#define ZREFL_AVATARLOGIC_CHECK_KillMe(o, b)              DebugActionsAllowed()
}  // namespace

// The interface call with the block's members, in the form of the proxy's operation list.
#define ZREFL_AVATARLOGIC_ARGS_TryToEnterWormhole(b)  ()
#define ZREFL_AVATARLOGIC_ARGS_SetXPAndLoadOut(b)     (b->inXP)
#define ZREFL_AVATARLOGIC_ARGS_EnableRudderControl(b) (b->inEnable)
#define ZREFL_AVATARLOGIC_ARGS_UpdateVexbeamMode(b)   (b->inVexbeamMode)
#define ZREFL_AVATARLOGIC_ARGS_EjectEscapePod(b)      ()
#define ZREFL_AVATARLOGIC_ARGS_TestSpewPowerup(b)     ()
#define ZREFL_AVATARLOGIC_ARGS_LevelUpShip(b)         ()
#define ZREFL_AVATARLOGIC_ARGS_IncGunStrength(b)      ()
#define ZREFL_AVATARLOGIC_ARGS_DecGunStrength(b)      ()
#define ZREFL_AVATARLOGIC_ARGS_JoinFormation(b)       (b->inShipToJoinFormationWith)
#define ZREFL_AVATARLOGIC_ARGS_LeaveFormation(b)      ()
#define ZREFL_AVATARLOGIC_ARGS_FireMissile(b)         (b->inDieLocation)
#define ZREFL_AVATARLOGIC_ARGS_StartFiringMissiles(b) (b->inDieLocation)
#define ZREFL_AVATARLOGIC_ARGS_SetAimInput(b)         (b->inAimInput)
#define ZREFL_AVATARLOGIC_ARGS_SetShipToSpawn(b)      (b->inShipTemplate)
#define ZREFL_AVATARLOGIC_ARGS_LeftWormhole(b)        ()
#define ZREFL_AVATARLOGIC_ARGS_SetHealthRegenRate(b)  (b->inRegenRate)
#define ZREFL_AVATARLOGIC_ARGS_SetEnergyRegenRate(b)  (b->inRegenRate)
#define ZREFL_AVATARLOGIC_ARGS_GiftGambitPowerup(b)   (b->inPowerup)
#define ZREFL_AVATARLOGIC_ARGS_SetFakeThrust(b)       (b->inFakeThrust)
#define ZREFL_AVATARLOGIC_ARGS_FlashShields(b)        ()
#define ZREFL_AVATARLOGIC_ARGS_SetFakeSmoke(b)        (b->inFakeSmoke)
#define ZREFL_AVATARLOGIC_ARGS_KillMe(b)              ()

// Builds one thunk by pasting the function's name onto the block type, the check and the argument
// macro, so a new function needs an entry in each of them. The result is zeroed first, so a
// missing target or a refusal answers 0. The argument macro brings its own parentheses, which is
// why none follow the name.
#define ZREFL_DEFINE_AVATARLOGIC_THUNK(name)                                                    \
  int32 Invoke##name(ZOObject* inObject, void* inParamBlock)                                    \
  {                                                                                             \
    ZCPB##name* block = static_cast<ZCPB##name*>(inParamBlock);                                 \
    (void)block;                                                                                \
    block->mReturnValue = 0;                                                                    \
    SkirmishAvatarLogicInterface* target = InterfaceOf(inObject);                               \
    if (!target || !Admit(inObject, ZREFL_AVATARLOGIC_CHECK_##name(inObject, block),            \
                          u"call " #name " refused"))                                           \
      return block->mReturnValue;                                                               \
    block->mReturnValue = target->name ZREFL_AVATARLOGIC_ARGS_##name(block);                     \
    return block->mReturnValue;                                                                 \
  }

// Expands the same list the header declares the thunks from, so a function added there gets its
// declaration and its thunk together.
SKIRMISHAVATARLOGICINTERFACE_FUNCTIONS(ZREFL_DEFINE_AVATARLOGIC_THUNK)
