// The presence texts by index, -1 to 9: empty, localised keys, and the error texts.
#include <gtest/gtest.h>

#include "foundation/io/IniCache.h"
#include "tests/velmora/rules/VelmoraSessionFixture.h"

// Asks a skirmish game logic for its mode, sub mode and map texts at each index and compares them
// with the localised keys or the error texts.
class PresenceStringTest : public ZTVelmoraSessionTest
{
};

TEST_F(PresenceStringTest, EachIndexAnswersItsText)
{
  SkirmishGameLogic* logic = static_cast<SkirmishGameLogic*>(MakeGameLogic(SkirmishGameLogic::sClass));
  ASSERT_NE(logic, nullptr);
  const ZUString empty;
  const ZUString badMode(u"Invalid presence mode string requested.");
  const ZUString badSub(u"Invalid presence sub mode string requested.");
  const ZUString badMap(u"Invalid presence map string requested.");
  // Expected texts come from the same cache as the real ones. A key missing from the language file
  // gives its bracketed name on both sides, so a match proves that the right key was used, not
  // that a translation exists.
  const auto key = [](const ZChar* inKey) { return gIniCache.GetLocalizedString(inKey); };
  // The three texts have different ranges: the mode is empty for 0 to 2, the sub mode is known for
  // 0 to 3, and the map for 0 to 2 and 4 to 8. Index -1 is an error for the mode only, and 7 and 8
  // share one map key.
  const struct
  {
    int32 mIndex;
    ZUString mMode;
    ZUString mSub;
    ZUString mMap;
  } cases[] = {
      {-1, badMode, empty, empty},
      {0, empty, key(u"JustDeathmatch"), key(u"SkirmishDMFire6")},
      {1, empty, key(u"Conquest"), key(u"SkirmishDMJupiter")},
      {2, empty, key(u"Assault"), key(u"SkirmishCPAssault")},
      {3, badMode, key(u"JustSurvival"), badMap},
      {4, badMode, badSub, key(u"SkirmishCPJunkyard")},
      {5, badMode, badSub, key(u"SkirmishCPRock2")},
      {6, badMode, badSub, key(u"SkirmishTDMCryophobe")},
      {7, badMode, badSub, key(u"SkirmishTDMStarbase")},
      {8, badMode, badSub, key(u"SkirmishTDMStarbase")},
      {9, badMode, badSub, badMap},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(logic->GetPresenceModeString(c.mIndex), c.mMode) << c.mIndex;
    EXPECT_EQ(logic->GetPresenceSubModeString(c.mIndex), c.mSub) << c.mIndex;
    EXPECT_EQ(logic->GetPresenceMapString(c.mIndex), c.mMap) << c.mIndex;
  }
  // A key the language file lacks answers itself in brackets.
  EXPECT_EQ(gIniCache.GetLocalizedString(u"NoSuchPresenceKey"), ZUString(u"[NoSuchPresenceKey]"));
}
