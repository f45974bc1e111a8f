// The pilot's messages: the player message line, the faction message queue with its clip and
// sounds, the XP, kill, death and assist pop-ups, the held special powerup, the permanent pickups,
// and what kills and deaths add to the profile's statistics and achievements. A message may come
// from any peer: its text is kept to a bounded length and the queues to a bounded count, so that
// no caller can grow the HUD's state without end.
#include "velmora/ships/PilotMessages.h"

#include <cstdint>

#include "engine/audio/AudioDriver.h"
#include "engine/audio/Sounds.h"
#include "engine/ui/VectorGraphicsInstances.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"
#include "velmora/objects/GameObjects.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/GambitPowerups.h"
#include "velmora/rules/Pickups.h"
#include "velmora/rules/SkirmishDeathMatchGameLogic.h"
#include "velmora/rules/SkirmishGameLogic.h"
#include "velmora/ships/PilotClips.h"
#include "velmora/ships/SkirmishShip.h"

namespace
{
const ZUID& FactionMessageClipName()
{
  static const ZUID name(u"iFactionMSG", 1);
  return name;
}

// Only a sound object plays; anything else a caller names is dropped.
ZOObject* SoundOrNull(ZOObject* inSound)
{
  return inSound && ZODerivedSound::sClass && inSound->IsOfClass(ZODerivedSound::sClass) ? inSound : nullptr;
}

void PlayFlat(ZOObject* inSound)
{
  if (gAudioDriver && SoundOrNull(inSound))
    gAudioDriver->PlaySound(inSound, 1.0f, 1.0f, 1);
}
}  // namespace

ZUString ZFCutPilotMessage(const ZUString& inText)
{
  const int32 length = inText.GetStringLength();
  if (length <= kPilotMessageMaxUnits)
    return inText;
  int32 keep = kPilotMessageMaxUnits;
  // Never keep half of a surrogate pair.
  const ZChar last = inText.GetCString()[keep - 1];
  if (last >= 0xD800 && last <= 0xDBFF)
    --keep;
  return ZUString(inText.GetCString(), keep);
}

ZPInt SkirmishLocalHumanBrain::SetPlayerMessage(ZPInt inCode)
{
  // Localised keys: Contested, Capturing
  if (inCode == 0)
    mPlayerMessage = gIniCache.GetLocalizedString(u"Contested");
  else if (inCode == 1)
    mPlayerMessage = gIniCache.GetLocalizedString(u"Capturing");
  else
    mPlayerMessage = ZUString();
  return 0;
}

ZPInt SkirmishLocalHumanBrain::SetPlayerMessageWithString(const ZUString& inString)
{
  mPlayerMessage = ZFCutPilotMessage(inString);
  return 0;
}

ZPInt SkirmishLocalHumanBrain::ClearPlayerMessage()
{
  mPlayerMessage = ZUString();
  return 0;
}

ZPInt SkirmishLocalHumanBrain::SetFactionMessage(const ZUString& inString, ZOObject* inSound, ZPInt inPriority)
{
  ZCSoundMessageRecord record;
  record.mPriority = inPriority;
  record.mMessage = ZFCutPilotMessage(gIniCache.GetLocalizedString(ZFCutPilotMessage(inString).GetCString()));
  record.mTimeReceived = gGameTime;
  record.mSoundToPlay = SoundOrNull(inSound);
  if (mQueuedFactionMessages.GetLength() < kFactionMessageQueueMax)
  {
    mQueuedFactionMessages.Append(record);
    return 0;
  }
  // A full queue keeps the messages that would be shown first: the new one takes the place of
  // the last queued of the highest priority number, when it comes before that one.
  int32 worst = 0;
  for (int32 i = 1; i < mQueuedFactionMessages.GetLength(); ++i)
    if (mQueuedFactionMessages[i].mPriority >= mQueuedFactionMessages[worst].mPriority)
      worst = i;
  if (inPriority < mQueuedFactionMessages[worst].mPriority)
  {
    mQueuedFactionMessages.RemoveAt(worst);
    mQueuedFactionMessages.Append(record);
  }
  return 0;
}

