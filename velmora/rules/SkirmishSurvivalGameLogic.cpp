// Survival: lives, spawn invulnerability, scaled enemies, shot accuracy and the chosen ship kind.
#include "velmora/rules/SkirmishSurvivalGameLogic.h"

#include <algorithm>

#include "engine/audio/AudioDriver.h"
#include "engine/world/WorldEngineFace.h"
#include "engine/world/Avatar.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/rules/GameTriggers.h"
#include "velmora/weapons/Projectiles.h"
#include "velmora/weapons/SkirmishGun.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"

ZREFL_DEFINE_RECORD(SkirmishSurvivalStats, SKIRMISHSURVIVALSTATS_MEMBERS)
ZREFL_DEFINE_CLASS(SkirmishSurvivalGameLogic, SKIRMISHSURVIVALGAMELOGIC_MEMBERS)

SkirmishSurvivalGameLogic::SkirmishSurvivalGameLogic()
    : mAIFaction(0), mPlayerFaction(0), mMaxLives(0), mSpawnInvulnerableDuration(0.0f), mMaxNumberOfBots(0),
      mExtraLifeSound(nullptr), mRankRequiredForAchievement(0), mDurationBetweenLightAndTally(0.0f),
      mDurationOfTally(0.0f), mShipBonusMultiplier{0.0f, 0.0f, 0.0f, 0.0f}, mAccuracyBonusMultiplier(0.0f),
      mTallySoundLoop(nullptr), mCurrentScoreLevelForExtraLives(0), mPlayerShipTemplate(nullptr),
      mPlayerShipIndex(0), mCurrentWave(0), mLivesLeft(0), mShouldPlayerSpawnInvul(0), mDoesPlayerHaveTempInvul(0),
      mPlayerSpawned(0.0f), mGameTally(0), mShipTally(0), mTimeTally(0), mAccuracyTally(0), mTotalGameTally(0),
      mTotalShipTally(0), mTotalTimeTally(0), mTotalAccuracyTally(0), mTallyStage(0), mTimeToSwitchStage(0.0f),
      mTallyingSoundSource(nullptr), mLastRankIndex(0), mFlagshipScore(0), mFighterScore(0), mBomberScore(0),
      mMissileScore(0), mIsNewHighScore(0)
{
}

void SkirmishSurvivalGameLogic::SetPlayerShipTemplate(ZEEntity* inTemplate)
{
  mPlayerShipTemplate = inTemplate;
  const bool ship = inTemplate && SkirmishShip::sClass && inTemplate->IsOfClass(SkirmishShip::sClass);
  int32 index = 0;
  const ZChar* label = u"lFighter";
  const ZChar* name = u"Fighter";
  if (inTemplate && SkirmishFlagShip::sClass && inTemplate->IsOfClass(SkirmishFlagShip::sClass))
  {
    index = 2;
    label = u"lFlagship";
    name = u"Flagship";
  }
  else if (inTemplate && SkirmishMissileFrigate::sClass && inTemplate->IsOfClass(SkirmishMissileFrigate::sClass))
  {
    index = 3;
    label = u"lMissile";
    name = u"Missile";
  }
  else if (ship && static_cast<SkirmishShip*>(inTemplate)->mIsBomber)
  {
    index = 1;
    label = u"lBomber";
    name = u"Bomber";
  }
  mPlayerShipIndex = index;
  mLabelToUseForFlashLives = ZUID(label, 1);
  mShipPlayed = gIniCache.GetLocalizedString(name);
}

namespace
{
SkirmishShip* SurvivalShipOf(ZEEntity* inEntity)
{
  return inEntity && SkirmishShip::sClass && inEntity->IsOfClass(SkirmishShip::sClass)
             ? static_cast<SkirmishShip*>(inEntity)
             : nullptr;
}

SkirmishAvatar* SurvivalAvatarOf(ZOAvatar* inAvatar)
{
  return inAvatar && SkirmishAvatar::sClass && inAvatar->IsOfClass(SkirmishAvatar::sClass)
             ? static_cast<SkirmishAvatar*>(inAvatar)
             : nullptr;
}

bool IsHumanShip(ZEEntity* inEntity)
{
  SkirmishShip* ship = SurvivalShipOf(inEntity);
  return ship && ship->mAvatar && ship->mAvatar->IsHumanControlled();
}

ZOAvatar* FirstLocalPlayer()
{
  if (!gUniverse || gUniverse->mLocalPlayerAvatars.IsEmpty())
    return nullptr;
  return gUniverse->mLocalPlayerAvatars[0];
}
}  // namespace

void SkirmishSurvivalGameLogic::PostSectorLoad()
{
  mInSurvivalMode = 1;
  SkirmishGameLogic::PostSectorLoad();
}

