// The game's script operations on one player, ship or object (see the header).
#include "velmora/rules/PlayerOperations.h"

#include "engine/audio/Sounds.h"
#include "engine/net/NetRole.h"
#include "engine/particles/ParticleSprite.h"
#include "engine/platform/PlatformProfileManager.h"
#include "engine/platform/PlatformProfileSettings.h"
#include "engine/script/StrudelPins.h"
#include "engine/script/StrudelVariables.h"
#include "engine/ui/VectorGraphicsHost.h"
#include "engine/world/Avatar.h"
#include "engine/world/Entities.h"
#include "engine/world/InventoryDepot.h"
#include "engine/world/LocalBrain.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "foundation/core/GlobalFunctions.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/ObjectIterators.h"
#include "foundation/platform/PlatformFunctions.h"
#include "velmora/objects/CaptureVolume.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/GameOperations.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/rules/SkirmishSurvivalGameLogic.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishCaptureTheFlag.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/SkirmishGun.h"
#include "foundation/object/ObjectIterators.h"

using namespace ZStrudelPins;

// Runs script operations that change a ship, a pilot or a placed object. A typical DoTheStrudel
// reads named pins from the environment, narrows the objects to the class it needs with As, and
// stops quietly when that gives null. The effect then goes out as a direct write to a ship field,
// a call on the pilot's brain, or a call through the avatar logic interface. Choosing a ship takes
// two operations in order: one stores mDesiredShipTemplate on the brain, and the one that closes
// the selection reads it back and passes it on.
ZREFL_DEFINE_CLASS(ZOSOSetFactionMessage, ZOSOSETFACTIONMESSAGE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetPlayerMessage, ZOSOSETPLAYERMESSAGE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetEntityVisibility, ZOSOSETENTITYVISIBILITY_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOFormationControl, ZOSOFORMATIONCONTROL_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOFiringControl, ZOSOFIRINGCONTROL_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOBoostControl, ZOSOBOOSTCONTROL_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOFlyingControl, ZOSOFLYINGCONTROL_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSpecialPickupControl, ZOSOSPECIALPICKUPCONTROL_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOEjectControl, ZOSOEJECTCONTROL_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetShipTemplate, ZOSOSETSHIPTEMPLATE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOLoadSkirmishShip, ZOSOLOADSKIRMISHSHIP_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSignalUIClosed, ZOSOSIGNALUICLOSED_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOLockCaptureVolume, ZOSOLOCKCAPTUREVOLUME_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOUnLockCaptureVolume, ZOSOUNLOCKCAPTUREVOLUME_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOToggleFlagInventoryObjectDepot, ZOSOTOGGLEFLAGINVENTORYOBJECTDEPOT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetHackShipSelectScreenOffset, ZOSOSETHACKSHIPSELECTSCREENOFFSET_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOGiveSpecialPowerUp, ZOSOGIVESPECIALPOWERUP_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOMorvath, ZOSOMORVATH_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetHealthRechargeRate, ZOSOSETHEALTHRECHARGERATE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOSetEnergyRechargeRate, ZOSOSETENERGYRECHARGERATE_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSODisableRespawnTrigger, ZOSODISABLERESPAWNTRIGGER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOEnableRespawnTrigger, ZOSOENABLERESPAWNTRIGGER_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSODisableSpawnPoint, ZOSODISABLESPAWNPOINT_MEMBERS)
ZREFL_DEFINE_CLASS(ZOSOEnableSpawnPoint, ZOSOENABLESPAWNPOINT_MEMBERS)
ZREFL_DEFINE_RECORD(ZOSOSkirmishSpawnBotPlayerPowerup, ZOSOSKIRMISHSPAWNBOTPLAYERPOWERUP_MEMBERS)

