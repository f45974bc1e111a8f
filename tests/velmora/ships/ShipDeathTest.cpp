// A ship's death on the authority: kill, kill-assist and heal-assist credit, the death count, the
// death sequence's start, and the wreck thrown at destruction.
#include <gtest/gtest.h>

#include "engine/world/Damage.h"
#include "tests/velmora/pilots/TestPilotBrain.h"
#include "tests/velmora/weapons/GunWorldFixture.h"
#include "velmora/bots/SkirmishAIBrain.h"
#include "velmora/pilots/SkirmishAvatar.h"
#include "velmora/pilots/SkirmishAvatarLogic.h"

namespace
{
// Checks what a death on the authority pays out, records and leaves behind. Player links an
// avatar, its logic and a ship; the tests then set health, times or flags by hand and call
// TakeDamage, StartDeathSequence or Destroy directly, without ticking the ship. Results are read
// from the avatars' scores, from the messages News finds on a human's recording pilot, and from
// the number of live fragments in the sector. The tests with a case table build new ships for each
// case, so scores start afresh, while the sector and the game clock carry over.
class ShipDeathTest : public ZTGunWorldTest
{
public:
  void SetUp() override
  {
    ZTGunWorldTest::SetUp();
    // A fatal check that fails in the base SetUp returns only from that function, so it has to be
    // asked for here before mSkirmish is used. The three rewards below differ, so a total such as
    // 20 shows which kind of credit was paid.
    if (HasFatalFailure())
      return;
    mSkirmish->mGameStage = 1;
    mSkirmish->mPointsPerKill = 100;
    mSkirmish->mPointsPerKillAssist = 20;
    mSkirmish->mPointsPerHealAssist = 10;
  }

  // A player of inFaction with its logic and a ship; a human one gets a recording pilot.
  SkirmishShip* Player(int32 inFaction, bool inHuman, ZOClass* inClass = nullptr)
  {
    SkirmishAvatar* avatar =
        ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(u"Player", 2), mSpawnSector->GetAbsoluteContainer());
    avatar->mIsHumanControlled = inHuman ? 1 : 0;
    avatar->mFaction = inFaction;
    mUniverse->mAvatars.Append(avatar);
    SkirmishAvatarLogic* logic =
        ZFCreateObjectOfClass<SkirmishAvatarLogic>(ZUID(u"PlayerLogic", 2), mSpawnSector->GetAbsoluteContainer());
    logic->mAvatar = avatar;
    // Both fields point to the one logic object, so code that goes through either of them reaches
    // the same state.
    avatar->mAvatarLogic = logic;
    avatar->mSkirmishAvatarLogic = logic;
    if (inHuman)
      ZTMakeTestPilot(avatar, mSpawnSector->GetAbsoluteContainer());
    SkirmishShip* ship = MakeShip(inClass);
    ship->mAvatar = avatar;
    ship->mFaction = inFaction;
    // A bot's ship scales its shots by this: full strength.
    ship->mDamageModifier = 1.0f;
    // The link runs both ways: the ship names its avatar above, and the avatar names its ship
    // here. The test of a killer without a ship cuts only this half.
    avatar->mMainEntity = ship;
    return ship;
  }

  // Works only for a ship made with inHuman true, because only then does Player install the
  // recording pilot. The cast is unchecked, so a bot's ship must not be passed.
  static ZTPilotLog& News(SkirmishShip* inShip)
  {
    return static_cast<ZTTestPilotBrain*>(inShip->mAvatar->mBrain->GetInterfaceOwner())->Log();
  }

  int32 CountFragments() const
  {
    int32 count = 0;
    for (ZEEntity* entity : mSpawnSector->mEntities)
      if (entity && entity->IsOfClass(ZEDeathFragment::sClass) && !entity->IsAnyFlags(EOF_IsDestroyed))
        ++count;
    return count;
  }
};

