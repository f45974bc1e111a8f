// The skirmish avatar logic's rules on the authority: levels kept after a death, the flagship's
// deathmatch score, torpedo salvos, ejection, gun levels and a player's join.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/io/IniCache.h"
#include "tests/velmora/pilots/TestPilotBrain.h"
#include "tests/velmora/weapons/GunWorldFixture.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"
#include "velmora/rules/SkirmishDeathMatchGameLogic.h"

// Drives the avatar logic directly on hand-made players and checks the fields it leaves on the
// avatar, the ship and the pilot's brain. MakePlayer builds a linked pair of avatar and logic, and
// Fly then gives that avatar a ship, so MakePlayer must come first. The tests call the logic's
// methods, mostly over a table of cases, and read the results back through AvatarOf. Some loops
// build a new player for each case, while others carry the state of one player from row to row, so
// the order of those rows matters.
class AvatarLogicTest : public ZTGunWorldTest
{
public:
  // A player record of inFaction with its logic, both ways.
  SkirmishAvatarLogic* MakePlayer(bool inIsHuman, int32 inFaction = 1)
  {
    SkirmishAvatar* avatar =
        ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(u"Player", 2), mSpawnSector->GetAbsoluteContainer());
    avatar->mIsHumanControlled = inIsHuman ? 1 : 0;
    avatar->mFaction = inFaction;
    mUniverse->mAvatars.Append(avatar);
    SkirmishAvatarLogic* logic =
        ZFCreateObjectOfClass<SkirmishAvatarLogic>(ZUID(u"PlayerLogic", 2), mSpawnSector->GetAbsoluteContainer());
    // The links are set by hand in both directions. The avatar holds its logic in two fields, a
    // general one and a skirmish one, and both must name the same object or callers of one would
    // see another logic than callers of the other.
    logic->mAvatar = avatar;
    avatar->mAvatarLogic = logic;
    avatar->mSkirmishAvatarLogic = logic;
    return logic;
  }

  static SkirmishAvatar* AvatarOf(SkirmishAvatarLogic* inLogic) { return inLogic->GetSkirmishAvatar(); }

  // Links ship and avatar both ways and makes the ship the avatar's main entity. A second call for
  // the same player puts a new ship in that place, which is how a test changes the class being
  // flown.
  SkirmishShip* Fly(SkirmishAvatarLogic* inLogic, ZOClass* inClass = nullptr)
  {
    SkirmishShip* ship = MakeShip(inClass);
    ship->mAvatar = AvatarOf(inLogic);
    AvatarOf(inLogic)->mMainEntity = ship;
    return ship;
  }
};

TEST_F(AvatarLogicTest, LevelsKeptAfterADeath)
{
  const struct
  {
    // Each row gives the level before the death, then the level kept for each kind of death. Level
    // 8 keeps 2, 4 or 6, and level 12 keeps no more than that. Level 5 shows the rounding, with 1,
    // 2 and 4. Level 1 is not lowered further, and level 0 stays 0 instead of being raised to 1.
    int32 mBefore;
    int32 mShip;
    int32 mPodDestroyed;
    int32 mPodTimedOut;
  } cases[] = {{1, 1, 1, 1}, {4, 1, 2, 3}, {5, 1, 2, 4}, {8, 2, 4, 6}, {12, 2, 4, 6}, {0, 0, 0, 0}};
  for (const auto& c : cases)
  {
    // The first argument picks the kind of death: 0 for the ship, 1 for a destroyed pod, 2 for a
    // pod that timed out.
    EXPECT_EQ(SkirmishAvatarLogic::GetLevelKeptAfterDeath(0, c.mBefore), c.mShip) << c.mBefore;
    EXPECT_EQ(SkirmishAvatarLogic::GetLevelKeptAfterDeath(1, c.mBefore), c.mPodDestroyed) << c.mBefore;
    EXPECT_EQ(SkirmishAvatarLogic::GetLevelKeptAfterDeath(2, c.mBefore), c.mPodTimedOut) << c.mBefore;
  }
}

