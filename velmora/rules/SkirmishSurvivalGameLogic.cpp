// Survival: the members and the chosen ship kind.
#include "velmora/rules/SkirmishSurvivalGameLogic.h"

#include "foundation/io/IniCache.h"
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

namespace
{
// By the survival ship index: fighter, bomber, flagship, missile frigate.
const ZChar* const kSurvivalShipLabels[] = {u"lFighter", u"lBomber", u"lFlagship", u"lMissile"};
const ZChar* const kSurvivalShipNames[] = {u"Fighter", u"Bomber", u"Flagship", u"Missile"};
}  // namespace

void SkirmishSurvivalGameLogic::SetPlayerShipTemplate(ZEEntity* inTemplate)
{
  mPlayerShipTemplate = inTemplate;
  const bool ship = inTemplate && SkirmishShip::sClass && inTemplate->IsOfClass(SkirmishShip::sClass);
  int32 index = 0;
  if (inTemplate && SkirmishFlagShip::sClass && inTemplate->IsOfClass(SkirmishFlagShip::sClass))
    index = 2;
  else if (inTemplate && SkirmishMissileFrigate::sClass && inTemplate->IsOfClass(SkirmishMissileFrigate::sClass))
    index = 3;
  else if (ship && static_cast<SkirmishShip*>(inTemplate)->mIsBomber)
    index = 1;
  mPlayerShipIndex = index;
  mLabelToUseForFlashLives = ZUID(kSurvivalShipLabels[index], 1);
  mShipPlayed = gIniCache.GetLocalizedString(kSurvivalShipNames[index]);
}
