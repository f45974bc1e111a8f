// What kills, deaths, assists and pickups do for the human pilot: the pop-ups (a player's name is
// only ever the argument of the localised format), the per-ship counters indexed by the killer's
// and the victim's ship types, the match counters and the kill streak, the achievements they
// unlock, the held special powerup with its icon, use count and hint, and the permanent pickups.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/core/FrameClock.h"
#include "foundation/io/IniCache.h"
#include "tests/engine/audio/PlayedSounds.h"
#include "tests/velmora/ships/PilotClipFixture.h"
#include "velmora/rules/DeployedPowerups.h"
#include "velmora/rules/Pickups.h"
#include "velmora/rules/SkirmishDeathMatchGameLogic.h"
#include "velmora/rules/UmbriteTorpedoDecoy.h"

namespace
{
// Copies the text into a standard string so that the expectations compare characters, can take
// plain literals and print both sides on a failure. The copy stops at the first zero character.
std::u16string StatsText(const ZUString& inText)
{
  return std::u16string(inText.GetCString());
}

// The pilot's HUD holds the pop-ups, the special-powerup icons (with "iIcon" inside, a frame
// labelled "DecoyPowerup") and the common hint panel; the running game supports hints.
class PilotStatsTest : public ZTPilotClipTest
{
public:
  // Builds the clips, shows the movie and then prepares the match and the two other avatars. The
  // pop-up clips can be stopped only after they are placed, and the tests look them up later by
  // the same names.
  void SetUp() override
  {
    ZTPilotClipTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // rest would go on with a half-built fixture.
    if (HasFatalFailure())
      return;
    for (const ZChar* name : {u"iPopUpKills", u"iPopUpDeaths", u"iPopUpXP", u"iHintCommon", u"iHintSpecial"})
      Place(MakeSprite(30, 0.05f, {{1, u"lOpen"}}), name);
    // The label positions are what the powerup test later expects as pending frames: 12 for "Used"
    // on the outer clip and 3 for "DecoyPowerup" on the inner one.
    ZOVGSprite* icons = MakeSprite(20, 0.05f, {{12, u"Used"}});
    Place(MakeSprite(4, 0.05f, {{3, u"DecoyPowerup"}}), u"iIcon", icons);
    Place(icons, u"iIcons");
    ShowMovie();
    // Stopped by hand, so a pop-up found playing in a test was started by the code under test.
    for (const ZChar* name : {u"iPopUpKills", u"iPopUpDeaths", u"iPopUpXP"})
      Clip(name)->mIsPlaying = 0;
    // Stage 1 is the running game; with 0 or 2 the reports count nothing.
    mSkirmish->mGameStage = 1;
    mSkirmish->mSupportsHints = 1;
    mAvatar->mPlayerName = ZUString(u"Ace");
    // The name carries format specifiers on purpose. As an argument it comes out unchanged, but
    // used as a format it would be interpreted and the compared text would differ.
    mVictim = MakeOtherAvatar(u"%s%n Raider", true);
    mBot = MakeOtherAvatar(u"Bot", false);
  }

  // Makes an avatar of faction 2 without a ship. The human flag decides whether its kills and
  // deaths go to the bot counters.
  SkirmishAvatar* MakeOtherAvatar(const ZChar* inName, bool inHuman)
  {
    SkirmishAvatar* avatar =
        ZFCreateObjectOfClass<SkirmishAvatar>(ZUID(u"Other", 2), mSpawnSector->GetAbsoluteContainer());
    avatar->mPlayerName = ZUString(inName);
    avatar->mIsHumanControlled = inHuman ? 1 : 0;
    avatar->mFaction = 2;
    return avatar;
  }

  // Reports a kill made by the pilot's ship. The types are passed apart from the ship and the
  // killed one comes first, so a test can claim any killer type without changing mShip. A null
  // victim stands for a kill without a known player.
  void Kill(ZPInt inKilled, ZPInt inKiller, ZOAvatar* inVictim = nullptr)
  {
    EXPECT_EQ(mBrain->HandleKilledAnEntity(mShip, inVictim, inKilled, inKiller), 0);
  }

