// The next game's map numbers, mode bit and instructions, and the two orders of found games.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/session/LanDiscovery.h"
#include "engine/world/GameConfiguration.h"
#include "foundation/io/IniCache.h"
#include "tests/engine/world/GameWorldFixture.h"

namespace
{
// Checks the lookups between sector names and numbers in both directions, the mode bit and
// instruction texts, the two comparers for found games, and the localized text of a found game's
// members. The fixture fills a game configuration with three small lists that overlap on purpose,
// and points localization at a section held only in memory, so expected texts do not depend on
// files. The helper here narrows text for failure messages and shows null as "(none)".
std::string Narrow(const ZChar* inText)
{
  std::string out;
  for (const ZChar* c = inText; c && *c; ++c)
    out += char(*c);
  return inText ? out : std::string("(none)");
}

class GameFlowOrderTest : public ZTGameWorldTest
{
protected:
  void SetUp() override
  {
    ZTGameWorldTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // here before going on.
    if (HasFatalFailure())
      return;
    mSavedFile = gIniCache.mLocalizationFile;
    mSavedSection = gIniCache.mLocalizationSection;
    gIniCache.mLocalizationFile = ZUString(u"FlowOrderLocalization");
    gIniCache.mLocalizationSection = ZUString(u"Localization");
    for (const auto& [key, text] : std::vector<std::pair<const ZChar*, const ZChar*>>{
             {u"UnknownSectorName", u"Unknown map"},
             {u"ConquestInstructions", u"take and hold"},
             {u"AssaultInstructions", u"attack"},
             {u"DeathmatchInstructions", u"everyone"},
             {u"SurvivalInstructions", u"last one"},
             {u"Alpha", u"Alpha Reach"},
             {u"AlphaLobbyHeader", u"Alpha Reach: hold the point"}})
      gIniCache.SetString(u"FlowOrderLocalization", u"Localization", key, text);
    mNext = ZFCreateObjectOfClass<ZOGameConfiguration>(ZUID(), nullptr);
    ASSERT_NE(mNext, nullptr);
    // Alpha is listed twice: the first list wins for both directions.
    AddList({{u"Alpha", 3}, {u"Beta", 7}});
    AddList({{u"Gamma", 0}, {u"Alpha", 9}});
    AddList({{u"Beta_2", 11}});
  }

  void TearDown() override
  {
    // Removes only the entry this fixture added; other files in the cache stay.
    gIniCache.mFiles.RemoveAt(gIniCache.mFiles.FindIndex(ZUString(u"FlowOrderLocalization")));
    gIniCache.mLocalizationFile = mSavedFile;
    gIniCache.mLocalizationSection = mSavedSection;
    ZTGameWorldTest::TearDown();
  }

  void AddList(const std::vector<std::pair<const ZChar*, int32>>& inEntries)
  {
    // AddEmpty hands back storage in which no object has been constructed yet, so the list is
    // built in place before its mSectors is used.
    ZCSectorsForMode* list = ::new (static_cast<void*>(mNext->mSectorsForModes.AddEmpty())) ZCSectorsForMode();
    for (const auto& [name, number] : inEntries)
    {
      ZCSectorAndContext entry;
      entry.mID = ZUID(name, 1);
      entry.mContext = number;
      list->mSectors.Append(entry);
    }
  }

  ZOFoundGame* Game(const ZChar* inHost, int32 inValid, int32 inLatency)
  {
    ZOFoundGame* game = ZFCreateObjectOfClass<ZOFoundGame>(ZUID(), nullptr);
    game->mHostName = inHost ? ZUString(inHost) : ZUString();
    game->mIsValid = inValid;
    game->mLatency = inLatency;
    return game;
  }

