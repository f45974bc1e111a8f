// The pilot's messages: a text from any peer is kept to 1024 UTF-16 units, never split inside a
// surrogate pair, and stored as it came (a "%" is text, not a format).
#include <gtest/gtest.h>

#include "tests/velmora/pilots/PilotFixture.h"
#include "velmora/ships/PilotMessages.h"

namespace
{
ZUString Repeat(ZChar inUnit, int32 inCount)
{
  std::u16string text(static_cast<size_t>(inCount), inUnit);
  return ZUString(text.c_str());
}

TEST(PilotMessageCutTest, LongTextsAreCutTo1024Units)
{
  struct Case
  {
    const char* name;
    ZUString text;
    int32 expectedLength;
  };
  // A pair whose high half would be unit 1024 goes whole.
  ZUString straddling = Repeat(u'a', 1023);
  straddling += ZUString(u"\xD83D\xDE80tail");
  ZUString pairBefore = Repeat(u'a', 1022);
  pairBefore += ZUString(u"\xD83D\xDE80tail");
  const Case cases[] = {
      {"empty", ZUString(), 0},
      {"short", ZUString(u"Hold the gate"), 13},
      {"exactly the limit", Repeat(u'x', 1024), 1024},
      {"one over", Repeat(u'x', 1025), 1024},
      {"64 k units", Repeat(u'%', 65536), 1024},
      {"pair across the cut", straddling, 1023},
      {"pair just inside", pairBefore, 1024},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const ZUString cut = ZFCutPilotMessage(c.text);
    EXPECT_EQ(cut.GetStringLength(), c.expectedLength);
    EXPECT_EQ(std::u16string(cut.GetCString()), std::u16string(c.text.GetCString()).substr(0, c.expectedLength));
  }
}

class PilotMessageTest : public ZTPilotTest
{
};

TEST_F(PilotMessageTest, APlayerMessageIsStoredAsItCameUpToTheLimit)
{
  EXPECT_EQ(mBrain->SetPlayerMessageWithString(ZUString(u"100% %s %n")), 0);
  EXPECT_EQ(mBrain->mPlayerMessage, ZUString(u"100% %s %n"));
  mBrain->SetPlayerMessageWithString(Repeat(u'w', 65536));
  EXPECT_EQ(mBrain->mPlayerMessage.GetStringLength(), 1024);
}
}  // namespace
