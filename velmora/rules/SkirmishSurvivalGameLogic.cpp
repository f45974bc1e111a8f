// Survival: lives, spawn invulnerability, scaled enemies, shot accuracy and the chosen ship kind.
#include "velmora/rules/SkirmishSurvivalGameLogic.h"

#include <algorithm>

#include "engine/audio/AudioDriver.h"
#include "engine/audio/AudioSource.h"
#include "engine/net/NetRole.h"
#include "engine/render/RenderView.h"
#include "engine/ui/PlatformWindowManager.h"
#include "engine/ui/UIScreen.h"
#include "engine/ui/VectorGraphics.h"
#include "engine/ui/VectorGraphicsInstances.h"
#include "engine/world/Avatar.h"
#include "engine/world/InventoryDepot.h"
#include "engine/world/ParticleAndTemplatePool.h"
#include "engine/world/Teams.h"
#include "engine/world/Universe.h"
#include "engine/world/WorldEngineFace.h"
#include "foundation/core/FoundationInit.h"
#include "foundation/core/FrameClock.h"
#include "foundation/core/TextWriter.h"
#include "foundation/io/IniCache.h"
#include "foundation/object/ObjectIterators.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/GameDepots.h"
#include "velmora/rules/GameTriggers.h"
#include "velmora/ships/ShipVariants.h"
#include "velmora/ships/SkirmishShip.h"
#include "velmora/weapons/Projectiles.h"
#include "velmora/weapons/SkirmishGun.h"

// Runs a survival match on top of the shared skirmish logic. StartGame resets the score and lives;
// score changes then earn lives, and deaths spend them until a death with none left ends the game.
// Tick drives the lives display, the spawn invulnerability and, once StartScoreTally has begun it,
// the staged count-up of the bonuses, which ends in FinishTally and the profile statistics. The
// ship index that SetPlayerShipTemplate derives picks the life thresholds, the ship bonus and the
// statistics slot, so it must be set before any of these are used. Shot ids and recorded hits meet
// in mSurvivalStats and give the accuracy bonus.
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

// Index order is fighter 0, bomber 1, flagship 2, missile frigate 3, and the other tables indexed
// by mPlayerShipIndex keep the same order. A null template, or one that is no ship, falls back to
// 0 and so gets the fighter's label and name.
void SkirmishSurvivalGameLogic::SetPlayerShipTemplate(ZEEntity* inTemplate)
{
  static const ZChar* const kShipKindLabels[] = {u"lFighter", u"lBomber", u"lFlagship", u"lMissile"};
  static const ZChar* const kShipKindNames[] = {u"Fighter", u"Bomber", u"Flagship", u"Missile"};
  mPlayerShipTemplate = inTemplate;
  const bool ship = inTemplate && SkirmishShip::sClass && inTemplate->IsOfClass(SkirmishShip::sClass);
  int32 index = 0;
  // The two special classes are tested before the bomber flag, so a flagship whose mIsBomber is
  // set still gets index 2.
  if (inTemplate && SkirmishFlagShip::sClass && inTemplate->IsOfClass(SkirmishFlagShip::sClass))
    index = 2;
  else if (inTemplate && SkirmishMissileFrigate::sClass && inTemplate->IsOfClass(SkirmishMissileFrigate::sClass))
    index = 3;
  else if (ship && static_cast<SkirmishShip*>(inTemplate)->mIsBomber)
    index = 1;
  mPlayerShipIndex = index;
  // Kept as an id because UpdateLivesDisplay looks this label up in each life icon's sprite to
  // show the chosen kind of ship.
  mLabelToUseForFlashLives = ZUID(kShipKindLabels[index], 1);
  mShipPlayed = gIniCache.GetLocalizedString(kShipKindNames[index]);
}