TEST_F(AvatarLogicTest, AHumanFlagshipCollectsTheBiggerScoresTowardTheAchievement)
{
  MakeGameLogic(SkirmishDeathMatchGameLogic::sClass)->mGameStage = 1;
  SkirmishAvatarLogic* logic = MakePlayer(true);
  ZTTestPilotBrain* pilot = ZTMakeTestPilot(AvatarOf(logic), mSpawnSector->GetAbsoluteContainer());
  Fly(logic, SkirmishFlagShip::sClass);
  SkirmishAvatar* avatar = AvatarOf(logic);
  const struct
  {
    // Two points are too few to collect, three are enough. Going from 249999 to 250002 earns the
    // achievement.
    int32 mStart;
    int32 mPoints;
    int32 mExpected;
    // This is the running total in the pilot's log, which is not cleared between rows. The last
    // row therefore still expects 1: adding 500 to a score already past the mark must not award it
    // again.
    size_t mAchievements;
  } cases[] = {{0, 2, 0, 0}, {0, 3, 3, 0}, {249999, 3, 250002, 1}, {250002, 500, 250502, 1}};
  for (const auto& c : cases)
  {
    avatar->mFlagshipScoreForDeathmatch = c.mStart;
    logic->AddScore(c.mPoints);
    EXPECT_EQ(avatar->mFlagshipScoreForDeathmatch, c.mExpected) << c.mStart << "+" << c.mPoints;
    EXPECT_EQ(pilot->Log().mAchievements.size(), c.mAchievements);
  }
  // Not a flagship: nothing collects.
  Fly(logic);
  // Fifty points would easily count on a flagship, so a score still at 0 can only come from the
  // class of the ship.
  avatar->mFlagshipScoreForDeathmatch = 0;
  logic->AddScore(50);
  EXPECT_EQ(avatar->mFlagshipScoreForDeathmatch, 0);
}

// A decoy scores nothing; a bot in any other state scores as a player does (points below 2 to
// the score, the rest to the compound score).
TEST_F(AvatarLogicTest, ADecoyScoresNothing)
{
  MakeGameLogic(SkirmishDeathMatchGameLogic::sClass)->mGameStage = 1;
  const struct
  {
    // State 5 is the decoy; the other rows stand for bots that score normally.
    int32 mState;
    int32 mScore;
    int32 mCompound;
  } cases[] = {{5, 0, 0}, {0, 1, 100}, {2, 1, 100}, {6, 1, 100}};
  for (const auto& c : cases)
  {
    // A new player for each state keeps the points of one row out of the next.
    SkirmishAvatarLogic* logic = MakePlayer(false);
    SkirmishLocalAIBrain* brain = ZFCreateObjectOfClass<SkirmishLocalAIBrain>(ZUID(), AvatarOf(logic));
    brain->mAvatar = AvatarOf(logic);
    brain->mCurrentState = c.mState;
    AvatarOf(logic)->mBrain = static_cast<ZOLocalBrainInterface*>(brain);
    // The two calls take different routes: 100 goes to the compound score and 1 to the score.
    // Since the amounts differ, points sent to the wrong field would show.
    logic->AddScore(100);
    logic->AddScore(1);
    EXPECT_EQ(AvatarOf(logic)->mScore, c.mScore) << c.mState;
    EXPECT_EQ(AvatarOf(logic)->mCompoundScore, c.mCompound) << c.mState;
  }
}

TEST_F(AvatarLogicTest, ATorpedoSalvoSpreadsItsAimPoints)
{
  const struct
  {
    int32 mCount;
    float mSpread;
    // The angles run from minus half the spread to plus half. Three torpedoes include the centre:
    // -30, 0, 30. Four leave it out and step by 15 on each side: -30, -15, 15, 30. A single
    // torpedo goes to the edge at 30 degrees, not to the centre.
    std::vector<float> mDegrees;
  } cases[] = {{4, 60.0f, {-30, -15, 15, 30}}, {3, 60.0f, {-30, 0, 30}}, {1, 60.0f, {-30}}};
  for (const auto& c : cases)
  {
    SkirmishAvatarLogic* logic = MakePlayer(true);
    SkirmishShip* ship = Fly(logic, SkirmishFlagShip::sClass);
    SkirmishFlagShipGun* gun =
        ZFCreateObjectOfClass<SkirmishFlagShipGun>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    TorpedoLevel level;
    level.mNumberToFire = c.mCount;
    level.mSpreadDegree = c.mSpread;
    gun->mTorpedoLevels.Append(level);
    gun->mBullets.Append(MakeBulletTemplate());
    GiveGun(ship, gun);
    // The target lies on the x axis, 100 units from the origin. The angle of a resulting point is
    // thus its share of the spread, and its distance must still be 100.
    logic->StartFiringMissiles(ZCVector3(100.0f, 0.0f, 0.0f));
    ASSERT_EQ(logic->mLocationsToHit.GetLength(), int32(c.mDegrees.size()));
    for (size_t i = 0; i < c.mDegrees.size(); ++i)
    {
      const ZCVector3& point = logic->mLocationsToHit[int32(i)];
      const float degrees = std::atan2(point.mY, point.mX) * 180.0f / 3.14159265f;
      // Only the size of the angle is compared, so the salvo may start on either side.
      EXPECT_NEAR(std::fabs(degrees), std::fabs(c.mDegrees[i]), 0.05f) << c.mCount << " #" << i;
      EXPECT_NEAR(std::hypot(point.mX, point.mY), 100.0f, 0.01f);
    }
    if (c.mDegrees.size() > 1)
    {
      // Because the signs were dropped above, this makes sure that the points do not all lie on
      // one side. With four torpedoes the ends are at about 50 and -50, whose product is negative.
      // A single torpedo has no other side to compare.
      const float first = logic->mLocationsToHit[0].mY;
      const float last = logic->mLocationsToHit.GetLast().mY;
      EXPECT_LT(first * last, 0.0f) << "the salvo spans both sides";
    }
    // The first torpedo leaves within StartFiringMissiles itself, so a salvo of 4 has 3 left and
    // the next aim point is index 1.
    EXPECT_EQ(logic->mNumberOfTorpedosLeftToSpawn, c.mCount - 1);
    EXPECT_EQ(logic->mLocationToHitOffset, 1);
  }
  EXPECT_TRUE(Fatals().empty());
}