void SkirmishLocalHumanBrain::UpdateFactionMessages()
{
  ZUVGSpriteInstanceData* clip = ZFFindHUDClip(mHUDScreen, FactionMessageClipName());
  int32 best = -1;
  for (int32 i = 0; i < mQueuedFactionMessages.GetLength(); ++i)
    if (best < 0 || mQueuedFactionMessages[i].mPriority < mQueuedFactionMessages[best].mPriority)
      best = i;
  if (best < 0)
  {
    if (clip && ZFClipFrame(clip) == kFactionMessageOpenFrame)
      ZFClipGoToAndPlay(clip, kFactionMessageOpenFrame + 1);
    return;
  }
  const ZCSoundMessageRecord& record = mQueuedFactionMessages[best];
  if (clip && ZFClipFrame(clip) < kFactionMessageOpenFrame)
    ZFClipPlay(clip);
  if (!(mFactionMessage == record.mMessage))
  {
    // Counted from when the clip will be fully open; without the clip, from now.
    const float opening =
        clip ? static_cast<float>(kFactionMessageOpenFrame - ZFClipFrame(clip)) * ZFClipSecondsPerFrame(clip) : 0.0f;
    mFactionMessageStartTime = opening + gGameTime;
    mFactionMessage = record.mMessage;
    PlayFlat(record.mSoundToPlay);
  }
  if (gGameTime > mFactionMessageStartTime + mFactionMessageDuration)
  {
    for (int32 i = mQueuedFactionMessages.GetLength() - 1; i >= 0; --i)
      if (mQueuedFactionMessages[i].mMessage == mFactionMessage)
      {
        mQueuedFactionMessages.RemoveAt(i);
        break;
      }
    mFactionMessage = ZUString();
  }
}

void SkirmishLocalHumanBrain::ShowMessage(const ZUString& inText)
{
  // The HUD's script takes the queued texts one by one; a flood beyond what it could show is
  // dropped rather than kept.
  if (mPendingBrainMessages.GetLength() >= kFactionMessageQueueMax)
    return;
  ZOLocalBrain::ShowMessage(ZFCutPilotMessage(inText));
  static const ZUID popUpName(u"iPopUpXP", 1);
  ZUVGSpriteInstanceData* popUp = ZFFindHUDClip(mHUDScreen, popUpName);
  if (!popUp || (mPendingBrainMessages.GetLength() > 0 && ZFClipIsPlaying(popUp)))
    return;
  ZFClipGoToAndPlay(popUp, 1);
}

// ---- Pop-ups and statistics ----

namespace
{
bool IsPerShipIndex(ZPInt inType)
{
  return inType >= 0 && inType < 6;
}

// The game logic, while it runs and is not ending; null otherwise.
ZOGameLogic* RunningGameLogic()
{
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  return logic && !logic->mIsInEndingSequence && logic->mGameStage == 1 ? logic : nullptr;
}

bool IsSurvival(const ZOGameLogic* inLogic)
{
  return inLogic && inLogic->mInSurvivalMode;
}

void PlayClip(ZOUIScreen* inHUD, const ZChar* inName)
{
  ZFClipPlay(ZFFindHUDClip(inHUD, ZUID(inName, 1)));
}

// The localised format with the player's name as its only argument: a name from the network is
// never read as a format.
ZUString WithPlayerName(const ZChar* inKey, const ZOAvatar* inAvatar)
{
  const ZUString format = gIniCache.GetLocalizedString(inKey);
  return ZUString::Format(format.GetCString(), inAvatar->mPlayerName.GetCString());
}
}  // namespace