namespace
{
// A checked cast: null, an unbound ship class and any other kind of entity all give null, so
// callers need a single test.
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

// A ship without an avatar counts as not human, so it draws no shot id and its pickups are not
// counted.
bool IsHumanShip(ZEEntity* inEntity)
{
  SkirmishShip* ship = SurvivalShipOf(inEntity);
  return ship && ship->mAvatar && ship->mAvatar->IsHumanControlled();
}

ZOAvatar* FirstLocalPlayer()
{
  return gUniverse ? gUniverse->GetFirstLocalPlayerAvatar() : nullptr;
}

// Null without a local player, without a local brain, or when that brain is of another class;
// callers then skip their profile work.
SkirmishLocalHumanBrain* FirstLocalHumanBrain()
{
  ZOAvatar* player = FirstLocalPlayer();
  ZOLocalBrain* brain = player ? player->GetLocalBrain() : nullptr;
  return brain && SkirmishLocalHumanBrain::sClass && brain->IsOfClass(SkirmishLocalHumanBrain::sClass)
             ? static_cast<SkirmishLocalHumanBrain*>(brain)
             : nullptr;
}

// Statistics ship kind of a survival ship index (fighter, bomber, flagship, missile frigate).
int32 StatsKindOfShipIndex(int32 inIndex)
{
  // The statistics use another order than the ship index: fighter 0 maps to 1, bomber 1 to 0,
  // flagship 2 to 2 and missile frigate 3 to 5. SwitchScores reads the same slots. An index
  // outside the table gives -1, which must be tested before it is used as a subscript.
  static const int32 kinds[] = {1, 0, 2, 5};
  return inIndex >= 0 && inIndex < 4 ? kinds[inIndex] : -1;
}

// The rank texts by rank index ("Rank%d"); a rank past the table has no name.
const ZChar* const kRankKeys[] = {u"Rank0", u"Rank1", u"Rank2", u"Rank3", u"Rank4",
                                  u"Rank5", u"Rank6", u"Rank7", u"Rank8", u"Rank9"};

ZUString RankName(int32 inIndex)
{
  if (inIndex < 0 || inIndex >= static_cast<int32>(sizeof(kRankKeys) / sizeof(kRankKeys[0])))
    return ZUString();
  return gIniCache.GetLocalizedString(kRankKeys[inIndex]);
}

// Takes the highest score over every ship kind, so the rank built from it follows the player's
// best ship rather than the one just flown. Without any score it is 0.
uint32 BestSurvivalScore(const PerProfileStats& inStats)
{
  uint32 best = 0;
  for (const PerShipStats& ship : inStats.mPerShipStats)
    best = std::max(best, static_cast<uint32>(ship.mSurvivalScore));
  return best;
}

// The top screen of the main window's graphic, when it has one.
ZUVGCharacterInstanceData* TopScreenGraphic()
{
  ZUPlatformWindow* window = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  ZOUIScreen* top = window ? window->GetTopScreen() : nullptr;
  return top ? static_cast<ZUVGCharacterInstanceData*>(top->mSpriteInstanceData) : nullptr;
}

// inSprite goes to its frame labelled inLabel and plays, unless it shows that frame already; a
// missing sprite or label does nothing.
void PlayFromLabel(ZUVGSpriteInstanceData* inSprite, const ZChar* inLabel)
{
  // FrameOfLabel answers -1 for a null sprite too, so the test below also guards the reads of
  // inSprite.
  const int32 frame = SkirmishSurvivalGameLogic::FrameOfLabel(inSprite, inLabel);
  if (frame < 0 || inSprite->mCurrentFrame == frame)
    return;
  inSprite->mPendingFrame = frame;
  inSprite->SetPlaying(true, false);
}

// One looping source serves the whole tally: AdvanceTally starts it once, then stops and replays
// it between lines. It stays null when there is no sound or no audio driver, which both helpers
// accept.
void ReplayTallySound(void* inSource)
{
  if (inSource)
    static_cast<ZUAudioSource*>(inSource)->Play();
}

void StopTallySound(void* inSource)
{
  if (inSource)
    static_cast<ZUAudioSource*>(inSource)->Stop();
}
}  // namespace

// Only a live logic in a running game fills the pool; a template or the editor would otherwise
// create copies nobody plays with.
void SkirmishSurvivalGameLogic::PostCreate()
{
  if (!IsTemplate() && !gIsEditor)
    PoolDepotTemplates();
  SkirmishGameLogic::PostCreate();
}