TEST_F(AvatarLogicTest, EjectingTwiceLaunchesOnePod)
{
  SkirmishAvatarLogic* logic = MakePlayer(true);
  SkirmishShip* ship = Fly(logic);
  EscapePod* podTemplate = ZFCreateObjectOfClass<EscapePod>(ZUID(u"PodTemplate", 2), mSpawnSector->GetAbsoluteContainer());
  podTemplate->SetFlags(EOF_IsTemplate);
  podTemplate->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  podTemplate->mEjectSpeed = 20.0f;
  ship->mEsapePodToUse = podTemplate;
  logic->EjectEscapePod();
  // Ejecting hands the avatar over from the ship to the pod, so the pod is found as the main
  // entity.
  ZEEntity* pod = AvatarOf(logic)->mMainEntity;
  ASSERT_NE(pod, nullptr);
  ASSERT_TRUE(pod->IsOfClass(EscapePod::sClass));
  EXPECT_EQ(ship->mHasEjectedEscapePod, 1);
  // The abandoned ship is given half a second to live.
  EXPECT_FLOAT_EQ(ship->mTimeToLive, 0.5f);
  EXPECT_EQ(pod->mIsDamageable, 0);
  // The speed comes from the template's mEjectSpeed.
  EXPECT_NEAR(pod->mVelocity.mX, 20.0f, 0.001f);
  // Puts the avatar back in the ship it has left. The ship still carries its ejected mark, so the
  // second call meets the same ship as the first, with that mark set. If another pod were
  // launched, it would replace the ship as main entity.
  AvatarOf(logic)->mMainEntity = ship;
  logic->EjectEscapePod();
  EXPECT_EQ(AvatarOf(logic)->mMainEntity, ship) << "the second call does nothing";
}

// The pod's clock starts at its launch on the authority too (its invulnerability runs from it):
// the pod times out only after the respawn time.
TEST_F(AvatarLogicTest, AnEjectedPodTimesItsLifeFromItsLaunch)
{
  SkirmishAvatarLogic* logic = MakePlayer(false);
  SkirmishShip* ship = Fly(logic);
  EscapePod* podTemplate = ZFCreateObjectOfClass<EscapePod>(ZUID(u"PodTemplate", 2), mSpawnSector->GetAbsoluteContainer());
  podTemplate->SetFlags(EOF_IsTemplate);
  podTemplate->mScale = ZCVector3(1.0f, 1.0f, 1.0f);
  ship->mEsapePodToUse = podTemplate;
  mSkirmish->mEscapePodRespawnTime = 10.0f;
  // Taken before the ejection because the loop below moves gGameTime.
  const float launch = gGameTime;
  logic->EjectEscapePod();
  ZEEntity* pod = AvatarOf(logic)->mMainEntity;
  ASSERT_NE(pod, nullptr);
  ASSERT_TRUE(pod->IsOfClass(EscapePod::sClass));
  EXPECT_FLOAT_EQ(static_cast<EscapePod*>(pod)->mSpawnTime, launch);

  const struct
  {
    float mAfter;
    bool mTimedOut;
  } cases[] = {
      {0.5f, false},
      {9.5f, false},
      {10.5f, true},
  };
  for (const auto& c : cases)
  {
    // The time is set from the launch and not added up, so the rows stand at 0.5, 9.5 and 10.5
    // seconds, on both sides of the 10 second limit.
    gGameTime = launch + c.mAfter;
    logic->UpdateReplication();
    // Stage 2 is the sign that the pod has timed out. The pod object itself can still be read
    // then.
    EXPECT_EQ(static_cast<EscapePod*>(pod)->mReplicationDestroyStage == 2, c.mTimedOut) << c.mAfter;
  }
}