namespace
{
// Checked downcast: an object of another class becomes null instead of a bad pointer, so callers
// need only one null test for both a wrong class and a failed lookup. T must have a reflected
// sClass.
template <class T>
T* As(ZOObject* inObject)
{
  return ZFIsOfClass(inObject, T::sClass) ? static_cast<T*>(inObject) : nullptr;
}

SkirmishShip* TargetShip(ZOStrudelOperation* inOperation, ZCStrudelEnvironment* ioEnvironment)
{
  return As<SkirmishShip>(ReadObject(inOperation, ioEnvironment, u"TargetShip"));
}

SkirmishLocalHumanBrain* LocalHumanBrainOf(ZOAvatar* inAvatar)
{
  // mBrain is an interface, so its owning object is fetched first; the class check in As works on
  // objects. A missing avatar or brain falls through as null.
  ZOObject* brain = inAvatar && inAvatar->mBrain ? inAvatar->mBrain->GetInterfaceOwner() : nullptr;
  return As<SkirmishLocalHumanBrain>(brain);
}

// Null when the avatar is of another class or has no logic set, so callers must test the result
// before calling through it.
SkirmishAvatarLogicInterface* AvatarLogicOf(ZOAvatar* inAvatar)
{
  SkirmishAvatar* avatar = As<SkirmishAvatar>(inAvatar);
  return avatar ? avatar->mSkirmishAvatarLogic : nullptr;
}

// The faction message to one avatar's brain.
void SendFactionMessage(ZOAvatar* inAvatar, bool inLocalOnly, const ZUString& inText, ZOObject* inSound,
                        int32 inPriority)
{
  if (!inAvatar)
    return;
  // The local route needs the concrete brain object on this machine. An avatar without one, such
  // as a bot, is skipped without an error.
  if (inLocalOnly)
  {
    if (SkirmishLocalHumanBrain* brain = LocalHumanBrainOf(inAvatar))
      brain->SetFactionMessage(inText, inSound, inPriority);
    return;
  }
  // A proxy's interface sends the call to the player's machine; bots have no such interface.
  if (SkirmishLocalHumanBrainInterface* pilot = ZFGetHumanBrainInterface(inAvatar))
    pilot->SetFactionMessage(inText, inSound, inPriority);
}

void ShowRetiredWarning(const ZChar* inName)
{
  const ZUString text =
      ZUString::Format(u"The Strudel %ls is now deprecated.  Please use ToggleEntity instead.", inName);
  ZFShowMessageBox(text.GetCString(), nullptr, 0);
}

void WarnOnLoad(ZOObject* inOperation, const ZChar* inName)
{
  // Templates are left out so that only loaded instances warn, and nothing is shown during shader
  // usage caching, where a message box would interrupt the run.
  if (!inOperation->IsTemplate() && !gIsCachingShaderUsage)
    ShowRetiredWarning(inName);
}
} // namespace

// Turns a template into the index kept in gLastSelectedShipIndex. The first matching test wins,
// and mIsBomber comes before the class tests, so a ship with that flag gives 1 whatever its class.
// A support ship without the flag fails the bomber and flagship tests and gives 3. The result 0
// means a fighter, but also null or an object that is no SkirmishShip, so it can't be used to
// detect a bad template.
int32 ZFSelectedShipIndexOf(ZOObject* inTemplate)
{
  SkirmishShip* ship = As<SkirmishShip>(inTemplate);
  if (!ship)
    return 0;
  if (ship->mIsBomber)
    return 1;
  if (ZFIsOfClass(ship, SkirmishFlagShip::sClass))
    return 2;
  if (ZFIsOfClass(ship, SkirmishSupportShip::sClass))
    return 3;
  if (ZFIsOfClass(ship, SkirmishMissileFrigate::sClass))
    return 4;
  return 0;
}

// ---- Messages and visibility ----

