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