void SkirmishSurvivalGameLogic::UpdatePauseMenu()
{
  if (ZFIsGamePaused())
  {
    gSavedTimeScale = gTimeScale;
    gTimeScale = 1.0f;
  }
  else
  {
    gTimeScale = gSavedTimeScale;
    gSavedTimeScale = 1.0f;
  }
  SkirmishGameLogic::UpdatePauseMenu();
}

void SkirmishSurvivalGameLogic::StartGame()
{
  SkirmishGameLogic::StartGame();
  SetIsTimeRunning(false);
  ZOAvatar* player = FirstLocalPlayer();
  if (player)
  {
    player->mCompoundScore = 0;
    player->mScore = 0;
  }
  SkirmishAvatar* avatar = SurvivalAvatarOf(player);
  if (avatar)
    avatar->mPowerupCount = 0;
  mCurrentScoreLevelForExtraLives = 0;
  mTotalGameTally = mTotalShipTally = mTotalTimeTally = mTotalAccuracyTally = 0;
  mGameTally = mShipTally = mAccuracyTally = 0;
  mLivesLeft = mMaxLives;
  if (avatar && mMaxLives > 3)
    avatar->mExtraSurvivalLives = mMaxLives - 3;
}

ZOAvatar* SkirmishSurvivalGameLogic::SpawnAvatar(bool inIsAI, bool inCreateLocalBrain, ZOTeam* inTeam)
{
  (void)inTeam;
  return SkirmishGameLogic::SpawnAvatar(inIsAI, inCreateLocalBrain,
                                        FindTeamByFaction(inIsAI ? mAIFaction : mPlayerFaction));
}

void SkirmishSurvivalGameLogic::ApplySurvivalModifiers(SkirmishShip* inShip)
{
  if (!inShip)
    return;
  inShip->mAirSpeed *= inShip->mSurvivalSpeedModifier;
  inShip->mAirAccel *= inShip->mSurvivalSpeedModifier;
  inShip->mMaxHealth *= inShip->mSurvivalHealthModifier;
  inShip->mHealth *= inShip->mSurvivalHealthModifier;
  inShip->mDamageModifier *= inShip->mSurvivalDamageModifier;
  inShip->SetGunStrength(inShip->mSurvivalWeaponPowerupCount);
  ZOInventoryObject* weapon = inShip->mInventory.GetActiveItem(0);
  // A factor of 0 or below would make the interval infinite or negative: the gun keeps its own.
  if (weapon && SkirmishGun::sClass && weapon->IsOfClass(SkirmishGun::sClass) &&
      inShip->mSurvivalRateOfFireModifier > 0.0f)
    static_cast<SkirmishGun*>(weapon)->mTimeBetweenShots /= inShip->mSurvivalRateOfFireModifier;
}

void SkirmishSurvivalGameLogic::SpawnMainEntity(ZOAvatar* inAvatar, const ZCVector3* inLocation,
                                                const ZCEulerRot* inRotation)
{
  SkirmishGameLogic::SpawnMainEntity(inAvatar, inLocation, inRotation);
  if (!inAvatar || !inAvatar->mMainEntity || inAvatar->IsHumanControlled())
    return;
  mSurvivalStats.mEnemiesSpawned += 1;
  ApplySurvivalModifiers(SurvivalShipOf(inAvatar->mMainEntity));
}

void SkirmishSurvivalGameLogic::OnAvatarScoreChanged(ZOAvatar* inAvatar)
{
  if (!inAvatar || !inAvatar->IsHumanControlled())
    return;
  const ZUArray<ZPInt>* levels[] = {&mFighterScoreLevelsForExtraLives, &mBomberScoreLevelsForExtraLives,
                                    &mFlagshipScoreLevelsForExtraLives, &mMissileScoreLevelsForExtraLives};
  if (mPlayerShipIndex < 0 || mPlayerShipIndex > 3)
    return;
  const ZUArray<ZPInt>& thresholds = *levels[mPlayerShipIndex];
  SkirmishAvatar* avatar = SurvivalAvatarOf(inAvatar);
  while (mCurrentScoreLevelForExtraLives >= 0 && mCurrentScoreLevelForExtraLives < thresholds.GetLength() &&
         inAvatar->mCompoundScore >= thresholds[mCurrentScoreLevelForExtraLives])
  {
    mLivesLeft += 1;
    if (mExtraLifeSound && gAudioDriver)
      gAudioDriver->PlaySound(mExtraLifeSound, 1.0f, 1.0f, 1);
    if (avatar && mLivesLeft > 3)
      avatar->mExtraSurvivalLives = mLivesLeft - 3;
    mCurrentScoreLevelForExtraLives += 1;
  }
}

