// The text expander: plain words, localisation keys, variable paths read through the registry
// (".i" and ".t" forms), the nesting limit, and values from outside that must stay literal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/io/IniCache.h"
#include "foundation/io/TextExpander.h"
#include "foundation/object/NamedObjectRegistry.h"
#include "tests/common/LogCapture.h"
#include "tests/common/MemberVarTestTypes.h"

namespace
{
class TokenExpanderTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ZTRegisterMemberVarTestTypesOnce(); }

  void SetUp() override
  {
    mPlayer = ZTMake<ZTHolder>(u"Player");
    mPlayer->mValue = 65;
    mPlayer->mBest = ZTMake<ZTItem>(u"Item", mPlayer);
    mPlayer->mBest->mName = ZUString(u"Ann");
    gNamedObjectRegistry.Register(u"Player", mPlayer);

    mSavedFile = gIniCache.mLocalizationFile;
    mSavedSection = gIniCache.mLocalizationSection;
    gIniCache.mLocalizationFile = ZUString(u"EnglishLocalization");
    gIniCache.mLocalizationSection = ZUString(u"Localization");
  }
  void TearDown() override
  {
    gNamedObjectRegistry.Clear();
    gIniCache.mFiles.Clear();
    gIniCache.mLocalizationFile = mSavedFile;
    gIniCache.mLocalizationSection = mSavedSection;
  }

  static void SetText(const ZChar* inKey, const ZChar* inText)
  {
    gIniCache.SetString(u"EnglishLocalization", u"Localization", inKey, inText);
  }

  // Every piece of one walk over the text.
  static std::vector<std::u16string> Pieces(ZUTextExpanderNode& ioNode)
  {
    std::vector<std::u16string> pieces;
    ZUTextExpanderIterator it(&ioNode);
    ZUString piece;
    while (it.GetNextText(piece))
    {
      pieces.push_back(piece.GetCString());
      if (pieces.size() > 1000)
        break;
    }
    return pieces;
  }
  static std::vector<std::u16string> Expand(const ZChar* inText)
  {
    ZUTextExpanderNode root;
    ZUString(inText).ParseIntoTextExpanderNode(root, 0);
    return Pieces(root);
  }

  ZTHolder* mPlayer = nullptr;
  ZUString mSavedFile;
  ZUString mSavedSection;
};

using PieceList = std::vector<std::u16string>;

TEST_F(TokenExpanderTest, WordsKeysAndVariables)
{
  SetText(u"Greeting", u"Hello {Player.mBest.mName}!");
  SetText(u"Title", u"<b>Velmora</b>");
  struct Case
  {
    const char16_t* text;
    PieceList pieces;
  };
  const Case cases[] = {
      {u"Score: {Player.mValue.i}", {u"Score: ", u"65"}},
      {u"{Player.mValue.t}", {u"1:05"}},
      {u"{Player.mBest.mName} wins", {u"Ann", u" wins"}},
      {u"[Title] now", {u"<b>", u"Velmora", u"</b>", u" now"}},
      // The other words of a localised text that holds a variable stay plain words.
      {u"[Greeting]", {u"Hello ", u"Ann", u"!"}},
      {u"[Missing]", {u"[Missing]"}},
      {u"{Nobody.mValue}", {u"Nobody.mValue"}},  // unregistered roots give the path
      {u"{Player.mNowhere}", {u""}},
      {u"<font size=2>x", {u"<font size=2>", u"x"}},
      {u"", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Expand(c.text), c.pieces) << ZTestNarrow(c.text);
}

TEST_F(TokenExpanderTest, MinutesAndSeconds)
{
  const struct
  {
    int32 seconds;
    const char16_t* text;
  } cases[] = {{65, u"1:05"}, {600, u"10:00"}, {59, u"0:59"}, {9, u"0:09"}, {10, u"0:10"}, {3601, u"60:01"}};
  for (const auto& c : cases)
  {
    mPlayer->mValue = c.seconds;
    EXPECT_EQ(Expand(u"{Player.mValue.t}"), PieceList{c.text}) << c.seconds;
  }
}

TEST_F(TokenExpanderTest, ANewWalkReadsFreshValues)
{
  ZUTextExpanderNode root;
  ZUString(u"Score: {Player.mValue.i}").ParseIntoTextExpanderNode(root, 0);
  EXPECT_EQ(root.mChildren.GetLength(), 2);
  EXPECT_EQ(root.mChildren[1].mHasVariables, 1);
  EXPECT_EQ(Pieces(root), (PieceList{u"Score: ", u"65"}));
  mPlayer->mValue = 7;
  EXPECT_EQ(Pieces(root), (PieceList{u"Score: ", u"7"}));
}

TEST_F(TokenExpanderTest, ReferencesNestFourLevelsDeep)
{
  SetText(u"K1", u"[K2]");
  SetText(u"K2", u"[K3]");
  SetText(u"K3", u"[K4]");
  SetText(u"K4", u"[K5]");
  SetText(u"K5", u"deep");
  SetText(u"Self", u"[Self]");
  EXPECT_EQ(Expand(u"[K2]"), PieceList{u"deep"});
  EXPECT_EQ(Expand(u"[K1]"), PieceList{u"[K5]"});
  EXPECT_EQ(Expand(u"[Self]"), PieceList{u"[Self]"});
}

// A localised text that names itself n times would make n^4 nodes through four levels: one
// parse stops expanding at its node budget, and the references past it are shown as written.
TEST_F(TokenExpanderTest, SelfReferencesDoNotMultiplyWithoutBound)
{
  std::u16string loop;
  for (int i = 0; i < 20; ++i)
    loop += u"[Loop] ";
  SetText(u"Loop", loop.c_str());
  ZUTextExpanderNode root;
  ZUString(u"[Loop] end").ParseIntoTextExpanderNode(root, 0);
  std::vector<std::u16string> pieces;
  ZUTextExpanderIterator it(&root);
  ZUString piece;
  while (it.GetNextText(piece) && pieces.size() < 1000000)
    pieces.push_back(piece.GetCString());
  EXPECT_LE(pieces.size(), size_t(kTextExpanderMaxNodes) + 4 * 40);
  EXPECT_GT(pieces.size(), size_t(20 * 20));
  EXPECT_EQ(pieces.back(), u" end");
  // Once the budget is spent, the remaining references come out as written.
  EXPECT_NE(std::find(pieces.begin(), pieces.end(), u"[Loop]"), pieces.end());
  // A new parse has the whole budget again.
  EXPECT_EQ(Expand(u"[Missing] x"), (PieceList{u"[Missing]", u" x"}));
}

TEST_F(TokenExpanderTest, VariableValuesAreShownAsWritten)
{
  // Names come from players and lobbies: their text must not reach other members or expand.
  const struct
  {
    const char16_t* value;
  } cases[] = {{u"{Player.mValue}"},
               {u"{Player.mBest.mName}"},  // names itself
               {u"[Greeting] <b>bold</b>"},
               {u"{Zarnith.mSecret.i}"}};
  SetText(u"Greeting", u"Hello");
  for (const auto& c : cases)
  {
    mPlayer->mBest->mName = ZUString(c.value);
    EXPECT_EQ(Expand(u"{Player.mBest.mName}"), PieceList{c.value}) << ZTestNarrow(c.value);
    EXPECT_EQ(Expand(u"Name: {Player.mBest.mName}"), (PieceList{u"Name: ", c.value})) << ZTestNarrow(c.value);
  }
}
}  // namespace
