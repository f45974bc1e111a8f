// The statistics' setting ids: every stored field to its id and back, the fields and ids that are
// never used, the order of a save, and a save and load through a controller's settings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "tests/engine/platform/TestProfileManager.h"
#include "velmora/pilots/SkirmishHumanBrain.h"
#include "velmora/rules/PlayerStatistics.h"

namespace
{
// The id table written out field by field.
std::map<int32, void*> ExpectedIds(PerProfileStats& r)
{
  // The map holds addresses inside r, so it can be used only while that same record is alive. The
  // types are gone too: a reader has to know that ids 61 to 63 are floats and treat the rest as
  // 32-bit integers.
  std::map<int32, void*> ids;
  // A kind's block covers the 14 ids after its base, so kind 1 with base 14 has 15 to 28. Kind 3
  // has no block, which the -1 marks.
  const int32 bases[6] = {0, 14, 28, -1, 79, 103};
  for (int32 kind = 0; kind < 6; ++kind)
  {
    if (bases[kind] < 0)
      continue;
    PerShipStats& s = r.mPerShipStats[kind];
    // The position in this list decides the id. For kind 1, mKillsOf[2] is at position 6 and gets
    // 14 + 1 + 6 = 21.
    void* block[14] = {&s.mDeathsBy[0], &s.mDeathsBy[1], &s.mDeathsBy[2],  &s.mSecondsIn,
                       &s.mKillsOf[0],  &s.mKillsOf[1],  &s.mKillsOf[2],   &s.mKillsOf[3],
                       &s.mShotsFired,  &s.mTurretsDestroyed, &s.mCommonPickupsCollected,
                       &s.mCapturePointsCaptured, &s.mKMTravelled, &s.mWormholesEntered};
    for (int32 k = 0; k < 14; ++k)
      ids[bases[kind] + 1 + k] = block[k];
  }
  // These 24 fields take ids 43 to 66 in this order. mFastestAssaultCompletionSeconds is at
  // position 18 and gets 61, the first of the three floats.
  void* profile[] = {&r.mDeathsByBot,       &r.mKillsOfBot,        &r.mAstralBlastCount,     &r.mQuantumTorpeodCount,
                     &r.mWingmanCount,      &r.mCloakCount,        &r.mInvincibilityCount,   &r.mCoopGameCount,
                     &r.mConquestCount,     &r.mDeathmatchCount,   &r.mAssaultCount,         &r.mConquestWins,
                     &r.mDeathmatchWins,    &r.mAssaultWins,       &r.mLongestKillStreakInMP, &r.mMostKillsInMatch,
                     &r.mMostDeathsInMatch, &r.mMostCapturesInMatch, &r.mFastestAssaultCompletionSeconds,
                     &r.mSecondsWithoutDyingInMP, &r.mLongestTimeInCoop, &r.mConquestCaptures,
                     &r.mDeathmatchKills,   &r.mEscapePodRespawnStreak};
  for (int32 i = 0; i < 24; ++i)
    ids[43 + i] = profile[i];
  // The counts against kinds 4 and 5 lie outside the blocks, as pairs of deaths and kills. Kind 4
  // is at position 3, so its pairs are 76 and 77, then 124 and 125.
  const int32 pairKinds[5] = {0, 1, 2, 4, 5};
  for (int32 i = 0; i < 5; ++i)
  {
    ids[70 + 2 * i] = &r.mPerShipStats[pairKinds[i]].mDeathsBy[4];
    ids[71 + 2 * i] = &r.mPerShipStats[pairKinds[i]].mKillsOf[4];
    ids[118 + 2 * i] = &r.mPerShipStats[pairKinds[i]].mDeathsBy[5];
    ids[119 + 2 * i] = &r.mPerShipStats[pairKinds[i]].mKillsOf[5];
  }
  // The keys are not stored in their own order: id 94 holds key 2, and key 0 comes fifth, at id
  // 98.
  const int32 keys[9] = {2, 3, 4, 5, 0, 1, 6, 7, 8};
  for (int32 i = 0; i < 9; ++i)
    ids[94 + i] = &r.mKeymap.At(keys[i]);
  // This single id lies just below the block of kind 5, whose first id is 104.
  ids[103] = &r.mHasDiedFromALockingCapturePoint;
  ids[128] = &r.mPerShipStats[0].mSurvivalScore;
  ids[129] = &r.mPerShipStats[1].mSurvivalScore;
  ids[130] = &r.mPerShipStats[2].mSurvivalScore;
  ids[131] = &r.mPerShipStats[5].mSurvivalScore;
  ids[132] = &r.mRecentSurvivalScore;
  ids[133] = &r.mRecentSurvivalShipIndex;
  ids[134] = &r.mHasSupportShipEverHealedUs;
  ids[135] = &r.mHasEverPickedUpAScorePickup;
  return ids;
}

// Both ends are included, and a last id below the first gives an empty list.
std::vector<int32> Range(int32 inFirst, int32 inLast)
{
  std::vector<int32> ids;
  for (int32 id = inFirst; id <= inLast; ++id)
    ids.push_back(id);
  return ids;
}
} // namespace