// Puts ten ready copies of every depot template of the two game classes into the universe's pool.
// Without a pool or a bound depot class it does nothing.
void SkirmishSurvivalGameLogic::PoolDepotTemplates()
{
  ZOParticleAndTemplatePool* pool = gUniverse ? gUniverse->mParticleAndTemplatePool : nullptr;
  if (!pool || !ZEBaseInventoryObjectDepot::sClass)
    return;
  // Gathered first: the copies grow the object table the walk reads.
  ZUArray<ZEEntity*> templates;
  for (ZUObjectIterator<ZEEntity> it(ZEBaseInventoryObjectDepot::sClass, 0); it.IsValid(); it.Next())
  {
    ZEEntity* depot = it.GetCurrent();
    // The class's own default object is left out, and the classes are compared exactly, so
    // templates of classes derived from these two are not pooled.
    if (depot->IsTemplate() && depot != depot->mClass->mObjectTemplate &&
        (depot->mClass == SkirmishRandomInventoryObjectDepot::sClass ||
         depot->mClass == SkirmishPlannedInventoryObjectDepot::sClass))
      templates.Append(depot);
  }
  for (ZEEntity* depotTemplate : templates)
  {
    ZFPrintf(gTextWriter, u"pooling up %ls", depotTemplate->GetFullPath().GetCString());
    for (int32 i = 0; i < 10; ++i)
    {
      ZOObject* copy = depotTemplate->Instantiate(nullptr, depotTemplate->GetAbsoluteContainer(), ZUID());
      ZEEntity* entity = copy ? copy->AsEntity() : nullptr;
      if (!entity)
        continue;
      // Both are set before the hand-over, so the pool receives an entity that already names its
      // template and counts as destroyed.
      entity->mTemplate = depotTemplate;
      entity->SetFlags(EOF_IsDestroyed);
      pool->ReturnToPool(entity);
    }
  }
}

void SkirmishSurvivalGameLogic::PostSectorLoad()
{
  // Set before the base call, because the base fires the start-up triggers and these must already
  // find survival mode on.
  mInSurvivalMode = 1;
  SkirmishGameLogic::PostSectorLoad();
  SkirmishLocalHumanBrain* brain = FirstLocalHumanBrain();
  if (!brain)
    return;
  // The rank and the scores per ship come from the saved profile statistics, so they are ready
  // before the first game.
  SetRank(BestSurvivalScore(brain->mPermaStats));
  SwitchScores();
}

// Shows the end menu that HandleGameEnd kept from the base, now that the ending sequence is over.
// The base's answer is dropped: the result is true even when there is no menu or window.
bool SkirmishSurvivalGameLogic::HandleEndingSequenceFinished()
{
  SkirmishGameLogic::HandleEndingSequenceFinished();
  ZUPlatformWindow* window = gWindowManager ? gWindowManager->mMainWindow : nullptr;
  if (mHostGameEndedMenu && window)
    if (ZOUIScreen* screen = window->PushScreenFromTemplate(mHostGameEndedMenu))
      screen->FireCommanderTriggers(ZUString(u"PRETALLY"));
  return true;
}

// Every board and property gets the same number, the score with its bonuses.
int64 SkirmishSurvivalGameLogic::GetScoreboardPropertyValue(ZOAvatar* inAvatar, int32 inScoreboardID,
                                                            int32 inPropertyID)
{
  (void)inScoreboardID;
  (void)inPropertyID;
  return GetLeaderboardScore(inAvatar);
}

// Posts for human avatars with a local brain only, and only to the boards of entries that list the
// chosen ship template. Templates are compared by pointer, so a copy of the template would not
// match.
void SkirmishSurvivalGameLogic::WriteScoreboards()
{
  // Without a chosen ship there is no board to post to; the game's end must not stop on it.
  if (!gUniverse || !mPlayerShipTemplate)
    return;
  for (int32 i = 0; i < gUniverse->mAvatars.GetLength(); ++i)
  {
    ZOAvatar* avatar = gUniverse->mAvatars[i];
    if (!avatar || !avatar->IsHumanControlled() || !avatar->GetLocalBrain())
      continue;
    for (const ShipSpecificScoreboardInfo& info : mShipSpecificScoreboards)
      for (ZEEntity* shipTemplate : info.mShipTemplates)
        if (shipTemplate == mPlayerShipTemplate)
        {
          WriteScoreboardsForAvatar(avatar, info.mScoreboards);
          // Leaves only the template loop: an entry that lists the ship twice posts once, while
          // later entries with the same ship still post.
          break;
        }
  }
}