TEST_F(AvatarLogicTest, GunLevelsStayInsideTheGunsLevels)
{
  SkirmishAvatarLogic* logic = MakePlayer(true);
  SkirmishShip* ship = Fly(logic);
  SkirmishFighterGun* gun = MakeFighterGun(MakeBulletTemplate());
  // A second copy of the first level gives the gun levels 0 and 1, the smallest range in which
  // both ends can be tested.
  gun->mStyleLevels.Append(gun->mStyleLevels[0]);
  GiveGun(ship, gun);
  const struct
  {
    bool mUp;
    int32 mLevel;
  } steps[] = {{true, 1}, {true, 1}, {true, 1}, {false, 0}, {false, 0}};
  // The strength carries over from step to step: three increases stop at 1, and two decreases stop
  // at 0.
  for (const auto& step : steps)
  {
    if (step.mUp)
      logic->IncGunStrength();
    else
      logic->DecGunStrength();
    EXPECT_EQ(ship->mGunStrength, step.mLevel);
  }
}

TEST_F(AvatarLogicTest, AJoiningHumanIsAnnouncedOnceAndMadeSafeForShipSelect)
{
  // The local player is the one who reads the announcement; the joining player is a separate
  // avatar made below.
  ZOAvatar* local = AddLocalPlayer(0);
  ZOLocalBrain* brain = local->GetLocalBrain();
  ASSERT_NE(brain, nullptr);
  mSkirmish->mGameStage = 1;
  SkirmishAvatarLogic* logic = MakePlayer(true);
  SkirmishAvatar* avatar = AvatarOf(logic);
  // While the avatar has this placeholder name, ship selection is already allowed but the player
  // does not count as joined.
  avatar->mPlayerName = kPlayerJoiningName;
  logic->OnPlayerNameChanged();
  EXPECT_EQ(avatar->mIsSafeToShowShipSelect, 1);
  EXPECT_EQ(avatar->mHasJoinedGame, 0) << "still joining";
  // The name holds a format specifier on purpose. If it were used as a format, the %d would be
  // replaced and the name would not appear unchanged in the message.
  avatar->mPlayerName = u"Nova %d";
  logic->OnPlayerNameChanged();
  EXPECT_EQ(avatar->mHasJoinedGame, 1);
  const ZUString shown = brain->mBrainMessage;
  EXPECT_GT(shown.GetStringLength(), 0);
  // The name is the text's argument, never its format.
  const std::u16string format = gIniCache.GetLocalizedString(u"PlayerJoined").GetCString();
  // The name can only be looked for when the localized text has a place for it.
  if (format.find(u"%ls") != std::u16string::npos)
  {
    EXPECT_NE(std::u16string(shown.GetCString()).find(u"Nova %d"), std::u16string::npos);
  }
  // A repeated announcement could either replace the current message or wait in the queue, so both
  // are checked.
  logic->OnPlayerNameChanged();
  EXPECT_EQ(brain->mBrainMessage, shown);
  EXPECT_TRUE(brain->mPendingBrainMessages.IsEmpty()) << "announced once";
}

TEST_F(AvatarLogicTest, AReturningAssaultPlayerGetsItsResultsBack)
{
  SkirmishAvatarLogic* logic = MakePlayer(true);
  SkirmishAvatar* avatar = AvatarOf(logic);
  avatar->mPlayerName = u"Vega";
  // Another player's entry stands first in the list, so taking the first entry without comparing
  // names would fail.
  ZCAssaultParticipant other;
  other.mPlayerName = u"Rigel";
  ZCAssaultParticipant entry;
  entry.mPlayerName = u"Vega";
  entry.mFaction = 1;
  entry.mCompoundScore = 900;
  entry.mScore = 4;
  entry.mAssists = 2;
  entry.mPointsCaptured = 3;
  entry.mDeaths = 1;
  mUniverse->mAssaultParticipants.Append(other);
  mUniverse->mAssaultParticipants.Append(entry);
  logic->OnPlayerNameChanged();
  EXPECT_EQ(avatar->mCompoundScore, 900);
  EXPECT_EQ(avatar->mScore, 4);
  EXPECT_EQ(avatar->mAssists, 2);
  EXPECT_EQ(avatar->mPointsCaptured, 3);
  EXPECT_EQ(avatar->mDeaths, 1);
  // The entry is used up once its results are given back, and the other player's entry must
  // remain.
  ASSERT_EQ(mUniverse->mAssaultParticipants.GetLength(), 1);
  EXPECT_EQ(mUniverse->mAssaultParticipants[0].mPlayerName, ZUString(u"Rigel"));
}
