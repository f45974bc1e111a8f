// The modes without rules of their own play as the skirmish logic does, and co-op defence keeps
// the numbers its level scripts read and write by name.
#include <gtest/gtest.h>

#include <string>

#include "tests/velmora/ships/ShipWorldFixture.h"
#include "velmora/rules/OtherModes.h"

namespace
{
using OtherModesTest = ZTShipWorldTest;

// A ZUString can hand back a null pointer, and building a std::u16string from null is undefined
// behaviour. Null therefore becomes empty text, and the comparisons below work on contents instead
// of pointers.
std::u16string Text(const ZUString& inText)
{
  return inText.GetCString() ? inText.GetCString() : u"";
}

TEST_F(OtherModesTest, EachModeIsASkirmishGameOfTypeZeroUnderTheSkirmishNames)
{
  // The expected texts come from the fixture's own skirmish logic, so a reworded name or
  // instruction does not break the test; only a mode that departs from the skirmish texts does.
  const std::u16string skirmishName = Text(mSkirmish->GetGameModeName());
  const std::u16string skirmishInstructions = Text(mSkirmish->GetGameModeInstructions());
  ZOClass* const modes[] = {SkirmishCaptureTheFlagGameLogic::sClass, SkirmishStationDefenseGameLogic::sClass,
                            SkirmishWormholeRunGameLogic::sClass, SkirmishCoopDefenseGameLogic::sClass};
  for (ZOClass* mode : modes)
  {
    ASSERT_NE(mode, nullptr);
    SCOPED_TRACE(ZTNarrow(mode->GetName().GetCString()));
    ZOGameLogic* logic = MakeGameLogic(mode);
    ASSERT_NE(logic, nullptr);
    EXPECT_TRUE(logic->IsOfClass(SkirmishGameLogic::sClass));
    EXPECT_EQ(logic->GetGameTypeIndex(), 0);
    EXPECT_EQ(Text(logic->GetGameModeName()), skirmishName);
    EXPECT_EQ(Text(logic->GetGameModeInstructions()), skirmishInstructions);
  }
}

// The members are set directly and read back as text through their names, so renaming a member
// breaks this test just as it would break a script. The six values all differ, so a name that led
// to the wrong member would show.
TEST_F(OtherModesTest, CoopDefenceNumbersAreReadByNameAsTheScriptsDo)
{
  SkirmishCoopDefenseGameLogic* coop =
      static_cast<SkirmishCoopDefenseGameLogic*>(MakeGameLogic(SkirmishCoopDefenseGameLogic::sClass));
  ASSERT_NE(coop, nullptr);
  coop->mAIFaction = 2;
  coop->mPlayerFaction = 1;
  coop->mLivesLeft = 3;
  coop->mCurrentWave = 7;
  coop->mStationDamage = 12.5f;
  coop->mAimModifier = 0.25f;
  struct Case
  {
    const char16_t* mPath;
    const char16_t* mExpect;
  };
  // Floats come back with six decimals: 12.5 reads "12.500000". Both floats are exact in binary,
  // so no rounding enters the text.
  const Case cases[] = {
      {u"mAIFaction", u"2"},          {u"mPlayerFaction", u"1"},        {u"mLivesLeft", u"3"},
      {u"mCurrentWave", u"7"},        {u"mStationDamage", u"12.500000"}, {u"mAimModifier", u"0.250000"},
  };
  for (const Case& c : cases)
  {
    ZUString value;
    ASSERT_TRUE(coop->GetMemberVarAsString(c.mPath, value)) << ZTNarrow(c.mPath);
    EXPECT_EQ(Text(value), c.mExpect);
  }
}
}  // namespace