void SkirmishSurvivalGameLogic::HandleShipDied(ZEEntity* inShip)
{
  SkirmishShip* ship = SurvivalShipOf(inShip);
  if (!ship || !ship->mAvatar || !ship->mAvatar->IsHumanControlled())
    return;
  FireTriggersOfClass(ZOSTPlayerDies::sClass);
  if (mLivesLeft < 1)
  {
    // Without a team of faction 2 the game still ends, naming no winner.
    ZOTeam* enemies = FindTeamByFaction(2);
    HandleGameEnd(4, enemies ? enemies->mTeamName : ZUString(), 2);
    return;
  }
  mLivesLeft -= 1;
  if (SkirmishAvatar* avatar = SurvivalAvatarOf(ship->mAvatar))
    avatar->mExtraSurvivalLives = mLivesLeft > 3 ? mLivesLeft - 3 : 0;
  mShouldPlayerSpawnInvul = 1;
}

void SkirmishSurvivalGameLogic::HandleScorePickup(ZEEntity* inPickup)
{
  if (IsHumanShip(inPickup))
    mSurvivalStats.mScoreCandyPickups += 1;
  SkirmishGameLogic::HandleScorePickup(inPickup);
}

void SkirmishSurvivalGameLogic::HandleGameEnd(int32 inReason, ZUString inWinnerName, int32 inWinnerFaction)
{
  ZOUIScreen* menu = mHostGameEndedMenu;
  mHostGameEndedMenu = nullptr;
  SkirmishGameLogic::HandleGameEnd(inReason, inWinnerName, inWinnerFaction);
  mHostGameEndedMenu = menu;
}

void SkirmishSurvivalGameLogic::Tick()
{
  SkirmishGameLogic::Tick();
  ZOAvatar* player = FirstLocalPlayer();
  SkirmishShip* ship = player ? SurvivalShipOf(player->mMainEntity) : nullptr;
  if (!ship || ship->IsAnyFlags(EOF_IsDestroyed) || ship->IsGarbage())
    return;
  // The engine clock: the match clock stands still for the whole of a survival game.
  if (mDoesPlayerHaveTempInvul && gGameTime > mPlayerSpawned + mSpawnInvulnerableDuration)
  {
    ship->mShouldUseInvulnerableMaterial = 0;
    ship->mIsDamageable = 1;
    ship->UpdateMainMaterial();
    mDoesPlayerHaveTempInvul = 0;
    return;
  }
  if (mShouldPlayerSpawnInvul)
  {
    FireTriggersOfClass(ZOSTPlayerSpawn::sClass);
    ship->mShouldUseInvulnerableMaterial = 1;
    ship->mIsDamageable = 0;
    ship->UpdateMainMaterial();
    mShouldPlayerSpawnInvul = 0;
    mDoesPlayerHaveTempInvul = 1;
    mPlayerSpawned = gGameTime;
  }
}

float SkirmishSurvivalGameLogic::GetAccuracy() const
{
  if (mSurvivalStats.mTriggerID <= 0)
    return 0.0f;
  return static_cast<float>(mSurvivalStats.mShotsHit) / static_cast<float>(mSurvivalStats.mTriggerID);
}

int64 SkirmishSurvivalGameLogic::GetLeaderboardScore(ZOAvatar* inAvatar) const
{
  if (!inAvatar)
    return 0;
  const float s = static_cast<float>(inAvatar->mCompoundScore);
  // A ship index outside the four kinds earns no ship bonus rather than reading past the table.
  const float shipFactor =
      mPlayerShipIndex >= 0 && mPlayerShipIndex < 4 ? mShipBonusMultiplier[mPlayerShipIndex] : 0.0f;
  return static_cast<int64>(inAvatar->mCompoundScore) + static_cast<int64>(s * shipFactor) +
         static_cast<int64>(GetAccuracy() * s * mAccuracyBonusMultiplier);
}

int32 SkirmishSurvivalGameLogic::NextShotTriggerID(ZEEntity* inShip)
{
  if (!IsHumanShip(inShip))
    return -1;
  return mSurvivalStats.mTriggerID++;
}

void SkirmishSurvivalGameLogic::RecordShotHit(ZEEntity* inBullet, ZEEntity* inTarget)
{
  SkirmishShip* target = SurvivalShipOf(inTarget);
  if (!target || IsHumanShip(target) || !inBullet || !SkirmishBullet::sClass ||
      !inBullet->IsOfClass(SkirmishBullet::sClass))
    return;
  const int32 id = static_cast<SkirmishBullet*>(inBullet)->mTriggerID;
  if (id == -1)
    return;
  ZUArray<ZPInt>& ids = mSurvivalStats.mShotHitTriggerIDs;
  int32 at = 0;
  while (at < ids.GetLength() && ids[at] < id)
    ++at;
  if (at < ids.GetLength() && ids[at] == id)
    return;
  ids.InsertAt(at, id);
  mSurvivalStats.mShotsHit += 1;
}

SkirmishSurvivalGameLogic* ZFGetSurvivalGameLogic()
{
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  return logic && SkirmishSurvivalGameLogic::sClass && logic->IsOfClass(SkirmishSurvivalGameLogic::sClass)
             ? static_cast<SkirmishSurvivalGameLogic*>(logic)
             : nullptr;
}