void ZOSOSetFactionMessage::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // Pin values take precedence over the operation's own members, and text and sound fall back
  // separately: a script may supply the text and still get mSound.
  ZUString text = ReadString(this, ioEnvironment, u"Message");
  ZOObject* sound = ReadObject(this, ioEnvironment, u"Sound");
  if (text.GetStringLength() == 0)
    text = mMessage;
  if (!sound)
    sound = mSound;
  // This runs after the fallback, so a pin object that is not a ZOSound silences the message
  // rather than bringing mSound back. The text is still sent.
  if (!ZFIsOfClass(sound, ZOSound::sClass))
    sound = nullptr;
  // A message for other machines must start on the authority. The local-only form passes this test
  // anywhere, because it touches only brains on this machine.
  if (!mLocalOnly && !ZFIsAuthority())
  {
    ZFScriptDesignerError(u"Attempting to set the faction message from a client, don't do this!");
    return;
  }
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  if (!logic)
    return;
  const int32 teams = logic->mTeams.GetLength();
  // Factions count from 1, so the highest valid number equals the team count. With 2 teams,
  // faction 2 passes and reads index 1 below, while faction 3 stops here. This check is what keeps
  // mTeams[mFaction - 1] in range.
  if (teams < mFaction)
  {
    ZFScriptDesignerError(
        ZUString::Format(u"Trying to send a message to Faction %d, but we only have %d teams", mFaction, teams)
            .GetCString());
    return;
  }
  const bool localOnly = mLocalOnly != 0;
  // Captures by reference, which works because the lambda is only called before this function
  // returns. Empty team slots are skipped.
  auto sendToTeam = [&](ZOTeam* inTeam) {
    if (!inTeam)
      return;
    // A message may change nothing about the teams, but walk a copy all the same.
    const ZUArray<ZOAvatar*> members = inTeam->mMembers;
    for (ZOAvatar* member : members)
      SendFactionMessage(member, localOnly, text, sound, mPriority);
  };
  // A positive faction picks one team and 0 walks them all. A negative number passes the range
  // check above but matches neither branch, so nothing is sent.
  if (mFaction > 0)
    sendToTeam(logic->mTeams[mFaction - 1]);
  else if (mFaction == 0)
    for (ZOTeam* team : logic->mTeams)
      sendToTeam(team);
}

void ZOSOSetPlayerMessage::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  SkirmishShip* ship = TargetShip(this, ioEnvironment);
  // Gives null for a ship with no avatar, a bot, or a pilot without a local human brain here, and
  // then nothing is shown.
  SkirmishLocalHumanBrain* brain = ship ? LocalHumanBrainOf(ship->mAvatar) : nullptr;
  if (!brain)
    return;
  // The pin holds a localisation key, not the text to display, unlike the "Message" pin of the
  // faction message.
  const ZUString key = ReadString(this, ioEnvironment, u"Message");
  // Localised keys: <DataText>
  brain->SetPlayerMessageWithString(gIniCache.GetLocalizedString(key.GetCString()));
}

void ZOSOSetEntityVisibility::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZEEntity* entity = ReadEntity(this, ioEnvironment, u"Target");
  if (!entity)
    return;
  entity->SetInvisible(mIsInvisible);
  // Replication is requested after the local change and only by the host, for an entity marked as
  // replicating. Elsewhere the change stays on this machine.
  if (entity->mShouldReplicate && ZFIsHost())
    entity->ReplicateMemberVar(ZUID(u"mInvisible", 1), true);
}

// ---- Ship abilities (this machine only) ----

void ZOSOFormationControl::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>*)
{
  SkirmishShip* ship = TargetShip(this, ioEnvironment);
  if (!ship)
    return;
  // The designer error does not stop the operation: mCanJoinFormations is still set to 1 below.
  if (inInput != 1)
    ZFScriptDesignerError(u"Formations are currently disabled, but strudel is trying to turn them on.");
  ship->mCanJoinFormations = inInput == 1 ? 0 : 1;
}

void ZOSOFiringControl::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>*)
{
  // Mind the polarity in this group. mFiringDisabled and mDisableShipMovement are prohibitions, so
  // input 1 sets them to 1; the boost, pickup, eject and formation fields are permissions, so
  // input 1 sets them to 0.
  if (SkirmishShip* ship = TargetShip(this, ioEnvironment))
    ship->mFiringDisabled = inInput == 1 ? 1 : 0;
}

void ZOSOBoostControl::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>*)
{
  // A permission field: input 1 clears it, and every other input number sets it.
  if (SkirmishShip* ship = TargetShip(this, ioEnvironment))
    ship->mEnableBoostMode = inInput == 1 ? 0 : 1;
}

void ZOSOFlyingControl::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>*)
{
  if (SkirmishShip* ship = TargetShip(this, ioEnvironment))
    ship->mDisableShipMovement = inInput == 1 ? 1 : 0;
}

void ZOSOSpecialPickupControl::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>*)
{
  if (SkirmishShip* ship = TargetShip(this, ioEnvironment))
    ship->mCanGrabPickups = inInput == 1 ? 0 : 1;
}

void ZOSOEjectControl::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32 inInput, ZUArray<int32>*)
{
  if (SkirmishShip* ship = TargetShip(this, ioEnvironment))
    ship->mCanEject = inInput == 1 ? 0 : 1;
}

// ---- Ship templates and the ship selection ----