TEST(StatisticsIdTest, EveryIdReachesItsFieldAndBack)
{
  PerProfileStats record;
  const std::map<int32, void*> expected = ExpectedIds(record);
  // The sum is 70 for the blocks, 24 for the profile, 20 for the pairs, 9 keys and 9 single ids.
  // Two fields given the same id would overwrite each other in the map and make it smaller, so
  // this also proves that the table has no overlap.
  ASSERT_EQ(expected.size(), 132u);
  // The range goes past both ends of the table, so that ids such as -1 and 140 are seen to answer
  // null.
  for (int32 id = -1; id <= 140; ++id)
  {
    const auto found = expected.find(id);
    void* field = ZFGetStatSettingField(record, id);
    if (found == expected.end())
    {
      EXPECT_EQ(field, nullptr) << id;
      continue;
    }
    EXPECT_EQ(field, found->second) << id;
    EXPECT_EQ(ZFGetStatSettingId(record, found->second), id) << id;
  }
  // Ids 0 and 67 to 69 belong to nothing here.
  for (int32 id : {0, 67, 68, 69})
    EXPECT_EQ(expected.count(id), 0u) << id;
}

// Kind 3 is left out entirely, and every other kind still has two fields without an id:
// mDeathsBy[3] and mShotsLanded. The answer for all of them is -1.
TEST(StatisticsIdTest, FieldsThatAreNeverStoredHaveNoId)
{
  PerProfileStats r;
  std::vector<const void*> unstored = {&r.mHasAcademyGraduate, &r.mPerShipStats[3].mSurvivalScore,
                                       &r.mPerShipStats[4].mSurvivalScore};
  for (const PerShipStats& s : r.mPerShipStats)
  {
    unstored.push_back(&s.mDeathsBy[3]);
    unstored.push_back(&s.mShotsLanded);
  }
  const PerShipStats& pod = r.mPerShipStats[3];
  for (int32 i = 0; i < 6; ++i)
  {
    unstored.push_back(&pod.mDeathsBy[i]);
    unstored.push_back(&pod.mKillsOf[i]);
  }
  // The casts give the braced list a single element type, which the loop needs when the fields'
  // own types differ.
  for (const void* field : {static_cast<const void*>(&pod.mSecondsIn), static_cast<const void*>(&pod.mShotsFired),
                            static_cast<const void*>(&pod.mTurretsDestroyed),
                            static_cast<const void*>(&pod.mCommonPickupsCollected),
                            static_cast<const void*>(&pod.mCapturePointsCaptured),
                            static_cast<const void*>(&pod.mKMTravelled),
                            static_cast<const void*>(&pod.mWormholesEntered)})
    unstored.push_back(field);
  for (const void* field : unstored)
    EXPECT_EQ(ZFGetStatSettingId(r, field), -1);
  // A field of another record is not one of this record's.
  PerProfileStats other;
  // The lookup goes by address within the given record, so the same member of another record is
  // unknown to it.
  EXPECT_EQ(ZFGetStatSettingId(r, &other.mDeathmatchCount), -1);
}

TEST(StatisticsIdTest, SaveWritesTheStoredFieldsInTheirOrderAndNotTheKeyMapping)
{
  // The order of a save is not the order of the ids: 103, 134 and 135 come early, and 118 to 127
  // come before 104 to 117. The key mapping, 94 to 102, is absent, which leaves 123 of the 132
  // ids.
  std::vector<int32> order;
  for (const auto& part : {Range(1, 42), Range(43, 66), std::vector<int32>{103, 134, 135}, Range(70, 79),
                           Range(80, 93), Range(118, 127), Range(104, 117), Range(128, 133)})
    order.insert(order.end(), part.begin(), part.end());

  PerProfileStats record;
  // This value is too large for a positive int32. It reaches the writer as a negative number and
  // must give the same bits when cast back.
  record.mDeathmatchCount = 0xFFFFFFF0u;
  record.mSecondsWithoutDyingInMP = 12.5f;
  // A key is given a value so that its id would have something to write; id 98 must still not
  // appear.
  record.mKeymap.At(0) = 77;
  std::vector<int32> written;
  std::vector<int32> floats;
  std::map<int32, int32> ints;
  ZCStatWriter writer;
  writer.mInt = [&](int32 inId, int32 inValue) {
    // Both callbacks append to the same list, so the comparison covers the order of integers and
    // floats together.
    written.push_back(inId);
    ints[inId] = inValue;
  };
  writer.mFloat = [&](int32 inId, float inValue) {
    written.push_back(inId);
    floats.push_back(inId);
    if (inId == 62)
    {
      EXPECT_EQ(inValue, 12.5f);
    }
  };
  ZFWriteStats(record, writer);
  EXPECT_EQ(written, order);
  EXPECT_EQ(floats, (std::vector<int32>{61, 62, 63}));
  // Counters go whole, bit for bit.
  EXPECT_EQ(static_cast<uint32>(ints[52]), 0xFFFFFFF0u);
}