TEST_F(ShipDeathTest, AKillCreditsTheKillerTheAssistsAndTheKillersHealers)
{
  SetRole(ENPT_SinglePlayer);
  SkirmishShip* victim = Player(2, true);
  SkirmishShip* killer = Player(1, true);
  SkirmishShip* helper = Player(1, false);
  SkirmishShip* healer = Player(1, true, SkirmishSupportShip::sClass);
  SkirmishShip* staleHealer = Player(1, false);
  // The healer is recorded twice with the other one in between, and the list must still hold two
  // entries: a repeated heal renews the old entry. At the death at 101 the renewed heal is 2 s old
  // and the stale one 11 s old, so only the first earns an assist.
  killer->RecordHealer(healer->mAvatar);
  gGameTime = 90.0f;
  killer->RecordHealer(staleHealer->mAvatar);
  gGameTime = 99.0f;
  killer->RecordHealer(healer->mAvatar);
  ASSERT_EQ(killer->mLastHealers.GetLength(), 2);

  gGameTime = 100.0f;
  victim->TakeDamage(30.0f, helper->mAvatar);
  gGameTime = 101.0f;
  victim->TakeDamage(500.0f, killer->mAvatar);

  EXPECT_TRUE(victim->mIsInDeathSequence);
  EXPECT_FLOAT_EQ(victim->mTimeHitZeroHealth, 101.0f);
  // The ship stays damageable while it dies, so it is not this flag that turns away the later hit
  // at the end of the test.
  EXPECT_TRUE(victim->mIsDamageable);
  EXPECT_TRUE(mSkirmish->mHasFirstDeathOccured);
  EXPECT_FALSE(victim->IsAnyFlags(EOF_IsDestroyed)) << "the avatar logic destroys the ship later";
  EXPECT_EQ(victim->mAvatar->mDeaths, 1);
  EXPECT_EQ(killer->mAvatar->mCompoundScore, 100);
  EXPECT_EQ(killer->mAvatar->mScore, 1);
  // The killer has hit the victim as well, but must not be paid an assist on top of the kill.
  EXPECT_EQ(killer->mAvatar->mAssists, 0);
  EXPECT_EQ(helper->mAvatar->mCompoundScore, 20);
  EXPECT_EQ(helper->mAvatar->mAssists, 1);
  EXPECT_EQ(healer->mAvatar->mCompoundScore, 10);
  EXPECT_EQ(healer->mAvatar->mAssists, 1);
  EXPECT_EQ(staleHealer->mAvatar->mAssists, 0) << "healed outside the assist window";
  EXPECT_EQ(News(killer).mKillNews, (std::vector<std::string>{"killed 1 1"}));
  EXPECT_EQ(News(victim).mKillNews, (std::vector<std::string>{"killed by 1 1"}));
  EXPECT_EQ(News(healer).mKillNews, (std::vector<std::string>{"assist"}));
  EXPECT_FALSE(victim->mIsShooting);
  EXPECT_EQ(victim->mHealthRegen, 0.0f);

  // Dead ships take no more damage and die once.
  victim->TakeDamage(500.0f, helper->mAvatar);
  EXPECT_EQ(victim->mAvatar->mDeaths, 1);
  EXPECT_EQ(killer->mAvatar->mCompoundScore, 100);
}