void ZFSetPilotShipTemplate(SkirmishLocalHumanBrain* ioBrain, ZOObject* inTemplate)
{
  if (!ioBrain)
    return;
  SkirmishShip* ship = As<SkirmishShip>(inTemplate);
  // Stored even when null, so a template of the wrong class clears the pilot's earlier choice.
  // gLastSelectedShipIndex is left alone in that case and keeps the last real ship kind.
  ioBrain->mDesiredShipTemplate = ship;
  if (ship)
    gLastSelectedShipIndex = ZFSelectedShipIndexOf(ship);
}

void ZOSOSetShipTemplate::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZFSetPilotShipTemplate(As<SkirmishLocalHumanBrain>(ReadObject(this, ioEnvironment, u"Target")),
                         ReadObject(this, ioEnvironment, u"Template"));
}

void ZOSOLoadSkirmishShip::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  // The text may come from anywhere: only a plain "Container.Object" name is looked up.
  ZOObject* object = ZFStrudelTextToObject(ReadString(this, ioEnvironment, u"InTemplate"));
  // Written on every run: a name that finds nothing, or finds something other than a ship, puts
  // null in "OutObject" rather than leaving an older result there.
  WriteObject(this, ioEnvironment, u"OutObject", As<SkirmishShip>(object));
}

void ZOSOSignalUIClosed::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  ZFSignalShipSelectionClosed(As<SkirmishLocalHumanBrain>(ReadObject(this, ioEnvironment, u"Target")));
}

// Closes the selection for one pilot and hands the template chosen earlier to whoever spawns the
// ship. The choice may be null if none was made, and it is passed on as it is.
void ZFSignalShipSelectionClosed(SkirmishLocalHumanBrain* brain)
{
  if (!brain)
    return;
  brain->mCurrentlyShipSelecting = 0;
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  // In survival the game logic is given the template as well as the avatar logic below. The mode
  // flag alone is not enough; the class is checked before the cast.
  if (logic && logic->mInSurvivalMode)
    if (SkirmishSurvivalGameLogic* survival = As<SkirmishSurvivalGameLogic>(logic))
      survival->SetPlayerShipTemplate(brain->mDesiredShipTemplate);
  // An avatar without avatar logic gets nothing.
  if (SkirmishAvatarLogicInterface* avatarLogic = AvatarLogicOf(brain->mAvatar))
    avatarLogic->SetShipToSpawn(brain->mDesiredShipTemplate);
  // Settings are loaded only for a controller id from 0 to kControllerCount - 1, so a brain with a
  // negative id, or one past the end, skips the load.
  if (gProfileManager && brain->mControllerId >= 0 &&
      brain->mControllerId < ZUPlatformProfileSettingsManager::kControllerCount)
    gProfileManager->GetSettingsManager()->LoadSettings(brain->mControllerId);
}

// ---- Objects ----

void ZOSOLockCaptureVolume::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  if (ZECaptureVolume* volume = As<ZECaptureVolume>(ReadObject(this, ioEnvironment, u"VolumeToLock")))
    volume->SetLocked(true);
}

void ZOSOUnLockCaptureVolume::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  if (ZECaptureVolume* volume = As<ZECaptureVolume>(ReadObject(this, ioEnvironment, u"VolumeToUnlock")))
    volume->SetLocked(false);
}

void ZOSOToggleFlagInventoryObjectDepot::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  SkirmishFlagInventoryObjectDepot* depot =
      As<SkirmishFlagInventoryObjectDepot>(ReadObject(this, ioEnvironment, u"FlagDepotToToggle"));
  if (!depot)
    return;
  // The direction comes from the depot's own state, not from the input that fired, so a script
  // can't force one state without knowing the current one.
  if (depot->mIsActive)
    depot->Deactivate();
  else
    depot->Activate();
}

void ZOSOSetHackShipSelectScreenOffset::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*) {}

// ---- Recharge rates ----

SkirmishShip* ZOSOSetHealthRechargeRate::GetTargetShip(ZCStrudelEnvironment* ioEnvironment)
{
  // The ship is reached from the brain through its avatar's main entity, so a pilot whose main
  // entity is not a SkirmishShip gives null and the operation does nothing.
  ZOLocalBrain* brain = As<ZOLocalBrain>(ReadObject(this, ioEnvironment, u"inPlayerBrain"));
  ZOAvatar* avatar = brain ? brain->mAvatar : nullptr;
  return avatar ? As<SkirmishShip>(avatar->mMainEntity) : nullptr;
}