// Expects one call per change of the pause state. With a play scale of 0.5, pausing saves 0.5 and
// runs the menu at 1, and resuming restores 0.5. A second call while paused would save the 1 over
// the 0.5.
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
  // A client starts when the host's stage arrives; the clock is the host's to stop.
  if (ZFIsAuthority())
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
  // Goes back together with the score, so the new game earns its extra lives from the first
  // threshold again.
  mCurrentScoreLevelForExtraLives = 0;
  mTotalGameTally = mTotalShipTally = mTotalTimeTally = mTotalAccuracyTally = 0;
  mGameTally = mShipTally = mAccuracyTally = 0;
  mLivesLeft = mMaxLives;
  // The display has labels for one to three lives; those beyond are counted on the avatar. With
  // mMaxLives 5 the avatar gets 2.
  if (avatar && mMaxLives > 3)
    avatar->mExtraSurvivalLives = mMaxLives - 3;
}

// The caller's team is ignored: bots join the team of mAIFaction and humans that of
// mPlayerFaction, which keeps players and enemies apart whatever the balance asks for.
ZOAvatar* SkirmishSurvivalGameLogic::SpawnAvatar(bool inIsAI, bool inCreateLocalBrain, ZOTeam* inTeam)
{
  (void)inTeam;
  return SkirmishGameLogic::SpawnAvatar(inIsAI, inCreateLocalBrain,
                                        FindTeamByFaction(inIsAI ? mAIFaction : mPlayerFaction));
}

// Scales the ship's values in place, so it must run once per spawned ship; a second call would
// multiply them again. Health and its maximum take the same factor, so a full ship stays full: 100
// of 100 with 1.5 becomes 150 of 150.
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
  // The rate of fire divides the interval: 0.2 seconds between shots with a factor of 2 becomes
  // 0.1.
  ZOInventoryObject* weapon = inShip->mInventory.GetActiveItem(0);
  // A factor of 0 or below would make the interval infinite or negative: the gun keeps its own.
  if (weapon && SkirmishGun::sClass && weapon->IsOfClass(SkirmishGun::sClass) &&
      inShip->mSurvivalRateOfFireModifier > 0.0f)
    static_cast<SkirmishGun*>(weapon)->mTimeBetweenShots /= inShip->mSurvivalRateOfFireModifier;
}

// The base creates the ship first, as there is nothing to scale before. A spawn that yields no
// entity is not counted, and human ships keep their own values.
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
  // In the order of mPlayerShipIndex, which selects the list below; each ship kind has its own
  // thresholds.
  const ZUArray<ZPInt>* levels[] = {&mFighterScoreLevelsForExtraLives, &mBomberScoreLevelsForExtraLives,
                                    &mFlagshipScoreLevelsForExtraLives, &mMissileScoreLevelsForExtraLives};
  if (mPlayerShipIndex < 0 || mPlayerShipIndex > 3)
    return;
  const ZUArray<ZPInt>& thresholds = *levels[mPlayerShipIndex];
  SkirmishAvatar* avatar = SurvivalAvatarOf(inAvatar);
  // A loop, since one score change can pass several thresholds: with 1000 and 3000, a jump from
  // 500 to 3500 gives two lives and leaves the index at 2. The index only rises during a game, so
  // a threshold pays once even if the score drops. The list must ascend, because a threshold not
  // yet reached holds back those after it.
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

// mLivesLeft counts the lives in reserve, not the ship being flown. Starting with 3 and earning
// none, three deaths bring it to 0 and the fourth ends the game. Ships without a human pilot are
// ignored.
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
  UpdateLivesDisplay(ship->mAvatar->GetLocalBrain());
  if (SkirmishAvatar* avatar = SurvivalAvatarOf(ship->mAvatar))
    avatar->mExtraSurvivalLives = mLivesLeft > 3 ? mLivesLeft - 3 : 0;
  // Only a request: Tick grants the protection once the player has a live ship again.
  mShouldPlayerSpawnInvul = 1;
}

// inPickup is the ship that collected the candy. Only human ships raise the count, but the base is
// told of every pickup.
void SkirmishSurvivalGameLogic::HandleScorePickup(ZEEntity* inPickup)
{
  if (IsHumanShip(inPickup))
    mSurvivalStats.mScoreCandyPickups += 1;
  SkirmishGameLogic::HandleScorePickup(inPickup);
}