// A decoy's kill is the kill of the player who launched it: the killer's news and points go to
// that player, who then takes no assist for the same kill although it hit the victim too. A bot
// that is no decoy, or a decoy that nobody launched, keeps its own kill.
TEST_F(ShipDeathTest, ADecoysKillCreditsThePlayerWhoLaunchedIt)
{
  SetRole(ENPT_SinglePlayer);
  struct Case
  {
    const char* name;
    int32 state;
    bool launched;
    bool ownerCredited;
  };
  // State and launcher vary separately. State 5 with a launcher passes the kill on; state 2 keeps
  // it although a launcher is set, and state 5 without one has nobody to pass it to.
  const Case cases[] = {{"a decoy", 5, true, true},
                        {"a bot that is no decoy", 2, true, false},
                        {"a decoy nobody launched", 5, false, false}};
  for (const Case& c : cases)
  {
    SkirmishShip* victim = Player(2, true);
    SkirmishShip* owner = Player(1, true);
    SkirmishShip* decoy = Player(1, false);
    SkirmishLocalAIBrain* brain =
        ZFCreateObjectOfClass<SkirmishLocalAIBrain>(ZUID(), mSpawnSector->GetAbsoluteContainer());
    brain->mAvatar = decoy->mAvatar;
    brain->mCurrentState = c.state;
    brain->mAvatarWhoSpawnedUsIfDecoy = c.launched ? owner->mAvatar : nullptr;
    decoy->mAvatar->mBrain = static_cast<ZOLocalBrainInterface*>(brain);
    gGameTime = 100.0f;
    // This hit, one second before the kill, would by itself earn the owner an assist of 20. When
    // the decoy's kill goes to the owner, the expected total is therefore 100 and not 120.
    victim->TakeDamage(30.0f, owner->mAvatar);
    gGameTime = 101.0f;
    victim->TakeDamage(500.0f, decoy->mAvatar);

    ASSERT_TRUE(victim->mIsInDeathSequence) << c.name;
    if (c.ownerCredited)
    {
      EXPECT_EQ(owner->mAvatar->mCompoundScore, 100) << c.name;
      EXPECT_EQ(owner->mAvatar->mScore, 1) << c.name;
      EXPECT_EQ(owner->mAvatar->mAssists, 0) << c.name;
      EXPECT_EQ(News(owner).mKillNews, (std::vector<std::string>{"killed 1 1"})) << c.name;
      EXPECT_EQ(decoy->mAvatar->mCompoundScore, 0) << c.name;
    }
    else
    {
      // The owner only assisted; a decoy earns nothing itself, another bot its kill.
      EXPECT_EQ(owner->mAvatar->mCompoundScore, 20) << c.name;
      EXPECT_EQ(owner->mAvatar->mAssists, 1) << c.name;
      EXPECT_EQ(decoy->mAvatar->mCompoundScore, c.state == 5 ? 0 : 100) << c.name;
    }
    EXPECT_EQ(News(victim).mKillNews, (std::vector<std::string>{"killed by 1 1"})) << c.name;
  }
}

TEST_F(ShipDeathTest, KillerTypesAndAssistsLeftFromSmallHits)
{
  SetRole(ENPT_SinglePlayer);
  struct Case
  {
    const char* name;
    bool killerHasShip;
    float lastHit;
    const char* expectedNews;
    int32 oldAttackerAssists;
  };
  // A hit of 13 or less leaves the attacker list alone, so an old attacker still assists; a
  // bigger one first drops the attackers outside the window.
  const Case cases[] = {{"small killing hit", true, 13.0f, "killed by 0 1", 1},
                        {"big killing hit", true, 14.0f, "killed by 0 1", 0},
                        {"killer without a ship", false, 13.0f, "killed by 6 1", 1}};
  for (const Case& c : cases)
  {
    SkirmishShip* victim = Player(2, true);
    SkirmishShip* old = Player(1, false);
    SkirmishShip* killer = Player(1, false, SkirmishShip::sClass);
    killer->mIsBomber = 1;
    // Only the avatar's link is cut; the ship still exists. The first number in the victim's news
    // then changes from 0 to 6.
    if (!c.killerHasShip)
      killer->mAvatar->mMainEntity = nullptr;
    gGameTime = 100.0f;
    victim->TakeDamage(20.0f, old->mAvatar);
    gGameTime = 120.0f;
    // Health equals the last hit, so the hit leaves exactly zero, which must already count as
    // death. By now the old attacker's hit is 20 s old, and last hits of 13 and 14 lie on either
    // side of the limit for cleaning the list.
    victim->mHealth = c.lastHit;
    victim->TakeDamage(c.lastHit, killer->mAvatar);
    ASSERT_TRUE(victim->mIsInDeathSequence) << c.name;
    EXPECT_EQ(News(victim).mKillNews, (std::vector<std::string>{c.expectedNews})) << c.name;
    EXPECT_EQ(old->mAvatar->mAssists, c.oldAttackerAssists) << c.name;
  }
}