  ZOGameConfiguration* mNext = nullptr;
  ZUString mSavedFile;
  ZUString mSavedSection;
};

// The search compares name parts, so "Beta_2" in the third list also counts as Beta. Beta still
// gives 7 and not 11, because the first list is reached earlier.
TEST_F(GameFlowOrderTest, NextSectorNumberMatchesTheNamePartExactly)
{
  struct Case
  {
    const ZChar* mName;
    int32 mNumber;
  };
  const Case cases[] = {
      {u"Alpha", 3},   // first list before the second
      {u"Beta", 7},    {u"Gamma", 0},  // a listed 0 and an unlisted name look alike
      {u"alpha", 0},   // exact, not folded
      {u"Beta_2", 0},  // compared with the name part, which never carries the number
      {u"Delta", 0},   {u"", 0},
  };
  for (const Case& c : cases)
  {
    mNext->mNextSectorName = ZUString(c.mName);
    EXPECT_EQ(mNext->GetNextSectorNumber(), c.mNumber) << Narrow(c.mName);
  }
}

TEST_F(GameFlowOrderTest, SectorNameForNumberFallsBackToThePlaceholder)
{
  struct Case
  {
    int32 mNumber;
    const ZChar* mName;
  };
  // Both 3 and 9 lead to Alpha, though Alpha itself leads only to 3, so the two lookups are not
  // exact inverses. 0 is a listed number here and finds Gamma; 4 and -1 are not listed and get the
  // localized placeholder.
  const Case cases[] = {{3, u"Alpha"}, {9, u"Alpha"}, {7, u"Beta"}, {0, u"Gamma"},
                        {11, u"Beta"}, {4, u"Unknown map"}, {-1, u"Unknown map"}};
  for (const Case& c : cases)
  {
    ZUString name(u"stale");
    mNext->GetSectorNameForNumber(name, c.mNumber);
    EXPECT_EQ(std::u16string(name.GetCString()), std::u16string(c.mName)) << c.mNumber;
  }
}

TEST_F(GameFlowOrderTest, ModeBitAndShiftedInstructionKeys)
{
  struct Case
  {
    int32 mMode;
    uint32 mBit;
    const ZChar* mInstructions;
  };
  // The bit is 1 shifted by the mode's low five bits, so 32 wraps round to bit 0 and -1 lands on
  // bit 31. Only modes 0 to 3 have instructions; the others must empty the text, not leave the old
  // one.
  const Case cases[] = {{0, 1u, u"take and hold"}, {1, 2u, u"attack"},  {2, 4u, u"everyone"},
                        {3, 8u, u"last one"},      {4, 16u, u""},       {31, 0x80000000u, u""},
                        {32, 1u, u""},             {-1, 0x80000000u, u""}};
  for (const Case& c : cases)
  {
    mNext->mMultiplayerMode = c.mMode;
    EXPECT_EQ(mNext->GetModeBit(), c.mBit) << c.mMode;
    ZUString text(u"stale");
    mNext->GetModeInstructionsKey(text);
    // An empty string may hand out a null pointer, from which std::u16string must not be built.
    EXPECT_EQ(std::u16string(text.GetCString() ? text.GetCString() : u""), std::u16string(c.mInstructions))
        << c.mMode;
  }
}

TEST_F(GameFlowOrderTest, FoundGamesOrderValidThenLatency)
{
  ZOFoundGame* slow = Game(u"a", 1, 300);
  ZOFoundGame* fast = Game(u"b", 1, 50);
  ZOFoundGame* invalid = Game(u"c", 0, 10);
  ZOFoundGame* fastToo = Game(u"d", 1, 50);
  // A positive result puts the first game after the second. Validity is compared before latency:
  // the invalid game has the lowest latency, 10, and still sorts behind the valid one at 300.
  EXPECT_GT(CompareFoundGames(slow, fast), 0);
  EXPECT_LT(CompareFoundGames(fast, slow), 0);
  EXPECT_GT(CompareFoundGames(invalid, slow), 0);
  EXPECT_LT(CompareFoundGames(fast, invalid), 0);
  EXPECT_EQ(CompareFoundGames(fast, fastToo), 0);
}

TEST_F(GameFlowOrderTest, HostNamesCompareByCodeValue)
{
  struct Case
  {
    const ZChar* mA;
    const ZChar* mB;
    int mSign;
  };
  const Case cases[] = {{u"Zed", u"abe", -1},  // upper case sorts before lower case
                        {u"abe", u"abel", -1}, {u"", u"a", -1},  {nullptr, u"", 0},
                        {u"\u00e9", u"z", 1},  {u"ann", u"ann", 0}};
  for (const Case& c : cases)
  {
    const int32 result = CompareFoundGamesByHostName(Game(c.mA, 1, 0), Game(c.mB, 1, 0));
    // Only the sign of the comparison matters, so any positive result becomes 1 and any negative
    // one -1. A null host name counts as equal to an empty one.
    EXPECT_EQ((result > 0) - (result < 0), c.mSign) << Narrow(c.mA);
  }
}

TEST_F(GameFlowOrderTest, SectorNameMemberIsShownLocalized)
{
  ZOFoundGame* game = Game(u"Ace", 1, 0);
  game->mSectorName = ZUString(u"Alpha");
  game->mLatency = 42;
  struct Case
  {
    const ZChar* mPath;
    const ZChar* mText;
  };
  // The stored name "Alpha" serves as a localization key: alone for mSectorName, and with
  // "LobbyHeader" added for mLobbyHeader. Member names match in any letter case, and other members
  // come back as their plain values.
  const Case cases[] = {{u"mSectorName", u"Alpha Reach"},
                        {u"MSECTORNAME", u"Alpha Reach"},
                        {u"mLobbyHeader", u"Alpha Reach: hold the point"},
                        {u"mlobbyheader", u"Alpha Reach: hold the point"},
                        {u"mLatency", u"42"},
                        {u"mHostName", u"Ace"}};
  for (const Case& c : cases)
  {
    ZUString text;
    ASSERT_TRUE(game->GetMemberVarAsString(c.mPath, text)) << Narrow(c.mPath);
    EXPECT_EQ(std::u16string(text.GetCString()), std::u16string(c.mText));
  }
}
}  // namespace