// Hides the end menu while the base ends the game, so the base finds none to show, then puts it
// back for HandleEndingSequenceFinished to push.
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
  // Stands before the ship test below, because the tally must go on after the player's last ship
  // is gone.
  if (mTallyStage != 0)
    AdvanceTally(gTotalTime);
  ZOAvatar* player = FirstLocalPlayer();
  SkirmishShip* ship = player ? SurvivalShipOf(player->mMainEntity) : nullptr;
  // A dead ship leaves a pending invulnerability request untouched, so it is the replacement that
  // receives it.
  if (!ship || ship->IsAnyFlags(EOF_IsDestroyed) || ship->IsGarbage())
    return;
  UpdateLivesDisplay(player->GetLocalBrain());
  // The engine clock: the match clock stands still for the whole of a survival game.
  if (mDoesPlayerHaveTempInvul && gGameTime > mPlayerSpawned + mSpawnInvulnerableDuration)
  {
    // Protection has run out: granted at 120 with a duration of 3, it ends on the first tick past
    // 123.
    ship->mShouldUseInvulnerableMaterial = 0;
    ship->mIsDamageable = 1;
    ship->UpdateMainMaterial();
    mDoesPlayerHaveTempInvul = 0;
    return;
  }
  if (mShouldPlayerSpawnInvul)
  {
    // Runs once per request, since the flag is cleared below. The material and the damage switch
    // change together here and at expiry, so the ship's look matches its state.
    FireTriggersOfClass(ZOSTPlayerSpawn::sClass);
    ship->mShouldUseInvulnerableMaterial = 1;
    ship->mIsDamageable = 0;
    ship->UpdateMainMaterial();
    mShouldPlayerSpawnInvul = 0;
    mDoesPlayerHaveTempInvul = 1;
    mPlayerSpawned = gGameTime;
  }
}

float SkirmishSurvivalGameLogic::GetShipBonusMultiplier() const
{
  // A ship index outside the four kinds earns no ship bonus rather than reading past the table.
  return mPlayerShipIndex >= 0 && mPlayerShipIndex < 4 ? mShipBonusMultiplier[mPlayerShipIndex] : 0.0f;
}

// Hits per trigger id handed out to human ships: 4 hits from 10 ids give 0.4. Before the first
// shot it is 0, which avoids a division by zero.
float SkirmishSurvivalGameLogic::GetAccuracy() const
{
  if (mSurvivalStats.mTriggerID <= 0)
    return 0.0f;
  return static_cast<float>(mSurvivalStats.mShotsHit) / static_cast<float>(mSurvivalStats.mTriggerID);
}

// Each bonus is taken from the plain score and cut to a whole number: 1000 points, a ship factor
// of 0.5, accuracy 0.4 and an accuracy multiplier of 1 give 1000 + 500 + 400 = 1900.
// StartScoreTally adds the bonuses to mCompoundScore, so a call after it would count them on top
// of themselves.
int64 SkirmishSurvivalGameLogic::GetLeaderboardScore(ZOAvatar* inAvatar) const
{
  if (!inAvatar)
    return 0;
  const float s = static_cast<float>(inAvatar->mCompoundScore);
  const float shipFactor = GetShipBonusMultiplier();
  return static_cast<int64>(inAvatar->mCompoundScore) + static_cast<int64>(s * shipFactor) +
         static_cast<int64>(GetAccuracy() * s * mAccuracyBonusMultiplier);
}

// Returns the current id and then raises it, so mTriggerID also serves as the number of shots in
// GetAccuracy. The -1 for other ships tells RecordShotHit to ignore their bullets.
int32 SkirmishSurvivalGameLogic::NextShotTriggerID(ZEEntity* inShip)
{
  if (!IsHumanShip(inShip))
    return -1;
  return mSurvivalStats.mTriggerID++;
}

// Counts a hit once per trigger id, so several bullets of one shot cannot raise the accuracy more
// than one would. Hits on human ships, on things that are no ships and by other projectiles do not
// count.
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
  // The ids stay sorted, so the first one not below id is either its duplicate or its place. In 3,
  // 5, 9 a 7 goes in before the 9, while a second 5 is found and dropped.
  while (at < ids.GetLength() && ids[at] < id)
    ++at;
  if (at < ids.GetLength() && ids[at] == id)
    return;
  ids.InsertAt(at, id);
  mSurvivalStats.mShotsHit += 1;
}