TEST_F(ShipDeathTest, DeathSpinScalesWithSpeedAndAZeroAirSpeedSpinsPlainly)
{
  SetRole(ENPT_SinglePlayer);
  struct Case
  {
    float speed;
    float airSpeed;
    float factor;
  };
  // With an air speed, the factor is speed / air speed + 0.1: 0 / 40 + 0.1 = 0.1 and 40 / 40 + 0.1
  // = 1.1. An air speed of 0 cannot be divided by, so the factor is then 1.
  const Case cases[] = {{0.0f, 40.0f, 0.1f}, {40.0f, 40.0f, 1.1f}, {10.0f, 0.0f, 1.0f}};
  for (const Case& c : cases)
  {
    SkirmishShip* ship = MakeShip();
    ship->mVelocity = ZCVector3(c.speed, 0.0f, 0.0f);
    ship->mAirSpeed = c.airSpeed;
    ship->mDeathSpinMaxSpeed = ZCEulerRot(0, 100000, 0);
    ship->mDeathSpinMaxSpeed.mPitch = 0;
    ship->mDeathSpinMaxSpeed.mRoll = 0;
    ship->StartDeathSequence();
    EXPECT_GE(ship->mRotationVelocity.mYaw, 0) << c.airSpeed;
    // The yaw rate is held to a range, not to one value: at factor 1.1 it may be anything from 0
    // to 110000. The extra 1 leaves room for rounding.
    EXPECT_LE(ship->mRotationVelocity.mYaw, static_cast<int32>(100000 * c.factor) + 1) << c.airSpeed;
    EXPECT_EQ(ship->mRotationVelocity.mPitch, 0);
    EXPECT_FLOAT_EQ(ship->mTimeHitZeroHealth, gGameTime);
  }
}

TEST_F(ShipDeathTest, WreckIsThrownUnlessRemovedQuietlyOrWarpingIn)
{
  SetRole(ENPT_SinglePlayer);
  struct Case
  {
    int32 stage;
    bool warping;
    int32 fragments;
  };
  // Stages 0 and 1 throw both fragments, 2 and 4 none. The last case has a stage that would throw
  // them, so only the warp can hold them back.
  const Case cases[] = {{0, false, 2}, {1, false, 2}, {2, false, 0}, {4, false, 0}, {0, true, 0}};
  for (const Case& c : cases)
  {
    SkirmishShip* ship = Player(1, true);
    ship->mDeathFragments.Append(ZCDeathFragment());
    ship->mDeathFragments.Append(ZCDeathFragment());
    ship->mDeathFragMinTimeToLive = 1.0f;
    ship->mDeathFragMaxTimeToLive = 2.0f;
    ship->mReplicationDestroyStage = c.stage;
    ship->mIsWarping = c.warping ? 1 : 0;
    // Fragments of earlier cases may still be in the sector, so only the difference counts.
    const int32 before = CountFragments();
    ship->Destroy();
    EXPECT_EQ(CountFragments() - before, c.fragments) << "stage " << c.stage << " warping " << c.warping;
    EXPECT_FALSE(ship->mCanBlock);
  }
}

TEST_F(ShipDeathTest, AnEscapePodThatWarpsOutScoresAndThrowsNoWreck)
{
  SetRole(ENPT_SinglePlayer);
  mSkirmish->mPointsPerEscapePodRespawn = 30;
  SkirmishShip* pod = Player(1, true, EscapePod::sClass);
  pod->mDeathFragments.Append(ZCDeathFragment());
  // At this stage the pod counts as escaped. The fragment added above gives it something to throw,
  // so an unchanged count means the wreck was really held back.
  pod->mReplicationDestroyStage = 2;
  const int32 before = CountFragments();
  pod->Destroy();
  EXPECT_TRUE(static_cast<EscapePod*>(pod)->mEscapedSuccessfully);
  EXPECT_EQ(pod->mAvatar->mCompoundScore, 30);
  EXPECT_EQ(CountFragments(), before);
  EXPECT_EQ(pod->mAvatar->mMainEntity, nullptr);
}
}  // namespace