ZPInt SkirmishLocalHumanBrain::HandleKilledAnEntity(ZEEntity* inEntityKilled, ZOAvatar* inKilledAvatar,
                                                    ZPInt inKilledShipType, ZPInt inKillerShipType)
{
  if (gAudioDriver && mKilledSomeoneSound && inEntityKilled && inEntityKilled->IsOfClass(SkirmishShip::sClass))
    PlayFlat(mKilledSomeoneSound);
  ZOGameLogic* logic = RunningGameLogic();
  if (!logic)
    return 0;
  const bool survival = IsSurvival(logic);
  PlayClip(mHUDScreen, u"iPopUpKills");
  if (inKilledAvatar)
  {
    // Localised keys: Kill
    if (!survival)
      ShowMessage(WithPlayerName(u"Kill", inKilledAvatar));
    if (!inKilledAvatar->IsHumanControlled())
      mPermaStats.mKillsOfBot += 1;
  }
  const bool killerCounts = IsPerShipIndex(inKillerShipType);
  if (inKilledShipType == ESST_NoShip || survival)
  {
    if (killerCounts)
      mPermaStats.mPerShipStats[inKillerShipType].mTurretsDestroyed += 1;
    return 0;
  }
  if (inKilledShipType == ESST_EscapePod && mPermaStats.GetTotalEscapePodKills() == 49)
    UnlockAchievement(8);
  // A killer or victim outside the six ship types has no per-ship counter.
  if (killerCounts && IsPerShipIndex(inKilledShipType))
    mPermaStats.mPerShipStats[inKillerShipType].mKillsOf[inKilledShipType] += 1;
  mTotalKillsInGame += 1;
  if (inKillerShipType == ESST_MissileFrigate)
  {
    bool everyType = true;
    for (ZPUInt kills : mPermaStats.mPerShipStats[ESST_MissileFrigate].mKillsOf)
      everyType = everyType && kills > 0;
    if (everyType)
      UnlockAchievement(14);
  }
  SkirmishShip* ship = GetShip();
  if (ship && ship->mShouldUseInvulnerableMaterial)
  {
    if (mKillsWhileInvulnerable == 2)
      UnlockAchievement(11);
    mKillsWhileInvulnerable += 1;
  }
  if (!mPermaStats.mHasAcademyGraduate && mPermaStats.HasScoredKillWithEveryShip())
  {
    UnlockAchievement(1);
    mPermaStats.mHasAcademyGraduate = 1;
  }
  if (logic->mClass == SkirmishDeathMatchGameLogic::sClass)
  {
    // The count comes from the profile and may hold any value: at the top it stays.
    const int32 before = mPermaStats.mDeathmatchKills;
    if (before < INT32_MAX)
      mPermaStats.mDeathmatchKills += 1;
    if (before < 250 && mPermaStats.mDeathmatchKills >= 250)
      UnlockAchievement(4);
  }
  if (!survival)
    mKillStreakInMP += 1;
  return 0;
}

ZPInt SkirmishLocalHumanBrain::HandleKilledBy(ZOAvatar* inKillerAvatar, ZPInt inKillerShipType, ZPInt inMyOldShipType)
{
  ZOGameLogic* logic = RunningGameLogic();
  if (!logic)
    return 0;
  PlayClip(mHUDScreen, u"iPopUpDeaths");
  if (inKillerAvatar)
  {
    // Localised keys: Killed
    if (!IsSurvival(logic))
      ShowMessage(WithPlayerName(u"Killed", inKillerAvatar));
    if (!inKillerAvatar->IsHumanControlled())
      mPermaStats.mDeathsByBot += 1;
  }
  if (IsPerShipIndex(inMyOldShipType) && IsPerShipIndex(inKillerShipType))
    mPermaStats.mPerShipStats[inMyOldShipType].mDeathsBy[inKillerShipType] += 1;
  mTotalDeathsInGame += 1;
  if (mKillStreakInMP > 0 && static_cast<ZPUInt>(mKillStreakInMP) > mPermaStats.mLongestKillStreakInMP)
    mPermaStats.mLongestKillStreakInMP = static_cast<ZPUInt>(mKillStreakInMP);
  mKillStreakInMP = 0;
  return 0;
}

ZPInt SkirmishLocalHumanBrain::HandleAssistKillAnEntity(ZOAvatar* inAssistedAvatar)
{
  if (!inAssistedAvatar || IsSurvival(ZFGetCurrentGameLogic()))
    return 0;
  // Localised keys: Assist
  ShowMessage(WithPlayerName(u"Assist", inAssistedAvatar));
  return 0;
}