// Null when no game runs or another mode does, so callers can use it as the test for survival.
SkirmishSurvivalGameLogic* ZFGetSurvivalGameLogic()
{
  ZOGameLogic* logic = ZFGetCurrentGameLogic();
  return logic && SkirmishSurvivalGameLogic::sClass && logic->IsOfClass(SkirmishSurvivalGameLogic::sClass)
             ? static_cast<SkirmishSurvivalGameLogic*>(logic)
             : nullptr;
}

// Fixes the totals that AdvanceTally counts towards. Call it once per game: the bonuses are taken
// from mCompoundScore before they are added to it, and a second call would start from the raised
// score.
void SkirmishSurvivalGameLogic::StartScoreTally()
{
  if (!ZFIsAuthority())
    return;
  ZOAvatar* player = FirstLocalPlayer();
  mTotalGameTally = player ? player->mCompoundScore : 0;
  mTotalShipTally = static_cast<int32>(GetShipBonusMultiplier() * static_cast<float>(mTotalGameTally));
  mTotalTimeTally = 0;
  mTotalAccuracyTally =
      static_cast<int32>(GetAccuracy() * (static_cast<float>(mTotalGameTally) * mAccuracyBonusMultiplier));
  // The score gets its bonuses at once and only the display counts up. A score of 2000 with
  // bonuses of 500 and 1000 is 3500 from here on.
  if (player)
    player->mCompoundScore += mTotalShipTally + mTotalTimeTally + mTotalAccuracyTally;
  mTallyStage = 1;
  mTimeToSwitchStage = gTotalTime + mDurationBetweenLightAndTally;
  LightTally(u"iTallyScore", nullptr);
}

// Odd stages hold a newly lit line; even ones count it up: 2 the score, 4 the ship bonus, 6 the
// accuracy bonus. A call moves on by one stage at most, and only once the clock has passed
// mTimeToSwitchStage.
void SkirmishSurvivalGameLogic::AdvanceTally(float inRealClock)
{
  if (!ZFIsAuthority() || mTallyStage < 1 || mTallyStage > 6)
    return;
  const float c = inRealClock;
  if (mTimeToSwitchStage < c)
  {
    switch (mTallyStage)
    {
      case 1:
        mTimeToSwitchStage = c + mDurationOfTally;
        if (mTallySoundLoop && gAudioDriver && !mTallyingSoundSource)
          mTallyingSoundSource = gAudioDriver->PlaySound(mTallySoundLoop, 1.0f, 1.0f, 0);
        break;
      case 2:
        mTimeToSwitchStage = c + mDurationBetweenLightAndTally;
        LightTally(u"iTallyShipBonus", u"iTallyScore");
        // Sets the exact total, since the last counted value may have stopped short of it. Stages
        // 4 and 6 do the same for their lines.
        mGameTally = mTotalGameTally;
        StopTallySound(mTallyingSoundSource);
        break;
      case 3:
        // A bonus of 0 has nothing to count, so its stage ends at the next call with a later
        // clock.
        mTimeToSwitchStage = mTotalShipTally != 0 ? c + mDurationOfTally : c;
        ReplayTallySound(mTallyingSoundSource);
        break;
      case 4:
        mTimeToSwitchStage = c + mDurationBetweenLightAndTally;
        LightTally(u"iTallyAccuracyBonus", u"iTallyShipBonus");
        mShipTally = mTotalShipTally;
        StopTallySound(mTallyingSoundSource);
        break;
      case 5:
        mTimeToSwitchStage = mTotalAccuracyTally != 0 ? c + mDurationOfTally : c;
        ReplayTallySound(mTallyingSoundSource);
        break;
      case 6:
        mTimeToSwitchStage = c + mDurationBetweenLightAndTally;
        LightTally(nullptr, u"iTallyAccuracyBonus");
        mAccuracyTally = mTotalAccuracyTally;
        StopTallySound(mTallyingSoundSource);
        break;
    }
    mTallyStage += 1;
    // Stage 7 is never waited in: the accuracy line settles and the tally finishes within the same
    // call.
    if (mTallyStage == 7)
      FinishTally();
    return;
  }
  if (mTallyStage != 2 && mTallyStage != 4 && mTallyStage != 6)
    return;
  // A tally of no duration shows its line complete rather than dividing by zero.
  float f = mDurationOfTally > 0.0f ? 1.0f - (mTimeToSwitchStage - c) / mDurationOfTally : 1.0f;
  // With a duration of 2, a switch at 12 and the clock at 11.5, f is 1 - 0.5 / 2 = 0.75, so a
  // total of 2000 shows 1500.
  if (mTallyStage == 2)
    mGameTally = static_cast<int32>(f * static_cast<float>(mTotalGameTally));
  else if (mTallyStage == 4)
    mShipTally = static_cast<int32>(f * static_cast<float>(mTotalShipTally));
  else
    mAccuracyTally = static_cast<int32>(f * static_cast<float>(mTotalAccuracyTally));
}

