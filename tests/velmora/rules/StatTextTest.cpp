// The statistics' texts by name: sums over the kinds, one kind's record after a prefix, the
// profile's own members, the game count, and the names that give no text.
#include <gtest/gtest.h>

#include <string>

#include "velmora/pilots/SkirmishHumanBrain.h"

namespace
{
PerProfileStats MakeRecord()
{
  PerProfileStats r;
  for (uint32 kind = 0; kind < 6; ++kind)
  {
    PerShipStats& s = r.mPerShipStats[kind];
    for (uint32 other = 0; other < 6; ++other)
    {
      s.mKillsOf[other] = 100 * (kind + 1) + other;
      s.mDeathsBy[other] = 1000 * (kind + 1) + other;
    }
    s.mShotsFired = 10 + kind;
    s.mSecondsIn = 1;
  }
  r.mConquestCount = 2;
  r.mDeathmatchCount = 3;
  r.mAssaultCount = 4;
  r.mCoopGameCount = 50;
  r.mWingmanCount = 7;
  r.mConquestCaptures = -3;
  r.mLongestTimeInCoop = 1.5f;
  return r;
}

// Sum over the six kinds of mKillsOf[inOther] (100 * (kind + 1) + inOther).
int32 KillsOfSum(int32 inOther) { return 2100 + 6 * inOther; }
} // namespace

TEST(StatTextTest, NamesResolveToTheirTexts)
{
  const PerProfileStats record = MakeRecord();
  const struct
  {
    const char16_t* mName;
    std::u16string mText;
  } cases[] = {
      // Sums over the kinds, at the kind word's index (bomber when none).
      {u"mKillsOfBomber", std::u16string(ZUString::Format(u"%d", KillsOfSum(0)).GetCString())},
      {u"mKillsOf", std::u16string(ZUString::Format(u"%d", KillsOfSum(0)).GetCString())},
      {u"mKillsOfSupport", std::u16string(ZUString::Format(u"%d", KillsOfSum(4)).GetCString())},
      {u"TotalmKillsOfCorvette", std::u16string(ZUString::Format(u"%d", KillsOfSum(5)).GetCString())},
      // The kind words are tried in order: "Fighter" comes before "Support".
      {u"mKillsOfSupportFighter", std::u16string(ZUString::Format(u"%d", KillsOfSum(1)).GetCString())},
      {u"mDeathsByEscapePod", u"21018"},
      {u"mShotsFired", u"75"},
      {u"mSecondsIn", u"6"},
      // The profile's own members by their whole name.
      {u"mWingmanCount", u"7"},
      {u"mConquestCaptures", u"-3"},
      {u"mLongestTimeInCoop", std::u16string(ZUString::Format(u"%f", 1.5).GetCString())},
      // Conquest, deathmatch and assault, not co-operative games.
      {u"mGameCount", u"9"},
      // One kind's record after its prefix.
      {u"Fighter.mKillsOfBomber", u"200"},
      {u"Fighter.mKillsOf", u"200"},
      {u"Missile.mShotsFired", u"15"},
      {u"Corvette.mShotsFired", u"15"},
      {u"Support.mDeathsByFlagship", u"5002"},
      {u"EscapePod.mShotsFired", u"13"},
      {u"Bomber.mSecondsIn", u"1"},
  };
  for (const auto& c : cases)
  {
    ZUString text(u"untouched");
    EXPECT_TRUE(record.GetStatText(ZUString(c.mName), text));
    EXPECT_EQ(std::u16string(text.GetCString()), c.mText);
  }
}

TEST(StatTextTest, UnknownNamesLeaveTheTextAlone)
{
  const PerProfileStats record = MakeRecord();
  for (const char16_t* name : {u"", u"mNothing", u"Stats", u"mGameCounts", u"Fighter.mKillsOf.Bomber", u"Fighter..",
                               u"Tank.mShotsFired", u"Fighter.mWingmanCount", u"fighter.mShotsFired", u".mShotsFired",
                               u"Fighter.", u"mKeymap", u"mPerShipStats"})
  {
    ZUString text(u"untouched");
    EXPECT_FALSE(record.GetStatText(ZUString(name), text));
    EXPECT_EQ(std::u16string(text.GetCString()), u"untouched");
  }
}

TEST(StatTextTest, KillsWithEveryShipAndEscapePodKills)
{
  PerProfileStats record;
  EXPECT_FALSE(record.HasScoredKillWithEveryShip());
  EXPECT_EQ(record.GetTotalEscapePodKills(), 0);
  // Kinds 0, 1, 2 and 5 each need a kill of anything; 3 and 4 do not count.
  record.mPerShipStats[0].mKillsOf[3] = 1;
  record.mPerShipStats[1].mKillsOf[0] = 1;
  record.mPerShipStats[2].mKillsOf[5] = 1;
  record.mPerShipStats[3].mKillsOf[3] = 4;
  EXPECT_FALSE(record.HasScoredKillWithEveryShip());
  record.mPerShipStats[5].mKillsOf[1] = 2;
  EXPECT_TRUE(record.HasScoredKillWithEveryShip());
  EXPECT_EQ(record.GetTotalEscapePodKills(), 5);
}