  // Returns a reference, so tests can seed counters as well as read them. The type indexes the
  // array directly and must be a real ship type, not ESST_NoShip.
  PerShipStats& Stats(int32 inType) { return mBrain->mPermaStats.mPerShipStats[inType]; }

  // The cast is unchecked, so inClass must derive from SkirmishGambitPowerup. The name matters
  // too, as the icon's frame label is matched against it.
  SkirmishGambitPowerup* MakePowerup(ZOClass* inClass, const ZChar* inName)
  {
    return static_cast<SkirmishGambitPowerup*>(
        ZFCreateObject(inClass, ZUID(inName, 1), mSpawnSector->GetAbsoluteContainer(), nullptr, nullptr, 0));
  }

  SkirmishAvatar* mVictim = nullptr;
  SkirmishAvatar* mBot = nullptr;
};

TEST_F(PilotStatsTest, KillsCountByTheKillersAndTheVictimsShipTypes)
{
  // The first row raises [Fighter][Bomber] by one, along with the match total and the streak. A
  // victim without ship type goes to the killer's turret counter instead and leaves both match
  // counters alone. Survival sends even a bomber down that path.
  const struct
  {
    const char* what;
    ZPInt killed;
    ZPInt killer;
    bool survival;
    uint32 killsOf;  // of [killer][killed], when both are ship types
    uint32 turrets;  // of [killer]
    int32 totalKills;
    int32 streak;
  } cases[] = {
      {"a fighter downs a bomber", ESST_Bomber, ESST_Fighter, false, 1, 0, 1, 1},
      {"a frigate downs a pod", ESST_EscapePod, ESST_MissileFrigate, false, 1, 0, 1, 1},
      {"a turret is no ship", ESST_NoShip, ESST_Fighter, false, 0, 1, 0, 0},
      {"in survival every kill is a turret's", ESST_Bomber, ESST_Flagship, true, 0, 1, 0, 0},
      {"a killer without ship counts nowhere per ship", ESST_Bomber, ESST_NoShip, false, 0, 0, 1, 1},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // The counters add up over calls, so each row needs them back at zero for its exact numbers.
    mBrain->mPermaStats.Reset();
    mBrain->mTotalKillsInGame = 0;
    mBrain->mKillStreakInMP = 0;
    mSkirmish->mInSurvivalMode = c.survival ? 1 : 0;
    Kill(c.killed, c.killer);
    // Summing over all killers and victims catches a count in a wrong cell; the checks below then
    // make sure that the one count sits in the right cell.
    uint32 allKills = 0;
    uint32 allTurrets = 0;
    for (const PerShipStats& ship : mBrain->mPermaStats.mPerShipStats)
    {
      allTurrets += ship.mTurretsDestroyed;
      for (uint32 kills : ship.mKillsOf)
        allKills += kills;
    }
    EXPECT_EQ(allKills, c.killsOf);
    EXPECT_EQ(allTurrets, c.turrets);
    if (c.killsOf)
    {
      EXPECT_EQ(Stats(c.killer).mKillsOf[c.killed], 1u);
    }
    if (c.turrets)
    {
      EXPECT_EQ(Stats(c.killer).mTurretsDestroyed, 1u);
    }
    EXPECT_EQ(mBrain->mTotalKillsInGame, c.totalKills);
    EXPECT_EQ(mBrain->mKillStreakInMP, c.streak);
  }
}

TEST_F(PilotStatsTest, NothingCountsWhileTheGameEndsOrDoesNotRun)
{
  // The ending sequence is tested at stage 1, so it has to block the count by itself. The rows
  // need no reset between them, since all of them expect everything to stay at zero.
  const struct
  {
    const char* what;
    int32 stage;
    int32 ending;
  } cases[] = {{"ending sequence", 1, 1}, {"not started", 0, 0}, {"ended", 2, 0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    mSkirmish->mGameStage = c.stage;
    mSkirmish->mIsInEndingSequence = c.ending;
    Kill(ESST_Bomber, ESST_Fighter, mVictim);
    mBrain->HandleKilledBy(mBot, ESST_Fighter, ESST_Fighter);
    EXPECT_EQ(mBrain->mTotalKillsInGame, 0);
    EXPECT_EQ(mBrain->mTotalDeathsInGame, 0);
    EXPECT_EQ(Stats(ESST_Fighter).mKillsOf[ESST_Bomber], 0u);
    EXPECT_EQ(mBrain->mPermaStats.mDeathsByBot, 0u);
    // An empty message and a clip at rest show that the pop-up is held back along with the
    // counters.
    EXPECT_EQ(mBrain->mBrainMessage.GetStringLength(), 0);
    EXPECT_FALSE(Clip(u"iPopUpKills")->mIsPlaying);
  }
}

TEST_F(PilotStatsTest, PopUpsNameThePlayerAsTextAndCountBots)
{
  Kill(ESST_Bomber, ESST_Fighter, mVictim);
  const ZUString kill = gIniCache.GetLocalizedString(u"Kill");
  EXPECT_EQ(StatsText(mBrain->mBrainMessage), StatsText(ZUString::Format(kill.GetCString(), u"%s%n Raider")));
  EXPECT_TRUE(Clip(u"iPopUpKills")->mIsPlaying);
  EXPECT_TRUE(Clip(u"iPopUpXP")->mIsPlaying);
  // mVictim is human controlled, so the first kill leaves the bot counter alone; the kill of mBot
  // below raises it.
  EXPECT_EQ(mBrain->mPermaStats.mKillsOfBot, 0u);
  Kill(ESST_Bomber, ESST_Fighter, mBot);
  EXPECT_EQ(mBrain->mPermaStats.mKillsOfBot, 1u);

  mBrain->HandleKilledBy(mBot, ESST_Flagship, ESST_Fighter);
  EXPECT_TRUE(Clip(u"iPopUpDeaths")->mIsPlaying);
  EXPECT_EQ(mBrain->mPermaStats.mDeathsByBot, 1u);
  // The row is the type the pilot died in and the column the type that killed him. HandleKilledBy
  // takes the killer's type first, whereas HandleKilledAnEntity takes it last.
  EXPECT_EQ(Stats(ESST_Fighter).mDeathsBy[ESST_Flagship], 1u);
  mBrain->HandleAssistKillAnEntity(mVictim);
  mBrain->HandleAssistKillAnEntity(nullptr);
  // The first kill is shown at once in mBrainMessage and the later texts queue behind it: the bot
  // kill at 0, the death at 1 and the assist at 2. The assist on a null avatar adds nothing.
  ASSERT_EQ(mBrain->mPendingBrainMessages.GetLength(), 3);
  const ZUString killed = gIniCache.GetLocalizedString(u"Killed");
  const ZUString assist = gIniCache.GetLocalizedString(u"Assist");
  EXPECT_EQ(StatsText(mBrain->mPendingBrainMessages[1]), StatsText(ZUString::Format(killed.GetCString(), u"Bot")));
  EXPECT_EQ(StatsText(mBrain->mPendingBrainMessages[2]), StatsText(ZUString::Format(assist.GetCString(), u"%s%n Raider")));

  // Survival shows no pop-up texts but still counts.
  mSkirmish->mInSurvivalMode = 1;
  Kill(ESST_Bomber, ESST_Fighter, mBot);
  mBrain->HandleKilledBy(mBot, ESST_Flagship, ESST_Fighter);
  mBrain->HandleAssistKillAnEntity(mVictim);
  // Still the three texts from before, so none of the three survival reports queued one.
  EXPECT_EQ(mBrain->mPendingBrainMessages.GetLength(), 3);
  EXPECT_EQ(mBrain->mPermaStats.mKillsOfBot, 2u);
  EXPECT_EQ(mBrain->mPermaStats.mDeathsByBot, 2u);
}

TEST_F(PilotStatsTest, ADeathEndsTheStreakAndKeepsTheBest)
{
  // The best becomes the larger of the two: 7 replaces 5, while 3 leaves 9. The running streak
  // drops to 0 in each row.
  const struct
  {
    int32 streak;
    uint32 best;
    uint32 expected;
  } cases[] = {{7, 5, 7}, {3, 9, 9}, {0, 0, 0}};
  for (const auto& c : cases)
  {
    mBrain->mKillStreakInMP = c.streak;
    mBrain->mPermaStats.mLongestKillStreakInMP = c.best;
    mBrain->HandleKilledBy(nullptr, ESST_NoShip, ESST_Bomber);
    EXPECT_EQ(mBrain->mPermaStats.mLongestKillStreakInMP, c.expected) << "streak " << c.streak;
    EXPECT_EQ(mBrain->mKillStreakInMP, 0);
  }
  // The three deaths count in the match although their killer is null and has no ship type; only
  // the per-ship counters need a type as index.
  EXPECT_EQ(mBrain->mTotalDeathsInGame, 3);
  for (uint32 deaths : Stats(ESST_Bomber).mDeathsBy)
    EXPECT_EQ(deaths, 0u) << "a killer without ship has no counter";
}

TEST_F(PilotStatsTest, AchievementsUnlockAtTheirKill)
{
  // Escape pods: 49 before the kill unlocks 8; 48 does not.
  Stats(ESST_Fighter).mKillsOf[ESST_EscapePod] = 30;
  // The pods are summed over the killer types: 30 by the fighter and 18 by the bomber make 48. The
  // first kill below finds 48 and unlocks nothing, the second finds 49 and unlocks.
  Stats(ESST_Bomber).mKillsOf[ESST_EscapePod] = 18;
  Kill(ESST_EscapePod, ESST_Fighter);
  EXPECT_TRUE(Achievements().empty()) << "the 49th pod";
  Kill(ESST_EscapePod, ESST_Fighter);
  EXPECT_EQ(Achievements(), std::vector<int64>{8}) << "the 50th pod";

  // Invulnerable: the third such kill.
  mProfile->mCalls.clear();
  // Four kills run past the third, and the single entry shows that the unlock comes at exactly
  // three and not again at four.
  mShip->mShouldUseInvulnerableMaterial = 1;
  for (int32 i = 0; i < 4; ++i)
    Kill(ESST_Bomber, ESST_Fighter);
  EXPECT_EQ(Achievements(), std::vector<int64>{11});
  EXPECT_EQ(mBrain->mKillsWhileInvulnerable, 4);
  mShip->mShouldUseInvulnerableMaterial = 0;

  // The missile frigate's kills of all six types.
  mProfile->mCalls.clear();
  // Seeds five of the six victim types. The bomber kill below raises a counter that was already 1,
  // so the set stays incomplete until the frigate's kill of its own type fills the last gap.
  for (int32 type = 0; type < 5; ++type)
    Stats(ESST_MissileFrigate).mKillsOf[type] = 1;
  Kill(ESST_Bomber, ESST_MissileFrigate);
  EXPECT_TRUE(Achievements().empty());
  Kill(ESST_MissileFrigate, ESST_MissileFrigate);
  EXPECT_EQ(Achievements(), std::vector<int64>{14});

  // The academy: the first kill that leaves every counted ship type with a kill, once (the
  // bomber, fighter and frigate have theirs already).
  mProfile->mCalls.clear();
  EXPECT_EQ(mBrain->mPermaStats.mHasAcademyGraduate, 0);
  Kill(ESST_Bomber, ESST_Flagship);
  EXPECT_EQ(Achievements(), std::vector<int64>{1});
  EXPECT_EQ(mBrain->mPermaStats.mHasAcademyGraduate, 1);
  // The flagship now has another kill and the condition still holds, but mHasAcademyGraduate is
  // set. The call list was not cleared in between, so a second unlock would show as a second
  // entry.
  Kill(ESST_Fighter, ESST_Flagship);
  EXPECT_EQ(Achievements(), std::vector<int64>{1});
}

TEST_F(PilotStatsTest, TheDeathmatchAchievementNeedsTheExactClass)
{
  // The unlock comes on reaching exactly 250, so going from 250 to 251 stays silent and a profile
  // past the mark does not unlock it again. The count stops at INT32_MAX, since adding one would
  // overflow a signed integer, and a negative count climbs like any other.
  const struct
  {
    const char* what;
    ZOClass* logicClass;
    int32 killsBefore;
    int32 killsAfter;
    bool unlocked;
  } cases[] = {
      {"the 250th deathmatch kill", SkirmishDeathMatchGameLogic::sClass, 249, 250, true},
      {"the 251st", SkirmishDeathMatchGameLogic::sClass, 250, 251, false},
      {"the 249th", SkirmishDeathMatchGameLogic::sClass, 248, 249, false},
      {"another mode", SkirmishGameLogic::sClass, 249, 249, false},
      {"a profile's count at the top stays", SkirmishDeathMatchGameLogic::sClass, INT32_MAX, INT32_MAX, false},
      {"a profile's negative count", SkirmishDeathMatchGameLogic::sClass, -5, -4, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    mProfile->mCalls.clear();
    ZOGameLogic* logic = MakeGameLogic(c.logicClass);
    // Each row has a game logic of its own, which must be put in the running stage or the kill
    // would not count at all.
    logic->mGameStage = 1;
    mBrain->mPermaStats.mDeathmatchKills = c.killsBefore;
    Kill(ESST_Bomber, ESST_Fighter);
    EXPECT_EQ(mBrain->mPermaStats.mDeathmatchKills, c.killsAfter);
    EXPECT_EQ(Achievements(), c.unlocked ? std::vector<int64>{4} : std::vector<int64>{});
  }
}

TEST_F(PilotStatsTest, AHeldSpecialPowerupShowsItsIconAndCountsItsUse)
{
  ZUVGSpriteInstanceData* icons = Clip(u"iIcons");
  ZUVGSpriteInstanceData* icon = ZFFindClipChild(icons, ZUID(u"iIcon", 1));
  ASSERT_NE(icon, nullptr);
  SkirmishGambitPowerup* decoy = MakePowerup(DecoyPowerup::sClass, u"DecoyPowerup");
  EXPECT_EQ(mBrain->HandlePowerupReceived(decoy), 0);
  EXPECT_EQ(mBrain->mCurrentGBPickup, decoy);
  // The two pending threes have different sources. The outer clip has no label there and plays on
  // from frame 2, while the inner icon goes to the frame that carries the label.
  EXPECT_EQ(icons->mCurrentFrame, 2);
  EXPECT_EQ(icons->mPendingFrame, 3);
  EXPECT_TRUE(icons->mIsPlaying);
  EXPECT_EQ(icon->mPendingFrame, 3) << "the frame labelled with the powerup's name";
  // The first special powerup of the profile opens its hint.
  EXPECT_EQ(mBrain->mIsSpecialWeaponHintInUse, 1);
  EXPECT_EQ(StatsText(mBrain->mSpecialWeaponHint), StatsText(gIniCache.GetLocalizedString(u"SpecialWeaponHint")));

  // A null powerup reports that the held one is gone. It is booked as a use of that powerup, for
  // the decoy in mWingmanCount, which works only while mCurrentGBPickup still points to it.
  mBrain->HandlePowerupReceived(nullptr);
  EXPECT_EQ(mBrain->mCurrentGBPickup, nullptr);
  EXPECT_EQ(mBrain->mPermaStats.mWingmanCount, 1u);
  EXPECT_EQ(icons->mPendingFrame, 12) << "plays from \"Used\"";

  // Not a special powerup: nothing held.
  mBrain->HandlePowerupReceived(mShip);
  EXPECT_EQ(mBrain->mCurrentGBPickup, nullptr);
  // Without a HUD nothing changes.
  ZOUIScreen* hud = mBrain->mHUDScreen;
  // The HUD pointer is taken away for one call and put back afterwards. The decoy was accepted
  // earlier with the HUD in place, so the missing screen alone keeps it from being held.
  mBrain->mHUDScreen = nullptr;
  mBrain->HandlePowerupReceived(decoy);
  EXPECT_EQ(mBrain->mCurrentGBPickup, nullptr);
  mBrain->mHUDScreen = hud;
}

TEST_F(PilotStatsTest, TheSpecialWeaponHintWaitsForACommonHintAndComesOnce)
{
  // The hint needs a profile without a counted use and an empty common hint. If only the common
  // hint is in the way, a flag keeps the hint for later; with a use on record it neither opens nor
  // waits.
  const struct
  {
    const char* what;
    uint32 usedBefore;
    bool commonHint;
    bool opensNow;
    bool waits;
  } cases[] = {
      {"first powerup, nothing shown", 0, false, true, false},
      {"first powerup behind a common hint", 0, true, false, true},
      {"a used powerup before", 1, false, false, false},
  };
  SkirmishGambitPowerup* storm = MakePowerup(AstralStormPowerup::sClass, u"AstralStormPowerup");
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    mBrain->mPermaStats.mCloakCount = c.usedBefore;
    mBrain->mHint = c.commonHint ? ZUString(u"Fly") : ZUString();
    mBrain->mSpecialWeaponHint = ZUString();
    mBrain->mIsSpecialWeaponHintInUse = 0;
    mBrain->mShouldDisplaySpecialWeaponHintWhenNextAble = 0;
    mBrain->HandlePowerupReceived(storm);
    EXPECT_EQ(mBrain->mIsSpecialWeaponHintInUse != 0, c.opensNow);
    EXPECT_EQ(mBrain->mShouldDisplaySpecialWeaponHintWhenNextAble != 0, c.waits);
    // Cleared directly, because a null HandlePowerupReceived would count a use and change the
    // profile that the next row sets up.
    mBrain->mCurrentGBPickup = nullptr;
  }
}

TEST_F(PilotStatsTest, PermanentPickupsShowEverySecondCountAndTheFirstHint)
{
  PermaPowerup* perma =
      ZFCreateObjectOfClass<PermaPowerup>(ZUID(u"Perma", 2), mSpawnSector->GetAbsoluteContainer());
  perma->mName = ZUString(u"Overcharge");
  const ZUString message = gIniCache.GetLocalizedString(u"WeaponPowerupMessage");
  // Even counts pop up and odd ones stay silent: 2, 4 and 8 show the message; 1, 3 and 9 do not.
  const struct
  {
    ZPInt count;
    bool popUp;
  } cases[] = {{1, false}, {2, true}, {3, false}, {4, true}, {8, true}, {9, false}};
  for (const auto& c : cases)
  {
    // A text left from an even count would make the following odd count look as if it had popped
    // up.
    mBrain->mBrainMessage = ZUString();
    mBrain->mPendingBrainMessages.Clear();
    mBrain->HandleRandomPickupReceived(perma, c.count);
    EXPECT_EQ(mBrain->mBrainMessage.GetStringLength() > 0, c.popUp) << "count " << c.count;
    EXPECT_EQ(mBrain->mRandomPickupCount, c.count);
  }
  EXPECT_EQ(StatsText(mBrain->mRandomPickupName), u"Overcharge");
  // One per call and not per count: six rows give 6, although the last one reports a count of 9.
  EXPECT_EQ(Stats(ESST_Fighter).mCommonPickupsCollected, 6u);
  // The first pickup of the profile put the weapon hint up; later ones find it counted.
  EXPECT_EQ(StatsText(mBrain->mHint), StatsText(gIniCache.GetLocalizedString(u"WeaponUpgradeHint")));
  EXPECT_EQ(mBrain->mShouldShowWeaponHintOnNextHit, 0);

  // A hint that cannot show waits for the next pickup.
  mBrain->mPermaStats.Reset();
  // The reset makes the next pickup the profile's first again, and the occupied hint text then
  // forces it to wait.
  mBrain->mHint = ZUString(u"Busy");
  mBrain->HandleRandomPickupReceived(perma, 1);
  EXPECT_EQ(mBrain->mShouldShowWeaponHintOnNextHit, 1);
  // Once the text is gone and the panel has closed, the next pickup shows it.
  mBrain->mHint = ZUString();
  Clip(u"iHintCommon")->SetCurrentFrame(0);
  mBrain->HandleRandomPickupReceived(perma, 1);
  EXPECT_EQ(mBrain->mShouldShowWeaponHintOnNextHit, 0);
  EXPECT_EQ(StatsText(mBrain->mHint), StatsText(gIniCache.GetLocalizedString(u"WeaponUpgradeHint")));

  // Without a ship, or given something else, nothing counts.
  mAvatar->mMainEntity = nullptr;
  mBrain->HandleRandomPickupReceived(perma, 2);
  mAvatar->mMainEntity = mShip;
  mBrain->HandleRandomPickupReceived(mShip, 2);
  // Counted since the reset above: the two pickups that dealt with the hint. The one without a
  // ship and the one that is no permanent powerup add nothing.
  EXPECT_EQ(Stats(ESST_Fighter).mCommonPickupsCollected, 2u);
}
}  // namespace

namespace
{
TEST_F(PilotStatsTest, EachReportPlaysItsOwnSound)
{
  ZTPlayedSounds sounds;
  // Counts by object identity, so other sounds played along the way do not disturb the numbers.
  auto played = [&](ZOObject* inSound) {
    size_t count = 0;
    for (const ZTPlayedSounds::Played& one : sounds.Sounds())
      count += one.mSound == inSound ? 1 : 0;
    return count;
  };
  ZOObject* killSound = sounds.MakeSound();
  mBrain->mKilledSomeoneSound = killSound;
  Kill(ESST_Bomber, ESST_Fighter);
  // The ending sequence stops the counters, as an earlier test shows, but not the sound: one kill
  // before it and one during it make two.
  mSkirmish->mIsInEndingSequence = 1;
  Kill(ESST_Bomber, ESST_Fighter);
  EXPECT_EQ(played(killSound), 2u) << "a ship's kill sounds even while the game ends";
  mSkirmish->mIsInEndingSequence = 0;
  mBrain->HandleKilledAnEntity(nullptr, nullptr, ESST_NoShip, ESST_Fighter);
  EXPECT_EQ(played(killSound), 2u) << "no ship, no sound";

  // A faction message's sound plays once, when it is first shown; a ship given as a sound is none.
  ZOObject* messageSound = sounds.MakeSound();
  mBrain->mFactionMessageDuration = 3.0f;
  mBrain->SetFactionMessage(ZUString(u"Hold"), messageSound, 0);
  mBrain->SetFactionMessage(ZUString(u"Mute"), mShip, 1);
  mBrain->UpdateFactionMessages();
  // The second update finds the message already shown; a sound started on each update would be
  // counted twice.
  mBrain->UpdateFactionMessages();
  EXPECT_EQ(played(messageSound), 1u);
  EXPECT_EQ(played(mShip), 0u);
}
}  // namespace