// Clearing the stage stops Tick from advancing the tally. The score is assigned rather than added
// to, because StartScoreTally has already put the bonuses in.
void SkirmishSurvivalGameLogic::FinishTally()
{
  mTallyStage = 0;
  const int32 total = mTotalGameTally + mTotalShipTally + mTotalTimeTally + mTotalAccuracyTally;
  ZOAvatar* player = FirstLocalPlayer();
  if (player)
    player->mCompoundScore = total;
  // Without a local human the statistics steps are skipped; the tally screen still plays on.
  if (SkirmishLocalHumanBrain* brain = FirstLocalHumanBrain())
    RecordTallyInStatistics(brain, total);
  if (ZUVGCharacterInstanceData* graphic = TopScreenGraphic())
    graphic->SetPlaying(true, false);
}

void SkirmishSurvivalGameLogic::RecordTallyInStatistics(SkirmishLocalHumanBrain* inBrain, int32 inTotal)
{
  PerProfileStats& stats = inBrain->mPermaStats;
  stats.mRecentSurvivalScore = inTotal;
  stats.mRecentSurvivalShipIndex = mPlayerShipIndex;
  const int32 kind = StatsKindOfShipIndex(mPlayerShipIndex);
  mIsNewHighScore = 0;
  // The sign is tested before the cast, as a negative total would turn into a huge unsigned score.
  // Only a strictly higher total is a new record; equalling the old one is not.
  if (kind >= 0 && inTotal > 0 && stats.mPerShipStats[kind].mSurvivalScore < static_cast<uint32>(inTotal))
  {
    stats.mPerShipStats[kind].mSurvivalScore = static_cast<uint32>(inTotal);
    mIsNewHighScore = 1;
  }
  // Comes after the new score is stored, so a record counts towards the rank and the achievement
  // at once. The save comes last to include it.
  SetRank(BestSurvivalScore(stats));
  if (mLastRankIndex >= mRankRequiredForAchievement)
    inBrain->UnlockAchievement(13);
  inBrain->SaveStatsToProfile();
}

// Changes only the display. Either name may be null, as for the first line, which has none before
// it, and the last, which has none after. On a screen without the tally sprite nothing happens and
// the numbers still run.
void SkirmishSurvivalGameLogic::LightTally(const ZChar* inLight, const ZChar* inSettledLine)
{
  ZUVGSpriteInstanceData* lines = FindSpriteChild(TopScreenGraphic(), u"iAllTally");
  if (!lines)
    return;
  if (inLight)
    PlayFromLabel(FindSpriteChild(lines, inLight), u"lTally");
  if (inSettledLine)
    PlayFromLabel(FindSpriteChild(lines, inSettledLine), u"lTallyOver");
}

// Relies on the flag set by RecordTallyInStatistics, so it has an effect only after a tally that
// broke the record.
void SkirmishSurvivalGameLogic::FlashBestScore()
{
  static const ZChar* const kMarkers[] = {u"iHighScoreFR", u"iHighScoreBR", u"iHighScoreMC", u"iHighScoreFS"};
  if (!mIsNewHighScore || mPlayerShipIndex < 0 || mPlayerShipIndex > 3)
    return;
  ZUVGSpriteInstanceData* scores = FindSpriteChild(TopScreenGraphic(), u"iAllScores");
  if (ZUVGSpriteInstanceData* marker = FindSpriteChild(scores, kMarkers[mPlayerShipIndex]))
    marker->SetPlaying(true, false);
}

