// The lines a game run writes on the terminal as the match goes. Every line that carries a name
// or address from another machine shows it quoted and harmless: one line, no terminal commands,
// no format expansion, no unbounded length.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "engine/world/RunNews.h"
#include "tests/common/LogCapture.h"

namespace
{
std::u16string Text(const ZUString& inText)
{
  return std::u16string(inText.GetCString());
}

struct ZTNewsCase
{
  const char* mEvent;
  std::function<ZUString(const ZUString&)> mLine;
  // The line for the name "Ann", whole.
  const char16_t* mPlainLine;
};

const ZTNewsCase kNewsCases[] = {
    {"joined", ZFPlayerJoinedLine, u"velmora: player 'Ann' joined the match"},
    {"left", ZFPlayerLeftLine, u"velmora: player 'Ann' left the match"},
    {"team won", [](const ZUString& inName) { return ZFMatchEndedLine(2, inName, 1); },
     u"velmora: match over, a team reached the score goal: 'Ann' won (faction 1)"},
    {"player won", [](const ZUString& inName) { return ZFMatchEndedLine(1, inName, 2); },
     u"velmora: match over, a player reached the score goal: 'Ann' won (faction 2)"},
    {"time ran out, tie", [](const ZUString& inName) { return ZFMatchEndedLine(0, inName, 0); },
     u"velmora: match over, time ran out: no winner ('Ann')"},
    {"unknown reason", [](const ZUString& inName) { return ZFMatchEndedLine(77, inName, 1); },
     u"velmora: match over, end reason 77: 'Ann' won (faction 1)"},
    {"back to start", ZFBackToStartSectorLine, u"velmora: back to the start sector 'Ann'"},
    {"joined host", [](const ZUString& inName) { return ZFJoinedHostLine(u"127.0.0.1", 31515, inName); },
     u"velmora: joined the host at 127.0.0.1 port 31515, loading its sector 'Ann'"},
    {"join failed", [](const ZUString& inName) { return ZFJoinFailedLine(inName, u"the game is full"); },
     u"velmora: cannot join 'Ann': the game is full"},
};

class RunNewsTest : public ::testing::TestWithParam<ZTNewsCase>
{
};

TEST_P(RunNewsTest, APlainNameReadsWhole)
{
  EXPECT_EQ(Text(GetParam().mLine(u"Ann")), GetParam().mPlainLine)
      << ZTestNarrow(Text(GetParam().mLine(u"Ann")));
}

TEST_P(RunNewsTest, AHostileNameStaysOneHarmlessLine)
{
  // An escape sequence that would clear the screen, a line break that would forge a second line,
  // C1's CSI, DEL and format directives.
  const ZUString hostile(u"\x1b[2J%s%n\nvelmora: fake\x9b\x7f");
  const std::u16string line = Text(GetParam().mLine(hostile));
  for (char16_t c : line)
    EXPECT_FALSE(c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) << "control " << int(c) << " in " << ZTestNarrow(line);
  EXPECT_NE(line.find(u"?[2J%s%n?velmora: fake??"), std::u16string::npos) << ZTestNarrow(line);
  EXPECT_EQ(line.rfind(u"velmora: ", 0), 0u) << ZTestNarrow(line);
}

TEST_P(RunNewsTest, ALongNameIsCut)
{
  const std::u16string line = Text(GetParam().mLine(ZUString(std::u16string(5000, u'x').c_str())));
  EXPECT_NE(line.find(std::u16string(64, u'x') + u"..."), std::u16string::npos) << ZTestNarrow(line);
  EXPECT_EQ(line.find(std::u16string(65, u'x')), std::u16string::npos) << ZTestNarrow(line);
}

INSTANTIATE_TEST_SUITE_P(EachLine, RunNewsTest, ::testing::ValuesIn(kNewsCases),
                         [](const ::testing::TestParamInfo<ZTNewsCase>& inInfo)
                         {
                           std::string name;
                           for (const char* c = inInfo.param.mEvent; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c)))
                               name += *c;
                           return name;
                         });

TEST(RunNewsSafeNameTest, ACutKeepsSurrogatePairsWhole)
{
  // 63 letters, then a character outside the basic plane: the pair would straddle the cut.
  std::u16string name(63, u'a');
  name += u"\U0001F680\U0001F680";
  const ZUString safe = ZFTerminalSafeName(ZUString(name.c_str()));
  EXPECT_EQ(std::u16string(safe.GetCString()), std::u16string(63, u'a') + u"...");
}
}  // namespace