float ZOSOSetHealthRechargeRate::ChooseRate(float inCurrentRate, float inTemplateRate) const
{
  // With toggling on, mRechargeRate 5 and a template rate of 2, a ship at 2 gets 5 and a ship at 5
  // gets 2. The comparison is exact, so a ship at any other rate, say 3, gets 5 first. With
  // toggling off the result is mRechargeRate every time.
  return mToggleWithOriginalRate && inCurrentRate == mRechargeRate ? inTemplateRate : mRechargeRate;
}

// Applied to both the live ship and its template, so one override switches the whole operation to
// another rate. The argument must not be null.
float& ZOSOSetHealthRechargeRate::RateOf(SkirmishShip* inShip) const
{
  return inShip->mHealthRegen;
}

void ZOSOSetHealthRechargeRate::SendRate(SkirmishShip* inShip, float inRate) const
{
  // The new rate goes through the avatar logic instead of being written to the ship here; a ship
  // whose avatar has none keeps its rate.
  if (SkirmishAvatarLogicInterface* avatarLogic = AvatarLogicOf(inShip->mAvatar))
    avatarLogic->SetHealthRegenRate(inRate);
}

// Together with SendRate this is all the energy version changes; pins, toggling and template
// lookup are inherited. The two overrides must stay paired, or the rate compared would not be the
// rate sent.
float& ZOSOSetEnergyRechargeRate::RateOf(SkirmishShip* inShip) const
{
  return inShip->mEnergyRegeneration;
}

void ZOSOSetEnergyRechargeRate::SendRate(SkirmishShip* inShip, float inRate) const
{
  if (SkirmishAvatarLogicInterface* avatarLogic = AvatarLogicOf(inShip->mAvatar))
    avatarLogic->SetEnergyRegenRate(inRate);
}

void ZOSOSetHealthRechargeRate::DoTheStrudel(ZCStrudelEnvironment* ioEnvironment, int32, ZUArray<int32>*)
{
  SkirmishShip* ship = GetTargetShip(ioEnvironment);
  if (!ship)
    return;
  SkirmishShip* shipTemplate = As<SkirmishShip>(ship->mTemplate);
  // Without a usable template both candidates equal mRechargeRate, so toggling has no effect and
  // the ship simply gets that rate.
  const float templateRate = shipTemplate ? RateOf(shipTemplate) : mRechargeRate;
  SendRate(ship, ChooseRate(RateOf(ship), templateRate));
}

// ---- Powerups and the Morvath scenario ----

void ZOSOGiveSpecialPowerUp::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  if (!gUniverse)
    return;
  // Loops over a copy, so a gift that changes the list of local players can't disturb the
  // iteration.
  const ZUArray<ZOAvatar*> players = gUniverse->mLocalPlayerAvatars;
  for (ZOAvatar* player : players)
    if (SkirmishAvatarLogicInterface* avatarLogic = AvatarLogicOf(player))
      avatarLogic->GiftGambitPowerup(mPowerupToGive);
}

