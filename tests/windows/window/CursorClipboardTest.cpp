// Tool cursors built once and then taken from the cache, the entries that are no cursor, and
// the clipboard with text from this program and from others.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/render/Textures.h"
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

  // A cursor whose picture is inWidth x inHeight; with inPixels, its one uncompressed level.
  ZOCursor* MakeCursor(int32 inWidth, int32 inHeight, bool inPixels = true)
  {
    auto* texture =
        static_cast<ZO2DTexture*>(ZFCreateObject(ZO2DTexture::sClass, ZUID(), nullptr, nullptr, nullptr, 0));
    texture->mWidth = inWidth;
    texture->mHeight = inHeight;
    texture->mPixelFormat = EPF_A8R8G8B8;
    if (inPixels)
    {
      texture->mMips.InsertZeroed(0, 1);
      ZCMipData& level = texture->mMips[0];
      level.mFormat = EPF_A8R8G8B8;
      level.mWidth = inWidth;
      level.mHeight = inHeight;
      level.mPitch = inWidth * 4;
      level.mTexData.Clear(inWidth * inHeight * 4);
      level.mTexData.SetLength(inWidth * inHeight * 4);
    }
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

  static size_t CountLines(const ZTestLogCapture& inLog, const std::u16string& inStart)
  {
    return static_cast<size_t>(std::count_if(inLog.Lines().begin(), inLog.Lines().end(),
                                             [&](const std::u16string& line) { return line.rfind(inStart, 0) == 0; }));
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

// A cursor's picture comes from data: one of another size, or without its pixels, is refused
// with one line the first time and left alone after that (the pointer moves call this on every
// motion), never an assertion.
TEST_F(CursorClipboardTest, ACursorPictureThatIsNot32By32IsRefusedOnceWithALine)
{
  sFatalTexts.clear();
  ZFSetFatalErrorHook(RecordFatal);
  const struct
  {
    int32 mWidth, mHeight;
    bool mPixels;
    const char16_t* mLine;
  } cases[] = {
      {16, 16, true, u"its picture is 16 x 16, not 32 x 32"},
      {16, 32, true, u"its picture is 16 x 32, not 32 x 32"},
      {32, 64, true, u"its picture is 32 x 64, not 32 x 32"},
      {32, 32, false, u"its picture holds no 32 x 32 uncompressed pixels"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.mWidth << " x " << c.mHeight << (c.mPixels ? "" : ", no pixels"));
    mManager->mToolCursors.Clear();
    mManager->mCursorHandles.clear();
    ZOCursor* cursor = MakeCursor(c.mWidth, c.mHeight, c.mPixels);
    mManager->mToolCursors.Append(cursor);
    const std::u16string line = u"Cursor " + std::u16string(cursor->GetFullPath().GetCString()) + u" is not shown: ";
    ZTestLogCapture log;
    for (int32 motion = 0; motion < 3; ++motion)
      mManager->SetCursor(0);
    EXPECT_EQ(CountLines(log, line), 1u);
    EXPECT_TRUE(std::any_of(log.Lines().begin(), log.Lines().end(), [&](const std::u16string& l)
                            { return l == line + c.mLine; }));
    ASSERT_EQ(mManager->mCursorHandles.size(), 1u);
    EXPECT_EQ(mManager->mCursorHandles[0].second, nullptr);
  }
  EXPECT_TRUE(sFatalTexts.empty());
  // A sound one beside them is still built.
  mManager->mToolCursors.Append(MakeCursor(32, 32));
  ZTestLogCapture log;
  mManager->SetCursor(1);
  EXPECT_EQ(CountLines(log, u"Cursor "), 0u);
  EXPECT_EQ(mManager->mCursorHandles.size(), 2u);
  mManager->mToolCursors.Clear();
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