void SkirmishSurvivalGameLogic::UpdateLivesDisplay(ZOLocalBrain* inBrain)
{
  static const ZChar* const kLivesLabels[] = {u"lOff", u"l1", u"l2", u"l3", u"l3Plus"};
  ZOUIScreen* hud = inBrain ? inBrain->GetHUDScreen() : nullptr;
  ZUVGSpriteInstanceData* lives = FindSpriteChild(
      hud ? static_cast<ZUVGCharacterInstanceData*>(hud->mSpriteInstanceData) : nullptr, u"iLives");
  if (!lives)
    return;
  // Five lives clamp to index 4 and show "l3Plus"; none shows "lOff".
  const int32 frame = FrameOfLabel(lives, kLivesLabels[std::clamp(mLivesLeft, 0, 4)]);
  if (frame < 0)
    return;
  // The icons belong to the frame the lives show: they are set once that frame is up.
  if (lives->mCurrentFrame != frame)
  {
    lives->mPendingFrame = frame;
    return;
  }
  static const ZChar* const kIcons[] = {u"iShipIcon1", u"iShipIcon2", u"iShipIcon3"};
  for (const ZChar* name : kIcons)
    if (ZUVGSpriteInstanceData* icon = FindSpriteChild(lives, name))
      if (icon->mSprite)
        if (const int32 iconFrame = icon->mSprite->FindFrameIndexByLabel(mLabelToUseForFlashLives);
            iconFrame >= 0)
          icon->mPendingFrame = iconFrame;
}

// A null parent gives null, so lookups can be chained without a test between them. A child that is
// not a sprite also gives null.
ZUVGSpriteInstanceData* SkirmishSurvivalGameLogic::FindSpriteChild(ZUVGCharacterInstanceData* inParent,
                                                                   const ZChar* inName)
{
  // Find only: a name no graphic uses is not added to the name table.
  const ZUID name(inName, 0);
  ZUVGCharacterInstanceData* child = inParent && name.mNameIndex >= 0 ? inParent->FindChild(name) : nullptr;
  return child && child->IsSprite() ? static_cast<ZUVGSpriteInstanceData*>(child) : nullptr;
}

int32 SkirmishSurvivalGameLogic::FrameOfLabel(const ZUVGSpriteInstanceData* inSprite, const ZChar* inLabel)
{
  const ZUID label(inLabel, 0);
  return inSprite && inSprite->mSprite && label.mNameIndex >= 0
             ? inSprite->mSprite->FindFrameIndexByLabel(label)
             : -1;
}

// The levels must ascend. With 0, 1000 and 5000, a score of 1200 is below the third level and
// gives 1, exactly 1000 also gives 1, and 6000 gives the last index, 2. The first level is never
// compared, so any lower score is rank 0, as it is with an empty list.
int32 SkirmishSurvivalGameLogic::GetRankIndex(uint32 inScore) const
{
  const int32 count = mRankPointLevels.GetLength();
  for (int32 i = 1; i < count; ++i)
    if (inScore < mRankPointLevels[i])
      return i - 1;
  return count > 0 ? count - 1 : 0;
}

void SkirmishSurvivalGameLogic::SetRank(uint32 inScore)
{
  mLastRankIndex = GetRankIndex(inScore);
  mLastRankName = RankName(mLastRankIndex);
  // At the top rank, or with no levels at all, there is no next one and both texts are emptied, so
  // none from an earlier rank stays on show.
  if (mLastRankIndex < mRankPointLevels.GetLength() - 1)
  {
    mNextRankName = RankName(mLastRankIndex + 1);
    mNextRankScore = ZUString::Format(u"%d", static_cast<int32>(mRankPointLevels[mLastRankIndex + 1]));
  }
  else
  {
    mNextRankName = ZUString();
    mNextRankScore = ZUString();
  }
}

// Copies the saved scores into the members, using the slots of StatsKindOfShipIndex. They are
// copies, so a record stored later shows in them only after another call.
void SkirmishSurvivalGameLogic::SwitchScores()
{
  SkirmishLocalHumanBrain* brain = FirstLocalHumanBrain();
  if (!brain)
    return;
  const PerShipStats* ships = brain->mPermaStats.mPerShipStats;
  mFlagshipScore = ships[2].mSurvivalScore;
  mFighterScore = ships[1].mSurvivalScore;
  mBomberScore = ships[0].mSurvivalScore;
  mMissileScore = ships[5].mSurvivalScore;
}