// Settings kept in memory with the statistics' ids registered as the engine registers them.
class StatisticsProfileTest : public ::testing::Test
{
public:
  void SetUp() override
  {
    // If a manager is already in place, the set-up stops before making another. mProfile is then
    // still null, and deleting null in TearDown does nothing.
    ASSERT_EQ(gProfileManager, nullptr);
    mProfile = new ZTBaseProfileManager;
    ZUPlatformProfileSettingsManager* settings = mProfile->GetSettingsManager();
    for (int32 id = 1; id <= 135; ++id)
    {
      // Ids 67 to 69 have no field, and the missing id is held back so that loading meets a
      // setting the profile does not know.
      if ((id >= 67 && id <= 69) || id == mMissingId)
        continue;
      if (id >= 61 && id <= 63)
        settings->RegisterFloat(id, u"F", 0.0f, 0);
      else
        settings->RegisterInt(id, u"I", 0, 0);
    }
  }
  void TearDown() override { delete mProfile; }

  // Left out of the profile: loading keeps that field.
  const int32 mMissingId = 52;
  ZTBaseProfileManager* mProfile = nullptr;
};

TEST_F(StatisticsProfileTest, SaveThenLoadRestoresEveryStoredFieldOnItsController)
{
  PerProfileStats saved;
  std::map<int32, void*> fields = ExpectedIds(saved);
  // Each integer field gets a number of its own, so two fields swapped on the way out or back
  // would show as a mismatch.
  int32 value = 1000;
  for (auto& [id, field] : fields)
  {
    // A quarter of the id, such as 15.25 for id 61, is exact in binary, so the floats can be
    // compared for equality after the round trip.
    if (id >= 61 && id <= 63)
      *static_cast<float*>(field) = 0.25f * static_cast<float>(id);
    else
      *static_cast<int32*>(field) = value++;
  }
  saved.mHasAcademyGraduate = 5;
  saved.SaveStats(2);
  // The key mapping is the brain's own save: write it as that would.
  for (int32 id = 94; id <= 102; ++id)
    SetProfileSettingInt(2, id, *static_cast<int32*>(fields[id]));

  PerProfileStats loaded;
  loaded.mDeathmatchCount = 9;  // id 52, missing from this profile
  // Loading does read the key ids although saving leaves them out, so the loop below also checks
  // the nine written by hand.
  loaded.LoadStats(2);
  std::map<int32, void*> loadedFields = ExpectedIds(loaded);
  for (auto& [id, field] : loadedFields)
  {
    // With no setting to read, the field keeps the 9 it had before the load and is not zeroed.
    if (id == mMissingId)
      EXPECT_EQ(*static_cast<uint32*>(field), 9u);
    else if (id >= 61 && id <= 63)
      EXPECT_EQ(*static_cast<float*>(field), 0.25f * static_cast<float>(id)) << id;
    else
      EXPECT_EQ(*static_cast<int32*>(field), *static_cast<int32*>(fields[id])) << id;
  }
  // The 5 set before the save has no id to travel by, so the loaded record keeps its own 0.
  EXPECT_EQ(loaded.mHasAcademyGraduate, 0);

  // Another controller's settings were not touched.
  PerProfileStats other;
  other.LoadStats(1);
  EXPECT_EQ(other.mDeathsByBot, 0u);
  EXPECT_EQ(other.mFastestAssaultCompletionSeconds, 0.0f);
}

TEST_F(StatisticsProfileTest, OutsideValuesLoadSafely)
{
  // Writing straight into the settings allows stored values that a normal save would be unlikely
  // to produce.
  ZUSettingMap& map = mProfile->GetSettingsManager()->GetMap(0);
  const struct
  {
    float mStored;
    float mExpected;
  } floats[] = {{std::numeric_limits<float>::quiet_NaN(), 3.0f},
                {std::numeric_limits<float>::infinity(), 3.0f},
                {-7.5f, -7.5f}};
  for (const auto& c : floats)
  {
    map.SetFloat(62, c.mStored);
    map.SetInt(43, -1);
    PerProfileStats record;
    record.mSecondsWithoutDyingInMP = 3.0f;
    record.LoadStats(0);
    // A stored value that is not finite leaves the field at its earlier 3. The test is for finite
    // numbers and not for a range, so -7.5 is taken as it stands.
    EXPECT_EQ(record.mSecondsWithoutDyingInMP, c.mExpected);
    // A counter takes any value.
    EXPECT_EQ(record.mDeathsByBot, 0xFFFFFFFFu);
  }
  // No controller, or no profile: nothing happens.
  PerProfileStats record;
  record.mDeathsByBot = 4;
  // The two indexes lie on either side of the controllers used in these tests. Loading must leave
  // the record alone, and saving must return without harm to it.
  for (int32 controller : {-1, 4})
  {
    record.LoadStats(controller);
    record.SaveStats(controller);
    EXPECT_EQ(record.mDeathsByBot, 4u);
  }
}
