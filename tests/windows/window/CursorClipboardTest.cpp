// Tool cursors built once and then taken from the cache, the entries that are no cursor, and
// the clipboard with text from this program and from others.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/ui/Cursor.h"
#include "foundation/platform/PlatformFunctions.h"
#include "tests/common/LogCapture.h"
#include "tests/windows/window/SDLWindowFixture.h"

namespace
{
std::vector<std::u16string> sFatalTexts;
void RecordFatal(const ZChar* inText)
{
  sFatalTexts.push_back(inText);
}

class CursorClipboardTest : public ZTSDLWindowTest
{
protected:
  void TearDown() override
  {
    ZFSetFatalErrorHook(nullptr);
    ZTSDLWindowTest::TearDown();
  }

  ZOCursor* MakeCursor(int32 inWidth, int32 inHeight)
  {
    auto* texture =
        static_cast<ZOTexture*>(ZFCreateObject(ZOTexture::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    texture->mWidth = inWidth;
    texture->mHeight = inHeight;
    texture->SetIsRoot(true);
    mRooted.push_back(texture);
    auto* cursor = static_cast<ZOCursor*>(ZFCreateObject(ZOCursor::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    cursor->mTexture = texture;
    cursor->mHotspotX = 3;
    cursor->mHotspotY = 4;
    cursor->SetIsRoot(true);
    mRooted.push_back(cursor);
    return cursor;
  }

  static bool Logged(const ZTestLogCapture& inLog, const std::u16string& inLine)
  {
    return std::find(inLog.Lines().begin(), inLog.Lines().end(), inLine) != inLog.Lines().end();
  }
};

TEST_F(CursorClipboardTest, ACursorIsBuiltOnceAndEntriesThatAreNoCursorAreReported)
{
  const std::u16string notACursor = u"Tried to set mouse cursor to something that's not a cursor!";
  {
    // No tool cursors: the system arrow, nothing logged.
    ZTestLogCapture log;
    mManager->SetCursor(ETC_Arrow);
    EXPECT_FALSE(Logged(log, notACursor));
  }
  ZOCursor* arrow = MakeCursor(32, 32);
  ZOCursor* other = MakeCursor(32, 32);
  mManager->mToolCursors.Append(nullptr);
  mManager->mToolCursors.Append(arrow);
  mManager->mToolCursors.Append(other);
  mManager->mToolCursors.Append(arrow);
  struct
  {
    int32 mNumber;
    bool mReported;
    size_t mHandles;
  } cases[] = {{1, false, 1}, {1, false, 1}, {3, false, 1}, {2, false, 2}, {0, true, 2}, {57, true, 2}, {-1, true, 2}};
  for (const auto& step : cases)
  {
    ZTestLogCapture log;
    mManager->SetCursor(step.mNumber);
    EXPECT_EQ(Logged(log, notACursor), step.mReported) << step.mNumber;
    EXPECT_EQ(mManager->mCursorHandles.size(), step.mHandles) << step.mNumber;
  }
  EXPECT_TRUE(mManager->mCursorHandles[0].first == arrow->mID);
  EXPECT_TRUE(mManager->mCursorHandles[1].first == other->mID);
}

TEST_F(CursorClipboardTest, ACursorPictureThatIsNot32By32FailsItsAssertion)
{
  sFatalTexts.clear();
  ZFSetFatalErrorHook(RecordFatal);
  mManager->mToolCursors.Append(MakeCursor(16, 32));
  mManager->SetCursor(0);
  ASSERT_FALSE(sFatalTexts.empty());
  EXPECT_NE(sFatalTexts[0].find(u"dwWidth == 32"), std::u16string::npos);
  EXPECT_TRUE(mManager->mCursorHandles.empty());
}

TEST_F(CursorClipboardTest, ClipboardRoundTripAndTextFromOtherPrograms)
{
  const ZChar* texts[] = {u"plain", u"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC \u65E5\u672C\u8A9E \U0001F600",
                          u"line\r\nbreak"};
  for (const ZChar* text : texts)
  {
    ASSERT_TRUE(mManager->CopyToClipboard(ZUString(text)));
    ZUString back;
    mManager->GetClipboardText(back);
    EXPECT_EQ(std::u16string(back.GetCString()), std::u16string(text));
  }
  // Another program's bytes that are not UTF-8 read with U+FFFD in their place.
  ASSERT_EQ(SDL_SetClipboardText("a\xFF" "b"), 0);
  ZUString back;
  mManager->GetClipboardText(back);
  EXPECT_EQ(std::u16string(back.GetCString()), u"a\uFFFDb");
  // No text: empty.
  ASSERT_EQ(SDL_SetClipboardText(""), 0);
  mManager->GetClipboardText(back);
  EXPECT_EQ(back.GetStringLength(), 0);
}
}  // namespace