void ZOSOMorvath::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  // Being neither host nor client is how single player is recognised. The changes below are
  // written straight to the ship and its guns, with no replication.
  if (ZFIsHost() || ZFIsClient() || !gUniverse)
    return;
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  if (ZFIsOfClass(logic, SkirmishSurvivalGameLogic::sClass))
    return;
  ZOAvatar* player = gUniverse->GetFirstLocalPlayerAvatar();
  SkirmishShip* ship = player ? As<SkirmishShip>(player->mMainEntity) : nullptr;
  // The flag lives on the ship, so a new ship can be boosted again. An escape pod is refused
  // without being marked.
  if (!ship || ship->mHasActivatedMorvath || ZFIsOfClass(ship, EscapePod::sClass))
    return;
  // Set before the boosts because they multiply current values: a second run on the same ship
  // would raise energy regeneration to 16 times its start instead of 4.
  ship->mHasActivatedMorvath = 1;
  ship->mEnergyRegeneration *= 4.0f;
  ship->mHealthRegen *= 2.0f;

  ZOInventoryObject* weapon = ship->mInventory.GetActiveItem(0);
  if (SkirmishGun* gun = As<SkirmishGun>(weapon))
  {
    // The firing intervals are set to fixed values, unlike the multiplied rates, so the result
    // does not depend on the gun's earlier level.
    gun->mTimeBetweenShots = 0.1f;
    if (SkirmishFighterGun* fighterGun = As<SkirmishFighterGun>(weapon))
    {
      fighterGun->mTimeBetweenMissileFires = 0.2f;
    }
    else if (ZFIsOfClass(weapon, SkirmishSupportBeamGun::sClass))
    {
      // The active weapon only selects this branch. The levels changed belong to the gun in the
      // support ship's mBeamGun, and nothing happens if either cast gives null.
      SkirmishSupportShip* support = As<SkirmishSupportShip>(ship);
      SkirmishSupportBeamGun* beamGun = support ? As<SkirmishSupportBeamGun>(support->mBeamGun) : nullptr;
      if (beamGun)
      {
        // Taken by reference so the edits reach the stored levels. Every level is boosted, so the
        // gain holds when the gun changes level.
        for (BeamGunLevel& level : beamGun->mBeams)
        {
          level.mCostToFirePerSecond *= 0.25f;
          // Both radii grow by the same factor, which keeps their proportion: 100 to lock and 120
          // to lose it become 200 and 240.
          level.mRadiusOfLock *= 2.0f;
          level.mRadiusToLoseLock *= 2.0f;
          // Lists addresses so that the loop writes to the fields themselves; a list of values
          // would scale copies. A new harm or heal field must be added here to be scaled. A harm
          // of 10 becomes 40 while a cost of 8 per second drops to 2.
          for (ZPFloat* value :
               {&level.mHarmEnergyBomber, &level.mHarmEnergyEscapePod, &level.mHarmEnergyFighter,
                &level.mHarmEnergyFlagship, &level.mHarmEnergySupport, &level.mHarmHealthAsteroids,
                &level.mHarmHealthAssaultTarget, &level.mHarmHealthBomber, &level.mHarmHealthEscapePod,
                &level.mHarmHealthFighter, &level.mHarmHealthFlagship, &level.mHarmHealthSupport,
                &level.mHealEnergyBomber, &level.mHealEnergyEscapePod, &level.mHealEnergyFighter,
                &level.mHealEnergyFlagship, &level.mHealEnergySupport, &level.mHealHealthBomber,
                &level.mHealHealthEscapePod, &level.mHealHealthFighter, &level.mHealHealthFlagship,
                &level.mHealHealthSupport})
            *value *= 4.0f;
        }
      }
    }
  }
  // Outside the weapon block, so the message also appears for a ship whose active item is no
  // SkirmishGun; its regeneration was still raised.
  if (SkirmishLocalHumanBrain* brain = LocalHumanBrainOf(player))
    brain->ShowMessage(gIniCache.GetLocalizedString(u"Morvath"));
}

// ---- Retired ----

void ZOSODisableRespawnTrigger::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  // Firing warns every time, without the template and shader caching checks that loading makes.
  ShowRetiredWarning(u"DisableRespawnTrigger");
}

void ZOSODisableRespawnTrigger::PostLoad()
{
  // The warning comes before the base class finishes loading and does not replace it; the base
  // call must stay.
  WarnOnLoad(this, u"DisableRespawnTrigger");
  ZOStrudelOperation::PostLoad();
}

void ZOSOEnableRespawnTrigger::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ShowRetiredWarning(u"EnableRespawnTrigger");
}

void ZOSOEnableRespawnTrigger::PostLoad()
{
  WarnOnLoad(this, u"EnableRespawnTrigger");
  ZOStrudelOperation::PostLoad();
}

void ZOSODisableSpawnPoint::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  // The generators listed on the operation are not touched; only the message box appears.
  ShowRetiredWarning(u"DisableSpawnPoint");
}

void ZOSODisableSpawnPoint::PostLoad()
{
  WarnOnLoad(this, u"DisableSpawnPoint");
  ZOStrudelOperation::PostLoad();
}

void ZOSOEnableSpawnPoint::DoTheStrudel(ZCStrudelEnvironment*, int32, ZUArray<int32>*)
{
  ShowRetiredWarning(u"EnableSpawnPoint");
}

void ZOSOEnableSpawnPoint::PostLoad()
{
  // Warns once for each instance loaded, so a level holding several of these shows several boxes.
  WarnOnLoad(this, u"EnableSpawnPoint");
  ZOStrudelOperation::PostLoad();
}