ZPInt SkirmishLocalHumanBrain::HandlePowerupReceived(ZOObject* inGambitPowerup)
{
  ZFPrintf(gTextWriter, u"In SkirmishLocalHumanBrain::HandlePowerupReceived() with powerup: %ls",
           inGambitPowerup ? ZOObject::GetName(inGambitPowerup).GetCString() : u"None!");
  if (!mHUDScreen)
    return 0;
  static const ZUID iconsName(u"iIcons", 1);
  ZUVGSpriteInstanceData* icons = ZFFindHUDClip(mHUDScreen, iconsName);
  if (!inGambitPowerup)
  {
    if (mCurrentGBPickup && mCurrentGBPickup->IsOfClass(SkirmishGambitPowerup::sClass))
      static_cast<SkirmishGambitPowerup*>(mCurrentGBPickup)->AddToPickupStats(&mPermaStats);
    if (ZFClipFrame(icons) > 1)
      ZFClipPlayFromLabel(icons, ZUID(u"Used", 1));
    mCurrentGBPickup = nullptr;
    return 0;
  }
  if (!inGambitPowerup->IsOfClass(SkirmishGambitPowerup::sClass))
    return 0;
  SkirmishGambitPowerup* powerup = static_cast<SkirmishGambitPowerup*>(inGambitPowerup);
  mCurrentGBPickup = powerup;
  if (icons)
  {
    icons->SetCurrentFrame(2);
    ZFClipGoToAndPlay(icons, 3);
    ZUVGSpriteInstanceData* icon = ZFFindClipChild(icons, ZUID(u"iIcon", 1));
    const int32 frame = icon && icon->mSprite ? icon->mSprite->FindFrameIndexByLabel(powerup->mID) : -1;
    if (frame >= 0)
      ZFClipShowFrame(icon, frame);
  }
  PlayFlat(powerup->mPickupSound);
  const PerProfileStats& stats = mPermaStats;
  const bool firstSpecial = stats.mAstralBlastCount == 0 && stats.mQuantumTorpeodCount == 0 &&
                            stats.mWingmanCount == 0 && stats.mCloakCount == 0 && stats.mInvincibilityCount == 0;
  if (firstSpecial && ZFGameSupportsHints())
  {
    const bool commonHintShows =
        mHint.GetStringLength() > 0 || ZFClipFrame(ZFFindHUDClip(mHUDScreen, ZUID(u"iHintCommon", 1))) != 0;
    if (commonHintShows)
      mShouldDisplaySpecialWeaponHintWhenNextAble = 1;
    else
      ShowSpecialWeaponHint();
  }
  return 0;
}

ZPInt SkirmishLocalHumanBrain::HandleRandomPickupReceived(ZOObject* inPermaPowerup, ZPInt inNewPickupCount)
{
  SkirmishShip* ship = GetShip();
  if (!mAvatar || !mAvatar->mMainEntity || !inPermaPowerup || !inPermaPowerup->IsOfClass(PermaPowerup::sClass))
    return 0;
  PermaPowerup* powerup = static_cast<PermaPowerup*>(inPermaPowerup);
  mRandomPickupName = powerup->mName;
  mRandomPickupCount = inNewPickupCount;
  // Localised keys: WeaponPowerupMessage
  if (inNewPickupCount == 2 || inNewPickupCount == 4 || inNewPickupCount == 6 || inNewPickupCount == 8)
    ShowMessage(gIniCache.GetLocalizedString(u"WeaponPowerupMessage"));
  PlayFlat(powerup->mPickupSound);
  bool anyCollected = false;
  for (int32 type = 0; type <= 4; ++type)
    anyCollected = anyCollected || mPermaStats.mPerShipStats[type].mCommonPickupsCollected > 0;
  if ((!anyCollected || mShouldShowWeaponHintOnNextHit) && ZFGameSupportsHints())
    mShouldShowWeaponHintOnNextHit = ShowHint(gIniCache.GetLocalizedString(u"WeaponUpgradeHint")) ? 0 : 1;
  const int32 type = ship ? ship->GetShipType() : -1;
  if (IsPerShipIndex(type))
    mPermaStats.mPerShipStats[type].mCommonPickupsCollected += 1;
  return 0;
}

ZPInt SkirmishLocalHumanBrain::HandleUmbriteDroppedOff(ZEEntity* inDropDepot)
{
  if (inDropDepot && inDropDepot->IsOfClass(SkirmishUmbriteDepot::sClass))
    PlayFlat(static_cast<SkirmishUmbriteDepot*>(inDropDepot)->mDropOffSound);
  return 0;
}
